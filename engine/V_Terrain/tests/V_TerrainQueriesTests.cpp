/*
 * Tests of the terrain's point and vertex queries on a small grid whose results can be worked out
 * by hand. The fixture makes a fresh grid for each of its tests, which then write through one form
 * of an accessor (index, column and row, or world position) and read back through another, so that
 * the forms have to agree on which vertex they mean. Heights are stored relative to the base
 * height and read back with it added. The two tests without the fixture cover a vertex's defaults
 * and the grid sizes that are refused.
 */
#include "ScriptedMessageBoxes.h"
#include "TerrainTestBuilders.h"

#include "V_Terrain/V_Terrain.h"

#include <gtest/gtest.h>

using TerrainTest::MakeGrid;
using TerrainTest::Near;

namespace
{
// 10 × 6 tiles of 2 units from (100, 50); base height 4.
class V_TerrainQueries : public ::testing::Test
{
protected:
    // 10 × 6 tiles have 11 × 7 vertices, so a vertex index is row * 11 + column throughout, and
    // the far corner is at (120, 62). A failed assertion here keeps the test body from running on
    // an empty terrain.
    void SetUp() override { ASSERT_TRUE(MakeGrid(m_Terrain, 10, 6, 2.0f, V_Vector(100, 50, 4))); }
    V_Terrain m_Terrain;
};
} // namespace

TEST_F(V_TerrainQueries, WorldToGridConversions)
{
    struct Case
    {
        float x, y;
        uint32_t vertexColumn, vertexRow, tileColumn, tileRow, closestColumn, closestRow;
    };
    // 0.9 of a step past a vertex stays on it and is closest to the next; every form clamps at both ends.
    for (const Case& k : {Case{107.8f, 51.0f, 3, 0, 3, 0, 4, 1}, Case{100.0f, 50.0f, 0, 0, 0, 0, 0, 0},
                          Case{99.5f, 49.0f, 0, 0, 0, 0, 0, 0}, Case{60.0f, 10.0f, 0, 0, 0, 0, 0, 0},
                          Case{120.0f, 62.0f, 10, 6, 9, 5, 10, 6}, Case{500.0f, 900.0f, 10, 6, 9, 5, 10, 6},
                          Case{119.5f, 61.5f, 9, 5, 9, 5, 10, 6}})
    {
        // No expected column or row is 99, so a query that leaves its outputs unwritten fails. For
        // the first case, (107.8 - 100) / 2 = 3.9 gives vertex 3 but closest 4, and (51 - 50) / 2
        // = 0.5 gives row 0 but closest 1: a half rounds up.
        uint32_t column = 99, row = 99, index = 0;
        m_Terrain.GetVertexIndicesAt(k.x, k.y, column, row);
        EXPECT_EQ(column, k.vertexColumn) << k.x;
        EXPECT_EQ(row, k.vertexRow) << k.y;
        EXPECT_EQ(m_Terrain.GetVertexIndexAt(k.x, k.y, index), k.vertexRow * 11 + k.vertexColumn);
        EXPECT_EQ(index, k.vertexRow * 11 + k.vertexColumn);
        m_Terrain.GetTileAt(k.x, k.y, column, row);
        EXPECT_EQ(column, k.tileColumn) << k.x;
        EXPECT_EQ(row, k.tileRow) << k.y;
        // The outputs come first in this call, unlike in the other queries.
        m_Terrain.GetClosestVertexIndices(column, row, k.x, k.y);
        EXPECT_EQ(column, k.closestColumn) << k.x;
        EXPECT_EQ(row, k.closestRow) << k.y;
        m_Terrain.GetClosestVertexIndex(k.x, k.y, index);
        EXPECT_EQ(index, k.closestRow * 11 + k.closestColumn);
    }
    float x = 0, y = 0;
    m_Terrain.GetTilePosition(3, 2, x, y);
    EXPECT_EQ(x, 106.0f);
    EXPECT_EQ(y, 54.0f);
    // Tile (10, 6) is one past the last in both directions and is clamped to (9, 5): 100 + 9 * 2 =
    // 118 and 50 + 5 * 2 = 60.
    m_Terrain.GetTilePosition(10, 6, x, y);
    EXPECT_EQ(x, 118.0f);
    EXPECT_EQ(y, 60.0f);
}

TEST_F(V_TerrainQueries, VertexPositionsAndHeights)
{
    // The setter takes a height above the base, so 1.5 is read back as 4 + 1.5 = 5.5.
    m_Terrain.SetVertexHeight(3u, 2u, 1.5f);
    V_Vector position;
    m_Terrain.GetVertexPosition(2 * 11 + 3, position);
    EXPECT_TRUE(Near(position, V_Vector(106, 54, 5.5f)));
    m_Terrain.GetVertexPosition(3u, 2u, position);
    EXPECT_TRUE(Near(position, V_Vector(106, 54, 5.5f)));
    // 7.9 / 2 = 3.95 and 5.9 / 2 = 2.95 truncate to vertex (3, 2). The position forms, the nearest
    // height below among them, do not round to the closest vertex.
    m_Terrain.GetVertexPositionAt(107.9f, 55.9f, position);
    EXPECT_TRUE(Near(position, V_Vector(106, 54, 5.5f)));
    EXPECT_EQ(m_Terrain.GetVertexHeight(2 * 11 + 3), 5.5f);
    EXPECT_EQ(m_Terrain.GetVertexHeight(3u, 2u), 5.5f);
    EXPECT_EQ(m_Terrain.GetNearestVertexHeight(107.9f, 55.9f), 5.5f);
    m_Terrain.SetVertexHeightAt(101.0f, 51.0f, -2.0f);
    EXPECT_EQ(m_Terrain.GetVertexHeight(0u, 0u), 2.0f);
    // Half a step before the origin truncates to vertex 0; a step and a half before it is outside the grid.
    EXPECT_EQ(m_Terrain.GetNearestVertexHeight(99.0f, 50.0f), 2.0f);
    VorneTest::ExpectAssertion(u"tileX < m_NumVertsAcross");
    EXPECT_EQ(m_Terrain.GetNearestVertexHeight(97.0f, 50.0f), 0.0f);
}

TEST_F(V_TerrainQueries, HeightAndNormalOutsideTheGridLeaveTheNormal)
{
    const V_Vector untouched(7, 8, 9);
    // These points lie -1.5, 11.25 and 20 steps from the origin in x, outside columns 0 to 10. The
    // result 0 differs from the base height 4, so it cannot come from the surface.
    for (float x : {97.0f, 122.5f, 140.0f})
    {
        V_Vector normal = untouched;
        EXPECT_EQ(m_Terrain.GetHeightAndNormalAt(x, 55.0f, normal), 0.0f) << x;
        EXPECT_EQ(normal, untouched);
    }
    V_Vector normal = untouched;
    // 20.5 / 2 = 10.25 still truncates to the last vertex column, so a point slightly beyond the
    // edge gets a height and a normal.
    EXPECT_FLOAT_EQ(m_Terrain.GetHeightAndNormalAt(120.5f, 55.0f, normal), 4.0f);
    EXPECT_TRUE(Near(normal, V_Vector(0, 0, 1)));
}

TEST_F(V_TerrainQueries, ColoursAlphasAndFlags)
{
    m_Terrain.SetDiffuseColor(3u, 1u, V_Color(0x10203040u));
    V_Color color;
    m_Terrain.GetDiffuseColorAt(106.5f, 52.5f, color);
    EXPECT_EQ(color.GetPacked(), 0x10203040u);
    struct Case
    {
        float alpha;
        uint32_t stored;
    };
    // The alpha is clamped to 0..1 and scaled by 255 with truncation: 0.5 * 255 = 127.5 is stored
    // as 127, and reads back as about 0.498 rather than 0.5.
    for (const Case& k : {Case{2.0f, 255}, Case{0.5f, 127}, Case{-1.0f, 0}, Case{1.0f, 255}})
    {
        m_Terrain.SetDiffuseAlpha(3u, 1u, k.alpha);
        m_Terrain.GetDiffuseColor(1 * 11 + 3, color);
        EXPECT_EQ(color.GetAlpha(), k.stored) << k.alpha;
        EXPECT_EQ(color.GetPacked() & 0x00FFFFFFu, 0x00203040u);
        EXPECT_FLOAT_EQ(m_Terrain.GetDiffuseAlpha(3u, 1u), static_cast<float>(k.stored) * 0.003921569f);
    }
    m_Terrain.SetSpecularColorAt(100.0f, 50.0f, V_Color(0x80000000u));
    m_Terrain.GetSpecularColor(0u, color);
    EXPECT_EQ(color.GetPacked(), 0x80000000u);

    // Flags and application flags are separate words of one vertex: (104.5, 54.5) is 2.25 steps
    // in, hence vertex (2, 2) again, and writing the second word must not disturb the first.
    // GetNearestVertex returns the application flags, not an index.
    m_Terrain.SetVertexFlags(2u, 2u, 0x00AB0001u);
    m_Terrain.SetApplicationFlagsAt(104.5f, 54.5f, 0x00070010u);
    EXPECT_EQ(m_Terrain.GetVertex(2 * 11 + 2)->m_Flags, 0x00AB0001u);
    EXPECT_EQ(m_Terrain.GetNearestVertex(105.9f, 55.9f), 0x00070010u);

    V_TerrainVertex copy = *m_Terrain.GetVertex(2 * 11 + 2);
    // m_Height in a vertex is also relative to the base, so the copied vertex reads as 4 + 9 = 13.
    // Its application flags travel with it.
    copy.m_Height = 9.0f;
    m_Terrain.SetVertex(0, &copy);
    EXPECT_EQ(m_Terrain.GetVertexHeight(0u), 13.0f);
    EXPECT_EQ(m_Terrain.GetNearestVertex(100.0f, 50.0f), 0x00070010u);
}

// A new vertex: height 0, white diffuse, black opaque specular, up normal and planes, no flags.
TEST(V_TerrainVertex, ResetGivesTheDefaults)
{
    V_TerrainVertex vertex;
    vertex.m_Height = 3.0f;
    vertex.m_Flags = 7;
    vertex.m_Normal.Set(1, 0, 0);
    vertex.Reset();
    EXPECT_EQ(vertex.m_Height, 0.0f);
    EXPECT_EQ(vertex.m_DiffuseColor.GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(vertex.m_SpecularColor.GetPacked(), 0xFF000000u);
    EXPECT_EQ(vertex.m_Normal, V_Vector(0, 0, 1));
    EXPECT_EQ(vertex.m_LowerLeftPlane.m_Normal, V_Vector(0, 0, 1));
    EXPECT_EQ(vertex.m_UpperRightPlane.d, 0.0f);
    EXPECT_EQ(vertex.m_Flags, 0u);
    EXPECT_EQ(vertex.m_ApplicationFlags, 0u);
}

TEST_F(V_TerrainQueries, InterpolatedSpecularAlphaAcrossATile)
{
    const uint32_t alphas[4] = {0, 100, 200, 40};
    m_Terrain.SetSpecularColor(2u, 1u, V_Color(alphas[0] << 24));
    m_Terrain.SetSpecularColor(3u, 1u, V_Color(alphas[1] << 24));
    m_Terrain.SetSpecularColor(2u, 2u, V_Color(alphas[2] << 24));
    m_Terrain.SetSpecularColor(3u, 2u, V_Color(alphas[3] << 24));
    struct Case
    {
        float fx, fy;
        uint32_t alpha;
    };
    // The alpha is blended between all four corners. At (0.75, 0.25) the lower edge gives 75, the
    // upper one 200 - 0.75 * 160 = 80, and 75 + 0.25 * 5 = 76.25 is truncated to 76.
    for (const Case& k :
         {Case{0, 0, 0}, Case{0.5f, 0, 50}, Case{0, 0.5f, 100}, Case{0.5f, 0.5f, 85}, Case{0.75f, 0.25f, 76}})
    {
        // The colour passed in has its own red, green and blue, which must survive: only the alpha
        // byte is replaced.
        V_Color color(0x11223344u);
        m_Terrain.GetInterpolatedSpecularAlpha(104.0f + 2 * k.fx, 52.0f + 2 * k.fy, color);
        EXPECT_EQ(color.GetAlpha(), k.alpha) << k.fx << ", " << k.fy;
        EXPECT_EQ(color.GetPacked() & 0x00FFFFFFu, 0x00223344u);
    }
}

TEST_F(V_TerrainQueries, ShadowValuesClampTruncateAndKeepTheOtherBits)
{
    m_Terrain.SetVertexFlags(4u, 3u, 0xFF00FFFFu);
    struct Case
    {
        float value;
        float stored;
    };
    for (const Case& k : {Case{70.0f, 63.0f}, Case{-3.0f, 0.0f}, Case{12.9f, 12.0f}})
    {
        m_Terrain.SetShadowValue(4u, 3u, k.value);
        EXPECT_EQ(m_Terrain.GetShadowValue(4u, 3u), k.stored) << k.value;
        EXPECT_EQ(m_Terrain.GetShadowValue(3 * 11 + 4), k.stored);
        EXPECT_EQ(m_Terrain.GetVertex(3 * 11 + 4)->m_Flags & ~V_TERRAIN_SHADOW_MASK,
                  0xFF00FFFFu & ~V_TERRAIN_SHADOW_MASK);
    }
    // The (column, row) forms stop at the last tile, so the last vertex row and column are not reached.
    m_Terrain.SetShadowValue(10u, 6u, 5.0f);
    // (10, 6) was clamped to tile (9, 5), so the value is at index 64. The index form can name the
    // corner vertex, 76, and shows it was not written.
    EXPECT_EQ(m_Terrain.GetShadowValue(9 + 5 * 11), 5.0f);
    EXPECT_EQ(m_Terrain.GetShadowValue(10 + 6 * 11), 0.0f);
    // A point before the origin is the first tile, not the far edge.
    m_Terrain.SetShadowValueAt(90.0f, 40.0f, 9.0f);
    EXPECT_EQ(m_Terrain.GetShadowValue(0u), 9.0f);
    EXPECT_EQ(m_Terrain.GetShadowValueAt(80.0f, 30.0f), 9.0f);
    m_Terrain.ClearShadowValues();
    EXPECT_EQ(m_Terrain.GetShadowValue(0u), 0.0f);
    EXPECT_EQ(m_Terrain.GetVertex(3 * 11 + 4)->m_Flags, 0xFF00FFFFu & ~V_TERRAIN_SHADOW_MASK);
}

TEST(V_Terrain, GridsThatCannotBeMadeAreRefused)
{
    V_Terrain terrain;
    struct Case
    {
        float resolution, width, depth;
    };
    // A width of 1 at resolution 2 is less than one tile, as is 10 at V_MAX_FLOAT. The last case
    // has only positive sizes and whole tiles, and is refused for its 5000 tiles across. The
    // terrain is shared by the cases, so a refused call must leave it empty for the next.
    for (const Case& k : {Case{0.0f, 10, 10}, Case{-1.0f, 10, 10}, Case{1.0f, 0, 10}, Case{1.0f, 10, -5},
                          Case{2.0f, 1, 10}, Case{V_MAX_FLOAT, 10, 10}, Case{1.0f, 5000, 10}})
    {
        EXPECT_FALSE(terrain.InitGrid(k.resolution, k.width, k.depth, V_Vector())) << k.resolution << " " << k.width;
        EXPECT_TRUE(terrain.IsEmpty());
    }
}
