#pragma once
// The editor terrains of the level's two terrain layers. The terrain edit mode builds them; the document asks for
// them, creates them with a level and releases them when it clears.

#include "V_Standard/V_BitArray.h"
#include "V_Standard/V_Limits.h"

#include <cstdint>
#include <vector>

class CMedDoc;
class Level;
class V_Terrain;

// The editor's side of one terrain layer's ground.
class Editor_Terrain
{
public:
    Editor_Terrain(V_Terrain* pTerrain, uint32_t numPathingCategories)
        : m_pTerrain(pTerrain), m_StrictPassabilityMaps(numPathingCategories)
    {
    }
    V_Terrain* GetTerrain() const { return m_pTerrain; }
    // The passability of a pathing category from slope and water alone, without the designer's painted maps: what
    // the passability panel shows. Null (with its assertion) past the categories.
    V_BitArray* GetStrictPassabilityMap(uint32_t pathingCategory);
    uint32_t GetNumStrictPassabilityMaps() const { return static_cast<uint32_t>(m_StrictPassabilityMaps.size()); }

private:
    V_Terrain* m_pTerrain;
    std::vector<V_BitArray> m_StrictPassabilityMaps;
};

class Editor_TerrainManager
{
public:
    Editor_TerrainManager() = default;
    ~Editor_TerrainManager();
    Editor_TerrainManager(const Editor_TerrainManager&) = delete;
    Editor_TerrainManager& operator=(const Editor_TerrainManager&) = delete;

    // Readies the layers of a level before its terrains are made or read; false on failure. Each editor terrain
    // made afterwards keeps a strict passability map per pathing category of the document.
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
    // After a device reset: every layer's terrain buffers filled again and its hyper-terrain mesh rebuilt before
    // it is next drawn.
    void RestoreDeviceObjects();

private:
    Level* m_pLevel = nullptr;
    uint32_t m_NumPathingCategories = 0;
    Editor_Terrain* m_pEditorTerrains[2] = {};
};
