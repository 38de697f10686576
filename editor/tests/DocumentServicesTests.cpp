#include "BareGround.h"

#include "editor/lakes/Editor_WaterManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/pathing/PathingData.h"

#include <cmath>
#include <functional>
#include <set>
#include <string>

using namespace MedTest;

namespace
{
class DocumentServices : public GroundFixture
{
protected:
    // Hills steep enough to close some tiles to each category, on a layer with its pathing records.
    void GiveHillyTopLayer()
    {
        GiveGround(V_TERRAIN_LAYER_TOP, 32.0f,
                   [](float x, float y) { return 6.0f * std::sin(x * 0.5f) * std::cos(y * 0.3f); });
        Doc().CreateLayerPassability(V_TERRAIN_LAYER_TOP);
    }

    V_BitArray* Strict(uint32_t layer, uint32_t category)
    {
        return Doc().m_TerrainManager.GetEditorTerrain(layer)->GetStrictPassabilityMap(category);
    }
};

uint32_t CountSet(const V_BitArray& bits)
{
    uint32_t count = 0;
    for (uint32_t i = 0; i < bits.GetNumBits(); ++i)
        count += bits.IsBitSet(i) ? 1 : 0;
    return count;
}
} // namespace

TEST_F(DocumentServices, RebuildWithoutABottomLayerBuildsTheTopLayersStrictAndLevelMaps)
{
    GiveHillyTopLayer();
    CMedDoc& doc = Doc();
    ASSERT_EQ(doc.m_NumEditorPathingCategoryDatas, 2u);
    // The designer closes an open tile of the first category: the level's map keeps it closed, the strict one
    // does not.
    V_BitArray* pUserMap = doc.m_LevelSystem.GetUserImpassabilityMap(V_TERRAIN_LAYER_TOP, 0);
    ASSERT_NE(pUserMap, nullptr);
    doc.RebuildAllPassability();
    uint32_t closed = 33 * 5;
    while (closed < 32 * 32 && !Strict(V_TERRAIN_LAYER_TOP, 0)->IsBitSet(closed))
        ++closed;
    ASSERT_LT(closed, 32u * 32u);
    pUserMap->ClearBit(closed);
    doc.m_DisplayPassability = false;
    doc.RebuildAllPassability();
    EXPECT_TRUE(doc.m_DisplayPassability);

    for (uint32_t category = 0; category < 2; ++category)
    {
        const V_BitArray& strict = *Strict(V_TERRAIN_LAYER_TOP, category);
        ASSERT_EQ(strict.GetNumBits(), 32u * 32u) << category;
        // Some tiles are too steep, not all.
        EXPECT_GT(CountSet(strict), 0u);
        EXPECT_LT(CountSet(strict), strict.GetNumBits());
        const PassabilityMap* pLevelMap = doc.m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, category);
        ASSERT_NE(pLevelMap, nullptr);
        for (uint32_t tile = 0; tile < strict.GetNumBits(); ++tile)
            EXPECT_EQ(pLevelMap->IsPassable(tile), strict.IsBitSet(tile) && !(category == 0 && tile == closed))
                << category << " " << tile;
    }
    // The steeper category is open on fewer tiles.
    EXPECT_LT(CountSet(*Strict(V_TERRAIN_LAYER_TOP, 1)), CountSet(*Strict(V_TERRAIN_LAYER_TOP, 0)));
}

TEST_F(DocumentServices, LayerWithoutGroundOnlyMarksTheDisplay)
{
    CMedDoc& doc = Doc();
    doc.m_DisplayPassability = false;
    doc.RebuildPassability(V_TERRAIN_LAYER_BOTTOM, 0);
    EXPECT_TRUE(doc.m_DisplayPassability);
}

TEST_F(DocumentServices, CategoryThatIsNoValidEntryHasNoMapToRebuild)
{
    CMedDoc& doc = Doc();
    // The level creates no pathing maps for a row that is not a valid entry; the rebuild must not look for them.
    doc.m_pEditorPathingCategoryData[1].m_IsValidEntry = false;
    GiveHillyTopLayer();
    doc.m_DisplayPassability = false;
    doc.RebuildPassability(V_TERRAIN_LAYER_TOP, 1);
    EXPECT_FALSE(doc.m_DisplayPassability);
    // Its strict map keeps every tile passable, as the layer's set-up made it.
    EXPECT_EQ(CountSet(*Strict(V_TERRAIN_LAYER_TOP, 1)), 32u * 32u);
    const PassabilityMap* pLevelMap = doc.m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, 1);
    EXPECT_TRUE(pLevelMap == nullptr || pLevelMap->GetNumTilesAcross() == 0);
    // A category past the table is refused with its assertion.
    VorneTest::ExpectAssertion(u"pathingCategoryIndex < m_NumEditorPathingCategoryDatas");
    doc.RebuildPassability(V_TERRAIN_LAYER_TOP, 2);
}

TEST(PickModelVariant, DrawFallsToTheFirstVariantWhoseCumulativeWeightReachesIt)
{
    EditorModelEventData modelEvent;
    modelEvent.m_NumModelResources = 3;
    const int32_t ids[] = {501, 502, 503};
    const int32_t weights[] = {1, 0, 3};
    for (uint32_t k = 0; k < 3; ++k)
    {
        modelEvent.m_ModelResourceIDs[k] = ids[k];
        modelEvent.m_ModelResourceWeights[k] = weights[k];
    }
    const struct
    {
        uint32_t r;
        int32_t model;
    } cases[] = {{1, 501}, {2, 503}, {3, 503}, {4, 503}, {5, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(CMedDoc::ChooseModelVariant(modelEvent, c.r), c.model) << c.r;
}

TEST_F(DocumentServices, PickedVariantsFollowTheirWeights)
{
    EditorModelEventData modelEvent;
    modelEvent.m_NumModelResources = 3;
    modelEvent.m_ModelResourceIDs[0] = 11;
    modelEvent.m_ModelResourceIDs[1] = 12;
    modelEvent.m_ModelResourceIDs[2] = 13;
    modelEvent.m_ModelResourceWeights[0] = 1;
    modelEvent.m_ModelResourceWeights[2] = 3;
    CMedDoc& doc = Doc();
    doc.m_Random.Seed(7);
    std::multiset<int32_t> picked;
    for (int i = 0; i < 400; ++i)
        picked.insert(doc.PickModelVariant(&modelEvent));
    EXPECT_EQ(picked.count(12), 0u);
    EXPECT_GT(picked.count(11), 50u);
    EXPECT_GT(picked.count(13), 250u);
    EXPECT_EQ(picked.count(11) + picked.count(13), 400u);

    modelEvent.m_NumModelResources = 0;
    VorneTest::ExpectAssertion(u"numVariants > 0");
    EXPECT_EQ(doc.PickModelVariant(&modelEvent), -1);
}

namespace
{
// Changes nothing itself: the test changes the ground beside it, as a brush's command does.
class GroundEditCmd : public UndoableCmd
{
public:
    bool Execute() override { return true; }
    bool UnExecute() override { return true; }
};
} // namespace

// A rebuild over the inputs of the last one keeps its maps; any input that changed builds them again. The case that
// changes the ground without telling the document shows which maps were kept.
TEST_F(DocumentServices, RebuildBuildsAgainOnlyMapsWhoseInputsChanged)
{
    const struct
    {
        const char* name;
        // Changes one input of the first category's maps of the top layer.
        std::function<void(CMedDoc&)> change;
        bool rebuilds;
    } cases[] = {
        {"nothing", [](CMedDoc&) {}, false},
        {"the ground, unnoticed", [](CMedDoc&) {}, false},
        {"the ground, noted", [](CMedDoc& doc) { doc.NoteGroundEdit(); }, true},
        {"the ground, by a command",
         [](CMedDoc& doc)
         { EXPECT_TRUE(doc.ExecuteCommand(V_NewObject<GroundEditCmd>(u"" __FILE__, __LINE__), false)); },
         true},
        {"the ground, by an undo",
         [](CMedDoc& doc)
         {
             EXPECT_TRUE(doc.ExecuteCommand(V_NewObject<GroundEditCmd>(u"" __FILE__, __LINE__), false));
             doc.RebuildAllPassability();
             doc.Undo();
         },
         true},
        {"the lakes", [](CMedDoc& doc) { doc.m_WaterManager.RebuildAllLakes(); }, true},
        {"the category's slope",
         [](CMedDoc& doc) { doc.m_LevelSystem.GetPathingData(V_TERRAIN_LAYER_TOP, 0)->m_MaxSlope = 89.0f; }, true},
        {"the painted map",
         [](CMedDoc& doc)
         { doc.m_LevelSystem.GetUserImpassabilityMap(V_TERRAIN_LAYER_TOP, 0)->ClearBit(32 * 16 + 16); },
         true},
        {"the margins", [](CMedDoc& doc) { doc.m_LevelSystem.SetPassabilityMarginMinX(V_TERRAIN_LAYER_TOP, 4.0f); },
         true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GiveHillyTopLayer();
        CMedDoc& doc = Doc();
        V_Terrain& ground = *doc.m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
        doc.RebuildAllPassability();
        const V_BitArray before = doc.m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, 0)->GetMap();
        const V_BitArray strictBefore = *Strict(V_TERRAIN_LAYER_TOP, 0);
        // The ground flattened under every case but the first: each then has an input to see.
        if (std::string(c.name) != "nothing")
        {
            for (uint32_t i = 0; i < ground.GetNumVertsAcross() * ground.GetNumVertsDeep(); ++i)
                ground.SetVertexHeight(i, 0.0f);
            ground.RebuildSurface();
        }
        c.change(doc);
        doc.RebuildAllPassability();
        const V_BitArray kept = doc.m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, 0)->GetMap();
        const V_BitArray keptStrict = *Strict(V_TERRAIN_LAYER_TOP, 0);
        // What a build over the inputs as they are now gives.
        ASSERT_TRUE(
            doc.m_LevelSystem.BuildPassabilityMap(V_TERRAIN_LAYER_TOP, 0, Editor_WaterManager::GetWaterDepthAt, false));
        const V_BitArray built = doc.m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, 0)->GetMap();
        if (c.rebuilds)
        {
            EXPECT_FALSE(built == before);
            EXPECT_TRUE(kept == built);
        }
        else
            EXPECT_TRUE(kept == before);
        // The strict map is built with the level's: it changes on the flat ground.
        EXPECT_EQ(keptStrict == strictBefore, !c.rebuilds);
        ReleaseGround();
    }
}
