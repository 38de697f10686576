#include "ScriptedMessageBoxes.h"
#include "TerrainTestBuilders.h"

#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainGridSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

using TerrainTest::MakeGrid;
using TerrainTest::Near;

namespace
{
const V_Vector kUp(0.0f, 0.0f, 1.0f);
const float ROOT3 = std::sqrt(3.0f), ROOT2 = std::sqrt(2.0f);

// The planes, normals and stored words of every vertex, compared exactly.
void ExpectSameSurface(const V_Terrain& a, const V_Terrain& b)
{
    ASSERT_EQ(a.GetNumVertsAcross() * a.GetNumVertsDeep(), b.GetNumVertsAcross() * b.GetNumVertsDeep());
    for (uint32_t i = 0; i < a.GetNumVertsAcross() * a.GetNumVertsDeep(); ++i)
    {
        const V_TerrainVertex& va = *a.GetVertex(i);
        const V_TerrainVertex& vb = *b.GetVertex(i);
        EXPECT_EQ(va.m_Height, vb.m_Height) << i;
        EXPECT_EQ(va.m_Normal, vb.m_Normal) << i;
        EXPECT_EQ(va.m_LowerLeftPlane, vb.m_LowerLeftPlane) << i;
        EXPECT_EQ(va.m_UpperRightPlane, vb.m_UpperRightPlane) << i;
    }
}
} // namespace

// A 2 × 2-tile terrain at base height 5 whose centre vertex stands 1 higher.
TEST(V_TerrainSurface, RaisedCentreOfTwoByTwoTiles)
{
    V_Terrain terrain;
    ASSERT_TRUE(MakeGrid(terrain, 2, 2, 1.0f, V_Vector(0, 0, 5)));
    terrain.SetVertexHeight(1u, 1u, 1.0f);
    terrain.RebuildSurface();

    V_Vector normal;
    // The six triangles around the centre cancel in x and y.
    terrain.GetVertexNormal(1u, 1u, normal);
    EXPECT_TRUE(Near(normal, kUp));
    terrain.GetVertexNormal(0u, 0u, normal);
    EXPECT_TRUE(Near(normal, kUp));
    EXPECT_FLOAT_EQ(terrain.GetHeightAt(1.0f, 1.0f), 6.0f);
    EXPECT_FLOAT_EQ(terrain.GetHeightAt(0.5f, 0.25f), 5.0f);

    // The far edge continues the last real triangle: its height at the edge, then extrapolated beyond it.
    EXPECT_FLOAT_EQ(terrain.GetHeightAt(2.0f, 0.5f), 5.0f);
    EXPECT_FLOAT_EQ(terrain.GetHeightAt(1.75f, 0.5f), 5.25f);
    EXPECT_FLOAT_EQ(terrain.GetHeightAt(2.25f, 0.5f), 4.75f);
    EXPECT_FLOAT_EQ(terrain.GetHeightAt(0.5f, 2.0f), 5.0f);
    // Before the origin the offset counts as 0.
    EXPECT_FLOAT_EQ(terrain.GetHeightAt(-3.0f, -3.0f), 5.0f);

    const V_TerrainVertex* pEdge = terrain.GetVertex(2);
    const V_TerrainVertex* pLeft = terrain.GetVertex(1);
    EXPECT_TRUE(Near(pEdge->m_LowerLeftPlane.m_Normal, pLeft->m_UpperRightPlane.m_Normal));
    EXPECT_NEAR(pEdge->m_LowerLeftPlane.d, pLeft->m_UpperRightPlane.d, 1e-5f);

    // A point on a tile's diagonal belongs to the upper-right triangle in both queries.
    const V_Vector upperRight(-1.0f / ROOT3, -1.0f / ROOT3, 1.0f / ROOT3);
    terrain.GetNormalAt(0.5f, 0.5f, normal);
    EXPECT_TRUE(Near(normal, upperRight));
    EXPECT_FLOAT_EQ(terrain.GetHeightAndNormalAt(0.5f, 0.5f, normal), 5.0f);
    EXPECT_TRUE(Near(normal, upperRight));
    terrain.GetNormalAt(0.4f, 0.5f, normal);
    EXPECT_TRUE(Near(normal, kUp));
    // In tile (1, 0) the lower-left triangle slopes down away from the centre, the upper-right one along x.
    terrain.GetLowerLeftTriangleNormal(1, 0, normal);
    EXPECT_TRUE(Near(normal, V_Vector(0, -1.0f / ROOT2, 1.0f / ROOT2)));
    terrain.GetUpperRightTriangleNormal(1, 0, normal);
    EXPECT_TRUE(Near(normal, V_Vector(1.0f / ROOT2, 0, 1.0f / ROOT2)));
    EXPECT_NEAR(terrain.GetHeightAt(1.5f, 0.75f), 5.5f, 1e-5f);
}

TEST(V_TerrainSurface, FlatTerrainHasUpNormalsAndPlanesAtItsHeight)
{
    V_Terrain terrain;
    ASSERT_TRUE(MakeGrid(terrain, 5, 3, 2.0f, V_Vector(-4, 7, 3)));
    for (uint32_t i = 0; i < terrain.GetNumVertsAcross() * terrain.GetNumVertsDeep(); ++i)
        terrain.SetVertexHeight(i, 2.0f);
    terrain.RebuildSurface();
    for (uint32_t i = 0; i < terrain.GetNumVertsAcross() * terrain.GetNumVertsDeep(); ++i)
    {
        const V_TerrainVertex& vertex = *terrain.GetVertex(i);
        EXPECT_TRUE(Near(vertex.m_Normal, kUp)) << i;
        EXPECT_TRUE(Near(vertex.m_LowerLeftPlane.m_Normal, kUp)) << i;
        EXPECT_TRUE(Near(vertex.m_UpperRightPlane.m_Normal, kUp)) << i;
        EXPECT_NEAR(vertex.m_LowerLeftPlane.d, -5.0f, 1e-4f) << i;
        EXPECT_NEAR(vertex.m_UpperRightPlane.d, -5.0f, 1e-4f) << i;
    }
    V_Vector normal;
    for (float x : {-10.0f, -4.0f, -3.1f, 0.0f, 5.9f, 6.0f, 9.0f})
        for (float y : {0.0f, 7.0f, 8.5f, 13.0f, 20.0f})
        {
            EXPECT_NEAR(terrain.GetHeightAt(x, y), 5.0f, 1e-5f) << x << ", " << y;
            terrain.GetNormalAt(x, y, normal);
            EXPECT_TRUE(Near(normal, kUp)) << x << ", " << y;
        }
}

// After an edit the list form, given the vertices whose planes and normals the edit made stale, leaves the same
// surface as a full rebuild.
TEST(V_TerrainSurface, ListRebuildMatchesFullRebuild)
{
    V_Terrain listed, full;
    ASSERT_TRUE(MakeGrid(listed, 6, 5, 1.5f, V_Vector(1, 2, 3)));
    ASSERT_TRUE(MakeGrid(full, 6, 5, 1.5f, V_Vector(1, 2, 3)));
    const uint32_t across = listed.GetNumVertsAcross(), deep = listed.GetNumVertsDeep();
    for (uint32_t i = 0; i < across * deep; ++i)
    {
        const float h = std::sin(static_cast<float>(i) * 0.7f) * 3.0f;
        listed.SetVertexHeight(i, h);
        full.SetVertexHeight(i, h);
    }
    listed.RebuildSurface();
    full.RebuildSurface();

    struct Edit
    {
        uint32_t column, row;
        float height;
    };
    V_CopyList<uint32_t> planes, normals;
    for (const Edit& edit : {Edit{2, 2, 4.0f}, Edit{6, 3, -2.0f}, Edit{5, 5, 1.25f}, Edit{0, 0, 7.0f}})
    {
        listed.SetVertexHeight(edit.column, edit.row, edit.height);
        full.SetVertexHeight(edit.column, edit.row, edit.height);
        // The planes of the tiles that have the vertex as a corner, the normals of the vertices around it.
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc)
            {
                const int c = static_cast<int>(edit.column) + dc, r = static_cast<int>(edit.row) + dr;
                if (c < 0 || r < 0 || c >= static_cast<int>(across) || r >= static_cast<int>(deep))
                    continue;
                const uint32_t index = static_cast<uint32_t>(r) * across + static_cast<uint32_t>(c);
                normals.AddTail(index);
                if (dc <= 0 && dr <= 0)
                    planes.AddTail(index);
            }
    }
    listed.RebuildSurface(planes, normals);
    full.RebuildSurface();
    ExpectSameSurface(listed, full);
}

// A brush's block of thousands of vertices is rebuilt by several threads, rows shared out among them: the surface is
// a full rebuild's, also when the lists name vertices twice, out of order, and reach the grid's last row and column.
TEST(V_TerrainSurface, ListRebuildOfABlockSharedAmongThreadsMatchesFullRebuild)
{
    V_Terrain listed, full;
    ASSERT_TRUE(MakeGrid(listed, 120, 100, 0.75f, V_Vector(-3, 2, 1)));
    ASSERT_TRUE(MakeGrid(full, 120, 100, 0.75f, V_Vector(-3, 2, 1)));
    const uint32_t across = listed.GetNumVertsAcross(), deep = listed.GetNumVertsDeep();
    const auto height = [](uint32_t c, uint32_t r)
    { return std::sin(static_cast<float>(c) * 0.31f) * 5.0f + std::cos(static_cast<float>(r * c) * 0.017f); };
    for (uint32_t r = 0; r < deep; ++r)
        for (uint32_t c = 0; c < across; ++c)
        {
            listed.SetVertexHeight(c, r, height(c, r));
            full.SetVertexHeight(c, r, height(c, r));
        }
    listed.RebuildSurface();
    // The block runs to the far corner, so the normals there replace their planes.
    const uint32_t x0 = 31, y0 = 11;
    for (uint32_t r = y0; r < deep; ++r)
        for (uint32_t c = x0; c < across; ++c)
        {
            listed.SetVertexHeight(c, r, height(r, c) * 2.0f);
            full.SetVertexHeight(c, r, height(r, c) * 2.0f);
        }
    std::vector<uint32_t> planes, normals;
    for (uint32_t r = deep; r-- > y0 - 1;)
        for (uint32_t c = x0 - 1; c < across; ++c)
        {
            planes.push_back(r * across + c);
            normals.push_back(r * across + c);
        }
    for (uint32_t c = x0 - 2; c < across; ++c)
        normals.push_back((y0 - 2) * across + c);
    planes.push_back(planes[17]);
    normals.push_back(normals[3]);
    listed.RebuildSurface(planes, normals);
    full.RebuildSurface();
    ExpectSameSurface(listed, full);
}

// Whichever way a block of heights was written (the setter, a whole vertex, a vertex pointer), the list form over
// whole rows, whose planes go four vertices at a time, leaves the surface of a full rebuild.
TEST(V_TerrainSurface, ListRebuildAfterEveryHeightWriterMatchesFullRebuild)
{
    struct Writer
    {
        const char* m_Name;
        void (*m_Write)(V_Terrain& terrain, uint32_t index, float height);
    };
    const Writer writers[] = {
        {"the height setter", [](V_Terrain& t, uint32_t i, float h) { t.SetVertexHeight(i, h); }},
        {"a whole vertex",
         [](V_Terrain& t, uint32_t i, float h)
         {
             V_TerrainVertex vertex = *static_cast<const V_Terrain&>(t).GetVertex(i);
             vertex.m_Height = h;
             t.SetVertex(i, &vertex);
         }},
        {"a vertex pointer", [](V_Terrain& t, uint32_t i, float h) { t.GetVertex(i)->m_Height = h; }},
    };
    for (const Writer& writer : writers)
    {
        SCOPED_TRACE(writer.m_Name);
        V_Terrain listed, full;
        ASSERT_TRUE(MakeGrid(listed, 12, 5, 1.5f, V_Vector(1, 2, 3)));
        ASSERT_TRUE(MakeGrid(full, 12, 5, 1.5f, V_Vector(1, 2, 3)));
        const uint32_t across = listed.GetNumVertsAcross(), deep = listed.GetNumVertsDeep();
        std::vector<uint32_t> planes, normals;
        for (uint32_t row = 1; row <= 3; ++row)
            for (uint32_t column = 1; column <= 10; ++column)
            {
                const float h = std::sin(static_cast<float>(row * across + column) * 0.7f) * 3.0f;
                writer.m_Write(listed, row * across + column, h);
                writer.m_Write(full, row * across + column, h);
            }
        for (uint32_t i = 0; i < across * deep; ++i)
        {
            planes.push_back(i);
            normals.push_back(i);
        }
        listed.RebuildSurface(planes, normals);
        full.RebuildSurface();
        ExpectSameSurface(listed, full);
    }
}

TEST(V_TerrainSurface, ShadowColorMapRunsFromWhiteToTheShadowColour)
{
    V_Terrain terrain;
    ASSERT_TRUE(MakeGrid(terrain, 2, 2));
    ASSERT_TRUE(terrain.BuildShadowColorMap());
    const V_Color* pMap = terrain.GetShadowColorMap();
    EXPECT_EQ(pMap[0].GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(pMap[63].GetPacked(), 0xFF404040u);
    EXPECT_EQ(terrain.GetShadowColor().GetPacked(), 0xFF404040u);

    terrain.SetShadowColor(V_Color(0xFF000080u));
    EXPECT_EQ(pMap[0].GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(pMap[63].GetPacked(), 0xFF000080u);
    for (uint32_t i = 1; i < V_TERRAIN_NUM_SHADOW_COLORS; ++i)
        EXPECT_LE(pMap[i].GetRed(), pMap[i - 1].GetRed()) << i;
}

TEST(V_TerrainSurface, ApplyShadowColorMapModulatesByEachShadowValue)
{
    V_Terrain terrain;
    ASSERT_TRUE(MakeGrid(terrain, 1, 1));
    ASSERT_TRUE(terrain.BuildShadowColorMap());
    terrain.SetDiffuseColor(0u, V_Color(0x80C86432u));
    terrain.SetDiffuseColor(1u, V_Color(0xFF7F3F1Fu));
    terrain.SetDiffuseColor(2u, V_Color(0xFFFFFFFFu));
    terrain.SetShadowValue(2u, 63.0f);
    terrain.ApplyShadowColorMap();

    V_Color color;
    terrain.GetDiffuseColor(0u, color);
    EXPECT_EQ(color.GetPacked(), 0x80C86432u);
    terrain.GetDiffuseColor(1u, color);
    EXPECT_EQ(color.GetPacked(), 0xFF7F3F1Fu);
    terrain.GetDiffuseColor(2u, color);
    EXPECT_EQ(color.GetPacked(), 0xFF404040u);
    // The shadow values stay.
    EXPECT_EQ(terrain.GetShadowValue(2u), 63.0f);
}

namespace
{
// Normal (with its fourth float), plane normals and distances, bit for bit: -0 and 0 differ here.
void ExpectSameBits(const V_TerrainVertex& a, const V_TerrainVertex& b, uint32_t index)
{
    EXPECT_EQ(std::memcmp(&a.m_Normal, &b.m_Normal, sizeof(V_Vector)), 0) << index;
    EXPECT_EQ(std::memcmp(&a.m_LowerLeftPlane.m_Normal, &b.m_LowerLeftPlane.m_Normal, sizeof(V_Vector)), 0) << index;
    EXPECT_EQ(std::memcmp(&a.m_UpperRightPlane.m_Normal, &b.m_UpperRightPlane.m_Normal, sizeof(V_Vector)), 0) << index;
    EXPECT_EQ(std::memcmp(&a.m_LowerLeftPlane.d, &b.m_LowerLeftPlane.d, 4), 0) << index;
    EXPECT_EQ(std::memcmp(&a.m_UpperRightPlane.d, &b.m_UpperRightPlane.d, 4), 0) << index;
}
} // namespace

// The rebuilds work along rows, four vertices at a time; they give the very bits of the one-vertex forms, on grids
// of odd widths, flat stretches (whose normals hold negative zeros), edges, and for lists of scattered runs.
TEST(V_TerrainSurface, RowRebuildsGiveTheBitsOfTheOneVertexForms)
{
    struct Size
    {
        uint32_t across, deep;
    };
    // 140 tiles across make rows longer than the row passes take in one batch; 260 × 130 are enough vertices for a
    // whole rebuild on two threads, in three bands of rows.
    for (const Size size :
         {Size{11, 7}, Size{4, 4}, Size{1, 1}, Size{9, 13}, Size{16, 3}, Size{140, 3}, Size{260, 130}})
    {
        SCOPED_TRACE(testing::Message() << size.across << " x " << size.deep);
        V_Terrain rows, single;
        ASSERT_TRUE(MakeGrid(rows, size.across, size.deep, 1.5f, V_Vector(1, 2, 3)));
        ASSERT_TRUE(MakeGrid(single, size.across, size.deep, 1.5f, V_Vector(1, 2, 3)));
        const uint32_t across = rows.GetNumVertsAcross(), numVerts = across * rows.GetNumVertsDeep();
        // Hills with a flat strip along the second row.
        for (uint32_t i = 0; i < numVerts; ++i)
        {
            const float h = i / across == 1 ? 0.0f : std::sin(static_cast<float>(i) * 0.7f) * 3.0f;
            rows.SetVertexHeight(i, h);
            single.SetVertexHeight(i, h);
        }
        rows.RebuildSurface();
        const V_TerrainGridSurface surface{single.GetVertex(0), single.GetOrigin(), 1.5f, size.across, size.deep};
        for (uint32_t i = 0; i < numVerts; ++i)
            surface.RebuildPlanes(i % across, i / across);
        for (uint32_t i = 0; i < numVerts; ++i)
            surface.RebuildNormal(i % across, i / across);
        for (uint32_t i = 0; i < numVerts; ++i)
            ExpectSameBits(*static_cast<const V_Terrain&>(rows).GetVertex(i),
                           *static_cast<const V_Terrain&>(single).GetVertex(i), i);

        // New heights, then lists with runs broken by gaps, rows and an index past the grid.
        V_CopyList<uint32_t> planes, normals;
        for (uint32_t i = 0; i < numVerts; i += 1 + i % 3)
        {
            rows.SetVertexHeight(i, static_cast<float>(i % 5));
            single.SetVertexHeight(i, static_cast<float>(i % 5));
            planes.AddTail(i);
            normals.AddTail(numVerts - 1 - i);
        }
        for (uint32_t i = 0; i < numVerts; ++i)
            normals.AddTail(i);
        planes.AddTail(numVerts + 4);
        const auto rebuildBoth = [&]
        {
            rows.RebuildSurface(planes, normals);
            V_CopyList<uint32_t>::Node* hNode = nullptr;
            for (const uint32_t* pIndex = planes.GetHead(hNode); pIndex; pIndex = planes.GetNextNode(hNode))
                if (*pIndex < numVerts)
                    surface.RebuildPlanes(*pIndex % across, *pIndex / across);
            for (const uint32_t* pIndex = normals.GetHead(hNode); pIndex; pIndex = normals.GetNextNode(hNode))
                surface.RebuildNormal(*pIndex % across, *pIndex / across);
            for (uint32_t i = 0; i < numVerts; ++i)
                ExpectSameBits(*static_cast<const V_Terrain&>(rows).GetVertex(i),
                               *static_cast<const V_Terrain&>(single).GetVertex(i), i);
        };
        rebuildBoth();

        // Planes listed from the last row back (so not rebuilt row by row with the normals), normals forwards.
        planes.Clear();
        normals.Clear();
        for (uint32_t i = 0; i < numVerts; ++i)
        {
            rows.SetVertexHeight(i, static_cast<float>(i % 7) * 0.5f);
            single.SetVertexHeight(i, static_cast<float>(i % 7) * 0.5f);
            planes.AddTail(numVerts - 1 - i);
            normals.AddTail(i);
        }
        rebuildBoth();
    }
}
