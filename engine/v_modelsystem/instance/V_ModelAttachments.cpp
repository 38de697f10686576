/*
 * Switches the meshes, child models, effects and cloth of one model instance on or off, and tracks
 * which of its meshes, child models and effects are detached. Enable state is held as two bit
 * layers per kind, and userLayer picks the one a call writes while the other stays as it was. Bulk
 * setters for meshes and child models end in the single-index setters, which store the bit and
 * then refresh shadows. Flag-based calls turn flags1 and flags2 into one mask and test it against
 * the records in m_pModelData. Detach state lives in separate flag sets and alpha arrays, so
 * detaching an entry leaves its enable bits alone.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_ClothAttachment.h"
#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelAssetResource.h"
#include "v_modelsystem/data/V_ModelData.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>

namespace
{
// Every bit of one layer on or off.
void ModelSetLayer(V_BitArray& layer, bool enabled)
{
    if (enabled)
        layer.SetAll();
    else
        layer.ClearAll();
}
} // namespace

// The range is tested again after the assert, so a bad index changes nothing if execution gets
// past it. The bit is stored before the shadow refresh, so the refresh runs on the new state.
void V_Model::SetMeshEnabled(uint32_t meshIndex, bool enabled, bool userLayer, bool updateShadow)
{
    V_ASSERT(meshIndex < m_MeshCount);
    if (meshIndex >= m_MeshCount)
        return;
    (userLayer ? m_MeshesEnabled : m_MeshEnableStates).SetBit(meshIndex, enabled);
    if (updateShadow)
        RefreshShadowVisibility(static_cast<int32_t>(meshIndex), -1, false);
}

// The same meshIndex is applied to every model in the tree. A model with too few meshes is skipped
// without reaching the assert in SetMeshEnabled, and its children are still visited: with index 5,
// a parent of 3 meshes is left alone while a child of 8 has its bit 5 written.
void V_Model::SetMeshEnabledInTree(bool userLayer, uint32_t meshIndex, bool enabled, bool recursive)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetMeshEnabledInTree(userLayer, meshIndex, enabled, recursive);
    if (meshIndex < m_MeshCount)
        SetMeshEnabled(meshIndex, enabled, userLayer, true);
}

void V_Model::SetAllMeshesEnabled(bool userLayer, bool enabled, bool recursive)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetAllMeshesEnabled(userLayer, enabled, recursive);
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        SetMeshEnabled(mesh, enabled, userLayer, true);
}

void V_Model::SetMeshesEnabledByFlags(bool userLayer, uint32_t flags1, uint32_t flags2, bool enabled, bool recursive)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetMeshesEnabledByFlags(userLayer, flags1, flags2, enabled, recursive);
    const uint64_t mask = V_ModelSelectionMask(flags1, flags2);
    // Without model data no mesh here can match, but the children have already been handled by the
    // recursion above.
    for (uint32_t mesh = 0; m_pModelData && mesh < m_MeshCount; ++mesh)
        if (m_pModelData->GetMeshResource(mesh).HasFlags(mask))
            SetMeshEnabled(mesh, enabled, userLayer, true);
}

// The bit belongs to the parent's layer. This call doesn't write the child's own mesh, effect or
// cloth bits, so they keep their values while the child is switched.
void V_Model::SetModelAttachmentEnabled(uint32_t index, bool enabled, bool userLayer, bool updateShadows)
{
    V_ASSERT(index < m_ModelAttachmentCount);
    V_ASSERT(m_pModelAttachments);
    if (index >= m_ModelAttachmentCount)
        return;
    (userLayer ? m_ModelAttachmentsEnabled : m_ModelEnableStates).SetBit(index, enabled);
    if (updateShadows)
        RefreshAttachmentShadows(static_cast<int32_t>(index), -1, false);
}

void V_Model::SetModelAttachmentEnabledInTree(bool userLayer, uint32_t index, bool enabled, bool recursive)
{
    // An index out of range ends the walk for this branch, unlike SetMeshEnabledInTree, which
    // visits the children first. With index 2, a child holding only 2 attachments returns here and
    // its own children aren't visited.
    if (index >= m_ModelAttachmentCount)
        return;
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetModelAttachmentEnabledInTree(userLayer, index, enabled, recursive);
    SetModelAttachmentEnabled(index, enabled, userLayer, true);
}

void V_Model::SetModelAttachmentsEnabledByFlags(bool userLayer, uint32_t flags1, uint32_t flags2, bool enabled,
                                                bool recursive)
{
    const uint64_t mask = V_ModelSelectionMask(flags1, flags2);
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
    {
        if (recursive)
            m_pModelAttachments[i].SetModelAttachmentsEnabledByFlags(userLayer, flags1, flags2, enabled, recursive);
        if (m_pModelData->GetModelAttachment(i).HasFlags(mask))
            SetModelAttachmentEnabled(i, enabled, userLayer, true);
    }
}

// Recursion ignores the current enable state, so the contents of a disabled child are switched
// too.
void V_Model::SetAllModelAttachmentsEnabled(bool userLayer, bool enabled, bool recursive)
{
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
    {
        if (recursive)
            m_pModelAttachments[i].SetAllModelAttachmentsEnabled(userLayer, enabled, recursive);
        SetModelAttachmentEnabled(i, enabled, userLayer, true);
    }
}

// The effect and cloth switches: a layer of one kind, one bit of it, or the bits of matching records.
V_BitArray& V_Model::AttachmentLayer(AttachmentKind kind, bool userLayer)
{
    // Any kind other than ATTACHMENT_EFFECT selects cloth. The result is a reference to the
    // member, so callers change the model's own bits through it.
    if (kind == ATTACHMENT_EFFECT)
        return userLayer ? m_EffectAttachmentsEnabled : m_EffectEnableStates;
    return userLayer ? m_ClothAttachmentsEnabled : m_ClothEnableStates;
}

void V_Model::SetAttachmentsEnabled(AttachmentKind kind, bool userLayer, bool enabled)
{
    // A model with no entries of this kind leaves its layer untouched, yet still passes the call
    // on. There is no recursive switch here: the whole tree is always covered, and no shadow
    // refresh follows.
    if ((kind == ATTACHMENT_EFFECT ? m_EffectAttachmentCount : m_ClothAttachmentCount) > 0)
        ModelSetLayer(AttachmentLayer(kind, userLayer), enabled);
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].SetAttachmentsEnabled(kind, userLayer, enabled);
}

void V_Model::SetAttachmentEnabled(AttachmentKind kind, bool userLayer, uint32_t attachmentIndex, bool enabled)
{
    if (kind == ATTACHMENT_EFFECT)
        V_ASSERT(attachmentIndex < m_EffectAttachmentCount);
    else
        V_ASSERT(attachmentIndex < m_ClothAttachmentCount);
    if (attachmentIndex < (kind == ATTACHMENT_EFFECT ? m_EffectAttachmentCount : m_ClothAttachmentCount))
        AttachmentLayer(kind, userLayer).SetBit(attachmentIndex, enabled);
}

void V_Model::SetAttachmentsEnabledByFlags(AttachmentKind kind, bool userLayer, uint32_t flags1, uint32_t flags2,
                                           bool enabled)
{
    const uint64_t mask = V_ModelSelectionMask(flags1, flags2);
    const bool effects = kind == ATTACHMENT_EFFECT;
    for (uint32_t i = 0; i < (effects ? m_EffectAttachmentCount : m_ClothAttachmentCount); ++i)
    {
        // The two getters yield different record types, so one side is cast to their shared base
        // to give the conditional a single type.
        const V_ModelAssetAttachment& record = effects ? static_cast<const V_ModelAssetAttachment&>(
                                                             m_pModelData->GetEffectAttachment(i))
                                                       : m_pModelData->GetClothAttachment(i);
        if (record.HasFlags(mask))
            SetAttachmentEnabled(kind, userLayer, i, enabled);
    }
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].SetAttachmentsEnabledByFlags(kind, userLayer, flags1, flags2, enabled);
}

void V_Model::SetEffectAttachmentsEnabled(bool userLayer, bool enabled)
{
    // This flag is set whichever layer is chosen, and on this model only: the recursion below
    // changes the children's effect bits but not their m_EffectsEnabled.
    m_EffectsEnabled = enabled;
    SetAttachmentsEnabled(ATTACHMENT_EFFECT, userLayer, enabled);
}

// The first index below count whose record matches.
template <typename Record> int32_t V_Model::FindByFlags(uint32_t count, Record record, uint32_t flags1,
                                                        uint32_t flags2) const
{
    const uint64_t mask = V_ModelSelectionMask(flags1, flags2);
    // The null test must come before record(i), because the lambdas passed in dereference
    // m_pModelData. Missing data therefore gives -1, just like no match.
    for (uint32_t i = 0; m_pModelData && i < count; ++i)
        if (record(i).HasFlags(mask))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t V_Model::FindModelAttachmentByFlags(uint32_t flags1, uint32_t flags2) const
{
    // The explicit reference return type matters: with a deduced one, the lambda would return a
    // copy of each record.
    return FindByFlags(
        m_ModelAttachmentCount, [this](uint32_t i) -> const V_ModelAttachment& { return m_pModelData->GetModelAttachment(i); },
        flags1, flags2);
}

int32_t V_Model::FindEffectAttachmentByFlags(uint32_t flags1, uint32_t flags2) const
{
    return FindByFlags(
        m_EffectAttachmentCount, [this](uint32_t i) -> const V_EffectAttachment& { return m_pModelData->GetEffectAttachment(i); },
        flags1, flags2);
}

int32_t V_Model::FindClothAttachmentByFlags(uint32_t flags1, uint32_t flags2) const
{
    return FindByFlags(
        m_ClothAttachmentCount, [this](uint32_t i) -> const V_ClothAttachment& { return m_pModelData->GetClothAttachment(i); },
        flags1, flags2);
}

// Only one slot is written, so keeping the order free of duplicates is up to the caller. From {0,
// 1, 2}, putting attachment 2 in slot 0 gives {2, 1, 2}; a second call putting attachment 0 in
// slot 2 completes the swap as {2, 1, 0}.
void V_Model::SetModelAttachmentDrawOrder(uint32_t attachmentIndex, uint32_t drawOrderIndex)
{
    V_ASSERT(attachmentIndex < m_ModelAttachmentCount);
    V_ASSERT(drawOrderIndex < m_ModelAttachmentCount);
    V_ASSERT(m_pModelAttachmentDrawOrder);
    if (attachmentIndex < m_ModelAttachmentCount && drawOrderIndex < m_ModelAttachmentCount &&
        m_pModelAttachmentDrawOrder)
        m_pModelAttachmentDrawOrder[drawOrderIndex] = attachmentIndex;
}

// A detach records the alpha it began at only when the entry was attached; re-attaching, or detaching what is
// detached already, records nothing.
void V_Model::SetDetached(V_ModelFlagSet& attached, float* pDetachAlpha, uint32_t index, bool detached, float alpha)
{
    // Must be read before Set overwrites it. Detaching at 0.4 and again at 0.7 keeps 0.4, since
    // the second call finds the entry already detached.
    const bool wasAttached = attached.Get(index);
    attached.Set(index, !detached);
    if (wasAttached && detached)
    {
        V_ASSERT(pDetachAlpha);
        // The flag has changed by now even if there is no array to hold the alpha.
        if (pDetachAlpha)
            pDetachAlpha[index] = alpha;
    }
}

// The range check belongs here because SetDetached receives no count and indexes both the flags
// and the array directly.
void V_Model::SetMeshDetached(uint32_t attachmentIndex, bool detached, float alpha)
{
    V_ASSERT(attachmentIndex < m_MeshCount);
    if (attachmentIndex < m_MeshCount)
        SetDetached(m_MeshesAttached, m_pMeshDetachAlpha, attachmentIndex, detached, alpha);
}

void V_Model::SetModelAttachmentDetached(uint32_t attachmentIndex, bool detached, float alpha)
{
    V_ASSERT(attachmentIndex < m_ModelAttachmentCount);
    if (attachmentIndex < m_ModelAttachmentCount)
        SetDetached(m_ModelsAttached, m_pModelDetachAlpha, attachmentIndex, detached, alpha);
}

void V_Model::SetEffectAttachmentDetached(uint32_t attachmentIndex, bool detached, float alpha)
{
    V_ASSERT(attachmentIndex < m_EffectAttachmentCount);
    if (attachmentIndex < m_EffectAttachmentCount)
        SetDetached(m_EffectsAttached, m_pEffectDetachAlpha, attachmentIndex, detached, alpha);
}

// Covers this model's own meshes only; unlike the enable calls by flags, the detach calls don't
// descend into child models.
void V_Model::SetMeshesDetachedByFlags(uint32_t flags1, uint32_t flags2, bool detached, float alpha)
{
    const uint64_t mask = V_ModelSelectionMask(flags1, flags2);
    for (uint32_t mesh = 0; m_pModelData && mesh < m_MeshCount; ++mesh)
        if (m_pModelData->GetMeshResource(mesh).HasFlags(mask))
            SetMeshDetached(mesh, detached, alpha);
}

void V_Model::SetModelAttachmentsDetachedByFlags(uint32_t flags1, uint32_t flags2, bool detached, float alpha)
{
    const uint64_t mask = V_ModelSelectionMask(flags1, flags2);
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        if (m_pModelData->GetModelAttachment(i).HasFlags(mask))
            SetModelAttachmentDetached(i, detached, alpha);
}

void V_Model::SetEffectAttachmentsDetachedByFlags(uint32_t flags1, uint32_t flags2, bool detached, float alpha)
{
    const uint64_t mask = V_ModelSelectionMask(flags1, flags2);
    for (uint32_t i = 0; i < m_EffectAttachmentCount; ++i)
        if (m_pModelData->GetEffectAttachment(i).HasFlags(mask))
            SetEffectAttachmentDetached(i, detached, alpha);
}

void V_Model::ResetDetachStates()
{
    const auto reset = [](V_ModelFlagSet& attached, V_ModelFlagSet& wereAttached, float* pAlphas, uint32_t count)
    {
        // The old flags must be handed over before SetAll, or wereAttached would show everything
        // as attached. A second reset with no detach in between has that same result.
        wereAttached = attached;
        attached.SetAll();
        // Every entry goes back to -1, so an alpha recorded at 0.4 is lost here. Re-attaching
        // through SetDetached, by contrast, leaves the old alpha in place.
        if (pAlphas)
            std::fill_n(pAlphas, count, -1.0f);
    };
    reset(m_MeshesAttached, m_MeshesWereAttached, m_pMeshDetachAlpha, m_MeshCount);
    reset(m_ModelsAttached, m_ModelsWereAttached, m_pModelDetachAlpha, m_ModelAttachmentCount);
    reset(m_EffectsAttached, m_EffectsWereAttached, m_pEffectDetachAlpha, m_EffectAttachmentCount);
}
