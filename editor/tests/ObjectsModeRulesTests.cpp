// The Objects mode's rules beside the mouse: the limits of a map with their messages, the Delete key over a mixed
// selection, moves refused below ground, and where a pressed effect lands.

#include "DungeonFixture.h"
#include "HistorySteps.h"
#include "ObjectCommandFixture.h"

#include "editor/dungeons/Editor_DungeonEntrance.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/objects/RV_Decals.h"
#include "editor/objects/RV_Effects.h"
#include "editor/objects/RV_Objects.h"
#include "editor/shell/RV_InputState.h"

#include <string>
#include <vector>

using namespace MedTest;

namespace
{
class ObjectsModeRules : public DungeonFixture
{
protected:
    void SetUp() override
    {
        DungeonFixture::SetUp();
        GiveGroundOnBothLayers();
        VorneTest::ScriptedMessageBoxes::Instance().Reset();
    }

    // Items of a kind filed in the hub without models: what the limits count.
    void FileItems(uint32_t kind, uint32_t count, int32_t player = 0)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            Editor_Placeable* pItem = nullptr;
            if (kind == PLACEABLE_OBJECT_TYPE_EFFECT)
                pItem = V_NewObject<Editor_Effect>(V_THIS_FILE, __LINE__);
            else if (kind == PLACEABLE_OBJECT_TYPE_DECAL)
                pItem = V_NewObject<Editor_Decal>(V_THIS_FILE, __LINE__);
            else
            {
                auto* pObject = V_NewObject<Editor_Object>(V_THIS_FILE, __LINE__);
                pObject->SetPlayer(player);
                pItem = pObject;
            }
            pItem->SetPlaceableType(kind);
            pItem->SetGUID(Doc().TakeNextGUID());
            pItem->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
            Hub().AddObject(pItem);
        }
    }

    // An entrance whose room below has a room linked at its east doorway: it cannot be deleted.
    Editor_DungeonEntrance* AddLinkedEntrance(uint32_t guid)
    {
        auto* pEntrance = V_NewObject<Editor_DungeonEntrance>(V_THIS_FILE, __LINE__);
        pEntrance->SetGUID(guid);
        Editor_DungeonRoom& below = pEntrance->GetBelowGroundRoom();
        EXPECT_TRUE(below.Init(Doc(), guid + 1, kStairwellVariant, kRoomPlayer, V_TERRAIN_LAYER_TOP));
        EXPECT_TRUE(Dungeons().PlaceRoom(V_Vector(5, 5, 0), 0, 0, 0, V_MAX_ULONG, V_MAX_ULONG, V_MAX_ULONG, below));
        EXPECT_TRUE(Dungeons().AdoptEntrance(pEntrance, kCryptDungeon));
        EXPECT_NE(AddRoom(guid + 2, V_Vector(9, 5, 0)), nullptr);
        return pEntrance;
    }

    // No placed item, room or entrance, no history and no message box: one case of a limit starts here.
    void StartEmpty()
    {
        Hub().Reset();
        Dungeons().Clear();
        ASSERT_TRUE(Hub().CreateDungeon(kCryptDungeon, V_String(u"Crypt")));
        Doc().ResetHistory(false);
        VorneTest::ScriptedMessageBoxes::Instance().Reset();
    }

    std::vector<std::u16string> BoxTexts()
    {
        std::vector<std::u16string> texts;
        for (const VorneTest::RecordedBox& box : VorneTest::Boxes())
            texts.push_back(box.text);
        return texts;
    }

    // The panel's choice placed at a free spot as the place tools place it.
    void PlaceChosen()
    {
        const V_Vector at(3, 12, kMarkupGround);
        const float angles[3] = {};
        switch (Hub().m_CurrentType)
        {
        case PLACEABLE_OBJECT_TYPE_EFFECT:
            RV_Effects::PlaceEffect(Doc(), m_RasterView, at);
            break;
        case PLACEABLE_OBJECT_TYPE_DECAL:
            RV_Decals::PlaceDecal(Doc(), m_RasterView, at, angles);
            break;
        default:
            RV_Objects::PlaceObject(Doc(), m_RasterView, at, angles, V_Vector(1, 1, 1), 1,
                                    SampleModelArchives::kBannerModelID);
        }
    }
};
} // namespace

// Each limit refuses the next item with its message and places nothing; one short of it the item is placed. The
// map-wide test comes before the player's; a dungeon entrance counts twice beside the rooms.
TEST_F(ObjectsModeRules, TheLimitsOfAMapAreToldExactly)
{
    const std::u16string units = u"You have reached the maximum number of units allowed on a map.";
    const std::u16string objects = u"You have reached the maximum number of objects allowed on a map.";
    const struct
    {
        const char* what;
        uint32_t kind;
        uint32_t row;
        uint32_t filed;
        int32_t filedPlayer;
        bool entrance;
        std::u16string message;
    } cases[] = {
        {"999 units", PLACEABLE_OBJECT_TYPE_UNIT, 0, 999, 0, false, u""},
        {"1000 units, none of player 3", PLACEABLE_OBJECT_TYPE_UNIT, 0, 1000, 0, false, units},
        {"1000 units of player 3", PLACEABLE_OBJECT_TYPE_UNIT, 0, 1000, 3, false, units},
        {"200 units of player 3", PLACEABLE_OBJECT_TYPE_UNIT, 0, 200, 3, false,
         u"You have reached the maximum number of units allowed for player 3"},
        {"24 buildings of player 3", PLACEABLE_OBJECT_TYPE_BUILDING, 0, 24, 3, false, u""},
        {"25 buildings of player 3", PLACEABLE_OBJECT_TYPE_BUILDING, 0, 25, 3, false,
         u"You have reached the maximum number of buildings allowed for player 3"},
        {"250 buildings", PLACEABLE_OBJECT_TYPE_BUILDING, 0, 250, 0, false,
         u"You have reached the maximum number of buildings allowed on a map."},
        {"1799 objects", PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 1799, 0, false, u""},
        {"1800 objects", PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 1800, 0, false, objects},
        {"1795 objects, an entrance and two rooms", PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 1795, 0, true, u""},
        {"1796 objects, an entrance and two rooms", PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 1796, 0, true, objects},
        {"249 decals", PLACEABLE_OBJECT_TYPE_DECAL, kScorchDecalRow, 249, 0, false, u""},
        {"250 decals", PLACEABLE_OBJECT_TYPE_DECAL, kScorchDecalRow, 250, 0, false,
         u"You have reached the maximum number of pre-placed decals allowed on a map."},
        {"250 effects", PLACEABLE_OBJECT_TYPE_EFFECT, kCampfireEffectRow, 250, 0, false,
         u"You have reached the maximum number of pre-placed effects allowed on a map."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartEmpty());
        FileItems(c.kind, c.filed, c.filedPlayer);
        if (c.entrance)
            AddLinkedEntrance(Doc().TakeNextGUID() + 100);
        Hub().m_CurrentType = c.kind;
        Hub().m_CurrentTypeIndex = c.row;
        Doc().m_PlacementPlayer = 3;
        if (!c.message.empty())
            VorneTest::ExpectBox(u"Error", c.message, IDOK, MB_OK);
        PlaceChosen();
        EXPECT_EQ(HistorySteps(Doc()).size(), c.message.empty() ? 1u : 0u);
        EXPECT_EQ(BoxTexts(),
                  c.message.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.message});
    }
}

// The Join Object dialog's add counts as a placement does: the parent among the objects, the rooms, and each entrance
// twice, against 1,800. At the limit nothing is joined and the message is told; one short of it the child is joined.
TEST_F(ObjectsModeRules, AJoinCountsRoomsAndEntrancesAgainstTheObjectLimit)
{
    constexpr uint32_t kRoomRow = 3;
    const std::u16string objects = u"You have reached the maximum number of objects allowed on a map.";
    const struct
    {
        const char* what;
        uint32_t filed; // besides the parent
        bool entrance;
        bool joined;
    } cases[] = {
        {"1799 objects", 1798, false, true},
        {"1800 objects", 1799, false, false},
        {"1795 objects, an entrance and two rooms", 1794, true, true},
        {"1796 objects, an entrance and two rooms", 1795, true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(StartEmpty());
        Editor_Object* pParent =
            PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRoomRow, Doc().TakeNextGUID(), V_Vector(12, 12, kMarkupGround));
        ASSERT_NE(pParent, nullptr);
        FileItems(PLACEABLE_OBJECT_TYPE_OBJECT, c.filed);
        if (c.entrance)
            AddLinkedEntrance(Doc().TakeNextGUID() + 100);
        if (!c.joined)
            VorneTest::ExpectBox(u"Error", objects, IDOK, MB_OK);
        RV_Objects::JoinObject(Doc(), m_RasterView, *pParent, static_cast<int32_t>(kEastJoint), kBannerRow);
        EXPECT_EQ(HistorySteps(Doc()).size(), c.joined ? 1u : 0u);
        EXPECT_EQ(pParent->GetJoins().GetSize(), c.joined ? 1u : 0u);
        EXPECT_EQ(BoxTexts(), c.joined ? std::vector<std::u16string>{} : std::vector<std::u16string>{objects});
    }
}

// Delete over two objects and an entrance with a room attached: one step of two commands, the entrance's message,
// the entrance kept, and nothing left selected.
TEST_F(ObjectsModeRules, DeletingAMixedSelectionIsOneStep)
{
    Editor_Object* pFirst = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 300, V_Vector(3, 3, kMarkupGround));
    Editor_Object* pSecond = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, 301, V_Vector(8, 3, kMarkupGround));
    Editor_DungeonEntrance* pEntrance = AddLinkedEntrance(900);
    for (Editor_Placeable* pItem : std::vector<Editor_Placeable*>{pFirst, pSecond, pEntrance})
        Hub().SelectItem(pItem);
    VorneTest::ExpectBox(u"Error", u"This dungeon entrance cannot be deleted because dungeon rooms are attached.", IDOK,
                         MB_OK);
    RV_Objects::OnObjectsDelete(Doc(), m_RasterView);
    EXPECT_EQ(HistorySteps(Doc()), std::vector<std::u16string>{u"Delete Objects [Delete Objects]"});
    EXPECT_TRUE(Hub().GetSelectedItems().IsEmpty());
    EXPECT_EQ(Hub().FindItem(300), nullptr);
    EXPECT_EQ(Hub().FindItem(301), nullptr);
    EXPECT_NE(Dungeons().FindItem(900), nullptr);
    Doc().Undo();
    EXPECT_NE(Hub().FindItem(300), nullptr);
    EXPECT_NE(Hub().FindItem(301), nullptr);
}

// A decal moved out of the dungeon rooms below ground is refused with its message, put back and not recorded.
TEST_F(ObjectsModeRules, ADecalMovedOutOfTheRoomsIsRefused)
{
    ASSERT_NE(
        AddRoom(40, V_Vector(8, 8, kBottomLayerGround), 0.0f, kCryptDungeon, kCryptHallVariant, V_TERRAIN_LAYER_BOTTOM),
        nullptr);
    Editor_Decal* pDecal = PlaceDecal(kScorchDecalRow, 41, V_Vector(8, 8, kBottomLayerGround), V_TERRAIN_LAYER_BOTTOM);
    ASSERT_NE(pDecal, nullptr);
    pDecal->SetSavedPosition(pDecal->GetPosition());
    pDecal->SetSavedScale(pDecal->GetScale());
    pDecal->SetPosition(V_Vector(2, 2, kBottomLayerGround));
    VorneTest::ExpectBox(u"Error", u"Decals cannot be moved outside of dungeon rooms", IDOK, MB_OK);
    EXPECT_FALSE(RV_Decals::TransformDecal(Doc(), m_RasterView, *pDecal, false));
    EXPECT_TRUE(HistorySteps(Doc()).empty());
    EXPECT_EQ(pDecal->GetPosition().x, 8.0f);
}

// An effect pressed over a raised deck lands on the deck's surface though another effect stands nearer than the
// effects' spacing; on open ground that nearness refuses it unless bounding boxes are ignored.
TEST_F(ObjectsModeRules, AnEffectPressedOverADeckLandsOnIt)
{
    StartEffectSystem();
    ASSERT_NE(PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kDeckRow, 500, V_Vector(8, 8, kMarkupGround + 3.0f)), nullptr);
    Hub().m_CurrentType = PLACEABLE_OBJECT_TYPE_EFFECT;
    Hub().m_CurrentTypeIndex = kCampfireEffectRow;
    ASSERT_TRUE(Hub().SetTempObject(PLACEABLE_OBJECT_TYPE_EFFECT, kCampfireEffectRow, 1));
    const V_Vector eye(8, 0, 20);
    m_RasterView.m_ViewCamera.SetLookAt(eye, V_Vector(8, 8, kMarkupGround), V_Vector(0, 0, 1));
    // The cursor moved onto the point and pressed there, with the placed effects in view.
    const auto press = [&](float x, float y)
    {
        Hub().ClearVisibleLists();
        for (auto* node = Hub().m_EffectManager.GetItems().GetHeadNode(); node; node = node->next)
            Hub().AddToVisibleList(node->element);
        RV_InputState input;
        input.m_PickPoint = V_Vector(x, y, kMarkupGround);
        input.m_RayDirection = input.m_PickPoint - eye;
        input.m_RayDirection.Normalize();
        input.m_MouseDeltaX = 1;
        RV_Objects::OnObjectsMoveCursor(Doc(), m_RasterView, input);
        RV_Effects::OnEffectsPlace(Doc(), m_RasterView, input);
        return Hub().m_EffectManager.GetNumItems();
    };
    ASSERT_EQ(press(8, 8), 1u);
    EXPECT_NEAR(Hub().m_EffectManager.GetItems().GetHeadNode()->element->GetPosition().z, kMarkupGround + 3.0f, 1e-3f);
    EXPECT_EQ(press(8.5f, 8), 2u) << "on the deck";
    EXPECT_EQ(press(13, 13), 3u);
    EXPECT_EQ(press(13.5f, 13), 3u) << "too near on open ground";
    Doc().m_IgnoreBoundingBoxes = true;
    EXPECT_EQ(press(13.5f, 13), 4u) << "bounding boxes ignored";
}

// A click whose tick also brought the cursor onto free ground places the chosen object there, though the spot the
// cursor left was taken; a press without motion over a taken spot places nothing.
TEST_F(ObjectsModeRules, APressWithTheMoveThatBroughtTheCursorPlacesWhereItLands)
{
    Editor_Object* pTaken = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 300, V_Vector(3, 3, kMarkupGround));
    ASSERT_NE(pTaken, nullptr);
    Hub().AddToVisibleList(pTaken);
    Hub().m_CurrentType = PLACEABLE_OBJECT_TYPE_OBJECT;
    Hub().m_CurrentTypeIndex = kBannerRow;
    ASSERT_TRUE(Hub().SetTempObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 1));
    Doc().m_PlaceSelectMode = PLACEABLE_PLACE_SUBMODE;
    const V_Vector eye(8, -10, 20);
    m_RasterView.m_ViewCamera.SetLookAt(eye, V_Vector(8, 8, kMarkupGround), V_Vector(0, 0, 1));
    const auto tick = [&](float x, float y, bool moved, bool pressed)
    {
        RV_InputState input;
        input.m_PickPoint = V_Vector(x, y, kMarkupGround);
        input.m_Picked = true;
        input.m_RayDirection = input.m_PickPoint - eye;
        input.m_RayDirection.Normalize();
        input.m_MouseDeltaX = moved ? 5 : 0;
        input.m_LeftButton = pressed;
        m_RasterView.OnObjectsInput(input);
        if (pressed)
        {
            input.m_LeftButton = false;
            input.m_LeftButtonLastTick = true;
            input.m_MouseDeltaX = 0;
            m_RasterView.OnObjectsInput(input);
        }
        return Hub().m_ObjectManager.GetNumItems();
    };
    ASSERT_EQ(tick(3, 3, true, false), 1u);
    EXPECT_FALSE(Hub().GetTempObject()->IsVisible()) << "the preview over the banner does not fit";
    EXPECT_EQ(tick(3, 3, false, true), 1u) << "pressed where it does not fit";
    ASSERT_EQ(tick(12, 12, true, true), 2u);
    const V_Vector& placed = Hub().GetLastCreatedItem()->GetPosition();
    EXPECT_NEAR(placed.x, 12.0f, 1e-4f);
    EXPECT_NEAR(placed.y, 12.0f, 1e-4f);
    EXPECT_TRUE(Hub().GetTempObject()->IsVisible());
}
