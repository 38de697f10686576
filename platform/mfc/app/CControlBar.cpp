/*
 * Implements dockable bars over wxWidgets: a base bar tied to a frame, a tool bar drawn by
 * wxAuiToolBar and a status bar drawn by wxStatusBar. Button and pane data are held in the C++
 * objects and pushed to the native widget, which is looked up from the window handle on each use.
 * Native clicks and pointer moves come back through handle look-ups and leave as WM_COMMAND or
 * prompt texts. On idle, small CCmdUI subclasses carry the command handlers' answers into buttons
 * and panes. A bar has to be created before its contents can reach a widget.
 */
#include "mfc/app/CControlBar.h"

#include "mfc/app/AfxFrameLayout.h"
#include "mfc/gdi/AfxGdi.h"
#include "mfc/window/AfxMenus.h"
#include "mfc/window/AfxResources.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/statusbr.h>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CControlBar::CControlBar() = default;

// Covers a bar deleted without its window having gone through PostNcDestroy. After PostNcDestroy
// the dock site is null and nothing happens here.
CControlBar::~CControlBar()
{
    if (m_pDockSite != nullptr && ::IsWindow(m_pDockSite->m_hWnd))
        m_pDockSite->UnregisterBar(this);
}

void CControlBar::PostNcDestroy()
{
    if (m_pDockSite != nullptr && ::IsWindow(m_pDockSite->m_hWnd))
        m_pDockSite->UnregisterBar(this);
    // Cleared before the possible delete below, so that the destructor does not unregister the bar
    // a second time.
    m_pDockSite = nullptr;
    if (m_bAutoDelete)
        delete this;
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    // Only the alignment bits are kept; other style bits passed along are dropped.
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

BOOL CControlBar::IsFloating() const
{
    // The frame's layout knows the floating state, so a bar without a frame, or whose frame has no
    // layout, counts as docked. The cast is there because the layout takes a non-const bar pointer
    // and the query itself is const.
    return m_pDockSite != nullptr && m_pDockSite->Layout() != nullptr &&
           m_pDockSite->Layout()->IsFloating(const_cast<CControlBar*>(this));
}

BOOL CControlBar::IsVisible() const
{
    return IsWindowVisible();
}

CFrameWnd* CControlBar::GetDockingFrame() const
{
    return m_pDockSite;
}

CString CControlBar::GetBarCaption() const
{
    CString caption;
    GetWindowText(caption);
    return caption;
}

// wParam arrives as the "disable if no handler" flag and is passed on to the derived bar's
// OnUpdateCmdUI. A hidden bar is skipped, so its items can be out of date until the first idle
// update after it is shown again.
LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    if (IsWindowVisible() && m_pDockSite != nullptr)
        OnUpdateCmdUI(m_pDockSite, static_cast<BOOL>(wParam));
    return 0;
}

// Tool bars.

namespace
{
class AfxToolBarWindow : public AfxWindowBehaviour
{
public:
    // The gripper is read from the window's creation style, which is why CToolBar::CreateEx lets
    // CBRS_GRIPPER through to the window while it holds back the other CBRS bits.
    wxWindow* CreateNative(AfxWindowRecord&, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        long style = wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_PLAIN_BACKGROUND;
        if ((static_cast<DWORD>(cs.style) & CBRS_GRIPPER) != 0)
            style |= wxAUI_TB_GRIPPER;
        return new wxAuiToolBar(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
    }

    void Attached(AfxWindowRecord& record) override
    {
        // The handlers below capture the handle and not the C++ object: the object is looked up
        // again at each event, and a look-up that finds no CToolBar ends without touching one.
        const HWND window = record.handle;
        auto* bar = static_cast<wxAuiToolBar*>(record.native);
        bar->Bind(wxEVT_TOOL, [window](wxCommandEvent& e) {
            auto* object = dynamic_cast<CToolBar*>(CWnd::FromHandlePermanent(window));
            const UINT command = AfxCommandOfWxId(e.GetId());
            if (object == nullptr || command == 0)
            {
                // A tool id that maps to no command, or a bar without its object, leaves the event
                // to other handlers.
                e.Skip();
                return;
            }
            object->ButtonClicked(command);
        });
        bar->Bind(wxEVT_MOTION, [window, bar](wxMouseEvent& e) {
            // Skipped first so that the tool bar's own motion handling, which draws the hover
            // state and the tips, still runs.
            e.Skip();
            auto* object = dynamic_cast<CToolBar*>(CWnd::FromHandlePermanent(window));
            wxAuiToolBarItem* item = bar->FindToolByPosition(e.GetX(), e.GetY());
            // A position with no tool under it reports 0, the same value as leaving the bar, so
            // moving onto empty space also ends the hover.
            if (object != nullptr)
                object->ButtonHovered(item != nullptr ? AfxCommandOfWxId(item->GetId()) : 0);
        });
        bar->Bind(wxEVT_LEAVE_WINDOW, [window](wxMouseEvent& e) {
            e.Skip();
            if (auto* object = dynamic_cast<CToolBar*>(CWnd::FromHandlePermanent(window)))
                object->ButtonHovered(0);
        });
    }

    std::vector<wxWindow*> InputWidgets(AfxWindowRecord&) override { return {}; }
    int BackgroundSysColor() const override { return COLOR_BTNFACE; }
};

class AfxStatusBarWindow : public AfxWindowBehaviour
{
public:
    wxWindow* CreateNative(AfxWindowRecord&, wxWindow* parent, const CREATESTRUCT& cs) override
    {
        // wxStatusBar is attached through wxFrame::SetStatusBar, so a parent that is not a wxFrame
        // yields no widget.
        auto* frame = dynamic_cast<wxFrame*>(parent);
        if (frame == nullptr)
            return nullptr;
        long style = wxFULL_REPAINT_ON_RESIZE;
        if ((static_cast<DWORD>(cs.style) & SBARS_SIZEGRIP) != 0)
            style |= wxSTB_SIZEGRIP;
        auto* bar = new wxStatusBar(frame, wxID_ANY, style);
        // Room for a whole line of the bar's font inside each pane's bevel, the descent of "_" and "y" included.
        bar->SetMinHeight(bar->GetCharHeight() + 6);
        // Makes the frame place the bar along its bottom edge and keep it out of the client area.
        // This is why the status bar, unlike a tool bar, is never added to the docking layout.
        frame->SetStatusBar(bar);
        return bar;
    }
    std::vector<wxWindow*> InputWidgets(AfxWindowRecord&) override { return {}; }
    int BackgroundSysColor() const override { return COLOR_BTNFACE; }
};

// A status text shown as the system shows it: a tab centres or right-aligns what follows; here it is dropped.
wxString StatusText(const std::u16string& text)
{
    // Only the tabs go and the text around them is joined: "a\tb" is shown as "ab". The caller's
    // text is not altered.
    std::u16string shown;
    for (char16_t c : text)
        if (c != u'\t')
            shown += c;
    return AfxToWx(shown);
}
} // namespace

// The way out of the unnamed namespace for the behaviour class. The object has no fields; what
// ties it to one bar is the handle captured in Attached.
std::unique_ptr<AfxWindowBehaviour> AfxMakeToolBarWindow()
{
    return std::make_unique<AfxToolBarWindow>();
}

std::unique_ptr<AfxWindowBehaviour> AfxMakeStatusBarWindow()
{
    return std::make_unique<AfxStatusBarWindow>();
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, TBSTYLE_FLAT, dwStyle, CRect(0, 0, 0, 0), nID);
}

// Needs a CFrameWnd as parent and returns FALSE for any other. The style is split: m_dwStyle keeps
// the CBRS bits that Rebuild and ButtonHovered read later, while the window gets just its
// visibility, the gripper bit and WS_CHILD.
BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, CRect, UINT nID)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    if (frame == nullptr)
        return FALSE;
    m_dwStyle = dwStyle & ~(WS_CHILD | WS_VISIBLE);
    if (!CWnd::CreateEx(0, u"ToolbarWindow32", nullptr, (dwStyle & (WS_VISIBLE | CBRS_GRIPPER)) | WS_CHILD,
                        CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    frame->RegisterBar(this);
    // A frame without a layout still gets a working bar; it is then registered but not placed in a
    // dock.
    if (frame->Layout() != nullptr)
    {
        frame->Layout()->AddBar(this, m_dwStyle & CBRS_ALIGN_ANY, true, wxDefaultSize);
        frame->Layout()->Update();
    }
    return TRUE;
}

BOOL CToolBar::LoadBitmap(UINT nIDResource)
{
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(nIDResource))
        return FALSE;
    // Detach gives the handle up, so that the local CBitmap does not delete on return the strip
    // that the bar now holds.
    return SetBitmap(static_cast<HBITMAP>(bitmap.Detach()));
}

// Takes ownership of the strip on success: the next successful call deletes it. The new handle is
// checked before the old one is deleted, so a bad handle leaves the current images in place.
BOOL CToolBar::SetBitmap(HBITMAP hbmImageWell)
{
    if (AfxGdiOf(hbmImageWell) == nullptr)
        return FALSE;
    if (m_hBitmap != nullptr)
        ::DeleteObject(m_hBitmap);
    m_hBitmap = hbmImageWell;
    Rebuild();
    return TRUE;
}

// Separators take no image, so the strip holds pictures for the real buttons alone: two commands
// with a separator between them get images 0, -1 and 1. Earlier buttons and their states are
// discarded. A null array reads as ids of 0.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    m_Buttons.clear();
    int image = 0;
    for (int i = 0; i < nIDCount; ++i)
    {
        const UINT id = lpIDArray != nullptr ? lpIDArray[i] : 0;
        if (id == ID_SEPARATOR)
            m_Buttons.push_back({0, TBBS_SEPARATOR, -1});
        else
            m_Buttons.push_back({id, TBBS_BUTTON, image++});
    }
    Rebuild();
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    Rebuild();
}

// Recreates all tools from m_Buttons, the strip and the sizes. SetBitmap, SetButtons and SetSizes
// each end here, so they may be called in any order. Without a native bar nothing is drawn, but
// the stored values stay and are used by the next rebuild.
void CToolBar::Rebuild()
{
    auto* bar = dynamic_cast<wxAuiToolBar*>(AfxNativeOf(m_hWnd));
    if (bar == nullptr)
        return;
    bar->Clear();
    bar->SetToolBitmapSize(wxSize(m_sizeImage.cx, m_sizeImage.cy));
    AfxGdiRecord* strip = AfxGdiOf(m_hBitmap);
    for (const Button& button : m_Buttons)
    {
        if ((button.style & TBBS_SEPARATOR) != 0)
        {
            bar->AddSeparator();
            continue;
        }
        // A button whose picture is missing from the strip keeps this bitmap, so that the tool
        // still has the right size.
        wxBitmap image(m_sizeImage.cx, m_sizeImage.cy);
        if (strip != nullptr && strip->bitmap.IsOk())
        {
            // With the default 16 by 15 images, image 2 covers x from 32 to 47. wxRect's right
            // edge is inclusive, so the strip must be at least 48 pixels wide; the check below
            // keeps GetSubBitmap from being asked for an area outside the strip.
            const wxRect source(button.image * m_sizeImage.cx, 0, m_sizeImage.cx, m_sizeImage.cy);
            if (source.GetRight() < strip->bitmap.GetWidth() && source.GetBottom() < strip->bitmap.GetHeight())
                image = strip->bitmap.GetSubBitmap(source);
            // The light grey of a tool bar bitmap is the bar's own face, as the system maps it.
            image.SetMask(new wxMask(image, wxColour(0xC0, 0xC0, 0xC0)));
        }
        // The tip is the part of the command's string after its line break (the part before it is the prompt the
        // status bar shows); a bar without tool tips shows none.
        std::u16string tip;
        // "Open a file\nOpen" has its break at index 11, so 12 characters are erased and "Open"
        // remains. Without a break, find gives npos, npos + 1 wraps to 0, nothing is erased and
        // the whole string becomes the tip.
        if ((m_dwStyle & CBRS_TOOLTIPS) != 0 && AfxLoadString(button.id, tip))
            tip.erase(0, tip.find(u'\n') + 1);
        else
            tip.clear();
        // A rebuilt tool shows the state its button already had.
        const int id = AfxWxIdOfCommand(button.id);
        // A plain button that is checked at the moment also has to be a check tool, or it could
        // not be drawn pressed.
        const bool checkTool = (button.style & (TBBS_CHECKBOX | TBBS_CHECKED)) != 0;
        bar->AddTool(id, wxString(), image, AfxToWx(tip), checkTool ? wxITEM_CHECK : wxITEM_NORMAL);
        if (checkTool)
            bar->ToggleTool(id, (button.style & TBBS_CHECKED) != 0);
        bar->EnableTool(id, (button.style & TBBS_DISABLED) == 0);
    }
    // Realize lays out the tools just added. It has to come before GetBestSize, since the pane's
    // new size follows from that layout, and the layout's Update then applies it.
    bar->Realize();
    if (m_pDockSite != nullptr && m_pDockSite->Layout() != nullptr)
    {
        if (wxAuiPaneInfo* pane = m_pDockSite->Layout()->PaneOf(this))
            pane->BestSize(bar->GetBestSize());
        m_pDockSite->Layout()->Update();
    }
}

UINT CToolBar::GetItemID(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return 0;
    return m_Buttons[static_cast<size_t>(nIndex)].id;
}

// Separators are stored with id 0 and are passed over, so a search for 0 does not end on one. With
// duplicate ids the first button wins; -1 means not found.
int CToolBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_Buttons.size(); ++i)
        if (m_Buttons[i].id == nIDFind && (m_Buttons[i].style & TBBS_SEPARATOR) == 0)
            return static_cast<int>(i);
    return -1;
}

// The buttons' styles are kept here and the tools follow them: the command states are set on every tick of the
// frame's timer, and a state that did not change costs no look-up in the tool bar.
UINT CToolBar::GetButtonStyle(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return 0;
    return m_Buttons[static_cast<size_t>(nIndex)].style;
}

// Only the checked and disabled bits can change here; the separator and checkbox bits stay as
// stored. For a stored 0x0102 (checkbox, disabled) and a new 0x0400 (checked), the masked
// difference is 0x0500, and the result is 0x0402: still a checkbox, now checked and enabled.
void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Button& button = m_Buttons[static_cast<size_t>(nIndex)];
    constexpr UINT kState = TBBS_CHECKED | TBBS_DISABLED;
    if (((button.style ^ nStyle) & kState) == 0)
        return;
    button.style = (button.style & ~kState) | (nStyle & kState);
    ShowButtonState(button);
}

// Compares with what the widget shows and not with an earlier style, so it also corrects a tool
// that wxWidgets toggled by itself on a click. Separators, which have id 0, have no tool to
// update.
void CToolBar::ShowButtonState(const Button& button)
{
    auto* bar = dynamic_cast<wxAuiToolBar*>(AfxNativeOf(m_hWnd));
    if (bar == nullptr || button.id == 0)
        return;
    const int id = AfxWxIdOfCommand(button.id);
    wxAuiToolBarItem* item = bar->FindTool(id);
    if (item == nullptr)
        return;
    const bool checked = (button.style & TBBS_CHECKED) != 0;
    const bool enabled = (button.style & TBBS_DISABLED) == 0;
    // A button shows pressed only as a check tool; it becomes one the first time it is checked.
    if (checked && item->GetKind() != wxITEM_CHECK)
        item->SetKind(wxITEM_CHECK);
    // Must be worked out before the two calls below: once they have run, the widget agrees with
    // the button and the repaint would be skipped.
    const bool changed = bar->GetToolToggled(id) != checked || bar->GetToolEnabled(id) != enabled;
    if (item->GetKind() == wxITEM_CHECK)
        bar->ToggleTool(id, checked);
    bar->EnableTool(id, enabled);
    if (changed)
        bar->Refresh(false);
}

// The rectangle is in the bar's own coordinates, with right and bottom just past the tool: x 10
// and width 20 give right 30. lpRect is written before any check, so it must not be null; a bad
// index or a missing widget leaves it all zero.
void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    *lpRect = {0, 0, 0, 0};
    auto* bar = dynamic_cast<wxAuiToolBar*>(AfxNativeOf(m_hWnd));
    if (bar == nullptr || nIndex < 0 || nIndex >= GetCount())
        return;
    const wxRect rect = bar->GetToolRect(AfxWxIdOfCommand(m_Buttons[static_cast<size_t>(nIndex)].id));
    *lpRect = {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

namespace
{
// Stands for one button while a command handler sets its state; m_nIndex says which. Each answer
// reads the button's style, changes one bit and hands it to SetButtonStyle, so enabling does not
// disturb the check mark and the reverse.
class CToolCmdUI : public CCmdUI
{
public:
    CToolBar* m_pBar = nullptr;
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        const UINT style = m_pBar->GetButtonStyle(static_cast<int>(m_nIndex));
        m_pBar->SetButtonStyle(static_cast<int>(m_nIndex), bOn ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED));
    }
    // Any non-zero value counts as checked, so an indeterminate state of 2 looks the same as 1.
    // Radio marks take the same path.
    void SetCheck(int nCheck) override
    {
        const UINT style = m_pBar->GetButtonStyle(static_cast<int>(m_nIndex));
        m_pBar->SetButtonStyle(static_cast<int>(m_nIndex), nCheck ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED));
    }
    void SetRadio(BOOL bOn) override { SetCheck(bOn ? 1 : 0); }
    void SetText(LPCTSTR) override {}
};
} // namespace

// One state object is reused for all buttons, with its own m_nIndex as the loop counter, because
// the overrides above find their button through that member. Separators are skipped, as they have
// no command to ask about.
void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler)
{
    CToolCmdUI state;
    state.m_pBar = this;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex)
    {
        const Button& button = m_Buttons[state.m_nIndex];
        if ((button.style & TBBS_SEPARATOR) != 0)
            continue;
        state.m_nID = button.id;
        state.DoUpdate(pTarget, bDisableIfNoHndler);
    }
}

void CToolBar::ButtonClicked(UINT nID)
{
    // The button keeps the state the command handlers give it, not the one the click toggled.
    if (const int index = CommandToIndex(nID); index >= 0)
        ShowButtonState(m_Buttons[static_cast<size_t>(index)]);
    // The frame gets the command when the bar has one, otherwise the parent window. The message
    // carries the id in the low word, BN_CLICKED in the high word and no control handle, so ids
    // must fit in 16 bits.
    CWnd* owner = m_pDockSite != nullptr ? static_cast<CWnd*>(m_pDockSite) : GetParent();
    if (owner != nullptr)
        owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), BN_CLICKED), 0);
}

// Motion events arrive for each pointer move, so the last id is kept and the status text is set
// only when the button changes. It is recorded before the style check, so it stays right for a bar
// without CBRS_FLYBY as well. An id of 0 brings back the idle message.
void CToolBar::ButtonHovered(UINT nID)
{
    if (nID == m_nHovered)
        return;
    m_nHovered = nID;
    if ((m_dwStyle & CBRS_FLYBY) == 0 || m_pDockSite == nullptr)
        return;
    m_pDockSite->SetMessageText(nID != 0 ? nID : AFX_IDS_IDLEMESSAGE);
}

// Status bars.

CStatusBar::CStatusBar() : m_Ctrl(this) {}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CreateEx(pParentWnd, 0, dwStyle, nID);
}

// As with the tool bar, the CBRS bits stay in m_dwStyle. The control style is merged into the
// window style, which is how SBARS_SIZEGRIP reaches CreateNative. The rectangle is empty because
// the native frame sizes the bar.
BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    auto* frame = dynamic_cast<CFrameWnd*>(pParentWnd);
    if (frame == nullptr)
        return FALSE;
    m_dwStyle = dwStyle & ~(WS_CHILD | WS_VISIBLE);
    if (!CWnd::CreateEx(0, u"msctls_statusbar32", nullptr, (dwStyle & WS_VISIBLE) | WS_CHILD | dwCtrlStyle,
                        CRect(0, 0, 0, 0), pParentWnd, nID))
        return FALSE;
    frame->RegisterBar(this);
    return TRUE;
}

// Replaces all panes, so the window must already exist. Each id other than ID_SEPARATOR must have
// a string, since the string gives the pane both its text and its width.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    auto* bar = dynamic_cast<wxStatusBar*>(AfxNativeOf(m_hWnd));
    if (bar == nullptr || nIDCount <= 0)
        return FALSE;
    m_Panes.clear();
    // A memory DC needs a bitmap selected into it before it can measure; its 8 by 8 size does not
    // limit the text extent.
    wxBitmap scratch(8, 8);
    wxMemoryDC dc(scratch);
    dc.SetFont(bar->GetFont());
    for (int i = 0; i < nIDCount; ++i)
    {
        Pane pane = {lpIDArray != nullptr ? lpIDArray[i] : 0, SBPS_NORMAL, 0, u""};
        if (pane.id == ID_SEPARATOR)
        {
            // The width stays 0 here, as ApplyWidths ignores it for a stretching pane.
            pane.style = SBPS_STRETCH | SBPS_NOBORDERS;
            AfxLoadString(AFX_IDS_IDLEMESSAGE, pane.text);
        }
        else
        {
            std::u16string text;
            if (!AfxLoadString(pane.id, text))
                return FALSE;
            wxCoord width = 0, height = 0;
            // Measured without tabs, as the text is drawn, while the pane keeps the original
            // string.
            dc.GetTextExtent(StatusText(text), &width, &height);
            pane.width = width;
            pane.text = text;
        }
        m_Panes.push_back(pane);
    }
    // The field count goes first: SetStatusWidths expects as many widths as the bar has fields,
    // and a text needs its field to exist.
    bar->SetFieldsCount(static_cast<int>(m_Panes.size()));
    ApplyWidths();
    for (int i = 0; i < GetCount(); ++i)
        ShowPaneText(i);
    // Bound once for each bar; without the flag, each further SetIndicators call would add another
    // size handler.
    if (!m_ShowsTextsWhenSized)
    {
        m_ShowsTextsWhenSized = true;
        const HWND window = m_hWnd;
        bar->Bind(wxEVT_SIZE,
                  [window](wxSizeEvent& e)
                  {
                      e.Skip();
                      // After the bar's own handling has laid its fields out for the new size.
                      wxTheApp->CallAfter(
                          [window]
                          {
                              // The bar may have been destroyed between the size event and this
                              // deferred call, so it is looked up again here.
                              if (auto* statusBar = dynamic_cast<CStatusBar*>(CWnd::FromHandlePermanent(window)))
                                  for (int i = 0; i < statusBar->GetCount(); ++i)
                                      statusBar->ShowPaneText(i);
                          });
                  });
    }
    return TRUE;
}

void CStatusBar::ApplyWidths()
{
    auto* bar = dynamic_cast<wxStatusBar*>(AfxNativeOf(m_hWnd));
    if (bar == nullptr || m_Panes.empty())
        return;
    std::vector<int> widths;
    // wxWidgets reads a negative width as a share of the remaining space, so several stretching
    // panes divide it equally. A fixed pane gets 12 pixels on top of its text: 40 becomes 52.
    for (const Pane& pane : m_Panes)
        widths.push_back((pane.style & SBPS_STRETCH) != 0 ? -1 : pane.width + 12);
    bar->SetStatusWidths(static_cast<int>(widths.size()), widths.data());
}

// Turns right edges into widths: {100, 180, -1} becomes 100, 80 and -1, the last taking the rest
// of the bar. An edge left of the one before gives width 0, since a negative number would mean a
// stretching field. The panes in m_Panes are not changed.
void CStatusBar::SetPartEdges(const std::vector<int>& rightEdges)
{
    auto* bar = dynamic_cast<wxStatusBar*>(AfxNativeOf(m_hWnd));
    if (bar == nullptr || rightEdges.empty())
        return;
    std::vector<int> widths;
    int left = 0;
    for (int edge : rightEdges)
    {
        widths.push_back(edge < 0 ? -1 : std::max(edge - left, 0));
        left = edge;
    }
    if (static_cast<int>(widths.size()) != bar->GetFieldsCount())
        bar->SetFieldsCount(static_cast<int>(widths.size()));
    bar->SetStatusWidths(static_cast<int>(widths.size()), widths.data());
}

// The text is stored even when the bar has no place for it yet, and the call still returns TRUE;
// the size handler shows it later. A null text empties the pane.
BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL)
{
    auto* bar = dynamic_cast<wxStatusBar*>(AfxNativeOf(m_hWnd));
    if (bar == nullptr || nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    m_Panes[static_cast<size_t>(nIndex)].text = lpszNewText != nullptr ? lpszNewText : u"";
    ShowPaneText(nIndex);
    return TRUE;
}

void CStatusBar::ShowPaneText(int nIndex)
{
    auto* bar = dynamic_cast<wxStatusBar*>(AfxNativeOf(m_hWnd));
    if (bar == nullptr || nIndex < 0 || nIndex >= GetCount())
        return;
    // A bar not laid out yet has no place for a pane (the desktop cannot redraw a place of negative size): it
    // takes its texts when it gets its size.
    wxRect field;
    if (!bar->GetFieldRect(nIndex, field) || field.width < 0 || field.height < 0)
        return;
    // Tabs are dropped only on the way to the widget, so GetPaneText still returns them.
    bar->SetStatusText(StatusText(m_Panes[static_cast<size_t>(nIndex)].text), nIndex);
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return CString();
    return m_Panes[static_cast<size_t>(nIndex)].text;
}

// Leaves the pane's text alone. The width is the text width without the padding ApplyWidths adds,
// and has no effect while the style contains SBPS_STRETCH.
void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    m_Panes[static_cast<size_t>(nIndex)].id = nID;
    m_Panes[static_cast<size_t>(nIndex)].style = nStyle;
    m_Panes[static_cast<size_t>(nIndex)].width = cxWidth;
    ApplyWidths();
}

// An index out of range sets all three results to 0, so the caller never reads old values.
void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    if (nIndex < 0 || nIndex >= GetCount())
    {
        nID = nStyle = 0;
        cxWidth = 0;
        return;
    }
    const Pane& pane = m_Panes[static_cast<size_t>(nIndex)];
    nID = pane.id;
    nStyle = pane.style;
    cxWidth = pane.width;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetCount() ? m_Panes[static_cast<size_t>(nIndex)].id : 0;
}

// Unlike the tool bar's search, this one does not pass over separator panes: looking for
// ID_SEPARATOR finds the first stretching message pane made by SetIndicators.
int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    for (size_t i = 0; i < m_Panes.size(); ++i)
        if (m_Panes[i].id == nIDFind)
            return static_cast<int>(i);
    return -1;
}

namespace
{
// Stands for one pane, chosen by m_nIndex, while a handler answers. Texts go through SetPaneText
// and so are stored as well as shown; check and radio states have no look in a pane and do
// nothing.
class CStatusCmdUI : public CCmdUI
{
public:
    CStatusBar* m_pBar = nullptr;
    void Enable(BOOL bOn) override
    {
        m_bEnableChanged = TRUE;
        if (!bOn)
            m_pBar->SetPaneText(static_cast<int>(m_nIndex), u"");
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCTSTR lpszText) override { m_pBar->SetPaneText(static_cast<int>(m_nIndex), lpszText); }
};
} // namespace

// The caller's disable flag is not passed on, because disabling a pane writes an empty text over
// its own.
void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL)
{
    CStatusCmdUI state;
    state.m_pBar = this;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex)
    {
        state.m_nID = m_Panes[state.m_nIndex].id;
        // Panes without a handler keep their text.
        state.DoUpdate(pTarget, FALSE);
    }
}

// Despite the parameter's name, the values are right edges measured from the bar's left side, with
// -1 for "up to the end". The array must hold at least nParts entries.
BOOL CStatusBarCtrl::SetParts(int nParts, const int* pWidths)
{
    if (m_pBar == nullptr || nParts <= 0 || pWidths == nullptr)
        return FALSE;
    m_pBar->SetPartEdges(std::vector<int>(pWidths, pWidths + nParts));
    return TRUE;
}

// Returns the number of all fields, even when nParts asks for fewer, and writes at most nParts
// entries; with a null pParts it only counts. GetRight is inclusive, hence the + 1: a field
// covering x 0 to 99 reports 100. The last field reports -1, matching what SetParts accepts.
int CStatusBarCtrl::GetParts(int nParts, int* pParts) const
{
    auto* bar = dynamic_cast<wxStatusBar*>(AfxNativeOf(m_pBar->m_hWnd));
    if (bar == nullptr)
        return 0;
    const int count = bar->GetFieldsCount();
    int right = 0;
    for (int i = 0; i < std::min(count, nParts); ++i)
    {
        wxRect rect;
        bar->GetFieldRect(i, rect);
        right = rect.GetRight() + 1;
        if (pParts != nullptr)
            pParts[i] = i == count - 1 ? -1 : right;
    }
    return count;
}

// Goes through the bar, so the text is also kept in the pane and survives a resize.
BOOL CStatusBarCtrl::SetText(LPCTSTR lpszText, int nPane, int)
{
    return m_pBar != nullptr && m_pBar->SetPaneText(nPane, lpszText);
}
