#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/V_MemoryManager.h"

Editor_TerrainManager::~Editor_TerrainManager()
{
    Clear();
}

bool Editor_TerrainManager::CreateTerrains(Level&, CMedDoc&, uint32_t numLayers)
{
    return numLayers <= 2;
}

Editor_Terrain* Editor_TerrainManager::CreateEditorTerrain(uint32_t terrainLayer, V_Terrain* pTerrain, uint32_t)
{
    if (terrainLayer >= 2 || pTerrain == nullptr)
        return nullptr;
    if (m_pEditorTerrains[terrainLayer] != nullptr)
        V_DeleteObject(m_pEditorTerrains[terrainLayer]);
    m_pEditorTerrains[terrainLayer] = V_NewObject<Editor_Terrain>(u"" __FILE__, __LINE__, pTerrain);
    return m_pEditorTerrains[terrainLayer];
}

Editor_Terrain* Editor_TerrainManager::GetEditorTerrain(uint32_t terrainLayer) const
{
    return terrainLayer < 2 ? m_pEditorTerrains[terrainLayer] : nullptr;
}

float Editor_TerrainManager::GetHeight(uint32_t, float, float) const
{
    return 0.0f;
}

uint32_t Editor_TerrainManager::GetNumEditorTerrains() const
{
    return (m_pEditorTerrains[0] != nullptr ? 1 : 0) + (m_pEditorTerrains[1] != nullptr ? 1 : 0);
}

void Editor_TerrainManager::Clear()
{
    for (Editor_Terrain*& terrain : m_pEditorTerrains)
    {
        if (terrain != nullptr)
            V_DeleteObject(terrain);
        terrain = nullptr;
    }
}
