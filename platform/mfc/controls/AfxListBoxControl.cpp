// List boxes are drawn and run by the layer itself: owner-drawn items, tab stops, the selection modes and the
// horizontal extent behave as the editor's code expects of them.

#include "mfc/controls/AfxControls.h"
#include "mfc/controls/CListBox.h"
#include "mfc/gdi/AfxGdi.h"
#include "mfc/gdi/CDC.h"
#include "mfc/window/AfxResources.h"
#include "mfc/window/AfxUser32.h"

#include <wx/dcmemory.h>
#include <wx/window.h>

IMPLEMENT_DYNAMIC(CListBox, CWnd)

namespace
{
// DefProc receives the LB_ messages and the mouse, key and scroll input, changes the items, the
// selection or m_Top, lets UpdateBars bring the scroll state into range and asks for a repaint;
// Paint then draws from m_Top down. The mouse goes through Click and the keys through Key and
// MoveTo. Both ways end in UserChange, the one place that sends LBN_SELCHANGE, so a selection set
// by message is not reported.
class AfxListBox : public AfxDrawnControl
{
public:
    std::unique_ptr<CWnd> MakeDefaultObject() override { return std::make_unique<CListBox>(); }
    UINT OwnerDrawType() const override { return m_OwnerDraw ? ODT_LISTBOX : 0; }
    int BackgroundSysColor() const override { return COLOR_WINDOW; }

    wxWindow* CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        const DWORD style = static_cast<DWORD>(cs.style);
        m_OwnerDraw = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
        m_Variable = (style & LBS_OWNERDRAWVARIABLE) != 0;
        // An owner-drawn list without LBS_HASSTRINGS keeps no text: the value passed when adding
        // an item becomes its data.
        m_Strings = !m_OwnerDraw || (style & LBS_HASSTRINGS) != 0;
        // cs is const, so the style change is made on a copy. A plain WS_BORDER is shown as the
        // sunken client edge.
        CREATESTRUCT bordered = cs;
        if ((cs.style & WS_BORDER) != 0 && (cs.dwExStyle & WS_EX_CLIENTEDGE) == 0)
            bordered.dwExStyle |= WS_EX_CLIENTEDGE;
        return AfxDrawnControl::CreateNative(record, parent, bordered);
    }

    long ExtraStyle(DWORD style) const override
    {
        return wxVSCROLL | ((style & WS_HSCROLL) != 0 ? wxHSCROLL : 0);
    }

    bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void Paint(AfxWindowRecord& record, CDC& dc) override;

private:
    struct Item
    {
        std::u16string text;
        // The owner's value; it is passed along when an item is measured, compared, drawn or
        // deleted.
        uintptr_t data = 0;
        bool selected = false;
        // Used only in lists with LBS_OWNERDRAWVARIABLE; 0 means the default height.
        int height = 0;
    };

    int Count() const { return static_cast<int>(m_Items.size()); }
    bool Multi(const AfxWindowRecord& r) const { return (r.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
    int DefaultHeight(AfxWindowRecord& record);
    int HeightOf(AfxWindowRecord& record, int index);
    int Insert(AfxWindowRecord& record, int index, LPARAM lParam);
    int Delete(AfxWindowRecord& record, int index);
    int VisibleCount(AfxWindowRecord& record);
    int ItemAt(AfxWindowRecord& record, POINT point, bool& outside);
    RECT ItemRect(AfxWindowRecord& record, int index);
    void EnsureVisible(AfxWindowRecord& record, int index);
    void UpdateBars(AfxWindowRecord& record);
    bool SelectOnly(int index);
    bool SelectRange(int first, int last, bool clearOthers);
    void UserChange(AfxWindowRecord& record, bool changed);
    void Click(AfxWindowRecord& record, POINT point, UINT keys);
    void Key(AfxWindowRecord& record, UINT key);
    void MoveTo(AfxWindowRecord& record, int index, bool shift, bool control);

    std::vector<Item> m_Items;
    // In pixels, already converted from dialog units.
    std::vector<int> m_TabStops;
    bool m_OwnerDraw = false;
    bool m_Variable = false;
    bool m_Strings = true;
    // Height shared by the items; 0 means not worked out yet, and DefaultHeight fills it in on
    // demand.
    int m_ItemHeight = 0;
    // Index of the first item shown. Handlers may set it out of range as long as UpdateBars runs
    // before the next paint.
    int m_Top = 0;
    // The item with the focus rectangle, or -1 for none. Insert and Delete move it along with its
    // item.
    int m_Caret = -1;
    // The fixed end of a Shift selection in an LBS_EXTENDEDSEL list, or -1 before the first
    // choice.
    int m_Anchor = -1;
    // Width in pixels that the list can scroll over; 0 until LB_SETHORIZONTALEXTENT sets it.
    int m_Extent = 0;
    int m_HorizontalPosition = 0;
};

int AfxListBox::DefaultHeight(AfxWindowRecord& record)
{
    if (m_ItemHeight > 0)
        return m_ItemHeight;
    const SIZE units = AfxDialogBaseUnits(record.font);
    // The font's height plus one pixel above and below, matching the one-pixel offset of the text
    // in Paint: a font height of 16 gives 18. It is stored before the parent is asked, so a height
    // query from the parent's handler gets this value and does not ask again.
    m_ItemHeight = units.cy + 2;
    // Owner-drawn lists ask their owner once, when the height is first needed.
    if (m_OwnerDraw && !m_Variable && record.parent != nullptr)
    {
        MEASUREITEMSTRUCT measure = {ODT_LISTBOX, record.id, 0, 0, static_cast<UINT>(m_ItemHeight), 0};
        ::SendMessage(record.parent, WM_MEASUREITEM, record.id, reinterpret_cast<LPARAM>(&measure));
        // An answer of 0 keeps the height taken from the font.
        if (measure.itemHeight > 0)
            m_ItemHeight = static_cast<int>(measure.itemHeight);
    }
    return m_ItemHeight;
}

// An index out of range gets the default height instead of reading past the items; VisibleCount
// depends on this when m_Top is briefly negative.
int AfxListBox::HeightOf(AfxWindowRecord& record, int index)
{
    if (m_Variable && index >= 0 && index < Count() && m_Items[static_cast<size_t>(index)].height > 0)
        return m_Items[static_cast<size_t>(index)].height;
    return DefaultHeight(record);
}

// Adds one item and returns its index. A negative index means append, or find the sorted place
// with LBS_SORT; an explicit index is used as given, even in a sorted list.
int AfxListBox::Insert(AfxWindowRecord& record, int index, LPARAM lParam)
{
    Item item;
    // Only a list with strings may treat lParam as a pointer; otherwise it is the item's value.
    if (m_Strings)
        item.text = lParam != 0 ? reinterpret_cast<LPCTSTR>(lParam) : u"";
    else
        item.data = static_cast<uintptr_t>(lParam);
    if (index < 0)
    {
        index = Count();
        if ((record.style & LBS_SORT) != 0)
        {
            index = 0;
            while (index < Count())
            {
                int order = 0;
                if (m_Strings)
                    order = AfxCompareNoCase(m_Items[static_cast<size_t>(index)].text, item.text);
                else
                {
                    // Asks the owner to compare an existing item (first) with the new one
                    // (second). The new one has no index yet, hence the -1.
                    COMPAREITEMSTRUCT compare = {ODT_LISTBOX, record.id, record.handle, static_cast<UINT>(index),
                                                 m_Items[static_cast<size_t>(index)].data, static_cast<UINT>(-1),
                                                 item.data, 0};
                    order = static_cast<int>(
                        ::SendMessage(record.parent, WM_COMPAREITEM, record.id, reinterpret_cast<LPARAM>(&compare)));
                }
                // Stops at the first item that sorts after the new one, so equal items keep the
                // order in which they were added.
                if (order > 0)
                    break;
                ++index;
            }
        }
    }
    // An index equal to Count() is allowed and appends; anything beyond it is refused.
    if (index > Count())
        return LB_ERR;
    // In a variable list the parent is asked for the height of each new item, starting from the
    // default as a suggestion.
    if (m_Variable && record.parent != nullptr)
    {
        MEASUREITEMSTRUCT measure = {ODT_LISTBOX, record.id, static_cast<UINT>(index), 0,
                                     static_cast<UINT>(DefaultHeight(record)), item.data};
        ::SendMessage(record.parent, WM_MEASUREITEM, record.id, reinterpret_cast<LPARAM>(&measure));
        item.height = static_cast<int>(measure.itemHeight);
    }
    m_Items.insert(m_Items.begin() + index, item);
    // The caret stays on its item: with the caret on 3, an insert at 2 moves it to 4. With no
    // caret, -1 is below any index and stays.
    if (m_Caret >= index)
        ++m_Caret;
    if (m_Anchor >= index)
        ++m_Anchor;
    UpdateBars(record);
    record.native->Refresh(false);
    return index;
}

int AfxListBox::Delete(AfxWindowRecord& record, int index)
{
    if (index < 0 || index >= Count())
        return LB_ERR;
    // The owner is told before the item goes, while its data can still be passed on, so that it
    // can free what the data refers to.
    if (m_OwnerDraw && record.parent != nullptr)
    {
        DELETEITEMSTRUCT removed = {ODT_LISTBOX, record.id, static_cast<UINT>(index), record.handle,
                                    m_Items[static_cast<size_t>(index)].data};
        ::SendMessage(record.parent, WM_DELETEITEM, record.id, reinterpret_cast<LPARAM>(&removed));
    }
    m_Items.erase(m_Items.begin() + index);
    // Deleting the caret's item leaves no caret; an item deleted above it moves the caret up by
    // one. The anchor follows the same rule.
    if (m_Caret == index)
        m_Caret = -1;
    else if (m_Caret > index)
        --m_Caret;
    if (m_Anchor >= index)
        m_Anchor = m_Anchor == index ? -1 : m_Anchor - 1;
    // UpdateBars measures from m_Top, so m_Top must point to a remaining item first, or be 0 in an
    // empty list.
    m_Top = std::clamp(m_Top, 0, std::max(Count() - 1, 0));
    UpdateBars(record);
    record.native->Refresh(false);
    return Count();
}

// Counts the whole items that fit from m_Top down; one cut off at the bottom does not count. In a
// client area 100 high with items of 18, five fit (90) and a sixth would need 108.
int AfxListBox::VisibleCount(AfxWindowRecord& record)
{
    RECT client;
    ::GetClientRect(record.handle, &client);
    int y = 0, count = 0;
    for (int i = m_Top; i < Count(); ++i)
    {
        y += HeightOf(record, i);
        if (y > client.bottom)
            break;
        ++count;
    }
    // The first item alone is taller than the client area. The estimate is at least 1, so that
    // scrolling can still move on.
    if (count == 0 && Count() > m_Top)
        count = std::max(1, client.bottom / std::max(DefaultHeight(record), 1));
    return count;
}

// Gives the item's place in client coordinates by adding up heights from m_Top. An item above
// m_Top gets a negative top: with m_Top at 2 and items of 18, item 4 starts at 36 and item 0 at
// -36.
RECT AfxListBox::ItemRect(AfxWindowRecord& record, int index)
{
    RECT client;
    ::GetClientRect(record.handle, &client);
    // As wide as the extent if that is wider than the client area, and moved left by the scroll
    // position, so owner-drawn text scrolls sideways too.
    const int width = std::max(static_cast<int>(client.right), m_Extent);
    int y = 0;
    if (index >= m_Top)
        for (int i = m_Top; i < index; ++i)
            y += HeightOf(record, i);
    else
        for (int i = index; i < m_Top; ++i)
            y -= HeightOf(record, i);
    return {-m_HorizontalPosition, y, width - m_HorizontalPosition, y + HeightOf(record, index)};
}

// Returns the item under the point and sets outside when the point is off the client area or on no
// item. Below the last item the result is still the last index, so callers have to check outside;
// an empty list gives -1.
int AfxListBox::ItemAt(AfxWindowRecord& record, POINT point, bool& outside)
{
    RECT client;
    ::GetClientRect(record.handle, &client);
    outside = point.x < 0 || point.x >= client.right || point.y < 0 || point.y >= client.bottom;
    int y = 0;
    for (int i = m_Top; i < Count(); ++i)
    {
        const int h = HeightOf(record, i);
        if (point.y >= y && point.y < y + h)
            return i;
        y += h;
    }
    outside = true;
    return Count() == 0 ? -1 : Count() - 1;
}

// Scrolls just far enough to show the item. An index out of range changes nothing, so LB_SETCURSEL
// can pass -1 on.
void AfxListBox::EnsureVisible(AfxWindowRecord& record, int index)
{
    if (index < 0 || index >= Count())
        return;
    if (index < m_Top)
        m_Top = index;
    else
    {
        const int visible = std::max(VisibleCount(record), 1);
        // Makes the item the last whole one: with five visible, item 9 gives a top of 5. An item
        // only partly shown at the bottom counts as hidden.
        if (index >= m_Top + visible)
            m_Top = index - visible + 1;
    }
    UpdateBars(record);
}

// Brings m_Top and the horizontal position back into range and sets both scroll bars to match.
// Whatever changes the items, heights, extent, font or scroll position calls this before
// repainting; several handlers leave their range checks to it.
void AfxListBox::UpdateBars(AfxWindowRecord& record)
{
    wxWindow* native = record.native;
    const int visible = std::max(VisibleCount(record), 1);
    m_Top = std::clamp(m_Top, 0, std::max(Count() - visible, 0));
    if (Count() > visible)
        native->SetScrollbar(wxVERTICAL, m_Top, visible, Count());
    else
        native->SetScrollbar(wxVERTICAL, 0, 0, 0);
    if ((record.style & WS_HSCROLL) != 0)
    {
        // Read only after the vertical bar is set, because showing or hiding that bar changes the
        // client width.
        RECT client;
        ::GetClientRect(record.handle, &client);
        if (m_Extent > client.right)
        {
            // The right edge of the extent stops at the right edge of the window: an extent of 500
            // in a width of 300 allows 0 to 200.
            m_HorizontalPosition = std::clamp(m_HorizontalPosition, 0, m_Extent - static_cast<int>(client.right));
            native->SetScrollbar(wxHORIZONTAL, m_HorizontalPosition, client.right, m_Extent);
        }
        else
        {
            m_HorizontalPosition = 0;
            native->SetScrollbar(wxHORIZONTAL, 0, 0, 0);
        }
    }
}

// Selects one item and clears the rest; an index that matches no item, such as -1, clears them
// all. The result tells whether any item changed, which later decides about LBN_SELCHANGE.
bool AfxListBox::SelectOnly(int index)
{
    bool changed = false;
    for (int i = 0; i < Count(); ++i)
    {
        const bool wanted = i == index;
        if (m_Items[static_cast<size_t>(i)].selected != wanted)
        {
            m_Items[static_cast<size_t>(i)].selected = wanted;
            changed = true;
        }
    }
    return changed;
}

// Selects first to last, both included and in either order. Items outside are cleared only with
// clearOthers, which is how Ctrl adds a range to the selection.
bool AfxListBox::SelectRange(int first, int last, bool clearOthers)
{
    if (first > last)
        std::swap(first, last);
    bool changed = false;
    for (int i = 0; i < Count(); ++i)
    {
        const bool inside = i >= first && i <= last;
        if (!inside && !clearOthers)
            continue;
        if (m_Items[static_cast<size_t>(i)].selected != inside)
        {
            m_Items[static_cast<size_t>(i)].selected = inside;
            changed = true;
        }
    }
    return changed;
}

void AfxListBox::UserChange(AfxWindowRecord& record, bool changed)
{
    // The repaint is asked for before the parent is told, since the parent may do anything in its
    // handler, even destroy the list.
    record.native->Refresh(false);
    if (changed && (record.style & LBS_NOTIFY) != 0)
        AfxNotifyParent(record, LBN_SELCHANGE);
}

// Applies a mouse click by selection mode. A click below the last item changes neither selection
// nor caret.
void AfxListBox::Click(AfxWindowRecord& record, POINT point, UINT keys)
{
    bool outside = false;
    const int index = ItemAt(record, point, outside);
    if (index < 0 || outside || (record.style & LBS_NOSEL) != 0)
        return;
    bool changed = false;
    if ((record.style & LBS_EXTENDEDSEL) != 0)
    {
        // Shift selects from the anchor to the clicked item and leaves the anchor alone, so
        // another Shift click measures from the same place: with the anchor at 2, clicking 5
        // selects 2 to 5, and then clicking 3 selects 2 to 3.
        if ((keys & MK_SHIFT) != 0 && m_Anchor >= 0)
            changed = SelectRange(m_Anchor, index, (keys & MK_CONTROL) == 0);
        else if ((keys & MK_CONTROL) != 0)
        {
            m_Items[static_cast<size_t>(index)].selected = !m_Items[static_cast<size_t>(index)].selected;
            m_Anchor = index;
            changed = true;
        }
        else
        {
            changed = SelectOnly(index);
            m_Anchor = index;
        }
    }
    else if ((record.style & LBS_MULTIPLESEL) != 0)
    {
        // With LBS_MULTIPLESEL each click toggles its item without regard to Shift or Ctrl.
        m_Items[static_cast<size_t>(index)].selected = !m_Items[static_cast<size_t>(index)].selected;
        changed = true;
    }
    else
        changed = SelectOnly(index);
    m_Caret = index;
    EnsureVisible(record, index);
    UserChange(record, changed);
}

// Moves the caret for a key and selects by the same modes as Click. The list must not be empty, as
// std::clamp needs an upper bound of at least 0; the callers make sure of it.
void AfxListBox::MoveTo(AfxWindowRecord& record, int index, bool shift, bool control)
{
    index = std::clamp(index, 0, Count() - 1);
    bool changed = false;
    // In this mode a move changes only the caret; the space bar does the selecting.
    if ((record.style & LBS_MULTIPLESEL) != 0)
        ;
    else if ((record.style & LBS_EXTENDEDSEL) != 0)
    {
        if (shift && m_Anchor >= 0)
            changed = SelectRange(m_Anchor, index, !control);
        else if (!control)
        {
            changed = SelectOnly(index);
            m_Anchor = index;
        }
    }
    else
        changed = SelectOnly(index);
    m_Caret = index;
    EnsureVisible(record, index);
    UserChange(record, changed);
}

// Turns a key into a target index. The target may run past either end, because MoveTo clamps it.
void AfxListBox::Key(AfxWindowRecord& record, UINT key)
{
    if (Count() == 0)
        return;
    int target = m_Caret < 0 ? 0 : m_Caret;
    // One item less than a page, so that an item stays in view from one page to the next: five
    // visible items move by 4.
    const int page = std::max(VisibleCount(record) - 1, 1);
    switch (key)
    {
    case VK_UP:
        // With no caret yet, both arrows go to the first item.
        target = m_Caret < 0 ? 0 : target - 1;
        break;
    case VK_DOWN:
        target = m_Caret < 0 ? 0 : target + 1;
        break;
    case VK_PRIOR:
        target -= page;
        break;
    case VK_NEXT:
        target += page;
        break;
    case VK_HOME:
        target = 0;
        break;
    case VK_END:
        target = Count() - 1;
        break;
    case VK_SPACE:
        if ((record.style & LBS_MULTIPLESEL) != 0 && m_Caret >= 0)
        {
            m_Items[static_cast<size_t>(m_Caret)].selected = !m_Items[static_cast<size_t>(m_Caret)].selected;
            UserChange(record, true);
        }
        return;
    default:
        return;
    }
    // GetKeyState returns a negative number while the key is down.
    MoveTo(record, target, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
}

bool AfxListBox::DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Many messages carry an index in wParam. The signed casts bring back the -1 that callers pass
    // for none or for the start of a search.
    const int index = static_cast<int>(static_cast<intptr_t>(wParam));
    auto valid = [&](int i) { return i >= 0 && i < Count(); };
    switch (message)
    {
    case LB_ADDSTRING:
        result = Insert(record, -1, lParam);
        return true;
    case LB_INSERTSTRING:
        // A negative index becomes Count() here, since Insert would take it as a request for the
        // sorted place.
        result = Insert(record, index < 0 ? Count() : index, lParam);
        return true;
    case LB_DELETESTRING:
        result = Delete(record, index);
        return true;
    case LB_RESETCONTENT:
        // Deleted one by one so that the parent of an owner-drawn list gets WM_DELETEITEM for each
        // item, and from the end so that the remaining indices do not shift.
        while (!m_Items.empty())
            Delete(record, Count() - 1);
        m_Top = 0;
        m_Caret = m_Anchor = -1;
        UpdateBars(record);
        result = 0;
        return true;
    case LB_GETCOUNT:
        result = Count();
        return true;
    case LB_GETTEXT:
        if (!valid(index))
            result = LB_ERR;
        else if (m_Strings)
        {
            const std::u16string& text = m_Items[static_cast<size_t>(index)].text;
            if (lParam != 0)
            {
                // No size comes with the message: the buffer must hold the text and its
                // terminator, LB_GETTEXTLEN plus one.
                std::copy(text.begin(), text.end(), reinterpret_cast<LPTSTR>(lParam));
                reinterpret_cast<LPTSTR>(lParam)[text.size()] = 0;
            }
            result = static_cast<LRESULT>(text.size());
        }
        else
        {
            // Without strings the item's value is copied instead, and the length is the size of
            // that value in bytes.
            if (lParam != 0)
                *reinterpret_cast<uintptr_t*>(lParam) = m_Items[static_cast<size_t>(index)].data;
            result = sizeof(uintptr_t);
        }
        return true;
    case LB_GETTEXTLEN:
        result = !valid(index) ? LB_ERR
                 : m_Strings   ? static_cast<LRESULT>(m_Items[static_cast<size_t>(index)].text.size())
                               : static_cast<LRESULT>(sizeof(uintptr_t));
        return true;
    case LB_GETITEMDATA:
        // Data that happens to be -1 cannot be told from LB_ERR.
        result = valid(index) ? static_cast<LRESULT>(m_Items[static_cast<size_t>(index)].data) : LB_ERR;
        return true;
    case LB_SETITEMDATA:
        if (!valid(index))
        {
            result = LB_ERR;
            return true;
        }
        m_Items[static_cast<size_t>(index)].data = static_cast<uintptr_t>(lParam);
        result = 0;
        return true;
    case LB_GETCURSEL:
        // With multiple selection the answer is the caret's item, whether it is selected or not;
        // otherwise it is the selected item, or LB_ERR.
        if (Multi(record))
            result = m_Caret;
        else
        {
            result = LB_ERR;
            for (int i = 0; i < Count(); ++i)
                if (m_Items[static_cast<size_t>(i)].selected)
                    result = i;
        }
        return true;
    case LB_SETCURSEL:
        if (Multi(record))
        {
            result = LB_ERR;
            return true;
        }
        // An invalid index clears the selection, and the answer is then LB_ERR although -1 is the
        // usual way to ask for this. The caret stays where it was.
        SelectOnly(valid(index) ? index : -1);
        m_Caret = valid(index) ? index : m_Caret;
        EnsureVisible(record, index);
        record.native->Refresh(false);
        result = valid(index) ? index : LB_ERR;
        return true;
    case LB_SETSEL:
    {
        // Here lParam is the index and wParam the new state; an index of -1 applies the state to
        // all items.
        const int target = static_cast<int>(lParam);
        if (!Multi(record) || (target != -1 && !valid(target)))
        {
            result = LB_ERR;
            return true;
        }
        for (int i = 0; i < Count(); ++i)
            if (target == -1 || i == target)
                m_Items[static_cast<size_t>(i)].selected = wParam != 0;
        record.native->Refresh(false);
        result = 0;
        return true;
    }
    case LB_GETSEL:
        result = valid(index) ? (m_Items[static_cast<size_t>(index)].selected ? 1 : 0) : LB_ERR;
        return true;
    case LB_GETSELCOUNT:
        if (!Multi(record))
            result = LB_ERR;
        else
            result = std::count_if(m_Items.begin(), m_Items.end(), [](const Item& i) { return i.selected; });
        return true;
    case LB_GETSELITEMS:
    {
        if (!Multi(record))
        {
            result = LB_ERR;
            return true;
        }
        int* out = reinterpret_cast<int*>(lParam);
        int written = 0;
        // index is the number of entries the caller has room for, so at most that many are
        // written, in ascending order.
        for (int i = 0; i < Count() && written < index; ++i)
            if (m_Items[static_cast<size_t>(i)].selected)
            {
                if (out != nullptr)
                    out[written] = i;
                ++written;
            }
        result = written;
        return true;
    }
    case LB_SELITEMRANGE:
        if (!Multi(record))
        {
            result = LB_ERR;
            return true;
        }
        // Both ends are packed into 16 bits each, the first in the low word, and both are
        // included. The end may lie past the last item.
        for (int i = LOWORD(static_cast<uintptr_t>(lParam)); i <= HIWORD(static_cast<uintptr_t>(lParam)) && i < Count(); ++i)
            m_Items[static_cast<size_t>(i)].selected = wParam != 0;
        record.native->Refresh(false);
        result = 0;
        return true;
    case LB_GETTOPINDEX:
        result = m_Top;
        return true;
    case LB_SETTOPINDEX:
        // 0 is accepted in an empty list, so a caller can reset the position without checking the
        // count.
        if (!valid(index) && !(index == 0 && Count() == 0))
        {
            result = LB_ERR;
            return true;
        }
        m_Top = index;
        UpdateBars(record);
        record.native->Refresh(false);
        result = 0;
        return true;
    case LB_GETCARETINDEX:
        // Reports item 0 when there is no caret.
        result = m_Caret < 0 ? 0 : m_Caret;
        return true;
    case LB_SETCARETINDEX:
        if (!valid(index))
        {
            result = LB_ERR;
            return true;
        }
        m_Caret = index;
        EnsureVisible(record, index);
        record.native->Refresh(false);
        result = 0;
        return true;
    case LB_SETTABSTOPS:
    {
        // Stops come in dialog units; none means every 32, one means every that many.
        const SIZE units = AfxDialogBaseUnits(record.font);
        const int* stops = reinterpret_cast<const int*>(lParam);
        m_TabStops.clear();
        if (index == 0 || stops == nullptr)
            m_TabStops.push_back(32 * units.cx / 4);
        else
            for (int i = 0; i < index; ++i)
                m_TabStops.push_back(stops[i] * units.cx / 4);
        record.native->Refresh(false);
        result = TRUE;
        return true;
    }
    case LB_GETHORIZONTALEXTENT:
        result = m_Extent;
        return true;
    case LB_SETHORIZONTALEXTENT:
        m_Extent = std::max(index, 0);
        UpdateBars(record);
        record.native->Refresh(false);
        result = 0;
        return true;
    case LB_GETITEMRECT:
        if (!valid(index) || lParam == 0)
        {
            result = LB_ERR;
            return true;
        }
        *reinterpret_cast<RECT*>(lParam) = ItemRect(record, index);
        result = 0;
        return true;
    case LB_ITEMFROMPOINT:
    {
        bool outside = false;
        const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        // The hit goes into the low word and the outside flag into the high word. An empty list
        // answers index 0 with the flag set.
        const int hit = ItemAt(record, point, outside);
        result = MAKELONG(static_cast<WORD>(std::max(hit, 0)), outside ? 1 : 0);
        return true;
    }
    case LB_GETITEMHEIGHT:
        result = HeightOf(record, index);
        return true;
    case LB_SETITEMHEIGHT:
        // Only a variable list has heights for single items; elsewhere the index is ignored and
        // the height holds for the whole list. Setting 0 has the height worked out again when next
        // needed.
        if (m_Variable && valid(index))
            m_Items[static_cast<size_t>(index)].height = static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam)));
        else
            m_ItemHeight = static_cast<int>(LOWORD(static_cast<uintptr_t>(lParam)));
        UpdateBars(record);
        record.native->Refresh(false);
        result = 0;
        return true;
    case LB_FINDSTRING:
    case LB_FINDSTRINGEXACT:
    case LB_SELECTSTRING:
    {
        // Without strings lParam is a value to look for, not a pointer, so it must not be read as
        // text.
        const std::u16string wanted = lParam != 0 && m_Strings ? reinterpret_cast<LPCTSTR>(lParam) : u"";
        // The search begins after the given index and wraps round: -1 starts at the first item.
        // Without strings the data is compared, otherwise the whole text or its beginning,
        // ignoring case.
        const int found = AfxFindItem(Count(), index, [&](int i) {
            const Item& item = m_Items[static_cast<size_t>(i)];
            return !m_Strings ? item.data == static_cast<uintptr_t>(lParam)
                   : message == LB_FINDSTRINGEXACT ? AfxCompareNoCase(item.text, wanted) == 0
                                                   : AfxStartsWithNoCase(item.text, wanted);
        });
        result = found < 0 ? LB_ERR : found;
        // With multiple selection LB_SELECTSTRING only reports the item it found.
        if (message == LB_SELECTSTRING && result != LB_ERR && !Multi(record))
        {
            SelectOnly(static_cast<int>(result));
            m_Caret = static_cast<int>(result);
            EnsureVisible(record, m_Caret);
            record.native->Refresh(false);
        }
        return true;
    }
    case WM_SETFONT:
        record.font = reinterpret_cast<HFONT>(wParam);
        // Clears the stored height so that the new font sets it, which also drops one set by
        // LB_SETITEMHEIGHT. Owner-drawn lists keep theirs.
        if (!m_OwnerDraw)
            m_ItemHeight = 0;
        UpdateBars(record);
        record.native->Refresh(false);
        result = 0;
        return true;
    case WM_SIZE:
        UpdateBars(record);
        // Returns false because only the bars needed care; the message itself is not used up.
        return false;
    case WM_VSCROLL:
    case WM_HSCROLL:
    {
        const UINT code = LOWORD(wParam);
        const int position = static_cast<SHORT>(HIWORD(wParam));
        // The steps are applied without checks, and UpdateBars brings m_Top back into range.
        if (message == WM_VSCROLL)
        {
            const int page = std::max(VisibleCount(record) - 1, 1);
            if (code == SB_LINEUP)
                --m_Top;
            else if (code == SB_LINEDOWN)
                ++m_Top;
            else if (code == SB_PAGEUP)
                m_Top -= page;
            else if (code == SB_PAGEDOWN)
                m_Top += page;
            else if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
                m_Top = position;
            else if (code == SB_TOP)
                m_Top = 0;
            else if (code == SB_BOTTOM)
                m_Top = Count();
        }
        else
        {
            RECT client;
            ::GetClientRect(record.handle, &client);
            if (code == SB_LINELEFT)
                m_HorizontalPosition -= 8;
            else if (code == SB_LINERIGHT)
                m_HorizontalPosition += 8;
            else if (code == SB_PAGELEFT)
                m_HorizontalPosition -= client.right;
            else if (code == SB_PAGERIGHT)
                m_HorizontalPosition += client.right;
            else if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
                m_HorizontalPosition = position;
            // UpdateBars limits the horizontal position only with WS_HSCROLL, so the lower end is
            // kept here for any style.
            m_HorizontalPosition = std::max(m_HorizontalPosition, 0);
        }
        UpdateBars(record);
        record.native->Refresh(false);
        result = 0;
        return true;
    }
    case WM_MOUSEWHEEL:
        // One wheel notch (120) moves three items: up lowers m_Top by 3, and two notches down
        // (-240) raise it by 6.
        m_Top -= static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA * 3;
        UpdateBars(record);
        record.native->Refresh(false);
        result = 0;
        return true;
    case WM_LBUTTONDOWN:
        ::SetFocus(record.handle);
        Click(record, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, static_cast<UINT>(wParam));
        result = 0;
        return true;
    case WM_LBUTTONDBLCLK:
    {
        Click(record, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, static_cast<UINT>(wParam));
        // The point is tested again so that a double click below the items does not send
        // LBN_DBLCLK.
        bool outside = false;
        if (AfxFindRecord(record.handle) != nullptr && (record.style & LBS_NOTIFY) != 0 &&
            ItemAt(record, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, outside) >= 0 && !outside)
            AfxNotifyParent(record, LBN_DBLCLK);
        result = 0;
        return true;
    }
    case WM_KEYDOWN:
    {
        if ((record.style & LBS_WANTKEYBOARDINPUT) != 0 && record.parent != nullptr)
        {
            // Kept in a local because the parent may destroy the list while it answers, and the
            // record must not be read after that.
            const HWND window = record.handle;
            const LRESULT answer = ::SendMessage(
                record.parent, WM_VKEYTOITEM,
                MAKEWPARAM(static_cast<WORD>(wParam), static_cast<WORD>(std::max(m_Caret, 0))),
                reinterpret_cast<LPARAM>(window));
            // -2 means the parent has dealt with the key. An answer of 0 or more names the item to
            // go to, and -1 falls through to the normal key handling.
            if (AfxFindRecord(window) == nullptr || answer == -2)
            {
                result = 0;
                return true;
            }
            if (answer >= 0)
            {
                // MoveTo must not be called on an empty list.
                if (Count() > 0)
                    MoveTo(record, static_cast<int>(answer), false, false);
                result = 0;
                return true;
            }
        }
        Key(record, static_cast<UINT>(wParam));
        result = 0;
        return true;
    }
    case WM_CHAR:
        if (m_Strings && wParam >= 32)
        {
            const std::u16string prefix(1, static_cast<char16_t>(wParam));
            // Searching from the caret lets a repeated letter step through its matches: in Apple,
            // Ant, Box with the caret on Apple, "a" goes to Ant and a second "a" wraps back to
            // Apple.
            const int found = AfxFindItem(Count(), m_Caret, [&](int i) {
                return AfxStartsWithNoCase(m_Items[static_cast<size_t>(i)].text, prefix);
            });
            if (found >= 0)
                MoveTo(record, found, false, false);
        }
        result = 0;
        return true;
    case WM_GETDLGCODE:
        result = DLGC_WANTARROWS | DLGC_WANTCHARS;
        return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // The focus rectangle appears or goes with the focus, so the list is repainted.
        record.native->Refresh(false);
        if ((record.style & LBS_NOTIFY) != 0)
            AfxNotifyParent(record, message == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
        return false;
    default:
        // WM_PAINT ends up here, and the base class calls Paint with a ready CDC.
        return AfxDrawnControl::DefProc(record, message, wParam, lParam, result);
    }
}

// Clears the background and draws the items from m_Top until one starts below the client area.
// Owner-drawn items are sent to the parent; the others are drawn here.
void AfxListBox::Paint(AfxWindowRecord& record, CDC& dc)
{
    CRect client;
    ::GetClientRect(record.handle, &client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_WINDOW));
    const bool focused = ::GetFocus() == record.handle;
    const bool enabled = record.native->IsThisEnabled();
    for (int i = m_Top; i < Count(); ++i)
    {
        const RECT rect = ItemRect(record, i);
        if (rect.top >= client.bottom)
            break;
        const Item& item = m_Items[static_cast<size_t>(i)];
        if (m_OwnerDraw)
        {
            DRAWITEMSTRUCT draw = {ODT_LISTBOX, record.id, static_cast<UINT>(i), ODA_DRAWENTIRE, 0, record.handle,
                                   dc.m_hDC, rect, item.data};
            // The state bits are all the owner learns about selection, focus and enabling, since
            // each item is sent as a full redraw (ODA_DRAWENTIRE).
            if (item.selected)
                draw.itemState |= ODS_SELECTED;
            if (focused && i == m_Caret)
                draw.itemState |= ODS_FOCUS;
            if (!enabled)
                draw.itemState |= ODS_DISABLED;
            const HWND window = record.handle;
            ::SendMessage(record.parent, WM_DRAWITEM, record.id, reinterpret_cast<LPARAM>(&draw));
            // The parent may have destroyed the list while drawing; record and m_Items are then
            // gone, so painting stops at once.
            if (AfxFindRecord(window) == nullptr)
                return;
            continue;
        }
        CRect area(rect);
        dc.FillSolidRect(&area, ::GetSysColor(item.selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(::GetSysColor(!enabled ? COLOR_GRAYTEXT : item.selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        if ((record.style & LBS_USETABSTOPS) != 0)
            dc.TabbedTextOut(area.left + 2, area.top + 1, item.text.c_str(), static_cast<int>(item.text.size()),
                             static_cast<int>(m_TabStops.size()), m_TabStops.empty() ? nullptr : m_TabStops.data(),
                             area.left + 2);
        else
            dc.TextOut(area.left + 2, area.top + 1, item.text.c_str(), static_cast<int>(item.text.size()));
        if (focused && i == m_Caret)
            dc.DrawFocusRect(&area);
    }
}
} // namespace

// The style is not needed yet: CreateNative reads it from the CREATESTRUCT.
std::unique_ptr<AfxWindowBehaviour> AfxMakeListBox(DWORD)
{
    return std::make_unique<AfxListBox>();
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, u"LISTBOX", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CListBox::GetCount() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCOUNT)); }
int CListBox::GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCURSEL)); }
// A -1 is widened to WPARAM and comes back as -1 in DefProc, where it clears the selection.
int CListBox::SetCurSel(int n) { return static_cast<int>(::SendMessage(m_hWnd, LB_SETCURSEL, static_cast<WPARAM>(n))); }
int CListBox::GetSel(int n) const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETSEL, static_cast<WPARAM>(n))); }
// The state travels in wParam and the index in lParam, the reverse of most list box messages.
int CListBox::SetSel(int n, BOOL b) { return static_cast<int>(::SendMessage(m_hWnd, LB_SETSEL, static_cast<WPARAM>(b), n)); }
int CListBox::GetSelCount() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETSELCOUNT)); }
int CListBox::GetSelItems(int nMax, LPINT items) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETSELITEMS, static_cast<WPARAM>(nMax), reinterpret_cast<LPARAM>(items)));
}
int CListBox::GetCaretIndex() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETCARETINDEX)); }
int CListBox::SetCaretIndex(int n, BOOL b) { return static_cast<int>(::SendMessage(m_hWnd, LB_SETCARETINDEX, static_cast<WPARAM>(n), b)); }
int CListBox::GetTopIndex() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETTOPINDEX)); }
int CListBox::SetTopIndex(int n) { return static_cast<int>(::SendMessage(m_hWnd, LB_SETTOPINDEX, static_cast<WPARAM>(n))); }
DWORD_PTR CListBox::GetItemData(int n) const { return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, LB_GETITEMDATA, static_cast<WPARAM>(n))); }
int CListBox::SetItemData(int n, DWORD_PTR d)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_SETITEMDATA, static_cast<WPARAM>(n), static_cast<LPARAM>(d)));
}
int CListBox::GetText(int n, LPTSTR buffer) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(buffer)));
}
// Asks for the length first and then copies, so the text cannot outgrow the buffer. A bad index
// gives an empty string.
void CListBox::GetText(int n, CString& rString) const
{
    const int length = GetTextLen(n);
    if (length < 0)
    {
        rString.Empty();
        return;
    }
    // One more than the length for the terminator that LB_GETTEXT writes; the resize below takes
    // it off again.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    GetText(n, text.data());
    text.resize(static_cast<size_t>(length));
    rString = text;
}
int CListBox::GetTextLen(int n) const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETTEXTLEN, static_cast<WPARAM>(n))); }
int CListBox::GetItemRect(int n, LPRECT rect) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_GETITEMRECT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(rect)));
}
int CListBox::GetItemHeight(int n) const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETITEMHEIGHT, static_cast<WPARAM>(n))); }
int CListBox::SetItemHeight(int n, UINT h)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_SETITEMHEIGHT, static_cast<WPARAM>(n), MAKELPARAM(static_cast<WORD>(h), 0)));
}
// The coordinates are packed into 16 bits each and read back as signed, so points left of or above
// the list stay negative. The index also comes back in 16 bits.
UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    const LRESULT r = ::SendMessage(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
    bOutside = HIWORD(static_cast<uintptr_t>(r)) != 0;
    return LOWORD(static_cast<uintptr_t>(r));
}
int CListBox::GetHorizontalExtent() const { return static_cast<int>(::SendMessage(m_hWnd, LB_GETHORIZONTALEXTENT)); }
void CListBox::SetHorizontalExtent(int cx) { ::SendMessage(m_hWnd, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(cx)); }
BOOL CListBox::SetTabStops(int n, LPINT stops)
{
    return static_cast<BOOL>(::SendMessage(m_hWnd, LB_SETTABSTOPS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(stops)));
}
// One stop is sent as an array of length 1, so the address of the caller's value will do; the
// handler copies it before the call returns.
BOOL CListBox::SetTabStops(const int& cxEachStop)
{
    return static_cast<BOOL>(::SendMessage(m_hWnd, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&cxEachStop)));
}
int CListBox::AddString(LPCTSTR s) { return static_cast<int>(::SendMessage(m_hWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
int CListBox::InsertString(int n, LPCTSTR s)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_INSERTSTRING, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(s)));
}
int CListBox::DeleteString(UINT n) { return static_cast<int>(::SendMessage(m_hWnd, LB_DELETESTRING, n)); }
void CListBox::ResetContent() { ::SendMessage(m_hWnd, LB_RESETCONTENT); }
int CListBox::FindString(int start, LPCTSTR s) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s)));
}
int CListBox::FindStringExact(int start, LPCTSTR s) const
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s)));
}
int CListBox::SelectString(int start, LPCTSTR s)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s)));
}
// The range is packed into two 16-bit words, so only indices up to 65535 can be given.
int CListBox::SelItemRange(BOOL b, int first, int last)
{
    return static_cast<int>(::SendMessage(m_hWnd, LB_SELITEMRANGE, static_cast<WPARAM>(b),
                                          MAKELPARAM(static_cast<WORD>(first), static_cast<WORD>(last))));
}

// Turns messages that the list box had sent to its parent into calls on this object, so a derived
// class can draw, measure, compare and delete items or answer keys itself. Messages of other kinds
// go on to CWnd.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (AfxOwnerDrawNotify(*this, message, lParam, pResult))
        return TRUE;
    if (message == WM_VKEYTOITEM)
    {
        // The low word is the key and the high word the caret's index, as packed by the WM_KEYDOWN
        // handler.
        if (pResult != nullptr)
            *pResult = VKeyToItem(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
