#pragma once
// Bars docked around a frame: the base of tool bars, status bars and the docking kit's size bars. Each asks its
// frame's command handlers for the state of its items on idle (and whenever its owner asks).

#include "mfc/app/CFrameWnd.h"

class CControlBar : public CWnd
{
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;

    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) = 0;
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }
    BOOL IsFloating() const;
    BOOL IsVisible() const;
    CFrameWnd* GetDockingFrame() const;
    // The pane caption for a docked or floating bar.
    virtual CString GetBarCaption() const;

    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    void PostNcDestroy() override;

    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
    CFrameWnd* m_pDockSite = nullptr;
    BOOL m_bAutoDelete = FALSE;

    DECLARE_MESSAGE_MAP()
};

constexpr UINT TBBS_BUTTON = 0x0000;
constexpr UINT TBBS_SEPARATOR = 0x0001;
constexpr UINT TBBS_CHECKBOX = 0x0002;
constexpr UINT TBBS_CHECKED = 0x0400;
constexpr UINT TBBS_DISABLED = 0x0100;
constexpr UINT TBBS_PRESSED = 0x0200;

// A tool bar: buttons with images from one bitmap strip, docked or floating; pointing at a button shows its
// prompt in the status bar and its tip.
class CToolBar : public CControlBar
{
    DECLARE_DYNAMIC(CToolBar)
public:
    using CControlBar::Create;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect rcBorders = CRect(0, 0, 0, 0),
                  UINT nID = AFX_IDW_TOOLBAR);
    BOOL LoadBitmap(UINT nIDResource);
    BOOL SetBitmap(HBITMAP hbmImageWell);
    // Ids of the buttons in order; ID_SEPARATOR makes a separator. Images go to the buttons in order.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    void SetHeight(int cyHeight) { (void)cyHeight; }
    int GetCount() const { return static_cast<int>(m_Buttons.size()); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    CSize GetButtonSize() const { return m_sizeButton; }
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    // Internal to the layer: a button was pressed, or the pointer moved over one (0 when it left).
    void ButtonClicked(UINT nID);
    void ButtonHovered(UINT nID);

protected:
    void Rebuild();
    struct Button
    {
        UINT id;
        UINT style;
        int image;
    };
    std::vector<Button> m_Buttons;
    // Makes the tool show its button's checked and enabled state.
    void ShowButtonState(const Button& button);
    HBITMAP m_hBitmap = nullptr;
    CSize m_sizeButton = CSize(23, 22);
    CSize m_sizeImage = CSize(16, 15);
    UINT m_nHovered = 0;
};

constexpr UINT SBPS_NORMAL = 0x0000;
constexpr UINT SBPS_NOBORDERS = 0x0100;
constexpr UINT SBPS_POPOUT = 0x0200;
constexpr UINT SBPS_DISABLED = 0x04000000;
constexpr UINT SBPS_STRETCH = 0x08000000;

// The status bar's own control view: pane edges set directly.
class CStatusBarCtrl
{
public:
    explicit CStatusBarCtrl(class CStatusBar* bar) : m_pBar(bar) {}
    BOOL SetParts(int nParts, const int* pWidths);
    int GetParts(int nParts, int* pParts) const;
    BOOL SetText(LPCTSTR lpszText, int nPane, int nType);

private:
    class CStatusBar* m_pBar;
};

class CStatusBar : public CControlBar
{
    DECLARE_DYNAMIC(CStatusBar)
public:
    using CControlBar::Create;
    CStatusBar();
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                  UINT nID = AFX_IDW_STATUS_BAR);
    // Pane 0 of ID_SEPARATOR stretches; other panes are as wide as their string's text.
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    BOOL SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    int GetCount() const { return static_cast<int>(m_Panes.size()); }
    CStatusBarCtrl& GetStatusBarCtrl() { return m_Ctrl; }
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

    // Internal: pane widths as the widget shows them now.
    void ApplyWidths();
    void SetPartEdges(const std::vector<int>& rightEdges);
    // The pane's text into the desktop's bar, once the bar has a place for it.
    void ShowPaneText(int nIndex);

protected:
    struct Pane
    {
        UINT id;
        UINT style;
        int width;
        std::u16string text;
    };
    std::vector<Pane> m_Panes;
    CStatusBarCtrl m_Ctrl;
    bool m_ShowsTextsWhenSized = false;
};
