#pragma once
// Tool tips: rectangles of windows (or whole windows) with a text each. The owner relays its mouse messages with
// RelayEvent; resting on a tool shows its text after a moment, leaving it or pressing a button hides it.

#include "mfc/window/CWnd.h"

#include <vector>

class CToolTipCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolTipCtrl)
public:
    using CWnd::Create;
    CToolTipCtrl();
    ~CToolTipCtrl() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = 0);
    void Activate(BOOL bActivate);
    // An empty rectangle (or none) means the whole client area of the window.
    BOOL AddTool(CWnd* pWnd, LPCTSTR lpszText, LPCRECT lpRectTool = nullptr, UINT_PTR nIDTool = 0);
    void DelTool(CWnd* pWnd, UINT_PTR nIDTool = 0);
    void UpdateTipText(LPCTSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool = 0);
    int GetToolCount() const { return static_cast<int>(m_Tools.size()); }
    void RelayEvent(LPMSG lpMsg);
    void SetDelayTime(UINT nDelay) { m_Delay = nDelay; }
    void Pop();
    // The text the tip shows now; empty while no tip shows.
    CString GetShownText() const { return m_Shown; }
    // The text of the tool under a point of a window, empty when none is there.
    CString GetToolTextAt(CWnd* pWnd, CPoint point) const;

    void OnTimer(UINT_PTR nIDEvent);

protected:
    struct Tool
    {
        HWND window;
        UINT_PTR id;
        CRect rect;
        std::u16string text;
    };
    const Tool* ToolAt(HWND window, POINT point) const;
    void Show(const Tool& tool);

    std::vector<Tool> m_Tools;
    BOOL m_bActive = TRUE;
    UINT m_Delay = 500;
    const Tool* m_pPending = nullptr;
    CString m_Shown;
    POINT m_LastScreen = {0, 0};
    class AfxTipPopup* m_pPopup = nullptr;

    DECLARE_MESSAGE_MAP()
};
