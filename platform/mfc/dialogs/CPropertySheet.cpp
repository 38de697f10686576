/*
 * Runs a set of pages inside one wx dialog, either as tabs with OK, Cancel and Apply or as a
 * wizard with Back, Next and Finish. DoModal makes the frame, Layout sizes it and adds the
 * buttons, and SetActivePage creates each page's window on its first visit. Button clicks and the
 * Enter and Escape keys meet in OnCommand, which consults the active page before it changes page
 * or ends the sheet. Pages that were never visited have no window, and the handle tests skip them.
 * The sheet deletes its buttons, but of the pages it destroys only the windows.
 */
#include "mfc/dialogs/CPropertySheet.h"

#include "mfc/app/CWinApp.h"
#include "mfc/controls/CButton.h"
#include "mfc/dialogs/AfxDialogTemplate.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/dialog.h>

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
END_MESSAGE_MAP()

namespace
{
// Tab i has the id kFirstTab + i, so the third page's tab is 0x3102, and OnCommand subtracts
// kFirstTab to get the page index back.
constexpr UINT kFirstTab = 0x3100;
constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kTabHeight = 24;
} // namespace

CPropertyPage::CPropertyPage(UINT nIDTemplate, UINT nIDCaption) : CDialog(nIDTemplate), m_nIDCaption(nIDCaption) {}

// The string resource comes first, then the caption of the page's template, then an empty string.
CString CPropertyPage::GetCaption() const
{
    std::u16string caption;
    if (m_nIDCaption != 0 && AfxLoadString(m_nIDCaption, caption))
        return caption;
    const AfxDialogResource* resource = AfxFindDialogResource(m_nIDHelp);
    return resource != nullptr && resource->caption != nullptr ? CString(resource->caption) : CString();
}

// The sheet pointer is set first so that the page's OnInitDialog can already use it. The page is
// made a child whatever its template style says and stays hidden; SetActivePage places and shows
// it.
BOOL CPropertyPage::CreatePage(CPropertySheet* sheet)
{
    m_pSheet = sheet;
    if (!CreateFromTemplate(m_nIDHelp, sheet, true))
        return FALSE;
    SendMessage(WM_INITDIALOG, 0, 0);
    return ::IsWindow(m_hWnd);
}

// On the first activation OnInitDialog has just filled the controls, so only later visits refresh
// them from the members.
BOOL CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive)
        m_bFirstSetActive = false;
    else
        UpdateData(FALSE);
    return TRUE;
}

// FALSE, as after a failed validation, keeps the page in front: changing page, OK and Apply all
// stop on it.
BOOL CPropertyPage::OnKillActive()
{
    return UpdateData(TRUE);
}

// The result steers GoWizard: 0 goes to the neighbouring page, -1 stays, and another value is the
// template id of the page to show. OnWizardBack follows the same rule.
LRESULT CPropertyPage::OnWizardNext()
{
    return 0;
}

LRESULT CPropertyPage::OnWizardBack()
{
    return 0;
}

// FALSE keeps the wizard open. Finish does not pass through OnKillActive, so an override that
// needs the values on this page has to call UpdateData(TRUE) itself.
BOOL CPropertyPage::OnWizardFinish()
{
    return TRUE;
}

// Goes through OnOK, so a page that overrides only OnOK saves on Apply as well.
BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

BOOL CPropertyPage::OnQueryCancel()
{
    return TRUE;
}

void CPropertyPage::OnOK()
{
    m_bModified = FALSE;
}

void CPropertyPage::OnCancel() {}

CPropertySheet::CPropertySheet(LPCTSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(pszCaption), m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage)
{
}

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_nStartPage(iSelectPage)
{
    m_strCaption.LoadString(nIDCaption);
}

CPropertySheet::~CPropertySheet()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
    DeleteOwnedButtons();
}

// The list is cleared after the deletes, so the destructor finds nothing left when DoModal has
// already done this. Both callers destroy the window first.
void CPropertySheet::DeleteOwnedButtons()
{
    for (CButton* pButton : m_OwnedButtons)
        delete pButton;
    m_OwnedButtons.clear();
}

// The order of the calls is the order of the tabs or wizard steps. The sheet keeps the bare
// pointer, so the page must outlive its use here. Tabs are made in Layout, so pages belong in the
// list before DoModal.
void CPropertySheet::AddPage(CPropertyPage* pPage)
{
    if (pPage != nullptr)
        m_Pages.push_back(pPage);
}

void CPropertySheet::RemovePage(int nPage)
{
    if (nPage < 0 || nPage >= GetPageCount())
        return;
    CPropertyPage* page = m_Pages[static_cast<size_t>(nPage)];
    if (page->m_hWnd != nullptr)
        page->DestroyWindow();
    m_Pages.erase(m_Pages.begin() + nPage);
    if (m_nActive >= GetPageCount())
        m_nActive = -1;
}

// An index out of range gives null. GetActivePage relies on this, because m_nActive is -1 while no
// page is active.
CPropertyPage* CPropertySheet::GetPage(int nPage) const
{
    return nPage >= 0 && nPage < GetPageCount() ? m_Pages[static_cast<size_t>(nPage)] : nullptr;
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return GetPage(m_nActive);
}

int CPropertySheet::GetPageIndex(CPropertyPage* pPage) const
{
    for (int i = 0; i < GetPageCount(); ++i)
        if (m_Pages[static_cast<size_t>(i)] == pPage)
            return i;
    return -1;
}

// The page being left is asked first, and its refusal returns before anything has changed.
// Choosing the page that is already active succeeds without validating it.
BOOL CPropertySheet::SetActivePage(int nPage)
{
    CPropertyPage* next = GetPage(nPage);
    if (next == nullptr)
        return FALSE;
    if (nPage == m_nActive)
        return TRUE;
    if (CPropertyPage* current = GetActivePage())
    {
        if (!current->OnKillActive())
            return FALSE;
        current->ShowWindow(SW_HIDE);
    }
    // The page is fitted to m_PageArea on creation, so Layout must have run by then.
    if (next->m_hWnd == nullptr)
    {
        if (!next->CreatePage(this))
            return FALSE;
        next->MoveWindow(&m_PageArea);
    }
    m_nActive = nPage;
    next->OnSetActive();
    next->ShowWindow(SW_SHOW);
    // Keeps the pressed tab in step when the change did not come from a click on it.
    if (!m_bWizard)
        CheckRadioButton(static_cast<int>(kFirstTab), static_cast<int>(kFirstTab) + GetPageCount() - 1,
                         static_cast<int>(kFirstTab) + nPage);
    return TRUE;
}

// The flags are kept even without a window, and Layout applies them once the buttons exist.
// PSWIZB_DISABLEDFINISH hides Next and shows Finish greyed; PSWIZB_FINISH shows it enabled.
void CPropertySheet::SetWizardButtons(DWORD dwFlags)
{
    m_WizardButtons = dwFlags;
    if (m_hWnd == nullptr)
        return;
    const bool finish = (dwFlags & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0;
    if (CWnd* back = GetDlgItem(static_cast<int>(ID_WIZBACK)))
        back->EnableWindow((dwFlags & PSWIZB_BACK) != 0);
    if (CWnd* nextButton = GetDlgItem(static_cast<int>(ID_WIZNEXT)))
    {
        nextButton->ShowWindow(finish ? SW_HIDE : SW_SHOW);
        nextButton->EnableWindow((dwFlags & PSWIZB_NEXT) != 0);
    }
    if (CWnd* finishButton = GetDlgItem(static_cast<int>(ID_WIZFINISH)))
    {
        finishButton->ShowWindow(finish ? SW_SHOW : SW_HIDE);
        finishButton->EnableWindow((dwFlags & PSWIZB_FINISH) != 0);
    }
}

void CPropertySheet::SetTitle(LPCTSTR lpszText)
{
    m_strCaption = lpszText;
    if (m_hWnd != nullptr)
        SetWindowText(lpszText);
}

void CPropertySheet::Layout()
{
    // The page area fits the largest page; tabs above it, buttons below.
    int width = 0, height = 0;
    // Measured from the templates, because the pages have no windows yet.
    for (CPropertyPage* page : m_Pages)
        if (const AfxDialogResource* resource = AfxFindDialogResource(page->GetTemplateId()))
        {
            const RECT area = AfxDialogPixels(*resource, 0, 0, resource->cx, resource->cy);
            width = std::max<int>(width, area.right);
            height = std::max<int>(height, area.bottom);
        }
    const int top = kMargin + (m_bWizard ? 0 : kTabHeight);
    m_PageArea = CRect(kMargin, top, kMargin + width, top + height);
    const int buttonsTop = m_PageArea.bottom + kMargin;
    // At least wide enough for the four wizard buttons: 4 * (75 + 7) + 7 = 335. A page area 400
    // wide gives 7 + 400 + 7 = 414.
    const int clientWidth = std::max(m_PageArea.right + kMargin, 4 * (kButtonWidth + kMargin) + kMargin);
    const int clientHeight = buttonsTop + kButtonHeight + kMargin;
    if (auto* dialog = dynamic_cast<wxDialog*>(AfxNativeOf(m_hWnd)))
        dialog->SetClientSize(clientWidth, clientHeight);
    struct ButtonSpec
    {
        UINT id;
        const char16_t* text;
        bool defaultButton;
    };
    std::vector<ButtonSpec> buttons;
    if (m_bWizard)
        buttons = {{ID_WIZBACK, u"< &Back", false},
                   {ID_WIZNEXT, u"&Next >", true},
                   {ID_WIZFINISH, u"Finish", false},
                   {IDCANCEL, u"Cancel", false}};
    else
        buttons = {{IDOK, u"OK", true}, {IDCANCEL, u"Cancel", false}, {ID_APPLY_NOW, u"&Apply", false}};
    // Aligns the row to the right: with three buttons and a width of 335 the first starts at 335 -
    // 3 * 82 = 89 and the last ends at 328, one margin from the edge.
    int x = clientWidth - static_cast<int>(buttons.size()) * (kButtonWidth + kMargin);
    for (const ButtonSpec& spec : buttons)
    {
        auto* button = new CButton();
        // The buttons belong to the sheet's window and go with it.
        button->Create(spec.text, WS_VISIBLE | WS_TABSTOP | (spec.defaultButton ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                       CRect(x, buttonsTop, x + kButtonWidth, buttonsTop + kButtonHeight), this, spec.id);
        m_OwnedButtons.emplace_back(button);
        x += kButtonWidth + kMargin;
    }
    if (!m_bWizard)
    {
        int tabX = kMargin;
        for (int i = 0; i < GetPageCount(); ++i)
        {
            const CString caption = m_Pages[static_cast<size_t>(i)]->GetCaption();
            // An estimate from the caption length: "General" has 7 characters and gets 7 * 8 + 16
            // = 72, while "Font" would get 48 and is raised to 60.
            const int tabWidth = std::max(60, caption.GetLength() * 8 + 16);
            auto* tab = new CButton();
            // Tabs are radio buttons drawn as push buttons. WS_GROUP on the first one alone puts
            // them all in one group, so pressing one releases the others.
            tab->Create(caption, WS_VISIBLE | BS_AUTORADIOBUTTON | BS_PUSHLIKE | (i == 0 ? WS_GROUP : 0),
                        CRect(tabX, kMargin, tabX + tabWidth, kMargin + kTabHeight - 2), this, kFirstTab + static_cast<UINT>(i));
            m_OwnedButtons.emplace_back(tab);
            tabX += tabWidth;
        }
    }
    else
        SetWizardButtons(m_WizardButtons);
}

BOOL CPropertySheet::OnInitDialog()
{
    Layout();
    // A start page past the end becomes the last one: 5 with three pages opens page 2. The inner
    // max keeps an empty list from giving -1, which would turn into a huge unsigned value.
    SetActivePage(static_cast<int>(std::min<UINT>(m_nStartPage, static_cast<UINT>(std::max(GetPageCount() - 1, 0)))));
    CenterWindow();
    return TRUE;
}

// Answers -1 when there are no pages or the frame cannot be made. The 300 by 200 size is
// provisional, as Layout sets the real one.
INT_PTR CPropertySheet::DoModal()
{
    if (m_Pages.empty())
        return -1;
    CWnd* parent = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
    if (!CWnd::CreateEx(0, AFX_DIALOG_CLASS, m_strCaption, WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, 0, 300,
                        200, parent != nullptr ? parent->m_hWnd : nullptr, nullptr))
        return -1;
    m_nResult = -1;
    // Called directly, since the sheet's message map has no WM_INITDIALOG entry. It may already
    // end the sheet, which the test of m_nResult below notices.
    OnInitDialog();
    if (m_nResult == -1 && ::IsWindow(m_hWnd))
    {
        if (auto* dialog = dynamic_cast<wxDialog*>(AfxNativeOf(m_hWnd)))
        {
            AfxModalStarted(this);
            dialog->ShowModal();
        }
    }
    // A loop that ended without EndDialog counts as a cancel.
    const int result = m_nResult == -1 ? IDCANCEL : m_nResult;
    // Only the windows go; the page objects keep their members for the caller to read. With
    // m_nActive back at -1 a further DoModal creates its start page afresh.
    for (CPropertyPage* page : m_Pages)
        if (page->m_hWnd != nullptr)
            page->DestroyWindow();
    DestroyWindow();
    DeleteOwnedButtons();
    m_nActive = -1;
    return result;
}

// Before ShowModal only the result is stored, and DoModal then skips the loop.
void CPropertySheet::EndDialog(int nEndID)
{
    m_nResult = nEndID;
    if (auto* dialog = dynamic_cast<wxDialog*>(AfxNativeOf(m_hWnd)); dialog != nullptr && dialog->IsModal())
        dialog->EndModal(nEndID);
}

// From page 1 with step 1, a result of 0 leads to page 2; a template id overrides that when a page
// has it, and an unknown id falls back to the step. A target beyond either end is refused by
// SetActivePage, which also validates the page being left.
void CPropertySheet::GoWizard(LRESULT next, int step)
{
    if (next == -1)
        return;
    int target = m_nActive + step;
    if (next != 0)
        for (int i = 0; i < GetPageCount(); ++i)
            if (m_Pages[static_cast<size_t>(i)]->GetTemplateId() == static_cast<UINT>(next))
                target = i;
    SetActivePage(target);
}

// Takes the same path as a click on the button, with no control handle.
BOOL CPropertySheet::PressButton(int nButton)
{
    return OnCommand(MAKEWPARAM(static_cast<WORD>(nButton), BN_CLICKED), 0);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    CPropertyPage* page = GetActivePage();
    if (id >= kFirstTab && id < kFirstTab + static_cast<UINT>(GetPageCount()))
    {
        // The clicked tab has already checked itself, so a refused change has to give the mark
        // back to the page that stays active.
        if (!SetActivePage(static_cast<int>(id - kFirstTab)))
            CheckRadioButton(static_cast<int>(kFirstTab), static_cast<int>(kFirstTab) + GetPageCount() - 1,
                             static_cast<int>(kFirstTab) + m_nActive);
        return TRUE;
    }
    switch (id)
    {
    case IDOK:
        // Only the active page is validated here; other visited pages passed OnKillActive when
        // they were left.
        if (page != nullptr && !page->OnKillActive())
            return TRUE;
        for (CPropertyPage* each : m_Pages)
            if (each->m_hWnd != nullptr)
                each->OnOK();
        EndDialog(IDOK);
        return TRUE;
    case IDCANCEL:
        // Only the active page can veto, but after that each created page is told.
        if (page != nullptr && !page->OnQueryCancel())
            return TRUE;
        for (CPropertyPage* each : m_Pages)
            if (each->m_hWnd != nullptr)
                each->OnCancel();
        EndDialog(IDCANCEL);
        return TRUE;
    case ID_APPLY_NOW:
        // Same steps as OK, except that the sheet stays open.
        if (page != nullptr && page->OnKillActive())
            for (CPropertyPage* each : m_Pages)
                if (each->m_hWnd != nullptr)
                    each->OnApply();
        return TRUE;
    case ID_WIZNEXT:
        // The flag is tested here because Enter and PressButton do not go through the button
        // itself, so its disabled state would not stop them. Back and Finish are guarded in the
        // same way.
        if (page != nullptr && (m_WizardButtons & PSWIZB_NEXT) != 0)
            GoWizard(page->OnWizardNext(), 1);
        return TRUE;
    case ID_WIZBACK:
        if (page != nullptr && (m_WizardButtons & PSWIZB_BACK) != 0)
            GoWizard(page->OnWizardBack(), -1);
        return TRUE;
    case ID_WIZFINISH:
        if (page != nullptr && (m_WizardButtons & PSWIZB_FINISH) != 0 && page->OnWizardFinish())
            EndDialog(static_cast<int>(ID_WIZFINISH));
        return TRUE;
    default:
        return CWnd::OnCommand(wParam, lParam);
    }
}

BOOL CPropertySheet::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return FALSE;
    // A control that wants all keys keeps Enter and Escape, as in CDialog.
    const UINT code = static_cast<UINT>(::SendMessage(pMsg->hwnd, WM_GETDLGCODE, pMsg->wParam, 0));
    if ((code & DLGC_WANTALLKEYS) != 0)
        return FALSE;
    if (pMsg->wParam == VK_ESCAPE)
        return PressButton(IDCANCEL);
    if (pMsg->wParam == VK_RETURN)
    {
        UINT id = IDOK;
        // With PSWIZB_DISABLEDFINISH Enter still maps to Finish, where OnCommand finds no
        // PSWIZB_FINISH and does nothing; the key is used up without moving the wizard on.
        if (m_bWizard)
            id = (m_WizardButtons & (PSWIZB_FINISH | PSWIZB_DISABLEDFINISH)) != 0 ? ID_WIZFINISH : ID_WIZNEXT;
        return PressButton(static_cast<int>(id));
    }
    return FALSE;
}
