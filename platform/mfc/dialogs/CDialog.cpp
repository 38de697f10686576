/*
 * Builds dialog windows from template resources and runs them, either modally through
 * wxDialog::ShowModal or modelessly. Both ways go through CreateFromTemplate and then send
 * WM_INITDIALOG, which the message map routes to OnInitDialog and so to the first
 * UpdateData(FALSE). A modal run ends when EndDialog stores the result and stops the wx loop;
 * DoModal then destroys the window and returns the stored value. Key messages arrive through
 * PreTranslateMessage, and IsDialogMessage turns Enter and Escape into WM_COMMAND, which the map
 * can hand to OnOK or OnCancel.
 */
#include "mfc/dialogs/CDialog.h"

#include "mfc/app/CWinApp.h"
#include "mfc/controls/AfxControls.h"
#include "mfc/dialogs/AfxDialogAnswers.h"
#include "mfc/dialogs/AfxDialogTemplate.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/app.h>
#include <wx/dialog.h>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_INITDIALOG, OnInitDialogMessage)
END_MESSAGE_MAP()

namespace
{
// One slot for one waiting action. The function-local static is constructed on first use, so
// setting it does not depend on the initialisation order of other source files.
std::function<void(CWnd*)>& PendingModalAction()
{
    static std::function<void(CWnd*)> action;
    return action;
}
} // namespace

// Setting a second action before a dialog has started replaces the first.
void AfxRunWhenModal(std::function<void(CWnd* dialog)> action)
{
    PendingModalAction() = std::move(action);
}

// Callers run this just before ShowModal, so the action cannot run here directly: CallAfter queues
// it until events are handled again, by then inside the modal loop.
void AfxModalStarted(CWnd* dialog)
{
    if (!PendingModalAction() || wxTheApp == nullptr)
        return;
    // The slot is emptied before the action is queued, so an action serves one dialog and a dialog
    // opened by the action does not start it again. A moved-from std::function has no specified
    // content, hence the explicit nullptr.
    auto action = std::move(PendingModalAction());
    PendingModalAction() = nullptr;
    // The handle is captured instead of the pointer because the dialog may be gone when the queued
    // call runs; the lookup then finds no object and the action is skipped.
    const HWND window = dialog->m_hWnd;
    wxTheApp->CallAfter([action, window] {
        if (CWnd* wnd = CWnd::FromHandlePermanent(window))
            action(wnd);
    });
}

CDialog::CDialog() = default;

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}

// Derived parts are already destroyed here, so virtual calls made while the window goes down
// cannot reach a derived class's overrides.
CDialog::~CDialog()
{
    if (m_hWnd != nullptr)
        DestroyWindow();
}

BOOL CDialog::CreateFromTemplate(UINT nIDTemplate, CWnd* pParentWnd, bool child)
{
    const AfxDialogResource* resource = AfxFindDialogResource(nIDTemplate);
    if (resource == nullptr)
        return FALSE;
    // Recorded here too, because a default-constructed dialog learns its template only from
    // Create.
    m_nIDHelp = nIDTemplate;
    m_pParentWnd = pParentWnd;
    const RECT area = AfxDialogPixels(*resource, resource->x, resource->y, resource->cx, resource->cy);
    // The window starts hidden even when the template says visible, so it is not seen before its
    // controls exist and are filled. Create looks at the template's own style again to decide
    // whether to show it.
    DWORD style = resource->style & ~WS_VISIBLE;
    if (child)
        style = (style | WS_CHILD) & ~(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU);
    else
        style &= ~WS_CHILD;
    HWND parent = pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr;
    // A window without a parent is owned by the main window: it stays above it and goes with it.
    if (!child && parent == nullptr && AfxGetMainWnd() != nullptr && AfxGetMainWnd() != this)
        parent = AfxGetMainWnd()->m_hWnd;
    const int x = child ? area.left : CW_USEDEFAULT;
    // For a child window the menu argument carries the control id, here the template id.
    if (!CWnd::CreateEx(resource->exStyle, AFX_DIALOG_CLASS, resource->caption, style, x, area.top,
                        area.right - area.left, area.bottom - area.top, parent,
                        child ? reinterpret_cast<HMENU>(static_cast<uintptr_t>(nIDTemplate)) : nullptr))
        return FALSE;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(AfxDialogFont(*resource)), FALSE);
    // A dialog with only part of its controls is torn down, so the caller gets either a complete
    // window or FALSE.
    if (!AfxCreateDialogItems(m_hWnd, *resource))
    {
        DestroyWindow();
        return FALSE;
    }
    if (!child && (resource->style & DS_CENTER) != 0)
        CenterWindow();
    return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd)
{
    const AfxDialogResource* resource = AfxFindDialogResource(nIDTemplate);
    if (resource == nullptr || !CreateFromTemplate(nIDTemplate, pParentWnd, (resource->style & WS_CHILD) != 0))
        return FALSE;
    // TRUE from the init handler asks for the focus to go to the first tab stop; FALSE means the
    // handler has placed it itself. The handler may also have destroyed the window, hence the
    // check that follows.
    const BOOL focusDefault = static_cast<BOOL>(SendMessage(WM_INITDIALOG, 0, 0));
    if (!::IsWindow(m_hWnd))
        return FALSE;
    if ((resource->style & WS_VISIBLE) != 0)
        ShowWindow(SW_SHOW);
    if (focusDefault)
        if (CWnd* first = GetNextDlgTabItem(nullptr))
            first->SetFocus();
    return TRUE;
}

// Answers -1 when the window cannot be made, otherwise the value given to EndDialog.
INT_PTR CDialog::DoModal()
{
    CWnd* parent = m_pParentWnd != nullptr ? m_pParentWnd : AfxGetMainWnd();
    if (!CreateFromTemplate(m_nIDHelp, parent, false))
        return -1;
    // -1 also means "not ended yet". Both members are set before WM_INITDIALOG so that an
    // EndDialog call in OnInitDialog takes the modal branch: the wx dialog is not modal yet, so
    // only the result is stored, and the test below skips the loop.
    m_nModalResult = -1;
    m_bModal = true;
    const BOOL focusDefault = static_cast<BOOL>(SendMessage(WM_INITDIALOG, 0, 0));
    // The dialog may have ended itself in OnInitDialog.
    if (m_nModalResult == -1 && ::IsWindow(m_hWnd))
    {
        auto* dialog = dynamic_cast<wxDialog*>(AfxNativeOf(m_hWnd));
        if (dialog != nullptr)
        {
            if (focusDefault)
                if (CWnd* first = GetNextDlgTabItem(nullptr))
                    first->SetFocus();
            AfxModalStarted(this);
            dialog->ShowModal();
        }
    }
    m_bModal = false;
    // Copied before DestroyWindow, so nothing that runs during the teardown can change the answer.
    const int result = m_nModalResult;
    if (::IsWindow(m_hWnd))
        DestroyWindow();
    return result;
}

// A modeless dialog is only hidden; its window stays until DestroyWindow or the destructor.
void CDialog::EndDialog(int nResult)
{
    m_nModalResult = nResult;
    if (m_bModal)
    {
        if (auto* dialog = dynamic_cast<wxDialog*>(AfxNativeOf(m_hWnd)); dialog != nullptr && dialog->IsModal())
            dialog->EndModal(nResult);
    }
    else
    {
        ShowWindow(SW_HIDE);
    }
}

LRESULT CDialog::OnInitDialogMessage(WPARAM, LPARAM)
{
    return OnInitDialog();
}

// An override that does not call this one has to fill the controls itself.
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

// An id set with SetDefID wins, then the first direct child that is a default push button, then
// IDOK. The button type is a number in the low style bits and not a flag, so it is masked and
// compared: BS_AUTOCHECKBOX is 3 and would pass a plain bit test for BS_DEFPUSHBUTTON, which is 1.
DWORD CDialog::GetDefID() const
{
    if (m_nDefID != 0)
        return m_nDefID;
    if (AfxWindowRecord* record = AfxFindRecord(m_hWnd))
        for (HWND child : record->children)
            if (AfxWindowRecord* c = AfxFindRecord(child);
                c != nullptr && AfxIsPushButton(child) && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
                return static_cast<DWORD>(c->id);
    return IDOK;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl)
{
    if (pWndCtrl != nullptr)
        pWndCtrl->SetFocus();
}

void CDialog::NextDlgCtrl() const
{
    if (CWnd* next = GetNextDlgTabItem(GetFocus()))
        next->SetFocus();
}

void CDialog::PrevDlgCtrl() const
{
    if (CWnd* previous = GetNextDlgTabItem(GetFocus(), TRUE))
        previous->SetFocus();
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message >= WM_KEYDOWN && pMsg->message <= WM_UNICHAR)
        return IsDialogMessage(pMsg);
    return FALSE;
}

// TRUE means the key is used up. A focused control that answers DLGC_WANTALLKEYS keeps Enter and
// Escape for itself.
BOOL CDialog::IsDialogMessage(MSG* pMsg)
{
    if (pMsg->message != WM_KEYDOWN)
        return FALSE;
    const HWND focus = pMsg->hwnd;
    const UINT code = focus != nullptr ? static_cast<UINT>(::SendMessage(focus, WM_GETDLGCODE, pMsg->wParam,
                                                                         reinterpret_cast<LPARAM>(pMsg)))
                                       : 0;
    if ((code & DLGC_WANTALLKEYS) != 0)
        return FALSE;
    if (pMsg->wParam == VK_ESCAPE)
    {
        // Sent even when the template has no Cancel button; the control handle is then null and
        // the command still goes out.
        SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, IDCANCEL)));
        return TRUE;
    }
    if (pMsg->wParam == VK_RETURN)
    {
        // A push button with the focus is the one Enter presses.
        UINT id = GetDefID();
        if (focus != nullptr && AfxIsPushButton(focus))
            id = static_cast<UINT>(::GetDlgCtrlID(focus));
        const HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(id));
        // A disabled button swallows Enter without a command. A missing one does not stop it, so
        // IDOK works in a dialog that has no OK button.
        if (button != nullptr && !::IsWindowEnabled(button))
            return TRUE;
        SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return TRUE;
    }
    return FALSE;
}
