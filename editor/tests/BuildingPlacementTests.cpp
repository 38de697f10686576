// Buildings made from their type rows, and the impassable ground the footprints of placed objects write.

#include "PlacedItemsFixture.h"

#include "ScriptedMessageBoxes.h"
#include "game/Level.h"

#include "V_Standard/containers/V_BitArray.h"

using namespace MedTest;

namespace
{
constexpr uint32_t kGroundTiles = 16;

class BuildingPlacement : public PlacedItemsFixture
{
protected:
    // Buildings of the Keep row make the ground under them impassable.
    void MakeKeepsImpassable()
    {
        EditorObjectData keep = PlacedItemsTypeRow(u"Keep", u"BUILDING_KEEP", SampleModelArchives::kBannerModelID);
        keep.m_CreatesImpassable = true;
        Hub().m_BuildingManager.SetTypeData({keep});
    }

    // A keep whose footprint is the square of the side round the point.
    Editor_Object* PlaceKeep(uint32_t guid, float x, float y, float side)
    {
        Editor_Object* pKeep = PlaceObject(PLACEABLE_OBJECT_TYPE_BUILDING, 0, guid, V_Vector(x, y, 2));
        pKeep->SetScale(V_Vector(side, side, 1));
        return pKeep;
    }

    V_BitArray& UserMap()
    {
        V_BitArray* pMap = Doc().m_LevelSystem.GetUserImpassabilityMap(V_TERRAIN_LAYER_TOP, 0);
        EXPECT_NE(pMap, nullptr);
        return *pMap;
    }

    // A clear bit is a tile made impassable.
    bool IsImpassable(uint32_t column, uint32_t row) { return !UserMap().IsBitSet(column + row * kGroundTiles); }
};
} // namespace

// Giving back an object's impassable tiles leaves those of an overlapping neighbour and those the designer painted;
// only a type that creates impassable ground writes any.
TEST_F(BuildingPlacement, AnObjectGivesBackOnlyTheImpassableTilesItMade)
{
    GiveFlatGround();
    MakeKeepsImpassable();
    const uint32_t painted[2] = {4, 4};
    UserMap().ClearBit(painted[0] + painted[1] * kGroundTiles);

    // West covers columns 3 to 6, east 6 to 9, both rows 3 to 6.
    Editor_Object* pWest = PlaceKeep(1, 5, 5, 3);
    Editor_Object* pEast = PlaceKeep(2, 8, 5, 3);
    EXPECT_TRUE(pWest->ApplyImpassability(true, 0));
    EXPECT_TRUE(pEast->ApplyImpassability(true, 0));
    const struct
    {
        const char* what;
        uint32_t column, row;
        bool afterPlacing, afterWestGoes, afterEastGoes;
    } tiles[] = {
        {"under the west one alone", 3, 5, true, false, false},
        {"painted under the west one", painted[0], painted[1], true, true, true},
        {"under both", 6, 5, true, true, false},
        {"under the east one alone", 8, 5, true, true, false},
        {"in the open", 12, 12, false, false, false},
    };
    for (const auto& t : tiles)
        EXPECT_EQ(IsImpassable(t.column, t.row), t.afterPlacing) << t.what;

    Hub().DeleteItem(pWest);
    for (const auto& t : tiles)
        EXPECT_EQ(IsImpassable(t.column, t.row), t.afterWestGoes) << t.what;
    Hub().DeleteItem(pEast);
    for (const auto& t : tiles)
        EXPECT_EQ(IsImpassable(t.column, t.row), t.afterEastGoes) << t.what;

    // A unit row creates no impassable ground.
    Editor_Object* pKnight = PlaceObject(PLACEABLE_OBJECT_TYPE_UNIT, 0, 3, V_Vector(10, 10, 2));
    pKnight->SetScale(V_Vector(3, 3, 1));
    const V_BitArray before = UserMap();
    EXPECT_FALSE(pKnight->ApplyImpassability(true, 0));
    EXPECT_TRUE(UserMap() == before);
}

// A moved object gives back its old tiles and takes the new ones; one read from a level owns every impassable tile
// under its footprint.
TEST_F(BuildingPlacement, MovedAndReadObjectsKeepTheirFootprintsImpassable)
{
    GiveFlatGround();
    MakeKeepsImpassable();
    Editor_Object* pKeep = PlaceKeep(1, 5, 5, 3);
    EXPECT_TRUE(pKeep->ApplyImpassability(true, 0));
    EXPECT_TRUE(pKeep->ApplyImpassability(false, 0));
    pKeep->SetPosition(V_Vector(11, 11, 2));
    EXPECT_TRUE(pKeep->ApplyImpassability(true, 0));
    EXPECT_FALSE(IsImpassable(5, 5));
    EXPECT_TRUE(IsImpassable(11, 11));
    // Giving back twice gives back nothing more.
    UserMap().ClearBit(5 + 5 * kGroundTiles);
    EXPECT_TRUE(pKeep->ApplyImpassability(false, 0));
    EXPECT_TRUE(pKeep->ApplyImpassability(false, 0));
    EXPECT_FALSE(IsImpassable(11, 11));
    EXPECT_TRUE(IsImpassable(5, 5));

    Editor_Object* pRead = PlaceKeep(2, 5, 5, 3);
    pRead->ClaimFootprintImpassability();
    Hub().DeleteItem(pRead);
    EXPECT_FALSE(IsImpassable(5, 5));
}

// A building takes the first free number of its type's name, its player's count and the last player's slot for a
// player past the ten.
TEST_F(BuildingPlacement, ANewBuildingIsNamedNumberedAndCountedForItsPlayer)
{
    GiveFlatGround();
    Editor_BuildingManager& buildings = Hub().m_BuildingManager;
    const uint32_t banner = SampleModelArchives::kBannerModelID;
    Doc().m_UsedNames.Add(V_String(u"Keep 0"), false);
    Doc().m_UsedNames.Add(V_String(u"Keep 2"), false);

    Editor_Object* pFirst = buildings.CreateBuilding(0, 11, 1, banner, 3);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(NameOf(*pFirst), u"Keep 1");
    EXPECT_EQ(pFirst->GetPlaceableType(), PLACEABLE_OBJECT_TYPE_BUILDING);
    EXPECT_EQ(pFirst->GetTypeData(), buildings.GetObjectData(0));
    EXPECT_EQ(pFirst->GetHitpoints(), -1);
    EXPECT_EQ(Hub().FindItem(11), pFirst);
    EXPECT_EQ(Hub().CountForPlayer(PLACEABLE_OBJECT_TYPE_BUILDING, 3), 1u);

    VorneTest::ExpectAssertion(u"playerID < MAX_PLAYERS");
    Editor_Object* pSecond = buildings.CreateBuilding(0, 12, 1, banner, 12);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(NameOf(*pSecond), u"Keep 3");
    EXPECT_EQ(pSecond->GetPlayer(), 9);
    EXPECT_EQ(Hub().CountForPlayer(PLACEABLE_OBJECT_TYPE_BUILDING, 9), 1u);

    // The delete command takes it out, its undo files it again.
    EXPECT_EQ(Hub().RemoveItem(11), pFirst);
    EXPECT_EQ(Hub().CountForPlayer(PLACEABLE_OBJECT_TYPE_BUILDING, 3), 0u);
    Hub().AddObject(pFirst);
    EXPECT_EQ(Hub().CountForPlayer(PLACEABLE_OBJECT_TYPE_BUILDING, 3), 1u);

    EXPECT_EQ(buildings.CreateBuilding(V_MAX_ULONG, 13, 1, banner, 0), nullptr);
    VorneTest::ExpectAssertion(u"pObjectData");
    EXPECT_EQ(buildings.CreateBuilding(5, 13, 1, banner, 0), nullptr);
    VorneTest::ExpectBox(u"ZYNEditor", u"Sorry, the model did not load.", IDOK);
    EXPECT_EQ(buildings.CreateBuilding(0, 13, 1, 999, 0), nullptr);
    EXPECT_EQ(Hub().FindItem(13), nullptr);
}
