#include "BareGround.h"

#include "TestPng.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace MedTest;

namespace
{
class CameraMesh : public GroundFixture
{
protected:
    // The mesh of a layer, made and built as New makes it.
    void MakeMesh(uint32_t layer)
    {
        Doc().InitCameraMesh(layer);
        Doc().BuildCameraMesh(layer);
    }

    float MeshHeight(uint32_t layer, uint32_t i, uint32_t j)
    {
        return Doc().m_pCameraMeshVertexData[layer][j * Doc().m_CameraMeshVertsAcross[layer] + i].m_Height;
    }
};

// The heights as the smoothing is described, summed window by window: the larger of ground and plane value, a
// 17 x 17 mean at every terrain vertex, then a 3 x 3 mean of those at every second vertex.
std::vector<float> PlainMeshHeights(const std::vector<float>& ground, uint32_t across, uint32_t deep)
{
    const auto mean = [](const std::vector<float>& values, uint32_t w, uint32_t d, int64_t c, int64_t r, int64_t half)
    {
        double sum = 0.0;
        int count = 0;
        for (int64_t y = r - half; y <= r + half; ++y)
            for (int64_t x = c - half; x <= c + half; ++x)
                if (x >= 0 && y >= 0 && x < w && y < d)
                {
                    sum += values[static_cast<size_t>(y * w + x)];
                    ++count;
                }
        return static_cast<float>(sum / count);
    };
    std::vector<float> smoothed(ground.size());
    for (uint32_t r = 0; r < deep; ++r)
        for (uint32_t c = 0; c < across; ++c)
            smoothed[r * across + c] = mean(ground, across, deep, c, r, 8);
    const uint32_t meshAcross = across / 2 + 1, meshDeep = deep / 2 + 1;
    std::vector<float> mesh(static_cast<size_t>(meshAcross) * meshDeep);
    for (uint32_t j = 0; j < meshDeep; ++j)
        for (uint32_t i = 0; i < meshAcross; ++i)
            mesh[j * meshAcross + i] = mean(smoothed, across, deep, 2 * i, 2 * j, 1);
    return mesh;
}
} // namespace

TEST_F(CameraMesh, FullSizeTerrainGivesAMeshOfEverySecondVertexAtTheGroundsHeight)
{
    // A tilted plane: every window mean away from the border is the height at its centre.
    GiveGround(V_TERRAIN_LAYER_TOP, 256.0f, [](float x, float y) { return 0.25f * x - 0.125f * y + 7.0f; });
    MakeMesh(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(Doc().m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOP], nullptr);
    EXPECT_EQ(Doc().m_CameraMeshVertsAcross[V_TERRAIN_LAYER_TOP], 129u);
    EXPECT_EQ(Doc().m_CameraMeshVertsDeep[V_TERRAIN_LAYER_TOP], 129u);
    for (uint32_t j = 5; j < 124; j += 7)
        for (uint32_t i = 5; i < 124; i += 9)
            EXPECT_NEAR(MeshHeight(V_TERRAIN_LAYER_TOP, i, j), 0.25f * 2 * i - 0.125f * 2 * j + 7.0f, 1e-3f)
                << i << ", " << j;
}

TEST_F(CameraMesh, FlatGroundGivesAFlatMeshFacingUp)
{
    GiveGround(V_TERRAIN_LAYER_TOP, 64.0f, [](float, float) { return 3.5f; });
    MakeMesh(V_TERRAIN_LAYER_TOP);
    const uint32_t across = Doc().m_CameraMeshVertsAcross[V_TERRAIN_LAYER_TOP];
    ASSERT_EQ(across, 33u);
    for (uint32_t v = 0; v < across * across; ++v)
    {
        const CameraMeshVertex& vertex = Doc().m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOP][v];
        EXPECT_FLOAT_EQ(vertex.m_Height, 3.5f);
        EXPECT_NEAR(vertex.m_Normal.z, 1.0f, 1e-5f);
    }
}

TEST_F(CameraMesh, BordersAndCameraPlanesAreSmoothedAsAPlainSumHasThem)
{
    // Rough ground and an overlapping pair of camera planes, one of them past the grid: the window sums must agree
    // with a plain sum everywhere, the border cells included.
    const auto ground = [](float x, float y) { return 4.0f * std::sin(x * 0.7f) * std::cos(y * 0.4f) + 0.1f * x; };
    const V_Terrain& grid = GiveGround(V_TERRAIN_LAYER_TOP, 40.0f, ground);
    CameraPlane low;
    low.m_FirstColumn = -3.0f;
    low.m_LastColumn = 12.4f;
    low.m_FirstRow = 2.0f;
    low.m_LastRow = 20.0f;
    low.m_Heights[0] = low.m_Heights[1] = 6.0f;
    CameraPlane ramp;
    ramp.m_FirstColumn = 10.0f;
    ramp.m_LastColumn = 70.0f;
    ramp.m_FirstRow = 15.0f;
    ramp.m_LastRow = 35.0f;
    ramp.m_Heights[0] = 2.0f;
    ramp.m_Heights[1] = 12.0f;
    CameraPlane otherLayer = low;
    otherLayer.m_TerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    otherLayer.m_Heights[0] = otherLayer.m_Heights[1] = 100.0f;
    Doc().m_CameraPlanes.AddTail(low);
    Doc().m_CameraPlanes.AddTail(ramp);
    Doc().m_CameraPlanes.AddTail(otherLayer);
    MakeMesh(V_TERRAIN_LAYER_TOP);

    const uint32_t across = grid.GetNumVertsAcross(), deep = grid.GetNumVertsDeep();
    std::vector<float> raised(static_cast<size_t>(across) * deep);
    for (uint32_t r = 0; r < deep; ++r)
        for (uint32_t c = 0; c < across; ++c)
        {
            float plane = -5000.0f;
            if (c < 12 && r >= 2 && r < 20)
                plane = 6.0f;
            // The ramp runs from its first column (10) to the last one on the grid (40).
            if (c >= 10 && r >= 15 && r < 35)
                plane = 2.0f + 10.0f * static_cast<float>(c - 10) / 30.0f;
            raised[r * across + c] = std::max(plane, grid.GetVertexHeight(r * across + c));
        }
    const std::vector<float> expected = PlainMeshHeights(raised, across, deep);
    ASSERT_EQ(Doc().m_CameraMeshVertsAcross[V_TERRAIN_LAYER_TOP] * Doc().m_CameraMeshVertsDeep[V_TERRAIN_LAYER_TOP],
              expected.size());
    for (size_t v = 0; v < expected.size(); ++v)
        EXPECT_NEAR(Doc().m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOP][v].m_Height, expected[v], 1e-4f) << v;

    // The stored bounds were cut to the grid.
    const CameraPlane* pLow = &Doc().m_CameraPlanes.GetHeadNode()->element;
    const CameraPlane* pRamp = &Doc().m_CameraPlanes.GetHeadNode()->next->element;
    EXPECT_EQ(pLow->m_FirstColumn, 0.0f);
    EXPECT_EQ(pRamp->m_LastColumn, 41.0f);
}

TEST_F(CameraMesh, HeightQueriesFollowTheCellsTrianglesAndStopAtTheEdges)
{
    GiveGround(V_TERRAIN_LAYER_TOP, 32.0f, [](float x, float y) { return 0.01f * x * x + 0.3f * y; },
               V_Vector(100.0f, 50.0f, 0.0f));
    MakeMesh(V_TERRAIN_LAYER_TOP);
    CMedDoc& doc = Doc();
    const uint32_t top = V_TERRAIN_LAYER_TOP;
    // On a vertex, its own height (cells are 2 units across, the mesh starts at the terrain's origin).
    EXPECT_FLOAT_EQ(doc.GetCameraMeshHeight(top, 100.0f + 2 * 5, 50.0f + 2 * 7), MeshHeight(top, 5, 7));
    // On the diagonal from (i + 1, j) to (i, j + 1) both triangles give the diagonal's own height.
    const float h10 = MeshHeight(top, 4, 3), h01 = MeshHeight(top, 3, 4);
    for (float t : {0.25f, 0.5f, 0.75f})
        EXPECT_NEAR(doc.GetCameraMeshHeight(top, 100.0f + 2 * 3 + 2 * (1 - t), 50.0f + 2 * 3 + 2 * t),
                    h10 + t * (h01 - h10), 1e-4f);
    // Beside the diagonal the two triangles are planes through their corners.
    const float h00 = MeshHeight(top, 3, 3), h11 = MeshHeight(top, 4, 4);
    EXPECT_NEAR(doc.GetCameraMeshHeight(top, 100.0f + 6.5f, 50.0f + 6.5f), h00 + 0.25f * (h10 - h00) + 0.25f * (h01 - h00),
                1e-4f);
    EXPECT_NEAR(doc.GetCameraMeshHeight(top, 100.0f + 7.5f, 50.0f + 7.5f), h11 + 0.25f * (h01 - h11) + 0.25f * (h10 - h11),
                1e-4f);

    // Off the mesh a query takes the nearest point of the edge, without an assertion.
    const uint32_t last = doc.m_CameraMeshVertsAcross[top] - 1;
    EXPECT_NEAR(doc.GetCameraMeshHeight(top, 0.0f, 50.0f + 2 * 7), MeshHeight(top, 0, 7), 1e-4f);
    EXPECT_NEAR(doc.GetCameraMeshHeight(top, 100.0f + 2 * 5, 1000.0f), MeshHeight(top, 5, last), 1e-4f);
    EXPECT_NEAR(doc.GetCameraMeshHeight(top, 5000.0f, -5000.0f), MeshHeight(top, last, 0), 1e-4f);
    EXPECT_NEAR(doc.GetCameraMeshHeight(top, 100.0f + 2.0f * last, 50.0f + 2.0f * last), MeshHeight(top, last, last),
                1e-4f);
    // A layer without ground answers 0 after its assertion.
    VorneTest::ExpectAssertion(u"pEditorTerrain");
    EXPECT_EQ(doc.GetCameraMeshHeight(V_TERRAIN_LAYER_BOTTOM, 1.0f, 1.0f), 0.0f);
}

TEST_F(CameraMesh, NormalsLeanAgainstTheSlope)
{
    GiveGround(V_TERRAIN_LAYER_TOP, 64.0f, [](float x, float) { return 0.5f * x; });
    MakeMesh(V_TERRAIN_LAYER_TOP);
    // Height rises 1 per mesh cell of 2 units inside: the normal is (-0.5, 0, 1) made unit.
    const CameraMeshVertex& vertex = Doc().m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOP][16 * 33 + 16];
    const float length = std::sqrt(1.25f);
    EXPECT_NEAR(vertex.m_Normal.x, -0.5f / length, 1e-4f);
    EXPECT_NEAR(vertex.m_Normal.y, 0.0f, 1e-4f);
    EXPECT_NEAR(vertex.m_Normal.z, 1.0f / length, 1e-4f);
    EXPECT_NEAR(vertex.m_PlaneNormals[0].x, -0.5f / length, 1e-4f);
    EXPECT_NEAR(vertex.m_PlaneNormals[1].z, 1.0f / length, 1e-4f);
}

TEST_F(CameraMesh, RecordsCarryTheHeightsAndAMeshThatDoesNotFitIsMadeAgain)
{
    const auto ground = [](float x, float y) { return std::sin(x * 0.3f) * 5.0f + y * 0.2f; };
    GiveGround(V_TERRAIN_LAYER_TOP, 48.0f, ground);
    CMedDoc& doc = Doc();
    MakeMesh(V_TERRAIN_LAYER_TOP);
    const uint32_t count = 25 * 25;
    std::vector<float> built(count);
    for (uint32_t v = 0; v < count; ++v)
        built[v] = doc.m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOP][v].m_Height;

    // Only layers with ground store a mesh.
    doc.FillCameraMeshData(V_TERRAIN_LAYER_TOP);
    doc.FillCameraMeshData(V_TERRAIN_LAYER_BOTTOM);
    Level& level = doc.m_LevelSystem;
    ASSERT_NE(level.m_pCameraMeshData[V_TERRAIN_LAYER_TOP], nullptr);
    EXPECT_EQ(level.m_pCameraMeshData[V_TERRAIN_LAYER_BOTTOM], nullptr);
    EXPECT_EQ(level.m_CameraMeshCountX[V_TERRAIN_LAYER_TOP], 49u);
    EXPECT_EQ(level.m_CameraMeshCountY[V_TERRAIN_LAYER_TOP], 49u);
    EXPECT_EQ(level.m_CameraMeshWidth[V_TERRAIN_LAYER_TOP], 48.0f);
    EXPECT_TRUE(std::equal(built.begin(), built.end(), level.m_pCameraMeshData[V_TERRAIN_LAYER_TOP]));

    // Stored heights come back as they were, whatever the ground says now.
    for (uint32_t v = 0; v < count; ++v)
        level.m_pCameraMeshData[V_TERRAIN_LAYER_TOP][v] = static_cast<float>(v);
    doc.ImportCameraMeshData();
    for (uint32_t v = 0; v < count; ++v)
        EXPECT_EQ(doc.m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOP][v].m_Height, static_cast<float>(v));

    // A mesh stored for another terrain size would be read past its end: the mesh is made from the ground again.
    float* pSmall = V_NewArray<float>(9, V_THIS_FILE, __LINE__);
    std::fill(pSmall, pSmall + 9, 99.0f);
    level.SetCameraMeshData(V_TERRAIN_LAYER_TOP, 4.0f, 4.0f, 5, 5, pSmall);
    doc.ImportCameraMeshData();
    ASSERT_EQ(doc.m_CameraMeshVertsAcross[V_TERRAIN_LAYER_TOP], 25u);
    for (uint32_t v = 0; v < count; ++v)
        EXPECT_EQ(doc.m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOP][v].m_Height, built[v]);
}

TEST_F(CameraMesh, AnOpenedMeshGetsItsPlanesAndNormalsAtItsFirstDrawAsAWholeBuildGivesThem)
{
    const auto ground = [](float x, float y) { return std::sin(x * 0.3f) * 5.0f + std::cos(y * 0.2f) * 3.0f; };
    GiveGround(V_TERRAIN_LAYER_TOP, 48.0f, ground);
    CMedDoc& doc = Doc();
    MakeMesh(V_TERRAIN_LAYER_TOP);
    doc.FillCameraMeshData(V_TERRAIN_LAYER_TOP);
    const uint32_t count = 25 * 25;
    const auto bytes = [&]
    {
        const auto* pFirst = reinterpret_cast<const uint8_t*>(doc.m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOP]);
        return std::vector<uint8_t>(pFirst, pFirst + count * sizeof(CameraMeshVertex));
    };
    // Stored heights that fit, and stored heights of another size that are made again from the ground.
    float* pSmall = V_NewArray<float>(9, V_THIS_FILE, __LINE__);
    std::fill(pSmall, pSmall + 9, 1.0f);
    for (const bool fits : {true, false})
    {
        SCOPED_TRACE(fits);
        if (!fits)
            doc.m_LevelSystem.SetCameraMeshData(V_TERRAIN_LAYER_TOP, 4.0f, 4.0f, 5, 5, pSmall);
        doc.ImportCameraMeshData();
        ASSERT_NE(doc.m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOP], nullptr);
        doc.BuildChangedCameraMesh(V_TERRAIN_LAYER_TOP);
        const std::vector<uint8_t> drawn = bytes();
        doc.BuildCameraMesh(V_TERRAIN_LAYER_TOP);
        EXPECT_TRUE(drawn == bytes());
        EXPECT_NEAR(doc.m_pCameraMeshVertexData[V_TERRAIN_LAYER_TOP][12 * 25 + 12].m_Normal.Magnitude(), 1.0f, 1e-5f);
    }
}

namespace
{
// The mesh drawn over a dark frame by the rasterizer the 3D view starts.
class CameraMeshDrawing : public CameraMesh
{
protected:
    void TearDown() override
    {
        // The document's buffers go before the rasterizer.
        ReleaseGround();
        m_Doc.reset();
        if (m_RasterizerStarted)
            V_Rasterizer::Kill();
        CameraMesh::TearDown();
    }

    void StartRasterizer()
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        ASSERT_TRUE(V_Rasterizer::Init(V_RasterizerTest::Params(), V_RasterizerTest::FakeWindow()));
        m_RasterizerStarted = true;
    }

    bool m_RasterizerStarted = false;
};
} // namespace

TEST_F(CameraMeshDrawing, MeshShowsHalfTransparentOverTheGroundItCovers)
{
    StartRasterizer();
    // A ridge across the middle of the map, so the drawn mesh shows its shape.
    GiveGround(V_TERRAIN_LAYER_TOP, 64.0f,
               [](float x, float) { return 12.0f * std::exp(-(x - 32.0f) * (x - 32.0f) / 60.0f); });
    MakeMesh(V_TERRAIN_LAYER_TOP);
    CMedDoc& doc = Doc();
    doc.UpdateCameraMeshBuffers();
    ASSERT_NE(doc.m_hCameraMeshVertexBuffer, V_INVALID_HANDLE);
    ASSERT_GE(doc.m_NumCameraMeshVertices, 4u);
    // 32 x 32 cells do not fit one batch: the draw must take several.
    ASSERT_LT(doc.m_NumCameraMeshVertices / 4, 32u * 32u);

    V_Rasterizer::SetClearColor(V_Color(0xFF000000u));
    V_Rasterizer::SetViewDirection(V_Vector(32.0f, -30.0f, 60.0f), V_Vector(0.0f, 0.9f, -0.75f),
                                   V_Vector(0.0f, 0.0f, 1.0f));
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    const bool lighting = V_Rasterizer::EnableLighting(false);
    const DWORD cull = V_Rasterizer::SetCullMode(D3DCULL_NONE);
    doc.DrawCameraMesh(V_TERRAIN_LAYER_TOP);
    V_Rasterizer::SetCullMode(cull);
    V_Rasterizer::EnableLighting(lighting);
    V_Rasterizer::EndScene();
    UINT width = 0, height = 0;
    const std::vector<DWORD> frame = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
    VorneTest::SaveFramePng("camera_mesh_ridge", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);

    // Half of the mesh's colour over black in the middle of the view; the sky above the map's far edge is clear.
    const DWORD centre = frame[static_cast<size_t>(height / 2) * width + width / 2];
    EXPECT_NEAR(static_cast<int>((centre >> 16) & 0xFF), 0x20, 2);
    EXPECT_NEAR(static_cast<int>((centre >> 8) & 0xFF), 0x40, 2);
    EXPECT_NEAR(static_cast<int>(centre & 0xFF), 0x80, 2);
    EXPECT_EQ(frame[2 * width + width / 2] & 0xFFFFFFu, 0u);
}
