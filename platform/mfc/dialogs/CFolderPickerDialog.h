#pragma once
// The folder prompt: the user picks an existing folder. The path comes back full and Windows-shaped, as the rest of
// the program uses paths.

#include "mfc/dialogs/CDialog.h"

#include <string>

class CFolderPickerDialog : public CDialog
{
    DECLARE_DYNAMIC(CFolderPickerDialog)
public:
    explicit CFolderPickerDialog(LPCTSTR lpszFolder = nullptr, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);

    INT_PTR DoModal() override;
    CString GetPathName() const { return m_strPath; }
    CString GetFolderPath() const { return m_strPath; }

    // The prompt's title; the framework's own when empty.
    CString m_strTitle;

private:
    std::u16string m_Folder;
    CString m_strPath;
};
