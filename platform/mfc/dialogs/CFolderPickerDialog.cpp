/*
 * Asks for an existing folder, through wxDirDialog or through an answer function installed in its
 * place. DoModal converts the native answer to a Windows-shaped path and keeps it in m_strPath for
 * the getters. As with the file prompt, the base class gets template id 0 and its DoModal is
 * replaced.
 */
#include "mfc/dialogs/CFolderPickerDialog.h"

#include "mfc/app/CWinApp.h"
#include "mfc/dialogs/AfxDialogAnswers.h"
#include "mfc/window/AfxWindowRecord.h"

#include "win32/Win32Path.h"

#include <wx/app.h>
#include <wx/dirdlg.h>

IMPLEMENT_DYNAMIC(CFolderPickerDialog, CDialog)

namespace
{
using FolderAnswer = std::function<bool(const std::u16string&, const std::u16string&, std::string&)>;

// While this is empty, the wx dialog is used.
FolderAnswer& FolderDialogAnswer()
{
    static FolderAnswer answer;
    return answer;
}
} // namespace

void AfxSetFolderDialogAnswer(std::function<bool(const std::u16string& title, const std::u16string& folder,
                                                 std::string& nativePath)> answer)
{
    FolderDialogAnswer() = std::move(answer);
}

// The flags argument is accepted and ignored.
CFolderPickerDialog::CFolderPickerDialog(LPCTSTR lpszFolder, DWORD, CWnd* pParentWnd) : CDialog(0, pParentWnd)
{
    if (lpszFolder != nullptr)
        m_Folder = lpszFolder;
}

INT_PTR CFolderPickerDialog::DoModal()
{
    std::string native;
    const std::u16string title = m_strTitle.IsEmpty() ? std::u16string(u"Select Folder") : m_strTitle.Str();
    if (FolderDialogAnswer())
    {
        // False counts as a cancel and leaves m_strPath as it was.
        if (!FolderDialogAnswer()(title, m_Folder, native))
            return IDCANCEL;
    }
    else
    {
        // Without a running wx application no prompt can be shown, which is answered like a
        // cancel.
        if (wxTheApp == nullptr)
            return IDCANCEL;
        wxWindow* parent = m_pParentWnd != nullptr ? AfxNativeOf(m_pParentWnd->m_hWnd) : nullptr;
        if (parent == nullptr && AfxGetMainWnd() != nullptr)
            parent = AfxNativeOf(AfxGetMainWnd()->m_hWnd);
        wxDirDialog dialog(parent, AfxToWx(title),
                           m_Folder.empty() ? wxString() : wxString::FromUTF8(Win32ToNativePath(m_Folder)),
                           wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK)
            return IDCANCEL;
        native = dialog.GetPath().utf8_string();
    }
    m_strPath = Win32FromNativePath(native);
    return IDOK;
}
