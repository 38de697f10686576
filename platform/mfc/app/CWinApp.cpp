/*
 * Runs the program around one application object: AfxWinMain starts the toolkit, lets InitInstance
 * build the main window, runs the event loop and then shuts down. Toolkit events keep the key
 * states up to date, idle events drive command updates, and a termination signal ends the session
 * through AfxEndSession. The application object owns the document templates and the recent-file
 * list, reads and writes its settings through a profile file, and turns command-line arguments
 * into a file to open. The recent files go from the profile into the menu bar and back to the
 * profile at exit.
 */
#include "mfc/app/CWinApp.h"

#include "mfc/app/CDocument.h"
#include "mfc/app/CFrameWnd.h"
#include "mfc/controls/AfxControls.h"
#include "mfc/dialogs/AfxModalDialogs.h"
#include "mfc/dialogs/CFileDialog.h"
#include "mfc/window/AfxKeys.h"
#include "mfc/window/AfxResources.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"
#include "mfc/window/CMenu.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32Keyboard.h"
#include "win32/Win32MessageBoxHandler.h"
#include "win32/Win32Path.h"
#include "win32/Win32Profile.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/thread.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>

namespace
{
// The application object the global Afx functions work through: the last one constructed, and null
// again once that one is destroyed.
CWinApp* s_App = nullptr;
bool s_WxStarted = false;

void FeedKeyboard(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP)
    {
        auto& key = static_cast<wxKeyEvent&>(event);
        if (const int vk = AfxVirtualKeyFromWx(key.GetKeyCode()))
            Win32SetKeyState(vk, type == wxEVT_KEY_DOWN);
        // The event's own flags come after the key itself and settle the modifiers, which puts
        // right a Shift whose press or release went to another program.
        Win32SetKeyState(VK_SHIFT, key.ShiftDown());
        Win32SetKeyState(VK_CONTROL, key.ControlDown());
        Win32SetKeyState(VK_MENU, key.AltDown());
    }
    else if (type == wxEVT_CHAR_HOOK)
    {
        auto& key = static_cast<wxKeyEvent&>(event);
        Win32SetKeyState(VK_SHIFT, key.ShiftDown());
        Win32SetKeyState(VK_CONTROL, key.ControlDown());
        Win32SetKeyState(VK_MENU, key.AltDown());
    }
    else if (type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK)
        Win32SetKeyState(VK_LBUTTON, true);
    else if (type == wxEVT_LEFT_UP)
        Win32SetKeyState(VK_LBUTTON, false);
    else if (type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_DCLICK)
        Win32SetKeyState(VK_RBUTTON, true);
    else if (type == wxEVT_RIGHT_UP)
        Win32SetKeyState(VK_RBUTTON, false);
    else if (type == wxEVT_MIDDLE_DOWN || type == wxEVT_MIDDLE_DCLICK)
        Win32SetKeyState(VK_MBUTTON, true);
    else if (type == wxEVT_MIDDLE_UP)
        Win32SetKeyState(VK_MBUTTON, false);
}

// Ties the toolkit's application to s_App: idle events become OnIdle calls and activation becomes
// WM_ACTIVATEAPP.
class AfxWxApp : public wxApp
{
public:
    bool OnInit() override
    {
        // Without this the toolkit would end the main loop by itself when the last top-level
        // window goes; here the loop ends when ExitMainLoop is called.
        SetExitOnFrameDelete(false);
        Bind(wxEVT_IDLE, &AfxWxApp::OnIdleEvent, this);
        Bind(wxEVT_ACTIVATE_APP, &AfxWxApp::OnActivateApp, this);
        AfxInstallWindowSurfaceMaker();
        AfxWatchModalDialogs(true);
        return true;
    }

    // Every key and button event feeds the state GetAsyncKeyState reports, whichever window gets it.
    int FilterEvent(wxEvent& event) override
    {
        FeedKeyboard(event);
        return Event_Skip;
    }

private:
    void OnIdleEvent(wxIdleEvent& event)
    {
        event.Skip();
        if (s_App == nullptr)
            return;
        // The count rises for as long as OnIdle asks for more and starts again at 0 after it
        // returns FALSE, so each burst of idle work begins with 0.
        if (s_App->OnIdle(m_IdleCount++))
            event.RequestMore();
        else
            m_IdleCount = 0;
    }

    void OnActivateApp(wxActivateEvent& event)
    {
        event.Skip();
        // A key let go while another program is active sends no release here and would go on
        // counting as held.
        if (!event.GetActive())
            Win32ResetKeyStates();
        for (wxWindow* top : wxTopLevelWindows)
            if (HWND window = AfxHandleOf(top))
                ::SendMessage(window, WM_ACTIVATEAPP, event.GetActive() ? TRUE : FALSE, 0);
    }

    LONG m_IdleCount = 0;
};

std::u16string Widen(const char* text)
{
    return Win32Utf8ToUtf16(text);
}

// The modal dialogs and message boxes that are up: a loop of their own runs for each.
class ModalCounter : public wxModalDialogHook
{
public:
    // wxID_NONE lets the dialog open as usual; any other value would be taken as its answer.
    int Enter(wxDialog*) override
    {
        ++m_Open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override { --m_Open; }
    bool AnyOpen() const { return m_Open > 0; }

private:
    int m_Open = 0;
};

ModalCounter& Modals()
{
    static ModalCounter counter;
    return counter;
}

// The termination signal that ends the session; 0 while none came.
volatile int s_EndingSignal = 0;

// The desktop asks the program to end (the session closes, kill, Ctrl+C in its terminal): it ends as Windows ends a
// session, without asking anything. The main window hears WM_ENDSESSION and keeps what it keeps at a close; the
// documents close unsaved. Inside a modal loop nothing can be unwound: the process ends there, as the system ends
// it once WM_ENDSESSION returned. The handler runs in the event loop, not in the signal's context.
void OnTerminationSignal(int signal)
{
    // A second signal does not wait for the first to finish: the process ends at once with the
    // first one's status, 143 for SIGTERM (128 + 15).
    if (s_EndingSignal != 0)
        std::_Exit(128 + s_EndingSignal);
    s_EndingSignal = signal;
    // Before the loop runs the start-up is still building the frame: the session ends once it is built.
    if (Modals().AnyOpen() || (wxTheApp != nullptr && wxTheApp->IsMainLoopRunning()))
        AfxEndSession();
}
} // namespace

// Ends the session without questions, in an order that matters: the main window hears of it while
// its documents are still open, then the documents close, then the window goes and the loop is
// left. With a modal loop running, the process ends after the first step.
void AfxEndSession()
{
    CWinApp* app = AfxGetApp();
    CWnd* main = app != nullptr ? app->m_pMainWnd : nullptr;
    if (main != nullptr && main->m_hWnd != nullptr)
        main->SendMessage(WM_ENDSESSION, TRUE, ENDSESSION_CLOSEAPP);
    // A running loop that is not the main loop counts as modal too, even if no dialog was
    // announced to the hook.
    const bool modal =
        Modals().AnyOpen() || (wxTheApp != nullptr && wxEventLoopBase::GetActive() != wxTheApp->GetMainLoop());
    if (modal)
        std::_Exit(128 + (s_EndingSignal != 0 ? s_EndingSignal : SIGTERM));
    if (app != nullptr)
    {
        app->CloseAllDocuments(TRUE);
        // Looked up again rather than taken from main, because closing the documents may already
        // have destroyed the window.
        if (app->m_pMainWnd != nullptr)
            app->m_pMainWnd->DestroyWindow();
    }
    // When Run calls this after a signal during the start-up, there is no loop to leave.
    if (wxTheApp != nullptr && wxTheApp->IsMainLoopRunning())
        wxTheApp->ExitMainLoop();
}

bool AfxInitialize(int argc, char** argv)
{
    if (s_WxStarted)
        return true;
    wxApp::SetInstance(new AfxWxApp());
    // wxEntryStart takes the count by reference and may change it.
    int count = argc;
    if (!wxEntryStart(count, argv))
    {
        delete wxApp::GetInstance();
        wxApp::SetInstance(nullptr);
        return false;
    }
    if (!wxTheApp->CallOnInit())
    {
        // Once wxEntryStart has succeeded, wxEntryCleanup destroys the application object, so it
        // is not deleted here as above.
        wxEntryCleanup();
        return false;
    }
    wxInitAllImageHandlers();
    s_WxStarted = true;
    return true;
}

void AfxTerminate()
{
    if (!s_WxStarted)
        return;
    for (wxWindow* top : wxTopLevelWindows)
        if (HWND window = AfxHandleOf(top))
            AfxDestroyWindow(window);
    // What the destroyed windows left in the queue runs while the application object still exists;
    // wxEntryCleanup takes that object away.
    wxTheApp->ProcessPendingEvents();
    AfxWatchModalDialogs(false);
    wxTheApp->OnExit();
    wxEntryCleanup();
    s_WxStarted = false;
}

void AfxPumpMessages()
{
    if (wxTheApp == nullptr)
        return;
    // A window that draws on a timer, slower than the timer's period, always has an event waiting: one call lets
    // events through for a bounded time, not until none is left. Outside a running loop (a pump before the program
    // runs its own) a loop of our own is made active for the call: the toolkit's yield would wait for an empty
    // queue, which a busy machine may not give it for minutes.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // Kept for the process's life: the toolkit is gone before statics are destroyed.
    static wxEventLoopBase* s_pPumpLoop = nullptr;
    // Declared outside the if, so that the borrowed loop stays active until the function returns
    // and the previous state is then restored.
    std::optional<wxEventLoopActivator> activator;
    if (loop == nullptr)
    {
        if (s_pPumpLoop == nullptr)
            s_pPumpLoop = new wxGUIEventLoop;
        loop = s_pPumpLoop;
        activator.emplace(loop);
    }
    // The limit of 250 ms is checked between events: one slow handler can exceed it.
    const auto start = std::chrono::steady_clock::now();
    while (loop->Pending() && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(250))
        loop->Dispatch();
    // Queued calls and a round of idle work run even when the time ran out on events.
    wxTheApp->ProcessPendingEvents();
    loop->ProcessIdle();
}

void AfxInstallMessageBoxes()
{
    SetMessageBoxHandler([](HWND owner, const std::u16string& text, const std::u16string& caption, UINT flags) {
        if (wxTheApp == nullptr || !wxThread::IsMain())
        {
            // Windows can only be shown on the main thread. Another thread, or a program without
            // the toolkit, gets the default answer at once and the text goes to stderr; the box
            // shown later is for reading, and its button has no effect on the answer.
            const int answer = GetDefaultMessageBoxAnswer(flags);
            std::fprintf(stderr, "[%s] %s\n(answered %d)\n", Win32Utf16ToUtf8(caption).c_str(),
                         Win32Utf16ToUtf8(text).c_str(), answer);
            if (wxTheApp != nullptr)
            {
                // Shown later, on the user-interface thread, for the user to read.
                wxTheApp->CallAfter([text, caption] {
                    wxMessageBox(AfxToWx(text), AfxToWx(caption), wxOK | wxICON_INFORMATION);
                });
            }
            return answer;
        }
        long style = 0;
        // The low four bits choose the buttons. Abort, Retry and Ignore borrow Yes, No and Cancel,
        // and the Retry of Retry/Cancel borrows OK; the labels are changed below and the result is
        // translated back at the end.
        switch (flags & 0xF)
        {
        case MB_OKCANCEL:
        case MB_RETRYCANCEL:
            style = wxOK | wxCANCEL;
            break;
        case MB_YESNO:
            style = wxYES_NO;
            break;
        case MB_YESNOCANCEL:
        case MB_ABORTRETRYIGNORE:
            style = wxYES_NO | wxCANCEL;
            break;
        default:
            style = wxOK;
            break;
        }
        switch (flags & 0xF0)
        {
        case MB_ICONHAND:
            style |= wxICON_ERROR;
            break;
        case MB_ICONQUESTION:
            style |= wxICON_QUESTION;
            break;
        case MB_ICONEXCLAMATION:
            style |= wxICON_WARNING;
            break;
        case MB_ICONASTERISK:
            style |= wxICON_INFORMATION;
            break;
        default:
            break;
        }
        // The second button is No where there are yes and no buttons, otherwise Cancel.
        if ((flags & 0xF00) == MB_DEFBUTTON2)
            style |= (style & wxYES_NO) != 0 ? wxNO_DEFAULT : wxCANCEL_DEFAULT;
        // An owner with no native window falls back to the main window, so the box still has a
        // parent to stay above.
        wxWindow* parent = AfxNativeOf(owner);
        if (parent == nullptr && AfxGetMainWnd() != nullptr)
            parent = AfxNativeOf(AfxGetMainWnd()->m_hWnd);
        wxMessageDialog dialog(parent != nullptr ? wxGetTopLevelParent(parent) : nullptr, AfxToWx(text),
                               AfxToWx(caption), style);
        if ((flags & 0xF) == MB_ABORTRETRYIGNORE)
            dialog.SetYesNoCancelLabels("&Abort", "&Retry", "&Ignore");
        else if ((flags & 0xF) == MB_RETRYCANCEL)
            dialog.SetOKCancelLabels("&Retry", "Cancel");
        AfxNoteBoxOpened(caption);
        const int result = dialog.ShowModal();
        AfxNoteBoxClosed(caption);
        const UINT buttons = flags & 0xF;
        // A click on Ignore arrives as wxID_CANCEL and is returned as IDIGNORE; the caller sees
        // the Windows codes for the buttons it asked for.
        switch (result)
        {
        case wxID_OK:
            return buttons == MB_RETRYCANCEL ? IDRETRY : IDOK;
        case wxID_YES:
            return buttons == MB_ABORTRETRYIGNORE ? IDABORT : IDYES;
        case wxID_NO:
            return buttons == MB_ABORTRETRYIGNORE ? IDRETRY : IDNO;
        case wxID_CANCEL:
            return buttons == MB_ABORTRETRYIGNORE ? IDIGNORE : IDCANCEL;
        default:
            return GetDefaultMessageBoxAnswer(flags);
        }
    });
}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    // Copied before the toolkit gets argv, and without argv[0], the program's name.
    for (int i = 1; i < argc; ++i)
        app->m_Arguments.push_back(Widen(argv[i]));
    if (!AfxInitialize(argc, argv))
    {
        std::fprintf(stderr, "The window system could not be started (no display).\n");
        return 1;
    }
    AfxInstallMessageBoxes();
    // Must come before the first dialog: the hook counts openings and closings, and AfxEndSession
    // relies on the count.
    Modals().Register();
    // Installed before any library (the sound's, say) can take these signals for itself.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        wxTheApp->SetSignalHandler(signal, OnTerminationSignal);
    int result = 0;
    if (!app->InitInstance())
    {
        if (app->m_pMainWnd != nullptr)
            app->m_pMainWnd->DestroyWindow();
        // A start-up that did not finish is a failure to whoever started the program (a script, the desktop).
        result = app->ExitInstance();
        if (result == 0)
            result = 1;
    }
    else
    {
        result = app->Run();
    }
    // The windows and the toolkit go last, after ExitInstance has run on either path.
    Modals().Unregister();
    AfxTerminate();
    // The status a shell gives a program a signal ended.
    return s_EndingSignal != 0 ? 128 + s_EndingSignal : result;
}

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
    ON_COMMAND(ID_APP_EXIT, OnAppExit)
    ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
    ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCTSTR lpszAppName)
{
    if (lpszAppName != nullptr)
        m_AppName = lpszAppName;
    // m_pszAppName points into m_AppName, so it must be set again whenever that string changes. It
    // stays null without a name, which tells SetRegistryKey to load the title from the resources.
    m_pszAppName = lpszAppName != nullptr ? m_AppName.c_str() : nullptr;
    s_App = this;
}

CWinApp::~CWinApp()
{
    // An older object must not clear the pointer of a newer one.
    if (s_App == this)
        s_App = nullptr;
    delete m_RecentFiles;
    for (CDocTemplate* pTemplate : m_Templates)
        delete pTemplate;
}

CWinApp* AfxGetApp()
{
    return s_App;
}

CWnd* AfxGetMainWnd()
{
    return s_App == nullptr ? nullptr : s_App->m_pMainWnd;
}

HINSTANCE AfxGetInstanceHandle()
{
    return s_App == nullptr ? nullptr : s_App->m_hInstance;
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    if (m_RecentFiles != nullptr)
        m_RecentFiles->WriteList();
    return 0;
}

// Without a main window the loop is skipped and the program goes straight to ExitInstance, whose
// value becomes the result.
int CWinApp::Run()
{
    // A termination signal during the start-up ends the session as soon as there is one to end.
    if (s_EndingSignal != 0)
        AfxEndSession();
    else if (m_pMainWnd != nullptr && wxTheApp != nullptr)
        wxTheApp->OnRun();
    return ExitInstance();
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0)
    {
        if (auto* frame = dynamic_cast<CFrameWnd*>(m_pMainWnd); frame != nullptr && frame->m_hWnd != nullptr)
        {
            frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE);
        }
        // A frame loaded with the placeholder item gets the list before its menu first opens.
        if (m_pMainWnd != m_pRecentMenuWindow)
        {
            // Comparing the window pointers makes this run once for each new main window.
            UpdateRecentFileMenu();
            m_pRecentMenuWindow = m_pMainWnd;
        }
    }
    // A count of 0 or more never asks for another call, so an override that has more work must
    // return TRUE itself.
    return lCount < 0 ? TRUE : FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    HWND stop = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    if (CWnd::WalkPreTranslateTree(stop, pMsg))
        return TRUE;
    // A modeless window's keys get the main window's accelerators as a last chance, unless a modal dialog runs.
    if (m_pMainWnd != nullptr && m_pMainWnd->IsWindowEnabled())
    {
        // Windows inside the main window were handled by the walk above; this is for those with
        // another top-level parent.
        CWnd* wnd = CWnd::FromHandle(pMsg->hwnd);
        if (wnd != nullptr && wnd->GetTopLevelParent() != m_pMainWnd && wnd != m_pMainWnd)
            return m_pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey)
{
    m_RegistryKey = lpszRegistryKey != nullptr ? lpszRegistryKey : u"";
    m_pszRegistryKey = m_RegistryKey.c_str();
    // The name is settled first, because the profile file's path is built from it.
    if (m_pszAppName == nullptr)
    {
        if (!AfxLoadString(AFX_IDS_APP_TITLE, m_AppName))
            m_AppName = u"Application";
        m_pszAppName = m_AppName.c_str();
    }
    m_pszProfileName = m_pszAppName;
    m_ProfileFile = Win32ProfileFileForRegistryKey(m_RegistryKey, m_pszAppName);
}

namespace
{
// The registry key's file, else (before SetRegistryKey) one named after the application alone, made in fallback.
const std::u16string& ProfileFileOf(CWinApp& app, std::u16string& fallback)
{
    // The returned reference may be to fallback, so the caller's string must outlive its use.
    if (!app.ProfileFile().empty())
        return app.ProfileFile();
    fallback = Win32ProfileFileForRegistryKey(u"", app.m_pszAppName != nullptr ? app.m_pszAppName : u"Application");
    return fallback;
}

std::u16string_view ProfileNameOrEmpty(LPCTSTR text)
{
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}
} // namespace

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault)
{
    std::u16string fallback;
    return Win32ReadProfileInt(ProfileFileOf(*this, fallback), ProfileNameOrEmpty(lpszSection),
                               ProfileNameOrEmpty(lpszEntry), nDefault);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue)
{
    // On the stack: a document writes some fifty numbers each time it saves its settings.
    char digits[16];
    // to_chars writes no terminator, so one is added after the widened digits. The longest value,
    // -2147483648, has 11 characters and fits with it in 16.
    const char* const end = std::to_chars(std::begin(digits), std::end(digits), nValue).ptr;
    char16_t text[16];
    *std::copy(static_cast<const char*>(digits), end, text) = u'\0';
    std::u16string fallback;
    return Win32WriteProfileString(ProfileFileOf(*this, fallback), lpszSection, lpszEntry, text);
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault)
{
    std::u16string value;
    std::u16string fallback;
    if (Win32ReadProfileString(ProfileFileOf(*this, fallback), ProfileNameOrEmpty(lpszSection),
                               ProfileNameOrEmpty(lpszEntry), value))
        return value;
    return lpszDefault != nullptr ? CString(lpszDefault) : CString();
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue)
{
    std::u16string fallback;
    return Win32WriteProfileString(ProfileFileOf(*this, fallback), lpszSection, lpszEntry, lpszValue);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    if (nMaxMRU == 0)
        return;
    // The second pointer, m_pRecentFileList, has to follow the exchange, or it would still refer
    // to the deleted list. The cap of 16 matches the menu IDs from ID_FILE_MRU_FILE1 to
    // ID_FILE_MRU_FILE16.
    CRecentFileList* const pOld = m_RecentFiles;
    m_RecentFiles =
        new CRecentFileList(0, u"Recent File List", u"File%d", static_cast<int>(std::min<UINT>(nMaxMRU, 16)));
    delete pOld;
    m_pRecentFileList = m_RecentFiles;
    m_RecentFiles->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_RecentFiles != nullptr)
        m_RecentFiles->WriteList();
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // Ownership passes to the application, whose destructor deletes each template: add one made
    // with new, and only once.
    if (pTemplate != nullptr)
        m_Templates.emplace_back(pTemplate);
}

CDocTemplate* CWinApp::GetDocTemplate(size_t index) const
{
    return index < m_Templates.size() ? m_Templates[index] : nullptr;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (auto& t : m_Templates)
        t->CloseAllDocuments(bEndSession);
}

BOOL CWinApp::SaveAllModified()
{
    // The first refusal stops the round, so documents of later templates are not asked.
    for (auto& t : m_Templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName)
{
    // The first template added opens every file that comes this way, whatever its extension.
    if (m_Templates.empty())
        return nullptr;
    // The template's open puts the file at the head of the recent-file list.
    return m_Templates.front()->OpenDocumentFile(lpszFileName);
}

void CWinApp::AddToRecentFileList(LPCTSTR lpszPathName)
{
    if (m_RecentFiles != nullptr && lpszPathName != nullptr && *lpszPathName != 0)
    {
        m_RecentFiles->Add(lpszPathName);
        UpdateRecentFileMenu();
    }
}

void CWinApp::UpdateRecentFileMenu()
{
    // The menu bar shows the list as soon as it changes, not when the menu opens: the desktop has sized the menu
    // by then.
    if (m_RecentFiles != nullptr && m_pMainWnd != nullptr && m_pMainWnd->GetSafeHwnd() != nullptr)
        m_RecentFiles->UpdateMenuBar(m_pMainWnd->GetMenu());
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT)
{
    HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    return MessageBoxW(owner, lpszPrompt, m_pszAppName != nullptr ? m_pszAppName : u"", nType);
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp)
{
    if (CWinApp* app = AfxGetApp())
        return app->DoMessageBox(lpszText, nType, nIDHelp);
    return MessageBoxW(nullptr, lpszText, u"", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    std::u16string text;
    AfxLoadString(nIDPrompt, text);
    return AfxMessageBox(text.c_str(), nType, nIDHelp == UINT(-1) ? nIDPrompt : nIDHelp);
}

void CCommandLineInfo::ParseParam(LPCTSTR pszParam, BOOL bFlag, BOOL)
{
    // The first argument that is no flag names the file; later ones and all flags are ignored.
    if (bFlag || pszParam == nullptr || !m_strFileName.IsEmpty())
        return;
    std::u16string path = pszParam;
    // A path from the shell is a path of this system: it becomes the Windows-shaped absolute path the program uses.
    if (!path.empty() && path[0] != u'\\')
    {
        // Started in /work, maps/../a.dat becomes /work/a.dat before it is converted; if no
        // absolute path can be made, the text stays as given. A leading backslash marks a path
        // already in the program's form.
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(Win32Utf16ToUtf8(path), error);
        if (!error)
            path = Win32FromNativePath(absolute.lexically_normal().string());
    }
    m_strFileName = path;
    m_nShellCommand = FileOpen;
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    for (size_t i = 0; i < m_Arguments.size(); ++i)
    {
        const std::u16string& argument = m_Arguments[i];
        // A slash starts both flags and absolute paths here. Fewer than four characters with no
        // second slash make a flag: /n is one, while /tmp and /a/ are paths.
        const bool flag = !argument.empty() && (argument[0] == u'-' || (argument[0] == u'/' && argument.size() < 4 && argument.find(u'/', 1) == std::u16string::npos));
        rCmdInfo.ParseParam(flag ? argument.c_str() + 1 : argument.c_str(), flag, i + 1 == m_Arguments.size());
    }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo)
{
    switch (rCmdInfo.m_nShellCommand)
    {
    case CCommandLineInfo::FileNew:
        // The command route comes first, so another handler of ID_FILE_NEW can take the place of
        // the plain OnFileNew. Success is judged by whether a main window exists.
        if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr))
            OnFileNew();
        return m_pMainWnd != nullptr ? TRUE : FALSE;
    case CCommandLineInfo::FileOpen:
        return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr ? TRUE : FALSE;
    default:
        return TRUE;
    }
}

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate)
{
    CDocTemplate* source = pTemplate != nullptr ? pTemplate : GetDocTemplate(0);
    std::u16string filter;
    CString extension;
    if (source != nullptr)
    {
        CString name;
        // A filter name of Maps and an extension of .map give Maps|*.map| followed by the entry
        // for all files.
        if (source->GetDocString(name, CDocTemplate::filterName) &&
            source->GetDocString(extension, CDocTemplate::filterExt) && !extension.IsEmpty())
            filter = name.Str() + u"|*" + extension.Str() + u"|";
    }
    filter += u"All Files (*.*)|*.*||";
    std::u16string title;
    AfxLoadString(nIDSTitle, title);
    CFileDialog dialog(bOpenFileDialog, extension.IsEmpty() ? nullptr : extension.GetString() + 1, fileName, lFlags,
                       filter.c_str(), m_pMainWnd);
    // The dialog is given a pointer to the text, so title must live until DoModal returns.
    if (!title.empty())
        dialog.m_ofn.lpstrTitle = title.c_str();
    if (dialog.DoModal() != IDOK)
        return FALSE;
    fileName = dialog.GetPathName();
    return TRUE;
}

void CWinApp::OnFileNew()
{
    if (!m_Templates.empty())
        m_Templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen()
{
    CString name;
    if (!DoPromptFileName(name, 0xF000 + 0x100, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr))
        return;
    OpenDocumentFile(name);
}

void CWinApp::OnAppExit()
{
    // Exit takes the same way as closing the main window, so whatever its WM_CLOSE handling asks
    // or refuses applies here too.
    if (m_pMainWnd != nullptr)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID)
{
    if (m_RecentFiles == nullptr)
        return FALSE;
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (index < 0 || index >= m_RecentFiles->GetCount())
        return FALSE;
    // Copied out first, because opening a file can reorder the list that the index refers to.
    const CString path = (*m_RecentFiles)[index];
    if (OpenDocumentFile(path) == nullptr)
    {
        m_RecentFiles->Remove(index);
        UpdateRecentFileMenu();
    }
    return TRUE;
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI)
{
    if (m_RecentFiles == nullptr)
        pCmdUI->Enable(FALSE);
    else
        m_RecentFiles->UpdateMenu(pCmdUI);
}

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize)
    : m_nStart(nStart), m_Section(lpszSection), m_EntryFormat(lpszEntryFormat), m_nSize(nSize)
{
}

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    // Copied before anything is erased, since the argument may point into m_Files.
    const std::u16string path = lpszPathName;
    // An equal path is removed first, so it moves to the front instead of appearing twice. With a
    // limit of 4, adding c to a, b, c, d gives c, a, b, d; adding e to that drops d.
    std::erase_if(m_Files, [&](const std::u16string& f) {
        return Win32NativeNamesEqualNoCase(Win32Utf16ToUtf8(f), Win32Utf16ToUtf8(path));
    });
    m_Files.insert(m_Files.begin(), path);
    if (static_cast<int>(m_Files.size()) > m_nSize)
        m_Files.resize(static_cast<size_t>(m_nSize));
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetCount())
        m_Files.erase(m_Files.begin() + nIndex);
}

namespace
{
// Profile entries count from 1: File1 is the newest.
std::u16string EntryName(int number)
{
    std::u16string name = u"File";
    for (char c : std::to_string(number))
        name += static_cast<char16_t>(c);
    return name;
}
} // namespace

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    m_Files.clear();
    // An empty entry is passed over and leaves no gap: File1 and File3 alone become indices 0 and
    // 1.
    for (int i = 1; i <= m_nSize; ++i)
    {
        CString file = app->GetProfileString(m_Section.c_str(), EntryName(i).c_str(), u"");
        if (!file.IsEmpty())
            m_Files.push_back(Win32FromDisplayPath(file.Str()));
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return;
    // Every slot is written, the unused ones as null, so that entries left from a longer list are
    // addressed too.
    for (int i = 1; i <= m_nSize; ++i)
    {
        const bool present = i <= GetCount();
        const std::u16string shown = present ? Win32ToDisplayPath(m_Files[static_cast<size_t>(i - 1)]) : u"";
        app->WriteProfileString(m_Section.c_str(), EntryName(i).c_str(), present ? shown.c_str() : nullptr);
    }
}

std::u16string CRecentFileList::GetMenuLabel(int nIndex) const
{
    // The file's name first, so files of one folder are told apart at a glance, then its folder; a long folder
    // keeps its start and its end.
    constexpr size_t kMaxFolder = 48;
    // A shown path of /work/maps/a&b.dat at index 0, with m_nStart 0, gives the label &1 a&&b.dat
    // (/work/maps).
    const std::u16string shown = Win32ToDisplayPath(m_Files[static_cast<size_t>(nIndex)]);
    const size_t slash = shown.rfind(u'/');
    std::u16string name = slash == std::u16string::npos ? shown : shown.substr(slash + 1);
    // A file directly under the root keeps the slash as its folder.
    std::u16string folder = slash == std::u16string::npos ? std::u16string() : shown.substr(0, slash == 0 ? 1 : slash);
    // A folder of 60 characters keeps the first 23 and the last 24, which with the ellipsis makes
    // 48.
    if (folder.size() > kMaxFolder)
        folder = folder.substr(0, kMaxFolder / 2 - 1) + u"\u2026" + folder.substr(folder.size() - kMaxFolder / 2);
    std::u16string label = u"&";
    for (char c : std::to_string(nIndex + 1 + static_cast<int>(m_nStart)))
        label += static_cast<char16_t>(c);
    label += u' ';
    // A '&' of the path is shown, not taken as the item's mnemonic.
    for (char16_t c : folder.empty() ? name : name + u"   (" + folder + u")")
    {
        label += c;
        if (c == u'&')
            label += c;
    }
    return label;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    CMenu* menu = pCmdUI->m_pMenu;
    if (menu == nullptr)
    {
        pCmdUI->Enable(!m_Files.empty());
        return;
    }
    // The entries replace the placeholder item. A menu that already shows them is left alone: the desktop sizes a
    // menu before it opens, so items changed while it opens would be clipped or scrolled.
    std::vector<std::u16string> labels;
    for (int i = 0; i < GetCount(); ++i)
        labels.push_back(GetMenuLabel(i));
    // An empty list still leaves one item with the first ID, greyed: UpdateMenuBar needs it to
    // find the place again.
    if (labels.empty())
        labels.emplace_back(u"Recent File");
    bool shown = true;
    for (size_t i = 0; i < labels.size() && shown; ++i)
    {
        CString text;
        const int position = static_cast<int>(pCmdUI->m_nIndex + i);
        shown = menu->GetMenuItemID(position) == ID_FILE_MRU_FILE1 + static_cast<UINT>(i) &&
                menu->GetMenuString(static_cast<UINT>(position), text, MF_BYPOSITION) > 0 && text.Str() == labels[i];
    }
    // One more item with the next ID means the menu still shows a longer, older list: with 3
    // labels, the item after them must not have the fourth ID.
    if (shown)
        shown = menu->GetMenuItemID(static_cast<int>(pCmdUI->m_nIndex + labels.size())) !=
                ID_FILE_MRU_FILE1 + static_cast<UINT>(labels.size());
    if (!shown)
    {
        // All IDs the list can use are removed by command, wherever they stand in the menu, before
        // the new items go in from m_nIndex on.
        for (int i = 0; i < m_nSize; ++i)
            menu->DeleteMenu(ID_FILE_MRU_FILE1 + static_cast<UINT>(i), MF_BYCOMMAND);
        for (size_t i = 0; i < labels.size(); ++i)
            menu->InsertMenu(pCmdUI->m_nIndex + static_cast<UINT>(i),
                             MF_BYPOSITION | MF_STRING | (m_Files.empty() ? MF_GRAYED : 0U),
                             ID_FILE_MRU_FILE1 + static_cast<UINT>(i), labels[i].c_str());
    }
    if (m_Files.empty())
        return;
    pCmdUI->m_nIndexMax = pCmdUI->m_nIndex + static_cast<UINT>(GetCount());
    pCmdUI->m_bEnableChanged = TRUE;
}

void CRecentFileList::UpdateMenuBar(CMenu* pMenuBar)
{
    if (pMenuBar == nullptr)
        return;
    // Looks one level deep for the first recent-file ID. It returns right after UpdateMenu, which
    // may have changed the number of items being counted here.
    for (int i = 0; i < pMenuBar->GetMenuItemCount(); ++i)
    {
        CMenu* popup = pMenuBar->GetSubMenu(i);
        if (popup == nullptr)
            continue;
        for (int item = 0; item < popup->GetMenuItemCount(); ++item)
            if (popup->GetMenuItemID(item) == ID_FILE_MRU_FILE1)
            {
                CCmdUI state;
                state.m_pMenu = popup;
                state.m_nID = ID_FILE_MRU_FILE1;
                state.m_nIndex = static_cast<UINT>(item);
                state.m_nIndexMax = static_cast<UINT>(popup->GetMenuItemCount());
                UpdateMenu(&state);
                return;
            }
    }
}
