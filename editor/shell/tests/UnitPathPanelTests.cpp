// The Unit Movement Paths mode's panel on the running editor: the tree built from the paths, the selection a click
// makes, and the menu commands that change flags or properties without a history step.

#include "EditorShellFixture.h"

#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/paths/UnitMovementPathCommands.h"
#include "editor/paths/UnitMovementPathNodePropsDlg.h"
#include "editor/paths/UnitMovementPathView.h"
#include "editor/resources/PathResources.h"
#include "editor/resources/UnitPathPanelResources.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_MemoryManager.h"

#include "mfc/dialogs/AfxDialogAnswers.h"

#include <string>
#include <vector>

using MfcTest::Pump;

namespace
{
class UnitPathPanelTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
        g_pMainFrame->SendMessage(WM_COMMAND, ID_EDIT_UNIT_MOVEMENT_PATHS);
        Pump();
        m_pPanel = dynamic_cast<CUnitMovementPathView*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
        ASSERT_NE(m_pPanel, nullptr);
    }

    Editor_UnitMovementPathManager& Paths() { return m_pDoc->m_UnitMovementPathManager; }
    CTreeCtrl& Tree() { return m_pPanel->m_PathTreeControl; }

    // Every item's text, depth first, children indented by two blanks.
    std::vector<std::u16string> Items(HTREEITEM hFrom = nullptr, const std::u16string& indent = u"")
    {
        std::vector<std::u16string> items;
        for (HTREEITEM h = hFrom ? Tree().GetChildItem(hFrom) : Tree().GetRootItem(); h;
             h = Tree().GetNextSiblingItem(h))
        {
            items.push_back(indent + Tree().GetItemText(h).GetString());
            for (const std::u16string& child : Items(h, indent + u"  "))
                items.push_back(child);
        }
        return items;
    }

    // The first item of that text, depth first.
    HTREEITEM Item(const std::u16string& text, HTREEITEM hFrom = nullptr)
    {
        for (HTREEITEM h = hFrom ? Tree().GetChildItem(hFrom) : Tree().GetRootItem(); h;
             h = Tree().GetNextSiblingItem(h))
        {
            if (std::u16string(Tree().GetItemText(h).GetString()) == text)
                return h;
            if (HTREEITEM hFound = Item(text, h))
                return hFound;
        }
        return nullptr;
    }

    // The item selected and clicked, as the tree reports a click.
    void Click(const std::u16string& text)
    {
        const HTREEITEM hItem = Item(text);
        ASSERT_NE(hItem, nullptr) << VorneTest::ToUtf8(text);
        Tree().SelectItem(hItem);
        NMHDR click = {Tree().GetSafeHwnd(), IDC_UNITPATH_TREE, static_cast<UINT>(NM_CLICK)};
        m_pPanel->SendMessage(WM_NOTIFY, IDC_UNITPATH_TREE, reinterpret_cast<LPARAM>(&click));
    }

    void Command(UINT id) { m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0); }

    Editor_UnitMovementPath* NewPath()
    {
        m_pPanel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_UNITPATH_NEW, BN_CLICKED), 0);
        return Paths().GetPathList().GetTailNode() ? Paths().GetPathList().GetTailNode()->element : nullptr;
    }

    void NewNode(const Editor_UnitMovementPath& path, float x, float y)
    {
        auto* pCmd = V_NewObject<PlaceUnitMovementPathNodeCommand>(V_THIS_FILE, __LINE__);
        pCmd->Init(m_pDoc, V_Vector(x, y, 0.0f), path.m_ScriptName);
        EXPECT_TRUE(m_pDoc->ExecuteCommand(pCmd, false));
    }

    bool NameIsUsed(const V_String& name)
    {
        uint32_t index = 0;
        return m_pDoc->m_UsedNames.Find(name, index);
    }

    CMedDoc* m_pDoc = nullptr;
    CUnitMovementPathView* m_pPanel = nullptr;
};
} // namespace

// An empty level shows the root alone; New adds a path as one step, nodes come under their path in order, and an
// item without a name reads "No Script Name".
TEST_F(UnitPathPanelTest, TheTreeShowsThePathsWithTheirNodesUnderOneRoot)
{
    EXPECT_EQ(Items(), std::vector<std::u16string>{u"Unit Movement Paths"});
    const uint32_t steps = m_pDoc->m_History.GetSize();
    Editor_UnitMovementPath* pPath = NewPath();
    ASSERT_NE(pPath, nullptr);
    EXPECT_EQ(m_pDoc->m_History.GetSize(), steps + 1);
    NewNode(*pPath, 10.0f, 10.0f);
    NewNode(*pPath, 20.0f, 10.0f);
    EXPECT_EQ(Items(), (std::vector<std::u16string>{u"Unit Movement Paths", u"  Unit Movement Path 0", u"    UMNode 0",
                                                    u"    UMNode 1"}));

    // A path of no name (as a damaged file may give one) is listed all the same.
    m_pDoc->m_UsedNames.Remove(pPath->m_ScriptName);
    pPath->m_ScriptName.Clear();
    m_pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_EDIT,
                           reinterpret_cast<CObject*>(UnitMovementPathKind::kPathAddedCode));
    EXPECT_EQ(Items(), (std::vector<std::u16string>{u"Unit Movement Paths", u"  No Script Name", u"    UMNode 0",
                                                    u"    UMNode 1"}));
}

// A click on a path selects it (the 3D view adds nodes to it); a click on a node selects the node and no path.
TEST_F(UnitPathPanelTest, ClickingANodeLeavesNoPathSelected)
{
    Editor_UnitMovementPath* pFirst = NewPath();
    Editor_UnitMovementPath* pSecond = NewPath();
    ASSERT_TRUE(pFirst != nullptr && pSecond != nullptr);
    NewNode(*pSecond, 10.0f, 10.0f);
    Click(u"Unit Movement Path 0");
    EXPECT_TRUE(pFirst->m_IsSelected);
    EXPECT_EQ(Paths().GetSelectedPath(), pFirst);

    Click(u"UMNode 0");
    EXPECT_EQ(Paths().GetSelectedPath(), nullptr);
    EXPECT_TRUE(pSecond->m_NodeList.GetHeadNode()->element->m_IsSelected);
    EXPECT_EQ(m_pDoc->m_pRasterView->m_UnitMovementPathNodeDlg.m_pPathNode, pSecond->m_NodeList.GetHeadNode()->element);

    Click(u"Unit Movement Path 1");
    EXPECT_EQ(Paths().GetSelectedPath(), pSecond);
    EXPECT_FALSE(pSecond->m_NodeList.GetHeadNode()->element->m_IsSelected);
}

// OK in the path dialog without a new name records nothing and keeps the name in use; the visibility toggles are
// no steps either.
TEST_F(UnitPathPanelTest, PropertiesWithoutANewNameAndVisibilityMakeNoStep)
{
    Editor_UnitMovementPath* pPath = NewPath();
    ASSERT_NE(pPath, nullptr);
    Click(u"Unit Movement Path 0");
    const uint32_t steps = m_pDoc->m_History.GetSize();

    bool shown = false;
    AfxRunWhenModal(
        [&](CWnd* dialog)
        {
            shown = true;
            dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
    Command(ID_CAMERAPATH_PROPERTIES);
    EXPECT_TRUE(shown);
    EXPECT_EQ(m_pDoc->m_History.GetSize(), steps);
    EXPECT_TRUE(NameIsUsed(pPath->m_ScriptName));

    Command(ID_CAMERAPATH_TOGGLEVISIBILITY);
    EXPECT_TRUE(pPath->m_IsHidden);
    Command(ID_CAMERAPATH_TOGGLEVISIBILITY);
    EXPECT_FALSE(pPath->m_IsHidden);
    EXPECT_EQ(m_pDoc->m_History.GetSize(), steps);

    // Delete is a step, and the tree follows it.
    Command(ID_CAMERAPATH_DELETEPATH);
    EXPECT_EQ(m_pDoc->m_History.GetSize(), steps + 1);
    EXPECT_EQ(Items(), std::vector<std::u16string>{u"Unit Movement Paths"});
}
