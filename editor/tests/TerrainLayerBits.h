#pragma once
// Everything a brush step may change of a terrain layer, bit for bit, for comparing a layer before a stroke with
// the same layer after its undo.

#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"
#include "V_Terrain/V_TerrainSubQuadTreeLeafNode.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace MedTest
{
// Each vertex record's stored and derived fields, and each tile's composition slot and the passes its leaf draws.
inline std::vector<uint32_t> LayerBits(V_Terrain& terrain)
{
    std::vector<uint32_t> bits;
    const auto put = [&bits](float value) { bits.push_back(std::bit_cast<uint32_t>(value)); };
    const auto putPlane = [&put](const V_Plane& plane)
    {
        put(plane.m_Normal.x);
        put(plane.m_Normal.y);
        put(plane.m_Normal.z);
        put(plane.d);
    };
    const V_Terrain& reading = terrain;
    for (uint32_t i = 0; i < terrain.GetNumVertsAcross() * terrain.GetNumVertsDeep(); ++i)
    {
        const V_TerrainVertex& vertex = *reading.GetVertex(i);
        put(vertex.m_Height);
        bits.push_back(vertex.m_DiffuseColor.GetPacked());
        bits.push_back(vertex.m_SpecularColor.GetPacked());
        put(vertex.m_Normal.x);
        put(vertex.m_Normal.y);
        put(vertex.m_Normal.z);
        putPlane(vertex.m_UpperRightPlane);
        putPlane(vertex.m_LowerLeftPlane);
        bits.push_back(vertex.m_Flags);
        bits.push_back(vertex.m_ApplicationFlags);
    }
    for (uint32_t row = 0; row < terrain.GetNumTilesDeep(); ++row)
        for (uint32_t column = 0; column < terrain.GetNumTilesAcross(); ++column)
        {
            bits.push_back(terrain.GetCompositionChannel().GetCompositionAtTile(column, row));
            bits.push_back(terrain.GetLeafNodeAt(column, row)->m_NumPassesToDraw);
        }
    return bits;
}

// The bytes of every sub-quad-tree's position, diffuse and specular buffers: what the device draws the layer from.
inline std::vector<uint8_t> LayerBufferBytes(V_Terrain& terrain)
{
    std::vector<uint8_t> bytes;
    for (uint32_t j = 0; j < terrain.GetNumSubQuadTreesDeep(); ++j)
        for (uint32_t i = 0; i < terrain.GetNumSubQuadTreesAcross(); ++i)
        {
            const V_TerrainSubQuadTree* pTree = terrain.GetSubQuadTree(i, j);
            if (pTree == nullptr)
                continue;
            for (HVVERTEXBUFFER handle : {pTree->GetStaticVertexBuffer(), pTree->GetStaticDiffuseBuffer(),
                                          pTree->GetStaticSpecularBuffer()})
            {
                V_VertexBuffer* pBuffer = V_VertexBufferManager::GetVertexBuffer(handle);
                if (pBuffer == nullptr)
                    continue;
                const auto* pBytes = static_cast<const uint8_t*>(pBuffer->LockAll(D3DLOCK_READONLY));
                if (pBytes == nullptr)
                    continue;
                bytes.insert(bytes.end(), pBytes, pBytes + pBuffer->GetStride() * pBuffer->GetNumVertices());
                pBuffer->Unlock();
            }
        }
    return bytes;
}
} // namespace MedTest
