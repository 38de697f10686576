// The hyper-terrain layer block of the level file: a version, a count and the records of the patches that stand
// above the terrain. The block has no length of its own, so every field is checked: a reader that stopped early
// would leave the level reader misaligned.

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"

#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_TerrainVertexBlock.h"

#include <bit>
#include <vector>

namespace
{
constexpr float kLayerBlockVersion = 1.0f;
constexpr float kPatchRecordVersion = 2.0f;
// Versions below this store the five fields of every vertex uncompressed.
constexpr float kFirstCompressedVersion = 2.0f;
constexpr uint32_t kCompressedVertexSize = 12;
constexpr uint32_t kRawVertexSize = 20;
// Head (version to vertex count), an empty compressed block and the tail: the least a patch record takes.
constexpr uint32_t kSmallestPatchRecord = 72 + 12 + 20;

} // namespace

bool V_HyperTerrain2::Write(V_File& file) const
{
    if (!m_pVertexHeightBuffer && m_NumVerts > 0)
        return false;
    const float head[] = {kPatchRecordVersion, m_X, m_Y};
    const float shape[] = {m_Width,    m_Depth,    m_Rect.x0,   m_Rect.y0, m_Rect.x1,
                           m_Rect.y1,  m_Center.x, m_Center.y, m_Center.z, m_CenterW, m_Radius};
    if (!V_WriteF32s(file, head, 3) || !V_WriteI32(file, m_Size) || !V_WriteF32s(file, shape, 11) ||
        !V_WriteU32(file, m_NumVertsAcross) || !V_WriteU32(file, m_NumVertsDeep) || !V_WriteU32(file, m_NumVerts))
        return false;
    std::vector<uint8_t> pVertDataBuffer(static_cast<size_t>(m_NumVerts) * kCompressedVertexSize);
    for (uint32_t i = 0; i < m_NumVerts; ++i)
    {
        const V_HyperTerrain2Vertex& vertex = m_pVertexHeightBuffer[i];
        uint8_t* pRecord = pVertDataBuffer.data() + static_cast<size_t>(i) * kCompressedVertexSize;
        V_WriteU32(pRecord, std::bit_cast<uint32_t>(vertex.m_TargetHeight));
        V_WriteU32(pRecord + 4, std::bit_cast<uint32_t>(vertex.m_TerrainHeight));
        V_WriteU32(pRecord + 8, vertex.m_Color);
    }
    return V_WriteCompressedBlock(file, pVertDataBuffer) && V_WriteU32(file, m_TextureID) &&
           V_WriteI32(file, m_Type) && V_WriteU32(file, m_UpdateInterval) && V_WriteF32(file, m_Reserved) &&
           V_WriteF32(file, m_NormalZ);
}

// The vertex array is allocated only once the bytes for it are known to be there.
bool V_HyperTerrain2::ReadVertices(V_File& file, float version)
{
    if (version < kFirstCompressedVersion)
    {
        uint64_t remaining = 0;
        if (!V_GetRemainingBytes(file, remaining) || remaining < uint64_t(m_NumVerts) * kRawVertexSize)
            return false;
        m_pVertexHeightBuffer =
            V_NewArray<V_HyperTerrain2Vertex>(m_NumVerts, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < m_NumVerts; ++i)
        {
            V_HyperTerrain2Vertex& vertex = m_pVertexHeightBuffer[i];
            if (!V_ReadF32(file, vertex.m_TargetHeight) || !V_ReadF32(file, vertex.m_AnimatedHeight) ||
                !V_ReadF32(file, vertex.m_CurrentHeight) || !V_ReadF32(file, vertex.m_TerrainHeight) ||
                !V_ReadU32(file, vertex.m_Color))
                return false;
        }
        return true;
    }
    std::vector<uint8_t> pRawVertexData;
    if (!V_ReadCompressedBlock(file, uint64_t(m_NumVerts) * kCompressedVertexSize, pRawVertexData))
        return false;
    m_pVertexHeightBuffer = V_NewArray<V_HyperTerrain2Vertex>(m_NumVerts, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < m_NumVerts; ++i)
    {
        const uint8_t* pRecord = pRawVertexData.data() + static_cast<size_t>(i) * kCompressedVertexSize;
        V_HyperTerrain2Vertex& vertex = m_pVertexHeightBuffer[i];
        vertex.m_TargetHeight = vertex.m_AnimatedHeight = vertex.m_CurrentHeight =
            std::bit_cast<float>(V_ReadU32(pRecord));
        vertex.m_TerrainHeight = std::bit_cast<float>(V_ReadU32(pRecord + 4));
        vertex.m_Color = V_ReadU32(pRecord + 8);
    }
    return true;
}

bool V_HyperTerrain2::Read(V_File& file)
{
    float version = 0.0f;
    float shape[11] = {};
    if (!V_ReadF32(file, version) || !V_ReadF32(file, m_X) || !V_ReadF32(file, m_Y) || !V_ReadI32(file, m_Size) ||
        !V_ReadF32s(file, shape, 11) || !V_ReadU32(file, m_NumVertsAcross) || !V_ReadU32(file, m_NumVertsDeep) ||
        !V_ReadU32(file, m_NumVerts))
        return false;
    m_Width = shape[0];
    m_Depth = shape[1];
    m_Rect.Set(shape[2], shape[3], shape[4], shape[5]);
    m_Center.Set(shape[6], shape[7], shape[8]);
    m_CenterW = shape[9];
    m_Radius = shape[10];
    // The grid, the edits and the mesh all derive the vertex layout from the size: a record whose counts or extent
    // disagree with it is corrupt.
    if (m_Size < 1 || m_Size > V_HYPER_TERRAIN_LARGEST_PATCH_SIZE)
        return false;
    const float size = static_cast<float>(m_Size);
    const uint32_t across = static_cast<uint32_t>(m_Size) * 8 + 1;
    if (m_Width != size || m_Depth != size || m_NumVertsAcross != across || m_NumVertsDeep != across ||
        m_NumVerts != across * across || m_Rect.x0 != m_X || m_Rect.y1 != m_Y || m_Rect.x1 != m_X + size ||
        m_Rect.y0 != m_Y + size)
        return false;
    if (!ReadVertices(file, version))
        return false;
    uint32_t textureID = V_HYPER_TERRAIN_NO_TEXTURE;
    if (!V_ReadU32(file, textureID) || !V_ReadI32(file, m_Type) || !V_ReadU32(file, m_UpdateInterval) ||
        !V_ReadF32(file, m_Reserved) || !V_ReadF32(file, m_NormalZ))
        return false;
    // A texture the archive cannot give leaves the patch untextured; its identifier is kept for the next save.
    m_TextureID = textureID;
    if (textureID != V_HYPER_TERRAIN_NO_TEXTURE)
        m_hTexture = V_TextureManager::LoadTexture(textureID);
    return true;
}

bool V_HyperTerrain2Layer::Write(V_File& file)
{
    uint32_t count = 0;
    HVHYPERTERRAIN hPatch = nullptr;
    for (V_HyperTerrain2* pPatch = m_PatchList.GetHead(hPatch); pPatch; pPatch = m_PatchList.GetNextNode(hPatch, hPatch))
        count += pPatch->HasRaisedVertex() ? 1 : 0;
    if (!V_WriteF32(file, kLayerBlockVersion) || !V_WriteU32(file, count))
        return false;
    for (V_HyperTerrain2* pPatch = m_PatchList.GetHead(hPatch); pPatch; pPatch = m_PatchList.GetNextNode(hPatch, hPatch))
        if (pPatch->HasRaisedVertex() && !pPatch->Write(file))
            return false;
    return true;
}

bool V_HyperTerrain2Layer::Read(V_File& file)
{
    float version = 0.0f;
    uint32_t count = 0;
    if (!V_ReadF32(file, version) || !V_ReadCount(file, kSmallestPatchRecord, count) ||
        count > V_HYPER_TERRAIN_MAX_PATCHES)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!LoadPatch(file))
            return false;
    return true;
}
