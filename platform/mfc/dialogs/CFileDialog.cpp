/*
 * Asks for a file to open or save, through wxFileDialog or through an answer function installed in
 * its place. DoModal takes the native path, turns it into a Windows-shaped one, adds the default
 * extension and makes the overwrite and existence checks, asking again when one of them refuses.
 * The accepted path is stored in m_strPath, from which the getters cut name, extension, title and
 * folder. No template is involved: the base class gets template id 0 and its DoModal is replaced
 * entirely.
 */
#include "mfc/dialogs/CFileDialog.h"

#include "mfc/app/CWinApp.h"
#include "mfc/dialogs/AfxDialogAnswers.h"
#include "mfc/window/AfxWindowRecord.h"

#include "win32/Win32File.h"
#include "win32/Win32FileSystem.h"
#include "win32/Win32Path.h"

#include <wx/app.h>
#include <wx/filedlg.h>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

namespace
{
// While this is empty, the wx dialog is used.
std::function<bool(const AfxFileDialogRequest&, std::string&)>& FileAnswer()
{
    static std::function<bool(const AfxFileDialogRequest&, std::string&)> answer;
    return answer;
}

// "Text|*.a;*.b|Other|*.c||" keeps its pairs; wx wants them without the closing bars.
wxString Wildcard(const std::u16string& filter)
{
    std::u16string wildcard = filter;
    while (!wildcard.empty() && wildcard.back() == u'|')
        wildcard.pop_back();
    return AfxToWx(wildcard);
}

// Accepts both separators: "C:\a\b.txt" gives "b.txt", and a path that ends in a separator gives
// an empty name.
std::u16string LastPart(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}
} // namespace

void AfxSetFileDialogAnswer(std::function<bool(const AfxFileDialogRequest&, std::string& nativePath)> answer)
{
    FileAnswer() = std::move(answer);
}

// Null strings leave their members empty, and DoModal reads empty as "not given": no extension is
// added, and wx's default wildcard stands in for the filter.
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CDialog(0, pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
    m_ofn.Flags = dwFlags;
    m_ofn.nFilterIndex = 1;
    if (lpszDefExt != nullptr)
        m_DefExt = lpszDefExt;
    if (lpszFileName != nullptr)
        m_FileName = lpszFileName;
    if (lpszFilter != nullptr)
        m_Filter = lpszFilter;
}

// On cancel m_strPath keeps its former value, so the getters are meaningful only after IDOK.
INT_PTR CFileDialog::DoModal()
{
    AfxFileDialogRequest request = {m_bOpenFileDialog != FALSE,
                                    m_ofn.lpstrTitle != nullptr ? m_ofn.lpstrTitle : u"",
                                    m_Filter,
                                    m_DefExt,
                                    m_FileName,
                                    m_ofn.Flags};
    // Each pass asks once. The loop ends only by a cancel or by a path that passes both checks.
    for (;;)
    {
        std::string native;
        if (FileAnswer())
        {
            // False counts as a cancel. After a refused path the function is called again with
            // that path in request.fileName, so it must sooner or later give another answer or
            // return false.
            if (!FileAnswer()(request, native))
                return IDCANCEL;
        }
        else
        {
            if (wxTheApp == nullptr)
                return IDCANCEL;
            long style = m_bOpenFileDialog ? wxFD_OPEN : wxFD_SAVE;
            if ((m_ofn.Flags & OFN_FILEMUSTEXIST) != 0)
                style |= wxFD_FILE_MUST_EXIST;
            wxWindow* parent = m_pParentWnd != nullptr ? AfxNativeOf(m_pParentWnd->m_hWnd) : nullptr;
            if (parent == nullptr && AfxGetMainWnd() != nullptr)
                parent = AfxNativeOf(AfxGetMainWnd()->m_hWnd);
            // Converted to native form first, so the split needs to look for '/' only:
            // "/home/docs/a.txt" starts in "/home/docs" with the name "a.txt". A bare name leaves
            // the folder empty.
            const std::string initial = m_FileName.empty() ? std::string() : Win32ToNativePath(m_FileName);
            const size_t slash = initial.find_last_of('/');
            wxFileDialog dialog(parent, AfxToWx(request.title.empty() ? (m_bOpenFileDialog ? u"Open" : u"Save As")
                                                                      : request.title),
                                slash == std::string::npos ? wxString() : wxString::FromUTF8(initial.substr(0, slash)),
                                wxString::FromUTF8(slash == std::string::npos ? initial : initial.substr(slash + 1)),
                                m_Filter.empty() ? wxString(wxFileSelectorDefaultWildcardStr) : Wildcard(m_Filter),
                                style);
            if (dialog.ShowModal() != wxID_OK)
                return IDCANCEL;
            native = dialog.GetPath().utf8_string();
        }
        std::u16string path = Win32FromNativePath(native);
        // A name typed without an extension takes the default one.
        const std::u16string name = LastPart(path);
        if (!m_DefExt.empty() && name.find(u'.') == std::u16string::npos)
            path += u"." + m_DefExt;
        // Tested after the extension is added, so the question is about the name that will be
        // returned and not the one typed.
        if (!m_bOpenFileDialog && (m_ofn.Flags & OFN_OVERWRITEPROMPT) != 0 &&
            GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
        {
            const std::u16string question = path + u" already exists.\nDo you want to replace it?";
            if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            {
                request.fileName = path;
                continue;
            }
        }
        // The wx style flag covers only what is picked inside the wx prompt. A path from the
        // answer function, or one that has just gained an extension, is checked here.
        if (m_bOpenFileDialog && (m_ofn.Flags & OFN_FILEMUSTEXIST) != 0 &&
            GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        {
            const std::u16string warning = path + u"\nFile not found.\nCheck the file name and try again.";
            AfxMessageBox(warning.c_str(), MB_OK | MB_ICONEXCLAMATION);
            request.fileName = path;
            continue;
        }
        m_strPath = path;
        return IDOK;
    }
}

CString CFileDialog::GetFileName() const
{
    return LastPart(m_strPath.Str());
}

// The part after the last dot, without the dot: "a.tar.gz" gives "gz".
CString CFileDialog::GetFileExt() const
{
    const std::u16string name = LastPart(m_strPath.Str());
    const size_t dot = name.find_last_of(u'.');
    return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

// "a.tar.gz" gives "a.tar". Without a dot the search returns npos, and substr then keeps the whole
// name.
CString CFileDialog::GetFileTitle() const
{
    const std::u16string name = LastPart(m_strPath.Str());
    return name.substr(0, name.find_last_of(u'.'));
}

// The folder comes without its closing separator: "C:\a\b.txt" gives "C:\a". A path with no
// separator gives an empty string.
CString CFileDialog::GetFolderPath() const
{
    const std::u16string& path = m_strPath.Str();
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}
