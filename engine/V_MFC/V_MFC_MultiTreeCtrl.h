#pragma once
// A tree in which any number of items are selected, one of them carrying the focus (the caret). Every selection
// change it makes is announced to the parent with TVN_SELCHANGING (which may refuse it) and TVN_SELCHANGED, so a
// panel handles the changes it asks for and the user's clicks alike. A click selects the item alone, Ctrl+click
// toggles it.

#include "mfc/Mfc.h"

#include <cstdint>

class V_MFC_MultiTreeCtrl : public CTreeCtrl
{
    DECLARE_DYNAMIC(V_MFC_MultiTreeCtrl)
public:
    V_MFC_MultiTreeCtrl();
    ~V_MFC_MultiTreeCtrl() override;

    // The tree's state, with TVIS_FOCUSED for the caret item whether or not the tree has the keyboard focus.
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const;
    using CTreeCtrl::SelectItem;
    // Sets TVIS_SELECTED and TVIS_FOCUSED; false when the parent refused the change or the caret cannot move.
    BOOL SelectItem(HTREEITEM hItem, UINT nState, UINT nStateMask);
    // Every visible item whose selection differs from select, through SelectItem.
    void SelectAll(BOOL bSelect);
    void SelectAllExcept(BOOL bSelect, HTREEITEM hExcept);
    // With an item it gets the focus without changing its selection; with null the caret is removed.
    void SetFocusItem(HTREEITEM hItem);
    // Switching off keeps only the focus item selected (when it was) and makes it the caret again.
    BOOL SetMultiSelect(BOOL bMulti);
    // The visible selected items, in tree order.
    HTREEITEM GetFirstSelectedItem() const;
    HTREEITEM GetNextSelectedItem(HTREEITEM hItem) const;
    UINT GetSelectedCount() const;
    // Sends WM_NOTIFY to the parent with the control's id.
    LRESULT SendNotify(NMHDR* pHeader);

    void OnLButtonDown(UINT nFlags, CPoint point);

    uint32_t m_bMulti = 1;
    // Set while the control sends a notification of its own.
    uint32_t m_bEmulated = 0;

private:
    bool IsSelected(HTREEITEM hItem) const;
    // The selection notifications carry the action: TVC_BYMOUSE for the user's clicks, so a panel can tell them
    // from the changes it asked for itself.
    BOOL ChangeItem(HTREEITEM hItem, UINT nState, UINT nStateMask, UINT action);
    void ChangeAllExcept(BOOL bSelect, HTREEITEM hExcept, UINT action);

    DECLARE_MESSAGE_MAP()
};
