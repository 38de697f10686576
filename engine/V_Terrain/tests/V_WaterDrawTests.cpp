#include "LitDrawScript.h"
#include "ScriptedMessageBoxes.h"
#include "TerrainDeviceFixture.h"
#include "TestFrame.h"
#include "TestPng.h"
#include "WaterTestBuilders.h"

#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Rasterizer/scene/V_Light.h"
#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Terrain/V_TerrainInitParams.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"
#include "d3d9/D3D9Testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace
{
using LitDrawTest::TheScript;

// Terrains and waters on one headless device, with the texture manager the terrain fixture starts.
class V_WaterDraw : public TerrainTest::TerrainDeviceFixture
{
protected:
    void SetUp() override
    {
        TerrainDeviceFixture::SetUp();
        ASSERT_TRUE(V_WaterManager::Init(4, V_WaterArchives(), nullptr, nullptr));
        m_pCalls = D3D9GetCallCounter(V_Rasterizer::GetDirect3DDevice());
    }
    void TearDown() override
    {
        for (HVTEXTURE hTexture : m_Textures)
            V_TextureManager::ReleaseTexture(hTexture);
        V_WaterManager::Shutdown();
        TerrainDeviceFixture::TearDown();
    }

    // A water of across × deep tiles in leaves of leafSize tiles, at (10, 20) and level 5; channel 0 is common, the
    // others have cells of cellSize tiles.
    V_Water* MakeWater(uint32_t across, uint32_t deep, uint32_t leafSize, std::initializer_list<uint32_t> channels,
                       uint32_t cellSize)
    {
        V_WaterInitParams params;
        WaterTest::FillParams(params, across, deep, channels);
        params.SetLeafNodeSize(leafSize, leafSize);
        params.SetSubQuadTreeSize(leafSize * 2, leafSize * 2);
        for (uint32_t i = 0; i < channels.size(); ++i)
            params.SetTextureChannelTilesPerTexture(i, cellSize, cellSize);
        return V_WaterManager::GetWaterObject(V_WaterManager::CreateWater(params));
    }

    // The leaf nodes at these first tiles, in this order, as the visible list.
    static void ShowLeavesAt(V_Water& water, std::initializer_list<std::pair<uint32_t, uint32_t>> tiles)
    {
        water.m_VisibleLeafNodes.RemoveAll();
        for (const auto& [x, y] : tiles)
        {
            V_WaterSubQuadTree* pTree = water.GetSubQuadTree(x / water.m_NumTilesAcrossPerSubQuadTree,
                                                             y / water.m_NumTilesDeepPerSubQuadTree);
            const uint32_t relativeX = x % water.m_NumTilesAcrossPerSubQuadTree;
            const uint32_t relativeY = y % water.m_NumTilesDeepPerSubQuadTree;
            water.m_VisibleLeafNodes.AddTail(pTree->GetLeafNode(pTree->GetLeafNodeIndex(relativeX, relativeY)));
        }
    }

    std::vector<uint16_t> FirstIndices(const V_Water& water, size_t count)
    {
        std::vector<uint16_t> indices = Indices(water.m_hIndexBuffer);
        indices.resize(std::min(count, indices.size()));
        return indices;
    }

    UINT DrawAndCount(V_Water& water)
    {
        m_pCalls->Reset();
        EXPECT_TRUE(V_Rasterizer::BeginScene());
        water.Draw();
        V_Rasterizer::EndScene();
        return m_pCalls->Calls(D3D9CALL_DrawIndexedPrimitive);
    }

    // A texture of side × side texels from a function of the texel.
    template <typename Colour> HVTEXTURE MakeTexture(uint32_t side, Colour colour)
    {
        const HVTEXTURE hTexture = V_TextureManager::CreateTexture(side, side, D3DFMT_A8R8G8B8, false, 1);
        V_Texture* pTexture = V_TextureManager::GetTexture(hTexture);
        V_LockedTexture locked;
        if (!pTexture || !pTexture->Lock(locked, false, 0))
            return V_INVALID_HANDLE;
        for (uint32_t y = 0; y < side; ++y)
            for (uint32_t x = 0; x < side; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.m_pPixels) + y * locked.m_Pitch)[x] =
                    colour(x, y);
        pTexture->Unlock();
        m_Textures.push_back(hTexture);
        return hTexture;
    }

    D3D9CallCounter* m_pCalls = nullptr;
    std::vector<HVTEXTURE> m_Textures;
};

struct TriangleCase
{
    const char* name;
    std::vector<std::pair<uint32_t, uint32_t>> notWater;
    std::vector<uint16_t> indices;
};
} // namespace

// Leaves of 2 tiles: two triangles a water tile, split along the P10-P01 diagonal with the corners of each in one
// turning order, tiles column by column; a tile that is not water has none, and nothing else is submitted.
TEST_F(V_WaterDraw, TriangleIndicesOfOneLeaf)
{
    const TriangleCase cases[] = {
        {"every tile", {}, {0, 1, 3, 1, 4, 3, 3, 4, 6, 4, 7, 6, 1, 2, 4, 2, 5, 4, 4, 5, 7, 5, 8, 7}},
        {"tile (0, 1) not water", {{0, 1}}, {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4, 4, 5, 7, 5, 8, 7}},
        {"tile (1, 0) not water", {{1, 0}}, {0, 1, 3, 1, 4, 3, 3, 4, 6, 4, 7, 6, 4, 5, 7, 5, 8, 7}},
    };
    for (const TriangleCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        V_Water* pWater = MakeWater(4, 4, 2, {2}, 2);
        ASSERT_NE(pWater, nullptr);
        for (const auto& [x, y] : c.notWater)
            pWater->SetVertexFlags(x, y, V_WATER_VERTEX_NOT_WATER);
        ShowLeavesAt(*pWater, {{0, 0}});
        EXPECT_EQ(DrawAndCount(*pWater), 1u);
        EXPECT_EQ(m_pCalls->Triangles(), c.indices.size() / 3);
        EXPECT_EQ(FirstIndices(*pWater, c.indices.size()), c.indices);
        V_WaterManager::DestroyWater(pWater);
    }
}

// Each buffer vertex of a leaf is its grid vertex: the position local to the water, the height, normal and colours,
// and every channel's base coordinates from the record at the leaf's offset in the channel's cell. Records past the
// channel's table are zeros, a three-coordinate channel has no set, and a leaf reaching past the grid's edge
// repeats the grid's last row and column.
TEST_F(V_WaterDraw, LeafVerticesCarryTheirGridVerticesAndChannelCoordinates)
{
    struct LeafCase
    {
        const char* name;
        uint32_t leafX, leafY;
    };
    const LeafCase cases[] = {
        {"inside the channels' tables", 0, 0},
        {"records running out", 4, 8},
        {"past the grid's edge", 8, 8},
    };
    const uint32_t coordinates[] = {2, 1, 3, 4};
    for (const LeafCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Leaves and cells of 8 tiles: 81 records a channel.
        const uint32_t cellSize = 8;
        V_Water* pWater = MakeWater(10, 10, 8, {2, 1, 3, 4}, cellSize);
        ASSERT_NE(pWater, nullptr);
        const uint32_t across = pWater->m_NumVertsAcross, deep = pWater->m_NumVertsDeep;
        for (uint32_t i = 0; i < across * deep; ++i)
        {
            V_WaterVertex& vertex = *pWater->GetVertex(i);
            const float f = static_cast<float>(i);
            vertex.m_Height = 0.125f * f;
            vertex.m_Normal = V_Vector(f, -f, 2.0f * f);
            vertex.m_DiffuseColor = V_Color(0xFF000000u | i);
            vertex.m_SpecularColor = V_Color(0x00AB0000u | i);
        }
        const auto recordValue = [](uint32_t channel, uint32_t record, uint32_t j)
        { return static_cast<float>(1000 * channel + 10 * record + j); };
        for (uint32_t channel = 0; channel < 4; ++channel)
        {
            const V_WaterTextureChannel& textureChannel = pWater->m_pTextureChannels[channel];
            const uint32_t records =
                textureChannel.GetNumVertsAcrossPerTexture() * textureChannel.GetNumVertsDeepPerTexture();
            for (uint32_t record = 0; record < records; ++record)
                for (uint32_t j = 0; j < coordinates[channel]; ++j)
                    textureChannel.m_ppBaseUVSet[record][j] = recordValue(channel, record, j);
        }
        ShowLeavesAt(*pWater, {{c.leafX, c.leafY}});
        ASSERT_EQ(DrawAndCount(*pWater), 1u);
        V_PointerList<V_WaterSubQuadTreeLeafNode>::Node* hLeaf = nullptr;
        const V_WaterSubQuadTreeLeafNode* pLeaf = pWater->m_VisibleLeafNodes.GetHead(hLeaf);
        ASSERT_EQ(pLeaf->GetTileX(), c.leafX);
        ASSERT_EQ(pLeaf->GetTileY(), c.leafY);

        const std::vector<uint8_t> vertices = Contents(pWater->m_hVertexBuffer);
        const V_VertexHelper& layout = *pWater->m_pVertexHelper;
        const uint32_t side = pWater->m_NumVertsAcrossPerLeafNode;
        ASSERT_GE(vertices.size(), size_t(side) * side * layout.m_Stride);
        const auto readFloat = [&](uint32_t k, uint32_t offset)
        {
            float value = 0.0f;
            std::memcpy(&value, vertices.data() + size_t(k) * layout.m_Stride + offset, sizeof(value));
            return value;
        };
        const auto matches = [&](uint32_t r, uint32_t col)
        {
            const uint32_t k = r * side + col;
            const uint32_t index = std::min(c.leafY + r, deep - 1) * across + std::min(c.leafX + col, across - 1);
            const float f = static_cast<float>(index);
            std::vector<float> expected = {static_cast<float>(c.leafX + col), static_cast<float>(c.leafY + r),
                                           0.125f * f, f, -f, 2.0f * f};
            std::vector<float> actual = {readFloat(k, 0),
                                         readFloat(k, 4),
                                         readFloat(k, 8),
                                         readFloat(k, layout.m_NormalOffsets[0]),
                                         readFloat(k, layout.m_NormalOffsets[1]),
                                         readFloat(k, layout.m_NormalOffsets[2])};
            const uint32_t cellVerts = cellSize + 1;
            const uint32_t record = (c.leafY % cellSize + r) * cellVerts + c.leafX % cellSize + col;
            for (uint32_t channel : {0u, 1u, 3u})
                for (uint32_t j = 0; j < coordinates[channel]; ++j)
                {
                    expected.push_back(record < cellVerts * cellVerts ? recordValue(channel, record, j) : 0.0f);
                    actual.push_back(readFloat(k, layout.m_TextureSetOffsets[channel] + 4 * j));
                }
            const uint8_t* pVertex = vertices.data() + size_t(k) * layout.m_Stride;
            return expected == actual && V_ReadU32(pVertex + layout.m_DiffuseOffset) == (0xFF000000u | index) &&
                   V_ReadU32(pVertex + layout.m_SpecularOffset) == (0x00AB0000u | index);
        };
        bool allMatch = true;
        for (uint32_t r = 0; r < side && allMatch; ++r)
            for (uint32_t col = 0; col < side && allMatch; ++col)
                if (!matches(r, col))
                {
                    ADD_FAILURE() << "buffer vertex at row " << r << ", column " << col;
                    allMatch = false;
                }
        V_WaterManager::DestroyWater(pWater);
    }
}

// The leaves of one call follow each other in its list; a leaf with no water adds nothing.
TEST_F(V_WaterDraw, LeavesOfOneCallFollowEachOtherAndEmptyLeavesAddNothing)
{
    V_Water* pWater = MakeWater(4, 4, 2, {2}, 2);
    ASSERT_NE(pWater, nullptr);
    ShowLeavesAt(*pWater, {{0, 0}, {2, 0}});
    EXPECT_EQ(DrawAndCount(*pWater), 1u);
    EXPECT_EQ(m_pCalls->Triangles(), 16u);
    const std::vector<uint16_t> both = FirstIndices(*pWater, 30);
    EXPECT_EQ(std::vector<uint16_t>(both.begin() + 24, both.end()), (std::vector<uint16_t>{9, 10, 12, 10, 13, 12}));

    for (uint32_t x = 0; x < 2; ++x)
        for (uint32_t y = 0; y < 2; ++y)
            pWater->SetVertexFlags(x, y, V_WATER_VERTEX_NOT_WATER);
    EXPECT_EQ(DrawAndCount(*pWater), 1u);
    EXPECT_EQ(m_pCalls->Triangles(), 8u);
    EXPECT_EQ(FirstIndices(*pWater, 6), (std::vector<uint16_t>{9, 10, 12, 10, 13, 12}));

    // Nothing visible, nothing drawn.
    pWater->m_VisibleLeafNodes.RemoveAll();
    EXPECT_EQ(DrawAndCount(*pWater), 0u);
}

// Leaves whose textures differ are separate calls of one fill.
TEST_F(V_WaterDraw, DifferentTexturesMakeSeparateCalls)
{
    V_Water* pWater = MakeWater(4, 4, 2, {2, 2}, 2);
    ASSERT_NE(pWater, nullptr);
    const HVTEXTURE hBlue = MakeTexture(2, [](uint32_t, uint32_t) { return 0xFF0000FFu; });
    pWater->SetTextureAt(1, 2u, 0u, hBlue);
    ShowLeavesAt(*pWater, {{0, 0}, {2, 0}, {0, 2}});
    V_PointerList<V_WaterSubQuadTreeLeafNode>::Node* hLeaf = nullptr;
    for (V_WaterSubQuadTreeLeafNode* pLeaf = pWater->m_VisibleLeafNodes.GetHead(hLeaf); pLeaf;
         pLeaf = pWater->m_VisibleLeafNodes.GetNextNode(hLeaf, hLeaf))
        pLeaf->UpdateTextures();
    pWater->m_VisibleLeafNodes.Sort(true);
    EXPECT_EQ(DrawAndCount(*pWater), 2u);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_IndexBufferLock), 1u) << "one fill";
}

// A fill ends at its hundredth call or when the next leaf's vertices would not fit: 120 leaves whose textures
// alternate are 120 calls in two fills; leaves of 33 × 33 vertices (more than half the buffer's 1,200) take a fill
// each.
TEST_F(V_WaterDraw, FillsEndAtAHundredCallsOrAFullBuffer)
{
    V_Water* pWater = MakeWater(40, 12, 2, {2, 2}, 2);
    ASSERT_NE(pWater, nullptr);
    const HVTEXTURE hA = MakeTexture(2, [](uint32_t, uint32_t) { return 0xFF0000FFu; });
    const HVTEXTURE hB = MakeTexture(2, [](uint32_t, uint32_t) { return 0xFF00FF00u; });
    pWater->m_VisibleLeafNodes.RemoveAll();
    for (uint32_t y = 0; y < 12; y += 2)
        for (uint32_t x = 0; x < 40; x += 2)
        {
            pWater->SetTextureAt(1, x, y, (x / 2) % 2 ? hA : hB);
            V_WaterSubQuadTree* pTree = pWater->GetSubQuadTree(x / 4, y / 4);
            V_WaterSubQuadTreeLeafNode* pLeaf = pTree->GetLeafNode(pTree->GetLeafNodeIndex(x % 4, y % 4));
            pLeaf->UpdateTextures();
            pWater->m_VisibleLeafNodes.AddTail(pLeaf);
        }
    EXPECT_EQ(DrawAndCount(*pWater), 120u);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_IndexBufferLock), 2u);
    V_WaterManager::DestroyWater(pWater);

    pWater = MakeWater(64, 32, 32, {2}, 32);
    ASSERT_NE(pWater, nullptr);
    EXPECT_EQ(pWater->m_VertexCapacity, 33u * 33u);
    ShowLeavesAt(*pWater, {{0, 0}, {32, 0}});
    EXPECT_EQ(DrawAndCount(*pWater), 2u);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_IndexBufferLock), 2u);
}

// A lit water draws its batches through the leaf-list draw and, unbatched, leaf by leaf.
TEST_F(V_WaterDraw, LitWaterDrawsByBatchOrByLeaf)
{
    V_Water* pWater = MakeWater(4, 4, 2, {2}, 2);
    ASSERT_NE(pWater, nullptr);
    LitDrawTest::Reset(pWater->m_Origin.x, pWater->m_Origin.y);
    ASSERT_TRUE(pWater->InitLitDrawer(8, LitDrawTest::FindLights, LitDrawTest::DeactivateAll, LitDrawTest::Activate));
    TheScript().lightsAtTile[{0, 0}] = {1};
    TheScript().lightsAtTile[{2, 0}] = {2};
    ShowLeavesAt(*pWater, {{0, 0}, {2, 0}, {0, 2}});
    EXPECT_EQ(DrawAndCount(*pWater), 2u) << "one batch of lights 1 and 2, then the unlit leaf";
    EXPECT_EQ(TheScript().activations, (std::vector<std::vector<uint16_t>>{{1, 2}}));
    ASSERT_EQ(TheScript().searches.size(), 3u);
    EXPECT_FLOAT_EQ(TheScript().searches[1].m_Left, 12.0f);
    EXPECT_FLOAT_EQ(TheScript().searches[1].m_Top, 22.0f);

    TheScript().activations.clear();
    pWater->m_LitDrawer.SetUseBatches(false);
    EXPECT_EQ(DrawAndCount(*pWater), 3u);
    EXPECT_EQ(TheScript().activations, (std::vector<std::vector<uint16_t>>{{1}, {2}}));
    pWater->ShutdownLitDrawer();
    EXPECT_EQ(DrawAndCount(*pWater), 1u);
}

// The reflection draw puts the reflection texture in stage 1, modulated and last, with its coordinates projected
// from the camera-space position.
TEST_F(V_WaterDraw, ReflectionDrawProjectsTheTextureInStageOne)
{
    V_Water* pWater = MakeWater(4, 4, 2, {2, 2}, 2);
    ASSERT_NE(pWater, nullptr);
    const HVTEXTURE hReflection = MakeTexture(4, [](uint32_t, uint32_t) { return 0xFF808080u; });
    ShowLeavesAt(*pWater, {{0, 0}});
    const float projection[4] = {1.2f, 1.0f, 1.0f, 500.0f};
    m_pCalls->Reset();
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    pWater->DrawReflection(hReflection, projection);
    V_Rasterizer::EndScene();
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
    IDirect3DDevice9* pDevice = V_Rasterizer::GetDirect3DDevice();
    DWORD value = 0;
    pDevice->GetTextureStageState(1, D3DTSS_TEXCOORDINDEX, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTSS_TCI_CAMERASPACEPOSITION));
    pDevice->GetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTTFF_COUNT3 | D3DTTFF_PROJECTED));
    pDevice->GetTextureStageState(1, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_MODULATE));
    pDevice->GetTextureStageState(2, D3DTSS_COLOROP, &value);
    EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
}

// The stencil draw writes positions and white into its own buffer and counts into the stencil buffer.
TEST_F(V_WaterDraw, StencilDrawFillsTheStencilBuffer)
{
    V_Water* pWater = MakeWater(4, 4, 2, {2}, 2);
    ASSERT_NE(pWater, nullptr);
    pWater->GetVertex(6)->m_Height = 0.5f;
    ShowLeavesAt(*pWater, {{0, 0}});
    m_pCalls->Reset();
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    pWater->DrawStencil();
    V_Rasterizer::EndScene();
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
    const std::vector<uint8_t> vertices = Contents(pWater->m_hVertexBufferStencil);
    // Buffer vertex 4 is water vertex (1, 1): x 1, y 1, its height, white.
    float position[3] = {};
    std::memcpy(position, vertices.data() + 4 * 16, sizeof(position));
    EXPECT_EQ(position[0], 1.0f);
    EXPECT_EQ(position[1], 1.0f);
    EXPECT_EQ(position[2], 0.5f);
    EXPECT_EQ(V_ReadU32(vertices.data() + 4 * 16 + 12), 0xFFFFFFFFu);
}

// A small textured terrain with a bowl, lit by one light, and a lake filling the bowl, seen from the south and
// above: neither is background where it lies. The frame is kept as water-lake-frame.png when VORNE_TEST_PNG_DIR
// names a folder.
TEST_F(V_WaterDraw, FrameOfATexturedTerrainWithALake)
{
    V_TerrainInitParams params;
    DefaultParams(params, 32.0f, 32.0f);
    V_Terrain* pTerrain = V_TerrainManager::GetTerrainObject(V_TerrainManager::CreateTerrain(params));
    ASSERT_NE(pTerrain, nullptr);
    const V_Vector origin = pTerrain->GetOrigin();
    const float centreX = origin.x + 16.0f;
    const float centreY = origin.y + 16.0f;
    // A bowl 2 deep in the middle rising to 6 at the corners, a hill on the north side.
    for (uint32_t y = 0; y <= 32; ++y)
        for (uint32_t x = 0; x <= 32; ++x)
        {
            const float dx = static_cast<float>(x) - 16.0f;
            const float dy = static_cast<float>(y) - 16.0f;
            const float hill = 4.0f * std::exp(-((dx - 4.0f) * (dx - 4.0f) + (dy - 12.0f) * (dy - 12.0f)) / 10.0f);
            pTerrain->SetVertexHeight(x, y, 0.015f * (dx * dx + dy * dy) - 2.0f + hill);
        }
    pTerrain->RebuildSurface();
    // The ground's texture: red grows east, green with the rows, a faint blue checker.
    const HVTEXTURE hGround = MakeTexture(
        16, [](uint32_t x, uint32_t y)
        { return 0xFF000000u | (x * 16u) << 16 | (y * 16u) << 8 | ((x / 2 + y / 2) % 2 ? 0x40u : 0x00u); });
    ASSERT_NE(hGround, V_INVALID_HANDLE);
    for (uint32_t pass = 0; pass < V_TERRAIN_MAX_DRAW_PASSES; ++pass)
        V_MaterialManager::GetMaterial(pTerrain->GetDrawPassRecord(pass).m_hMaterial)->SetSingleTexture(hGround);
    StreamSetsEightToTen(*pTerrain);
    pTerrain->FillStaticBuffers();

    // The lake: 24 × 24 tiles over the bowl at the base height, water only where the ground lies below it.
    V_WaterInitParams waterParams;
    WaterTest::FillParams(waterParams, 24, 24, {2});
    waterParams.SetPosition(V_Vector(centreX - 12.0f, centreY - 12.0f, origin.z, 0.0f));
    V_Water* pWater = V_WaterManager::GetWaterObject(V_WaterManager::CreateWater(waterParams));
    ASSERT_NE(pWater, nullptr);
    for (uint32_t y = 0; y < 24; ++y)
        for (uint32_t x = 0; x < 24; ++x)
        {
            const float groundX = centreX - 12.0f + static_cast<float>(x) + 0.5f;
            const float groundY = centreY - 12.0f + static_cast<float>(y) + 0.5f;
            if (pTerrain->GetHeightAt(groundX, groundY) > origin.z)
                pWater->SetVertexFlags(x, y, V_WATER_VERTEX_NOT_WATER);
        }
    const HVTEXTURE hWater = MakeTexture(
        8, [](uint32_t x, uint32_t y) { return 0xFF102060u + (((x + y) % 4) * 0x101020u); });
    pWater->SetTexture(0, hWater);
    V_MaterialManager::GetMaterial(pWater->m_hWaterMaterial)->SetSingleTexture(hWater);

    // One white light from the south-west and above, through the lit drawers.
    const V_LightHandle hSun = V_LightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
    ASSERT_NE(hSun, V_INVALID_HANDLE);
    V_Light* pSun = V_LightManager::GetLight(hSun);
    V_Vector direction(0.4f, 0.5f, -0.75f);
    direction.Normalize();
    pSun->SetDirection(direction);
    pSun->SetDiffuse(1.0f, 1.0f, 1.0f);
    V_LightManager::UpdateLight(hSun, false);
    LitDrawTest::Reset(origin.x, origin.y);
    TheScript().everywhere = {7};
    TheScript().engineLights[7] = hSun;
    ASSERT_TRUE(pTerrain->InitLitLeafNodeDrawer(8, LitDrawTest::FindLights, LitDrawTest::DeactivateAll,
                                                LitDrawTest::Activate));
    ASSERT_TRUE(pWater->InitLitDrawer(8, LitDrawTest::FindLights, LitDrawTest::DeactivateAll, LitDrawTest::Activate));

    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    V_Rasterizer::SetViewMatrix(V_Vector(centreX, centreY - 34.0f, origin.z + 26.0f), V_Vector(centreX, centreY, origin.z),
                                V_Vector(0, 0, 1));
    V_TerrainManager::UpdateVisibility();
    V_WaterManager::UpdateVisibility();
    ASSERT_GT(pTerrain->GetVisibleLeafNodes().GetSize(), 0u);
    ASSERT_GT(pWater->m_VisibleLeafNodes.GetSize(), 0u);

    V_Rasterizer::EnableLighting(true);
    V_Rasterizer::SetAmbientLightColor(V_Color(0xFF303030u));
    V_Rasterizer::SetClearColor(V_COLOR_BLACK);
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    V_TerrainManager::DrawAll();
    V_WaterManager::DrawAll();
    V_Rasterizer::EndScene();
    UINT width = 0, height = 0;
    const std::vector<DWORD> frame = VorneTest::FrameBufferPixels(V_Rasterizer::GetDirect3DDevice(), width, height);
    VorneTest::SaveFramePng("water-lake-frame", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    const auto pixelAt = [&](const V_Vector& point)
    {
        int32_t x = 0, y = 0;
        V_Rasterizer::GetScreenPosition(point, x, y);
        EXPECT_TRUE(x >= 0 && y >= 0 && static_cast<UINT>(x) < width && static_cast<UINT>(y) < height);
        return frame[static_cast<size_t>(std::clamp(y, 0, static_cast<int32_t>(height) - 1)) * width +
                     static_cast<size_t>(std::clamp(x, 0, static_cast<int32_t>(width) - 1))] |
               0xFF000000u;
    };
    const DWORD lake = pixelAt(V_Vector(centreX, centreY, origin.z));
    const DWORD ground = pixelAt(V_Vector(centreX + 12.0f, centreY - 12.0f, pTerrain->GetHeightAt(centreX + 12.0f, centreY - 12.0f)));
    EXPECT_NE(lake, 0xFF000000u);
    EXPECT_NE(ground, 0xFF000000u);
    EXPECT_GT(lake & 0xFF, (lake >> 16) & 0xFF) << "the lake is blue";
    EXPECT_GT((ground >> 8) & 0xFF, ground & 0xFF) << "the ground's texture has no blue";
    // Above the far edge lies the background.
    EXPECT_EQ(frame[width / 2] | 0xFF000000u, 0xFF000000u);
    V_LightManager::DestroyLight(hSun);
}
