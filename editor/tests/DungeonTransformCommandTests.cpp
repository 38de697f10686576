// A dungeon's move recorded at the release, and the merge of a dragged dungeon into another: undo and redo put every
// room, cap, shared cap piece and entrance back where the drag began or where it ended, and a merge's undo brings the
// moving dungeon back whole.

#include "DungeonFixture.h"
#include "HistorySteps.h"
#include "ScriptedMessageBoxes.h"

#include "editor/dungeons/MergeDungeonsCommand.h"
#include "editor/dungeons/TransformDungeonCmd.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "testing/ExpectVector.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace MedTest;

namespace
{
// Where one piece stands: position, z angle or cap rotation, and where its cap object stands.
struct PiecePose
{
    V_Vector m_Position;
    V_Quat m_Rotation;
    V_Vector m_ObjectPosition;
};

class DungeonTransformCommands : public DungeonFixture
{
protected:
    void SetUp() override
    {
        DungeonFixture::SetUp();
        GiveEditedGround();
    }

    // Every room, cap and entrance of the level by GUID (caps by room and joint).
    std::map<std::pair<uint32_t, uint32_t>, PiecePose> Poses()
    {
        std::map<std::pair<uint32_t, uint32_t>, PiecePose> poses;
        for (auto* node = Dungeons().GetAllRooms().GetHeadNode(); node != nullptr; node = node->next)
        {
            Editor_DungeonRoom& room = *node->element;
            poses[{room.GetGUID(), V_MAX_ULONG}] = {room.GetPosition(), room.GetRotation(),
                                                    room.GetRoomObject()->GetPosition()};
            for (auto* cap = room.GetCaps().GetHeadNode(); cap != nullptr; cap = cap->next)
                poses[{room.GetGUID(), cap->element->m_JointIndex}] = {cap->element->GetPosition(),
                                                                       cap->element->GetRotation(),
                                                                       cap->element->m_pCapObject->GetPosition()};
        }
        for (auto* node = Dungeons().GetDungeons().GetHeadNode(); node != nullptr; node = node->next)
            for (auto* entrance = node->element->m_Entrances.GetHeadNode(); entrance != nullptr;
                 entrance = entrance->next)
                poses[{entrance->element->GetGUID(), V_MAX_ULONG}] = {entrance->element->GetPosition(),
                                                                      entrance->element->GetRotation(),
                                                                      entrance->element->GetPosition()};
        return poses;
    }

    static void ExpectPoses(const std::map<std::pair<uint32_t, uint32_t>, PiecePose>& actual,
                            const std::map<std::pair<uint32_t, uint32_t>, PiecePose>& expected)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (const auto& [key, pose] : expected)
        {
            SCOPED_TRACE(testing::Message() << "piece " << key.first << " joint " << static_cast<int32_t>(key.second));
            const PiecePose& got = actual.at(key);
            VorneTest::ExpectVector(got.m_Position, pose.m_Position);
            VorneTest::ExpectVector(got.m_ObjectPosition, pose.m_ObjectPosition);
            EXPECT_TRUE(got.m_Rotation.IsEqual(pose.m_Rotation, 1e-4f));
        }
    }

    // An entrance of the dungeon whose underground room stands at the point.
    void AddEntrance(uint32_t guid, const V_Vector& position, uint32_t dungeon)
    {
        auto* pEntrance = V_NewObject<Editor_DungeonEntrance>(V_THIS_FILE, __LINE__);
        pEntrance->SetGUID(guid);
        Editor_DungeonRoom& below = pEntrance->GetBelowGroundRoom();
        ASSERT_TRUE(below.Init(Doc(), guid + 1, kStairwellVariant, kRoomPlayer, V_TERRAIN_LAYER_TOP));
        ASSERT_TRUE(Dungeons().PlaceRoom(position, 0, 0, 0, V_MAX_ULONG, V_MAX_ULONG, V_MAX_ULONG, below));
        pEntrance->MovePieces(position);
        ASSERT_TRUE(Dungeons().AdoptEntrance(pEntrance, dungeon));
    }

    // What the press of a drag stores.
    static void BeginDrag(Editor_Dungeon& dungeon)
    {
        dungeon.SavePositions();
        dungeon.SavePositions2();
        dungeon.SaveRotations();
        dungeon.SaveRotations2();
    }
};
} // namespace

// A dungeon of two linked rooms and an entrance, turned and moved: Execute leaves it at the release, undo puts every
// room, cap, the one shared cap piece and the entrance back where the drag began, and redo at the release again.
TEST_F(DungeonTransformCommands, UndoAndRedoPutEveryPieceWhereTheDragBeganAndEnded)
{
    ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
    ASSERT_NE(AddRoom(1001, V_Vector(9, 5, 0)), nullptr);
    AddEntrance(900, V_Vector(9, 10, 0), kCryptDungeon);
    Editor_DungeonRoom& west = Room(1000);
    Editor_DungeonRoom& east = Room(1001);
    ExpectLinkedPair(Cap(west, kEastJoint), Cap(east, kWestJoint), kCryptArchRow);
    const auto began = Poses();

    Editor_Dungeon& crypt = *Dungeon(kCryptDungeon);
    BeginDrag(crypt);
    ASSERT_TRUE(crypt.RotateAround(V_Vector(8, 8, 0), 90.0f));
    ASSERT_TRUE(crypt.Translate(V_Vector(1, 1, 0)));
    const auto released = Poses();
    auto* pCmd = V_NewObject<TransformDungeonCmd>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(pCmd->Init(&Doc(), kCryptDungeon));
    EXPECT_TRUE(pCmd->Moved());
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{u"Transform Dungeon"});
    {
        SCOPED_TRACE("executed");
        ExpectPoses(Poses(), released);
    }
    VorneTest::ExpectVector(Cap(west, kEastJoint).m_pCapObject->GetPosition(), V_Vector(12, 8, 0.5f));

    Doc().Undo();
    {
        SCOPED_TRACE("undone");
        ExpectPoses(Poses(), began);
    }
    float x = 0, y = 0, z = 0;
    west.GetRotationAngles(x, y, z);
    EXPECT_FLOAT_EQ(z, 0.0f);
    west.GetRoomObject()->GetRotationAngles(x, y, z);
    EXPECT_FLOAT_EQ(z, 0.0f) << "the room's object turns back with it";

    Doc().Redo();
    {
        SCOPED_TRACE("redone");
        ExpectPoses(Poses(), released);
    }
    ExpectLinkedPair(Cap(west, kEastJoint), Cap(east, kWestJoint), kCryptArchRow);
}

// A release with nothing moved records nothing that moves; a room of the record that is gone makes the command fail
// rather than report success.
TEST_F(DungeonTransformCommands, AStillReleaseAndAMissingRoomAreTold)
{
    ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
    Editor_Dungeon& crypt = *Dungeon(kCryptDungeon);
    BeginDrag(crypt);
    TransformDungeonCmd still;
    ASSERT_TRUE(still.Init(&Doc(), kCryptDungeon));
    EXPECT_FALSE(still.Moved());

    ASSERT_TRUE(crypt.Translate(V_Vector(0, 0, 2)));
    auto* pCmd = V_NewObject<TransformDungeonCmd>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(pCmd->Init(&Doc(), kCryptDungeon));
    EXPECT_TRUE(pCmd->Moved()) << "a lift is a move";
    Dungeons().DeleteRoom(1000);
    VorneTest::ExpectAssertion(u"pDungeonRoom");
    EXPECT_FALSE(Doc().ExecuteCommand(pCmd, false));
    EXPECT_TRUE(HistorySteps(Doc()).empty());
}

// A dungeon dragged against another merges into it: its rooms and entrance join the stationary dungeon, it goes, and
// the two touching caps share one arch owned by the stationary room's cap. Undo brings it back under its GUID and
// name with exactly its pieces, both caps closed by walls of their own, where the drag began; redo merges again.
TEST_F(DungeonTransformCommands, AMergeJoinsTheDungeonsAndUndoTakesThemApart)
{
    ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
    ASSERT_NE(AddRoom(2000, V_Vector(9, 9, 0), 0.0f, kOtherDungeon), nullptr);
    ASSERT_NE(AddRoom(2001, V_Vector(13, 9, 0), 0.0f, kOtherDungeon), nullptr);
    AddEntrance(950, V_Vector(9, 13, 0), kOtherDungeon);
    const uint32_t numCapObjects = NumCapObjects();
    const auto began = Poses();

    Editor_Dungeon& other = *Dungeon(kOtherDungeon);
    BeginDrag(other);
    ASSERT_TRUE(other.Translate(V_Vector(0, -4, 0)));
    const auto released = Poses();
    Doc().m_PendingMerge = {true, kOtherDungeon, 2000, kWestJoint, kCryptDungeon, 1000, kEastJoint};
    auto* pCmd = V_NewObject<MergeDungeonsCommand>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(pCmd->Init(&Doc()));
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{u"Merge Dungeons"});

    const auto expectMerged = [&]
    {
        EXPECT_EQ(Dungeon(kOtherDungeon), nullptr);
        EXPECT_EQ(RoomsOf(kCryptDungeon), (std::set<uint32_t>{1000, 2000, 2001}));
        EXPECT_TRUE(Dungeon(kCryptDungeon)->ContainsEntrance(950));
        ExpectLinkedPair(Cap(Room(1000), kEastJoint), Cap(Room(2000), kWestJoint), kCryptArchRow);
        EXPECT_EQ(NumCapObjects(), numCapObjects - 1) << "two walls became one arch";
        ExpectEveryCapObjectShownOnce();
    };
    {
        SCOPED_TRACE("executed");
        expectMerged();
        ExpectPoses(Poses(), released);
    }

    Doc().Undo();
    {
        SCOPED_TRACE("undone");
        ASSERT_NE(Dungeon(kOtherDungeon), nullptr);
        EXPECT_EQ(Text(Dungeon(kOtherDungeon)->m_Name), u"Other");
        EXPECT_EQ(RoomsOf(kOtherDungeon), (std::set<uint32_t>{2000, 2001}));
        EXPECT_EQ(RoomsOf(kCryptDungeon), std::set<uint32_t>{1000});
        EXPECT_TRUE(Dungeon(kOtherDungeon)->ContainsEntrance(950));
        EXPECT_FALSE(Dungeon(kCryptDungeon)->ContainsEntrance(950));
        for (Editor_DungeonRoomCap* pCap : {&Cap(Room(1000), kEastJoint), &Cap(Room(2000), kWestJoint)})
        {
            EXPECT_FALSE(pCap->IsLinked());
            EXPECT_TRUE(pCap->m_OwnsCapObject);
            EXPECT_EQ(pCap->m_DungeonCapResourceID, kCryptWallRow);
            EXPECT_EQ(pCap->m_ConnectionState, DUNGEON_CAP_CLOSED);
        }
        EXPECT_NE(Cap(Room(1000), kEastJoint).m_pCapObject, Cap(Room(2000), kWestJoint).m_pCapObject);
        EXPECT_EQ(NumCapObjects(), numCapObjects);
        ExpectEveryCapObjectShownOnce();
        ExpectPoses(Poses(), began);
    }

    Doc().Redo();
    {
        SCOPED_TRACE("redone");
        expectMerged();
        ExpectPoses(Poses(), released);
    }
}

// A merge whose stationary room is gone fails before it changes anything: the moving dungeon keeps its rooms and no
// step is recorded.
TEST_F(DungeonTransformCommands, AMergeThatCannotBeMadeChangesNothing)
{
    ASSERT_NE(AddRoom(2000, V_Vector(9, 5, 0), 0.0f, kOtherDungeon), nullptr);
    BeginDrag(*Dungeon(kOtherDungeon));
    Doc().m_PendingMerge = {true, kOtherDungeon, 2000, kWestJoint, kCryptDungeon, 1000, kEastJoint};
    auto* pCmd = V_NewObject<MergeDungeonsCommand>(V_THIS_FILE, __LINE__);
    ASSERT_TRUE(pCmd->Init(&Doc()));
    VorneTest::ExpectAssertion(u"pStationaryDungeonRoom");
    EXPECT_FALSE(Doc().ExecuteCommand(pCmd, false));
    EXPECT_EQ(RoomsOf(kOtherDungeon), std::set<uint32_t>{2000});
    EXPECT_FALSE(Cap(Room(2000), kWestJoint).IsLinked());
    EXPECT_TRUE(HistorySteps(Doc()).empty());
}
