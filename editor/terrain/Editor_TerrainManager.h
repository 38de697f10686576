#pragma once
// The editor terrains of the level's two terrain layers. The terrain edit mode builds them; the document asks for
// them, creates them with a level and releases them when it clears.

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>
#include <vector>

class CMedDoc;
class Level;
class V_HyperTerrain2;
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
    // The base height of the layer's ground; without ground the height it had last (0 top, -30 bottom at first).
    float GetLayerBaseHeight(uint32_t terrainLayer) const;
    uint32_t GetNumEditorTerrains() const;
    // A level's layers have been readied: the 3D view draws from then on.
    bool AreTerrainsCreated() const { return m_pLevel != nullptr; }
    // Releases every editor terrain.
    void Clear();
    // The layer's editor terrain goes, then the level's terrain of the layer (with its pathing data).
    void RemoveLayer(uint32_t terrainLayer);
    // Before a layer's placed items follow a height change: the layer must have its ground. Its ground stays.
    void CheckLayer(uint32_t terrainLayer) const;
    // After a device reset: every layer's terrain buffers filled again and its hyper-terrain mesh rebuilt before
    // it is next drawn.
    void RestoreDeviceObjects();

    // The hyper-terrain patch the terrain mode's Copy keeps for Paste: its size and type (-1: nothing copied).
    void CopyPatch(const V_HyperTerrain2* pPatch);
    uint32_t GetCopiedPatchSize() const { return m_CopiedPatchSize; }
    int32_t GetCopiedPatchType() const { return m_CopiedPatchType; }

private:
    Level* m_pLevel = nullptr;
    uint32_t m_NumPathingCategories = 0;
    Editor_Terrain* m_pEditorTerrains[2] = {};
    float m_LayerBaseHeight[2] = {0.0f, -30.0f};
    uint32_t m_CopiedPatchSize = 0;
    int32_t m_CopiedPatchType = -1;
};
