/*
 * Gives a model its cloth: each cloth record of the definition gets a slot of the same index,
 * filled by the installed cloth system or left null. InitClothAttachments builds the slots,
 * UpdateClothAttachments places colliding bodies, moves pins to their joints and steps the
 * simulation, and DrawCloth queues what the LOD and enable state let through.
 * PlaceClothAttachments instead carries a whole cloth along with a given transform. Slots and
 * records match by index alone, so these last three compare the counts first.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_ClothAttachment.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/data/V_ModelIndexGroup.h"
#include "v_modelsystem/data/V_SkeletonData.h"
#include "v_modelsystem/instance/V_ModelRigidBody.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_Trace.h"
#include "V_Standard/text/V_String.h"

#include <algorithm>
#include <vector>

namespace
{
V_ModelClothSystem* g_pModelClothSystem = nullptr;

// A cloth is simulated ten times as fast as the game runs, and never for more than this at once, however long the
// model went without an update.
constexpr uint64_t kModelClothMostStep = 2500;

// The pins a cloth has and the joints its group names, whichever are fewer.
uint32_t ModelClothPinCount(V_ModelClothSystem& system, V_ClothClass* pCloth, const V_JointGroup& group)
{
    // Pin k follows joint k, so the smaller count keeps both lists in range: 4 pins on a group of
    // 6 joints give 4.
    return std::min(system.GetPinCount(pCloth), group.GetIndexCount());
}

// Whether the record links the cloth to a joint group it can follow; a record linked to something else is the
// definition's fault and is reported.
bool ModelClothHangsOnJointGroup(const V_ClothAttachment& record, uint32_t jointGroupCount)
{
    if (record.m_ParentLinkIndex == V_MODEL_INVALID_INDEX)
        return false;
    V_ASSERT(record.m_ParentLinkType == V_MODEL_LINK_TYPE_JOINT_GROUP);
    return record.m_ParentLinkType == V_MODEL_LINK_TYPE_JOINT_GROUP && record.m_ParentLinkIndex < jointGroupCount;
}
} // namespace

// The interface header writes the channel count as a literal 5; a change in the meshes' channels
// stops the build here instead of letting the two disagree.
static_assert(V_MODEL_CLOTH_KEY_FRAME_COLORS == V_COLOR_DATA_CHANNEL_TOTAL);

// Cloth pointers held by models belong to the system that made them, while later calls go to
// whichever is installed then, so swap systems only when no model holds cloth.
void V_ModelClothSystem::Install(V_ModelClothSystem* pSystem)
{
    g_pModelClothSystem = pSystem;
}

V_ModelClothSystem* V_ModelClothSystem::Get()
{
    return g_pModelClothSystem;
}

void V_ModelClothSystem::CarryOntoPins(V_ClothClass* pCloth, const V_Vector* pTargets, uint32_t count)
{
    if (count == 0)
        return;
    std::vector<V_Vector> pins(count);
    GetPinPositions(pCloth, pins.data(), count);
    // The first pin goes to the origin so that the turn pivots about it, and the last translation
    // sets it on its target. With one pin at (1, 2, 3) and its target at (5, 2, 3) there is no
    // turn and the cloth shifts by (4, 0, 0).
    V_Matrix move(pins[0] * -1.0f);
    if (count > 1)
    {
        // Two points fix a direction only, so pins past the second have no say in the turn, and a
        // rigid move cannot correct a different spacing; PlaceClothAttachments settles the exact
        // places with SetPinPositions.
        V_Quat turn;
        V_Quat::SetRotationArc(pTargets[1] - pTargets[0], pins[1] - pins[0], turn);
        move *= V_Matrix(turn);
    }
    move *= V_Matrix(pTargets[0]);
    TransformCloth(pCloth, move);
}

// Returns false only without model data or a manager. A cloth that fails to load sets the error
// code and writes a trace but still ends in true, so a caller that needs every cloth has to look
// at the slots.
bool V_Model::InitClothAttachments()
{
    if (!m_pModelData || !m_pManager)
    {
        s_ErrorCode = V_MODEL_ERROR_CLOTH_ATTACHMENTS;
        return false;
    }
    DestroyClothAttachments();
    const uint32_t count = m_pModelData->GetClothAttachmentCount();
    if (count == 0)
        return true;
    m_ClothAttachmentCount = count;
    m_pClothKeyTimers = V_NewArray<V_ModelKeyFrameTimer>(count, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < count; ++i)
        m_pClothKeyTimers[i].SetSpeed(m_AnimationSpeed);
    // The loop below writes only the slots whose cloth loads, so it relies on the array starting
    // out null.
    m_ppClothAttachments = V_NewArray<V_ClothClass*>(count, V_THIS_FILE, __LINE__);
    // Without a cloth system the slots stay empty and the model goes without its cloth.
    V_ModelClothSystem* pSystem = V_ModelClothSystem::Get();
    for (uint32_t i = 0; pSystem && i < count; ++i)
    {
        const V_ClothAttachment& record = m_pModelData->GetClothAttachment(i);
        V_ClothClass* pCloth = nullptr;
        V_String failure;
        if (record.IsUsingIDs())
        {
            pCloth = pSystem->CreateCloth(record.GetResourceID());
            if (!pCloth)
                failure = V_String(u"Cloth with ID %d failed to initialize", record.GetResourceID());
        }
        else
        {
            V_PathName fileName;
            record.GetFileName(fileName);
            pCloth = pSystem->CreateCloth(fileName);
            if (!pCloth)
                failure = V_String(u"Cloth %s failed to initialize", fileName.GetBuffer());
        }
        if (!pCloth)
        {
            // A cloth that does not load leaves its slot empty; the model is built without it.
            s_ErrorCode = V_MODEL_ERROR_CLOTH_ATTACHMENTS;
            V_Trace::WriteString(failure, u"V_Model::InitClothAttachments", V_MODEL_SOURCE_FILE, __LINE__);
            continue;
        }
        m_ppClothAttachments[i] = pCloth;
        // Starting the cloth's clock at the model's last update keeps the first step to the time
        // passed since then. The slot is filled before this because LinkClothColliders finds the
        // cloth through it.
        pSystem->ResetCloth(pCloth, m_LastUpdateTime);
        LinkClothColliders(i);
    }
    m_ClothAttachmentsEnabled.Create(count);
    m_ClothAttachmentsEnabled.SetAll();
    m_ClothEnableStates.Create(count);
    m_ClothEnableStates.ClearAll();
    // A model that plays no variant has none to switch its cloth on: each hangs as its definition has it by default.
    for (uint32_t i = 0; !m_pCurrentVariant && i < count; ++i)
        if (m_pModelData->GetClothAttachment(i).m_IsEnabledByDefault)
            m_ClothEnableStates.SetBit(i, true);
    StartClothKeyTimers(m_LastUpdateTime);
    return true;
}

// The cloths go back to their system before the slot array that names them is freed. The zero
// count afterwards keeps the loops over the slots from running.
void V_Model::DestroyClothAttachments()
{
    ForCloth([](V_ModelClothSystem& system, V_ClothClass* pCloth) { system.DestroyCloth(pCloth); });
    V_FreeArray(m_ppClothAttachments);
    V_FreeArray(m_pClothKeyTimers);
    m_ClothAttachmentCount = 0;
}

// Overwrites the array pointers without freeing them, so this model must hold no cloth arrays when
// it is called.
void V_Model::CopyClothAttachments(const V_Model& model)
{
    // Cloth is not copied: the copy has the slots, empty, and the timers.
    m_ClothAttachmentCount = model.m_ClothAttachmentCount;
    if (m_ClothAttachmentCount == 0)
        return;
    m_ppClothAttachments = V_NewArray<V_ClothClass*>(m_ClothAttachmentCount, V_THIS_FILE, __LINE__);
    if (model.m_pClothKeyTimers)
    {
        m_pClothKeyTimers = V_NewArray<V_ModelKeyFrameTimer>(m_ClothAttachmentCount, V_THIS_FILE, __LINE__);
        std::copy_n(model.m_pClothKeyTimers, m_ClothAttachmentCount, m_pClothKeyTimers);
    }
}

V_ClothClass* V_Model::GetClothAttachment(uint32_t attachmentIndex) const
{
    V_ASSERT(attachmentIndex < m_ClothAttachmentCount);
    return attachmentIndex < m_ClothAttachmentCount && m_ppClothAttachments ? m_ppClothAttachments[attachmentIndex]
                                                                            : nullptr;
}

void V_Model::LinkClothColliders()
{
    for (uint32_t i = 0; i < m_ClothAttachmentCount; ++i)
        LinkClothColliders(i);
}

// The index must be below m_ClothAttachmentCount, because the slot is read before any test of it.
// Colliders are cleared first, so linking again does not add a body twice, and a cloth whose
// record names no valid group ends with none.
void V_Model::LinkClothColliders(uint32_t clothIndex)
{
    V_ModelClothSystem* pSystem = V_ModelClothSystem::Get();
    V_ClothClass* pCloth = m_ppClothAttachments ? m_ppClothAttachments[clothIndex] : nullptr;
    if (!pSystem || !pCloth || !m_pModelData || clothIndex >= m_pModelData->GetClothAttachmentCount())
        return;
    pSystem->ClearColliders(pCloth);
    const int32_t groupIndex = m_pModelData->GetClothAttachment(clothIndex).GetRigidBodyGroupIndex();
    if (groupIndex < 0 || static_cast<uint32_t>(groupIndex) >= m_pModelData->GetRigidBodyGroupCount())
        return;
    const V_ModelRigidBodyGroup& group = m_pModelData->GetRigidBodyGroup(static_cast<uint32_t>(groupIndex));
    for (uint32_t k = 0; k < group.GetIndexCount(); ++k)
    {
        const uint32_t body = group.GetIndex(k);
        V_RigidBody* pBody = body < m_RigidBodyCount && m_pRigidBodies ? m_pRigidBodies[body].GetRigidBody() : nullptr;
        if (pBody)
            pSystem->AddCollider(pCloth, pBody);
    }
}

// Needs m_pModelData, which both callers test. The answer is all or nothing: on false the first
// positions may already be written, so the array is to be used only on true.
bool V_Model::GetJointGroupPositions(uint32_t groupIndex, const V_Matrix& world, V_Vector* pPositions,
                                     uint32_t count) const
{
    const V_SkeletonData* pSkeletonData = m_pSkeleton ? m_pSkeleton->GetSkeletonData() : nullptr;
    if (!pSkeletonData || !m_pSkeleton->m_pTransforms || groupIndex >= m_pModelData->GetJointGroupCount())
        return false;
    const V_JointGroup& group = m_pModelData->GetJointGroup(groupIndex);
    if (count > group.GetIndexCount())
        return false;
    for (uint32_t k = 0; k < count; ++k)
    {
        // A group naming joints the skeleton lacks pins nothing.
        const uint32_t joint = group.GetIndex(k);
        if (joint >= pSkeletonData->GetJointCount())
            return false;
        // A copy, since scaling must not alter the skeleton's own transform. Scale applies before
        // the world matrix: a joint at (0, 2, 0) with scale (1, 3, 1) goes to (0, 6, 0), and a
        // world shift of (10, 0, 0) then makes it (10, 6, 0).
        V_Matrix frame = m_pSkeleton->m_pTransforms[joint];
        frame.ScaleTranslation(m_Scale);
        frame.GetTranslation(pPositions[k]);
        pPositions[k].TransformCoord(world);
    }
    return true;
}

void V_Model::UpdateClothAttachments(uint32_t time, const V_Matrix& world)
{
    V_ModelClothSystem* pSystem = V_ModelClothSystem::Get();
    if (m_ClothAttachmentCount == 0 || !m_ppClothAttachments || !pSystem)
        return;
    V_ASSERT(m_pModelData);
    if (!m_pModelData || m_ClothAttachmentCount > m_pModelData->GetClothAttachmentCount())
        return;
    // Bodies already marked are not placed again below, so marks left from the previous call would
    // keep them at their old places.
    for (uint32_t i = 0; m_pRigidBodies && i < m_RigidBodyCount; ++i)
        m_pRigidBodies[i].SetUpdated(false);
    std::vector<V_Vector> pins;
    for (uint32_t i = 0; i < m_ClothAttachmentCount; ++i)
    {
        V_ClothClass* pCloth = m_ppClothAttachments[i];
        // A skipped cloth keeps its old update time, so the first step after it returns spans the
        // whole gap, up to the cap.
        if (!pCloth || !m_pModelData->IsClothAttachmentInLOD(i, m_LOD) || !IsClothAttachmentEnabled(i))
            continue;
        const V_ClothAttachment& record = m_pModelData->GetClothAttachment(i);
        // The bodies it collides with are placed before it moves; a body two cloths share, once.
        const int32_t bodyGroup = record.GetRigidBodyGroupIndex();
        if (bodyGroup >= 0 && static_cast<uint32_t>(bodyGroup) < m_pModelData->GetRigidBodyGroupCount())
        {
            const V_ModelRigidBodyGroup& group = m_pModelData->GetRigidBodyGroup(static_cast<uint32_t>(bodyGroup));
            for (uint32_t k = 0; k < group.GetIndexCount(); ++k)
            {
                const uint32_t body = group.GetIndex(k);
                if (body < m_RigidBodyCount && m_pRigidBodies && !m_pRigidBodies[body].IsUpdated())
                    UpdateRigidBodyTransform(body, world);
            }
        }
        if (ModelClothHangsOnJointGroup(record, m_pModelData->GetJointGroupCount()))
        {
            const V_JointGroup& group = m_pModelData->GetJointGroup(record.m_ParentLinkIndex);
            pins.resize(ModelClothPinCount(*pSystem, pCloth, group));
            // If the joints cannot be read, the pins stay where they were and the cloth is still
            // stepped.
            if (GetJointGroupPositions(record.m_ParentLinkIndex, world, pins.data(),
                                       static_cast<uint32_t>(pins.size())))
                pSystem->SetPinPositions(pCloth, pins.data(), static_cast<uint32_t>(pins.size()));
        }
        // A clock that went back (a restarted or restored model) steps nothing.
        const uint32_t last = pSystem->GetLastUpdateTime(pCloth);
        // Held in 64 bits because the product with ten can pass the 32-bit range: 500,000,000
        // becomes 5,000,000,000.
        const uint64_t elapsed = time > last ? time - last : 0;
        pSystem->SetLastUpdateTime(pCloth, time);
        // An elapsed time of 16 gives a step of 160; one of 400 gives 4000, cut to 2500.
        const uint32_t step = static_cast<uint32_t>(std::min(elapsed * 10, kModelClothMostStep));
        if (step > 0)
            pSystem->StepCloth(pCloth, step);
    }
}

// Takes the step as given, with neither the factor of ten nor the cap, and handles each cloth
// whatever its LOD or enable state, so a hidden one is in place when it appears again. Colliding
// bodies are not moved here.
void V_Model::PlaceClothAttachments(const V_Matrix& transform, uint32_t step)
{
    V_ModelClothSystem* pSystem = V_ModelClothSystem::Get();
    if (!pSystem || !m_pModelData || !m_ppClothAttachments)
        return;
    if (m_ClothAttachmentCount > m_pModelData->GetClothAttachmentCount())
    {
        // The definition lost cloth records since the model was built.
        s_ErrorCode = V_MODEL_ERROR_CLOTH_ATTACHMENTS;
        ProcessError(V_String());
        DestroyClothAttachments();
        return;
    }
    std::vector<V_Vector> joints;
    for (uint32_t i = 0; i < m_ClothAttachmentCount; ++i)
    {
        V_ClothClass* pCloth = m_ppClothAttachments[i];
        if (!pCloth)
            continue;
        const V_ClothAttachment& record = m_pModelData->GetClothAttachment(i);
        if (pSystem->GetPinCount(pCloth) > 0 && ModelClothHangsOnJointGroup(record, m_pModelData->GetJointGroupCount()))
        {
            const V_JointGroup& group = m_pModelData->GetJointGroup(record.m_ParentLinkIndex);
            const uint32_t count = ModelClothPinCount(*pSystem, pCloth, group);
            joints.resize(count);
            if (count > 0 && GetJointGroupPositions(record.m_ParentLinkIndex, transform, joints.data(), count))
            {
                // The order matters: CarryOntoPins works out the move from where the pins are now.
                // Setting the pins first would make that move nothing and leave the rest of the
                // cloth behind.
                pSystem->CarryOntoPins(pCloth, joints.data(), count);
                pSystem->SetPinPositions(pCloth, joints.data(), count);
            }
        }
        // Keeps the next UpdateClothAttachments from also simulating time before the model's last
        // update.
        pSystem->SetLastUpdateTime(pCloth, m_LastUpdateTime);
        pSystem->StepCloth(pCloth, step);
    }
}

void V_Model::DrawCloth()
{
    V_ModelClothSystem* pSystem = V_ModelClothSystem::Get();
    if (m_ClothAttachmentCount == 0 || !m_ppClothAttachments || !pSystem)
        return;
    V_ASSERT(m_pModelData);
    if (!m_pModelData || m_ClothAttachmentCount > m_pModelData->GetClothAttachmentCount())
        return;
    // Pins are set in world positions, so the model's transform must not be applied a second time.
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    for (uint32_t i = 0; i < m_ClothAttachmentCount; ++i)
        if (m_ppClothAttachments[i] && m_pModelData->IsClothAttachmentInLOD(i, m_LOD) && IsClothAttachmentEnabled(i))
            pSystem->DrawCloth(m_ppClothAttachments[i]);
}

void V_Model::ScaleClothAttachments(float scale)
{
    // Rest lengths rescale by the ratio of the new scale to the old: from no size they could never come back.
    if (scale > 0.0f)
        ForCloth([scale](V_ModelClothSystem& system, V_ClothClass* pCloth) { system.SetScale(pCloth, scale); });
}
