/*
 * Changes what a model is drawn with: its material and level of detail, shader effect, textures,
 * texture coordinates, override parameters and the colours of each mesh. A loaded material is
 * copied into one colour record per mesh; the mesh setters then alter those records, so loading a
 * material again overwrites their changes, except for the tint. Setters with a recursive flag pass
 * the same values to the attached models, and the setters for all meshes also tell the cloth
 * system. Textures and shader effects handed in are held without ownership; a setter releases the
 * old one only when the model owned it.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_ModelAssetResource.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"

#include <algorithm>

namespace
{
// The pan of two-dimensional texture coordinates: the identity with the translation in row 2.
V_Matrix ModelTexturePan(float u, float v)
{
    V_Matrix matrix;
    matrix.SetIdentity();
    // Entries 8 and 9 are the first two of row 2, at 2 * 4 + 0 and 2 * 4 + 1. A coordinate
    // extended to (x, y, 1) picks them up as an offset: with u 0.25, x 0.5 becomes 0.75.
    matrix.m[8] = u;
    matrix.m[9] = v;
    return matrix;
}

// The cloth colour whose source a colour record's source member is.
V_ModelClothColor ModelClothColorOfSource(uint32_t V_ModelColorData::*pSource)
{
    if (pSource == &V_ModelColorData::m_AmbientSource)
        return V_ModelClothColor::AMBIENT;
    if (pSource == &V_ModelColorData::m_SpecularSource)
        return V_ModelClothColor::SPECULAR;
    if (pSource == &V_ModelColorData::m_EmissiveSource)
        return V_ModelClothColor::EMISSIVE;
    // The diffuse source ends here, as does any other member that is not one of the three above.
    return V_ModelClothColor::DIFFUSE;
}
} // namespace

// Gives every mesh the colours, power and sources of the current material, replacing what the mesh
// setters wrote. The tint colour is no part of a material and keeps its value. Without a loaded
// material the records stay as they are.
void V_Model::CopyLoadedMaterialColors()
{
    const V_SharedMaterial* pLoaded =
        m_hLoadedMaterial ? V_MaterialResourceManager::GetElement(m_hLoadedMaterial) : nullptr;
    if (!pLoaded)
        return;
    V_ASSERT(m_pModelColorData || m_MeshCount == 0);
    const V_Material& material = pLoaded->GetMaterial();
    for (uint32_t mesh = 0; m_pModelColorData && mesh < m_MeshCount; ++mesh)
    {
        V_ModelColorData& colors = m_pModelColorData[mesh];
        colors.m_Diffuse = material.m_Diffuse;
        colors.m_Ambient = material.m_Ambient;
        colors.m_Specular = material.m_Specular;
        colors.m_Emissive = material.m_Emissive;
        colors.m_Power = material.m_Power;
        colors.m_DiffuseSource = material.m_DiffuseSource;
        colors.m_AmbientSource = material.m_AmbientSource;
        colors.m_SpecularSource = material.m_SpecularSource;
        colors.m_EmissiveSource = material.m_EmissiveSource;
    }
}

// An index of -1 unloads the material and leaves the model without one. Setting the current index
// again does nothing unless forced, which is how SetMaterialLOD reloads the same material at
// another level.
void V_Model::SetMaterial(int32_t materialIndex, bool force, bool recursive)
{
    if (!m_pModelData)
        return;
    // Runs before the early returns below, so attached models still get the index when this model
    // already has it or has no such material.
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetMaterial(materialIndex, force, recursive);
    // A negative index other than -1 turns into a huge number, -2 into 4294967294, and fails the
    // count check.
    const uint32_t index = static_cast<uint32_t>(materialIndex);
    if ((materialIndex == m_MaterialIndex && !force) ||
        (materialIndex != -1 && index >= m_pModelData->GetMaterialResourceCount()))
        return;
    DestroyMaterials();
    // Stored before anything is loaded, so that a level chosen later through SetMaterialLOD can
    // load this material on demand.
    m_MaterialIndex = materialIndex;
    if (materialIndex == -1 || m_MaterialLOD == V_MAX_ULONG)
        return;
    // On demand, just the current level is loaded and a change of level loads again. Otherwise all
    // levels are loaded here, and a change of level merely picks another handle.
    if (IsMaterialLODOnDemand())
        m_hLoadedMaterial = LoadMaterialResource(index, m_MaterialLOD);
    else if (m_TotalMaterialLODs > 0)
    {
        m_phLoadedMaterials = V_NewArray<HVMATERIALRESOURCE>(m_TotalMaterialLODs, V_THIS_FILE, __LINE__);
        for (uint32_t level = 0; level < m_TotalMaterialLODs; ++level)
            m_phLoadedMaterials[level] = LoadMaterialResource(index, level);
        // The current level may lie past the loaded ones. No material is current then, and the
        // copy below leaves the mesh colours alone.
        m_hLoadedMaterial = m_MaterialLOD < m_TotalMaterialLODs ? m_phLoadedMaterials[m_MaterialLOD] : nullptr;
    }
    CopyLoadedMaterialColors();
}

// Neither forced nor recursive: a model that already has its default material reloads nothing, and
// attached models keep theirs.
void V_Model::LoadDefaultMaterial()
{
    if (m_pModelData)
        SetMaterial(static_cast<int32_t>(m_pModelData->GetMaterialIndex()), false, false);
}

// Each model in the tree picks from its own materials. The first one that matches is taken, so
// with matches at 2 and 5 it is 2; without a match the current material stays.
void V_Model::SetMaterialByFlags(uint32_t flags1, uint32_t flags2, bool force, bool recursive)
{
    if (!m_pModelData)
        return;
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetMaterialByFlags(flags1, flags2, force, recursive);
    const uint64_t mask = V_ModelSelectionMask(flags1, flags2);
    for (uint32_t i = 0; i < m_pModelData->GetMaterialResourceCount(); ++i)
        if (m_pModelData->GetMaterialResource(i).HasFlags(mask))
        {
            // Not recursive, because the index found here counts this model's materials and the
            // attached models have already chosen by flags.
            SetMaterial(static_cast<int32_t>(i), force, false);
            return;
        }
}

void V_Model::SetMaterialLOD(uint32_t materialLOD)
{
    if (materialLOD == m_MaterialLOD || m_TotalMaterialLODs == 0)
        return;
    // The attached models get the level as it was asked for, before it is mapped below, as each
    // has its own number of levels to map it to.
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].SetMaterialLOD(materialLOD);
    uint32_t count = 0;
    const uint32_t* pOrderList = V_ModelManager::GetMaterialOrderList(count);
    // The mapped level can turn out to be the current one. With two levels loaded and the current
    // level 1, a request for 3 may map back to 1, and nothing needs to change.
    if (!MapToLoadedLevel(materialLOD, m_TotalMaterialLODs, pOrderList, count) || materialLOD == m_MaterialLOD)
        return;
    m_MaterialLOD = materialLOD;
    // Forced, since the index is unchanged and SetMaterial would otherwise return without loading
    // the new level.
    if (IsMaterialLODOnDemand())
        SetMaterial(m_MaterialIndex, true, true);
    else if (m_phLoadedMaterials)
    {
        // The mapping above has brought the level below m_TotalMaterialLODs, the size of this
        // array.
        m_hLoadedMaterial = m_phLoadedMaterials[materialLOD];
        CopyLoadedMaterialColors();
    }
}

void V_Model::SetShaderEffect(HVSHADEREFFECT hShaderEffect, bool recursive)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetShaderEffect(hShaderEffect, recursive);
    // Only an effect the model owns is released. The flag then stays clear, so the effect handed
    // in is not released by the next call and has to outlive its use here.
    if (m_OwnsShaderEffect)
    {
        V_ShaderEffectManager::ReleaseShaderEffect(m_hShaderEffect);
        m_OwnsShaderEffect = 0;
    }
    m_hShaderEffect = hShaderEffect;
}

void V_Model::SetTexture(HVTEXTURE hTexture, uint32_t stage, bool recursive)
{
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    if (stage >= V_SAMPLER_STAGE_TOTAL)
        return;
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetTexture(hTexture, stage, recursive);
    // Checked after the attached models are served: a model without texture slots of its own still
    // passes the texture on.
    if (!m_phCurrentTextures)
        return;
    if (m_phCurrentTextures[stage] && !m_pCurrentTextureShared[stage])
        V_TextureManager::ReleaseTexture(m_phCurrentTextures[stage]);
    m_phCurrentTextures[stage] = hTexture;
    // Marks the slot as borrowed, so replacing this texture later does not release it. The caller
    // keeps ownership.
    m_pCurrentTextureShared[stage] = 1;
}

void V_Model::SetLODTexture(HVTEXTURE hTexture, uint32_t stage, uint32_t textureLOD, bool recursive)
{
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    if (stage >= V_SAMPLER_STAGE_TOTAL)
        return;
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetLODTexture(hTexture, stage, textureLOD, recursive);
    // A single-level model has one row of textures whatever its level count, so it accepts level 0
    // alone.
    const uint32_t rows = m_IsTextureSingleLevel ? 1 : m_TotalTextureLODs;
    if (!m_pphTextures || textureLOD >= rows)
        return;
    if (m_pphTextures[textureLOD][stage] && !m_ppTextureShared[textureLOD][stage])
        V_TextureManager::ReleaseTexture(m_pphTextures[textureLOD][stage]);
    m_pphTextures[textureLOD][stage] = hTexture;
    m_ppTextureShared[textureLOD][stage] = 1;
}

void V_Model::SetTextureCoordinateSet(uint32_t stage, uint32_t set, bool recursive)
{
    V_ASSERT(stage < V_TEXTURE_STAGE_TOTAL);
    V_ASSERT(set < V_MODEL_TEXTURE_COORDINATE_SETS);
    if (stage >= V_TEXTURE_STAGE_TOTAL || set >= V_MODEL_TEXTURE_COORDINATE_SETS)
        return;
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetTextureCoordinateSet(stage, set, recursive);
    m_TextureCoordinateSets[stage] = set;
}

// Goes back to the sets the model data names, for this model alone. Without model data the loop
// does not run and the current sets stay.
void V_Model::ResetTextureCoordinateSets()
{
    for (uint32_t stage = 0; m_pModelData && stage < V_TEXTURE_STAGE_TOTAL; ++stage)
        SetTextureCoordinateSet(stage, m_pModelData->GetTextureCoordinateSet(stage), false);
}

void V_Model::SetTextureTransform(uint32_t set, const V_Matrix& matrix, bool recursive)
{
    V_ASSERT(set < V_MODEL_TEXTURE_COORDINATE_SETS);
    if (set >= V_MODEL_TEXTURE_COORDINATE_SETS)
        return;
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetTextureTransform(set, matrix, recursive);
    m_TextureTransforms[set] = matrix;
}

// Replaces the whole matrix of the set, so a scale or rotation given through SetTextureTransform
// is lost.
void V_Model::SetTexturePan(uint32_t set, float u, float v, bool recursive)
{
    SetTextureTransform(set, ModelTexturePan(u, v), recursive);
}

void V_Model::SetTexturePanU(uint32_t set, float u, bool recursive)
{
    V_ASSERT(set < V_MODEL_TEXTURE_COORDINATE_SETS);
    // Keeps this model's current v by reading it back from the matrix. When recursive, the
    // attached models receive that same v, not their own.
    if (set < V_MODEL_TEXTURE_COORDINATE_SETS)
        SetTexturePan(set, u, m_TextureTransforms[set].m[9], recursive);
}

void V_Model::SetTexturePanV(uint32_t set, float v, bool recursive)
{
    V_ASSERT(set < V_MODEL_TEXTURE_COORDINATE_SETS);
    // The counterpart for v: u is read back from entry 8, and the attached models receive it too.
    if (set < V_MODEL_TEXTURE_COORDINATE_SETS)
        SetTexturePan(set, m_TextureTransforms[set].m[8], v, recursive);
}

// The fallback textures, coordinate sets and transforms belong to this model alone; none of their
// setters reaches the attached models. No texture is released here, so the caller has to look
// after the one replaced.
void V_Model::SetFallbackTexture(HVTEXTURE hTexture, uint32_t stage)
{
    V_ASSERT(m_phFallbackTextures);
    V_ASSERT(stage < V_SAMPLER_STAGE_TOTAL);
    if (m_phFallbackTextures && stage < V_SAMPLER_STAGE_TOTAL)
        m_phFallbackTextures[stage] = hTexture;
}

void V_Model::SetFallbackTextureCoordinateSet(uint32_t stage, uint32_t set)
{
    V_ASSERT(stage < V_TEXTURE_STAGE_TOTAL);
    V_ASSERT(set < V_MODEL_TEXTURE_COORDINATE_SETS);
    if (stage < V_TEXTURE_STAGE_TOTAL && set < V_MODEL_TEXTURE_COORDINATE_SETS)
        m_FallbackTextureCoordinateSets[stage] = set;
}

void V_Model::SetFallbackTextureTransform(uint32_t set, const V_Matrix& matrix)
{
    V_ASSERT(set < V_MODEL_TEXTURE_COORDINATE_SETS);
    if (set < V_MODEL_TEXTURE_COORDINATE_SETS)
        m_FallbackTextureTransforms[set] = matrix;
}

void V_Model::SetFallbackTexturePan(uint32_t set, float u, float v)
{
    SetFallbackTextureTransform(set, ModelTexturePan(u, v));
}

void V_Model::SetFallbackTexturePanU(uint32_t set, float u)
{
    V_ASSERT(set < V_MODEL_TEXTURE_COORDINATE_SETS);
    if (set < V_MODEL_TEXTURE_COORDINATE_SETS)
        SetFallbackTexturePan(set, u, m_FallbackTextureTransforms[set].m[9]);
}

void V_Model::SetFallbackTexturePanV(uint32_t set, float v)
{
    V_ASSERT(set < V_MODEL_TEXTURE_COORDINATE_SETS);
    if (set < V_MODEL_TEXTURE_COORDINATE_SETS)
        SetFallbackTexturePan(set, m_FallbackTextureTransforms[set].m[8], v);
}

// The pointer is kept, not a copy, so the material must live until it is replaced or cleared. Null
// takes the override away.
void V_Model::SetOverrideMaterial(V_Material* pMaterial, bool recursive)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetOverrideMaterial(pMaterial, recursive);
    m_OverrideDrawParams.m_pOverrideMaterial = pMaterial;
}

void V_Model::ClearOverrideDrawParams(bool recursive)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].ClearOverrideDrawParams(recursive);
    // Drops the override material together with every switch, by assigning a default-constructed
    // record.
    m_OverrideDrawParams = V_ModelOverrideDrawParams();
}

// The member pointer chooses which switch of the record is written, so one method serves them all;
// the value is stored as 0 or 1.
void V_Model::SetOverrideSwitch(uint8_t V_ModelOverrideDrawParams::*pSwitch, bool value, bool recursive)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetOverrideSwitch(pSwitch, value, recursive);
    m_OverrideDrawParams.*pSwitch = value;
}

void V_Model::SetDrawFactor(float drawFactor)
{
    m_DrawFactor = std::clamp(drawFactor, 0.0f, 1.0f);
    // There is no recursive flag here: the attached models always follow, and each clamps the
    // value for itself.
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].SetDrawFactor(drawFactor);
    ForCloth([drawFactor](V_ModelClothSystem& system, V_ClothClass* pCloth)
             { system.SetDrawFactor(pCloth, drawFactor); });
}

// The index counts the meshes of whichever model receives it, so with recursive set, mesh 2 means
// the third mesh of this model and of each attached model.
void V_Model::SetMeshDynamic(int32_t meshIndex, bool dynamic, bool recursive)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].SetMeshDynamic(meshIndex, dynamic, recursive);
    // -1 stands for all meshes. It has to be handled before the casts below, where it would become
    // 4294967295 and fail the range check.
    if (meshIndex == -1)
    {
        for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
            m_MeshDrawFlags.SetBit(mesh, dynamic);
        return;
    }
    V_ASSERT(static_cast<uint32_t>(meshIndex) < m_MeshCount);
    if (static_cast<uint32_t>(meshIndex) < m_MeshCount)
        m_MeshDrawFlags.SetBit(static_cast<uint32_t>(meshIndex), dynamic);
}

// The one gate to a mesh's colour record. It answers null for a mesh index out of range or when
// there are no records, and the setters below then do nothing.
V_ModelColorData* V_Model::MeshColors(uint32_t meshIndex)
{
    V_ASSERT(meshIndex < m_MeshCount);
    V_ASSERT(m_pModelColorData);
    return meshIndex < m_MeshCount && m_pModelColorData ? &m_pModelColorData[meshIndex] : nullptr;
}

void V_Model::SetMeshSpecular(uint32_t meshIndex, const V_ColorFloat& color, uint32_t source)
{
    if (V_ModelColorData* pColors = MeshColors(meshIndex))
    {
        pColors->m_SpecularSource = source;
        pColors->m_Specular = color;
    }
}

void V_Model::SetMeshEmissive(uint32_t meshIndex, const V_ColorFloat& color, uint32_t source)
{
    if (V_ModelColorData* pColors = MeshColors(meshIndex))
    {
        pColors->m_EmissiveSource = source;
        pColors->m_Emissive = color;
    }
}

void V_Model::SetMeshSpecularAlpha(uint32_t meshIndex, uint32_t source, float alpha)
{
    if (V_ModelColorData* pColors = MeshColors(meshIndex))
    {
        pColors->m_SpecularSource = source;
        // The red, green and blue of the record stay as the material or an earlier call left them;
        // the source is replaced along with the alpha.
        pColors->m_Specular.a = alpha;
    }
}

void V_Model::SetMeshEmissiveAlpha(uint32_t meshIndex, uint32_t source, float alpha)
{
    if (V_ModelColorData* pColors = MeshColors(meshIndex))
    {
        pColors->m_EmissiveSource = source;
        pColors->m_Emissive.a = alpha;
    }
}

void V_Model::SetMeshPower(uint32_t meshIndex, float power)
{
    if (V_ModelColorData* pColors = MeshColors(meshIndex))
        pColors->m_Power = power;
}

void V_Model::SetMeshTintColor(uint32_t meshIndex, V_Color color)
{
    if (V_ModelColorData* pColors = MeshColors(meshIndex))
        pColors->m_TintColor = color;
}

// Opacity is the alpha of the tint colour. A later SetMeshTintColor replaces it with the alpha of
// its own colour, so the opacity has to be set after the tint.
void V_Model::SetMeshOpacity(uint32_t meshIndex, float opacity)
{
    if (V_ModelColorData* pColors = MeshColors(meshIndex))
        pColors->m_TintColor.SetAlpha(opacity);
}

void V_Model::SetMeshSource(uint32_t meshIndex, uint32_t V_ModelColorData::*pSource, uint32_t source)
{
    if (V_ModelColorData* pColors = MeshColors(meshIndex))
        pColors->*pSource = source;
}

// The all-meshes forms: the attached models before or after this model's meshes, as each setter has it.
void V_Model::SetSpecular(const V_ColorFloat& color, uint32_t source, bool recursive)
{
    // A mesh of V_MAX_ULONG means the callback was given an attached model as a whole: it calls
    // this same setter there, which covers that model's meshes, cloth and further attachments. Any
    // other value is a mesh of this model. The setters below follow the same pattern.
    ForTree(recursive, false,
            [&](V_Model& model, uint32_t mesh)
            { mesh == V_MAX_ULONG ? model.SetSpecular(color, source, recursive) : model.SetMeshSpecular(mesh, color, source); });
    ForCloth([&](V_ModelClothSystem& system, V_ClothClass* pCloth)
             { system.SetColor(pCloth, V_ModelClothColor::SPECULAR, color, source); });
}

void V_Model::SetEmissive(const V_ColorFloat& color, uint32_t source, bool recursive)
{
    ForTree(recursive, false,
            [&](V_Model& model, uint32_t mesh)
            { mesh == V_MAX_ULONG ? model.SetEmissive(color, source, recursive) : model.SetMeshEmissive(mesh, color, source); });
    ForCloth([&](V_ModelClothSystem& system, V_ClothClass* pCloth)
             { system.SetColor(pCloth, V_ModelClothColor::EMISSIVE, color, source); });
}

void V_Model::SetSpecularAlpha(uint32_t source, float alpha, bool recursive)
{
    V_ASSERT(m_pModelData);
    ForTree(recursive, false,
            [&](V_Model& model, uint32_t mesh)
            { mesh == V_MAX_ULONG ? model.SetSpecularAlpha(source, alpha, recursive) : model.SetMeshSpecularAlpha(mesh, source, alpha); });
    ForCloth([&](V_ModelClothSystem& system, V_ClothClass* pCloth)
             { system.SetAlpha(pCloth, V_ModelClothColor::SPECULAR, alpha); });
}

void V_Model::SetEmissiveAlpha(uint32_t source, float alpha, bool recursive)
{
    V_ASSERT(m_pModelData);
    ForTree(recursive, false,
            [&](V_Model& model, uint32_t mesh)
            { mesh == V_MAX_ULONG ? model.SetEmissiveAlpha(source, alpha, recursive) : model.SetMeshEmissiveAlpha(mesh, source, alpha); });
    ForCloth([&](V_ModelClothSystem& system, V_ClothClass* pCloth)
             { system.SetAlpha(pCloth, V_ModelClothColor::EMISSIVE, alpha); });
}

void V_Model::SetPower(float power, bool recursive)
{
    V_ASSERT(m_pModelData);
    // The second argument differs from the specular and emissive setters: it selects the order in
    // which this model's meshes and the attached models are visited.
    ForTree(recursive, true,
            [&](V_Model& model, uint32_t mesh)
            { mesh == V_MAX_ULONG ? model.SetPower(power, recursive) : model.SetMeshPower(mesh, power); });
    ForCloth([&](V_ModelClothSystem& system, V_ClothClass* pCloth) { system.SetPower(pCloth, power); });
}

void V_Model::SetTintColor(V_Color color, bool recursive)
{
    V_ASSERT(m_pModelData);
    ForTree(recursive, true,
            [&](V_Model& model, uint32_t mesh)
            { mesh == V_MAX_ULONG ? model.SetTintColor(color, recursive) : model.SetMeshTintColor(mesh, color); });
    ForCloth([&](V_ModelClothSystem& system, V_ClothClass* pCloth) { system.SetTintColor(pCloth, color); });
}

void V_Model::SetOpacity(float opacity, bool recursive)
{
    V_ASSERT(m_pModelData);
    // As with single meshes, this writes the alpha of each tint colour, so calling SetTintColor
    // afterwards undoes it.
    ForTree(recursive, true,
            [&](V_Model& model, uint32_t mesh)
            { mesh == V_MAX_ULONG ? model.SetOpacity(opacity, recursive) : model.SetMeshOpacity(mesh, opacity); });
    ForCloth([&](V_ModelClothSystem& system, V_ClothClass* pCloth) { system.SetOpacity(pCloth, opacity); });
}

void V_Model::SetSource(uint32_t V_ModelColorData::*pSource, uint32_t source, bool recursive)
{
    ForTree(recursive, false,
            [&](V_Model& model, uint32_t mesh)
            { mesh == V_MAX_ULONG ? model.SetSource(pSource, source, recursive) : model.SetMeshSource(mesh, pSource, source); });
    // Meshes are addressed by the record member, but the cloth system names its colours by
    // enumeration, so the member is translated first.
    ForCloth([&](V_ModelClothSystem& system, V_ClothClass* pCloth)
             { system.SetSource(pCloth, ModelClothColorOfSource(pSource), source); });
}

// Turns a wanted level into one below total by walking back through the order list. With two
// levels loaded and the list 0, 1, 2, 3, a request for 3 goes to 2 and then to 1. Callers must
// test the result: after a failure, level may hold a step of the walk and still be out of range.
bool V_Model::MapToLoadedLevel(uint32_t& level, uint32_t total, const uint32_t* pOrderList, uint32_t count)
{
    if (level < total)
        return true;
    V_ASSERT(pOrderList);
    // Each step goes to the level listed before this one; a level the list does not lead down from stays where
    // it is.
    while (pOrderList && level >= total)
    {
        // The search skips the first entry, which has nothing before it, so pFound[-1] stays
        // inside the list. For an empty list both ends are the same and nothing is found.
        const uint32_t* pFound = std::find(pOrderList + std::min(count, 1u), pOrderList + count, level);
        if (pFound == pOrderList + count)
            return false;
        level = pFound[-1];
    }
    // False here means that there was no list to follow; with a list, the loop ends only once the
    // level is in range.
    return pOrderList != nullptr;
}
