#pragma once
// The editor as a bench finds it once its 3D view runs: the sample data set and the profile settings in a folder of
// their own (removed at the end), the application object, the rasterizer headless, the model, terrain and
// hyper-terrain managers, and a document. The bench then makes its level with New.

#include "editor/document/CMedDoc.h"
#include "editor/placeables/Editor_ModelMgr.h"
#include "game/Level.h"
#include "sampledata/generator/SampleDataGenerator.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Resource/V_ToolResource.h"
#include "V_Standard/V_Standard.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/V_TerrainManager.h"
#include "mfc/app/CWinApp.h"
#include "win32/Win32Folders.h"
#include "win32/Win32Path.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>

// The New Level dialog's answer of the benches: a square top layer of the first terrain set.
class EditorBenchNewLevel : public MedNewLevelSource
{
public:
    explicit EditorBenchNewLevel(uint32_t mapSize) : m_MapSize(mapSize) {}
    bool AskNewLevel(MedNewLevelSettings& settings) override
    {
        settings.m_TerrainSet[V_TERRAIN_LAYER_TOP] = 0;
        settings.m_MapWidth = settings.m_MapDepth = m_MapSize;
        return true;
    }

private:
    uint32_t m_MapSize;
};

class EditorBenchSession
{
public:
    // The folder is made under the system's temporary folder, its name starting with the prefix.
    explicit EditorBenchSession(const std::string& folderPrefix)
    {
        // The software GL gives back and faults in its per-call memory unless glibc keeps it.
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
        mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        V_Standard::Init();
        m_Folder = std::filesystem::temp_directory_path() /
                   (folderPrefix + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        std::error_code error;
        std::filesystem::create_directories(m_Folder / "config", error);
        if (error)
            return;
        setenv("XDG_CONFIG_HOME", (m_Folder / "config").c_str(), 1);
        m_Root = Win32FromNativePath(m_Folder.string());
        if (!SampleDataGenerator::Write(m_Root) || !V_File::SetCurrentFolder(m_Root.c_str()))
            return;
        Win32SetTestModuleFileName((m_Root + u"\\ZYNEditor").c_str());
        m_App = std::make_unique<CWinApp>(u"ZYNEditor");
        m_App->SetRegistryKey(u"Vorne Entertainment\\Ashen Crown");
        m_Doc = std::make_unique<CMedDoc>();
        m_Doc->m_bAutoDelete = FALSE;
        V_RasterizerInitParams params;
        params.m_Resolution = 2;
        params.m_IsWindowed = true;
        V_TerrainArchives archives;
        archives.hTextureArchive = g_hTexturesArchive;
        archives.hTerrainSetArchive = g_hTerrainSetsArchive;
        m_IsReady = V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150))) &&
                    m_Doc->m_ModelMgr.Initialize() && V_TerrainManager::Init(2, archives) &&
                    V_HyperTerrain2Manager::Init();
    }

    ~EditorBenchSession()
    {
        if (m_Doc)
            m_Doc->m_LevelSystem.Shutdown();
        m_Doc.reset();
        V_HyperTerrain2Manager::Shutdown();
        V_TerrainManager::Shutdown();
        V_Rasterizer::Kill();
        Win32SetTestModuleFileName(nullptr);
        m_App.reset();
        V_ToolResource::Shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    EditorBenchSession(const EditorBenchSession&) = delete;
    EditorBenchSession& operator=(const EditorBenchSession&) = delete;

    bool IsReady() const { return m_IsReady; }
    CMedDoc& Doc() { return *m_Doc; }
    // The folder in the Windows form the document's paths take.
    const std::u16string& Root() const { return m_Root; }

    // New with the answers of the source, after the start-up New, which builds nothing.
    bool MakeNewLevel(MedNewLevelSource& source)
    {
        if (!m_IsReady)
            return false;
        m_Doc->SetNewLevelSource(&source);
        m_Doc->OnNewDocument();
        // New draws each tile's alpha-blend variant from the document's generator, which the document seeds from
        // the clock: a fixed seed makes the level the same on every run, so its files compare byte for byte.
        m_Doc->m_Random.Seed(kLevelSeed);
        return m_Doc->OnNewDocument() && m_Doc->m_IsLevelLoaded;
    }

private:
    static constexpr uint32_t kLevelSeed = 12345;

    std::filesystem::path m_Folder;
    std::u16string m_Root;
    std::unique_ptr<CWinApp> m_App;
    std::unique_ptr<CMedDoc> m_Doc;
    bool m_IsReady = false;
};
