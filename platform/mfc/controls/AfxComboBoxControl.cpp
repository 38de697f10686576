// Combo boxes over wx's owner-drawn combo, which draws its items through the framework's WM_DRAWITEM when the
// combo is owner-drawn. Items, their data and the sorting are kept here, as the system's list keeps them.

#include "mfc/controls/AfxControls.h"
#include "mfc/controls/CComboBox.h"
#include "mfc/gdi/CDC.h"
#include "mfc/window/AfxBehaviours.h"
#include "mfc/window/AfxResources.h"
#include "mfc/window/AfxUser32.h"

#include <wx/dc.h>
#include <wx/odcombo.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>

// Combo box controls that answer the Win32 CB_ messages over a wxOwnerDrawnComboBox. CComboBox's
// accessors only send messages to their own window, and AfxComboBox::DefProc answers them by
// reading or changing the widget. In the other direction the widget asks the parent to measure and
// draw items, and what the user does goes to the parent as CBN_ notifications. The widget's
// strings and its data vector are parallel lists, so an insertion or deletion has to change both.
// Changes made by code are bracketed by m_Quiet, which keeps the text events they raise from being
// reported as typing.
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace
{
class AfxComboWidget : public wxOwnerDrawnComboBox
{
public:
    AfxComboWidget(wxWindow* parent, const wxPoint& position, const wxSize& size, long style, bool ownerDraw)
        : wxOwnerDrawnComboBox(parent, wxID_ANY, wxString(), position, size, 0, nullptr, style),
          m_OwnerDraw(ownerDraw)
    {
    }

    // Filled in by Attached, after construction. The draw and measure callbacks find the record,
    // and through it the parent, by this handle.
    HWND m_Window = nullptr;
    // One entry per item, at the index of its string in the widget. In an owner-drawn combo
    // without CBS_HASSTRINGS the entry is the item itself and the string beside it is empty.
    std::vector<uintptr_t> m_Data;
    // Zero means not set, and the parent or wx then decides. A positive height holds for all items
    // alike.
    int m_ItemHeight = 0;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override
    {
        AfxWindowRecord* record = AfxFindRecord(m_Window);
        // With no owner drawing, or no parent to ask for it, the item's text is drawn here.
        if (!m_OwnerDraw || record == nullptr || record->parent == nullptr)
        {
            // A negative index means there is no item to show, and GetString must not be called
            // with it.
            if (item >= 0)
            {
                dc.SetTextForeground((flags & wxODCB_PAINTING_SELECTED) != 0
                                         ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                         : GetForegroundColour());
                // Centred vertically: in a row 20 high with characters 14 high the text starts 3
                // below the top.
                dc.DrawText(GetString(static_cast<unsigned int>(item)), rect.x + 3,
                            rect.y + (rect.height - dc.GetCharHeight()) / 2);
            }
            return;
        }
        CDC cdc;
        cdc.AttachWx(&dc, false);
        // The owner draws in the control's font, as the system hands it the control's device context.
        if (CWnd* wnd = CWnd::FromHandle(m_Window))
            cdc.SelectObject(wnd->GetFont());
        // wx gives a position and a size, the structure wants edges: x 10, y 20, width 100, height
        // 16 becomes 10, 20, 110, 36. An item of -1 goes out as the largest UINT with data 0,
        // which tells the owner that there is no item.
        DRAWITEMSTRUCT draw = {ODT_COMBOBOX,
                               record->id,
                               static_cast<UINT>(item),
                               ODA_DRAWENTIRE,
                               0,
                               m_Window,
                               cdc.m_hDC,
                               {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height},
                               item >= 0 && static_cast<size_t>(item) < m_Data.size() ? m_Data[static_cast<size_t>(item)] : 0};
        if ((flags & wxODCB_PAINTING_SELECTED) != 0)
            draw.itemState |= ODS_SELECTED;
        // Set when the closed control's field is being painted rather than a row of the list.
        if ((flags & wxODCB_PAINTING_CONTROL) != 0)
            draw.itemState |= ODS_COMBOBOXEDIT;
        if (!IsThisEnabled())
            draw.itemState |= ODS_DISABLED;
        ::SendMessage(record->parent, WM_DRAWITEM, record->id, reinterpret_cast<LPARAM>(&draw));
        // The dc belongs to wx and is only lent for this call, so cdc lets go of it before it is
        // destroyed.
        cdc.DetachWx();
    }

    void OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const override
    {
        // An owner-drawn item paints its own background, selection included.
        if (m_OwnerDraw && item >= 0)
            return;
        // An owner-drawn combo gets here only when there is no item, so wx paints the background
        // of an empty field.
        wxOwnerDrawnComboBox::OnDrawBackground(dc, rect, item, flags);
    }

    wxCoord OnMeasureItem(size_t item) const override
    {
        // A height set by CB_SETITEMHEIGHT wins, and the parent is then not asked at all.
        if (m_ItemHeight > 0)
            return m_ItemHeight;
        AfxWindowRecord* record = AfxFindRecord(m_Window);
        if (!m_OwnerDraw || record == nullptr || record->parent == nullptr)
            return wxOwnerDrawnComboBox::OnMeasureItem(item);
        // The parent is offered the height of the dialog base unit plus 2, and may overwrite it in
        // the structure. With a unit of 16 it sees 18, and 18 stands if it leaves the message
        // alone.
        const SIZE units = AfxDialogBaseUnits(record->font);
        MEASUREITEMSTRUCT measure = {ODT_COMBOBOX, record->id, static_cast<UINT>(item), 0,
                                     static_cast<UINT>(units.cy + 2),
                                     item < m_Data.size() ? m_Data[item] : 0};
        ::SendMessage(record->parent, WM_MEASUREITEM, record->id, reinterpret_cast<LPARAM>(&measure));
        // An answer of zero is raised to 1, so that no row is without height.
        return static_cast<wxCoord>(std::max<UINT>(measure.itemHeight, 1));
    }

private:
    bool m_OwnerDraw;
};

// A new selection made by the user, told to the parent as the system tells it.
void NotifySelectionChosen(HWND window)
{
    if (AfxWindowRecord* record = AfxFindRecord(window))
    {
        AfxNotifyParent(*record, CBN_SELENDOK);
        // The parent's handler may have destroyed the combo during the first notification, so the
        // record is looked up again instead of being used on.
        if ((record = AfxFindRecord(window)) != nullptr)
            AfxNotifyParent(*record, CBN_SELCHANGE);
    }
}

// The behaviour behind one combo box window. CreateNative has to run first: it reads the style
// into the flags and makes the widget, which Attached, DefProc and the helpers use without a null
// check.
class AfxComboBox : public AfxWindowBehaviour
{
public:
    std::unique_ptr<CWnd> MakeDefaultObject() override { return std::make_unique<CComboBox>(); }
    UINT OwnerDrawType() const override { return m_OwnerDraw ? ODT_COMBOBOX : 0; }
    int BackgroundSysColor() const override { return COLOR_WINDOW; }

    wxWindow* CreateNative(AfxWindowRecord&, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        const DWORD style = static_cast<DWORD>(cs.style);
        // Fixed and variable owner drawing are treated alike; both have their rows measured
        // through OnMeasureItem.
        m_OwnerDraw = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
        // False only for an owner-drawn combo without CBS_HASSTRINGS. The lParam of an added item
        // is then a value to keep, not a pointer to text.
        m_Strings = !m_OwnerDraw || (style & CBS_HASSTRINGS) != 0;
        // The two low bits hold the kind as a number, not as flags: simple is 1, drop-down 2 and
        // drop-down list 3. The whole value must be compared, as a test for a single bit would
        // also match another kind.
        m_List = (style & 0x3) == CBS_DROPDOWNLIST;
        long wxStyle = m_List ? wxCB_READONLY : 0;
        // The template's height includes the dropped list; the control itself is one line high.
        wxSize size = AfxCreateSize(cs);
        // wx picks its default height for -1.
        size.y = -1;
        // The parent window deletes the widget with its other children, so m_Widget is a plain
        // pointer that is never deleted here.
        m_Widget = new AfxComboWidget(parent, AfxCreatePosition(cs), size, wxStyle, m_OwnerDraw);
        // The template's full height limits the dropped list, but never below 60: a cy of 150
        // gives 150, a cy of 12 gives 60.
        m_Widget->SetPopupMaxHeight(std::max(cs.cy, 60));
        return m_Widget;
    }

    void Attached(AfxWindowRecord& record) override
    {
        m_Widget->m_Window = record.handle;
        // The handlers capture the handle and not the record, and look the record up when the
        // event arrives, because the window may be gone by then.
        const HWND window = record.handle;
        m_Widget->Bind(wxEVT_COMBOBOX, [window](wxCommandEvent&) { NotifySelectionChosen(window); });
        m_Widget->Bind(wxEVT_COMBOBOX_DROPDOWN, [window](wxCommandEvent&) {
            if (AfxWindowRecord* r = AfxFindRecord(window))
                AfxNotifyParent(*r, CBN_DROPDOWN);
        });
        m_Widget->Bind(wxEVT_COMBOBOX_CLOSEUP, [window](wxCommandEvent&) {
            if (AfxWindowRecord* r = AfxFindRecord(window))
                AfxNotifyParent(*r, CBN_CLOSEUP);
        });
        m_Widget->Bind(wxEVT_TEXT, [this, window](wxCommandEvent&) {
            // The widget raises this event for changes made by code as well, and those must not
            // reach the parent as edits.
            if (m_Quiet)
                return;
            // A drop-down list has no field to type into, so its text changes are not reported as
            // edits.
            if (AfxWindowRecord* r = AfxFindRecord(window); r != nullptr && !m_List)
            {
                AfxNotifyParent(*r, CBN_EDITUPDATE);
                // Looked up again, as the parent may have destroyed the window while handling
                // CBN_EDITUPDATE.
                if ((r = AfxFindRecord(window)) != nullptr)
                    AfxNotifyParent(*r, CBN_EDITCHANGE);
            }
        });
    }

    std::vector<wxWindow*> InputWidgets(AfxWindowRecord& record) override
    {
        std::vector<wxWindow*> widgets = {record.native};
        // A combo one can type into has a text control inside it that takes the keyboard input, so
        // it is listed beside the combo. A read-only one has none.
        if (wxTextCtrl* text = m_Widget->GetTextCtrl())
            widgets.push_back(text);
        return widgets;
    }

    bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

private:
    int Count() const { return static_cast<int>(m_Widget->GetCount()); }
    std::u16string TextAt(int index) const { return AfxFromWx(m_Widget->GetString(static_cast<unsigned>(index))); }
    int Insert(AfxWindowRecord& record, int index, LPARAM lParam);
    bool Wheel(AfxWindowRecord& record, int delta);

    AfxComboWidget* m_Widget = nullptr;
    bool m_OwnerDraw = false;
    bool m_Strings = true;
    bool m_List = false;
    // True while code changes the widget. It is set back to false rather than to its former value,
    // so one quiet stretch must not enclose another.
    bool m_Quiet = false;
    UINT m_Limit = 0;
};

// Adds an item and returns its index, or CB_ERR. A negative index leaves the place to this method:
// by order with CBS_SORT, otherwise at the end. An index from the caller is taken as it is, sorted
// or not.
int AfxComboBox::Insert(AfxWindowRecord& record, int index, LPARAM lParam)
{
    const std::u16string text = m_Strings && lParam != 0 ? reinterpret_cast<LPCTSTR>(lParam) : u"";
    // An item with text starts with data 0 until CB_SETITEMDATA changes it. Without strings the
    // lParam itself is the data, and the widget gets an empty string so that its count stays
    // right.
    const uintptr_t data = m_Strings ? 0 : static_cast<uintptr_t>(lParam);
    if (index < 0)
    {
        index = Count();
        if ((record.style & CBS_SORT) != 0)
        {
            index = 0;
            // The scan stops at the first item that sorts after the new one, so equal items keep
            // the order in which they were added: "b" added to "a", "b", "c" passes the first two
            // and lands at index 2.
            while (index < Count())
            {
                int order = 0;
                if (m_Strings)
                    order = AfxCompareNoCase(TextAt(index), text);
                else
                {
                    // The existing item comes first and the new one second, with -1 for its index
                    // because it has none yet. A positive answer therefore means that the existing
                    // item sorts later.
                    COMPAREITEMSTRUCT compare = {ODT_COMBOBOX, record.id, record.handle, static_cast<UINT>(index),
                                                 m_Widget->m_Data[static_cast<size_t>(index)], static_cast<UINT>(-1),
                                                 data, 0};
                    order = static_cast<int>(
                        ::SendMessage(record.parent, WM_COMPAREITEM, record.id, reinterpret_cast<LPARAM>(&compare)));
                }
                if (order > 0)
                    break;
                ++index;
            }
        }
    }
    // An index equal to the count appends. Anything beyond is refused before either list has
    // changed.
    if (index > Count())
        return CB_ERR;
    m_Quiet = true;
    m_Widget->Insert(AfxToWx(text), static_cast<unsigned>(index));
    m_Quiet = false;
    // Goes in at the same index as the string. The widget has the string a moment before the entry
    // exists, which the size checks in the draw and measure callbacks allow for.
    m_Widget->m_Data.insert(m_Widget->m_Data.begin() + index, data);
    return index;
}

// Returns true when the message has been answered here, with the answer in result. The focus
// messages only notify the parent and return false.
bool AfxComboBox::DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Going through the signed type turns a WPARAM made from -1 back into -1. Messages whose
    // wParam is no index do not use this value.
    const int index = static_cast<int>(static_cast<intptr_t>(wParam));
    auto valid = [&](int i) { return i >= 0 && i < Count(); };
    switch (message)
    {
    case CB_ADDSTRING:
        result = Insert(record, -1, lParam);
        return true;
    case CB_INSERTSTRING:
        // A negative index appends even in a sorted combo. It is replaced by the count here
        // because Insert would take -1 as a request to sort.
        result = Insert(record, index < 0 ? Count() : index, lParam);
        return true;
    case CB_DELETESTRING:
        if (!valid(index))
        {
            result = CB_ERR;
            return true;
        }
        // The owner hears of the deletion while the item and its data still exist, so it can
        // release whatever the data refers to.
        if (m_OwnerDraw && record.parent != nullptr)
        {
            DELETEITEMSTRUCT removed = {ODT_COMBOBOX, record.id, static_cast<UINT>(index), record.handle,
                                        m_Widget->m_Data[static_cast<size_t>(index)]};
            ::SendMessage(record.parent, WM_DELETEITEM, record.id, reinterpret_cast<LPARAM>(&removed));
        }
        m_Quiet = true;
        m_Widget->Delete(static_cast<unsigned>(index));
        m_Quiet = false;
        m_Widget->m_Data.erase(m_Widget->m_Data.begin() + index);
        // The answer is the number of items left.
        result = Count();
        return true;
    case CB_RESETCONTENT:
        // Items go one by one through CB_DELETESTRING, so the owner gets a WM_DELETEITEM for each.
        // Taking the last one keeps the other indexes still; the counts left in result are
        // overwritten below.
        while (Count() > 0)
            DefProc(record, CB_DELETESTRING, static_cast<WPARAM>(Count() - 1), 0, result);
        m_Quiet = true;
        // Text in the field need not belong to an item, so it is cleared separately.
        m_Widget->SetValue(wxString());
        m_Quiet = false;
        result = CB_OKAY;
        return true;
    case CB_GETCOUNT:
        result = Count();
        return true;
    case CB_GETCURSEL:
        result = m_Widget->GetSelection() == wxNOT_FOUND ? CB_ERR : m_Widget->GetSelection();
        return true;
    case CB_SETCURSEL:
        m_Quiet = true;
        m_Widget->SetSelection(valid(index) ? index : wxNOT_FOUND);
        // An index out of range, -1 included, clears both the selection and the field, and is
        // answered with CB_ERR.
        if (!valid(index))
            m_Widget->SetValue(wxString());
        m_Quiet = false;
        result = valid(index) ? index : CB_ERR;
        return true;
    case CB_GETLBTEXT:
        if (!valid(index))
            result = CB_ERR;
        else if (m_Strings)
        {
            const std::u16string text = TextAt(index);
            if (lParam != 0)
            {
                // Writes the text and a terminating null, so the caller's buffer needs room for
                // one character more than CB_GETLBTEXTLEN reports.
                std::copy(text.begin(), text.end(), reinterpret_cast<LPTSTR>(lParam));
                reinterpret_cast<LPTSTR>(lParam)[text.size()] = 0;
            }
            result = static_cast<LRESULT>(text.size());
        }
        else
        {
            // Without strings the item's value is copied out instead, and the buffer must hold a
            // uintptr_t.
            if (lParam != 0)
                *reinterpret_cast<uintptr_t*>(lParam) = m_Widget->m_Data[static_cast<size_t>(index)];
            result = sizeof(uintptr_t);
        }
        return true;
    case CB_GETLBTEXTLEN:
        result = !valid(index) ? CB_ERR : m_Strings ? static_cast<LRESULT>(TextAt(index).size()) : static_cast<LRESULT>(sizeof(uintptr_t));
        return true;
    case CB_GETITEMDATA:
        result = valid(index) ? static_cast<LRESULT>(m_Widget->m_Data[static_cast<size_t>(index)]) : CB_ERR;
        return true;
    case CB_SETITEMDATA:
        if (!valid(index))
        {
            result = CB_ERR;
            return true;
        }
        // In a combo without strings this replaces the item itself, since searches and
        // CB_GETLBTEXT read the same entry.
        m_Widget->m_Data[static_cast<size_t>(index)] = static_cast<uintptr_t>(lParam);
        result = CB_OKAY;
        return true;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
    case CB_SELECTSTRING:
    {
        const std::u16string wanted = lParam != 0 && m_Strings ? reinterpret_cast<LPCTSTR>(lParam) : u"";
        // Without strings items match by equal data. Otherwise case is ignored: "ab" finds "Abc"
        // by its beginning, but CB_FINDSTRINGEXACT wants the whole text to agree.
        const int found = AfxFindItem(Count(), index, [&](int i) {
            return !m_Strings ? m_Widget->m_Data[static_cast<size_t>(i)] == static_cast<uintptr_t>(lParam)
                   : message == CB_FINDSTRINGEXACT ? AfxCompareNoCase(TextAt(i), wanted) == 0
                                                   : AfxStartsWithNoCase(TextAt(i), wanted);
        });
        result = found < 0 ? CB_ERR : found;
        // A failed search leaves the current selection as it was.
        if (message == CB_SELECTSTRING && result != CB_ERR)
        {
            m_Quiet = true;
            m_Widget->SetSelection(static_cast<int>(result));
            m_Quiet = false;
        }
        return true;
    }
    case CB_LIMITTEXT:
        m_Limit = static_cast<UINT>(wParam);
        // A drop-down list has no text control, so the limit changes nothing there, though the
        // answer is still TRUE.
        if (wxTextCtrl* text = m_Widget->GetTextCtrl())
            text->SetMaxLength(m_Limit);
        result = TRUE;
        return true;
    case CB_SHOWDROPDOWN:
        if (wParam != 0)
            m_Widget->Popup();
        else
            m_Widget->Dismiss();
        result = TRUE;
        return true;
    case CB_GETDROPPEDSTATE:
        result = m_Widget->IsPopupShown() ? TRUE : FALSE;
        return true;
    case CB_SETITEMHEIGHT:
        // The index in wParam is not looked at: one height serves the whole combo. Zero or less
        // goes back to measured rows.
        m_Widget->m_ItemHeight = static_cast<int>(lParam);
        result = 0;
        return true;
    case CB_GETITEMHEIGHT:
        // The fallback is the same height that OnMeasureItem offers the parent.
        result = m_Widget->m_ItemHeight > 0 ? m_Widget->m_ItemHeight : AfxDialogBaseUnits(record.font).cy + 2;
        return true;
    case CB_GETEDITSEL:
    {
        long from = 0, to = 0;
        if (wxTextCtrl* text = m_Widget->GetTextCtrl())
            text->GetSelection(&from, &to);
        // The start is in the low word and the end in the high word: 2 to 5 gives 0x00050002.
        // Without an edit field the answer is 0.
        result = MAKELONG(static_cast<WORD>(from), static_cast<WORD>(to));
        return true;
    }
    case CB_SETEDITSEL:
        // Each word is read as signed, so a -1 packed by the caller arrives as -1 and not as
        // 65535.
        if (wxTextCtrl* text = m_Widget->GetTextCtrl())
            text->SetSelection(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))),
                               static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam))));
        result = TRUE;
        return true;
    case WM_SETTEXT:
    {
        const std::u16string text = lParam != 0 ? reinterpret_cast<LPCTSTR>(lParam) : u"";
        // A drop-down list can only show one of its items, so setting its text selects the item
        // with that text, ignoring case. With no match found stays -1, which clears the selection.
        if (m_List)
        {
            int found = -1;
            // Ends at the first match, so among items with equal text the lowest index wins.
            for (int i = 0; i < Count() && found < 0; ++i)
                if (AfxCompareNoCase(TextAt(i), text) == 0)
                    found = i;
            m_Quiet = true;
            m_Widget->SetSelection(found);
            m_Quiet = false;
            result = found >= 0 ? TRUE : CB_ERR;
            return true;
        }
        m_Quiet = true;
        m_Widget->SetValue(AfxToWx(text));
        m_Quiet = false;
        result = TRUE;
        return true;
    }
    case WM_GETTEXT:
        result = AfxCopyText(AfxFromWx(m_Widget->GetValue()), wParam, lParam);
        return true;
    case WM_GETTEXTLENGTH:
        // Counts UTF-16 units, so a character outside the basic plane counts as two.
        result = static_cast<LRESULT>(AfxFromWx(m_Widget->GetValue()).size());
        return true;
    case WM_GETDLGCODE:
        // A combo box one types into answers for its edit, as the edit has the focus there.
        result = DLGC_WANTARROWS | DLGC_WANTCHARS | (m_List ? 0 : DLGC_HASSETSEL);
        return true;
    case WM_MOUSEWHEEL:
        result = 0;
        return Wheel(record, GET_WHEEL_DELTA_WPARAM(wParam));
    case WM_SETFOCUS:
        AfxNotifyParent(record, CBN_SETFOCUS);
        return false;
    case WM_KILLFOCUS:
        AfxNotifyParent(record, CBN_KILLFOCUS);
        return false;
    default:
        return false;
    }
}

// The wheel steps the selection only of a combo box with the focus, one item a notch; over any other it goes on to
// the parent, so that a panel scrolled past its combo boxes changes none of them. The widget's own wheel handling,
// which steps the selection wherever the focus is, is kept out either way; an open list scrolls as the widget scrolls
// it.
bool AfxComboBox::Wheel(AfxWindowRecord& record, int delta)
{
    // Returns before the event is kept from the widget, so the open list still gets it and
    // scrolls.
    if (m_Widget->IsPopupShown())
        return true;
    AfxKeepEventFromWidget();
    if (::GetFocus() != record.handle)
        return false;
    // Whole notches only: a delta of 240 is two steps, while 60 is none and is swallowed without
    // being saved up.
    const int steps = delta / WHEEL_DELTA;
    if (Count() == 0 || steps == 0)
        return true;
    const int from = m_Widget->GetSelection();
    // Turning the wheel up is positive and moves towards the top: from item 5 a delta of 240 leads
    // to 3. With nothing selected, -1, one notch down gives item 0. The clamp needs at least one
    // item, which the test above ensures.
    const int to = std::clamp(from - steps, 0, Count() - 1);
    // At either end of the list nothing changes, so the parent is not told of a new selection.
    if (to == from)
        return true;
    m_Quiet = true;
    m_Widget->SetSelection(to);
    m_Quiet = false;
    // wx raises no selection event for SetSelection, so the parent is told here as if the user had
    // picked the item.
    NotifySelectionChosen(record.handle);
    return true;
}
} // namespace

// The style is not needed yet; CreateNative reads it from the creation data.
std::unique_ptr<AfxWindowBehaviour> AfxMakeComboBox(DWORD)
{
    return std::make_unique<AfxComboBox>();
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // WS_CHILD is added here, so callers may leave it out of the style.
    return CWnd::CreateEx(0, u"COMBOBOX", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CComboBox::GetCount() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETCOUNT)); }
int CComboBox::GetCurSel() const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETCURSEL)); }
// An n of -1 survives the cast to WPARAM and back, clears the selection and returns CB_ERR.
int CComboBox::SetCurSel(int n) { return static_cast<int>(::SendMessage(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(n))); }
// Data that is itself -1 cannot be told from CB_ERR, the answer to an invalid index.
DWORD_PTR CComboBox::GetItemData(int n) const { return static_cast<DWORD_PTR>(::SendMessage(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(n))); }
int CComboBox::SetItemData(int n, DWORD_PTR d)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(n), static_cast<LPARAM>(d)));
}
// The buffer's size is not passed along, so s must have room for GetLBTextLen(n) characters and a
// null.
int CComboBox::GetLBText(int n, LPTSTR s) const
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(s)));
}
void CComboBox::GetLBText(int n, CString& rString) const
{
    const int length = GetLBTextLen(n);
    // A negative length is CB_ERR for an invalid index, and the caller gets an empty string
    // instead of stale text.
    if (length < 0)
    {
        rString.Empty();
        return;
    }
    // One extra place takes the null that CB_GETLBTEXT writes, and the resize drops it again:
    // "abc" needs 4 and ends up as 3.
    std::u16string text(static_cast<size_t>(length) + 1, u'\0');
    GetLBText(n, text.data());
    text.resize(static_cast<size_t>(length));
    rString = text;
}
int CComboBox::GetLBTextLen(int n) const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(n))); }
// For an owner-drawn combo without CBS_HASSTRINGS, s is not read as text: the pointer's value is
// stored as the item's data.
int CComboBox::AddString(LPCTSTR s) { return static_cast<int>(::SendMessage(m_hWnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s))); }
// An n of -1 appends, and CBS_SORT is not applied whatever n is.
int CComboBox::InsertString(int n, LPCTSTR s)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_INSERTSTRING, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::DeleteString(UINT n) { return static_cast<int>(::SendMessage(m_hWnd, CB_DELETESTRING, n)); }
void CComboBox::ResetContent() { ::SendMessage(m_hWnd, CB_RESETCONTENT); }
int CComboBox::FindString(int start, LPCTSTR s) const
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::FindStringExact(int start, LPCTSTR s) const
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s)));
}
int CComboBox::SelectString(int start, LPCTSTR s)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_SELECTSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(s)));
}
BOOL CComboBox::LimitText(int n) { return static_cast<BOOL>(::SendMessage(m_hWnd, CB_LIMITTEXT, static_cast<WPARAM>(n))); }
void CComboBox::ShowDropDown(BOOL b) { ::SendMessage(m_hWnd, CB_SHOWDROPDOWN, static_cast<WPARAM>(b)); }
BOOL CComboBox::GetDroppedState() const { return static_cast<BOOL>(::SendMessage(m_hWnd, CB_GETDROPPEDSTATE)); }
int CComboBox::SetItemHeight(int n, UINT h)
{
    return static_cast<int>(::SendMessage(m_hWnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(n), static_cast<LPARAM>(h)));
}
int CComboBox::GetItemHeight(int n) const { return static_cast<int>(::SendMessage(m_hWnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(n))); }
DWORD CComboBox::GetEditSel() const { return static_cast<DWORD>(::SendMessage(m_hWnd, CB_GETEDITSEL)); }
BOOL CComboBox::SetEditSel(int a, int b)
{
    // Both positions share one LPARAM, a in the low word and b in the high word, so each has to
    // fit a signed 16-bit value.
    return static_cast<BOOL>(::SendMessage(m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM(static_cast<WORD>(a), static_cast<WORD>(b))));
}

// The parent's messages about this control are offered to the control itself here, so a derived
// class can measure and draw its own items. Those that AfxOwnerDrawNotify does not take go on to
// CWnd.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (AfxOwnerDrawNotify(*this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
