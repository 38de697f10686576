// The passability brushes and clear buttons: what a step changes of the painted tile maps, what its undo gives back,
// and which layer and category the commands act on.

#include "HistorySteps.h"
#include "ViewedGround.h"
#include "game/Level.h"

#include "editor/markup/PassabilityClearCmd.h"
#include "editor/markup/PassabilityPaintCmd.h"
#include "game/pathing/PassabilityMap.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace MedTest;

namespace
{
constexpr uint32_t kTiles = 32;
// The sample data's categories: the first builds regions (and has a roadblock map), the second does not.
constexpr int32_t kGround = 0;
constexpr int32_t kLarge = 1;

using Tile = std::pair<uint32_t, uint32_t>;
using MapOf = V_BitArray* (Level::*)(uint32_t, uint32_t) const;

struct Brush
{
    const char* name;
    std::function<PassabilityPaintCmd*()> make;
    MapOf map;
    // The bit a painted tile has.
    bool painted;
};

const std::vector<Brush>& Brushes()
{
    static const std::vector<Brush> brushes = {
        {"impassability", [] { return V_NewObject<PaintImpassabilityCmd>(V_THIS_FILE, __LINE__); },
         &Level::GetUserImpassabilityMap, false},
        {"passability", [] { return V_NewObject<PaintPassabilityCmd>(V_THIS_FILE, __LINE__); },
         &Level::GetUserPassabilityMap, true},
        {"roadblocks", [] { return V_NewObject<PaintRoadblocksCmd>(V_THIS_FILE, __LINE__); }, &Level::GetRoadBlockMap,
         false},
    };
    return brushes;
}

class PassabilityCommands : public ViewedGround
{
protected:
    void SetUp() override
    {
        ViewedGround::SetUp();
        GiveViewedGround(static_cast<float>(kTiles));
    }

    // The brush footprint: every vertex of the square of columns and rows first to last (both included).
    void Footprint(uint32_t first, uint32_t last) { Footprint(first, last, first, last); }
    void Footprint(uint32_t firstColumn, uint32_t lastColumn, uint32_t firstRow, uint32_t lastRow)
    {
        CMedDoc& doc = Doc();
        doc.m_NumBrushFootprint = 0;
        for (uint32_t row = firstRow; row <= lastRow; ++row)
            for (uint32_t column = firstColumn; column <= lastColumn; ++column)
                doc.m_BrushFootprint[doc.m_NumBrushFootprint++] = {1.0f, row * (kTiles + 1) + column, column, row, 0};
    }

    V_BitArray& Map(MapOf map, uint32_t layer = kTop, int32_t category = kGround)
    {
        V_BitArray* pMap = (Doc().m_LevelSystem.*map)(layer, static_cast<uint32_t>(category));
        EXPECT_NE(pMap, nullptr);
        return *pMap;
    }

    // The tiles of the map whose bit is the value given.
    std::set<Tile> TilesWith(MapOf map, bool value, uint32_t layer = kTop, int32_t category = kGround)
    {
        const V_BitArray& bits = Map(map, layer, category);
        std::set<Tile> tiles;
        for (uint32_t i = 0; i < bits.GetNumBits(); ++i)
            if (bits.IsBitSet(i) == value)
                tiles.insert({i % kTiles, i / kTiles});
        return tiles;
    }

    static std::set<Tile> Square(uint32_t first, uint32_t last)
    {
        std::set<Tile> tiles;
        for (uint32_t row = first; row <= last; ++row)
            for (uint32_t column = first; column <= last; ++column)
                tiles.insert({column, row});
        return tiles;
    }

    static std::set<Tile> Cells(const PassabilityPaintCmd& cmd)
    {
        std::set<Tile> tiles;
        for (const BrushFootprintEntry& cell : cmd.GetChangedCells())
            tiles.insert({cell.m_Column, cell.m_Row});
        return tiles;
    }

    // One stroke step of the brush made as the view makes it: a new history entry or a child of the stroke.
    PassabilityPaintCmd* Step(const Brush& brush, bool paint, bool asChild, int32_t category = kGround)
    {
        PassabilityPaintCmd* pCmd = brush.make();
        pCmd->Init(&Doc(), category, paint);
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, asChild));
        return pCmd;
    }
};
} // namespace

TEST_F(PassabilityCommands, AStepChangesOnlyTilesNotYetPaintedAndItsUndoGivesBackExactlyThose)
{
    for (const Brush& brush : Brushes())
    {
        SCOPED_TRACE(brush.name);
        V_BitArray& map = Map(brush.map);
        // Two tiles under the brush were painted before the stroke, one beside it.
        const Tile marked[] = {{5, 5}, {7, 6}, {12, 12}};
        for (const Tile& tile : marked)
            map.SetBit(tile.first + tile.second * kTiles, brush.painted);
        const V_BitArray before = map;
        const std::set<Tile> paintedBefore = TilesWith(brush.map, brush.painted);

        Footprint(4, 8);
        const PassabilityPaintCmd* pFirst = Step(brush, true, false);
        std::set<Tile> expected = Square(4, 8);
        expected.erase({5, 5});
        expected.erase({7, 6});
        EXPECT_EQ(Cells(*pFirst), expected);
        std::set<Tile> painted = paintedBefore;
        painted.insert(expected.begin(), expected.end());
        EXPECT_EQ(TilesWith(brush.map, brush.painted), painted);
        EXPECT_TRUE(Doc().IsModified());

        // The same tiles again: nothing left to change, and its undo changes nothing.
        const PassabilityPaintCmd* pSecond = Step(brush, true, false);
        EXPECT_TRUE(pSecond->GetChangedCells().empty());
        const V_BitArray afterFirst = map;
        Doc().Undo();
        EXPECT_TRUE(map == afterFirst);
        Doc().Undo();
        EXPECT_TRUE(map == before);

        // Erasing over a wider square takes the paint off only the tiles that had it; undo paints them again.
        Footprint(3, 13);
        const PassabilityPaintCmd* pErase = Step(brush, false, false);
        EXPECT_EQ(Cells(*pErase), paintedBefore);
        EXPECT_TRUE(TilesWith(brush.map, brush.painted).empty());
        Doc().Undo();
        EXPECT_TRUE(map == before);
        // Redo records its tiles anew.
        Doc().Redo();
        EXPECT_EQ(Cells(*pErase), paintedBefore);
        Doc().Undo();
        Doc().ResetHistory(false);
        // The next map's brush starts on open ground: roadblocks do not stay on tiles made impassable.
        for (const Tile& tile : marked)
            map.SetBit(tile.first + tile.second * kTiles, !brush.painted);
        Doc().RebuildAllPassability();
    }
}

TEST_F(PassabilityCommands, TheFarRowAndColumnOfVerticesOwnNoTile)
{
    for (const Brush& brush : Brushes())
    {
        SCOPED_TRACE(brush.name);
        const V_BitArray before = Map(brush.map);
        Footprint(kTiles - 2, kTiles);
        const PassabilityPaintCmd* pCmd = Step(brush, true, false);
        const std::set<Tile> corner = {{30, 30}, {31, 30}, {30, 31}, {31, 31}};
        EXPECT_EQ(Cells(*pCmd), corner);
        EXPECT_EQ(TilesWith(brush.map, !brush.painted).size() + corner.size(), static_cast<size_t>(kTiles * kTiles))
            << "no tile outside the corner changed";
        Doc().Undo();
        EXPECT_TRUE(Map(brush.map) == before);
        Doc().ResetHistory(false);
    }
}

TEST_F(PassabilityCommands, AStrokeUndoesItsLaterStepsFirst)
{
    // Paint, then erase part of what was painted, in one stroke: only the reverse order gives the map back.
    const Brush& brush = Brushes()[1];
    const V_BitArray before = Map(brush.map);
    Footprint(2, 6);
    Step(brush, true, false);
    Footprint(4, 8);
    Step(brush, false, true);
    Footprint(5, 9);
    Step(brush, true, true);
    EXPECT_EQ(HistorySteps(Doc()),
              (std::vector<std::u16string>{u"Paint Passability [Paint Passability] [Paint Passability]"}));
    Doc().Undo();
    EXPECT_TRUE(Map(brush.map) == before);
    Doc().Redo();
    std::set<Tile> painted = Square(2, 6);
    for (const Tile& tile : Square(4, 8))
        painted.erase(tile);
    const std::set<Tile> last = Square(5, 9);
    painted.insert(last.begin(), last.end());
    EXPECT_EQ(TilesWith(brush.map, true), painted);
}

TEST_F(PassabilityCommands, PaintedTilesDecideTheBuiltPassabilityOfTheirCategoryAtOnce)
{
    CMedDoc& doc = Doc();
    const PassabilityMap* pBuilt = doc.m_LevelSystem.GetPassMap(kTop, kGround);
    ASSERT_NE(pBuilt, nullptr);
    ASSERT_TRUE(pBuilt->IsPassable(10, 10));
    Footprint(10, 10);
    Step(Brushes()[0], true, false);
    EXPECT_FALSE(pBuilt->IsPassable(10, 10));
    Doc().Undo();
    EXPECT_TRUE(pBuilt->IsPassable(10, 10));
}

TEST_F(PassabilityCommands, ClearingActsOnItsOwnLayerAndCategoryAfterTheViewSwitchedLayer)
{
    GiveGround(kBottom, static_cast<float>(kTiles), [](float, float) { return 0.0f; });
    const struct
    {
        const char* name;
        std::function<PassabilityClearCmd*()> make;
        MapOf map;
        bool painted;
    } clears[] = {
        {"impassability", [] { return V_NewObject<ClearImpassabilityCmd>(V_THIS_FILE, __LINE__); },
         &Level::GetUserImpassabilityMap, false},
        {"passability", [] { return V_NewObject<ClearPassabilityCmd>(V_THIS_FILE, __LINE__); },
         &Level::GetUserPassabilityMap, true},
    };
    CMedDoc& doc = Doc();
    for (const auto& c : clears)
    {
        SCOPED_TRACE(c.name);
        // Marks on both layers and in both categories.
        for (uint32_t layer : {kTop, kBottom})
            for (int32_t category : {kGround, kLarge})
                for (uint32_t i = 0; i < 40; i += 3 + layer + static_cast<uint32_t>(category))
                    Map(c.map, layer, category).SetBit(i, c.painted);
        const V_BitArray topLarge = Map(c.map, kTop, kLarge);
        const V_BitArray topGround = Map(c.map, kTop, kGround);
        const V_BitArray bottomLarge = Map(c.map, kBottom, kLarge);

        doc.m_CurrentTerrainLayer = kTop;
        PassabilityClearCmd* pClear = c.make();
        pClear->Init(&doc, kLarge);
        ASSERT_TRUE(doc.ExecuteCommand(pClear, false));
        EXPECT_TRUE(TilesWith(c.map, c.painted, kTop, kLarge).empty());
        EXPECT_TRUE(Map(c.map, kTop, kGround) == topGround);
        EXPECT_TRUE(Map(c.map, kBottom, kLarge) == bottomLarge);

        doc.m_CurrentTerrainLayer = kBottom;
        doc.Undo();
        EXPECT_TRUE(Map(c.map, kTop, kLarge) == topLarge);
        EXPECT_TRUE(Map(c.map, kBottom, kLarge) == bottomLarge);
        doc.Redo();
        EXPECT_TRUE(TilesWith(c.map, c.painted, kTop, kLarge).empty());
        EXPECT_TRUE(Map(c.map, kBottom, kLarge) == bottomLarge);
        doc.Undo();
        doc.ResetHistory(false);
    }
}

TEST_F(PassabilityCommands, AStepWithNothingToWorkOnIsNotRecorded)
{
    CMedDoc& doc = Doc();
    const std::vector<std::u16string> history = HistorySteps(doc);
    // No footprint under the cursor.
    doc.m_NumBrushFootprint = 0;
    PassabilityPaintCmd* pEmpty = V_NewObject<PaintImpassabilityCmd>(V_THIS_FILE, __LINE__);
    pEmpty->Init(&doc, kGround, true);
    EXPECT_FALSE(doc.ExecuteCommand(pEmpty, false));
    // A category without a roadblock map.
    Footprint(1, 2);
    PassabilityPaintCmd* pNoMap = V_NewObject<PaintRoadblocksCmd>(V_THIS_FILE, __LINE__);
    pNoMap->Init(&doc, kLarge, true);
    VorneTest::ExpectAssertion(u"pRoadblockMap");
    EXPECT_FALSE(doc.ExecuteCommand(pNoMap, false));
    // A category the level does not have.
    PassabilityClearCmd* pClear = V_NewObject<ClearPassabilityCmd>(V_THIS_FILE, __LINE__);
    pClear->Init(&doc, 7);
    EXPECT_FALSE(doc.ExecuteCommand(pClear, false));
    EXPECT_EQ(HistorySteps(doc), history);
}
