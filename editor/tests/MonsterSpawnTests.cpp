// Monster spawns: the conversions of their parameter records, the defaults of new entities, and the spawn manager's
// tree, names, hiding, selection, hover and picking.

#include "MarkupFixture.h"

#include "editor/markup/Editor_MonsterSpawnManager.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <string>

using namespace MedTest;

namespace
{
// The spawn conversions need no document.
TEST(MonsterSpawnParameters, ConvertUnitsAndClampAsTheyAreApplied)
{
    // Radii are held to the range 1 to 50: 0.2 and -3 come out as 1, 75 as 50, and values within
    // the range, its upper end included, stay as they are.
    const struct
    {
        float radius;
        float storedRadius;
    } radii[] = {{0.2f, 1.0f}, {75.0f, 50.0f}, {50.0f, 50.0f}, {10.0f, 10.0f}, {-3.0f, 1.0f}};
    for (const auto& c : radii)
    {
        Editor_MonsterSpawnTrigger trigger;
        trigger.SetRadius(c.radius);
        EXPECT_EQ(trigger.GetRadius(), c.storedRadius) << c.radius;
    }

    // Seconds become whole milliseconds, rounded to the nearest: 2.5 gives 2500, 0.0004 is 0.4 ms
    // and gives 0, 0.0006 is 0.6 ms and gives 1. The priority is cut at 100, so 250 is stored as
    // 100 while 99 and 0 pass unchanged.
    const struct
    {
        float delaySeconds;
        uint32_t priority;
        uint32_t storedDelay;
        uint32_t storedPriority;
    } groups[] = {{2.5f, 250, 2500, 100},
                  {0.0004f, 100, 0, 100},
                  {0.0006f, 0, 1, 0},
                  // A negative time is no time, rather than a cast out of range.
                  {-4.0f, 99, 0, 99}};
    for (const auto& c : groups)
    {
        // A fresh group for each row, so no row can pass on a value left by the one before.
        Editor_MonsterSpawnGroup group;
        MonsterSpawnGroupParameters parameters;
        parameters.m_SpawnDelay = c.delaySeconds;
        parameters.m_Priority = c.priority;
        group.SetParameters(parameters);
        EXPECT_EQ(group.m_SpawnDelay, c.storedDelay) << c.delaySeconds;
        EXPECT_EQ(group.m_Priority, c.storedPriority) << c.priority;
    }

    Editor_MonsterSpawnPoint point;
    MonsterSpawnPointParameters parameters;
    // The record is filled from the point first, so that applying it changes the stagger offset
    // and nothing else.
    point.GetParameters(parameters);
    // 1.9 ms rounds to 2; cutting off the fraction would give 1.
    parameters.m_StaggerOffset = 0.0019f;
    point.SetParameters(parameters);
    EXPECT_EQ(point.m_StaggerOffset, 2u);
    // Read and applied unchanged, 10 ms stays 10 ms.
    point.m_StaggerOffset = 10;
    // 10 ms is 0.01 s, which a float cannot hold exactly, so a conversion that merely cut off the
    // fraction could slip to 9.
    point.GetParameters(parameters);
    point.SetParameters(parameters);
    EXPECT_EQ(point.m_StaggerOffset, 10u);
    // 0.995 is 99.5 percent, which is read as 100 and not 99.
    point.m_Scale = V_Vector(0.995f, 0.995f, 0.995f);
    point.GetParameters(parameters);
    EXPECT_EQ(parameters.m_ScalePercent, 100u);
    // In the other direction, 150 percent becomes a factor of 1.5.
    parameters.m_ScalePercent = 150;
    point.SetParameters(parameters);
    EXPECT_FLOAT_EQ(point.GetSpawnScale().z, 1.5f);
    // The spawn point's scale setter keeps the unit's scale apart from its own.
    point.SetScale(V_Vector(2.0f, 2.0f, 2.0f));
    EXPECT_FLOAT_EQ(point.GetSpawnScale().x, 2.0f);
    EXPECT_FLOAT_EQ(point.GetScale().x, 1.0f);
}

TEST(MonsterSpawnParameters, NewEntitiesTakeTheirKindsDefaults)
{
    Editor_MonsterSpawnPoint point;
    MonsterSpawnPointParameters p;
    // Reads the defaults through the parameter record, so they are checked in the units the record
    // uses, such as percent for the scale.
    point.GetParameters(p);
    EXPECT_EQ(point.GetPlaceableType(), PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT);
    EXPECT_EQ(p.m_Radius, 1.0f);
    EXPECT_EQ(p.m_ScalePercent, 100u);
    EXPECT_EQ(p.m_Player, 8);
    EXPECT_EQ(p.m_UnitType, -1);
    EXPECT_EQ(p.m_ObjectType, -1);
    EXPECT_EQ(p.m_ObjectDrop, -1);
    EXPECT_EQ(p.m_UnitOverrideParameters, -1);
    EXPECT_EQ(p.m_StaggerOffset, 0.0f);
    // The experience default passes into the record unchanged, which is why an exact comparison
    // holds.
    EXPECT_EQ(p.m_Experience, FLT_MAX);
    EXPECT_TRUE(point.IsSolid());
    V_Color colour;
    point.GetColor(colour);
    EXPECT_EQ(colour.GetPacked(), 0xFFFF0000u);

    Editor_MonsterSpawnTrigger trigger;
    Editor_MonsterSpawnGuardPoint guard;
    // Triggers and guard points start ten times as wide as a spawn point, whose radius is 1. The
    // picking tests rely on this difference.
    EXPECT_EQ(trigger.GetRadius(), 10.0f);
    EXPECT_EQ(guard.GetRadius(), 10.0f);
    EXPECT_FALSE(trigger.IsSolid());
    EXPECT_EQ(trigger.GetPlaceableType(), PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER);
    EXPECT_EQ(guard.GetPlaceableType(), PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT);
    // The culling box is half the radius each way.
    EXPECT_FLOAT_EQ(trigger.GetBoundsHalfDims().x, 5.0f);

    Editor_MonsterSpawn spawn;
    Editor_MonsterSpawnGroup group;
    // All bits set is the same value as -1, which stands for infinite charges.
    EXPECT_EQ(spawn.m_Charges, 0xFFFFFFFFu);
    // Stored in milliseconds, so a new group waits ten seconds.
    EXPECT_EQ(group.m_SpawnDelay, 10000u);
    EXPECT_EQ(group.m_Priority, 100u);
    // A spawn cannot be set to no charges at all: zero is raised to 1.
    spawn.SetCharges(0);
    EXPECT_EQ(spawn.m_Charges, 1u);
}

// One spawn of two groups, each with a spawn point and a guard point, and a trigger, in a document shown by the
// main frame.
class MonsterSpawnManagerTests : public MarkupFixture
{
protected:
    Editor_MonsterSpawnManager& Spawns() { return Doc().m_MonsterSpawnManager; }

    // Makes an item with a GUID and a name but leaves it outside the tree. The caller owns it
    // until an Add call accepts it.
    template <typename T> T* Make(const char16_t* name, const V_Vector& position = V_Vector(), uint32_t layer = 0)
    {
        T* pItem = V_NewObject<T>(u"" __FILE__, __LINE__);
        pItem->SetGUID(Doc().TakeNextGUID());
        V_String text;
        text = name;
        pItem->SetName(text);
        // Spawns and groups are no Editor_MonsterSpawnEntity, so for them this branch is left out
        // at compile time and the position and layer arguments have no effect.
        if constexpr (std::is_base_of_v<Editor_MonsterSpawnEntity, T>)
        {
            pItem->SetTerrainLayer(layer);
            pItem->SetPosition(position);
        }
        return pItem;
    }

    // Adds each parent before its children. A failed ASSERT leaves just this function, not the
    // test that called it, so the members after that point would stay null.
    void BuildTree()
    {
        m_pSpawn = Make<Editor_MonsterSpawn>(u"Spawn 0");
        ASSERT_TRUE(Spawns().AddSpawn(m_pSpawn));
        for (int i = 0; i < 2; ++i)
        {
            m_pGroups[i] = Make<Editor_MonsterSpawnGroup>(i == 0 ? u"Spawn Group 0" : u"Spawn Group 1");
            ASSERT_TRUE(m_pSpawn->AddGroup(m_pGroups[i]));
            // The first group stands at x = 10 and the second at x = 30, far enough apart for a
            // vertical ray through one centre to miss the other group.
            const float x = 10.0f + 20.0f * static_cast<float>(i);
            m_pPoints[i] =
                Make<Editor_MonsterSpawnPoint>(i == 0 ? u"Spawn Point 0" : u"Spawn Point 1", V_Vector(x, 10.0f, 0.0f));
            ASSERT_TRUE(m_pGroups[i]->AddSpawnPoint(m_pPoints[i]));
            // The guard point shares its spawn point's position, so a ray through the centre meets
            // both and the manager has to choose.
            m_pGuards[i] = Make<Editor_MonsterSpawnGuardPoint>(i == 0 ? u"Spawn Guard Point 0" : u"Spawn Guard Point 1",
                                                               V_Vector(x, 10.0f, 0.0f));
            ASSERT_TRUE(m_pGroups[i]->AddGuardPoint(m_pGuards[i]));
        }
        // At x = 50 with the default radius of 10, a vertical ray through the trigger's centre
        // meets no other entity.
        m_pTrigger = Make<Editor_MonsterSpawnTrigger>(u"Spawn Trigger 0", V_Vector(50.0f, 10.0f, 0.0f));
        ASSERT_TRUE(m_pSpawn->AddTrigger(m_pTrigger));
    }

    // Every entity as the frame's culling lists them.
    void ListAllVisible()
    {
        // Emptied first, so that a second call would not list the entities twice.
        Spawns().ClearVisibleLists();
        // The casts give the list a single element type; the compiler cannot deduce one from
        // pointers to different classes.
        for (Editor_MonsterSpawnEntity* pEntity : {static_cast<Editor_MonsterSpawnEntity*>(m_pTrigger),
                                                   static_cast<Editor_MonsterSpawnEntity*>(m_pPoints[0]),
                                                   static_cast<Editor_MonsterSpawnEntity*>(m_pPoints[1]),
                                                   static_cast<Editor_MonsterSpawnEntity*>(m_pGuards[0]),
                                                   static_cast<Editor_MonsterSpawnEntity*>(m_pGuards[1])})
            pEntity->AddToVisibleList();
    }

    bool NameInUse(const char16_t* name)
    {
        V_String text;
        text = name;
        uint32_t index = 0;
        return Doc().m_UsedNames.Find(text, index);
    }

    // Plain pointers into the tree, which owns the objects once they are added. After a Remove the
    // test deletes the object itself, and after Clear these pointers must not be followed.
    Editor_MonsterSpawn* m_pSpawn = nullptr;
    Editor_MonsterSpawnGroup* m_pGroups[2] = {};
    Editor_MonsterSpawnPoint* m_pPoints[2] = {};
    Editor_MonsterSpawnGuardPoint* m_pGuards[2] = {};
    Editor_MonsterSpawnTrigger* m_pTrigger = nullptr;
};
} // namespace

TEST_F(MonsterSpawnManagerTests, TheTreeLinksOwnersByGUIDAndKeepsEveryNameInThePool)
{
    BuildTree();
    EXPECT_EQ(m_pGroups[1]->m_SpawnGUID, m_pSpawn->GetGUID());
    EXPECT_EQ(m_pPoints[1]->m_GroupGUID, m_pGroups[1]->GetGUID());
    // A spawn point records its group and leaves its own spawn GUID unset; the spawn is reached
    // through the group. A trigger hangs directly on the spawn and so records that.
    EXPECT_EQ(m_pPoints[1]->m_SpawnGUID, V_MAX_ULONG);
    EXPECT_EQ(m_pTrigger->m_SpawnGUID, m_pSpawn->GetGUID());
    EXPECT_EQ(Spawns().FindGroup(m_pGroups[1]->GetGUID()), m_pGroups[1]);
    EXPECT_EQ(Spawns().FindSpawnPoint(m_pPoints[1]->GetGUID()), m_pPoints[1]);
    EXPECT_EQ(Spawns().FindGuardPoint(m_pGuards[0]->GetGUID()), m_pGuards[0]);
    EXPECT_EQ(Spawns().FindTrigger(m_pTrigger->GetGUID()), m_pTrigger);
    // Lookups keep to their own kind: a spawn point's GUID finds nothing among the guard points.
    EXPECT_EQ(Spawns().FindGuardPoint(m_pPoints[0]->GetGUID()), nullptr);
    for (const char16_t* name :
         {u"Spawn 0", u"Spawn Group 1", u"Spawn Point 0", u"Spawn Guard Point 1", u"Spawn Trigger 0"})
        EXPECT_TRUE(NameInUse(name));

    // A GUID already listed is refused and the caller keeps the object.
    auto* pTwin = V_NewObject<Editor_MonsterSpawnGroup>(u"" __FILE__, __LINE__);
    // Gives the twin the first group's GUID, so that AddGroup meets a duplicate.
    pTwin->SetGUID(m_pGroups[0]->GetGUID());
    EXPECT_FALSE(m_pSpawn->AddGroup(pTwin));
    V_DeleteObject(pTwin);

    // Renaming through the parameters exchanges the names.
    MonsterSpawnEntityParameters parameters;
    // Read first and changed in the name alone, so the other settings are written back as they
    // were.
    m_pTrigger->GetParameters(parameters);
    parameters.m_Name = u"Ambush";
    m_pTrigger->SetParameters(parameters);
    EXPECT_FALSE(NameInUse(u"Spawn Trigger 0"));
    EXPECT_TRUE(NameInUse(u"Ambush"));

    // A removed group takes its name out of the pool and carries GUID -1; deleting it deletes its points.
    Editor_MonsterSpawnGroup* pRemoved = m_pSpawn->RemoveGroup(m_pGroups[1]->GetGUID());
    ASSERT_EQ(pRemoved, m_pGroups[1]);
    EXPECT_EQ(pRemoved->GetGUID(), V_MAX_ULONG);
    EXPECT_FALSE(NameInUse(u"Spawn Group 1"));
    // Has to stand before the delete below: the removed group still owns this point, and
    // m_pPoints[1] dangles once the group is gone.
    EXPECT_EQ(Spawns().FindSpawnPoint(m_pPoints[1]->GetGUID()), nullptr);
    V_DeleteObject(pRemoved);
    // An unknown GUID is answered with null and is no error.
    EXPECT_EQ(m_pSpawn->RemoveGroup(12345), nullptr);
}

TEST_F(MonsterSpawnManagerTests, HidingASpawnHidesItsTriggersAndEveryGroupsPointsAndHidingAGroupOnlyItsOwn)
{
    BuildTree();
    // The second group's own flag stays 0 throughout. Its point is therefore hidden in the second
    // row through the spawn alone, and stays visible in the third, where just the first group is
    // hidden.
    const struct
    {
        uint8_t spawnHidden, group0Hidden;
        bool trigger, point0, guard0, point1;
    } cases[] = {
        {0, 0, false, false, false, false},
        {1, 0, true, true, true, true},
        {0, 1, false, true, true, false},
    };
    for (const auto& c : cases)
    {
        // Both flags are written for each row, so nothing carries over from the row before.
        m_pSpawn->m_IsHidden = c.spawnHidden;
        m_pGroups[0]->m_IsHidden = c.group0Hidden;
        EXPECT_EQ(Spawns().IsHidden(*m_pTrigger), c.trigger);
        EXPECT_EQ(Spawns().IsHidden(*m_pPoints[0]), c.point0);
        EXPECT_EQ(Spawns().IsHidden(*m_pGuards[0]), c.guard0);
        EXPECT_EQ(Spawns().IsHidden(*m_pPoints[1]), c.point1);
    }
}

TEST_F(MonsterSpawnManagerTests, SelectingAGuardPointSelectsItsGroupAndSpawn)
{
    BuildTree();
    // A single call on the guard point is enough; its group and spawn are selected by following
    // the owners upwards.
    Spawns().SelectItem(m_pGuards[1]);
    EXPECT_TRUE(m_pGuards[1]->IsSelected());
    EXPECT_TRUE(m_pGroups[1]->IsSelected());
    EXPECT_TRUE(m_pSpawn->IsSelected());
    // The GUID and the type together name the selected entity, in line with FindEntity, which
    // needs both.
    EXPECT_EQ(Spawns().m_SelectedEntityGUID, m_pGuards[1]->GetGUID());
    EXPECT_EQ(Spawns().m_SelectedEntityType, static_cast<int32_t>(PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT));
    EXPECT_EQ(Spawns().m_SelectedGroupGUID, m_pGroups[1]->GetGUID());
    EXPECT_EQ(Spawns().m_SelectedSpawnGUID, m_pSpawn->GetGUID());
    EXPECT_EQ(Spawns().GetSelectedEntity(), m_pGuards[1]);

    Spawns().ClearSelection();
    EXPECT_FALSE(m_pGuards[1]->IsSelected());
    EXPECT_FALSE(m_pGroups[1]->IsSelected());
    EXPECT_FALSE(m_pSpawn->IsSelected());
    EXPECT_EQ(Spawns().m_SelectedSpawnGUID, V_MAX_ULONG);
    EXPECT_EQ(Spawns().GetSelectedEntities().GetSize(), 0u);

    // The tree: a group brings its spawn; a folder item selects nothing; a group alone gives no selected entity.
    Spawns().SelectTreeItem(m_pGroups[0]->GetGUID(), SPAWN_TREE_ITEM_GROUP);
    EXPECT_TRUE(m_pGroups[0]->IsSelected());
    EXPECT_TRUE(m_pSpawn->IsSelected());
    EXPECT_EQ(Spawns().GetSelectedEntity(), nullptr);
    // The GUID is the selected group's own, but the item type is a folder's. The call still clears
    // what was selected before, so the group does not stay selected.
    Spawns().SelectTreeItem(m_pGroups[0]->GetGUID(), 3);
    EXPECT_FALSE(m_pGroups[0]->IsSelected());
    EXPECT_EQ(Spawns().m_SelectedGroupGUID, V_MAX_ULONG);

    // Removing the selected spawn leaves no selection field naming it or its children.
    Spawns().SelectItem(m_pPoints[0]);
    // The selected point sits two levels below the spawn, so removing the spawn has to clear the
    // entity and group fields along with its own. The caller receives the spawn and deletes it at
    // the end.
    Editor_MonsterSpawn* pRemoved = Spawns().RemoveSpawn(m_pSpawn->GetGUID());
    ASSERT_EQ(pRemoved, m_pSpawn);
    EXPECT_EQ(Spawns().m_SelectedSpawnGUID, V_MAX_ULONG);
    EXPECT_EQ(Spawns().m_SelectedEntityGUID, V_MAX_ULONG);
    EXPECT_EQ(Spawns().GetSelectedEntities().GetSize(), 0u);
    EXPECT_FALSE(NameInUse(u"Spawn 0"));
    V_DeleteObject(pRemoved);
}

TEST_F(MonsterSpawnManagerTests, ARayPicksTheSpawnPointBeforeTheGuardPointOnAnyLayerButHoversOnlyTheCurrentOne)
{
    BuildTree();
    // The second group's points lie on the other layer.
    m_pPoints[1]->SetTerrainLayer(1);
    m_pGuards[1]->SetTerrainLayer(1);
    ListAllVisible();
    // Hovering is limited to this layer, which leaves out the second group's points; picking is
    // not.
    Doc().m_CurrentTerrainLayer = 0;
    const V_Vector down(0.0f, 0.0f, -1.0f);
    // From z = 100 the ray enters the guard point's sphere at z = 10 and the spawn point's at z =
    // 1. Choosing the nearest hit would give the guard point, yet the spawn point is expected from
    // both sides.
    const struct
    {
        const char* name;
        V_Vector start;
        bool hovered;
    } rays[] = {
        // The guard point's sphere (radius 10) holds the spawn point (radius 1): wherever the ray starts, the spawn
        // point wins.
        {"from above", V_Vector(10.0f, 10.0f, 100.0f), true},
        {"from below", V_Vector(10.0f, 10.0f, -100.0f), true},
        {"other layer", V_Vector(30.0f, 10.0f, 100.0f), false},
    };
    for (const auto& ray : rays)
    {
        SCOPED_TRACE(ray.name);
        // Aims from the start back towards z = 0, where the entities lie: down from above, up from
        // below.
        const V_Vector direction = ray.start.z > 0.0f ? down : V_Vector(0.0f, 0.0f, 1.0f);
        Spawns().UpdateHover(ray.start, direction);
        Editor_MonsterSpawnEntity* pExpected = ray.hovered ? m_pPoints[0] : m_pPoints[1];
        // The third ray follows two that hovered the first point, so the null expected here also
        // shows that an old hover is dropped when nothing on the current layer is hit.
        EXPECT_EQ(Spawns().GetHoveredEntity(), ray.hovered ? pExpected : nullptr);
        if (ray.hovered)
        {
            EXPECT_TRUE(m_pPoints[0]->IsHighlighted());
            EXPECT_FALSE(m_pGuards[0]->IsHighlighted());
        }
        // Picks reach the other layer too. Passing false starts the selection afresh, which is why
        // its size stays 1 after each ray instead of growing.
        ASSERT_TRUE(Spawns().PickEntity(false, ray.start, direction));
        EXPECT_EQ(Spawns().GetSelectedEntities().GetSize(), 1u);
        EXPECT_EQ(Spawns().GetSelectedEntities().GetHeadNode()->element, pExpected);
    }
    // Nothing under the ray: the selection goes, nothing is picked.
    EXPECT_FALSE(Spawns().PickEntity(false, V_Vector(200.0f, 200.0f, 100.0f), down));
    EXPECT_EQ(Spawns().GetSelectedEntities().GetSize(), 0u);
}

TEST_F(MonsterSpawnManagerTests, RemovedEntitiesLeaveTheSelectionTheHoverAndTheInViewLists)
{
    BuildTree();
    ListAllVisible();
    // Sets up the hover on the trigger, so that its removal has something to clear.
    Spawns().UpdateHover(V_Vector(50.0f, 10.0f, 100.0f), V_Vector(0.0f, 0.0f, -1.0f));
    ASSERT_EQ(Spawns().GetHoveredEntity(), m_pTrigger);
    Spawns().SelectItem(m_pTrigger);
    // A second SelectItem adds to the selection, so two entities are selected and one must remain
    // once the trigger is removed.
    Spawns().SelectItem(m_pPoints[0]);
    Editor_MonsterSpawnTrigger* pTrigger = m_pSpawn->RemoveTrigger(m_pTrigger->GetGUID());
    ASSERT_EQ(pTrigger, m_pTrigger);
    // The hover must be let go during the removal, because the trigger is deleted a few lines
    // later and a pointer kept to it would dangle.
    EXPECT_EQ(Spawns().GetHoveredEntity(), nullptr);
    EXPECT_EQ(Spawns().GetSelectedEntities().GetSize(), 1u);
    EXPECT_FALSE(pTrigger->IsSelected());
    EXPECT_EQ(pTrigger->GetGUID(), V_MAX_ULONG);
    // From here on an in-view list that still named the trigger would lead the next pick into
    // freed memory.
    V_DeleteObject(pTrigger);
    // A pick after the removal meets only what is left.
    EXPECT_FALSE(Spawns().PickEntity(true, V_Vector(50.0f, 10.0f, 100.0f), V_Vector(0.0f, 0.0f, -1.0f)));

    // Clear deletes everything and forgets the rest of the selection.
    Spawns().Clear();
    // The spawn point selected earlier was still in the selection, so Clear has to empty that list
    // as well as the tree. The checks ask the manager alone, since the fixture's pointers are no
    // longer valid.
    EXPECT_EQ(Spawns().GetSelectedEntities().GetSize(), 0u);
    EXPECT_EQ(Spawns().GetSpawns().GetSize(), 0u);
    EXPECT_EQ(Spawns().m_SelectedSpawnGUID, V_MAX_ULONG);
    EXPECT_EQ(Spawns().m_SelectedEntityGUID, V_MAX_ULONG);
}
