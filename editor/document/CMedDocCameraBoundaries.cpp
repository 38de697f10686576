#include "editor/cameras/Editor_CameraBoundaryManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/document/MedKeptRecords.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cstring>

// Camera boundaries between the editor and the level's records. A record keeps the rectangle in the file's order
// (left, right, top, bottom) and the boundary by meaning (left, top, right, bottom); the record's flag is the layer's
// default boundary, whose rectangle and drawn picture become the level's mini-map rectangle and image of the layer.
// Which boundary is active is the session's: an opened level shows each layer's default.
// A picture is drawn again only when the level changed since it was drawn. Without the engine a boundary keeps the
// picture its level stored, and the level's mini-map rectangles and images stay as read.

namespace
{
constexpr struct
{
    CameraBoundaryEdge edge;
    CameraBoundaryRectSlot slot;
} kBoundaryRectSlots[] = {
    {CAMERA_BOUNDARY_LEFT, CAMERA_RECT_LEFT},
    {CAMERA_BOUNDARY_RIGHT, CAMERA_RECT_RIGHT},
    {CAMERA_BOUNDARY_TOP, CAMERA_RECT_TOP},
    {CAMERA_BOUNDARY_BOTTOM, CAMERA_RECT_BOTTOM},
};
} // namespace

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
    const uint32_t placed = boundaries.GetSize();
    uint32_t count = 0;
    CameraBoundaryData* pRecords = m_KeptRecords.NewLevelArray<CameraBoundaryData>(placed, table, count);
    uint32_t i = 0;
    for (auto* hNode = boundaries.GetHeadNode(); hNode && pRecords && i < placed; hNode = hNode->next, ++i)
    {
        const Editor_CameraBoundary& boundary = *hNode->element;
        CameraBoundaryData& record = pRecords[i];
        for (const auto& mapping : kBoundaryRectSlots)
            record.m_CameraRect[mapping.slot] = boundary.m_CameraRect[mapping.edge];
        record.m_TerrainLayer = boundary.m_TerrainLayer;
        record.m_IsDefault = boundary.m_IsDefault ? 1 : 0;
        record.m_NameID = FindNameID(table, boundary.GetName());
        const bool drawn = FillBoundaryImage(*hNode->element, record.m_MiniMapImage);
        if (drawn && record.m_IsDefault && boundary.m_TerrainLayer < Level::kMaxMiniMaps)
        {
            const uint32_t layer = boundary.m_TerrainLayer;
            m_LevelSystem.SetMiniMapRectLeft(layer, boundary.m_CameraRect[CAMERA_BOUNDARY_LEFT]);
            m_LevelSystem.SetMiniMapRectTop(layer, boundary.m_CameraRect[CAMERA_BOUNDARY_TOP]);
            m_LevelSystem.SetMiniMapRectRight(layer, boundary.m_CameraRect[CAMERA_BOUNDARY_RIGHT]);
            m_LevelSystem.SetMiniMapRectBottom(layer, boundary.m_CameraRect[CAMERA_BOUNDARY_BOTTOM]);
            std::memcpy(m_LevelSystem.m_MiniMapImages[layer], record.m_MiniMapImage, Level::kMiniMapImageSize);
        }
    }
    m_LevelSystem.m_pCameraBoundaryData = pRecords;
    m_LevelSystem.m_NumCameraBoundaries = count;
}

bool CMedDoc::BuildBoundaryImage(Editor_CameraBoundary& boundary)
{
    Editor_MiniMap& miniMap = boundary.m_MiniMap;
    miniMap.m_pDoc = this;
    const float* rect = boundary.m_CameraRect;
    if (miniMap.IsBuiltFor(static_cast<int32_t>(boundary.m_TerrainLayer), rect, m_GroundEdits))
        return true;
    return miniMap.BuildForLayer(static_cast<int32_t>(boundary.m_TerrainLayer), rect[CAMERA_BOUNDARY_LEFT],
                                 rect[CAMERA_BOUNDARY_TOP], rect[CAMERA_BOUNDARY_RIGHT],
                                 rect[CAMERA_BOUNDARY_BOTTOM]);
}

bool CMedDoc::FillBoundaryImage(Editor_CameraBoundary& boundary, uint8_t* pImage)
{
    uint16_t pixels[Editor_MiniMap::kImagePixels];
    if (BuildBoundaryImage(boundary) && boundary.m_MiniMap.CopyFinalImage(pixels))
    {
        // The file keeps each pixel low byte first.
        for (uint32_t i = 0; i < Editor_MiniMap::kImagePixels; ++i)
        {
            pImage[2 * i] = static_cast<uint8_t>(pixels[i] & 0xFF);
            pImage[2 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        }
        return true;
    }
    std::memset(pImage, 0, CAMERA_BOUNDARY_IMAGE_SIZE);
    std::copy_n(boundary.m_StoredMiniMapImage.begin(),
                std::min<size_t>(boundary.m_StoredMiniMapImage.size(), CAMERA_BOUNDARY_IMAGE_SIZE), pImage);
    return false;
}

void CMedDoc::RebuildMiniMaps()
{
    V_PointerList<Editor_CameraBoundary>& boundaries = m_CameraBoundaryManager.GetBoundaries();
    for (auto* hNode = boundaries.GetHeadNode(); hNode; hNode = hNode->next)
    {
        hNode->element->m_MiniMap.Release();
        BuildBoundaryImage(*hNode->element);
    }
}

void CMedDoc::ImportCameraBoundariesFromLevel(const V_StringTable* pNameTable)
{
    const CameraBoundaryData* pRecords = m_LevelSystem.m_pCameraBoundaryData;
    const uint32_t count = m_LevelSystem.m_NumCameraBoundaries;
    // The stored flags name each layer's default, which becomes its active boundary too. A layer whose records flag
    // none keeps the default adding gives it (its first boundary) and shows that, unless a side file was imported
    // beside boundaries already placed, whose active one stays.
    Editor_CameraBoundary* pDefault[MAX_TERRAIN_LEVELS_PER_MAP] = {};
    Editor_CameraBoundary* pActiveBefore[MAX_TERRAIN_LEVELS_PER_MAP] = {};
    for (uint32_t layer = 0; pNameTable && layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        pActiveBefore[layer] = m_CameraBoundaryManager.GetActiveBoundary(layer);
    bool hasRecords[MAX_TERRAIN_LEVELS_PER_MAP] = {};
    for (uint32_t i = 0; pRecords && i < count; ++i)
    {
        const CameraBoundaryData& record = pRecords[i];
        // A layer above the last is none the editor can show: the level keeps the record as read.
        if (record.m_TerrainLayer >= MAX_TERRAIN_LEVELS_PER_MAP)
        {
            m_KeptRecords.Keep(record, pNameTable ? *pNameTable : m_LevelSystem.m_StringTable);
            continue;
        }
        const V_String name = RestoreImportedName(record.m_NameID, pNameTable, u"Camera Boundary");
        Editor_CameraBoundary* pBoundary = m_CameraBoundaryManager.AddBoundary(name, record.m_TerrainLayer);
        if (!pBoundary)
        {
            m_KeptRecords.Keep(record, pNameTable ? *pNameTable : m_LevelSystem.m_StringTable);
            continue;
        }
        for (const auto& mapping : kBoundaryRectSlots)
            pBoundary->m_CameraRect[mapping.edge] = record.m_CameraRect[mapping.slot];
        pBoundary->m_StoredMiniMapImage.assign(record.m_MiniMapImage,
                                               record.m_MiniMapImage + sizeof(record.m_MiniMapImage));
        hasRecords[record.m_TerrainLayer] = true;
        if (record.m_IsDefault)
            pDefault[record.m_TerrainLayer] = pBoundary;
    }
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
    {
        if (!hasRecords[layer])
            continue;
        if (pDefault[layer])
        {
            m_CameraBoundaryManager.SetDefaultBoundary(pDefault[layer]->GetID());
            m_CameraBoundaryManager.SetActiveBoundary(pDefault[layer]);
        }
        else if (pActiveBefore[layer])
            m_CameraBoundaryManager.SetActiveBoundary(pActiveBefore[layer]);
        else if (Editor_CameraBoundary* pFirst =
                     m_CameraBoundaryManager.FindBoundary(m_CameraBoundaryManager.GetDefaultBoundaryID(layer)))
            m_CameraBoundaryManager.SetActiveBoundary(pFirst);
    }
    m_LevelSystem.FreeCameraBoundaryData();
}
