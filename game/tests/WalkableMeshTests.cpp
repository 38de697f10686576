/*
 * Checks walkable meshes built from small hand-made models. LoadMesh writes positions and faces as
 * a mesh file in memory and reads it into V_MeshData, which Create then turns into cells and
 * blocked segments, placed by a position and a rotation. The tests look at the links between
 * neighbouring cells, world-space geometry, height and ray queries, unwalkable faces and failed
 * creation. The last one draws the overlay and inspects pixels of the frame.
 */
#include "game/WalkableMesh.h"

#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/geometry/V_BaseObject.h"
#include "sampledata/models/MeshFileWriter.h"
#include "v_modelsystem/data/V_MeshData.h"

#include "ScriptedMessageBoxes.h"
#include "TestPng.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace
{
// Allows for rounding in rotated and divided coordinates; links, indices and counts are compared
// exactly.
constexpr float kTolerance = 1e-4f;

// Slots name vertex slots, not positions, which matters when several slots share a position. In
// these tests the properties 1 and 5 make a cell, 2 and 6 a blocked segment.
struct Face
{
    std::array<uint16_t, 3> slots;
    uint32_t properties = 1;
};

// A static mesh of the positions and faces; slotToPosition maps each vertex slot to its position (identity when
// empty); withFaceData false leaves the mesh without face records.
bool LoadMesh(V_MeshData& mesh, const std::vector<V_Vector>& positions, const std::vector<Face>& faces,
              std::vector<uint32_t> slotToPosition = {}, bool withFaceData = true)
{
    if (slotToPosition.empty())
        for (uint32_t p = 0; p < positions.size(); ++p)
            slotToPosition.push_back(p);
    MeshFileWriter writer;
    // Counts slots, not positions: six slots may refer to four positions.
    writer.vertexTotal = static_cast<uint32_t>(slotToPosition.size());
    for (const V_Vector& p : positions)
        writer.pools.positions.insert(writer.pools.positions.end(), {p.x, p.y, p.z, 1.0f});
    writer.vtp[0] = slotToPosition;
    writer.DeriveRuns(0);
    for (const Face& face : faces)
    {
        // The corners go into one flat list, three per face, while the properties get one entry
        // per face, so entry n belongs to corners 3n to 3n + 2.
        writer.faces.insert(writer.faces.end(), face.slots.begin(), face.slots.end());
        writer.faceValues.push_back(face.properties);
    }
    // One primitive covers all the faces. It copies the corner list, so the loop above must have
    // finished first.
    writer.primitives = {{4, static_cast<uint32_t>(faces.size()), writer.faces}};
    writer.hasFaceData = withFaceData;
    const std::vector<uint8_t> bytes = writer.Build();
    V_File file;
    // The file reads from the local byte buffer, which stays alive until the mesh has been filled.
    return file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"walkable.vms") &&
           mesh.ReadFromFile(file);
}

void ExpectNear(const V_Vector& actual, const V_Vector& expected)
{
    EXPECT_NEAR(actual.x, expected.x, kTolerance);
    EXPECT_NEAR(actual.y, expected.y, kTolerance);
    EXPECT_NEAR(actual.z, expected.z, kTolerance);
}

// A ray straight down through (x, y).
V_Ray Down(float x, float y)
{
    // The start at z = 100 lies above all the geometry in these tests, so a downward ray can reach
    // each cell beneath it.
    return V_Ray(V_Vector(x, y, 100.0f), V_Vector(0.0f, 0.0f, -1.0f));
}

// The unit square of two cells: a = (0, 0), b = (1, 0), c = (0, 1), d = (1, 1).
const std::vector<V_Vector> kSquare = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
} // namespace

// Links follow shared position indices, not slot numbers or coordinates. Slots 4 and 5 that map to
// positions 1 and 2 do link, while separate positions with equal coordinates do not.
TEST(WalkableMesh, CellsAcrossASharedEdgeAreEachOthersNeighboursWhicheverWayItRuns)
{
    struct Case
    {
        const char* name;
        std::vector<V_Vector> positions;
        std::vector<Face> faces;
        std::vector<uint32_t> slotToPosition;
        int32_t firstEdge;  // the first cell's edge across which the second lies; -1 for none
        int32_t secondEdge; // and the second's
    };
    // Edge n runs from corner n to the next, and edge 2 closes the triangle. Face {0, 1, 2} has
    // positions 1 and 2 on its edge 1, and face {1, 3, 2} has them on its edge 2, hence the
    // expected pair 1, 2.
    const Case cases[] = {
        {"opposite directions", kSquare, {{{0, 1, 2}}, {{1, 3, 2}}}, {}, 1, 2},
        {"the same direction", kSquare, {{{0, 1, 2}}, {{2, 1, 3}}}, {}, 1, 0},
        {"slots that share a position", kSquare, {{{0, 1, 2}}, {{4, 3, 5}}}, {0, 1, 2, 3, 1, 2}, 1, 2},
        {"equal positions that are not shared", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}},
         {{{0, 1, 2}}, {{4, 3, 5}}}, {}, -1, -1},
        {"an unwalkable face between them breaks nothing", kSquare, {{{0, 1, 2}}, {{0, 2, 3}, 2}, {{1, 3, 2}}}, {},
         1, 2},
    };
    V_BaseObject parent;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        V_MeshData data;
        ASSERT_TRUE(LoadMesh(data, c.positions, c.faces, c.slotToPosition));
        WalkableMesh mesh;
        ASSERT_TRUE(mesh.Create(&data, &parent, V_Vector(), V_Quat()));
        // The last case has three faces but still two cells: the unwalkable one takes no cell
        // index, so the third face becomes cell 1.
        ASSERT_EQ(mesh.GetNumCells(), 2u);
        MeshCell* first = mesh.GetCell(0);
        MeshCell* second = mesh.GetCell(1);
        for (uint32_t edge = 0; edge < MESH_CELL_EDGE_TOTAL; ++edge)
        {
            // Checks the unlinked edges too, which must give null. An expected edge of -1 matches
            // none, so then both cells must have no neighbour at all.
            EXPECT_EQ(first->GetNeighbor(edge), static_cast<int32_t>(edge) == c.firstEdge ? second : nullptr) << edge;
            EXPECT_EQ(second->GetNeighbor(edge), static_cast<int32_t>(edge) == c.secondEdge ? first : nullptr)
                << edge;
        }
        EXPECT_EQ(first->m_Index, 0);
        EXPECT_EQ(second->m_Index, 1);
    }
}

// Opposite cells of the fan have just the centre vertex in common, and one shared vertex makes no
// link.
TEST(WalkableMesh, AFanLinksEachPairAcrossOneEdgeOnly)
{
    // Four cells round the centre vertex 4; neighbours are the cells before and after in the fan.
    const std::vector<V_Vector> positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}, {0, 0, 0}};
    V_MeshData data;
    ASSERT_TRUE(LoadMesh(data, positions, {{{0, 1, 4}}, {{1, 2, 4}}, {{2, 3, 4}}, {{3, 0, 4}}}));
    V_BaseObject parent;
    WalkableMesh mesh;
    ASSERT_TRUE(mesh.Create(&data, &parent, V_Vector(), V_Quat()));
    for (uint32_t i = 0; i < 4; ++i)
    {
        MeshCell* cell = mesh.GetCell(i);
        EXPECT_EQ(cell->GetNeighbor(0), nullptr) << i; // the outer edge
        // Cell i is {i, i + 1, 4}, so its edge 1 is the next cell's edge 2. Cell 3 is {3, 0, 4}
        // and wraps round to cell 0. Adding 3 modulo 4 steps back one without an unsigned value
        // falling below zero.
        EXPECT_EQ(cell->GetNeighbor(1), mesh.GetCell((i + 1) % 4)) << i;
        EXPECT_EQ(cell->GetNeighbor(2), mesh.GetCell((i + 3) % 4)) << i;
    }
}

TEST(WalkableMesh, GeometryOfACellIsInWorldSpace)
{
    V_MeshData data;
    ASSERT_TRUE(LoadMesh(data, {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{{0, 1, 2}, 5}}));
    V_BaseObject parent;
    WalkableMesh mesh;
    V_Quat quarterTurn;
    // The turn takes (x, y) to (-y, x): (2, 0) becomes (0, 2) and, moved by (10, 20), ends at (10,
    // 22).
    quarterTurn.SetAxisAngle(V_Vector(0, 0, 1), 1.5707964f);
    ASSERT_TRUE(mesh.Create(&data, &parent, V_Vector(10, 20, 3), quarterTurn));
    EXPECT_EQ(mesh.GetParentObject(), &parent);
    ASSERT_EQ(mesh.GetNumVertices(), 3u);
    // Turned a quarter about z, then moved.
    ExpectNear(mesh.GetVertex(1), V_Vector(10, 22, 3));
    ExpectNear(mesh.GetVertex(2), V_Vector(8, 20, 3));
    const MeshCell* cell = mesh.GetCell(0);
    EXPECT_EQ(cell->m_FaceProperties, 5u);
    // The mean of the corners (10, 20), (10, 22) and (8, 20).
    ExpectNear(cell->m_Center, V_Vector(10 - 2.0f / 3, 20 + 2.0f / 3, 3));
    ExpectNear(cell->m_EdgeMidpoints[1], V_Vector(9, 21, 3));
    // Edge 0 runs along +y; its normal is the direction turned a quarter to the right: +x.
    ExpectNear(cell->m_Edges[0].m_Start, V_Vector(10, 20, 3));
    // The cell lies where x is below 10, so the normal points out of it.
    ExpectNear(cell->m_Edges[0].m_Normal, V_Vector(1, 0, 0));
    ExpectNear(cell->m_Edges[2].m_End, V_Vector(10, 20, 3));
    // The z of the query point plays no part; the height comes from the cell's plane, flat at 3.
    EXPECT_NEAR(cell->GetHeightAt(V_Vector(9.5f, 20.5f, 0)), 3.0f, kTolerance);
}

TEST(WalkableMesh, SlopedCellGivesThePlaneHeightAndADegenerateOneGivesZero)
{
    // z = x / 2 over the first cell; the second has two equal corners.
    V_MeshData data;
    ASSERT_TRUE(LoadMesh(data, {{0, 0, 0}, {2, 0, 1}, {0, 2, 0}}, {{{0, 1, 2}}, {{0, 1, 1}}}));
    V_BaseObject parent;
    WalkableMesh mesh;
    ASSERT_TRUE(mesh.Create(&data, &parent, V_Vector(), V_Quat()));
    // At x = 1 the slope gives 0.5, whatever z the query point has.
    EXPECT_NEAR(mesh.GetCell(0)->GetHeightAt(V_Vector(1.0f, 0.5f, 50)), 0.5f, kTolerance);
    const MeshCell* degenerate = mesh.GetCell(1);
    // Two equal corners span no area and so give no direction for a normal. The plane stays all
    // zero, and the height falls back to 0, although the edge itself is at 0.5 where x = 1.
    EXPECT_TRUE(degenerate->m_Plane.m_Normal.IsZero());
    EXPECT_EQ(degenerate->m_Plane.d, 0.0f);
    EXPECT_EQ(degenerate->GetHeightAt(V_Vector(1, 0, 0)), 0.0f);
    V_Vector hit(7, 7, 7);
    // This ray passes right through the collapsed triangle's line and still reports no hit.
    EXPECT_FALSE(degenerate->IntersectRay(Down(1, 0), hit));
}

TEST(WalkableMesh, TheClosestCellIsTheHitNearestTheHeightAndTheFirstOnATie)
{
    // Cells over the same square at z = -1, 5 and 1 (in that array order), each with vertices of its own.
    std::vector<V_Vector> positions;
    std::vector<Face> faces;
    // The array order differs from the height order, so picking the first, last, highest or lowest
    // cell every time would fail some case.
    for (float z : {-1.0f, 5.0f, 1.0f})
    {
        const uint16_t base = static_cast<uint16_t>(positions.size());
        positions.insert(positions.end(), {{0, 0, z}, {4, 0, z}, {0, 4, z}});
        faces.push_back({{base, static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2)}});
    }
    V_MeshData data;
    ASSERT_TRUE(LoadMesh(data, positions, faces));
    V_BaseObject parent;
    WalkableMesh mesh;
    ASSERT_TRUE(mesh.Create(&data, &parent, V_Vector(), V_Quat()));
    // The ray crosses all three cells, and the smallest distance between hit z and height wins.
    // For 2 the distances are 3, 3 and 1, so cell 2 is found; for 0 they are 1, 5 and 1, a tie
    // that cell 0 takes.
    const struct
    {
        float height;
        uint32_t cell;
    } cases[] = {{10000.0f, 1}, {-50.0f, 0}, {0.0f, 0} /* -1 and 1 tie: the earlier cell */, {2.0f, 2}};
    for (const auto& c : cases)
    {
        V_Vector hit;
        MeshCell* found = mesh.GetClosestCell(Down(1, 1), hit, c.height);
        ASSERT_EQ(found, mesh.GetCell(c.cell)) << c.height;
        ExpectNear(hit, V_Vector(1, 1, found->m_Center.z));
    }
    // A ray beside every cell finds none and leaves the hit point alone.
    V_Vector hit(7, 7, 7);
    EXPECT_EQ(mesh.GetClosestCell(Down(5, 5), hit, 10000.0f), nullptr);
    ExpectNear(hit, V_Vector(7, 7, 7));
    // A hit a hair outside an edge still counts; a ray running along the plane or away from it does not.
    EXPECT_NE(mesh.GetClosestCell(Down(2.0002f, 2.0002f), hit, 10000.0f), nullptr);
    // This ray lies in the plane z = 5 of cell 1 and so has no single crossing point. The next
    // starts at z = 10 and climbs, leaving every cell behind it.
    EXPECT_EQ(mesh.GetClosestCell(V_Ray(V_Vector(-5, 1, 5), V_Vector(1, 0, 0)), hit, 5.0f), nullptr);
    EXPECT_EQ(mesh.GetClosestCell(V_Ray(V_Vector(1, 1, 10), V_Vector(0, 0, 1)), hit, 5.0f), nullptr);
}

TEST(WalkableMesh, UnwalkableFacesBecomeSegmentsAndNoCells)
{
    // The second face's first two corners coincide, so its segment runs to its third.
    V_MeshData data;
    // Vertex 3 is 0.005 away from vertex 0, which is close enough to count as the same corner
    // without being equal to it.
    ASSERT_TRUE(LoadMesh(data, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {0, 0.005f, 0}},
                         {{{0, 1, 2}, 2}, {{0, 3, 2}, 6}}));
    V_BaseObject parent;
    WalkableMesh mesh;
    ASSERT_TRUE(mesh.Create(&data, &parent, V_Vector(0, 0, 1), V_Quat()));
    EXPECT_EQ(mesh.GetNumCells(), 0u);
    V_Vector hit;
    // The ray passes through the first face, yet blocked faces are not offered as hits.
    EXPECT_EQ(mesh.GetClosestCell(Down(1, 1), hit, 10000.0f), nullptr);
    // Blocked faces are numbered on their own, in face order, and keep their properties. Their
    // segments are in world space, here raised by 1.
    ASSERT_EQ(mesh.GetNumBlockedFaces(), 2u);
    EXPECT_EQ(mesh.GetBlockedFaceProperties(0), 2u);
    EXPECT_EQ(mesh.GetBlockedFaceProperties(1), 6u);
    ExpectNear(mesh.GetBlockedSegment(0).m_Points[0], V_Vector(0, 0, 1));
    ExpectNear(mesh.GetBlockedSegment(0).m_Points[1], V_Vector(3, 0, 1));
    ExpectNear(mesh.GetBlockedSegment(1).m_Points[1], V_Vector(0, 3, 1));
}

TEST(WalkableMesh, MeshDataWithoutFaceRecordsKeepsItsVerticesAndFails)
{
    V_MeshData data;
    ASSERT_TRUE(LoadMesh(data, kSquare, {{{0, 1, 2}}}, {}, false));
    V_BaseObject parent;
    WalkableMesh mesh;
    // The vertices are already placed when Create fails for lack of face records: vertex 3 has
    // moved from z = 0 to 2.
    EXPECT_FALSE(mesh.Create(&data, &parent, V_Vector(0, 0, 2), V_Quat()));
    EXPECT_EQ(mesh.GetNumCells(), 0u);
    ASSERT_EQ(mesh.GetNumVertices(), 4u);
    ExpectNear(mesh.GetVertex(3), V_Vector(1, 1, 2));
    VorneTest::ExpectAssertion(u"pMeshData");
    EXPECT_FALSE(mesh.Create(nullptr, &parent, V_Vector(), V_Quat()));
}

namespace
{
// Adds nothing of its own; it gives the drawing test a suite name on top of the shared device
// fixture.
class WalkableMeshDraw : public V_RasterizerTest::RasterizerFixture
{
};
} // namespace

TEST_F(WalkableMeshDraw, TheOverlayShowsHighlightedCellsFilledAndOthersAsEdges)
{
    ASSERT_TRUE(V_RUT::CreateBuffers());
    V_MeshData data;
    // Two rectangles side by side, each of two cells: cells 0 and 1 span x from -4 to 0, cells 2
    // and 3 from 0 to 4. Highlighting 2 and 3 therefore fills the right one.
    ASSERT_TRUE(LoadMesh(data, {{-4, -3, 0}, {0, -3, 0}, {-4, 3, 0}, {0, 3, 0}, {4, -3, 0}, {4, 3, 0}},
                         {{{0, 1, 2}}, {{2, 1, 3}}, {{1, 4, 3}}, {{3, 4, 5}}}));
    V_BaseObject parent;
    WalkableMesh mesh;
    ASSERT_TRUE(mesh.Create(&data, &parent, V_Vector(), V_Quat()));
    mesh.GetCell(2)->m_Highlighted = 1;
    mesh.GetCell(3)->m_Highlighted = 1;
    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    V_Rasterizer::SetViewMatrix(V_Vector(0, -0.01f, 8), V_Vector(0, 0, 0), V_Vector(0, 1, 0));
    V_Rasterizer::EnableZBuffer(false);
    V_Rasterizer::SetCullMode(D3DCULL_NONE);
    // On a black background, any pixel with colour must come from the overlay; the count below
    // relies on that.
    V_Rasterizer::SetClearColor(V_COLOR_BLACK);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    mesh.Draw();
    V_Rasterizer::EndScene();
    UINT width = 0, height = 0;
    const std::vector<DWORD> frame = V_RasterizerTest::FrameBufferPixels(m_pDevice, width, height);
    // The saved picture is for looking at; the checks use the pixels in memory.
    VorneTest::SaveFramePng("walkable-mesh-overlay", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    // Projects a world point to the screen and returns that pixel, with alpha forced to full so
    // that it compares with the packed colours. The point must fall inside the frame, as the index
    // is not checked.
    auto pixelAt = [&](const V_Vector& point)
    {
        int32_t x = 0, y = 0;
        V_Rasterizer::GetScreenPosition(point + V_Vector(0, 0, 0.25f), x, y);
        return frame[static_cast<size_t>(y) * width + static_cast<size_t>(x)] | 0xFF000000u;
    };
    // The right half is filled red; the left half is dark inside and coloured along its edges.
    EXPECT_EQ(pixelAt(V_Vector(2, 0, 0)), V_COLOR_RED.GetPacked());
    // This point is well inside cell 0, away from its edge lines. The red one above is on the
    // diagonal between cells 2 and 3, where the two fills have to meet.
    EXPECT_EQ(pixelAt(V_Vector(-2.5f, -1, 0)), V_COLOR_BLACK.GetPacked());
    size_t coloured = 0;
    for (DWORD pixel : frame)
        coloured += (pixel & 0x00FFFFFFu) != 0;
    // Thin edge lines alone would cover little of the frame; a tenth of it calls for filled cells.
    EXPECT_GT(coloured, static_cast<size_t>(width) * height / 10);
    // The overlay turns lighting back on for what is drawn after it.
    EXPECT_EQ(DeviceState(D3DRS_LIGHTING), static_cast<DWORD>(TRUE));
}
