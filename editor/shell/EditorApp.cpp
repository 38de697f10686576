#include "editor/shell/EditorApp.h"

#include "editor/database/MedDatabase.h"
#include "editor/resources/EditorResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32Folders.h"
#include "win32/Win32Path.h"

#include <filesystem>

namespace
{
// A path of the command line (native, perhaps relative) as the program keeps paths: absolute and Windows-shaped;
// empty when it cannot be made absolute.
std::u16string EditorCommandLinePath(LPCTSTR pszParam)
{
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(Win32Utf16ToUtf8(pszParam), error);
    return error ? std::u16string() : Win32FromNativePath(path.lexically_normal().string());
}
} // namespace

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
        m_DataFolder = EditorCommandLinePath(pszParam);
        return;
    }
    // The level to open is named as the rest of the program names files (the recent-file list keeps it so).
    if (!bFlag && pszParam != nullptr && *pszParam != 0)
    {
        const std::u16string level = EditorCommandLinePath(pszParam);
        if (!level.empty())
        {
            CCommandLineInfo::ParseParam(level.c_str(), bFlag, bLast);
            return;
        }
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
    CMedDoc::ReportRefusedSettingsFile();
    LoadStdProfileSettings(8);

    CEditorCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    if (!ChooseDataFolder(cmdInfo.m_DataFolder))
        return FALSE;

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
    // The document opened the game data of the folder: the next run starts from it.
    WriteProfileString(EDITORAPP_DATA_SECTION, EDITORAPP_DATA_ENTRY, Win32ToDisplayPath(m_DataFolder).c_str());
    // The 3D view hands the frame its document at its first update; until that view is built, start-up does.
    if (frame->m_pDoc == nullptr)
        frame->m_pDoc = pDoc;
    m_NewLevelSource.m_pDoc = pDoc;
    pDoc->SetNewLevelSource(&m_NewLevelSource);
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen && pDoc->m_HasNoDevice)
    {
        // Without the 3D view's device the level cannot be read: the editor runs without it, and unnamed.
        pDoc->m_strPathName.Empty();
        if (CDocTemplate* pTemplate = pDoc->GetDocTemplate())
            pTemplate->SetDefaultTitle(pDoc);
    }
    else if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen)
    {
        // Opened once more now that the engine runs, and shown from above its centre as the game shows it.
        if (!pDoc->OnOpenDocument(cmdInfo.m_strFileName))
            return FALSE;
        ShowOpenedLevel(pDoc);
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

    // The menus take their check boxes before they first open: the desktop sizes a menu before it shows it.
    if (CMenu* pMenu = frame->GetMenu())
        frame->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(pMenu->GetSafeHmenu()), 0);
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->DragAcceptFiles();
    CMedDoc::ReportUnfinishedSaves();
    return TRUE;
}

bool CEditorApp::ChooseDataFolder(const std::u16string& commandLineFolder)
{
    std::u16string folder = commandLineFolder;
    if (folder.empty())
        folder = Win32FromDisplayPath(GetProfileString(EDITORAPP_DATA_SECTION, EDITORAPP_DATA_ENTRY, u"").GetString());
    if (folder.empty())
    {
        char16_t program[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, program, MAX_PATH);
        folder = program;
        const size_t separator = folder.rfind(u'\\');
        if (separator != std::u16string::npos)
            folder.resize(separator);
    }
    // The document cannot be built without the game data: a folder without it is named, and the user picks the one
    // that holds it, or ends the start-up.
    for (std::u16string missing = MedDatabase::FindMissingDataFile(folder); !missing.empty();
         missing = MedDatabase::FindMissingDataFile(folder))
    {
        const std::u16string text = u"ZYNEditor needs the game data folder: the folder that holds " +
                                    Win32ToDisplayPath(MEDDATABASE_PACK_FILE) + u" and the Archives folder.\n\n" +
                                    Win32ToDisplayPath(folder) + u" has no " + Win32ToDisplayPath(missing) +
                                    u".\n\nChoose the game data folder?";
        if (AfxMessageBox(text.c_str(), MB_OKCANCEL | MB_ICONEXCLAMATION) != IDOK)
            return false;
        CFolderPickerDialog picker(folder.c_str());
        picker.m_strTitle = u"Choose the game data folder";
        if (picker.DoModal() != IDOK)
            return false;
        folder = picker.GetPathName().GetString();
    }
    m_DataFolder = folder;
    SetCurrentDirectoryW(m_DataFolder.c_str());
    return true;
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
        ShowOpenedLevel(documents->OpenDocumentFile(path, TRUE));
}

CDocument* CEditorApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    CDocument* pDocument = CWinApp::OpenDocumentFile(lpszFileName);
    ShowOpenedLevel(pDocument);
    return pDocument;
}

void CEditorApp::ShowOpenedLevel(CDocument* pDocument)
{
    // A level opened while the engine runs is shown at once, as the game shows it, wherever the camera stood over
    // the level before; the open the framework makes before the engine runs reads nothing and moves nothing.
    auto* pDoc = dynamic_cast<CMedDoc*>(pDocument);
    if (g_pMainFrame == nullptr || pDoc == nullptr || !pDoc->m_IsLevelLoaded || pDoc->m_pRasterView == nullptr ||
        !pDoc->m_pRasterView->IsEngineStarted())
        return;
    g_pMainFrame->OnGotoMapCenter();
    pDoc->m_pRasterView->ResetToGameCamera();
}

void CEditorApp::OnAppAbout()
{
    CDialog about(IDD_ABOUTBOX);
    about.DoModal();
}
