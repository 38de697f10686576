/*
 * Draws a model in two steps: Draw settles which material to use and sets its textures, then
 * DrawMeshes writes the colours of one mesh at a time into that material and submits the mesh. The
 * writes go to a local copy when the model uses its loaded, fallback or default material, but
 * straight into an override material, which keeps them after the call. Attached models and cloth
 * follow once the meshes are done.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_Mesh.h"

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
// A colour record times a key-framed colour, its bytes taken as fractions: white keeps the record. (The core's
// float-by-byte product would make a white key frame 255 times as bright.)
void ModelModulate(const V_ColorFloat& color, V_Color keyFrame, V_ColorFloat& out)
{
    // A key-frame byte of 128 becomes about 0.502, so a record of 0.8 comes out near 0.40.
    const V_ColorFloat k(keyFrame);
    out.Set(color.r * k.r, color.g * k.g, color.b * k.b, color.a * k.a);
}

// A texture transform counts only when it moves the coordinates: a translation in row 2.
void ModelApplyTextureTransforms(V_Material& material, const V_Matrix* pTransforms)
{
    for (uint32_t set = 0; set < V_MATERIAL_TEXCOORD_TOTAL; ++set)
    {
        const V_Matrix& transform = pTransforms[set];
        // A matrix that merely scales or rotates has zeros here and is therefore disabled,
        // although it is still stored in the material; an m[8] of 0.25 enables two coordinates.
        const bool moves = transform.m[8] != 0.0f || transform.m[9] != 0.0f;
        material.SetTextureTransform(set, transform, 0);
        material.SetTextureTransformFlags(set, moves ? D3DTTFF_COUNT2 : D3DTTFF_DISABLE);
    }
}

// A null texture array leaves the material's textures as they are, but the coordinate sets and
// transforms are read regardless, so those two arrays must be present and full length.
void ModelApplyTextures(V_Material& material, const HVTEXTURE* phTextures, const uint32_t* pSets,
                        const V_Matrix* pTransforms)
{
    for (uint32_t stage = 0; phTextures && stage < V_SAMPLER_STAGE_TOTAL; ++stage)
        material.SetTexture(stage, phTextures[stage]);
    for (uint32_t stage = 0; stage < V_TEXTURE_STAGE_TOTAL; ++stage)
        material.SetTexCoordIndex(stage, pSets[stage]);
    ModelApplyTextureTransforms(material, pTransforms);
}
} // namespace

void V_Model::Draw()
{
    if (!m_pModelData)
        return;
    V_Material* pOverride = m_OverrideDrawParams.m_pOverrideMaterial;
    if (m_IsVisible)
    {
        V_Material local;
        const V_Material* pMaterial = nullptr;
        if (pOverride)
        {
            const V_ModelOverrideDrawParams& o = m_OverrideDrawParams;
            // Each flag lets the model replace one part of the override; a part whose flag is off
            // keeps what the override already held.
            if (o.m_Textures)
            {
                const HVTEXTURE* phTextures = m_UseFallbackMaterial ? m_phFallbackTextures : m_phCurrentTextures;
                for (uint32_t stage = 0; phTextures && stage < V_SAMPLER_STAGE_TOTAL; ++stage)
                    pOverride->SetTexture(stage, phTextures[stage]);
            }
            if (o.m_TextureCoordinateSets)
                for (uint32_t stage = 0; stage < V_TEXTURE_STAGE_TOTAL; ++stage)
                    pOverride->SetTexCoordIndex(stage, m_TextureCoordinateSets[stage]);
            if (o.m_TextureTransforms)
                ModelApplyTextureTransforms(*pOverride, m_TextureTransforms);
            pMaterial = pOverride;
        }
        else if (m_hLoadedMaterial)
        {
            if (m_UseFallbackMaterial)
            {
                const V_Material* pFallback = V_MaterialManager::GetMaterial(m_hFallbackMaterial);
                // If the lookup fails, pMaterial stays null and the meshes are drawn with the
                // default material instead of being skipped.
                V_ASSERT(pFallback);
                if (pFallback)
                {
                    local = *pFallback;
                    ModelApplyTextures(local, m_phFallbackTextures, m_FallbackTextureCoordinateSets,
                                       m_FallbackTextureTransforms);
                    pMaterial = &local;
                }
            }
            else
            {
                const V_SharedMaterial* pLoaded = V_MaterialResourceManager::GetElement(m_hLoadedMaterial);
                V_ASSERT(pLoaded);
                if (pLoaded)
                {
                    // Copied because the textures and the colours of the meshes are written into
                    // it below; writing to the loaded material would change it for whatever else
                    // uses it.
                    local = pLoaded->GetMaterial();
                    ModelApplyTextures(local, m_phCurrentTextures, m_TextureCoordinateSets, m_TextureTransforms);
                    pMaterial = &local;
                }
            }
        }
        // A model without a material of its own draws with the default one, which takes the diffuse colour the
        // model was given (a tint or a fade); its other colour records hold no material's colours to apply.
        DrawMeshes(pOverride ? nullptr : &local, pOverride, pMaterial == &local);
    }
    // The fallback choice lasts for one draw and is dropped even when the model is hidden, so it
    // has to be set again before the next one.
    m_UseFallbackMaterial = 0;
    // Outside the visibility test: hiding a model hides its own meshes, not its attachments or
    // cloth.
    DrawModelAttachments();
    DrawCloth();
}

// Exactly one of pLocal and pOverride is set by Draw. One material serves the whole loop, so a
// value written for one mesh stays until a later mesh overwrites it.
void V_Model::DrawMeshes(V_Material* pLocal, V_Material* pOverride, bool ownMaterial)
{
    V_ASSERT(m_ppMeshes || m_MeshCount == 0);
    for (uint32_t mesh = 0; m_ppMeshes && mesh < m_MeshCount; ++mesh)
    {
        if (!IsMeshShown(mesh))
            continue;
        V_Mesh* pMesh = m_ppMeshes[mesh];
        // Indexed by mesh number, so the colour array needs an entry for each shown mesh.
        const V_ModelColorData& c = m_pModelColorData[mesh];
        const auto colors = [&](V_Material& material, bool all)
        {
            const V_ModelOverrideDrawParams& o = m_OverrideDrawParams;
            if (all || o.m_DiffuseSource)
                material.m_DiffuseSource = c.m_DiffuseSource;
            // Key-frame colours 0 to 3 belong to diffuse, ambient, specular and emissive, in that
            // order; number 4 is the tint used further down.
            if (all || o.m_Diffuse)
                ModelModulate(c.m_Diffuse, c.m_KeyFrameColors[0], material.m_Diffuse);
            if (all || o.m_AmbientSource)
                material.m_AmbientSource = c.m_AmbientSource;
            if (all || o.m_Ambient)
                ModelModulate(c.m_Ambient, c.m_KeyFrameColors[1], material.m_Ambient);
            if (all || o.m_Power)
                material.m_Power = c.m_Power * c.m_KeyFrameScale;
            if (all || o.m_SpecularSource)
                material.m_SpecularSource = c.m_SpecularSource;
            if (all || o.m_Specular)
                ModelModulate(c.m_Specular, c.m_KeyFrameColors[2], material.m_Specular);
            if (all || o.m_EmissiveSource)
                material.m_EmissiveSource = c.m_EmissiveSource;
            if (all || o.m_Emissive)
                ModelModulate(c.m_Emissive, c.m_KeyFrameColors[3], material.m_Emissive);
        };
        if (pOverride)
            colors(*pOverride, false);
        else if (ownMaterial)
            colors(*pLocal, true);
        else
        {
            pLocal->m_DiffuseSource = c.m_DiffuseSource;
            ModelModulate(c.m_Diffuse, c.m_KeyFrameColors[0], pLocal->m_Diffuse);
        }

        // Scaled as a copy, since scaling the stored transform would compound with each draw: a
        // scale of 2 would give 2, then 4, then 8.
        V_Matrix drawMatrix = pMesh->m_Transform;
        drawMatrix.Scale(m_Scale);
        V_MeshDrawParams params;
        // Points at a local that ends with this pass of the loop, so the pointer must not be kept
        // beyond it.
        params.pDrawMatrix = &drawMatrix;
        params.pMaterial = pOverride ? pOverride : pLocal;
        params.drawFlags = m_MeshDrawFlags.IsBitSet(mesh);
        V_Color tint = c.m_TintColor;
        tint.Modulate(c.m_KeyFrameColors[4]);
        params.color = tint;
        params.updateBuffers = static_cast<uint8_t>(params.drawFlags);
        params.drawFactor = m_DrawFactor;
        params.hShaderEffect = m_hShaderEffect;
        pMesh->Draw(params);
    }
}

// Reads m_pModelData without a test, relying on Draw having returned early when there is none.
void V_Model::DrawModelAttachments()
{
    for (uint32_t position = 0; position < m_ModelAttachmentCount; ++position)
    {
        // The order table maps a drawing position to an attachment index: with 2, 0, 1, attachment
        // 2 is drawn first. An entry outside the range is skipped.
        const uint32_t i = m_pModelAttachmentDrawOrder[position];
        if (i < m_ModelAttachmentCount && IsModelAttachmentEnabled(i) && m_pModelData->IsModelAttachmentInLOD(i, m_LOD))
            m_pModelAttachments[i].Draw();
    }
}
