/*
 * Moves a tree item into another group by dragging. A press records its time, the tree's
 * begin-drag notification starts the drag image and the mouse capture, each mouse move works out
 * the receiving group, and the release copies the item there and deletes the original. The dragged
 * item and the drop target are shared by these steps and must outlive the end of the drag image,
 * since the release still reads them. The handlers pass their mouse messages on with Default, so
 * the control's own handling is kept.
 */
#include "editor/shell/DragDropTreeCtrl.h"

#include "editor/shell/TreeClicks.h"

#include "win32/Win32Time.h"

IMPLEMENT_DYNAMIC(CDragDropTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CDragDropTreeCtrl, CTreeCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_NOTIFY_REFLECT(TVN_BEGINDRAG, OnBeginDrag)
END_MESSAGE_MAP()

CDragDropTreeCtrl::CDragDropTreeCtrl() = default;

// The drag state and callbacks are cleared before the window goes, so a message sent during its
// destruction finds no drag to finish and no owner to call.
CDragDropTreeCtrl::~CDragDropTreeCtrl()
{
    m_bDragging = 0;
    m_hDragItem = nullptr;
    m_hDropTarget = nullptr;
    m_pfnOnDrop = nullptr;
    m_pfnCanDrag = nullptr;
    m_pfnCanDrop = nullptr;
    DestroyWindow();
}

void CDragDropTreeCtrl::OnLButtonDown(UINT, CPoint point)
{
    // Taken before Default, because the control can detect a drag and send the begin-drag
    // notification while it is still handling the press.
    m_LastLButtonDownTime = ::GetTickCount();
    SelectClickedTreeItem(*this, point);
    Default();
}

void CDragDropTreeCtrl::OnLButtonDblClk(UINT, CPoint point)
{
    SelectClickedTreeItem(*this, point);
    Default();
}

void CDragDropTreeCtrl::OnRButtonDown(UINT, CPoint point)
{
    SelectClickedTreeItem(*this, point);
    Default();
}

bool CDragDropTreeCtrl::CanDrag(HTREEITEM hItem) const
{
    int image = 0;
    int selectedImage = 0;
    GetItemImage(hItem, image, selectedImage);
    if (m_pfnCanDrag != nullptr)
        return m_pfnCanDrag(hItem, image, selectedImage, m_pCanDragUserData);
    // Without a callback, an item whose normal and selected images are both 1 stays put.
    return !(image == 1 && selectedImage == 1);
}

void CDragDropTreeCtrl::OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // The unsigned difference stays right when the tick count wraps. A press at 1000 with a drag
    // at 1050 is ignored; at 1080 it counts.
    if (::GetTickCount() - m_LastLButtonDownTime < kMinDragDelay)
        return;
    const auto* pTreeView = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    m_hDragItem = pTreeView->itemNew.hItem;
    // Clearing the old target makes a release without any mouse move do nothing.
    m_hDropTarget = nullptr;
    SelectItem(m_hDragItem);
    if (!CanDrag(m_hDragItem))
        return;
    m_pDragImage = CreateDragImage(m_hDragItem);
    if (m_pDragImage == nullptr)
        return;
    m_bDragging = 1;
    m_pDragImage->BeginDrag(0, CPoint(15, 15));
    CPoint screen = pTreeView->ptDrag;
    ClientToScreen(&screen);
    CImageList::DragEnter(nullptr, screen);
    SetCapture();
}

// Dragging A1 of group A over B2 gives group B, while over its sibling A2 it gives null. The
// owner's callback is asked first and can only refuse: an item it accepts must still pass the
// other tests.
HTREEITEM CDragDropTreeCtrl::GetDropTarget(HTREEITEM hHovered) const
{
    if (m_pfnCanDrop != nullptr && !m_pfnCanDrop(const_cast<CDragDropTreeCtrl*>(this), hHovered, m_pCanDropUserData))
        return nullptr;
    if (hHovered == nullptr || hHovered == m_hDragItem || hHovered == GetRootItem())
        return nullptr;
    const HTREEITEM hParent = GetParentItem(hHovered);
    if (m_hDragItem != nullptr && hParent == GetParentItem(m_hDragItem))
        return nullptr;
    return hParent == nullptr ? hHovered : hParent;
}

void CDragDropTreeCtrl::OnMouseMove(UINT, CPoint point)
{
    if (m_bDragging != 0)
    {
        CPoint screen = point;
        ClientToScreen(&screen);
        CImageList::DragMove(screen);
        const HTREEITEM hHovered = HitTest(point);
        if (hHovered != m_hDropTarget)
        {
            // The drag image is hidden while the highlight repaints, or it would leave traces on
            // the tree.
            CImageList::DragShowNolock(FALSE);
            m_hDropTarget = GetDropTarget(hHovered);
            // The highlight marks the hovered row itself, while the stored target may be its
            // parent group.
            SelectDropTarget(hHovered);
            CImageList::DragShowNolock(TRUE);
        }
    }
    Default();
}

void CDragDropTreeCtrl::EndDragging()
{
    m_bDragging = 0;
    CImageList::DragLeave(nullptr);
    CImageList::EndDrag();
    ReleaseCapture();
    // This class owns the image from CreateDragImage, and it is freed only after EndDrag has
    // stopped using it.
    delete m_pDragImage;
    m_pDragImage = nullptr;
    SelectDropTarget(nullptr);
}

// Hovering the dragged item's own group can yield that group as the target; this test turns it
// down, so the item isn't copied to where it already is.
bool CDragDropTreeCtrl::MovesItem(HTREEITEM hTarget) const
{
    if (hTarget == nullptr || hTarget == m_hDragItem)
        return false;
    const HTREEITEM hDragParent = GetParentItem(m_hDragItem);
    const HTREEITEM hTargetParent = GetParentItem(hTarget);
    return hTargetParent != m_hDragItem && hTarget != hDragParent && hTargetParent != hDragParent;
}

HTREEITEM CDragDropTreeCtrl::CopyItem(HTREEITEM hItem, HTREEITEM hNewParent)
{
    int image = 0;
    int selectedImage = 0;
    GetItemImage(hItem, image, selectedImage);
    const HTREEITEM hCopy = InsertItem(GetItemText(hItem), image, selectedImage, hNewParent, TVI_FIRST);
    if (hCopy != nullptr)
        SetItemData(hCopy, GetItemData(hItem));
    return hCopy;
}

void CDragDropTreeCtrl::OnLButtonUp(UINT, CPoint)
{
    Default();
    if (m_bDragging == 0)
        return;
    EndDragging();
    if (!MovesItem(m_hDropTarget))
        return;
    Expand(m_hDropTarget, TVE_EXPAND);
    // The copy comes before the deletion because it reads text, images and data from the original.
    const HTREEITEM hMoved = CopyItem(m_hDragItem, m_hDropTarget);
    DeleteItem(m_hDragItem);
    m_hDragItem = nullptr;
    SelectItem(hMoved);
    // Called last, so an owner walking the tree meets the moved item only in its new group.
    if (m_pfnOnDrop != nullptr)
        m_pfnOnDrop(m_pOnDropUserData);
}
