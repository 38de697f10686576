/*
 * Creates a resizable bar in a frame, enters it in the frame's layout and keeps its caption there
 * in step with its window text. Create makes the window with AfxSizeBarWindow behind it, then
 * registers the bar and adds it to the layout. A later WM_SETTEXT reaches DefProc, which stores
 * the text and hands it to the layout.
 */
#include "mfc/docking/COXSizeControlBar.h"

#include "mfc/app/AfxFrameLayout.h"
#include "mfc/window/AfxBehaviours.h"
#include "mfc/window/AfxUser32.h"

IMPLEMENT_DYNAMIC(COXSizeControlBar, CControlBar)

namespace
{
// The bar's face; its caption follows its window text.
class AfxSizeBarWindow : public AfxPlainWindow
{
public:
    AfxSizeBarWindow() : AfxPlainWindow(COLOR_BTNFACE) {}

    bool DefProc(AfxWindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        if (message != WM_SETTEXT)
            return AfxPlainWindow::DefProc(record, message, wParam, lParam, result);
        record.text = lParam != 0 ? reinterpret_cast<LPCTSTR>(lParam) : u"";
        auto* bar = dynamic_cast<CControlBar*>(record.wnd);
        // The text is stored even when the bar has no dock site or layout; only the caption update
        // is skipped then.
        if (bar != nullptr && bar->m_pDockSite != nullptr && bar->m_pDockSite->Layout() != nullptr)
        {
            bar->m_pDockSite->Layout()->SetCaption(bar, AfxToWx(record.text));
            bar->m_pDockSite->Layout()->Update();
        }
        result = TRUE;
        return true;
    }
};
} // namespace

COXSizeControlBar::COXSizeControlBar(int nStyle) : m_Style(nStyle) {}

BOOL COXSizeControlBar::Create(CWnd* pParentWnd, LPCTSTR lpszTitle, UINT nID, DWORD dwStyle, const RECT& rect)
{
    // A null parent and a parent that is no CFrameWnd both fail here, before any member changes.
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    if (frame == nullptr)
        return FALSE;
    // The CBRS_ bits stay in m_dwStyle, where the layout side is read from; the window gets only
    // WS_CHILD and the caller's WS_VISIBLE.
    m_dwStyle = dwStyle & ~(WS_CHILD | WS_VISIBLE);
    // An empty rect gives 60 by 40, and 200 by 20 gives 200 by 40.
    m_sizeDefault = CSize(std::max<int>(rect.right - rect.left, 60), std::max<int>(rect.bottom - rect.top, 40));
    CREATESTRUCT cs = {};
    cs.style = static_cast<LONG>(WS_CHILD | (dwStyle & WS_VISIBLE));
    cs.lpszName = lpszTitle;
    cs.cx = m_sizeDefault.cx;
    cs.cy = m_sizeDefault.cy;
    cs.hwndParent = frame->m_hWnd;
    cs.hMenu = reinterpret_cast<HMENU>(static_cast<uintptr_t>(nID));
    if (!PreCreateWindow(cs) || AfxCreateWindow(this, std::make_unique<AfxSizeBarWindow>(), cs) == nullptr)
        return FALSE;
    frame->RegisterBar(this);
    if (frame->Layout() != nullptr)
    {
        frame->Layout()->AddBar(this, m_dwStyle & CBRS_ALIGN_ANY, false, wxSize(m_sizeDefault.cx, m_sizeDefault.cy));
        frame->Layout()->Update();
    }
    return TRUE;
}

void COXSizeControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

CString COXSizeControlBar::GetBarCaption() const
{
    // Read from the window text each time, so there is no second copy to keep in step.
    CString caption;
    GetWindowText(caption);
    return caption;
}
