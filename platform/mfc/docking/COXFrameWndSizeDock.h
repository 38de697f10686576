#pragma once
// The docking kit's frame: control bars dock on any side or float, and resizable bars can share a side as tabs of
// that side's tab container.

#include "mfc/app/CFrameWnd.h"

class COXSizeControlBar;

class COXFrameWndSizeDock : public CFrameWnd
{
    DECLARE_DYNCREATE(COXFrameWndSizeDock)
public:
    COXFrameWndSizeDock();

    // Docks the bar on a side (AFX_IDW_DOCKBAR_TOP ... RIGHT) as a tab of that side's container.
    void TabDockControlBar(CControlBar* pBar, UINT nDockBarID);
    // True while the bar is a tab of a container.
    BOOL IsTabbed(CControlBar* pBar);
    void DockControlBar(CControlBar* pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    void FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle = CBRS_ALIGN_TOP);
    void ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay);

    DECLARE_MESSAGE_MAP()
};
