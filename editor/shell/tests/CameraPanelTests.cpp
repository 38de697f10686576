// The Cameras mode on the running editor: the camera panel's waypoints, dial, game camera and path scroll, the camera
// path tree's menus and rules, and the mode's input in the 3D view over scripted records.

#include "EditorShellFixture.h"
#include "ScriptedMessageBoxes.h"
#include "editor/paths/Editor_CameraPathManager.h"

#include "editor/cameras/CameraView.h"
#include "editor/paths/CameraPathCommands.h"
#include "editor/paths/CameraPathNodePropsDlg.h"
#include "editor/resources/CameraPanelResources.h"
#include "editor/resources/PathResources.h"
#include "editor/resources/TerrainResources.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "mfc/dialogs/AfxDialogAnswers.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using MfcTest::Pump;

namespace
{
class CameraPanelTest : public EditorNewLevelTest
{
protected:
    void SetUp() override
    {
        EditorNewLevelTest::SetUp();
        m_pDoc = StartOnLevel();
        ASSERT_NE(m_pDoc, nullptr);
        g_pMainFrame->SendMessage(WM_COMMAND, ID_PLACE_CAMERA_PLANES);
        Pump();
        m_pPanel = dynamic_cast<CCameraView*>(g_pMainFrame->m_Splitter.GetPane(0, 0));
        ASSERT_NE(m_pPanel, nullptr);
        m_pView = m_pDoc->m_pRasterView;
    }

    void TearDown() override
    {
        AfxSetPopupMenuAnswer(nullptr);
        EditorNewLevelTest::TearDown();
    }

    Editor_CameraPathManager& Paths() { return m_pDoc->m_CameraPathManager; }
    uint32_t Steps() const { return m_pDoc->m_History.GetSize(); }

    void SetCamera(const V_Vector& eye, const V_Vector& target) { m_pPanel->MoveCamera(eye, target); }
    V_Vector Eye() const
    {
        V_Vector eye, target, up;
        m_pView->m_ViewCamera.GetLookAt(eye, target, up);
        return eye;
    }

    // The tree item of that text, searched depth first.
    HTREEITEM Item(const std::u16string& text, HTREEITEM hFrom = nullptr)
    {
        CTreeCtrl& tree = m_pPanel->m_PathTree;
        for (HTREEITEM h = hFrom ? tree.GetChildItem(hFrom) : tree.GetRootItem(); h; h = tree.GetNextSiblingItem(h))
        {
            if (std::u16string(tree.GetItemText(h).GetString()) == text)
                return h;
            if (HTREEITEM hFound = Item(text, h))
                return hFound;
        }
        return nullptr;
    }

    void Select(const std::u16string& text)
    {
        const HTREEITEM hItem = Item(text);
        ASSERT_NE(hItem, nullptr) << VorneTest::ToUtf8(text);
        m_pPanel->m_PathTree.SelectItem(hItem);
        m_pPanel->ApplySelection();
    }

    // A right click on the item's row answered with a command of its menu, as the designer picks it.
    void Choose(const std::u16string& text, UINT command)
    {
        const HTREEITEM hItem = Item(text);
        ASSERT_NE(hItem, nullptr) << VorneTest::ToUtf8(text);
        CCamPathTreeCtrl& tree = m_pPanel->m_PathTree;
        tree.EnsureVisible(hItem);
        Pump(2);
        CRect row;
        ASSERT_TRUE(tree.GetItemRect(hItem, &row, TRUE));
        static UINT s_Answer = 0;
        s_Answer = command;
        AfxSetPopupMenuAnswer([](CMenu*) { return s_Answer; });
        const CPoint at = row.CenterPoint();
        tree.PostMessage(WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
        Pump();
        AfxSetPopupMenuAnswer(nullptr);
    }

    std::vector<std::u16string> NodeNames(const Editor_CameraPath& path)
    {
        std::vector<std::u16string> names;
        for (auto* hNode = path.m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
            names.emplace_back(hNode->element->m_ScriptName.GetBuffer());
        return names;
    }

    Editor_CameraPath* Path(const char16_t* name) { return Paths().FindPathByName(V_String(name)); }

    CMedDoc* m_pDoc = nullptr;
    CCameraView* m_pPanel = nullptr;
    CRasterView* m_pView = nullptr;
};

std::string Names(const std::vector<std::u16string>& names)
{
    std::string text;
    for (const std::u16string& name : names)
        text += VorneTest::ToUtf8(name) + ";";
    return text;
}
} // namespace

TEST(CameraPanelRules, TheSlopeDialTurnsDirectionsIntoPositionsAndBack)
{
    const struct
    {
        int degrees, position;
    } cases[] = {{90, 360}, {0, 90}, {270, 180}, {180, 270}, {359, 91}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(CCameraView::GetDialPosition(c.degrees), c.position) << c.degrees;
        EXPECT_EQ(CCameraView::GetDialDirection(c.position), c.degrees) << c.position;
    }
    EXPECT_EQ(CCameraView::GetDialDirection(0), 90) << "the dial's 0 is 90 degrees again";
}

TEST_F(CameraPanelTest, WaypointsArePlacedUpdatedOneAtATimeAndDeletedByTheViewsCode)
{
    for (int i = 0; i < 3; ++i)
    {
        SetCamera(V_Vector(10.0f + i, 10, 20), V_Vector(30.0f + i, 30, 0));
        m_pPanel->OnPlaceCameraPoint();
    }
    ASSERT_EQ(m_pDoc->m_CameraWaypoints.GetSize(), 3u);
    ASSERT_EQ(m_pPanel->m_WaypointList.GetCount(), 3);
    const uint32_t steps = Steps();

    // All three selected; Update Camera Point moves only the first of the document's list.
    m_pPanel->m_WaypointList.SetSel(-1, TRUE);
    m_pPanel->OnSelchangeWaypoints();
    std::vector<V_Vector> before;
    for (auto* hNode = m_pDoc->m_CameraWaypoints.GetHeadNode(); hNode; hNode = hNode->next)
    {
        EXPECT_TRUE(hNode->element->IsSelected());
        before.push_back(hNode->element->GetVector());
    }
    SetCamera(V_Vector(5, 6, 30), V_Vector(40, 40, 0));
    m_pPanel->OnUpdateCameraPoint();
    EXPECT_EQ(Steps(), steps + 1);
    auto* hFirst = m_pDoc->m_CameraWaypoints.GetHeadNode();
    EXPECT_EQ(hFirst->element->GetVector(), V_Vector(5, 6, 30));
    EXPECT_EQ(hFirst->next->element->GetVector(), before[1]);
    EXPECT_EQ(hFirst->next->next->element->GetVector(), before[2]);

    // The 3D view's Delete key code, sent under the edit hint, deletes the selected points too.
    m_pPanel->m_WaypointList.SetSel(-1, FALSE);
    m_pPanel->m_WaypointList.SetSel(0, TRUE);
    m_pPanel->OnSelchangeWaypoints();
    m_pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_EDIT, reinterpret_cast<CObject*>(uintptr_t{45}));
    Pump();
    EXPECT_EQ(m_pDoc->m_CameraWaypoints.GetSize(), 2u);
    m_pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_EDIT, reinterpret_cast<CObject*>(uintptr_t{36}));
    EXPECT_EQ(m_pPanel->m_WaypointList.GetCount(), 2);

    // The update lists a point whose name differs from a listed one only in case, at the end.
    m_pPanel->OnPlaceCameraPoint();
    Editor_CameraPoint* pLast = m_pDoc->m_CameraWaypoints.GetElement(m_pDoc->m_CameraWaypoints.GetTailNode());
    V_String firstName;
    m_pDoc->m_CameraWaypoints.GetHeadNode()->element->GetName(firstName);
    std::u16string lower = firstName.GetBuffer();
    for (char16_t& c : lower)
        c = c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
    pLast->SetName(V_String(lower.c_str()));
    m_pPanel->m_WaypointList.DeleteString(static_cast<UINT>(m_pPanel->m_WaypointList.GetCount() - 1));
    m_pDoc->UpdateAllViews(nullptr, RASTERVIEW_HINT_EDIT, reinterpret_cast<CObject*>(uintptr_t{36}));
    ASSERT_EQ(m_pPanel->m_WaypointList.GetCount(), 3);
    CString listedLast;
    m_pPanel->m_WaypointList.GetText(2, listedLast);
    EXPECT_EQ(VorneTest::ToUtf8(listedLast.GetString()), VorneTest::ToUtf8(lower));
}

// A click of the mouse on the expand button drawn beside the root opens it and a second one closes it.
TEST_F(CameraPanelTest, AClickOnTheTreesButtonExpandsTheRoot)
{
    m_pPanel->OnNewCameraPath();
    Pump();
    CCamPathTreeCtrl& tree = m_pPanel->m_PathTree;
    const HTREEITEM hRoot = tree.GetRootItem();
    ASSERT_NE(tree.GetChildItem(hRoot), nullptr);
    tree.Expand(hRoot, TVE_COLLAPSE);
    tree.EnsureVisible(hRoot);
    Pump(10);
    const CPoint drawn = MfcTest::TreeButtonPoint(tree, hRoot);
    ASSERT_GE(drawn.x, 0) << "no button drawn beside the root";
    CPoint button = drawn;
    tree.ClientToScreen(&button);
    for (bool expanded : {true, false})
    {
        MfcTest::ClickAt(button.x, button.y);
        EXPECT_EQ((tree.GetItemState(hRoot, TVIS_EXPANDED) & TVIS_EXPANDED) != 0, expanded);
    }
    MfcTest::SaveScreen("camera-panel-tree-button");
}

// On the screen the four mesh tools' buttons show their pictures, the arrows in the pictures' blue; the slope's
// shows its caption.
TEST_F(CameraPanelTest, TheMeshToolButtonsShowTheirPictures)
{
    CWnd* pRaise = m_pPanel->GetDlgItem(static_cast<int>(IDC_CAMERA_RAISE));
    ASSERT_NE(pRaise, nullptr);
    // The buttons are low on the panel: scrolled up into its middle.
    CRect raise;
    pRaise->GetWindowRect(&raise);
    m_pPanel->ScreenToClient(&raise);
    m_pPanel->ScrollToPosition(m_pPanel->GetScrollPosition() + CPoint(0, std::max(0, raise.top - 200)));
    Pump(10);
    MfcTest::SaveScreen("camera-panel-mesh-tools");
    auto bluePixels = [](CWnd& button)
    {
        CRect rect;
        button.GetWindowRect(&rect);
        int count = 0;
        for (const COLORREF pixel : MfcTest::ScreenPixels(rect))
            count += std::abs(GetRValue(pixel) - 0x1F) < 24 && std::abs(GetGValue(pixel) - 0x4F) < 24 &&
                             std::abs(GetBValue(pixel) - 0x90) < 24
                         ? 1
                         : 0;
        return count;
    };
    for (UINT id : {IDC_CAMERA_RAISE, IDC_CAMERA_LOWER, IDC_CAMERA_SMOOTH, IDC_CAMERA_FLATTEN})
        EXPECT_GT(bluePixels(*m_pPanel->GetDlgItem(static_cast<int>(id))), 20) << id;
    EXPECT_EQ(bluePixels(*m_pPanel->GetDlgItem(static_cast<int>(IDC_CAMERA_SLOPE))), 0);
}

TEST_F(CameraPanelTest, AdjustGameCameraClampsEmptyEditsAndScrollingShowsThePathAtItsFraction)
{
    m_pPanel->SetDlgItemText(IDC_CAMERA_DISTANCE, u"");
    m_pPanel->SetDlgItemText(IDC_CAMERA_ANGLE, u"");
    ShellDialog::Press(m_pPanel, IDC_CAMERA_ADJUSTGAMECAMERA);
    EXPECT_EQ(VorneTest::ToUtf8(ShellDialog::DialogText(m_pPanel, IDC_CAMERA_DISTANCE).GetString()), "1.0");
    EXPECT_EQ(VorneTest::ToUtf8(ShellDialog::DialogText(m_pPanel, IDC_CAMERA_ANGLE).GetString()), "1.0");
    V_Vector eye, target, up;
    m_pView->m_ViewCamera.GetLookAt(eye, target, up);
    EXPECT_NEAR((eye - target).Magnitude(), 1.0f, 1e-3f);

    // A path of two nodes; unselected, the scroll does nothing.
    m_pPanel->OnNewCameraPath();
    Select(u"Camera Path 0");
    SetCamera(V_Vector(10, 10, 20), V_Vector(20, 20, 0));
    m_pPanel->OnInsertNodeAtEnd();
    Select(u"Camera Path 0");
    SetCamera(V_Vector(50, 10, 30), V_Vector(60, 20, 0));
    m_pPanel->OnInsertNodeAtEnd();
    Editor_CameraPath* pPath = Path(u"Camera Path 0");
    ASSERT_NE(pPath, nullptr);
    ASSERT_EQ(pPath->m_NodeList.GetSize(), 2u);
    auto scrollTo = [&](int position)
    {
        m_pPanel->m_ScrollPathSlider.SetPos(position);
        m_pPanel->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
                              reinterpret_cast<LPARAM>(m_pPanel->m_ScrollPathSlider.m_hWnd));
    };
    pPath->m_IsSelected = false;
    const V_Vector unmoved = Eye();
    scrollTo(500);
    EXPECT_EQ(Eye(), unmoved);

    pPath->m_IsSelected = true;
    scrollTo(500);
    V_Vector halfEye, halfTarget;
    float roll = 0.0f;
    pPath->Evaluate(0.5f, halfEye, halfTarget, roll);
    EXPECT_NEAR((Eye() - halfEye).Magnitude(), 0.0f, 1e-3f);
    EXPECT_FALSE(m_pView->m_PlayingCameraPath) << "a scroll is no preview";

    // Third person: the camera stays and the path's line is drawn at t.
    m_pPanel->CheckDlgButton(IDC_CAMERA_THIRDPERSON, BST_CHECKED);
    const V_Vector kept = Eye();
    scrollTo(250);
    EXPECT_EQ(Eye(), kept);
    EXPECT_FLOAT_EQ(Paths().m_ScrollParameter, 0.25f);
}

TEST_F(CameraPanelTest, TheTreeKeepsItsRulesForNodesPathsAndScenes)
{
    m_pPanel->OnNewCameraPath();
    Editor_CameraPath* pPath = Path(u"Camera Path 0");
    ASSERT_NE(pPath, nullptr);

    // Insert Node At End on an empty path goes to the head; then after the last node.
    Select(u"Camera Path 0");
    m_pPanel->OnInsertNodeAtEnd();
    Select(u"Camera Path 0");
    m_pPanel->OnInsertNodeAtFront();
    Select(u"Camera Path 0");
    m_pPanel->OnInsertNodeAtEnd();
    EXPECT_EQ(Names(NodeNames(*pPath)), "CPNode 1;CPNode 0;CPNode 2;");

    // Move Up on the first node and Move Down on the last change nothing.
    const uint32_t steps = Steps();
    Select(u"CPNode 1");
    m_pPanel->OnMoveNodeUp();
    Select(u"CPNode 2");
    m_pPanel->OnMoveNodeDown();
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Names(NodeNames(*pPath)), "CPNode 1;CPNode 0;CPNode 2;");
    Select(u"CPNode 2");
    m_pPanel->OnMoveNodeUp();
    EXPECT_EQ(Names(NodeNames(*pPath)), "CPNode 1;CPNode 2;CPNode 0;");
    EXPECT_EQ(Steps(), steps + 1);

    // A scene with a path that has no nodes: no preview; Delete Path inside it does nothing.
    AfxRunWhenModal(
        [](CWnd* wnd)
        {
            wnd->SetDlgItemText(static_cast<int>(IDC_SLOPENODESETNAME), u"Intro");
            ShellDialog::Press(wnd, IDOK);
        });
    Select(u"Camera Paths");
    m_pPanel->OnNewScene();
    ASSERT_NE(Item(u"Intro"), nullptr);
    Select(u"Intro");
    m_pPanel->OnNewPathInScene();
    Editor_CameraPath* pInScene = Path(u"Camera Path 1");
    ASSERT_NE(pInScene, nullptr);
    const Editor_CameraScene* pScene = Paths().FindScene(V_String(u"Intro"));
    ASSERT_NE(pScene, nullptr);
    EXPECT_EQ(pInScene->m_SceneID, static_cast<int32_t>(pScene->m_SceneID));
    EXPECT_EQ(m_pPanel->m_PathTree.GetParentItem(Item(u"Camera Path 1")), Item(u"Intro"));
    Select(u"Intro");
    m_pPanel->OnPreviewScene();
    EXPECT_FALSE(m_pView->m_PlayingCameraPath);
    Select(u"Camera Path 1");
    m_pPanel->OnDeletePath();
    EXPECT_NE(Path(u"Camera Path 1"), nullptr);

    // Deleting the scene keeps its paths at the root, and no step can bring the scene back.
    Select(u"Intro");
    NMTVKEYDOWN key = {};
    key.hdr.hwndFrom = m_pPanel->m_PathTree.m_hWnd;
    key.hdr.idFrom = IDC_CAMERA_PATHTREE;
    key.hdr.code = TVN_KEYDOWN;
    key.wVKey = VK_DELETE;
    m_pPanel->SendMessage(WM_NOTIFY, IDC_CAMERA_PATHTREE, reinterpret_cast<LPARAM>(&key));
    EXPECT_EQ(Paths().FindScene(V_String(u"Intro")), nullptr);
    EXPECT_EQ(pInScene->m_SceneID, -1);
    EXPECT_EQ(Item(u"Intro"), nullptr);
    EXPECT_EQ(m_pPanel->m_PathTree.GetParentItem(Item(u"Camera Path 1")), Item(u"Camera Paths"));
    EXPECT_EQ(Steps(), 1u) << "the history starts again";
    EXPECT_TRUE(m_pDoc->IsModified());
}

// Every path command builds the tree again; the branches the designer had opened stay open and the closed ones
// closed, after the command and after its undo.
TEST_F(CameraPanelTest, TheTreeKeepsItsOpenBranchesAcrossCommandsAndUndo)
{
    m_pPanel->OnNewCameraPath();
    m_pPanel->OnNewCameraPath();
    for (const char16_t* path : {u"Camera Path 0", u"Camera Path 1"})
    {
        Select(path);
        m_pPanel->OnInsertNodeAtEnd();
    }
    CCamPathTreeCtrl& tree = m_pPanel->m_PathTree;
    tree.Expand(Item(u"Camera Paths"), TVE_EXPAND);
    tree.Expand(Item(u"Camera Path 0"), TVE_EXPAND);
    tree.Expand(Item(u"Camera Path 1"), TVE_COLLAPSE);
    const auto isOpen = [&](const char16_t* text)
    {
        const HTREEITEM hItem = Item(text);
        EXPECT_NE(hItem, nullptr) << VorneTest::ToUtf8(text);
        return hItem != nullptr && (tree.GetItemState(hItem, TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
    };
    const auto expectBranches = [&](const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_TRUE(isOpen(u"Camera Paths"));
        EXPECT_TRUE(isOpen(u"Camera Path 0"));
        EXPECT_FALSE(isOpen(u"Camera Path 1"));
    };
    expectBranches("opened by hand");
    Select(u"Camera Path 0");
    m_pPanel->OnInsertNodeAtEnd();
    Pump();
    ASSERT_EQ(Path(u"Camera Path 0")->m_NodeList.GetSize(), 2u);
    expectBranches("after a command");
    m_pDoc->Undo();
    Pump();
    ASSERT_EQ(Path(u"Camera Path 0")->m_NodeList.GetSize(), 1u);
    expectBranches("after its undo");
}

TEST_F(CameraPanelTest, TheTreesMenusAndDialogsDriveThePathCommandsOneStepEach)
{
    struct Step
    {
        const char16_t* row;
        UINT command;
    };
    const Step steps[] = {
        {u"Camera Paths", ID_CAMERAROOT_NEWPATH},          {u"Camera Path 0", ID_CAMERAPATH_INSERTNODEATEND},
        {u"Camera Path 0", ID_CAMERAPATH_INSERTNODEATEND}, {u"CPNode 0", ID_CAMERAPATHNODE_INSERTNODEAFTER},
        {u"CPNode 2", ID_CAMERAPATHNODE_MOVEDOWN},         {u"CPNode 1", ID_CAMERAPATHNODE_MOVENODETOCAMERA},
        {u"CPNode 1", ID_CAMERAPATHNODE_DELETENODE},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(VorneTest::ToUtf8(step.row) + " " + std::to_string(step.command));
        SetCamera(V_Vector(10.0f + static_cast<float>(Steps()), 10, 20), V_Vector(30, 30, 0));
        const uint32_t before = Steps();
        Choose(step.row, step.command);
        EXPECT_EQ(Steps(), before + 1);
    }
    Editor_CameraPath* pPath = Path(u"Camera Path 0");
    ASSERT_NE(pPath, nullptr);
    EXPECT_EQ(Names(NodeNames(*pPath)), "CPNode 0;CPNode 2;");

    // Rename Node through the Name dialog: one step; a name in use is refused with the message and no step.
    AfxRunWhenModal(
        [](CWnd* wnd)
        {
            wnd->SetDlgItemText(static_cast<int>(IDC_SLOPENODESETNAME), u"Start");
            ShellDialog::Press(wnd, IDOK);
        });
    uint32_t before = Steps();
    Choose(u"CPNode 0", ID_CAMERAPATHNODE_RENAMENODE);
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(Names(NodeNames(*pPath)), "Start;CPNode 2;");
    AfxRunWhenModal(
        [](CWnd* wnd)
        {
            wnd->SetDlgItemText(static_cast<int>(IDC_SLOPENODESETNAME), u"Camera Path 0");
            ShellDialog::Press(wnd, IDOK);
        });
    VorneTest::ExpectBox(u"ZYNEditor", u"Camera Path 0 is already being used, please enter another.", IDOK);
    before = Steps();
    Choose(u"Start", ID_CAMERAPATHNODE_RENAMENODE);
    EXPECT_EQ(Steps(), before);

    // The path's Properties: a new name is one step; the time and colour change with it, outside the history.
    AfxRunWhenModal(
        [](CWnd* wnd)
        {
            wnd->SetDlgItemText(IDC_PATHPROPS_NAME, u"Flyover");
            wnd->SetDlgItemText(IDC_PATHPROPS_TOTALTIME, u"2500");
            ShellDialog::Press(wnd, IDOK);
        });
    before = Steps();
    Choose(u"Camera Path 0", ID_CAMERAPATH_PROPERTIES);
    EXPECT_EQ(Steps(), before + 1);
    ASSERT_EQ(Path(u"Camera Path 0"), nullptr);
    ASSERT_EQ(Path(u"Flyover"), pPath);
    EXPECT_EQ(pPath->m_TotalTime, 2500u);
    EXPECT_NE(Item(u"Flyover"), nullptr) << "the tree follows the rename";

    // The node's Properties show the node dialog with the node attached.
    Choose(u"CPNode 2", ID_CAMERAPATHNODE_PROPERTIES);
    EXPECT_TRUE(m_pView->m_CameraPathNodeDlg.IsWindowVisible());
    EXPECT_EQ(m_pView->m_CameraPathNodeDlg.m_pCamPathNode, Paths().FindNodeByName(V_String(u"CPNode 2")));
    Pump();
    MfcTest::SaveScreen("camera_panel_node_dialog");

    // Deleting the path lets the dialog go of its node.
    before = Steps();
    Choose(u"Flyover", ID_CAMERAPATH_DELETEPATH);
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(m_pView->m_CameraPathNodeDlg.m_pCamPath, nullptr);
    EXPECT_EQ(m_pView->m_CameraPathNodeDlg.m_pCamPathNode, nullptr);
}

// A path or node made by its command (as the Cameras mode of the 3D view makes them) or dropped in the tree is the
// tree's selection after the rebuild the command asks for; in another mode the panel is left alone.
TEST_F(CameraPanelTest, APathOrNodeMadeOrDroppedIsSelectedWhenTheTreeIsRebuilt)
{
    CTreeCtrl& tree = m_pPanel->m_PathTree;
    ASSERT_EQ(m_pDoc->m_EditMode, EDITMODE_CAMERAS);
    auto run = [&](UndoableCmd* pCmd) { ASSERT_TRUE(m_pDoc->ExecuteCommand(pCmd, false)); };
    auto* pPath = V_NewObject<PlaceCameraPathCmd>(V_THIS_FILE, __LINE__);
    pPath->Init(m_pDoc);
    run(pPath);
    EXPECT_EQ(tree.GetSelectedItem(), Item(u"Camera Path 0"));
    for (int i = 0; i < 2; ++i)
    {
        auto* pNode = V_NewObject<PlaceCameraPathNodeCmd>(V_THIS_FILE, __LINE__);
        pNode->Init(m_pDoc, {V_Vector(10, 10, 20), V_Vector(20.0f + static_cast<float>(i), 20, 0)},
                    V_String(u"Camera Path 0"));
        run(pNode);
    }
    EXPECT_EQ(tree.GetSelectedItem(), Item(u"CPNode 1"));
    Select(u"Camera Path 0");
    auto* pDrop = V_NewObject<DragAndDropCameraPathNodeCommand>(V_THIS_FILE, __LINE__);
    pDrop->Init(m_pDoc, V_String(u"CPNode 1"), V_String(u"Camera Path 0"), V_String(u"Camera Path 0"),
                V_String(u"CPNode 0"), V_String());
    run(pDrop);
    EXPECT_EQ(NodeNames(*Path(u"Camera Path 0")), (std::vector<std::u16string>{u"CPNode 1", u"CPNode 0"}));
    EXPECT_EQ(tree.GetSelectedItem(), Item(u"CPNode 1"));

    // Another mode's commands leave the panel's next selection empty.
    Select(u"CPNode 0");
    m_pDoc->m_EditMode = EDITMODE_OBJECTS;
    auto* pOther = V_NewObject<PlaceCameraPathCmd>(V_THIS_FILE, __LINE__);
    pOther->Init(m_pDoc);
    run(pOther);
    EXPECT_NE(tree.GetSelectedItem(), Item(u"Camera Path 1"));
    m_pDoc->m_EditMode = EDITMODE_CAMERAS;
}

TEST_F(CameraPanelTest, TheModesInputPaintsByToolAndDragsNodes)
{
    const uint32_t layer = m_pDoc->m_CurrentTerrainLayer;
    const V_Vector centre(32, 32, 0);
    m_pView->UpdateBrushFootprint(m_pDoc, centre);
    auto height = [&] { return m_pDoc->GetCameraMeshHeight(layer, centre.x, centre.y); };
    RV_InputState tick;
    tick.m_PickPoint = centre;
    tick.m_Picked = true;
    auto stroke = [&](int ticks, bool ctrl)
    {
        for (int i = 0; i < ticks; ++i)
        {
            tick.m_LeftButton = true;
            tick.m_LeftButtonLastTick = i > 0;
            tick.m_Ctrl = ctrl;
            m_pView->m_LeftButtonWasDown = i > 0;
            m_pView->OnCamerasInput(tick);
        }
        tick.m_LeftButton = false;
        tick.m_LeftButtonLastTick = true;
        m_pView->OnCamerasInput(tick);
        m_pView->m_LeftButtonWasDown = false;
    };

    // Ctrl swaps raise and lower for the raise and lower tools only; a held button is one entry with a child a tick.
    const struct
    {
        uint32_t tool;
        bool ctrl;
        int rises; // +1 up, -1 down
    } paints[] = {{0, false, 1}, {0, true, -1}, {1, false, -1}, {1, true, 1}};
    for (const auto& paint : paints)
    {
        SCOPED_TRACE(std::to_string(paint.tool) + (paint.ctrl ? " with Ctrl" : ""));
        m_pDoc->m_CameraTool = paint.tool;
        const float start = height();
        const uint32_t steps = Steps();
        stroke(3, paint.ctrl);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_EQ(m_pDoc->m_History.GetElement(m_pDoc->m_History.GetTailNode())->m_ChildCmds.GetSize(), 2u);
        EXPECT_EQ(height() > start ? 1 : -1, paint.rises) << start << " to " << height();
    }

    // Constrained, every flatten tick keeps to the panel's height.
    m_pDoc->m_CameraTool = 3;
    m_pDoc->m_bCameraMeshConstrain = true;
    m_pDoc->m_CameraMeshConstrainHeight = 7.0f;
    stroke(1, false);
    m_pDoc->m_CameraMeshConstrainHeight = 9.0f;
    tick.m_LeftButton = true;
    tick.m_LeftButtonLastTick = true;
    m_pView->m_LeftButtonWasDown = true;
    m_pView->OnCamerasInput(tick);
    EXPECT_FLOAT_EQ(m_pView->m_FlattenStrokeHeight, 9.0f) << "mid-stroke";
    EXPECT_NEAR(height(), 9.0f, 0.5f);
    stroke(0, false);
    m_pDoc->m_bCameraMeshConstrain = false;

    // A slope keeps its first tick's origin.
    m_pDoc->m_CameraTool = 4;
    tick.m_PickPoint = V_Vector(20, 20, 0);
    tick.m_LeftButton = true;
    tick.m_LeftButtonLastTick = false;
    m_pView->m_LeftButtonWasDown = false;
    m_pView->OnCamerasInput(tick);
    const V_Vector origin = m_pView->m_StrokeStart;
    EXPECT_FLOAT_EQ(origin.x, 20.0f);
    tick.m_PickPoint = V_Vector(40, 40, 0);
    tick.m_LeftButtonLastTick = true;
    m_pView->m_LeftButtonWasDown = true;
    m_pView->OnCamerasInput(tick);
    EXPECT_EQ(m_pView->m_StrokeStart, origin);
    stroke(0, false);

    // The select sub-mode: no node under the cursor, no drag and nothing recorded.
    m_pDoc->m_PlaceSelectMode = 2;
    m_pPanel->OnNewCameraPath();
    Select(u"Camera Path 0");
    SetCamera(V_Vector(10, 10, 20), V_Vector(20, 20, 0));
    m_pPanel->OnInsertNodeAtEnd();
    Editor_CameraPathNode* pNode = Paths().FindNodeByName(V_String(u"CPNode 0"));
    ASSERT_NE(pNode, nullptr);
    Paths().m_pNodeUnderCursor = nullptr;
    uint32_t steps = Steps();
    RV_InputState press;
    press.m_LeftButton = true;
    m_pView->OnCamerasInput(press);
    EXPECT_FALSE(Paths().m_IsDragging);
    RV_InputState release;
    release.m_LeftButtonLastTick = true;
    m_pView->OnCamerasInput(release);
    EXPECT_EQ(Steps(), steps);

    // With Z, the mouse down the view's whole height lowers the eye sphere by 60; the release is one step.
    Paths().m_pNodeUnderCursor = pNode;
    pNode->m_IsEyeUnderCursor = true;
    pNode->m_IsTargetUnderCursor = false;
    const V_Vector eyeBefore = pNode->m_Eye;
    m_pView->OnCamerasInput(press);
    EXPECT_TRUE(Paths().m_IsDragging);
    RV_InputState drag;
    drag.m_LeftButton = true;
    drag.m_LeftButtonLastTick = true;
    drag.m_KeyZ = true;
    drag.m_MouseDeltaY = m_pView->GetViewSize().cy;
    m_pView->OnCamerasInput(drag);
    EXPECT_NEAR(pNode->m_Eye.z, eyeBefore.z - 60.0f, 1e-3f);
    EXPECT_EQ(pNode->m_Eye.x, eyeBefore.x);
    m_pView->OnCamerasInput(release);
    EXPECT_FALSE(Paths().m_IsDragging);
    EXPECT_EQ(Steps(), steps + 1);
    m_pDoc->Undo();
    EXPECT_EQ(pNode->m_Eye, eyeBefore);

    // A press and release that moved nothing records nothing.
    steps = Steps();
    m_pView->OnCamerasInput(press);
    m_pView->OnCamerasInput(release);
    EXPECT_EQ(Steps(), steps);
    m_pDoc->m_PlaceSelectMode = 1;
}
