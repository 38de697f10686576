// The bindings of a placed object to the ground it stands on: the impassable tiles of its footprint, and the clouds
// of the ground on models whose type shows them.

#include "editor/objects/Editor_Object.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"
#include "game/pathing/TileMap.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/instance/V_Mesh.h"
#include "v_modelsystem/instance/V_Model.h"

#include <cmath>
#include <vector>

namespace
{
// Calls the visit with the map bit of every tile under the box that the map holds.
template <typename Visit> void ForFootprintBits(const V_BBox& box, const V_Terrain& terrain, const V_BitArray& map,
                                                Visit&& visit)
{
    TileMap tiles;
    TileMap::BuildFromFootprint(tiles, box, &terrain);
    const uint64_t across = terrain.GetNumTilesAcross();
    for (auto* node = tiles.GetHeadNode(); node; node = node->next)
    {
        const uint64_t bit = node->element.m_TileX + node->element.m_TileY * across;
        if (bit < map.GetNumBits())
            visit(static_cast<uint32_t>(bit));
    }
}

// The models' texture stage and coordinate set of the clouds, and the terrain's coordinate set of its clouds.
constexpr uint32_t kModelCloudStage = 1;
constexpr uint32_t kModelCloudSet = 1;
constexpr uint32_t kTerrainCloudSet = 8;

// The terrain's cloud coordinates at a point: those of the corners of the tile under it, interpolated across the
// tile. Where the coordinates wrap inside the tile (U from near 1 back to near 0, V from near 0 back to near 1) the
// far corner counts one whole texture on, so the interpolation runs on past the seam instead of back across it.
void CloudCoordinatesAt(const V_Terrain& terrain, float x, float y, uint32_t setAcross, uint32_t setDeep, float& u,
                        float& v)
{
    uint32_t column = 0;
    uint32_t row = 0;
    terrain.GetTileAt(x, y, column, row);
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    terrain.GetTilePosition(column, row, x0, y0);
    terrain.GetTilePosition(column + 1, row + 1, x1, y1);
    // On the last column or row both corners are the same tile's: the tile's own width spans it.
    const float tile = terrain.GetGridResolution();
    const float across = x1 > x0 ? x1 - x0 : tile;
    const float deep = y1 > y0 ? y1 - y0 : tile;
    float u0 = terrain.GetTexCoordU(column % setAcross, row % setDeep, kTerrainCloudSet);
    float v0 = terrain.GetTexCoordV(column % setAcross, row % setDeep, kTerrainCloudSet);
    float u1 = terrain.GetTexCoordU((column + 1) % setAcross, (row + 1) % setDeep, kTerrainCloudSet);
    const float v1 = terrain.GetTexCoordV((column + 1) % setAcross, (row + 1) % setDeep, kTerrainCloudSet);
    if (u1 < u0)
        u1 += 1.0f;
    if (v1 > v0)
        v0 += 1.0f;
    u = u0 + (x - x0) / across * (u1 - u0);
    v = v0 + (v1 - v0) * (y - y0) / deep;
}

// The cloud coordinates under every vertex of the model and its attached models, placed by the object's placement
// (its rotation and its x and y), into their second coordinate set.
void MapModelClouds(V_Model& model, const V_Matrix& placement, const V_Terrain& terrain)
{
    const uint32_t setAcross = terrain.GetTexCoordSetTilesAcross(kTerrainCloudSet);
    const uint32_t setDeep = terrain.GetTexCoordSetTilesDeep(kTerrainCloudSet);
    if (setAcross == 0 || setDeep == 0)
        return;
    const V_Vector& scale = model.GetScale();
    for (uint32_t meshIndex = 0; meshIndex < model.GetMeshCount(); ++meshIndex)
    {
        V_Mesh* pMesh = model.GetMesh(meshIndex);
        if (pMesh == nullptr || pMesh->m_pMeshData == nullptr)
            continue;
        if (pMesh->m_pTextureCoordinates[kModelCloudSet] == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pTextureCoordinates", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        const V_MeshData& data = *pMesh->m_pMeshData;
        const uint32_t* pCounts = data.GetPositionPTVCounts();
        const uint32_t* pVertices = data.GetPositionPTVIndices();
        const uint32_t positionCount = data.GetPositionPoolSize();
        if (pCounts == nullptr || pVertices == nullptr || positionCount == 0)
            continue;
        std::vector<V_Vector> positions(positionCount);
        pMesh->GetAnimatedPositions(positionCount, positions.data());
        // Vertices on both sides of a seam of the cloud texture would have a face between them run back across the
        // whole texture: each vertex is taken to the repeat of the texture nearest the object's own coordinates.
        float centreU = 0.0f;
        float centreV = 0.0f;
        CloudCoordinatesAt(terrain, placement.m[12], placement.m[13], setAcross, setDeep, centreU, centreV);
        uint32_t run = 0;
        for (uint32_t position = 0; position < positionCount; ++position)
        {
            // The model's scale is the object's: without it a scaled object would show the clouds of other ground.
            const V_Vector& local = positions[position];
            V_Vector point(local.x * scale.x, local.y * scale.y, local.z * scale.z);
            point.TransformCoord(placement);
            float u = 0.0f;
            float v = 0.0f;
            CloudCoordinatesAt(terrain, point.x, point.y, setAcross, setDeep, u, v);
            u -= std::round(u - centreU);
            v -= std::round(v - centreV);
            for (uint32_t n = 0; n < pCounts[position]; ++n)
                pMesh->SetTextureCoordinates(kModelCloudSet, pVertices[run++], u, v);
        }
    }
    for (uint32_t i = 0; i < model.GetModelAttachmentCount(); ++i)
        if (V_Model* pAttached = model.GetModelAttachment(i))
            MapModelClouds(*pAttached, placement, terrain);
}
} // namespace

void Editor_Object::ApplyCloudMapping(CMedDoc& doc, V_Model& model)
{
    V_Matrix placement;
    placement.SetRotationAndTranslation(m_Rotation, V_Vector(m_Position.x, m_Position.y, 0.0f));
    model.SetTextureCoordinateSet(0, 0, true);
    model.SetTextureCoordinateSet(kModelCloudStage, kModelCloudSet, true);
    model.CreateTextureMappingBuffers(-1, kModelCloudSet, true);
    model.MarkCoordinateSetDirty(kModelCloudSet, true);

    const Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(m_TerrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    model.SetTexture(pEditorTerrain->GetCloudTexture(), kModelCloudStage, true);
    // The model's own material has to draw the second stage; the default one shows no clouds. Its coordinates need
    // no wrapping setting: they run on past the seam and the stage's sampler repeats the texture.
    const HVMATERIALRESOURCE hLoadedMaterial = model.GetLoadedMaterial();
    if (hLoadedMaterial == V_INVALID_HANDLE)
    {
        V_Assert::RaiseAndBreak(u"hLoadedMaterial != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (V_MaterialResourceManager::GetElement(hLoadedMaterial) == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pLoadedMaterial", V_THIS_FILE, __LINE__, u"");
        return;
    }
    MapModelClouds(model, placement, *pTerrain);
}

void Editor_Object::ApplyTypeCloudMapping(CMedDoc& doc)
{
    if (m_pTypeData != nullptr && m_pTypeData->m_ShowsClouds && m_pModel != nullptr)
        ApplyCloudMapping(doc, *m_pModel);
}

void Editor_Object::MarkImpassable(V_BitArray& map, const V_Terrain& terrain, bool noteBits)
{
    V_BBox footprint;
    GetFootprintBox(footprint);
    ForFootprintBits(footprint, terrain, map,
                     [&](uint32_t bit)
                     {
                         if (!map.IsBitSet(bit))
                             return;
                         map.ClearBit(bit);
                         if (noteBits)
                             m_ImpassableBits.push_back(bit);
                     });
    if (noteBits)
        m_ImpassableTiles = ImpassableTiles::Noted;
}

bool Editor_Object::ApplyImpassability(bool impassable, uint32_t pathingCategory)
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (m_pTypeData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (!m_pTypeData->m_CreatesImpassable)
        return false;
    const uint32_t layer = GetTerrainLayer();
    V_BitArray* pMap = pDoc->m_LevelSystem.GetUserImpassabilityMap(layer, pathingCategory);
    if (pMap == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pPassMap", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(layer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }

    if (impassable)
        MarkImpassable(*pMap, *pTerrain, true);
    else
    {
        V_BBox footprint;
        GetFootprintBox(footprint);
        if (m_ImpassableTiles == ImpassableTiles::Noted)
        {
            for (uint32_t bit : m_ImpassableBits)
                if (bit < pMap->GetNumBits())
                    pMap->SetBit(bit, true);
        }
        else if (m_ImpassableTiles == ImpassableTiles::Footprint)
            ForFootprintBits(footprint, *pTerrain, *pMap, [&](uint32_t bit) { pMap->SetBit(bit, true); });
        m_ImpassableBits.clear();
        m_ImpassableTiles = ImpassableTiles::None;

        // What shares a tile with this footprint keeps its tiles impassable: footprints a tile apart may share one.
        V_BBox reach = footprint;
        reach.m_HalfDims.x += pTerrain->GetGridResolution();
        reach.m_HalfDims.y += pTerrain->GetGridResolution();
        Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
        Editor_ObjectManager* const managers[] = {&hub.m_UnitManager, &hub.m_BuildingManager, &hub.m_ObjectManager};
        for (Editor_ObjectManager* pManager : managers)
            for (auto* node = pManager->GetItems().GetHeadNode(); node; node = node->next)
            {
                auto* pOther = static_cast<Editor_Object*>(node->element);
                if (pOther == this || pOther->GetGUID() == GetGUID() || pOther->GetTerrainLayer() != layer ||
                    pOther->m_pTypeData == nullptr || !pOther->m_pTypeData->m_CreatesImpassable)
                    continue;
                V_BBox otherFootprint;
                pOther->GetFootprintBox(otherFootprint);
                // One read from the level still owns its whole footprint: it notes nothing.
                if (pOther->m_ImpassableTiles != ImpassableTiles::None && reach.IntersectsBBox2D(otherFootprint))
                    pOther->MarkImpassable(*pMap, *pTerrain, pOther->m_ImpassableTiles == ImpassableTiles::Noted);
            }
    }

    const uint32_t shownCategory = pDoc->m_CurrentPathingCategory;
    if (shownCategory < pDoc->m_NumEditorPathingCategoryDatas)
        pDoc->RebuildPassability(layer, shownCategory);
    return true;
}
