#pragma once
// A small ground with a 3D view for lake command tests: lakes painted from square footprints, the document's brush
// and footprint laid over the ground, and the ground's vertices compared byte for byte.

#include "LakeFootprint.h"
#include "ViewedGround.h"

#include "editor/lakes/Editor_WaterManager.h"

#include "V_Terrain/water/V_WaterManager.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace MedTest
{
class LakeCommands : public ViewedGround
{
protected:
    V_Terrain& Ground() { return *Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP); }

    void TearDown() override
    {
        if (m_Doc)
            m_Doc->m_WaterManager.FreeAllLakes();
        if (m_StartedWater)
            V_WaterManager::Shutdown();
        ViewedGround::TearDown();
    }

    // The engine's water, for commands that build a lake's surface; after the ground, which starts the rasterizer.
    void StartWater()
    {
        ASSERT_TRUE(V_WaterManager::Init(Editor_WaterManager::kNumLakes, V_WaterArchives(),
                                         Editor_WaterManager::WaterDepthCallback, Editor_WaterManager::WindCallback));
        m_StartedWater = true;
    }

    bool m_StartedWater = false;

    std::vector<V_TerrainVertex> Vertices()
    {
        V_Terrain& ground = Ground();
        return std::vector<V_TerrainVertex>(ground.GetVertex(0),
                                            ground.GetVertex(0) + ground.GetNumVertsAcross() * ground.GetNumVertsDeep());
    }
    bool SameVertices(const std::vector<V_TerrainVertex>& before)
    {
        const std::vector<V_TerrainVertex> now = Vertices();
        return now.size() == before.size() &&
               std::memcmp(now.data(), before.data(), now.size() * sizeof(V_TerrainVertex)) == 0;
    }

    V_TerrainVertex& Vertex(uint32_t column, uint32_t row)
    {
        return *Ground().GetVertex(row * Ground().GetNumVertsAcross() + column);
    }

    // A lake of that ID painted from a square footprint.
    Editor_Water& MakeLake(uint32_t lakeID, uint32_t column, uint32_t row, uint32_t side)
    {
        Editor_Water* pLake = Doc().m_WaterManager.CreateLakeWithID(lakeID);
        EXPECT_NE(pLake, nullptr);
        pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
        const std::vector<BrushFootprintEntry> footprint = SquareFootprint(Ground(), column, row, side);
        pLake->CreateFromBrush(footprint.data(), &Doc(), nullptr, static_cast<uint32_t>(footprint.size()));
        // The planes and normals follow the dug bed, as after a refresh.
        Ground().RebuildSurface();
        return *pLake;
    }

    // The document's footprint and brush as the view leaves them under a square brush.
    void BrushOver(uint32_t column, uint32_t row, uint32_t side, float weight = 1.0f, float rate = 1.0f)
    {
        const std::vector<BrushFootprintEntry> footprint = SquareFootprint(Ground(), column, row, side, weight);
        std::copy(footprint.begin(), footprint.end(), Doc().m_BrushFootprint);
        Doc().m_NumBrushFootprint = static_cast<uint32_t>(footprint.size());
        Doc().m_CurrentBrush.m_Width = Doc().m_CurrentBrush.m_Height = side;
        Doc().m_CurrentBrush.m_Rate = rate;
    }

    void Touch(std::initializer_list<uint32_t> lakeIDs)
    {
        m_View.m_TouchedLakeIDs.Clear();
        for (uint32_t id : lakeIDs)
            m_View.m_TouchedLakeIDs.AddTail(id);
    }

    static uint32_t Byte(const V_TerrainVertex& vertex) { return (vertex.m_ApplicationFlags >> 8) & 0xFFu; }
    static void SetByte(V_TerrainVertex& vertex, uint32_t byte)
    {
        vertex.m_ApplicationFlags = (vertex.m_ApplicationFlags & ~0xFF00u) | byte << 8;
    }
};
} // namespace MedTest
