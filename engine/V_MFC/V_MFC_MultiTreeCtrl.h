#pragma once
// A tree in which any number of items are selected, one of them carrying the focus (the caret). Every selection
// change it makes is announced to the parent with TVN_SELCHANGING (which may refuse it) and TVN_SELCHANGED, so a
// panel handles the changes it asks for and the user's alike. The mouse selects by click, Ctrl+click (toggle),
// Shift+click (range) and a rubber band over empty space; Up and Down move the caret, with Shift extending the range
// and Ctrl moving the focus alone.

#include "mfc/Mfc.h"

#include <cstdint>
#include <vector>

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
    // The visible items from whichever of the two comes first down to the other, both included.
    void SelectRange(HTREEITEM hFirst, HTREEITEM hLast, BOOL bDeselectOthers);
    // Each child, and with recurse each descendant, takes the selection; true when the focus item was among them.
    BOOL SelectChildren(HTREEITEM hParent, BOOL bSelect, BOOL bRecurse);
    // With an item it gets the focus without changing its selection; with null the caret is removed.
    void SetFocusItem(HTREEITEM hItem);
    // Switching off keeps only the focus item selected (when it was) and makes it the caret again.
    BOOL SetMultiSelect(BOOL bMulti);
    // The visible selected items, in tree order.
    HTREEITEM GetFirstSelectedItem() const;
    HTREEITEM GetNextSelectedItem(HTREEITEM hItem) const;
    UINT GetSelectedCount() const;
    void GetSelectedList(std::vector<HTREEITEM>& list) const;
    UINT GetChildCount(HTREEITEM hItem) const;
    // Sends WM_NOTIFY to the parent with the control's id.
    LRESULT SendNotify(NMHDR* pHeader);

    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    BOOL OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);

    uint32_t m_bMulti = 1;
    // The anchor of Shift selections; null when unset.
    HTREEITEM m_hSelect = nullptr;
    // Set while the control sends a notification of its own.
    uint32_t m_bEmulated = 0;
    // The rubber band tests the item labels only instead of whole rows.
    uint32_t m_bBandLabel = 0;

private:
    bool IsSelected(HTREEITEM hItem) const;
    void OnButtonDown(bool left, UINT nFlags, CPoint point);
    void SelectOnButtonDown(UINT nFlags, HTREEITEM hItem, bool left);
    // Holds the mouse until the button goes up (a click) or the mouse moves past the drag distance (a drag).
    void TrackClick(HTREEITEM hItem, bool left, UINT nFlags, CPoint point);
    // The rubber band from a press beside the items, held until the button goes up or Escape is pressed.
    void DoBanding(bool left, UINT nFlags, CPoint point);
    void UpdateBandSelection(const CRect& band, UINT mode, std::vector<HTREEITEM>& remembered);
    // Where the tree's content begins in the client area: the band keeps its start there while the tree scrolls.
    CPoint ContentOrigin() const;
    void NotifyClick(bool left);
    void InvalidateSelectedLabels();

    // The action the selection notifications carry: the user's mouse or key while one of their presses is handled,
    // so a panel can tell those changes from the ones it asked for itself.
    UINT m_Action = TVC_UNKNOWN;

    DECLARE_MESSAGE_MAP()
};
