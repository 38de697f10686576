#pragma once
// Dungeons over the sample data set's dungeon tables: a document with the placed-items fixture's engine, the Objects
// rows of the crypt (a room on a walkable deck with three doorway joints 2 units east, west and
// north of its centre, half a unit up, and wall and arch pieces on a flagged attach joint), and one dungeon.

#include "PlacedItemsFixture.h"

#include "SampleModelArchives.h"
#include "editor/dungeons/Editor_DungeonManager.h"

#include <set>

namespace MedTest
{
// The sample tables' rows.
inline constexpr uint32_t kCryptHallVariant = 0;
inline constexpr uint32_t kStairwellVariant = 1;
inline constexpr uint32_t kRuinedHallVariant = 2;
inline constexpr uint32_t kCryptWallRow = 0;
inline constexpr uint32_t kCryptArchRow = 1;
inline constexpr uint32_t kRuinWallRow = 3;
// The room model's doorway joints.
inline constexpr uint32_t kEastJoint = 1;
inline constexpr uint32_t kWestJoint = 2;
inline constexpr uint32_t kNorthJoint = 3;
inline constexpr uint32_t kCryptDungeon = 50;
inline constexpr uint32_t kOtherDungeon = 60;
inline constexpr int32_t kRoomPlayer = 3;

// The Objects rows the placed-items fixture gives, then the crypt's room, wall and arch at rows 3 to 5.
inline void GiveCryptObjectRows(Editor_PlaceableObjectsManager& hub)
{
    EditorObjectData deck = PlacedItemsTypeRow(u"Deck", u"OBJECT_DECK", SampleModelArchives::kDeckModelID);
    deck.m_IsWalkable = true;
    EditorObjectData room =
        PlacedItemsTypeRow(u"Crypt Room", u"OBJECT_CRYPT_ROOM", SampleModelArchives::kDungeonRoomModelID);
    room.m_IsWalkable = true;
    hub.m_ObjectManager.SetTypeData(
        {PlacedItemsTypeRow(u"Rock", u"OBJECT_ROCK", kRockModelID),
         PlacedItemsTypeRow(u"Banner", u"OBJECT_BANNER", SampleModelArchives::kBannerModelID), deck, room,
         PlacedItemsTypeRow(u"Crypt Wall", u"OBJECT_CRYPT_WALL", SampleModelArchives::kDungeonWallModelID),
         PlacedItemsTypeRow(u"Crypt Arch", u"OBJECT_CRYPT_ARCH", SampleModelArchives::kDungeonArchModelID)});
}

class DungeonFixture : public PlacedItemsFixture
{
protected:
    void SetUp() override
    {
        PlacedItemsFixture::SetUp();
        GiveDungeons();
    }

    // The crypt's rows and two empty dungeons (again after a new level emptied the hub).
    void GiveDungeons()
    {
        GiveCryptObjectRows(Hub());
        ASSERT_EQ(Dungeons().GetTotalDungeonRoomVariantsDatas(), 3u) << "the sample dungeon tables";
        ASSERT_TRUE(Hub().CreateDungeon(kCryptDungeon, V_String(u"Crypt")));
        ASSERT_TRUE(Hub().CreateDungeon(kOtherDungeon, V_String(u"Other")));
    }

    Editor_DungeonManager& Dungeons() { return Hub().m_DungeonManager; }

    Editor_DungeonRoom* AddRoom(uint32_t guid, const V_Vector& position, float angleZ = 0.0f,
                                uint32_t dungeon = kCryptDungeon, uint32_t variant = kCryptHallVariant,
                                uint32_t layer = V_TERRAIN_LAYER_TOP)
    {
        return Dungeons().AddRoom(variant, position, 0.0f, 0.0f, angleZ, V_MAX_ULONG, V_MAX_ULONG, V_MAX_ULONG,
                                  kRoomPlayer, guid, dungeon, layer);
    }

    // The cap of the room at the joint; fails the test when there is none.
    static Editor_DungeonRoomCap& Cap(Editor_DungeonRoom& room, uint32_t joint)
    {
        Editor_DungeonRoomCap* pCap = room.GetCapAtJoint(joint);
        EXPECT_NE(pCap, nullptr) << "joint " << joint;
        static Editor_DungeonRoomCap s_None;
        return pCap != nullptr ? *pCap : s_None;
    }

    uint32_t NumCapObjects() { return Dungeons().GetCapObjects().GetSize(); }

    // Flat ground on the top layer, which is the one edited, and a history that keeps every step.
    void GiveEditedGround()
    {
        GiveFlatGround();
        Doc().m_MaxHistorySize = 100000;
        Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    }

    Editor_Dungeon* Dungeon(uint32_t guid) { return Dungeons().FindDungeon(guid); }

    std::set<uint32_t> RoomsOf(uint32_t dungeon)
    {
        std::set<uint32_t> rooms;
        if (const Editor_Dungeon* pDungeon = Dungeon(dungeon))
            for (auto* node = pDungeon->m_Rooms.GetHeadNode(); node != nullptr; node = node->next)
                rooms.insert(node->element->GetGUID());
        return rooms;
    }

    // Both caps of a linked pair point at each other's rooms and show one object, owned by the first.
    static void ExpectLinkedPair(Editor_DungeonRoomCap& owner, Editor_DungeonRoomCap& sharer, uint32_t row)
    {
        EXPECT_EQ(owner.m_LinkedRoomGUID, sharer.m_RoomGUID);
        EXPECT_EQ(sharer.m_LinkedRoomGUID, owner.m_RoomGUID);
        EXPECT_TRUE(owner.m_OwnsCapObject);
        EXPECT_FALSE(sharer.m_OwnsCapObject);
        EXPECT_NE(owner.m_pCapObject, nullptr);
        EXPECT_EQ(owner.m_pCapObject, sharer.m_pCapObject);
        EXPECT_EQ(owner.m_DungeonCapResourceID, row);
        EXPECT_EQ(sharer.m_DungeonCapResourceID, row);
        EXPECT_EQ(owner.m_ConnectionState, DUNGEON_CAP_OPEN);
        EXPECT_EQ(sharer.m_ConnectionState, DUNGEON_CAP_OPEN);
    }

    // Every cap object is listed once and shown by one cap, or by both caps of one linked pair.
    void ExpectEveryCapObjectShownOnce()
    {
        std::multiset<const Editor_Object*> owners;
        for (auto* node = Dungeons().GetAllCaps().GetHeadNode(); node != nullptr; node = node->next)
            if (node->element->m_OwnsCapObject)
                owners.insert(node->element->m_pCapObject);
        std::multiset<const Editor_Object*> listed;
        for (auto* node = Dungeons().GetCapObjects().GetHeadNode(); node != nullptr; node = node->next)
            listed.insert(node->element);
        EXPECT_EQ(owners, listed);
    }

    // The rooms and their caps drawn as the 3D view's opaque pass draws them, under a red ambient light alone, so
    // that the pieces stand out of the green ground.
    template <typename Rooms> void DrawRoomsInRed(const Rooms& rooms)
    {
        Hub().ClearVisibleLists();
        for (Editor_DungeonRoom* pRoom : rooms)
        {
            Hub().AddToVisibleList(pRoom);
            for (auto* cap = pRoom->GetCaps().GetHeadNode(); cap != nullptr; cap = cap->next)
                Hub().AddToVisibleList(cap->element);
        }
        DrawUnderAmbientLight(V_Color(1.0f, 0.0f, 0.0f, 1.0f),
                              [&]
                              {
                                  Hub().DrawOpaqueObjects();
                                  Doc().m_ModelMgr.FlushDrawer();
                              });
    }

    // The room of the GUID; fails the test when there is none.
    Editor_DungeonRoom& Room(uint32_t guid)
    {
        Editor_DungeonRoom* pRoom = Dungeons().FindRoom(guid);
        EXPECT_NE(pRoom, nullptr) << "room " << guid;
        static Editor_DungeonRoom s_None;
        return pRoom != nullptr ? *pRoom : s_None;
    }
};
} // namespace MedTest
