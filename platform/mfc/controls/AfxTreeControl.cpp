// Tree controls over wx's generic tree: wx keeps the items and draws them; the clicks, keys, selection rules and
// notifications are the layer's, so the caret, the selected states, the drop highlight and the drag start behave
// as the editor's tree controls expect (several items may carry TVIS_SELECTED; the parent may refuse a change).

#include "mfc/controls/AfxControls.h"
#include "mfc/controls/CImageList.h"
#include "mfc/controls/CTreeCtrl.h"
#include "mfc/gdi/AfxGdi.h"
#include "mfc/window/AfxBehaviours.h"
#include "mfc/window/AfxUser32.h"

#include <wx/dcmemory.h>
#include <wx/imaglist.h>
#include <wx/renderer.h>
#include <wx/treectrl.h>

#include <set>

// Turns TreeView messages and CTreeCtrl calls into operations on a wx tree widget and reports
// changes back to the parent window as notifications. Input messages reach AfxTree::DefProc, which
// routes them to Click, Key or ScrollLine, and these end in SelectCaret, Expand or a notification.
// The CTreeCtrl methods find the same AfxTree through the window's record and work on the same
// caret, drop highlight and set of live handles. An HTREEITEM is the wx item's own pointer, so
// handles are looked up in that set before wx is asked about them. A notification handler may
// destroy the window, so code that continues after one first looks the window up again.
IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

namespace
{
// Per-item data that wx has no slot for. It is handed to wx when the item is inserted, and wx
// deletes it together with the item.
class AfxTreeItemData : public wxTreeItemData
{
public:
    LPARAM lParam = 0;
    // Counted the framework's way: 0 is no state image and, in a check box tree, 1 is unchecked
    // and 2 is checked. SetStateImage converts it to wx's numbering.
    int stateImage = 0;
};

class AfxTreeWidget : public wxTreeCtrl
{
public:
    AfxTreeWidget(wxWindow* parent, const wxPoint& position, const wxSize& size, long style)
        : wxTreeCtrl(parent, wxID_ANY, position, size, style)
    {
    }

protected:
    // wx calls this while sorting children. It uses the same case-blind comparison as the TVI_SORT
    // branch of Insert, so sorting a branch and inserting into it in order agree with each other.
    int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override
    {
        return AfxCompareNoCase(AfxFromWx(GetItemText(a)), AfxFromWx(GetItemText(b)));
    }
};

// Reinterprets the handle as wx's item pointer without any check; pass handles that AfxTree::Valid
// accepts. Handle is the reverse and turns an invalid id into null.
wxTreeItemId Id(HTREEITEM item)
{
    return wxTreeItemId(reinterpret_cast<void*>(item));
}

HTREEITEM Handle(const wxTreeItemId& id)
{
    return id.IsOk() ? reinterpret_cast<HTREEITEM>(id.GetID()) : nullptr;
}

class AfxTree : public AfxWindowBehaviour
{
public:
    std::unique_ptr<CWnd> MakeDefaultObject() override { return std::make_unique<CTreeCtrl>(); }

    // Maps the TVS_ styles to wx ones once, at creation. The wx root is hidden, so what callers
    // see as top-level items are children of m_Root. wxTR_MULTIPLE is set whatever the style,
    // because several items may be selected at once and SetSelected changes them one by one.
    wxWindow* CreateNative(AfxWindowRecord&, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        const DWORD style = static_cast<DWORD>(cs.style);
        long wxStyle = wxTR_HIDE_ROOT | wxTR_MULTIPLE | AfxBorderStyle(style, cs.dwExStyle | WS_EX_CLIENTEDGE);
        wxStyle |= (style & TVS_HASBUTTONS) != 0 ? wxTR_HAS_BUTTONS : wxTR_NO_BUTTONS;
        if ((style & TVS_HASLINES) == 0)
            wxStyle |= wxTR_NO_LINES;
        if ((style & TVS_LINESATROOT) != 0)
            wxStyle |= wxTR_LINES_AT_ROOT;
        if ((style & TVS_FULLROWSELECT) != 0)
            wxStyle |= wxTR_FULL_ROW_HIGHLIGHT;
        if ((style & TVS_EDITLABELS) != 0)
            wxStyle |= wxTR_EDIT_LABELS;
        m_Tree = new AfxTreeWidget(parent, AfxCreatePosition(cs), AfxCreateSize(cs), wxStyle);
        m_Root = m_Tree->AddRoot(wxString());
        if ((style & TVS_CHECKBOXES) != 0)
            MakeCheckImages();
        return m_Tree;
    }

    bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    AfxTreeWidget* Tree() const { return m_Tree; }
    wxTreeItemId Root() const { return m_Root; }
    HTREEITEM Caret() const { return m_Caret; }
    HTREEITEM DropHilite() const { return m_DropHilite; }
    // Null and TVI_ROOT both stand for the hidden root. Other handles are converted unchecked, so
    // callers that take a handle from outside test Valid as well.
    wxTreeItemId Resolve(HTREEITEM item) const { return item == nullptr || item == TVI_ROOT ? m_Root : Id(item); }
    AfxTreeItemData* DataOf(HTREEITEM item) const
    {
        // The hidden root is added without item data, so there is nothing to return for it.
        if (item == nullptr || item == TVI_ROOT)
            return nullptr;
        return static_cast<AfxTreeItemData*>(m_Tree->GetItemData(Id(item)));
    }
    // Looks only at the handle's value and never follows it, which lets a handle that is no longer
    // in the tree be turned down without touching the item. Null and TVI_ROOT are not valid items
    // here; methods that accept them handle them separately.
    bool Valid(HTREEITEM item) const { return item != nullptr && item != TVI_ROOT && m_Items.count(item) != 0; }

    HTREEITEM Insert(AfxWindowRecord& record, const TVINSERTSTRUCT& insert);
    bool Delete(AfxWindowRecord& record, HTREEITEM item);
    void SetSelected(HTREEITEM item, bool selected);
    bool SelectCaret(AfxWindowRecord& record, HTREEITEM item, UINT action);
    void SetDropHilite(HTREEITEM item);
    bool Expand(AfxWindowRecord& record, HTREEITEM item, UINT code, bool notify);
    HTREEITEM NextVisible(HTREEITEM item) const;
    HTREEITEM PreviousVisible(HTREEITEM item) const;
    HTREEITEM FirstVisible() const;
    HTREEITEM HitTest(POINT point, UINT& flags) const;
    TVITEM Describe(HTREEITEM item) const;
    void SetStateImage(HTREEITEM item, int index);
    // Gives 0, meaning no state image, for null and the root.
    int StateImage(HTREEITEM item) const { return DataOf(item) != nullptr ? DataOf(item)->stateImage : 0; }
    wxImageList* CheckImages() const { return m_CheckImages.get(); }

private:
    void MakeCheckImages();
    LRESULT NotifyTree(AfxWindowRecord& record, UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem, POINT drag);
    void Click(AfxWindowRecord& record, POINT point, bool left);
    void Key(AfxWindowRecord& record, UINT key);
    void ScrollLine(bool down);
    void Forget(HTREEITEM item);

    AfxTreeWidget* m_Tree = nullptr;
    // Hidden parent of the top-level items. Walks up the tree stop here, and it is not handed out
    // as a parent or a hit.
    wxTreeItemId m_Root;
    // The layer's own caret, kept apart from wx's focused item, which moves whenever wx selects
    // something. Null means no caret, and it may point to an item that is not selected.
    HTREEITEM m_Caret = nullptr;
    HTREEITEM m_DropHilite = nullptr;
    // Handles of the items now in the tree: Insert adds them and Forget removes them. Valid
    // depends on this set, so an item added or deleted around those two would break the handle
    // checks.
    std::set<HTREEITEM> m_Items;
    // Owned here. SetStateImageList does not take ownership, so the list has to stay alive for as
    // long as the widget draws from it.
    std::unique_ptr<wxImageList> m_CheckImages;
};

void AfxTree::MakeCheckImages()
{
    const wxSize size(13, 13);
    m_CheckImages = std::make_unique<wxImageList>(size.x, size.y, true);
    // Adds the unchecked picture at wx index 0 and the checked one at 1, which match the
    // framework's state images 1 and 2 after the shift by one in SetStateImage.
    for (int checked = 0; checked < 2; ++checked)
    {
        wxBitmap bitmap(size.x, size.y);
        {
            // The inner scope ends the memory DC before the bitmap is added; a bitmap still
            // selected into a DC should not be used elsewhere.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            AfxDrawCheckMark(m_Tree, dc, wxRect(size), checked != 0 ? static_cast<int>(wxCONTROL_CHECKED) : 0, false,
                             *wxWHITE);
        }
        m_CheckImages->Add(bitmap);
    }
    m_Tree->SetStateImageList(m_CheckImages.get());
}

// Builds the item half of a notification and the state that GetItemState reports. Text and images
// are left out of the mask, so a receiver asks for them through the handle. An invalid or null
// handle gives an all-zero description, which is how NotifyTree fills the side a notification does
// not use.
TVITEM AfxTree::Describe(HTREEITEM item) const
{
    TVITEM description = {};
    if (!Valid(item))
        return description;
    description.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    description.hItem = item;
    description.lParam = DataOf(item) != nullptr ? DataOf(item)->lParam : 0;
    const wxTreeItemId id = Id(item);
    // The state image index sits in bits 12 to 15 beside the flag bits: a checked item with index
    // 2 contributes 0x2000, and shifting right by 12 gives 2 again.
    description.state = (m_Tree->IsSelected(id) ? TVIS_SELECTED : 0) | (m_Tree->IsExpanded(id) ? TVIS_EXPANDED : 0) |
                        (item == m_DropHilite ? TVIS_DROPHILITED : 0) | (m_Tree->IsBold(id) ? TVIS_BOLD : 0) |
                        INDEXTOSTATEIMAGEMASK(static_cast<UINT>(StateImage(item)));
    description.stateMask = 0xFFFF;
    return description;
}

// Returns the parent's answer. SelectCaret and Expand treat a nonzero answer to their "changing"
// notification as a refusal; the other callers ignore it.
LRESULT AfxTree::NotifyTree(AfxWindowRecord& record, UINT code, UINT action, HTREEITEM oldItem, HTREEITEM newItem,
                            POINT drag)
{
    NMTREEVIEW notify = {};
    notify.action = action;
    notify.itemOld = Describe(oldItem);
    notify.itemNew = Describe(newItem);
    notify.ptDrag = drag;
    return AfxNotifyParent(record, notify.hdr, code);
}

// Returns null without creating anything when the parent handle is not a live item. Otherwise the
// new handle is registered before any state is applied, because SetSelected ignores handles that
// m_Items does not hold.
HTREEITEM AfxTree::Insert(AfxWindowRecord& record, const TVINSERTSTRUCT& insert)
{
    (void)record;
    const wxTreeItemId parent = Resolve(insert.hParent);
    if (!parent.IsOk() || (insert.hParent != nullptr && insert.hParent != TVI_ROOT && !Valid(insert.hParent)))
        return nullptr;
    // The insert calls below pass this object to wx, which then owns it.
    auto* data = new AfxTreeItemData();
    const TVITEM& item = insert.item;
    if ((item.mask & TVIF_PARAM) != 0)
        data->lParam = item.lParam;
    const std::u16string text = (item.mask & TVIF_TEXT) != 0 && item.pszText != nullptr ? item.pszText : u"";
    const int image = (item.mask & TVIF_IMAGE) != 0 ? item.iImage : -1;
    // Without a selected image of its own the item shows its normal image in both states; -1 means
    // no image.
    const int selectedImage = (item.mask & TVIF_SELECTEDIMAGE) != 0 ? item.iSelectedImage : image;
    wxTreeItemId id;
    if (insert.hInsertAfter == TVI_FIRST)
        id = m_Tree->InsertItem(parent, 0, AfxToWx(text), image, selectedImage, data);
    else if (insert.hInsertAfter == TVI_SORT)
    {
        // Counts the children that sort before or equal to the new text and stops at the first
        // greater one. With children "a" and "c", inserting "b" stops at "c" with position 1; if
        // none is greater, position equals the child count and the item goes last. The result is
        // in order only if the existing children already are.
        size_t position = 0;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_Tree->GetFirstChild(parent, cookie); child.IsOk();
             child = m_Tree->GetNextChild(parent, cookie), ++position)
            if (AfxCompareNoCase(AfxFromWx(m_Tree->GetItemText(child)), text) > 0)
                break;
        id = m_Tree->InsertItem(parent, position, AfxToWx(text), image, selectedImage, data);
    }
    else if (insert.hInsertAfter == TVI_LAST || insert.hInsertAfter == nullptr || !Valid(insert.hInsertAfter) ||
             m_Tree->GetItemParent(Id(insert.hInsertAfter)) != parent)
        id = m_Tree->AppendItem(parent, AfxToWx(text), image, selectedImage, data);
    else
        id = m_Tree->InsertItem(parent, Id(insert.hInsertAfter), AfxToWx(text), image, selectedImage, data);
    const HTREEITEM handle = Handle(id);
    m_Items.insert(handle);
    // Caller-given state is applied only for the bits in stateMask. When no state is given at all,
    // a tree with check boxes starts the item at state image 1, unchecked, so that its box is
    // drawn.
    if ((item.mask & TVIF_STATE) != 0)
    {
        if ((item.stateMask & TVIS_STATEIMAGEMASK) != 0)
            SetStateImage(handle, static_cast<int>((item.state & TVIS_STATEIMAGEMASK) >> 12));
        if ((item.stateMask & TVIS_BOLD) != 0)
            m_Tree->SetItemBold(id, (item.state & TVIS_BOLD) != 0);
        // Selecting at insertion neither moves the caret nor notifies the parent.
        if ((item.stateMask & TVIS_SELECTED) != 0 && (item.state & TVIS_SELECTED) != 0)
            SetSelected(handle, true);
    }
    else if (m_CheckImages != nullptr)
        SetStateImage(handle, 1);
    return handle;
}

// Removes an item and everything below it from the layer's own state, children first. It walks
// wx's child list, so it has to run before wx deletes the items. A caret or drop highlight inside
// the branch becomes null without a selection notification.
void AfxTree::Forget(HTREEITEM item)
{
    wxTreeItemIdValue cookie;
    const wxTreeItemId id = Id(item);
    for (wxTreeItemId child = m_Tree->GetFirstChild(id, cookie); child.IsOk(); child = m_Tree->GetNextChild(id, cookie))
        Forget(Handle(child));
    m_Items.erase(item);
    if (m_Caret == item)
        m_Caret = nullptr;
    if (m_DropHilite == item)
        m_DropHilite = nullptr;
}

// Deletes an item with its whole branch; null or TVI_ROOT empties the tree. The steps are fixed:
// notify while the items can still be described, drop the handles, then let wx free the items. It
// returns false for an unknown handle or when a handler destroyed the window.
bool AfxTree::Delete(AfxWindowRecord& record, HTREEITEM item)
{
    if (item == TVI_ROOT || item == nullptr)
    {
        // The top-level handles are collected first, because deleting children while stepping
        // through them would upset wx's enumeration.
        std::vector<HTREEITEM> top;
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_Tree->GetFirstChild(m_Root, cookie); child.IsOk();
             child = m_Tree->GetNextChild(m_Root, cookie))
            top.push_back(Handle(child));
        for (HTREEITEM child : top)
            Delete(record, child);
        return true;
    }
    if (!Valid(item))
        return false;
    // Each item going away is told to the parent, children before their parent.
    std::vector<HTREEITEM> order;
    // The stack lists a parent before its children, and the list is then read backwards. For A
    // with children B and C, and D under B, the order is A, C, B, D, so the notifications go out
    // as D, B, C, A.
    std::vector<HTREEITEM> pending = {item};
    while (!pending.empty())
    {
        const HTREEITEM current = pending.back();
        pending.pop_back();
        order.push_back(current);
        wxTreeItemIdValue cookie;
        for (wxTreeItemId child = m_Tree->GetFirstChild(Id(current), cookie); child.IsOk();
             child = m_Tree->GetNextChild(Id(current), cookie))
            pending.push_back(Handle(child));
    }
    // Copied because the record may be gone once a handler has run; the handle can still be looked
    // up.
    const HWND window = record.handle;
    for (auto it = order.rbegin(); it != order.rend(); ++it)
    {
        NotifyTree(record, TVN_DELETEITEM, TVC_UNKNOWN, *it, nullptr, {0, 0});
        // The window was destroyed during the notification, and this object goes with its record,
        // so no member may be touched any more.
        if (AfxFindRecord(window) == nullptr)
            return false;
    }
    Forget(item);
    m_Tree->Delete(Id(item));
    return true;
}

// wx moves its current item whenever it selects one; the caret stays the layer's.
void AfxTree::SetSelected(HTREEITEM item, bool selected)
{
    if (!Valid(item))
        return;
    const wxTreeItemId id = Id(item);
    // Leaves early when nothing changes, so wx's focus is not moved and put back for no reason.
    if (m_Tree->IsSelected(id) == selected)
        return;
    m_Tree->SelectItem(id, selected);
    // Without a caret wx keeps its focus where it is: clearing it would unselect the item just selected. wx's
    // focus goes back to the caret; focusing selects, so a caret that is unselected (a multi-selection tree
    // allows that) is unselected again.
    if (m_Caret != nullptr && item != m_Caret)
    {
        const wxTreeItemId caret = Id(m_Caret);
        const bool caretSelected = m_Tree->IsSelected(caret);
        m_Tree->SetFocusedItem(caret);
        if (!caretSelected && m_Tree->IsSelected(caret))
            m_Tree->SelectItem(caret, false);
    }
}

// Moves the caret in three steps: ask with TVN_SELCHANGING, change the selection, report with
// TVN_SELCHANGED. A null item removes the caret. It returns false when the item is unknown, the
// parent refuses or the window goes away. Only the old caret is deselected here; other items
// selected through SetItemState are not touched.
bool AfxTree::SelectCaret(AfxWindowRecord& record, HTREEITEM item, UINT action)
{
    if (item != nullptr && !Valid(item))
        return false;
    // Selecting the current caret again succeeds without notifications, and it does not reselect a
    // caret that was unselected through SetItemState.
    if (item == m_Caret)
        return true;
    const HWND window = record.handle;
    // The parent is asked before anything changes, so a refusal leaves nothing to undo.
    if (NotifyTree(record, TVN_SELCHANGING, action, m_Caret, item, {0, 0}) != 0 || AfxFindRecord(window) == nullptr)
        return false;
    const HTREEITEM old = m_Caret;
    // The caret moves first: deselecting gives wx's focus back to the caret, and focusing an item selects it again.
    m_Caret = item;
    if (old != nullptr)
        SetSelected(old, false);
    if (item != nullptr)
    {
        SetSelected(item, true);
        m_Tree->SetFocusedItem(Id(item));
        // wx also expands collapsed ancestors so that the item can be shown.
        m_Tree->EnsureVisible(Id(item));
    }
    else
    {
        // wx clears its focus by unselecting the item it last selected, which need not be the old caret: the
        // old caret, unselected above, takes wx's focus first so that no other selection goes with it.
        if (old != nullptr)
            m_Tree->SetFocusedItem(Id(old));
        m_Tree->ClearFocusedItem();
    }
    // The old item is passed from the saved copy, since m_Caret already holds the new one. Both
    // are described as they are now, so the old item appears without TVIS_SELECTED.
    NotifyTree(record, TVN_SELCHANGED, action, old, item, {0, 0});
    return true;
}

// At most one item carries the highlight: the previous one is cleared first, if it is still in the
// tree. Null or an unknown handle just removes the highlight.
void AfxTree::SetDropHilite(HTREEITEM item)
{
    if (m_DropHilite != nullptr && Valid(m_DropHilite))
        m_Tree->SetItemDropHighlight(Id(m_DropHilite), false);
    m_DropHilite = Valid(item) ? item : nullptr;
    if (m_DropHilite != nullptr)
        m_Tree->SetItemDropHighlight(Id(m_DropHilite), true);
}

// Mouse and keyboard pass notify as true, so the parent can refuse; CTreeCtrl::Expand passes
// false. That flag covers the expanding and expanded notifications only: deleting children or
// moving the caret on the way still notifies. An item already in the wanted state counts as
// success, while expanding one without children fails.
bool AfxTree::Expand(AfxWindowRecord& record, HTREEITEM item, UINT code, bool notify)
{
    if (!Valid(item))
        return false;
    const wxTreeItemId id = Id(item);
    const bool expanded = m_Tree->IsExpanded(id);
    // The low two bits hold the action, and TVE_COLLAPSERESET is a separate flag above them. A
    // toggle is resolved here, so the parent is told the actual direction.
    UINT action = code & 0x3;
    if (action == TVE_TOGGLE)
        action = expanded ? TVE_COLLAPSE : TVE_EXPAND;
    // Nothing to do when expanding an expanded item or collapsing a collapsed one. With
    // TVE_COLLAPSERESET the work goes on, because an item that is already collapsed still has to
    // lose its children.
    if ((action == TVE_EXPAND) == expanded && (code & TVE_COLLAPSERESET) == 0)
        return true;
    if (action == TVE_EXPAND && !m_Tree->ItemHasChildren(id))
        return false;
    const UINT reported = action | (code & TVE_COLLAPSERESET);
    const HWND window = record.handle;
    if (notify && (NotifyTree(record, TVN_ITEMEXPANDING, reported, nullptr, item, {0, 0}) != 0 ||
                   AfxFindRecord(window) == nullptr))
        return false;
    if (action == TVE_EXPAND)
        m_Tree->Expand(id);
    else
    {
        m_Tree->Collapse(id);
        if ((code & TVE_COLLAPSERESET) != 0)
        {
            // Collected before deleting, as in Delete, so that the enumeration does not run over
            // items being removed. A caret inside the deleted children is null afterwards, and the
            // walk below then does not start.
            std::vector<HTREEITEM> children;
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = m_Tree->GetFirstChild(id, cookie); child.IsOk(); child = m_Tree->GetNextChild(id, cookie))
                children.push_back(Handle(child));
            for (HTREEITEM child : children)
                Delete(record, child);
        }
        // A caret hidden by the collapse moves to the collapsed item.
        for (HTREEITEM p = m_Caret; p != nullptr && Valid(p);)
        {
            // Climbs from the caret through its ancestors. Reaching the top level without meeting
            // the collapsed item means the caret was not inside it; a caret on the collapsed item
            // itself stays put.
            const wxTreeItemId parent = m_Tree->GetItemParent(Id(p));
            if (parent == m_Root || !parent.IsOk())
                break;
            if (Handle(parent) == item)
            {
                // This is an ordinary caret change with its notifications, so the parent may
                // refuse it, and the caret then stays inside the collapsed branch.
                SelectCaret(record, item, TVC_UNKNOWN);
                break;
            }
            p = Handle(parent);
        }
    }
    // Looked up again because deleting children or moving the caret may have run handlers that
    // closed the window.
    if (notify && AfxFindRecord(window) != nullptr)
        NotifyTree(record, TVN_ITEMEXPANDED, reported, nullptr, item, {0, 0});
    return true;
}

// The first top-level item, or null in an empty tree. It does not depend on the scroll position.
HTREEITEM AfxTree::FirstVisible() const
{
    wxTreeItemIdValue cookie;
    return Handle(m_Tree->GetFirstChild(m_Root, cookie));
}

// Visible means not inside a collapsed parent, whether or not it is scrolled into view.
HTREEITEM AfxTree::NextVisible(HTREEITEM item) const
{
    if (!Valid(item))
        return nullptr;
    wxTreeItemId id = Id(item);
    if (m_Tree->IsExpanded(id) && m_Tree->ItemHasChildren(id))
    {
        wxTreeItemIdValue cookie;
        const wxTreeItemId child = m_Tree->GetFirstChild(id, cookie);
        if (child.IsOk())
            return Handle(child);
    }
    // With no open children to enter, the next row is the next sibling, or else that of the
    // nearest ancestor that has one. If A holds B as its last child and C follows A, the step from
    // B finds no sibling, climbs to A and returns C. Reaching the hidden root means the item was
    // the last row.
    while (id.IsOk() && id != m_Root)
    {
        const wxTreeItemId next = m_Tree->GetNextSibling(id);
        if (next.IsOk())
            return Handle(next);
        id = m_Tree->GetItemParent(id);
    }
    return nullptr;
}

// The mirror of NextVisible. A first child steps up to its parent, and the first top-level item
// gives null.
HTREEITEM AfxTree::PreviousVisible(HTREEITEM item) const
{
    if (!Valid(item))
        return nullptr;
    wxTreeItemId previous = m_Tree->GetPrevSibling(Id(item));
    if (!previous.IsOk())
    {
        const wxTreeItemId parent = m_Tree->GetItemParent(Id(item));
        return parent == m_Root ? nullptr : Handle(parent);
    }
    // The row above is the lowest open descendant of the previous sibling, not the sibling itself.
    // If that sibling A is expanded and its last child B is expanded with last child D, the result
    // is D.
    while (m_Tree->IsExpanded(previous) && m_Tree->ItemHasChildren(previous))
    {
        const wxTreeItemId last = m_Tree->GetLastChild(previous);
        if (!last.IsOk())
            break;
        previous = last;
    }
    return Handle(previous);
}

// Takes client coordinates and translates wx's hit flags one by one into TVHT_ ones, several of
// which may be set together. The hidden root is reported as no item.
HTREEITEM AfxTree::HitTest(POINT point, UINT& flags) const
{
    int wxFlags = 0;
    const wxTreeItemId id = m_Tree->HitTest(wxPoint(point.x, point.y), wxFlags);
    flags = 0;
    if ((wxFlags & wxTREE_HITTEST_NOWHERE) != 0)
        flags |= TVHT_NOWHERE;
    if ((wxFlags & wxTREE_HITTEST_ONITEMBUTTON) != 0)
        flags |= TVHT_ONITEMBUTTON;
    if ((wxFlags & wxTREE_HITTEST_ONITEMICON) != 0)
        flags |= TVHT_ONITEMICON;
    if ((wxFlags & wxTREE_HITTEST_ONITEMLABEL) != 0)
        flags |= TVHT_ONITEMLABEL;
    if ((wxFlags & wxTREE_HITTEST_ONITEMINDENT) != 0)
        flags |= TVHT_ONITEMINDENT;
    if ((wxFlags & wxTREE_HITTEST_ONITEMRIGHT) != 0)
        flags |= TVHT_ONITEMRIGHT;
    if ((wxFlags & wxTREE_HITTEST_ONITEMSTATEICON) != 0)
        flags |= TVHT_ONITEMSTATEICON;
    if ((wxFlags & wxTREE_HITTEST_ABOVE) != 0)
        flags |= TVHT_ABOVE;
    if ((wxFlags & wxTREE_HITTEST_BELOW) != 0)
        flags |= TVHT_BELOW;
    if ((wxFlags & wxTREE_HITTEST_TOLEFT) != 0)
        flags |= TVHT_TOLEFT;
    if ((wxFlags & wxTREE_HITTEST_TORIGHT) != 0)
        flags |= TVHT_TORIGHT;
    // A wx result with no counterpart above still gives callers a nonzero flag.
    if (flags == 0)
        flags = TVHT_NOWHERE;
    return id.IsOk() && id != m_Root ? Handle(id) : nullptr;
}

void AfxTree::SetStateImage(HTREEITEM item, int index)
{
    AfxTreeItemData* data = DataOf(item);
    if (data == nullptr)
        return;
    // Stored in the framework's numbering so that StateImage and Describe can return it as it was
    // given: 2 is stored as 2 but passed to wx as image 1, the checked picture.
    data->stateImage = index;
    // The desktop's state images count from 0; the framework's index 0 means none.
    m_Tree->SetItemState(Id(item), index <= 0 ? wxTREE_ITEMSTATE_NONE : index - 1);
}

// Handles a left or right press in order of precedence: expand button, check box, drag, then
// selection. Only a left press moves the caret; a right press leaves it and reports NM_RCLICK. The
// button and drag paths return without sending a click notification.
void AfxTree::Click(AfxWindowRecord& record, POINT point, bool left)
{
    const HWND window = record.handle;
    ::SetFocus(window);
    UINT flags = 0;
    const HTREEITEM item = HitTest(point, flags);
    NMHDR click = {};
    if (item != nullptr && left && (flags & TVHT_ONITEMBUTTON) != 0)
    {
        Expand(record, item, TVE_TOGGLE, true);
        return;
    }
    if (item != nullptr && left && (flags & TVHT_ONITEMSTATEICON) != 0 && (record.style & TVS_CHECKBOXES) != 0)
    {
        // State 2 becomes 1 and anything else becomes 2, so an item without a state image becomes
        // checked. The box is changed before NM_CLICK goes out, so a handler asking GetCheck sees
        // the new value. The caret does not move.
        SetStateImage(item, StateImage(item) == 2 ? 1 : 2);
        AfxNotifyParent(record, click, NM_CLICK);
        return;
    }
    if (item != nullptr && (flags & TVHT_ONITEM) != 0)
    {
        // DragDetect needs screen coordinates and waits to see whether the mouse moves away or the
        // button is released. Selection comes after it, so dragging an item does not make it the
        // caret.
        POINT screen = point;
        ::ClientToScreen(window, &screen);
        if (DragDetect(window, screen))
        {
            // With TVS_DISABLEDRAGDROP the drag is swallowed: no drag notification, no selection
            // and no click.
            if ((record.style & TVS_DISABLEDRAGDROP) == 0 && AfxFindRecord(window) != nullptr)
                NotifyTree(record, left ? TVN_BEGINDRAG : TVN_BEGINRDRAG, 0, nullptr, item, point);
            return;
        }
        // DragDetect handles messages while it waits, so the window may be gone by now.
        if (AfxFindRecord(window) == nullptr)
            return;
        if (left)
            SelectCaret(record, item, TVC_BYMOUSE);
    }
    if (AfxWindowRecord* r = AfxFindRecord(window))
        AfxNotifyParent(*r, click, left ? NM_CLICK : NM_RCLICK);
}

// Reports the key to the parent first, then carries out the tree's own action. Most keys just
// choose a target, and the caret is moved in one place at the end; a null target, such as Up on
// the first row, leaves it where it is. Without a caret, Up and Down start at the first item.
void AfxTree::Key(AfxWindowRecord& record, UINT key)
{
    const HWND window = record.handle;
    NMTVKEYDOWN down = {};
    down.wVKey = static_cast<WORD>(key);
    AfxNotifyParent(record, down.hdr, TVN_KEYDOWN);
    if (AfxFindRecord(window) == nullptr)
        return;
    HTREEITEM target = nullptr;
    // Ctrl with Up or Down scrolls the tree a row and leaves the caret where it is.
    const bool control = ::GetKeyState(VK_CONTROL) < 0;
    switch (key)
    {
    case VK_UP:
        if (control)
            ScrollLine(false);
        else
            target = m_Caret != nullptr ? PreviousVisible(m_Caret) : FirstVisible();
        break;
    case VK_DOWN:
        if (control)
            ScrollLine(true);
        else
            target = m_Caret != nullptr ? NextVisible(m_Caret) : FirstVisible();
        break;
    case VK_HOME:
        target = FirstVisible();
        break;
    case VK_END:
        // Walks every open row to find the last one, so the cost grows with the number of expanded
        // items.
        for (HTREEITEM next = FirstVisible(); next != nullptr; next = NextVisible(next))
            target = next;
        break;
    case VK_LEFT:
        // Left first closes an open item; on a closed one or a leaf it goes to the parent. A
        // closed top-level item has no parent to go to, so nothing happens.
        if (m_Caret != nullptr && m_Tree->IsExpanded(Id(m_Caret)))
            Expand(record, m_Caret, TVE_COLLAPSE, true);
        else if (m_Caret != nullptr && m_Tree->GetItemParent(Id(m_Caret)) != m_Root)
            target = Handle(m_Tree->GetItemParent(Id(m_Caret)));
        break;
    case VK_RIGHT:
        // Right first opens a closed item and, once it is open, steps to its first child, which is
        // the row NextVisible returns.
        if (m_Caret != nullptr && m_Tree->ItemHasChildren(Id(m_Caret)))
        {
            if (!m_Tree->IsExpanded(Id(m_Caret)))
                Expand(record, m_Caret, TVE_EXPAND, true);
            else
                target = NextVisible(m_Caret);
        }
        break;
    case VK_SPACE:
        // Toggles the box of the caret item as a click on it does, but without a notification of
        // its own beyond TVN_KEYDOWN.
        if (m_Caret != nullptr && (record.style & TVS_CHECKBOXES) != 0)
            SetStateImage(m_Caret, StateImage(m_Caret) == 2 ? 1 : 2);
        break;
    default:
        break;
    }
    if (target != nullptr && AfxFindRecord(window) != nullptr)
        SelectCaret(record, target, TVC_BYKEYBOARD);
}

// One item row: the row before or after the first one shown becomes the first shown. The tree scrolls in units of
// a few pixels: the view starts at the first unit at or below that row's top, so no sliver of the row above shows.
void AfxTree::ScrollLine(bool down)
{
    const wxTreeItemId first = m_Tree->GetFirstVisibleItem();
    if (!first.IsOk() || first == m_Root)
        return;
    const HTREEITEM target = down ? NextVisible(Handle(first)) : PreviousVisible(Handle(first));
    int unitX = 0, unitY = 0, viewX = 0, viewY = 0;
    m_Tree->GetScrollPixelsPerUnit(&unitX, &unitY);
    m_Tree->GetViewStart(&viewX, &viewY);
    wxRect rect;
    if (target == nullptr || unitY <= 0 || !m_Tree->GetBoundingRect(Id(target), rect))
        return;
    // GetBoundingRect is relative to the scrolled view, so the scroll offset is added to get the
    // row's place in the whole tree. With 10-pixel units, a view at unit 3 and a row at y 17, top
    // is 47 and (47 + 9) / 10 gives unit 5.
    const int top = rect.y + viewY * unitY;
    // The -1 leaves the horizontal position as it is.
    m_Tree->Scroll(-1, (top + unitY - 1) / unitY);
}

// Mouse, key and character messages are kept from the wx widget, whose own handling would
// otherwise change the selection beside the layer's. Returning true means the message is dealt
// with and result holds the answer; false leaves it to further processing.
bool AfxTree::DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Meaningful for the mouse messages only. The coordinates are read as signed, since a point
    // left of or above the client area is negative.
    const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    result = 0;
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        AfxKeepEventFromWidget();
        Click(record, point, message == WM_LBUTTONDOWN);
        return true;
    case WM_LBUTTONDBLCLK:
    {
        AfxKeepEventFromWidget();
        UINT flags = 0;
        // The item is found before the notification goes out. A nonzero answer from the parent
        // suppresses the expand or collapse, and Expand checks the handle again in case the
        // handler deleted the item.
        const HTREEITEM item = HitTest(point, flags);
        const HWND window = record.handle;
        NMHDR click = {};
        if (AfxNotifyParent(record, click, NM_DBLCLK) == 0 && AfxFindRecord(window) != nullptr && item != nullptr &&
            (flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON)) != 0)
            Expand(record, item, TVE_TOGGLE, true);
        return true;
    }
    // The press was fully handled in Click, so the rest of the mouse sequence is swallowed here.
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_RBUTTONDBLCLK:
        AfxKeepEventFromWidget();
        return true;
    case WM_KEYDOWN:
        AfxKeepEventFromWidget();
        Key(record, static_cast<UINT>(wParam));
        return true;
    case WM_CHAR:
        AfxKeepEventFromWidget();
        // Space and control characters are not searched for; Space is handled as a key in Key.
        if (wParam > 32)
        {
            const std::u16string prefix(1, static_cast<char16_t>(wParam));
            // Searches from the row after the caret down to the last open row and does not wrap
            // round. Typing the same letter again therefore steps through the matching items, and
            // when none is left the caret stays.
            for (HTREEITEM item = m_Caret != nullptr ? NextVisible(m_Caret) : FirstVisible(); item != nullptr;
                 item = NextVisible(item))
                if (AfxStartsWithNoCase(AfxFromWx(m_Tree->GetItemText(Id(item))), prefix))
                {
                    SelectCaret(record, item, TVC_BYKEYBOARD);
                    break;
                }
        }
        return true;
    case WM_GETDLGCODE:
        // Asks a dialog to leave the arrow keys and characters to the tree instead of using them
        // for moving between controls.
        result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return true;
    case WM_VSCROLL:
        // Line steps move by whole rows through ScrollLine; other scroll requests are not handled
        // here.
        if (LOWORD(wParam) == SB_LINEUP || LOWORD(wParam) == SB_LINEDOWN)
        {
            ScrollLine(LOWORD(wParam) == SB_LINEDOWN);
            return true;
        }
        return false;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    {
        NMHDR focus = {};
        AfxNotifyParent(record, focus, message == WM_SETFOCUS ? NM_SETFOCUS : NM_KILLFOCUS);
        return false;
    }
    default:
        return false;
    }
}

// The way from a window handle to its tree. It gives null when the window has no record or its
// behaviour is not a tree, and the CTreeCtrl methods then return their failure value.
AfxTree* TreeOf(HWND window)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    return record != nullptr ? dynamic_cast<AfxTree*>(record->behaviour.get()) : nullptr;
}
} // namespace

// The style argument is not needed, because CreateNative reads the style from the creation data.
std::unique_ptr<AfxWindowBehaviour> AfxMakeTreeView(DWORD)
{
    return std::make_unique<AfxTree>();
}

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, WC_TREEVIEW, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT, lpszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(LPCTSTR lpszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, lpszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, LPCTSTR lpszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCT insert = {};
    insert.hParent = hParent;
    insert.hInsertAfter = hInsertAfter;
    // The fields follow the order of TVITEM: mask, item, state, state mask, text, text length,
    // image, selected image, children, lParam. Casting away const is harmless because Insert only
    // reads the text.
    insert.item = {nMask, nullptr, nState, nStateMask, const_cast<LPTSTR>(lpszItem), 0, nImage, nSelectedImage, 0, lParam};
    return InsertItem(&insert);
}

HTREEITEM CTreeCtrl::InsertItem(const TVINSERTSTRUCT* lpInsertStruct)
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || lpInsertStruct == nullptr)
        return nullptr;
    // TreeOf has just found a tree through this window's record, so the lookup cannot give null
    // here.
    return tree->Insert(*AfxFindRecord(m_hWnd), *lpInsertStruct);
}

// Like AfxTree::Delete, this empties the whole tree when given null or TVI_ROOT.
BOOL CTreeCtrl::DeleteItem(HTREEITEM hItem)
{
    AfxTree* tree = TreeOf(m_hWnd);
    return tree != nullptr && tree->Delete(*AfxFindRecord(m_hWnd), hItem) ? TRUE : FALSE;
}

BOOL CTreeCtrl::DeleteAllItems()
{
    return DeleteItem(TVI_ROOT);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || !tree->Valid(hItem))
        return CString();
    return AfxFromWx(tree->Tree()->GetItemText(Id(hItem)));
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, LPCTSTR lpszItem)
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || !tree->Valid(hItem))
        return FALSE;
    tree->Tree()->SetItemText(Id(hItem), AfxToWx(lpszItem));
    return TRUE;
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || !tree->Valid(hItem))
        return 0;
    // Insert attaches a data object to each item it registers, so a valid handle has one.
    return static_cast<DWORD_PTR>(tree->DataOf(hItem)->lParam);
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || !tree->Valid(hItem))
        return FALSE;
    tree->DataOf(hItem)->lParam = static_cast<LPARAM>(dwData);
    return TRUE;
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || !tree->Valid(hItem))
        return FALSE;
    nImage = tree->Tree()->GetItemImage(Id(hItem), wxTreeItemIcon_Normal);
    nSelectedImage = tree->Tree()->GetItemImage(Id(hItem), wxTreeItemIcon_Selected);
    // wx reports -1 when no separate selected image is set; callers then get the image that is
    // drawn for both states.
    if (nSelectedImage < 0)
        nSelectedImage = nImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || !tree->Valid(hItem))
        return FALSE;
    tree->Tree()->SetItemImage(Id(hItem), nImage, wxTreeItemIcon_Normal);
    tree->Tree()->SetItemImage(Id(hItem), nSelectedImage, wxTreeItemIcon_Selected);
    return TRUE;
}

UINT CTreeCtrl::GetItemState(HTREEITEM hItem, UINT nStateMask) const
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || !tree->Valid(hItem))
        return 0;
    // Describe knows nothing of the keyboard focus, so TVIS_FOCUSED is added here, for the caret
    // item while this window has the focus.
    UINT state = tree->Describe(hItem).state;
    if (hItem == tree->Caret() && ::GetFocus() == m_hWnd)
        state |= TVIS_FOCUSED;
    return state & nStateMask;
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || !tree->Valid(hItem))
        return FALSE;
    // Selection states are set directly here, without notifications; the caret moves only through Select.
    if ((nStateMask & TVIS_SELECTED) != 0)
        tree->SetSelected(hItem, (nState & TVIS_SELECTED) != 0);
    if ((nStateMask & TVIS_BOLD) != 0)
        tree->Tree()->SetItemBold(Id(hItem), (nState & TVIS_BOLD) != 0);
    if ((nStateMask & TVIS_DROPHILITED) != 0)
        tree->SetDropHilite((nState & TVIS_DROPHILITED) != 0 ? hItem : nullptr);
    // Goes through Expand without the expanding and expanded notifications. Its result is ignored,
    // so asking to expand an item without children still returns TRUE.
    if ((nStateMask & TVIS_EXPANDED) != 0)
        Expand(hItem, (nState & TVIS_EXPANDED) != 0 ? TVE_EXPAND : TVE_COLLAPSE);
    // Bits 12 to 15 hold the index: 0x2000 gives 2, the checked state.
    if ((nStateMask & TVIS_STATEIMAGEMASK) != 0)
        tree->SetStateImage(hItem, static_cast<int>((nState & TVIS_STATEIMAGEMASK) >> 12));
    return TRUE;
}

// Fills in just what the mask asks for, except that asking for either image writes both image
// fields.
BOOL CTreeCtrl::GetItem(TVITEM* pItem) const
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || pItem == nullptr || !tree->Valid(pItem->hItem))
        return FALSE;
    const TVITEM full = tree->Describe(pItem->hItem);
    // Read through GetItemState rather than from the description, so that the caller's state mask
    // and TVIS_FOCUSED are taken into account.
    if ((pItem->mask & TVIF_STATE) != 0)
        pItem->state = GetItemState(pItem->hItem, pItem->stateMask);
    if ((pItem->mask & TVIF_PARAM) != 0)
        pItem->lParam = full.lParam;
    if ((pItem->mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) != 0)
        GetItemImage(pItem->hItem, pItem->iImage, pItem->iSelectedImage);
    // Text is copied only into a buffer with room for it; a null pointer or zero length skips the
    // text, and the call still succeeds.
    if ((pItem->mask & TVIF_TEXT) != 0 && pItem->pszText != nullptr && pItem->cchTextMax > 0)
        AfxCopyText(GetItemText(pItem->hItem).Str(), static_cast<WPARAM>(pItem->cchTextMax),
                    reinterpret_cast<LPARAM>(pItem->pszText));
    if ((pItem->mask & TVIF_CHILDREN) != 0)
        pItem->cChildren = ItemHasChildren(pItem->hItem) ? 1 : 0;
    return TRUE;
}

BOOL CTreeCtrl::SetItem(TVITEM* pItem)
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || pItem == nullptr || !tree->Valid(pItem->hItem))
        return FALSE;
    if ((pItem->mask & TVIF_TEXT) != 0)
        SetItemText(pItem->hItem, pItem->pszText);
    if ((pItem->mask & TVIF_PARAM) != 0)
        SetItemData(pItem->hItem, static_cast<DWORD_PTR>(pItem->lParam));
    if ((pItem->mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE)) != 0)
    {
        // SetItemImage writes both images at once, so the current pair is read first to supply the
        // one the mask leaves out.
        int image = 0, selected = 0;
        GetItemImage(pItem->hItem, image, selected);
        SetItemImage(pItem->hItem, (pItem->mask & TVIF_IMAGE) != 0 ? pItem->iImage : image,
                     (pItem->mask & TVIF_SELECTEDIMAGE) != 0 ? pItem->iSelectedImage : selected);
    }
    if ((pItem->mask & TVIF_STATE) != 0)
        SetItemState(pItem->hItem, pItem->state, pItem->stateMask);
    return TRUE;
}

BOOL CTreeCtrl::GetCheck(HTREEITEM hItem) const
{
    AfxTree* tree = TreeOf(m_hWnd);
    return tree != nullptr && tree->StateImage(hItem) == 2 ? TRUE : FALSE;
}

BOOL CTreeCtrl::SetCheck(HTREEITEM hItem, BOOL fCheck)
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || !tree->Valid(hItem))
        return FALSE;
    // Writes the state image whether or not the tree was created with TVS_CHECKBOXES, and sends no
    // notification.
    tree->SetStateImage(hItem, fCheck ? 2 : 1);
    return TRUE;
}

HTREEITEM CTreeCtrl::GetNextItem(HTREEITEM hItem, UINT nCode) const
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr)
        return nullptr;
    wxTreeCtrl* wx = tree->Tree();
    // These codes need no valid item: they ask about the tree as a whole, or, for TVGN_CHILD, also
    // accept null and TVI_ROOT to mean the top level. The second switch is reached only with a
    // live item.
    switch (nCode)
    {
    case TVGN_ROOT:
        // The hidden wx root is not an item to callers, so the root is the first top-level item.
        return tree->FirstVisible();
    case TVGN_CARET:
        return tree->Caret();
    case TVGN_DROPHILITE:
        return tree->DropHilite();
    case TVGN_FIRSTVISIBLE:
    {
        const wxTreeItemId first = wx->GetFirstVisibleItem();
        return first.IsOk() && first != tree->Root() ? Handle(first) : tree->FirstVisible();
    }
    case TVGN_CHILD:
    {
        wxTreeItemIdValue cookie;
        const wxTreeItemId parent = tree->Resolve(hItem);
        if (hItem != nullptr && hItem != TVI_ROOT && !tree->Valid(hItem))
            return nullptr;
        return Handle(wx->GetFirstChild(parent, cookie));
    }
    default:
        break;
    }
    if (!tree->Valid(hItem))
        return nullptr;
    switch (nCode)
    {
    case TVGN_NEXT:
        return Handle(wx->GetNextSibling(Id(hItem)));
    case TVGN_PREVIOUS:
        return Handle(wx->GetPrevSibling(Id(hItem)));
    case TVGN_PARENT:
    {
        const wxTreeItemId parent = wx->GetItemParent(Id(hItem));
        // A top-level item has no parent as far as callers are concerned.
        return parent == tree->Root() ? nullptr : Handle(parent);
    }
    case TVGN_NEXTVISIBLE:
        return tree->NextVisible(hItem);
    case TVGN_PREVIOUSVISIBLE:
        return tree->PreviousVisible(hItem);
    default:
        return nullptr;
    }
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    AfxTree* tree = TreeOf(m_hWnd);
    return tree != nullptr && tree->Valid(hItem) && tree->Tree()->ItemHasChildren(Id(hItem)) ? TRUE : FALSE;
}

UINT CTreeCtrl::GetCount() const
{
    AfxTree* tree = TreeOf(m_hWnd);
    return tree == nullptr ? 0 : static_cast<UINT>(tree->Tree()->GetCount());
}

UINT CTreeCtrl::GetVisibleCount() const
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr)
        return 0;
    CRect client;
    GetClientRect(&client);
    // Estimates the row height as the character height plus 4 pixels. With a character height of
    // 16 and a client height of 210, 210 / 20 gives 10 rows. This is the room for whole rows, not
    // the number of items shown.
    const int height = std::max(static_cast<int>(tree->Tree()->GetCharHeight()) + 4, 1);
    return static_cast<UINT>(client.Height() / height);
}

BOOL CTreeCtrl::Select(HTREEITEM hItem, UINT nCode)
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr)
        return FALSE;
    switch (nCode)
    {
    case TVGN_CARET:
        // Sends the same notifications as a click does, with TVC_UNKNOWN as the cause, and returns
        // FALSE when the parent refuses.
        return tree->SelectCaret(*AfxFindRecord(m_hWnd), hItem, TVC_UNKNOWN) ? TRUE : FALSE;
    case TVGN_DROPHILITE:
        // Null removes the highlight, and that counts as success.
        tree->SetDropHilite(hItem);
        return TRUE;
    case TVGN_FIRSTVISIBLE:
        if (!tree->Valid(hItem))
            return FALSE;
        tree->Tree()->ScrollTo(Id(hItem));
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    AfxTree* tree = TreeOf(m_hWnd);
    // The final false means the parent is neither asked nor told about the expansion itself.
    return tree != nullptr && tree->Expand(*AfxFindRecord(m_hWnd), hItem, nCode, false) ? TRUE : FALSE;
}

BOOL CTreeCtrl::EnsureVisible(HTREEITEM hItem)
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || !tree->Valid(hItem))
        return FALSE;
    tree->Tree()->EnsureVisible(Id(hItem));
    return TRUE;
}

BOOL CTreeCtrl::SortChildren(HTREEITEM hItem)
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr)
        return FALSE;
    tree->Tree()->SortChildren(tree->Resolve(hItem));
    return TRUE;
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT* pFlags) const
{
    AfxTree* tree = TreeOf(m_hWnd);
    // The value reported when the window has no tree.
    UINT flags = TVHT_NOWHERE;
    const HTREEITEM item = tree != nullptr ? tree->HitTest(pt, flags) : nullptr;
    if (pFlags != nullptr)
        *pFlags = flags;
    return item;
}

HTREEITEM CTreeCtrl::HitTest(TVHITTESTINFO* pHitTestInfo) const
{
    if (pHitTestInfo == nullptr)
        return nullptr;
    pHitTestInfo->hItem = HitTest(CPoint(pHitTestInfo->pt), &pHitTestInfo->flags);
    return pHitTestInfo->hItem;
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    AfxTree* tree = TreeOf(m_hWnd);
    wxRect rect;
    // wx returns false when it has no rectangle for the item, for instance inside a collapsed
    // parent; lpRect is then left unchanged.
    if (tree == nullptr || lpRect == nullptr || !tree->Valid(hItem) ||
        !tree->Tree()->GetBoundingRect(Id(hItem), rect, bTextOnly != FALSE))
        return FALSE;
    *lpRect = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
    return TRUE;
}

CImageList* CTreeCtrl::SetImageList(CImageList* pImageList, int nImageListType)
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr)
        return nullptr;
    // Taken before the new handle is remembered below, otherwise the new list would be returned as
    // the previous one.
    CImageList* previous = GetImageList(nImageListType);
    wxImageList* list = pImageList != nullptr ? AfxWxImageListOf(pImageList->m_hImageList) : nullptr;
    // Removing the state list of a check box tree brings back the built-in check pictures rather
    // than leaving the boxes without images. wx does not take ownership of a list set this way, so
    // the caller keeps it alive while the tree uses it.
    if (nImageListType == TVSIL_STATE)
        tree->Tree()->SetStateImageList(list != nullptr ? list : tree->CheckImages());
    else
        tree->Tree()->SetImageList(list);
    AfxWindowRecord* record = AfxFindRecord(m_hWnd);
    (void)record;
    AfxRememberImageList(m_hWnd, nImageListType, pImageList != nullptr ? pImageList->m_hImageList : nullptr);
    return previous;
}

CImageList* CTreeCtrl::GetImageList(int nImageList) const
{
    // Reads the handle noted by SetImageList, not wx's current list, so the built-in check
    // pictures are not reported here.
    return CImageList::FromHandle(AfxRememberedImageList(m_hWnd, nImageList));
}

// Draws the item's normal icon and text into a bitmap and returns it in a newly allocated image
// list. Nothing here keeps the list, so deleting it is up to the caller.
CImageList* CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    AfxTree* tree = TreeOf(m_hWnd);
    if (tree == nullptr || !tree->Valid(hItem))
        return nullptr;
    wxTreeCtrl* wx = tree->Tree();
    const wxString text = wx->GetItemText(Id(hItem));
    wxImageList* images = wx->GetImageList();
    const int image = wx->GetItemImage(Id(hItem));
    int iconWidth = 0, iconHeight = 0;
    if (images != nullptr && image >= 0)
        images->GetSize(image, iconWidth, iconHeight);
    // A memory DC needs a bitmap selected before it can measure text; this small one serves no
    // other purpose.
    wxBitmap scratch(8, 8);
    wxMemoryDC measure(scratch);
    measure.SetFont(wx->GetFont());
    wxCoord textWidth = 0, textHeight = 0;
    measure.GetTextExtent(text, &textWidth, &textHeight);
    // There are 4 pixels between icon and text and 2 on either side of the text. A 16-pixel icon
    // and 50-pixel text give 16 + 4 + 50 + 4 = 74, with the text drawn from 22 to 72. Without an
    // icon, both its width and the gap drop out.
    const int width = iconWidth + (iconWidth > 0 ? 4 : 0) + textWidth + 4;
    const int height = std::max(iconHeight, textHeight + 2);
    wxBitmap bitmap(width, height, 24);
    {
        // The scope releases the bitmap from the DC before it is handed to the image list.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(wx->GetBackgroundColour()));
        dc.Clear();
        if (images != nullptr && image >= 0)
            images->Draw(image, dc, 0, (height - iconHeight) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
        dc.SetFont(wx->GetFont());
        dc.SetTextForeground(wx->GetForegroundColour());
        dc.DrawText(text, iconWidth + (iconWidth > 0 ? 4 : 0) + 2, (height - textHeight) / 2);
    }
    auto* drag = new CImageList();
    drag->Create(width, height, ILC_COLOR24, 1, 1);
    CBitmap wrapped;
    // The 1 by 1 bitmap only creates a GDI object with a handle; its content is replaced by the
    // drawn wx bitmap, so that CImageList::Add can take it like any other CBitmap.
    wrapped.CreateBitmap(1, 1, 1, 32, nullptr);
    AfxGdiOf(wrapped.m_hObject)->bitmap = bitmap;
    drag->Add(&wrapped, CLR_NONE);
    return drag;
}

UINT CTreeCtrl::GetIndent() const
{
    AfxTree* tree = TreeOf(m_hWnd);
    return tree == nullptr ? 0 : tree->Tree()->GetIndent();
}

void CTreeCtrl::SetIndent(UINT nIndent)
{
    if (AfxTree* tree = TreeOf(m_hWnd))
        tree->Tree()->SetIndent(nIndent);
}
