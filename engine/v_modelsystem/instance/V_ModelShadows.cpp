/*
 * Keeps a model's shadows, at most one per mesh in each shadow group, and passes cast, length,
 * visibility, scale and placement on to the groups. The groups own the shadows; the model holds
 * pointers to them in one flat slot array, made when first needed, and counts them in
 * m_ShadowCount. SetShadowGroup drives the main path: it removes the old group's shadows, stores
 * the new group, creates shadows in it and refreshes their visibility. Later changes mostly go
 * through ForShadows, which finds the matching shadows and hands each to a visitor. Two small
 * animation queries close the code.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_ModelShadowGroup.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <iterator>

namespace
{
constexpr char16_t kModelShadowGroupBound[] = u"shadowGroupIndex < V_MODEL_MAX_SHADOW_GROUPS";
} // namespace

// Slots lie mesh by mesh: with N groups to a mesh, mesh 2 in group 1 is slot 2N + 1. Null means
// the array is not made yet or an index is out of range; a slot that holds null means that mesh
// has no shadow there.
V_ModelShadow** V_Model::ShadowSlot(uint32_t meshIndex, uint32_t groupIndex) const
{
    return m_pphShadows && meshIndex < m_MeshCount && groupIndex < V_MODEL_MAX_SHADOW_GROUPS
               ? &m_pphShadows[meshIndex * V_MODEL_MAX_SHADOW_GROUPS + groupIndex]
               : nullptr;
}

void V_Model::SetShadowGroup(uint32_t groupIndex, V_ModelShadowGroup* pShadowGroup, bool recursive)
{
    V_ASSERT_MSG(groupIndex < V_MODEL_MAX_SHADOW_GROUPS, kModelShadowGroupBound);
    if (groupIndex >= V_MODEL_MAX_SHADOW_GROUPS)
        return;
    // Attachments come before the early return below, so they take the group even when this model
    // already has it.
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetShadowGroup(groupIndex, pShadowGroup, recursive);
    V_ModelShadowGroup* pOld = m_pShadowGroups[groupIndex];
    if (pOld == pShadowGroup)
        return;
    // Moving to another group keeps what the caller cast.
    V_BitArray cast;
    // Read while the old shadows still exist. A mesh without a shadow reads as not cast.
    if (pOld && pShadowGroup)
    {
        cast.Create(m_MeshCount);
        for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
            cast.SetBit(mesh, IsShadowCast(static_cast<int32_t>(mesh), static_cast<int32_t>(groupIndex), false));
    }
    // Must run before the group pointer is replaced, since DestroyShadows removes the shadows
    // through the stored pointer.
    if (pOld)
        DestroyShadows(-1, static_cast<int32_t>(groupIndex));
    m_pShadowGroups[groupIndex] = pShadowGroup;
    if (!pShadowGroup)
        return;
    CreateShadows(-1, static_cast<int32_t>(groupIndex));
    // Runs only on a move between groups; with a first group there is no earlier cast state to
    // restore.
    for (uint32_t mesh = 0; pOld && mesh < m_MeshCount; ++mesh)
        SetShadowCast(static_cast<int32_t>(mesh), static_cast<int32_t>(groupIndex), cast.IsBitSet(mesh), false);
    RefreshShadowVisibility(-1, static_cast<int32_t>(groupIndex), false);
    if (recursive)
        RefreshAttachmentShadows(-1, static_cast<int32_t>(groupIndex), false);
}

// Mesh -1 is every mesh, but group -1 is group 0 only, unlike in DestroyShadows. A mesh that needs
// no shadow, or already has one, counts as success. False means a group out of range or a shadow
// the group could not add.
bool V_Model::CreateShadows(int32_t meshIndex, int32_t groupIndex)
{
    const uint32_t group = groupIndex == -1 ? 0 : static_cast<uint32_t>(groupIndex);
    V_ASSERT_MSG(group < V_MODEL_MAX_SHADOW_GROUPS, kModelShadowGroupBound);
    if (group >= V_MODEL_MAX_SHADOW_GROUPS)
        return false;
    if (meshIndex == -1)
    {
        // Stops at the first failure; shadows made for earlier meshes stay.
        for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
            if (!CreateShadows(static_cast<int32_t>(mesh), static_cast<int32_t>(group)))
                return false;
        return true;
    }
    const uint32_t mesh = static_cast<uint32_t>(meshIndex);
    V_ASSERT(mesh < m_MeshCount);
    V_ModelShadowGroup* pGroup = m_pShadowGroups[group];
    const V_Mesh* pMesh = m_ppMeshes && mesh < m_MeshCount ? m_ppMeshes[mesh] : nullptr;
    // Only meshes whose data is made to cast shadows get one.
    if (!pGroup || !pMesh || !pMesh->m_pMeshData || !pMesh->m_pMeshData->HasFlag3())
        return true;
    if (!m_pphShadows)
    {
        m_pphShadows = V_NewArray<V_ModelShadow*>(m_MeshCount * V_MODEL_MAX_SHADOW_GROUPS, V_THIS_FILE, __LINE__);
        // Null marks an empty slot, so the slots must be filled before any is read.
        std::fill_n(m_pphShadows, m_MeshCount * V_MODEL_MAX_SHADOW_GROUPS, nullptr);
    }
    // ShadowSlot cannot give null here: the array exists and both indices are in range. The
    // reference lets AddShadow's result land straight in the slot.
    V_ModelShadow*& pShadow = *ShadowSlot(mesh, group);
    if (pShadow)
        return true;
    pShadow = pGroup->AddShadow(*this, mesh, nullptr);
    if (!pShadow)
        return false;
    pGroup->SetScale(pShadow, m_Scale);
    ++m_ShadowCount;
    return true;
}

// Here -1 means every mesh or every group. The slot array and the group pointers stay, so shadows
// can be created again.
void V_Model::DestroyShadows(int32_t meshIndex, int32_t groupIndex)
{
    if (groupIndex == -1)
    {
        for (uint32_t group = 0; group < V_MODEL_MAX_SHADOW_GROUPS; ++group)
            DestroyShadows(meshIndex, static_cast<int32_t>(group));
        return;
    }
    V_ASSERT_MSG(static_cast<uint32_t>(groupIndex) < V_MODEL_MAX_SHADOW_GROUPS, kModelShadowGroupBound);
    const uint32_t group = static_cast<uint32_t>(groupIndex);
    V_ModelShadowGroup* pGroup = group < V_MODEL_MAX_SHADOW_GROUPS ? m_pShadowGroups[group] : nullptr;
    for (uint32_t mesh = 0; pGroup && mesh < m_MeshCount; ++mesh)
    {
        if (meshIndex != -1 && static_cast<uint32_t>(meshIndex) != mesh)
            continue;
        V_ModelShadow** ppShadow = ShadowSlot(mesh, group);
        if (!ppShadow || !*ppShadow)
            continue;
        pGroup->RemoveShadow(*ppShadow);
        *ppShadow = nullptr;
        --m_ShadowCount;
    }
}

void V_Model::DestroyShadowArrays()
{
    // First, because removal needs both the slots and the group pointers that the next lines drop.
    DestroyShadows(-1, -1);
    V_FreeArray(m_pphShadows);
    std::fill(std::begin(m_pShadowGroups), std::end(m_pShadowGroups), nullptr);
    m_ShadowCount = 0;
}

// Expects this model to have its mesh count set and no shadows of its own, since slots are
// overwritten without removal.
void V_Model::CopyShadows(const V_Model& model)
{
    for (uint32_t group = 0; group < V_MODEL_MAX_SHADOW_GROUPS; ++group)
    {
        V_ModelShadowGroup* pGroup = model.m_pShadowGroups[group];
        m_pShadowGroups[group] = pGroup;
        for (uint32_t mesh = 0; pGroup && mesh < m_MeshCount; ++mesh)
        {
            V_ModelShadow** ppSource = model.ShadowSlot(mesh, group);
            if (!ppSource || !*ppSource)
                continue;
            if (!m_pphShadows)
            {
                m_pphShadows =
                    V_NewArray<V_ModelShadow*>(m_MeshCount * V_MODEL_MAX_SHADOW_GROUPS, V_THIS_FILE, __LINE__);
                std::fill_n(m_pphShadows, m_MeshCount * V_MODEL_MAX_SHADOW_GROUPS, nullptr);
            }
            // Passing the source's shadow lets the new one share its built data. On failure the
            // slot stays null, the count is unchanged and the copy goes on with the next mesh.
            V_ModelShadow* pShadow = pGroup->AddShadow(*this, mesh, *ppSource);
            *ShadowSlot(mesh, group) = pShadow;
            if (pShadow)
            {
                pGroup->SetScale(pShadow, m_Scale);
                ++m_ShadowCount;
            }
        }
    }
}

// The walk the shadow setters share: the tree first when recursive; mesh -1 is every mesh, group -1 is group 0.
template <typename Visit> bool V_Model::ForShadows(int32_t meshIndex, int32_t groupIndex, bool recursive, Visit visit)
{
    // True once any visit returns true. The visit stands left of the || so that it still runs
    // after an earlier true; the other way round, the first true would end the work for the
    // remaining shadows.
    bool any = false;
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            any = m_pModelAttachments[i].ForShadows(meshIndex, groupIndex, recursive, visit) || any;
    const uint32_t group = groupIndex == -1 ? 0 : static_cast<uint32_t>(groupIndex);
    V_ASSERT_MSG(group < V_MODEL_MAX_SHADOW_GROUPS, kModelShadowGroupBound);
    V_ModelShadowGroup* pGroup = group < V_MODEL_MAX_SHADOW_GROUPS ? m_pShadowGroups[group] : nullptr;
    for (uint32_t mesh = 0; pGroup && mesh < m_MeshCount; ++mesh)
    {
        if (meshIndex != -1 && static_cast<uint32_t>(meshIndex) != mesh)
            continue;
        V_ModelShadow** ppShadow = ShadowSlot(mesh, group);
        // The mesh is tested too, since a visitor may read it, as UpdateShadowTransforms does.
        if (ppShadow && *ppShadow && m_ppMeshes && m_ppMeshes[mesh])
            any = visit(*pGroup, *ppShadow, mesh) || any;
    }
    return any;
}

void V_Model::SetShadowCast(int32_t meshIndex, int32_t groupIndex, bool cast, bool recursive)
{
    ForShadows(meshIndex, groupIndex, recursive,
               [cast](V_ModelShadowGroup& group, V_ModelShadow* pShadow, uint32_t)
               {
                   // The false returned by the setters' visitors has no meaning; only IsShadowCast
                   // uses the result.
                   group.SetCast(pShadow, cast);
                   return false;
               });
}

// With mesh -1, true when at least one shadow casts; false when there is none to ask.
bool V_Model::IsShadowCast(int32_t meshIndex, int32_t groupIndex, bool recursive)
{
    return ForShadows(meshIndex, groupIndex, recursive,
                      [](V_ModelShadowGroup& group, V_ModelShadow* pShadow, uint32_t)
                      { return group.IsCast(pShadow); });
}

void V_Model::SetShadowLength(int32_t meshIndex, int32_t groupIndex, float length, bool recursive)
{
    ForShadows(meshIndex, groupIndex, recursive,
               [length](V_ModelShadowGroup& group, V_ModelShadow* pShadow, uint32_t)
               {
                   group.SetLength(pShadow, length);
                   return false;
               });
}

// A shadow shows only when the caller does not hide it and its mesh is enabled. While the model's
// shadow switch is off nothing changes.
void V_Model::RefreshShadowVisibility(int32_t meshIndex, int32_t groupIndex, bool hidden)
{
    if (m_ShadowCount == 0 || !m_ShadowsVisible)
        return;
    ForShadows(meshIndex, groupIndex, false,
               [this, hidden](V_ModelShadowGroup& group, V_ModelShadow* pShadow, uint32_t mesh)
               {
                   group.SetVisible(pShadow, !hidden && IsMeshEnabled(mesh));
                   return false;
               });
}

// Reaches direct attachments only, because the refresh it calls does not recurse.
void V_Model::RefreshAttachmentShadows(int32_t attachmentIndex, int32_t groupIndex, bool hidden)
{
    if (!m_ShadowsVisible)
        return;
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
    {
        if (attachmentIndex != -1 && static_cast<uint32_t>(attachmentIndex) != i)
            continue;
        V_Model& attached = m_pModelAttachments[i];
        // A disabled attachment hides its shadows even when its own meshes are enabled.
        if (attached.m_ShadowCount > 0)
            attached.RefreshShadowVisibility(-1, groupIndex, hidden || !IsModelAttachmentEnabled(i));
    }
}

void V_Model::SetShadowsVisible(bool visible)
{
    // Done before the early return, so attachments follow even when this model's switch already
    // has the value.
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].SetShadowsVisible(visible);
    if (visible == (m_ShadowsVisible != 0))
        return;
    // Hiding refreshes before the switch goes off, since a refresh does nothing once it is.
    if (visible)
        m_ShadowsVisible = 1;
    RefreshShadowVisibility(-1, -1, !visible);
    // When showing, an attachment's own call looked only at its meshes; this pass hides the
    // shadows of disabled attachments again.
    RefreshAttachmentShadows(-1, -1, !visible);
    m_ShadowsVisible = visible;
}

void V_Model::SetShadowScale(const V_Vector& scale)
{
    if (m_ShadowCount == 0)
        return;
    ForShadows(-1, 0, false,
               [&scale](V_ModelShadowGroup& group, V_ModelShadow* pShadow, uint32_t)
               {
                   group.SetScale(pShadow, scale);
                   return false;
               });
}

void V_Model::UpdateShadowTransforms()
{
    if (m_ShadowCount == 0)
        return;
    ForShadows(-1, 0, false,
               [this](V_ModelShadowGroup& group, V_ModelShadow* pShadow, uint32_t mesh)
               {
                   const V_Matrix& transform = m_ppMeshes[mesh]->m_Transform;
                   V_Quat rotation;
                   transform.GetRotation(rotation);
                   // Elements 12 to 14 hold the translation. Scale is not part of the placement
                   // and reaches the group through SetScale.
                   group.SetPlacement(pShadow, V_Vector(transform.m[12], transform.m[13], transform.m[14]),
                                      rotation);
                   return false;
               });
}

// An exact comparison with the alpha kept from the last update; without a current variant the pose
// never counts as changed.
bool V_Model::IsPoseChanged() const
{
    return m_pCurrentVariant && GetVisualAlpha() != m_LastUpdateAlpha;
}

// Alpha is a fraction of the variant's length: 0.25 of a length of 2.0 gives 0.5.
float V_Model::GetCurrentAnimationTime() const
{
    return GetVisualAlpha() * GetCurrentVariantLength();
}
