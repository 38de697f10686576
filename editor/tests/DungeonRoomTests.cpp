// Dungeon rooms, their caps and cap objects, room placement with cap linking, and the dungeon manager's services to
// the placeable hub, over the sample dungeon tables and the crypt's models.

#include "DungeonFixture.h"

#include "ExpectVector.h"
#include "NativeFiles.h"
#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"

#include "V_Standard/files/V_LogFile.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

using namespace MedTest;

namespace
{
class DungeonRooms : public DungeonFixture
{
protected:
    std::u16string ObjectName(const Editor_Object* pObject)
    {
        EXPECT_NE(pObject, nullptr);
        return pObject != nullptr ? NameOf(*pObject) : u"";
    }
};

bool Near(const V_Vector& a, const V_Vector& b)
{
    return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f && std::fabs(a.z - b.z) < 1e-4f;
}

// A doorway's cap faces out of its room: its +y points from the room's centre to the cap in plan.
bool FacesOutOf(const Editor_DungeonRoomCap& cap, const Editor_DungeonRoom& room)
{
    V_Vector facing(0.0f, 1.0f, 0.0f);
    cap.GetRotation().RotateVector(facing);
    V_Vector out = cap.GetPosition() - room.GetPosition();
    out.z = 0.0f;
    out.Normalize();
    return Near(facing, out);
}
} // namespace

// One free cap per flagged joint, on the joint where the room stands as it is turned, with the room's scale and a
// wall piece of the room's style.
TEST_F(DungeonRooms, EachFlaggedJointGetsAFreeWallCapWhereTheJointIs)
{
    const struct
    {
        const char* what;
        float angleZ;
        V_Vector east, west, north;
    } cases[] = {
        {"unturned", 0.0f, {7, 5, 0.5f}, {3, 5, 0.5f}, {5, 7, 0.5f}},
        {"a quarter turn", 90.0f, {5, 7, 0.5f}, {5, 3, 0.5f}, {3, 5, 0.5f}},
    };
    uint32_t guid = 1000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Editor_DungeonRoom* pRoom = AddRoom(guid, V_Vector(5, 5, 0), c.angleZ, guid == 1000 ? kCryptDungeon : kOtherDungeon);
        ++guid;
        ASSERT_NE(pRoom, nullptr);
        ASSERT_EQ(pRoom->GetCaps().GetSize(), 3u) << "the root joint is not flagged";
        const std::pair<uint32_t, V_Vector> joints[] = {{kEastJoint, c.east}, {kWestJoint, c.west}, {kNorthJoint, c.north}};
        for (const auto& [joint, where] : joints)
        {
            SCOPED_TRACE(joint);
            Editor_DungeonRoomCap& cap = Cap(*pRoom, joint);
            EXPECT_TRUE(Near(cap.GetPosition(), where)) << cap.GetPosition().x << " " << cap.GetPosition().y;
            ASSERT_NE(cap.m_pCapObject, nullptr);
            EXPECT_TRUE(Near(cap.m_pCapObject->GetPosition(), where));
            EXPECT_TRUE(FacesOutOf(cap, *pRoom));
            EXPECT_EQ(cap.GetScale(), pRoom->GetScale());
            EXPECT_EQ(cap.m_ConnectionState, DUNGEON_CAP_CLOSED);
            EXPECT_EQ(cap.m_DungeonCapResourceID, kCryptWallRow);
            EXPECT_EQ(cap.m_RoomGUID, pRoom->GetGUID());
            EXPECT_TRUE(cap.m_OwnsCapObject);
            EXPECT_EQ(cap.m_pCapObject->GetPlayer(), kRoomPlayer);
            EXPECT_EQ(cap.GetAttachJoint(), 0u);
        }
        ASSERT_NE(pRoom->GetRoomObject(), nullptr);
        EXPECT_NE(pRoom->GetRoomObject()->GetWalkableMesh(), nullptr) << "the room's deck is walked on";
    }
    EXPECT_EQ(NumCapObjects(), 6u);
}

// Rooms and their objects, and cap objects, are named "<row name> <n>" with the first free n; a number freed by a
// deleted room or removed object is taken again.
TEST_F(DungeonRooms, NamesTakeTheFirstFreeNumber)
{
    Editor_DungeonRoom* pFirst = AddRoom(1000, V_Vector(3, 3, 0));
    Editor_DungeonRoom* pSecond = AddRoom(1001, V_Vector(12, 12, 0));
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(NameOf(*pFirst), u"Crypt Hall 0");
    EXPECT_EQ(NameOf(*pSecond), u"Crypt Hall 1");
    EXPECT_EQ(ObjectName(pFirst->GetRoomObject()), u"Crypt Room 0");
    EXPECT_EQ(ObjectName(Cap(*pSecond, kEastJoint).m_pCapObject), u"Crypt Wall 3");
    Dungeons().DeleteRoom(1000);
    Editor_DungeonRoom* pThird = AddRoom(1002, V_Vector(3, 12, 0));
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(NameOf(*pThird), u"Crypt Hall 0");
    EXPECT_EQ(ObjectName(pThird->GetRoomObject()), u"Crypt Room 0");
    EXPECT_EQ(ObjectName(Cap(*pThird, kEastJoint).m_pCapObject), u"Crypt Wall 0");
    // A GUID the dungeon holds already gives no room.
    EXPECT_EQ(AddRoom(1001, V_Vector(8, 8, 0)), nullptr);
    EXPECT_EQ(NumCapObjects(), 6u);
}

// A room whose model has no joints, or whose style has no wall piece, is not placed, and nothing of it stays.
TEST_F(DungeonRooms, ARoomThatCannotBeBuiltLeavesNothingBehind)
{
    const struct
    {
        const char* what;
        std::function<void()> spoil;
        const char16_t* assertion;
    } cases[] = {
        {"a model without joints",
         [this]
         {
             std::vector<EditorObjectData> rows;
             for (uint32_t row = 0; row < Hub().GetNumObjectDatas(PLACEABLE_OBJECT_TYPE_OBJECT); ++row)
                 rows.push_back(*Hub().GetPlaceableData(row, PLACEABLE_OBJECT_TYPE_OBJECT));
             rows[3].m_ModelID = SampleModelArchives::kBannerModelID;
             rows[3].m_IsWalkable = false;
             Hub().m_ObjectManager.SetTypeData(rows);
         },
         u"totalJoints > 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.spoil();
        VorneTest::ExpectAssertion(c.assertion);
        EXPECT_EQ(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
        EXPECT_EQ(NumCapObjects(), 0u);
        EXPECT_TRUE(Dungeons().GetAllRooms().IsEmpty());
        EXPECT_TRUE(Dungeons().GetAllCaps().IsEmpty());
        uint32_t index = 0;
        EXPECT_FALSE(Doc().m_UsedNames.Find(V_String(u"Crypt Room 0"), index)) << "the object's name is freed";
        GiveCryptObjectRows(Hub());
    }
}

TEST_F(DungeonRooms, CapObjectsComeFromTheirRowAndGoOnce)
{
    Editor_Object* pObject = Dungeons().CreateCapObjectForRow(kCryptArchRow, 2, 77, V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(ObjectName(pObject), u"Crypt Arch 0");
    EXPECT_EQ(pObject->GetGUID(), 77u);
    EXPECT_EQ(pObject->GetGroupMasterGUID(), 77u) << "its own group's master";
    EXPECT_EQ(Dungeons().CreateCapObjectForRow(Dungeons().GetNumCapRows(), 2, 78, V_TERRAIN_LAYER_TOP), nullptr);
    EXPECT_TRUE(Dungeons().RemoveCapObject(pObject));
    EXPECT_FALSE(Dungeons().RemoveCapObject(pObject)) << "a second removal finds nothing";
    Editor_Object* pAgain = Dungeons().CreateCapObjectForRow(kCryptArchRow, 2, 79, V_TERRAIN_LAYER_TOP);
    EXPECT_EQ(ObjectName(pAgain), u"Crypt Arch 0");
    EXPECT_EQ(NumCapObjects(), 1u);
}

// Free caps of two rooms of one dungeon and layer link when their joints lie less than one unit apart in plan;
// heights do not count. A linked pair shows one arch, owned by the earlier room's cap.
TEST_F(DungeonRooms, TouchingFreeCapsOfOneDungeonLink)
{
    const struct
    {
        const char* what;
        V_Vector second;
        uint32_t dungeon;
        bool links;
    } cases[] = {
        {"0.99 apart", {9.99f, 5, 0}, kCryptDungeon, true},
        {"1.0 apart", {10.0f, 5, 0}, kCryptDungeon, false},
        {"0.99 apart and 3 higher", {9.99f, 5, 3}, kCryptDungeon, true},
        {"touching, of another dungeon", {9, 5, 0}, kOtherDungeon, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Editor_DungeonRoom* pFirst = AddRoom(1000, V_Vector(5, 5, 0));
        Editor_DungeonRoom* pSecond = AddRoom(1001, c.second, 0.0f, c.dungeon);
        ASSERT_NE(pFirst, nullptr);
        ASSERT_NE(pSecond, nullptr);
        Editor_DungeonRoomCap& east = Cap(*pFirst, kEastJoint);
        Editor_DungeonRoomCap& west = Cap(*pSecond, kWestJoint);
        EXPECT_EQ(east.IsLinked(), c.links);
        EXPECT_EQ(west.IsLinked(), c.links);
        EXPECT_EQ(NumCapObjects(), c.links ? 5u : 6u);
        if (c.links)
        {
            EXPECT_EQ(east.m_LinkedRoomGUID, 1001u);
            EXPECT_EQ(west.m_LinkedRoomGUID, 1000u);
            EXPECT_EQ(east.m_ConnectionState, DUNGEON_CAP_OPEN);
            EXPECT_TRUE(east.m_OwnsCapObject);
            EXPECT_FALSE(west.m_OwnsCapObject);
            EXPECT_EQ(west.m_pCapObject, east.m_pCapObject);
            EXPECT_EQ(east.m_DungeonCapResourceID, kCryptArchRow);
            EXPECT_EQ(west.m_DungeonCapResourceID, kCryptArchRow);
            EXPECT_FALSE(Dungeons().IsRoomLinkedOnlyTo(1000, V_MAX_ULONG));
            EXPECT_TRUE(Dungeons().IsRoomLinkedOnlyTo(1000, 1001));
        }
        Dungeons().DeleteRoom(1001);
        Dungeons().DeleteRoom(1000);
        EXPECT_EQ(NumCapObjects(), 0u);
    }
}

TEST_F(DungeonRooms, UnlinkingLeavesTwoWalls)
{
    Editor_DungeonRoom* pFirst = AddRoom(1000, V_Vector(5, 5, 0));
    Editor_DungeonRoom* pSecond = AddRoom(1001, V_Vector(9, 5, 0));
    ASSERT_NE(pSecond, nullptr);
    ASSERT_TRUE(Cap(*pSecond, kWestJoint).IsLinked());
    EXPECT_TRUE(Dungeons().UnlinkCaps(kWestJoint, *pSecond, kEastJoint, *pFirst));
    for (Editor_DungeonRoomCap* pCap : {&Cap(*pFirst, kEastJoint), &Cap(*pSecond, kWestJoint)})
    {
        EXPECT_FALSE(pCap->IsLinked());
        EXPECT_EQ(pCap->m_ConnectionState, DUNGEON_CAP_CLOSED);
        EXPECT_TRUE(pCap->m_OwnsCapObject);
        EXPECT_EQ(pCap->m_DungeonCapResourceID, kCryptWallRow);
        ASSERT_NE(pCap->m_pCapObject, nullptr);
        EXPECT_TRUE(Near(pCap->m_pCapObject->GetPosition(), pCap->GetPosition()));
    }
    EXPECT_NE(Cap(*pFirst, kEastJoint).m_pCapObject, Cap(*pSecond, kWestJoint).m_pCapObject);
    EXPECT_EQ(NumCapObjects(), 6u);
}

// Deleting either room of a linked pair frees the survivor's cap with a new wall of the old piece's style, on the
// survivor's layer, with the old piece's player.
TEST_F(DungeonRooms, DeletingOneRoomOfAPairGivesTheSurvivorAWall)
{
    const struct
    {
        const char* what;
        uint32_t deleted, survivor, survivorJoint;
    } cases[] = {
        {"the owner goes", 1000, 1001, kWestJoint},
        {"the sharer goes", 1001, 1000, kEastJoint},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The ruined style: its wall is not the table's first.
        ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0), 0.0f, kCryptDungeon, kRuinedHallVariant), nullptr);
        ASSERT_NE(AddRoom(1001, V_Vector(9, 5, 0), 0.0f, kCryptDungeon, kRuinedHallVariant), nullptr);
        Editor_DungeonRoom* pSurvivor = Dungeons().FindRoom(c.survivor);
        ASSERT_TRUE(Cap(*pSurvivor, c.survivorJoint).IsLinked());
        Dungeons().DeleteRoom(c.deleted);
        EXPECT_EQ(Dungeons().FindRoom(c.deleted), nullptr);
        Editor_DungeonRoomCap& cap = Cap(*pSurvivor, c.survivorJoint);
        EXPECT_FALSE(cap.IsLinked());
        EXPECT_EQ(cap.m_ConnectionState, DUNGEON_CAP_CLOSED);
        EXPECT_TRUE(cap.m_OwnsCapObject);
        EXPECT_EQ(cap.m_DungeonCapResourceID, kRuinWallRow);
        ASSERT_NE(cap.m_pCapObject, nullptr);
        EXPECT_EQ(cap.m_pCapObject->GetPlayer(), kRoomPlayer);
        EXPECT_EQ(cap.m_pCapObject->GetTerrainLayer(), uint32_t(V_TERRAIN_LAYER_TOP));
        EXPECT_TRUE(Near(cap.m_pCapObject->GetPosition(), cap.GetPosition()));
        EXPECT_EQ(NumCapObjects(), 3u) << "the survivor's three walls, the shared arch gone";
        EXPECT_EQ(Dungeons().GetAllCaps().GetSize(), 3u);
        Dungeons().DeleteRoom(c.survivor);
    }
}

// A chain A-B-C falls in two without B and stays one without A.
TEST_F(DungeonRooms, ConnectedGroupsLeaveOutTheExcludedRoom)
{
    ASSERT_NE(AddRoom(1000, V_Vector(3, 5, 0)), nullptr);
    ASSERT_NE(AddRoom(1001, V_Vector(7, 5, 0)), nullptr);
    ASSERT_NE(AddRoom(1002, V_Vector(11, 5, 0)), nullptr);
    const struct
    {
        const char* what;
        uint32_t excluded;
        std::vector<std::vector<uint32_t>> groups; // seed first
    } cases[] = {
        {"without the middle", 1001, {{1000}, {1002}}},
        {"without the first", 1000, {{1001, 1002}}},
        {"whole", V_MAX_ULONG, {{1000, 1001, 1002}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        V_CopyList<DungeonRoomGroup> groups;
        Dungeons().GetConnectedGroups(kCryptDungeon, groups, c.excluded);
        std::vector<std::vector<uint32_t>> found;
        for (auto* node = groups.GetHeadNode(); node != nullptr; node = node->next)
        {
            std::vector<uint32_t> group = {node->element.m_SeedRoomGUID};
            for (auto* room = node->element.m_RoomGUIDs.GetHeadNode(); room != nullptr; room = room->next)
                group.push_back(room->element);
            found.push_back(group);
        }
        EXPECT_EQ(found, c.groups);
    }
}

// An entrance can be deleted while no cap of its room is linked.
TEST_F(DungeonRooms, AnEntranceWithALinkedRoomIsNotDeletable)
{
    auto* pEntrance = V_NewObject<Editor_DungeonEntrance>(V_THIS_FILE, __LINE__);
    pEntrance->SetGUID(900);
    Editor_DungeonRoom& below = pEntrance->GetBelowGroundRoom();
    ASSERT_TRUE(below.Init(Doc(), 901, kStairwellVariant, kRoomPlayer, V_TERRAIN_LAYER_TOP));
    ASSERT_TRUE(Dungeons().PlaceRoom(V_Vector(5, 5, 0), 0, 0, 0, V_MAX_ULONG, V_MAX_ULONG, V_MAX_ULONG, below));
    ASSERT_TRUE(Dungeons().AdoptEntrance(pEntrance, kCryptDungeon));
    EXPECT_TRUE(Dungeons().IsEntranceDeletable(900));
    ASSERT_NE(AddRoom(1000, V_Vector(9, 5, 0)), nullptr);
    EXPECT_TRUE(Cap(below, kEastJoint).IsLinked());
    EXPECT_FALSE(Dungeons().IsEntranceDeletable(900));
    Dungeons().DeleteEntrance(900);
    EXPECT_FALSE(Cap(*Dungeons().FindRoom(1000), kWestJoint).IsLinked()) << "the room's cap is freed";
    EXPECT_EQ(Dungeons().FindItem(900), nullptr);
}

// Turning a room a quarter about its own position keeps it there, adds 90 to its z angle and carries every cap a
// quarter turn round it; a move that would take a cap off the map stops there.
TEST_F(DungeonRooms, RoomsTurnAndMoveWithTheirCaps)
{
    GiveFlatGround();
    Editor_DungeonRoom* pRoom = AddRoom(1000, V_Vector(5, 5, 0));
    ASSERT_NE(pRoom, nullptr);
    ASSERT_TRUE(pRoom->RotateAround(V_Vector(5, 5, 0), 90.0f));
    EXPECT_TRUE(Near(pRoom->GetPosition(), V_Vector(5, 5, 0)));
    float x = 0, y = 0, z = 0;
    pRoom->GetRotationAngles(x, y, z);
    EXPECT_FLOAT_EQ(z, 90.0f);
    EXPECT_TRUE(Near(Cap(*pRoom, kEastJoint).GetPosition(), V_Vector(5, 7, 0.5f)));
    EXPECT_TRUE(Near(Cap(*pRoom, kNorthJoint).GetPosition(), V_Vector(3, 5, 0.5f)));
    EXPECT_TRUE(Near(Cap(*pRoom, kNorthJoint).m_pCapObject->GetPosition(), V_Vector(3, 5, 0.5f)));
    for (uint32_t joint : {kEastJoint, kWestJoint, kNorthJoint})
        EXPECT_TRUE(FacesOutOf(Cap(*pRoom, joint), *pRoom)) << joint;

    // The ground is 16 wide. The caps move first, in GUID order (east, west, north), and the first that would leave
    // the ground ends the move with the ones before it moved.
    EXPECT_TRUE(pRoom->TranslatePieces(V_Vector(0, 8.999f, 0)));
    EXPECT_TRUE(Near(Cap(*pRoom, kEastJoint).GetPosition(), V_Vector(5, 15.999f, 0.5f)));
    EXPECT_TRUE(Near(pRoom->GetPosition(), V_Vector(5, 13.999f, 0)));
    EXPECT_FALSE(pRoom->TranslatePieces(V_Vector(11, 0, 0))) << "x = 16 is off the ground";
    EXPECT_TRUE(Near(Cap(*pRoom, kEastJoint).GetPosition(), V_Vector(5, 15.999f, 0.5f)));
    EXPECT_FALSE(pRoom->TranslatePieces(V_Vector(0, -12.5f, 0))) << "the west cap would stand at y < 0";
    EXPECT_TRUE(Near(Cap(*pRoom, kEastJoint).GetPosition(), V_Vector(5, 3.499f, 0.5f)));
    EXPECT_TRUE(Near(Cap(*pRoom, kWestJoint).GetPosition(), V_Vector(5, 11.999f, 0.5f)));
    EXPECT_TRUE(Near(pRoom->GetPosition(), V_Vector(5, 13.999f, 0)));
}

// With room selection disabled in the select sub-mode, the hover passes over rooms but still finds caps.
TEST_F(DungeonRooms, DisabledRoomSelectionStillHoversCaps)
{
    Editor_DungeonRoom* pRoom = AddRoom(1000, V_Vector(5, 5, 0));
    ASSERT_NE(pRoom, nullptr);
    Dungeons().AddToVisibleList(pRoom);
    for (auto* node = pRoom->GetCaps().GetHeadNode(); node != nullptr; node = node->next)
        Dungeons().AddToVisibleList(node->element);
    LookDownAt(V_Vector(5, 5, 0), 30.0f);
    const V_Vector overCap(6.8f, 5.0f, 30.0f);
    const V_Vector overFloor(4.0f, 5.0f, 30.0f);
    const V_Vector down(0.0f, 0.0f, -1.0f);
    Doc().m_PlaceSelectMode = PLACEABLE_SELECT_SUBMODE;
    EXPECT_EQ(Dungeons().PickNearest(overFloor, down), pRoom);
    Dungeons().m_DisableRoomSelection = true;
    EXPECT_EQ(Dungeons().PickNearest(overFloor, down), nullptr);
    EXPECT_FALSE(pRoom->IsHighlighted());
    EXPECT_EQ(Dungeons().PickNearest(overCap, down), &Cap(*pRoom, kEastJoint));
    EXPECT_TRUE(Cap(*pRoom, kEastJoint).IsHighlighted());
    Doc().m_PlaceSelectMode = 1;
    EXPECT_EQ(Dungeons().PickNearest(overFloor, down), pRoom) << "the place sub-mode still hovers rooms";
}

// An item belongs to the room whose footprint holds it; of overlapping rooms the smaller GUID.
TEST_F(DungeonRooms, AnItemBelongsToTheRoomItStandsIn)
{
    ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
    ASSERT_NE(AddRoom(900, V_Vector(6, 5, 0), 0.0f, kOtherDungeon), nullptr);
    Editor_Object* pItem = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, 10, V_Vector(5.5f, 5, 0.5f));
    ASSERT_NE(pItem, nullptr);
    EXPECT_EQ(Dungeons().AddItemToRoom(*pItem), Dungeons().FindRoom(900));
    pItem->SetPosition(V_Vector(3.5f, 5, 0.5f));
    EXPECT_EQ(Dungeons().AddItemToRoom(*pItem), Dungeons().FindRoom(1000));
    pItem->SetPosition(V_Vector(12, 12, 0.5f));
    EXPECT_EQ(Dungeons().AddItemToRoom(*pItem), nullptr);
}

// The statistics of no dungeons: both headings and a 0 line per loaded row.
TEST_F(DungeonRooms, StatisticsWithoutDungeonsListEveryLoadedRow)
{
    const std::string dashes(40, '-');
    const std::string expected = "Dungeon Rooms\r\n" + dashes +
                                 "\r\n0 DUNGEON_ROOM_OBJECT_CRYPT_HALL\r\n0 DUNGEON_ROOM_OBJECT_CRYPT_STAIRWELL\r\n\r\n"
                                 "Dungeon Room Caps\r\n" +
                                 dashes +
                                 "\r\n0 DUNGEON_CAP_OBJECT_CRYPT_WALL\r\n0 DUNGEON_CAP_OBJECT_CRYPT_ARCH\r\n"
                                 "0 DUNGEON_CAP_OBJECT_CRYPT_DOOR\r\n0 DUNGEON_CAP_OBJECT_RUIN_WALL\r\n"
                                 "0 DUNGEON_CAP_OBJECT_RUIN_ARCH\r\n\r\n";
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"dungeons.txt");
    V_LogFile log;
    ASSERT_TRUE(log.Open(path.c_str(), true, false));
    Dungeons().WriteStats(log);
    log.Close();
    const std::vector<uint8_t> written = VorneTest::ReadNativeFile(Win32ToNativePath(path));
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);
}

// A room in view is drawn with its cap pieces through the lit-object drawer; the joint spheres (yellow while free)
// are drawn over them only with the editor's overlay on.
TEST_F(DungeonRooms, ARoomInViewIsDrawnWithItsCaps)
{
    MakeNewLevel();
    GiveDungeons();
    const V_Terrain* pGround = Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
    ASSERT_NE(pGround, nullptr);
    const V_Vector centre(32, 32, pGround->GetHeightAt(32, 32));
    Editor_DungeonRoom* pRoom = AddRoom(1000, centre);
    ASSERT_NE(pRoom, nullptr);
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    // As the opaque pass of the 3D view draws.
    const auto drawPieces = [&] { DrawRoomsInRed(std::array{pRoom}); };
    LookDownAt(centre, 14.0f);
    Doc().m_DrawsEditorOverlay = false;
    const DrawnFrame pieces = DrawFrame("dungeon_room_and_caps", drawPieces);
    Doc().m_DrawsEditorOverlay = true;
    const DrawnFrame spheres = DrawFrame("dungeon_room_with_joint_spheres", drawPieces);

    const auto pixelAt = [](const DrawnFrame& frame, const V_Vector& where)
    {
        int32_t x = 0, y = 0;
        V_Rasterizer::GetScreenPosition(where, x, y);
        EXPECT_TRUE(frame.Holds(x, y));
        return frame.Holds(x, y) ? frame.At(x, y) : 0u;
    };
    // The floor between the doorways; each cap reaches half a unit past the floor's edge at its doorway, where
    // nothing else is drawn.
    const auto channels = [](DWORD pixel)
    { return std::array<uint32_t, 3>{(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF}; };
    // Pieces show red under the red light; the ground is green.
    const auto isPiece = [&](const V_Vector& where)
    {
        const auto rgb = channels(pixelAt(pieces, where));
        return rgb[0] > 150u && rgb[1] < 60u;
    };
    const V_Vector floor(centre.x + 1.0f, centre.y - 1.0f, centre.z);
    EXPECT_TRUE(isPiece(floor)) << "the room's floor";
    const V_Vector besideFloor(centre.x + 2.3f, centre.y - 1.5f, centre.z);
    EXPECT_FALSE(isPiece(besideFloor)) << "past the floor, between the caps";
    EXPECT_FALSE(isPiece(V_Vector(centre.x, centre.y - 2.3f, centre.z))) << "no doorway on the south side";
    for (auto* node = pRoom->GetCaps().GetHeadNode(); node != nullptr; node = node->next)
    {
        const V_Vector capTop = node->element->GetPosition() + V_Vector(0, 0, 0.5f);
        V_Vector outward = node->element->GetPosition() - centre;
        outward.z = 0.0f;
        const V_Vector pastFloor = capTop + outward * (0.35f / outward.Magnitude());
        SCOPED_TRACE(node->element->m_JointIndex);
        EXPECT_TRUE(isPiece(pastFloor)) << "the cap's piece";
        // The sphere is drawn unlit, in its own colour.
        const auto sphere = channels(pixelAt(spheres, capTop));
        EXPECT_GT(sphere[0], 150u);
        EXPECT_GT(sphere[1], 150u);
        EXPECT_LT(sphere[2], 80u) << "a free cap's sphere is yellow";
    }
}
