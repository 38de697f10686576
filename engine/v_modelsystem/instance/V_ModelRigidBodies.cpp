/*
 * Gives a model its rigid bodies, one V_ModelRigidBody per entry of the model data, and places,
 * scales and draws them. InitRigidBodies builds the array and DestroyRigidBodies gives it up. In
 * an update, UpdateRigidBodyTransform can place single bodies with a matrix of their own.
 * UpdateRemainingRigidBodies must follow it, because it places the bodies not yet flagged and then
 * clears the flags. An instance may hold no body, so each user of GetRigidBody tests for null.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/data/V_ModelRigidBodyData.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/instance/V_ModelRigidBody.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_RigidBody/V_RigidAxialBody.h"
#include "V_RigidBody/V_RigidBox.h"
#include "V_RigidBody/V_RigidSphere.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

bool V_Model::InitRigidBodies()
{
    DestroyRigidBodies();
    const uint32_t count = m_pModelData ? m_pModelData->GetRigidBodyCount() : 0;
    // A model without data, or with no bodies in it, counts as success and keeps no array.
    if (count == 0)
        return true;
    m_pRigidBodies = V_NewArray<V_ModelRigidBody>(count, V_THIS_FILE, __LINE__);
    m_RigidBodyCount = count;
    for (uint32_t i = 0; i < count; ++i)
        if (!m_pRigidBodies[i].Init(&m_pModelData->GetRigidBody(i)))
            return false;
    SetRigidBodiesScale(m_Scale);
    LinkClothColliders();
    return true;
}

void V_Model::DestroyRigidBodies()
{
    // Each instance gives its body back to the rigid-body manager as it goes.
    V_FreeArray(m_pRigidBodies);
    m_RigidBodyCount = 0;
}

// Expects this model to hold no bodies yet: the array pointer is overwritten, not freed first.
void V_Model::CopyRigidBodies(const V_Model& model)
{
    if (model.m_RigidBodyCount == 0 || !model.m_pRigidBodies)
        return;
    m_pRigidBodies = V_NewArray<V_ModelRigidBody>(model.m_RigidBodyCount, V_THIS_FILE, __LINE__);
    m_RigidBodyCount = model.m_RigidBodyCount;
    // Assignment takes a separate body from the manager for each element, so the copy may lack
    // some when the pool runs out.
    for (uint32_t i = 0; i < m_RigidBodyCount; ++i)
        m_pRigidBodies[i] = model.m_pRigidBodies[i];
}

const V_ModelRigidBody* V_Model::GetRigidBody(uint32_t bodyIndex) const
{
    return bodyIndex < m_RigidBodyCount && m_pRigidBodies ? &m_pRigidBodies[bodyIndex] : nullptr;
}

void V_Model::UpdateRigidBodyTransform(uint32_t bodyIndex, const V_Matrix& world)
{
    // The data can list fewer bodies than were made: with 5 instances and 3 entries, bodies 3 and
    // 4 stay where they are.
    V_ASSERT(bodyIndex < m_RigidBodyCount);
    // The definition may have been edited since the bodies were made.
    if (bodyIndex >= m_RigidBodyCount || !m_pRigidBodies || !m_pModelData ||
        bodyIndex >= m_pModelData->GetRigidBodyCount())
        return;
    V_ModelRigidBody& instance = m_pRigidBodies[bodyIndex];
    // Flagged before the null test, so an instance without a body also counts as done.
    instance.SetUpdated(true);
    V_RigidBody* pBody = instance.GetRigidBody();
    if (!pBody)
        return;
    const V_ModelRigidBodyData& data = m_pModelData->GetRigidBody(bodyIndex);
    V_Vector position;
    V_Quat rotation;
    data.GetPosition(position);
    data.GetRotation(rotation);
    V_Matrix placement(position, rotation);
    if (data.GetParentLinkType() == V_MODEL_RIGID_BODY_PARENT_JOINT)
    {
        // A joint the skeleton does not have leaves the body on the model.
        const uint32_t joint = static_cast<uint32_t>(data.GetParentLinkIndex());
        // A negative link index becomes a huge unsigned value in the cast and fails the joint
        // count test.
        const V_SkeletonData* pSkeletonData = m_pSkeleton ? m_pSkeleton->GetSkeletonData() : nullptr;
        if (pSkeletonData && joint < pSkeletonData->GetJointCount() && m_pSkeleton->m_pTransforms)
            placement *= m_pSkeleton->m_pTransforms[joint];
    }
    // Scaled after the joint, so joint offsets grow too, but before the world matrix, whose
    // position must not be scaled. Without rotations, body x 2 on a joint at x 3 gives 5, scale 2
    // makes 10, and a world at x 100 gives 110.
    placement.ScaleTranslation(m_Scale);
    placement *= world;
    V_Vector placed;
    placement.GetTranslation(placed);
    V_Quat turned;
    placement.GetRotation(turned);
    switch (pBody->GetType())
    {
    case V_RIGID_BODY_TYPE_SPHERE:
        static_cast<V_RigidSphere*>(pBody)->m_Center = placed;
        break;
    case V_RIGID_BODY_TYPE_BOX:
        static_cast<V_RigidBox*>(pBody)->m_Box.m_Centre = placed;
        static_cast<V_RigidBox*>(pBody)->m_Box.m_Rotation = turned;
        break;
    // Both kinds are placed through their shared axial base.
    case V_RIGID_BODY_TYPE_CYLINDER:
    case V_RIGID_BODY_TYPE_CAPSULE:
        static_cast<V_RigidAxialBody*>(pBody)->m_Position = placed;
        static_cast<V_RigidAxialBody*>(pBody)->m_Rotation = turned;
        break;
    default:
        break;
    }
}

void V_Model::UpdateRemainingRigidBodies(const V_Matrix& world)
{
    for (uint32_t i = 0; m_pRigidBodies && i < m_RigidBodyCount; ++i)
        if (!m_pRigidBodies[i].IsUpdated())
            UpdateRigidBodyTransform(i, world);
    // Cleared for the next pass; a flag left set would make that pass skip the body.
    for (uint32_t i = 0; m_pRigidBodies && i < m_RigidBodyCount; ++i)
        m_pRigidBodies[i].SetUpdated(false);
}

// Only z is used, as a uniform scale: (1, 1, 2) scales by 2. The negated test also turns away NaN.
void V_Model::SetRigidBodiesScale(const V_Vector& scale)
{
    // A body rescales by the ratio of the new scale to its own: from no size it could never come back.
    if (!m_pModelData || !m_pRigidBodies || !(scale.z > 0.0f))
        return;
    for (uint32_t i = 0; i < m_RigidBodyCount; ++i)
        if (V_RigidBody* pBody = m_pRigidBodies[i].GetRigidBody())
            pBody->SetScale(scale.z);
}

void V_Model::DrawRigidBodies(bool outline)
{
    if (!m_pModelData || !m_pRigidBodies)
        return;
    for (uint32_t i = 0; i < m_RigidBodyCount; ++i)
    {
        V_RigidBody* pBody = m_pRigidBodies[i].GetRigidBody();
        if (pBody && outline)
            pBody->DrawWire();
        else if (pBody)
            pBody->DrawSolid();
    }
}
