#pragma once
// The editor started as its entry point starts it, through the application object, on a fresh sample data set and
// a fresh settings folder; what the shell's tests share.

#include "MfcTestSupport.h"
#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "game/Level.h"

#include "editor/resources/EditorResources.h"
#include "editor/shell/EditorApp.h"
#include "editor/shell/MainFrame.h"

#include "SampleDataCache.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Terrain/V_TerrainManager.h"

#include "mfc/dialogs/AfxDialogAnswers.h"
#include "win32/Win32CodePage.h"
#include "win32/Win32Keyboard.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Driving a dialog's controls as the user does.
namespace ShellDialog
{
inline CString DialogText(CWnd* dialog, UINT id)
{
    CString text;
    dialog->GetDlgItemText(static_cast<int>(id), text);
    return text;
}

inline CComboBox* List(CWnd* dialog, UINT id)
{
    return static_cast<CComboBox*>(dialog->GetDlgItem(static_cast<int>(id)));
}

inline void Press(CWnd* dialog, int id)
{
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// Picks a list's entry by position, with the notification the dialog acts on.
inline void Choose(CWnd* dialog, UINT id, int position)
{
    CComboBox* list = List(dialog, id);
    list->SetCurSel(position);
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list->m_hWnd));
}

// The same by the entry's text.
inline void Choose(CWnd* dialog, UINT id, const char16_t* entry)
{
    Choose(dialog, id, List(dialog, id)->FindStringExact(-1, entry));
}

// Swaps one of the document's tables for a test's own records for as long as it lives.
template <typename Record> class ScopedTable
{
public:
    ScopedTable(Record*& pTable, uint32_t& count, std::vector<Record> records)
        : m_pTable(pTable), m_Count(count), m_pSaved(pTable), m_SavedCount(count), m_Records(std::move(records))
    {
        m_pTable = m_Records.data();
        m_Count = static_cast<uint32_t>(m_Records.size());
    }
    ~ScopedTable()
    {
        m_pTable = m_pSaved;
        m_Count = m_SavedCount;
    }

private:
    Record*& m_pTable;
    uint32_t& m_Count;
    Record* m_pSaved;
    uint32_t m_SavedCount;
    std::vector<Record> m_Records;
};
} // namespace ShellDialog

// The document of the running editor with a new 64 x 64 level of the first terrain set, and with a bottom layer
// of the same set when asked.
class NewLevelAnswer : public MedNewLevelSource
{
public:
    explicit NewLevelAnswer(bool bottomLayer = false) : m_BottomLayer(bottomLayer) {}
    bool AskNewLevel(MedNewLevelSettings& settings) override
    {
        settings.m_TerrainSet[V_TERRAIN_LAYER_TOP] = 0;
        if (m_BottomLayer)
        {
            settings.m_TerrainSet[V_TERRAIN_LAYER_BOTTOM] = 0;
            settings.m_Height[V_TERRAIN_LAYER_BOTTOM] = -20.0f;
        }
        settings.m_MapWidth = settings.m_MapDepth = 64;
        return true;
    }
    bool m_BottomLayer;
};

inline CMedDoc* MakeNewLevel(NewLevelAnswer& answer)
{
    CMedDoc* pDoc = g_pMainFrame->m_pDoc;
    pDoc->SetNewLevelSource(&answer);
    pDoc->OnNewDocument();
    return pDoc;
}

class EditorShellTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MFC_REQUIRE_DISPLAY();
        MfcTest::CentreMouse();
        // The settings file is named by the program's title, a resource: settings written before a start go where
        // the editor reads them whichever test runs first.
        RegisterEditorResources();
        setenv("XDG_CONFIG_HOME", m_Config.Native().c_str(), 1);
        ASSERT_TRUE(SampleDataCache::Write(m_Data.Path()));
    }

    void TearDown() override
    {
        if (m_App != nullptr && m_App->m_pMainWnd != nullptr)
            m_App->m_pMainWnd->DestroyWindow();
        MfcTest::Pump();
        m_App.reset();
        unsetenv("XDG_CONFIG_HOME");
    }

    // Starts the editor on the data folder as the program does; false when start-up gives up.
    // The data folder and the level are given as on a command line (system paths, the level's perhaps relative).
    bool StartEditor(std::u16string dataFolder = {}, std::u16string level = {})
    {
        m_App = std::make_unique<CEditorApp>();
        m_App->m_Arguments = {u"-data", dataFolder.empty() ? Win32Utf8ToUtf16(m_Data.Native()) : dataFolder};
        if (!level.empty())
            m_App->m_Arguments.push_back(level);
        const bool started = m_App->InitInstance() != FALSE;
        MfcTest::Pump(10);
        return started;
    }

    // The data set's sample level, as Sample.hvm in the data folder: a level the running editor opens whole.
    void WriteSampleLevel()
    {
        ASSERT_TRUE(SampleDataCache::WriteSampleLevel(m_Data.Path()));
        std::filesystem::copy_file(m_Data.Native() + "/Levels/Sample.hvm", m_Data.Native() + "/Sample.hvm",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // File > Open of the sample level written by WriteSampleLevel, with the file dialog answered.
    void OpenSampleLevel()
    {
        AfxSetFileDialogAnswer(
            [&](const AfxFileDialogRequest&, std::string& nativePath)
            {
                nativePath = m_Data.Native() + "/Sample.hvm";
                return true;
            });
        g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_OPEN);
        AfxSetFileDialogAnswer({});
        MfcTest::Pump();
    }

    // Closes the frame as its close box does.
    void CloseEditor()
    {
        g_pMainFrame->SendMessage(WM_CLOSE);
        MfcTest::Pump();
    }

    // A second run's settings, written before it starts.
    void WriteSettings(const std::u16string& section, const std::u16string& entry, int value)
    {
        CEditorApp writer;
        writer.SetRegistryKey(u"Vorne Entertainment\\Ashen Crown");
        writer.WriteProfileInt(section.c_str(), entry.c_str(), value);
    }
    void WriteSettings(const std::u16string& section, const std::u16string& entry, const std::u16string& value)
    {
        CEditorApp writer;
        writer.SetRegistryKey(u"Vorne Entertainment\\Ashen Crown");
        writer.WriteProfileString(section.c_str(), entry.c_str(), value.c_str());
    }

    static int ReadSettingInt(const std::u16string& section, const std::u16string& entry)
    {
        CEditorApp reader;
        reader.SetRegistryKey(u"Vorne Entertainment\\Ashen Crown");
        return static_cast<int>(reader.GetProfileInt(section.c_str(), entry.c_str(), 0));
    }

    static std::u16string ReadSetting(const std::u16string& section, const std::u16string& entry)
    {
        CEditorApp reader;
        reader.SetRegistryKey(u"Vorne Entertainment\\Ashen Crown");
        return reader.GetProfileString(section.c_str(), entry.c_str(), u"").GetString();
    }

    std::string SettingsFile() const { return m_Config.Native() + "/Vorne Entertainment/Ashen Crown/ZYNEditor.ini"; }

    static std::string ReadText(const std::string& path)
    {
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    // Stops the frame loop's timers: a frame of a large level is slow under the sanitizers and the tests that stop
    // it look at dialogs and the level; the view still draws a frame when one is asked for.
    static void StopFrameLoop()
    {
        g_pMainFrame->KillTimer(MAINFRAME_TIMER_WORLD);
        g_pMainFrame->KillTimer(MAINFRAME_TIMER_INPUT);
    }

    static bool IsChecked(UINT command)
    {
        return (g_pMainFrame->GetMenu()->GetMenuState(command, MF_BYCOMMAND) & MF_CHECKED) != 0;
    }

    // The frame's answer to a command-update query, as a menu item would take it.
    static bool IsEnabled(UINT command)
    {
        class RecordedCmdUI : public CCmdUI
        {
        public:
            void Enable(BOOL bOn) override
            {
                m_Enabled = bOn != FALSE;
                m_bEnableChanged = TRUE;
            }
            bool m_Enabled = true;
        };
        RecordedCmdUI ui;
        ui.m_nID = command;
        ui.DoUpdate(g_pMainFrame, TRUE);
        return ui.m_Enabled;
    }

    Win32TestFolder m_Config;
    Win32TestFolder m_Data;
    std::unique_ptr<CEditorApp> m_App;
};

// The editor with a level on its document, made by File New through the New Level dialog. The engine runs as far as
// the level's ground needs it (the rasterizer without a window, the terrain managers), started here as the 3D view
// starts it, unless the view has started it already.
class EditorLevelTest : public EditorShellTest
{
protected:
    void TearDown() override
    {
        if (g_pMainFrame != nullptr && g_pMainFrame->m_pDoc != nullptr)
            g_pMainFrame->m_pDoc->m_LevelSystem.Shutdown();
        EditorShellTest::TearDown();
        if (m_StartedEngine)
        {
            V_HyperTerrain2Manager::Shutdown();
            V_TerrainManager::Shutdown();
            V_Rasterizer::Kill();
        }
    }

    // The document with a new level of the preset size (0: 128 m ... 3: 512 m); null when New built none.
    CMedDoc* MakeLevel(int preset = 1)
    {
        if (!StartEditor())
            return nullptr;
        StopFrameLoop();
        CMedDoc* pDoc = g_pMainFrame->m_pDoc;
        if (!V_Rasterizer::IsInitialized())
        {
            // The device is made without a window: EGL must not look for the display the windows use.
            const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
            unsetenv("DISPLAY");
            V_RasterizerInitParams params;
            params.m_Resolution = 2;
            params.m_IsWindowed = true;
            const bool started = V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150)));
            if (!display.empty())
                setenv("DISPLAY", display.c_str(), 1);
            if (!started)
                return nullptr;
            V_TerrainArchives archives;
            archives.hTextureArchive = g_hTexturesArchive;
            archives.hTerrainSetArchive = g_hTerrainSetsArchive;
            m_StartedEngine = true;
            if (!V_TerrainManager::Init(2, archives) || !V_HyperTerrain2Manager::Init())
                return nullptr;
        }
        AfxRunWhenModal(
            [preset](CWnd* dialog)
            {
                static_cast<CComboBox*>(dialog->GetDlgItem(1015))->SetCurSel(preset);
                dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            });
        g_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_NEW);
        MfcTest::Pump();
        return pDoc->m_IsLevelLoaded ? pDoc : nullptr;
    }

    bool m_StartedEngine = false;
};

// The editor on a new 64 x 64 level made through the document, with its frame loop stopped.
class EditorNewLevelTest : public EditorShellTest
{
protected:
    void TearDown() override
    {
        Win32ResetKeyStates();
        if (g_pMainFrame != nullptr && g_pMainFrame->m_pDoc != nullptr)
            g_pMainFrame->m_pDoc->SetModifiedFlag(FALSE);
        EditorShellTest::TearDown();
    }

    // The editor on a new level, its frame loop stopped so that only the test moves the camera.
    CMedDoc* StartOnLevel(bool bottomLayer = false)
    {
        if (!StartEditor())
            return nullptr;
        StopFrameLoop();
        m_Answer = NewLevelAnswer(bottomLayer);
        CMedDoc* pDoc = MakeNewLevel(m_Answer);
        return pDoc->m_IsLevelLoaded && pDoc->m_pRasterView != nullptr ? pDoc : nullptr;
    }

    NewLevelAnswer m_Answer;
};

