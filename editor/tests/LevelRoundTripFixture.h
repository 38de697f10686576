#pragma once
// The document with everything its 3D view starts before a level opens, opening and saving files of the sample level
// of the data set, made in code with a change to its records before it is written.

#include "DocumentView.h"
#include "LevelDocumentFixture.h"
#include "NativeFiles.h"

#include "SampleEditorLevel.h"
#include "SampleObjectRows.h"
#include "sampledata/level/SampleLevel.h"

#include "editor/lakes/Editor_WaterManager.h"
#include "mfc/app/CFrameWnd.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/water/V_WaterManager.h"

#include <functional>
#include <string>
#include <vector>

namespace MedTest
{
using Bytes = std::vector<uint8_t>;

// The document with everything its 3D view starts before a level opens: the models, effects, terrains (room for
// the document's layers and those of the files read back beside them) and water, and a frame whose view shows it.
class LevelRoundTrip : public LevelDocumentFixture
{
protected:
    void SetUp() override
    {
        LevelDocumentFixture::SetUp();
        StartRasterizer();
        StartEffects();
        V_TerrainArchives archives;
        archives.hTextureArchive = g_hTexturesArchive;
        archives.hTerrainSetArchive = g_hTerrainSetsArchive;
        ASSERT_TRUE(V_TerrainManager::Init(3 * MAX_TERRAIN_LEVELS_PER_MAP, archives));
        ASSERT_TRUE(V_HyperTerrain2Manager::Init());
        m_TerrainsStarted = true;
        ASSERT_TRUE(V_WaterManager::Init(Editor_WaterManager::kNumLakes, V_WaterArchives(),
                                         Editor_WaterManager::WaterDepthCallback, Editor_WaterManager::WindCallback));
        CMedDoc& doc = Doc();
        m_View.m_pDocument = &doc;
        m_Frame.SetActiveView(&m_View, FALSE);
        AfxGetApp()->m_pMainWnd = &m_Frame;
    }

    void TearDown() override
    {
        if (m_Doc)
        {
            m_Doc->ClearDocument();
            m_Doc->ShutdownModels();
        }
        AfxGetApp()->m_pMainWnd = nullptr;
        m_Frame.SetActiveView(nullptr, FALSE);
        m_View.m_pDocument = nullptr;
        m_Doc.reset();
        V_WaterManager::Shutdown();
        LevelDocumentFixture::TearDown();
    }

    // The sample level's file, with a change to its records before it is written.
    Bytes SampleLevelBytes(const std::function<void(Level&)>& change = {})
    {
        Level level;
        EXPECT_TRUE(SampleEditorLevel::Build(level, g_hTerrainSetsArchive));
        if (change)
            change(level);
        return SampleLevel::SaveToBytes(level);
    }

    // Opens the bytes as a file and saves them to another; the saved file's bytes.
    Bytes OpenAndSave(const Bytes& bytes, const char* name)
    {
        const std::string folder = DataFolder().Native();
        const std::string opened = std::string(name) + "-in.hvm";
        const std::string saved = std::string(name) + "-out.hvm";
        VorneTest::WriteNativeFile(folder + "/" + opened, bytes);
        EXPECT_TRUE(Doc().OnOpenDocument(DataFolder().Path(std::u16string(opened.begin(), opened.end())).c_str()));
        EXPECT_TRUE(Doc().m_IsLevelLoaded);
        EXPECT_TRUE(Doc().OnSaveDocument(DataFolder().Path(std::u16string(saved.begin(), saved.end())).c_str()));
        return VorneTest::ReadNativeFile(folder + "/" + saved);
    }

    CFrameWnd m_Frame;
    DocumentView m_View;
};
} // namespace MedTest
