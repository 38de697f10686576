#pragma once
// A tree control whose items carry their selected state independently of the caret, so a panel can mark several
// items (a point and its trap, say) selected at once. Only the single-selection use is built: with multi-selection
// off it is the plain tree, and selecting through it sets the state without notifying anyone.

#include "mfc/Mfc.h"

#include <cstdint>

// Visible items are those reached from the first root item going down through expanded parents, scrolled into
// view or not.
class V_MFC_MultiTreeCtrl : public CTreeCtrl
{
    DECLARE_DYNAMIC(V_MFC_MultiTreeCtrl)
public:
    V_MFC_MultiTreeCtrl();

    // Switching off keeps only the caret item selected (when it was) and makes it the caret again. Returns the
    // previous setting.
    BOOL SetMultiSelect(BOOL on);
    BOOL IsMultiSelect() const { return m_bMulti != 0; }

    // Sets or clears the item's selected state; no notification is sent.
    BOOL SelectItem(HTREEITEM hItem, UINT nState, UINT nStateMask);
    using CTreeCtrl::SelectItem;
    // Every visible item whose selection differs from select is changed through SelectItem.
    void SelectAll(BOOL select);
    void SelectAllExcept(BOOL select, HTREEITEM hExcept);

    // The visible selected items, in tree order.
    HTREEITEM GetFirstSelectedItem() const;
    HTREEITEM GetNextSelectedItem(HTREEITEM hItem) const;
    UINT GetSelectedCount() const;

    uint32_t m_bMulti = 1;
    HTREEITEM m_hSelect = nullptr;
    uint32_t m_bEmulated = 0;
    uint32_t m_bBandLabel = 0;

private:
    bool IsSelected(HTREEITEM hItem) const { return (GetItemState(hItem, TVIS_SELECTED) & TVIS_SELECTED) != 0; }
};
