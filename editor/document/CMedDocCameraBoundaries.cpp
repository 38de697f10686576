#include "editor/document/CMedDoc.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstring>

// Camera boundaries between the editor and the level's records. The boundaries' pictures come from the mini map;
// until a boundary has one, its record and the level's image of its layer hold zeros.

void CMedDoc::CollectCameraBoundaryNames(V_Pool<V_String>& pool)
{
    V_PointerList<Editor_CameraBoundary>& boundaries = m_CameraBoundaryManager.GetBoundaries();
    for (auto* hNode = boundaries.GetHeadNode(); hNode; hNode = hNode->next)
        pool.Add(hNode->element->GetName(), false);
}

void CMedDoc::ExportCameraBoundariesToLevel(const V_StringTable& table)
{
    m_LevelSystem.FreeCameraBoundaryData();
    V_PointerList<Editor_CameraBoundary>& boundaries = m_CameraBoundaryManager.GetBoundaries();
    const uint32_t count = boundaries.GetSize();
    CameraBoundaryData* pRecords = count ? V_NewArray<CameraBoundaryData>(count, V_THIS_FILE, __LINE__) : nullptr;
    uint32_t i = 0;
    for (auto* hNode = boundaries.GetHeadNode(); hNode && pRecords && i < count; hNode = hNode->next, ++i)
    {
        const Editor_CameraBoundary& boundary = *hNode->element;
        CameraBoundaryData& record = pRecords[i];
        std::memcpy(record.m_CameraRect, boundary.m_CameraRect, sizeof(record.m_CameraRect));
        record.m_TerrainLayer = boundary.m_TerrainLayer;
        record.m_IsActive = boundary.m_IsDefault ? 1 : 0;
        uint32_t nameID = V_MAX_ULONG;
        record.m_NameID = table.Find(boundary.GetName(), nameID) ? nameID : V_MAX_ULONG;
        std::memset(record.m_MiniMapImage, 0, sizeof(record.m_MiniMapImage));
        if (!boundary.m_IsDefault || boundary.m_TerrainLayer >= MAX_TERRAIN_LEVELS_PER_MAP)
            continue;
        const uint32_t layer = boundary.m_TerrainLayer;
        m_LevelSystem.SetMiniMapRectLeft(layer, boundary.m_CameraRect[CAMERA_BOUNDARY_LEFT]);
        m_LevelSystem.SetMiniMapRectTop(layer, boundary.m_CameraRect[CAMERA_BOUNDARY_TOP]);
        m_LevelSystem.SetMiniMapRectRight(layer, boundary.m_CameraRect[CAMERA_BOUNDARY_RIGHT]);
        m_LevelSystem.SetMiniMapRectBottom(layer, boundary.m_CameraRect[CAMERA_BOUNDARY_BOTTOM]);
        std::memcpy(m_LevelSystem.m_MiniMapImages[layer], record.m_MiniMapImage, Level::kMiniMapImageSize);
    }
    m_LevelSystem.m_pCameraBoundaryData = pRecords;
    m_LevelSystem.m_NumCameraBoundaries = pRecords ? count : 0;
}

void CMedDoc::ImportCameraBoundariesFromLevel()
{
    const CameraBoundaryData* pRecords = m_LevelSystem.m_pCameraBoundaryData;
    const uint32_t count = m_LevelSystem.m_NumCameraBoundaries;
    for (uint32_t i = 0; pRecords && i < count; ++i)
    {
        const CameraBoundaryData& record = pRecords[i];
        const V_String* pStr = m_LevelSystem.GetString(record.m_NameID);
        if (!pStr)
        {
            V_Assert::RaiseAndBreak(u"pStr", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        // A file's layer outside the two is not the editor's to keep.
        if (record.m_TerrainLayer >= MAX_TERRAIN_LEVELS_PER_MAP)
            continue;
        V_String name;
        name = *pStr;
        uint32_t used = 0;
        if (m_UsedNames.Find(name, used))
            name.Append(*pStr);
        Editor_CameraBoundary* pBoundary = m_CameraBoundaryManager.AddBoundary(name, record.m_TerrainLayer);
        if (!pBoundary)
            continue;
        std::memcpy(pBoundary->m_CameraRect, record.m_CameraRect, sizeof(pBoundary->m_CameraRect));
        // The stored flags decide the defaults: a layer whose records name none keeps none.
        if (record.m_IsActive)
        {
            m_CameraBoundaryManager.SetDefaultBoundary(pBoundary->GetID());
            m_CameraBoundaryManager.SetActiveBoundary(pBoundary);
        }
        else if (pBoundary->m_IsDefault)
            m_CameraBoundaryManager.ClearDefaultBoundary(record.m_TerrainLayer);
    }
    m_LevelSystem.FreeCameraBoundaryData();
}
