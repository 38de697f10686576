#pragma once
// The file open and save prompts. Filters are the framework's "Text|*.ext|...||" lists; the default extension
// is added to a name typed without one; with OFN_OVERWRITEPROMPT an existing file is only chosen after a Yes.
// Paths come back full and Windows-shaped, as the rest of the program uses them.

#include "mfc/dialogs/CDialog.h"

#include <string>

struct OPENFILENAME
{
    DWORD Flags;
    LPCTSTR lpstrTitle;
    LPCTSTR lpstrInitialDir;
    DWORD nFilterIndex;
};

class CFileDialog : public CDialog
{
    DECLARE_DYNAMIC(CFileDialog)
public:
    CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);

    INT_PTR DoModal() override;
    CString GetPathName() const { return m_strPath; }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;

    OPENFILENAME m_ofn = {};
    BOOL m_bOpenFileDialog;

private:
    std::u16string m_DefExt;
    std::u16string m_FileName;
    std::u16string m_Filter;
    CString m_strPath;
};
