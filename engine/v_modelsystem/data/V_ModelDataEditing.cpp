/*
 * Edits a model's tables of meshes, materials, textures, attachments, rigid bodies and rigid body
 * groups, and keeps what refers to their entries by index in step. Mesh, material, texture and
 * attachment edits that move or add entries pass the change to the animation variants through
 * ForEachVariant, while indices held by the model itself go through Renumbered. Rigid bodies form
 * a chain instead: cloth attachments name a group, and groups name bodies, so a change to one
 * table renumbers the links in the table that names it. A bad index to a set, swap or remove
 * leaves the tables as they are.
 */
#include "v_modelsystem/data/V_ModelData.h"

#include "v_modelsystem/data/V_ModelDataArrays.h"

#include "V_Standard/system/V_Assert.h"

namespace Arrays = V_ModelDataArrays;
using V_ModelDataArrays::Renumbered;
using V_ModelDataArrays::Renumbering;

// Set: the element is replaced in place.
#define V_MODEL_DATA_SET(Array, Count, Index, Value)                                                                   \
    V_ASSERT(Index < Count);                                                                                           \
    V_ASSERT(Array);                                                                                                   \
    if (Index < Count && Array)                                                                                        \
        Array[Index] = Value;

// Replacing an entry moves no index, so neither the variants nor the visibility bits need a
// change.
void V_ModelData::SetMeshResource(uint32_t index, const V_MeshResource& resource)
{
    V_MODEL_DATA_SET(m_pMeshResources, m_MeshResourceCount, index, resource)
}

// The variants, the resource array and the visibility bits are all ordered by mesh index, so the
// three are swapped together; leaving one out would give a mesh the animation or visibility of
// another.
void V_ModelData::SwapMeshResources(uint32_t index1, uint32_t index2)
{
    V_ASSERT(index1 < m_MeshResourceCount);
    V_ASSERT(index2 < m_MeshResourceCount);
    if (index1 >= m_MeshResourceCount || index2 >= m_MeshResourceCount)
        return;
    ForEachVariant([&](V_AnimationData& variant) { variant.SwapMeshes(index1, index2); });
    Arrays::Swap(m_pMeshResources, m_MeshResourceCount, index1, index2);
    m_MeshVisibility.SwapBits(index1, index2);
}

void V_ModelData::RemoveMeshResource(uint32_t index)
{
    V_ASSERT(index < m_MeshResourceCount);
    if (index >= m_MeshResourceCount)
        return;
    ForEachVariant([&](V_AnimationData& variant) { variant.RemoveMesh(index); });
    Arrays::Remove(m_pMeshResources, m_MeshResourceCount, index);
    // The bit is taken out rather than cleared, so the bits of later meshes move down along with
    // their resources.
    m_MeshVisibility.RemoveBit(index);
}

// The visibility bit goes in before Append raises the count, because the old count is the new
// mesh's index. With three meshes the bit is inserted at 3, and the new mesh becomes entry 3.
void V_ModelData::AddMeshResource(const V_MeshResource& resource)
{
    V_ASSERT(m_pMeshResources || m_MeshResourceCount == 0);
    // A new mesh is hidden until it is shown, and plays no vertex animation.
    m_MeshVisibility.InsertBit(m_MeshResourceCount, false);
    Arrays::Append(m_pMeshResources, m_MeshResourceCount, resource);
    ForEachVariant([&](V_AnimationData& variant) { variant.AddMesh(V_MAX_ULONG, V_MAX_ULONG, V_MAX_ULONG, 1); });
}

void V_ModelData::SetMaterialResource(uint32_t index, const V_MaterialResource& resource)
{
    V_MODEL_DATA_SET(m_pMaterialResources, m_MaterialResourceCount, index, resource)
}

// The model's own material index is swapped as well. Swapping 1 and 4 turns an index of 4 into 1
// and leaves 2 alone, so the model goes on naming the same material.
void V_ModelData::SwapMaterialResources(uint32_t index1, uint32_t index2)
{
    V_ASSERT(index1 < m_MaterialResourceCount);
    V_ASSERT(index2 < m_MaterialResourceCount);
    if (index1 >= m_MaterialResourceCount || index2 >= m_MaterialResourceCount)
        return;
    ForEachVariant([&](V_AnimationData& variant) { variant.SwapMaterialResources(index1, index2); });
    Arrays::Swap(m_pMaterialResources, m_MaterialResourceCount, index1, index2);
    m_MaterialIndex = Renumbered(m_MaterialIndex, Renumbering::Swap, index1, index2);
}

// After entry 2 is removed, a model material of 5 becomes 4, one of 2 becomes none and one of 1
// stays.
void V_ModelData::RemoveMaterialResource(uint32_t index)
{
    V_ASSERT(index < m_MaterialResourceCount);
    if (index >= m_MaterialResourceCount)
        return;
    ForEachVariant([&](V_AnimationData& variant) { variant.RemoveMaterialResource(index); });
    Arrays::Remove(m_pMaterialResources, m_MaterialResourceCount, index);
    // The model material follows its table too, so that it never names a removed or missing entry.
    m_MaterialIndex = Renumbered(m_MaterialIndex, Renumbering::Remove, index);
}

void V_ModelData::AddMaterialResource(const V_MaterialResource& resource)
{
    V_ASSERT(m_pMaterialResources || m_MaterialResourceCount == 0);
    // Saved before Append raises the count, since the variants need the index of the new entry.
    // The model's material index needs no change, as an entry added at the end moves no other.
    const uint32_t position = m_MaterialResourceCount;
    Arrays::Append(m_pMaterialResources, m_MaterialResourceCount, resource);
    ForEachVariant([&](V_AnimationData& variant) { variant.InsertMaterialResource(position); });
}

void V_ModelData::SetTextureResource(uint32_t index, const V_TextureResource& resource)
{
    V_MODEL_DATA_SET(m_pTextureResources, m_TextureResourceCount, index, resource)
}

void V_ModelData::SwapTextureResources(uint32_t index1, uint32_t index2)
{
    V_ASSERT(index1 < m_TextureResourceCount);
    V_ASSERT(index2 < m_TextureResourceCount);
    if (index1 >= m_TextureResourceCount || index2 >= m_TextureResourceCount)
        return;
    ForEachVariant([&](V_AnimationData& variant) { variant.SwapTextureResources(index1, index2); });
    Arrays::Swap(m_pTextureResources, m_TextureResourceCount, index1, index2);
    // Each sampler stage names its texture by index and follows the swap, so it keeps the texture
    // it had. Several stages may name the same texture, and all of them are updated.
    for (uint32_t& stageTexture : m_SamplerTextureIndices)
        stageTexture = Renumbered(stageTexture, Renumbering::Swap, index1, index2);
}

void V_ModelData::RemoveTextureResource(uint32_t index)
{
    V_ASSERT(index < m_TextureResourceCount);
    if (index >= m_TextureResourceCount)
        return;
    ForEachVariant([&](V_AnimationData& variant) { variant.RemoveTextureResource(index); });
    Arrays::Remove(m_pTextureResources, m_TextureResourceCount, index);
    // A stage that used the removed texture is left with none, and stages naming later textures
    // move down by one.
    for (uint32_t& stageTexture : m_SamplerTextureIndices)
        stageTexture = Renumbered(stageTexture, Renumbering::Remove, index);
}

void V_ModelData::AddTextureResource(const V_TextureResource& resource)
{
    V_ASSERT(m_pTextureResources || m_TextureResourceCount == 0);
    // As with materials, the old count is the new texture's index; the sampler stages keep their
    // values.
    const uint32_t position = m_TextureResourceCount;
    Arrays::Append(m_pTextureResources, m_TextureResourceCount, resource);
    ForEachVariant([&](V_AnimationData& variant) { variant.InsertTextureResource(position); });
}

// Only the attachment itself is replaced. Its enabled-by-default flag is not passed on to the
// variants, which keep the state they have.
void V_ModelData::SetModelAttachment(uint32_t modelIndex, const V_ModelAttachment& attachment)
{
    V_MODEL_DATA_SET(m_pModelAttachments, m_ModelAttachmentCount, modelIndex, attachment)
}

// Variants hold one track for each attachment in the same order, so the tracks are exchanged along
// with the attachments.
void V_ModelData::SwapModelAttachments(uint32_t index1, uint32_t index2)
{
    V_ASSERT(index1 < m_ModelAttachmentCount);
    V_ASSERT(index2 < m_ModelAttachmentCount);
    if (index1 >= m_ModelAttachmentCount || index2 >= m_ModelAttachmentCount)
        return;
    ForEachVariant([&](V_AnimationData& variant) { variant.SwapModelTracks(index1, index2); });
    Arrays::Swap(m_pModelAttachments, m_ModelAttachmentCount, index1, index2);
}

void V_ModelData::RemoveModelAttachment(uint32_t modelIndex)
{
    V_ASSERT(modelIndex < m_ModelAttachmentCount);
    if (modelIndex >= m_ModelAttachmentCount)
        return;
    ForEachVariant([&](V_AnimationData& variant) { variant.RemoveModelTrack(modelIndex); });
    Arrays::Remove(m_pModelAttachments, m_ModelAttachmentCount, modelIndex);
}

void V_ModelData::AddModelAttachment(const V_ModelAttachment& attachment)
{
    V_ASSERT(m_pModelAttachments || m_ModelAttachmentCount == 0);
    Arrays::Append(m_pModelAttachments, m_ModelAttachmentCount, attachment);
    // Existing variants show the new attachment; only new variants take its enabled-by-default flag.
    ForEachVariant([&](V_AnimationData& variant) { variant.AppendModelTrack(true); });
}

// An attachment may have a data handle at the same index in a second array, which has to follow
// this change.
void V_ModelData::SetEffectAttachment(uint32_t index, const V_EffectAttachment& attachment)
{
    V_MODEL_DATA_SET(m_pEffectAttachments, m_EffectAttachmentCount, index, attachment)
    // The held data follows the attachment: the new one is taken before the old is given back, so data both name
    // stays loaded.
    if (m_pEffectDataHandles && index < m_EffectAttachmentCount)
    {
        const V_ModelEffectDataHandle hOld = m_pEffectDataHandles[index];
        m_pEffectDataHandles[index] = AcquireEffectData(attachment);
        ReleaseEffectData(hOld);
    }
}

// Nothing is acquired or released here: the handles only change places, so each stays beside its
// attachment.
void V_ModelData::SwapEffectAttachments(uint32_t index1, uint32_t index2)
{
    V_ASSERT(index1 < m_EffectAttachmentCount);
    V_ASSERT(index2 < m_EffectAttachmentCount);
    if (index1 >= m_EffectAttachmentCount || index2 >= m_EffectAttachmentCount)
        return;
    ForEachVariant([&](V_AnimationData& variant) { variant.SwapEffectTracks(index1, index2); });
    Arrays::Swap(m_pEffectAttachments, m_EffectAttachmentCount, index1, index2);
    // The handle array can be absent, so it is tested before use. It has no count of its own and
    // is as long as the attachment array.
    if (m_pEffectDataHandles)
        Arrays::Swap(m_pEffectDataHandles, m_EffectAttachmentCount, index1, index2);
}

// The variant tracks, the handle and the attachment are removed together, and the handle is
// released before its slot disappears.
void V_ModelData::RemoveEffectAttachment(uint32_t index)
{
    V_ASSERT(index < m_EffectAttachmentCount);
    if (index >= m_EffectAttachmentCount)
        return;
    ForEachVariant([&](V_AnimationData& variant) { variant.RemoveEffectTrack(index); });
    if (m_pEffectDataHandles)
    {
        ReleaseEffectData(m_pEffectDataHandles[index]);
        // Remove lowers the count it is given. A copy keeps m_EffectAttachmentCount unchanged
        // until the attachments themselves are removed below; passing the member twice would lower
        // it by two.
        uint32_t handleCount = m_EffectAttachmentCount;
        Arrays::Remove(m_pEffectDataHandles, handleCount, index);
    }
    Arrays::Remove(m_pEffectAttachments, m_EffectAttachmentCount, index);
}

void V_ModelData::AddEffectAttachment(const V_EffectAttachment& attachment)
{
    V_ASSERT(m_pEffectAttachments || m_EffectAttachmentCount == 0);
    // The flag is tested rather than the pointer, because with no attachments there is no handle
    // array even while handles are held. Removing the last attachment leaves such a null array,
    // and the next one added must still get its handle.
    if (m_AreEffectDataHandlesHeld)
    {
        // The copy is taken before the attachments grow, so both arrays append at the same index.
        uint32_t handleCount = m_EffectAttachmentCount;
        Arrays::Append(m_pEffectDataHandles, handleCount, AcquireEffectData(attachment));
    }
    Arrays::Append(m_pEffectAttachments, m_EffectAttachmentCount, attachment);
    ForEachVariant([&](V_AnimationData& variant) { variant.AppendEffectTrack(true); });
}

void V_ModelData::SetClothAttachment(uint32_t clothIndex, const V_ClothAttachment& attachment)
{
    V_MODEL_DATA_SET(m_pClothAttachments, m_ClothAttachmentCount, clothIndex, attachment)
}

void V_ModelData::SwapClothAttachments(uint32_t index1, uint32_t index2)
{
    V_ASSERT(index1 < m_ClothAttachmentCount);
    V_ASSERT(index2 < m_ClothAttachmentCount);
    if (index1 >= m_ClothAttachmentCount || index2 >= m_ClothAttachmentCount)
        return;
    ForEachVariant([&](V_AnimationData& variant) { variant.SwapClothTracks(index1, index2); });
    Arrays::Swap(m_pClothAttachments, m_ClothAttachmentCount, index1, index2);
}

// Unlike the model and effect versions, a call on an empty table returns quietly before the
// assert.
void V_ModelData::RemoveClothAttachment(uint32_t clothIndex)
{
    if (m_ClothAttachmentCount == 0)
        return;
    V_ASSERT(clothIndex < m_ClothAttachmentCount);
    if (clothIndex >= m_ClothAttachmentCount)
        return;
    ForEachVariant([&](V_AnimationData& variant) { variant.RemoveClothTrack(clothIndex); });
    Arrays::Remove(m_pClothAttachments, m_ClothAttachmentCount, clothIndex);
}

void V_ModelData::AddClothAttachment(const V_ClothAttachment& attachment)
{
    V_ASSERT(m_pClothAttachments || m_ClothAttachmentCount == 0);
    Arrays::Append(m_pClothAttachments, m_ClothAttachmentCount, attachment);
    // As for models and effects, existing variants get the new track enabled whatever the
    // attachment's default flag says.
    ForEachVariant([&](V_AnimationData& variant) { variant.AppendClothTrack(true); });
}

// Copies the default flags of the attachments into one variant. Each loop stops at the shorter of
// the two counts, so a variant with fewer tracks than the model has attachments is filled only as
// far as it goes.
void V_ModelData::InitAnimationDataEnableStates(V_AnimationData& data) const
{
    for (uint32_t i = 0; i < m_ModelAttachmentCount && i < data.GetModelCount(); ++i)
        data.SetModelEnabled(i, m_pModelAttachments[i].m_IsEnabledByDefault);
    for (uint32_t i = 0; i < m_EffectAttachmentCount && i < data.GetEffectCount(); ++i)
        data.SetEffectEnabled(i, m_pEffectAttachments[i].m_IsEnabledByDefault);
    for (uint32_t i = 0; i < m_ClothAttachmentCount && i < data.GetClothCount(); ++i)
        data.SetClothEnabled(i, m_pClothAttachments[i].m_IsEnabledByDefault);
}

// Applies a change in the group table to the group link of every cloth attachment. Removing group
// 1 turns links -1, 0, 1, 3 into -1, 0, -1, 2. The group table itself is left to the caller.
void V_ModelData::RenumberClothRigidBodyGroups(Renumbering how, uint32_t index, uint32_t other)
{
    V_ASSERT(m_pClothAttachments || m_ClothAttachmentCount == 0);
    for (uint32_t cloth = 0; cloth < m_ClothAttachmentCount; ++cloth)
    {
        V_ClothAttachment& attachment = m_pClothAttachments[cloth];
        const int32_t link = attachment.GetRigidBodyGroupIndex();
        // Links are signed with a negative value for none, while Renumbered knows only V_MAX_ULONG
        // as none, so the value is converted on the way in and back on the way out.
        const uint32_t renumbered = Renumbered(link < 0 ? V_MAX_ULONG : static_cast<uint32_t>(link), how, index, other);
        attachment.SetRigidBodyGroupIndex(renumbered == V_MAX_ULONG ? -1 : static_cast<int32_t>(renumbered));
    }
}

// Applies a change in the body table to the entries of every group. Removing body 2 turns entries
// 0, 2, 3 into 0, none, 2, and the second pass then drops the none, leaving 0, 2. A swap or an
// insertion creates no such gaps and skips that pass.
void V_ModelData::RenumberRigidBodyGroupEntries(Renumbering how, uint32_t index, uint32_t other)
{
    V_ASSERT(m_pRigidBodyGroups || m_RigidBodyGroupCount == 0);
    for (uint32_t g = 0; g < m_RigidBodyGroupCount; ++g)
    {
        V_ModelRigidBodyGroup& group = m_pRigidBodyGroups[g];
        for (uint32_t i = 0; i < group.GetIndexCount(); ++i)
            group.SetIndex(Renumbered(group.GetIndex(i), how, index, other), i);
        if (how != Renumbering::Remove)
            continue;
        // Runs backwards so that removing an entry does not shift those still to be tested.
        for (uint32_t i = group.GetIndexCount(); i-- > 0;)
            if (group.GetIndex(i) == V_MAX_ULONG)
                group.RemoveIndex(i);
    }
}

void V_ModelData::SetRigidBody(uint32_t bodyIndex, const V_ModelRigidBodyData& body)
{
    V_MODEL_DATA_SET(m_pRigidBodies, m_RigidBodyCount, bodyIndex, body)
}

// Group entries trade the two indices too, so each group keeps the same bodies although their
// positions change.
void V_ModelData::SwapRigidBodies(uint32_t bodyIndex1, uint32_t bodyIndex2)
{
    V_ASSERT(bodyIndex1 < m_RigidBodyCount);
    V_ASSERT(bodyIndex2 < m_RigidBodyCount);
    if (bodyIndex1 >= m_RigidBodyCount || bodyIndex2 >= m_RigidBodyCount)
        return;
    RenumberRigidBodyGroupEntries(Renumbering::Swap, bodyIndex1, bodyIndex2);
    Arrays::Swap(m_pRigidBodies, m_RigidBodyCount, bodyIndex1, bodyIndex2);
}

// Groups that named the body lose that entry but stay in the table, even when it was their last
// one.
void V_ModelData::RemoveRigidBody(uint32_t bodyIndex)
{
    if (m_RigidBodyCount == 0)
        return;
    V_ASSERT(bodyIndex < m_RigidBodyCount);
    V_ASSERT(m_pRigidBodies);
    if (bodyIndex >= m_RigidBodyCount)
        return;
    RenumberRigidBodyGroupEntries(Renumbering::Remove, bodyIndex, 0);
    Arrays::Remove(m_pRigidBodies, m_RigidBodyCount, bodyIndex);
}

// With three bodies, inserting at 1 turns group entries 0, 1, 2 into 0, 2, 3. No group gains the
// new body; that takes a separate change to the group.
void V_ModelData::InsertRigidBody(uint32_t bodyIndex, const V_ModelRigidBodyData& body)
{
    V_ASSERT(m_pRigidBodies || m_RigidBodyCount == 0);
    // An index past the end is clamped before the renumbering, so that the entries and the array
    // agree on the position. With three bodies, 9 becomes 3.
    bodyIndex = bodyIndex > m_RigidBodyCount ? m_RigidBodyCount : bodyIndex;
    RenumberRigidBodyGroupEntries(Renumbering::Insert, bodyIndex, 0);
    Arrays::Insert(m_pRigidBodies, m_RigidBodyCount, bodyIndex, body);
}

// A body added at the end moves no other, so the group entries need no renumbering.
void V_ModelData::AddRigidBody(const V_ModelRigidBodyData& body)
{
    V_ASSERT(m_pRigidBodies || m_RigidBodyCount == 0);
    Arrays::Append(m_pRigidBodies, m_RigidBodyCount, body);
}

void V_ModelData::ClearRigidBodies()
{
    // No body is left for a group to name; entries kept would make the definition's file unreadable.
    for (uint32_t g = 0; g < m_RigidBodyGroupCount; ++g)
        while (m_pRigidBodyGroups[g].GetIndexCount() != 0)
            m_pRigidBodyGroups[g].RemoveIndex(m_pRigidBodyGroups[g].GetIndexCount() - 1);
    Arrays::Clear(m_pRigidBodies, m_RigidBodyCount);
}

// The group replaces the old one with its entries as given; they are not checked against the body
// count here.
void V_ModelData::SetRigidBodyGroup(uint32_t groupIndex, const V_ModelRigidBodyGroup& group)
{
    V_MODEL_DATA_SET(m_pRigidBodyGroups, m_RigidBodyGroupCount, groupIndex, group)
}

// Cloth links trade the two indices, so each cloth keeps its group. The entries inside the groups
// name bodies and are not affected.
void V_ModelData::SwapRigidBodyGroups(uint32_t groupIndex1, uint32_t groupIndex2)
{
    V_ASSERT(groupIndex1 < m_RigidBodyGroupCount);
    V_ASSERT(groupIndex2 < m_RigidBodyGroupCount);
    if (groupIndex1 >= m_RigidBodyGroupCount || groupIndex2 >= m_RigidBodyGroupCount)
        return;
    RenumberClothRigidBodyGroups(Renumbering::Swap, groupIndex1, groupIndex2);
    Arrays::Swap(m_pRigidBodyGroups, m_RigidBodyGroupCount, groupIndex1, groupIndex2);
}

// Cloths linked to this group are left with none, and links to later groups move down by one. The
// bodies stay in their own table.
void V_ModelData::RemoveRigidBodyGroup(uint32_t groupIndex)
{
    if (m_RigidBodyGroupCount == 0)
        return;
    V_ASSERT(groupIndex < m_RigidBodyGroupCount);
    if (groupIndex >= m_RigidBodyGroupCount)
        return;
    RenumberClothRigidBodyGroups(Renumbering::Remove, groupIndex, 0);
    Arrays::Remove(m_pRigidBodyGroups, m_RigidBodyGroupCount, groupIndex);
}

// Clamps the position first, as InsertRigidBody does, then moves links at or behind it up by one.
// Inserting at 0 turns a link of 0 into 1, so that cloth stays with its group and not with the new
// one.
void V_ModelData::InsertRigidBodyGroup(uint32_t groupIndex, const V_ModelRigidBodyGroup& group)
{
    V_ASSERT(m_pRigidBodyGroups || m_RigidBodyGroupCount == 0);
    groupIndex = groupIndex > m_RigidBodyGroupCount ? m_RigidBodyGroupCount : groupIndex;
    RenumberClothRigidBodyGroups(Renumbering::Insert, groupIndex, 0);
    Arrays::Insert(m_pRigidBodyGroups, m_RigidBodyGroupCount, groupIndex, group);
}

void V_ModelData::AddRigidBodyGroup(const V_ModelRigidBodyGroup& group)
{
    V_ASSERT(m_pRigidBodyGroups || m_RigidBodyGroupCount == 0);
    Arrays::Append(m_pRigidBodyGroups, m_RigidBodyGroupCount, group);
}

// The rigid bodies themselves are kept; only the groups and the cloth links to them go.
void V_ModelData::ClearRigidBodyGroups()
{
    // No group is left for a cloth to collide with.
    for (uint32_t cloth = 0; cloth < m_ClothAttachmentCount; ++cloth)
        m_pClothAttachments[cloth].SetRigidBodyGroupIndex(-1);
    Arrays::Clear(m_pRigidBodyGroups, m_RigidBodyGroupCount);
}

#undef V_MODEL_DATA_SET
