// The commands that delete units, buildings, objects, decals and effects: what a deletion and its undo leave, the
// engine pools they balance, and the layer clean-up that runs them outside the history.

#include "ObjectCommandFixture.h"

#include "editor/objects/DeleteDecalCmd.h"
#include "editor/objects/DeleteEffectCmd.h"
#include "editor/objects/DeleteObjectCmd.h"
#include "editor/objects/PlaceDecalCmd.h"
#include "editor/objects/PlaceEffectCmd.h"
#include "editor/objects/PlaceObjectCmd.h"

#include <map>

using namespace MedTest;

namespace
{
class DeleteCommands : public ObjectCommandFixture
{
protected:
    // Everything a deletion may change, in a form two states compare by.
    struct HubState
    {
        std::map<uint32_t, std::vector<uint32_t>> guidsByKind;
        std::vector<std::u16string> names;
        std::vector<uint32_t> unitCounts;
        std::vector<uint32_t> buildingCounts;
        std::map<uint32_t, std::vector<std::pair<int32_t, uint32_t>>> joins;
        std::vector<uint32_t> selected;
        std::vector<uint32_t> clipboard;
        EnginePoolCounts pools;
        uint32_t lastRemovedKind = 0;

        bool operator==(const HubState&) const = default;
    };

    HubState State()
    {
        HubState state;
        for (uint32_t kind : {PLACEABLE_OBJECT_TYPE_UNIT, PLACEABLE_OBJECT_TYPE_BUILDING, PLACEABLE_OBJECT_TYPE_OBJECT,
                              PLACEABLE_OBJECT_TYPE_EFFECT, PLACEABLE_OBJECT_TYPE_DECAL})
        {
            state.guidsByKind[kind] = GUIDsOf(*Hub().GetItemList(kind));
            if (kind > PLACEABLE_OBJECT_TYPE_OBJECT)
                continue;
            for (auto* node = Hub().GetItemList(kind)->GetHeadNode(); node; node = node->next)
                for (auto* join = static_cast<Editor_Object*>(node->element)->GetJoins().GetHeadNode(); join;
                     join = join->next)
                    state.joins[node->element->GetGUID()].emplace_back(join->element.m_JointIndex,
                                                                       join->element.m_GUID);
        }
        state.names = UsedNames();
        for (int32_t player = 0; player < static_cast<int32_t>(MAX_PLAYERS); ++player)
        {
            state.unitCounts.push_back(Hub().m_UnitManager.GetPlayerCount(player));
            state.buildingCounts.push_back(Hub().m_BuildingManager.GetPlayerCount(player));
        }
        state.selected = GUIDsOf(Hub().GetSelectedItems());
        state.clipboard = GUIDsOf(Hub().GetClipboardItems());
        state.pools = PoolCounts();
        state.lastRemovedKind = Hub().m_LastRemovedKind;
        return state;
    }
};
} // namespace

// Deleting a unit, building or object takes it out of the level, its partner's joins, its player's count (units
// and buildings only), the names in use, the selection, the clipboard and the pick result, and records its kind;
// undo gives every one of them back under the same GUID and name.
TEST_F(DeleteCommands, UndoGivesBackJoinsCountsNameAndSelection)
{
    const struct
    {
        const char* what;
        uint32_t kind;
        uint32_t row;
        int32_t player;
        bool counted;
        bool impassable;
    } cases[] = {
        {"unit", PLACEABLE_OBJECT_TYPE_UNIT, 0, 4, true, false},
        {"building", PLACEABLE_OBJECT_TYPE_BUILDING, 0, 6, true, true},
        {"object", PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, 2, false, false},
    };
    LookDownAt(V_Vector(8, 8, kMarkupGround), 30.0f);
    float x = 2.5f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        x += 4.0f;
        const V_Vector at(x, 8.5f, kMarkupGround);
        Editor_Object* pPartner = PlaceThroughCommand(PLACEABLE_OBJECT_TYPE_OBJECT, kRockRow, V_Vector(x, 3.5f, 2));
        Editor_Object* pItem = PlaceThroughCommand(c.kind, c.row, at, c.player);
        ASSERT_NE(pPartner, nullptr);
        ASSERT_NE(pItem, nullptr);
        const uint32_t guid = pItem->GetGUID();
        const std::u16string name = NameOf(*pItem);
        pItem->AddJoin({3, pPartner->GetGUID()});
        pPartner->AddJoin({3, guid});
        const uint32_t counted = c.counted ? 1 : 0;
        const auto countOf = [&] {
            return c.kind == PLACEABLE_OBJECT_TYPE_OBJECT
                       ? 0u
                       : Hub().GetObjectTypeManager(c.kind)->GetPlayerCount(c.player);
        };
        const uint32_t countWith = countOf();
        Hub().ClearSelection();
        Hub().SelectItem(pItem);
        Hub().Copy();
        // The pick straight down onto it hovers it.
        Hub().AddToVisibleList(pItem);
        ASSERT_EQ(Hub().PickNearest(V_Vector(at.x, at.y, 30), V_Vector(0, 0, -1)), pItem);
        Hub().m_LastRemovedKind = V_MAX_ULONG;

        ASSERT_NE(RunDelete<DeleteObjectCmd>(pItem), nullptr);
        EXPECT_EQ(Hub().FindItem(guid), nullptr);
        EXPECT_EQ(Hub().m_LastRemovedKind, c.kind);
        EXPECT_EQ(pPartner->GetJoins().GetSize(), 0u);
        EXPECT_FALSE(pPartner->IsJoined());
        EXPECT_EQ(countOf(), countWith - counted);
        EXPECT_FALSE(NameInUse(name));
        EXPECT_TRUE(Hub().GetSelectedItems().IsEmpty());
        EXPECT_TRUE(Hub().GetClipboardItems().IsEmpty());
        EXPECT_EQ(Hub().GetHoveredItem(), nullptr);
        EXPECT_FALSE(IsImpassable(V_TERRAIN_LAYER_TOP, at));

        Doc().Undo();
        auto* pBack = dynamic_cast<Editor_Object*>(Hub().FindItem(guid));
        ASSERT_NE(pBack, nullptr);
        EXPECT_EQ(pBack->GetPlaceableType(), c.kind);
        EXPECT_EQ(NameOf(*pBack), name);
        EXPECT_TRUE(NameInUse(name));
        EXPECT_EQ(pBack->GetPlayer(), c.player);
        EXPECT_EQ(countOf(), countWith);
        EXPECT_TRUE(pBack->IsSelected());
        EXPECT_TRUE(Holds(Hub().GetSelectedItems(), guid));
        EXPECT_EQ(IsImpassable(V_TERRAIN_LAYER_TOP, at), c.impassable);
        EXPECT_EQ(pBack->GetObjectDecal() != nullptr, c.kind == PLACEABLE_OBJECT_TYPE_BUILDING);
        ASSERT_EQ(pPartner->GetJoins().GetSize(), 1u);
        EXPECT_TRUE(pPartner->GetJoins().GetHeadNode()->element == (Editor_ObjectJoin{3, guid}));
        EXPECT_TRUE(pPartner->IsJoined());
        ASSERT_EQ(pBack->GetJoins().GetSize(), 1u);
        EXPECT_TRUE(pBack->GetJoins().GetHeadNode()->element == (Editor_ObjectJoin{3, pPartner->GetGUID()}));

        // The redo deletes the object the undo built.
        Doc().Redo();
        EXPECT_EQ(Hub().FindItem(guid), nullptr);
        EXPECT_EQ(pPartner->GetJoins().GetSize(), 0u);
        Doc().Undo();
        Hub().ClearSelection();
    }
}

// A decal comes back with its colour, opacity, priority, scale, turn, stored values and additive blending, and under
// its own name without keeping the one it was made with; an effect comes back on its layer with its size and
// opacity, started at the time of the undo.
TEST_F(DeleteCommands, DecalsAndEffectsComeBackAsTheyWent)
{
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_BOTTOM;
    PlaceDecalCmd* pPlaceDecal = Run<PlaceDecalCmd>(V_Vector(5, 5, kBottomLayerGround), kScorchDecalRow);
    PlaceDecalCmd* pPlaceOther = Run<PlaceDecalCmd>(V_Vector(11, 11, kBottomLayerGround), kScorchDecalRow);
    PlaceEffectCmd* pPlaceEffect = Run<PlaceEffectCmd>(V_Vector(8, 3, kBottomLayerGround), kCampfireEffectRow);
    ASSERT_NE(pPlaceDecal, nullptr);
    ASSERT_NE(pPlaceOther, nullptr);
    ASSERT_NE(pPlaceEffect, nullptr);
    Doc().m_CurrentTerrainLayer = V_TERRAIN_LAYER_TOP;
    auto* pDecal = static_cast<Editor_Decal*>(Hub().FindItem(pPlaceDecal->GetGUID()));
    pDecal->SetColor(V_Color(0.25f, 0.5f, 0.75f, 1.0f));
    pDecal->SetOpacity(0.625f);
    pDecal->SetPriority(7);
    pDecal->SetScale(V_Vector(2, 3, 1));
    pDecal->SetRotationAngles(0, 0, 30);
    pDecal->SetAdditive(true);
    pDecal->m_DecalValue = 77;
    pDecal->m_DecalFlag = 3;
    // Renamed, so that the name the remade decal is given first ("Scorch 0", free while it is gone) differs from
    // its own.
    Doc().m_UsedNames.Remove(V_String(NameOf(*pDecal).c_str()));
    pDecal->SetName(V_String(u"Camp Scorch"));
    Doc().m_UsedNames.Add(V_String(u"Camp Scorch"), false);
    const uint32_t decalGUID = pDecal->GetGUID();
    const std::u16string decalName = NameOf(*pDecal);
    auto* pEffect = static_cast<Editor_Effect*>(Hub().FindItem(pPlaceEffect->GetGUID()));
    pEffect->SetEffectScale(1.5f);
    pEffect->SetOpacity(0.5f);
    pEffect->SetRotationAngles(0, 0, 90);
    const uint32_t effectGUID = pEffect->GetGUID();
    const std::u16string effectName = NameOf(*pEffect);

    ASSERT_NE(RunDelete<DeleteDecalCmd>(pDecal), nullptr);
    EXPECT_EQ(Hub().m_LastRemovedKind, uint32_t{PLACEABLE_OBJECT_TYPE_DECAL});
    ASSERT_NE(RunDelete<DeleteEffectCmd>(pEffect), nullptr);
    EXPECT_EQ(Hub().m_LastRemovedKind, uint32_t{PLACEABLE_OBJECT_TYPE_EFFECT});
    EXPECT_EQ(Hub().FindItem(decalGUID), nullptr);
    EXPECT_EQ(Hub().FindItem(effectGUID), nullptr);
    EXPECT_FALSE(NameInUse(decalName));
    EXPECT_FALSE(NameInUse(effectName));
    const std::vector<std::u16string> namesWhileGone = UsedNames();

    const uint32_t undoneAt = NextTick();
    Doc().Undo();
    Doc().Undo();
    auto* pBack = dynamic_cast<Editor_Decal*>(Hub().FindItem(decalGUID));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(NameOf(*pBack), decalName);
    std::vector<std::u16string> names = namesWhileGone;
    names.push_back(decalName);
    names.push_back(effectName);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(UsedNames(), names) << "no name the remade decal was made with is kept";
    EXPECT_EQ(pBack->GetTerrainLayer(), uint32_t{V_TERRAIN_LAYER_BOTTOM});
    EXPECT_TRUE(pBack->GetPosition() == V_Vector(5, 5, kBottomLayerGround));
    EXPECT_TRUE(pBack->GetScale() == V_Vector(2, 3, 1));
    EXPECT_TRUE(pBack->GetColor() == V_Color(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_EQ(pBack->GetOpacity(), 0.625f);
    EXPECT_EQ(pBack->GetPriority(), 7);
    EXPECT_EQ(pBack->m_DecalValue, 77u);
    EXPECT_EQ(pBack->m_DecalFlag, 3);
    EXPECT_TRUE(pBack->IsAdditive());
    EXPECT_TRUE(pBack->IsSelected());
    const V_Decal* pEngineDecal = pBack->GetActualDecal();
    ASSERT_NE(pEngineDecal, nullptr);
    EXPECT_TRUE(pEngineDecal->m_IsAdditive);
    EXPECT_EQ(pEngineDecal->m_Priority, 7);
    EXPECT_NEAR(pEngineDecal->m_Rotation, 30 * PLACEABLE_DEGREES_TO_RADIANS, 1e-6f);

    auto* pEffectBack = dynamic_cast<Editor_Effect*>(Hub().FindItem(effectGUID));
    ASSERT_NE(pEffectBack, nullptr);
    EXPECT_EQ(NameOf(*pEffectBack), effectName);
    EXPECT_TRUE(NameInUse(effectName));
    EXPECT_EQ(pEffectBack->GetTerrainLayer(), uint32_t{V_TERRAIN_LAYER_BOTTOM});
    EXPECT_TRUE(pEffectBack->IsSelected());
    const V_Effect* pEngineEffect = pEffectBack->GetActualEffect();
    ASSERT_NE(pEngineEffect, nullptr);
    EXPECT_EQ(pEngineEffect->m_HostGroup, uint32_t{V_TERRAIN_LAYER_BOTTOM});
    EXPECT_TRUE(pEngineEffect->IsRunning());
    EXPECT_GE(pEngineEffect->m_StartTime, undoneAt);
    EXPECT_EQ(pEngineEffect->m_SizeScale, 1.5f);
    EXPECT_EQ(pEngineEffect->m_Opacity, 0.5f);
    EXPECT_TRUE(pEngineEffect->m_Position == V_Vector(8, 3, kBottomLayerGround));
}

// With no engine decal free for the object's ground decal the undo fails and changes nothing; once one is free it
// brings the object back.
TEST_F(DeleteCommands, UndoWithoutAFreeGroundDecalChangesNothing)
{
    Editor_Object* pKeep = PlaceThroughCommand(PLACEABLE_OBJECT_TYPE_BUILDING, 0, V_Vector(6, 6, 2), 1);
    ASSERT_NE(pKeep, nullptr);
    const uint32_t guid = pKeep->GetGUID();
    DeleteObjectCmd* pDelete = RunDelete<DeleteObjectCmd>(pKeep);
    ASSERT_NE(pDelete, nullptr);
    std::vector<HVDECAL> taken;
    while (HVDECAL hDecal = Doc().m_ObjectDecalManager.CreateDecal(0))
        taken.push_back(hDecal);
    const HubState before = State();

    VorneTest::ExpectAssertion(u"hDecal");
    EXPECT_FALSE(pDelete->UnExecute());
    EXPECT_TRUE(State() == before);
    EXPECT_EQ(Hub().FindItem(guid), nullptr);

    Doc().m_ObjectDecalManager.RemoveDecal(taken.back());
    taken.pop_back();
    EXPECT_TRUE(pDelete->UnExecute());
    ASSERT_NE(Hub().FindItem(guid), nullptr);
    EXPECT_EQ(Hub().m_BuildingManager.GetPlayerCount(1), 1u);
    EXPECT_TRUE(pDelete->Execute());
    for (HVDECAL hDecal : taken)
        Doc().m_ObjectDecalManager.RemoveDecal(hDecal);
}

// Placing, deleting, undoing and redoing items that hold engine decals and effects gives back every one it takes.
TEST_F(DeleteCommands, EnginePoolsBalanceOverPlaceDeleteUndoAndRedo)
{
    const EnginePoolCounts empty = PoolCounts();
    Editor_Object* pKeep = PlaceThroughCommand(PLACEABLE_OBJECT_TYPE_BUILDING, 0, V_Vector(4, 4, 2));
    ASSERT_NE(pKeep, nullptr);
    PlaceDecalCmd* pPlaceDecal = Run<PlaceDecalCmd>(V_Vector(10, 4, 2), kScorchDecalRow);
    PlaceEffectCmd* pPlaceEffect = Run<PlaceEffectCmd>(V_Vector(10, 10, 2), kCampfireEffectRow);
    ASSERT_NE(pPlaceDecal, nullptr);
    ASSERT_NE(pPlaceEffect, nullptr);
    const EnginePoolCounts placed = PoolCounts();
    EXPECT_TRUE(placed == (EnginePoolCounts{empty.placedDecals + 1, empty.objectDecals + 1, empty.effects + 1}));
    ASSERT_NE(RunDelete<DeleteObjectCmd>(pKeep), nullptr);
    ASSERT_NE(RunDelete<DeleteDecalCmd>(static_cast<Editor_Decal*>(Hub().FindItem(pPlaceDecal->GetGUID()))), nullptr);
    ASSERT_NE(RunDelete<DeleteEffectCmd>(static_cast<Editor_Effect*>(Hub().FindItem(pPlaceEffect->GetGUID()))),
              nullptr);
    EXPECT_TRUE(PoolCounts() == empty);
    for (uint32_t cycle = 0; cycle < 3; ++cycle)
    {
        SCOPED_TRACE(cycle);
        for (uint32_t step = 0; step < 3; ++step)
            Doc().Undo();
        EXPECT_TRUE(PoolCounts() == placed);
        for (uint32_t step = 0; step < 3; ++step)
            Doc().Undo();
        EXPECT_TRUE(PoolCounts() == empty);
        for (uint32_t step = 0; step < 6; ++step)
            Doc().Redo();
        EXPECT_TRUE(PoolCounts() == empty);
    }
}

// Deleting a layer leaves what deleting its items one by one through their commands leaves: units, buildings,
// objects, decals and effects of the other layer, their joins, counts, names, selection and clipboard.
TEST_F(DeleteCommands, DeletingALayerLeavesWhatDeletingItsItemsOneByOneLeaves)
{
    std::vector<Editor_Placeable*> below;
    for (uint32_t layer : {V_TERRAIN_LAYER_TOP, V_TERRAIN_LAYER_BOTTOM})
    {
        Doc().m_CurrentTerrainLayer = layer;
        const float z = GroundOf(layer);
        std::vector<Editor_Placeable*> items = {
            PlaceThroughCommand(PLACEABLE_OBJECT_TYPE_BUILDING, 0, V_Vector(3, 3, z), 2),
            Hub().FindItem(Run<PlaceDecalCmd>(V_Vector(8, 3, z), kScorchDecalRow)->GetGUID()),
            Hub().FindItem(Run<PlaceEffectCmd>(V_Vector(12, 3, z), kCampfireEffectRow)->GetGUID()),
            PlaceThroughCommand(PLACEABLE_OBJECT_TYPE_OBJECT, kBannerRow, V_Vector(3, 9, z)),
            PlaceThroughCommand(PLACEABLE_OBJECT_TYPE_UNIT, 0, V_Vector(9, 9, z), 2),
        };
        for (Editor_Placeable* pItem : items)
            ASSERT_NE(pItem, nullptr);
        if (layer == V_TERRAIN_LAYER_BOTTOM)
            below = items;
    }
    // A top object joined to an object below; the selection and clipboard hold items of both layers.
    auto* pTopObject = static_cast<Editor_Object*>(Hub().m_ObjectManager.GetItems().GetHeadNode()->element);
    auto* pBottomObject = static_cast<Editor_Object*>(below[3]);
    pTopObject->AddJoin({1, pBottomObject->GetGUID()});
    pBottomObject->AddJoin({1, pTopObject->GetGUID()});
    Hub().ClearSelection();
    Hub().SelectItem(pTopObject);
    for (Editor_Placeable* pItem : below)
        Hub().SelectItem(pItem);
    Hub().Copy();

    // One by one, in the clean-up's order of kinds, each undone at once so the same items can go the other way.
    for (Editor_Placeable* pItem : below)
    {
        const uint32_t kind = pItem->GetPlaceableType();
        if (kind == PLACEABLE_OBJECT_TYPE_DECAL)
            ASSERT_NE(RunDelete<DeleteDecalCmd>(static_cast<Editor_Decal*>(pItem)), nullptr);
        else if (kind == PLACEABLE_OBJECT_TYPE_EFFECT)
            ASSERT_NE(RunDelete<DeleteEffectCmd>(static_cast<Editor_Effect*>(pItem)), nullptr);
        else
            ASSERT_NE(RunDelete<DeleteObjectCmd>(static_cast<Editor_Object*>(pItem)), nullptr);
    }
    const HubState oneByOne = State();
    EXPECT_EQ(oneByOne.guidsByKind.at(PLACEABLE_OBJECT_TYPE_UNIT).size(), 1u);
    EXPECT_EQ(oneByOne.unitCounts[2], 1u);
    EXPECT_EQ(oneByOne.selected.size(), 1u);
    for (size_t step = 0; step < below.size(); ++step)
        Doc().Undo();
    // The undone deletions rebuilt the items and selected them; the clipboard is the copy's again.
    Hub().ClearSelection();
    Hub().SelectItem(pTopObject);
    for (uint32_t kind : {PLACEABLE_OBJECT_TYPE_UNIT, PLACEABLE_OBJECT_TYPE_BUILDING, PLACEABLE_OBJECT_TYPE_OBJECT,
                          PLACEABLE_OBJECT_TYPE_EFFECT, PLACEABLE_OBJECT_TYPE_DECAL})
        for (auto* node = Hub().GetItemList(kind)->GetHeadNode(); node; node = node->next)
            if (node->element->GetTerrainLayer() == V_TERRAIN_LAYER_BOTTOM)
                Hub().SelectItem(node->element);
    Hub().Copy();
    const uint32_t historyBefore = Doc().m_History.GetSize();

    Hub().DeleteAllOnLayer(V_TERRAIN_LAYER_BOTTOM);
    EXPECT_TRUE(State() == oneByOne);
    EXPECT_EQ(Doc().m_History.GetSize(), historyBefore) << "nothing enters the history";
}
