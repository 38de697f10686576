// Buttons: plain push buttons and check boxes are the desktop's; radio buttons, push-like and bitmap buttons and
// owner-drawn ones draw themselves, so that any of them can be checked or cleared as the framework allows.

#include "mfc/controls/AfxControls.h"
#include "mfc/controls/CButton.h"
#include "mfc/gdi/AfxGdi.h"
#include "mfc/gdi/CDC.h"
#include "mfc/window/AfxBehaviours.h"
#include "mfc/window/AfxUser32.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dc.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/renderer.h>
#include <wx/statbox.h>

#include <dlfcn.h>

#include <algorithm>

// AfxMakeButton picks one of two behaviours from the style at creation: AfxNativeButton wraps a wx
// control, while AfxDrawnButton keeps its own check, press and image state and paints it. CButton
// holds no state here; its methods send BM_ messages, which the behaviour's DefProc answers from
// the control or from its own fields. A click from mouse, keyboard or BM_CLICK first settles the
// check state and then sends BN_CLICKED to the parent, so a handler there reads the new state.
// Automatic radio buttons also clear their group by sending BM_SETCHECK to their siblings.
// Handlers may destroy the button, so code that runs after a message looks the record up again by
// handle or leaves it alone.
IMPLEMENT_DYNAMIC(CButton, CWnd)

namespace
{
// The type is a number in the low bits and not a set of flags, so it has to be masked out and
// compared whole; testing a single bit would confuse one type with another.
DWORD TypeOf(DWORD style)
{
    return style & BS_TYPEMASK;
}

bool IsRadio(DWORD style)
{
    return TypeOf(style) == BS_RADIOBUTTON || TypeOf(style) == BS_AUTORADIOBUTTON;
}

bool IsCheck(DWORD style)
{
    const DWORD type = TypeOf(style);
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}

// For these types the button changes its own check state when clicked; for the others a click just
// tells the parent, which sets the check itself.
bool IsAuto(DWORD style)
{
    const DWORD type = TypeOf(style);
    return type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE || type == BS_AUTORADIOBUTTON;
}

// Clicking an automatic radio button checks it and clears the other automatic radio buttons of its group.
void CheckInGroup(AfxWindowRecord& record)
{
    AfxWindowRecord* parent = AfxFindRecord(record.parent);
    if (parent == nullptr)
        return;
    // The children's order in the parent decides the group: it runs from the nearest WS_GROUP
    // child at or before the button up to the next WS_GROUP child. With A (WS_GROUP), B, C, D
    // (WS_GROUP), a click on C walks back to A, clears A and B, checks C and stops at D.
    const auto& siblings = parent->children;
    auto self = std::find(siblings.begin(), siblings.end(), record.handle);
    if (self == siblings.end())
        return;
    auto first = self;
    // Stops on the group's first member, or on the parent's first child when no earlier sibling
    // has WS_GROUP. The button itself is tested first, so one that starts a group does not reach
    // back into the group before it.
    while (first != siblings.begin())
    {
        AfxWindowRecord* r = AfxFindRecord(*first);
        if (r != nullptr && (r->style & WS_GROUP) != 0)
            break;
        --first;
    }
    for (auto it = first; it != siblings.end(); ++it)
    {
        AfxWindowRecord* r = AfxFindRecord(*it);
        if (r == nullptr)
            continue;
        // The first member usually carries WS_GROUP itself, so it is exempt; without that test the
        // loop would end before it had set anything.
        if (it != first && (r->style & WS_GROUP) != 0)
            break;
        // Labels, edit fields and non-automatic radio buttons may stand within the group and are
        // passed over. AfxIsButton must come first, because the same low style bits mean something
        // else for other window classes.
        if (AfxIsButton(*it) && TypeOf(r->style) == BS_AUTORADIOBUTTON)
            ::SendMessage(*it, BM_SETCHECK, *it == record.handle ? BST_CHECKED : BST_UNCHECKED);
    }
}

class AfxButtonBase : public AfxWindowBehaviour
{
public:
    std::unique_ptr<CWnd> MakeDefaultObject() override { return std::make_unique<CButton>(); }
    int BackgroundSysColor() const override { return COLOR_BTNFACE; }
};

// A template's check box is often a line of small text tall, or only as wide as its box with its label a text of
// its own beside it: less than the box the desktop draws, which it cannot lay out then. It grows about its middle.
void GrowToTheDesktopsMinimum(wxWindow& control)
{
    using Preferred = void (*)(void*, int*, int*);
    // Looked up by name at run time, so this file needs neither GTK's headers nor a link to it.
    // The static keeps the result for later calls; where the functions are absent the check box
    // keeps its size.
    static const auto preferredWidth = reinterpret_cast<Preferred>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_width"));
    static const auto preferredHeight =
        reinterpret_cast<Preferred>(dlsym(RTLD_DEFAULT, "gtk_widget_get_preferred_height"));
    if (preferredWidth == nullptr || preferredHeight == nullptr || control.GetHandle() == nullptr)
        return;
    int minimumWidth = 0;
    int minimumHeight = 0;
    // GTK reports a minimum and a natural size together; the natural one is received and dropped.
    int natural = 0;
    preferredWidth(control.GetHandle(), &minimumWidth, &natural);
    preferredHeight(control.GetHandle(), &minimumHeight, &natural);
    wxRect rect = control.GetRect();
    if (rect.width >= minimumWidth && rect.height >= minimumHeight)
        return;
    // Each dimension grows on its own and neither shrinks. A box 60 by 10 with a minimum of 20 by
    // 20 becomes 60 by 20, and its top moves up by (20 - 10) / 2 = 5, so it stays level with a
    // label beside it.
    const wxSize grown(std::max(rect.width, minimumWidth), std::max(rect.height, minimumHeight));
    rect.x -= (grown.x - rect.width) / 2;
    rect.y -= (grown.y - rect.height) / 2;
    control.SetSize(wxRect(rect.GetPosition(), grown));
}

// The desktop's push button, check box or group box.
class AfxNativeButton : public AfxButtonBase
{
public:
    // Takes the bare button type, without the other style bits; AfxMakeButton has already turned a
    // default push button into a plain one.
    explicit AfxNativeButton(DWORD type) : m_Type(type) {}

    wxWindow* CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        const wxString label = AfxToWx(record.text);
        if (m_Type == BS_GROUPBOX)
            return new wxStaticBox(parent, wxID_ANY, label, AfxCreatePosition(cs), AfxCreateSize(cs));
        if (IsCheck(m_Type))
        {
            // The user's click can reach the third state just for the two three-state types; wx
            // needs both flags for that.
            long style = (m_Type == BS_3STATE || m_Type == BS_AUTO3STATE) ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER
                                                                        : wxCHK_2STATE;
            // BS_LEFTTEXT puts the label to the left of the box, which wx expresses by aligning
            // the box to the right.
            if ((cs.style & BS_LEFTTEXT) != 0)
                style |= wxALIGN_RIGHT;
            auto* check = new wxCheckBox(parent, wxID_ANY, label, AfxCreatePosition(cs), AfxCreateSize(cs), style);
            GrowToTheDesktopsMinimum(*check);
            return check;
        }
        // Whatever is neither a group box nor a check box ends here as a push button.
        return new wxButton(parent, wxID_ANY, label, AfxCreatePosition(cs), AfxCreateSize(cs));
    }

    // Turns the wx events of the control into BN_CLICKED for the parent. The handlers capture the
    // window handle and not the record, and look the record up on each event, since it may be gone
    // by then. A group box matches neither cast and gets no handler.
    void Attached(AfxWindowRecord& record) override
    {
        const HWND window = record.handle;
        if (auto* check = dynamic_cast<wxCheckBox*>(record.native))
            check->Bind(wxEVT_CHECKBOX, [this, window, check](wxCommandEvent&) {
                AfxWindowRecord* r = AfxFindRecord(window);
                if (r == nullptr)
                    return;
                // A check box that is not automatic keeps its state; its owner decides.
                if (!IsAuto(r->style))
                    check->Set3StateValue(m_Shown);
                // wx has already changed the box when the event arrives. An automatic box has its
                // new state stored here; for any other box the lines above have just put the old
                // state back, so this reads the same value again.
                m_Shown = check->Get3StateValue();
                AfxNotifyParent(*r, BN_CLICKED);
            });
        else if (auto* button = dynamic_cast<wxButton*>(record.native))
            button->Bind(wxEVT_BUTTON, [window](wxCommandEvent&) {
                if (AfxWindowRecord* r = AfxFindRecord(window))
                    AfxNotifyParent(*r, BN_CLICKED);
            });
    }

    bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        auto* check = dynamic_cast<wxCheckBox*>(record.native);
        switch (message)
        {
        case BM_GETCHECK:
            // The wx states and the BST_ values share their numbers (0 unchecked, 1 checked, 2
            // undetermined), so a cast is enough. Push buttons and group boxes have no check box
            // and report unchecked.
            result = check == nullptr ? BST_UNCHECKED : static_cast<LRESULT>(check->Get3StateValue());
            return true;
        case BM_SETCHECK:
            if (check != nullptr)
            {
                // m_Shown must follow each change made by the program, because the click handler
                // restores a non-automatic box from it. An indeterminate request to a two-state
                // box becomes unchecked, as wx does not accept the third state there.
                m_Shown = wParam == BST_CHECKED      ? wxCHK_CHECKED
                          : wParam == BST_INDETERMINATE && check->Is3State() ? wxCHK_UNDETERMINED
                                                                             : wxCHK_UNCHECKED;
                check->Set3StateValue(m_Shown);
            }
            result = 0;
            return true;
        case BM_GETSTATE:
            result = check == nullptr ? 0 : static_cast<LRESULT>(check->Get3StateValue());
            return true;
        case BM_SETSTATE:
        case BM_SETSTYLE:
            // The low 16 bits hold the button's own styles and are replaced; the high 16 hold the
            // WS_ styles and stay. With 0x50010003 in the record and 2 in wParam the result is
            // 0x50010002. BM_SETSTATE changes nothing here, as the desktop's control draws its own
            // pressed look.
            if (message == BM_SETSTYLE)
                record.style = (record.style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
            result = 0;
            return true;
        case BM_CLICK:
            if (check != nullptr)
            {
                if (IsAuto(record.style))
                {
                    // Setting the value from code raises no wxEVT_CHECKBOX, so the handler in
                    // Attached does not run: the state is stored here, and the one BN_CLICKED
                    // comes from the call below.
                    m_Shown = check->Get3StateValue() == wxCHK_UNCHECKED ? wxCHK_CHECKED : wxCHK_UNCHECKED;
                    check->Set3StateValue(m_Shown);
                }
            }
            // The parent's handler may destroy the button, so nothing after this call touches the
            // record.
            AfxNotifyParent(record, BN_CLICKED);
            result = 0;
            return true;
        case WM_SETTEXT:
            // A null pointer clears the text. The record's copy and the control's label are kept
            // in step.
            record.text = lParam != 0 ? reinterpret_cast<LPCTSTR>(lParam) : u"";
            record.native->SetLabel(AfxToWx(record.text));
            result = TRUE;
            return true;
        case WM_GETDLGCODE:
            result = 0;
            return true;
        case WM_SETFOCUS:
            AfxNotifyParent(record, BN_SETFOCUS);
            // The parent is told, but false leaves the message open to the handling that follows
            // for any message not answered here.
            return false;
        case WM_KILLFOCUS:
            AfxNotifyParent(record, BN_KILLFOCUS);
            return false;
        default:
            return false;
        }
    }

private:
    DWORD m_Type;
    // The check state last accepted, which a click on a non-automatic box is reset to.
    wxCheckBoxState m_Shown = wxCHK_UNCHECKED;
};

// Radio buttons, push-like, bitmap and owner-drawn buttons.
class AfxDrawnButton : public AfxDrawnControl
{
public:
    std::unique_ptr<CWnd> MakeDefaultObject() override { return std::make_unique<CButton>(); }
    UINT OwnerDrawType() const override { return m_OwnerDraw ? ODT_BUTTON : 0; }

    wxWindow* CreateNative(AfxWindowRecord& record, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        // Fixed at creation, before the base class makes the window; a later BM_SETSTYLE changes
        // the record's style but not this flag.
        m_OwnerDraw = TypeOf(static_cast<DWORD>(cs.style)) == BS_OWNERDRAW;
        return AfxDrawnControl::CreateNative(record, parent, cs);
    }

    bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        switch (message)
        {
        case BM_GETCHECK:
            result = m_Check;
            return true;
        case BM_SETCHECK:
            // Repaints just when the value changes, so clearing a whole radio group redraws no
            // button that was already clear. Refresh(false) skips erasing the background.
            if (m_Check != static_cast<int>(wParam))
            {
                m_Check = static_cast<int>(wParam);
                record.native->Refresh(false);
            }
            result = 0;
            return true;
        case BM_GETSTATE:
            // The check state takes values 0 to 2 and BST_PUSHED is 4, so the two combine without
            // overlap: a checked button held down gives 5.
            result = m_Check | (m_Pushed ? BST_PUSHED : 0);
            return true;
        case BM_SETSTATE:
            m_Pushed = wParam != 0;
            record.native->Refresh(false);
            result = 0;
            return true;
        case BM_SETSTYLE:
            record.style = (record.style & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
            record.native->Refresh(false);
            result = 0;
            return true;
        case BM_SETIMAGE:
            // Answers with the image held before, which CButton::SetBitmap and GetBitmap rely on.
            // Just the handle is stored, and this class does not delete it, so the bitmap has to
            // outlive its use here.
            result = reinterpret_cast<LRESULT>(m_Image);
            m_Image = reinterpret_cast<HBITMAP>(lParam);
            record.native->Refresh(false);
            return true;
        case BM_CLICK:
            Clicked(record);
            result = 0;
            return true;
        case WM_SETTEXT:
            record.text = lParam != 0 ? reinterpret_cast<LPCTSTR>(lParam) : u"";
            record.native->Refresh(false);
            result = TRUE;
            return true;
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click and must count as a press
        // too, or fast clicking would lose every other click. The capture makes the release reach
        // this button even when the pointer has left it.
        case WM_LBUTTONDBLCLK:
            ::SetFocus(record.handle);
            ::SetCapture(record.handle);
            m_Pushed = true;
            record.native->Refresh(false);
            result = 0;
            return true;
        case WM_LBUTTONUP:
        {
            // Remembered before the flag is cleared: a release counts as a click just when the
            // press began on this button.
            const bool wasPushed = m_Pushed;
            m_Pushed = false;
            if (::GetCapture() == record.handle)
                ::ReleaseCapture();
            record.native->Refresh(false);
            RECT client;
            ::GetClientRect(record.handle, &client);
            // The coordinates are signed: with the mouse captured, a release left of or above the
            // button gives negative values, which the test below turns away. Right and bottom are
            // exclusive, so in a button 80 wide x may be 0 to 79.
            const POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (wasPushed && point.x >= 0 && point.y >= 0 && point.x < client.right && point.y < client.bottom)
                Clicked(record);
            result = 0;
            return true;
        }
        case WM_KEYUP:
            if (wParam == VK_SPACE)
                Clicked(record);
            result = 0;
            return true;
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            record.native->Refresh(false);
            AfxNotifyParent(record, message == WM_SETFOCUS ? BN_SETFOCUS : BN_KILLFOCUS);
            return false;
        case WM_GETDLGCODE:
            result = IsRadio(record.style) ? DLGC_WANTARROWS : 0;
            return true;
        default:
            return AfxDrawnControl::DefProc(record, message, wParam, lParam, result);
        }
    }

protected:
    // The shared end of mouse, space bar and BM_CLICK. The check state goes through BM_SETCHECK
    // rather than straight into m_Check, so the window's own message handling sees the change.
    // Non-automatic types keep their state and just notify.
    void Clicked(AfxWindowRecord& record)
    {
        const HWND window = record.handle;
        if (TypeOf(record.style) == BS_AUTORADIOBUTTON)
            CheckInGroup(record);
        else if (IsAuto(record.style))
            ::SendMessage(window, BM_SETCHECK, m_Check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED);
        // The messages above run other code that may have destroyed the window, so the record is
        // fetched anew instead of using the reference passed in.
        if (AfxWindowRecord* r = AfxFindRecord(window))
            AfxNotifyParent(*r, BN_CLICKED);
    }

    // An owner-drawn button hands the whole drawing to its parent through WM_DRAWITEM. The others
    // fill the background, draw a push button or a mark, and then the image or, without one, the
    // label.
    void Paint(AfxWindowRecord& record, CDC& dc) override
    {
        CRect client;
        ::GetClientRect(record.handle, &client);
        const bool focused = ::GetFocus() == record.handle;
        if (m_OwnerDraw)
        {
            // The whole button is to be drawn each time, so the action is ODA_DRAWENTIRE and the
            // press, focus and disabled states are gathered into itemState afresh. The structure
            // lives on the stack and is valid just while the message is being sent.
            DRAWITEMSTRUCT item = {ODT_BUTTON, record.id, 0, ODA_DRAWENTIRE, 0, record.handle, dc.m_hDC, client, 0};
            if (m_Pushed)
                item.itemState |= ODS_SELECTED;
            if (focused)
                item.itemState |= ODS_FOCUS;
            if (!record.native->IsThisEnabled())
                item.itemState |= ODS_DISABLED;
            ::SendMessage(record.parent, WM_DRAWITEM, record.id, reinterpret_cast<LPARAM>(&item));
            return;
        }
        wxDC& wx = *dc.WxDC();
        wxRendererNative& renderer = wxRendererNative::Get();
        dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
        const bool pushLike = (record.style & BS_PUSHLIKE) != 0 || TypeOf(record.style) == BS_PUSHBUTTON ||
                              TypeOf(record.style) == BS_DEFPUSHBUTTON;
        int flags = record.native->IsThisEnabled() ? 0 : static_cast<int>(wxCONTROL_DISABLED);
        if (focused)
            flags |= wxCONTROL_FOCUSED;
        CRect textArea = client;
        if (pushLike)
        {
            // A push-like check box or radio button shows its checked state by staying pressed, so
            // both conditions give the same look.
            if (m_Check == BST_CHECKED || m_Pushed)
                flags |= wxCONTROL_PRESSED;
            renderer.DrawPushButton(record.native, wx, wxRect(0, 0, client.Width(), client.Height()), flags);
        }
        else
        {
            // The mark is at most 13 pixels and shrinks with a lower button. With a client height
            // of 20 it is 13 high at y = (20 - 13) / 2 = 3 and the text starts at x = 13 + 4 = 17;
            // with a height of 9 it is 9 high at y = 0 and the text starts at 13.
            const int box = std::min(13, client.Height());
            const wxRect mark(0, (client.Height() - box) / 2, box, box);
            if (m_Check == BST_CHECKED)
                flags |= wxCONTROL_CHECKED;
            const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
            // A COLORREF keeps red in its lowest byte, then green, then blue, so the bytes are
            // taken out in that order for wxColour.
            AfxDrawCheckMark(record.native, wx, mark, flags, IsRadio(record.style),
                             wxColour(face & 0xFF, (face >> 8) & 0xFF, (face >> 16) & 0xFF));
            textArea.left += box + 4;
        }
        // A usable image takes the place of the label and is centred in the area left of it by the
        // mark. One larger than the area gets a negative offset and sticks out equally on both
        // sides.
        if (AfxGdiRecord* image = AfxGdiOf(m_Image); image != nullptr && image->bitmap.IsOk())
        {
            const int x = textArea.left + (textArea.Width() - image->bitmap.GetWidth()) / 2;
            const int y = textArea.top + (textArea.Height() - image->bitmap.GetHeight()) / 2;
            wx.DrawBitmap(image->bitmap, x, y, true);
            return;
        }
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(::GetSysColor(record.native->IsThisEnabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
        const std::u16string label = AfxWithoutMnemonics(record.text);
        // The mnemonic marks are already removed, so DT_NOPREFIX keeps an ampersand that remains
        // in the label from being read as one.
        dc.DrawText(label.c_str(), static_cast<int>(label.size()), &textArea,
                    DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (pushLike ? DT_CENTER : DT_LEFT));
    }

private:
    bool m_OwnerDraw = false;
    int m_Check = BST_UNCHECKED;
    bool m_Pushed = false;
    HBITMAP m_Image = nullptr;
};
} // namespace

// Draws the mark directly when there is room for the desktop's own size. Otherwise it draws it at
// full size off screen and scales the picture down: with a native size of 20 by 20, a 13 by 13
// mark is a reduced copy of the 20 by 20 one.
void AfxDrawCheckMark(wxWindow* window, wxDC& dc, const wxRect& mark, int flags, bool radio,
                      const wxColour& background)
{
    wxRendererNative& renderer = wxRendererNative::Get();
    const wxSize native = renderer.GetCheckBoxSize(window);
    const auto draw = [&renderer, window, flags, radio](wxDC& target, const wxRect& rect)
    {
        if (radio)
            renderer.DrawRadioBitmap(window, target, rect, flags);
        else
            renderer.DrawCheckBox(window, target, rect, flags);
    };
    if (mark.width >= native.x && mark.height >= native.y)
    {
        draw(dc, mark);
        return;
    }
    wxBitmap full(native);
    {
        // A new bitmap has undefined contents, so it is filled first with the colour the mark will
        // stand on; the pixels around a round radio mark would otherwise show. The inner block
        // ends the memory DC, which must let go of the bitmap before it is converted.
        wxMemoryDC memory(full);
        memory.SetBackground(wxBrush(background));
        memory.Clear();
        draw(memory, wxRect(native));
    }
    // wxImage cannot scale to a width or height of zero, so an empty mark is raised to one pixel.
    const wxImage scaled = full.ConvertToImage().Scale(std::max(mark.width, 1), std::max(mark.height, 1),
                                                       wxIMAGE_QUALITY_HIGH);
    dc.DrawBitmap(wxBitmap(scaled), mark.GetPosition());
}

// BS_PUSHLIKE and BS_BITMAP are flags beside the type, so an automatic check box with BS_PUSHLIKE
// is drawn here while the same type without it is the desktop's.
std::unique_ptr<AfxWindowBehaviour> AfxMakeButton(DWORD style)
{
    const DWORD type = TypeOf(style);
    const bool drawn = IsRadio(style) || type == BS_OWNERDRAW || (style & (BS_PUSHLIKE | BS_BITMAP)) != 0;
    if (drawn)
        return std::make_unique<AfxDrawnButton>();
    return std::make_unique<AfxNativeButton>(type == BS_DEFPUSHBUTTON ? BS_PUSHBUTTON : type);
}

// Goes by the behaviour object and not by a class name, so group boxes count as buttons too. An
// unknown handle gives false.
bool AfxIsButton(HWND window)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    return record != nullptr && (dynamic_cast<AfxNativeButton*>(record->behaviour.get()) != nullptr ||
                                 dynamic_cast<AfxDrawnButton*>(record->behaviour.get()) != nullptr);
}

// Reads the record's current style, so a change made with BM_SETSTYLE counts at once. Check boxes,
// radio buttons, group boxes, owner-drawn and push-like buttons give false.
bool AfxIsPushButton(HWND window)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr || !AfxIsButton(window))
        return false;
    const DWORD type = TypeOf(record->style);
    return (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON) && (record->style & BS_PUSHLIKE) == 0;
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, u"BUTTON", lpszCaption, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CButton::GetCheck() const
{
    return static_cast<int>(::SendMessage(m_hWnd, BM_GETCHECK));
}

void CButton::SetCheck(int nCheck)
{
    ::SendMessage(m_hWnd, BM_SETCHECK, static_cast<WPARAM>(nCheck));
}

UINT CButton::GetState() const
{
    return static_cast<UINT>(::SendMessage(m_hWnd, BM_GETSTATE));
}

void CButton::SetState(BOOL bHighlight)
{
    ::SendMessage(m_hWnd, BM_SETSTATE, static_cast<WPARAM>(bHighlight));
}

UINT CButton::GetButtonStyle() const
{
    // The button's own styles are the low 16 bits, the same part that BM_SETSTYLE replaces.
    return GetStyle() & 0xFFFF;
}

void CButton::SetButtonStyle(UINT nStyle, BOOL bRedraw)
{
    ::SendMessage(m_hWnd, BM_SETSTYLE, nStyle, bRedraw);
}

HBITMAP CButton::SetBitmap(HBITMAP hBitmap)
{
    return reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
}

HBITMAP CButton::GetBitmap() const
{
    // The image is read by swapping it: setting null returns the current handle, and the second
    // message puts it back. Both are needed, since after the first alone the button would have
    // lost its image.
    const HBITMAP image = reinterpret_cast<HBITMAP>(::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, 0));
    ::SendMessage(m_hWnd, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
    return image;
}

// Draws an owner-drawn button through DrawItem, which a derived class overrides, when its
// WM_DRAWITEM is handed back to it. TRUE marks the message as dealt with; others go to the base
// class.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DRAWITEM)
    {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
