/*
 * Writes the colours of a model's meshes and cloth, and holds the methods for vertex buffers,
 * debug drawing and animated bounds. The colour setters reach a mesh through WriteMeshColor, which
 * updates its colour record and, when the source selects the matching vertex stream, fills that
 * stream too. WriteColors spreads a change over the meshes and, if recursive, over cloth. The
 * buffer methods share ForMeshBuffers, which picks the meshes and hands each to a small function.
 * The override flags link the two groups: they decide whether an alpha write keeps the colours
 * already in a stream.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_AnimationData.h"
#include "v_modelsystem/data/V_BBoxLayerSet.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_Skeleton.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTBox.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <limits>

namespace
{
// The vertex colours a mesh draws with instead of its data's: a colour fills every vertex; an alpha replaces the
// alpha of colours written before, or of white when none were.
void ModelWriteVertexColors(V_Mesh& mesh, bool specular, const V_Color* pColor, const float* pAlpha)
{
    // A vertex layout without the stream (the editor's has no specular colours) has nowhere to put them: the
    // colour record alone keeps the colour.
    if (!mesh.HasColorStream(specular))
        return;
    const uint32_t count = mesh.m_pMeshData ? mesh.m_pMeshData->GetVertexTotal() : 0;
    // The colours must be created before the array pointer is read, since a mesh may have had none
    // until now.
    if (specular)
        mesh.CreateSpecularColors();
    else
        mesh.CreateDiffuseColors();
    uint32_t* pColors = specular ? mesh.m_pSpecularColors : mesh.m_pDiffuseColors;
    uint8_t& changed = specular ? mesh.m_IsSpecularOverridden : mesh.m_IsDiffuseOverridden;
    V_ASSERT_MSG(pColors, specular ? u"pSpecularBuffer" : u"pDiffuseBuffer");
    if (!pColors)
        return;
    for (uint32_t vertex = 0; vertex < count; ++vertex)
    {
        // Red written earlier and then alpha 0.5 gives red at half alpha. If the override flag is
        // down, the array's content is ignored and the result is white at half alpha.
        V_Color color = pColor ? *pColor : V_COLOR_WHITE;
        if (!pColor && changed)
            color.SetPacked(pColors[vertex]);
        if (pAlpha)
            color.SetAlpha(*pAlpha);
        pColors[vertex] = color.GetPacked();
    }
    // Raised only after the loop, which reads the flag to tell whether the array holds colours
    // written before.
    changed = 1;
}
} // namespace

V_Mesh* V_Model::ColorMesh(uint32_t meshIndex) const
{
    V_ASSERT(meshIndex < m_MeshCount);
    V_ASSERT(m_ppMeshes);
    return m_ppMeshes && meshIndex < m_MeshCount ? m_ppMeshes[meshIndex] : nullptr;
}

// Without a colour, pAlpha must point to a value. The record and its source are written for any
// source, but vertices only for the matching one, so a diffuse colour with source 0 leaves earlier
// vertex colours untouched.
void V_Model::WriteMeshColor(uint32_t meshIndex, bool ambient, uint32_t source, const V_ColorFloat* pColor,
                             const float* pAlpha)
{
    V_ModelColorData* pColors = MeshColors(meshIndex);
    if (!pColors)
        return;
    V_ColorFloat& record = ambient ? pColors->m_Ambient : pColors->m_Diffuse;
    (ambient ? pColors->m_AmbientSource : pColors->m_DiffuseSource) = source;
    if (pColor)
        record = *pColor;
    else
        record.a = *pAlpha;
    // The diffuse record follows the vertex diffuse colours (source 1), the ambient one the specular (source 2).
    V_Mesh* pMesh = source == (ambient ? 2u : 1u) ? ColorMesh(meshIndex) : nullptr;
    if (!pMesh)
        return;
    const V_Color packed = pColor ? V_Color(*pColor) : V_COLOR_WHITE;
    // The ambient flag doubles as the choice of stream: ambient colours go to the specular vertex
    // colours, diffuse ones to the diffuse.
    ModelWriteVertexColors(*pMesh, ambient, pColor ? &packed : nullptr, pAlpha);
}

void V_Model::SetMeshColor(uint32_t source, const V_ColorFloat& color, uint32_t meshIndex)
{
    WriteMeshColor(meshIndex, false, source, &color, nullptr);
}

void V_Model::SetMeshAlpha(uint32_t source, float alpha, uint32_t meshIndex)
{
    WriteMeshColor(meshIndex, false, source, nullptr, &alpha);
}

void V_Model::SetMeshAmbient(uint32_t source, const V_ColorFloat& color, uint32_t meshIndex)
{
    WriteMeshColor(meshIndex, true, source, &color, nullptr);
}

void V_Model::SetMeshAmbientAlpha(uint32_t source, float alpha, uint32_t meshIndex)
{
    WriteMeshColor(meshIndex, true, source, nullptr, &alpha);
}

// Cloth is reached only when recursive is set, so a plain call leaves even this model's own cloth
// alone. The source goes to cloth with a colour but not with an alpha.
void V_Model::WriteColors(bool ambient, uint32_t source, const V_ColorFloat* pColor, const float* pAlpha,
                          bool recursive)
{
    V_ASSERT(m_pModelData);
    if (recursive)
        ForCloth(
            [&](V_ModelClothSystem& system, V_ClothClass* pCloth)
            {
                const V_ModelClothColor which = ambient ? V_ModelClothColor::AMBIENT : V_ModelClothColor::DIFFUSE;
                if (pColor)
                    system.SetColor(pCloth, which, *pColor, source);
                else
                    system.SetAlpha(pCloth, which, *pAlpha);
            });
    ForTree(recursive, false,
            [&](V_Model& model, uint32_t mesh)
            {
                // V_MAX_ULONG marks a call for a whole model instead of a mesh; running
                // WriteColors on it reaches its cloth as well as its meshes.
                if (mesh == V_MAX_ULONG)
                    model.WriteColors(ambient, source, pColor, pAlpha, recursive);
                else if (model.m_pModelData)
                    model.WriteMeshColor(mesh, ambient, source, pColor, pAlpha);
            });
}

void V_Model::SetColor(uint32_t source, const V_ColorFloat& color, bool recursive)
{
    WriteColors(false, source, &color, nullptr, recursive);
}

void V_Model::SetAlpha(uint32_t source, float alpha, bool recursive)
{
    WriteColors(false, source, nullptr, &alpha, recursive);
}

void V_Model::SetAmbient(uint32_t source, const V_ColorFloat& color, bool recursive)
{
    WriteColors(true, source, &color, nullptr, recursive);
}

void V_Model::SetAmbientAlpha(uint32_t source, float alpha, bool recursive)
{
    WriteColors(true, source, nullptr, &alpha, recursive);
}

// A meshIndex of -1 takes every mesh; any other value takes the mesh of that number in each model
// visited. Index 3 thus does nothing on an attached model with 2 meshes, without failing. Empty
// slots are skipped, and attached models are visited whether enabled or not.
template <typename Apply> void V_Model::ForMeshBuffers(int32_t meshIndex, bool recursive, Apply apply)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].ForMeshBuffers(meshIndex, recursive, apply);
    for (uint32_t mesh = 0; m_ppMeshes && mesh < m_MeshCount; ++mesh)
        if ((meshIndex == -1 || static_cast<uint32_t>(meshIndex) == mesh) && m_ppMeshes[mesh])
            apply(*m_ppMeshes[mesh]);
}

void V_Model::CreateDiffuseBuffers(int32_t meshIndex, bool recursive)
{
    ForMeshBuffers(meshIndex, recursive, [](V_Mesh& mesh) { mesh.CreateDiffuseColors(); });
}

void V_Model::CreateSpecularBuffers(int32_t meshIndex, bool recursive)
{
    ForMeshBuffers(meshIndex, recursive, [](V_Mesh& mesh) { mesh.CreateSpecularColors(); });
}

void V_Model::CreateTextureMappingBuffers(int32_t meshIndex, uint32_t set, bool recursive)
{
    ForMeshBuffers(meshIndex, recursive, [set](V_Mesh& mesh) { mesh.CreateTextureCoordinates(set); });
}

void V_Model::DestroyDiffuseBuffers(int32_t meshIndex, bool recursive)
{
    ForMeshBuffers(meshIndex, recursive, [](V_Mesh& mesh) { mesh.DestroyDiffuseColors(); });
}

void V_Model::DestroySpecularBuffers(int32_t meshIndex, bool recursive)
{
    ForMeshBuffers(meshIndex, recursive, [](V_Mesh& mesh) { mesh.DestroySpecularColors(); });
}

void V_Model::DestroyTextureMappingBuffers(int32_t meshIndex, uint32_t set, bool recursive)
{
    ForMeshBuffers(meshIndex, recursive, [set](V_Mesh& mesh) { mesh.DestroyTextureCoordinates(set); });
}

// Only lowers the flag; no buffer is rebuilt by this call.
void V_Model::InvalidateMeshBuffers(int32_t meshIndex, bool recursive)
{
    ForMeshBuffers(meshIndex, recursive, [](V_Mesh& mesh) { mesh.m_AreBuffersUpdated = 0; });
}

void V_Model::UpdateMeshBuffers(int32_t meshIndex, bool recursive)
{
    ForMeshBuffers(meshIndex, recursive, [](V_Mesh& mesh) { mesh.UpdateBuffers(); });
}

// The flag moves only where the mesh has a diffuse array, so it cannot be raised over nothing.
// Lowering it keeps the array, but the next SetMeshAlpha with source 1 starts again from white.
void V_Model::SetMeshDiffuseOverride(int32_t meshIndex, bool value, bool recursive)
{
    ForMeshBuffers(meshIndex, recursive,
                   [value](V_Mesh& mesh)
                   {
                       if (mesh.m_pDiffuseColors)
                           mesh.m_IsDiffuseOverridden = value;
                   });
}

// The same rule for the specular array, which ambient writes with source 2 use.
void V_Model::SetMeshSpecularOverride(int32_t meshIndex, bool value, bool recursive)
{
    ForMeshBuffers(meshIndex, recursive,
                   [value](V_Mesh& mesh)
                   {
                       if (mesh.m_pSpecularColors)
                           mesh.m_IsSpecularOverridden = value;
                   });
}

void V_Model::SetMeshTextureCoordinateOverride(int32_t meshIndex, uint32_t set, bool value, bool recursive)
{
    ForMeshBuffers(meshIndex, recursive, [set, value](V_Mesh& mesh) { mesh.SetTextureCoordinateOverride(set, value); });
}

void V_Model::MarkCoordinateSetDirty(uint32_t set, bool recursive)
{
    ForMeshBuffers(-1, recursive, [set](V_Mesh& mesh) { mesh.MarkTextureCoordinatesDirty(set); });
}

// The index is not tested, so callers stay below m_MeshCount. With a current variant, a mesh it
// does not animate counts as not shown; without one that test drops out.
bool V_Model::IsMeshShown(uint32_t mesh) const
{
    const V_Mesh* pMesh = m_ppMeshes ? m_ppMeshes[mesh] : nullptr;
    return pMesh && pMesh->m_pMeshData && !pMesh->m_pMeshData->IsHidden() && IsMeshEnabled(mesh) &&
           (!m_pCurrentVariant || m_pCurrentVariant->IsMeshAnimated(mesh));
}

// Attached models are drawn whether or not they are enabled, unlike in DrawBasePose.
void V_Model::DrawNormals(float length, bool recursive)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].DrawNormals(length, recursive);
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        if (IsMeshShown(mesh))
        {
            // Scaling works on a copy; scaling the mesh's own transform would build up with every
            // call.
            V_Matrix matrix = m_ppMeshes[mesh]->m_Transform;
            matrix.Scale(m_Scale);
            m_ppMeshes[mesh]->DrawNormals(&matrix, length);
        }
}

void V_Model::DrawSkinnedNormals(float length, bool recursive)
{
    if (recursive)
        for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
            m_pModelAttachments[i].DrawSkinnedNormals(length, recursive);
    for (uint32_t mesh = 0; mesh < m_MeshCount; ++mesh)
        if (IsMeshShown(mesh))
        {
            V_Matrix matrix = m_ppMeshes[mesh]->m_Transform;
            matrix.Scale(m_Scale);
            m_ppMeshes[mesh]->DrawAnimatedNormals(&matrix, length);
        }
}

// A disabled attachment is left out together with everything attached to it, because the walk goes
// down through it.
void V_Model::DrawBasePose(float size, bool unlit, bool drawAxes, bool originalPose) const
{
    if (m_pSkeleton)
        m_pSkeleton->DrawBasePose(m_Transform, size, unlit, drawAxes, originalPose);
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        if (IsModelAttachmentEnabled(i))
            m_pModelAttachments[i].DrawBasePose(size, unlit, drawAxes, originalPose);
}

void V_Model::DrawLayerBoxes(uint32_t layerIndex, const V_Color& color) const
{
    if (!m_pModelData || layerIndex >= m_pModelData->GetBoxLayerSet().GetLayerCount())
        return;
    // The rasterizer applies the model's transform, so the boxes are drawn as positions relative
    // to the model.
    V_Rasterizer::SetWorldMatrix(m_Transform);
    for (uint32_t box = 0; box < m_pModelData->GetBoxLayerSet().GetBoxCount(layerIndex); ++box)
    {
        V_LayerBox placed;
        GetLayerBBox(layerIndex, box, placed, true, false);
        V_RUTBox::DrawWire(placed.m_Box, color);
    }
}

// False means no mesh had positions, and then min and max keep their inverted start values, so the
// result must be tested before use. Hidden and disabled meshes count too; attached models do not.
bool V_Model::GetAnimatedBounds(V_Vector& min, V_Vector& max, bool applyScale)
{
    constexpr float kLargest = std::numeric_limits<float>::max();
    // Starting inverted lets the first point set both ends: (1, 2, 3) and then (-1, 5, 0) give a
    // minimum of (-1, 2, 0) and a maximum of (1, 5, 3).
    min.Set(kLargest, kLargest, kLargest);
    max.Set(-kLargest, -kLargest, -kLargest);
    bool found = false;
    for (uint32_t mesh = 0; m_ppMeshes && mesh < m_MeshCount; ++mesh)
    {
        V_Mesh* pMesh = m_ppMeshes[mesh];
        const uint32_t count = pMesh && pMesh->m_pMeshData ? pMesh->m_pMeshData->GetPositionPoolSize() : 0;
        if (count == 0)
            continue;
        V_Vector* pPositions = V_NewArray<V_Vector>(count, V_THIS_FILE, __LINE__);
        pMesh->GetAnimatedPositions(count, pPositions);
        for (uint32_t i = 0; i < count; ++i)
        {
            const V_Vector& p = pPositions[i];
            min.Set(std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z));
            max.Set(std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z));
        }
        V_FreeArray(pPositions);
        found = true;
    }
    // Without the found test, a scale above 1 would push the start values past the largest float
    // into infinity.
    if (found && applyScale)
    {
        min.Set(min.x * m_Scale.x, min.y * m_Scale.y, min.z * m_Scale.z);
        max.Set(max.x * m_Scale.x, max.y * m_Scale.y, max.z * m_Scale.z);
    }
    return found;
}
