#include "V_MFC/V_MFC_MultiTreeCtrl.h"

IMPLEMENT_DYNAMIC(V_MFC_MultiTreeCtrl, CTreeCtrl)

V_MFC_MultiTreeCtrl::V_MFC_MultiTreeCtrl() = default;

BOOL V_MFC_MultiTreeCtrl::SetMultiSelect(BOOL on)
{
    const BOOL previous = m_bMulti != 0 ? TRUE : FALSE;
    m_bMulti = on != FALSE ? 1 : 0;
    if (on == FALSE && GetSafeHwnd() != nullptr)
    {
        const HTREEITEM hCaret = GetSelectedItem();
        const bool caretSelected = hCaret != nullptr && IsSelected(hCaret);
        SelectAllExcept(FALSE, caretSelected ? hCaret : nullptr);
        if (caretSelected)
            Select(hCaret, TVGN_CARET);
    }
    return previous;
}

BOOL V_MFC_MultiTreeCtrl::SelectItem(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    return SetItemState(hItem, nState, nStateMask);
}

void V_MFC_MultiTreeCtrl::SelectAll(BOOL select)
{
    SelectAllExcept(select, nullptr);
}

void V_MFC_MultiTreeCtrl::SelectAllExcept(BOOL select, HTREEITEM hExcept)
{
    const bool wanted = select != FALSE;
    for (HTREEITEM hItem = GetRootItem(); hItem != nullptr; hItem = GetNextVisibleItem(hItem))
        if (hItem != hExcept && IsSelected(hItem) != wanted)
            SelectItem(hItem, wanted ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

HTREEITEM V_MFC_MultiTreeCtrl::GetFirstSelectedItem() const
{
    for (HTREEITEM hItem = GetRootItem(); hItem != nullptr; hItem = GetNextVisibleItem(hItem))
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
