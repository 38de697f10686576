#pragma once
// Ground for document tests: layers of terrain of the heights a test gives, made as New makes them (the rasterizer
// started headless, the terrain managers over the document's archives, the layer's terrain in the level and its
// editor terrain set up), and taken down again before the engine stops.

#include "MedDocTestFixture.h"
#include "ScriptedMessageBoxes.h"

#include "sampledata/level/SampleLevel.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/tests/V_RasterizerTestDevice.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainManager.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace MedTest
{
class GroundFixture : public DocumentFixture
{
protected:
    void TearDown() override
    {
        ReleaseGround();
        if (m_StartedRasterizer)
            V_Rasterizer::Kill();
        m_StartedRasterizer = false;
        DocumentFixture::TearDown();
    }

    // The document lets go of its layers, and the terrain managers stop.
    void ReleaseGround()
    {
        if (m_Doc)
        {
            m_Doc->m_TerrainManager.Clear();
            m_Doc->m_LevelSystem.DestroyAllTerrains(false);
        }
        if (m_StartedTerrains)
        {
            V_HyperTerrain2Manager::Shutdown();
            V_TerrainManager::Shutdown();
        }
        m_StartedTerrains = false;
    }

    // A layer of tiles x tiles of one unit from the origin, of the sample data's first terrain set, with the height
    // the function gives at each vertex (above the origin's height), in the level and with its editor terrain.
    V_Terrain& GiveGround(uint32_t layer, float tiles, const std::function<float(float x, float y)>& height,
                          const V_Vector& origin = V_Vector())
    {
        return GiveGround(layer, tiles, tiles, height, origin);
    }

    // The same, tilesAcross wide and tilesDeep deep.
    V_Terrain& GiveGround(uint32_t layer, float tilesAcross, float tilesDeep,
                          const std::function<float(float x, float y)>& height, const V_Vector& origin = V_Vector())
    {
        StartEngine();
        CMedDoc& doc = Doc();
        if (!doc.m_TerrainManager.IsInitialized())
            EXPECT_TRUE(doc.m_TerrainManager.CreateTerrains(&doc, V_TERRAIN_LAYER_TOTAL));
        // The New Level dialog makes maps of 100 units and more; a smaller ground is narrower than a sub-quad-tree,
        // which the terrain's parameters report.
        if (tilesAcross < 32.0f)
            VorneTest::ExpectAssertion(u"numTilesAcross <= terrainTileWidth");
        if (tilesDeep < 32.0f)
            VorneTest::ExpectAssertion(u"numTilesDeep <= terrainTileDepth");
        EXPECT_TRUE(doc.CreateTerrainLayer(origin, layer, 0, tilesAcross, tilesDeep));
        V_Terrain& ground = *doc.m_LevelSystem.GetTerrain(layer);
        const uint32_t across = ground.GetNumVertsAcross();
        for (uint32_t i = 0; i < across * ground.GetNumVertsDeep(); ++i)
            ground.SetVertexHeight(i, height(static_cast<float>(i % across), static_cast<float>(i / across)));
        ground.RebuildSurface();
        doc.CreateLayerPassability(layer);
        EXPECT_NE(doc.m_TerrainManager.SetUpLayer(layer, &ground, 0), nullptr);
        return ground;
    }

    // The rasterizer (unless the test has started it) and the terrain managers, as the 3D view starts them.
    void StartEngine()
    {
        if (!V_Rasterizer::IsInitialized())
        {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            ASSERT_TRUE(V_Rasterizer::Init(V_RasterizerTest::Params(), V_RasterizerTest::FakeWindow()));
            m_StartedRasterizer = true;
        }
        if (m_StartedTerrains)
            return;
        V_TerrainArchives archives;
        archives.hTextureArchive = g_hTexturesArchive;
        archives.hTerrainSetArchive = g_hTerrainSetsArchive;
        ASSERT_TRUE(V_TerrainManager::Init(2, archives));
        ASSERT_TRUE(V_HyperTerrain2Manager::Init());
        m_StartedTerrains = true;
    }

    // The document's items through the level file's bytes and back, as Save and Open take them: the export, the
    // file written (a level without ground has no camera boundary, which its writer reports) and read into emptied
    // storage, then the function given (to empty the editor's items or give ground), and the import with no name
    // in use and the GUID counter where the test wants it.
    void ReopenThroughLevelFile(uint32_t nextGUID, const std::function<void(CMedDoc&)>& beforeImport)
    {
        CMedDoc& doc = Doc();
        doc.ExportToLevel();
        VorneTest::ExpectAssertion(u"m_NumCameraBoundaries");
        const std::vector<uint8_t> bytes = SampleLevel::SaveToBytes(doc.m_LevelSystem);
        ASSERT_FALSE(bytes.empty());
        doc.m_LevelSystem.ClearStorage();
        doc.m_UsedNames.Resize(100, 10);
        V_File file;
        ASSERT_TRUE(file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"level.hvm"));
        ASSERT_TRUE(doc.m_LevelSystem.LoadFromFile(file));
        beforeImport(doc);
        doc.m_NextGUID = nextGUID;
        doc.ImportFromLevel();
    }

    bool m_StartedRasterizer = false;
    bool m_StartedTerrains = false;
};
} // namespace MedTest
