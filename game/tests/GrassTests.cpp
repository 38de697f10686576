#include "game/GrassManager.h"
#include "game/Level.h"

#include "TestPng.h"
#include "V_Effects/data/V_UVAnimationData.h"
#include "V_Rasterizer/buffers/V_IndexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainInitParams.h"
#include "V_Terrain/V_TerrainManager.h"
#include "Win32TestFolder.h"
#include "d3d9/D3D9Testing.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/effects/SampleEffects.h"
#include "sampledata/level/SampleLevel.h"
#include "win32/Win32Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
constexpr float kSize = 32.0f;
// The painted square: tiles 8 to 15 across and deep.
constexpr uint32_t kPaintFrom = 8;
constexpr uint32_t kPaintTo = 16;

class GrassTest : public V_RasterizerTest::RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        Win32SetTestTicksFrozen(true);
        Win32SetTestTickOffset(1000);
        ASSERT_TRUE(V_TerrainManager::Init(2, V_TerrainArchives()));
        // The blade animation of the sample data as UV animation 0.
        ArkWriter uvas;
        const std::vector<uint8_t> sway = SampleEffects::GrassSwayUVAFile();
        uvas.AddFile(u"GrassSway.uvad", sway.data(), static_cast<uint32_t>(sway.size()), false);
        const std::u16string path = m_Folder.Path(u"UVAs.Ark");
        ASSERT_TRUE(uvas.Write(path.c_str()));
        m_hUVAs = V_File::OpenArchive(path.c_str(), false, false);
        ASSERT_NE(m_hUVAs, nullptr);
        V_UVAnimationDataManager::Initialize(1, 1, V_File::GetArchive(m_hUVAs));
        MakeGround();
    }

    void TearDown() override
    {
        GrassManager::Shutdown();
        m_Level.Shutdown();
        V_UVAnimationDataManager::Kill();
        V_File::CloseArchive(m_hUVAs);
        V_TerrainManager::Shutdown();
        Win32SetTestTickOffset(0);
        Win32SetTestTicksFrozen(false);
        RasterizerFixture::TearDown();
    }

    // A flat 32 x 32 ground of opaque brown, grass painted on a square in its middle.
    void MakeGround()
    {
        V_TerrainInitParams params;
        params.SetGridResolution(1.0f);
        params.SetWorldSize(kSize, kSize);
        params.m_Origin.Set(0.0f, 0.0f, 0.0f);
        params.SetNumTextureChannels(1);
        params.SetTextureChannelCommon(0, true);
        params.SetTextureChannelTiles(0, 2, 2);
        params.SetNumTextureCoordinateSets(1);
        params.SetNumTextureCoordinates(0, 2);
        params.SetTextureCoordinateSetTiles(0, 2, 2);
        params.SetNumTilesPerSubQuadTree(32, 32);
        params.SetNumTilesPerTerrainComposition(2, 2);
        params.m_MaxTilesAcrossPerLeafNode = params.m_MaxTilesDeepPerLeafNode = 2;
        params.m_NumActiveTextureCoordinateSets = 1;
        params.m_TerrainSetID = 0;
        ASSERT_TRUE(m_Level.CreateTerrain(V_TERRAIN_LAYER_TOP));
        m_pTerrain = m_Level.GetTerrain(V_TERRAIN_LAYER_TOP);
        ASSERT_TRUE(m_pTerrain->Init(params));
        for (uint32_t row = 0; row <= 32; ++row)
            for (uint32_t column = 0; column <= 32; ++column)
            {
                V_TerrainVertex* pVertex = m_pTerrain->GetVertex(row * m_pTerrain->GetNumVertsAcross() + column);
                pVertex->m_DiffuseColor = V_Color(0xFF806040u);
                const bool painted =
                    column >= kPaintFrom && column <= kPaintTo && row >= kPaintFrom && row <= kPaintTo;
                pVertex->m_ApplicationFlags = painted ? GRASS_VERTEX_FLAG : 0;
            }
        m_pTerrain->RebuildSurface();
        m_pTerrain->FillStaticBuffers();
        m_Level.SetGrassUVAnimation(V_TERRAIN_LAYER_TOP, 0);
        m_Level.SetGrassTint(V_TERRAIN_LAYER_TOP, V_Color(0xFF40FF40u));
    }

    // The view of the 3D view: from the south and above, looking at the painted square.
    void LookAtTheSquare()
    {
        V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
        V_Rasterizer::SetViewMatrix(V_Vector(12.0f, -6.0f, 14.0f), V_Vector(12.0f, 14.0f, 0.0f), V_Vector(0, 0, 1));
        V_TerrainManager::UpdateVisibility();
    }

    // The grass drawn, as the view draws it after the terrain; the vertices of the last batch.
    std::vector<GrassVertex> DrawGrass()
    {
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        GrassManager::Draw();
        V_Rasterizer::EndScene();
        std::vector<GrassVertex> vertices(GrassManager::GetNumBladesDrawn() * GrassManager::kVerticesPerBlade);
        V_VertexBuffer* pBuffer = V_VertexBufferManager::GetVertexBuffer(GrassManager::GetVertexBuffer());
        if (pBuffer && !vertices.empty())
        {
            const void* pData = pBuffer->LockAll(D3DLOCK_READONLY);
            std::memcpy(vertices.data(), pData, vertices.size() * sizeof(GrassVertex));
            pBuffer->Unlock();
        }
        return vertices;
    }

    // The terrain, then what draw draws with the view's grass states (blended, alpha tested, both sides).
    std::vector<DWORD> FrameOf(const std::function<void()>& draw)
    {
        V_Rasterizer::SetClearColor(V_Color(0xFF203050u));
        V_Rasterizer::EnableLighting(false);
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        V_TerrainManager::DrawAll();
        const bool blend = V_Rasterizer::EnableAlphaBlend(true);
        const bool test = V_Rasterizer::EnableAlphaTest(true);
        const DWORD cull = V_Rasterizer::SetCullMode(D3DCULL_NONE);
        draw();
        V_Rasterizer::SetCullMode(cull);
        V_Rasterizer::EnableAlphaTest(test);
        V_Rasterizer::EnableAlphaBlend(blend);
        V_Rasterizer::EndScene();
        return V_RasterizerTest::FrameBufferPixels(m_pDevice, m_Width, m_Height);
    }

    Win32TestFolder m_Folder;
    V_ArkHandle m_hUVAs = nullptr;
    UINT m_Width = 0;
    UINT m_Height = 0;
    Level m_Level;
    V_Terrain* m_pTerrain = nullptr;
};

// The blades' places, bends, normals and colours; which way the blade texture turns is the UV animation's own
// choice at each binding.
bool SameVertices(const std::vector<GrassVertex>& a, const std::vector<GrassVertex>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        GrassVertex first = a[i], second = b[i];
        first.u0 = first.v0 = second.u0 = second.v0 = 0.0f;
        if (std::memcmp(&first, &second, sizeof(GrassVertex)) != 0)
            return false;
    }
    return true;
}
} // namespace

TEST_F(GrassTest, DensityGivesTheBladeCountsBudgetAndBatchSize)
{
    const struct
    {
        uint32_t density;
        uint32_t used;
        uint32_t batch;
    } cases[] = {{0, 1, 450}, {1, 1, 450}, {2, 2, 208}, {3, 3, 92}, {4, 4, 52},
                 {5, 5, 33},  {6, 6, 23},  {7, 7, 17},  {8, 8, 13}, {9, 8, 13}};
    for (const auto& c : cases)
    {
        m_Level.SetGrassDensity(V_TERRAIN_LAYER_TOP, c.density);
        GrassManager::Initialize(&m_Level, V_TERRAIN_LAYER_TOP);
        EXPECT_EQ(GrassManager::GetNumBladesAcrossPerLeaf(), 2 * c.used) << c.density;
        EXPECT_EQ(GrassManager::GetNumBladesPerLeafNode(), 4 * c.used * c.used) << c.density;
        EXPECT_EQ(GrassManager::GetNumSlots(), c.used * c.used) << c.density;
        EXPECT_EQ(GrassManager::GetVertexBudget(), std::min(4 * c.used * c.used * 2700, 20000u)) << c.density;
        EXPECT_EQ(GrassManager::GetBatchSize(), c.batch) << c.density;
    }
    // A repeated initialisation made one buffer and one material, not one each time.
    EXPECT_NE(GrassManager::GetVertexBuffer(), V_INVALID_HANDLE);
    EXPECT_NE(GrassManager::GetMaterial(), V_INVALID_HANDLE);
    GrassManager::Shutdown();
    EXPECT_EQ(GrassManager::GetVertexBuffer(), V_INVALID_HANDLE);
    EXPECT_FALSE(GrassManager::IsInitialized());
}

TEST_F(GrassTest, PatternTableBlendsFromTheMarkedCorners)
{
    m_Level.SetGrassDensity(V_TERRAIN_LAYER_TOP, 4);
    GrassManager::Initialize(&m_Level, V_TERRAIN_LAYER_TOP);
    for (uint32_t x = 0; x < 16; ++x)
        for (uint32_t y = 0; y < 16; ++y)
        {
            const bool filled = x < 8 && y < 8;
            EXPECT_FLOAT_EQ(GrassManager::GetPattern(15, x, y), filled ? 1.0f : 0.0f) << x << "," << y;
            EXPECT_EQ(GrassManager::GetPattern(0, x, y), 0.0f);
        }
    // Only corner (column, row): full at its blade, less away from it in either direction.
    EXPECT_FLOAT_EQ(GrassManager::GetPattern(2, 0, 0), 1.0f);
    EXPECT_LT(GrassManager::GetPattern(2, 1, 0), 1.0f);
    EXPECT_LT(GrassManager::GetPattern(2, 7, 7), GrassManager::GetPattern(2, 3, 3));
    EXPECT_LT(GrassManager::GetPattern(2, 3, 3), GrassManager::GetPattern(2, 1, 1));
    // The opposite corner grows from the other end.
    EXPECT_GT(GrassManager::GetPattern(4, 7, 7), GrassManager::GetPattern(4, 0, 0));

    // The composition of a tile from its corners' grass marks.
    EXPECT_EQ(GrassManager::GetComposition(*m_pTerrain, 10, 10), 15u);
    EXPECT_EQ(GrassManager::GetComposition(*m_pTerrain, 2, 2), 0u);
    EXPECT_EQ(GrassManager::GetComposition(*m_pTerrain, kPaintTo, kPaintTo), 2u);         // only (column, row)
    EXPECT_EQ(GrassManager::GetComposition(*m_pTerrain, kPaintFrom - 1, kPaintTo), 1u);   // only (column + 1, row)
    EXPECT_EQ(GrassManager::GetComposition(*m_pTerrain, kPaintFrom - 1, kPaintFrom - 1), 4u);
    EXPECT_EQ(GrassManager::GetComposition(*m_pTerrain, kPaintTo, kPaintFrom - 1), 8u); // only (column, row + 1)
}

TEST_F(GrassTest, BladesStandOnlyOnPaintedLeavesAndComeOutTheSameTwice)
{
    m_Level.SetGrassDensity(V_TERRAIN_LAYER_TOP, 4);
    GrassManager::SetWindVector(V_Vector(3.0f, 1.0f, 0.0f));
    GrassManager::Initialize(&m_Level, V_TERRAIN_LAYER_TOP);
    LookAtTheSquare();
    // The clock stands still from here on: the frames below move no blade after it settled.
    DrawGrass();
    GrassManager::Shutdown();
    GrassManager::Initialize(&m_Level, V_TERRAIN_LAYER_TOP);
    const std::vector<GrassVertex> first = DrawGrass();
    ASSERT_GT(first.size(), 0u);
    EXPECT_EQ(GrassManager::GetNumBatchesDrawn(), 1u);
    // Every blade stands within its leaf's reach of the painted square (the leaf's two tiles and the jitter).
    for (size_t i = 0; i < first.size(); i += GrassManager::kVerticesPerBlade)
    {
        const float x = (first[i].x + first[i + 2].x) * 0.5f;
        const float y = (first[i].y + first[i + 2].y) * 0.5f;
        EXPECT_GE(x, kPaintFrom - 1.6f) << i;
        EXPECT_LE(x, kPaintTo + 2.0f + 1.6f) << i;
        EXPECT_GE(y, kPaintFrom - 1.6f) << i;
        EXPECT_LE(y, kPaintTo + 2.0f + 1.6f) << i;
    }
    // The painted leaves hold clumps, no other.
    uint32_t paintedVisible = 0;
    for (auto* hLeaf = m_pTerrain->GetVisibleLeafNodes().GetHeadNode(); hLeaf; hLeaf = hLeaf->next)
    {
        const V_TerrainSubQuadTreeLeafNode& leaf = *hLeaf->element;
        const bool painted = GrassManager::GetComposition(*m_pTerrain, leaf.GetTileX(), leaf.GetTileY()) != 0;
        paintedVisible += painted ? 1 : 0;
        EXPECT_EQ(GrassManager::GetClump(leaf) != nullptr, painted) << leaf.GetTileX() << "," << leaf.GetTileY();
    }
    EXPECT_EQ(GrassManager::GetNumClumpsInUse(), paintedVisible);

    // From the same eye, a fresh start settles the same blades in the same order.
    GrassManager::Shutdown();
    GrassManager::Initialize(&m_Level, V_TERRAIN_LAYER_TOP);
    EXPECT_TRUE(SameVertices(DrawGrass(), first));
    // Time standing still, the blades stand still; the clumps stay with their leaves.
    EXPECT_TRUE(SameVertices(DrawGrass(), first));
    EXPECT_EQ(GrassManager::GetNumClumpsInUse(), paintedVisible);
    // 40 ms later the wind has moved them.
    Win32SetTestTickOffset(1040);
    EXPECT_FALSE(SameVertices(DrawGrass(), first));

    // Out of sight, the clumps go back to the pool at the end of the frame.
    V_Rasterizer::SetViewMatrix(V_Vector(200.0f, 200.0f, 60.0f), V_Vector(210.0f, 210.0f, 0.0f), V_Vector(0, 0, 1));
    V_TerrainManager::UpdateVisibility();
    EXPECT_TRUE(DrawGrass().empty());
    EXPECT_EQ(GrassManager::GetNumClumpsInUse(), 0u);
}

TEST_F(GrassTest, ABladeSwaysWithTheWindAndNeverOutgrowsItsHeight)
{
    GrassManager::Initialize(&m_Level, V_TERRAIN_LAYER_TOP);
    GrassManager::SetWindVector(V_Vector(0.0f, 0.0f, 0.0f));
    V_Vector tip(0.0f, 0.0f, 0.0f), velocity(0.0f, 0.0f, 0.0f);
    float h = 1.0f;
    for (int i = 0; i < 50; ++i)
        GrassManager::UpdateBlade(3.0f, 4.0f, 0.0f, 0.0f, 0.0f, tip, velocity, h, 40);
    EXPECT_EQ(tip.x, 0.0f);
    EXPECT_EQ(tip.y, 0.0f);

    GrassManager::SetWindVector(V_Vector(400.0f, 0.0f, 0.0f));
    for (int i = 0; i < 50; ++i)
    {
        GrassManager::UpdateBlade(3.0f, 4.0f, 0.0f, 0.0f, 0.0f, tip, velocity, h, 40);
        EXPECT_LE(tip.x * tip.x + tip.y * tip.y + tip.z * tip.z, (h - 0.0002f) * (h - 0.0002f) * 1.0001f);
    }
    EXPECT_GT(tip.x, 0.0f);
    // No time, or time running backwards, moves nothing.
    const V_Vector before = tip;
    GrassManager::UpdateBlade(3.0f, 4.0f, 0.0f, 0.0f, 0.0f, tip, velocity, h, 0);
    GrassManager::UpdateBlade(3.0f, 4.0f, 0.0f, 0.0f, 0.0f, tip, velocity, h, -5);
    EXPECT_EQ(tip.x, before.x);
}

// The frame a person looks at: grass-frame.png when VORNE_TEST_PNG_DIR names a folder.
TEST_F(GrassTest, FrameShowsGrassWherePaintedAndGroundElsewhere)
{
    m_Level.SetGrassDensity(V_TERRAIN_LAYER_TOP, 4);
    m_Level.SetGrassHeight(V_TERRAIN_LAYER_TOP, 1.2f);
    GrassManager::Initialize(&m_Level, V_TERRAIN_LAYER_TOP);
    LookAtTheSquare();
    const auto frameOf = [this](bool withGrass)
    {
        V_Rasterizer::SetClearColor(V_Color(0xFF203050u));
        V_Rasterizer::EnableLighting(false);
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        V_TerrainManager::DrawAll();
        if (withGrass)
        {
            const bool blend = V_Rasterizer::EnableAlphaBlend(true);
            const bool test = V_Rasterizer::EnableAlphaTest(true);
            const DWORD cull = V_Rasterizer::SetCullMode(D3DCULL_NONE);
            GrassManager::Draw();
            V_Rasterizer::SetCullMode(cull);
            V_Rasterizer::EnableAlphaTest(test);
            V_Rasterizer::EnableAlphaBlend(blend);
        }
        V_Rasterizer::EndScene();
        UINT width = 0, height = 0;
        std::vector<DWORD> frame = V_RasterizerTest::FrameBufferPixels(m_pDevice, width, height);
        m_Width = width;
        m_Height = height;
        return frame;
    };
    const std::vector<DWORD> bare = frameOf(false);
    const std::vector<DWORD> grassy = frameOf(true);
    VorneTest::SaveFramePng("grass-frame", m_Width, m_Height, reinterpret_cast<const uint8_t*>(grassy.data()),
                            static_cast<size_t>(m_Width) * 4);
    ASSERT_GT(GrassManager::GetNumBladesDrawn(), 0u);
    const auto changedAround = [&](const V_Vector& point)
    {
        int32_t x = 0, y = 0;
        V_Rasterizer::GetScreenPosition(point, x, y);
        uint32_t changed = 0;
        for (int32_t dy = -6; dy <= 6; ++dy)
            for (int32_t dx = -6; dx <= 6; ++dx)
            {
                const int32_t px = x + dx, py = y + dy;
                if (px < 0 || py < 0 || px >= static_cast<int32_t>(m_Width) || py >= static_cast<int32_t>(m_Height))
                    continue;
                const size_t at = static_cast<size_t>(py) * m_Width + static_cast<size_t>(px);
                changed += (bare[at] & 0xFFFFFF) != (grassy[at] & 0xFFFFFF) ? 1 : 0;
            }
        return changed;
    };
    EXPECT_GT(changedAround(V_Vector(12.0f, 12.0f, 0.0f)), 40u); // the painted square
    EXPECT_EQ(changedAround(V_Vector(26.0f, 4.0f, 0.0f)), 0u);   // bare ground
}

// The buffer holds a blade's four corners once and the index buffer names them for its two triangles: the frame is
// the one of the six corners of those triangles written out one after the other.
TEST_F(GrassTest, IndexedBladesDrawThePixelsOfTheirTrianglesWrittenCornerByCorner)
{
    m_Level.SetGrassDensity(V_TERRAIN_LAYER_TOP, 4);
    m_Level.SetGrassHeight(V_TERRAIN_LAYER_TOP, 1.2f);
    GrassManager::Initialize(&m_Level, V_TERRAIN_LAYER_TOP);
    LookAtTheSquare();
    const std::vector<DWORD> indexed = FrameOf([] { GrassManager::Draw(); });
    ASSERT_EQ(GrassManager::GetNumBatchesDrawn(), 1u);
    const uint32_t blades = GrassManager::GetNumBladesDrawn();
    ASSERT_GT(blades, 100u);

    V_VertexBuffer* pVertices = V_VertexBufferManager::GetVertexBuffer(GrassManager::GetVertexBuffer());
    V_IndexBuffer* pIndices = V_IndexBufferManager::GetIndexBuffer(GrassManager::GetIndexBuffer());
    ASSERT_TRUE(pVertices && pIndices);
    std::vector<GrassVertex> corners(static_cast<size_t>(blades) * GrassManager::kVerticesPerBlade);
    std::vector<uint16_t> indices(static_cast<size_t>(blades) * GrassManager::kIndicesPerBlade);
    std::memcpy(corners.data(), pVertices->LockAll(D3DLOCK_READONLY), corners.size() * sizeof(GrassVertex));
    pVertices->Unlock();
    std::memcpy(indices.data(), pIndices->LockAll(D3DLOCK_READONLY), indices.size() * sizeof(uint16_t));
    pIndices->Unlock();
    std::vector<GrassVertex> listed;
    for (const uint16_t index : indices)
    {
        ASSERT_LT(index, corners.size());
        listed.push_back(corners[index]);
    }
    const std::vector<DWORD> written = FrameOf(
        [&]
        {
            V_Rasterizer::SetMaterial(GrassManager::GetMaterial());
            V_Rasterizer::SetWorldMatrix(V_Matrix());
            std::memcpy(pVertices->Lock(0, static_cast<uint32_t>(listed.size()), D3DLOCK_DISCARD), listed.data(),
                        listed.size() * sizeof(GrassVertex));
            pVertices->Unlock();
            V_Rasterizer::DrawTriangleList(GrassManager::GetVertexBuffer(), 0, 2 * blades);
        });
    ASSERT_EQ(indexed.size(), written.size());
    size_t different = 0;
    for (size_t i = 0; i < indexed.size(); ++i)
        different += indexed[i] != written[i] ? 1 : 0;
    EXPECT_EQ(different, 0u);
}

// At the highest density the painted square takes more than one batch, and more blades than the buffer holds: the
// batches follow one another in it and start it over when full. Every triangle drawn is a blade just written.
TEST_F(GrassTest, BatchesFollowOneAnotherInTheBufferAndEachDrawsItsOwnBlades)
{
    // A small patch beside the square makes a last batch that fits after the one before it.
    for (uint32_t row = 12; row <= 14; ++row)
        for (uint32_t column = 21; column <= 23; ++column)
            m_pTerrain->GetVertex(row * m_pTerrain->GetNumVertsAcross() + column)->m_ApplicationFlags =
                GRASS_VERTEX_FLAG;
    m_Level.SetGrassDensity(V_TERRAIN_LAYER_TOP, 8);
    GrassManager::Initialize(&m_Level, V_TERRAIN_LAYER_TOP);
    LookAtTheSquare();
    std::vector<D3D9DrawRecord> draws;
    D3D9SetDrawRecorder(m_pDevice, [&draws](const D3D9DrawRecord& record) { draws.push_back(record); });
    FrameOf([] { GrassManager::Draw(); });
    D3D9SetDrawRecorder(m_pDevice, nullptr);
    const uint32_t blades = GrassManager::GetNumBladesDrawn();
    ASSERT_EQ(GrassManager::GetNumBatchesDrawn(), 3u);
    ASSERT_GT(blades * GrassManager::kVerticesPerBlade, GrassManager::GetVertexBudget());
    // The terrain's draws come first; the grass's are the last, one a batch.
    ASSERT_GE(draws.size(), GrassManager::GetNumBatchesDrawn());
    uint32_t triangles = 0;
    for (size_t d = draws.size() - GrassManager::GetNumBatchesDrawn(); d < draws.size(); ++d)
    {
        const D3D9DrawRecord& draw = draws[d];
        EXPECT_EQ(draw.type, D3DPT_TRIANGLELIST);
        EXPECT_EQ(draw.corners.size(), draw.primitives * 3u);
        EXPECT_EQ(draw.positions.size(), draw.primitives * 2u * 3u) << "four corners a blade";
        triangles += draw.primitives;
        for (size_t c = 0; c < draw.corners.size(); ++c)
        {
            // A blade's corners (0, 1, 2) and (3, 2, 1) of its own four.
            const uint32_t blade = static_cast<uint32_t>(c / 6), corner = draw.corners[c];
            const uint32_t pattern[6] = {0, 1, 2, 3, 2, 1};
            EXPECT_EQ(corner, blade * 4 + pattern[c % 6]) << d << " " << c;
            // A blade stands within its leaf's reach of the square or the patch; a corner read from a part of the
            // buffer not written would not (its bytes are zeros).
            const float x = draw.positions[corner * 3], y = draw.positions[corner * 3 + 1];
            EXPECT_TRUE(x >= kPaintFrom - 3.0f && x <= 27.0f && y >= kPaintFrom - 3.0f && y <= kPaintTo + 5.0f)
                << d << " " << c << ": " << x << ", " << y;
            if (::testing::Test::HasFailure())
                return;
        }
    }
    EXPECT_EQ(triangles, 2 * blades);
}

TEST(GrassSettings, DensityReadFromALevelFileStaysWithinOneToEight)
{
    for (const uint32_t stored : {0u, 5u, 200u})
    {
        Level level;
        SampleLevel::Fill(level);
        level.SetGrassDensity(V_TERRAIN_LAYER_TOP, stored);
        const std::vector<uint8_t> bytes = SampleLevel::SaveToBytes(level);
        ASSERT_FALSE(bytes.empty());
        Level read;
        V_File file;
        ASSERT_TRUE(file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"level.hvm"));
        ASSERT_TRUE(read.LoadFromFile(file));
        EXPECT_EQ(read.GetGrassDensity(V_TERRAIN_LAYER_TOP), std::clamp(stored, 1u, 8u)) << stored;
    }
}
