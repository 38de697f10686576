// The command that hangs a new object at a joint of a placed one: where the joint stands, which joints lie on the
// map, and what a join, its undo and its redo leave in both objects.

#include "DungeonFixture.h"
#include "ExpectVector.h"
#include "HistorySteps.h"
#include "PlacedItemsFixture.h"

#include "editor/objects/JoinObjectCmd.h"
#include "editor/objects/TransformObjectCmd.h"

using namespace MedTest;
using VorneTest::ExpectVector;

namespace
{
// The crypt room's row; its doorways are 2 units east, west and north of its origin, half a unit up.
constexpr uint32_t kRoomRow = 3;
// A map wider than it is deep, so that x and y are each tested against their own side.
constexpr float kMapWidth = 24.0f;
constexpr float kMapDepth = 16.0f;

class JoinObjectCommands : public PlacedItemsFixture
{
protected:
    void SetUp() override
    {
        PlacedItemsFixture::SetUp();
        GiveGround(V_TERRAIN_LAYER_TOP, kMapWidth, kMapDepth, [](float, float) { return kMarkupGround; });
        GiveCryptObjectRows(Hub());
    }

    Editor_Object* PlaceRoom(uint32_t guid, const V_Vector& at)
    {
        return PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRoomRow, guid, at);
    }

    Editor_Object* Find(uint32_t guid) { return dynamic_cast<Editor_Object*>(Hub().FindItem(guid)); }

    // The join as the dialog runs it; the child's GUID, or -1 when nothing was recorded.
    uint32_t Join(Editor_Object& parent, uint32_t joint, uint32_t row)
    {
        auto* pCmd = V_NewObject<JoinObjectCmd>(u"" __FILE__, __LINE__);
        EXPECT_TRUE(pCmd->Init(&Doc(), &parent, joint, row));
        return Doc().ExecuteCommand(pCmd, false) ? pCmd->GetChildGUID() : V_MAX_ULONG;
    }

    static std::vector<std::pair<int32_t, uint32_t>> JoinsOf(const Editor_Object& object)
    {
        std::vector<std::pair<int32_t, uint32_t>> joins;
        for (auto* node = object.GetJoins().GetHeadNode(); node; node = node->next)
            joins.emplace_back(node->element.m_JointIndex, node->element.m_GUID);
        return joins;
    }
};

} // namespace

// The joint is where the model's rest pose puts it under the parent's turn and position, its offset scaled with the
// model; the parent has never been drawn, so its model has not been posed yet.
TEST_F(JoinObjectCommands, AJointStandsWhereTheRestPosePutsIt)
{
    const struct
    {
        const char* what;
        float turn;
        float scale;
        uint32_t joint;
        V_Vector expected;
        V_Vector facing; // where the joint turns the model's +y: out of the room at a doorway
    } cases[] = {
        {"east", 0.0f, 1.0f, kEastJoint, V_Vector(7, 5, 2.5f), V_Vector(1, 0, 0)},
        {"west", 0.0f, 1.0f, kWestJoint, V_Vector(3, 5, 2.5f), V_Vector(-1, 0, 0)},
        {"east turned a quarter", 90.0f, 1.0f, kEastJoint, V_Vector(5, 7, 2.5f), V_Vector(0, 1, 0)},
        {"north scaled by 1.5", 0.0f, 1.5f, kNorthJoint, V_Vector(5, 8, 2.75f), V_Vector(0, 1, 0)},
        {"origin", 90.0f, 1.5f, V_MAX_ULONG, V_Vector(5, 5, 2), V_Vector(-1, 0, 0)},
    };
    uint32_t guid = 100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Editor_Object* pRoom = PlaceRoom(guid++, V_Vector(5, 5, 2));
        pRoom->SetRotation(0.0f, 0.0f, c.turn);
        pRoom->SetScale(V_Vector(c.scale, c.scale, c.scale));
        V_Vector position;
        V_Quat rotation;
        JoinObjectCmd::GetJointWorldTransform(*pRoom, c.joint, position, rotation);
        ExpectVector(position, c.expected);
        V_Vector facing(0.0f, 1.0f, 0.0f);
        rotation.RotateVector(facing);
        ExpectVector(facing, c.facing, 1e-4f);
    }
}

// A joint on the map's last column or row is accepted, one past it or below 0 is refused; x is tested against the
// width and y against the depth.
TEST_F(JoinObjectCommands, OnlyJointsOnTheMapAreAccepted)
{
    const struct
    {
        V_Vector parent;
        uint32_t joint;
        bool accepted;
    } cases[] = {
        {V_Vector(kMapWidth - 3.0f, 5, 2), kEastJoint, true},   // x = width - 1
        {V_Vector(kMapWidth - 2.5f, 5, 2), kEastJoint, false},  // x = width - 0.5
        {V_Vector(kMapDepth + 2.0f, 5, 2), kEastJoint, true},   // x past the depth but inside the width
        {V_Vector(5, kMapDepth - 3.0f, 2), kNorthJoint, true},  // y = depth - 1
        {V_Vector(5, kMapDepth - 2.0f, 2), kNorthJoint, false}, // y = depth, inside the width
        {V_Vector(1, 5, 2), kWestJoint, false},                 // x = -1
        {V_Vector(2, 5, 2), kWestJoint, true},                  // x = 0
        {V_Vector(5, -2.5f, 2), kNorthJoint, false},            // y = -0.5
    };
    uint32_t guid = 200;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "parent at " << c.parent.x << ", " << c.parent.y << " joint " << c.joint);
        Editor_Object* pRoom = PlaceRoom(guid++, c.parent);
        auto* pCmd = V_NewObject<JoinObjectCmd>(u"" __FILE__, __LINE__);
        EXPECT_EQ(pCmd->Init(&Doc(), pRoom, c.joint, kBannerRow), c.accepted);
        V_DeleteObject(pCmd);
    }
}

// Join, undo, redo: the child comes back under its GUID at the joint's transform, each object names the other once,
// the parent is the master; undo takes the child and the parent's join away and clears its joined flag.
TEST_F(JoinObjectCommands, JoinUndoAndRedoLinkBothObjects)
{
    Editor_Object* pRoom = PlaceRoom(300, V_Vector(5, 5, 2));
    pRoom->SetRotation(0.0f, 0.0f, 90.0f);
    pRoom->SetPlayer(3);
    const uint32_t childGUID = Join(*pRoom, kEastJoint, kBannerRow);
    ASSERT_NE(childGUID, V_MAX_ULONG);
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{u"Join Object"});
    EXPECT_EQ(Hub().m_CurrentType, uint32_t{PLACEABLE_OBJECT_TYPE_OBJECT});
    EXPECT_EQ(Hub().m_CurrentTypeIndex, uint32_t{kBannerRow});

    const auto expectJoined = [&]
    {
        Editor_Object* pChild = Find(childGUID);
        ASSERT_NE(pChild, nullptr);
        ExpectVector(pChild->GetPosition(), V_Vector(5, 7, 2.5f));
        EXPECT_TRUE(pChild->HasQuaternionRotation());
        // The room turned a quarter: its east doorway, and the child on it, face north.
        V_Vector facing(0.0f, 1.0f, 0.0f);
        pChild->GetRotation().RotateVector(facing);
        ExpectVector(facing, V_Vector(0, 1, 0), 1e-4f);
        EXPECT_EQ(pChild->GetPlayer(), 3);
        EXPECT_EQ(pChild->GetTypeIndex(), uint32_t{kBannerRow});
        using Joins = std::vector<std::pair<int32_t, uint32_t>>;
        EXPECT_EQ(JoinsOf(*pRoom), (Joins{{kEastJoint, childGUID}}));
        EXPECT_EQ(JoinsOf(*pChild), (Joins{{kEastJoint, 300u}}));
        EXPECT_TRUE(pRoom->IsMaster());
        EXPECT_TRUE(pRoom->IsJoined());
        EXPECT_FALSE(pChild->IsMaster());
        EXPECT_TRUE(pChild->IsJoined());
        EXPECT_EQ(pChild->GetGroupMasterGUID(), 300u);
    };
    {
        SCOPED_TRACE("joined");
        expectJoined();
    }
    Doc().Undo();
    EXPECT_EQ(Find(childGUID), nullptr);
    EXPECT_TRUE(JoinsOf(*pRoom).empty());
    EXPECT_FALSE(pRoom->IsJoined());
    EXPECT_TRUE(pRoom->IsMaster());
    Doc().Redo();
    {
        SCOPED_TRACE("redone");
        expectJoined();
    }
}

// A second join at another doorway leaves the first: undoing it keeps the parent joined.
TEST_F(JoinObjectCommands, UndoingOneOfTwoJoinsKeepsTheOther)
{
    Editor_Object* pRoom = PlaceRoom(400, V_Vector(8, 8, 2));
    const uint32_t east = Join(*pRoom, kEastJoint, kBannerRow);
    const uint32_t west = Join(*pRoom, kWestJoint, kRockRow);
    ASSERT_NE(west, V_MAX_ULONG);
    Doc().Undo();
    EXPECT_EQ(JoinsOf(*pRoom), (std::vector<std::pair<int32_t, uint32_t>>{{kEastJoint, east}}));
    EXPECT_TRUE(pRoom->IsJoined());
    EXPECT_NE(Find(east), nullptr);
    EXPECT_EQ(Find(west), nullptr);
}

// A parent that is gone by the time the command runs, or a joint off the map, records nothing.
TEST_F(JoinObjectCommands, NothingIsRecordedWithoutAParentOnTheMap)
{
    Editor_Object* pRoom = PlaceRoom(500, V_Vector(5, 5, 2));
    auto* pCmd = V_NewObject<JoinObjectCmd>(u"" __FILE__, __LINE__);
    ASSERT_TRUE(pCmd->Init(&Doc(), pRoom, kEastJoint, kBannerRow));
    Hub().DeleteItem(pRoom);
    VorneTest::ExpectAssertion(u"pParentObject");
    EXPECT_FALSE(Doc().ExecuteCommand(pCmd, false));

    Editor_Object* pEdge = PlaceRoom(501, V_Vector(1, 5, 2));
    auto* pOffMap = V_NewObject<JoinObjectCmd>(u"" __FILE__, __LINE__);
    EXPECT_FALSE(pOffMap->Init(&Doc(), pEdge, kWestJoint, kBannerRow));
    VorneTest::ExpectAssertion(u"pParentObject");
    EXPECT_FALSE(Doc().ExecuteCommand(pOffMap, false));
    EXPECT_TRUE(HistorySteps(Doc()).empty());
    EXPECT_EQ(Hub().GetNumPlacedObjects(), 1u);
}

// A chain of joins: moving the top room carries the room at its doorway, which carries the banner at its own; no
// object is carried to the joint of an object it hangs from. Undo puts all three back. The middle room stands as the
// top room's east doorway turns it, so its own east doorway lies to the south.
TEST_F(JoinObjectCommands, AMoveCarriesAChainDownwardsOnly)
{
    Editor_Object* pTop = PlaceRoom(600, V_Vector(5, 5, 2));
    const uint32_t middleGUID = Join(*pTop, kEastJoint, kRoomRow);
    ASSERT_NE(Find(middleGUID), nullptr);
    const uint32_t bannerGUID = Join(*Find(middleGUID), kEastJoint, kBannerRow);
    ASSERT_NE(Find(bannerGUID), nullptr);
    ExpectVector(Find(bannerGUID)->GetPosition(), V_Vector(7, 3, 3.0f));

    pTop->SetSavedPosition(pTop->GetPosition());
    pTop->SetSavedScale(pTop->GetScale());
    pTop->SetPosition(V_Vector(5, 8, 2));
    auto* pMove = V_NewObject<TransformObjectCmd>(u"" __FILE__, __LINE__);
    pMove->Init(pTop, &Doc());
    ASSERT_TRUE(Doc().ExecuteCommand(pMove, false));
    ExpectVector(pTop->GetPosition(), V_Vector(5, 8, 2));
    ExpectVector(Find(middleGUID)->GetPosition(), V_Vector(7, 8, 2.5f));
    ExpectVector(Find(bannerGUID)->GetPosition(), V_Vector(7, 6, 3.0f));
    Doc().Undo();
    ExpectVector(pTop->GetPosition(), V_Vector(5, 5, 2));
    ExpectVector(Find(middleGUID)->GetPosition(), V_Vector(7, 5, 2.5f));
    ExpectVector(Find(bannerGUID)->GetPosition(), V_Vector(7, 3, 3.0f));
}
