#include "game/pathing/PassabilityTiles.h"

#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cmath>

void PassabilityTiles::Read(const V_Terrain* pTerrain, WaterDepthCallback pGetWaterDepthCallback)
{
    m_pTerrain = pTerrain;
    m_pCallback = pGetWaterDepthCallback;
    m_Slopes.clear();
    m_Depths.clear();
    m_Lakes.clear();
    if (!pTerrain || !pGetWaterDepthCallback)
        return;
    const uint32_t across = pTerrain->GetNumTilesAcross(), deep = pTerrain->GetNumTilesDeep();
    const size_t tiles = static_cast<size_t>(across) * deep;
    m_Slopes.resize(tiles);
    m_Depths.assign(tiles, 0.0f);
    m_Lakes.assign(tiles, 0);
    const float r = pTerrain->GetGridResolution();
    const float h = r * 0.5f;
    const V_Vector& origin = pTerrain->GetOrigin();
    const uint32_t vertsAcross = pTerrain->GetNumVertsAcross();
    // The slopes and the lake flags row by row side by side (each reads the ground and writes its own row); the
    // water of the lake tiles then through the callback on this thread. A tile's two triangle normals are the planes
    // of its first vertex, read along the row.
    V_ParallelFor(
        deep,
        [&](uint32_t y)
        {
            const V_TerrainVertex* pRow = pTerrain->GetVertex(y * vertsAcross);
            float* pSlopes = m_Slopes.data() + static_cast<size_t>(y) * across;
            uint8_t* pLakes = m_Lakes.data() + static_cast<size_t>(y) * across;
            for (uint32_t x = 0; x < across; ++x)
            {
                // The normal's z is its cosine to the vertical; clamped so that rounding cannot make acos NaN,
                // which would pass every slope test.
                const float steeper = std::min(pRow[x].m_UpperRightPlane.m_Normal.z, pRow[x].m_LowerLeftPlane.m_Normal.z);
                pSlopes[x] = std::acos(std::clamp(steeper, -1.0f, 1.0f)) * 57.29578f;
                pLakes[x] = (pRow[x].m_ApplicationFlags >> 16) != 0 ? 1 : 0;
            }
        },
        V_ParallelThreadsFor(tiles, kPassabilityTilesPerThread));
    for (uint32_t y = 0; y < deep; ++y)
    {
        const uint8_t* pLakes = m_Lakes.data() + static_cast<size_t>(y) * across;
        for (const uint8_t* pLake = std::find(pLakes, pLakes + across, 1); pLake != pLakes + across;
             pLake = std::find(pLake + 1, pLakes + across, 1))
        {
            const uint32_t x = static_cast<uint32_t>(pLake - pLakes);
            // Positions reach the callback in world space, from the terrain's origin.
            m_Depths[static_cast<size_t>(y) * across + x] =
                pGetWaterDepthCallback(origin.x + static_cast<float>(x) * r + h, origin.y + static_cast<float>(y) * r + h);
        }
    }
}
