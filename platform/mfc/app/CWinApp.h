#pragma once
// The application: start-up (InitInstance), the message loop, idle processing, the document templates, the
// command line, the recent-file list and the profile settings, which live in an INI file under the user's
// configuration folder once SetRegistryKey has named the key.

#include "mfc/app/CDocTemplate.h"
#include "mfc/window/CWnd.h"

#include "win32/Win32MessageBox.h"

#include <vector>

class CMenu;
class CRecentFileList;

class CCommandLineInfo
{
public:
    enum
    {
        FileNew,
        FileOpen,
        FilePrint,
        FilePrintTo,
        FileDDE,
        AppRegister,
        AppUnregister,
        FileNothing = -1
    } m_nShellCommand = FileNew;
    CString m_strFileName;
    BOOL m_bRunEmbedded = FALSE;
    BOOL m_bShowSplash = TRUE;

    virtual ~CCommandLineInfo() = default;
    // One command-line argument; flags start with '-' or '/'. The first plain argument is the file to open.
    virtual void ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast);
};

class CWinApp : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    // One per process; it owns its templates and recent files.
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    ~CWinApp() override;

    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszRegistryKey = nullptr;
    LPCTSTR m_pszProfileName = nullptr;
    LPCTSTR m_pszExeName = nullptr;
    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    HINSTANCE m_hInstance = nullptr;
    // The arguments after the program name, each its own string.
    std::vector<std::u16string> m_Arguments;
    CRecentFileList* m_pRecentFileList = nullptr;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    virtual void AddToRecentFileList(LPCTSTR lpszPathName);
    // Shows the recent-file list in the main window's menu bar now.
    void UpdateRecentFileMenu();
    virtual BOOL SaveAllModified();
    virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    CWnd* GetMainWnd() { return m_pMainWnd; }

    void SetRegistryKey(LPCTSTR lpszRegistryKey);
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    UINT GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue);
    CString GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault = nullptr);
    BOOL WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue);

    void AddDocTemplate(CDocTemplate* pTemplate);
    CDocTemplate* GetDocTemplate(size_t index) const;
    size_t GetDocTemplateCount() const { return m_Templates.size(); }
    void CloseAllDocuments(BOOL bEndSession);
    void EnableShellOpen() {}
    void RegisterShellFileTypes(BOOL = FALSE) {}
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
    // Shows the open prompt of the templates' filters; false when cancelled.
    BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                          CDocTemplate* pTemplate);

    void OnFileNew();
    void OnFileOpen();
    void OnAppExit();
    BOOL OnOpenRecentFile(UINT nID);
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    // The profile file's path (Windows-shaped), empty before SetRegistryKey.
    const std::u16string& ProfileFile() const { return m_ProfileFile; }

    DECLARE_MESSAGE_MAP()

private:
    // Owned, as are the recent files: plain pointers keep <memory> out of every file that includes the framework.
    std::vector<CDocTemplate*> m_Templates;
    std::u16string m_AppName;
    std::u16string m_RegistryKey;
    std::u16string m_ProfileFile;
    CRecentFileList* m_RecentFiles = nullptr;
    // The main window whose menu bar was last given the recent-file list.
    CWnd* m_pRecentMenuWindow = nullptr;
};

// The recent-file list: the most recent first, at most its size, kept in section "Recent File List".
class CRecentFileList
{
public:
    CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize);
    void Add(LPCTSTR lpszPathName);
    void Remove(int nIndex);
    int GetSize() const { return m_nSize; }
    int GetCount() const { return static_cast<int>(m_Files.size()); }
    CString operator[](int nIndex) const { return m_Files[static_cast<size_t>(nIndex)]; }
    void ReadList();
    void WriteList();
    void UpdateMenu(CCmdUI* pCmdUI);
    // The same for the popup of a menu bar that holds the list's item.
    void UpdateMenuBar(CMenu* pMenuBar);
    // "&1 name   (folder)": what the menu shows for an entry.
    std::u16string GetMenuLabel(int nIndex) const;

private:
    UINT m_nStart;
    std::u16string m_Section;
    std::u16string m_EntryFormat;
    int m_nSize;
    std::vector<std::u16string> m_Files;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = UINT(-1));

// Starts the window system for the process (once); false without a display. Tests call it, AfxWinMain does too.
bool AfxInitialize(int argc, char** argv);
// Runs the application object: start-up, the message loop, the exit; the process's exit code.
int AfxWinMain(int argc, char** argv);
// Ends the program as the end of the desktop's session does, asking nothing: the main window hears WM_ENDSESSION,
// the documents close unsaved and the main window goes. AfxWinMain's termination signals (SIGTERM, SIGINT, SIGHUP)
// end the program so; it then exits with 128 plus the signal's number.
void AfxEndSession();
// Handles the events that are waiting, for a quarter of a second at most, and the idle processing after them
// (tests).
void AfxPumpMessages();
// Installs the desktop's message boxes as the handler of MessageBoxW (the program's start-up calls it).
void AfxInstallMessageBoxes();
// Shuts the window system down (end of a test run).
void AfxTerminate();
