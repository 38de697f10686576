/*
 * Manages a typed shape body together with its name, placement and parent link, and stores them as
 * one record. The type and the body go together: type -1 means no body, and each supported type
 * has one class that NewRigidBody creates. SetType gives a body its default shape through Create,
 * while Read leaves that out and lets the body's own record fill it. Assignment goes through
 * SetType first, so that both sides have the same class when the shape is copied.
 */
#include "v_modelsystem/data/V_ModelRigidBodyData.h"

#include "V_RigidBody/V_RigidBox.h"
#include "V_RigidBody/V_RigidCapsule.h"
#include "V_RigidBody/V_RigidCylinder.h"
#include "V_RigidBody/V_RigidSphere.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
constexpr float kModelRigidBodyVersion = 1.0f;

// The shape's own assignment, for the two descriptions of one kind.
template <typename Body> void ModelRigidBodyCopyShape(V_RigidBody* pTarget, const V_RigidBody* pSource)
{
    // The casts are unchecked: the caller must have made sure that both bodies really are of class
    // Body.
    static_cast<Body*>(pTarget)->CopyFrom(*static_cast<const Body*>(pSource));
}
} // namespace

// -1 passes as well, because an entry without a shape can be stored and read back.
bool V_ModelRigidBodyData::IsSupportedType(int32_t type)
{
    return type == -1 || type == V_RIGID_BODY_TYPE_SPHERE || type == V_RIGID_BODY_TYPE_BOX ||
           type == V_RIGID_BODY_TYPE_CYLINDER || type == V_RIGID_BODY_TYPE_CAPSULE;
}

V_RigidBody* V_ModelRigidBodyData::NewRigidBody(int32_t type)
{
    switch (type)
    {
    case V_RIGID_BODY_TYPE_SPHERE:
        return V_NewObject<V_RigidSphere>(V_THIS_FILE, __LINE__);
    case V_RIGID_BODY_TYPE_BOX:
        return V_NewObject<V_RigidBox>(V_THIS_FILE, __LINE__);
    case V_RIGID_BODY_TYPE_CYLINDER:
        return V_NewObject<V_RigidCylinder>(V_THIS_FILE, __LINE__);
    case V_RIGID_BODY_TYPE_CAPSULE:
        return V_NewObject<V_RigidCapsule>(V_THIS_FILE, __LINE__);
    default:
        return nullptr;
    }
}

void V_ModelRigidBodyData::DeleteRigidBody()
{
    V_DeleteObject(m_pRigidBody);
    // Nulled so that a later Clear, SetType or destructor does not delete the same body again.
    m_pRigidBody = nullptr;
}

V_ModelRigidBodyData::~V_ModelRigidBodyData()
{
    DeleteRigidBody();
}

void V_ModelRigidBodyData::Clear()
{
    DeleteRigidBody();
    m_Type = -1;
    m_Name.Clear();
    m_Position = V_Vector();
    m_Rotation.SetIdentity();
    m_ParentLinkType = -1;
    m_ParentLinkIndex = -1;
}

// Even a call with the current type throws the body away and starts again from the default shape.
void V_ModelRigidBodyData::SetType(int32_t type)
{
    DeleteRigidBody();
    // An unknown kind keeps no shape and says so by -1, so that nothing later writes or copies a body that is not
    // there.
    V_ASSERT_MSG(IsSupportedType(type), u"Unsupported rigid body type");
    m_Type = IsSupportedType(type) ? type : -1;
    m_pRigidBody = NewRigidBody(m_Type);
    if (m_pRigidBody)
        m_pRigidBody->Create();
}

V_ModelRigidBodyData& V_ModelRigidBodyData::operator=(const V_ModelRigidBodyData& other)
{
    if (&other == this)
        return *this;
    m_Name = other.m_Name;
    m_Position = other.m_Position;
    m_Rotation = other.m_Rotation;
    m_ParentLinkType = other.m_ParentLinkType;
    m_ParentLinkIndex = other.m_ParentLinkIndex;
    // Replaces the target's body with a new one of the source's type, which makes the casts in the
    // switch below valid.
    SetType(other.m_Type);
    if (!m_pRigidBody)
        return *this;
    const V_RigidBody* pSource = other.m_pRigidBody;
    V_ASSERT(other.m_pRigidBody);
    if (!pSource)
        return *this;
    switch (m_Type)
    {
    case V_RIGID_BODY_TYPE_SPHERE:
        ModelRigidBodyCopyShape<V_RigidSphere>(m_pRigidBody, pSource);
        break;
    case V_RIGID_BODY_TYPE_BOX:
        ModelRigidBodyCopyShape<V_RigidBox>(m_pRigidBody, pSource);
        break;
    case V_RIGID_BODY_TYPE_CYLINDER:
        ModelRigidBodyCopyShape<V_RigidCylinder>(m_pRigidBody, pSource);
        break;
    // Only the capsule is left here: SetType admits four kinds or -1, and -1 has no body and
    // returned above.
    default:
        ModelRigidBodyCopyShape<V_RigidCapsule>(m_pRigidBody, pSource);
        break;
    }
    return *this;
}

bool V_ModelRigidBodyData::Write(V_File& file) const
{
    if (!V_WriteF32(file, kModelRigidBodyVersion) || !V_WriteI32(file, m_Type) || !m_Name.WriteToFile(file) ||
        !V_WriteVector(file, m_Position) || !V_WriteQuat(file, m_Rotation) || !V_WriteI32(file, m_ParentLinkType) ||
        !V_WriteI32(file, m_ParentLinkIndex))
        return false;
    // A record without a shape ends after the parent link; Read stops at the same place because
    // NewRigidBody gives null for -1.
    if (m_Type == -1)
        return true;
    V_ASSERT(m_pRigidBody);
    return m_pRigidBody && m_pRigidBody->Write(file);
}

bool V_ModelRigidBodyData::Read(V_File& file)
{
    Clear();
    float version = 0.0f;
    int32_t type = -1;
    // The type is checked before it is stored, so a refused record leaves the entry as Clear set
    // it, with type -1.
    if (!V_ReadF32(file, version) || version != kModelRigidBodyVersion || !V_ReadI32(file, type) ||
        !IsSupportedType(type))
        return false;
    m_Type = type;
    if (!V_ReadStringRecord(file, m_Name) || !V_ReadVector(file, m_Position) || !V_ReadQuat(file, m_Rotation) ||
        !V_ReadI32(file, m_ParentLinkType) || !V_ReadI32(file, m_ParentLinkIndex))
        return false;
    // Created only after the header fields have been read, since the body's own record follows
    // them in the file.
    m_pRigidBody = NewRigidBody(m_Type);
    return !m_pRigidBody || m_pRigidBody->Read(file);
}
