#include "editor/shell/EditorApp.h"

#include "editor/resources/EditorResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32Folders.h"
#include "win32/Win32Path.h"

#include <filesystem>

void CEditorCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL bLast)
{
    if (bFlag && pszParam != nullptr && std::u16string(pszParam) == u"data")
    {
        m_NextIsDataFolder = true;
        return;
    }
    if (m_NextIsDataFolder && !bFlag && pszParam != nullptr)
    {
        m_NextIsDataFolder = false;
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::absolute(Win32Utf16ToUtf8(pszParam), error);
        if (!error)
            m_DataFolder = Win32FromNativePath(folder.lexically_normal().string());
        return;
    }
    CCommandLineInfo::ParseParam(pszParam, bFlag, bLast);
}

BEGIN_MESSAGE_MAP(CEditorApp, CWinApp)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_FILE_NEW, OnFileNew)
ON_COMMAND(ID_FILE_OPEN, OnFileOpen)
END_MESSAGE_MAP()

CEditorApp::CEditorApp() : CWinApp(nullptr) {}

BOOL CEditorApp::InitInstance()
{
    InitCommonControls();
    CWinApp::InitInstance();

    RegisterEditorResources();
    SetRegistryKey(u"Vorne Entertainment\\Ashen Crown");
    LoadStdProfileSettings(8);

    CEditorCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    UseDataFolder(cmdInfo.m_DataFolder);

    AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CMedDoc), RUNTIME_CLASS(CMainFrame),
                                          RUNTIME_CLASS(CRasterView)));
    EnableShellOpen();
    RegisterShellFileTypes(TRUE);

    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    CMainFrame* frame = g_pMainFrame;
    auto* pDoc = frame != nullptr ? static_cast<CMedDoc*>(frame->GetActiveDocument()) : nullptr;
    if (frame == nullptr || pDoc == nullptr)
        return FALSE;
    // The 3D view hands the frame its document at its first update; until that view is built, start-up does.
    if (frame->m_pDoc == nullptr)
        frame->m_pDoc = pDoc;
    m_NewLevelSource.m_pDoc = pDoc;
    pDoc->SetNewLevelSource(&m_NewLevelSource);
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen)
    {
        // Opened once more now that the engine runs.
        if (!pDoc->OnOpenDocument(cmdInfo.m_strFileName))
            return FALSE;
    }

    if (!pDoc->m_ShowProperties)
    {
        frame->ShowControlBar(&frame->m_PropertiesBar, FALSE, FALSE);
        frame->RecalcLayout(FALSE);
    }
    if (!pDoc->m_ShowToolbar)
    {
        frame->ShowControlBar(&frame->m_ToolBar, FALSE, FALSE);
        frame->RecalcLayout(FALSE);
    }

    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->DragAcceptFiles();
    CMedDoc::ReportUnfinishedSaves();
    return TRUE;
}

void CEditorApp::UseDataFolder(const std::u16string& commandLineFolder)
{
    m_DataFolder = commandLineFolder;
    if (m_DataFolder.empty())
        m_DataFolder = GetProfileString(EDITORAPP_DATA_SECTION, EDITORAPP_DATA_ENTRY, u"").GetString();
    else
        WriteProfileString(EDITORAPP_DATA_SECTION, EDITORAPP_DATA_ENTRY, m_DataFolder.c_str());
    if (m_DataFolder.empty())
    {
        char16_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        m_DataFolder = program;
        const size_t separator = m_DataFolder.rfind(u'\\');
        if (separator != std::u16string::npos)
            m_DataFolder.resize(separator);
    }
    SetCurrentDirectoryW(m_DataFolder.c_str());
}

void CEditorApp::ForgetChangesOfReadOnlyLevel()
{
    if (g_pMainFrame != nullptr && g_pMainFrame->m_pDoc != nullptr && g_pMainFrame->m_pDoc->m_IsReadOnly)
        g_pMainFrame->m_pDoc->SetModifiedFlag(FALSE);
}

void CEditorApp::OnFileNew()
{
    ForgetChangesOfReadOnlyLevel();
    CWinApp::OnFileNew();
}

void CEditorApp::OnFileOpen()
{
    CString path;
    if (!DoPromptFileName(path, IDS_OPENFILE_TITLE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    ForgetChangesOfReadOnlyLevel();
    if (CDocTemplate* documents = GetDocTemplate(0))
        documents->OpenDocumentFile(path, TRUE);
}

void CEditorApp::OnAppAbout()
{
    CDialog about(IDD_ABOUTBOX);
    about.DoModal();
}
