/*
 * Shows a short text beside the mouse after it has rested over a registered tool, which is a
 * window or a rectangle in one. The owner must pass its mouse messages to RelayEvent, which finds
 * the tool, remembers it as pending and starts a timer; OnTimer then shows the text in a popup
 * created on first use. Pop undoes every stage: timer, pending tool, shown text and popup. The
 * pending tool is a pointer into m_Tools, so it has to be cleared before that list changes.
 */
#include "mfc/controls/CToolTipCtrl.h"

#include "mfc/gdi/AfxGdi.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/dcclient.h>
#include <wx/popupwin.h>
#include <wx/settings.h>

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

BEGIN_MESSAGE_MAP(CToolTipCtrl, CWnd)
    ON_WM_TIMER()
END_MESSAGE_MAP()

// The tip's own small window.
class AfxTipPopup : public wxPopupWindow
{
public:
    explicit AfxTipPopup(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_SIMPLE)
    {
        SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK));
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
            dc.DrawText(m_Text, 3, 1);
        });
    }

    void ShowText(const wxString& text, wxPoint at)
    {
        m_Text = text;
        wxClientDC measure(this);
        const wxSize size = measure.GetTextExtent(text);
        // Leaves the margins used by the paint handler, 3 pixels at each side and 1 above and
        // below: a text of 100 by 15 gives a client area of 106 by 17.
        SetClientSize(size.x + 6, size.y + 2);
        Move(at);
        Show();
        Refresh();
    }

private:
    wxString m_Text;
};

namespace
{
constexpr UINT_PTR kShowTimer = 1;
} // namespace

CToolTipCtrl::CToolTipCtrl() = default;

CToolTipCtrl::~CToolTipCtrl()
{
    // wxWidgets windows are ended with Destroy, not with delete.
    if (m_pPopup != nullptr)
        m_pPopup->Destroy();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    if (pParentWnd == nullptr)
        return FALSE;
    // This window is created hidden and without size. It serves as the target of the timer, while
    // the visible tip is the separate popup.
    return CWnd::CreateEx(0, TOOLTIPS_CLASS, nullptr, (dwStyle & ~WS_VISIBLE) | WS_CHILD, CRect(0, 0, 0, 0),
                          pParentWnd, 0);
}

void CToolTipCtrl::Activate(BOOL bActivate)
{
    m_bActive = bActivate;
    if (!bActivate)
        Pop();
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (pWnd == nullptr)
        return FALSE;
    // Adding the same window and id again replaces the earlier tool.
    DelTool(pWnd, nIDTool);
    Pop();
    m_Tools.push_back({pWnd->m_hWnd, nIDTool, lpRectTool != nullptr ? CRect(*lpRectTool) : CRect(),
                       lpszText != nullptr ? lpszText : u""});
    return TRUE;
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    if (pWnd == nullptr)
        return;
    // Erasing shifts the elements, so a pending pointer could end up at another tool. A timer
    // still running then finds nothing to show.
    m_pPending = nullptr;
    std::erase_if(m_Tools, [&](const Tool& t) { return t.window == pWnd->m_hWnd && t.id == nIDTool; });
}

void CToolTipCtrl::UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    for (Tool& tool : m_Tools)
        if (pWnd != nullptr && tool.window == pWnd->m_hWnd && tool.id == nIDTool)
            tool.text = lpszText != nullptr ? lpszText : u"";
}

const CToolTipCtrl::Tool* CToolTipCtrl::ToolAt(HWND window, POINT point) const
{
    for (const Tool& tool : m_Tools)
    {
        if (tool.window != window)
            continue;
        CRect area = tool.rect;
        // An empty rectangle stands for the whole client area, read afresh at each call so that it
        // follows a resize. Where tools overlap, the one added first wins.
        if (area.IsRectEmpty())
            ::GetClientRect(window, &area);
        if (area.PtInRect(point))
            return &tool;
    }
    return nullptr;
}

CString CToolTipCtrl::GetToolTextAt(CWnd* pWnd, CPoint point) const
{
    const Tool* tool = pWnd != nullptr ? ToolAt(pWnd->m_hWnd, point) : nullptr;
    return tool != nullptr ? CString(tool->text) : CString();
}

void CToolTipCtrl::Pop()
{
    KillTimer(kShowTimer);
    m_pPending = nullptr;
    m_Shown.Empty();
    if (m_pPopup != nullptr)
        m_pPopup->Hide();
}

void CToolTipCtrl::Show(const Tool& tool)
{
    if (m_pPopup == nullptr)
        m_pPopup = new AfxTipPopup(wxGetTopLevelParent(AfxNativeOf(m_hWnd)));
    m_Shown = tool.text;
    m_pPopup->ShowText(AfxToWx(tool.text), wxPoint(m_LastScreen.x + 12, m_LastScreen.y + 20));
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    if (lpMsg == nullptr || m_hWnd == nullptr)
        return;
    const UINT message = lpMsg->message;
    // The range runs from the left button's press to the middle button's double click, with the
    // right button in between. WM_MOUSEMOVE lies just below it.
    if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK)
    {
        Pop();
        return;
    }
    if (message != WM_MOUSEMOVE)
        return;
    const POINT point = {GET_X_LPARAM(lpMsg->lParam), GET_Y_LPARAM(lpMsg->lParam)};
    m_LastScreen = point;
    ::ClientToScreen(lpMsg->hwnd, &m_LastScreen);
    const Tool* tool = m_bActive ? ToolAt(lpMsg->hwnd, point) : nullptr;
    if (tool == nullptr)
    {
        if (!m_Shown.IsEmpty() || m_pPending != nullptr)
            Pop();
        return;
    }
    // Moving within a tool doesn't restart the delay. A visible tip is compared by text, so a
    // neighbouring tool with the same text keeps it in place.
    if (tool == m_pPending || (!m_Shown.IsEmpty() && m_Shown == CString(tool->text)))
        return;
    Pop();
    m_pPending = tool;
    SetTimer(kShowTimer, m_Delay, nullptr);
}

void CToolTipCtrl::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kShowTimer)
        return;
    KillTimer(kShowTimer);
    if (m_pPending != nullptr)
    {
        // The timer repeats by nature, so it was stopped above; the tool is copied before the
        // pointer to it is dropped.
        const Tool tool = *m_pPending;
        m_pPending = nullptr;
        Show(tool);
    }
}
