#include "V_MFC/V_MFC_MultiTreeCtrl.h"

IMPLEMENT_DYNAMIC(V_MFC_MultiTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(V_MFC_MultiTreeCtrl, CTreeCtrl)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

V_MFC_MultiTreeCtrl::V_MFC_MultiTreeCtrl() = default;

V_MFC_MultiTreeCtrl::~V_MFC_MultiTreeCtrl()
{
    DestroyWindow();
}

bool V_MFC_MultiTreeCtrl::IsSelected(HTREEITEM hItem) const
{
    return hItem != nullptr && (CTreeCtrl::GetItemState(hItem, TVIS_SELECTED) & TVIS_SELECTED) != 0;
}

UINT V_MFC_MultiTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    UINT state = CTreeCtrl::GetItemState(hItem, nStateMask & ~TVIS_FOCUSED);
    if ((nStateMask & TVIS_FOCUSED) != 0 && hItem != nullptr && hItem == GetSelectedItem())
        state |= TVIS_FOCUSED;
    return state;
}

BOOL V_MFC_MultiTreeCtrl::SelectItem(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    return ChangeItem(hItem, nState, nStateMask, TVC_UNKNOWN);
}

BOOL V_MFC_MultiTreeCtrl::ChangeItem(HTREEITEM hItem, UINT nState, UINT nStateMask, UINT action)
{
    if (hItem == nullptr)
        return FALSE;
    if (m_bMulti == 0)
        return SetItemState(hItem, nState, nStateMask);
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
            Select(nullptr, TVGN_CARET);
            SetItemState(hFocus, TVIS_SELECTED, TVIS_SELECTED);
            UpdateWindow();
        }
        if (!Select(hItem, TVGN_CARET))
            return FALSE;
        if ((mask & TVIS_SELECTED) != 0)
        {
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
        NMTREEVIEW notify = {};
        notify.action = action;
        TVITEM& part = (state & TVIS_SELECTED) != 0 ? notify.itemNew : notify.itemOld;
        part.mask = TVIF_HANDLE | TVIF_PARAM;
        part.hItem = hItem;
        part.lParam = static_cast<LPARAM>(GetItemData(hItem));
        notify.hdr.code = TVN_SELCHANGING;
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
    ChangeAllExcept(bSelect, nullptr, TVC_UNKNOWN);
}

void V_MFC_MultiTreeCtrl::SelectAllExcept(BOOL bSelect, HTREEITEM hExcept)
{
    ChangeAllExcept(bSelect, hExcept, TVC_UNKNOWN);
}

void V_MFC_MultiTreeCtrl::ChangeAllExcept(BOOL bSelect, HTREEITEM hExcept, UINT action)
{
    const bool select = bSelect != FALSE;
    for (HTREEITEM hItem = GetFirstVisibleItem(); hItem != nullptr; hItem = GetNextVisibleItem(hItem))
        if (hItem != hExcept && IsSelected(hItem) != select)
            ChangeItem(hItem, select ? TVIS_SELECTED : 0, TVIS_SELECTED, action);
}

void V_MFC_MultiTreeCtrl::SetFocusItem(HTREEITEM hItem)
{
    if (hItem != nullptr)
        SelectItem(hItem, TVIS_FOCUSED, TVIS_FOCUSED);
    else if (const HTREEITEM hFocus = GetSelectedItem())
        SelectItem(hFocus, 0, TVIS_FOCUSED);
}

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

LRESULT V_MFC_MultiTreeCtrl::SendNotify(NMHDR* pHeader)
{
    CWnd* pParent = GetParent();
    if (pParent == nullptr || pHeader == nullptr)
        return 0;
    pHeader->hwndFrom = m_hWnd;
    pHeader->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    const uint32_t wasEmulated = m_bEmulated;
    m_bEmulated = 1;
    const LRESULT result = pParent->SendMessage(WM_NOTIFY, pHeader->idFrom, reinterpret_cast<LPARAM>(pHeader));
    m_bEmulated = wasEmulated;
    return result;
}

void V_MFC_MultiTreeCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    UINT flags = 0;
    const HTREEITEM hItem = HitTest(point, &flags);
    if (m_bMulti == 0 || hItem == nullptr || (flags & TVHT_ONITEM) == 0)
    {
        Default();
        return;
    }
    SetFocus();
    // A click on an item of a multiple selection leaves that item alone selected; Ctrl toggles it instead.
    constexpr UINT kSelectedAndFocused = TVIS_SELECTED | TVIS_FOCUSED;
    if ((nFlags & MK_CONTROL) != 0)
        ChangeItem(hItem, (IsSelected(hItem) ? 0 : TVIS_SELECTED) | TVIS_FOCUSED, kSelectedAndFocused, TVC_BYMOUSE);
    else
    {
        ChangeAllExcept(FALSE, hItem, TVC_BYMOUSE);
        ChangeItem(hItem, kSelectedAndFocused, kSelectedAndFocused, TVC_BYMOUSE);
    }
    NMHDR click = {};
    click.code = NM_CLICK;
    SendNotify(&click);
}
