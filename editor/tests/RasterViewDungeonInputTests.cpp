// The dungeon editing of the Objects mode driven by scripted input records as the view's poll hands them on: the
// room being placed snaps to free caps within reach, clicks place rooms up to the map's object limit, a selected
// room drags, turns and lifts its whole dungeon and merges it into one it touches, and a click on a cap walks the
// pieces of its style.

#include "DungeonFixture.h"
#include "HistorySteps.h"
#include "ScriptedMessageBoxes.h"

#include "editor/dungeons/RV_Dungeons.h"
#include "editor/shell/RasterView.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"
#include "testing/ExpectVector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace MedTest;

namespace
{
class DungeonInput : public DungeonFixture
{
protected:
    void SetUp() override
    {
        DungeonFixture::SetUp();
        GiveEditedGround();
        Doc().m_EditMode = EDITMODE_OBJECTS;
    }

    CRasterView& View() { return m_RasterView; }

    // The place sub-mode with the crypt hall chosen in the panel: the room being placed follows the cursor.
    Editor_Object& ChooseCryptHall()
    {
        Doc().m_PlaceSelectMode = 1;
        const uint32_t roomObject = Dungeons().GetVariantRow(kCryptHallVariant)->m_DungeonRoomObject;
        Hub().m_CurrentType = PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM;
        Hub().m_CurrentTypeIndex = roomObject;
        EXPECT_TRUE(Hub().SetTempObject(PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM, roomObject, 0));
        auto* pTemp = dynamic_cast<Editor_Object*>(Hub().GetTempObject());
        EXPECT_NE(pTemp, nullptr);
        EXPECT_EQ(pTemp->GetTypeIndex(), roomObject);
        return *pTemp;
    }

    // One tick of the cursor moving onto the point, the left button as given.
    static RV_InputState Hover(const V_Vector& pick, bool left = false, bool leftBefore = false)
    {
        RV_InputState input;
        input.m_Picked = true;
        input.m_PickPoint = pick;
        input.m_MouseDeltaX = 1;
        input.m_LeftButton = left;
        input.m_LeftButtonLastTick = leftBefore;
        return input;
    }

    // A press where the cursor is, no movement.
    static RV_InputState Press()
    {
        RV_InputState input;
        input.m_Picked = true;
        input.m_LeftButton = true;
        return input;
    }

    static RV_InputState Release()
    {
        RV_InputState input;
        input.m_Picked = true;
        input.m_LeftButtonLastTick = true;
        return input;
    }

    // A held tick of a drag: the ground under the cursor moved by the offset, the mouse by the pixels.
    static RV_InputState Held(const V_Vector& pickDelta, int32_t dx = 1, int32_t dy = 0, bool ctrl = false,
                              bool z = false)
    {
        RV_InputState input;
        input.m_Picked = true;
        input.m_LeftButton = input.m_LeftButtonLastTick = true;
        input.m_PickDelta = pickDelta;
        input.m_MouseDeltaX = dx;
        input.m_MouseDeltaY = dy;
        input.m_Ctrl = ctrl;
        input.m_KeyZ = z;
        return input;
    }

    // The select sub-mode with the piece selected, as the mode's press leaves it.
    void Select(Editor_Placeable& piece)
    {
        Doc().m_PlaceSelectMode = PLACEABLE_SELECT_SUBMODE;
        Hub().ClearSelection();
        Hub().SelectItem(&piece);
    }

    // A press on the selected piece, the held ticks, and the release.
    void Drag(Editor_Placeable& piece, std::initializer_list<RV_InputState> held)
    {
        Select(piece);
        View().OnDungeonsInput(Press());
        for (const RV_InputState& tick : held)
            View().OnDungeonsInput(tick);
        View().OnDungeonsInput(Release());
    }

    static float AngleZ(const Editor_Placeable& piece)
    {
        float x = 0, y = 0, z = 0;
        piece.GetRotationAngles(x, y, z);
        return z;
    }
};
} // namespace

// A free cap 2 units east of a room's centre: the room being placed snaps when one of its joints comes exactly 5
// units from it in plan, so that the joints meet, and not at 5.01; once snapped it stays while the cursor stays
// within the square root of 50 of it, and follows the cursor again beyond.
TEST_F(DungeonInput, ARoomSnapsWithinFiveOfAFreeCapAndHoldsWhileTheCursorIsNear)
{
    ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
    Editor_Object& temp = ChooseCryptHall();
    const DungeonRoomSnap& snap = Doc().m_RoomSnap;
    const float ground = temp.GetPosition().z;

    // Its west joint lands 5.01 from the east cap: no snap, the room under the cursor.
    View().OnDungeonsInput(Hover(V_Vector(14.01f, 5, ground)));
    EXPECT_FALSE(snap.m_Pending);
    VorneTest::ExpectVector(temp.GetPosition(), V_Vector(14.01f, 5, ground));
    EXPECT_FALSE(Cap(Room(1000), kEastJoint).m_IsSnapTarget);

    View().OnDungeonsInput(Hover(V_Vector(14, 5, ground)));
    ASSERT_TRUE(snap.m_Pending);
    EXPECT_EQ(snap.m_TempJoint, kWestJoint);
    EXPECT_EQ(snap.m_AttachRoomGUID, 1000u);
    EXPECT_EQ(snap.m_AttachJoint, kEastJoint);
    EXPECT_EQ(snap.m_Variant, kCryptHallVariant);
    EXPECT_TRUE(Cap(Room(1000), kEastJoint).m_IsSnapTarget);
    // The doorways face out of their rooms: the west one already faces the east one, so the room keeps its turn and
    // stands beside the other.
    EXPECT_NEAR(std::remainder(AngleZ(temp), 360.0f), 0.0f, 1e-3f);
    VorneTest::ExpectVector(Editor_DungeonManager::GetJointPosition(temp, kWestJoint),
                            Editor_DungeonManager::GetJointPosition(*Room(1000).GetRoomObject(), kEastJoint));
    VorneTest::ExpectVector(temp.GetPosition(), V_Vector(9, 5, 0), 1e-3f);
    const V_Vector snapped = temp.GetPosition();

    View().OnDungeonsInput(Hover(V_Vector(snapped.x + 5, snapped.y + 4.99f, ground)));
    EXPECT_TRUE(snap.m_Pending) << "held within the square root of 50";
    VorneTest::ExpectVector(temp.GetPosition(), snapped);

    View().OnDungeonsInput(Hover(V_Vector(13, 13, ground)));
    EXPECT_FALSE(snap.m_Pending);
    VorneTest::ExpectVector(temp.GetPosition(), V_Vector(13, 13, ground));
    EXPECT_FALSE(Cap(Room(1000), kEastJoint).m_IsSnapTarget);
}

// Whichever doorway of the room being placed comes within reach of a free one, the snap turns the room so that the
// two doorways face each other and stands it beside the other room, not on it; the click places it there, linked at
// those two doorways.
TEST_F(DungeonInput, ARoomSnappedToADoorwayStandsBesideTheRoom)
{
    ASSERT_NE(AddRoom(1000, V_Vector(8, 8, 0)), nullptr);
    Editor_Object& temp = ChooseCryptHall();
    const float ground = temp.GetPosition().z;
    const struct
    {
        const char* what;
        V_Vector cursor;
        uint32_t tempJoint, attachJoint;
        V_Vector placed;
    } cases[] = {
        {"from the east", V_Vector(14, 8, ground), kWestJoint, kEastJoint, V_Vector(12, 8, 0)},
        {"from the west", V_Vector(2, 8, ground), kEastJoint, kWestJoint, V_Vector(4, 8, 0)},
        {"from the north, turned", V_Vector(8, 14, ground), kEastJoint, kNorthJoint, V_Vector(8, 12, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        View().OnDungeonsInput(Hover(V_Vector(1, 1, ground)));
        View().OnDungeonsInput(Hover(c.cursor));
        const DungeonRoomSnap& snap = Doc().m_RoomSnap;
        ASSERT_TRUE(snap.m_Pending);
        EXPECT_EQ(snap.m_TempJoint, c.tempJoint);
        EXPECT_EQ(snap.m_AttachJoint, c.attachJoint);
        VorneTest::ExpectVector(temp.GetPosition(), c.placed, 1e-3f);

        const uint32_t placedGUID = Doc().m_NextGUID + 1;
        View().OnDungeonsInput(Press());
        ASSERT_NE(Dungeons().FindRoom(placedGUID), nullptr);
        Editor_DungeonRoom& placed = Room(placedGUID);
        VorneTest::ExpectVector(placed.GetPosition(), c.placed, 1e-3f);
        EXPECT_EQ(Cap(placed, c.tempJoint).m_LinkedRoomGUID, 1000u);
        EXPECT_EQ(Cap(Room(1000), c.attachJoint).m_LinkedRoomGUID, placedGUID);
        VorneTest::ExpectVector(Cap(placed, c.tempJoint).GetPosition(), Cap(Room(1000), c.attachJoint).GetPosition(),
                                1e-3f);
        // The placed room's other doorways stay free, away from the first room's.
        for (uint32_t joint : {kEastJoint, kWestJoint, kNorthJoint})
            if (joint != c.tempJoint)
                EXPECT_FALSE(Cap(placed, joint).IsLinked()) << joint;
        Doc().Undo();
        EXPECT_EQ(Dungeons().FindRoom(placedGUID), nullptr);
    }
}

// A snap that would carry a joint of the new room past the map's edge is refused and the next joint tried; the click
// places the room there, attached to and linked with its neighbour, with the neighbour's player, as one step.
TEST_F(DungeonInput, ASnapOffTheMapTriesTheNextJointAndTheClickPlacesTheRoomThere)
{
    ASSERT_NE(AddRoom(1000, V_Vector(11, 8, 0)), nullptr);
    Editor_Object& temp = ChooseCryptHall();
    const float ground = temp.GetPosition().z;
    // Met at the east doorway, the east and then the west joint would put the room's far doorway at x 17, past the
    // 16 units of the map; the north joint turns the room and leaves it on the map.
    View().OnDungeonsInput(Hover(V_Vector(14, 8, ground)));
    const DungeonRoomSnap& snap = Doc().m_RoomSnap;
    ASSERT_TRUE(snap.m_Pending);
    EXPECT_EQ(snap.m_TempJoint, kNorthJoint);
    EXPECT_EQ(snap.m_AttachJoint, kEastJoint);
    VorneTest::ExpectVector(temp.GetPosition(), V_Vector(15, 8, 0), 1e-3f);

    const uint32_t placedGUID = Doc().m_NextGUID + 1;
    View().OnDungeonsInput(Press());
    ASSERT_NE(Dungeons().FindRoom(placedGUID), nullptr);
    EXPECT_FALSE(Doc().m_RoomSnap.m_Pending) << "a placement clears the snap";
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{u"Place Dungeon Room"});
    Editor_DungeonRoom& placed = Room(placedGUID);
    VorneTest::ExpectVector(placed.GetPosition(), V_Vector(15, 8, 0), 1e-3f);
    EXPECT_EQ(placed.GetPlayer(), kRoomPlayer);
    EXPECT_EQ(RoomsOf(kCryptDungeon), (std::set<uint32_t>{1000, placed.GetGUID()}));
    EXPECT_EQ(Cap(placed, kNorthJoint).m_LinkedRoomGUID, 1000u);
    EXPECT_EQ(Cap(Room(1000), kEastJoint).m_LinkedRoomGUID, placed.GetGUID());
}

// Objects, rooms and twice the entrances count towards the limit: at 1798 a click places a room, at 1799 the user is
// told and nothing is placed.
TEST_F(DungeonInput, TheRoomLimitRefusesAtSeventeenNinetyNine)
{
    ASSERT_NE(AddRoom(1000, V_Vector(3, 3, 0)), nullptr);
    ChooseCryptHall();
    View().OnDungeonsInput(Hover(V_Vector(12, 12, 0)));
    const auto addObjects = [&](uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            auto* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
            pObject->SetPlaceableType(PLACEABLE_OBJECT_TYPE_OBJECT);
            pObject->SetGUID(Doc().TakeNextGUID());
            Hub().AddObject(pObject);
        }
    };
    // One room and 1797 objects.
    addObjects(1797);
    const uint32_t numRooms = Dungeons().GetAllRooms().GetSize();
    View().OnDungeonsInput(Press());
    EXPECT_EQ(Dungeons().GetAllRooms().GetSize(), numRooms + 1) << "1798 counted";
    EXPECT_EQ(VorneTest::CountBoxes(u"Error"), 0u);

    // Two rooms and 1797 objects.
    VorneTest::ExpectBox(u"Error", DUNGEON_OBJECT_LIMIT_TEXT, IDOK, MB_OK);
    View().OnDungeonsInput(Release());
    View().OnDungeonsInput(Press());
    EXPECT_EQ(Dungeons().GetAllRooms().GetSize(), numRooms + 1) << "1799 counted";
    EXPECT_EQ(VorneTest::CountBoxes(u"Error"), 1u);
    EXPECT_EQ(HistorySteps(Doc()).size(), 1u);
}

// A room dragged towards another dungeon: when a free joint comes within 5 units of one of the other's, the dragged
// dungeon snaps so that the two meet and the release merges them as one step; farther away it is a move. Undo
// either way puts the dragged room back where the drag began.
TEST_F(DungeonInput, DungeonsWithinFiveMergeOnReleaseAndFartherApartMove)
{
    const struct
    {
        const char* what;
        V_Vector start;
        V_Vector push;
        std::u16string step;
    } cases[] = {
        {"within reach", V_Vector(9, 10, 0), V_Vector(0, -4, 0), u"Merge Dungeons"},
        {"out of reach", V_Vector(13, 13, 0), V_Vector(0, -1, 0), u"Transform Dungeon"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
        ASSERT_NE(AddRoom(2000, c.start, 0.0f, kOtherDungeon), nullptr);
        Drag(Room(2000), {Held(c.push)});
        EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{c.step});
        EXPECT_FALSE(Doc().m_PendingMerge.m_Pending) << "the release uses the merge up";
        if (c.step == u"Merge Dungeons")
        {
            EXPECT_EQ(Dungeons().FindDungeon(kOtherDungeon), nullptr);
            EXPECT_EQ(RoomsOf(kCryptDungeon), (std::set<uint32_t>{1000, 2000}));
            Editor_DungeonRoomCap* pLinked = Dungeons().GetCapLinkedTo(2000, 1000);
            ASSERT_NE(pLinked, nullptr);
            VorneTest::ExpectVector(pLinked->GetPosition(), V_Vector(7, 5, 0.5f), 1e-3f);
        }
        else
            VorneTest::ExpectVector(Room(2000).GetPosition(), c.start + c.push);
        Doc().Undo();
        EXPECT_EQ(RoomsOf(kOtherDungeon), std::set<uint32_t>{2000});
        VorneTest::ExpectVector(Room(2000).GetPosition(), c.start, 1e-4f);
        EXPECT_NEAR(AngleZ(Room(2000)), 0.0f, 1e-3f);
        Doc().ResetHistory(false);
        Dungeons().DeleteRoom(1000);
        Dungeons().DeleteRoom(2000);
    }
}

// A snap onto another dungeon that would turn a room of the dragged one off the map is not made: the dragged dungeon
// stays where the drag step put it, no room or cap half turned, and the release is a move.
TEST_F(DungeonInput, AMergeSnapThatWouldLeaveTheMapKeepsTheLastValidPlace)
{
    ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
    ASSERT_NE(AddRoom(2000, V_Vector(3, 8, 0), 0.0f, kOtherDungeon), nullptr);
    ASSERT_NE(AddRoom(2001, V_Vector(11, 10, 0), 0.0f, kOtherDungeon), nullptr);
    // The dragged room's east doorway comes within reach of the first room's east doorway: turned round about the
    // dragged room to meet it, the other room of its dungeon would stand at x -5. Its other doorways in reach would
    // carry a room off the map as well.
    Select(Room(2000));
    View().OnDungeonsInput(Press());
    View().OnDungeonsInput(Held(V_Vector(0, -2, 0)));
    EXPECT_FALSE(Doc().m_PendingMerge.m_Pending);
    for (const auto& [room, where] : {std::pair{2000u, V_Vector(3, 6, 0)}, std::pair{2001u, V_Vector(11, 8, 0)}})
    {
        SCOPED_TRACE(room);
        VorneTest::ExpectVector(Room(room).GetPosition(), where, 1e-4f);
        EXPECT_NEAR(AngleZ(Room(room)), 0.0f, 1e-3f);
        VorneTest::ExpectVector(Cap(Room(room), kNorthJoint).GetPosition(), where + V_Vector(0, 2, 0.5f), 1e-4f);
        EXPECT_TRUE(Cap(Room(room), kNorthJoint).GetRotation().IsEqual(V_Quat(), 1e-4f));
    }
    View().OnDungeonsInput(Release());
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{u"Transform Dungeon"});
    EXPECT_EQ(RoomsOf(kOtherDungeon), (std::set<uint32_t>{2000, 2001}));
}

// Ctrl turns the dungeon about the dragged room (with Z as well), Z alone lifts it by 60 over the view's height, a
// step that would carry a room off the map leaves the dungeon at its last valid place, and a click that moved
// nothing records nothing.
TEST_F(DungeonInput, CtrlTurnsZLiftsAndTheMapEdgeHolds)
{
    ASSERT_NE(AddRoom(1000, V_Vector(8, 8, 0)), nullptr);
    ASSERT_NE(AddRoom(1001, V_Vector(12, 8, 0)), nullptr);
    Doc().m_RotateSpeed = 200.0f;
    const CSize view = View().GetViewSize();
    const int32_t width = std::max<int32_t>(view.cx, 1);
    const int32_t height = std::max<int32_t>(view.cy, 1);
    ASSERT_GT(width, 100) << "the view draws at its device's size";
    ASSERT_GT(height, 100);

    Drag(Room(1000), {});
    EXPECT_TRUE(HistorySteps(Doc()).empty()) << "a click is no step";

    Drag(Room(1000), {Held(V_Vector(0, 0, 0), width / 2, 0, true, true)});
    const float turn = 200.0f * static_cast<float>(width / 2) / static_cast<float>(width);
    EXPECT_NEAR(AngleZ(Room(1000)), turn, 1e-3f);
    VorneTest::ExpectVector(Room(1000).GetPosition(), V_Vector(8, 8, 0), 1e-4f);
    EXPECT_NEAR(AngleZ(Room(1001)), turn, 1e-3f) << "the whole dungeon turns";

    Drag(Room(1000), {Held(V_Vector(0, 0, 0), 0, -height / 2, false, true)});
    const float lift = 60.0f * static_cast<float>(height / 2) / static_cast<float>(height);
    EXPECT_NEAR(Room(1001).GetPosition().z, lift, 1e-3f);
    EXPECT_NEAR(AngleZ(Room(1000)), turn, 1e-3f) << "Z alone does not turn";

    const V_Vector before = Room(1001).GetPosition();
    Drag(Room(1000), {Held(V_Vector(1, 0, 0)), Held(V_Vector(20, 0, 0))});
    VorneTest::ExpectVector(Room(1001).GetPosition(), before + V_Vector(1, 0, 0), 1e-3f);
    EXPECT_EQ(HistorySteps(Doc()),
              (std::vector<std::u16string>{u"Transform Dungeon", u"Transform Dungeon", u"Transform Dungeon"}));
    Doc().Undo();
    Doc().Undo();
    Doc().Undo();
    VorneTest::ExpectVector(Room(1001).GetPosition(), V_Vector(12, 8, 0), 1e-3f);
    EXPECT_NEAR(AngleZ(Room(1001)), 0.0f, 1e-3f);
}

// A click on a cap shows the next piece of its style each time, round to the first: the crypt's three pieces, the
// ruin's two.
TEST_F(DungeonInput, ACapClickWalksTheRowsOfItsStyle)
{
    ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
    ASSERT_NE(AddRoom(2000, V_Vector(11, 11, 0), 0.0f, kOtherDungeon, kRuinedHallVariant), nullptr);
    const struct
    {
        uint32_t room;
        std::vector<uint32_t> rows;
    } cases[] = {{1000, {kCryptArchRow, 2, kCryptWallRow}}, {2000, {4, kRuinWallRow}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.room);
        for (uint32_t row : c.rows)
        {
            Editor_DungeonRoomCap& cap = Cap(Room(c.room), kNorthJoint);
            Select(cap);
            View().OnDungeonsInput(Press());
            View().OnDungeonsInput(Release());
            EXPECT_EQ(Cap(Room(c.room), kNorthJoint).m_DungeonCapResourceID, row);
        }
    }
    EXPECT_EQ(HistorySteps(Doc()).size(), 5u);
}

// A room placed with a click and then dragged is drawn where it was dropped and no longer where it was placed.
TEST_F(DungeonInput, APlacedRoomDraggedIsDrawnWhereItWasDropped)
{
    MakeNewLevel();
    GiveDungeons();
    const V_Terrain* pGround = Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pGround, nullptr);
    Editor_Object& temp = ChooseCryptHall();
    const V_Vector placed(30, 30, pGround->GetHeightAt(30, 30));
    View().OnDungeonsInput(Hover(placed));
    const uint32_t placedGUID = Doc().m_NextGUID + 1;
    View().OnDungeonsInput(Press());
    ASSERT_NE(Dungeons().FindRoom(placedGUID), nullptr);
    temp.SetVisible(false);
    Editor_DungeonRoom& room = Room(placedGUID);

    const auto drawRooms = [&]
    {
        std::vector<Editor_DungeonRoom*> rooms;
        for (auto* node = Dungeons().GetAllRooms().GetHeadNode(); node != nullptr; node = node->next)
            rooms.push_back(node->element);
        DrawRoomsInRed(rooms);
    };
    const auto isPiece = [](const DrawnFrame& frame, const V_Vector& where)
    {
        int32_t x = 0, y = 0;
        V_Rasterizer::GetScreenPosition(where, x, y);
        EXPECT_TRUE(frame.Holds(x, y));
        const DWORD pixel = frame.Holds(x, y) ? frame.At(x, y) : 0u;
        return ((pixel >> 16) & 0xFFu) > 150u && ((pixel >> 8) & 0xFFu) < 60u;
    };
    LookDownAt(V_Vector(32, 32, placed.z), 16.0f);
    Doc().m_DrawsEditorOverlay = false;
    const V_Vector placedFloor = room.GetPosition() + V_Vector(1, -1, 0);
    EXPECT_TRUE(isPiece(DrawFrame("dungeon_room_placed", drawRooms), placedFloor));

    Drag(room, {Held(V_Vector(2, 2, 0)), Held(V_Vector(2, 3, 0))});
    VorneTest::ExpectVector(room.GetPosition(), placed + V_Vector(4, 5, 0), 1e-3f);
    const DrawnFrame dragged = DrawFrame("dungeon_room_dragged", drawRooms);
    EXPECT_TRUE(isPiece(dragged, room.GetPosition() + V_Vector(1, -1, 0)));
    EXPECT_FALSE(isPiece(dragged, placedFloor));
    EXPECT_EQ(HistorySteps(Doc()), (std::vector<std::u16string>{u"Place Dungeon Room", u"Transform Dungeon"}));
}
