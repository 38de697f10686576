#include "NewTerrainLevel.h"

#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/PlaceHyperTerrainPatchCommand.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

#include <vector>

using namespace MedTest;

using HistoryNode = CMedDoc::HistoryNode;

namespace
{
constexpr DWORD kSolidFillMode = 3;

// The share of a block of pixels near the bottom middle of the frame, which the map's ground fills, that the test
// takes for the colour it looks for.
template <typename IsColour> double ColourShare(const std::vector<DWORD>& frame, UINT width, UINT height, IsColour is)
{
    size_t matching = 0, total = 0;
    for (UINT y = height * 4 / 5; y < height * 19 / 20; ++y)
        for (UINT x = width / 3; x < width * 2 / 3; ++x, ++total)
        {
            const DWORD pixel = frame[static_cast<size_t>(y) * width + x];
            matching += is((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF) ? 1 : 0;
        }
    return total != 0 ? static_cast<double>(matching) / static_cast<double>(total) : 0.0;
}

// Slot 0's grass: green above red and blue. Slot 1's sand: red above green above blue.
bool IsGrass(uint32_t r, uint32_t g, uint32_t b)
{
    return g > r && g > b && g > 24;
}

bool IsSand(uint32_t r, uint32_t g, uint32_t b)
{
    return r > g && g > b && r > 24;
}

double GrassShare(const std::vector<DWORD>& frame, UINT width, UINT height)
{
    return ColourShare(frame, width, height, IsGrass);
}
} // namespace

TEST_F(NewTerrainLevel, ANewLevelShowsTheDefaultTileAndOnlyTheTerrainDrawsInWireframe)
{
    MakeNewLevel();
    const std::vector<DWORD> solid = DrawTerrainFrame("terrain_new_level_default_tile");
    EXPECT_GT(GrassShare(solid, m_Width, m_Height), 0.99);
    // Beyond the map's far edge nothing is drawn.
    EXPECT_EQ(solid[static_cast<size_t>(m_Height / 10) * m_Width + m_Width / 2] & 0xFFFFFFu, 0u);

    Doc().m_DrawTerrainWireframe = true;
    const std::vector<DWORD> wireframe = DrawTerrainFrame("terrain_new_level_wireframe");
    // Lines over the cleared frame: most of the ground shows the black between them, and the fill mode the view
    // draws the rest with is solid again.
    EXPECT_LT(GrassShare(wireframe, m_Width, m_Height), 0.6);
    EXPECT_GT(GrassShare(wireframe, m_Width, m_Height), 0.01);
    EXPECT_EQ(V_Rasterizer::SetFillMode(kSolidFillMode), kSolidFillMode);
}

TEST_F(NewTerrainLevel, TheDefaultTileTheDialogChoseCoversTheNewLevel)
{
    MakeNewLevel(1);
    const std::vector<DWORD> frame = DrawTerrainFrame("terrain_new_level_slot_1");
    EXPECT_GT(ColourShare(frame, m_Width, m_Height, IsSand), 0.99);
}

TEST_F(NewTerrainLevel, AFrameAfterAnEditsRefreshEqualsTheFrameAfterAWholeRefill)
{
    MakeNewLevel();
    CMedDoc& doc = Doc();
    // Still clouds: every frame is drawn alike.
    doc.m_ShowClouds = false;
    Editor_TerrainManager& manager = doc.m_TerrainManager;
    Editor_Terrain& top = Top();
    V_Terrain& ground = *top.GetTerrain();
    const std::vector<DWORD> before = DrawTerrainFrame("terrain_before_edit");

    // A ridge across the sub-quad-tree boundary at column 32, reported as the brush commands report.
    manager.ClearDirtySubQuadTrees();
    manager.ClearChangedVertices();
    for (uint32_t y = 4; y <= 20; ++y)
        for (uint32_t x = 24; x <= 40; ++x)
        {
            const float dx = static_cast<float>(x) - 32.0f;
            ground.SetVertexHeight(y * ground.GetNumVertsAcross() + x, 6.0f - 0.1f * dx * dx);
            top.UpdateVertex(x, y);
            top.MarkVertexChanged(x, y);
        }
    manager.UpdateDirtyBounds();
    manager.UpdateChangedNormals();
    manager.RebuildDirtyBuffers();
    const std::vector<DWORD> refreshed = DrawTerrainFrame("terrain_after_edit_refresh");
    EXPECT_NE(refreshed, before);

    ground.RebuildSurface();
    top.RebuildAllBuffers();
    const std::vector<DWORD> refilled = DrawTerrainFrame("terrain_after_whole_refill");
    EXPECT_TRUE(refreshed == refilled);
}

TEST_F(NewTerrainLevel, NewAndOpenLookEveryLayersTextureCoordinatesUp)
{
    MakeNewLevel(0, 1);
    CMedDoc& doc = Doc();
    // The base atlas of 4 x 4 cells of 8 tiles, the alpha atlas and the clouds, for each of the four passes.
    const auto expectLookups = [&doc](const char* when)
    {
        for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
        {
            V_Terrain* pTerrain = doc.m_LevelSystem.GetTerrain(layer);
            ASSERT_NE(pTerrain, nullptr) << when;
            for (uint32_t pass = 0; pass < 4; ++pass)
            {
                EXPECT_EQ(pTerrain->GetTextureCoordinateSet(pass)->GetLookupSizeU(), 4u + 32u) << when;
                EXPECT_EQ(pTerrain->GetTextureCoordinateSet(4 + pass)->GetLookupSizeU(), 33u) << when;
                EXPECT_EQ(pTerrain->GetTextureCoordinateSet(8 + pass)->GetLookupSizeV(), 65u) << when;
            }
        }
    };
    expectLookups("after New");

    // The bottom layer's clouds are switched off in the file; Open switches its cloud map off.
    doc.m_LevelSystem.m_TerrainObjects[V_TERRAIN_LAYER_BOTTOM].m_CloudsEnabled = 0;
    doc.m_LevelSystem.m_MapName = u"Lookups";
    ASSERT_TRUE(doc.OnSaveDocument(DataFolder().Path(u"lookups.hvm").c_str()));
    ASSERT_TRUE(doc.OnOpenDocument(DataFolder().Path(u"lookups.hvm").c_str()));
    ASSERT_EQ(doc.m_TerrainManager.GetNumEditorTerrains(), 2u);
    expectLookups("after Open");
    EXPECT_FALSE(doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_BOTTOM)->GetCloudMap().SetEnabled(true));
    EXPECT_TRUE(doc.m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP)->GetCloudMap().SetEnabled(true));
}

TEST_F(NewTerrainLevel, LayersComeFromAPoolAndAMissingLayerKeepsItsLastBaseHeight)
{
    MakeNewLevel(0, 1);
    CMedDoc& doc = Doc();
    Editor_TerrainManager& manager = doc.m_TerrainManager;
    EXPECT_EQ(manager.GetLayerBaseHeight(V_TERRAIN_LAYER_BOTTOM), -20.0f);
    VorneTest::ExpectAssertion(u"terrainLayer < V_TERRAIN_LAYER_TOTAL");
    EXPECT_EQ(manager.GetLayerBaseHeight(2), 0.0f);

    // The bottom layer goes; its editor terrain is free again and the layer's height is the last it had.
    manager.RemoveLayer(V_TERRAIN_LAYER_BOTTOM);
    EXPECT_EQ(manager.GetEditorTerrain(V_TERRAIN_LAYER_BOTTOM), nullptr);
    EXPECT_EQ(manager.GetNumEditorTerrains(), 1u);
    EXPECT_EQ(manager.GetHeight(V_TERRAIN_LAYER_BOTTOM, 10.0f, 10.0f), -20.0f);
    ASSERT_TRUE(doc.CreateTerrainLayer(V_Vector(0.0f, 0.0f, -35.0f), V_TERRAIN_LAYER_BOTTOM, 1, 64.0f, 64.0f));
    V_Terrain* pBottom = doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_BOTTOM);
    Editor_TerrainManager::TerrainNode* hNode = manager.SetUpLayer(V_TERRAIN_LAYER_BOTTOM, pBottom, 0);
    ASSERT_NE(hNode, nullptr);
    EXPECT_EQ(manager.GetEditorTerrain(V_TERRAIN_LAYER_BOTTOM), hNode->element);
    EXPECT_EQ(manager.GetHeight(V_TERRAIN_LAYER_BOTTOM, 10.0f, 10.0f), -35.0f);

    // With every editor terrain in use, a further layer is refused and nothing changes.
    EXPECT_EQ(manager.SetUpLayer(V_TERRAIN_LAYER_BOTTOM, pBottom, 0), nullptr);
    EXPECT_EQ(manager.GetNumEditorTerrains(), 2u);

    // A fresh pool of two without a bottom layer: no editor terrain there, and its first base height.
    ASSERT_TRUE(manager.CreateTerrains(&doc, V_TERRAIN_LAYER_TOTAL));
    EXPECT_EQ(manager.GetEditorTerrain(V_TERRAIN_LAYER_BOTTOM), nullptr);
    EXPECT_EQ(manager.GetHeight(V_TERRAIN_LAYER_BOTTOM, 10.0f, 10.0f), -30.0f);
}

TEST_F(NewTerrainLevel, TheMapCentreStandsOnTheGroundOfItsLayer)
{
    MakeNewLevel(0, 1);
    CMedDoc& doc = Doc();
    V_Terrain& top = *Top().GetTerrain();
    top.SetVertexHeight(32 * top.GetNumVertsAcross() + 32, 4.0f);
    top.RebuildSurface();
    V_Vector centre;
    doc.m_TerrainManager.GetMapCenter(V_TERRAIN_LAYER_TOP, centre);
    EXPECT_EQ(centre.x, 32.0f);
    EXPECT_EQ(centre.y, 32.0f);
    EXPECT_NEAR(centre.z, 4.0f, 1e-4f);
    doc.m_TerrainManager.GetMapCenter(V_TERRAIN_LAYER_BOTTOM, centre);
    EXPECT_FLOAT_EQ(centre.z, -20.0f);
}

TEST_F(NewTerrainLevel, OnlyTheCurrentLayersTerrainAndPatchesAreShown)
{
    MakeNewLevel(0, 1);
    CMedDoc& doc = Doc();
    Editor_TerrainManager& manager = doc.m_TerrainManager;
    for (uint32_t current : {V_TERRAIN_LAYER_BOTTOM, V_TERRAIN_LAYER_TOP})
    {
        doc.m_CurrentTerrainLayer = current;
        manager.ShowHyperTerrainOfCurrentLayer();
        for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
        {
            const Editor_Terrain* pTerrain = manager.GetEditorTerrain(layer);
            EXPECT_EQ(pTerrain->GetTerrain()->IsVisible(), layer == current) << current;
            EXPECT_EQ(pTerrain->GetHyperTerrainLayer()->IsShown(), layer == current) << current;
        }
    }
}

TEST_F(NewTerrainLevel, APastedPatchIsAHistoryStepOnlyWhenSomethingWasCopiedAndFits)
{
    MakeNewLevel();
    CMedDoc& doc = Doc();
    Editor_TerrainManager& manager = doc.m_TerrainManager;
    V_HyperTerrain2Layer& patches = *Top().GetHyperTerrainLayer();
    HistoryNode* pStart = doc.GetCurrentHistoryNode();
    manager.PasteHyperTerrainPatch(V_Vector(20.0f, 20.0f, 0.0f));
    EXPECT_EQ(doc.GetCurrentHistoryNode(), pStart);
    EXPECT_EQ(patches.GetNumPatches(), 0u);

    ASSERT_TRUE(Top().PlaceHyperTerrainPatch(&doc, 0.0f, 0.0f, 8, -0.001f, 0));
    manager.CopyPatch(patches.GetPatchAt(1.0f, 1.0f));
    EXPECT_EQ(manager.GetCopiedPatchSize(), 8u);
    EXPECT_EQ(manager.GetCopiedPatchType(), 0);
    // At the vertex nearest the pick point, of the copied type, leaving the current type as it was.
    doc.m_CurrentHyperTerrainType = -1;
    manager.PasteHyperTerrainPatch(V_Vector(16.4f, 23.6f, 0.0f));
    ASSERT_NE(doc.GetCurrentHistoryNode(), pStart);
    EXPECT_TRUE(doc.GetCurrentHistoryNode()->element->m_Name.IsEqual(V_String(u"Place HyperTerrain Patch Grid")));
    EXPECT_EQ(doc.m_CurrentHyperTerrainType, -1);
    V_HyperTerrain2* pPasted = patches.GetPatchAt(17.0f, 25.0f);
    ASSERT_NE(pPasted, nullptr);
    EXPECT_EQ(pPasted->GetX(), 16.0f);
    EXPECT_EQ(pPasted->GetY(), 24.0f);
    EXPECT_EQ(pPasted->GetType(), 0);

    // Over the pasted patch the placement is refused and nothing is recorded.
    HistoryNode* pPastedStep = doc.GetCurrentHistoryNode();
    manager.PasteHyperTerrainPatch(V_Vector(18.0f, 26.0f, 0.0f));
    EXPECT_EQ(doc.GetCurrentHistoryNode(), pPastedStep);
    EXPECT_EQ(patches.GetNumPatches(), 2u);
    doc.Undo();
    EXPECT_EQ(patches.GetNumPatches(), 1u);
}
