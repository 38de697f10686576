// The dungeon commands through the document's history: placing a room, changing a cap's piece, deleting a room
// (splitting its dungeon), deleting a dungeon, and what they do on undo and redo, over the crypt's rooms.

#include "DungeonFixture.h"
#include "HistorySteps.h"
#include "ScriptedMessageBoxes.h"

#include "editor/dungeons/ChangeDungeonRoomCapCmd.h"
#include "editor/dungeons/DeleteDungeonCmd.h"
#include "editor/dungeons/DeleteDungeonRoomCmd.h"
#include "editor/dungeons/PlaceDungeonRoomCmd.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <gtest/gtest.h>

#include <set>

using namespace MedTest;

namespace
{
constexpr uint32_t kCryptDoorRow = 2;

class DungeonCommands : public DungeonFixture
{
protected:
    void SetUp() override
    {
        DungeonFixture::SetUp();
        GiveEditedGround();
    }
};
} // namespace

// A first room founds "Dungeon <n + 1>" for its GUID n; undo leaves that dungeon empty and redo builds the room into
// it again, making no second dungeon.
TEST_F(DungeonCommands, AFirstRoomFoundsADungeonThatUndoEmptiesAndRedoReuses)
{
    const uint32_t before = Doc().m_NextGUID;
    auto* pCmd = V_NewObject<PlaceDungeonRoomCmd>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(
        pCmd->Init(&Doc(), V_Vector(8, 8, 0), 0, 0, 0, V_MAX_ULONG, V_MAX_ULONG, V_MAX_ULONG, kCryptHallVariant, 0));
    const uint32_t room = pCmd->GetRoomGUID();
    const uint32_t dungeon = pCmd->GetDungeonGUID();
    EXPECT_EQ(room, before + 1);
    EXPECT_EQ(dungeon, before + 2);
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
    ASSERT_NE(Dungeon(dungeon), nullptr);
    EXPECT_EQ(Text(Dungeon(dungeon)->m_Name), u"Dungeon " + Text(V_String(u"%u", dungeon)));
    EXPECT_EQ(RoomsOf(dungeon), std::set<uint32_t>{room});
    EXPECT_EQ(Dungeons().m_CurrentDungeon, dungeon);
    const uint32_t numDungeons = Dungeons().GetDungeons().GetSize();

    Doc().Undo();
    ASSERT_NE(Dungeon(dungeon), nullptr) << "the dungeon stays";
    EXPECT_TRUE(RoomsOf(dungeon).empty());
    EXPECT_EQ(Dungeons().FindRoom(room), nullptr);
    EXPECT_EQ(NumCapObjects(), 0u);

    Doc().Redo();
    EXPECT_EQ(RoomsOf(dungeon), std::set<uint32_t>{room});
    EXPECT_EQ(Dungeons().GetDungeons().GetSize(), numDungeons);
    EXPECT_EQ(NumCapObjects(), 3u);
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{u"Place Dungeon Room"});
}

// A room attached to a placed room's joint joins that room's dungeon, linked at the two joints, with the player
// given.
TEST_F(DungeonCommands, AnAttachedRoomJoinsItsNeighboursDungeon)
{
    ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
    auto* pCmd = V_NewObject<PlaceDungeonRoomCmd>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(
        pCmd->Init(&Doc(), V_Vector(9, 5, 0), 0, 0, 0, 1000, kEastJoint, kWestJoint, kCryptHallVariant, kRoomPlayer));
    EXPECT_EQ(pCmd->GetDungeonGUID(), kCryptDungeon);
    const uint32_t room = pCmd->GetRoomGUID();
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
    EXPECT_EQ(RoomsOf(kCryptDungeon), (std::set<uint32_t>{1000, room}));
    ExpectLinkedPair(Cap(Room(1000), kEastJoint), Cap(Room(room), kWestJoint), kCryptArchRow);
    EXPECT_EQ(Room(room).GetPlayer(), kRoomPlayer);
    Doc().Undo();
    EXPECT_EQ(RoomsOf(kCryptDungeon), std::set<uint32_t>{1000});
    EXPECT_FALSE(Cap(Room(1000), kEastJoint).IsLinked());
    ExpectEveryCapObjectShownOnce();
}

// A room deletion that cuts the dungeon in three makes three dungeons of consecutive GUIDs and drops the old one;
// undo brings back the old dungeon with every room, link and cap row, and redo makes the same three again.
TEST_F(DungeonCommands, DeletingARoomThatCutsItsDungeonInThreeSplitsItAndUndoJoinsItAgain)
{
    // A hall with neighbours east, west and north (the north one turned round so that its north doorway meets).
    ASSERT_NE(AddRoom(1000, V_Vector(8, 6, 0)), nullptr);
    ASSERT_NE(AddRoom(1001, V_Vector(12, 6, 0)), nullptr);
    ASSERT_NE(AddRoom(1002, V_Vector(4, 6, 0)), nullptr);
    ASSERT_NE(AddRoom(1003, V_Vector(8, 10, 0), 180.0f), nullptr);
    ASSERT_TRUE(Cap(Room(1000), kNorthJoint).IsLinked());
    // The east pair shows a door, to see that rows come back.
    auto* pDoor = V_NewObject<ChangeDungeonRoomCapCmd>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(pDoor->Init(&Doc(), Cap(Room(1000), kEastJoint), kCryptDoorRow));
    ASSERT_TRUE(Doc().ExecuteCommand(pDoor, false));

    const uint32_t before = Doc().m_NextGUID;
    auto* pCmd = V_NewObject<DeleteDungeonRoomCmd>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(pCmd->Init(&Doc(), Room(1000)));
    ASSERT_EQ(pCmd->GetGroups().GetSize(), 3u);
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));

    const auto expectSplit = [&]
    {
        EXPECT_EQ(Dungeon(kCryptDungeon), nullptr) << "the old dungeon goes";
        EXPECT_EQ(Dungeons().FindRoom(1000), nullptr);
        std::set<std::set<uint32_t>> groups;
        for (uint32_t guid = before + 1; guid <= before + 3; ++guid)
        {
            ASSERT_NE(Dungeon(guid), nullptr) << guid;
            EXPECT_EQ(Text(Dungeon(guid)->m_Name), u"Dungeon " + Text(V_String(u"%u", guid)));
            groups.insert(RoomsOf(guid));
        }
        EXPECT_EQ(groups, (std::set<std::set<uint32_t>>{{1001}, {1002}, {1003}}));
        EXPECT_FALSE(Cap(Room(1001), kWestJoint).IsLinked());
        EXPECT_EQ(Cap(Room(1001), kWestJoint).m_DungeonCapResourceID, kCryptWallRow);
        ExpectEveryCapObjectShownOnce();
    };
    expectSplit();

    Doc().Undo();
    ASSERT_NE(Dungeon(kCryptDungeon), nullptr);
    EXPECT_EQ(Text(Dungeon(kCryptDungeon)->m_Name), u"Crypt");
    EXPECT_EQ(RoomsOf(kCryptDungeon), (std::set<uint32_t>{1000, 1001, 1002, 1003}));
    for (uint32_t guid = before + 1; guid <= before + 3; ++guid)
        EXPECT_EQ(Dungeon(guid), nullptr) << guid;
    {
        SCOPED_TRACE("east");
        ExpectLinkedPair(Cap(Room(1000), kEastJoint), Cap(Room(1001), kWestJoint), kCryptDoorRow);
    }
    {
        SCOPED_TRACE("west");
        ExpectLinkedPair(Cap(Room(1000), kWestJoint), Cap(Room(1002), kEastJoint), kCryptArchRow);
    }
    {
        SCOPED_TRACE("north");
        ExpectLinkedPair(Cap(Room(1000), kNorthJoint), Cap(Room(1003), kNorthJoint), kCryptArchRow);
    }
    ExpectEveryCapObjectShownOnce();

    Doc().Redo();
    expectSplit();
}

// Deleting the only room leaves its dungeon empty; deleting a room whose neighbours still hang together makes no
// dungeon. Undo puts the room back with its caps either way.
TEST_F(DungeonCommands, DeletingARoomThatSplitsNothingKeepsTheDungeon)
{
    const struct
    {
        const char* what;
        std::vector<std::pair<uint32_t, V_Vector>> rooms;
        uint32_t deleted;
    } cases[] = {
        {"the only room", {{1000, V_Vector(8, 8, 0)}}, 1000},
        {"the end of a row", {{1000, V_Vector(4, 8, 0)}, {1001, V_Vector(8, 8, 0)}, {1002, V_Vector(12, 8, 0)}}, 1002},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::set<uint32_t> all;
        for (const auto& [guid, where] : c.rooms)
        {
            ASSERT_NE(AddRoom(guid, where), nullptr);
            all.insert(guid);
        }
        const uint32_t numDungeons = Dungeons().GetDungeons().GetSize();
        const uint32_t numCapObjects = NumCapObjects();
        auto* pCmd = V_NewObject<DeleteDungeonRoomCmd>(V_THIS_FILE, __LINE__);
        ASSERT_TRUE(pCmd->Init(&Doc(), Room(c.deleted)));
        EXPECT_EQ(pCmd->GetGroups().GetSize(), 0u);
        ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
        EXPECT_EQ(Dungeons().GetDungeons().GetSize(), numDungeons);
        std::set<uint32_t> rest = all;
        rest.erase(c.deleted);
        EXPECT_EQ(RoomsOf(kCryptDungeon), rest);
        Doc().Undo();
        EXPECT_EQ(RoomsOf(kCryptDungeon), all);
        EXPECT_EQ(Room(c.deleted).GetCaps().GetSize(), 3u);
        EXPECT_EQ(NumCapObjects(), numCapObjects);
        ExpectEveryCapObjectShownOnce();
        Doc().ResetHistory(false);
        for (uint32_t guid : all)
            Dungeons().DeleteRoom(guid);
    }
}

// A cap change gives a linked pair the new row and one shared object, and undo gives both the old row back; a free
// cap keeps exactly one object, with the room's player, both ways.
TEST_F(DungeonCommands, ACapChangeShowsOnePieceForTheJointBothWays)
{
    ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
    ASSERT_NE(AddRoom(1001, V_Vector(9, 5, 0)), nullptr);
    const struct
    {
        const char* what;
        uint32_t room, joint, partnerRoom, partnerJoint, oldRow, newRow;
    } cases[] = {
        {"a linked pair", 1001, kWestJoint, 1000, kEastJoint, kCryptArchRow, kCryptDoorRow},
        {"a free cap", 1000, kNorthJoint, V_MAX_ULONG, V_MAX_ULONG, kCryptWallRow, kCryptArchRow},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const uint32_t numCapObjects = NumCapObjects();
        auto* pCmd = V_NewObject<ChangeDungeonRoomCapCmd>(V_THIS_FILE, __LINE__);
        ASSERT_TRUE(pCmd->Init(&Doc(), Cap(Room(c.room), c.joint), c.newRow));
        ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
        for (bool undone : {false, true})
        {
            SCOPED_TRACE(undone ? "undone" : "done");
            const uint32_t row = undone ? c.oldRow : c.newRow;
            Editor_DungeonRoomCap& cap = Cap(Room(c.room), c.joint);
            EXPECT_EQ(NumCapObjects(), numCapObjects);
            EXPECT_EQ(cap.m_DungeonCapResourceID, row);
            ASSERT_NE(cap.m_pCapObject, nullptr);
            EXPECT_EQ(cap.m_pCapObject->GetPlayer(), kRoomPlayer) << "the room's player, not player 0";
            EXPECT_EQ(cap.m_pCapObject->GetPosition().x, cap.GetPosition().x);
            if (c.partnerRoom != V_MAX_ULONG)
                ExpectLinkedPair(cap, Cap(Room(c.partnerRoom), c.partnerJoint), row);
            ExpectEveryCapObjectShownOnce();
            if (!undone)
                Doc().Undo();
        }
    }
}

// A command whose room is gone reports it: the history does not keep the step.
TEST_F(DungeonCommands, ACommandWhoseRoomIsGoneIsNotKept)
{
    ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
    auto* pChange = V_NewObject<ChangeDungeonRoomCapCmd>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(pChange->Init(&Doc(), Cap(Room(1000), kNorthJoint), kCryptArchRow));
    auto* pDelete = V_NewObject<DeleteDungeonRoomCmd>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(pDelete->Init(&Doc(), Room(1000)));
    Dungeons().DeleteRoom(1000);
    VorneTest::ExpectAssertion(u"pDungeonRoomForNewCap");
    VorneTest::ExpectAssertion(u"pDungeonRoomToDelete");
    EXPECT_FALSE(Doc().ExecuteCommand(pChange, false));
    EXPECT_FALSE(Doc().ExecuteCommand(pDelete, false));
    EXPECT_TRUE(HistorySteps(Doc()).empty());
}

// A deleted dungeon comes back on undo under its GUID and name with its rooms, their links and cap rows; redo
// deletes it again.
TEST_F(DungeonCommands, ADeletedDungeonComesBackWhole)
{
    ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
    ASSERT_NE(AddRoom(1001, V_Vector(9, 5, 0)), nullptr);
    auto* pDoor = V_NewObject<ChangeDungeonRoomCapCmd>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(pDoor->Init(&Doc(), Cap(Room(1000), kEastJoint), kCryptDoorRow));
    ASSERT_TRUE(Doc().ExecuteCommand(pDoor, false));
    const uint32_t numCapObjects = NumCapObjects();
    auto* pCmd = V_NewObject<DeleteDungeonCmd>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(pCmd->Init(&Doc(), *Dungeon(kCryptDungeon)));
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
    EXPECT_EQ(Dungeon(kCryptDungeon), nullptr);
    EXPECT_EQ(Dungeons().FindRoom(1000), nullptr);
    EXPECT_EQ(NumCapObjects(), 0u);

    Doc().Undo();
    ASSERT_NE(Dungeon(kCryptDungeon), nullptr);
    EXPECT_EQ(Text(Dungeon(kCryptDungeon)->m_Name), u"Crypt");
    EXPECT_EQ(RoomsOf(kCryptDungeon), (std::set<uint32_t>{1000, 1001}));
    EXPECT_EQ(NumCapObjects(), numCapObjects);
    ExpectLinkedPair(Cap(Room(1000), kEastJoint), Cap(Room(1001), kWestJoint), kCryptDoorRow);
    EXPECT_EQ(Cap(Room(1001), kNorthJoint).m_DungeonCapResourceID, kCryptWallRow);
    ExpectEveryCapObjectShownOnce();

    // The earlier cap change still finds its caps by GUID.
    Doc().Undo();
    ExpectLinkedPair(Cap(Room(1000), kEastJoint), Cap(Room(1001), kWestJoint), kCryptArchRow);
    Doc().Redo();
    Doc().Redo();
    EXPECT_EQ(Dungeon(kCryptDungeon), nullptr);
}

// Removing a layer's dungeons goes through their delete commands without a step of its own, and the history, whose
// steps named what went, starts again.
TEST_F(DungeonCommands, DungeonsOfARemovedLayerLeaveNoHistory)
{
    auto* pCmd = V_NewObject<PlaceDungeonRoomCmd>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(
        pCmd->Init(&Doc(), V_Vector(8, 8, 0), 0, 0, 0, V_MAX_ULONG, V_MAX_ULONG, V_MAX_ULONG, kCryptHallVariant, 0));
    const uint32_t dungeon = pCmd->GetDungeonGUID();
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
    ASSERT_EQ(HistorySteps(Doc()).size(), 1u);
    Dungeons().DeleteDungeonsOnLayer(V_TERRAIN_LAYER_TOP);
    EXPECT_EQ(Dungeon(dungeon), nullptr);
    EXPECT_NE(Dungeon(kCryptDungeon), nullptr) << "an empty dungeon is on no layer";
    EXPECT_TRUE(HistorySteps(Doc()).empty());
    EXPECT_EQ(NumCapObjects(), 0u);
}
