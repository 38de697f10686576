// The monster spawns mode's panel on the running editor: creating spawns and groups, the tree and its selection,
// the edits of the selected spawn, group and spawn point becoming commands (and only when they change something),
// the direct edits marking the level modified, and deleting from the tree.

#include "EditorShellFixture.h"

#include "editor/markup/CreateMonsterSpawnEntityCommand.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/markup/Editor_MonsterSpawnPoint.h"
#include "editor/markup/MonsterSpawnView.h"
#include "editor/resources/SpawnPanelResources.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "win32/Win32Keyboard.h"

#include <cfloat>
#include <string>
#include <vector>

namespace
{
class SpawnPanelTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
        g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_MONSTER_SPAWNS);
        MfcTest::Pump();
        m_pPanel = dynamic_cast<CMonsterSpawnView*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
        ASSERT_NE(m_pPanel, nullptr);
    }

    Editor_MonsterSpawnManager& Spawns() { return m_pDoc->m_MonsterSpawnManager; }
    uint32_t HistorySize() { return m_pDoc->m_History.GetSize(); }
    void Press(UINT id) { ShellDialog::Press(m_pPanel, static_cast<int>(id)); }

    // Types into the edit (or editable combo) and leaves it.
    void Type(UINT id, const char16_t* text, UINT leave = EN_KILLFOCUS)
    {
        m_pPanel->SetDlgItemText(static_cast<int>(id), text);
        m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(id, leave),
                              reinterpret_cast<LPARAM>(m_pPanel->GetDlgItem(static_cast<int>(id))->m_hWnd));
    }
    std::u16string TextOf(UINT id)
    {
        CString text;
        m_pPanel->GetDlgItemText(static_cast<int>(id), text);
        return text.GetString();
    }
    bool IsShown(UINT id) { return (m_pPanel->GetDlgItem(static_cast<int>(id))->GetStyle() & WS_VISIBLE) != 0; }

    // A spawn with one group, a trigger, two spawn points and a guard point, made as the panel and the 3D view
    // make them.
    void MakeSpawn()
    {
        Press(IDC_SPAWN_CREATE);
        ASSERT_EQ(Spawns().GetSpawns().GetSize(), 1u);
        m_pSpawn = Spawns().GetSpawns().GetHeadNode()->element;
        Press(IDC_SPAWN_NEWGROUP);
        ASSERT_EQ(m_pSpawn->GetGroups().GetSize(), 1u);
        m_pGroup = m_pSpawn->GetGroups().GetHeadNode()->element;
        ASSERT_TRUE(Place<CreateMonsterSpawnTriggerCommand>(m_pSpawn->GetGUID(), 20.0f));
        ASSERT_TRUE(Place<CreateMonsterSpawnPointCommand>(m_pGroup->GetGUID(), 24.0f));
        ASSERT_TRUE(Place<CreateMonsterSpawnPointCommand>(m_pGroup->GetGUID(), 28.0f));
        ASSERT_TRUE(Place<CreateMonsterSpawnGuardPointCommand>(m_pGroup->GetGUID(), 32.0f));
        m_pPoint = m_pGroup->GetSpawnPoints().GetHeadNode()->element;
    }

    template <typename Command> bool Place(uint32_t ownerGUID, float x)
    {
        auto* pCommand = V_NewObject<Command>(V_THIS_FILE, __LINE__);
        pCommand->Init(m_pDoc, ownerGUID, V_TERRAIN_LAYER_TOP, V_Vector(x, 20.0f, 0.0f));
        return m_pDoc->ExecuteCommand(pCommand, false);
    }

    // The tree item whose record has the GUID (or, for -1, the kind).
    HTREEITEM ItemOf(uint32_t guid, uint32_t kind = 0)
    {
        CTreeCtrl& tree = m_pPanel->m_SpawnTree;
        std::vector<HTREEITEM> pending = {tree.GetRootItem()};
        while (!pending.empty())
        {
            const HTREEITEM hItem = pending.back();
            pending.pop_back();
            const auto* pNode = reinterpret_cast<const V_CopyList<SpawnTreeItem>::Node*>(tree.GetItemData(hItem));
            if (pNode != nullptr && pNode->element.m_GUID == guid && (guid != 0xFFFFFFFFu || pNode->element.m_Kind == kind))
                return hItem;
            for (HTREEITEM hChild = tree.GetChildItem(hItem); hChild != nullptr; hChild = tree.GetNextSiblingItem(hChild))
                pending.push_back(hChild);
        }
        return nullptr;
    }

    void Choose(const Editor_Placeable& item) { m_pPanel->m_SpawnTree.SelectItem(ItemOf(item.GetGUID())); }

    CMedDoc* m_pDoc = nullptr;
    CMonsterSpawnView* m_pPanel = nullptr;
    Editor_MonsterSpawn* m_pSpawn = nullptr;
    Editor_MonsterSpawnGroup* m_pGroup = nullptr;
    Editor_MonsterSpawnPoint* m_pPoint = nullptr;
};
} // namespace

TEST_F(SpawnPanelTest, NewGroupNeedsASelectedSpawn)
{
    const uint32_t steps = HistorySize();
    Press(IDC_SPAWN_NEWGROUP);
    EXPECT_EQ(HistorySize(), steps);
    Press(IDC_SPAWN_CREATE);
    ASSERT_EQ(Spawns().GetSpawns().GetSize(), 1u);
    EXPECT_EQ(Spawns().m_SelectedSpawnGUID, Spawns().GetSpawns().GetHeadNode()->element->GetGUID());
    Press(IDC_SPAWN_NEWGROUP);
    EXPECT_EQ(Spawns().GetSpawns().GetHeadNode()->element->GetGroups().GetSize(), 1u);
    EXPECT_EQ(HistorySize(), steps + 2);
}

// Charges: "Infinite" exactly is for ever, any other text its number, 0 (and so "infinite") storing 1.
TEST_F(SpawnPanelTest, ChargesTextsStoreTheirValues)
{
    MakeSpawn();
    Choose(*m_pSpawn);
    const struct
    {
        const char16_t* text;
        uint32_t charges;
    } cases[] = {{u"5", 5}, {u"Infinite", Editor_MonsterSpawn::kInfiniteCharges}, {u"infinite", 1}, {u"12", 12}};
    for (const auto& c : cases)
    {
        Type(IDC_SPAWN_CHARGES, c.text, CBN_KILLFOCUS);
        EXPECT_EQ(m_pSpawn->m_Charges, c.charges) << VorneTest::ToUtf8(c.text);
    }
    // Leaving the box as it stands makes no step.
    const uint32_t steps = HistorySize();
    Type(IDC_SPAWN_CHARGES, u"12", CBN_KILLFOCUS);
    EXPECT_EQ(HistorySize(), steps);
}

// Scale is held to 500 percent and priority to 100; the experience shows "Default" while unset, which leaving
// keeps, and 0 sets it to 0.0. Each change is one step; leaving an edit unchanged is none.
TEST_F(SpawnPanelTest, SpawnPointAndGroupValuesAreHeldToTheirRanges)
{
    MakeSpawn();
    Choose(*m_pPoint);
    EXPECT_EQ(TextOf(IDC_SPAWN_EXPERIENCE), u"Default");
    uint32_t steps = HistorySize();
    Type(IDC_SPAWN_EXPERIENCE, u"Default");
    EXPECT_EQ(m_pPoint->m_Experience, FLT_MAX);
    EXPECT_EQ(HistorySize(), steps);
    Type(IDC_SPAWN_EXPERIENCE, u"0");
    EXPECT_EQ(m_pPoint->m_Experience, 0.0f);
    EXPECT_EQ(TextOf(IDC_SPAWN_EXPERIENCE), u"0.0");
    EXPECT_EQ(HistorySize(), steps + 1);

    Type(IDC_SPAWN_SCALE, u"750");
    EXPECT_FLOAT_EQ(m_pPoint->m_Scale.x, 5.0f);
    EXPECT_EQ(TextOf(IDC_SPAWN_SCALE), u"500");

    Choose(*m_pGroup);
    steps = HistorySize();
    Type(IDC_SPAWN_PRIORITY, u"40");
    EXPECT_EQ(m_pGroup->m_Priority, 40u);
    Type(IDC_SPAWN_PRIORITY, u"150");
    EXPECT_EQ(m_pGroup->m_Priority, 100u);
    EXPECT_EQ(TextOf(IDC_SPAWN_PRIORITY), u"100");
    EXPECT_EQ(HistorySize(), steps + 2);
    Type(IDC_SPAWN_DELAY, u"2.5");
    EXPECT_EQ(m_pGroup->m_SpawnDelay, 2500u);
    EXPECT_EQ(TextOf(IDC_SPAWN_DELAY), u"2.5");
    steps = HistorySize();
    Type(IDC_SPAWN_PRIORITY, u"100");
    EXPECT_EQ(HistorySize(), steps);
}

// A name another item holds is refused with a box; the object's own name left as it stands is accepted silently;
// a free name renames through a command.
TEST_F(SpawnPanelTest, NameEditsRefuseNamesInUseOnly)
{
    MakeSpawn();
    Choose(*m_pGroup);
    V_String spawnName;
    m_pSpawn->GetName(spawnName);
    V_String groupName;
    m_pGroup->GetName(groupName);
    const uint32_t steps = HistorySize();

    Type(IDC_SPAWN_GROUPNAME, groupName.GetBuffer());
    EXPECT_EQ(HistorySize(), steps);
    EXPECT_TRUE(VorneTest::Boxes().empty());

    VorneTest::ExpectBox(u"ZYNEditor", std::u16string(spawnName.GetBuffer()) +
                                           u" is already being used, please enter another.",
                         IDOK);
    Type(IDC_SPAWN_GROUPNAME, spawnName.GetBuffer());
    EXPECT_TRUE(VorneTest::ScriptedMessageBoxes::Instance().Unmet().empty());
    EXPECT_EQ(TextOf(IDC_SPAWN_GROUPNAME), groupName.GetBuffer());
    EXPECT_EQ(HistorySize(), steps);

    Type(IDC_SPAWN_GROUPNAME, u"Wolves");
    V_String renamed;
    m_pGroup->GetName(renamed);
    EXPECT_EQ(std::u16string(renamed.GetBuffer()), u"Wolves");
    EXPECT_EQ(HistorySize(), steps + 1);
}

// The Triggers folder selects nothing: the names are empty and the Entity box shows only its name edit. A trigger
// shows the radius set, a spawn point its own set.
TEST_F(SpawnPanelTest, FolderClearsTheSelectionAndHidesTheEntityControls)
{
    MakeSpawn();
    const Editor_MonsterSpawnTrigger* pTrigger = m_pSpawn->GetTriggers().GetHeadNode()->element;
    Choose(*pTrigger);
    EXPECT_TRUE(IsShown(IDC_SPAWN_RADIUS));
    EXPECT_FALSE(IsShown(IDC_SPAWN_UNITTYPE));
    Choose(*m_pPoint);
    EXPECT_FALSE(IsShown(IDC_SPAWN_RADIUS));
    EXPECT_TRUE(IsShown(IDC_SPAWN_UNITTYPE));

    m_pPanel->m_SpawnTree.SelectItem(ItemOf(0xFFFFFFFFu, 3));
    EXPECT_EQ(Spawns().m_SelectedSpawnGUID, 0xFFFFFFFFu);
    EXPECT_EQ(Spawns().m_SelectedGroupGUID, 0xFFFFFFFFu);
    EXPECT_EQ(Spawns().m_SelectedEntityGUID, 0xFFFFFFFFu);
    EXPECT_EQ(TextOf(IDC_SPAWN_NAME), u"");
    EXPECT_EQ(TextOf(IDC_SPAWN_ENTITYNAME), u"");
    for (UINT id : {IDC_SPAWN_RADIUS, IDC_SPAWN_RADIUSTEXT, IDC_SPAWN_UNITTYPE, IDC_SPAWN_SCALE, IDC_SPAWN_OVERRIDE})
        EXPECT_FALSE(IsShown(id)) << id;
    EXPECT_TRUE(IsShown(IDC_SPAWN_ENTITYNAME));
}

// Delete deletes the current entity alone; with only a group selected, the group with its points.
TEST_F(SpawnPanelTest, DeleteKeyDeletesTheCurrentEntityOrGroup)
{
    MakeSpawn();
    Choose(*m_pPoint);
    m_pPanel->m_SpawnTree.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(m_pGroup->GetSpawnPoints().GetSize(), 1u);
    EXPECT_EQ(m_pGroup->GetGuardPoints().GetSize(), 1u);
    EXPECT_EQ(m_pSpawn->GetGroups().GetSize(), 1u);

    Choose(*m_pGroup);
    m_pPanel->m_SpawnTree.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_TRUE(m_pSpawn->GetGroups().IsEmpty());
    EXPECT_EQ(m_pSpawn->GetTriggers().GetSize(), 1u);
    EXPECT_EQ(Spawns().GetSpawns().GetSize(), 1u);
}

// Ctrl+Z in the tree undoes the last step while Ctrl is held; a Ctrl let go before the Z undoes nothing.
TEST_F(SpawnPanelTest, CtrlZInTheTreeUndoesOnlyWhileCtrlIsHeld)
{
    MakeSpawn();
    const uint32_t steps = HistorySize();
    CMedDoc::HistoryNode* pCurrent = m_pDoc->GetCurrentHistoryNode();
    Win32ResetKeyStates();
    Win32SetKeyState(VK_CONTROL, true);
    Win32SetKeyState(VK_CONTROL, false);
    m_pPanel->m_SpawnTree.SendMessage(WM_KEYDOWN, 'Z', 0);
    EXPECT_EQ(m_pDoc->GetCurrentHistoryNode(), pCurrent);
    Win32SetKeyState(VK_CONTROL, true);
    m_pPanel->m_SpawnTree.SendMessage(WM_KEYDOWN, 'Z', 0);
    Win32ResetKeyStates();
    EXPECT_NE(m_pDoc->GetCurrentHistoryNode(), pCurrent);
    EXPECT_EQ(HistorySize(), steps);
}

// The radius slider, the visibility boxes and Tether change the objects at once: no step, but the level is
// modified.
TEST_F(SpawnPanelTest, DirectEditsMarkTheLevelModifiedWithoutAStep)
{
    MakeSpawn();
    Editor_MonsterSpawnTrigger* pTrigger = m_pSpawn->GetTriggers().GetHeadNode()->element;
    Choose(*pTrigger);
    const uint32_t steps = HistorySize();
    m_pDoc->SetModifiedFlag(FALSE);
    m_pPanel->m_RadiusSlider.SetPos(37);
    m_pPanel->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 37),
                          reinterpret_cast<LPARAM>(m_pPanel->m_RadiusSlider.m_hWnd));
    EXPECT_FLOAT_EQ(pTrigger->GetRadius(), 37.0f);
    EXPECT_EQ(TextOf(IDC_SPAWN_RADIUSTEXT), u"37.0");
    EXPECT_EQ(HistorySize(), steps);
    EXPECT_TRUE(m_pDoc->IsModified());

    Choose(*m_pGroup);
    const struct
    {
        UINT box;
        const uint8_t* pHidden;
    } boxes[] = {{IDC_SPAWN_SHOWN, &m_pSpawn->m_IsHidden}, {IDC_SPAWN_GROUPSHOWN, &m_pGroup->m_IsHidden}};
    for (const auto& box : boxes)
    {
        m_pDoc->SetModifiedFlag(FALSE);
        m_pPanel->CheckDlgButton(box.box, BST_UNCHECKED);
        Press(box.box);
        EXPECT_EQ(*box.pHidden, 1u) << box.box;
        EXPECT_TRUE(m_pDoc->IsModified()) << box.box;
    }
    m_pDoc->SetModifiedFlag(FALSE);
    m_pPanel->CheckDlgButton(IDC_SPAWN_TETHER, BST_CHECKED);
    Press(IDC_SPAWN_TETHER);
    EXPECT_EQ(m_pGroup->m_IsTethered, 1u);
    EXPECT_TRUE(m_pDoc->IsModified());
    EXPECT_EQ(HistorySize(), steps);
}
