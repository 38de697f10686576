#include "game/pathing/TileMap.h"

#include "V_Terrain/V_Terrain.h"

#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/system/V_Assert.h"

#include <cmath>

TileMap::TileMap()
{
    Init(64, 64);
}

namespace
{
// The unit step of length h from a to b and the number of samples along it, both ends included.
uint32_t SampleFootprintSide(const V_Vector& a, const V_Vector& b, float h, V_Vector& step)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    step = length > 0.0f ? V_Vector(dx / length * h, dy / length * h, dz / length * h) : V_Vector(0.0f, 0.0f, 0.0f);
    const float samples = std::sqrt(dx * dx + dy * dy) / h + 1.0f;
    // A footprint of absurd size would sample without end; the terrain has no more tiles than this on a side.
    return samples < 65536.0f * 4.0f ? static_cast<uint32_t>(samples) : 65536u * 4u;
}
} // namespace

void TileMap::BuildFromFootprint(TileMap& tileList, const V_BBox& box, const V_Terrain* pTerrain)
{
    V_ASSERT(pTerrain);
    tileList.Clear();
    if (!pTerrain || pTerrain->GetNumTilesAcross() == 0 || pTerrain->GetNumTilesDeep() == 0)
        return;
    V_Vector corners[4];
    box.GetFootprintCorners(corners, 0.0f);
    const float h = pTerrain->GetGridResolution() * 0.5f;
    if (!(h > 0.0f))
        return;
    V_Vector stepA, stepB;
    const uint32_t n = SampleFootprintSide(corners[0], corners[2], h, stepA);
    const uint32_t m = SampleFootprintSide(corners[0], corners[1], h, stepB);
    for (uint32_t i = 0; i < n; ++i)
    {
        V_Vector p(corners[0].x + stepA.x * static_cast<float>(i), corners[0].y + stepA.y * static_cast<float>(i),
                   corners[0].z + stepA.z * static_cast<float>(i));
        for (uint32_t j = 0; j < m; ++j)
        {
            uint32_t column = 0, row = 0;
            pTerrain->GetTileAt(p.x, p.y, column, row);
            tileList.AddHead(TileMapEntry{static_cast<uint16_t>(column), static_cast<uint16_t>(row)});
            p = V_Vector(p.x + stepB.x, p.y + stepB.y, p.z + stepB.z);
        }
    }
}
