#pragma once
// A resizable docking bar: its title is its window text, it docks on any side, floats, and has a close box; being
// hidden or shown by any road (the close box, the frame, the program) reaches it as WM_WINDOWPOSCHANGED with
// SWP_HIDEWINDOW or SWP_SHOWWINDOW. What it holds are its child windows, laid out by the derived class on WM_SIZE.

#include "mfc/app/CControlBar.h"

constexpr int SZBARF_STDMOUSECLICKS = 0x0001;
constexpr int SZBARF_DLGAUTOSIZE = 0x0002;
constexpr int SZBARF_ALLOW_MDI_FLOAT = 0x0004;
constexpr int SZBARF_SOLIDGRIPPER = 0x0008;

class COXSizeControlBar : public CControlBar
{
    DECLARE_DYNAMIC(COXSizeControlBar)
public:
    using CControlBar::Create;
    explicit COXSizeControlBar(int nStyle = 0);

    BOOL Create(CWnd* pParentWnd, LPCTSTR lpszTitle, UINT nID,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, const RECT& rect = CRect(0, 0, 200, 100));
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    CString GetBarCaption() const override;
    CSize GetDefaultSize() const { return m_sizeDefault; }

    int m_Style;

protected:
    CSize m_sizeDefault = CSize(200, 100);
};
