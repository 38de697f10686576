#include "editor/terrain/Editor_TerrainManager.h"

#include "editor/document/CMedDoc.h"

#include "game/Level.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

Editor_TerrainManager::~Editor_TerrainManager()
{
    Clear();
}

V_BitArray* Editor_Terrain::GetStrictPassabilityMap(uint32_t pathingCategory)
{
    if (pathingCategory >= m_StrictPassabilityMaps.size())
    {
        V_Assert::RaiseAndBreak(u"pathingCategoryIndex < m_NumStrictPassabilityMaps", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return &m_StrictPassabilityMaps[pathingCategory];
}

bool Editor_TerrainManager::CreateTerrains(Level& level, CMedDoc& doc, uint32_t numLayers)
{
    m_pLevel = &level;
    m_NumPathingCategories = doc.m_pEditorPathingCategoryData ? doc.m_NumEditorPathingCategoryDatas : 0;
    return numLayers <= 2;
}

Editor_Terrain* Editor_TerrainManager::CreateEditorTerrain(uint32_t terrainLayer, V_Terrain* pTerrain,
                                                          uint32_t defaultTile)
{
    if (terrainLayer >= 2 || pTerrain == nullptr)
        return nullptr;
    if (defaultTile != V_MAX_ULONG && m_pLevel)
    {
        TerrainObjectStruct& record = m_pLevel->m_TerrainObjects[terrainLayer];
        if (record.m_hHyperTerrainLayer == V_INVALID_HANDLE)
            record.m_hHyperTerrainLayer = V_HyperTerrain2Manager::CreateLayer(pTerrain);
        if (record.m_hHyperTerrainLayer == V_INVALID_HANDLE)
            V_Assert::RaiseAndBreak(
                u"m_pDoc->m_LevelSystem.m_TerrainObjects[ terrainLayer ].m_hHyperTerrainLayer != V_INVALID_HANDLE",
                V_THIS_FILE, __LINE__, u"");
        record.m_pHyperTerrainLayer = V_HyperTerrain2Manager::GetLayer(record.m_hHyperTerrainLayer);
        if (record.m_pHyperTerrainLayer == nullptr)
            V_Assert::RaiseAndBreak(u"m_pDoc->m_LevelSystem.m_TerrainObjects[ terrainLayer ].m_pHyperTerrainLayer",
                                    V_THIS_FILE, __LINE__, u"");
    }
    if (m_pEditorTerrains[terrainLayer] != nullptr)
        V_DeleteObject(m_pEditorTerrains[terrainLayer]);
    m_pEditorTerrains[terrainLayer] = V_NewObject<Editor_Terrain>(V_THIS_FILE, __LINE__, pTerrain, m_NumPathingCategories);
    m_LayerBaseHeight[terrainLayer] = pTerrain->GetOrigin().z;
    return m_pEditorTerrains[terrainLayer];
}

Editor_Terrain* Editor_TerrainManager::GetEditorTerrain(uint32_t terrainLayer) const
{
    return terrainLayer < 2 ? m_pEditorTerrains[terrainLayer] : nullptr;
}

float Editor_TerrainManager::GetHeight(uint32_t terrainLayer, float x, float y) const
{
    const Editor_Terrain* pEditorTerrain = GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
        return terrainLayer < 2 ? m_LayerBaseHeight[terrainLayer] : 0.0f;
    const V_Terrain* pActualTerrain = pEditorTerrain->GetTerrain();
    if (pActualTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return m_LayerBaseHeight[terrainLayer];
    }
    return pActualTerrain->GetHeightAt(x, y);
}

float Editor_TerrainManager::GetLayerBaseHeight(uint32_t terrainLayer) const
{
    if (terrainLayer >= 2)
    {
        V_Assert::RaiseAndBreak(u"terrainLayer < V_TERRAIN_LAYER_TOTAL", V_THIS_FILE, __LINE__, u"");
        return 0.0f;
    }
    return m_LayerBaseHeight[terrainLayer];
}

void Editor_TerrainManager::RemoveLayer(uint32_t terrainLayer)
{
    Editor_Terrain* pEditorTerrain = GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    V_DeleteObject(pEditorTerrain);
    m_pEditorTerrains[terrainLayer] = nullptr;
    if (m_pLevel != nullptr)
        m_pLevel->DestroyTerrain(terrainLayer);
}

void Editor_TerrainManager::CheckLayer(uint32_t terrainLayer) const
{
    const Editor_Terrain* pEditorTerrain = GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
    else if (pEditorTerrain->GetTerrain() == nullptr)
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
}

void Editor_TerrainManager::CopyPatch(const V_HyperTerrain2* pPatch)
{
    if (pPatch == nullptr)
        return;
    m_CopiedPatchSize = static_cast<uint32_t>(pPatch->GetSize());
    m_CopiedPatchType = pPatch->GetType();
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
    m_LayerBaseHeight[0] = 0.0f;
    m_LayerBaseHeight[1] = -30.0f;
    m_CopiedPatchType = -1;
}

void Editor_TerrainManager::RestoreDeviceObjects()
{
    for (uint32_t layer = 0; layer < 2; ++layer)
    {
        if (m_pEditorTerrains[layer] == nullptr || m_pEditorTerrains[layer]->GetTerrain() == nullptr)
            continue;
        m_pEditorTerrains[layer]->GetTerrain()->FillStaticBuffers();
        if (m_pLevel != nullptr && m_pLevel->m_TerrainObjects[layer].m_pHyperTerrainLayer != nullptr)
            m_pLevel->m_TerrainObjects[layer].m_pHyperTerrainLayer->m_IsDirty = true;
    }
}
