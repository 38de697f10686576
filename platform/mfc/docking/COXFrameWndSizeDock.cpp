/*
 * Moves control bars between single docking, floating and the tabs of a side, on top of CFrameWnd.
 * Docking, floating and showing first ask the layout whether the bar is tabbed. A tabbed bar that
 * changes side or floats leaves its tabs before the base class takes over; a bar that is not
 * tabbed goes straight to CFrameWnd. Without a layout, docking, tabbing and floating do nothing.
 */
#include "mfc/docking/COXFrameWndSizeDock.h"

#include "mfc/app/AfxFrameLayout.h"
#include "mfc/docking/COXSizeControlBar.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

IMPLEMENT_DYNCREATE(COXFrameWndSizeDock, CFrameWnd)

BEGIN_MESSAGE_MAP(COXFrameWndSizeDock, CFrameWnd)
END_MESSAGE_MAP()

COXFrameWndSizeDock::COXFrameWndSizeDock() = default;

namespace
{
// Ids other than the four sides, 0 among them, give the fallback: the right side in
// TabDockControlBar, the bar's present side in DockControlBar.
DWORD SideOf(UINT nDockBarID, DWORD fallback)
{
    switch (nDockBarID)
    {
    case AFX_IDW_DOCKBAR_TOP:
        return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM:
        return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_LEFT:
        return CBRS_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_RIGHT:
        return CBRS_ALIGN_RIGHT;
    default:
        return fallback;
    }
}
} // namespace

void COXFrameWndSizeDock::TabDockControlBar(CControlBar* pBar, UINT nDockBarID)
{
    if (pBar == nullptr || Layout() == nullptr)
        return;
    const DWORD side = SideOf(nDockBarID, CBRS_ALIGN_RIGHT);
    // The old alignment bits are cleared before the new side goes in, as DockControlBar later
    // compares them to tell whether the bar changes side.
    pBar->m_dwStyle = (pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | side;
    Layout()->AddToTabs(pBar, side);
    Layout()->Update();
}

BOOL COXFrameWndSizeDock::IsTabbed(CControlBar* pBar)
{
    return Layout() != nullptr && Layout()->IsTabbed(pBar);
}

void COXFrameWndSizeDock::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect)
{
    if (pBar == nullptr || Layout() == nullptr)
        return;
    // A bar already in a side's tabs stays a tab when it is docked on that side again.
    if (Layout()->IsTabbed(pBar))
    {
        const DWORD side = SideOf(nDockBarID, pBar->m_dwStyle & CBRS_ALIGN_ANY);
        if ((pBar->m_dwStyle & CBRS_ALIGN_ANY) == side)
        {
            Layout()->Update();
            return;
        }
        Layout()->RemoveFromTabs(pBar);
        // A bar that left the tabs without a pane of its own is added anew, at its default size,
        // or at 200 by 100 if it is no COXSizeControlBar.
        if (wxWindow* native = AfxNativeOf(pBar->m_hWnd); native != nullptr && Layout()->PaneOf(pBar) == nullptr)
        {
            auto* sizeBar = dynamic_cast<COXSizeControlBar*>(pBar);
            const CSize size = sizeBar != nullptr ? sizeBar->GetDefaultSize() : CSize(200, 100);
            Layout()->RemoveBar(pBar);
            Layout()->AddBar(pBar, side, sizeBar == nullptr, wxSize(size.cx, size.cy));
        }
    }
    CFrameWnd::DockControlBar(pBar, nDockBarID, lpRect);
}

void COXFrameWndSizeDock::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle)
{
    if (pBar == nullptr || Layout() == nullptr)
        return;
    if (Layout()->IsTabbed(pBar))
    {
        // The bar is put back as a single bar on its present side before the base class floats it.
        Layout()->RemoveFromTabs(pBar);
        auto* sizeBar = dynamic_cast<COXSizeControlBar*>(pBar);
        const CSize size = sizeBar != nullptr ? sizeBar->GetDefaultSize() : CSize(200, 100);
        Layout()->RemoveBar(pBar);
        Layout()->AddBar(pBar, pBar->m_dwStyle & CBRS_ALIGN_ANY, sizeBar == nullptr, wxSize(size.cx, size.cy));
    }
    CFrameWnd::FloatControlBar(pBar, point, dwStyle);
}

void COXFrameWndSizeDock::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay)
{
    // A tab is shown or hidden at once, whatever bDelay says; the window and its tab change
    // together.
    if (pBar != nullptr && Layout() != nullptr && Layout()->IsTabbed(pBar))
    {
        ::ShowWindow(pBar->m_hWnd, bShow ? SW_SHOW : SW_HIDE);
        Layout()->ShowTab(pBar, bShow != FALSE);
        Layout()->Update();
        return;
    }
    CFrameWnd::ShowControlBar(pBar, bShow, bDelay);
}
