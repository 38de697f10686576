/*
 * Runs the path tree's popup menus, double clicks and drag and drop. Menu commands come back to
 * the tree, which forwards them to the parent frame. A drag begins in OnBeginDrag, is followed by
 * OnMouseMove and the scroll timer, and ends in OnLButtonUp, which checks the drop and passes an
 * allowed one to DropOnCameraTree. The handlers share m_bDragging, m_hDragItem and m_pDragImage,
 * and the data of each item says what kind of entry it is. In camera mode a path drop changes the
 * document directly, while a node drop is left to the frame.
 */
#include "editor/shell/CamPathTreeCtrl.h"

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/resources/PathResources.h"
#include "editor/shell/RasterView.h"
#include "editor/shell/TreeClicks.h"

#include "V_Standard/system/V_Assert.h"

IMPLEMENT_DYNAMIC(CCamPathTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CCamPathTreeCtrl, CTreeCtrl)
ON_WM_RBUTTONDOWN()
ON_COMMAND_RANGE(ID_CAMERAPATH_INSERTNODEATEND, ID_CAMERAPATHNODE_PROPERTIES, OnTreeMenuCommand)
ON_COMMAND_RANGE(ID_CAMERAPATHNODE_RENAMENODE, ID_CAMERAPATH_TOGGLEVISIBILITY, OnTreeMenuCommand)
ON_COMMAND_RANGE(ID_CAMERAROOT_NEWPATH, ID_CAMERASCENE_PREVIEWSCENE, OnTreeMenuCommand)
ON_WM_LBUTTONDBLCLK()
ON_WM_LBUTTONDOWN()
ON_NOTIFY_REFLECT(TVN_BEGINDRAG, OnBeginDrag)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_TIMER()
END_MESSAGE_MAP()

namespace
{
struct PathTreeMenuCommand
{
    UINT m_ID;
    // The frame also gets WM_NULL after the command.
    bool m_FollowedByNull;
};

// Both IsPathTreeCommand and OnTreeMenuCommand search this table. A new menu item needs a row here
// and an id inside one of the message map's command ranges, or choosing it does nothing.
const PathTreeMenuCommand kPathTreeMenuCommands[] = {
    {ID_CAMERAROOT_NEWPATH, true},
    {ID_CAMERAROOT_NEWSCENE, true},
    {ID_CAMERAROOT_HIDEALL, true},
    {ID_CAMERAROOT_SHOWALL, true},
    {ID_CAMERASCENE_NEWPATH, true},
    {ID_CAMERASCENE_PREVIEWSCENE, true},
    {ID_CAMERAPATH_INSERTNODEATEND, false},
    {ID_CAMERAPATH_INSERTNODEATFRONT, false},
    {ID_CAMERAPATH_PREVIEWPATH, false},
    {ID_CAMERAPATH_DELETEPATH, false},
    {ID_CAMERAPATH_TOGGLEVISIBILITY, true},
    {ID_CAMERAPATH_HIDEALLOTHERS, true},
    {ID_CAMERAPATH_PROPERTIES, true},
    {ID_CAMERAPATHNODE_INSERTNODEAFTER, false},
    {ID_CAMERAPATHNODE_MOVEUP, false},
    {ID_CAMERAPATHNODE_MOVEDOWN, false},
    {ID_CAMERAPATHNODE_MOVENODETOCAMERA, false},
    {ID_CAMERAPATHNODE_RENAMENODE, true},
    {ID_CAMERAPATHNODE_DELETENODE, false},
    {ID_CAMERAPATHNODE_PROPERTIES, true},
};

// The unit movement path panel has no use for these: the path and node menus show them grayed there.
constexpr UINT kUnitPathGrayed[] = {ID_CAMERAPATH_INSERTNODEATEND, ID_CAMERAPATH_INSERTNODEATFRONT,
                                    ID_CAMERAPATH_PREVIEWPATH};
constexpr UINT kUnitNodeGrayed[] = {ID_CAMERAPATHNODE_INSERTNODEAFTER, ID_CAMERAPATHNODE_MOVEUP,
                                    ID_CAMERAPATHNODE_MOVEDOWN, ID_CAMERAPATHNODE_MOVENODETOCAMERA};
} // namespace

CCamPathTreeCtrl::CCamPathTreeCtrl()
{
    m_RootMenu.LoadMenu(IDR_CAMERAROOTPOPUP);
    m_SceneMenu.LoadMenu(IDR_CAMERASCENEPOPUP);
    m_PathMenu.LoadMenu(IDR_CAMERAPATHPOPUP);
    m_NodeMenu.LoadMenu(IDR_CAMERAPATHNODEPOPUP);
}

CCamPathTreeCtrl::~CCamPathTreeCtrl()
{
    m_RootMenu.DestroyMenu();
    m_SceneMenu.DestroyMenu();
    m_PathMenu.DestroyMenu();
    m_NodeMenu.DestroyMenu();
    m_pfnDblClk = nullptr;
    m_pDblClkData = nullptr;
    // CreateDragImage hands over an image list the caller must delete; one is still held here if
    // the tree goes away in the middle of a drag.
    delete m_pDragImage;
    m_pDragImage = nullptr;
    DestroyWindow();
}

BOOL CCamPathTreeCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    // With this style set the control would not send TVN_BEGINDRAG, and OnBeginDrag would not run.
    cs.style &= ~static_cast<LONG>(TVS_DISABLEDRAGDROP);
    return CTreeCtrl::PreCreateWindow(cs);
}

bool CCamPathTreeCtrl::IsPathTreeCommand(UINT nID)
{
    // The drop command belongs to no menu, so it is missing from the table; DropOnCameraTree sends
    // it.
    if (nID == ID_PATHTREE_NODEDROPPED)
        return true;
    for (const PathTreeMenuCommand& command : kPathTreeMenuCommands)
        if (command.m_ID == nID)
            return true;
    return false;
}

// Tests the full width of each visible row, not just its label, so a click beside the text counts
// too. The edges are inclusive and the search runs downwards, so a point on the line shared by two
// rows belongs to the upper one.
HTREEITEM CCamPathTreeCtrl::ItemAtRow(CPoint point) const
{
    for (HTREEITEM hItem = GetFirstVisibleItem(); hItem != nullptr; hItem = GetNextVisibleItem(hItem))
    {
        CRect row;
        if (GetItemRect(hItem, &row, FALSE) && point.x >= row.left && point.x <= row.right && point.y >= row.top &&
            point.y <= row.bottom)
            return hItem;
    }
    return nullptr;
}

void CCamPathTreeCtrl::OnRButtonDown(UINT, CPoint point)
{
    CPoint screen = point;
    ClientToScreen(&screen);
    const HTREEITEM hClicked = ItemAtRow(point);
    if (hClicked != nullptr)
        Select(hClicked, TVGN_CARET);
    // The item is selected before the control's own handling, so the menu below is chosen for the
    // row that was clicked. The handle is tested again afterwards because that handling sends
    // notifications, during which the window can be destroyed.
    Default();
    if (hClicked == nullptr || GetSafeHwnd() == nullptr)
        return;

    const HTREEITEM hSelected = GetSelectedItem();
    if (hSelected == nullptr)
        return;
    CMenu* pPopup = nullptr;
    if (m_TreeMode == TREEMODE_CAMERA)
    {
        const auto* pData = reinterpret_cast<const PathTreeItemData*>(GetItemData(hSelected));
        const int32_t kind = pData != nullptr ? pData->m_Kind : -1;
        // The item's kind is the index, so this order must follow the PATHTREE_ values from root
        // to node. An item without data has kind -1 and gets no menu.
        CMenu* const menus[] = {&m_RootMenu, &m_SceneMenu, &m_PathMenu, &m_NodeMenu};
        if (kind >= PATHTREE_ROOT && kind <= PATHTREE_NODE)
            pPopup = menus[kind]->GetSubMenu(0);
    }
    else if (const HTREEITEM hParent = GetParentItem(hSelected); hParent != nullptr)
    {
        // Outside camera mode the depth decides instead of the item data: a child of the root is a
        // path, anything deeper is a node, and the root itself has no menu.
        const bool isPath = GetParentItem(hParent) == nullptr;
        CMenu& menu = isPath ? m_PathMenu : m_NodeMenu;
        if (isPath)
            for (UINT id : kUnitPathGrayed)
                menu.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
        else
            for (UINT id : kUnitNodeGrayed)
                menu.EnableMenuItem(id, MF_BYCOMMAND | MF_GRAYED);
        pPopup = menu.GetSubMenu(0);
    }
    if (pPopup == nullptr)
        return;

    CFrameWnd* pFrame = GetParentFrame();
    // Bringing the frame to the front, and posting WM_NULL once the menu closes, is the usual
    // Windows way to make a popup menu disappear when the user clicks elsewhere.
    if (pFrame != nullptr)
        pFrame->SetForegroundWindow();
    pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, this);
    Invalidate(TRUE);
    if (pFrame != nullptr)
        pFrame->PostMessage(WM_NULL);
}

void CCamPathTreeCtrl::OnTreeMenuCommand(UINT nID)
{
    for (const PathTreeMenuCommand& command : kPathTreeMenuCommands)
    {
        if (command.m_ID != nID)
            continue;
        CFrameWnd* pFrame = GetParentFrame();
        if (pFrame == nullptr)
            return;
        // The tree's handle travels in lParam, so the receiver can tell which tree the command
        // came from. SendMessage returns after the command is handled, so WM_NULL follows the
        // finished work.
        pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(nID, 0), reinterpret_cast<LPARAM>(m_hWnd));
        if (command.m_FollowedByNull)
            pFrame->SendMessage(WM_NULL);
        return;
    }
}

void CCamPathTreeCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    const HTREEITEM hItem = ItemAtRow(point);
    if (hItem == nullptr)
        return;
    Select(hItem, TVGN_CARET);
    // With a callback set, the control's default is skipped and the double click does not expand
    // or collapse the item.
    if (m_pfnDblClk != nullptr)
        m_pfnDblClk(GetSelectedItem(), m_pDblClkData);
    else
        Default();
}

void CCamPathTreeCtrl::OnLButtonDown(UINT, CPoint point)
{
    SelectClickedTreeItem(*this, point);
    // The control's own button handling detects the start of a drag and sends TVN_BEGINDRAG, so
    // the selection is settled before it runs.
    Default();
}

void CCamPathTreeCtrl::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* pTreeView = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    const HTREEITEM hItem = pTreeView->itemNew.hItem;
    // An item without a parent is a root, and dragging it ends here without a drag image.
    if (hItem == nullptr || GetParentItem(hItem) == nullptr)
        return;
    delete m_pDragImage;
    m_pDragImage = CreateDragImage(hItem);
    if (m_pDragImage == nullptr)
        return;
    CRect text;
    GetItemRect(hItem, &text, TRUE);
    const CPoint drag = pTreeView->ptDrag;
    SetCapture();
    // The hot spot is the grab point relative to the label: a drag from (50, 34) on a label
    // starting at (40, 30) gives (10, 4), so the image keeps its place under the cursor.
    m_pDragImage->BeginDrag(0, CPoint(drag.x - text.left, drag.y - text.top));
    // The drag image is placed in window coordinates, which start at the border rather than the client area.
    CPoint inWindow = drag;
    ClientToScreen(&inWindow);
    CRect window;
    GetWindowRect(&window);
    CImageList::DragEnter(this, CPoint(inWindow.x - window.left, inWindow.y - window.top));
    m_hDragItem = hItem;
    m_bDragging = 1;
}

// With a margin of 10 and a client height of 200, the bands are y 0 to 10 and 190 to 200. Points
// outside the client area, which mouse capture still delivers, are in neither.
bool CCamPathTreeCtrl::InScrollBand(int y) const
{
    CRect client;
    GetClientRect(&client);
    const int margin = static_cast<int>(m_ScrollMargin);
    return (y >= 0 && y <= margin) || (y >= client.Height() - margin && y <= client.Height());
}

void CCamPathTreeCtrl::ArmScrollTimer(uint32_t period)
{
    // Setting a timer whose id is already running replaces its period, so one timer serves both
    // the first delay and the repeats.
    SetTimer(kScrollTimer, period, nullptr);
    m_ScrollTimerPeriod = period;
}

void CCamPathTreeCtrl::StopScrollTimer()
{
    KillTimer(kScrollTimer);
    m_ScrollTimerPeriod = 0;
}

void CCamPathTreeCtrl::HighlightDropTarget(CPoint point)
{
    // The drag image is hidden while the tree redraws its highlight; otherwise the two would draw
    // over each other and leave traces.
    CImageList::DragShowNolock(FALSE);
    SelectDropTarget(HitTest(point));
    CImageList::DragShowNolock(TRUE);
}

void CCamPathTreeCtrl::OnMouseMove(UINT, CPoint point)
{
    Default();
    if (m_bDragging == 0)
        return;
    // Each move cancels the pending scroll and, inside a band, starts the delay afresh, so
    // scrolling begins once the mouse rests there.
    StopScrollTimer();
    CPoint inWindow = point;
    ClientToScreen(&inWindow);
    CRect window;
    GetWindowRect(&window);
    CImageList::DragMove(CPoint(inWindow.x - window.left, inWindow.y - window.top));
    HighlightDropTarget(point);
    ::SetCursor(::LoadCursor(nullptr, HitTest(point) != nullptr ? IDC_ARROW : IDC_NO));
    if (InScrollBand(point.y))
        ArmScrollTimer(m_ScrollDelay);
}

void CCamPathTreeCtrl::OnTimer(UINT_PTR nIDEvent)
{
    Default();
    if (nIDEvent != kScrollTimer)
        return;
    // After the first delay has passed, the timer goes on at the repeat interval. A tick that
    // finds the pointer outside the bands scrolls nothing but leaves the timer running.
    ArmScrollTimer(m_ScrollInterval);
    const MSG* pMessage = GetCurrentMessage();
    CPoint point;
    if (pMessage != nullptr)
        point = pMessage->pt;
    else
        ::GetCursorPos(&point);
    ScreenToClient(&point);

    CRect client;
    GetClientRect(&client);
    const int margin = static_cast<int>(m_ScrollMargin);
    UINT code = 0;
    if (point.y >= 0 && point.y <= margin)
        code = SB_LINEUP;
    else if (point.y >= client.Height() - margin && point.y <= client.Height())
        code = SB_LINEDOWN;
    else
        return;
    const HTREEITEM hFirstBefore = GetFirstVisibleItem();
    CImageList::DragShowNolock(FALSE);
    SendMessage(WM_VSCROLL, MAKEWPARAM(code, 0), 0);
    CImageList::DragShowNolock(TRUE);
    // An unchanged first row means the tree is at its end, so the timer stops. Otherwise the rows
    // have moved under a resting pointer and the drop target has to be found again.
    if (GetFirstVisibleItem() == hFirstBefore)
        StopScrollTimer();
    else
        HighlightDropTarget(point);
}

// The image is taken off the screen and the drag ended before the image list is deleted.
// m_hDragItem is kept, because OnLButtonUp still needs it to judge the drop.
void CCamPathTreeCtrl::EndDragging()
{
    StopScrollTimer();
    CImageList::DragLeave(this);
    CImageList::EndDrag();
    ReleaseCapture();
    m_bDragging = 0;
    SelectDropTarget(nullptr);
    delete m_pDragImage;
    m_pDragImage = nullptr;
    // The "no" cursor of a hover over empty space would otherwise stay on the tree.
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
}

// Returns the message to show, or null when the drop is allowed. The kinds are compared first, so
// a path released on itself gets the message about roots and scenes, while a node released on
// itself reaches the later check. The walk up the parents stops a node from landing anywhere below
// itself.
const char16_t* CCamPathTreeCtrl::RefuseDrop(HTREEITEM hTarget, const PathTreeItemData& drag,
                                             const PathTreeItemData& target) const
{
    if (drag.m_Kind == PATHTREE_ROOT)
        return u"Can not drag the root of the tree";
    if (drag.m_Kind == PATHTREE_SCENE)
        return u"Can not drag scenes";
    if (drag.m_Kind == PATHTREE_PATH && (target.m_Kind == PATHTREE_PATH || target.m_Kind == PATHTREE_NODE))
        return u"Paths can only be dropped on the root or a scene";
    if (drag.m_Kind == PATHTREE_NODE && (target.m_Kind == PATHTREE_ROOT || target.m_Kind == PATHTREE_SCENE))
        return u"Nodes can only be dropped on a path or another node";
    if (hTarget == m_hDragItem)
        return u"An item can't be dropped onto itself";
    for (HTREEITEM hParent = GetParentItem(hTarget); hParent != nullptr; hParent = GetParentItem(hParent))
        if (hParent == m_hDragItem)
            return u"An item can't be dropped onto one of its children";
    return nullptr;
}

void CCamPathTreeCtrl::OnLButtonUp(UINT, CPoint point)
{
    Default();
    if (m_bDragging == 0 || m_pDragImage == nullptr)
        return;
    // Capture, timer and drag image are gone before a message box can open, so the box gets the
    // mouse normally.
    EndDragging();

    const HTREEITEM hTarget = HitTest(point);
    if (hTarget != nullptr)
    {
        const auto* pDragItemData = reinterpret_cast<const PathTreeItemData*>(GetItemData(m_hDragItem));
        const auto* pDestinationItemData = reinterpret_cast<const PathTreeItemData*>(GetItemData(hTarget));
        V_ASSERT(pDragItemData);
        V_ASSERT(pDestinationItemData);
        if (pDragItemData != nullptr && pDestinationItemData != nullptr)
        {
            // The refusals apply in both tree modes, but an allowed drop is carried out just for
            // the camera tree.
            if (const char16_t* pRefusal = RefuseDrop(hTarget, *pDragItemData, *pDestinationItemData))
                AfxMessageBox(pRefusal, MB_OK);
            else if (m_TreeMode == TREEMODE_CAMERA)
                DropOnCameraTree(*pDragItemData, *pDestinationItemData);
        }
    }
    m_hDragItem = nullptr;
}

// The parent window must implement CCamPathTreeOwner: it supplies the document and holds the names
// that describe the drop. RefuseDrop has already run, so a path arrives with a root or scene as
// target, and a node with a path or another node.
void CCamPathTreeCtrl::DropOnCameraTree(const PathTreeItemData& drag, const PathTreeItemData& target)
{
    CFrameWnd* pFrame = GetParentFrame();
    auto* pOwner = dynamic_cast<CCamPathTreeOwner*>(GetParent());
    if (pFrame == nullptr || pOwner == nullptr)
        return;
    CMedDoc* pDoc = pOwner->GetPathTreeDocument();
    V_ASSERT(pDoc);
    if (pDoc == nullptr)
        return;
    Editor_CameraPathManager& manager = pDoc->m_CameraPathManager;

    if (drag.m_Kind == PATHTREE_PATH)
    {
        Editor_CameraPath* pDragItemPath = manager.FindPathByID(drag.m_ID);
        V_ASSERT(pDragItemPath);
        if (pDragItemPath == nullptr)
            return;
        // A drop on the root takes the path out of its scene, stored as -1; a drop on a scene
        // stores that scene's id.
        pDragItemPath->m_SceneID = target.m_Kind == PATHTREE_ROOT ? -1 : target.m_ID;
        pOwner->m_DragPathName = pDragItemPath->m_ScriptName;
        // Scene membership is no command: the edit marks the level changed by itself.
        pDoc->SetModifiedFlag(TRUE);
        // MFC leaves out the view given as sender, so the raster view is not notified by this
        // call.
        pDoc->UpdateAllViews(pDoc->m_pRasterView, RASTERVIEW_HINT_EDIT, reinterpret_cast<CObject*>(uintptr_t{46}));
        return;
    }

    Editor_CameraPathNode* pDragItemPathNode = manager.FindNodeByID(drag.m_ID);
    V_ASSERT(pDragItemPathNode);
    if (pDragItemPathNode == nullptr)
        return;
    pOwner->m_DragNodeName = pDragItemPathNode->m_ScriptName;
    if (target.m_Kind == PATHTREE_PATH)
    {
        Editor_CameraPath* pCameraPath = manager.FindPathByID(target.m_ID);
        V_ASSERT(pCameraPath);
        if (pCameraPath == nullptr)
            return;
        // One drop name is filled and the other cleared, so a name from an earlier drop cannot be
        // mistaken for this one's target.
        pOwner->m_DropNodeName = V_String();
        pOwner->m_DropPathName = pCameraPath->m_ScriptName;
    }
    else
    {
        Editor_CameraPathNode* pDestinationItemPathNode = manager.FindNodeByID(target.m_ID);
        V_ASSERT(pDestinationItemPathNode);
        if (pDestinationItemPathNode == nullptr)
            return;
        pOwner->m_DropNodeName = pDestinationItemPathNode->m_ScriptName;
        pOwner->m_DropPathName = V_String();
    }
    // The command is handled inside this call, so the owner's drag and drop names must be set
    // before it.
    pFrame->SendMessage(WM_COMMAND, MAKEWPARAM(ID_PATHTREE_NODEDROPPED, 0), reinterpret_cast<LPARAM>(m_hWnd));
}
