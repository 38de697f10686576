/*
 * Draws solid shapes through the rasterizer's utility classes and judges them by what reaches the
 * device. The fixture's call counters show whether a shape was drawn or its buffers refilled, and
 * the buffers are read back to check geometry, colours and texture coordinates. ReadMesh reduces
 * different vertex layouts to one mesh form, so a single test can check closed shapes for winding,
 * normals and gaps. Buffers keep the last fill, so each read must follow the draw it concerns. One
 * test renders a lit scene and samples its pixels instead.
 */
#include "LitTestScene.h"
#include "V_RUTTestBuffers.h"
#include "V_RasterizerTestDevice.h"

#include "ScriptedMessageBoxes.h"
#include "TestPng.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUT2DRect.h"
#include "V_Rasterizer/rut/V_RUTBone.h"
#include "V_Rasterizer/rut/V_RUTBox.h"
#include "V_Rasterizer/rut/V_RUTCapsule.h"
#include "V_Rasterizer/rut/V_RUTCylinder.h"
#include "V_Rasterizer/rut/V_RUTGrid.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Rasterizer/scene/V_LightManager.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <vector>

using V_RasterizerTest::FrameBufferPixels;
using V_RUTTestBuffers::Indices;
using V_RUTTestBuffers::Vertices;

namespace
{
// The solid sphere's layout: position, normal, two colours, one coordinate set.
struct SphereVertex
{
    // The members must match the vertex buffer byte for byte, because the locked memory is read
    // back as an array of this type.
    float x, y, z;
    float nx, ny, nz;
    DWORD diffuse;
    DWORD specular;
    float u, v;
};

struct TexturedScreenVertex
{
    // Positions are already in screen space, with the reciprocal of w beside them, so Direct3D
    // applies no world or view transform to them.
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

struct GridVertex
{
    // Unlike the sphere's vertex this one carries a single colour, so its texture coordinates
    // start four bytes earlier.
    float x, y, z;
    float nx, ny, nz;
    DWORD color;
    float u, v;
};

// A triangle mesh read back from a solid's buffers: positions and vertex normals.
struct Mesh
{
    std::vector<V_Vector> positions;
    std::vector<V_Vector> normals;
    std::vector<uint16_t> indices;
};

// Works for any vertex type with position members x, y, z and normal members nx, ny, nz; colours
// and texture coordinates are dropped. The caller gives the counts and must pass those of the
// latest draw, since they decide how much of the buffers is read.
template <typename Vertex>
Mesh ReadMesh(V_RUT_VERTEX_BUFFER_TYPE vertexType, uint32_t numVertices, V_RUT_INDEX_BUFFER_TYPE indexType,
              uint32_t numIndices)
{
    Mesh mesh;
    for (const Vertex& v : Vertices<Vertex>(vertexType, numVertices))
    {
        mesh.positions.emplace_back(v.x, v.y, v.z);
        mesh.normals.emplace_back(v.nx, v.ny, v.nz);
    }
    mesh.indices = Indices(indexType, numIndices);
    return mesh;
}

using V_RUTLitSolidTest = V_RUTTestBuffers::ShapeFixture;
} // namespace

// Every triangle faces away from the shape's axis (counter-clockwise seen from outside, as the engine's culling
// keeps), carries unit vertex normals on its outer side, and shares each edge with one neighbour running the other
// way, so the surface is closed.
TEST_F(V_RUTLitSolidTest, SolidsAreClosedAndFaceOutwards)
{
    struct Case
    {
        const char* name;
        std::function<void()> draw;
        std::function<Mesh()> read;
        uint32_t triangles;
        // The nearest point of the shape's inside to a surface point, to tell outwards from inwards.
        std::function<V_Vector(const V_Vector&)> core;
    };
    V_BBox box;
    // Unequal sides, an offset centre and a tilted axis make the outward test depend on the box's
    // whole placement, not just on axis-aligned faces round the origin.
    box.m_HalfDims = V_Vector(1.0f, 2.0f, 3.0f);
    box.m_Centre = V_Vector(5.0f, -1.0f, 2.0f);
    box.m_Rotation = V_Quat(0.0f, 0.6f, 0.8f, 0.7f);
    // The counts follow from the arguments. The cylinder has 4 × 7 = 28 triangles, and the capsule
    // 4 × 8 × 8 - 8 × 8 = 192. The sphere's 162 vertices are 320 / 2 + 2, the number for a closed
    // triangle surface that shares every vertex. The inner points stop short of the ends: a
    // cylinder cap at z = 2 is measured from z = 1, because measuring from z = 2 would leave no
    // part along the cap's normal. The capsule's axis ends at 5 / 2 - 1 = 1.5.
    const Case cases[] = {
        {"box", [&] { V_RUTBox::DrawSolid(box, V_COLOR_WHITE, V_INVALID_HANDLE); },
         [] { return ReadMesh<V_RUTLitVertex>(V_RUT_VB_SOLID_BOX, 24, V_RUT_IB_SOLID_BOX, 36); }, 12,
         [&](const V_Vector&) { return box.m_Centre; }},
        {"cylinder", [] { V_RUTCylinder::DrawSolid(1.5f, 4.0f, 7, V_COLOR_WHITE, false, V_INVALID_HANDLE); },
         [] { return ReadMesh<V_RUTLitVertex>(V_RUT_VB_SOLID_CYLINDER, 30, V_RUT_IB_SOLID_CYLINDER, 84); }, 28,
         [](const V_Vector& p) { return V_Vector(0.0f, 0.0f, std::clamp(p.z, -1.0f, 1.0f)); }},
        {"capsule", [] { V_RUTCapsule::DrawSolid(1.0f, 5.0f, 8, V_COLOR_WHITE, V_INVALID_HANDLE); },
         [] { return ReadMesh<V_RUTLitVertex>(V_RUT_VB_SOLID_CAPSULE, 98, V_RUT_IB_SOLID_CAPSULE, 576); }, 192,
         [](const V_Vector& p) { return V_Vector(std::clamp(p.x, -1.5f, 1.5f), 0.0f, 0.0f); }},
        {"sphere", [] { V_RUTSphere::DrawSolid(3, 2.0f, V_COLOR_WHITE, V_INVALID_HANDLE); },
         [] { return ReadMesh<SphereVertex>(V_RUT_VB_SOLID_SPHERE, 162, V_RUT_IB_SOLID_SPHERE, 960); }, 320,
         [](const V_Vector&) { return V_Vector(0.0f, 0.0f, 0.0f); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears the counters so that the draw count below belongs to this shape alone.
        m_pCalls->Reset();
        c.draw();
        EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
        const Mesh mesh = c.read();
        ASSERT_EQ(mesh.indices.size(), c.triangles * 3);
        using Key = std::tuple<long, long, long>;
        // Matches corners by position, rounded to a thousandth, instead of by index. The box has
        // 24 vertices for 8 corners, since each face needs its own normals, so edges compared by
        // index would find no neighbour across faces.
        auto key = [](const V_Vector& p) {
            return Key(std::lround(p.x * 1000.0f), std::lround(p.y * 1000.0f), std::lround(p.z * 1000.0f));
        };
        std::map<std::pair<Key, Key>, int> edges;
        for (size_t t = 0; t < mesh.indices.size(); t += 3)
        {
            const uint16_t i[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
            // Stops the test before a bad index could read past the end of the positions.
            ASSERT_LT(*std::max_element(i, i + 3), mesh.positions.size());
            const V_Vector& a = mesh.positions[i[0]];
            const V_Vector& b = mesh.positions[i[1]];
            const V_Vector& cc = mesh.positions[i[2]];
            // Left unnormalized, since only the sign of the products below matters. A triangle
            // without area gives a zero vector and fails the strict comparison.
            const V_Vector face = V_Cross(b - a, cc - a);
            const V_Vector centroid = (a + b + cc) * (1.0f / 3.0f);
            EXPECT_GT(face.Dot(centroid - c.core(centroid)), 0.0f) << "triangle " << t / 3;
            for (int k = 0; k < 3; ++k)
            {
                const V_Vector& n = mesh.normals[i[k]];
                EXPECT_NEAR(n.Magnitude(), 1.0f, 1e-4f);
                EXPECT_GT(n.Dot(face), 0.0f) << "triangle " << t / 3 << " vertex " << k;
                // Records the edge in the triangle's own direction; the remainder closes the loop
                // from the third corner back to the first.
                ++edges[{key(mesh.positions[i[k]]), key(mesh.positions[i[(k + 1) % 3]])}];
            }
        }
        for (const auto& [edge, count] : edges)
        {
            // A count of 2 means that two triangles run along the edge the same way, as when one
            // of them is wound the wrong way round. A missing reverse means a hole.
            EXPECT_EQ(count, 1) << "each directed edge once";
            const auto reverse = edges.find({edge.second, edge.first});
            EXPECT_TRUE(reverse != edges.end() && reverse->second == 1) << "and its neighbour runs back along it";
        }
    }
}

TEST_F(V_RUTLitSolidTest, ASolidSphereRefillsOnlyWhenAValueChangesOrAfterResetCaches)
{
    V_RUTSphere::DrawSolid(4, 1.0f, V_COLOR_RED, V_COLOR_WHITE, V_INVALID_HANDLE);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 1u);
    EXPECT_EQ(Calls(D3D9CALL_IndexBufferLock), 1u);
    const std::vector<SphereVertex> vertices = Vertices<SphereVertex>(V_RUT_VB_SOLID_SPHERE, 642);
    // The last of the 642 vertices is checked, so the specular colour must have reached the end of
    // the buffer.
    EXPECT_EQ(vertices[641].specular, V_COLOR_WHITE.GetPacked());
    m_pCalls->Reset();

    V_RUTSphere::DrawSolid(4, 1.0f, V_COLOR_RED, V_COLOR_WHITE, V_INVALID_HANDLE);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 0u) << "the same values draw the buffers as they are";
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
    V_RUTSphere::DrawSolid(4, 1.0f, V_COLOR_RED, V_COLOR_BLUE, V_INVALID_HANDLE);
    // From here the counter runs on without a reset, so the expected values 1, 1, 2 and 3 are
    // totals and each step up marks one refill.
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 1u) << "the specular colour alone refills";
    V_RUTSphere::DrawSolid(4, 1.0f, V_COLOR_RED, V_COLOR_BLUE, V_INVALID_HANDLE);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 1u);
    V_RUT::ResetCaches();
    V_RUTSphere::DrawSolid(4, 1.0f, V_COLOR_RED, V_COLOR_BLUE, V_INVALID_HANDLE);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 2u) << "and so does the first call after ResetCaches";
    V_RUTSphere::DrawSolid(4, 1.0f, V_COLOR_RED, V_INVALID_HANDLE);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 3u) << "the form without specular sends black";
    EXPECT_EQ(Vertices<SphereVertex>(V_RUT_VB_SOLID_SPHERE, 1)[0].specular, 0u);

    m_pCalls->Reset();
    // Resolution 5 and radius 0 are turned away without an assertion. Resolution 0 raises four,
    // which have to be announced before the call in the order they appear.
    V_RUTSphere::DrawSolid(5, 1.0f, V_COLOR_RED, V_INVALID_HANDLE);
    V_RUTSphere::DrawSolid(2, 0.0f, V_COLOR_RED, V_INVALID_HANDLE);
    VorneTest::ExpectAssertion(u"numVertices");
    VorneTest::ExpectAssertion(u"numIndices");
    VorneTest::ExpectAssertion(u"pSphereVertices");
    VorneTest::ExpectAssertion(u"pSphereIndices");
    V_RUTSphere::DrawSolid(0, 1.0f, V_COLOR_RED, V_INVALID_HANDLE);
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 0u) << "resolution 5, no radius or resolution 0";
}

TEST_F(V_RUTLitSolidTest, ASolidCapsuleKeepsItsLastFillAndNeedsALengthAboveItsDiameter)
{
    // A length of 2 equals the diameter for radius 1, leaving nothing between the round ends, so
    // no draw is made.
    V_RUTCapsule::DrawSolid(1.0f, 2.0f, 8, V_COLOR_WHITE, V_INVALID_HANDLE);
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 0u);
    V_RUTCapsule::DrawSolid(1.0f, 2.5f, 99, V_COLOR_WHITE, V_INVALID_HANDLE);
    // 32 segments at most: 4 × 32 × 32 - 8 × 32 triangles, every index inside the 1,922 vertices.
    const std::vector<uint16_t> indices = Indices(V_RUT_IB_SOLID_CAPSULE, 11520);
    EXPECT_LT(*std::max_element(indices.begin(), indices.end()), 1922);
    m_pCalls->Reset();
    // The call before asked for 99 segments and this one asks for 32. No refill shows that the
    // remembered values are the clamped ones; comparing the raw arguments would fill the buffer
    // again.
    V_RUTCapsule::DrawSolid(1.0f, 2.5f, 32, V_COLOR_WHITE, V_INVALID_HANDLE);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 0u) << "unchanged after the clamping";
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
    V_RUTCapsule::DrawSolid(1.0f, 2.5f, 32, V_COLOR_RED, V_INVALID_HANDLE);
    EXPECT_EQ(Calls(D3D9CALL_VertexBufferLock), 1u) << "a new colour refills";
}

TEST_F(V_RUTLitSolidTest, ASolidGridIsKeptToItsBufferAndTexturesEachCellWhole)
{
    // Zero columns are raised to 1 and 100 rows are cut to 64. With cells of size 2 that gives
    // half extents of 1 × 2 / 2 = 1 and 64 × 2 / 2 = 64.
    V_RUTGrid::DrawSolid(0, 100, 2.0f, V_COLOR_GREEN, V_INVALID_HANDLE);
    EXPECT_EQ(Calls(D3D9CALL_DrawPrimitive), 1u);
    // 1 × 64 cells of six vertices, centred: x from -1 to 1, y from -64 to 64.
    const std::vector<GridVertex> cells = Vertices<GridVertex>(V_RUT_VB_SOLID_GRID, 6 * 64);
    const GridVertex& first = cells[0];
    EXPECT_EQ(first.x, -1.0f);
    EXPECT_EQ(first.y, -64.0f);
    EXPECT_EQ(first.u, 0.0f);
    // v runs against y: it is 1 at a cell's low edge and 0 at its high edge, as the last vertex
    // shows.
    EXPECT_EQ(first.v, 1.0f);
    EXPECT_EQ(first.nz, 1.0f);
    const GridVertex& last = cells.back();
    EXPECT_EQ(last.x, -1.0f);
    EXPECT_EQ(last.y, 64.0f);
    EXPECT_EQ(last.v, 0.0f);
    EXPECT_EQ(cells[4].x, 1.0f) << "the fifth corner of a cell is its far corner";
    EXPECT_EQ(cells[4].u, 1.0f);
    EXPECT_EQ(last.color, V_COLOR_GREEN.GetPacked());
}

TEST_F(V_RUTLitSolidTest, AScreenRectangleRunsBetweenWholePixels)
{
    V_RUT2DRect::Draw(10.4f, 5.6f, 20.0f, 10.0f, V_COLOR_WHITE, V_INVALID_HANDLE, 0.25f, 0.75f, 0.0f, 1.0f);
    EXPECT_EQ(Calls(D3D9CALL_DrawPrimitive), 1u);
    const std::vector<TexturedScreenVertex> corners = Vertices<TexturedScreenVertex>(V_RUT_VB_SCREEN_RECT, 4);
    // The position is rounded to the nearest pixel and then moved back by half a pixel, because
    // Direct3D 9 puts pixel centres on whole coordinates. So 10.4 becomes 10 and then 9.5, and 5.6
    // becomes 6 and then 5.5. The size is added to the rounded position: 10 + 20 - 0.5 = 29.5.
    EXPECT_EQ(corners[0].x, 9.5f);
    EXPECT_EQ(corners[1].x, 29.5f);
    EXPECT_EQ(corners[2].y, 5.5f) << "the top";
    EXPECT_EQ(corners[0].y, 15.5f) << "the bottom";
    EXPECT_EQ(corners[1].u, 0.75f);
    EXPECT_EQ(corners[0].v, 1.0f);
    // Compared bit for bit, because the value is only a few float steps above 1.0 and a decimal
    // literal would hide the difference.
    EXPECT_EQ(std::bit_cast<uint32_t>(corners[3].rhw), 0x3F800008u);
    EXPECT_EQ(corners[3].z, 0.0001f);
    V_RUT2DRect::Draw(10.0f, 5.0f, 0.0f, 10.0f, V_COLOR_WHITE, V_INVALID_HANDLE, 0, 1, 0, 1);
    V_RUT2DRect::Draw(10.0f, 5.0f, 10.0f, -1.0f, V_COLOR_WHITE, V_INVALID_HANDLE, 0, 1, 0, 1);
    // The count is still the one from the first call, so neither the zero width nor the negative
    // height drew anything.
    EXPECT_EQ(Calls(D3D9CALL_DrawPrimitive), 1u) << "no width or height, nothing drawn";
}

TEST_F(V_RUTLitSolidTest, SolidBonesTakeTheMaterialAndPutTheWorldBack)
{
    // Kept as a copy, since the bone calls change the current world matrix while they draw and
    // have to restore it.
    const V_Matrix kept = V_Rasterizer::GetWorldMatrix();
    V_Matrix first;
    first.SetTranslation(1.0f, 0.0f, 0.0f);
    V_Matrix second;
    second.SetTranslation(1.0f, 0.0f, 3.0f);
    V_RUTBone::DrawSolidBetween(first, second, V_COLOR_WHITE, 1.0f, V_INVALID_HANDLE);
    EXPECT_EQ(V_Rasterizer::GetWorldMatrix(), kept);
    EXPECT_EQ(Vertices<V_RUTLitVertex>(V_RUT_VB_BONE, 1)[0].y, -0.5f) << "the last fill is the lower pyramid";
    EXPECT_EQ(Calls(D3D9CALL_SetMaterial), 1u) << "the default material for a handle without one";
    V_RUTBone::DrawSolidAtJoint(first, V_COLOR_WHITE, 1.0f, V_INVALID_HANDLE);
    EXPECT_EQ(V_Rasterizer::GetWorldMatrix(), kept);
    // The counter has run since the start of the test, so the four draws belong to the two bone
    // calls together.
    EXPECT_EQ(Calls(D3D9CALL_DrawPrimitive), 4u);

    // The lower fan, the last fill, faces outwards like the other solids; the upper one is built the same way.
    V_RUTBone::DrawSolid(2.0f, 1.0f, V_COLOR_WHITE);
    const std::vector<V_RUTLitVertex> fan = Vertices<V_RUTLitVertex>(V_RUT_VB_BONE, 6);
    const V_Vector apex(fan[0].x, fan[0].y, fan[0].z);
    // In a triangle fan each triangle joins the first vertex to two neighbouring ones, so six
    // vertices give four faces.
    for (size_t i = 1; i + 1 < fan.size(); ++i)
    {
        const V_Vector b(fan[i].x, fan[i].y, fan[i].z);
        const V_Vector c(fan[i + 1].x, fan[i + 1].y, fan[i + 1].z);
        const V_Vector centroid = (apex + b + c) * (1.0f / 3.0f);
        // The origin serves as the inside point, so the centroid itself is the outward direction
        // to compare with.
        EXPECT_GT(V_Cross(b - apex, c - apex).Dot(centroid), 0.0f) << "lower face " << i;
    }
}

// The solids lit by a sun from the upper left, seen from above and in front, for a person to look at.
TEST_F(V_RUTLitSolidTest, LitSolidsDrawnTogether)
{
    const V_LightHandle hSun =
        V_RasterizerTest::BeginLitTestScene(V_Vector(0.0f, -14.0f, 9.0f), V_Vector(0.0f, 0.0f, 0.0f));

    V_Matrix world;
    V_Rasterizer::SetWorldMatrix(world);
    V_RUTGrid::DrawSolid(12, 8, 1.0f, V_Color(0xFF808080u), V_INVALID_HANDLE);
    V_BBox box;
    box.m_HalfDims = V_Vector(1.0f, 1.0f, 1.0f);
    // A centre height of 1 with a half height of 1 stands the box on the grid, and its top lies at
    // z = 2, where it is sampled later. The sphere is likewise lifted by its radius.
    box.m_Centre = V_Vector(-4.0f, 0.0f, 1.0f);
    box.m_Rotation = V_Quat(0.0f, 0.0f, 1.0f, 0.5f);
    V_RUTBox::DrawSolid(box, V_Color(0xFFE04040u), V_INVALID_HANDLE);
    // The same matrix is reused with a new translation for each solid, and it must be set again
    // before each draw because the shapes are built round their own origin.
    world.SetTranslation(0.0f, 0.0f, 1.2f);
    V_Rasterizer::SetWorldMatrix(world);
    V_RUTSphere::DrawSolid(4, 1.2f, V_Color(0xFF40E040u), V_INVALID_HANDLE);
    world.SetTranslation(4.0f, 0.0f, 0.0f);
    V_Rasterizer::SetWorldMatrix(world);
    V_RUTCylinder::DrawSolid(1.0f, 2.5f, 24, V_Color(0xFF4040E0u), true, V_INVALID_HANDLE);
    world.SetTranslation(0.0f, -3.0f, 0.8f);
    V_Rasterizer::SetWorldMatrix(world);
    V_RUTCapsule::DrawSolid(0.8f, 5.0f, 16, V_Color(0xFFE0E040u), V_INVALID_HANDLE);
    world.SetTranslation(4.0f, -3.0f, 0.0f);
    V_Rasterizer::SetWorldMatrix(world);
    V_RUTBone::DrawSolid(2.0f, 1.2f, V_Color(0xFFE080E0u));
    V_Rasterizer::EndScene();

    UINT width = 0;
    UINT height = 0;
    // The pixels are read only after the scene has ended, when all the draws above belong to a
    // finished frame.
    const std::vector<DWORD> frame = FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("rut-lit-solids", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);

    // Each solid shows its own hue where it faces the sun (lit, so brighter or darker than its colour), and the grid
    // shows grey between them.
    enum Hue
    {
        kRed,
        kGreen,
        kBlue,
        kYellow,
        kGrey
    };
    // The points are only projected to the screen, so one inside a solid, such as the sphere's
    // centre, samples the surface in front of it.
    const struct
    {
        const char* name;
        V_Vector at;
        Hue hue;
    } solids[] = {
        {"box top", V_Vector(-4.0f, 0.0f, 2.0f), kRed},     {"sphere", V_Vector(0.0f, 0.0f, 1.2f), kGreen},
        {"cylinder", V_Vector(4.0f, 0.0f, 0.0f), kBlue},    {"capsule", V_Vector(0.0f, -3.0f, 0.8f), kYellow},
        {"grid", V_Vector(-2.0f, 3.0f, 0.0f), kGrey},
    };
    for (const auto& solid : solids)
    {
        int32_t x = 0;
        int32_t y = 0;
        V_Rasterizer::GetScreenPosition(solid.at, x, y);
        // Guards the array access below: a point projected off the screen would index outside the
        // frame.
        ASSERT_TRUE(x >= 0 && y >= 0 && x < static_cast<int32_t>(width) && y < static_cast<int32_t>(height))
            << solid.name;
        const DWORD pixel = frame[static_cast<size_t>(y) * width + static_cast<size_t>(x)];
        const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
        // True when a is more than one and a half times c, in whole numbers. A ratio survives
        // shading: red E0 against green 40 is 224 to 64, and at half brightness 112 to 32 still
        // passes. A black pixel fails, since 0 is not greater than 0.
        const auto over = [](int a, int c) { return 2 * a > 3 * c; };
        bool hue = false;
        switch (solid.hue)
        {
        case kRed:
            hue = over(r, g) && over(r, b);
            break;
        case kGreen:
            hue = over(g, r) && over(g, b);
            break;
        case kBlue:
            hue = over(b, r) && over(b, g);
            break;
        case kYellow:
            hue = over(r, b) && over(g, b);
            break;
        case kGrey:
            // Grey means that the channels lie close together. The lower limit on red keeps a
            // black pixel, whose channels are equal too, from passing.
            hue = std::max({r, g, b}) - std::min({r, g, b}) < 24 && r > 0x30;
            break;
        }
        EXPECT_TRUE(hue) << solid.name << " at (" << x << ", " << y << ") is " << std::hex << pixel;
    }
    V_Rasterizer::BeginScene();
    V_LightManager::DestroyLight(hSun);
}

TEST_F(V_RUTLitSolidTest, RecordFormsPlaceTheWorldTransformAndLeaveIt)
{
    V_CapsuleShape capsule;
    capsule.m_Position = V_Vector(1.0f, 2.0f, 3.0f);
    capsule.m_Orientation = V_Quat(0.0f, 0.0f, 1.0f, 1.5707964f);
    // Only the length is set and the radius keeps its default. The draw expected below requires
    // that its double is less than this length of 3.
    capsule.m_Length = 3.0f;
    V_RUTCapsule::DrawSolid(capsule, 8, V_COLOR_WHITE, V_INVALID_HANDLE);
    const V_Matrix& world = V_Rasterizer::GetWorldMatrix();
    // Elements 12 to 14 hold the translation, which fits the row-vector product used for the pole
    // below.
    EXPECT_EQ(world.m[12], 1.0f);
    EXPECT_EQ(world.m[14], 3.0f);
    // The capsule's x axis turned a quarter round z: along world y.
    const V_Vector pole = V_Vector(1.5f, 0.0f, 0.0f) * world;
    EXPECT_NEAR(pole.x, 1.0f, 1e-4f);
    // The pole lies half the length, 1.5, from the centre at y = 2, so it lands at 3.5 or 0.5. The
    // absolute value accepts either sense of rotation.
    EXPECT_NEAR(std::fabs(pole.y - 2.0f), 1.5f, 1e-4f);
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
    capsule.m_Position = V_Vector(-1.0f, 0.0f, 0.0f);
    V_RUTCapsule::DrawWire(capsule, 8, V_COLOR_WHITE);
    // The wire form sets the world transform too and leaves it in place, unlike the bone calls,
    // which restore it.
    EXPECT_EQ(V_Rasterizer::GetWorldMatrix().m[12], -1.0f);
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 2u);

    V_Cylinder cylinder(0.5f, 2.0f);
    cylinder.m_Position = V_Vector(3.0f, 4.0f, 5.0f);
    V_RUTCylinder::DrawSolid(cylinder, 8, V_COLOR_WHITE, V_INVALID_HANDLE);
    EXPECT_EQ(V_Rasterizer::GetWorldMatrix().m[13], 4.0f);
    // The vertex is in the cylinder's own space: a length of 2 measured from a base at 0 puts the
    // top at z = 2, while a cylinder centred on its position would reach only 1.
    EXPECT_EQ(Vertices<V_RUTLitVertex>(V_RUT_VB_SOLID_CYLINDER, 1)[0].z, 2.0f) << "the base at the position";
}
