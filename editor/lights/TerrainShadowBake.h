#pragma once
// The sun's shadow baked into a terrain layer's vertices: one ray per vertex towards a sun point made from the
// layer's global light, then a shadow value from the share of shadowed vertices around each shadowed one. It makes
// no history entry; the terrain keeps the values until the next bake.

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class CMedDoc;
class V_Terrain;

inline constexpr int32_t MAX_SHADOW_SMOOTHING_LEVEL = 4;
inline constexpr int32_t DEFAULT_SHADOW_SMOOTHING_LEVEL = 2;

class TerrainShadowBake
{
public:
    // The point the rays aim at: above the sun vector's ground point, lower the lower the noon sun stands
    // (0.4 x depth at noon height 1, 0.1 x depth at 0).
    static V_Vector GetSunPoint(const V_Vector& sunVector, float noonSunHeight, float worldDepth);
    // The one ray direction of a bake: from the terrain's centre towards the sun point.
    static V_Vector GetRayDirection(const V_Vector& sunVector, float noonSunHeight, float worldWidth,
                                    float worldDepth);
    // The smoothing level an up-down step leads to (position p, step d asks for p - d), kept within 0 to
    // MAX_SHADOW_SMOOTHING_LEVEL; false when nothing changes.
    static bool StepSmoothingLevel(int32_t position, int32_t delta, int32_t& level);

    // The current layer's vertices shadowed in the sun, their values from the smoothing level, the shadow colour
    // the terrain's; the document is modified. False, after the assertion, without a terrain or global light.
    bool Bake(CMedDoc& doc, V_Color shadowColor, int32_t smoothingLevel);
    // A bit per vertex of the terrain, row by row, set where the ray towards the sun meets the terrain.
    void FindShadowedVertices(const V_Terrain& terrain, const V_Vector& direction);
    // The share of set bits in the square window of the smoothing level around the vertex, over the whole window
    // even where it leaves the grid.
    float GetShadowFraction(int32_t column, int32_t row, int32_t smoothingLevel) const;

    V_BitArray m_IntersectedVertices;

private:
    int32_t m_NumColumns = 0;
    int32_t m_NumRows = 0;
};
