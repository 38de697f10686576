// Dungeons with their rooms and caps through the level's records: what the export stores comes back from the import
// and is stored again the same, with the room an item stands in.

#include "DungeonFixture.h"

#include "editor/document/MedKeptRecords.h"
#include "game/Level.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// A stored cap or room as the test compares it: names by their text, everything else as stored.
struct StoredCap
{
    uint32_t guid, layer;
    std::u16string name;
    uint32_t values[NUM_DUNGEON_CAP_VALUES];
    bool hasObject;
    std::u16string objectName;
    bool operator==(const StoredCap&) const = default;
};
struct StoredRoom
{
    uint32_t guid, layer;
    std::u16string name, objectName;
    uint32_t values[NUM_DUNGEON_ROOM_VALUES];
    float x, y, z;
    std::vector<StoredCap> caps;
    bool operator==(const StoredRoom&) const = default;
};
struct StoredDungeon
{
    std::u16string name;
    std::vector<StoredRoom> rooms;
    bool operator==(const StoredDungeon&) const = default;
};

class DungeonTransfer : public DungeonFixture
{
protected:
    std::u16string StoredName(uint32_t nameID)
    {
        const V_String* pName = Doc().m_LevelSystem.GetString(nameID);
        return pName != nullptr ? Text(*pName) : u"<none>";
    }

    // The level's dungeon records by GUID, after an export.
    std::map<uint32_t, StoredDungeon> Stored()
    {
        std::map<uint32_t, StoredDungeon> stored;
        const Level& level = Doc().m_LevelSystem;
        for (uint32_t d = 0; d < level.m_NumDungeons; ++d)
        {
            const DungeonData& dungeon = level.m_pDungeonData[d];
            StoredDungeon& out = stored[dungeon.m_GUID];
            out.name = StoredName(dungeon.m_NameID);
            for (uint32_t r = 0; r < dungeon.m_NumRooms; ++r)
            {
                const DungeonRoomData& room = dungeon.m_pRooms[r];
                StoredRoom roomOut{room.m_GUID, room.m_TerrainLayer, StoredName(room.m_NameID),
                                   StoredName(room.m_Object.m_NameID), {}, room.m_Position.x, room.m_Position.y,
                                   room.m_Position.z, {}};
                std::copy(std::begin(room.m_RoomValues), std::end(room.m_RoomValues), roomOut.values);
                for (uint32_t c = 0; c < room.m_NumCaps; ++c)
                {
                    const DungeonCapData& cap = room.m_pCaps[c];
                    StoredCap capOut{cap.m_GUID, cap.m_TerrainLayer, StoredName(cap.m_NameID), {}, cap.m_HasObject != 0,
                                     cap.m_HasObject != 0 ? StoredName(cap.m_Object.m_NameID) : u""};
                    std::copy(std::begin(cap.m_CapValues), std::end(cap.m_CapValues), capOut.values);
                    roomOut.caps.push_back(capOut);
                }
                out.rooms.push_back(roomOut);
            }
        }
        return stored;
    }

    // The export's names become the level's, as a save and an open make them.
    void ExportAsSaved()
    {
        Doc().ExportToLevel();
        Level& level = Doc().m_LevelSystem;
        level.m_StringTable.ReadFromBuffer(level.m_pStrBuffer, level.m_StrBufferSize);
    }

    // What an open does with the stored level: the names in use start afresh, then the import.
    void ImportAsOpened()
    {
        Doc().m_UsedNames.Resize(100, 10);
        Doc().ImportFromLevel();
    }

    uint32_t StoredDecalRoom(uint32_t decalGUID)
    {
        const Level& level = Doc().m_LevelSystem;
        for (uint32_t i = 0; i < level.m_NumDecals; ++i)
            if (level.m_pDecalData[i].m_GUID == decalGUID)
                return level.m_pDecalData[i].m_RoomGUID;
        ADD_FAILURE() << "no decal " << decalGUID;
        return 0;
    }
};
} // namespace

// Two dungeons of linked rooms, one on each layer, and a decal in a room: the records the export stores come back
// through the import as the same rooms, caps, links and pieces, and are stored again the same.
TEST_F(DungeonTransfer, DungeonsOfBothLayersComeBackAsStored)
{
    MakeNewLevel();
    GiveDungeons();
    ASSERT_NE(AddRoom(1000, V_Vector(5, 5, 0)), nullptr);
    ASSERT_NE(AddRoom(1001, V_Vector(9, 5, 0)), nullptr);
    ASSERT_NE(AddRoom(2000, V_Vector(20, 20, -10), 90.0f, kOtherDungeon, kRuinedHallVariant, V_TERRAIN_LAYER_BOTTOM),
              nullptr);
    ASSERT_NE(AddRoom(2001, V_Vector(20, 24, -10), 90.0f, kOtherDungeon, kRuinedHallVariant, V_TERRAIN_LAYER_BOTTOM),
              nullptr);
    ASSERT_TRUE(Cap(*Dungeons().FindRoom(2001), kWestJoint).IsLinked()) << "a quarter turn puts west to the south";
    // The sample Decals row 0 (the scorch).
    Editor_Decal* pDecal = PlaceDecal(0, 77, V_Vector(9.5f, 5.5f, 0.5f));
    ASSERT_NE(pDecal, nullptr);

    ExportAsSaved();
    const std::map<uint32_t, StoredDungeon> first = Stored();
    ASSERT_EQ(first.size(), 3u) << "the new level's Default, the crypt and the other";
    EXPECT_EQ(first.at(kCryptDungeon).name, u"Crypt");
    ASSERT_EQ(first.at(kOtherDungeon).rooms.size(), 2u);
    const StoredRoom& lower = first.at(kOtherDungeon).rooms[1];
    EXPECT_EQ(lower.guid, 2001u);
    EXPECT_EQ(lower.layer, uint32_t(V_TERRAIN_LAYER_BOTTOM));
    EXPECT_EQ(lower.name, u"Crypt Hall 3");
    EXPECT_EQ(lower.values[0], kRuinedHallVariant);
    EXPECT_EQ(StoredDecalRoom(77), 1001u) << "the decal stands in the second room";

    ImportAsOpened();
    Editor_DungeonManager& manager = Dungeons();
    ASSERT_EQ(manager.GetDungeons().GetSize(), 3u);
    EXPECT_EQ(manager.GetAllRooms().GetSize(), 4u);
    EXPECT_EQ(manager.GetAllCaps().GetSize(), 12u);
    EXPECT_EQ(manager.GetCapObjects().GetSize(), 10u) << "two linked pairs share an object each";
    Editor_DungeonRoom* pRoom = manager.FindRoom(2001);
    ASSERT_NE(pRoom, nullptr);
    Editor_DungeonRoomCap& shared = Cap(*pRoom, kWestJoint);
    Editor_DungeonRoomCap& owner = Cap(*manager.FindRoom(2000), kEastJoint);
    EXPECT_EQ(shared.m_LinkedRoomGUID, 2000u);
    EXPECT_FALSE(shared.m_OwnsCapObject);
    EXPECT_TRUE(owner.m_OwnsCapObject);
    EXPECT_EQ(shared.m_pCapObject, owner.m_pCapObject) << "the sharer shows its partner's piece again";
    EXPECT_EQ(owner.m_DungeonCapResourceID, 4u) << "the ruined style's arch";
    EXPECT_EQ(manager.GetDungeonOfRoom(1001), kCryptDungeon);

    ExportAsSaved();
    EXPECT_TRUE(Stored() == first) << "stored again the same";
    EXPECT_EQ(StoredDecalRoom(77), 1001u);

    // Deleting the bottom layer takes its dungeon with it.
    Hub().DeleteAllOnLayer(V_TERRAIN_LAYER_BOTTOM);
    EXPECT_EQ(manager.FindDungeon(kOtherDungeon), nullptr);
    EXPECT_NE(manager.FindDungeon(kCryptDungeon), nullptr);
    EXPECT_EQ(manager.GetAllRooms().GetSize(), 2u);
    EXPECT_EQ(manager.GetCapObjects().GetSize(), 5u);
}

// A level stored without dungeons gives one named Default on opening; a dungeon whose pieces the tables cannot
// show, or whose room model lacks the joints its doorways stand on (it would assert at every frame it draws), is
// kept as read and stored again unchanged.
TEST_F(DungeonTransfer, ALevelWithoutDungeonsGetsADefaultAndUnbuildableOnesAreKept)
{
    Hub().Reset();
    Doc().m_LevelSystem.FreeDungeonData();
    Doc().ImportFromLevel();
    ASSERT_EQ(Dungeons().GetDungeons().GetSize(), 1u);
    EXPECT_TRUE(Dungeons().GetDungeons().GetHeadNode()->element->m_Name.IsEqual(V_String(u"Default")));

    const struct
    {
        const char* what;
        uint32_t objectRow;
        uint32_t capJoint; // -1: the room has no cap
    } cases[] = {
        {"a row the Objects table lacks", 99, V_MAX_ULONG},
        {"a room object whose model has no joints", 1, V_MAX_ULONG},
        {"a cap on a joint past the room model's", 3, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Level& level = Doc().m_LevelSystem;
        level.FreeDungeonData();
        level.m_NumDungeons = 1;
        level.m_pDungeonData = V_NewArray<DungeonData>(1, V_THIS_FILE, __LINE__);
        DungeonData& dungeon = level.m_pDungeonData[0];
        dungeon.m_GUID = 500;
        dungeon.m_NumRooms = 1;
        dungeon.m_pRooms = V_NewArray<DungeonRoomData>(1, V_THIS_FILE, __LINE__);
        DungeonRoomData& room = dungeon.m_pRooms[0];
        room.m_GUID = 501;
        room.m_Object.m_PlaceableType = PLACEABLE_OBJECT_TYPE_OBJECT;
        room.m_Object.m_TypeIndex = c.objectRow;
        room.m_RoomValues[0] = kCryptHallVariant;
        if (c.capJoint != V_MAX_ULONG)
        {
            room.m_NumCaps = 1;
            room.m_pCaps = V_NewArray<DungeonCapData>(1, V_THIS_FILE, __LINE__);
            room.m_pCaps[0].m_GUID = 502;
            room.m_pCaps[0].m_CapValues[2] = c.capJoint;
        }
        Doc().m_KeptRecords.Clear();
        Doc().ImportFromLevel();
        EXPECT_EQ(Dungeons().FindDungeon(500), nullptr);
        EXPECT_EQ(Dungeons().FindRoom(501), nullptr);
        EXPECT_EQ(Doc().m_KeptRecords.GetCount<DungeonData>(), 1u);
        Doc().ExportToLevel();
        ASSERT_EQ(level.m_NumDungeons, 1u) << "no Default is added to a level that had a dungeon";
        EXPECT_EQ(level.m_pDungeonData[0].m_GUID, 500u);
        EXPECT_EQ(level.m_pDungeonData[0].m_pRooms[0].m_Object.m_TypeIndex, c.objectRow);
        EXPECT_EQ(level.m_pDungeonData[0].m_pRooms[0].m_NumCaps, c.capJoint != V_MAX_ULONG ? 1u : 0u);
    }
}
