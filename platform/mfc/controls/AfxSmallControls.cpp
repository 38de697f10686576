// Up-down buttons, progress bars and scroll-bar controls.

#include "mfc/controls/AfxControls.h"
#include "mfc/controls/CSpinButtonCtrl.h"
#include "mfc/gdi/CDC.h"
#include "mfc/window/AfxBehaviours.h"
#include "mfc/window/AfxUser32.h"

#include <wx/gauge.h>
#include <wx/scrolbar.h>

#include <string>

// The up-down is painted by hand, while the progress bar and the scroll bar drive a wxGauge and a
// wxScrollBar. Each control is split in two: the MFC class mostly turns its calls into window
// messages sent to m_hWnd, and a behaviour object answers them in DefProc and holds the range and
// position. The getters and setters therefore need a window that has been created. User input on
// the up-down and the scroll bar goes the other way, to the parent window as WM_HSCROLL or
// WM_VSCROLL.
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

namespace
{
// These messages carry 16-bit values packed into halves of a 32-bit word, whereas their
// 32-suffixed counterparts carry full ints.
constexpr UINT UDM_SETRANGE = WM_USER + 101;
constexpr UINT UDM_GETRANGE = WM_USER + 102;
constexpr UINT UDM_SETPOS = WM_USER + 103;
constexpr UINT UDM_GETPOS = WM_USER + 104;

// The arrows move towards the upper end of the range; the range may run backwards (its default does: 100 to 0).
class AfxUpDown : public AfxDrawnControl
{
public:
    std::unique_ptr<CWnd> MakeDefaultObject() override { return std::make_unique<CSpinButtonCtrl>(); }

    // Needs this control to be the last entry in the parent's children already, so the control
    // before it sits at size() - 2. With fewer than two children there is no earlier control and
    // m_Buddy stays null.
    void Attached(AfxWindowRecord& record) override
    {
        // An automatic buddy is the control made just before this one.
        if ((record.style & UDS_AUTOBUDDY) == 0)
            return;
        AfxWindowRecord* parent = AfxFindRecord(record.parent);
        if (parent == nullptr || parent->children.size() < 2)
            return;
        m_Buddy = parent->children[parent->children.size() - 2];
    }

    bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        switch (message)
        {
        // A new range leaves m_Pos as it is; the next set-position message or step brings it
        // inside.
        case UDM_SETRANGE32:
            m_Lower = static_cast<int>(wParam);
            m_Upper = static_cast<int>(lParam);
            result = 0;
            return true;
        // The lower end travels in the high word and the upper end in the low word. The SHORT
        // casts restore the sign, so a packed 0xFFFB is read as -5.
        case UDM_SETRANGE:
            m_Lower = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)));
            m_Upper = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
            result = 0;
            return true;
        case UDM_GETRANGE32:
            if (wParam != 0)
                *reinterpret_cast<int*>(wParam) = m_Lower;
            if (lParam != 0)
                *reinterpret_cast<int*>(lParam) = m_Upper;
            result = 0;
            return true;
        case UDM_GETRANGE:
            result = MAKELONG(static_cast<WORD>(m_Upper), static_cast<WORD>(m_Lower));
            return true;
        // Returns the position from before the call. The bounds go through min and max because
        // std::clamp needs them in ascending order and the range may be reversed: with the default
        // 100 to 0, a request for 150 becomes 100. The parent is not notified here, only in Press.
        case UDM_SETPOS32:
        case UDM_SETPOS:
            result = m_Pos;
            m_Pos = std::clamp(message == UDM_SETPOS32 ? static_cast<int>(lParam) : static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))),
                               std::min(m_Lower, m_Upper), std::max(m_Lower, m_Upper));
            UpdateBuddy(record);
            return true;
        // The answer comes from m_Pos and not from the buddy's text, so there is no parse that
        // could fail and the error flag is set to FALSE.
        case UDM_GETPOS32:
            if (lParam != 0)
                *reinterpret_cast<BOOL*>(lParam) = FALSE;
            result = m_Pos;
            return true;
        // The high word is the error flag, here 0, and the low word holds the position without
        // sign extension: -5 comes back as 65531. UDM_GETPOS32 keeps the sign.
        case UDM_GETPOS:
            result = MAKELONG(static_cast<WORD>(m_Pos), 0);
            return true;
        // Returns the previous buddy. The new one keeps its own text until the next set-position
        // message or step, and a null handle stops the text updates.
        case UDM_SETBUDDY:
            result = reinterpret_cast<LRESULT>(m_Buddy);
            m_Buddy = reinterpret_cast<HWND>(wParam);
            return true;
        case UDM_GETBUDDY:
            result = reinterpret_cast<LRESULT>(m_Buddy);
            return true;
        case WM_LBUTTONDOWN:
        {
            RECT client;
            ::GetClientRect(record.handle, &client);
            const bool horizontal = (record.style & UDS_HORZ) != 0;
            // The right half counts as up when horizontal, the top half when vertical. With a
            // height of 20, y from 0 to 9 steps up and y from 10 steps down.
            const bool up = horizontal ? GET_X_LPARAM(lParam) >= client.right / 2 : GET_Y_LPARAM(lParam) < client.bottom / 2;
            Press(record, up);
            result = 0;
            return true;
        }
        // Key presses are reported as handled even when they cause no step, so they do not reach
        // the base class.
        case WM_KEYDOWN:
            if ((record.style & UDS_ARROWKEYS) != 0 && (wParam == VK_UP || wParam == VK_DOWN))
                Press(record, wParam == VK_UP);
            result = 0;
            return true;
        default:
            return AfxDrawnControl::DefProc(record, message, wParam, lParam, result);
        }
    }

protected:
    void Paint(AfxWindowRecord& record, CDC& dc) override
    {
        CRect client;
        ::GetClientRect(record.handle, &client);
        dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
        const bool horizontal = (record.style & UDS_HORZ) != 0;
        // Both halves start as the full client area and are then cut at the middle, the same split
        // that the mouse handling uses.
        CRect first = client, second = client;
        if (horizontal)
            first.right = second.left = client.Width() / 2;
        else
            first.bottom = second.top = client.Height() / 2;
        for (const CRect& half : {first, second})
            dc.Draw3dRect(&half, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
        CBrush arrow(::GetSysColor(COLOR_BTNTEXT));
        // A null pen keeps Polygon from drawing an outline, so the small triangles are filled
        // only.
        CPen none(PS_NULL, 0, 0);
        dc.SelectObject(&arrow);
        dc.SelectObject(&none);
        const CPoint a = first.CenterPoint(), b = second.CenterPoint();
        if (horizontal)
        {
            const POINT left[] = {{a.x + 2, a.y - 3}, {a.x + 2, a.y + 3}, {a.x - 2, a.y}};
            const POINT right[] = {{b.x - 2, b.y - 3}, {b.x - 2, b.y + 3}, {b.x + 2, b.y}};
            dc.Polygon(left, 3);
            dc.Polygon(right, 3);
        }
        else
        {
            const POINT up[] = {{a.x - 3, a.y + 2}, {a.x + 3, a.y + 2}, {a.x, a.y - 2}};
            const POINT down[] = {{b.x - 3, b.y - 2}, {b.x + 3, b.y - 2}, {b.x, b.y + 2}};
            dc.Polygon(up, 3);
            dc.Polygon(down, 3);
        }
        // The brush and pen above are locals that die on return, and a GDI object must not be
        // destroyed while selected, so stock objects take their place first.
        dc.SelectStockObject(BLACK_PEN);
        dc.SelectStockObject(WHITE_BRUSH);
    }

private:
    // Performs one step from the mouse or the keyboard: asks the parent, applies the delta,
    // updates the buddy, then reports the new position.
    void Press(AfxWindowRecord& record, bool up)
    {
        // The handle is copied because the notification can destroy this control, after which
        // neither record nor the members may be touched. The AfxFindRecord test below detects that
        // case.
        const HWND window = record.handle;
        // Up means towards m_Upper. With the default range of 100 to 0 the direction is -1, so
        // pressing up at 50 gives a delta of -1 and a position of 49.
        const int direction = m_Upper >= m_Lower ? 1 : -1;
        NMUPDOWN change = {{}, m_Pos, (up ? 1 : -1) * direction};
        // The parent may refuse the step.
        if (AfxNotifyParent(record, change.hdr, UDN_DELTAPOS) != 0 || AfxFindRecord(window) == nullptr)
            return;
        const int low = std::min(m_Lower, m_Upper), high = std::max(m_Lower, m_Upper);
        // The delta is read again after the notification, so a value that the handler wrote into
        // iDelta is the one applied.
        int next = m_Pos + change.iDelta;
        // Wrapping lands exactly on the opposite end and drops the excess: in a range of 0 to 10,
        // position 9 with a delta of 3 gives 12 and wraps to 0. Without UDS_WRAP it stops at 10.
        if (next < low || next > high)
            next = (record.style & UDS_WRAP) != 0 ? (next < low ? high : low) : std::clamp(next, low, high);
        m_Pos = next;
        // The buddy is updated before the scroll message, so a parent that reads its text in the
        // handler finds the new number. The message carries just the low 16 bits of the position.
        UpdateBuddy(record);
        if (record.parent != nullptr)
            ::SendMessage(record.parent, (record.style & UDS_HORZ) != 0 ? WM_HSCROLL : WM_VSCROLL,
                          MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(m_Pos)), reinterpret_cast<LPARAM>(window));
    }

    // Acts only with UDS_SETBUDDYINT and a buddy. The text is plain decimal without grouping;
    // std::to_string yields just ASCII digits and a minus sign, so each char widens directly to
    // UTF-16.
    void UpdateBuddy(AfxWindowRecord& record)
    {
        if ((record.style & UDS_SETBUDDYINT) == 0 || m_Buddy == nullptr)
            return;
        std::u16string text;
        for (char c : std::to_string(m_Pos))
            text += static_cast<char16_t>(c);
        ::SetWindowText(m_Buddy, text.c_str());
    }

    int m_Lower = 100;
    int m_Upper = 0;
    int m_Pos = 0;
    HWND m_Buddy = nullptr;
};

// Keeps the range and position in the caller's units and converts them for the gauge in Show.
class AfxProgress : public AfxWindowBehaviour
{
public:
    std::unique_ptr<CWnd> MakeDefaultObject() override { return std::make_unique<CProgressCtrl>(); }

    wxWindow* CreateNative(AfxWindowRecord&, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        // The initial gauge range of 100 matches the default m_Lower and m_Upper. The wx parent
        // owns the gauge, so m_Gauge is not deleted here. It must exist before a range or position
        // message arrives, because Show uses it unchecked.
        m_Gauge = new wxGauge(parent, wxID_ANY, 100, AfxCreatePosition(cs), AfxCreateSize(cs));
        return m_Gauge;
    }

    bool DefProc(AfxWindowRecord&, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        switch (message)
        {
        // Only the displayed value is fitted to the new range. With m_Pos at 80, a range of 0 to
        // 50 shows a full gauge while PBM_GETPOS still returns 80.
        case PBM_SETRANGE32:
            m_Lower = static_cast<int>(wParam);
            m_Upper = static_cast<int>(lParam);
            Show();
            result = 0;
            return true;
        case PBM_SETPOS:
            result = m_Pos;
            m_Pos = std::clamp(static_cast<int>(wParam), std::min(m_Lower, m_Upper), std::max(m_Lower, m_Upper));
            Show();
            return true;
        case PBM_GETPOS:
            result = m_Pos;
            return true;
        default:
            return false;
        }
    }

private:
    // wxGauge counts from 0, so the values are shifted by m_Lower: a range of 50 to 150 with
    // position 75 gives a gauge range of 100 and a value of 25. The range is at least 1 even when
    // the limits are equal or reversed. It is set before the value, which could exceed the old
    // range.
    void Show()
    {
        const int range = std::max(m_Upper - m_Lower, 1);
        m_Gauge->SetRange(range);
        m_Gauge->SetValue(std::clamp(m_Pos - m_Lower, 0, range));
    }

    wxGauge* m_Gauge = nullptr;
    int m_Lower = 0;
    int m_Upper = 100;
    int m_Pos = 0;
};

// m_Info is the authority on the scroll state in Win32 terms, and the wxScrollBar is a zero-based
// view of it that Apply refreshes.
class AfxScrollBarControl : public AfxWindowBehaviour
{
public:
    std::unique_ptr<CWnd> MakeDefaultObject() override { return std::make_unique<CScrollBar>(); }

    wxWindow* CreateNative(AfxWindowRecord&, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        m_Vertical = (static_cast<DWORD>(cs.style) & SBS_VERT) != 0;
        m_Bar = new wxScrollBar(parent, wxID_ANY, AfxCreatePosition(cs), AfxCreateSize(cs),
                                m_Vertical ? wxSB_VERTICAL : wxSB_HORIZONTAL);
        return m_Bar;
    }

    void Attached(AfxWindowRecord& record) override
    {
        // The lambda captures the handle rather than the record and looks the record up on each
        // event, so an event after the record has gone is dropped.
        const HWND window = record.handle;
        for (const auto& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                                 wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                                 wxEVT_SCROLL_THUMBRELEASE})
            m_Bar->Bind(type, [this, window](wxScrollEvent& e) {
                AfxWindowRecord* r = AfxFindRecord(window);
                if (r == nullptr || r->parent == nullptr)
                    return;
                const wxEventType t = e.GetEventType();
                // Of the bound events only the thumb release has no test of its own, so it falls
                // through to SB_THUMBPOSITION. An event type added to the list above needs its own
                // branch here.
                const UINT code = t == wxEVT_SCROLL_TOP         ? SB_TOP
                                  : t == wxEVT_SCROLL_BOTTOM     ? SB_BOTTOM
                                  : t == wxEVT_SCROLL_LINEUP     ? SB_LINEUP
                                  : t == wxEVT_SCROLL_LINEDOWN   ? SB_LINEDOWN
                                  : t == wxEVT_SCROLL_PAGEUP     ? SB_PAGEUP
                                  : t == wxEVT_SCROLL_PAGEDOWN   ? SB_PAGEDOWN
                                  : t == wxEVT_SCROLL_THUMBTRACK ? SB_THUMBTRACK
                                                                 : SB_THUMBPOSITION;
                // The bar shows what its owner sets, not where the user moved it.
                m_Bar->SetThumbPosition(m_Info.nPos - m_Info.nMin);
                ::SendMessage(r->parent, m_Vertical ? WM_VSCROLL : WM_HSCROLL,
                              MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(e.GetPosition() + m_Info.nMin)),
                              reinterpret_cast<LPARAM>(window));
            });
    }

    bool DefProc(AfxWindowRecord&, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        switch (message)
        {
        // Returns the old position. The new one is stored raw and Apply then brings it into range.
        case SBM_SETPOS:
            result = m_Info.nPos;
            m_Info.nPos = static_cast<int>(wParam);
            Apply();
            return true;
        case SBM_GETPOS:
            result = m_Info.nPos;
            return true;
        case SBM_SETRANGE:
            m_Info.nMin = static_cast<int>(wParam);
            m_Info.nMax = static_cast<int>(lParam);
            Apply();
            result = 0;
            return true;
        case SBM_GETRANGE:
            if (wParam != 0)
                *reinterpret_cast<int*>(wParam) = m_Info.nMin;
            if (lParam != 0)
                *reinterpret_cast<int*>(lParam) = m_Info.nMax;
            result = 0;
            return true;
        // Fields outside fMask keep their stored values. The result is read after Apply, so it is
        // the position after clamping, which may differ from the one requested.
        case SBM_SETSCROLLINFO:
        {
            const auto* info = reinterpret_cast<const SCROLLINFO*>(lParam);
            if ((info->fMask & SIF_RANGE) != 0)
                m_Info.nMin = info->nMin, m_Info.nMax = info->nMax;
            if ((info->fMask & SIF_PAGE) != 0)
                m_Info.nPage = info->nPage;
            if ((info->fMask & SIF_POS) != 0)
                m_Info.nPos = info->nPos;
            Apply();
            result = m_Info.nPos;
            return true;
        }
        // Writes just the fields chosen by fMask; the others keep what the caller had in them.
        case SBM_GETSCROLLINFO:
        {
            auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
            if ((info->fMask & SIF_RANGE) != 0)
                info->nMin = m_Info.nMin, info->nMax = m_Info.nMax;
            if ((info->fMask & SIF_PAGE) != 0)
                info->nPage = m_Info.nPage;
            if ((info->fMask & SIF_POS) != 0)
                info->nPos = m_Info.nPos;
            if ((info->fMask & SIF_TRACKPOS) != 0)
                info->nTrackPos = m_Bar->GetThumbPosition() + m_Info.nMin;
            result = TRUE;
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Must follow each change to m_Info, as it both clamps nPos and updates the native bar.
    void Apply()
    {
        // Both ends of a Win32 scroll range are included, so 0 to 100 spans 101 units.
        const int range = std::max(m_Info.nMax - m_Info.nMin + 1, 1);
        const int page = std::max(static_cast<int>(m_Info.nPage), 1);
        // The last position leaves a full page visible. With nMin 10, nMax 109 and a page of 20,
        // the limit is 90, so 95 becomes 90 and the bar gets 80 of 100 units. The inner max keeps
        // the limit from falling below nMin when the page exceeds the range, as std::clamp
        // requires.
        m_Info.nPos = std::clamp(m_Info.nPos, m_Info.nMin, std::max(m_Info.nMin, m_Info.nMax - page + 1));
        m_Bar->SetScrollbar(m_Info.nPos - m_Info.nMin, page, range, page);
    }

    wxScrollBar* m_Bar = nullptr;
    bool m_Vertical = false;
    SCROLLINFO m_Info = {sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
};
} // namespace

// The argument has no effect; the up-down reads its UDS_ flags from record.style when it needs
// them.
std::unique_ptr<AfxWindowBehaviour> AfxMakeUpDown(DWORD)
{
    return std::make_unique<AfxUpDown>();
}

std::unique_ptr<AfxWindowBehaviour> AfxMakeProgress(DWORD)
{
    return std::make_unique<AfxProgress>();
}

std::unique_ptr<AfxWindowBehaviour> AfxMakeScrollBar(DWORD)
{
    return std::make_unique<AfxScrollBarControl>();
}

// WS_CHILD is added to the caller's style, so the control is a child window whatever flags were
// passed.
BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, UPDOWN_CLASS, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
int CSpinButtonCtrl::GetPos() const { return static_cast<int>(::SendMessage(m_hWnd, UDM_GETPOS)); }
// Narrows to 16 bits: 40000 arrives as -25536 and is then clamped to the low end of the range.
// SetPos32 takes the full int.
int CSpinButtonCtrl::SetPos(int nPos) { return static_cast<int>(::SendMessage(m_hWnd, UDM_SETPOS, 0, MAKELPARAM(static_cast<WORD>(nPos), 0))); }
// lpbError may be null, in which case the handler skips writing the flag.
int CSpinButtonCtrl::GetPos32(BOOL* lpbError) const
{
    return static_cast<int>(::SendMessage(m_hWnd, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(lpbError)));
}
int CSpinButtonCtrl::SetPos32(int nPos) { return static_cast<int>(::SendMessage(m_hWnd, UDM_SETPOS32, 0, nPos)); }
void CSpinButtonCtrl::SetRange32(int nLower, int nUpper) { ::SendMessage(m_hWnd, UDM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const
{
    ::SendMessage(m_hWnd, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lower), reinterpret_cast<LPARAM>(&upper));
}
// Returns the buddy that was set before. Passing null detaches the current one.
CWnd* CSpinButtonCtrl::SetBuddy(CWnd* pWndBuddy)
{
    return CWnd::FromHandle(reinterpret_cast<HWND>(
        ::SendMessage(m_hWnd, UDM_SETBUDDY, reinterpret_cast<WPARAM>(pWndBuddy != nullptr ? pWndBuddy->m_hWnd : nullptr))));
}
CWnd* CSpinButtonCtrl::GetBuddy() const { return CWnd::FromHandle(reinterpret_cast<HWND>(::SendMessage(m_hWnd, UDM_GETBUDDY))); }

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, PROGRESS_CLASS, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
void CProgressCtrl::SetRange32(int nLower, int nUpper) { ::SendMessage(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper); }
// Returns the position from before the call.
int CProgressCtrl::SetPos(int nPos) { return static_cast<int>(::SendMessage(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(nPos))); }
int CProgressCtrl::GetPos() const { return static_cast<int>(::SendMessage(m_hWnd, PBM_GETPOS)); }

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::CreateEx(0, u"SCROLLBAR", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}
int CScrollBar::GetScrollPos() const { return static_cast<int>(::SendMessage(m_hWnd, SBM_GETPOS)); }
// Returns the previous position. The handler ignores bRedraw and updates the bar either way.
int CScrollBar::SetScrollPos(int nPos, BOOL bRedraw)
{
    return static_cast<int>(::SendMessage(m_hWnd, SBM_SETPOS, static_cast<WPARAM>(nPos), bRedraw));
}
void CScrollBar::GetScrollRange(LPINT lpMinPos, LPINT lpMaxPos) const
{
    ::SendMessage(m_hWnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(lpMinPos), reinterpret_cast<LPARAM>(lpMaxPos));
}
void CScrollBar::SetScrollRange(int nMinPos, int nMaxPos, BOOL)
{
    ::SendMessage(m_hWnd, SBM_SETRANGE, static_cast<WPARAM>(nMinPos), nMaxPos);
}
BOOL CScrollBar::SetScrollInfo(LPSCROLLINFO lpScrollInfo, BOOL)
{
    ::SendMessage(m_hWnd, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(lpScrollInfo));
    // The clamped position that the message returns is dropped; GetScrollPos reads it.
    return TRUE;
}
BOOL CScrollBar::GetScrollInfo(LPSCROLLINFO lpScrollInfo, UINT nMask) const
{
    // nMask replaces whatever the caller put in fMask, and lpScrollInfo must not be null.
    lpScrollInfo->fMask = nMask;
    return static_cast<BOOL>(::SendMessage(m_hWnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(lpScrollInfo)));
}

