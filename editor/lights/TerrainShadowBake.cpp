/*
 * Computes which terrain vertices lie in shadow and writes a shadow value for each of them. Bake
 * derives one ray direction from the layer's global light, FindShadowedVertices fills the bit
 * array and the grid size, and GetShadowFraction then reads both to soften the values. The bit
 * array must therefore be complete before the first fraction is taken, since a window also looks
 * at later rows and columns.
 */
#include "editor/lights/TerrainShadowBake.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_GlobalLight.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/shell/UpDownStep.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>

namespace
{
// Ray origins stand this far above the ground, so a ray does not meet the triangles of its own vertex.
constexpr float kShadowRayLift = 0.01f;
constexpr float kShadowNoonHeightFactor = 0.4f;
constexpr float kShadowLowSunFactor = 0.3f;
// A vertex whose whole window is shadowed; the terrain stores at most 63.
constexpr float kFullShadowValue = 64.0f;
} // namespace

V_Vector TerrainShadowBake::GetSunPoint(const V_Vector& sunVector, float noonSunHeight, float worldDepth)
{
    // With a depth of 200 and a noon height of 0.5 the point's z is 80 - 60 * 0.5 = 50.
    return V_Vector(sunVector.x, sunVector.y,
                    kShadowNoonHeightFactor * worldDepth - kShadowLowSunFactor * worldDepth * (1.0f - noonSunHeight));
}

V_Vector TerrainShadowBake::GetRayDirection(const V_Vector& sunVector, float noonSunHeight, float worldWidth,
                                            float worldDepth)
{
    const V_Vector centre(worldWidth * 0.5f, worldDepth * 0.5f, 0.0f);
    // A terrain 100 wide and 200 deep has its centre at (50, 100, 0). A sun vector at (150, 100)
    // with noon height 1 gives the point (150, 100, 80), so the difference (100, 0, 80) normalizes
    // to about (0.78, 0, 0.62). This one direction serves every vertex, which makes the rays
    // parallel.
    V_Vector direction = GetSunPoint(sunVector, noonSunHeight, worldDepth) - centre;
    direction.Normalize();
    return direction;
}

bool TerrainShadowBake::StepSmoothingLevel(int32_t position, int32_t delta, int32_t& level)
{
    return StepUpDown(position, delta, 0, MAX_SHADOW_SMOOTHING_LEVEL, level);
}

bool TerrainShadowBake::Bake(CMedDoc& doc, V_Color shadowColor, int32_t smoothingLevel)
{
    const uint32_t layer = doc.m_CurrentTerrainLayer;
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(layer);
    V_Terrain* pTerrain = pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr;
    Editor_GlobalLight* pSun = doc.m_LightManager.GetGlobalLight(layer);
    // All three pointers are tested before anything is written, so a refused bake leaves the
    // terrain's earlier shadow in place.
    if (pEditorTerrain == nullptr || pTerrain == nullptr || pSun == nullptr)
    {
        V_Assert::RaiseAndBreak(pEditorTerrain == nullptr ? u"pEditorTerrain"
                                : pTerrain == nullptr     ? u"pTerrain"
                                                          : u"pSun",
                                V_THIS_FILE, __LINE__, u"");
        return false;
    }
    V_Terrain& terrain = *pTerrain;
    // The loop below writes shadowed vertices only; without this call, vertices that are now lit
    // would keep the values of the last bake.
    terrain.ClearShadowValues();
    const V_Vector direction = GetRayDirection(pSun->m_Position, pSun->m_NoonSunHeight, terrain.GetWorldWidth(),
                                               terrain.GetWorldDepth());
    FindShadowedVertices(terrain, direction);

    // The alpha is forced to full, whatever the caller's colour carried.
    shadowColor.SetAlpha(1.0f);
    terrain.SetShadowColor(shadowColor);

    // Clamping here keeps the level inside the range that GetShadowFraction asserts.
    const int32_t level = std::clamp(smoothingLevel, 0, MAX_SHADOW_SMOOTHING_LEVEL);
    for (int32_t row = 0; row < m_NumRows; ++row)
        for (int32_t column = 0; column < m_NumColumns; ++column)
        {
            // The index must match the one used in FindShadowedVertices: with 5 columns, row 2 and
            // column 3 give bit 13.
            const uint32_t bit = static_cast<uint32_t>(row * m_NumColumns + column);
            if (!m_IntersectedVertices.IsBitSet(bit))
                continue;
            // At level 2 a vertex with 10 shadowed ones in its 5 by 5 window gets 64 * 10 / 25 =
            // 25.6. Lit vertices were skipped above, so smoothing lightens the rim of a shadow but
            // does not spread it outwards.
            const float value = level == 0 ? kFullShadowValue : kFullShadowValue * GetShadowFraction(column, row, level);
            // The vertex the ray started from, whatever the layer's origin.
            terrain.SetShadowValue(static_cast<uint32_t>(row) * terrain.GetNumVertsAcross() +
                                       static_cast<uint32_t>(column),
                                   value);
        }
    // The buffers are updated once, after the colour and all values are in place.
    terrain.UpdateStaticDiffuseBuffers();
    doc.SetModifiedFlag(TRUE);
    return true;
}

void TerrainShadowBake::FindShadowedVertices(const V_Terrain& terrain, const V_Vector& direction)
{
    // A row of tiles has one more vertex than tiles: 4 tiles across make 5 columns.
    m_NumColumns = static_cast<int32_t>(terrain.GetNumTilesAcross()) + 1;
    m_NumRows = static_cast<int32_t>(terrain.GetNumTilesDeep()) + 1;
    // The loop only ever sets bits, so it counts on Create to start with them clear, also when the
    // same object bakes again.
    m_IntersectedVertices.Create(static_cast<uint32_t>(m_NumColumns * m_NumRows));
    const V_Vector& origin = terrain.GetOrigin();
    const float resolution = terrain.GetGridResolution();
    for (int32_t row = 0; row < m_NumRows; ++row)
        for (int32_t column = 0; column < m_NumColumns; ++column)
        {
            const float x = origin.x + static_cast<float>(column) * resolution;
            const float y = origin.y + static_cast<float>(row) * resolution;
            const V_Vector start(x, y, terrain.GetHeightAt(x, y) + kShadowRayLift);
            // IntersectRay needs somewhere to put the hit point; only its return value matters
            // here.
            V_Vector hit;
            if (terrain.IntersectRay(start, direction, hit))
                m_IntersectedVertices.SetBit(static_cast<uint32_t>(row * m_NumColumns + column), true);
        }
}

float TerrainShadowBake::GetShadowFraction(int32_t column, int32_t row, int32_t smoothingLevel) const
{
    // The array has no bits until FindShadowedVertices has run, so this catches a call made too
    // early.
    if (m_IntersectedVertices.GetNumBits() == 0)
    {
        V_Assert::RaiseAndBreak(u"m_IntersectedVertices.GetNumBits() > 0", V_THIS_FILE, __LINE__, u"");
        return 0.0f;
    }
    if (smoothingLevel < 0 || smoothingLevel > MAX_SHADOW_SMOOTHING_LEVEL)
    {
        V_Assert::RaiseAndBreak(u"smoothingLevel >= 0 && smoothingLevel <= MAX_SHADOW_SMOOTHING_LEVEL", V_THIS_FILE,
                                __LINE__, u"");
        return 0.0f;
    }
    uint32_t count = 0;
    // The window is cut off at the grid's edges so that no bit outside the array, or of a
    // neighbouring row, is read.
    for (int32_t i = std::max(row - smoothingLevel, 0); i <= std::min(row + smoothingLevel, m_NumRows - 1); ++i)
        for (int32_t j = std::max(column - smoothingLevel, 0); j <= std::min(column + smoothingLevel, m_NumColumns - 1);
             ++j)
            if (m_IntersectedVertices.IsBitSet(static_cast<uint32_t>(i * m_NumColumns + j)))
                ++count;
    // The divisor stays the full window. At level 1 a corner vertex has only 4 vertices in reach,
    // so its fraction is at most 4 / 9, and its value about 28.4 instead of 64.
    const int32_t side = 2 * smoothingLevel + 1;
    return static_cast<float>(count) / static_cast<float>(side * side);
}
