#pragma once
// A document that builds, saves and opens levels as the editor does once its 3D view runs: the rasterizer started
// headless, the terrain and hyper-terrain managers over the document's archives, and New answered by a scripted
// dialog.

#include "MedDocTestFixture.h"

#include "editor/placeables/Editor_ModelMgr.h"

#include "game/GrassManager.h"
#include "game/Level.h"

#include "V_Effects/V_EffectManager.h"
#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Terrain/V_TerrainManager.h"

namespace MedTest
{
// The settings a New Level dialog hands over, or a cancel.
class ScriptedNewLevel : public MedNewLevelSource
{
public:
    bool AskNewLevel(MedNewLevelSettings& settings) override
    {
        ++m_Asked;
        settings = m_Settings;
        return m_Answer;
    }
    MedNewLevelSettings m_Settings;
    bool m_Answer = false;
    int m_Asked = 0;
};

// A dialog that answers a square 64 x 64 map with only a top layer of the set's row.
inline void AnswerTopLayerOnly(ScriptedNewLevel& dialog, uint32_t terrainSet)
{
    dialog.m_Answer = true;
    dialog.m_Settings.m_TerrainSet[V_TERRAIN_LAYER_TOP] = terrainSet;
    dialog.m_Settings.m_MapWidth = dialog.m_Settings.m_MapDepth = 64;
}

// New answered with two layers, 64 x 96: the top of terrain set 1, the bottom of set 0 twenty below.
inline void AnswerTwoLayers(ScriptedNewLevel& dialog)
{
    dialog.m_Answer = true;
    dialog.m_Settings.m_TerrainSet[V_TERRAIN_LAYER_TOP] = 1;
    dialog.m_Settings.m_TerrainSet[V_TERRAIN_LAYER_BOTTOM] = 0;
    dialog.m_Settings.m_Height[V_TERRAIN_LAYER_BOTTOM] = -20.0f;
    dialog.m_Settings.m_MapWidth = 64;
    dialog.m_Settings.m_MapDepth = 96;
}

// New answered with a top layer of the set, after the program's start-up New, which builds nothing.
inline void MakeTopLayerLevel(CMedDoc& doc, ScriptedNewLevel& dialog, uint32_t terrainSet = 0)
{
    AnswerTopLayerOnly(dialog, terrainSet);
    doc.SetNewLevelSource(&dialog);
    ASSERT_TRUE(doc.OnNewDocument());
    ASSERT_TRUE(doc.OnNewDocument());
}

class LevelDocumentFixture : public DocumentFixture
{
protected:
    void TearDown() override
    {
        // The grass holds the level's terrain leaves and a material of the device.
        GrassManager::Shutdown();
        if (m_Doc)
            m_Doc->m_LevelSystem.Shutdown();
        // The document's models go before the device they were made on.
        m_Doc.reset();
        Editor_ModelMgr::GetEffectModelManager().Reset();
        if (m_EffectsStarted)
            V_EffectManager::Kill();
        if (m_TerrainsStarted)
        {
            V_HyperTerrain2Manager::Shutdown();
            V_TerrainManager::Shutdown();
        }
        if (m_RasterizerStarted)
            V_Rasterizer::Kill();
        DocumentFixture::TearDown();
    }

    // The 3D view has started the rasterizer, as it has by the time the user opens a level.
    void StartRasterizer()
    {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        V_RasterizerInitParams params;
        params.m_Resolution = 2;
        params.m_IsWindowed = true;
        ASSERT_TRUE(V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150))));
        m_RasterizerStarted = true;
        // The view's engine start-up starts the model manager the placed items' models come from.
        ASSERT_TRUE(Doc().m_ModelMgr.Initialize());
    }

    // The effect system's pools and drawer, as the 3D view's first update starts them.
    void StartEffects()
    {
        ASSERT_TRUE(V_EffectManager::Init());
        m_EffectsStarted = true;
    }

    // The terrain and hyper-terrain managers as the 3D view starts them, over the document's archives.
    void StartTerrains()
    {
        V_TerrainArchives archives;
        archives.hTextureArchive = g_hTexturesArchive;
        archives.hTerrainSetArchive = g_hTerrainSetsArchive;
        ASSERT_TRUE(V_TerrainManager::Init(2, archives));
        ASSERT_TRUE(V_HyperTerrain2Manager::Init());
        m_TerrainsStarted = true;
    }

    bool m_RasterizerStarted = false;
    bool m_TerrainsStarted = false;
    bool m_EffectsStarted = false;
};
} // namespace MedTest
