// Trackbars are drawn and run by the layer: the keys and the mouse move the position within the range by the
// line and page sizes, and every step is reported to the parent with its scroll code, the end of a move with
// TB_ENDTRACK, as the system's trackbar reports them.

#include "mfc/controls/AfxControls.h"
#include "mfc/controls/CSliderCtrl.h"
#include "mfc/gdi/CDC.h"
#include "mfc/window/AfxUser32.h"

#include <wx/window.h>

#include <algorithm>

// CSliderCtrl keeps no values of its own here; its methods are messages answered by
// AfxTrackbar::DefProc.
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

namespace
{
// The thumb reaches this far to each side of its centre pixel, so it is 11 pixels long. The same
// distance decides whether a click grabs it.
constexpr int kThumbHalf = 5;

// Positions are kept in range units and turned into pixels only for drawing and for the mouse.
// SetPosition is silent; Step and the mouse cases add the message to the parent.
class AfxTrackbar : public AfxDrawnControl
{
public:
    std::unique_ptr<CWnd> MakeDefaultObject() override { return std::make_unique<CSliderCtrl>(); }

    bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    void Paint(AfxWindowRecord& record, CDC& dc) override;

private:
    bool Vertical(const AfxWindowRecord& record) const { return (record.style & TBS_VERT) != 0; }
    // The channel's first and last pixel along the control's length.
    void Channel(const AfxWindowRecord& record, int& first, int& last) const;
    int PixelOf(const AfxWindowRecord& record, int position) const;
    int PositionOf(const AfxWindowRecord& record, int pixel) const;
    void Notify(AfxWindowRecord& record, UINT code, int position = 0);
    bool Step(AfxWindowRecord& record, int delta, UINT code);
    void SetPosition(AfxWindowRecord& record, int position);

    // The bounds can be set one at a time, so m_Max may be below m_Min for a while. The helpers
    // then treat m_Min as the only position.
    int m_Min = 0;
    int m_Max = 100;
    int m_Pos = 0;
    int m_Line = 1;
    // A fifth of the default range, the same rule the range messages apply.
    int m_Page = 20;
    int m_TicFrequency = 1;
    // Extra ticks set by message, in range units. The end ticks and automatic ticks are worked out
    // in Paint and not stored here.
    std::vector<int> m_Tics;
    bool m_Dragging = false;
    // -1 or 1 while the button is held after a click beside the thumb, otherwise 0. The button's
    // release uses it to decide whether a move has to be ended.
    int m_PageDirection = 0;
    // Set by the keys that step, so that releasing a key ends the move once, however often the key
    // repeated.
    bool m_KeyMoved = false;
};

void AfxTrackbar::Channel(const AfxWindowRecord& record, int& first, int& last) const
{
    RECT client;
    ::GetClientRect(record.handle, &client);
    const int length = Vertical(record) ? client.bottom : client.right;
    // Leaves room for half a thumb and 2 free pixels at each end. A control 100 pixels long has
    // its channel from 7 to 92, so the thumb covers 2 to 97 at its extremes. On a very short
    // control both ends fall together instead of crossing.
    first = kThumbHalf + 2;
    last = std::max(first, length - kThumbHalf - 3);
}

int AfxTrackbar::PixelOf(const AfxWindowRecord& record, int position) const
{
    int first = 0, last = 0;
    Channel(record, first, last);
    // An empty range would divide by zero below.
    if (m_Max <= m_Min)
        return first;
    // The product is formed in 64 bits, as a wide range times the channel length can exceed an
    // int. With a range of 0 to 100 and a channel from 7 to 92, position 50 gives 7 + 50 * 85 /
    // 100 = 49, rounded down.
    return first + static_cast<int>(static_cast<long long>(position - m_Min) * (last - first) / (m_Max - m_Min));
}

int AfxTrackbar::PositionOf(const AfxWindowRecord& record, int pixel) const
{
    int first = 0, last = 0;
    Channel(record, first, last);
    if (last <= first || m_Max <= m_Min)
        return m_Min;
    const long long span = static_cast<long long>(m_Max - m_Min);
    // While the mouse is captured it can be beyond the channel; the clamp then yields the nearer
    // end.
    const long long offset = std::clamp(pixel, first, last) - first;
    // Adding half the divisor rounds to the nearest position. On a channel from 7 to 92 with a
    // range of 0 to 100, pixel 50 has offset 43, and (4300 + 42) / 85 gives 51.
    return m_Min + static_cast<int>((offset * span + (last - first) / 2) / (last - first));
}

void AfxTrackbar::Notify(AfxWindowRecord& record, UINT code, int position)
{
    if (record.parent == nullptr)
        return;
    // Only the two thumb codes carry a position, cut to 16 bits. For the other codes, or for
    // larger values, the parent has to ask with TBM_GETPOS.
    const bool thumb = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
    ::SendMessage(record.parent, Vertical(record) ? WM_VSCROLL : WM_HSCROLL,
                  MAKEWPARAM(static_cast<WORD>(code), thumb ? static_cast<WORD>(position) : 0),
                  reinterpret_cast<LPARAM>(record.handle));
}

void AfxTrackbar::SetPosition(AfxWindowRecord& record, int position)
{
    // std::clamp needs its lower bound not to exceed the upper one, hence the inner max for a
    // reversed range.
    position = std::clamp(position, m_Min, std::max(m_Min, m_Max));
    if (position != m_Pos)
    {
        m_Pos = position;
        record.native->Refresh(false);
    }
}

// A key or a click on the channel moves the position first, then tells the parent.
bool AfxTrackbar::Step(AfxWindowRecord& record, int delta, UINT code)
{
    const int before = m_Pos;
    // The top is the minimum and the bottom the maximum; delta is ignored for both.
    if (code == TB_TOP)
        SetPosition(record, m_Min);
    else if (code == TB_BOTTOM)
        SetPosition(record, m_Max);
    else
        SetPosition(record, m_Pos + delta);
    // Sent even when the position was already at the end and nothing moved.
    Notify(record, code);
    return before != m_Pos;
}

bool AfxTrackbar::DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Kept apart from the record, because SetFocus or a message to the parent can run code that
    // destroys the control. The handle can still be looked up afterwards.
    const HWND window = record.handle;
    switch (message)
    {
    case TBM_GETPOS:
        result = m_Pos;
        return true;
    case TBM_SETPOS:
        SetPosition(record, static_cast<int>(lParam));
        result = 0;
        return true;
    case TBM_GETRANGEMIN:
        result = m_Min;
        return true;
    case TBM_GETRANGEMAX:
        result = m_Max;
        return true;
    case TBM_SETRANGE:
        // Both bounds arrive as 16-bit halves of one value. The cast to SHORT restores the sign:
        // 0xFFF6 becomes -10.
        m_Min = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
        m_Max = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)));
        // Each range change resets the page size to a fifth of the range, at least 1: 0 to 100
        // gives 20, 0 to 3 gives 1. A page size of the caller's own must therefore be set after
        // the range.
        m_Page = std::max((m_Max - m_Min) / 5, 1);
        // Pulls the position into the new range. The refresh that follows is still needed, since
        // ticks and thumb shift even when the position stays the same.
        SetPosition(record, m_Pos);
        record.native->Refresh(false);
        result = 0;
        return true;
    case TBM_SETRANGEMIN:
        m_Min = static_cast<int>(lParam);
        m_Page = std::max((m_Max - m_Min) / 5, 1);
        SetPosition(record, m_Pos);
        record.native->Refresh(false);
        result = 0;
        return true;
    case TBM_SETRANGEMAX:
        m_Max = static_cast<int>(lParam);
        m_Page = std::max((m_Max - m_Min) / 5, 1);
        SetPosition(record, m_Pos);
        record.native->Refresh(false);
        result = 0;
        return true;
    case TBM_SETLINESIZE:
        result = m_Line;
        m_Line = static_cast<int>(lParam);
        return true;
    case TBM_GETLINESIZE:
        result = m_Line;
        return true;
    case TBM_SETPAGESIZE:
        result = m_Page;
        m_Page = static_cast<int>(lParam);
        return true;
    case TBM_GETPAGESIZE:
        result = m_Page;
        return true;
    case TBM_SETTICFREQ:
        // A frequency of 0 would keep the tick loop in Paint from ending.
        m_TicFrequency = std::max(static_cast<int>(wParam), 1);
        record.native->Refresh(false);
        result = 0;
        return true;
    case TBM_SETTIC:
        // Stored without a range check; Paint clamps each tick when it draws.
        m_Tics.push_back(static_cast<int>(lParam));
        record.native->Refresh(false);
        result = TRUE;
        return true;
    case TBM_CLEARTICS:
        m_Tics.clear();
        record.native->Refresh(false);
        result = 0;
        return true;
    case WM_KEYDOWN:
        switch (wParam)
        {
        case VK_RIGHT:
        case VK_DOWN:
            // Down and right raise the position, because the minimum lies at the top or left. The
            // LINEDOWN and PAGEDOWN codes accordingly mean a larger value.
            Step(record, m_Line, TB_LINEDOWN);
            break;
        case VK_LEFT:
        case VK_UP:
            Step(record, -m_Line, TB_LINEUP);
            break;
        case VK_NEXT:
            Step(record, m_Page, TB_PAGEDOWN);
            break;
        case VK_PRIOR:
            Step(record, -m_Page, TB_PAGEUP);
            break;
        case VK_HOME:
            Step(record, 0, TB_TOP);
            break;
        case VK_END:
            Step(record, 0, TB_BOTTOM);
            break;
        default:
            // Other keys are consumed without setting m_KeyMoved, so releasing them reports no end
            // of a move.
            result = 0;
            return true;
        }
        m_KeyMoved = true;
        result = 0;
        return true;
    case WM_KEYUP:
        if (m_KeyMoved)
        {
            m_KeyMoved = false;
            Notify(record, TB_ENDTRACK);
        }
        result = 0;
        return true;
    case WM_LBUTTONDOWN:
    {
        ::SetFocus(window);
        // Changing the focus runs other handlers; if one of them destroyed the control, the record
        // must not be touched again.
        if (AfxFindRecord(window) == nullptr)
            return true;
        const int pixel = Vertical(record) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        const int thumb = PixelOf(record, m_Pos);
        ::SetCapture(window);
        // Grabbing the thumb moves nothing yet. With its centre at 49, pixels 44 to 54 count as a
        // grab.
        if (std::abs(pixel - thumb) <= kThumbHalf)
            m_Dragging = true;
        else
        {
            // A click beside the thumb pages towards the click.
            m_PageDirection = pixel < thumb ? -1 : 1;
            // One page per click; holding the button down does not repeat it.
            Step(record, m_PageDirection * m_Page, m_PageDirection < 0 ? TB_PAGEUP : TB_PAGEDOWN);
        }
        result = 0;
        return true;
    }
    case WM_MOUSEMOVE:
        if (m_Dragging)
        {
            const int pixel = Vertical(record) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
            // The distance between pointer and thumb centre isn't remembered, so the centre goes
            // to the pointer on the first move.
            SetPosition(record, PositionOf(record, pixel));
            Notify(record, TB_THUMBTRACK, m_Pos);
        }
        result = 0;
        return true;
    case WM_LBUTTONUP:
    {
        // The state is copied and cleared first, because releasing the capture and notifying the
        // parent can both run other code before this case ends.
        const bool dragging = m_Dragging;
        const bool paging = m_PageDirection != 0;
        m_Dragging = false;
        m_PageDirection = 0;
        if (::GetCapture() == window)
            ::ReleaseCapture();
        // A drag ends with TB_THUMBPOSITION and then TB_ENDTRACK; a click on the channel ends with
        // TB_ENDTRACK alone.
        if (dragging)
            Notify(record, TB_THUMBPOSITION, m_Pos);
        if ((dragging || paging) && AfxFindRecord(window) != nullptr)
            Notify(record, TB_ENDTRACK);
        result = 0;
        return true;
    }
    case WM_MOUSEWHEEL:
    {
        // Counts whole notches, with the sign giving the direction: 240 is 2 steps, while 60 is 0
        // and does nothing. Several notches make one move with one scroll code, so 2 notches up at
        // line size 1 change the position by -2.
        const int steps = static_cast<SHORT>(HIWORD(wParam)) / WHEEL_DELTA;
        if (steps != 0)
        {
            Step(record, -steps * m_Line, steps > 0 ? TB_LINEUP : TB_LINEDOWN);
            if (AfxFindRecord(window) != nullptr)
                Notify(record, TB_ENDTRACK);
        }
        result = 0;
        return true;
    }
    case WM_GETDLGCODE:
        // Without this a dialog would take the arrow keys to move the focus between its controls.
        result = DLGC_WANTARROWS;
        return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        record.native->Refresh(false);
        // Only the focus rectangle has to be redrawn; false reports the message as not handled
        // here.
        return false;
    default:
        return AfxDrawnControl::DefProc(record, message, wParam, lParam, result);
    }
}

void AfxTrackbar::Paint(AfxWindowRecord& record, CDC& dc)
{
    CRect client;
    ::GetClientRect(record.handle, &client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    int first = 0, last = 0;
    Channel(record, first, last);
    const bool vertical = Vertical(record);
    const int across = vertical ? client.Width() : client.Height();
    const int middle = across / 2 - 2;
    // The channel is 4 pixels thick around the middle. The added 1 is there because a rectangle's
    // right and bottom edges are exclusive, and the pixel at last belongs to the channel.
    CRect channel = vertical ? CRect(middle, first, middle + 4, last + 1) : CRect(first, middle, last + 1, middle + 4);
    dc.Draw3dRect(&channel, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    if ((record.style & TBS_NOTICKS) == 0 && m_Max > m_Min)
    {
        std::vector<int> tics = {m_Min, m_Max};
        if ((record.style & TBS_AUTOTICKS) != 0)
            for (int p = m_Min + m_TicFrequency; p < m_Max; p += m_TicFrequency)
                tics.push_back(p);
        tics.insert(tics.end(), m_Tics.begin(), m_Tics.end());
        for (int tic : tics)
        {
            // A tick outside the range is drawn at the nearer end.
            const int at = PixelOf(record, std::clamp(tic, m_Min, m_Max));
            // Ticks take 3 pixels near the right or bottom edge, starting at across - 4. The thumb
            // stops before across - 6 and so leaves them visible.
            if (vertical)
                dc.FillSolidRect(across - 4, at, 3, 1, ::GetSysColor(COLOR_BTNTEXT));
            else
                dc.FillSolidRect(at, across - 4, 1, 3, ::GetSysColor(COLOR_BTNTEXT));
        }
    }
    const int at = PixelOf(record, m_Pos);
    CRect thumb = vertical ? CRect(2, at - kThumbHalf, across - 6, at + kThumbHalf + 1)
                           : CRect(at - kThumbHalf, 2, at + kThumbHalf + 1, across - 6);
    // The thumb is lit while it is dragged.
    dc.FillSolidRect(&thumb, ::GetSysColor(m_Dragging ? COLOR_BTNHIGHLIGHT : COLOR_BTNFACE));
    dc.Draw3dRect(&thumb, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_3DDKSHADOW));
    if (::GetFocus() == record.handle)
    {
        CRect focus = client;
        focus.DeflateRect(1, 1);
        dc.DrawFocusRect(&focus);
    }
}
} // namespace

std::unique_ptr<AfxWindowBehaviour> AfxMakeTrackbar(DWORD)
{
    return std::make_unique<AfxTrackbar>();
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // WS_CHILD is added whatever the caller passes. Orientation and ticks come from the TBS_ bits
    // in dwStyle.
    return CWnd::CreateEx(0, TRACKBAR_CLASS, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CSliderCtrl::GetPos() const { return static_cast<int>(::SendMessage(m_hWnd, TBM_GETPOS)); }
void CSliderCtrl::SetPos(int nPos) { ::SendMessage(m_hWnd, TBM_SETPOS, TRUE, nPos); }
void CSliderCtrl::GetRange(int& nMin, int& nMax) const
{
    nMin = GetRangeMin();
    nMax = GetRangeMax();
}
int CSliderCtrl::GetRangeMin() const { return static_cast<int>(::SendMessage(m_hWnd, TBM_GETRANGEMIN)); }
int CSliderCtrl::GetRangeMax() const { return static_cast<int>(::SendMessage(m_hWnd, TBM_GETRANGEMAX)); }
// Two messages are used because TBM_SETRANGE has only 16 bits for each bound. The position is
// clamped after each: going from 0 to 100 at 50 to a range of 200 to 300 leaves it at 200.
void CSliderCtrl::SetRange(int nMin, int nMax, BOOL bRedraw)
{
    ::SendMessage(m_hWnd, TBM_SETRANGEMIN, FALSE, nMin);
    ::SendMessage(m_hWnd, TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax);
}
void CSliderCtrl::SetRangeMin(int nMin, BOOL bRedraw) { ::SendMessage(m_hWnd, TBM_SETRANGEMIN, static_cast<WPARAM>(bRedraw), nMin); }
void CSliderCtrl::SetRangeMax(int nMax, BOOL bRedraw) { ::SendMessage(m_hWnd, TBM_SETRANGEMAX, static_cast<WPARAM>(bRedraw), nMax); }
int CSliderCtrl::GetLineSize() const { return static_cast<int>(::SendMessage(m_hWnd, TBM_GETLINESIZE)); }
// Returns the previous size, as SetPageSize does.
int CSliderCtrl::SetLineSize(int n) { return static_cast<int>(::SendMessage(m_hWnd, TBM_SETLINESIZE, 0, n)); }
int CSliderCtrl::GetPageSize() const { return static_cast<int>(::SendMessage(m_hWnd, TBM_GETPAGESIZE)); }
int CSliderCtrl::SetPageSize(int n) { return static_cast<int>(::SendMessage(m_hWnd, TBM_SETPAGESIZE, 0, n)); }
void CSliderCtrl::SetTicFreq(int n) { ::SendMessage(m_hWnd, TBM_SETTICFREQ, static_cast<WPARAM>(n)); }
BOOL CSliderCtrl::SetTic(int n) { return static_cast<BOOL>(::SendMessage(m_hWnd, TBM_SETTIC, 0, n)); }
void CSliderCtrl::ClearTics(BOOL bRedraw) { ::SendMessage(m_hWnd, TBM_CLEARTICS, static_cast<WPARAM>(bRedraw)); }
