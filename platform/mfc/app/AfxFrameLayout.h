#pragma once
// Internal to the window layer: the docking layout of a frame over wx's docking manager. The view in the middle is
// the centre pane; every control bar but the status bar is a pane docked on a side or floating.

#include "mfc/app/CControlBar.h"

#include <wx/aui/framemanager.h>

#include <map>
#include <string>

class AfxFrameLayout
{
public:
    explicit AfxFrameLayout(wxFrame* frame);
    ~AfxFrameLayout();

    void SetClient(wxWindow* client);
    void AddBar(CControlBar* bar, DWORD side, bool toolBar, wxSize bestSize);
    void RemoveBar(CControlBar* bar);
    void Dock(CControlBar* bar, DWORD side);
    void Float(CControlBar* bar, wxPoint screenPoint);
    void Show(CControlBar* bar, bool show);
    // A bar that is a tab floats with its container.
    bool IsFloating(CControlBar* bar);
    bool IsShown(CControlBar* bar);
    void SetCaption(CControlBar* bar, const wxString& caption);
    void Update();
    void Shutdown();
    // The places and sizes of the panes (docked side, row, size, floating position), as text; loading it back
    // leaves every pane shown or hidden as it is and brings a floating pane that lies off every display back near
    // the frame. False when the text is no layout.
    std::string SaveLayout();
    bool LoadLayout(const std::string& layout);
    wxAuiManager& Manager() { return m_Manager; }
    wxAuiPaneInfo* PaneOf(CControlBar* bar);
    // The pane that holds the bar: its tab container while it is a tab, else its own.
    wxAuiPaneInfo* ContainerPaneOf(CControlBar* bar);
    CControlBar* BarOf(wxWindow* window);

    // Where the bar docks when it is docked again, and which sides accept it.
    static int Direction(DWORD side);

    // Tab containers: one per side, a notebook pane whose pages are bars.
    void AddToTabs(CControlBar* bar, DWORD side);
    void RemoveFromTabs(CControlBar* bar);
    bool IsTabbed(CControlBar* bar) const;
    void ShowTab(CControlBar* bar, bool show);

private:
    wxAuiManager m_Manager;
    wxFrame* m_Frame;
    std::map<CControlBar*, std::string> m_Names;
    std::map<int, class wxAuiNotebook*> m_Tabs;
    std::map<CControlBar*, int> m_TabSide;
    int m_NextName = 0;
    bool m_Shut = false;
};
