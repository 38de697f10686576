#include "game/pathing/PassabilityMap.h"

#include "V_Terrain/V_Terrain.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

void PassabilityMap::Build(const V_Terrain* pTerrain, float maxSlope, float maxWaterDepth,
                           WaterDepthCallback pGetWaterDepthCallback, const V_BitArray* pUserImpassabilityMap,
                           const V_BitArray* pUserPassabilityMap)
{
    V_ASSERT(pTerrain);
    Free();
    if (!pTerrain)
        return;
    m_NumTilesAcross = pTerrain->GetNumTilesAcross();
    m_NumTilesDeep = pTerrain->GetNumTilesDeep();
    Generate(pTerrain, maxSlope, maxWaterDepth, pGetWaterDepthCallback, pUserImpassabilityMap, pUserPassabilityMap);
}

void PassabilityMap::Generate(const V_Terrain* pTerrain, float maxSlope, float maxWaterDepth,
                              WaterDepthCallback pGetWaterDepthCallback, const V_BitArray* pUserImpassabilityMap,
                              const V_BitArray* pUserPassabilityMap)
{
    V_ASSERT(pTerrain);
    V_ASSERT(m_NumTilesAcross);
    V_ASSERT(m_NumTilesDeep);
    V_ASSERT(pGetWaterDepthCallback);
    if (!pTerrain || !m_NumTilesAcross || !m_NumTilesDeep || !pGetWaterDepthCallback ||
        m_NumTilesAcross > pTerrain->GetNumTilesAcross() || m_NumTilesDeep > pTerrain->GetNumTilesDeep())
        return;
    m_Map.Create(m_NumTilesAcross * m_NumTilesDeep);
    m_Map.ClearAll();

    const float r = pTerrain->GetGridResolution();
    const float h = r * 0.5f;
    const V_Vector& origin = pTerrain->GetOrigin();
    const uint32_t vertsAcross = pTerrain->GetNumVertsAcross();
    for (uint32_t y = 0; y < m_NumTilesDeep; ++y)
    {
        for (uint32_t x = 0; x < m_NumTilesAcross; ++x)
        {
            const uint32_t i = y * m_NumTilesAcross + x;
            if (IsMapBitSet(pUserImpassabilityMap, i, true))
            {
                V_Vector upperRight, lowerLeft;
                pTerrain->GetUpperRightTriangleNormal(x, y, upperRight);
                pTerrain->GetLowerLeftTriangleNormal(x, y, lowerLeft);
                // The normal's z is its cosine to the vertical; clamped so that rounding cannot make acos NaN, which
                // would pass every slope test.
                const float steeper = std::min(upperRight.z, lowerLeft.z);
                const float slope = std::acos(std::clamp(steeper, -1.0f, 1.0f)) * 57.29578f;
                if (slope <= maxSlope)
                {
                    const uint32_t lakeBits = pTerrain->GetVertex(y * vertsAcross + x)->m_ApplicationFlags >> 16;
                    // Positions reach the callback in world space, from the terrain's origin.
                    if (lakeBits == 0 ||
                        pGetWaterDepthCallback(origin.x + static_cast<float>(x) * r + h,
                                               origin.y + static_cast<float>(y) * r + h) <= maxWaterDepth)
                        m_Map.SetBit(i, true);
                }
            }
            if (IsMapBitSet(pUserPassabilityMap, i, false))
                m_Map.SetBit(i, true);
        }
    }
}

bool PassabilityMap::IsPassable(uint32_t tileX, uint32_t tileY) const
{
    V_ASSERT(tileX < m_NumTilesAcross);
    V_ASSERT(tileY < m_NumTilesDeep);
    if (tileX >= m_NumTilesAcross || tileY >= m_NumTilesDeep)
        return false;
    return IsPassable(tileY * m_NumTilesAcross + tileX);
}

bool PassabilityMap::IsPassable(uint32_t mapBitIndex) const
{
    return IsMapBitSet(&m_Map, mapBitIndex, false);
}

void PassabilityMap::SetImpassable(uint32_t tileX, uint32_t tileY)
{
    V_ASSERT(tileX < m_NumTilesAcross);
    V_ASSERT(tileY < m_NumTilesDeep);
    const uint32_t index = tileY * m_NumTilesAcross + tileX;
    if (tileX < m_NumTilesAcross && tileY < m_NumTilesDeep && index < m_Map.GetNumBits())
        m_Map.SetBit(index, false);
}

void PassabilityMap::Free()
{
    m_NumTilesAcross = m_NumTilesDeep = 0;
    m_Map.Release();
}

bool PassabilityMap::Save(V_File& file) const
{
    return V_WriteU32(file, m_NumTilesAcross) && V_WriteU32(file, m_NumTilesDeep) && m_Map.WriteToFile(file);
}

bool PassabilityMap::Load(V_File& file)
{
    Free();
    return V_ReadU32(file, m_NumTilesAcross) && V_ReadU32(file, m_NumTilesDeep) && m_Map.ReadFromFile(file);
}
