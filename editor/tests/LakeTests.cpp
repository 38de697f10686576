#include "BareGround.h"

#include "sampledata/level/SampleLevel.h"

#include <vector>

using namespace MedTest;

namespace
{
std::vector<uint32_t> LakeIDs(const V_PointerList<Editor_Water>& lakes)
{
    std::vector<uint32_t> ids;
    for (auto* hLake = lakes.GetHeadNode(); hLake; hLake = hLake->next)
        ids.push_back(hLake->element->GetLakeID());
    return ids;
}

std::vector<uint32_t> VertexIndices(const V_PointerList<V_TerrainVertex>& vertices, const V_Terrain& ground)
{
    std::vector<uint32_t> indices;
    for (auto* hNode = vertices.GetHeadNode(); hNode; hNode = hNode->next)
        indices.push_back(static_cast<uint32_t>(hNode->element - ground.GetVertex(0)));
    return indices;
}

void MarkVertex(V_Terrain& ground, uint32_t index, uint32_t lakeID, uint32_t state)
{
    uint32_t& flags = ground.GetVertex(index)->m_ApplicationFlags;
    flags = (flags & 0xFF00u) | (lakeID << LAKE_ID_SHIFT) | state;
}

class Lakes : public GroundFixture
{
protected:
    Editor_WaterManager& Manager() { return Doc().m_WaterManager; }
};
} // namespace

TEST(EditorWater, AResetLakeHasTheDefaultSettingsAndKeepsItsID)
{
    Editor_Water lake;
    lake.SetLakeID(12);
    lake.m_Name = u"Mere";
    lake.m_WaterLevel = 3.0f;
    lake.SetTerrainLayer(1);
    lake.SetReflectivity(0.9f);
    lake.m_ScaleFactorX = 7;
    lake.AddWaveFunction();
    lake.Reset();
    EXPECT_EQ(lake.GetLakeID(), 12u);
    EXPECT_TRUE(lake.m_Name.IsEmpty());
    EXPECT_EQ(lake.m_WaterLevel, 0.0f);
    EXPECT_EQ(lake.GetTerrainLayer(), V_MAX_ULONG);
    EXPECT_EQ(lake.m_SurfaceColor.GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(lake.m_Reflectivity, 0.37f);
    EXPECT_EQ(lake.m_Viscosity, 0.03f);
    EXPECT_EQ(lake.m_RippleDampening, 0.07f);
    EXPECT_EQ(lake.m_RippleUpdateInterval, 107u);
    EXPECT_EQ(lake.m_RandomRippleMinDepth, 0.006f);
    EXPECT_EQ(lake.m_RandomRippleMaxDepth, 0.05f);
    EXPECT_EQ(lake.m_RandomRippleDensity, 0.95f);
    EXPECT_EQ(lake.m_RandomRippleInterval, 500u);
    EXPECT_TRUE(lake.m_RipplesEnabled);
    EXPECT_TRUE(lake.m_RandomRipples);
    EXPECT_EQ(lake.m_BottomStartColor.GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(lake.m_BottomEndColor.GetPacked(), 0xFF26805Fu);
    EXPECT_EQ(lake.m_BottomEndRange, 4.0f);
    EXPECT_EQ(lake.m_ScaleFactorX, 2u);
    EXPECT_EQ(lake.m_ScaleFactorY, 2u);
    EXPECT_EQ(lake.m_DetailLevel, -1);
    EXPECT_EQ(lake.m_WaveFunctions.GetSize(), 0u);
    EXPECT_EQ(lake.GetMaxDepth(), 0.0f);
}

TEST(EditorWater, SettingsWithoutAWaterAreStoredAsGivenButReflectivityIsAlwaysAFraction)
{
    Editor_Water lake;
    lake.SetReflectivity(1.5f);
    EXPECT_EQ(lake.m_Reflectivity, 1.0f);
    lake.SetReflectivity(-2.0f);
    EXPECT_EQ(lake.m_Reflectivity, 0.0f);
    lake.SetRippleUpdateInterval(10);
    EXPECT_EQ(lake.m_RippleUpdateInterval, 10u);
    lake.SetRandomRippleMinDepth(0.08f);
    EXPECT_EQ(lake.m_RandomRippleMinDepth, 0.08f);
    lake.SetViscosity(4.0f);
    EXPECT_EQ(lake.m_Viscosity, 4.0f);

    lake.AddWaveFunction();
    EXPECT_EQ(lake.GetWaveFunction(0)->m_Amplitude, 2.0f);
    EXPECT_EQ(lake.GetWaveFunction(0)->m_Wavelength, 5.0f);
    lake.SetWaveSpeed(0, 3.0f);
    lake.SetWaveDirection(0, V_Vector(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(lake.GetWaveFunction(0)->m_Speed, 3.0f);
    EXPECT_EQ(lake.GetWaveFunction(0)->m_Direction.y, 1.0f);
    VorneTest::ExpectAssertion(u"waveFunctionIndex < m_WaveFunctions.GetSize()");
    VorneTest::ExpectAssertion(u"pWaveFunction");
    lake.SetWaveSpeed(1, 9.0f);
}

TEST_F(Lakes, ThePoolHandsOutLakesByIDAndTakesAFreedOneFirst)
{
    Editor_WaterManager& manager = Manager();
    for (uint32_t id = 1; id <= 3; ++id)
    {
        Editor_Water* pLake = manager.CreateLake();
        ASSERT_NE(pLake, nullptr);
        EXPECT_EQ(pLake->GetLakeID(), id);
    }
    EXPECT_EQ(Text(manager.FindLake(2)->m_Name), u"Lake 2");
    manager.FreeLake(manager.FindLake(2));
    EXPECT_EQ(manager.FindLake(2), nullptr);
    EXPECT_EQ(manager.CreateLake()->GetLakeID(), 2u);
    EXPECT_EQ(LakeIDs(manager.GetUsedList()), (std::vector<uint32_t>{1, 3, 2}));

    // A lake in use, or one the pool does not have, cannot be taken by ID.
    EXPECT_EQ(manager.CreateLakeWithID(3), nullptr);
    EXPECT_EQ(manager.CreateLakeWithID(0), nullptr);
    EXPECT_EQ(manager.CreateLakeWithID(101), nullptr);
    EXPECT_EQ(manager.CreateLakeWithID(57)->GetLakeID(), 57u);

    while (manager.CreateLake())
        ;
    EXPECT_EQ(manager.GetUsedList().GetSize(), Editor_WaterManager::kNumLakes);
    EXPECT_EQ(manager.GetUsedIDList().GetSize(), Editor_WaterManager::kNumLakes);
    manager.FreeAllLakes();
    EXPECT_TRUE(manager.GetUsedList().IsEmpty());
    EXPECT_TRUE(manager.GetUsedIDList().IsEmpty());
    EXPECT_EQ(manager.GetFreeList().GetSize(), Editor_WaterManager::kNumLakes);
}

TEST_F(Lakes, RestoringASnapshotFreesNewerLakesAndBringsBackDeletedOnes)
{
    V_Terrain& ground = GiveGround(V_TERRAIN_LAYER_TOP, 8.0f, [](float, float) { return 5.0f; });
    Editor_WaterManager& manager = Manager();
    Editor_Water* pKept = manager.CreateLake();
    pKept->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pKept->m_WaterLevel = 4.0f;
    pKept->m_ExtentMaxX = 5;
    Editor_Water* pGone = manager.CreateLake();
    pGone->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pGone->m_Name = u"Tarn";
    pGone->m_InteriorList.AddTail(ground.GetVertex(10));
    V_CopyList<Editor_Water> snapshot;
    snapshot.Init(4, 4);
    manager.SaveLakeStates(snapshot);
    ASSERT_EQ(snapshot.GetSize(), 2u);

    manager.FreeLake(pGone);
    pKept->m_WaterLevel = 6.0f;
    manager.CreateLakeWithID(3);
    manager.RestoreLakeStates(&Doc(), snapshot);
    EXPECT_EQ(LakeIDs(manager.GetUsedList()), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(manager.GetFreeList().GetHeadNode()->element->GetLakeID(), 3u);
    EXPECT_EQ(pKept->m_WaterLevel, 4.0f);
    EXPECT_FALSE(pKept->HasBuildExtent());
    Editor_Water* pBack = manager.FindLake(2);
    EXPECT_EQ(Text(pBack->m_Name), u"Tarn");
    EXPECT_EQ(VertexIndices(pBack->m_InteriorList, ground), (std::vector<uint32_t>{10}));

    // A lake whose level agrees with the snapshot keeps its extent.
    pKept->m_ExtentMaxX = 5;
    manager.RestoreLakeStates(&Doc(), snapshot);
    EXPECT_TRUE(pKept->HasBuildExtent());
    snapshot.FreeAll();
}

TEST_F(Lakes, LakeListsAreReadBackFromTheTerrainsVertexFlags)
{
    V_Terrain& ground = GiveGround(V_TERRAIN_LAYER_TOP, 8.0f, [](float, float) { return 0.0f; });
    Editor_Water* pLake = Manager().CreateLakeWithID(3);
    pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    Editor_Water* pDry = Manager().CreateLakeWithID(4);
    pDry->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pDry->m_EdgeList.AddTail(ground.GetVertex(0));
    MarkVertex(ground, 20, 3, LAKE_STATE_INTERIOR);
    MarkVertex(ground, 11, 3, LAKE_STATE_EDGE);
    MarkVertex(ground, 12, 3, LAKE_STATE_EDGE | LAKE_STATE_INTERIOR);
    MarkVertex(ground, 30, 3, 0);
    // The translucency byte is no lake state.
    ground.GetVertex(40)->m_ApplicationFlags = 0x7F00u;
    VorneTest::ExpectAssertion(u"Vertex has a lake ID, but no lake state!");
    Manager().RebuildLakesFromTerrain(&Doc());
    EXPECT_EQ(VertexIndices(pLake->m_EdgeList, ground), (std::vector<uint32_t>{11, 12}));
    EXPECT_EQ(VertexIndices(pLake->m_InteriorList, ground), (std::vector<uint32_t>{20}));
    EXPECT_TRUE(pDry->m_EdgeList.IsEmpty());

    // Again: the same lists.
    VorneTest::ExpectAssertion(u"Vertex has a lake ID, but no lake state!");
    Manager().RebuildLakesFromTerrain(&Doc());
    EXPECT_EQ(VertexIndices(pLake->m_EdgeList, ground), (std::vector<uint32_t>{11, 12}));
    ground.GetVertex(20)->m_Height = -2.5f;
    pLake->m_WaterLevel = 0.5f;
    EXPECT_EQ(pLake->GetMaxDepth(), 3.0f);
}

TEST_F(Lakes, WaterDepthIsMeasuredUnderTheLakeOfTheNearestVertex)
{
    V_Terrain& ground = GiveGround(V_TERRAIN_LAYER_TOP, 8.0f, [](float x, float) { return x < 4.0f ? -2.0f : 1.0f; });
    Editor_Water* pLake = Manager().CreateLakeWithID(5);
    pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pLake->m_WaterLevel = 0.5f;
    const uint32_t across = ground.GetNumVertsAcross();
    MarkVertex(ground, 2 * across + 2, 5, LAKE_STATE_INTERIOR);
    MarkVertex(ground, 2 * across + 5, 5, LAKE_STATE_EDGE);
    EXPECT_FLOAT_EQ(Editor_WaterManager::GetWaterDepthAt(&Doc(), 2.0f, 2.0f), 2.5f);
    // Ground above the water, no lake on the vertex, or outside the terrain: no depth.
    EXPECT_EQ(Editor_WaterManager::GetWaterDepthAt(&Doc(), 5.0f, 2.0f), 0.0f);
    EXPECT_EQ(Editor_WaterManager::GetWaterDepthAt(&Doc(), 2.0f, 5.0f), 0.0f);
    EXPECT_EQ(Editor_WaterManager::GetWaterDepthAt(&Doc(), -0.5f, 2.0f), 0.0f);
    EXPECT_EQ(Editor_WaterManager::GetWaterDepthAt(&Doc(), 8.0f, 2.0f), 0.0f);
}

TEST_F(Lakes, LakesComeBackFromTheLevelFileWithTheirSettingsAndTheirVertices)
{
    V_Terrain& ground = GiveGround(V_TERRAIN_LAYER_TOP, 8.0f, [](float, float) { return 0.0f; });
    CMedDoc& doc = Doc();
    Editor_Water* pLake = Manager().CreateLakeWithID(9);
    pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pLake->m_Name = u"Black Mere";
    pLake->m_WaterLevel = -1.25f;
    pLake->SetSurfaceColor(V_Color(0xFF203040u));
    pLake->m_Angle = 90.0f;
    pLake->SetReflectivity(0.6f);
    pLake->m_Factor = 0.125f;
    pLake->SetRipplesEnabled(false);
    pLake->m_BottomStartColor = V_Color(0xFF010203u);
    pLake->m_BottomEndColor = V_Color(0xFF040506u);
    pLake->m_BottomStartRange = 0.5f;
    pLake->m_BottomEndRange = 6.0f;
    pLake->m_FogStartColor = V_Color(0xFF070809u);
    pLake->m_FogEndColor = V_Color(0xFF0A0B0Cu);
    pLake->m_FogStartRange = 1.5f;
    pLake->m_FogEndRange = 9.0f;
    pLake->m_ScaleFactorX = 3;
    pLake->m_ScaleFactorY = 5;
    MarkVertex(ground, 10, 9, LAKE_STATE_EDGE);
    MarkVertex(ground, 19, 9, LAKE_STATE_INTERIOR);
    Manager().RebuildLakesFromTerrain(&doc);
    Manager().CreateLakeWithID(2)->SetTerrainLayer(V_TERRAIN_LAYER_TOP);

    doc.ExportLakes();
    ASSERT_EQ(doc.m_LevelSystem.m_NumLakeStructs, 2u);
    // The ground's own trip through the file is the terrain section's; the lake flags stay in the lent grid while
    // the level is written without it.
    TerrainObjectStruct& layer = doc.m_LevelSystem.m_TerrainObjects[V_TERRAIN_LAYER_TOP];
    layer.m_pTerrainObject = nullptr;
    VorneTest::ExpectAssertion(u"m_NumCameraBoundaries");
    const std::vector<uint8_t> bytes = SampleLevel::SaveToBytes(doc.m_LevelSystem);
    layer.m_pTerrainObject = &ground;
    ASSERT_FALSE(bytes.empty());
    doc.ReturnExportedLakeWater();
    doc.m_LevelSystem.ClearStorage();
    Manager().FreeAllLakes();
    V_File file;
    ASSERT_TRUE(file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"level.hvm"));
    ASSERT_TRUE(doc.m_LevelSystem.LoadFromFile(file));
    doc.ImportLakes();

    EXPECT_EQ(LakeIDs(Manager().GetUsedList()), (std::vector<uint32_t>{9, 2}));
    Editor_Water* pBack = Manager().FindLake(9);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(Text(pBack->m_Name), u"Black Mere");
    EXPECT_EQ(pBack->GetTerrainLayer(), V_TERRAIN_LAYER_TOP);
    EXPECT_EQ(pBack->m_WaterLevel, -1.25f);
    EXPECT_EQ(pBack->m_SurfaceColor.GetPacked(), 0xFF203040u);
    EXPECT_EQ(pBack->m_Angle, 90.0f);
    EXPECT_EQ(pBack->m_Reflectivity, 0.6f);
    EXPECT_EQ(pBack->m_Factor, 0.125f);
    EXPECT_FALSE(pBack->m_RipplesEnabled);
    EXPECT_EQ(pBack->m_BottomStartColor.GetPacked(), 0xFF010203u);
    EXPECT_EQ(pBack->m_BottomEndColor.GetPacked(), 0xFF040506u);
    EXPECT_EQ(pBack->m_BottomStartRange, 0.5f);
    EXPECT_EQ(pBack->m_BottomEndRange, 6.0f);
    EXPECT_EQ(pBack->m_FogStartColor.GetPacked(), 0xFF070809u);
    EXPECT_EQ(pBack->m_FogEndColor.GetPacked(), 0xFF0A0B0Cu);
    EXPECT_EQ(pBack->m_FogStartRange, 1.5f);
    EXPECT_EQ(pBack->m_FogEndRange, 9.0f);
    EXPECT_EQ(pBack->m_ScaleFactorX, 3u);
    EXPECT_EQ(pBack->m_ScaleFactorY, 5u);
    EXPECT_EQ(pBack->m_TextureAnimationID, Manager().m_DefaultTextureAnimation);
    EXPECT_EQ(VertexIndices(pBack->m_EdgeList, ground), (std::vector<uint32_t>{10}));
    EXPECT_EQ(VertexIndices(pBack->m_InteriorList, ground), (std::vector<uint32_t>{19}));
    EXPECT_EQ(Text(Manager().FindLake(2)->m_Name), u"Lake 2");
    EXPECT_EQ(doc.m_LevelSystem.m_pLakeData, nullptr);
    EXPECT_EQ(doc.m_LevelSystem.m_NumLakeStructs, 0u);
}

TEST_F(Lakes, StoredValuesOutsideTheirRangesAreBroughtIntoThem)
{
    GiveGround(V_TERRAIN_LAYER_TOP, 8.0f, [](float, float) { return 0.0f; });
    CMedDoc& doc = Doc();
    const uint32_t kRecords = 4;
    LakeData* pRecords = V_NewArray<LakeData>(kRecords, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < kRecords; ++i)
    {
        pRecords[i].m_LakeID = 20 + i;
        pRecords[i].m_Angle = 400.0f;
        pRecords[i].m_Fraction = -0.5f;
        // Rows past the table.
        pRecords[i].m_SurfaceAnimationID = i == 0 ? 5000u : doc.m_NumEditorTextureAnimDatas;
        pRecords[i].m_BumpAnimationID = 7777u;
    }
    // A second record of one ID, and one of a layer there is not, are left out.
    pRecords[2].m_LakeID = 20;
    pRecords[3].m_LakeValue = 5;
    doc.m_LevelSystem.m_pLakeData = pRecords;
    doc.m_LevelSystem.m_NumLakeStructs = kRecords;
    doc.ImportLakes();

    EXPECT_EQ(LakeIDs(Manager().GetUsedList()), (std::vector<uint32_t>{20, 21}));
    const Editor_Water* pLake = Manager().FindLake(20);
    EXPECT_EQ(pLake->m_Angle, 360.0f);
    EXPECT_EQ(pLake->m_Reflectivity, 0.0f);
    EXPECT_EQ(pLake->m_TextureAnimationID, Manager().m_DefaultTextureAnimation);
    EXPECT_EQ(pLake->m_BumpAnimationID, -1);
    // A scale factor of 0 is no scale: the default stays.
    EXPECT_EQ(pLake->m_ScaleFactorX, 2u);
    EXPECT_EQ(doc.m_LevelSystem.m_pLakeData, nullptr);
}
