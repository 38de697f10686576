// The baked sun shadow: which vertices a wall shadows, the values the smoothing gives them by the share of shadowed
// vertices around them, the sun point of the noon height, and the shading that reaches the drawn frame.

#include "BareGround.h"
#include "NewTerrainLevel.h"

#include "editor/lights/Editor_GlobalLight.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/lights/TerrainShadowBake.h"
#include "editor/terrain/Editor_Terrain.h"

#include "V_Terrain/V_Terrain.h"

#include <cmath>

using namespace MedTest;

namespace
{
constexpr float kBakeTiles = 32.0f;
constexpr float kWallHeight = 30.0f;

// Flat ground with a wall along rows 4 and 5 across the whole width.
float WallAcross(float, float y)
{
    return y == 4.0f || y == 5.0f ? kWallHeight : 0.0f;
}

class ShadowBake : public GroundFixture
{
protected:
    // The layer's sun stands south of the map's centre, a little to the west so that the rays of the east edge's
    // vertices cross the ground rather than run along its border: every vertex north of the wall lies in its
    // shadow, every one south of it in the sun.
    void PutSunSouth(uint32_t layer)
    {
        Editor_GlobalLight* pLight = Doc().m_LightManager.GetGlobalLight(layer);
        ASSERT_NE(pLight, nullptr);
        pLight->m_Position = V_Vector(kBakeTiles * 0.5f - 1.0f, -kBakeTiles * 0.5f, kBakeTiles);
        pLight->m_NoonSunHeight = 1.0f;
    }

    float Shadow(const V_Terrain& terrain, uint32_t column, uint32_t row)
    {
        return terrain.GetShadowValue(row * terrain.GetNumVertsAcross() + column);
    }
};
} // namespace

// Each smoothing level on both layers, the bottom one away from the level's origin: the values land on the vertices
// the rays started from. A window that leaves the grid still counts its full size.
TEST_F(ShadowBake, EachShadowedVertexTakesTheShareOfShadowedVerticesAroundIt)
{
    const struct
    {
        uint32_t layer;
        V_Vector origin;
    } layers[] = {
        {V_TERRAIN_LAYER_TOP, V_Vector()},
        {V_TERRAIN_LAYER_BOTTOM, V_Vector(100.0f, 60.0f, -20.0f)},
    };
    const struct
    {
        int32_t level;
        uint32_t column, row;
        float value;
    } cases[] = {
        {0, 16, 20, 63.0f}, {0, 32, 32, 63.0f}, {0, 32, 20, 63.0f}, {0, 16, 2, 0.0f},  {0, 1, 6, 63.0f},
        {2, 16, 20, 63.0f}, // 25 of 25
        {2, 16, 32, 38.0f}, // 15 of 25 on the far edge: 64 x 0.6 = 38.4
        {1, 32, 32, 28.0f}, // a corner: 4 of 9 inside, 64 x 4 / 9 = 28.4
        {2, 16, 2, 0.0f},   // in the sun, however many neighbours are shadowed
        {2, 16, 6, 38.0f},  // the shadow's first row: 3 of 5 rows shadowed
    };
    for (const auto& layer : layers)
        GiveGround(layer.layer, kBakeTiles, WallAcross, layer.origin);
    CMedDoc& doc = Doc();
    for (const auto& layer : layers)
    {
        SCOPED_TRACE(layer.layer);
        doc.m_CurrentTerrainLayer = layer.layer;
        PutSunSouth(layer.layer);
        V_Terrain& terrain = *doc.m_LevelSystem.GetTerrain(layer.layer);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "level " << c.level << " at " << c.column << ", " << c.row);
            TerrainShadowBake bake;
            ASSERT_TRUE(bake.Bake(doc, V_Color(0xFF404040u), c.level));
            EXPECT_EQ(Shadow(terrain, c.column, c.row), c.value);
        }
        // The bottom layer, baked next, is not touched by the top layer's bake.
        if (layer.layer == V_TERRAIN_LAYER_TOP)
        {
            EXPECT_EQ(Shadow(*doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM), 16, 20), 0.0f);
        }
    }
}

// A bake is no command: the history stays as it was, but the level is changed and must be saved. The shadow colour
// becomes the terrain's, opaque.
TEST_F(ShadowBake, MakesNoHistoryEntryButMarksTheDocumentModified)
{
    GiveGround(V_TERRAIN_LAYER_TOP, kBakeTiles, WallAcross);
    PutSunSouth(V_TERRAIN_LAYER_TOP);
    CMedDoc& doc = Doc();
    doc.ResetHistory(false);
    CMedDoc::HistoryNode* pBefore = doc.GetCurrentHistoryNode();
    doc.SetModifiedFlag(FALSE);

    TerrainShadowBake bake;
    ASSERT_TRUE(bake.Bake(doc, V_Color(0x20102030u), DEFAULT_SHADOW_SMOOTHING_LEVEL));
    EXPECT_EQ(doc.GetCurrentHistoryNode(), pBefore);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP)->GetShadowColor().GetPacked(), 0xFF102030u);
}

// A bake clears the old shadow first: vertices the sun reaches now lose what an earlier bake gave them.
TEST_F(ShadowBake, ABakeReplacesTheShadowOfTheLastOne)
{
    V_Terrain& terrain = GiveGround(V_TERRAIN_LAYER_TOP, kBakeTiles, WallAcross);
    PutSunSouth(V_TERRAIN_LAYER_TOP);
    terrain.SetShadowValue(3 * terrain.GetNumVertsAcross() + 7, 50.0f);
    TerrainShadowBake bake;
    ASSERT_TRUE(bake.Bake(Doc(), V_Color(0xFF404040u), 0));
    EXPECT_EQ(Shadow(terrain, 7, 3), 0.0f);
}

// Without a terrain on the current layer nothing is baked.
TEST_F(ShadowBake, ALayerWithoutTerrainIsRefused)
{
    GiveGround(V_TERRAIN_LAYER_TOP, kBakeTiles, WallAcross);
    CMedDoc& doc = Doc();
    doc.m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    doc.SetModifiedFlag(FALSE);
    VorneTest::ExpectAssertion(u"pEditorTerrain");
    TerrainShadowBake bake;
    EXPECT_FALSE(bake.Bake(doc, V_Color(0xFF404040u), 0));
    EXPECT_FALSE(doc.IsModified());
}

// The up-down of the smoothing level asks for position - step and never leaves 0 to 4.
TEST(TerrainShadowBakeSteps, TheSmoothingLevelStaysWithinZeroToFour)
{
    const struct
    {
        int32_t position, delta;
        bool changes;
        int32_t level;
    } cases[] = {
        {2, -1, true, 3}, {2, 1, true, 1},  {0, 1, false, 0},  {4, -1, false, 0},
        {3, -5, true, 4}, {1, 5, true, 0},  {2, 0, false, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position << " step " << c.delta);
        int32_t level = -7;
        EXPECT_EQ(TerrainShadowBake::StepSmoothingLevel(c.position, c.delta, level), c.changes);
        EXPECT_EQ(level, c.changes ? c.level : -7);
    }
}

// The noon sun height lowers the sun point from 0.4 x depth to 0.1 x depth, and the rays flatten with it.
TEST(TerrainShadowBakeSun, TheNoonHeightSetsTheSunPointAndTheRaysSlope)
{
    const V_Vector sun(40.0f, -10.0f, 99.0f);
    constexpr float kDepth = 200.0f;
    const V_Vector high = TerrainShadowBake::GetSunPoint(sun, 1.0f, kDepth);
    const V_Vector low = TerrainShadowBake::GetSunPoint(sun, 0.0f, kDepth);
    EXPECT_FLOAT_EQ(high.z, 0.4f * kDepth);
    EXPECT_FLOAT_EQ(low.z, 0.1f * kDepth);
    EXPECT_EQ(high.x, sun.x);
    EXPECT_EQ(high.y, sun.y);

    // From the centre (50, 100, 0) of a 100 x 200 map towards (40, -10, 80).
    const V_Vector ray = TerrainShadowBake::GetRayDirection(sun, 1.0f, 100.0f, kDepth);
    const float length = std::sqrt(10.0f * 10.0f + 110.0f * 110.0f + 80.0f * 80.0f);
    EXPECT_NEAR(ray.x, -10.0f / length, 1e-6f);
    EXPECT_NEAR(ray.y, -110.0f / length, 1e-6f);
    EXPECT_NEAR(ray.z, 80.0f / length, 1e-6f);
    EXPECT_LT(TerrainShadowBake::GetRayDirection(sun, 0.0f, 100.0f, kDepth).z, ray.z);
}

namespace
{
class ShadowBakeFrame : public NewTerrainLevel
{
};

uint32_t Brightness(DWORD pixel)
{
    return (pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF);
}
} // namespace

// The wall covers the western half only: north of it the west lies in its shadow and the east in the sun. The
// baked shading reaches the drawn frame through the noted vertex changes alone, exactly as a whole refill gives it.
TEST_F(ShadowBakeFrame, TheShadowBehindAWallIsDrawnDarkerThanTheGroundBesideIt)
{
    MakeNewLevel();
    CMedDoc& doc = Doc();
    doc.m_ShowClouds = false;
    V_Terrain& terrain = *Top().GetTerrain();
    const uint32_t across = terrain.GetNumVertsAcross();
    for (uint32_t row = 20; row <= 21; ++row)
        for (uint32_t column = 0; column <= 28; ++column)
            terrain.SetVertexHeight(row * across + column, 40.0f);
    terrain.RebuildSurface();
    Top().RebuildAllBuffers();
    Editor_GlobalLight* pLight = doc.m_LightManager.GetGlobalLight(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pLight, nullptr);
    const float width = terrain.GetWorldWidth();
    pLight->m_Position = V_Vector(width * 0.5f, -terrain.GetWorldDepth() * 0.5f, 0.0f);
    pLight->m_NoonSunHeight = 1.0f;

    // Looking straight down on the ground north of the wall.
    const V_Vector eye(width * 0.5f, 44.0f, 60.0f);
    const V_Vector down(0.0f, 0.0f, -1.0f), north(0.0f, 1.0f, 0.0f);
    const std::vector<DWORD> before = DrawTerrainFrame("shadow_bake_before", eye, down, north);
    TerrainShadowBake bake;
    ASSERT_TRUE(bake.Bake(doc, V_Color(0xFF202020u), DEFAULT_SHADOW_SMOOTHING_LEVEL));
    const std::vector<DWORD> baked = DrawTerrainFrame("shadow_bake_after", eye, down, north);
    ASSERT_EQ(baked.size(), static_cast<size_t>(m_Width) * m_Height);

    // A quarter of the way in from each side, in the middle rows: one lies in the shadow, and only it changed.
    const size_t middle = static_cast<size_t>(m_Height / 2) * m_Width;
    const size_t left = middle + m_Width / 4, right = middle + 3 * m_Width / 4;
    ASSERT_NE(baked[left] == before[left], baked[right] == before[right]);
    const size_t shadowed = baked[left] != before[left] ? left : right;
    const size_t beside = shadowed == left ? right : left;
    EXPECT_LT(Brightness(baked[shadowed]) * 2, Brightness(baked[beside]));

    Top().RebuildAllBuffers();
    EXPECT_TRUE(DrawTerrainFrame("shadow_bake_refilled", eye, down, north) == baked);
}
