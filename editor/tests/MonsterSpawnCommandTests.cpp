// The monster spawn commands through the document's history: what create, delete and modify put back on undo and
// redo (GUIDs, names in the pool, order, settings, selection), and what they refuse.

#include "ExpectVector.h"
#include "HistorySteps.h"
#include "MarkupFixture.h"

#include "editor/markup/CreateMonsterSpawnCommand.h"
#include "editor/markup/CreateMonsterSpawnEntityCommand.h"
#include "editor/markup/CreateMonsterSpawnGroupCommand.h"
#include "editor/markup/DeleteMonsterSpawnCommand.h"
#include "editor/markup/DeleteMonsterSpawnEntityCommand.h"
#include "editor/markup/DeleteMonsterSpawnGroupCommand.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/markup/ModifyMonsterSpawnCommand.h"
#include "editor/markup/ModifyMonsterSpawnEntityCommand.h"
#include "editor/markup/ModifyMonsterSpawnGroupCommand.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_MemoryManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace MedTest;

namespace
{
// Runs monster spawn commands through the document's history and checks what each leaves behind on
// execute, undo and redo. The helpers build a spawn, its groups and their entities with real
// create commands and return GUIDs, since undo takes the objects out of the tree and a later step
// has to find them again by GUID. From there the tests compare the tree, the pool of used names,
// the selection and the list of history steps. A parent has to be created before its children,
// because a child's command is given the parent's GUID.
class MonsterSpawnCommands : public MarkupFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, as the next two lines write to the document.
        MarkupFixture::SetUp();
        Doc().m_pRasterView = &m_RasterView;
        // Leaves ample room for the longest test here, which records twelve steps, so the tests
        // that compare step counts are not upset by the limit.
        Doc().m_MaxHistorySize = 100;
    }

    void TearDown() override
    {
        // The view is a member of this fixture and is destroyed before the base class's members,
        // so the document drops its pointer to it while both still exist. The check covers a test
        // that ends without a document.
        if (m_Doc)
            Doc().m_pRasterView = nullptr;
        MarkupFixture::TearDown();
    }

    Editor_MonsterSpawnManager& Spawns() { return Doc().m_MonsterSpawnManager; }

    // Init already gives the command its GUID, so the GUID is copied before ExecuteCommand; the
    // command is not touched after that call. A refused command fails the test through
    // EXPECT_TRUE, but the GUID is still returned.
    uint32_t CreateSpawn()
    {
        auto* pCmd = V_NewObject<CreateMonsterSpawnCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc());
        const uint32_t guid = pCmd->m_SpawnGUID;
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
        return guid;
    }

    // The spawn must already be in the document. As in CreateSpawn, the GUID is read between Init
    // and ExecuteCommand.
    uint32_t CreateGroup(uint32_t spawnGUID)
    {
        auto* pCmd = V_NewObject<CreateMonsterSpawnGroupCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), spawnGUID);
        const uint32_t guid = pCmd->m_GroupGUID;
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
        return guid;
    }

    // Serves the three entity kinds: the parent is a group for spawn points and guard points, but
    // the spawn itself for triggers. The position stands before the layer here, the reverse of
    // Init's order, so that the layer can default to 0.
    template <typename Command> uint32_t CreateEntity(uint32_t parentGUID, const V_Vector& at, uint32_t layer = 0)
    {
        auto* pCmd = V_NewObject<Command>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), parentGUID, layer, at);
        const uint32_t guid = pCmd->m_EntityGUID;
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
        return guid;
    }

    bool NameInUse(const std::u16string& name)
    {
        // Find wants somewhere to write the index it found; the tests need just the yes or no.
        uint32_t index = 0;
        return Doc().m_UsedNames.Find(V_String(name.c_str()), index);
    }

    // Tries the GUID as a spawn, then as a group, then as each kind of entity. A GUID found
    // nowhere gives "(none)", so a missing object shows up as a readable mismatch instead of a
    // null dereference.
    std::u16string NameOfGUID(uint32_t guid)
    {
        if (const Editor_MonsterSpawn* pSpawn = Spawns().GetSpawn(guid))
            return NameOf(*pSpawn);
        if (const Editor_MonsterSpawnGroup* pGroup = Spawns().FindGroup(guid))
            return NameOf(*pGroup);
        // FindEntity looks within one type at a time, so all three entity types are tried.
        for (uint32_t type : {14u, 15u, 16u})
            if (const Editor_MonsterSpawnEntity* pEntity = Spawns().FindEntity(type, guid))
                return NameOf(*pEntity);
        return u"(none)";
    }

    // Every GUID of the spawn's tree in its lists' order: the spawn, its triggers, then each group with its spawn
    // points and guard points.
    std::vector<uint32_t> TreeGUIDs(uint32_t spawnGUID)
    {
        std::vector<uint32_t> guids;
        const Editor_MonsterSpawn* pSpawn = Spawns().GetSpawn(spawnGUID);
        // A missing spawn gives an empty list, which a comparison with the expected tree reports
        // as an ordinary failure.
        if (pSpawn == nullptr)
            return guids;
        guids.push_back(pSpawn->GetGUID());
        for (auto* node = pSpawn->GetTriggers().GetHeadNode(); node; node = node->next)
            guids.push_back(node->element->GetGUID());
        for (auto* node = pSpawn->GetGroups().GetHeadNode(); node; node = node->next)
        {
            guids.push_back(node->element->GetGUID());
            for (auto* point = node->element->GetSpawnPoints().GetHeadNode(); point; point = point->next)
                guids.push_back(point->element->GetGUID());
            for (auto* guard = node->element->GetGuardPoints().GetHeadNode(); guard; guard = guard->next)
                guids.push_back(guard->element->GetGUID());
        }
        return guids;
    }

    CRasterView m_RasterView;
};
} // namespace

TEST_F(MonsterSpawnCommands, CreateUndoRedoKeepsGUIDAndNameWithoutMovingTheCounter)
{
    const uint32_t spawn = CreateSpawn();
    const uint32_t group = CreateGroup(spawn);
    const uint32_t point = CreateEntity<CreateMonsterSpawnPointCommand>(group, V_Vector(4, 5, 6));
    // Read after the three creates, so that the redo below can be shown to take no further GUIDs.
    const uint32_t counter = Doc().m_NextGUID;
    EXPECT_EQ(NameOfGUID(spawn), u"Spawn 0");
    EXPECT_EQ(NameOfGUID(group), u"Spawn Group 0");
    EXPECT_EQ(NameOfGUID(point), u"Spawn Point 0");
    // A created entity is alone selected, and with it its group and spawn.
    EXPECT_TRUE(Spawns().FindSpawnPoint(point)->IsSelected());
    EXPECT_EQ(Spawns().m_SelectedGroupGUID, group);
    EXPECT_EQ(Spawns().m_SelectedSpawnGUID, spawn);
    EXPECT_EQ(HistorySteps(Doc()),
              (std::vector<std::u16string>{u"Create Spawn", u"Create Spawn Group", u"Create Spawn Point"}));

    // Undo runs backwards through the steps: the point goes first, then its group, then the spawn.
    for (int i = 0; i < 3; ++i)
        Doc().Undo();
    EXPECT_EQ(Spawns().GetSpawns().GetSize(), 0u);
    EXPECT_FALSE(NameInUse(u"Spawn 0"));
    EXPECT_FALSE(NameInUse(u"Spawn Point 0"));
    // V_MAX_ULONG is the value for no selection; the spawn that was selected is gone.
    EXPECT_EQ(Spawns().m_SelectedSpawnGUID, V_MAX_ULONG);
    for (int i = 0; i < 3; ++i)
        Doc().Redo();
    // Redo brings the objects back under their first GUIDs. Had it drawn new ones, the counter
    // would have moved on and the lookups by the old GUIDs below would find nothing.
    EXPECT_EQ(Doc().m_NextGUID, counter);
    EXPECT_EQ(NameOfGUID(spawn), u"Spawn 0");
    EXPECT_EQ(NameOfGUID(group), u"Spawn Group 0");
    EXPECT_EQ(NameOfGUID(point), u"Spawn Point 0");
    VorneTest::ExpectVector(Spawns().FindSpawnPoint(point)->GetPosition(), V_Vector(4, 5, 6));
    EXPECT_TRUE(NameInUse(u"Spawn Point 0"));

    // A second spawn takes the next free name.
    const uint32_t second = CreateSpawn();
    // The redone spawn holds "Spawn 0" again, so the number goes up to 1.
    EXPECT_EQ(NameOfGUID(second), u"Spawn 1");
}

TEST_F(MonsterSpawnCommands, UndoingADeletedSpawnRestoresItsWholeTreeWithItsSettingsUnselected)
{
    const uint32_t spawn = CreateSpawn();
    const uint32_t groups[2] = {CreateGroup(spawn), CreateGroup(spawn)};
    // Both groups get the same make-up, two spawn points and a guard point, with the second spawn
    // point on layer 1 to show that the layer survives as well.
    for (uint32_t group : groups)
    {
        CreateEntity<CreateMonsterSpawnPointCommand>(group, V_Vector(10, 10, 0));
        CreateEntity<CreateMonsterSpawnPointCommand>(group, V_Vector(12, 10, 0), 1);
        CreateEntity<CreateMonsterSpawnGuardPointCommand>(group, V_Vector(14, 10, 0));
    }
    CreateEntity<CreateMonsterSpawnTriggerCommand>(spawn, V_Vector(20, 10, 0));
    // The charges go through a command, with the name left as it was, and so add a step of their
    // own before the delete.
    auto* pCharges = V_NewObject<ModifyMonsterSpawnCommand>(V_THIS_FILE, __LINE__);
    pCharges->Init(&Doc(), spawn, V_String(u"Spawn 0"), 3);
    ASSERT_TRUE(Doc().ExecuteCommand(pCharges, false));
    // These settings are written straight into the objects, not through commands. No earlier
    // history step knows them, so after an undo they can come just from what the delete command
    // kept.
    Spawns().GetSpawn(spawn)->m_IsHidden = 1;
    Editor_MonsterSpawnGroup* pSecond = Spawns().FindGroup(groups[1]);
    pSecond->m_IsHidden = 1;
    pSecond->m_IsTethered = 1;
    pSecond->m_SpawnDelay = 2500;
    pSecond->m_Priority = 40;
    // The head node is the second group's first spawn point, which was made on layer 0.
    Editor_MonsterSpawnPoint* pPoint = pSecond->GetSpawnPoints().GetHeadNode()->element;
    pPoint->m_UnitType = 4;
    pPoint->m_Experience = 75.0f;
    pPoint->SetRotationAngles(0, 0, 45);
    const std::vector<uint32_t> tree = TreeGUIDs(spawn);
    // One spawn, one trigger and two groups of four items (the group, two spawn points, a guard
    // point) make 1 + 1 + 2 * 4 = 10. In this order index 2 is the first group, 3 its first spawn
    // point and 4 its second.
    ASSERT_EQ(tree.size(), 10u);
    // Names are collected before the delete, because afterwards NameOfGUID would give "(none)" for
    // all ten.
    std::vector<std::u16string> names;
    for (uint32_t guid : tree)
        names.push_back(NameOfGUID(guid));
    // Kept to look the point up later, when pPoint is no longer the object in the tree.
    const uint32_t pointGUID = pPoint->GetGUID();
    const size_t steps = HistorySteps(Doc()).size();

    // The point is selected on purpose: the delete has to empty the selection, and the undo must
    // not bring it back.
    Spawns().SelectItem(pPoint);
    auto* pDelete = V_NewObject<DeleteMonsterSpawnCommand>(V_THIS_FILE, __LINE__);
    pDelete->Init(&Doc(), Spawns().GetSpawn(spawn));
    ASSERT_TRUE(Doc().ExecuteCommand(pDelete, false));
    // Ten items go, yet the history grows by a single step, so one Undo is enough to restore them.
    EXPECT_EQ(HistorySteps(Doc()).size(), steps + 1);
    EXPECT_EQ(Spawns().GetSpawns().GetSize(), 0u);
    EXPECT_EQ(Spawns().GetSelectedEntities().GetSize(), 0u);
    for (const std::u16string& name : names)
        EXPECT_FALSE(NameInUse(name));

    // The second round undoes a delete that was itself redone, which shows that redo keeps all
    // that the next undo needs.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        Doc().Undo();
        // Comparing the whole vectors checks the order within each list as well as the GUIDs.
        EXPECT_EQ(TreeGUIDs(spawn), tree);
        for (size_t i = 0; i < tree.size(); ++i)
        {
            EXPECT_EQ(NameOfGUID(tree[i]), names[i]);
            EXPECT_TRUE(NameInUse(names[i]));
        }
        const Editor_MonsterSpawn* pSpawn = Spawns().GetSpawn(spawn);
        EXPECT_EQ(pSpawn->m_Charges, 3u);
        EXPECT_EQ(pSpawn->m_IsHidden, 1);
        EXPECT_FALSE(pSpawn->IsSelected());
        const Editor_MonsterSpawnGroup* pGroup = Spawns().FindGroup(groups[1]);
        EXPECT_EQ(pGroup->m_IsHidden, 1);
        EXPECT_EQ(pGroup->m_IsTethered, 1u);
        EXPECT_EQ(pGroup->m_SpawnDelay, 2500u);
        EXPECT_EQ(pGroup->m_Priority, 40u);
        // The first group was left at its defaults, so this catches settings restored into the
        // wrong group.
        EXPECT_EQ(Spawns().FindGroup(groups[0])->m_IsTethered, 0u);
        const Editor_MonsterSpawnPoint* pRestored = Spawns().FindSpawnPoint(pointGUID);
        EXPECT_EQ(pRestored->m_UnitType, 4);
        EXPECT_EQ(pRestored->m_Experience, 75.0f);
        EXPECT_EQ(pRestored->GetTerrainLayer(), 0u);
        EXPECT_FALSE(pRestored->IsSelected());
        float x = 0, y = 0, z = 0;
        pRestored->GetRotationAngles(x, y, z);
        EXPECT_EQ(z, 45.0f);
        // The first group's second spawn point, on the layer below.
        EXPECT_EQ(Spawns().FindSpawnPoint(tree[4])->GetTerrainLayer(), 1u);
        EXPECT_EQ(Spawns().m_SelectedSpawnGUID, V_MAX_ULONG);
        // Redo deletes it all again through child commands built afresh.
        Doc().Redo();
        EXPECT_EQ(Spawns().GetSpawns().GetSize(), 0u);
        EXPECT_EQ(Spawns().FindSpawnPoint(pointGUID), nullptr);
    }
}

TEST_F(MonsterSpawnCommands, ModifyCommandsSwapNamesKeepInfiniteChargesAndRestoreOnlyWhatChanged)
{
    const uint32_t spawn = CreateSpawn();
    const uint32_t group = CreateGroup(spawn);
    // ChangesAnything is asked before the command runs, while the spawn still has its old name and
    // charges.
    const auto modifySpawn = [&](const char16_t* name, uint32_t charges)
    {
        auto* pCmd = V_NewObject<ModifyMonsterSpawnCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(&Doc(), spawn, V_String(name), charges);
        EXPECT_TRUE(pCmd->ChangesAnything());
        EXPECT_TRUE(Doc().ExecuteCommand(pCmd, false));
    };
    // Zero charges are raised to 1, as the check of m_Charges below shows, while the new name
    // replaces the old one in the pool.
    modifySpawn(u"Wolf Den", 0);
    EXPECT_EQ(NameOfGUID(spawn), u"Wolf Den");
    EXPECT_EQ(Spawns().GetSpawn(spawn)->m_Charges, 1u);
    EXPECT_TRUE(NameInUse(u"Wolf Den"));
    EXPECT_FALSE(NameInUse(u"Spawn 0"));
    Doc().Undo();
    EXPECT_EQ(NameOfGUID(spawn), u"Spawn 0");
    EXPECT_TRUE(NameInUse(u"Spawn 0"));
    EXPECT_FALSE(NameInUse(u"Wolf Den"));
    // The spawn began with infinite charges, so undo has to return to that value and not to the 1
    // that was applied.
    EXPECT_EQ(Spawns().GetSpawn(spawn)->m_Charges, Editor_MonsterSpawn::kInfiniteCharges);
    Doc().Redo();
    EXPECT_TRUE(NameInUse(u"Wolf Den"));
    EXPECT_FALSE(NameInUse(u"Spawn 0"));

    // "Infinite" is -1, through undo and redo alike.
    modifySpawn(u"Wolf Den", Editor_MonsterSpawn::kInfiniteCharges);
    Doc().Undo();
    EXPECT_EQ(Spawns().GetSpawn(spawn)->m_Charges, 1u);
    Doc().Redo();
    EXPECT_EQ(Spawns().GetSpawn(spawn)->m_Charges, Editor_MonsterSpawn::kInfiniteCharges);

    // A group edit of the priority alone: undo brings the priority back and nothing else moves.
    Editor_MonsterSpawnGroup* pGroup = Spawns().FindGroup(group);
    // Set directly to something other than the default, so that an undo which reset the whole
    // group would be noticed.
    pGroup->m_SpawnDelay = 2500;
    MonsterSpawnGroupParameters parameters;
    // The record holds the delay in seconds while the group holds milliseconds. Applying it
    // unchanged must count as no change, so 2500 has to survive the trip there and back.
    pGroup->GetParameters(parameters);
    auto* pSame = V_NewObject<ModifyMonsterSpawnGroupCommand>(V_THIS_FILE, __LINE__);
    pSame->Init(&Doc(), parameters);
    EXPECT_FALSE(pSame->ChangesAnything());
    // This command was never executed, so the test still owns it and deletes it.
    V_DeleteObject(pSame);
    parameters.m_Priority = 30;
    auto* pPriority = V_NewObject<ModifyMonsterSpawnGroupCommand>(V_THIS_FILE, __LINE__);
    pPriority->Init(&Doc(), parameters);
    ASSERT_TRUE(Doc().ExecuteCommand(pPriority, false));
    EXPECT_EQ(pGroup->m_Priority, 30u);
    Doc().Undo();
    // 100 is the priority a new group starts with.
    EXPECT_EQ(pGroup->m_Priority, 100u);
    EXPECT_EQ(pGroup->m_SpawnDelay, 2500u);
    EXPECT_EQ(NameOf(*pGroup), u"Spawn Group 0");
    EXPECT_TRUE(NameInUse(u"Spawn Group 0"));
}

TEST_F(MonsterSpawnCommands, AModifyMadeAfterAMoveOutsideTheHistoryUndoesToTheStateItWasMadeFrom)
{
    const uint32_t spawn = CreateSpawn();
    const uint32_t trigger = CreateEntity<CreateMonsterSpawnTriggerCommand>(spawn, V_Vector(10, 10, 0));
    Editor_MonsterSpawnEntity* pTrigger = Spawns().FindTrigger(trigger);
    // The panel renames the trigger: its old place is where it stands, not an older snapshot.
    pTrigger->SetSavedPosition(V_Vector(99, 99, 0));
    // Selects the trigger through its tree item before the edit.
    Spawns().SelectTreeItem(trigger, SPAWN_TREE_ITEM_TRIGGER);
    MonsterSpawnEntityParameters parameters;
    pTrigger->GetParameters(parameters);
    parameters.m_Name = u"Ambush";
    parameters.m_Radius = 20.0f;
    auto* pCmd = V_NewObject<ModifyMonsterSpawnEntityCommand>(V_THIS_FILE, __LINE__);
    pCmd->Init(&Doc(), parameters);
    ASSERT_TRUE(Doc().ExecuteCommand(pCmd, false));
    EXPECT_EQ(pTrigger->GetRadius(), 20.0f);
    Doc().Undo();
    // A result of (99, 99, 0) here would mean that undo had used the saved position instead of the
    // place where the trigger stood when the command was made.
    VorneTest::ExpectVector(pTrigger->GetPosition(), V_Vector(10, 10, 0));
    EXPECT_EQ(pTrigger->GetRadius(), 10.0f);
    EXPECT_EQ(NameOf(*pTrigger), u"Spawn Trigger 0");
}

TEST_F(MonsterSpawnCommands, CommandsWithoutTheirObjectsChangeNothingAndAreNotRecorded)
{
    const size_t steps = HistorySteps(Doc()).size();
    // A point for a group that does not exist: nothing is made, the step is not kept.
    auto* pCreate = V_NewObject<CreateMonsterSpawnPointCommand>(V_THIS_FILE, __LINE__);
    pCreate->Init(&Doc(), 4242, 0, V_Vector());
    EXPECT_FALSE(Doc().ExecuteCommand(pCreate, false));
    EXPECT_EQ(HistorySteps(Doc()).size(), steps);

    // An entity deleted behind the command's back: the command reports it and touches nothing.
    const uint32_t spawn = CreateSpawn();
    const uint32_t trigger = CreateEntity<CreateMonsterSpawnTriggerCommand>(spawn, V_Vector());
    auto* pDelete = V_NewObject<DeleteMonsterSpawnTriggerCommand>(V_THIS_FILE, __LINE__);
    pDelete->Init(&Doc(), Spawns().FindTrigger(trigger));
    // RemoveTrigger hands the object to its caller, which deletes it. The delete command was
    // initialised while the trigger existed and now has nothing left to work on.
    V_DeleteObject(Spawns().GetSpawn(spawn)->RemoveTrigger(trigger));
    // The expected assertion is announced before the call that raises it.
    VorneTest::ExpectAssertion(u"pSpawnEntity");
    EXPECT_FALSE(Doc().ExecuteCommand(pDelete, false));
    EXPECT_EQ(Spawns().GetSpawns().GetSize(), 1u);

    // A rename of a spawn that is gone.
    auto* pModify = V_NewObject<ModifyMonsterSpawnCommand>(V_THIS_FILE, __LINE__);
    // Two assertions are announced, one for Init and one for ExecuteCommand, because each of them
    // misses the spawn.
    VorneTest::ExpectAssertion(u"pSpawn");
    pModify->Init(&Doc(), 777, V_String(u"Nowhere"), 1);
    VorneTest::ExpectAssertion(u"pSpawn");
    EXPECT_FALSE(Doc().ExecuteCommand(pModify, false));
    // The refused rename must not leave its new name reserved in the pool.
    EXPECT_FALSE(NameInUse(u"Nowhere"));
}
