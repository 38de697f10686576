// The placeable hub's creation, hover, click selection and paste over units, buildings and objects as the objects
// mode makes them.

#include "PlacedItemsFixture.h"
#include "ScriptedMessageBoxes.h"

#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/objects/Editor_Effect.h"
#include "editor/objects/Editor_EffectManager.h"
#include "editor/objects/PlaceObjectCmd.h"
#include "game/GameConstants.h"
#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectKeyFramedEmitter.h"
#include "V_Effects/V_EffectLight.h"
#include "V_Effects/data/V_EffectEmitterData.h"
#include "V_Effects/data/V_EffectLightData.h"
#include "v_decal/V_DecalManager.h"
#include "v_modelsystem/instance/V_Model.h"

#include <array>
#include <cmath>
#include <set>
#include <utility>

using namespace MedTest;

namespace
{
class PlaceableHub : public PlacedItemsFixture
{
protected:
    void SetUp() override
    {
        PlacedItemsFixture::SetUp();
        // The rock keeps more resources than it holds; a second knight type has no model at all.
        EditorObjectData rock = PlacedItemsTypeRow(u"Rock", u"OBJECT_ROCK", kRockModelID);
        rock.m_InitialResources = 500;
        rock.m_ResourceCapacity = 300;
        rock.m_HasHealth = true;
        EditorObjectData banner = PlacedItemsTypeRow(u"Banner", u"OBJECT_BANNER", SampleModelArchives::kBannerModelID);
        banner.m_DecalID = 1;
        Hub().m_ObjectManager.SetTypeData({rock, banner});
        EditorObjectData modelless = PlacedItemsTypeRow(u"Ghost", u"UNIT_GHOST", V_MAX_ULONG);
        Hub().m_UnitManager.SetTypeData(
            {PlacedItemsTypeRow(u"Knight", u"UNIT_KNIGHT", SampleModelArchives::kBannerModelID), modelless});
    }

    Editor_Object* CreateObject(uint32_t row, uint32_t guid, int32_t player = 0)
    {
        const uint32_t model = Hub().GetPlaceableData(row, PLACEABLE_OBJECT_TYPE_OBJECT)->m_ModelID;
        return Hub().m_ObjectManager.CreateObject(row, guid, 1, model, player, V_TERRAIN_LAYER_TOP);
    }

    Editor_Object* CreateUnit(uint32_t guid, int32_t player)
    {
        return Hub().m_UnitManager.CreateUnit(0, guid, 1, SampleModelArchives::kBannerModelID, player);
    }

    uint32_t HistorySize() { return Doc().m_History.GetSize(); }
};
} // namespace

// A new object takes the smallest free number of its type's name, its type's resources up to the capacity, the
// type's health and its own group; the hub remembers it as the last one made.
TEST_F(PlaceableHub, ANewObjectFillsTheFirstNameGapAndCapsItsResources)
{
    GiveFlatGround();
    for (const char16_t* taken : {u"Rock 0", u"Rock 2"})
        Doc().m_UsedNames.Add(V_String(taken), false);
    const struct
    {
        uint32_t guid;
        const char16_t* name;
    } created[] = {{40, u"Rock 1"}, {41, u"Rock 3"}};
    for (const auto& c : created)
    {
        Editor_Object* pRock = CreateObject(kRockRow, c.guid);
        ASSERT_NE(pRock, nullptr);
        EXPECT_EQ(NameOf(*pRock), c.name);
        EXPECT_EQ(pRock->GetResourceQuantity(), 300u);
        EXPECT_EQ(pRock->GetHitpoints(), -1);
        EXPECT_TRUE(pRock->m_HasHealth);
        EXPECT_TRUE(pRock->IsMaster());
        EXPECT_EQ(pRock->GetGroupMasterGUID(), c.guid);
        EXPECT_EQ(pRock->GetPlaceableType(), uint32_t{PLACEABLE_OBJECT_TYPE_OBJECT});
        EXPECT_EQ(Hub().FindItem(c.guid), pRock);
        EXPECT_EQ(Hub().GetLastCreatedItem(), pRock);
    }
    // Deleting gives the name back.
    Hub().DeleteItem(Hub().FindItem(40));
    EXPECT_EQ(Hub().GetLastCreatedItem(), Hub().FindItem(41));
    Editor_Object* pAgain = CreateObject(kRockRow, 42);
    ASSERT_NE(pAgain, nullptr);
    EXPECT_EQ(NameOf(*pAgain), u"Rock 1");
}

TEST_F(PlaceableHub, WhatCannotBeCreatedIsRefusedAndLeavesNothing)
{
    GiveFlatGround();
    const uint32_t before = Hub().GetNumPlacedObjects();
    EXPECT_EQ(Hub().CreateItem(50, V_MAX_ULONG, PLACEABLE_OBJECT_TYPE_OBJECT, 0, kRockModelID, 1, 1), nullptr);
    EXPECT_EQ(Hub().CreateItem(50, 0, PLACEABLE_OBJECT_TYPE_SLOPE_NODE, 0, kRockModelID, 1, 1), nullptr);
    VorneTest::ExpectAssertion(u"playerID < MAX_PLAYERS");
    EXPECT_EQ(CreateUnit(51, static_cast<int32_t>(MAX_PLAYERS)), nullptr);
    VorneTest::ExpectAssertion(u"pObjectData->m_ModelEventID != V_MAX_ULONG || pObjectData->m_ModelID != V_MAX_ULONG");
    EXPECT_EQ(Hub().m_UnitManager.CreateUnit(1, 52, 1, kRockModelID, 0), nullptr);
    VorneTest::ExpectAssertion(u"pObjectData");
    EXPECT_EQ(Hub().m_UnitManager.CreateUnit(7, 53, 1, kRockModelID, 0), nullptr);
    EXPECT_EQ(Hub().GetNumPlacedObjects(), before);
    EXPECT_EQ(Hub().CountForPlayer(PLACEABLE_OBJECT_TYPE_UNIT, 0), 0u);
}

// Every unit made counts for its player until the hub takes it out again or everything is removed.
TEST_F(PlaceableHub, UnitCountsPerPlayerFollowCreationRemovalAndRemoveAll)
{
    GiveFlatGround();
    const int32_t players[] = {0, 3, 3, 9};
    for (uint32_t i = 0; i < std::size(players); ++i)
        ASSERT_NE(CreateUnit(60 + i, players[i]), nullptr);
    const uint32_t expected[MAX_PLAYERS] = {1, 0, 0, 2, 0, 0, 0, 0, 0, 1};
    for (int32_t player = 0; player < static_cast<int32_t>(MAX_PLAYERS); ++player)
    {
        EXPECT_EQ(Hub().m_UnitManager.GetPlayerCount(player), expected[player]) << player;
        EXPECT_EQ(Hub().CountForPlayer(PLACEABLE_OBJECT_TYPE_UNIT, player), expected[player]) << player;
    }
    Editor_Placeable* pRemoved = Hub().RemoveItem(61);
    ASSERT_NE(pRemoved, nullptr);
    EXPECT_EQ(Hub().m_UnitManager.GetPlayerCount(3), 1u);
    Hub().AddObject(pRemoved);
    EXPECT_EQ(Hub().m_UnitManager.GetPlayerCount(3), 2u);

    Hub().Reset();
    for (int32_t player = 0; player < static_cast<int32_t>(MAX_PLAYERS); ++player)
        EXPECT_EQ(Hub().m_UnitManager.GetPlayerCount(player), 0u) << player;
    EXPECT_EQ(Hub().GetLastCreatedItem(), nullptr);
}

// The count of a kind is that of its placed items; kinds the hub keeps no items of count 0.
TEST_F(PlaceableHub, ItemCountsFollowEachKind)
{
    GiveFlatGround();
    const struct
    {
        uint32_t kind;
        uint32_t row;
        uint32_t placed;
    } placed[] = {
        {PLACEABLE_OBJECT_TYPE_UNIT, 0, 2},
        {PLACEABLE_OBJECT_TYPE_BUILDING, 0, 1},
        {PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, 3},
    };
    uint32_t guid = 100;
    for (const auto& p : placed)
        for (uint32_t i = 0; i < p.placed; ++i, ++guid)
            PlacePlacedItemsObject(Doc(), p.kind, p.row, guid, V_Vector(2.0f + guid % 10, 4, 2));
    for (const auto& p : placed)
        EXPECT_EQ(Hub().GetItemCount(p.kind), p.placed) << p.kind;
    for (uint32_t kind : {PLACEABLE_OBJECT_TYPE_EFFECT, PLACEABLE_OBJECT_TYPE_DECAL,
                          PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE, PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM,
                          PLACEABLE_OBJECT_TYPE_SLOPE_NODE, PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM_CAP,
                          PLACEABLE_OBJECT_TYPE_TOTAL, PLACEABLE_OBJECT_TYPE_INVALID})
        EXPECT_EQ(Hub().GetItemCount(kind), 0u) << kind;

    ASSERT_NE(Hub().FindItem(100), nullptr);
    Hub().DeleteItem(Hub().FindItem(100));
    EXPECT_EQ(Hub().GetItemCount(PLACEABLE_OBJECT_TYPE_UNIT), 1u);
}

// Items copied near one corner and pasted at the opposite one are each kept on the ground; the paste is one
// history step whose undo and redo give the same items back under the same GUIDs.
TEST_F(PlaceableHub, PasteClampsEachItemToTheGroundAndIsOneHistoryStep)
{
    GiveFlatGround();
    const V_Terrain& ground = *Doc().m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP)->GetTerrain();
    const float maxX = ground.GetWorldWidth() - 1.0f, maxY = ground.GetWorldDepth() - 1.0f;
    Editor_Object* pRock = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, 1, V_Vector(1, 1, kMarkupGround));
    Editor_Object* pUnit = PlaceObject(PLACEABLE_OBJECT_TYPE_UNIT, 0, 2, V_Vector(3, 1, kMarkupGround));
    Editor_Object* pKeep = PlaceObject(PLACEABLE_OBJECT_TYPE_BUILDING, 0, 3, V_Vector(1, 4, kMarkupGround));
    pUnit->SetPlayer(4);
    pRock->SetRotation(0, 0, 45);
    for (Editor_Object* pItem : {pRock, pUnit, pKeep})
        Hub().SelectItem(pItem);
    Hub().Copy();
    const V_Vector center = Hub().GetClipboardCenter();
    EXPECT_EQ(center.x, 2.0f);
    EXPECT_EQ(center.y, 2.5f);
    Doc().m_NextGUID = 100;
    const uint32_t historyBefore = HistorySize();

    // The pick point puts the rock inside, the unit past the east edge and the keep past the north edge.
    const V_Vector pick(maxX - 0.5f, maxY - 1.0f, 0);
    Hub().Paste(pick);
    EXPECT_EQ(HistorySize(), historyBefore + 1) << "one step";
    const struct
    {
        uint32_t guid;
        uint32_t type;
        float x, y;
    } pasted[] = {{101, PLACEABLE_OBJECT_TYPE_OBJECT, maxX - 1.5f, maxY - 2.5f},
                  {102, PLACEABLE_OBJECT_TYPE_UNIT, maxX, maxY - 2.5f},
                  {103, PLACEABLE_OBJECT_TYPE_BUILDING, maxX - 1.5f, maxY}};
    const auto checkPasted = [&](const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(Hub().GetSelectedItems().GetSize(), 3u);
        for (const auto& p : pasted)
        {
            SCOPED_TRACE(testing::Message() << "GUID " << p.guid);
            auto* pCopy = dynamic_cast<Editor_Object*>(Hub().FindItem(p.guid));
            ASSERT_NE(pCopy, nullptr);
            EXPECT_EQ(pCopy->GetPlaceableType(), p.type);
            EXPECT_EQ(pCopy->GetPosition().x, p.x);
            EXPECT_EQ(pCopy->GetPosition().y, p.y);
            EXPECT_EQ(pCopy->GetPosition().z, kMarkupGround);
            EXPECT_TRUE(pCopy->IsSelected());
        }
        float x = 0, y = 0, z = 0;
        Hub().FindItem(101)->GetRotationAngles(x, y, z);
        EXPECT_EQ(z, 45.0f);
        EXPECT_EQ(static_cast<Editor_Object*>(Hub().FindItem(102))->GetPlayer(), 4);
        EXPECT_EQ(Hub().m_UnitManager.GetPlayerCount(4), 1u);
    };
    checkPasted("pasted");

    Doc().Undo();
    for (const auto& p : pasted)
        EXPECT_EQ(Hub().FindItem(p.guid), nullptr) << p.guid;
    EXPECT_EQ(Hub().m_UnitManager.GetPlayerCount(4), 0u);
    EXPECT_EQ(Hub().GetNumPlacedObjects(), 3u);
    Doc().Redo();
    checkPasted("redone");
}

// An item deleted after it was copied is no longer pasted; with nothing to paste nothing is recorded.
TEST_F(PlaceableHub, PasteSkipsAnItemDeletedAfterTheCopy)
{
    GiveFlatGround();
    Editor_Object* pRock = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, 1, V_Vector(4, 4, kMarkupGround));
    Editor_Object* pBanner = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 2, V_Vector(6, 4, kMarkupGround));
    Hub().SelectItem(pRock);
    Hub().SelectItem(pBanner);
    Hub().Copy();
    Hub().DeleteItem(pRock);
    ASSERT_EQ(Hub().GetClipboardItems().GetSize(), 1u);
    const uint32_t placed = Hub().GetNumPlacedObjects();
    Hub().Paste(V_Vector(8, 8, 0));
    EXPECT_EQ(Hub().GetNumPlacedObjects(), placed + 1);
    ASSERT_EQ(Hub().GetSelectedItems().GetSize(), 1u);
    EXPECT_EQ(Hub().GetSelectedItems().GetHeadNode()->element->GetTypeIndex(), uint32_t{kBannerRow});

    Hub().DeleteItem(pBanner);
    const uint32_t history = HistorySize();
    Hub().Paste(V_Vector(8, 8, 0));
    EXPECT_EQ(HistorySize(), history);
}

// The hover pick measures from the eye: of two items as far away the earlier manager's wins, a nearer one of a
// later manager takes over, and an item behind the eye is never hovered.
TEST_F(PlaceableHub, PickNearestKeepsTheEarlierManagerOnATie)
{
    GiveFlatGround();
    LookDownAt(V_Vector(8, 8, kMarkupGround), 20.0f);
    const V_Vector eye(8, 8, kMarkupGround + 20.0f);
    const V_Vector down(0, 0, -1);
    Editor_Object* pUnit = PlaceObject(PLACEABLE_OBJECT_TYPE_UNIT, 0, 1, V_Vector(8, 8, kMarkupGround));
    Editor_Object* pKeep = PlaceObject(PLACEABLE_OBJECT_TYPE_BUILDING, 0, 2, V_Vector(8, 8, kMarkupGround));
    Editor_Object* pBanner = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 3, V_Vector(8, 8, kMarkupGround));
    for (Editor_Object* pItem : {pUnit, pKeep, pBanner})
        Hub().AddToVisibleList(pItem);

    EXPECT_EQ(Hub().PickNearest(eye, down), pUnit);
    EXPECT_EQ(Hub().GetHoveredItem(), pUnit);
    EXPECT_TRUE(pUnit->IsHighlighted());
    EXPECT_FALSE(pKeep->IsHighlighted());
    EXPECT_FALSE(pBanner->IsHighlighted());
    // A kind's own pick takes the segment's two ends, as every manager's does.
    EXPECT_EQ(Hub().m_UnitManager.PickClosest(eye, eye + down * 30.0f), pUnit);
    EXPECT_EQ(Hub().m_BuildingManager.PickClosest(eye, eye + down * 30.0f), pKeep);

    pBanner->SetPosition(V_Vector(8, 8, kMarkupGround + 5.0f));
    EXPECT_EQ(Hub().PickNearest(eye, down), pBanner);
    EXPECT_FALSE(pUnit->IsHighlighted());
    EXPECT_TRUE(pBanner->IsHighlighted());

    // Looking up from below the ground: every item lies behind the eye.
    EXPECT_EQ(Hub().PickNearest(V_Vector(8, 8, kMarkupGround - 10.0f), down), nullptr);
    EXPECT_EQ(Hub().GetHoveredItem(), nullptr);
    for (Editor_Object* pItem : {pUnit, pKeep, pBanner})
        EXPECT_FALSE(pItem->IsHighlighted());
}

// The hover pick meets an object wherever the ray crosses its footprint box, at whatever scale: the banner's box is
// a unit cube round the point a unit above its position, grown or shrunk with the object; a model put in place of
// another is measured afresh. A ray need not be of unit length.
TEST_F(PlaceableHub, PickNearestMeetsTheFootprintBoxAtEveryScale)
{
    GiveFlatGround();
    const V_Vector at(8, 8, kMarkupGround);
    Editor_Object* pBanner = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 1, at);
    Hub().AddToVisibleList(pBanner);
    LookDownAt(at, 20.0f);
    const struct
    {
        float scale, offset;
        bool hit;
    } cases[] = {
        {1.0f, 0.45f, true}, {1.0f, 0.55f, false}, {5.0f, 2.4f, true},  {5.0f, 2.6f, false},
        {0.2f, 0.09f, true}, {0.2f, 0.11f, false}, {1.0f, 0.45f, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.offset << " off");
        pBanner->SetScale(V_Vector(c.scale, c.scale, c.scale));
        EXPECT_EQ(Hub().PickNearest(V_Vector(at.x + c.offset, at.y, at.z + 20.0f), V_Vector(0, 0, -1)) == pBanner,
                  c.hit);
        // From the side, aimed at the middle of the box with a long direction.
        const V_Vector eye(at.x + 30.0f, at.y + c.offset, at.z + c.scale);
        EXPECT_EQ(Hub().PickNearest(eye, V_Vector(-60.0f, 0, 0)) == pBanner, c.hit);
    }
    // The rock's model has the same box; the banner's reach goes with the banner's model.
    pBanner->SetScale(V_Vector(1, 1, 1));
    ASSERT_TRUE(pBanner->RecreateModel(kRockModelID, &Doc()));
    EXPECT_EQ(Hub().PickNearest(V_Vector(at.x + 0.45f, at.y, at.z + 20.0f), V_Vector(0, 0, -1)), pBanner);
}

// An effect under the cursor ray is hovered as the other kinds are, wherever it stands: the ray from the eye meets
// the sphere round its position.
TEST_F(PlaceableHub, PickNearestHoversAnEffectUnderTheRay)
{
    GiveFlatGround();
    StartEffectSystem();
    Editor_Effect* pFire = Hub().m_EffectManager.CreateEffect(0, 5);
    ASSERT_NE(pFire, nullptr);
    pFire->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pFire->Editor_Placeable::SetPosition(V_Vector(12, 4, kMarkupGround));
    Hub().AddToVisibleList(pFire);
    const struct
    {
        V_Vector eye, direction;
        bool hit;
    } cases[] = {
        {V_Vector(12, 4, kMarkupGround + 20), V_Vector(0, 0, -1), true},
        {V_Vector(12.5f, 4, kMarkupGround + 20), V_Vector(0, 0, -1), true},
        {V_Vector(14, 4, kMarkupGround + 20), V_Vector(0, 0, -1), false},
        {V_Vector(2, 4, kMarkupGround + 10), V_Vector(0.7071068f, 0, -0.7071068f), true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Hub().PickNearest(c.eye, c.direction) == pFire, c.hit) << c.eye.x;
        EXPECT_EQ(pFire->IsHighlighted(), c.hit) << c.eye.x;
    }
}

// The marks of Show Colliding Objects and Show Colliding Lights follow the lights of the selection: a selected
// effect marks the items in view on its layer whose light lists hold its light, and clears the marks of the others;
// a selected object marks the effects in view that carry one of its lights. Apart (the object's light list no longer
// holds the light) the next update clears the marks; with a switch off an update leaves the marks as they are.
TEST_F(PlaceableHub, CollidingMarksFollowTheLightsOfTheSelection)
{
    GiveFlatGround(V_TERRAIN_LAYER_TOP);
    GiveFlatGround(V_TERRAIN_LAYER_BOTTOM);
    StartEffectSystem();
    // The culler and the light sorts a point light is filed in.
    Doc().m_VisibilityCuller.Init(256.0f, 256.0f, 4);
    for (V_ObjectSort& sort : Doc().m_ObjectSorts)
        sort.Init(256.0f, 256.0f, 5.0f, 512, 512);
    struct LightTable
    {
        LightTable() { EXPECT_TRUE(Editor_ActualLightManager::Init()); }
        ~LightTable() { Editor_ActualLightManager::Shutdown(); }
    } lightTable;
    Editor_Effect* pFire = Hub().m_EffectManager.CreateEffect(0, 10);
    ASSERT_NE(pFire, nullptr);
    pFire->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
    pFire->Editor_Placeable::SetPosition(V_Vector(8, 8, kMarkupGround));
    Hub().AddToVisibleList(pFire);
    ASSERT_NE(pFire->GetActualEffect(), nullptr);
    V_Effect& engineEffect = *pFire->GetActualEffect();

    // A light burning in the fire as a light emitter of its engine effect carries it.
    V_EffectKeyFramedEmitterData emitterData;
    emitterData.m_ObjectType = V_EFFECT_OBJECT_LIGHT;
    V_EffectLightData glow;
    glow.AddKeyFrame(0.0f);
    V_EffectKeyFramedEmitter emitter;
    emitter.Init(&emitterData, 0, &engineEffect);
    V_EffectLight light;
    light.Start(&glow, 0, &engineEffect, &emitter, 1);
    ASSERT_NE(light.GetLightHandle(), nullptr);
    struct Carried
    {
        V_Effect& effect;
        V_EffectKeyFramedEmitter& emitter;
        V_EffectLight& light;
        Carried(V_Effect& e, V_EffectKeyFramedEmitter& m, V_EffectLight& l) : effect(e), emitter(m), light(l)
        {
            emitter.GetObjects().AddTail(&light);
            effect.GetEmitters().AddTail(&emitter);
        }
        ~Carried()
        {
            effect.GetEmitters().RemovePtr(&emitter);
            emitter.GetObjects().RemoveAll();
            light.Stop(0, 0, -1, 0);
        }
    } carried(engineEffect, emitter, light);
    const uint16_t lightID = static_cast<Editor_ActualLight*>(light.GetLightHandle()->element)->GetLightID();

    Editor_Object* pLit = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 1, V_Vector(9, 8, kMarkupGround));
    Editor_Object* pUnlit = PlaceObject(PLACEABLE_OBJECT_TYPE_UNIT, 0, 2, V_Vector(3, 3, kMarkupGround));
    Editor_Object* pBelow =
        PlaceObject(PLACEABLE_OBJECT_TYPE_BUILDING, 0, 3, V_Vector(9, 8, kMarkupGround), V_TERRAIN_LAYER_BOTTOM);
    Editor_Object* pOutOfView = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 4, V_Vector(9, 9, kMarkupGround));
    for (Editor_Object* pObject : {pLit, pUnlit, pBelow})
        Hub().AddToVisibleList(pObject);
    for (Editor_Object* pObject : {pLit, pBelow, pOutOfView})
        pObject->AddLight(lightID);
    pUnlit->AddLight(static_cast<uint16_t>(lightID + 1));

    const auto selectOnly = [&](Editor_Placeable* pItem)
    {
        Hub().ClearSelection();
        Hub().SelectItem(pItem);
        Hub().UpdateCollidingLights();
        Hub().UpdateCollidingObjects();
    };
    const struct
    {
        const char* what;
        bool switchedOn, together;
        bool litMarked, fireMarked;
    } cases[] = {
        {"together", true, true, true, true},
        {"apart", true, false, false, false},
        {"together with the switches off", false, true, false, false},
        {"together again", true, true, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Doc().m_ShowCollidingObjects = Doc().m_ShowCollidingLights = c.switchedOn;
        pLit->ClearLights();
        if (c.together)
            pLit->AddLight(lightID);
        // Every mark starts set where it should end clear, and the other way round.
        pUnlit->m_IsColliding = true;
        pOutOfView->m_IsColliding = false;
        selectOnly(pFire);
        EXPECT_EQ(pLit->m_IsColliding, c.litMarked);
        EXPECT_EQ(pUnlit->m_IsColliding, !c.switchedOn);
        EXPECT_FALSE(pBelow->m_IsColliding) << "another layer";
        EXPECT_FALSE(pOutOfView->m_IsColliding) << "out of view";
        selectOnly(pLit);
        EXPECT_EQ(pFire->m_LightsSelected, c.fireMarked);
        EXPECT_EQ(pLit->m_IsColliding, c.switchedOn ? false : c.litMarked) << "no effect is selected";
        if (c.switchedOn)
        {
            selectOnly(pUnlit);
            EXPECT_FALSE(pFire->m_LightsSelected);
        }
    }
}

// A press in the select sub-mode by the keys held and what is hovered.
TEST_F(PlaceableHub, ClickSelectFollowsTheKeysHeld)
{
    GiveFlatGround();
    LookDownAt(V_Vector(8, 8, kMarkupGround), 20.0f);
    Editor_Object* pHovered =
        PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 1, V_Vector(8, 8, kMarkupGround));
    Editor_Object* pOther = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 2, V_Vector(2, 2, kMarkupGround));
    Hub().AddToVisibleList(pHovered);
    const struct
    {
        const char* what;
        bool hover, hoveredSelected, ctrl, shift, axis;
        bool result, hoveredAfter, otherAfter;
    } cases[] = {
        {"plain on an unselected item", true, false, false, false, false, true, true, false},
        {"plain on a selected item keeps the group", true, true, false, false, false, true, true, true},
        {"plain on nothing", false, false, false, false, false, false, false, false},
        {"Shift toggles off", true, true, false, true, false, true, false, true},
        {"Shift toggles on", true, false, false, true, false, true, true, true},
        {"Shift with an axis key adds", true, true, false, true, true, true, true, true},
        {"Ctrl adds", true, false, true, false, false, true, true, true},
        {"Ctrl and Shift do nothing", true, false, true, true, false, false, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Hub().ClearSelection();
        Hub().SelectItem(pOther);
        if (c.hoveredSelected)
            Hub().SelectItem(pHovered);
        const V_Vector eye(c.hover ? 8.0f : 14.0f, c.hover ? 8.0f : 14.0f, kMarkupGround + 20.0f);
        Hub().PickNearest(eye, V_Vector(0, 0, -1));
        EXPECT_EQ(Hub().ClickSelect(c.ctrl, c.shift, c.axis), c.result);
        EXPECT_EQ(pHovered->IsSelected(), c.hoveredAfter);
        EXPECT_EQ(pOther->IsSelected(), c.otherAfter);
        EXPECT_EQ(Hub().GetSelectedItems().GetSize(), uint32_t(c.hoveredAfter) + uint32_t(c.otherAfter));
    }
}

// The ground decal turns against the object's heading.
TEST_F(PlaceableHub, TheGroundDecalTurnsAgainstTheHeading)
{
    GiveFlatGround();
    Editor_Object* pBanner = CreateObject(kBannerRow, 70);
    ASSERT_NE(pBanner, nullptr);
    const float angles[3] = {0, 0, 0};
    Hub().SetUpPlacedItem(*pBanner, V_TERRAIN_LAYER_TOP, V_Vector(5, 5, kMarkupGround), angles, V_Vector(1, 1, 1));
    ASSERT_NE(pBanner->GetObjectDecal(), nullptr);
    const V_Decal& decal = *pBanner->GetObjectDecal()->element;
    const float headings[][2] = {{90.0f, -1.5707963f}, {0.0f, 0.0f}, {-45.0f, 0.7853982f}};
    for (const auto& h : headings)
    {
        pBanner->SetRotation(0, 0, h[0]);
        EXPECT_NEAR(decal.m_Rotation, h[1], 1e-6f) << h[0];
    }
}

// A unit wears its player's team colour: the colour index is held to the last TeamColors row, and an index past
// the eight team colours is black.
TEST_F(PlaceableHub, TeamColoursClampToTheLastRowAndAreBlackPastEight)
{
    GiveFlatGround();
    CMedDoc& doc = Doc();
    Editor_Object* pUnit = CreateUnit(80, 1);
    ASSERT_NE(pUnit, nullptr);
    const uint32_t rows = doc.m_NumEditorTeamColorDatas;
    const struct
    {
        uint32_t colorIndex, tableRows;
        V_Color expected;
    } cases[] = {
        {2, rows, GetTeamColor(2)},
        {7, rows, GetTeamColor(7)},
        {6, 4, GetTeamColor(3)},
        {8, rows, V_Color()},
        {40, rows, V_Color()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "colour " << c.colorIndex << " of " << c.tableRows << " rows");
        doc.m_Players[1].m_Color = c.colorIndex;
        doc.m_NumEditorTeamColorDatas = c.tableRows;
        pUnit->UpdateTeamColor();
        EXPECT_EQ(pUnit->GetModel()->GetColorData(0)->m_TintColor.GetPacked(), c.expected.GetPacked());
    }
    doc.m_NumEditorTeamColorDatas = rows;
}

// The placement preview: an object of the row with its model, outside every manager; kind or row -1 keep it, and a
// row without a model is told to the user and leaves none.
TEST_F(PlaceableHub, TheTempObjectFollowsTheChosenRow)
{
    EXPECT_TRUE(Hub().SetTempObject(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, V_MAX_ULONG));
    auto* pRock = dynamic_cast<Editor_Object*>(Hub().GetTempObject());
    ASSERT_NE(pRock, nullptr);
    EXPECT_EQ(pRock->GetGUID(), 0xFFFFFFFEu);
    EXPECT_NE(pRock->GetModel(), nullptr);
    EXPECT_EQ(pRock->GetModelID(), kRockModelID);
    EXPECT_EQ(pRock->GetNumVariants(), 1u);
    EXPECT_TRUE(pRock->IsHighlighted());
    EXPECT_EQ(pRock->GetTerrainLayer(), Doc().m_CurrentTerrainLayer);
    EXPECT_EQ(pRock->GetDataIndex(), uint32_t{kRockRow});
    EXPECT_EQ(Hub().FindItem(0xFFFFFFFEu), nullptr);
    EXPECT_EQ(Hub().GetNumPlacedObjects(), 0u);

    for (const auto& [kind, row] : {std::pair{V_MAX_ULONG, 0u}, std::pair{uint32_t{PLACEABLE_OBJECT_TYPE_UNIT}, V_MAX_ULONG}})
    {
        EXPECT_FALSE(Hub().SetTempObject(kind, row, V_MAX_ULONG));
        EXPECT_EQ(Hub().GetTempObject(), pRock);
    }

    // The knight replaces the rock; the ghost has no model at all.
    EXPECT_TRUE(Hub().SetTempObject(PLACEABLE_OBJECT_TYPE_UNIT, 0, V_MAX_ULONG));
    EXPECT_EQ(Hub().GetTempObject()->GetPlaceableType(), uint32_t{PLACEABLE_OBJECT_TYPE_UNIT});
    VorneTest::ExpectBox(u"ZYNEditor - Invalid Model", u"A valid model could not be found", IDOK, MB_ICONERROR);
    EXPECT_FALSE(Hub().SetTempObject(PLACEABLE_OBJECT_TYPE_UNIT, 1, V_MAX_ULONG));
    EXPECT_EQ(Hub().GetTempObject(), nullptr);

    EXPECT_TRUE(Hub().SetTempObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, V_MAX_ULONG));
    Hub().Reset();
    EXPECT_EQ(Hub().GetTempObject(), nullptr);
}

// Animate World and Show Object Models reach the models of the placed items and of the placement preview.
TEST_F(PlaceableHub, AnimationsPauseAndResumeAndModelsHideWithTheirSwitches)
{
    Editor_Object* pPlaced = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 7, V_Vector(10.0f, 10.0f, 0.0f));
    ASSERT_NE(pPlaced, nullptr);
    ASSERT_TRUE(Hub().SetTempObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, V_MAX_ULONG));
    V_Model* models[] = {pPlaced->GetModel(), Hub().GetTempObject()->GetModel()};
    for (V_Model* pModel : models)
        ASSERT_NE(pModel, nullptr);

    Hub().ShowObjectModels(false);
    for (V_Model* pModel : models)
        EXPECT_FALSE(pModel->IsVisible());
    Hub().ShowObjectModels(true);
    for (V_Model* pModel : models)
        EXPECT_TRUE(pModel->IsVisible());

    const bool playing = models[1]->GetCurrentVariant() != nullptr;
    Hub().PauseAnimations();
    EXPECT_EQ(models[1]->IsPaused(), playing) << "the preview plays its state";
    Hub().ResumeAnimations(1000);
    EXPECT_FALSE(models[1]->IsPaused());
}

// The effects attached to placed models play only on the edited layer, for units, buildings and objects alike, and
// on no layer while Show Object Models hides the models; the placement preview's follow the switch alone.
TEST_F(PlaceableHub, AttachedEffectsPlayOnTheEditedLayerWhileModelsAreShown)
{
    Hub().m_BuildingManager.SetTypeData(
        {PlacedItemsTypeRow(u"Keep", u"BUILDING_KEEP", SampleModelArchives::kBannerModelID)});
    const struct
    {
        uint32_t kind;
        uint32_t row;
        uint32_t layer;
    } placed[] = {
        {PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, V_TERRAIN_LAYER_TOP},
        {PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, V_TERRAIN_LAYER_BOTTOM},
        {PLACEABLE_OBJECT_TYPE_UNIT, 0, V_TERRAIN_LAYER_BOTTOM},
        {PLACEABLE_OBJECT_TYPE_BUILDING, 0, V_TERRAIN_LAYER_TOP},
    };
    std::vector<Editor_Object*> objects;
    uint32_t guid = 60;
    for (const auto& p : placed)
    {
        const V_Vector at(static_cast<float>(guid) - 50.0f, 10.0f, 0.0f);
        objects.push_back(PlaceObject(p.kind, p.row, guid++, at, p.layer));
        ASSERT_NE(objects.back(), nullptr);
    }
    ASSERT_TRUE(Hub().SetTempObject(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, V_MAX_ULONG));
    V_Model& preview = *Hub().GetTempObject()->GetModel();

    const struct
    {
        bool show;
        uint32_t layer;
    } cases[] = {{true, V_TERRAIN_LAYER_TOP},
                 {true, V_TERRAIN_LAYER_BOTTOM},
                 {false, V_TERRAIN_LAYER_BOTTOM},
                 {true, V_TERRAIN_LAYER_BOTTOM}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.show ? "shown" : "hidden") << " on layer " << c.layer);
        Doc().m_ShowObjectModels = c.show;
        Doc().m_CurrentTerrainLayer = c.layer;
        // A layer switch and the switch itself agree.
        for (int way = 0; way < 2; ++way)
        {
            if (way == 0)
                Hub().OnTerrainLayerChanged();
            else
                Hub().ShowObjectModels(c.show);
            for (size_t i = 0; i < objects.size(); ++i)
                EXPECT_EQ(objects[i]->GetModel()->AreEffectsEnabled(), c.show && placed[i].layer == c.layer)
                    << "item " << i << (way == 0 ? " after the layer switch" : " after Show Object Models");
        }
        EXPECT_EQ(preview.AreEffectsEnabled(), c.show);
    }
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
}

// The loaded database leaves the walkable-mesh pool with its 64 free slots, also when it is started again; only a
// slot in use can be released, so none of these identifiers gives one back or changes the pool.
TEST_F(PlaceableHub, TheWalkableMeshPoolReleasesOnlySlotsInUse)
{
    Editor_WalkableMeshManager& pool = Doc().m_WalkableMeshManager;
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(pool.GetNumFreeMeshes(), 64u);
        EXPECT_EQ(pool.GetNumUsedMeshes(), 0u);
        EXPECT_TRUE(pool.Init());
    }
    for (uint32_t id : {0u, 63u, 64u, V_MAX_ULONG})
    {
        EXPECT_EQ(pool.ReleaseWalkableMesh(id), nullptr) << id;
        EXPECT_EQ(pool.GetNumFreeMeshes(), 64u);
    }
}

// The opaque pass sorts an opaque and a blended object into their buckets and draws the opaque one where it
// stands; the blended pass takes the other bucket, draws it over the first and empties it.
TEST_F(PlaceableHub, TheObjectPassesDrawEachBucketOnce)
{
    MakeNewLevel();
    const float ground = Doc().m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, 8, 8);
    EditorObjectData opaque = PlacedItemsTypeRow(u"Banner", u"OBJECT_BANNER", SampleModelArchives::kBannerModelID);
    opaque.m_RenderState = 0;
    EditorObjectData glass = PlacedItemsTypeRow(u"Glass", u"OBJECT_GLASS", SampleModelArchives::kBannerModelID);
    glass.m_RenderState = 2;
    Hub().m_ObjectManager.SetTypeData({opaque, glass});
    ASSERT_GE(Doc().m_NumEditorRenderStateDatas, 3u);
    Editor_Object* pOpaque = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, 0, 1, V_Vector(8, 8, ground));
    Editor_Object* pGlass = PlaceObject(PLACEABLE_OBJECT_TYPE_OBJECT, 1, 2, V_Vector(8.5f, 8, ground + 2));
    EXPECT_FALSE(pOpaque->UsesAlphaBlend());
    EXPECT_TRUE(pGlass->UsesAlphaBlend());
    EXPECT_FALSE(pGlass->HasNoZWrites());
    // Half the glass's coverage is in its tint's alpha, which is what blending reads.
    pGlass->SetTint(V_Color(1.0f, 1.0f, 1.0f, 0.5f));
    for (Editor_Object* pObject : {pOpaque, pGlass})
        Hub().AddToVisibleList(pObject);
    LookDownAt(V_Vector(8, 8, ground), 12.0f);

    const DrawnFrame frame = DrawFrame(
        "placed-objects-blend",
        [&]
        {
            // An ambient light alone, red for the opaque pass and blue for the blended one.
            DrawUnderAmbientLight(V_Color(1.0f, 0.0f, 0.0f, 1.0f),
                                  [&]
                                  {
                                      Editor_ObjectManager& objects = Hub().m_ObjectManager;
                                      Hub().DrawOpaqueObjects();
                                      Doc().m_ModelMgr.FlushDrawer();
                                      EXPECT_EQ(objects.GetBucketSize(Editor_ObjectManager::kBlendedBucket), 1u);
                                      V_Rasterizer::EnableAlphaBlend(true);
                                      V_Rasterizer::SetAmbientLightColor(V_Color(0.0f, 0.0f, 1.0f, 1.0f));
                                      Hub().DrawBlendedObjects();
                                      Doc().m_ModelMgr.FlushDrawer();
                                      EXPECT_EQ(objects.GetBucketSize(Editor_ObjectManager::kBlendedBucket), 0u);
                                  });
        });
    ASSERT_FALSE(frame.pixels.empty());
    int32_t left = 0, top = 0;
    V_Rasterizer::GetScreenPosition(V_Vector(7.7f, 8, ground), left, top);
    const auto channels = [&](int32_t x, int32_t y)
    {
        const DWORD pixel = frame.At(x, y);
        return std::array<uint32_t, 3>{(pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF};
    };
    const auto opaqueOnly = channels(left, top);
    EXPECT_GT(opaqueOnly[0], 150u) << "red alone";
    EXPECT_LT(opaqueOnly[2], 40u);
    // Where the glass hangs over the opaque object, half of each shows.
    int32_t overX = 0, overY = 0;
    V_Rasterizer::GetScreenPosition(V_Vector(8.0f, 8, ground + 2), overX, overY);
    const auto blended = channels(overX, overY);
    EXPECT_NEAR(blended[0], 128, 24) << "red through the glass";
    EXPECT_NEAR(blended[2], 128, 24) << "the glass's blue";
    int32_t farX = 0, farY = 0;
    V_Rasterizer::GetScreenPosition(V_Vector(10.0f, 8, ground), farX, farY);
    const auto bare = channels(farX, farY);
    EXPECT_LT(bare[0], 150u) << "the ground beside it";
}
