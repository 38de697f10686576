/*
 * Gives a model instance its textures, material and shader effect from the resources named by its
 * model data, and gives them back. Textures sit in a table with a row per level of detail and a
 * column per stage; without model textures, or when levels load on demand, the table has one row.
 * m_phCurrentTextures points at the row in use, and a parallel table of shared flags marks handles
 * the model holds without owning a reference. The row count is worked out again from
 * m_IsTextureSingleLevel and m_TotalTextureLODs when the tables are freed or copied, so both must
 * keep their values while the tables exist.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_ModelAssetResource.h"
#include "v_modelsystem/data/V_ModelData.h"

#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/text/V_String.h"

#include <algorithm>
#include <iterator>

namespace
{
// A level beyond the resource's own levels has no entry, as a level the resource leaves empty has none.
uint32_t ModelLODEntry(const V_ModelAssetResource& resource, uint32_t level)
{
    // V_MAX_ULONG passed as a level also ends up here as "no entry", because it cannot be below
    // the count.
    return level < resource.GetLODCount() ? resource.GetLODEntry(level) : V_MAX_ULONG;
}

// The entry of level, or else of the first level that has one.
uint32_t ModelLODEntryOrFirst(const V_ModelAssetResource& resource, uint32_t level)
{
    uint32_t entry = ModelLODEntry(resource, level);
    // The loop ends at the first entry found. With entries {none, 5, 7} and level 0 it passes
    // level 0 again, takes 5 from level 1 and stops; if no level has an entry the result stays
    // V_MAX_ULONG.
    for (uint32_t first = 0; entry == V_MAX_ULONG && first < resource.GetLODCount(); ++first)
        entry = resource.GetLODEntry(first);
    return entry;
}

// Empties one slot of the texture table. A shared handle is dropped without a release, because the
// reference belongs to someone else. Handle and flag are both cleared, so a second call on the
// same slot does nothing.
void ModelReleaseTexture(HVTEXTURE& hTexture, uint8_t& shared)
{
    if (hTexture && !shared)
        V_TextureManager::ReleaseTexture(hTexture);
    hTexture = nullptr;
    shared = 0;
}
} // namespace

HVTEXTURE V_Model::LoadTextureResource(uint32_t resourceIndex, uint32_t level) const
{
    const V_TextureResource& resource = m_pModelData->GetTextureResource(resourceIndex);
    // A texture falls back to another level when its own has no entry, so a stage is left empty
    // only if the resource has no entry at any level or the load fails.
    const uint32_t entry = ModelLODEntryOrFirst(resource, level);
    if (entry == V_MAX_ULONG)
        return nullptr;
    HVTEXTURE hTexture = nullptr;
    V_String detail;
    if (resource.IsUsingIDs())
    {
        const uint32_t resourceID = resource.GetResourceID(entry);
        hTexture = V_TextureManager::LoadTexture(resourceID);
        detail.AppendWide(u"ID: ");
        detail.AppendUnsigned(resourceID);
    }
    else
    {
        V_PathName fileName;
        resource.GetAssetFileName(entry, fileName);
        hTexture = V_TextureManager::LoadTextureFromFile(fileName.GetBuffer());
        detail = fileName;
    }
    // The text built above, either the ID or the file name, serves only to tell which resource
    // failed. The null handle is still returned, so callers must cope with an empty stage.
    V_ASSERT_MSG(hTexture, detail.GetBuffer());
    return hTexture;
}

HVMATERIALRESOURCE V_Model::LoadMaterialResource(uint32_t resourceIndex, uint32_t level) const
{
    const V_MaterialResource& resource = m_pModelData->GetMaterialResource(resourceIndex);
    // Unlike textures, materials do not fall back to another level: a level without an entry gives
    // null and raises no assertion.
    const uint32_t entry = ModelLODEntry(resource, level);
    if (entry == V_MAX_ULONG)
        return nullptr;
    HVMATERIALRESOURCE hMaterial = nullptr;
    if (resource.IsUsingIDs())
        hMaterial = V_MaterialResourceManager::Acquire(resource.GetResourceID(entry));
    else
    {
        V_PathName fileName;
        resource.GetAssetFileName(entry, fileName);
        hMaterial = V_MaterialResourceManager::AcquireFromFile(fileName);
    }
    V_ASSERT(hMaterial);
    return hMaterial;
}

// Builds the texture table from the model data's stage assignments and selects the current row. It
// can be called again, since it first gives back what the model held.
void V_Model::InitTextures()
{
    // Must come before the two members below are set: DestroyTextures derives the number of rows
    // to release from their old values.
    DestroyTextures();
    const uint32_t resourceCount = m_pModelData->GetTextureResourceCount();
    m_IsTextureSingleLevel = resourceCount == 0 || IsTextureLODOnDemand();
    // Resource 0 sets the number of rows for the whole table. Other resources may have fewer
    // levels; LoadTextureResource then fills the extra rows from their first usable entry.
    m_TotalTextureLODs = resourceCount == 0 ? 1 : m_pModelData->GetTextureResource(0).GetLODCount();
    V_ASSERT(m_TotalTextureLODs);
    const uint32_t rows = m_IsTextureSingleLevel ? 1 : std::max(m_TotalTextureLODs, 1u);
    m_pphTextures = V_NewArray<HVTEXTURE[V_TEXTURE_STAGE_TOTAL]>(rows, V_THIS_FILE, __LINE__);
    m_ppTextureShared = V_NewArray<uint8_t[V_TEXTURE_STAGE_TOTAL]>(rows, V_THIS_FILE, __LINE__);
    for (uint32_t row = 0; row < rows; ++row)
    {
        // The one row of a single-level table holds the selected level, not level 0. With
        // m_TextureLOD at 2, row 0 is loaded from level 2.
        const uint32_t level = m_IsTextureSingleLevel ? m_TextureLOD : row;
        for (uint32_t stage = 0; stage < V_TEXTURE_STAGE_TOTAL; ++stage)
        {
            m_pphTextures[row][stage] = nullptr;
            m_ppTextureShared[row][stage] = 0;
            const uint32_t resource = m_pModelData->GetSamplerTextureIndex(stage);
            // V_MAX_ULONG means that no level is selected. It has to be tested here, because
            // LoadTextureResource would otherwise treat it as a missing level and load the first
            // one available.
            if (resource < resourceCount && level != V_MAX_ULONG)
                m_pphTextures[row][stage] = LoadTextureResource(resource, level);
            // The index is recorded even when nothing was loaded. A stage whose index is out of
            // range is stored as V_MAX_ULONG, the value SetStageTextureResource takes for "no
            // texture".
            m_TextureResourceIndices[stage] = resource < resourceCount ? resource : V_MAX_ULONG;
        }
    }
    // A level without a row of its own uses row 0. With three rows, level 2 selects row 2, while
    // V_MAX_ULONG selects row 0.
    const uint32_t current = m_IsTextureSingleLevel || m_TextureLOD >= rows ? 0 : m_TextureLOD;
    m_phCurrentTextures = m_pphTextures[current];
    m_pCurrentTextureShared = m_ppTextureShared[current];
    m_phFallbackTextures = V_NewArray<HVTEXTURE>(V_TEXTURE_STAGE_TOTAL, V_THIS_FILE, __LINE__);
    std::fill_n(m_phFallbackTextures, V_TEXTURE_STAGE_TOTAL, nullptr);
}

void V_Model::DestroyTextures()
{
    if (m_pphTextures)
    {
        const uint32_t rows = m_IsTextureSingleLevel ? 1 : std::max(m_TotalTextureLODs, 1u);
        for (uint32_t row = 0; row < rows; ++row)
            for (uint32_t stage = 0; stage < V_TEXTURE_STAGE_TOTAL; ++stage)
                ModelReleaseTexture(m_pphTextures[row][stage], m_ppTextureShared[row][stage]);
    }
    V_FreeArray(m_pphTextures);
    V_FreeArray(m_ppTextureShared);
    // These pointed into the tables just freed. SetStageTextureResource also takes a null
    // m_phCurrentTextures as the sign that there is no table to change.
    m_phCurrentTextures = nullptr;
    m_pCurrentTextureShared = nullptr;
    // The fallback textures belong to the fallback material's owner.
    V_FreeArray(m_phFallbackTextures);
}

void V_Model::InitMaterials()
{
    // Has to run while m_TotalMaterialLODs still holds the old count, which is the length of the
    // array it releases.
    DestroyMaterials();
    const uint32_t resourceCount = m_pModelData->GetMaterialResourceCount();
    if (resourceCount == 0)
    {
        m_TotalMaterialLODs = 1;
        return;
    }
    const uint32_t selected = m_pModelData->GetMaterialIndex();
    m_TotalMaterialLODs = m_pModelData->GetMaterialResource(0).GetLODCount();
    V_ASSERT(m_TotalMaterialLODs);
    if (IsMaterialLODOnDemand())
    {
        // On demand, one material is held for the selected level, and m_MaterialIndex changes only
        // if that load succeeds.
        if (m_MaterialLOD != V_MAX_ULONG && selected < resourceCount)
        {
            m_hLoadedMaterial = LoadMaterialResource(selected, m_MaterialLOD);
            if (m_hLoadedMaterial)
                m_MaterialIndex = static_cast<int32_t>(selected);
        }
    }
    else if (m_TotalMaterialLODs > 0)
    {
        m_phLoadedMaterials = V_NewArray<HVMATERIALRESOURCE>(m_TotalMaterialLODs, V_THIS_FILE, __LINE__);
        // A level without an entry keeps a null slot, so the array can be indexed directly by
        // level.
        for (uint32_t level = 0; level < m_TotalMaterialLODs; ++level)
            m_phLoadedMaterials[level] = selected < resourceCount ? LoadMaterialResource(selected, level) : nullptr;
        if (selected < resourceCount)
            m_MaterialIndex = static_cast<int32_t>(selected);
        // This is a second pointer to a handle the array already owns, not a further reference.
        // V_MAX_ULONG fails the comparison and leaves no current material.
        m_hLoadedMaterial = m_MaterialLOD < m_TotalMaterialLODs ? m_phLoadedMaterials[m_MaterialLOD] : nullptr;
    }

    CopyLoadedMaterialColors();
}

void V_Model::DestroyMaterials()
{
    // With an array, m_hLoadedMaterial is one of its elements and releasing it too would drop the
    // same reference twice. Without an array it holds its own reference and is released directly.
    if (m_phLoadedMaterials)
    {
        for (uint32_t level = 0; level < m_TotalMaterialLODs; ++level)
            V_MaterialResourceManager::Release(m_phLoadedMaterials[level]);
        V_FreeArray(m_phLoadedMaterials);
    }
    else
        V_MaterialResourceManager::Release(m_hLoadedMaterial);
    m_hLoadedMaterial = nullptr;
}

// Puts the stages back to the model data's own textures. The calls are not forced, so a stage that
// already has the right index is not reloaded, and attached models are left alone.
void V_Model::InitStageTextures()
{
    for (uint32_t stage = 0; stage < V_TEXTURE_STAGE_TOTAL; ++stage)
        SetStageTextureResource(static_cast<int32_t>(m_pModelData->GetSamplerTextureIndex(stage)), stage, false,
                                false);
}

void V_Model::SetStageTextureResource(int32_t resourceIndex, uint32_t stage, bool force, bool recursive)
{
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    if (stage >= V_SAMPLER_STAGE_TOTAL || !m_pModelData)
        return;
    // Attached models are served before this model's own checks, so they get the change even when
    // this model already has the texture or lacks that index.
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetStageTextureResource(resourceIndex, stage, force, recursive);
    const uint32_t resource = static_cast<uint32_t>(resourceIndex);
    const bool none = resource == V_MAX_ULONG;
    // An unchanged index is skipped unless forced, which makes repeated calls cheap. An index
    // beyond the resource count is ignored and the old texture stays.
    if (!m_phCurrentTextures || (resource == m_TextureResourceIndices[stage] && !force) ||
        (!none && resource >= m_pModelData->GetTextureResourceCount()))
        return;
    ModelReleaseTexture(m_phCurrentTextures[stage], m_pCurrentTextureShared[stage]);
    m_TextureResourceIndices[stage] = resource;
    // With no level selected the new index is remembered but nothing is loaded.
    if (none || m_TextureLOD == V_MAX_ULONG)
        return;
    if (m_IsTextureSingleLevel)
    {
        m_phCurrentTextures[stage] = LoadTextureResource(resource, m_TextureLOD);
        return;
    }
    // Every row takes the new texture; what the other rows held is given back first (unless shared).
    for (uint32_t level = 0; level < m_TotalTextureLODs; ++level)
    {
        // The current row was already emptied above, so its handle is null here and is not
        // released a second time.
        ModelReleaseTexture(m_pphTextures[level][stage], m_ppTextureShared[level][stage]);
        m_pphTextures[level][stage] = LoadTextureResource(resource, level);
    }
}

// Puts the resource on the first stage it is marked for and on no other. A negative index is
// refused, so this call cannot clear a stage.
void V_Model::SetTextureResource(int32_t resourceIndex, bool force, bool recursive)
{
    if (!m_pModelData || resourceIndex < 0 ||
        static_cast<uint32_t>(resourceIndex) >= m_pModelData->GetTextureResourceCount())
        return;
    const V_TextureResource& resource = m_pModelData->GetTextureResource(static_cast<uint32_t>(resourceIndex));
    for (uint32_t stage = 0; stage < V_TEXTURE_STAGE_TOTAL; ++stage)
        if (resource.IsTextureStageUsed(stage))
        {
            SetStageTextureResource(resourceIndex, stage, force, recursive);
            return;
        }
}

void V_Model::SelectTexturesByIndexGroup(uint32_t a, uint32_t b, bool force, bool recursive)
{
    if (!m_pModelData)
        return;
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SelectTexturesByIndexGroup(a, b, force, recursive);
    // For each stage the first resource in index order that is used there and matches the mask
    // wins. A stage without a match keeps its texture.
    const uint64_t mask = V_ModelSelectionMask(a, b);
    const uint32_t count = m_pModelData->GetTextureResourceCount();
    for (uint32_t stage = 0; stage < V_TEXTURE_STAGE_TOTAL; ++stage)
        for (uint32_t resource = 0; resource < count; ++resource)
        {
            const V_TextureResource& texture = m_pModelData->GetTextureResource(resource);
            if (texture.IsTextureStageUsed(stage) && texture.HasFlags(mask))
            {
                // Not recursive, because each attached model has already searched its own
                // resources above; passing this model's index down would overwrite that choice.
                SetStageTextureResource(static_cast<int32_t>(resource), stage, force, false);
                break;
            }
        }
}

void V_Model::InitShaderEffect(bool recursive)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].InitShaderEffect(recursive);
    // A model that owns its effect keeps it, so a repeated call does not load a second reference.
    // An effect held without ownership is replaced if the load below succeeds.
    if (m_OwnsShaderEffect || !m_pModelData)
        return;
    HVSHADEREFFECT hShaderEffect = nullptr;
    if (m_pModelData->IsShaderUsingID())
    {
        if (m_pModelData->GetShaderID() != V_MAX_ULONG)
            hShaderEffect = V_ShaderEffectManager::LoadShaderEffect(m_pModelData->GetShaderID());
    }
    else
    {
        V_PathName fileName;
        m_pModelData->GetShaderFileName(fileName);
        if (fileName.GetSize() > 0)
            hShaderEffect = V_ShaderEffectManager::LoadShaderEffectFromFile(fileName);
    }
    if (hShaderEffect)
    {
        m_hShaderEffect = hShaderEffect;
        m_OwnsShaderEffect = 1;
    }
}

// Takes over the look of another instance. The texture tables are assigned without releasing
// earlier ones, so the target must not hold any yet.
void V_Model::CopyTexturesAndMaterials(const V_Model& model)
{
    // An owned effect gets a reference of its own for the copy; one that is merely borrowed is
    // copied as a plain handle and stays borrowed.
    if (model.m_hShaderEffect)
        m_hShaderEffect = model.m_OwnsShaderEffect
                              ? V_ShaderEffectManager::AddShaderEffectReference(model.m_hShaderEffect)
                              : model.m_hShaderEffect;
    m_OwnsShaderEffect = model.m_OwnsShaderEffect && m_hShaderEffect;
    // The copy holds just the current material. The per-level array is not taken over, and
    // DestroyMaterials releases this single handle when there is no array.
    m_hLoadedMaterial = V_MaterialResourceManager::AddRef(model.m_hLoadedMaterial);
    std::copy(std::begin(model.m_TextureCoordinateSets), std::end(model.m_TextureCoordinateSets),
              std::begin(m_TextureCoordinateSets));
    std::copy(std::begin(model.m_TextureTransforms), std::end(model.m_TextureTransforms),
              std::begin(m_TextureTransforms));
    std::copy(std::begin(model.m_FallbackTextureCoordinateSets), std::end(model.m_FallbackTextureCoordinateSets),
              std::begin(m_FallbackTextureCoordinateSets));
    std::copy(std::begin(model.m_FallbackTextureTransforms), std::end(model.m_FallbackTextureTransforms),
              std::begin(m_FallbackTextureTransforms));
    m_hFallbackMaterial = model.m_hFallbackMaterial;
    if (!model.m_pphTextures)
        return;
    // The copy takes its own reference on every texture it does not share.
    m_IsTextureSingleLevel = model.m_IsTextureSingleLevel;
    m_TotalTextureLODs = model.m_TotalTextureLODs;
    const uint32_t rows = m_IsTextureSingleLevel ? 1 : std::max(m_TotalTextureLODs, 1u);
    m_pphTextures = V_NewArray<HVTEXTURE[V_TEXTURE_STAGE_TOTAL]>(rows, V_THIS_FILE, __LINE__);
    m_ppTextureShared = V_NewArray<uint8_t[V_TEXTURE_STAGE_TOTAL]>(rows, V_THIS_FILE, __LINE__);
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t stage = 0; stage < V_TEXTURE_STAGE_TOTAL; ++stage)
        {
            m_ppTextureShared[row][stage] = model.m_ppTextureShared[row][stage];
            m_pphTextures[row][stage] = m_ppTextureShared[row][stage]
                                            ? model.m_pphTextures[row][stage]
                                            : V_TextureManager::AddRef(model.m_pphTextures[row][stage]);
        }
    // Recovers the row number from the pointer, since rows lie one after another. A current
    // pointer 2 * V_TEXTURE_STAGE_TOTAL handles past the start gives row 2, which is then selected
    // in the copy's own tables.
    const uint32_t current = static_cast<uint32_t>(model.m_phCurrentTextures - model.m_pphTextures[0]) /
                             V_TEXTURE_STAGE_TOTAL;
    m_phCurrentTextures = m_pphTextures[current];
    m_pCurrentTextureShared = m_ppTextureShared[current];
    m_phFallbackTextures = V_NewArray<HVTEXTURE>(V_TEXTURE_STAGE_TOTAL, V_THIS_FILE, __LINE__);
    // No references are taken here, in line with DestroyTextures, which frees this array without
    // releasing its textures.
    std::copy_n(model.m_phFallbackTextures, V_TEXTURE_STAGE_TOTAL, m_phFallbackTextures);
}
