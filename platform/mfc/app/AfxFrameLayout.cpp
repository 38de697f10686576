/*
 * Keeps the docking layout of a frame in one wxAuiManager, where a bar is either a pane of its own
 * or a page of a notebook that is itself a pane, one notebook for each side. m_Names leads from a
 * bar to its pane name, and an entry in m_TabSide marks a bar as a tab and gives its side.
 * Docking, floating and showing only change the pane records; the screen follows when Update runs,
 * so callers can make several changes and then update once. LoadLayout and a change of the
 * notebook page update by themselves.
 */
#include "mfc/app/AfxFrameLayout.h"

#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/aui/auibook.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <vector>

namespace
{
// Container names depend on the side alone, so a saved layout finds the same container again.
std::string TabsName(int direction)
{
    return "tabs" + std::to_string(direction);
}
} // namespace

AfxFrameLayout::AfxFrameLayout(wxFrame* frame) : m_Frame(frame)
{
    m_Manager.SetManagedWindow(frame);
    m_Manager.SetFlags(wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_HINT_FADE |
                       wxAUI_MGR_NO_VENETIAN_BLINDS_FADE | wxAUI_MGR_LIVE_RESIZE);
    // The close box of a pane hides the bar the way the program would, so the bar hears of its hiding.
    m_Manager.Bind(wxEVT_AUI_PANE_CLOSE, [this](wxAuiManagerEvent& e) {
        // The veto keeps the manager from closing the pane itself; hiding is left to the bar's
        // dock site.
        e.Veto();
        wxWindow* closed = e.GetPane() != nullptr ? e.GetPane()->window : nullptr;
        // A container holds several bars, and its close box is meant for the one in view, so the
        // selected page takes the place of the notebook. An empty notebook has the selection -1.
        if (auto* book = dynamic_cast<wxAuiNotebook*>(closed); book != nullptr && book->GetSelection() >= 0)
            closed = book->GetPage(static_cast<size_t>(book->GetSelection()));
        CControlBar* bar = BarOf(closed);
        if (bar != nullptr && bar->m_pDockSite != nullptr)
            bar->m_pDockSite->ShowControlBar(bar, FALSE, FALSE);
    });
}

AfxFrameLayout::~AfxFrameLayout()
{
    Shutdown();
}

void AfxFrameLayout::Shutdown()
{
    if (m_Shut)
        return;
    // Set first, so that UnInit runs once even when the owner calls Shutdown and the destructor
    // calls it again.
    m_Shut = true;
    m_Manager.UnInit();
}

// The sides are tested in a fixed order, so a value with several bits, such as CBRS_ALIGN_ANY,
// gives the top, and one with none of the tested bits gives the right.
int AfxFrameLayout::Direction(DWORD side)
{
    if ((side & CBRS_ALIGN_TOP) != 0)
        return wxAUI_DOCK_TOP;
    if ((side & CBRS_ALIGN_BOTTOM) != 0)
        return wxAUI_DOCK_BOTTOM;
    if ((side & CBRS_ALIGN_LEFT) != 0)
        return wxAUI_DOCK_LEFT;
    return wxAUI_DOCK_RIGHT;
}

void AfxFrameLayout::SetClient(wxWindow* client)
{
    if (m_Shut || client == nullptr)
        return;
    // For an unknown name GetPane returns an empty pane, which IsOk tells apart.
    wxAuiPaneInfo& existing = m_Manager.GetPane("client");
    if (existing.IsOk())
    {
        if (existing.window == client)
            return;
        // Detaching ends the management of the old view but does not destroy its window. The
        // reference existing must not be used after this, as its pane leaves the manager's list.
        m_Manager.DetachPane(existing.window);
    }
    m_Manager.AddPane(client, wxAuiPaneInfo().Name("client").CenterPane().PaneBorder(false));
}

// The pointer leads into the manager's own list, so use it at once and do not keep it across a
// call that adds or detaches a pane. Null for a bar that has no pane of its own, such as one that
// has become a tab.
wxAuiPaneInfo* AfxFrameLayout::PaneOf(CControlBar* bar)
{
    auto found = m_Names.find(bar);
    if (found == m_Names.end() || m_Shut)
        return nullptr;
    wxAuiPaneInfo& pane = m_Manager.GetPane(found->second);
    return pane.IsOk() ? &pane : nullptr;
}

CControlBar* AfxFrameLayout::BarOf(wxWindow* window)
{
    // Bars that are tabs are found too, because they keep their entry in m_Names.
    for (const auto& [bar, name] : m_Names)
        if (bar->m_hWnd != nullptr && AfxNativeOf(bar->m_hWnd) == window)
            return bar;
    return nullptr;
}

void AfxFrameLayout::AddBar(CControlBar* bar, DWORD side, bool toolBar, wxSize bestSize)
{
    wxWindow* native = AfxNativeOf(bar->m_hWnd);
    if (native == nullptr || m_Shut || m_Names.count(bar) != 0)
        return;
    // The names count up as bar0, bar1 and so on and are not given out again. A saved layout
    // refers to panes by name, so bars must be added in the same order on each run for it to fit
    // them.
    const std::string name = "bar" + std::to_string(m_NextName++);
    m_Names[bar] = name;
    wxAuiPaneInfo info;
    info.Name(name).Direction(Direction(side)).Caption(AfxToWx(bar->GetBarCaption().Str()));
    if (toolBar)
        info.ToolbarPane().Gripper((bar->GetBarStyle() & CBRS_GRIPPER) != 0);
    else
        info.CaptionVisible(true).CloseButton(true).MaximizeButton(false).BestSize(bestSize).MinSize(wxSize(60, 40))
            .FloatingSize(bestSize + wxSize(20, 40));
    m_Manager.AddPane(native, info);
    // Comes after AddPane because Dock looks the pane up in the manager; it also sets which sides
    // accept the bar.
    Dock(bar, side);
}

void AfxFrameLayout::RemoveBar(CControlBar* bar)
{
    auto found = m_Names.find(bar);
    if (found == m_Names.end())
        return;
    if (!m_Shut)
        if (wxWindow* native = AfxNativeOf(bar->m_hWnd))
            m_Manager.DetachPane(native);
    // The name goes even when the bar has no window any more, so no later search meets the bar.
    m_Names.erase(found);
}

void AfxFrameLayout::Dock(CControlBar* bar, DWORD side)
{
    wxAuiPaneInfo* pane = PaneOf(bar);
    if (pane == nullptr)
        return;
    // A dock style of 0 sets no limit and counts as every side.
    const DWORD allowed = bar->m_dwDockStyle == 0 ? CBRS_ALIGN_ANY : bar->m_dwDockStyle;
    pane->TopDockable((allowed & CBRS_ALIGN_TOP) != 0)
        .BottomDockable((allowed & CBRS_ALIGN_BOTTOM) != 0)
        .LeftDockable((allowed & CBRS_ALIGN_LEFT) != 0)
        .RightDockable((allowed & CBRS_ALIGN_RIGHT) != 0);
    pane->Direction(Direction(side)).Dock();
}

void AfxFrameLayout::Float(CControlBar* bar, wxPoint screenPoint)
{
    if (wxAuiPaneInfo* pane = PaneOf(bar))
        pane->Float().FloatingPosition(screenPoint);
}

void AfxFrameLayout::Show(CControlBar* bar, bool show)
{
    // A bar in a side's tabs leaves them, or comes back to them; the tabs go when they hold no bar.
    if (IsTabbed(bar))
        ShowTab(bar, show);
    else if (wxAuiPaneInfo* pane = PaneOf(bar))
        pane->Show(show);
}

wxAuiPaneInfo* AfxFrameLayout::ContainerPaneOf(CControlBar* bar)
{
    auto tabs = m_TabSide.find(bar);
    if (tabs == m_TabSide.end() || m_Shut)
        return PaneOf(bar);
    wxAuiPaneInfo& pane = m_Manager.GetPane(TabsName(tabs->second));
    return pane.IsOk() ? &pane : nullptr;
}

bool AfxFrameLayout::IsFloating(CControlBar* bar)
{
    wxAuiPaneInfo* pane = ContainerPaneOf(bar);
    return pane != nullptr && pane->IsFloating();
}

bool AfxFrameLayout::IsShown(CControlBar* bar)
{
    wxAuiPaneInfo* pane = PaneOf(bar);
    return pane != nullptr && pane->IsShown();
}

void AfxFrameLayout::SetCaption(CControlBar* bar, const wxString& caption)
{
    if (wxAuiPaneInfo* pane = PaneOf(bar))
        pane->Caption(caption);
}

void AfxFrameLayout::Update()
{
    if (!m_Shut)
        m_Manager.Update();
}

std::string AfxFrameLayout::SaveLayout()
{
    return m_Shut ? std::string() : m_Manager.SavePerspective().utf8_string();
}

bool AfxFrameLayout::LoadLayout(const std::string& layout)
{
    if (m_Shut || layout.empty())
        return false;
    wxAuiPaneInfoArray& panes = m_Manager.GetAllPanes();
    // Loading a layout overwrites the visibility of the panes, so it is noted here by position and
    // put back below.
    std::vector<bool> shown;
    for (size_t i = 0; i < panes.GetCount(); ++i)
        shown.push_back(panes.Item(i).IsShown());
    // The text comes from the settings file: what the toolkit cannot read is passed over quietly.
    const wxAssertHandler_t handler = wxSetAssertHandler(nullptr);
    // With false the manager does not lay out yet, so visibility and positions are corrected
    // before anything is drawn.
    const bool loaded = m_Manager.LoadPerspective(wxString::FromUTF8(layout), false);
    wxSetAssertHandler(handler);
    const wxRect frame = m_Frame->GetScreenRect();
    for (size_t i = 0; i < panes.GetCount() && i < shown.size(); ++i)
    {
        wxAuiPaneInfo& pane = panes.Item(i);
        pane.Show(shown[i]);
        // Catches a pane saved on a display that is no longer there. With the frame at (100, 50)
        // it comes back at (140, 90).
        if (pane.IsFloating() && wxDisplay::GetFromPoint(pane.floating_pos) == wxNOT_FOUND)
            pane.FloatingPosition(frame.GetPosition() + wxPoint(40, 40));
    }
    m_Manager.Update();
    return loaded;
}

bool AfxFrameLayout::IsTabbed(CControlBar* bar) const
{
    return m_TabSide.count(bar) != 0;
}

void AfxFrameLayout::AddToTabs(CControlBar* bar, DWORD side)
{
    wxWindow* native = AfxNativeOf(bar->m_hWnd);
    if (native == nullptr || m_Shut)
        return;
    // A bar is a page in one container at most, so it leaves its old side first.
    if (IsTabbed(bar))
        RemoveFromTabs(bar);
    if (wxAuiPaneInfo* pane = PaneOf(bar))
    {
        // One window cannot be both a pane and a page, so the bar's own pane goes.
        m_Manager.DetachPane(native);
        (void)pane;
    }
    const int direction = Direction(side);
    // A reference into the map: a side used for the first time gets a null entry, and the
    // assignment below fills it. The container is then kept for reuse and is hidden, not
    // destroyed, when it runs empty.
    wxAuiNotebook*& book = m_Tabs[direction];
    if (book == nullptr)
    {
        book = new wxAuiNotebook(m_Frame, wxID_ANY, wxDefaultPosition, wxSize(220, 200),
                                 wxAUI_NB_BOTTOM | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
        // The first bar sets the size of the container unless it is too small in one direction:
        // 300 by 30 is replaced by 220 by 200.
        wxSize best = native->GetSize();
        if (best.x < 60 || best.y < 40)
            best = wxSize(220, 200);
        m_Manager.AddPane(book, wxAuiPaneInfo()
                                    .Name(TabsName(direction))
                                    .Direction(direction)
                                    .CaptionVisible(true)
                                    .Caption(AfxToWx(bar->GetBarCaption().Str()))
                                    .CloseButton(true)
                                    .MaximizeButton(false)
                                    .BestSize(best)
                                    .MinSize(wxSize(60, 40)));
        // The container's close box hides the bar on the page it shows.
        book->Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, [this, book, direction](wxAuiNotebookEvent& e) {
            // Skip lets the notebook go on with its own handling of the event. The caption of the
            // container then follows the page in view.
            e.Skip();
            wxAuiPaneInfo& pane = m_Manager.GetPane(TabsName(direction));
            const int page = book->GetSelection();
            if (pane.IsOk() && page >= 0)
            {
                pane.Caption(book->GetPageText(static_cast<size_t>(page)));
                m_Manager.Update();
            }
        });
    }
    // A page has to be a child of its notebook before it is added.
    native->Reparent(book);
    book->AddPage(native, AfxToWx(bar->GetBarCaption().Str()), true);
    m_TabSide[bar] = direction;
    wxAuiPaneInfo& pane = m_Manager.GetPane(TabsName(direction));
    // Show is needed for a container that was hidden when its last page left.
    pane.Caption(AfxToWx(bar->GetBarCaption().Str())).Show();
}

void AfxFrameLayout::RemoveFromTabs(CControlBar* bar)
{
    auto found = m_TabSide.find(bar);
    if (found == m_TabSide.end())
        return;
    wxAuiNotebook* book = m_Tabs[found->second];
    wxWindow* native = AfxNativeOf(bar->m_hWnd);
    if (book != nullptr && native != nullptr)
    {
        const int page = book->GetPageIndex(native);
        // RemovePage takes the page out but leaves its window alive, and the frame then becomes
        // its parent again.
        if (page != wxNOT_FOUND)
            book->RemovePage(static_cast<size_t>(page));
        native->Reparent(m_Frame);
        if (book->GetPageCount() == 0)
            m_Manager.GetPane(TabsName(found->second)).Hide();
    }
    m_TabSide.erase(found);
}

// A hidden bar stays in m_TabSide and only loses its page, which is how a later show finds the
// right container. Asking for the state the bar is already in changes no page, and a page that
// returns goes to the end of the tabs and is selected.
void AfxFrameLayout::ShowTab(CControlBar* bar, bool show)
{
    auto found = m_TabSide.find(bar);
    if (found == m_TabSide.end())
        return;
    wxAuiNotebook* book = m_Tabs[found->second];
    wxWindow* native = AfxNativeOf(bar->m_hWnd);
    if (book == nullptr || native == nullptr)
        return;
    const int page = book->GetPageIndex(native);
    if (show && page == wxNOT_FOUND)
        book->AddPage(native, AfxToWx(bar->GetBarCaption().Str()), true);
    else if (!show && page != wxNOT_FOUND)
        book->RemovePage(static_cast<size_t>(page));
    // The container stays visible as long as one page is left, whichever bar was hidden.
    m_Manager.GetPane(TabsName(found->second)).Show(book->GetPageCount() > 0);
}
