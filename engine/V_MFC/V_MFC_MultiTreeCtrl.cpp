/*
 * Adds multiple selection to a tree control, which by itself ties selection to a single caret
 * item. The caret serves as the focus, while selection is kept as the TVIS_SELECTED state of the
 * items; changes to it mostly pass through SelectItem, which keeps the two apart and tells the
 * parent. Mouse presses go either to an item, where a local message loop tells a click from a
 * drag, or to empty space, where another loop draws a selection band. Shift ranges run from the
 * anchor m_hSelect, shared by mouse and keyboard. With m_bMulti at 0 the input handlers leave the
 * work to the standard control.
 */
#include "V_MFC/V_MFC_MultiTreeCtrl.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(V_MFC_MultiTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(V_MFC_MultiTreeCtrl, CTreeCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_NOTIFY_REFLECT_EX(TVN_ITEMEXPANDING, OnItemExpanding)
END_MESSAGE_MAP()

namespace
{
constexpr UINT kSelectedAndFocused = TVIS_SELECTED | TVIS_FOCUSED;
// Tells the band's own ticks from other timers in the message loop of DoBanding.
constexpr UINT_PTR kBandTimer = 1;
// In milliseconds: a cursor held outside the client area scrolls about 13 lines a second.
constexpr UINT kBandTimerPeriod = 75;

// The action of the notifications sent while a press of the user's is handled.
class ActionScope
{
public:
    // The old action is saved by the initializer before the body overwrites it, so scopes can nest
    // and each puts back what it found.
    ActionScope(UINT& action, UINT during) : m_Action(action), m_Before(action) { m_Action = during; }
    ~ActionScope() { m_Action = m_Before; }
    // A copy would restore the action a second time, at the wrong moment, so copying is ruled out.
    ActionScope(const ActionScope&) = delete;
    ActionScope& operator=(const ActionScope&) = delete;

private:
    UINT& m_Action;
    UINT m_Before;
};

bool IsKeyDown(int key)
{
    // GetKeyState sets the high bit of a SHORT while the key is down, which makes the value
    // negative.
    return ::GetKeyState(key) < 0;
}

// Either axis is enough, and the distance must be exceeded: with a system value of 4, a move of 4
// pixels is still a click and 5 starts a drag.
bool BeyondDragDistance(CPoint from, CPoint to)
{
    return std::abs(to.x - from.x) > ::GetSystemMetrics(SM_CXDRAG) ||
           std::abs(to.y - from.y) > ::GetSystemMetrics(SM_CYDRAG);
}
} // namespace

V_MFC_MultiTreeCtrl::V_MFC_MultiTreeCtrl() = default;

V_MFC_MultiTreeCtrl::~V_MFC_MultiTreeCtrl()
{
    DestroyWindow();
}

// Asks the base class directly; a null item counts as unselected, so callers may pass a missing
// caret item.
bool V_MFC_MultiTreeCtrl::IsSelected(HTREEITEM hItem) const
{
    return hItem != nullptr && (CTreeCtrl::GetItemState(hItem, TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

// The focused bit is answered from the caret rather than from the stored item state, since the
// caret is what this class treats as the focus.
UINT V_MFC_MultiTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    UINT state = CTreeCtrl::GetItemState(hItem, nStateMask & ~TVIS_FOCUSED);
    if ((nStateMask & TVIS_FOCUSED) != 0 && hItem != nullptr && hItem == GetSelectedItem())
        state |= TVIS_FOCUSED;
    return state;
}

// Sets selection and focus independently, though moving the native caret changes both. The caret
// is moved first, the selection it disturbs is repaired, and the bits already settled are taken
// out of the mask; what remains is applied at the end. Returns FALSE for a null item, or when the
// caret move fails or the parent forbids the change.
BOOL V_MFC_MultiTreeCtrl::SelectItem(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    if (hItem == nullptr)
        return FALSE;
    if (m_bMulti == 0)
        return SetItemState(hItem, nState, nStateMask);
    // These states are read before the caret moves, because the move itself changes them.
    const HTREEITEM hFocus = GetSelectedItem();
    const bool wasFocus = hItem == hFocus;
    const bool focusSelected = IsSelected(hFocus);
    const bool wasSelected = IsSelected(hItem);
    UINT state = nState & ~TVIS_FOCUSED;
    UINT mask = nStateMask & ~TVIS_FOCUSED;
    if ((nStateMask & TVIS_FOCUSED) != 0 && (nState & TVIS_FOCUSED) != 0)
    {
        // Moving the caret unselects the item it leaves: that item keeps its selection here.
        if (!wasFocus && focusSelected)
        {
            // With the caret taken away first, the later move to the new item has no old item to
            // unselect.
            Select(nullptr, TVGN_CARET);
            SetItemState(hFocus, TVIS_SELECTED, TVIS_SELECTED);
            UpdateWindow();
        }
        if (!Select(hItem, TVGN_CARET))
            return FALSE;
        if ((mask & TVIS_SELECTED) != 0)
        {
            // Moving the caret here has already selected the item, so the bit is done. The
            // exception is an item that was the caret but unselected: the caret does not move,
            // nothing gets selected, and the bit stays for the code below.
            if ((state & TVIS_SELECTED) != 0 && (!wasFocus || focusSelected))
            {
                mask &= ~TVIS_SELECTED;
                state &= ~TVIS_SELECTED;
            }
        }
        else if (!wasSelected)
        {
            // The caret selected it; it is to end focused but unselected.
            mask |= TVIS_SELECTED;
            state &= ~TVIS_SELECTED;
        }
    }
    else if ((nStateMask & TVIS_FOCUSED) != 0 && wasFocus)
    {
        // Dropping the caret also unselects the item, so a selection that is to survive is set
        // again afterwards.
        Select(nullptr, TVGN_CARET);
        if ((mask & TVIS_SELECTED) != 0)
        {
            if ((state & TVIS_SELECTED) != 0 && wasSelected)
                SetItemState(hItem, TVIS_SELECTED, TVIS_SELECTED);
            mask &= ~TVIS_SELECTED;
            state &= ~TVIS_SELECTED;
        }
        else if (wasSelected)
            SetItemState(hItem, TVIS_SELECTED, TVIS_SELECTED);
    }
    if (mask == 0)
        return TRUE;
    if ((mask & TVIS_SELECTED) != 0)
    {
        // Setting an item's state directly sends no selection notifications, so they are sent by
        // hand. A selected item is described in itemNew and an unselected one in itemOld; the
        // other stays zero, which tells the parent the direction of the change.
        NMTREEVIEW notify = {};
        notify.action = m_Action;
        TVITEM& part = (state & TVIS_SELECTED) != 0 ? notify.itemNew : notify.itemOld;
        part.mask = TVIF_HANDLE | TVIF_PARAM;
        part.hItem = hItem;
        part.lParam = static_cast<LPARAM>(GetItemData(hItem));
        notify.hdr.code = TVN_SELCHANGING;
        // A nonzero answer forbids the change, as with the native notification, and the state is
        // left alone.
        if (SendNotify(&notify.hdr) != 0)
            return FALSE;
        SetItemState(hItem, state, TVIS_SELECTED);
        notify.hdr.code = TVN_SELCHANGED;
        SendNotify(&notify.hdr);
        mask &= ~TVIS_SELECTED;
        state &= ~TVIS_SELECTED;
    }
    if (mask == 0)
        return TRUE;
    return SetItemState(hItem, state, mask);
}

void V_MFC_MultiTreeCtrl::SelectAll(BOOL bSelect)
{
    SelectAllExcept(bSelect, nullptr);
}

// Items already in the wanted state are skipped, so the parent gets no notifications for them.
// Only the selected bit is in the mask, so the caret stays where it is.
void V_MFC_MultiTreeCtrl::SelectAllExcept(BOOL bSelect, HTREEITEM hExcept)
{
    const bool select = bSelect != FALSE;
    for (HTREEITEM hItem = GetFirstVisibleItem(); hItem != nullptr; hItem = GetNextVisibleItem(hItem))
        if (hItem != hExcept && IsSelected(hItem) != select)
            SelectItem(hItem, select ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

// The ends may come in either order. With rows A to E and the ends D and B, the walk meets B,
// waits for D, and selects B, C and D. Equal ends select one item, and with one end null only the
// other is selected.
void V_MFC_MultiTreeCtrl::SelectRange(HTREEITEM hFirst, HTREEITEM hLast, BOOL bDeselectOthers)
{
    // The walk meets one end first and selects until it meets the other.
    HTREEITEM hEnd = nullptr;
    for (HTREEITEM hItem = GetFirstVisibleItem(); hItem != nullptr; hItem = GetNextVisibleItem(hItem))
    {
        bool inRange = hEnd != nullptr;
        if (!inRange && (hItem == hFirst || hItem == hLast))
        {
            hEnd = hItem == hFirst ? hLast : hFirst;
            inRange = true;
        }
        if (inRange)
        {
            if (!IsSelected(hItem))
                SelectItem(hItem, TVIS_SELECTED, TVIS_SELECTED);
            if (hItem == hEnd)
                hEnd = nullptr;
        }
        else if (bDeselectOthers && IsSelected(hItem))
            SelectItem(hItem, 0, TVIS_SELECTED);
    }
}

// Returns whether the caret is among the items visited, which the collapse handler uses to decide
// about the caret.
BOOL V_MFC_MultiTreeCtrl::SelectChildren(HTREEITEM hParent, BOOL bSelect, BOOL bRecurse)
{
    const HTREEITEM hFocus = GetSelectedItem();
    bool hadFocus = false;
    for (HTREEITEM hChild = GetChildItem(hParent); hChild != nullptr; hChild = GetNextSiblingItem(hChild))
    {
        hadFocus = hadFocus || hChild == hFocus;
        SelectItem(hChild, bSelect != FALSE ? TVIS_SELECTED : 0, TVIS_SELECTED);
        // The recursive call stands first in the expression: after a known caret, the short
        // circuit would otherwise skip the deeper items.
        if (bRecurse != FALSE && ItemHasChildren(hChild))
            hadFocus = SelectChildren(hChild, bSelect, TRUE) != FALSE || hadFocus;
    }
    return hadFocus ? TRUE : FALSE;
}

// Only the focused bit is in the mask, so SelectItem leaves the selection of the items as it was.
// A null item takes the caret away altogether.
void V_MFC_MultiTreeCtrl::SetFocusItem(HTREEITEM hItem)
{
    if (hItem != nullptr)
        SelectItem(hItem, TVIS_FOCUSED, TVIS_FOCUSED);
    else if (const HTREEITEM hFocus = GetSelectedItem())
        SelectItem(hFocus, 0, TVIS_FOCUSED);
}

// Going back to single selection leaves at most the caret item selected, and only if it was
// selected before. The states are cleared directly, without the notifications SelectItem would
// send. Returns the previous mode.
BOOL V_MFC_MultiTreeCtrl::SetMultiSelect(BOOL bMulti)
{
    const BOOL previous = m_bMulti != 0 ? TRUE : FALSE;
    m_bMulti = bMulti != FALSE ? 1 : 0;
    if (m_bMulti == 0)
    {
        const HTREEITEM hFocus = GetSelectedItem();
        const bool keep = IsSelected(hFocus);
        for (HTREEITEM hItem = GetFirstVisibleItem(); hItem != nullptr; hItem = GetNextVisibleItem(hItem))
            if (hItem != hFocus || !keep)
                SetItemState(hItem, 0, TVIS_SELECTED);
        if (keep)
        {
            // Selecting the item that already is the caret would change nothing, so the caret is
            // dropped first to make the second call take effect.
            Select(nullptr, TVGN_CARET);
            Select(hFocus, TVGN_CARET);
        }
    }
    return previous;
}

HTREEITEM V_MFC_MultiTreeCtrl::GetFirstSelectedItem() const
{
    for (HTREEITEM hItem = GetFirstVisibleItem(); hItem != nullptr; hItem = GetNextVisibleItem(hItem))
        if (IsSelected(hItem))
            return hItem;
    return nullptr;
}

HTREEITEM V_MFC_MultiTreeCtrl::GetNextSelectedItem(HTREEITEM hItem) const
{
    for (HTREEITEM hNext = GetNextVisibleItem(hItem); hNext != nullptr; hNext = GetNextVisibleItem(hNext))
        if (IsSelected(hNext))
            return hNext;
    return nullptr;
}

UINT V_MFC_MultiTreeCtrl::GetSelectedCount() const
{
    UINT count = 0;
    for (HTREEITEM hItem = GetFirstSelectedItem(); hItem != nullptr; hItem = GetNextSelectedItem(hItem))
        ++count;
    return count;
}

void V_MFC_MultiTreeCtrl::GetSelectedList(std::vector<HTREEITEM>& list) const
{
    list.clear();
    for (HTREEITEM hItem = GetFirstSelectedItem(); hItem != nullptr; hItem = GetNextSelectedItem(hItem))
        list.push_back(hItem);
}

UINT V_MFC_MultiTreeCtrl::GetChildCount(HTREEITEM hItem) const
{
    UINT count = 0;
    for (HTREEITEM hChild = GetChildItem(hItem); hChild != nullptr; hChild = GetNextSiblingItem(hChild))
        ++count;
    return count;
}

// Fills in the sender and hands the header to the parent. Without a parent the result is 0, which
// SelectItem takes as consent.
LRESULT V_MFC_MultiTreeCtrl::SendNotify(NMHDR* pHeader)
{
    CWnd* pParent = GetParent();
    if (pParent == nullptr || pHeader == nullptr)
        return 0;
    pHeader->hwndFrom = m_hWnd;
    pHeader->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    // The flag marks notifications sent by this class while the parent handles them. It is
    // restored rather than cleared, because the parent may cause another notification from inside
    // its handler.
    const uint32_t wasEmulated = m_bEmulated;
    m_bEmulated = 1;
    const LRESULT result = pParent->SendMessage(WM_NOTIFY, pHeader->idFrom, reinterpret_cast<LPARAM>(pHeader));
    m_bEmulated = wasEmulated;
    return result;
}

void V_MFC_MultiTreeCtrl::NotifyClick(bool left)
{
    NMHDR click = {};
    click.code = left ? NM_CLICK : NM_RCLICK;
    SendNotify(&click);
}

void V_MFC_MultiTreeCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    OnButtonDown(true, nFlags, point);
}

void V_MFC_MultiTreeCtrl::OnRButtonDown(UINT nFlags, CPoint point)
{
    OnButtonDown(false, nFlags, point);
}

// Sorts a press by what lies under it. Expand buttons and check boxes keep their native handling,
// the icon or label of an item selects, and the indent, the space right of a label or no item at
// all starts a band.
void V_MFC_MultiTreeCtrl::OnButtonDown(bool left, UINT nFlags, CPoint point)
{
    if (m_bMulti == 0)
    {
        Default();
        return;
    }
    UINT flags = 0;
    const HTREEITEM hItem = HitTest(point, &flags);
    const bool onButton = (flags & TVHT_ONITEMBUTTON) != 0;
    const bool onCheckBox =
        left && (GetStyle() & TVS_CHECKBOXES) != 0 && (flags & TVHT_ONITEMSTATEICON) != 0;
    // A collapse by the button deselects what it hides: the parent hears those changes as the user's too.
    ActionScope action(m_Action, TVC_BYMOUSE);
    if (hItem != nullptr && (onButton || onCheckBox))
    {
        Default();
        return;
    }
    // The handle is kept in a local so that the window can still be tested after the parent's
    // handlers have run.
    const HWND hWnd = m_hWnd;
    if (hItem != nullptr && (flags & (TVHT_NOWHERE | TVHT_ONITEMINDENT | TVHT_ONITEMRIGHT)) == 0)
    {
        SelectOnButtonDown(nFlags, hItem, left);
        // The parent may have destroyed the tree while it heard of the selection.
        if (::IsWindow(hWnd))
            TrackClick(hItem, left, nFlags, point);
        return;
    }
    DoBanding(left, nFlags, point);
}

// Does the part of the selection due at the press; TrackClick does the rest at the release. A
// plain left press on an unselected item selects it at once, while a Ctrl press waits for the
// release to toggle.
void V_MFC_MultiTreeCtrl::SelectOnButtonDown(UINT nFlags, HTREEITEM hItem, bool left)
{
    const bool shift = (nFlags & MK_SHIFT) != 0;
    const bool control = (nFlags & MK_CONTROL) != 0;
    if (left)
    {
        if (!shift)
        {
            // A press on a selected item keeps a multiple selection until the release: it may start a drag of all.
            if (!control && !IsSelected(hItem))
            {
                SelectAllExcept(FALSE, hItem);
                SelectItem(hItem, kSelectedAndFocused, kSelectedAndFocused);
            }
            m_hSelect = nullptr;
            return;
        }
        // The anchor is taken from the caret before SetFocusItem moves it, then kept for further
        // Shift presses. With the caret on B, Shift on D selects B to D, and Shift on A next
        // selects A to B.
        if (m_hSelect == nullptr)
            m_hSelect = GetSelectedItem();
        // Ctrl with Shift adds the range to the selection; Shift alone replaces the selection with
        // it.
        SelectRange(m_hSelect, hItem, control ? FALSE : TRUE);
        SetFocusItem(hItem);
        return;
    }
    if (control)
    {
        if (!shift)
            m_hSelect = hItem;
        return;
    }
    if (shift)
        return;
    // A right press inside a multiple selection keeps it whole and only moves the caret.
    if (!IsSelected(hItem))
        SelectAllExcept(FALSE, hItem);
    SelectItem(hItem, kSelectedAndFocused, kSelectedAndFocused);
}

// Runs its own message loop until the button is released, the mouse goes beyond the drag distance
// or the capture is lost. The release is taken here and not dispatched, so the click notification
// is sent by hand. Losing the capture ends in neither click nor drag and changes nothing further.
void V_MFC_MultiTreeCtrl::TrackClick(HTREEITEM hItem, bool left, UINT nFlags, CPoint point)
{
    enum class Ending
    {
        None,
        Click,
        Drag
    };
    Ending ending = Ending::None;
    const HWND hWnd = m_hWnd;
    ::SetCapture(hWnd);
    for (MSG msg = {}; ::GetCapture() == hWnd && ::GetMessage(&msg, nullptr, 0, 0);)
    {
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == hWnd &&
            BeyondDragDistance(point, CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam))))
        {
            ending = Ending::Drag;
            break;
        }
        if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP)
        {
            ending = Ending::Click;
            break;
        }
        if (msg.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::DispatchMessage(&msg);
    }
    // Dispatched messages can destroy the window, so nothing of the tree is touched before this
    // test.
    if (!::IsWindow(hWnd))
        return;
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    if (ending == Ending::Click)
    {
        // With Shift, the range was already selected at the press. Otherwise Ctrl toggles the
        // item, and a plain click now reduces a multiple selection to this item.
        if (left && (nFlags & MK_SHIFT) == 0)
        {
            if ((nFlags & MK_CONTROL) != 0)
                SelectItem(hItem, (IsSelected(hItem) ? 0 : TVIS_SELECTED) | TVIS_FOCUSED, kSelectedAndFocused);
            else
            {
                SelectAllExcept(FALSE, hItem);
                SelectItem(hItem, kSelectedAndFocused, kSelectedAndFocused);
            }
        }
        if (::GetFocus() != hWnd)
            SetFocus();
        NotifyClick(left);
    }
    else if (ending == Ending::Drag)
    {
        // A Ctrl press may have left the item unselected; it joins the selection before the parent
        // hears of the drag. Other selected items stay selected.
        SelectItem(hItem, kSelectedAndFocused, kSelectedAndFocused);
        if ((GetStyle() & TVS_DISABLEDRAGDROP) == 0 && ::IsWindow(hWnd))
        {
            NMTREEVIEW drag = {};
            drag.hdr.code = left ? TVN_BEGINDRAG : TVN_BEGINRDRAG;
            drag.action = m_Action;
            drag.itemNew.mask = TVIF_HANDLE | TVIF_PARAM;
            drag.itemNew.hItem = hItem;
            drag.itemNew.lParam = static_cast<LPARAM>(GetItemData(hItem));
            // The drag starts where the button went down, not where the distance was exceeded.
            drag.ptDrag = point;
            SendNotify(&drag.hdr);
        }
    }
}

// Gives a point that moves with the content as the tree scrolls, in client coordinates. It is (0,
// 0) for a tree with no root item.
CPoint V_MFC_MultiTreeCtrl::ContentOrigin() const
{
    CRect row;
    const HTREEITEM hRoot = GetRootItem();
    if (hRoot == nullptr || !GetItemRect(hRoot, &row, FALSE))
        return CPoint(0, 0);
    // The rows span the client's width whatever the horizontal scroll; the labels move with it.
    CRect label;
    GetItemRect(hRoot, &label, TRUE);
    return CPoint(label.left, row.top);
}

// Tracks a rubber band from a press on empty space, in a message loop of its own. Without
// modifiers the band replaces the selection; with Shift or Ctrl it works on the selection
// remembered at the start. A press that never becomes a band clears the selection if no modifier
// was held.
void V_MFC_MultiTreeCtrl::DoBanding(bool left, UINT nFlags, CPoint point)
{
    const HWND hWnd = m_hWnd;
    if (::GetFocus() != hWnd)
        SetFocus();
    ::SetCapture(hWnd);
    const UINT mode = nFlags & (MK_SHIFT | MK_CONTROL);
    std::vector<HTREEITEM> remembered;
    if (mode != 0)
        GetSelectedList(remembered);
    SetTimer(kBandTimer, kBandTimerPeriod, nullptr);
    // The start stays on the content while the band scrolls the tree.
    const CPoint start = point - ContentOrigin();
    bool banding = false;
    CRect band(0, 0, 0, 0);

    // Repainting the area under the band removes its frame; the extra pixel on each side covers
    // the edges.
    auto eraseBand = [&]()
    {
        CRect frame = band;
        frame.InflateRect(1, 1);
        InvalidateRect(&frame, TRUE);
        UpdateWindow();
    };
    auto move = [&](CPoint cursor)
    {
        if (!banding)
        {
            if (!BeyondDragDistance(start + ContentOrigin(), cursor))
                return;
            banding = true;
            if (mode == 0)
                SelectAll(FALSE);
        }
        else
            eraseBand();
        // The scrolling comes before the start point is worked out, so the band is measured
        // against the new origin.
        CRect client;
        GetClientRect(&client);
        if (cursor.y < client.top)
            SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        else if (cursor.y >= client.bottom)
            SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        if (cursor.x < client.left)
            SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
        else if (cursor.x >= client.right)
            SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
        const CPoint from = start + ContentOrigin();
        band.SetRect(from.x, from.y, cursor.x, cursor.y);
        band.NormalizeRect();
        // The items are repainted in this call, before the frame is drawn; a later repaint would
        // wipe parts of it out.
        UpdateBandSelection(band, mode, remembered);
        CClientDC dc(this);
        dc.DrawFocusRect(&band);
    };

    MSG ended = {};
    for (MSG msg = {}; ::GetCapture() == hWnd && ::GetMessage(&msg, nullptr, 0, 0);)
    {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
        {
            SelectAll(FALSE);
            ended = msg;
            break;
        }
        if (msg.message == WM_TIMER && msg.hwnd == hWnd && msg.wParam == kBandTimer)
        {
            // Outside the client area the timer keeps the band moving, which scrolls the tree.
            CPoint cursor;
            ::GetCursorPos(&cursor);
            ScreenToClient(&cursor);
            CRect client;
            GetClientRect(&client);
            // Inside the client area mouse moves are enough, so the tick is passed on like other
            // messages.
            if (!client.PtInRect(cursor))
            {
                move(cursor);
                continue;
            }
        }
        else if (msg.message == WM_MOUSEMOVE && msg.hwnd == hWnd)
        {
            move(CPoint(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)));
            continue;
        }
        else if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP)
        {
            ended = msg;
            break;
        }
        else if (msg.message == WM_QUIT)
        {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::DispatchMessage(&msg);
        if (!::IsWindow(hWnd))
            return;
    }
    if (!::IsWindow(hWnd))
        return;
    KillTimer(kBandTimer);
    if (::GetCapture() == hWnd)
        ::ReleaseCapture();
    if (banding)
        eraseBand();
    else if (mode == 0)
        SelectAll(FALSE);
    // The native control never saw the press, so the parent is told of the click by hand, even
    // after a band.
    NotifyClick(left);
    // The release or Escape that ended the loop is dispatched only now, after the timer and the
    // capture are gone. If the capture was lost, there is no such message.
    if (ended.message != 0 && ::IsWindow(hWnd))
        ::DispatchMessage(&ended);
}

// Works out each walked item's state from the band and the remembered selection, so a shrinking
// band undoes what it did. With Ctrl, A remembered and the band over A and B, A goes off and B on;
// when the band leaves them, A comes back and B goes off.
void V_MFC_MultiTreeCtrl::UpdateBandSelection(const CRect& band, UINT mode, std::vector<HTREEITEM>& remembered)
{
    for (HTREEITEM hItem = GetFirstVisibleItem(); hItem != nullptr; hItem = GetNextVisibleItem(hItem))
    {
        CRect rect;
        GetItemRect(hItem, &rect, m_bBandLabel != 0 ? TRUE : FALSE);
        CRect common;
        const bool inside = common.IntersectRect(rect, band);
        const bool selected = IsSelected(hItem);
        const auto found = std::find(remembered.begin(), remembered.end(), hItem);
        const bool wasSelected = found != remembered.end();
        if (inside)
        {
            if (!selected && !wasSelected)
                SelectItem(hItem, TVIS_SELECTED, TVIS_SELECTED);
            else if ((mode & MK_CONTROL) != 0 && wasSelected)
            {
                if (selected)
                    SelectItem(hItem, 0, TVIS_SELECTED);
            }
            else if ((mode & MK_SHIFT) != 0 && wasSelected)
                remembered.erase(found);
        }
        else if (selected && !wasSelected)
            SelectItem(hItem, 0, TVIS_SELECTED);
        else if (!selected && wasSelected)
            SelectItem(hItem, TVIS_SELECTED, TVIS_SELECTED);
    }
    UpdateWindow();
}

// Only the up and down arrows are handled here. Shift extends the range from the anchor, Ctrl
// moves the caret alone, and without either the native control moves after the selection is
// cleared.
void V_MFC_MultiTreeCtrl::OnKeyDown(UINT nChar, UINT, UINT)
{
    if (m_bMulti == 0 || (nChar != VK_UP && nChar != VK_DOWN))
    {
        Default();
        return;
    }
    const HWND hWnd = m_hWnd;
    ActionScope action(m_Action, TVC_BYKEYBOARD);
    const bool control = IsKeyDown(VK_CONTROL);
    const bool shift = IsKeyDown(VK_SHIFT);
    // Read before the default handling, which may move the caret itself; the next item is counted
    // from this one.
    const HTREEITEM hFocus = GetSelectedItem();
    if (m_hSelect == nullptr)
        m_hSelect = hFocus;
    if (!control && !shift)
    {
        m_hSelect = nullptr;
        // The native caret move unselects only the item it leaves, so the other selected items are
        // cleared first.
        SelectAll(FALSE);
    }
    Default();
    if (hFocus == nullptr || !(control || shift) || !::IsWindow(hWnd))
        return;
    HTREEITEM hNext = GetNextItem(hFocus, nChar == VK_UP ? TVGN_PREVIOUSVISIBLE : TVGN_NEXTVISIBLE);
    // At the first or last row there is no neighbour, so the caret item itself is used.
    if (hNext == nullptr)
        hNext = hFocus;
    if (shift)
        SelectRange(m_hSelect, hNext, TRUE);
    else
        SetFocusItem(hNext);
}

// Before a collapse, the items about to be hidden are unselected. If the caret is among them, the
// native control would move it to the collapsing item and select that, so the caret is dropped
// when that item is not selected.
BOOL V_MFC_MultiTreeCtrl::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (m_bMulti == 0)
        return FALSE;
    const auto* pTreeView = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    // Masking with TVE_TOGGLE (3) compares both low bits, so TVE_COLLAPSE (1) matches and
    // TVE_EXPAND (2) does not.
    const bool collapse = (pTreeView->action & TVE_TOGGLE) == TVE_COLLAPSE ||
                          (pTreeView->action & TVE_COLLAPSERESET) != 0;
    const HTREEITEM hItem = pTreeView->itemNew.hItem;
    if (!collapse || hItem == nullptr)
        return FALSE;
    // Hidden items keep no selection: nothing unseen is acted on.
    if (SelectChildren(hItem, FALSE, TRUE) && !IsSelected(hItem))
        Select(nullptr, TVGN_CARET);
    // The parent hears of the expansion too.
    return FALSE;
}

// Selected labels are drawn differently with and without the focus, so a change of focus has to
// repaint them all, not just the caret item.
void V_MFC_MultiTreeCtrl::InvalidateSelectedLabels()
{
    for (HTREEITEM hItem = GetFirstSelectedItem(); hItem != nullptr; hItem = GetNextSelectedItem(hItem))
    {
        CRect label;
        if (GetItemRect(hItem, &label, TRUE))
            InvalidateRect(&label, TRUE);
    }
}

void V_MFC_MultiTreeCtrl::OnSetFocus(CWnd* pOldWnd)
{
    // The base class runs first, so the labels are marked for repainting after it has handled the
    // new focus.
    CTreeCtrl::OnSetFocus(pOldWnd);
    if (m_bMulti != 0)
        InvalidateSelectedLabels();
}

void V_MFC_MultiTreeCtrl::OnKillFocus(CWnd* pNewWnd)
{
    CTreeCtrl::OnKillFocus(pNewWnd);
    if (m_bMulti != 0)
        InvalidateSelectedLabels();
}
