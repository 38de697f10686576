// The path tree of the path panels, in a frame of its own beside the running editor: the context menu by the kind
// of the clicked row and the commands it hands the frame, the double click, the drop table of both tree modes with
// what a camera drop changes, and the auto-scroll while dragging near an edge.

#include "EditorShellFixture.h"
#include "ScriptedMessageBoxes.h"
#include "editor/paths/Editor_CameraPathManager.h"

#include "editor/paths/CameraPathCommands.h"
#include "editor/resources/PathResources.h"
#include "editor/shell/CamPathTreeCtrl.h"
#include "editor/shell/RasterView.h"

#include <map>
#include <string>
#include <vector>

using MfcTest::Pump;

namespace
{
constexpr UINT IDC_PATHTREE = 3210;

// The frame of the tree and the panel it reports to: it records every command the tree sends, with the drop names
// as they were when the command came.
class PathTreeFrame : public CFrameWnd, public CCamPathTreeOwner
{
public:
    // One received command. The names are copied, because the frame's own fields are overwritten
    // by later drags.
    struct Sent
    {
        UINT m_ID;
        HWND m_Control;
        std::u16string m_DragNode, m_DropNode, m_DropPath;
    };

    CMedDoc* GetPathTreeDocument() override { return m_pDoc; }

    // Returns TRUE without calling the base class, so no command is carried out. The tests see
    // just what the tree sent, and the document stays as it was.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_Sent.push_back({LOWORD(wParam), reinterpret_cast<HWND>(lParam), m_DragNodeName.GetBuffer(),
                          m_DropNodeName.GetBuffer(), m_DropPathName.GetBuffer()});
        return TRUE;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Counts the WM_NULL messages a window is customarily sent after a popup menu, then lets
        // the base class handle them as usual.
        if (message == WM_NULL)
            ++m_Nulls;
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }

    CMedDoc* m_pDoc = nullptr;
    std::vector<Sent> m_Sent;
    int m_Nulls = 0;
};

// Builds the frame and the tree anew for every test. BuildCameraTree fills the tree with real
// scenes, paths and nodes of the document; the helpers below it play the mouse by sending messages
// straight to the windows.
class CamPathTreeTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
        m_Frame = new PathTreeFrame;
        m_Frame->m_pDoc = m_pDoc;
        ASSERT_TRUE(m_Frame->Create(nullptr, u"Paths", WS_OVERLAPPEDWINDOW, CRect(60, 60, 360, 460)));
        m_Tree = new CCamPathTreeCtrl;
        // With TVS_DISABLEDRAGDROP the control reports no drags of its own, so a drag starts only
        // when BeginDrag sends the notification.
        ASSERT_TRUE(m_Tree->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT |
                                       TVS_SHOWSELALWAYS | TVS_DISABLEDRAGDROP,
                                   CRect(5, 5, 280, 380), m_Frame, IDC_PATHTREE));
        m_Frame->ShowWindow(SW_SHOW);
        Pump(10);
    }

    void TearDown() override
    {
        AfxSetPopupMenuAnswer(nullptr);
        // The tree goes first, while its parent window still exists. The frame is not deleted
        // here, because a CFrameWnd deletes itself once its window is destroyed.
        delete m_Tree;
        m_Tree = nullptr;
        // TearDown also runs after a SetUp that failed early, when there may be no frame yet.
        if (m_Frame != nullptr)
            m_Frame->DestroyWindow();
        Pump();
        EditorNewLevelTest::TearDown();
    }

    // Root "Camera Paths", scene "Intro" holding path A with nodes a1 and a2, path B at the root with node b1.
    void BuildCameraTree()
    {
        Editor_CameraPathManager& paths = m_pDoc->m_CameraPathManager;
        ASSERT_TRUE(paths.AddScene({V_MAX_ULONG, V_String(u"Intro")}));
        // The scene was added with V_MAX_ULONG for its ID, so the ID the rows need is read from
        // the stored scene, found by its name.
        const Editor_CameraScene* pScene = paths.FindScene(V_String(u"Intro"));
        ASSERT_NE(pScene, nullptr);
        m_SceneID = static_cast<int32_t>(pScene->m_SceneID);
        Editor_CameraPath* pA = NewPath();
        Editor_CameraPath* pB = NewPath();
        ASSERT_TRUE(pA != nullptr && pB != nullptr);
        // Puts A into the scene to match its row under Intro. B is left out of it, which the later
        // drop onto Intro relies on.
        pA->m_SceneID = m_SceneID;
        Editor_CameraPathNode* pA1 = NewNode(*pA);
        Editor_CameraPathNode* pA2 = NewNode(*pA);
        Editor_CameraPathNode* pB1 = NewNode(*pB);
        ASSERT_TRUE(pA1 != nullptr && pA2 != nullptr && pB1 != nullptr);

        // Parents come before their children, because Add looks up the parent's item by its text.
        Add(u"root", nullptr, {-1, PATHTREE_ROOT});
        Add(u"Intro", u"root", {m_SceneID, PATHTREE_SCENE});
        Add(u"A", u"Intro", {pA->m_ID, PATHTREE_PATH});
        Add(u"a1", u"A", {pA1->m_ID, PATHTREE_NODE});
        Add(u"a2", u"A", {pA2->m_ID, PATHTREE_NODE});
        Add(u"B", u"root", {pB->m_ID, PATHTREE_PATH});
        Add(u"b1", u"B", {pB1->m_ID, PATHTREE_NODE});
        // Items under a collapsed parent have no rectangle, and the mouse helpers need one for
        // every row they aim at.
        for (const char16_t* parent : {u"root", u"Intro", u"A", u"B"})
            m_Tree->Expand(m_Items[parent], TVE_EXPAND);
        // The rows carry short labels, while the drop reports use the script names the objects got
        // on creation; this map leads from one to the other.
        m_Names = {{u"A", pA->m_ScriptName.GetBuffer()},
                   {u"B", pB->m_ScriptName.GetBuffer()},
                   {u"a1", pA1->m_ScriptName.GetBuffer()},
                   {u"a2", pA2->m_ScriptName.GetBuffer()},
                   {u"b1", pB1->m_ScriptName.GetBuffer()}};
        Pump();
    }

    // Creates the path through the same command class as the editor. A command that fails is
    // deleted here, one that succeeds is handed to the document. The new path is then found
    // through the manager's current path ID, so the command has to leave the new path current.
    Editor_CameraPath* NewPath()
    {
        auto* pCmd = new PlaceCameraPathCmd;
        pCmd->Init(m_pDoc);
        if (!pCmd->Execute())
        {
            delete pCmd;
            return nullptr;
        }
        m_pDoc->AddCommand(pCmd, false);
        return m_pDoc->m_CameraPathManager.FindPathByID(m_pDoc->m_CameraPathManager.m_CurrentPathID);
    }

    // Appends a node by naming the present tail as its predecessor, or an empty name for the first
    // one. The nodes stand 10 apart along x: 0, 10, 20. The result is null if the command fails or
    // the list has not grown.
    Editor_CameraPathNode* NewNode(Editor_CameraPath& path)
    {
        const uint32_t before = path.m_NodeList.GetSize();
        auto* pCmd = new PlaceCameraPathNodeCmd;
        const V_String last =
            before == 0 ? V_String() : path.m_NodeList.GetElement(path.m_NodeList.GetTailNode())->m_ScriptName;
        pCmd->Init(m_pDoc, {V_Vector(10.0f * before, 5, 3), V_Vector(10.0f * before, 15, 0)}, path.m_ScriptName, last);
        if (!pCmd->Execute())
        {
            delete pCmd;
            return nullptr;
        }
        m_pDoc->AddCommand(pCmd, false);
        return path.m_NodeList.GetSize() > before ? path.m_NodeList.GetElement(path.m_NodeList.GetTailNode()) : nullptr;
    }

    // Each row points to its own PathTreeItemData on the heap. The tree just holds the address, so
    // the fixture keeps every block in m_Data and frees them in its destructor, after TearDown has
    // deleted the tree.
    void Add(const char16_t* text, const char16_t* parent, PathTreeItemData data)
    {
        m_Data.push_back(new PathTreeItemData(data));
        const HTREEITEM hItem = m_Tree->InsertItem(text, parent ? m_Items[parent] : TVI_ROOT);
        m_Tree->SetItemData(hItem, reinterpret_cast<DWORD_PTR>(m_Data.back()));
        m_Items[text] = hItem;
    }

    CPoint Middle(HTREEITEM hItem)
    {
        CRect rect;
        // TRUE asks for the rectangle of the text alone, so the centre is certain to lie on the
        // label and not in the empty part of the row.
        m_Tree->GetItemRect(hItem, &rect, TRUE);
        return rect.CenterPoint();
    }

    // A right click whose release is already waiting, so the tree's own drag detection ends at once.
    void RightClick(CPoint at)
    {
        m_Tree->PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        m_Tree->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
        Pump();
    }

    // Sends the begin-drag notification to the frame, as a tree control does to its parent. The
    // item must be visible, since the starting point is taken from its rectangle.
    void BeginDrag(HTREEITEM hItem)
    {
        NMTREEVIEW notice = {};
        notice.hdr.hwndFrom = m_Tree->m_hWnd;
        notice.hdr.idFrom = IDC_PATHTREE;
        notice.hdr.code = TVN_BEGINDRAG;
        notice.itemNew.hItem = hItem;
        notice.ptDrag = Middle(hItem);
        m_Frame->SendMessage(WM_NOTIFY, IDC_PATHTREE, reinterpret_cast<LPARAM>(&notice));
    }

    void MoveTo(CPoint at) { m_Tree->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x, at.y)); }
    void Release(CPoint at) { m_Tree->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y)); }

    ~CamPathTreeTest() override
    {
        // By now the tree is gone, so no row refers to these blocks any more.
        for (PathTreeItemData* pData : m_Data)
            delete pData;
    }

    CMedDoc* m_pDoc = nullptr;
    PathTreeFrame* m_Frame = nullptr;
    CCamPathTreeCtrl* m_Tree = nullptr;
    // Items and script names are both keyed by the row's label, which therefore has to be unique
    // within a test.
    std::map<std::u16string, HTREEITEM> m_Items;
    std::map<std::u16string, std::u16string> m_Names;
    std::vector<PathTreeItemData*> m_Data;
    int32_t m_SceneID = -1;
};

// What the popup showed: its items' commands with their grayed state, and the answer chosen.
struct ShownMenu
{
    // The items are those of the latest menu, while the count goes on over all menus until the
    // record is reset.
    std::vector<std::pair<UINT, bool>> m_Items;
    int m_Count = 0;
};
ShownMenu g_ShownMenu;
UINT g_MenuAnswer = 0;

// Takes the place of the user at a popup menu: it records the entries and returns g_MenuAnswer as
// the choice, where 0 chooses nothing.
UINT RecordMenu(CMenu* pMenu)
{
    ++g_ShownMenu.m_Count;
    g_ShownMenu.m_Items.clear();
    for (int i = 0; i < pMenu->GetMenuItemCount(); ++i)
    {
        const UINT id = pMenu->GetMenuItemID(i);
        // Separators have the ID 0 and are left out, so the expected lists name commands only.
        if (id != 0)
            g_ShownMenu.m_Items.emplace_back(id, (pMenu->GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0);
    }
    return g_MenuAnswer;
}

std::vector<UINT> Commands(const ShownMenu& menu)
{
    std::vector<UINT> ids;
    for (const auto& item : menu.m_Items)
        ids.push_back(item.first);
    return ids;
}

std::vector<UINT> Grayed(const ShownMenu& menu)
{
    std::vector<UINT> ids;
    for (const auto& item : menu.m_Items)
        if (item.second)
            ids.push_back(item.first);
    return ids;
}
} // namespace

TEST_F(CamPathTreeTest, AContextMenuFollowsTheKindOfTheRowAndItsCommandGoesToTheFrame)
{
    BuildCameraTree();
    AfxSetPopupMenuAnswer(RecordMenu);
    // The expected commands are in menu order, as the vectors are compared element by element. The
    // last field says whether the chosen command brings a second WM_NULL.
    struct Case
    {
        const char16_t* row;
        std::vector<UINT> menu;
        UINT answer;
        bool followedByNull;
    };
    const Case cases[] = {
        {u"root",
         {ID_CAMERAROOT_NEWPATH, ID_CAMERAROOT_NEWSCENE, ID_CAMERAROOT_HIDEALL, ID_CAMERAROOT_SHOWALL},
         ID_CAMERAROOT_NEWSCENE,
         true},
        {u"Intro", {ID_CAMERASCENE_NEWPATH, ID_CAMERASCENE_PREVIEWSCENE}, ID_CAMERASCENE_PREVIEWSCENE, true},
        {u"B",
         {ID_CAMERAPATH_INSERTNODEATEND, ID_CAMERAPATH_INSERTNODEATFRONT, ID_CAMERAPATH_PREVIEWPATH,
          ID_CAMERAPATH_DELETEPATH, ID_CAMERAPATH_TOGGLEVISIBILITY, ID_CAMERAPATH_HIDEALLOTHERS,
          ID_CAMERAPATH_PROPERTIES},
         ID_CAMERAPATH_DELETEPATH,
         false},
        {u"a2",
         {ID_CAMERAPATHNODE_INSERTNODEAFTER, ID_CAMERAPATHNODE_MOVEUP, ID_CAMERAPATHNODE_MOVEDOWN,
          ID_CAMERAPATHNODE_MOVENODETOCAMERA, ID_CAMERAPATHNODE_RENAMENODE, ID_CAMERAPATHNODE_DELETENODE,
          ID_CAMERAPATHNODE_PROPERTIES},
         ID_CAMERAPATHNODE_RENAMENODE,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(c.row));
        // Record, answer and frame are reset for every row; otherwise the counts of one case would
        // run into the next.
        g_ShownMenu = {};
        g_MenuAnswer = c.answer;
        m_Frame->m_Sent.clear();
        m_Frame->m_Nulls = 0;
        // Far right on the row, away from the text: the whole row counts.
        CRect row;
        m_Tree->GetItemRect(m_Items[c.row], &row, FALSE);
        RightClick(CPoint(row.right - 2, row.CenterPoint().y));
        // The right click has to select the row too, not just open its menu.
        EXPECT_EQ(m_Tree->GetSelectedItem(), m_Items[c.row]);
        EXPECT_EQ(g_ShownMenu.m_Count, 1);
        EXPECT_EQ(Commands(g_ShownMenu), c.menu);
        EXPECT_TRUE(Grayed(g_ShownMenu).empty());
        // An assertion and not an expectation, because the next lines read the first element.
        ASSERT_EQ(m_Frame->m_Sent.size(), 1u);
        EXPECT_EQ(m_Frame->m_Sent[0].m_ID, c.answer);
        EXPECT_EQ(m_Frame->m_Sent[0].m_Control, m_Tree->m_hWnd);
        // One WM_NULL after every menu, and one more after the commands that ask for it.
        EXPECT_EQ(m_Frame->m_Nulls, c.followedByNull ? 2 : 1);
    }

    // Below the last row: no menu, nothing sent.
    g_ShownMenu = {};
    m_Frame->m_Sent.clear();
    CRect client;
    m_Tree->GetClientRect(&client);
    // The seven rows end well above the bottom of the 375-pixel tree, so 3 pixels from its lower
    // edge there is no item.
    RightClick(CPoint(20, client.bottom - 3));
    EXPECT_EQ(g_ShownMenu.m_Count, 0);
    EXPECT_TRUE(m_Frame->m_Sent.empty());
}

TEST_F(CamPathTreeTest, TheUnitPathTreeShowsNoRootMenuAndGraysWhatItCannotDo)
{
    BuildCameraTree();
    // Switching the mode is enough: the rows and their data stay those of the camera tree, so
    // differences in the menus come from the mode alone.
    m_Tree->m_TreeMode = CCamPathTreeCtrl::TREEMODE_UNIT;
    AfxSetPopupMenuAnswer(RecordMenu);
    // No command is chosen here; this test looks at the menus alone.
    g_MenuAnswer = 0;
    struct Case
    {
        const char16_t* row;
        int shown;
        std::vector<UINT> grayed;
    };
    // In the unit tree the item's place decides: "Intro" stands where a path would.
    const Case cases[] = {
        {u"root", 0, {}},
        {u"Intro", 1, {ID_CAMERAPATH_INSERTNODEATEND, ID_CAMERAPATH_INSERTNODEATFRONT, ID_CAMERAPATH_PREVIEWPATH}},
        {u"A",
         1,
         {ID_CAMERAPATHNODE_INSERTNODEAFTER, ID_CAMERAPATHNODE_MOVEUP, ID_CAMERAPATHNODE_MOVEDOWN,
          ID_CAMERAPATHNODE_MOVENODETOCAMERA}},
    };
    // A is a path by its data, yet it stands two levels below the root, where a unit tree has its
    // nodes, so the grayed entries expected for it are node commands.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(c.row));
        g_ShownMenu = {};
        RightClick(Middle(m_Items[c.row]));
        EXPECT_EQ(g_ShownMenu.m_Count, c.shown);
        EXPECT_EQ(Grayed(g_ShownMenu), c.grayed);
    }
}

TEST_F(CamPathTreeTest, ADoubleClickGoesToTheHookOrTheDefaultAndEmptySpaceDoesNothing)
{
    BuildCameraTree();
    // Collapsed first, so that the expansion by the double click can be seen. The positions are
    // measured afterwards, because the rows below A move up.
    m_Tree->Expand(m_Items[u"A"], TVE_COLLAPSE);
    Pump();
    const CPoint onA = Middle(m_Items[u"A"]);
    CRect client;
    m_Tree->GetClientRect(&client);
    const CPoint below(20, client.bottom - 3);

    // Without a hook the tree expands the item itself.
    m_Tree->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(onA.x, onA.y));
    EXPECT_NE(m_Tree->GetItemState(m_Items[u"A"], TVIS_EXPANDED) & TVIS_EXPANDED, 0u);

    // The hook is a lambda without captures, so it can reach only a static list. That list
    // survives the test and is cleared in case the test is repeated in the same process.
    static std::vector<HTREEITEM> s_Hooked;
    s_Hooked.clear();
    m_Tree->m_pfnDblClk = [](HTREEITEM hItem, void* pData)
    {
        s_Hooked.push_back(hItem);
        EXPECT_NE(pData, nullptr);
    };
    m_Tree->m_pDblClkData = m_Frame;
    // Measured only now: the double click has expanded A again and pushed b1 down by the two rows
    // of a1 and a2.
    const CPoint onB1 = Middle(m_Items[u"b1"]);
    m_Tree->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(onB1.x, onB1.y));
    m_Tree->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(below.x, below.y));
    // Two double clicks but one call: the one below the rows hit no item and did not reach the
    // hook.
    ASSERT_EQ(s_Hooked.size(), 1u);
    EXPECT_EQ(s_Hooked[0], m_Items[u"b1"]);
    EXPECT_EQ(m_Tree->GetSelectedItem(), m_Items[u"b1"]);
}

TEST_F(CamPathTreeTest, DropsAreRefusedOrAppliedAsTheTableSays)
{
    BuildCameraTree();
    Editor_CameraPathManager& paths = m_pDoc->m_CameraPathManager;
    Editor_CameraPath* pA = paths.FindPathByName(V_String(m_Names[u"A"].c_str()));
    Editor_CameraPath* pB = paths.FindPathByName(V_String(m_Names[u"B"].c_str()));
    ASSERT_TRUE(pA != nullptr && pB != nullptr);

    // The root is not dragged at all.
    BeginDrag(m_Items[u"root"]);
    // The other rows do start a drag, even a scene, which is refused on release; the root is
    // turned away at the start.
    EXPECT_FALSE(m_Tree->m_bDragging);

    // One row per drop. A refusal is the text of the message box expected on release. Where a
    // command is sent, an empty name means that the field must be empty: dropping on a path leaves
    // the node name blank, dropping on a node the path name.
    struct Case
    {
        const char16_t* dragged;
        const char16_t* target; // null: empty space below the rows
        const char16_t* refusal;
        UINT sent; // 0: nothing sent
        const char16_t* dragNode = nullptr;
        const char16_t* dropNode = nullptr;
        const char16_t* dropPath = nullptr;
    };
    const Case cases[] = {
        {u"Intro", u"root", u"Can not drag scenes", 0},
        {u"B", u"A", u"Paths can only be dropped on the root or a scene", 0},
        {u"B", u"a1", u"Paths can only be dropped on the root or a scene", 0},
        {u"a1", u"root", u"Nodes can only be dropped on a path or another node", 0},
        {u"a1", u"Intro", u"Nodes can only be dropped on a path or another node", 0},
        {u"a1", u"a1", u"An item can't be dropped onto itself", 0},
        {u"a1", nullptr, nullptr, 0},
        {u"a1", u"b1", nullptr, ID_PATHTREE_NODEDROPPED, u"a1", u"b1", u""},
        {u"a2", u"B", nullptr, ID_PATHTREE_NODEDROPPED, u"a2", u"", u"B"},
    };
    CRect client;
    m_Tree->GetClientRect(&client);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(c.dragged) + " on " + (c.target ? VorneTest::ToUtf8(c.target) : "nothing"));
        m_Frame->m_Sent.clear();
        // The list of boxes keeps growing over the cases, so each one is judged by how many were
        // added since this point.
        const size_t boxes = VorneTest::Boxes().size();
        if (c.refusal != nullptr)
            VorneTest::ExpectBox(u"ZYNEditor", c.refusal, IDOK, MB_OK);
        BeginDrag(m_Items[c.dragged]);
        ASSERT_TRUE(m_Tree->m_bDragging);
        EXPECT_EQ(CWnd::GetCapture(), m_Tree);
        const CPoint at = c.target ? Middle(m_Items[c.target]) : CPoint(20, client.bottom - 3);
        MoveTo(at);
        EXPECT_EQ(m_Tree->GetDropHilightItem(), c.target ? m_Items[c.target] : nullptr);
        // The cursor tells only whether there is a row below it, not whether the drop will be
        // accepted: B over A shows the arrow and is refused on release. The handles can be
        // compared because LoadCursor returns the same shared one for a system cursor.
        EXPECT_EQ(::GetCursor(), ::LoadCursor(nullptr, c.target ? IDC_ARROW : IDC_NO));
        Release(at);
        EXPECT_FALSE(m_Tree->m_bDragging);
        // From here on every trace of the drag must be gone, after a refused drop as much as after
        // an accepted one: image, item, highlight and capture.
        EXPECT_EQ(m_Tree->m_pDragImage, nullptr);
        EXPECT_EQ(m_Tree->m_hDragItem, nullptr);
        EXPECT_EQ(m_Tree->GetDropHilightItem(), nullptr);
        EXPECT_NE(CWnd::GetCapture(), m_Tree);
        EXPECT_EQ(VorneTest::Boxes().size(), boxes + (c.refusal ? 1 : 0));
        // Covers refused drops and the release over empty space alike.
        if (c.sent == 0)
        {
            EXPECT_TRUE(m_Frame->m_Sent.empty());
            continue;
        }
        ASSERT_EQ(m_Frame->m_Sent.size(), 1u);
        const PathTreeFrame::Sent& sent = m_Frame->m_Sent[0];
        EXPECT_EQ(sent.m_ID, c.sent);
        EXPECT_EQ(sent.m_Control, m_Tree->m_hWnd);
        // Labels are turned into script names first, since those are what the tree reports.
        EXPECT_EQ(VorneTest::ToUtf8(sent.m_DragNode), VorneTest::ToUtf8(m_Names[c.dragNode]));
        EXPECT_EQ(VorneTest::ToUtf8(sent.m_DropNode), VorneTest::ToUtf8(*c.dropNode ? m_Names[c.dropNode] : u""));
        EXPECT_EQ(VorneTest::ToUtf8(sent.m_DropPath), VorneTest::ToUtf8(*c.dropPath ? m_Names[c.dropPath] : u""));
    }
    EXPECT_TRUE(VorneTest::ScriptedMessageBoxes::Instance().Unmet().empty());

    // A path dropped on the root leaves its scene, outside the history; on a scene it joins it.
    m_Frame->m_Sent.clear();
    // Remembered because a path's drop must change the scene without adding an undo step.
    const size_t undoSteps = m_pDoc->m_History.GetSize();
    // Cleared so that the modified flag found afterwards can only come from the drop.
    m_pDoc->SetModifiedFlag(FALSE);
    // The recording frame carried out none of the commands above, so A is still in its scene and
    // the drop has something to change.
    BeginDrag(m_Items[u"A"]);
    MoveTo(Middle(m_Items[u"root"]));
    Release(Middle(m_Items[u"root"]));
    EXPECT_EQ(pA->m_SceneID, -1);
    EXPECT_EQ(VorneTest::ToUtf8(m_Frame->m_DragPathName.GetBuffer()), VorneTest::ToUtf8(m_Names[u"A"]));
    EXPECT_TRUE(m_pDoc->IsModified());
    EXPECT_EQ(m_pDoc->m_History.GetSize(), undoSteps);
    // No move in between: the release alone has to find the row below the cursor.
    BeginDrag(m_Items[u"B"]);
    Release(Middle(m_Items[u"Intro"]));
    EXPECT_EQ(pB->m_SceneID, m_SceneID);
    EXPECT_TRUE(m_Frame->m_Sent.empty()) << "a path's drop is applied, not handed on";

    // In the unit tree a valid drop changes nothing and reports nothing.
    m_Tree->m_TreeMode = CCamPathTreeCtrl::TREEMODE_UNIT;
    BeginDrag(m_Items[u"a1"]);
    Release(Middle(m_Items[u"b1"]));
    EXPECT_TRUE(m_Frame->m_Sent.empty());
}

TEST_F(CamPathTreeTest, DraggingNearAnEdgeScrollsAfterTheDelayThenEveryIntervalUntilTheEnd)
{
    Add(u"root", nullptr, {-1, PATHTREE_ROOT});
    // The names count through two letters: 0 is Path Aa, 2 is Path Ac, and the last, 59, is Path
    // Ch, since 59 / 26 is 2 and the remainder is 7.
    for (int i = 0; i < 60; ++i)
    {
        const std::u16string name = u"Path " + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                                    std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
        Add(name.c_str(), u"root", {i, PATHTREE_PATH});
    }
    m_Tree->Expand(m_Items[u"root"], TVE_EXPAND);
    // The unit tree: the drop at the end applies nothing.
    m_Tree->m_TreeMode = CCamPathTreeCtrl::TREEMODE_UNIT;
    Pump();
    CRect client;
    m_Tree->GetClientRect(&client);
    const HTREEITEM hTop = m_Tree->GetFirstVisibleItem();
    // The list must start at its top, otherwise the first scroll could not be told from the
    // starting position.
    ASSERT_EQ(hTop, m_Items[u"root"]);
    // The test sends each tick itself: with the half-second delay a slow pump let the real timer tick as well, and
    // the list moved two lines where one was checked. The periods armed are still the tree's settings.
    EXPECT_EQ(m_Tree->m_ScrollDelay, 500u);
    EXPECT_EQ(m_Tree->m_ScrollInterval, 200u);
    // Both periods are far longer than the test, and they differ, so the armed period tells
    // whether the delay or the interval is running.
    const uint32_t delay = m_Tree->m_ScrollDelay = 600000;
    const uint32_t interval = m_Tree->m_ScrollInterval = 300000;

    // A row near the top, since the drag starts from the item's rectangle and needs the item in
    // view.
    BeginDrag(m_Items[u"Path Ac"]);
    ASSERT_TRUE(m_Tree->m_bDragging);
    // Away from the edges no timer runs; in the bottom band it waits the delay first.
    MoveTo(CPoint(30, client.Height() / 2));
    EXPECT_EQ(m_Tree->m_ScrollTimerPeriod, 0u);
    const CPoint bottom(30, client.Height() - 4);
    MoveTo(bottom);
    EXPECT_EQ(m_Tree->m_ScrollTimerPeriod, delay);

    // Each tick scrolls one line at the cursor of its message and goes on at the interval.
    CPoint screen = bottom;
    m_Tree->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    // A message carries the cursor position of its time, so one has to be fetched after the cursor
    // has moved and before the tick is sent.
    Pump();
    m_Tree->SendMessage(WM_TIMER, CCamPathTreeCtrl::kScrollTimer);
    Pump();
    EXPECT_NE(m_Tree->GetFirstVisibleItem(), hTop);
    EXPECT_EQ(m_Tree->m_ScrollTimerPeriod, interval);

    // At the end of the list the tick finds nothing to scroll and stops the timer.
    for (int tick = 0; tick < 100 && m_Tree->m_ScrollTimerPeriod != 0; ++tick)
    {
        m_Tree->SendMessage(WM_TIMER, CCamPathTreeCtrl::kScrollTimer);
        Pump(1);
    }
    EXPECT_EQ(m_Tree->m_ScrollTimerPeriod, 0u);
    EXPECT_EQ(m_Tree->GetNextVisibleItem(m_Items[u"Path Ch"]), nullptr);
    CRect last;
    ASSERT_TRUE(m_Tree->GetItemRect(m_Items[u"Path Ch"], &last, FALSE));
    EXPECT_LE(last.bottom, client.bottom + 2) << "the last row is in view";

    // Back up from the top band; a mouse move kills the timer before it decides again.
    MoveTo(CPoint(30, 3));
    EXPECT_EQ(m_Tree->m_ScrollTimerPeriod, delay);
    // The reference for the upward tick, taken before the cursor is moved for it: one tick must
    // bring exactly the row above this one to the top.
    const HTREEITEM hBefore = m_Tree->GetFirstVisibleItem();
    screen = CPoint(30, 3);
    m_Tree->ClientToScreen(&screen);
    ::SetCursorPos(screen.x, screen.y);
    Pump();
    m_Tree->SendMessage(WM_TIMER, CCamPathTreeCtrl::kScrollTimer);
    EXPECT_EQ(m_Tree->GetFirstVisibleItem(), m_Tree->GetPrevVisibleItem(hBefore));
    // The release lands on a row far down the list, a path other than the dragged one. Unit mode
    // applies no drops but still refuses the forbidden ones, so the box has to be announced before
    // the release.
    VorneTest::ExpectBox(u"ZYNEditor", u"Paths can only be dropped on the root or a scene", IDOK);
    Release(CPoint(30, 3));
    // The tick above left the timer running, so the zero shows that the release ended the
    // scrolling together with the drag.
    EXPECT_EQ(m_Tree->m_ScrollTimerPeriod, 0u);
}
