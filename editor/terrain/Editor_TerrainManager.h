#pragma once
// The editor terrains of the level's two terrain layers. The terrain edit mode builds them; the document asks for
// them, creates them with a level and releases them when it clears.

#include "V_Standard/V_Limits.h"

#include <cstdint>

class CMedDoc;
class Level;
class V_Terrain;

// The editor's side of one terrain layer's ground.
class Editor_Terrain
{
public:
    explicit Editor_Terrain(V_Terrain* pTerrain) : m_pTerrain(pTerrain) {}
    V_Terrain* GetTerrain() const { return m_pTerrain; }

private:
    V_Terrain* m_pTerrain;
};

class Editor_TerrainManager
{
public:
    Editor_TerrainManager() = default;
    ~Editor_TerrainManager();
    Editor_TerrainManager(const Editor_TerrainManager&) = delete;
    Editor_TerrainManager& operator=(const Editor_TerrainManager&) = delete;

    // Readies the layers of a level before its terrains are made or read; false on failure.
    bool CreateTerrains(Level& level, CMedDoc& doc, uint32_t numLayers);
    // The editor terrain over a layer's engine terrain; null on failure. A new level's layer (a default tile, not
    // V_MAX_ULONG) also gets its hyper-terrain layer in the level; an opened level's has read its own.
    Editor_Terrain* CreateEditorTerrain(uint32_t terrainLayer, V_Terrain* pTerrain, uint32_t defaultTile);
    // Null when the level has no terrain on that layer.
    Editor_Terrain* GetEditorTerrain(uint32_t terrainLayer) const;
    // The ground height of a layer at (x, y); the layer's base height without terrain.
    float GetHeight(uint32_t terrainLayer, float x, float y) const;
    uint32_t GetNumEditorTerrains() const;
    // Releases every editor terrain.
    void Clear();

private:
    Level* m_pLevel = nullptr;
    Editor_Terrain* m_pEditorTerrains[2] = {};
};
