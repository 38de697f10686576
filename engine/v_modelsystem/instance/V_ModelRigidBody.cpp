#include "v_modelsystem/instance/V_ModelRigidBody.h"

#include "v_modelsystem/data/V_ModelRigidBodyData.h"

#include "V_RigidBody/V_RigidBodyManager.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
// A body of the template's kind from the manager, with the template's parameters; null when the pool is used up
// or the kind is not one a model carries.
V_RigidBody* ModelRigidBodyCreateLike(const V_RigidBody& body)
{
    switch (body.GetType())
    {
    case V_RIGID_BODY_TYPE_SPHERE:
        return V_RigidBodyManager::CreateRigidSphere(static_cast<const V_RigidSphere&>(body));
    case V_RIGID_BODY_TYPE_BOX:
        return V_RigidBodyManager::CreateRigidBox(static_cast<const V_RigidBox&>(body));
    case V_RIGID_BODY_TYPE_CYLINDER:
        return V_RigidBodyManager::CreateRigidCylinder(static_cast<const V_RigidCylinder&>(body));
    case V_RIGID_BODY_TYPE_CAPSULE:
        return V_RigidBodyManager::CreateRigidCapsule(static_cast<const V_RigidCapsule&>(body));
    default:
        V_ASSERT_MSG(false, u"Unsupported rigid body type");
        return nullptr;
    }
}
} // namespace

bool V_ModelRigidBody::Init(const V_ModelRigidBodyData* pRigidBodyData)
{
    V_ASSERT(pRigidBodyData);
    Reset();
    if (!pRigidBodyData)
        return true;
    // The description's own kind is the data's (the data creates it by its type); type -1 has none.
    if (const V_RigidBody* pDescription = pRigidBodyData->GetRigidBody())
        m_pRigidBody = ModelRigidBodyCreateLike(*pDescription);
    else
        V_ASSERT_MSG(pRigidBodyData->GetType() == -1, u"Unsupported rigid body type");
    return true;
}

void V_ModelRigidBody::Destroy()
{
    if (!m_pRigidBody)
        return;
    switch (m_pRigidBody->GetType())
    {
    case V_RIGID_BODY_TYPE_SPHERE:
        V_RigidBodyManager::DestroyRigidSphere(static_cast<V_RigidSphere*>(m_pRigidBody));
        break;
    case V_RIGID_BODY_TYPE_BOX:
        V_RigidBodyManager::DestroyRigidBox(static_cast<V_RigidBox*>(m_pRigidBody));
        break;
    case V_RIGID_BODY_TYPE_CYLINDER:
        V_RigidBodyManager::DestroyRigidCylinder(static_cast<V_RigidCylinder*>(m_pRigidBody));
        break;
    case V_RIGID_BODY_TYPE_CAPSULE:
        V_RigidBodyManager::DestroyRigidCapsule(static_cast<V_RigidCapsule*>(m_pRigidBody));
        break;
    default:
        V_ASSERT_MSG(false, u"Unsupported rigid body type");
        break;
    }
    // Forgotten at once: the body may be lent to another owner next, and a second Destroy (the destructor after
    // an explicit one) must not give that owner's body back.
    m_pRigidBody = nullptr;
}

void V_ModelRigidBody::Reset()
{
    Destroy();
    m_IsUpdated = 0;
}

V_ModelRigidBody& V_ModelRigidBody::operator=(const V_ModelRigidBody& other)
{
    if (&other == this)
        return *this;
    Reset();
    if (other.m_pRigidBody)
        m_pRigidBody = ModelRigidBodyCreateLike(*other.m_pRigidBody);
    m_IsUpdated = other.m_IsUpdated;
    return *this;
}
