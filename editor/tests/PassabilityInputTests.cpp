// The Passability mode's strokes in the 3D view: which ticks make painting steps and how they join the history,
// Ctrl erasing, and what the release rebuilds (the category's passability, or after roadblocks the regions).

#include "HintLog.h"
#include "HistorySteps.h"
#include "ViewedGround.h"

#include "editor/lakes/Editor_WaterManager.h"
#include "game/pathing/PassabilityMap.h"
#include "game/pathing/PathingData.h"

#include <string>
#include <vector>

using namespace MedTest;

namespace
{
constexpr uint32_t kMapTiles = 32;
// The sample data's categories: the first builds regions (and has a roadblock map), the second does not.
constexpr uint32_t kGroundCategory = 0;
constexpr uint32_t kLargeCategory = 1;
constexpr uint32_t kCentreTile = 10 * kMapTiles + 10;

class PassabilityStrokes : public ViewedGround
{
protected:
    void SetUp() override
    {
        ViewedGround::SetUp();
        GiveViewedGround(static_cast<float>(kMapTiles));
        CMedDoc& doc = Doc();
        doc.m_EditMode = EDITMODE_PASSABILITY;
        doc.m_PlaceSelectMode = 1;
        doc.m_CurrentPathingCategory = kGroundCategory;
        doc.m_NumBrushFootprint = 0;
        for (uint32_t row = 9; row <= 11; ++row)
            for (uint32_t column = 9; column <= 11; ++column)
                doc.m_BrushFootprint[doc.m_NumBrushFootprint++] = {1.0f, row * (kMapTiles + 1) + column, column, row,
                                                                   0};
        doc.RebuildAllPassability();
        doc.m_LevelSystem.BuildRegions(Editor_WaterManager::GetWaterDepthAt, 0);
        m_Log.m_pDoc = &doc;
        doc.AddView(&m_Log);
    }

    void TearDown() override
    {
        if (m_Doc)
            m_Doc->RemoveView(&m_Log);
        ViewedGround::TearDown();
    }

    // One tick of the view's input: the buttons now and before, and a move of the mouse.
    void Tick(bool left, bool leftBefore, bool moved, bool ctrl = false)
    {
        RV_InputState input;
        input.m_Picked = true;
        input.m_LeftButton = left;
        input.m_LeftButtonLastTick = leftBefore;
        input.m_MouseDeltaX = moved ? 3 : 0;
        input.m_Ctrl = ctrl;
        // The view's poll notes the button before it hands the record on.
        m_View.m_LeftButtonWasDown = left;
        m_View.DispatchInput(Doc(), input);
    }

    bool Impassable(uint32_t category, uint32_t tile)
    {
        const PassabilityMap* pMap = Doc().m_LevelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, category);
        EXPECT_NE(pMap, nullptr);
        return pMap != nullptr && !pMap->GetMap().IsBitSet(tile);
    }

    const PathingData& Data(uint32_t category)
    {
        return *Doc().m_LevelSystem.GetPathingData(V_TERRAIN_LAYER_TOP, category);
    }

    HintLog m_Log;
};
} // namespace

TEST_F(PassabilityStrokes, APressWithMovementGivesTwoStepsAndTheHeldTicksJoinTheSecond)
{
    const std::u16string paint = u"Paint Impassability";
    Tick(true, false, true);
    EXPECT_EQ(HistorySteps(Doc()), (std::vector<std::u16string>{paint, paint}));
    Tick(true, true, true);
    Tick(true, true, false);
    Tick(true, true, true);
    EXPECT_EQ(HistorySteps(Doc()), (std::vector<std::u16string>{paint, paint + u" [" + paint + u"] [" + paint + u"]"}));
    EXPECT_TRUE(Impassable(kGroundCategory, kCentreTile));

    // Ctrl erases; a press without movement is one step.
    Tick(false, true, false);
    Tick(true, false, false, true);
    EXPECT_EQ(HistorySteps(Doc()).size(), 3u);
    Tick(false, true, false, true);
    EXPECT_FALSE(Impassable(kGroundCategory, kCentreTile));
}

TEST_F(PassabilityStrokes, NothingIsPaintedInTheSelectSubModeOrWithoutACategory)
{
    Doc().m_PlaceSelectMode = 2;
    Tick(true, false, true);
    Doc().m_PlaceSelectMode = 1;
    Doc().m_CurrentPathingCategory = V_MAX_ULONG;
    Tick(true, false, true);
    EXPECT_TRUE(HistorySteps(Doc()).empty());
}

// After impassability only the current category is built again: a change to another category's painted map waits.
// After roadblocks the regions are built again from the maps as they stand; the panel hears of both.
TEST_F(PassabilityStrokes, TheReleaseRebuildsTheCategoryOrAfterRoadblocksTheRegions)
{
    V_BitArray* pLargeMap = Doc().m_LevelSystem.GetUserImpassabilityMap(V_TERRAIN_LAYER_TOP, kLargeCategory);
    ASSERT_NE(pLargeMap, nullptr);
    pLargeMap->SetBit(kCentreTile, false);
    const V_BitArray regionRoadblocks = Data(kGroundCategory).m_RegionInputs.m_RoadBlockMap;

    Tick(true, false, false);
    m_Log.m_Hints.clear();
    Tick(false, true, false);
    EXPECT_TRUE(Impassable(kGroundCategory, kCentreTile));
    EXPECT_FALSE(Impassable(kLargeCategory, kCentreTile));
    EXPECT_EQ(m_Log.Codes(), (std::vector<uintptr_t>{53}));

    // Roadblocks on open ground: the regions take them only when the stroke ends.
    Doc().Undo();
    Doc().RebuildAllPassability();
    Doc().m_PassabilityTool = 4;
    Tick(true, false, false);
    Tick(true, true, true);
    EXPECT_FALSE(Data(kGroundCategory).m_pRoadBlockMap->IsBitSet(kCentreTile));
    EXPECT_TRUE(Data(kGroundCategory).m_RegionInputs.m_RoadBlockMap == regionRoadblocks);
    m_Log.m_Hints.clear();
    Tick(false, true, false);
    EXPECT_TRUE(Data(kGroundCategory).m_RegionInputs.m_RoadBlockMap == *Data(kGroundCategory).m_pRoadBlockMap);
    EXPECT_FALSE(Data(kGroundCategory).m_RegionInputs.m_RoadBlockMap == regionRoadblocks);
    EXPECT_EQ(m_Log.Codes(), (std::vector<uintptr_t>{53}));
}
