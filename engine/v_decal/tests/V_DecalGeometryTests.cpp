#include "TerrainTestBuilders.h"

#include "v_decal/V_Decal.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using TerrainTest::BoxFrustum;

// A 64 × 64 terrain of unit tiles, every tile in view.
class V_DecalGeometry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TerrainTest::MakeQuadTreeTerrain(m_Terrain, 64, 64, 32, 2));
        m_Terrain.UpdateVisibility(BoxFrustum(-100, -100, 200, 200));
        m_Decal.m_pTerrain = &m_Terrain;
    }

    // Width and height that hold from the start, at a place and a turn, with the coverage computed.
    void Place(float x, float y, float width, float height, float rotation = 0.0f)
    {
        m_Decal.SetStartWidth(width, 0.0f);
        m_Decal.SetEndWidth(width, 0.0f);
        m_Decal.SetStartHeight(height, 0.0f);
        m_Decal.SetEndHeight(height, 0.0f);
        m_Decal.SetPosition(V_Vector(x, y, 0.0f));
        m_Decal.SetRotation(rotation);
        m_Decal.Update(m_Time += 10);
    }

    // The projection written out: the point relative to the centre, turned back by the decal's turn, over the size.
    void Expected(float x, float y, float& u, float& v) const
    {
        const float t = m_Terrain.GetGridResolution();
        const float width = m_Decal.m_Size[0] * m_Decal.m_Scale.x;
        const float height = m_Decal.m_Size[1] * m_Decal.m_Scale.y;
        const float dx = x * t - m_Decal.m_Position.x;
        const float dy = y * t - m_Decal.m_Position.y;
        const float c = m_Decal.m_RotationMatrix[0];
        const float s = m_Decal.m_RotationMatrix[1];
        u = (dx * c - dy * s) / width + 0.5f;
        v = 0.5f - (dx * s + dy * c) / height;
    }

    // Every grid point of the draw window projects as the formula says.
    void ExpectProjectionOverTheWindow()
    {
        m_Decal.ClipToTerrainView();
        ASSERT_GT(m_Decal.m_DrawCountAcross, 0u);
        for (uint32_t i = 0; i <= m_Decal.m_DrawCountAcross; ++i)
            for (uint32_t j = 0; j <= m_Decal.m_DrawCountUp; ++j)
            {
                const float x = static_cast<float>(m_Decal.m_DrawStartX + i);
                const float y = static_cast<float>(m_Decal.m_DrawStartY + j);
                float u = 0, v = 0, eu = 0, ev = 0;
                m_Decal.GetProjectedCoordinates(x, y, u, v);
                Expected(x, y, eu, ev);
                ASSERT_NEAR(u, eu, 1e-4f) << x << ", " << y;
                ASSERT_NEAR(v, ev, 1e-4f) << x << ", " << y;
            }
    }

    V_Terrain m_Terrain;
    V_Decal m_Decal;
    uint32_t m_Time = 0;
};
} // namespace

TEST_F(V_DecalGeometry, TheCentreProjectsToTheMiddleAndTheNorthWestCornerToZero)
{
    Place(20.0f, 30.0f, 6.0f, 4.0f);
    float u = 0, v = 0;
    m_Decal.ClipToTerrainView();
    m_Decal.GetProjectedCoordinates(20.0f, 30.0f, u, v);
    EXPECT_NEAR(u, 0.5f, 1e-6f);
    EXPECT_NEAR(v, 0.5f, 1e-6f);
    m_Decal.GetProjectedCoordinates(17.0f, 32.0f, u, v);
    EXPECT_NEAR(u, 0.0f, 1e-6f);
    EXPECT_NEAR(v, 0.0f, 1e-6f);
    m_Decal.GetProjectedCoordinates(23.0f, 28.0f, u, v);
    EXPECT_NEAR(u, 1.0f, 1e-6f);
    EXPECT_NEAR(v, 1.0f, 1e-6f);
}

// The projection from the stored factors is the turned, scaled rectangle, wherever the decal lies: off-centre,
// turned, scaled, over tiles of another size and cut at the terrain's edges.
TEST_F(V_DecalGeometry, TheProjectionIsTheTurnedRectangle)
{
    struct Case
    {
        float x, y, width, height, rotation, scaleX, scaleY;
    };
    for (const Case& c :
         {Case{20.3f, 30.7f, 6, 3, 0, 1, 1}, Case{20.3f, 30.7f, 6, 3, 0.6f, 1, 1}, Case{33, 12, 2, 9, 2.5f, 1.5f, 0.5f},
          Case{1, 62, 6, 6, 0, 1, 1}, Case{1, 62, 5, 8, 4.0f, 1, 1}, Case{63.5f, 0.5f, 7, 3, 1.0f, 1, 1},
          Case{10, 10, 3, 3, 6.2831855f, 1, 1}})
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << " turned " << c.rotation);
        m_Decal.SetScale(V_Vector(c.scaleX, c.scaleY, 1.0f));
        Place(c.x, c.y, c.width, c.height, c.rotation);
        ExpectProjectionOverTheWindow();
    }
}

// Unturned, the coverage is the rectangle rounded out to whole tiles and then squared; any turn at all covers the
// square of the larger side's diagonal.
TEST_F(V_DecalGeometry, CoverageRoundsOutAndSquares)
{
    struct Case
    {
        float rotation;
        uint32_t startX, startY, count;
    };
    for (const Case& c : {Case{0.0f, 9, 19, 3}, Case{6.2831855f, 9, 19, 3}, Case{0.001f, 8, 18, 5}})
    {
        Place(10.5f, 20.25f, 3.0f, 1.5f, c.rotation);
        EXPECT_EQ(m_Decal.m_TileStartX, c.startX) << c.rotation;
        EXPECT_EQ(m_Decal.m_TileStartY, c.startY) << c.rotation;
        EXPECT_EQ(m_Decal.m_TileCountAcross, c.count) << c.rotation;
        EXPECT_EQ(m_Decal.m_TileCountUp, c.count) << c.rotation;
        EXPECT_EQ(m_Decal.GetNumCoveredVertices(), (c.count + 1) * (c.count + 1));
    }
}

// Off the terrain's edges, the cut tiles are counted in the clip offsets; the visible window cuts the drawn part,
// and u and v at a grid point stay where they were.
TEST_F(V_DecalGeometry, ClippingKeepsTheTextureInPlace)
{
    Place(1.0f, 62.0f, 6.0f, 6.0f);
    EXPECT_EQ(m_Decal.m_TileStartX, 0u);
    EXPECT_EQ(m_Decal.m_ClipOffsetX, 2u);
    EXPECT_EQ(m_Decal.m_TileCountAcross, 4u);
    EXPECT_EQ(m_Decal.m_TileStartY, 59u);
    EXPECT_EQ(m_Decal.m_ClipOffsetY, 1u);
    EXPECT_EQ(m_Decal.m_TileCountUp, 5u);

    Place(20.0f, 20.0f, 10.0f, 10.0f, 0.3f);
    m_Decal.ClipToTerrainView();
    float u = 0, v = 0;
    m_Decal.GetProjectedCoordinates(22.0f, 22.0f, u, v);
    // Leaves of two tiles from x 20 to 24 and y 22 to 24 in view: the window holds x 20..26, y 22..26.
    m_Terrain.UpdateVisibility(BoxFrustum(21, 23, 23, 23.5f));
    m_Decal.ClipToTerrainView();
    EXPECT_EQ(m_Decal.m_DrawStartX, 20u);
    EXPECT_EQ(m_Decal.m_DrawStartY, 22u);
    EXPECT_EQ(m_Decal.m_DrawOffsetX, m_Decal.m_ClipOffsetX + (20u - m_Decal.m_TileStartX));
    EXPECT_EQ(m_Decal.m_DrawCountAcross, 25u - 20u);
    float cutU = 0, cutV = 0;
    m_Decal.GetProjectedCoordinates(22.0f, 22.0f, cutU, cutV);
    EXPECT_NEAR(cutU, u, 1e-5f);
    EXPECT_NEAR(cutV, v, 1e-5f);
    ExpectProjectionOverTheWindow();
    EXPECT_EQ(m_Decal.GetNumVertices(), (m_Decal.m_DrawCountAcross + 1) * (m_Decal.m_DrawCountUp + 1));
    EXPECT_EQ(m_Decal.GetNumIndices(), 6 * m_Decal.m_DrawCountAcross * m_Decal.m_DrawCountUp);
}

TEST_F(V_DecalGeometry, ADecalOutsideTheVisibleWindowHasNothingToDraw)
{
    Place(50.0f, 50.0f, 4.0f, 4.0f);
    m_Terrain.UpdateVisibility(BoxFrustum(0, 0, 10, 10));
    m_Decal.ClipToTerrainView();
    EXPECT_EQ(m_Decal.m_DrawCountAcross, 0u);
    EXPECT_EQ(m_Decal.m_DrawCountUp, 0u);
    EXPECT_EQ(m_Decal.m_DrawStartX, 0u);
    EXPECT_EQ(m_Decal.GetNumVertices(), 0u);
    EXPECT_EQ(m_Decal.GetNumIndices(), 0u);
    m_Terrain.UpdateVisibility(BoxFrustum(500, 500, 600, 600));
    m_Decal.ClipToTerrainView();
    EXPECT_EQ(m_Decal.GetNumVertices(), 0u);
}

// A covered rectangle that lies outside the grid (read from a record, or left from a larger terrain) is cut to the
// grid, so no vertex past the terrain's is ever asked for.
TEST_F(V_DecalGeometry, AStoredRectangleIsCutToTheGrid)
{
    m_Decal.m_TileStartX = 60;
    m_Decal.m_TileStartY = 0xFFFFFFF0u;
    m_Decal.m_TileCountAcross = 0xFFFFFFFFu;
    m_Decal.m_TileCountUp = 100;
    m_Decal.ClipToTerrainView();
    EXPECT_EQ(m_Decal.GetNumVertices(), 0u);
    m_Decal.m_TileStartY = 10;
    m_Decal.ClipToTerrainView();
    EXPECT_EQ(m_Decal.m_DrawStartX, 60u);
    EXPECT_EQ(m_Decal.m_DrawCountAcross, 4u);
    EXPECT_EQ(m_Decal.m_DrawCountUp, 54u);
}

// The bounds span the heights at the lower-left corners of the covered tiles (lifted 0.01), not the far row.
TEST_F(V_DecalGeometry, BoundsSpanTheCoveredHeights)
{
    m_Terrain.SetVertexHeight(11u, 11u, 3.0f);
    m_Terrain.SetVertexHeight(10u, 12u, -1.0f);
    m_Terrain.SetVertexHeight(14u, 14u, 50.0f);
    m_Decal.m_IsAlwaysDrawn = false;
    Place(12.0f, 12.0f, 4.0f, 4.0f);
    ASSERT_EQ(m_Decal.m_TileStartX, 10u);
    ASSERT_EQ(m_Decal.m_TileCountAcross, 4u);
    EXPECT_NEAR(m_Decal.m_Position.z, 1.01f, 1e-5f);
    EXPECT_NEAR(m_Decal.m_HalfHeight, 2.0f, 1e-5f);
    EXPECT_TRUE(TerrainTest::Near(m_Decal.m_BoundingBox.m_Centre, V_Vector(12.0f, 12.0f, 1.01f)));
    EXPECT_TRUE(TerrainTest::Near(m_Decal.m_BoundingBox.m_HalfDims, V_Vector(2.0f, 2.0f, 2.0f)));
}
