// The marker and town-grid commands through the document's history: GUIDs and names kept over undo and redo, what
// the views are told, the type counts, and the passability a town grid's footprint stamps and its undo takes back.

#include "HintLog.h"
#include "HistorySteps.h"
#include "MarkupFixture.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "game/Level.h"

#include "SampleEditorLevel.h"
#include "TownGridRows.h"

#include "editor/markup/ChangeMarkerCmd.h"
#include "editor/markup/DeleteMarkerCmd.h"
#include "editor/markup/DeleteNexusGridCommand.h"
#include "editor/markup/MarkupHints.h"
#include "editor/markup/ModifyNexusGridCommand.h"
#include "editor/markup/MoveMarkerCmd.h"
#include "editor/markup/PassabilityPaintCmd.h"
#include "editor/markup/PlaceMarkerCmd.h"
#include "editor/markup/PlaceNexusGridCommand.h"
#include "editor/objects/Editor_Object.h"

#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace MedTest;

namespace
{
// The flat ground's tiles across and deep.
constexpr uint32_t kMarkupTiles = 16;
constexpr uint32_t kRallyPoint = 0;
// Tests that edit a property use this type, since they read and write the first entry of the
// marker's properties as a float.
constexpr uint32_t kScriptWaypoint = 1;

using Tile = std::pair<uint32_t, uint32_t>;

// The Objects rows of the two grid types, both showing a model whose footprint is a unit square round its origin.
std::vector<EditorObjectData> GridRows()
{
    // The table is indexed by row number, so it must reach as far as the expansion row. Rows not
    // filled below stay as constructed.
    std::vector<EditorObjectData> rows(kExpansionGridRow + 1);
    for (const SampleEditorLevel::ObjectType& type : SampleEditorLevel::ObjectTypes())
        if (type.placeableType == PLACEABLE_OBJECT_TYPE_OBJECT && type.row == 0)
            for (uint32_t row : {kNormalGridRow, kExpansionGridRow})
            {
                rows[row].m_Name = type.name;
                rows[row].m_IsPresent = true;
                rows[row].m_ModelID = type.modelID;
                rows[row].m_ModelEventID = type.modelEventID;
            }
    return rows;
}

class MarkupCommands : public MarkupFixture
{
protected:
    // The rows must be in place before a grid is placed, because a grid whose row is absent cannot
    // be made. The hint log gets its document before it is added as a view, so it is complete when
    // the first hint arrives.
    void SetUp() override
    {
        MarkupFixture::SetUp();
        GiveFlatGround();
        CMedDoc& doc = Doc();
        doc.m_EditorObjectManager.m_ObjectManager.SetTypeData(GridRows());
        GiveRasterView();
        m_Hints.m_pDoc = &doc;
        doc.AddView(&m_Hints);
    }

    void TearDown() override
    {
        // The log is a member of this fixture and the document holds a pointer to it, so it is
        // taken out before the base class tears down. The document may be null here.
        if (m_Doc)
            m_Doc->RemoveView(&m_Hints);
        MarkupFixture::TearDown();
    }

    Editor_MarkerManager& Markers() { return Doc().m_MarkerManager; }

    bool Pooled(const char16_t* name)
    {
        // Find reports the position through this variable; it is required by the call but not
        // used.
        uint32_t index = 0;
        return Doc().m_UsedNames.Find(V_String(name), index);
    }

    // A marker of the type placed by its command, as the Markers mode places one; its GUID.
    uint32_t PlaceMarker(uint32_t type, const V_Vector& position)
    {
        // The command is given only a position and takes the type from the manager, so the type
        // has to be set before Init.
        Markers().m_CurrentMarkerType = type;
        auto* pCmd = V_NewObject<PlaceMarkerCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), position);
        // Init already fixes the GUID, before any marker exists. It is read here because the
        // command is handed to the document in the next step.
        const uint32_t guid = pCmd->GetGUID();
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
        return guid;
    }

    void DeleteMarker(uint32_t guid)
    {
        auto* pCmd = V_NewObject<DeleteMarkerCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), Markers().FindMarker(guid));
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
    }

    // A grid placed by its command at the position, unturned; its GUID.
    uint32_t PlaceGrid(float x, float y, int32_t player = 9)
    {
        auto* pCmd = V_NewObject<PlaceNexusGridCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), V_Vector(x, y, kMarkupGround), 0.0f, 0.0f, 0.0f, player);
        const uint32_t guid = pCmd->GetGUID();
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
        return guid;
    }

    // The grid moved as a drag moves it, then changed by the command with what the Properties bar gives.
    void ModifyGrid(uint32_t guid, const V_Vector& position, int32_t player = -1, const char16_t* name = u"",
                    int32_t gridType = -1)
    {
        // The GUID must belong to a live grid. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        Editor_NexusGrid* pGrid = Markers().FindNexusGrid(guid);
        ASSERT_NE(pGrid, nullptr);
        // The command finds the grid already moved and takes the old place from the saved values,
        // which its undo restores. They must therefore be saved before SetPosition, or the undo
        // would lead back to the new place.
        pGrid->SetSavedPosition(pGrid->GetPosition());
        float x = 0.0f, y = 0.0f, z = 0.0f;
        pGrid->GetRotationAngles(x, y, z);
        pGrid->SetSavedRotationAngles(x, y, z);
        pGrid->SetPosition(position);
        auto* pCmd = V_NewObject<ModifyNexusGridCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), pGrid, player, V_String(name), gridType);
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
    }

    void DeleteGrid(uint32_t guid)
    {
        auto* pCmd = V_NewObject<DeleteNexusGridCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), Markers().FindNexusGrid(guid));
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
    }

    V_BitArray& ForcedPassable(uint32_t layer = kTop) { return *Doc().m_LevelSystem.GetUserPassabilityMap(layer, 0); }

    // Turns the bit map into tiles. Bits run row by row with 16 to a row, so bit 85 is column 5 of
    // row 5 (85 % 16 = 5, 85 / 16 = 5).
    std::set<Tile> ForcedTiles(uint32_t layer = kTop)
    {
        const V_BitArray& map = ForcedPassable(layer);
        std::set<Tile> tiles;
        for (uint32_t i = 0; i < map.GetNumBits(); ++i)
            if (map.IsBitSet(i))
                tiles.insert({i % kMarkupTiles, i / kMarkupTiles});
        return tiles;
    }

    // Both ends are included and columns come before rows: Block(4, 5, 4, 5) is the four tiles (4,
    // 4), (5, 4), (4, 5) and (5, 5).
    static std::set<Tile> Block(uint32_t firstColumn, uint32_t lastColumn, uint32_t firstRow, uint32_t lastRow)
    {
        std::set<Tile> tiles;
        for (uint32_t row = firstRow; row <= lastRow; ++row)
            for (uint32_t column = firstColumn; column <= lastColumn; ++column)
                tiles.insert({column, row});
        return tiles;
    }

    // Both the grid and its object must exist; neither pointer is checked.
    int32_t PlayerOf(uint32_t guid) { return Markers().FindNexusGrid(guid)->GetGridObject()->GetPlayer(); }

    HintLog m_Hints;
};
} // namespace

TEST_F(MarkupCommands, ARedonePlacementKeepsItsGUIDSoALaterMoveStillFindsTheMarker)
{
    CMedDoc& doc = Doc();
    const uint32_t guid = PlaceMarker(kScriptWaypoint, V_Vector(3.0f, 4.0f, kMarkupGround));
    Editor_Marker* pMarker = Markers().FindMarker(guid);
    ASSERT_NE(pMarker, nullptr);
    const std::u16string name = NameOf(*pMarker);
    // As in a drag, the marker is moved first and the command made afterwards, with the start of
    // the drag in the saved position.
    pMarker->SetSavedPosition(pMarker->GetPosition());
    pMarker->SetPosition(V_Vector(8.0f, 9.0f, kMarkupGround));
    // Drops the hint of the placement, so that the log shows what the move and its undo send.
    m_Hints.m_Hints.clear();
    auto* pMove = V_NewObject<MoveMarkerCmd>(V_THIS_FILE, __LINE__);
    pMove->Init(&doc, pMarker);
    ASSERT_TRUE(doc.ExecuteCommand(pMove, false));
    EXPECT_TRUE(m_Hints.m_Hints.empty()) << "a move tells no view";
    EXPECT_EQ(HistorySteps(doc), (std::vector<std::u16string>{u"Place Marker", u"Move Marker"}));

    doc.Undo();
    ASSERT_EQ(m_Hints.m_Hints.size(), 1u);
    EXPECT_EQ(m_Hints.m_Hints[0].hint, MARKUP_HINT_EDIT);
    EXPECT_EQ(m_Hints.m_Hints[0].code, MARKUP_CODE_MARKER_MOVED_BACK);
    EXPECT_EQ(Markers().FindMarker(guid)->GetPosition().x, 3.0f);
    // Undoing the placement removes the marker, gives its name back to the pool and counts its
    // type down again.
    doc.Undo();
    EXPECT_EQ(Markers().FindMarker(guid), nullptr);
    EXPECT_FALSE(Pooled(name.c_str()));
    EXPECT_EQ(Markers().GetMarkerTypeData(kScriptWaypoint)->m_MarkerCount, 0u);

    // The second redo finds its marker by GUID, so the first must bring the marker back under the
    // old one. From here the test looks the marker up again and no longer uses pMarker.
    doc.Redo();
    doc.Redo();
    const Editor_Marker* pBack = Markers().FindMarker(guid);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(NameOf(*pBack), name);
    EXPECT_EQ(pBack->GetPosition().x, 8.0f);
    EXPECT_EQ(pBack->GetPosition().y, 9.0f);
    EXPECT_EQ(pBack->GetTerrainLayer(), kTop);
}

TEST_F(MarkupCommands, APlacedMarkerKeepsItsSignedHeightAboveTheGround)
{
    // The offset is the placed height less the ground's: 1.5 above gives 1.5, and a marker exactly
    // on the ground gets 0 and follows the terrain.
    const struct
    {
        float z;
        float offset;
        bool followsTerrain;
    } cases[] = {
        {kMarkupGround, 0.0f, true},
        {kMarkupGround + 1.5f, 1.5f, false},
        // On a walkable object below the ground: the depth keeps its sign.
        {kMarkupGround - 1.25f, -1.25f, false},
    };
    float x = 2.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.z);
        const Editor_Marker* pMarker = Markers().FindMarker(PlaceMarker(kRallyPoint, V_Vector(x, 3.0f, c.z)));
        ASSERT_NE(pMarker, nullptr);
        EXPECT_FLOAT_EQ(pMarker->GetHeightOffset(), c.offset);
        EXPECT_EQ(pMarker->FollowsTerrain(), c.followsTerrain);
        EXPECT_EQ(pMarker->GetPosition().z, c.z);
        // Moves the next marker 2 units along, so that the three do not stand on each other.
        x += 2.0f;
    }
}

TEST_F(MarkupCommands, DeletingTheLastMarkerOfATypeCountsItDownAndItsUndoBackUpFromAnyMode)
{
    CMedDoc& doc = Doc();
    const uint32_t guid = PlaceMarker(kRallyPoint, V_Vector(5.0f, 5.0f, kMarkupGround));
    const std::u16string name = NameOf(*Markers().FindMarker(guid));
    EXPECT_EQ(Markers().GetMarkerTypeData(kRallyPoint)->m_MarkerCount, 1u);
    // The camera panel's Delete key deletes while the Cameras mode is on.
    doc.m_EditMode = EDITMODE_CAMERAS;
    m_Hints.m_Hints.clear();
    DeleteMarker(guid);
    EXPECT_EQ(Markers().GetMarkerTypeData(kRallyPoint)->m_MarkerCount, 0u);
    // The manager also remembers which type was removed last.
    EXPECT_EQ(Markers().m_LastRemovedType, kRallyPoint);
    EXPECT_FALSE(Pooled(name.c_str()));
    doc.Undo();
    EXPECT_EQ(Markers().GetMarkerTypeData(kRallyPoint)->m_MarkerCount, 1u);
    EXPECT_TRUE(Pooled(name.c_str()));
    const Editor_Marker* pBack = Markers().FindMarker(guid);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(NameOf(*pBack), name);
    // The undo does not just restore the marker, it makes it the current one.
    EXPECT_EQ(Markers().GetCurrentMarker(), pBack);
    EXPECT_EQ(m_Hints.Codes(), (std::vector<uintptr_t>{MARKUP_CODE_MARKERS_REMOVED, MARKUP_CODE_MARKER_ADDED}));
    // Both hints must name the Markers mode although the document is in the Cameras mode, and
    // neither the delete nor its undo may switch the document's mode.
    for (const HintLog::Hint& hint : m_Hints.m_Hints)
        EXPECT_EQ(hint.mode, EDITMODE_MARKERS);
    EXPECT_EQ(doc.m_EditMode, EDITMODE_CAMERAS);
    doc.Redo();
    EXPECT_EQ(Markers().GetMarkerTypeData(kRallyPoint)->m_MarkerCount, 0u);
}

TEST_F(MarkupCommands, ARenameMovesTheNameInThePoolBothWaysAndAValueChangeLeavesThePool)
{
    CMedDoc& doc = Doc();
    const uint32_t guid = PlaceMarker(kScriptWaypoint, V_Vector(5.0f, 5.0f, kMarkupGround));
    Editor_Marker* pLive = Markers().FindMarker(guid);
    const std::u16string name = NameOf(*pLive);
    // The first edit changes name and value together, the second the value alone; a null name
    // means no rename.
    const struct
    {
        const char16_t* newName;
        float value;
    } edits[] = {{u"Gate", 2.5f}, {nullptr, 9.0f}};
    for (const auto& edit : edits)
    {
        SCOPED_TRACE(edit.value);
        // A rename swaps one name for another, so the size of the pool has to stay the same after
        // the command and after its undo.
        const uint32_t pooled = doc.m_UsedNames.GetSize();
        // The command compares a copy of the old state with the marker that already carries the
        // new one. The copy must be taken before the edits below, or there would be nothing to
        // undo.
        Editor_Marker before;
        before = *pLive;
        if (edit.newName != nullptr)
            pLive->SetName(V_String(edit.newName));
        pLive->GetProperties()[0].m_FloatValue = edit.value;
        const float oldValue = before.GetProperties()[0].m_FloatValue;
        m_Hints.m_Hints.clear();
        auto* pCmd = V_NewObject<ChangeMarkerCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(&doc, &before, pLive);
        ASSERT_TRUE(doc.ExecuteCommand(pCmd, false));
        EXPECT_EQ(m_Hints.Codes(), std::vector<uintptr_t>{MARKUP_CODE_MARKER_CHANGED});
        EXPECT_EQ(doc.m_UsedNames.GetSize(), pooled);
        const std::u16string newName = edit.newName != nullptr ? edit.newName : name;
        EXPECT_TRUE(Pooled(newName.c_str()));
        // The old name remains in the pool only when the edit did not rename the marker.
        EXPECT_EQ(Pooled(name.c_str()), edit.newName == nullptr);

        doc.Undo();
        pLive = Markers().FindMarker(guid);
        ASSERT_NE(pLive, nullptr);
        EXPECT_EQ(NameOf(*pLive), name);
        EXPECT_EQ(pLive->GetProperties()[0].m_FloatValue, oldValue);
        EXPECT_TRUE(Pooled(name.c_str()));
        if (edit.newName != nullptr)
            EXPECT_FALSE(Pooled(edit.newName));
        EXPECT_EQ(doc.m_UsedNames.GetSize(), pooled);
        doc.Redo();
        EXPECT_EQ(NameOf(*pLive), newName);
        EXPECT_EQ(pLive->GetProperties()[0].m_FloatValue, edit.value);
        // Leaves the marker with its first name and value, which is where the next edit has to
        // start.
        doc.Undo();
    }
}

TEST_F(MarkupCommands, APlacementWhoseItemCannotBeMadeIsNotRecorded)
{
    CMedDoc& doc = Doc();
    // Taken before both attempts and compared at the end: a command that fails must leave no step
    // that an undo could run.
    const std::vector<std::u16string> history = HistorySteps(doc);
    // A marker type whose model does not load.
    const_cast<EditorMarkerTypeData*>(Markers().GetMarkerTypeData(kRallyPoint))->m_ModelID = 4000;
    Markers().m_CurrentMarkerType = kRallyPoint;
    auto* pMarker = V_NewObject<PlaceMarkerCmd>(V_THIS_FILE, __LINE__);
    pMarker->Init(&doc, V_Vector(4.0f, 4.0f, kMarkupGround));
    VorneTest::ExpectBox(u"ZYNEditor", u"Sorry, the model did not load.", IDOK);
    EXPECT_FALSE(doc.ExecuteCommand(pMarker, false));
    // The type's count must not go up for a marker that was never made.
    EXPECT_EQ(Markers().GetMarkerTypeData(kRallyPoint)->m_MarkerCount, 0u);
    // A grid type whose object row is missing.
    doc.m_EditorObjectManager.m_ObjectManager.SetTypeData({});
    auto* pGrid = V_NewObject<PlaceNexusGridCommand>(V_THIS_FILE, __LINE__);
    pGrid->Init(&doc, V_Vector(4.0f, 4.0f, kMarkupGround), 0.0f, 0.0f, 0.0f, 9);
    VorneTest::ExpectAssertion(u"pObjectData");
    VorneTest::ExpectAssertion(u"pNexusGridObject");
    EXPECT_FALSE(doc.ExecuteCommand(pGrid, false));
    // The failed placement may leave neither a grid in the list nor a stamped tile.
    EXPECT_EQ(Markers().GetNexusGrids().GetSize(), 0u);
    EXPECT_TRUE(ForcedTiles().empty());
    EXPECT_EQ(HistorySteps(doc), history);
}

TEST_F(MarkupCommands, AGridStampsTheTilesWhoseLowestCornerIsInItsFootprintEdgesIncluded)
{
    CMedDoc& doc = Doc();
    // The grid's footprint is the unit square round its position.
    const uint32_t probe = PlaceGrid(4.5f, 4.5f);
    V_BBox box;
    Markers().FindNexusGrid(probe)->GetGridObject()->GetFootprintBox(box);
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    box.GetFootprintBounds(minX, minY, maxX, maxY);
    ASSERT_FLOAT_EQ(minX, 4.0f);
    ASSERT_FLOAT_EQ(maxX, 5.0f);
    ASSERT_FLOAT_EQ(minY, 4.0f);
    ASSERT_FLOAT_EQ(maxY, 5.0f);
    doc.Undo();
    ASSERT_TRUE(ForcedTiles().empty());

    // A tile is stamped when its corner (column, row) lies in the footprint, with a small
    // tolerance. At x = 4.5005 the box starts at 4.0005 and column 4 still counts; at 4.51 it
    // starts at 4.01 and column 4 is lost. At y = 4.49 it ends at 4.99, so row 5 is not reached.
    // At 15.5 it ends at 16, one past the last column. At 0.2 it runs from -0.3 to 0.7 and holds
    // corner 0 alone.
    const struct
    {
        float x;
        float y;
        std::set<Tile> stamped;
    } cases[] = {
        // Corners on all four edges count.
        {4.5f, 4.5f, Block(4, 5, 4, 5)},
        {4.5005f, 4.5f, Block(4, 5, 4, 5)},
        // A hundredth past the edge does not.
        {4.51f, 4.5f, Block(5, 5, 4, 5)},
        {4.5f, 4.49f, Block(4, 5, 4, 4)},
        // The last tile's far corners own no tile: only the tile inside is stamped.
        {15.5f, 15.5f, Block(15, 15, 15, 15)},
        {0.2f, 0.2f, Block(0, 0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        PlaceGrid(c.x, c.y);
        EXPECT_EQ(ForcedTiles(), c.stamped);
        // The undo clears the map, so each case is compared with its own tiles alone.
        doc.Undo();
        EXPECT_TRUE(ForcedTiles().empty());
    }
}

TEST_F(MarkupCommands, AGridsUndoClearsOnlyTheBitsItSet)
{
    CMedDoc& doc = Doc();
    // A tile made passable by hand under where the grids go.
    doc.m_NumBrushFootprint = 1;
    // The index counts vertices, of which a row has 17 for 16 tiles: 5 * 17 + 5 = 90 for column 5,
    // row 5. In the tile map the same place is bit 85.
    doc.m_BrushFootprint[0] = {1.0f, 5 * (kMarkupTiles + 1) + 5, 5, 5, 0};
    auto* pPaint = V_NewObject<PaintPassabilityCmd>(V_THIS_FILE, __LINE__);
    pPaint->Init(&doc, 0, true);
    ASSERT_TRUE(doc.ExecuteCommand(pPaint, false));

    // One of the four tiles, (5, 5), is already set by the paint. The grid must not count it as
    // its own, or the last undo below would clear it.
    PlaceGrid(4.5f, 4.5f);
    const std::set<Tile> first = Block(4, 5, 4, 5);
    EXPECT_EQ(ForcedTiles(), first);
    // An overlapping grid sets only the tiles the first left clear.
    const uint32_t second = PlaceGrid(5.5f, 4.5f);
    // The second footprint runs from 5 to 6 and from 4 to 5. Column 5 is already set by the first
    // grid, so (6, 4) and (6, 5) are the new tiles.
    std::set<Tile> both = first;
    both.insert({6, 4});
    both.insert({6, 5});
    EXPECT_EQ(ForcedTiles(), both);

    // Moving the second grid stamps its new footprint; the old one stays.
    ModifyGrid(second, V_Vector(9.5f, 9.5f, kMarkupGround));
    std::set<Tile> moved = both;
    const std::set<Tile> at9 = Block(9, 10, 9, 10);
    moved.insert(at9.begin(), at9.end());
    EXPECT_EQ(ForcedTiles(), moved);
    // Undoing the move clears the tiles stamped at the new place and also puts the grid back where
    // it was.
    doc.Undo();
    EXPECT_EQ(ForcedTiles(), both);
    EXPECT_EQ(Markers().FindNexusGrid(second)->GetPosition().x, 5.5f);

    doc.Undo();
    EXPECT_EQ(ForcedTiles(), first);
    doc.Undo();
    // With both placements undone, the tile painted by hand is left, because each undo takes back
    // just the bits its own command had set.
    EXPECT_EQ(ForcedTiles(), (std::set<Tile>{{5, 5}}));
}

// A grid whose object's row makes ground impassable marks the tiles under the object where the grid stands, never
// where the object was made (the map's corner) nor under the placement preview; a move, a delete and their undo
// take the marks along.
TEST_F(MarkupCommands, AGridObjectMakesTheGroundUnderItImpassableWhereTheGridStands)
{
    CMedDoc& doc = Doc();
    std::vector<EditorObjectData> rows = GridRows();
    // Only the normal type gets the flag; the expansion row stays as it was.
    rows[kNormalGridRow].m_CreatesImpassable = true;
    doc.m_EditorObjectManager.m_ObjectManager.SetTypeData(rows);
    const V_BitArray& map = *doc.m_LevelSystem.GetUserImpassabilityMap(kTop, 0);
    // A clear bit is a tile the user made impassable.
    auto impassable = [&]
    {
        std::set<Tile> tiles;
        for (uint32_t i = 0; i < map.GetNumBits(); ++i)
            if (!map.IsBitSet(i))
                tiles.insert({i % kMarkupTiles, i / kMarkupTiles});
        return tiles;
    };
    auto around = [](const std::set<Tile>& tiles, uint32_t column, uint32_t row)
    {
        // Accepts tiles up to 2 away: for column 5 that is 3 to 7, for column 11 it is 9 to 13.
        // The ranges do not meet, so marks left at the old place fail the check after the move.
        // The 2 is added rather than subtracted because unsigned values would wrap below zero, and
        // an empty set is refused because all_of accepts it.
        return !tiles.empty() && std::all_of(tiles.begin(), tiles.end(),
                                             [&](const Tile& t) {
                                                 return t.first + 2 >= column && t.first <= column + 2 &&
                                                        t.second + 2 >= row && t.second <= row + 2;
                                             });
    };
    // The grid type and the placing flag are set before the refresh, so that it has a preview grid
    // to make.
    Markers().m_GridType = Editor_NexusGrid::GRID_TYPE_NORMAL;
    Markers().m_PlaceGrid = true;
    Markers().RefreshPlacementGrid();
    EXPECT_TRUE(impassable().empty()) << "the preview marks nothing";

    const uint32_t guid = PlaceGrid(5.5f, 5.5f);
    const std::set<Tile> placed = impassable();
    EXPECT_TRUE(around(placed, 5, 5)) << placed.size() << " tiles";
    ModifyGrid(guid, V_Vector(11.5f, 11.5f, kMarkupGround));
    EXPECT_TRUE(around(impassable(), 11, 11));
    doc.Undo();
    EXPECT_EQ(impassable(), placed);
    // The move has been undone by now, so the grid is deleted where it was placed. The delete must
    // clear its marks and the undo must bring back exactly the same tiles.
    DeleteGrid(guid);
    EXPECT_TRUE(impassable().empty());
    doc.Undo();
    EXPECT_EQ(impassable(), placed);
    // The move and the delete are already undone, so this one takes back the placement itself.
    doc.Undo();
    EXPECT_TRUE(impassable().empty());
}

TEST_F(MarkupCommands, AGridChangeOfPlayerNameAndTypeUndoesAndAnExpansionGridStaysOne)
{
    CMedDoc& doc = Doc();
    const uint32_t guid = PlaceGrid(4.5f, 4.5f, 9);
    const V_Vector at(4.5f, 4.5f, kMarkupGround);
    EXPECT_EQ(PlayerOf(guid), 9);
    EXPECT_TRUE(Pooled(u"Nexus Grid 0"));

    // Players are 0 to 9: 10 leaves the owner; the undo writes the old one back either way.
    const struct
    {
        int32_t newPlayer;
        int32_t after;
    } players[] = {{3, 3}, {10, 9}, {-1, 9}};
    for (const auto& p : players)
    {
        SCOPED_TRACE(p.newPlayer);
        // The grid is given its own position again, so nothing but the owner can change.
        ModifyGrid(guid, at, p.newPlayer);
        EXPECT_EQ(PlayerOf(guid), p.after);
        doc.Undo();
        EXPECT_EQ(PlayerOf(guid), 9);
    }

    // A rename reserves the new name and keeps the old one reserved; undo frees the new one.
    ModifyGrid(guid, at, -1, u"Harbour");
    EXPECT_EQ(NameOf(*Markers().FindNexusGrid(guid)), u"Harbour");
    EXPECT_TRUE(Pooled(u"Harbour"));
    EXPECT_TRUE(Pooled(u"Nexus Grid 0"));
    doc.Undo();
    EXPECT_EQ(NameOf(*Markers().FindNexusGrid(guid)), u"Nexus Grid 0");
    EXPECT_FALSE(Pooled(u"Harbour"));
    EXPECT_TRUE(Pooled(u"Nexus Grid 0"));

    // To Expansion, keeping its owner; then deleted: its footprint stays, and the undo brings the grid back whole.
    ModifyGrid(guid, at, -1, u"", Editor_NexusGrid::GRID_TYPE_EXPANSION);
    // The type shows in the object as well: it must now come from the expansion row, with the
    // owner carried over.
    EXPECT_EQ(Markers().FindNexusGrid(guid)->GetGridObject()->GetTypeIndex(), kExpansionGridRow);
    EXPECT_EQ(PlayerOf(guid), 9);
    m_Hints.m_Hints.clear();
    DeleteGrid(guid);
    EXPECT_EQ(Markers().FindNexusGrid(guid), nullptr);
    EXPECT_FALSE(Pooled(u"Nexus Grid 0"));
    // Unlike the impassable marks of a grid's object, the passable tiles its placement stamped
    // outlive the delete.
    EXPECT_EQ(ForcedTiles(), Block(4, 5, 4, 5));
    doc.Undo();
    // The delete and its undo send the same code, one hint each.
    EXPECT_EQ(m_Hints.Codes(), (std::vector<uintptr_t>{MARKUP_CODE_GRIDS_CHANGED, MARKUP_CODE_GRIDS_CHANGED}));
    const Editor_NexusGrid* pBack = Markers().FindNexusGrid(guid);
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(NameOf(*pBack), u"Nexus Grid 0");
    EXPECT_EQ(pBack->GetGridType(), Editor_NexusGrid::GRID_TYPE_EXPANSION);
    ASSERT_NE(pBack->GetGridObject(), nullptr);
    EXPECT_EQ(pBack->GetGridObject()->GetTypeIndex(), kExpansionGridRow);
    EXPECT_EQ(pBack->GetPosition().x, 4.5f);
    EXPECT_TRUE(Pooled(u"Nexus Grid 0"));
    // Its name is taken again: the next grid gets another.
    const uint32_t next = PlaceGrid(10.5f, 10.5f);
    EXPECT_EQ(NameOf(*Markers().FindNexusGrid(next)), u"Nexus Grid 1");

    // And it is saved and read as an Expansion grid.
    ReopenThroughLevelFile(1000, [](CMedDoc& d) { d.m_MarkerManager.Clear(); });
    const Editor_NexusGrid* pRead = Markers().FindNexusGrid(guid);
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->GetGridType(), Editor_NexusGrid::GRID_TYPE_EXPANSION);
    EXPECT_EQ(pRead->GetGridObject()->GetTypeIndex(), kExpansionGridRow);
}

TEST_F(MarkupCommands, DeletingALayersMarkersAndGridsLeavesTheOtherLayerTheCylindersAndTheHistory)
{
    // The lower layer needs its own ground before a grid and a marker can be placed on it.
    GiveFlatGround(kBottom);
    CMedDoc& doc = Doc();
    struct Placed
    {
        uint32_t layer;
        uint32_t grid;
        uint32_t marker;
    } placed[] = {{kTop, 0, 0}, {kBottom, 0, 0}};
    for (Placed& p : placed)
    {
        // The placing commands are not given a layer. They work on the document's current one, so
        // it has to be switched before each pair.
        doc.m_CurrentTerrainLayer = p.layer;
        p.grid = PlaceGrid(3.5f, 3.5f);
        p.marker = PlaceMarker(kRallyPoint, V_Vector(2.0f, 2.0f, kMarkupGround));
    }
    doc.m_CurrentTerrainLayer = kTop;
    auto* pCylinder = V_NewObject<TransLevelCylinderStruct>(V_THIS_FILE, __LINE__);
    pCylinder->m_CylinderID = 3;
    Markers().AddCylinder(pCylinder);
    // The deletions below go straight to the manager and not through commands, so the history must
    // read the same at the end.
    const std::vector<std::u16string> history = HistorySteps(doc);
    // The name is copied now because the marker is gone by the time the pool is checked.
    const std::u16string bottomMarker = NameOf(*Markers().FindMarker(placed[1].marker));

    // A marker import that replaces the markers leaves the grids.
    Markers().DeleteAllMarkersOfLayer(kTop);
    EXPECT_EQ(Markers().FindMarker(placed[0].marker), nullptr);
    EXPECT_NE(Markers().FindNexusGrid(placed[0].grid), nullptr);
    EXPECT_NE(Markers().FindMarker(placed[1].marker), nullptr);

    // This call takes the grid along with the marker, where the one above removed markers alone.
    Markers().DeleteLayer(kBottom);
    EXPECT_EQ(Markers().FindNexusGrid(placed[1].grid), nullptr);
    EXPECT_EQ(Markers().FindMarker(placed[1].marker), nullptr);
    EXPECT_FALSE(Pooled(bottomMarker.c_str()));
    // Each layer had one marker of this type. One went with each call, so the count is back to 0
    // from 2.
    EXPECT_EQ(Markers().GetMarkerTypeData(kRallyPoint)->m_MarkerCount, 0u);
    EXPECT_NE(Markers().FindNexusGrid(placed[0].grid), nullptr);
    EXPECT_NE(Markers().GetCylinder(3), nullptr);
    EXPECT_EQ(HistorySteps(doc), history);
}
