#pragma once
// Small terrains built in code for the terrain tests, and comparisons of their vectors.

#include "RecordFile.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainInitParams.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <vector>

namespace TerrainTest
{
// A flat grid of across × deep tiles, every height 0 above the origin's base height.
inline bool MakeGrid(V_Terrain& terrain, uint32_t across, uint32_t deep, float resolution = 1.0f,
                     const V_Vector& origin = V_Vector())
{
    return terrain.InitGrid(resolution, static_cast<float>(across) * resolution, static_cast<float>(deep) * resolution,
                            origin);
}

// The grid with quad trees of sub-quad-trees of subSize tiles and leaf nodes of at most leafSize tiles, one draw
// pass and no texture channel.
inline bool MakeQuadTreeTerrain(V_Terrain& terrain, uint32_t across, uint32_t deep, uint32_t subSize, uint32_t leafSize)
{
    if (!MakeGrid(terrain, across, deep))
        return false;
    terrain.SetNumDrawPasses(1);
    return terrain.InitQuadTrees(subSize, subSize, leafSize, leafSize);
}

// Channels and coordinate sets described as {tiles across, tiles deep, common} and {tiles across, tiles deep,
// offsets}.
struct ChannelInfo
{
    uint32_t across, deep;
    bool common;
};
struct SetInfo
{
    uint32_t across, deep;
    bool offsets;
};

inline void FillParams(V_TerrainInitParams& params, std::initializer_list<ChannelInfo> channels,
                       std::initializer_list<SetInfo> sets)
{
    params.SetNumTextureChannels(static_cast<uint32_t>(channels.size()));
    uint32_t i = 0;
    for (const ChannelInfo& channel : channels)
    {
        params.SetTextureChannelCommon(i, channel.common);
        params.SetTextureChannelTiles(i++, channel.across, channel.deep);
    }
    params.SetNumTextureCoordinateSets(static_cast<uint32_t>(sets.size()));
    i = 0;
    for (const SetInfo& set : sets)
    {
        params.SetNumTextureCoordinates(i, 2);
        params.SetTextureCoordinateSetUsesOffsets(i, set.offsets);
        params.SetTextureCoordinateSetTiles(i++, set.across, set.deep);
    }
}

// Little-endian words, the start of a hand-built record.
inline std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    std::vector<uint8_t> bytes(words.size() * 4);
    size_t offset = 0;
    for (uint32_t word : words)
    {
        V_WriteU32(bytes.data() + offset, word);
        offset += 4;
    }
    return bytes;
}

inline void AppendFloats(std::vector<uint8_t>& bytes, std::initializer_list<float> values)
{
    for (float value : values)
    {
        uint8_t field[4];
        V_WriteU32(field, std::bit_cast<uint32_t>(value));
        bytes.insert(bytes.end(), field, field + 4);
    }
}

// Reads the record followed by a sentinel word: true when the reader succeeded and stopped exactly before it.
inline bool ReadsExactly(const std::vector<uint8_t>& record, const std::function<bool(V_File&)>& read)
{
    constexpr uint32_t SENTINEL = 0x05E471E1u;
    std::vector<uint8_t> bytes = record;
    const std::vector<uint8_t> sentinel = Words({SENTINEL});
    bytes.insert(bytes.end(), sentinel.begin(), sentinel.end());
    return VorneTest::ReadRecord(bytes,
                                 [&](V_File& file)
                                 {
                                     uint32_t next = 0;
                                     return read(file) && V_ReadU32(file, next) && next == SENTINEL;
                                 });
}

// The volume x0 ≤ x ≤ x1, y0 ≤ y ≤ y1, |z| ≤ 1000 as a frustum of six outward planes.
inline V_Frustum BoxFrustum(float x0, float y0, float x1, float y1)
{
    V_Frustum frustum;
    const V_Vector normals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    const float distances[6] = {x0, -x1, y0, -y1, -1000, -1000};
    for (int i = 0; i < 6; ++i)
    {
        frustum.m_Planes[i].m_Normal = normals[i];
        frustum.m_Planes[i].d = distances[i];
    }
    return frustum;
}

inline ::testing::AssertionResult Near(const V_Vector& a, const V_Vector& b, float tolerance = 1e-5f)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}
} // namespace TerrainTest
