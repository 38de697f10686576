/*
 * Exercises the editor's lakes from the pool that hands them out to the engine water built over
 * them. The tests lend a document a bare ground, mark lake IDs and states in its vertex flags, and
 * let the manager read each lake's edge and interior lists back from those flags. The first
 * fixture works without engine water; the one derived from it starts the rasterizer and the water
 * manager so that lakes can be built, ticked and drawn at a detail level. Round trips through a
 * level file follow a fixed order: export, save, return the water, clear the storage, free the
 * lakes, reopen, import.
 */
#include "BareGround.h"
#include "DocumentView.h"

#include "sampledata/level/SampleLevel.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Terrain/water/V_Water.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace MedTest;

namespace
{
// Keeps the list's own order, so a comparison checks where a lake was inserted as well as which
// lakes are there.
std::vector<uint32_t> LakeIDs(const V_PointerList<Editor_Water>& lakes)
{
    std::vector<uint32_t> ids;
    for (auto* hLake = lakes.GetHeadNode(); hLake; hLake = hLake->next)
        ids.push_back(hLake->element->GetLakeID());
    return ids;
}

// Turns vertex pointers into indices by their distance from vertex 0, so the vertices must belong
// to the ground passed in. Indices stay comparable after a level is reopened, when the vertices
// lie in another terrain.
std::vector<uint32_t> VertexIndices(const V_PointerList<V_TerrainVertex>& vertices, const V_Terrain& ground)
{
    std::vector<uint32_t> indices;
    for (auto* hNode = vertices.GetHeadNode(); hNode; hNode = hNode->next)
        indices.push_back(static_cast<uint32_t>(hNode->element - ground.GetVertex(0)));
    return indices;
}

// Replaces the lake ID and state but keeps bits 8 to 15, which hold something other than lake
// data. Only the flags change: a lake's lists do not know of the vertex until
// RebuildLakesFromTerrain runs.
void MarkVertex(V_Terrain& ground, uint32_t index, uint32_t lakeID, uint32_t state)
{
    uint32_t& flags = ground.GetVertex(index)->m_ApplicationFlags;
    flags = (flags & 0xFF00u) | (lakeID << LAKE_ID_SHIFT) | state;
}

class Lakes : public GroundFixture
{
protected:
    Editor_WaterManager& Manager() { return Doc().m_WaterManager; }

    // The level's bytes. The ground's own trip through the file is the terrain section's; the lake flags stay in
    // the lent grid while the level is written without it.
    // The level as a level file, its ground with the lakes' vertex flags included.
    std::vector<uint8_t> SaveLevel()
    {
        // The expectation has to be registered before the save that raises the assertion.
        VorneTest::ExpectAssertion(u"m_NumCameraBoundaries");
        return SampleLevel::SaveToBytes(Doc().m_LevelSystem);
    }

    // The level read back from the bytes and its ground given its editor terrain again, as Open does.
    V_Terrain& Reopen(const std::vector<uint8_t>& bytes)
    {
        // The lakes are not read here: the caller runs ImportLakes afterwards, once the ground
        // with its vertex flags is in place. The checks are EXPECT because gtest's ASSERT macros
        // only work in functions that return void.
        CMedDoc& doc = Doc();
        V_File file;
        EXPECT_TRUE(file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"level.hvm"));
        EXPECT_TRUE(doc.m_LevelSystem.LoadFromFile(file));
        EXPECT_TRUE(doc.m_TerrainManager.CreateTerrains(&doc, V_TERRAIN_LAYER_TOTAL));
        V_Terrain* pGround = doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
        EXPECT_NE(doc.m_TerrainManager.SetUpLayer(V_TERRAIN_LAYER_TOP, pGround, V_MAX_ULONG), nullptr);
        return *pGround;
    }
};
} // namespace

// Each setting changed beforehand differs from its default, so a field that Reset passes over
// shows up. The ID is the one value that must survive, since the pool finds its lakes by it.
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
    // Reset leaves the lake on no layer at all, which is why the other tests call SetTerrainLayer
    // right after taking a lake from the pool.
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
    // -1 lies below the levels 0 to 2 that can be requested, so a reset lake cannot be taken for
    // one already set to a level.
    EXPECT_EQ(lake.m_DetailLevel, -1);
    EXPECT_EQ(lake.m_WaveFunctions.GetSize(), 0u);
    EXPECT_EQ(lake.GetMaxDepth(), 0.0f);
}

// With no engine water attached the setters only store. Reflectivity is the exception, limited to
// 0..1 at once: 1.5 becomes 1 and -2 becomes 0.
TEST(EditorWater, SettingsWithoutAWaterAreStoredAsGivenButReflectivityIsAlwaysAFraction)
{
    Editor_Water lake;
    lake.SetReflectivity(1.5f);
    EXPECT_EQ(lake.m_Reflectivity, 1.0f);
    lake.SetReflectivity(-2.0f);
    EXPECT_EQ(lake.m_Reflectivity, 0.0f);
    lake.SetRippleUpdateInterval(10);
    EXPECT_EQ(lake.m_RippleUpdateInterval, 10u);
    // 0.08 is above the default maximum depth of 0.05 and is stored all the same: the minimum is
    // not held against the maximum here.
    lake.SetRandomRippleMinDepth(0.08f);
    EXPECT_EQ(lake.m_RandomRippleMinDepth, 0.08f);
    lake.SetViscosity(4.0f);
    EXPECT_EQ(lake.m_Viscosity, 4.0f);

    // A new wave starts with amplitude 2 and wavelength 5 and takes the next index, here 0.
    lake.AddWaveFunction();
    EXPECT_EQ(lake.GetWaveFunction(0)->m_Amplitude, 2.0f);
    EXPECT_EQ(lake.GetWaveFunction(0)->m_Wavelength, 5.0f);
    lake.SetWaveSpeed(0, 3.0f);
    lake.SetWaveDirection(0, V_Vector(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(lake.GetWaveFunction(0)->m_Speed, 3.0f);
    EXPECT_EQ(lake.GetWaveFunction(0)->m_Direction.y, 1.0f);
    // Only wave 0 exists, so index 1 trips both the range check and the pointer check. Both are
    // announced before the call, and the setter must still return without writing.
    VorneTest::ExpectAssertion(u"waveFunctionIndex < m_WaveFunctions.GetSize()");
    VorneTest::ExpectAssertion(u"pWaveFunction");
    lake.SetWaveSpeed(1, 9.0f);
}

// IDs start at 1 and rise while the pool is untouched. ID 0 is never handed out, because 0 in a
// vertex's flags means no lake.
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
    // The freed lake goes to the front of the free list, so the next CreateLake returns 2 and not
    // 4.
    manager.FreeLake(manager.FindLake(2));
    EXPECT_EQ(manager.FindLake(2), nullptr);
    EXPECT_EQ(manager.CreateLake()->GetLakeID(), 2u);
    // A lake joins the used list at its tail, so the reused 2 now stands behind 3.
    EXPECT_EQ(LakeIDs(manager.GetUsedList()), (std::vector<uint32_t>{1, 3, 2}));

    // A lake in use, or one the pool does not have, cannot be taken by ID.
    EXPECT_EQ(manager.CreateLakeWithID(3), nullptr);
    EXPECT_EQ(manager.CreateLakeWithID(0), nullptr);
    EXPECT_EQ(manager.CreateLakeWithID(101), nullptr);
    // Taking 57 out of turn must leave the free list whole: the loop below still has to reach the
    // pool's full size without handing 57 out twice.
    EXPECT_EQ(manager.CreateLakeWithID(57)->GetLakeID(), 57u);

    // CreateLake returns null once the pool is empty, which ends the loop.
    while (manager.CreateLake())
        ;
    EXPECT_EQ(manager.GetUsedList().GetSize(), Editor_WaterManager::kNumLakes);
    // The list of used IDs runs in step with the list of used lakes and has to be emptied with it.
    EXPECT_EQ(manager.GetUsedIDList().GetSize(), Editor_WaterManager::kNumLakes);
    manager.FreeAllLakes();
    EXPECT_TRUE(manager.GetUsedList().IsEmpty());
    EXPECT_TRUE(manager.GetUsedIDList().IsEmpty());
    EXPECT_EQ(manager.GetFreeList().GetSize(), Editor_WaterManager::kNumLakes);
}

// Between snapshot and restore one lake is deleted, one is changed and one is added, so a single
// restore has to bring back, reset and free.
TEST_F(Lakes, RestoringASnapshotFreesNewerLakesAndBringsBackDeletedOnes)
{
    V_Terrain& ground = GiveGround(V_TERRAIN_LAYER_TOP, 8.0f, [](float, float) { return 5.0f; });
    Editor_WaterManager& manager = Manager();
    Editor_Water* pKept = manager.CreateLake();
    pKept->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pKept->m_WaterLevel = 4.0f;
    // A nonzero maximum is enough for HasBuildExtent, so this stands in for the extent a real
    // build would leave.
    pKept->m_ExtentMaxX = 5;
    Editor_Water* pGone = manager.CreateLake();
    pGone->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pGone->m_Name = u"Tarn";
    // The list is filled directly, without vertex flags, so the vertex can only come back from the
    // snapshot itself.
    pGone->m_InteriorList.AddTail(ground.GetVertex(10));
    V_CopyList<Editor_Water> snapshot;
    snapshot.Init(4, 4);
    manager.SaveLakeStates(snapshot);
    ASSERT_EQ(snapshot.GetSize(), 2u);

    // pGone must not be used from here on. The restored lake is looked up by its ID instead.
    manager.FreeLake(pGone);
    pKept->m_WaterLevel = 6.0f;
    // Lake 3 is unknown to the snapshot. The restore has to free it, which puts it at the head of
    // the free list.
    manager.CreateLakeWithID(3);
    manager.RestoreLakeStates(&Doc(), snapshot);
    EXPECT_EQ(LakeIDs(manager.GetUsedList()), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(manager.GetFreeList().GetHeadNode()->element->GetLakeID(), 3u);
    EXPECT_EQ(pKept->m_WaterLevel, 4.0f);
    // The level went from 6 back to 4, so an extent from a build at another level no longer holds
    // and is dropped.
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

// The terrain scan decides the lists' order: vertex 20 is marked first here, yet edges come out as
// 11, 12 by index.
TEST_F(Lakes, LakeListsAreReadBackFromTheTerrainsVertexFlags)
{
    V_Terrain& ground = GiveGround(V_TERRAIN_LAYER_TOP, 8.0f, [](float, float) { return 0.0f; });
    Editor_Water* pLake = Manager().CreateLakeWithID(3);
    pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    Editor_Water* pDry = Manager().CreateLakeWithID(4);
    pDry->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    // A leftover entry with no flag behind it: the rebuild must empty a lake's lists even when no
    // vertex names that lake.
    pDry->m_EdgeList.AddTail(ground.GetVertex(0));
    MarkVertex(ground, 20, 3, LAKE_STATE_INTERIOR);
    MarkVertex(ground, 11, 3, LAKE_STATE_EDGE);
    // With both state bits set the vertex counts as edge only and must not appear in the interior
    // list as well.
    MarkVertex(ground, 12, 3, LAKE_STATE_EDGE | LAKE_STATE_INTERIOR);
    // An ID without a state raises the assertion and lands in neither list. As the flags stay as
    // they are, every rebuild raises it again, so it is announced before each one.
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
    // The lists hold pointers to the vertices, so the new height counts without another rebuild:
    // 0.5 - (-2.5) = 3.
    ground.GetVertex(20)->m_Height = -2.5f;
    pLake->m_WaterLevel = 0.5f;
    EXPECT_EQ(pLake->GetMaxDepth(), 3.0f);
}

// No rebuild is run, so the lake's lists are empty: the query finds its lake by the ID in the
// nearest vertex's flags. At (2, 2) the level 0.5 over ground at -2 gives 2.5.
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
    // This ground is at -2, below the level, but its vertex carries no lake ID, so being low alone
    // gives no depth.
    EXPECT_EQ(Editor_WaterManager::GetWaterDepthAt(&Doc(), 2.0f, 5.0f), 0.0f);
    EXPECT_EQ(Editor_WaterManager::GetWaterDepthAt(&Doc(), -0.5f, 2.0f), 0.0f);
    // The ground is 8 wide, and a position of exactly 8 already counts as outside.
    EXPECT_EQ(Editor_WaterManager::GetWaterDepthAt(&Doc(), 8.0f, 2.0f), 0.0f);
}

// The settings given here differ from the defaults, so one that was not written or not read comes
// back visibly wrong.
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
    // A lake without any vertices is exported too. It is created after 9, and the import must keep
    // that order, not sort by ID.
    Manager().CreateLakeWithID(2)->SetTerrainLayer(V_TERRAIN_LAYER_TOP);

    doc.ExportLakes();
    ASSERT_EQ(doc.m_LevelSystem.m_NumLakeStructs, 2u);
    const std::vector<uint8_t> bytes = SaveLevel();
    ASSERT_FALSE(bytes.empty());
    // The exported records refer to the lakes' engine water, so they have to let go of it before
    // ClearStorage discards them.
    doc.ReturnExportedLakeWater();
    doc.m_LevelSystem.ClearStorage();
    Manager().FreeAllLakes();
    const V_Terrain& reopened = Reopen(bytes);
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
    // No texture animation was chosen for this lake, so it comes back with the manager's default.
    EXPECT_EQ(pBack->m_TextureAnimationID, Manager().m_DefaultTextureAnimation);
    // The vertex lists are not stored as lists: the flags travel with the ground, and the import
    // refills the lists with vertices of the reopened terrain.
    EXPECT_EQ(VertexIndices(pBack->m_EdgeList, reopened), (std::vector<uint32_t>{10}));
    EXPECT_EQ(VertexIndices(pBack->m_InteriorList, reopened), (std::vector<uint32_t>{19}));
    EXPECT_EQ(Text(Manager().FindLake(2)->m_Name), u"Lake 2");
    // The import uses the level's records up. Pointer and count go together, so nothing is left
    // that a second import could place again.
    EXPECT_EQ(doc.m_LevelSystem.m_pLakeData, nullptr);
    EXPECT_EQ(doc.m_LevelSystem.m_NumLakeStructs, 0u);
}

// Two rules apart: a value out of range is limited and the lake placed, but a lake whose ID, layer
// or animation cannot be resolved is set aside whole.
TEST_F(Lakes, StoredValuesOutsideTheirRangesAreBroughtIntoThemAndUnplaceableLakesAreKept)
{
    GiveGround(V_TERRAIN_LAYER_TOP, 8.0f, [](float, float) { return 0.0f; });
    CMedDoc& doc = Doc();
    // Surface 0 is used by the records that should be placed. With an empty animation table it
    // would be past the end, and they would be refused as well.
    ASSERT_GT(doc.m_NumEditorTextureAnimDatas, 0u);
    const struct
    {
        uint32_t lakeID;
        uint32_t layer;
        uint32_t surface;
        uint32_t bump;
        bool placed;
    } cases[] = {
        {20, V_TERRAIN_LAYER_TOP, 0, V_MAX_ULONG, true},
        {21, V_TERRAIN_LAYER_TOP, 0, V_MAX_ULONG, true},
        {20, V_TERRAIN_LAYER_TOP, 0, V_MAX_ULONG, false},                            // the ID a second time
        {22, 5, 0, V_MAX_ULONG, false},                                              // a layer there is not
        {23, V_TERRAIN_LAYER_TOP, 5000, V_MAX_ULONG, false},                         // a surface past the table
        {24, V_TERRAIN_LAYER_TOP, doc.m_NumEditorTextureAnimDatas, V_MAX_ULONG, false}, // just past it
        {25, V_TERRAIN_LAYER_TOP, 0, 7777, false},                                   // a bump past its table
    };
    // The array passes to the level with the assignment below, and ImportLakes clears the pointer,
    // so the test does not free it.
    const uint32_t count = std::size(cases);
    LakeData* pRecords = V_NewArray<LakeData>(count, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < count; ++i)
    {
        pRecords[i].m_LakeID = cases[i].lakeID;
        // m_LakeValue carries the terrain layer, and m_Fraction below comes back as the lake's
        // reflectivity.
        pRecords[i].m_LakeValue = cases[i].layer;
        pRecords[i].m_Angle = 400.0f;
        pRecords[i].m_Fraction = -0.5f;
        pRecords[i].m_SurfaceAnimationID = cases[i].surface;
        pRecords[i].m_BumpAnimationID = cases[i].bump;
    }
    doc.m_LevelSystem.m_pLakeData = pRecords;
    doc.m_LevelSystem.m_NumLakeStructs = count;
    doc.ImportLakes();

    EXPECT_EQ(LakeIDs(Manager().GetUsedList()), (std::vector<uint32_t>{20, 21}));
    const Editor_Water* pLake = Manager().FindLake(20);
    ASSERT_NE(pLake, nullptr);
    // The angle is limited and not wrapped: 400 becomes 360, not 40.
    EXPECT_EQ(pLake->m_Angle, 360.0f);
    EXPECT_EQ(pLake->m_Reflectivity, 0.0f);
    EXPECT_EQ(pLake->m_TextureAnimationID, 0);
    // A stored V_MAX_ULONG means no bump animation and becomes -1, so it is not refused as an
    // index past the table, as 7777 is.
    EXPECT_EQ(pLake->m_BumpAnimationID, -1);
    // A scale factor of 0 is no scale: the default stays.
    EXPECT_EQ(pLake->m_ScaleFactorX, 2u);
    EXPECT_EQ(doc.m_LevelSystem.m_pLakeData, nullptr);
    // What cannot be placed is kept as read, its values unclamped.
    const std::vector<MedKeptRecord<LakeData>>& kept = doc.m_KeptRecords.Get<LakeData>();
    std::vector<uint32_t> keptIDs;
    for (const MedKeptRecord<LakeData>& lake : kept)
    {
        keptIDs.push_back(lake.m_Record.m_LakeID);
        EXPECT_EQ(lake.m_Record.m_Angle, 400.0f);
    }
    // Kept records stay in the order read. ID 20 is among them although a lake 20 was placed,
    // because only its second record was refused.
    EXPECT_EQ(keptIDs, (std::vector<uint32_t>{20, 22, 23, 24, 25}));
}

namespace
{
// Lakes with their engine water: the rasterizer and the water manager started as the 3D view starts them.
class LakeWater : public Lakes
{
protected:
    // The rasterizer has to run before the water manager starts. The environment variables are
    // cleared first, as the X11 and Wayland client libraries read them when connecting.
    void SetUp() override
    {
        Lakes::SetUp();
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        V_RasterizerInitParams params;
        params.m_Resolution = 2;
        params.m_IsWindowed = true;
        // The handle is a bare nonzero number; no window is created for it here.
        ASSERT_TRUE(V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150))));
        ASSERT_TRUE(V_WaterManager::Init(Editor_WaterManager::kNumLakes, V_WaterArchives(),
                                         Editor_WaterManager::WaterDepthCallback, Editor_WaterManager::WindCallback));
    }

    // The lakes and the level's records give up their engine water while its manager still runs;
    // after that the parts go in the reverse order of SetUp. gtest calls TearDown even when SetUp
    // failed, so the document may be null.
    void TearDown() override
    {
        if (m_Doc)
        {
            m_Doc->m_WaterManager.FreeAllLakes();
            m_Doc->m_LevelSystem.FreeLakeData();
        }
        V_WaterManager::Shutdown();
        ReleaseGround();
        V_Rasterizer::Kill();
        Lakes::TearDown();
    }

    // A lake of interior vertices over the columns and rows given (inclusive), ringed by edge vertices.
    Editor_Water& PaintLake(V_Terrain& ground, uint32_t lakeID, uint32_t minX, uint32_t maxX, uint32_t minY,
                            uint32_t maxY)
    {
        // The ring lies one vertex outside the range given, so minX and minY must be at least 1,
        // or the unsigned subtraction wraps, and maxX + 1 and maxY + 1 must still be on the
        // ground. Columns 10 to 14 by rows 4 to 9 mark 7 x 8 = 56 vertices, 30 of them interior.
        const uint32_t across = ground.GetNumVertsAcross();
        for (uint32_t y = minY - 1; y <= maxY + 1; ++y)
            for (uint32_t x = minX - 1; x <= maxX + 1; ++x)
            {
                const bool inside = x >= minX && x <= maxX && y >= minY && y <= maxY;
                MarkVertex(ground, y * across + x, lakeID, inside ? LAKE_STATE_INTERIOR : LAKE_STATE_EDGE);
            }
        Editor_Water* pLake = Manager().CreateLakeWithID(lakeID);
        pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
        // The flags are set and the lake exists, so the rebuild can fill its lists. It refills the
        // other lakes too, which stay as they were because their flags are untouched. The water
        // level is left to the caller.
        Manager().RebuildLakesFromTerrain(&Doc());
        return *pLake;
    }
};
} // namespace

TEST_F(LakeWater, TheWaterCoversTheInteriorWidenedToWholeMultiplesOfFourTiles)
{
    V_Terrain& ground = GiveGround(V_TERRAIN_LAYER_TOP, 32.0f, [](float, float) { return -3.0f; });
    // Interior columns 10 to 14 and rows 4 to 9: the extent widens by one each way to 9..15 by 3..10.
    Editor_Water& lake = PaintLake(ground, 6, 10, 14, 4, 9);
    lake.m_WaterLevel = -1.0f;
    Manager().RebuildAllLakes();
    V_Water* pWater = lake.GetWaterObject();
    ASSERT_NE(pWater, nullptr);
    EXPECT_EQ(lake.m_ExtentMinX, 9u);
    EXPECT_EQ(lake.m_ExtentMaxX, 15u);
    EXPECT_EQ(lake.m_ExtentMinY, 3u);
    EXPECT_EQ(lake.m_ExtentMaxY, 10u);
    // 6 tiles across become 8, 7 deep become 8, at half a tile a water tile.
    EXPECT_EQ(pWater->m_WorldWidth, 8.0f);
    EXPECT_EQ(pWater->m_WorldDepth, 8.0f);
    // The scale factor of 2 puts two water tiles on each terrain tile, so a width of 8 gives 16.
    EXPECT_EQ(pWater->m_NumTilesAcross, 16u);
    V_Vector corner;
    pWater->GetFlatVertexPosition(0, 0, corner);
    EXPECT_EQ(corner.x, 9.0f);
    EXPECT_EQ(corner.y, 3.0f);
    EXPECT_EQ(corner.z, -1.0f);
    EXPECT_EQ(pWater->GetUserID(), 6u);
    // The build asks for the richest level: without bump maps the reflecting one where cube maps can be drawn.
    EXPECT_EQ(lake.m_DetailLevel, Editor_WaterManager::AreCubeMapsUsable() ? 1 : 0);
    // Over an interior vertex the water is inside, away from the lake outside; next to the outside it is shore.
    uint32_t column = 0, row = 0;
    pWater->GetClosestVertexIndices(12.0f, 6.0f, column, row);
    // Of the two low bits, 1 marks a water vertex outside the lake and 2 one on its shore. Neither
    // is set for open water.
    EXPECT_EQ(pWater->GetVertexFlags(column, row) & 3u, 0u);
    const struct
    {
        float x, y;
        uint32_t flags;
    } cases[] = {
        // Past the shore, and on an edge vertex with no interior vertex right of or above it: outside.
        {16.0f, 6.0f, 1u},
        {15.0f, 6.0f, 1u},
        // The last interior column touches the outside: shore.
        {14.0f, 6.0f, 2u},
        // An edge vertex with an interior neighbour right of it is inside.
        {9.0f, 6.0f, 0u},
    };
    for (const auto& c : cases)
    {
        pWater->GetClosestVertexIndices(c.x, c.y, column, row);
        EXPECT_EQ(pWater->GetVertexFlags(column, row) & 3u, c.flags) << c.x << ", " << c.y;
    }

    // Nothing changed: the same water stays.
    Manager().RebuildAllLakes();
    // Comparing pointers shows that the water was not destroyed and made anew with equal values.
    EXPECT_EQ(lake.GetWaterObject(), pWater);

    // Near the far edge the widened surface moves back inside the terrain.
    Editor_Water& edge = PaintLake(ground, 8, 26, 30, 20, 23);
    Manager().RebuildAllLakes();
    ASSERT_NE(edge.GetWaterObject(), nullptr);
    edge.GetWaterObject()->GetFlatVertexPosition(0, 0, corner);
    // Columns 26 to 30 widen to 25..31, which is 6 tiles and becomes 8. Starting at 25 the surface
    // would end at 33, past the ground's 32, so it starts at 23 and ends at 31.
    EXPECT_EQ(corner.x, 23.0f);
    EXPECT_EQ(edge.GetWaterObject()->m_WorldWidth, 8.0f);
}

TEST_F(LakeWater, WavesViscosityAndRipplesTravelWithTheWaterThroughTheLevelFile)
{
    V_Terrain& ground = GiveGround(V_TERRAIN_LAYER_TOP, 32.0f, [](float, float) { return -3.0f; });
    CMedDoc& doc = Doc();
    Editor_Water& lake = PaintLake(ground, 4, 5, 12, 5, 12);
    // The lake has no water yet, so these settings are only stored; the build below must hand them
    // to the new water, which then carries them into the file.
    lake.SetViscosity(0.4f);
    lake.SetRippleDampening(0.2f);
    lake.SetRippleUpdateInterval(250);
    lake.SetRandomRipples(false);
    lake.SetRandomRippleDensity(0.5f);
    lake.AddWaveFunction();
    lake.SetWaveAmplitude(0, 1.5f);
    lake.SetWaveWavelength(0, 4.0f);
    lake.SetWaveSpeed(0, 2.0f);
    lake.SetWaveAffectedByWind(0, true);
    lake.SetWaveDirection(0, V_Vector(0.0f, 1.0f, 0.0f));
    Manager().RebuildAllLakes();
    V_Water* pWater = lake.GetWaterObject();
    ASSERT_NE(pWater, nullptr);

    doc.ExportLakes();
    // The record borrows the lake's own water and holds no copy, so for a while two places refer
    // to one object.
    EXPECT_EQ(doc.m_LevelSystem.m_pLakeData[0].m_hWaterObject, pWater);
    const std::vector<uint8_t> bytes = SaveLevel();
    ASSERT_FALSE(bytes.empty());
    // The save gives the lake its water back before the level's records go.
    doc.ReturnExportedLakeWater();
    doc.m_LevelSystem.ClearStorage();
    EXPECT_EQ(lake.GetWaterObject(), pWater);
    // The user ID is what ties the engine water to its lake, so it must still name lake 4 after
    // the trip through the record.
    EXPECT_EQ(pWater->GetUserID(), 4u);

    Manager().FreeAllLakes();
    Reopen(bytes);
    doc.ImportLakes();

    Editor_Water* pBack = Manager().FindLake(4);
    ASSERT_NE(pBack, nullptr);
    EXPECT_FLOAT_EQ(pBack->m_Viscosity, 0.4f);
    EXPECT_FLOAT_EQ(pBack->m_RippleDampening, 0.2f);
    EXPECT_EQ(pBack->m_RippleUpdateInterval, 250u);
    EXPECT_FALSE(pBack->m_RandomRipples);
    // The random drops start from their defaults again.
    EXPECT_EQ(pBack->m_RandomRippleDensity, 0.95f);
    EXPECT_EQ(pBack->m_RandomRippleMinDepth, 0.006f);
    EXPECT_EQ(pBack->m_RandomRippleInterval, 500u);
    ASSERT_EQ(pBack->m_WaveFunctions.GetSize(), 1u);
    const LakeWaveFunction& wave = *pBack->GetWaveFunction(0);
    EXPECT_FLOAT_EQ(wave.m_Amplitude, 1.5f);
    EXPECT_FLOAT_EQ(wave.m_Wavelength, 4.0f);
    EXPECT_FLOAT_EQ(wave.m_Speed, 2.0f);
    EXPECT_EQ(wave.m_AffectedByWind, 1);
    EXPECT_EQ(wave.m_AffectedByDepth, 0);
    // The direction is compared with a tolerance, unlike the settings above.
    EXPECT_NEAR(wave.m_Direction.y, 1.0f, 1e-4f);
    // The lake is built again from the terrain, and the level's copy of the water is given back.
    ASSERT_NE(pBack->GetWaterObject(), nullptr);
    EXPECT_EQ(doc.m_LevelSystem.m_pLakeData, nullptr);
}

// The ground falls by one per column and the level is 0, so a vertex's depth equals its index.
TEST_F(Lakes, TheLakeBottomDarkensWithDepthFromTheStartToTheEndColour)
{
    V_Terrain& ground = GiveGround(V_TERRAIN_LAYER_TOP, 8.0f, [](float x, float) { return -x; });
    Editor_Water* pLake = Manager().CreateLakeWithID(1);
    pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pLake->m_BottomStartColor = V_Color(0xFF000000u);
    pLake->m_BottomEndColor = V_Color(0xFF0000FEu);
    pLake->m_BottomStartRange = 0.0f;
    pLake->m_BottomEndRange = 4.0f;
    // Colouring goes by the interior list, so the vertices are added to it directly and no flags
    // are needed.
    for (uint32_t x = 0; x <= 6; ++x)
        pLake->m_InteriorList.AddTail(ground.GetVertex(x));
    pLake->m_WaterLevel = 0.0f;
    pLake->ColorLakeBottom(&Doc());
    // At depth 0 the vertex is white and does not take the start colour, which is black here.
    EXPECT_EQ(ground.GetVertex(0)->m_DiffuseColor.GetPacked(), 0xFFFFFFFFu);
    // Two below the level: halfway between the two bottom colours.
    EXPECT_EQ(ground.GetVertex(2)->m_DiffuseColor.GetPacked(), 0xFF00007Fu);
    EXPECT_EQ(ground.GetVertex(4)->m_DiffuseColor.GetPacked(), 0xFF0000FEu);
    EXPECT_EQ(ground.GetVertex(6)->m_DiffuseColor.GetPacked(), 0xFF0000FEu);
}

TEST_F(LakeWater, TheEngineWatersDepthIsTheDepthQueryOnLayersRaisedOrLoweredFromZero)
{
    // The engine's callbacks reach the document the main frame shows.
    const MainFrameShowsDocument shown(Doc());
    struct Case
    {
        uint32_t layer;
        float originHeight;
    };
    for (const Case& c : {Case{V_TERRAIN_LAYER_TOP, 12.0f}, Case{V_TERRAIN_LAYER_BOTTOM, -30.0f}})
    {
        SCOPED_TRACE(c.layer);
        // Ground 3 below the layer's origin height at x < 8, 1 above it beyond; the water 1 below the origin.
        V_Terrain& ground = GiveGround(
            c.layer, 32.0f, [](float x, float) { return x < 8.0f ? -3.0f : 1.0f; },
            V_Vector(0.0f, 0.0f, c.originHeight));
        // The lake of the first pass is still in use during the second, so each layer needs its
        // own ID.
        const uint32_t lakeID = 10 + c.layer;
        const uint32_t across = ground.GetNumVertsAcross();
        // The lake is marked by hand because PaintLake always puts its lake on the top layer.
        for (uint32_t y = 3; y <= 9; ++y)
            for (uint32_t x = 3; x <= 9; ++x)
                MarkVertex(ground, y * across + x, lakeID,
                           x > 3 && x < 9 && y > 3 && y < 9 ? LAKE_STATE_INTERIOR : LAKE_STATE_EDGE);
        Editor_Water* pLake = Manager().CreateLakeWithID(lakeID);
        ASSERT_NE(pLake, nullptr);
        pLake->SetTerrainLayer(c.layer);
        pLake->m_WaterLevel = -1.0f;
        Manager().RebuildLakesFromTerrain(&Doc());
        Manager().RebuildAllLakes();
        V_Water* pWater = pLake->GetWaterObject();
        ASSERT_NE(pWater, nullptr);
        // GetWaterDepthAt is given no layer, so the document's current one has to match the lake,
        // while the callback is handed the water itself.
        Doc().m_CurrentTerrainLayer = c.layer;
        for (float x : {5.0f, 6.5f, 8.5f})
        {
            const float depth = Editor_WaterManager::GetWaterDepthAt(&Doc(), x, 6.0f);
            EXPECT_FLOAT_EQ(Editor_WaterManager::WaterDepthCallback(pWater, x, 6.0f), depth) << x;
            // Height and level both count from the layer's origin: -1 - (-3) = 2, whatever the
            // origin. Beyond x = 8 the ground at 1 is above the water. The fixed number catches
            // both queries being wrong in the same way.
            EXPECT_FLOAT_EQ(depth, x < 8.0f ? 2.0f : 0.0f) << x;
        }
    }
}

// The manager's tick spreads the lakes over threads: each lake still moves exactly as its own tick on this thread
// moves it, its troughs held off its own ground and its waves driven by the level's wind.
TEST_F(LakeWater, TheManagersTickMovesEveryLakeAsItsOwnTickDoes)
{
    const MainFrameShowsDocument shown(Doc());
    // Ground sloping down eastwards and northwards: the lakes' depths differ, and troughs reach the shallow ends.
    V_Terrain& ground =
        GiveGround(V_TERRAIN_LAYER_TOP, 32.0f, [](float x, float y) { return -1.2f - 0.05f * x - 0.03f * y; });
    // UpdateVisibility depends on the camera, so the matrices are set first: from above the middle
    // of the ground, looking straight down.
    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    V_Rasterizer::SetViewMatrix(V_Vector(16.0f, 16.0f, 60.0f), V_Vector(16.0f, 16.0f, 0.0f),
                                V_Vector(0.0f, 1.0f, 0.0f));
    constexpr uint32_t kLakes = 9;
    // Every lake's heights and normals after a few ticks, each made by the manager or by the lake itself.
    const auto tick = [&](bool byManager)
    {
        std::vector<Editor_Water*> lakes;
        for (uint32_t i = 0; i < kLakes; ++i)
        {
            // Nine lakes in a 3 x 3 grid, 10 apart: lake 5 starts at column 22, row 12. With its
            // ring each spans 8 columns, so neighbours never share a vertex. Depths run from about
            // 0.36 at (2, 2) to 2.36 at (27, 27).
            const uint32_t left = 2 + (i % 3) * 10, bottom = 2 + (i / 3) * 10;
            Editor_Water& lake = PaintLake(ground, 11 + i, left, left + 5, bottom, bottom + 5);
            lake.m_WaterLevel = -1.0f;
            lake.AddWaveFunction();
            lake.SetWaveAffectedByWind(0, true);
            lake.SetWaveAffectedByDepth(0, true);
            lake.SetWaveDirection(0, V_Vector(0.6f, 0.8f, 0.0f));
            lakes.push_back(&lake);
        }
        // The build creates the water objects, so visibility and the random seeds can only be set
        // after it.
        Manager().RebuildAllLakes();
        V_WaterManager::UpdateVisibility();
        for (uint32_t i = 0; i < kLakes; ++i)
        {
            V_Water* pWater = lakes[i]->GetWaterObject();
            EXPECT_TRUE(pWater && pWater->IsVisible());
            // Each lake gets its own fixed seed, the same in both runs. Otherwise the random drops
            // would fall differently and the surfaces could not be compared.
            if (pWater)
                pWater->GetRippleManager().m_Random.Seed(100 + i);
        }
        // One short step and one long one, with the same times in both runs.
        for (uint32_t time : {1000u, 1016u, 1400u})
        {
            if (byManager)
                Manager().Animate(&Doc(), time);
            else
                for (Editor_Water* pLake : lakes)
                    pLake->Animate(time);
        }
        std::vector<float> surface;
        for (Editor_Water* pLake : lakes)
            if (V_Water* pWater = pLake->GetWaterObject())
                for (uint32_t v = 0; v < pWater->m_NumVertsAcross * pWater->m_NumVertsDeep; ++v)
                {
                    const V_WaterVertex& vertex = *pWater->GetVertex(v);
                    surface.insert(surface.end(),
                                   {vertex.m_Height, vertex.m_Normal.x, vertex.m_Normal.y, vertex.m_Normal.z});
                }
        // Frees the lakes so that the next run takes the same IDs again and builds its water from
        // rest.
        Manager().FreeAllLakes();
        return surface;
    };
    const std::vector<float> ownTicks = tick(false);
    // Two empty results would compare equal, so the comparison below means nothing without this
    // check.
    ASSERT_FALSE(ownTicks.empty());
    // The waves moved the surface, and some troughs were held off the ground.
    EXPECT_TRUE(std::any_of(ownTicks.begin(), ownTicks.end(), [](float value) { return value < -0.5f; }));
    // The floats are compared exactly, with no tolerance: spreading the work over threads must not
    // change a single value.
    EXPECT_EQ(tick(true), ownTicks);
}

// The factor is the reflectivity times 2^32, so 0.5 gives 0x80000000. A full 1.0 would give 2^32,
// which does not fit in 32 bits, hence the limit of 0.99; below zero the result is 0.
TEST(LakeReflection, TheTextureFactorIsTheReflectivityKeptBelowOneAsA32BitFraction)
{
    const struct
    {
        float reflectivity;
        uint32_t factor;
    } cases[] = {
        {0.0f, 0u},
        {-0.2f, 0u},
        {0.5f, 0x80000000u},
        {0.99f, static_cast<uint32_t>(0.99f * 4294967296.0)},
        {1.5f, static_cast<uint32_t>(0.99f * 4294967296.0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Editor_WaterManager::ReflectivityFactor(c.reflectivity), c.factor) << c.reflectivity;
}

// In the plain case du is left minus right and dv is above minus below, from the first byte of
// each 4-byte pixel. At (1, 0) that is 10 - 40 = -30 and 20 - 5 = 15.
TEST(LakeBumpmap, EachPixelTakesTheSlopesOfItsNeighboursWithTheImageEdgeStandingBeyondIt)
{
    // 3 x 2 source pixels whose first bytes are 10 20 40 / 70 5 90; a pitch wider than the row.
    const uint8_t firstBytes[2][3] = {{10, 20, 40}, {70, 5, 90}};
    // A row takes 3 x 4 = 12 bytes but rows start 16 apart, so code that stepped by the width
    // would read the second row from the wrong place.
    constexpr int32_t kSourcePitch = 16;
    uint8_t source[2 * kSourcePitch] = {};
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            source[y * kSourcePitch + x * 4] = firstBytes[y][x];
    uint8_t bump[2 * 12] = {};
    Editor_Water::BuildBumpPixels(source, kSourcePitch, bump, 12, 3, 2);
    const auto pixel = [&](uint32_t x, uint32_t y) { return bump + y * 12 + x * 4; };
    struct Expected
    {
        uint32_t x, y;
        int8_t du, dv;
        uint8_t luminance;
    };
    const Expected cases[] = {
        // The left edge stands in for the column before the first: l = c.
        {0, 0, 10 - 20, 10 - 70, 63},
        {1, 0, 10 - 40, 20 - 5, 63},
        // The right edge likewise: r = c.
        {2, 0, 20 - 40, 40 - 90, 63},
        // A pit below both neighbours takes the larger drop; the row below the last is the last.
        {1, 1, 65, 20 - 5, 63},
        {0, 1, 70 - 5, 10 - 70, 63},
    };
    for (const Expected& e : cases)
    {
        SCOPED_TRACE(testing::Message() << e.x << ", " << e.y);
        // The slopes are signed values kept in unsigned bytes, so -60 is stored as 196 and must be
        // cast back before comparing.
        EXPECT_EQ(static_cast<int8_t>(pixel(e.x, e.y)[0]), e.du);
        EXPECT_EQ(static_cast<int8_t>(pixel(e.x, e.y)[1]), e.dv);
        EXPECT_EQ(pixel(e.x, e.y)[2], e.luminance);
        EXPECT_EQ(pixel(e.x, e.y)[3], 0);
    }
}

TEST_F(LakeWater, TheDetailLevelDropsToWhatTheDeviceCanDraw)
{
    V_Terrain& ground = GiveGround(V_TERRAIN_LAYER_TOP, 32.0f, [](float, float) { return -3.0f; });
    Editor_Water& lake = PaintLake(ground, 6, 10, 14, 4, 9);
    lake.m_WaterLevel = -1.0f;
    Manager().RebuildAllLakes();
    ASSERT_NE(lake.GetWaterObject(), nullptr);
    // Without bump-environment textures there is no bump map, so level 2 is never reached.
    EXPECT_FALSE(Editor_WaterManager::AreBumpMapsUsable());
    EXPECT_EQ(lake.m_hBumpmapTexture, V_INVALID_HANDLE);
    const int32_t reflecting = Editor_WaterManager::AreCubeMapsUsable() ? 1 : 0;
    // Level 0 comes between the two higher requests, so the last one has to switch the reflection
    // on again and cannot pass on what the first left behind.
    for (auto [requested, level] : {std::pair{2, reflecting}, std::pair{0, 0}, std::pair{1, reflecting}})
    {
        lake.SetDetailLevel(&Doc(), requested);
        EXPECT_EQ(lake.m_DetailLevel, level) << requested;
        // Texture channel 1 serves the reflecting level alone and must be off at level 0, so the
        // water object is checked as well as the stored number.
        EXPECT_EQ(lake.GetWaterObject()->GetTextureChannel(1)->IsEnabled(), level == 1) << requested;
    }
    // Saving writes every water at level 0 and the level comes back after.
    Manager().SetWaterQualityLevel(0);
    EXPECT_EQ(lake.m_DetailLevel, 0);
    // The quality level is a request to the manager for its lakes and is cut down like a lake's
    // own: asking for 2 gives the reflecting level at best.
    Manager().SetWaterQualityLevel(2);
    EXPECT_EQ(lake.m_DetailLevel, reflecting);
}
