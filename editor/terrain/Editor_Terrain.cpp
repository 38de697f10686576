// The editor terrain's bookkeeping of edits and its refreshes, clouds, water queries, passability maps, hyper-terrain
// patches and slope node sets. Creation and textures are in Editor_TerrainCreate.cpp.
#include "editor/terrain/Editor_Terrain.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_Water.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "v_decal/V_Decal.h"

#include <algorithm>

Editor_Terrain::Editor_Terrain() : m_CloudTimer(1000)
{
    m_DirtySubQuadTrees.Init(1, 0);
    m_ChangedTiles.Init(128, 128);
    m_ChangedVertices.Init(128, 128);
    Reset();
}

Editor_Terrain::~Editor_Terrain()
{
    Reset();
}

void Editor_Terrain::Reset()
{
    m_pTerrain = nullptr;
    m_pHyperTerrainLayer = nullptr;
    m_pDoc = nullptr;
    m_TerrainLayer = -1;
    m_TerrainSet.Reset();
    m_TerrainSet.m_Name.Clear();
    m_DirtySubQuadTrees.FreeAll();
    m_DirtySubQuadTreeBits.Release();
    m_ChangedTileBits.Release();
    m_ChangedVertexBits.Release();
    m_ChangedTiles.FreeAll();
    m_ChangedVertices.FreeAll();
    m_SplitVertexBits.Release();
    if (m_pStrictPassMap != nullptr)
        V_DeleteArray(m_pStrictPassMap);
    m_pStrictPassMap = nullptr;
    m_TotalStrictPassMaps = 0;
    ReleaseBaseTextures();
    m_hCloudTexture = V_INVALID_HANDLE;
    m_CloudMap.Free();
    m_CloudCover = 0.0f;
    ReleasePassabilityBuffers();
    m_SlopeNodeManager.Shutdown();
}

void Editor_Terrain::ReleaseBaseTextures()
{
    V_TextureManager::ReleaseTexture(m_hTerrainBaseTexture);
    V_TextureManager::ReleaseTexture(m_hTerrainAlphaTexture);
    m_hTerrainBaseTexture = m_hTerrainAlphaTexture = V_INVALID_HANDLE;
}

void Editor_Terrain::ReleasePassabilityBuffers()
{
    V_VertexBufferManager::DestroyVertexBuffer(m_hPassabilityVertexBuffer);
    V_IndexBufferManager::DestroyIndexBuffer(m_hPassabilityIndexBuffer);
    m_hPassabilityVertexBuffer = V_INVALID_HANDLE;
    m_hPassabilityIndexBuffer = V_INVALID_HANDLE;
    m_NumPassabilityVerts = m_NumPassabilityIndices = 0;
}

// --- Vertex bookkeeping -------------------------------------------------------------------------------------------

void Editor_Terrain::UpdateVertex(uint32_t vertX, uint32_t vertY)
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t numVertsAcross = m_pTerrain->GetNumVertsAcross();
    const uint32_t numVertsDeep = m_pTerrain->GetNumVertsDeep();
    if (vertX >= numVertsAcross)
        V_Assert::RaiseAndBreak(u"vertX < numVertsAcross", V_THIS_FILE, __LINE__, u"");
    if (vertY >= numVertsDeep)
        V_Assert::RaiseAndBreak(u"vertY < numVertsDeep", V_THIS_FILE, __LINE__, u"");
    if (vertX >= numVertsAcross || vertY >= numVertsDeep)
        return;
    // The sub-quad-trees of one axis that hold a tile touching the vertex: one inside a tree, both trees on an inner
    // boundary, and only the first or last tree on the terrain's own edges.
    struct Span
    {
        uint32_t first, count;
    };
    const auto span = [](uint32_t vert, uint32_t tilesPerSubQuadTree, uint32_t lastVert, const char16_t* assertion)
    {
        const uint32_t subQuadTree = tilesPerSubQuadTree != 0 ? vert / tilesPerSubQuadTree : 0;
        if (tilesPerSubQuadTree == 0 || vert % tilesPerSubQuadTree != 0 || vert == 0 || vert == lastVert)
            return Span{subQuadTree, 1};
        if (subQuadTree == 0)
        {
            V_Assert::RaiseAndBreak(assertion, V_THIS_FILE, __LINE__, u"");
            return Span{0, 1};
        }
        return Span{subQuadTree - 1, 2};
    };
    const Span columns =
        span(vertX, m_pTerrain->GetNumTilesAcrossPerSubQuadTree(), numVertsAcross - 1, u"subQuadTreeX > 0");
    const Span rows = span(vertY, m_pTerrain->GetNumTilesDeepPerSubQuadTree(), numVertsDeep - 1, u"subQuadTreeY > 0");
    for (uint32_t row = rows.first; row < rows.first + rows.count; ++row)
        for (uint32_t column = columns.first; column < columns.first + columns.count; ++column)
            MarkSubQuadTreeDirty(column, row);
}

namespace
{
void AddNewChangedOffset(V_BitArray& bits, V_CopyList<uint32_t>& list, uint32_t offset)
{
    if (offset >= bits.GetNumBits())
    {
        V_Assert::RaiseAndBreak(u"offset < numVerts", V_THIS_FILE, __LINE__, u"");
        return;
    }
    bits.SetBit(offset, true);
    list.AddTail(offset);
}

// Appends the offset to the list unless its bit says it is there already. A brush step asks eleven times per
// vertex, mostly for offsets already there: that answer stays small enough to inline.
inline void AddChangedOffset(V_BitArray& bits, V_CopyList<uint32_t>& list, uint32_t offset)
{
    if (offset < bits.GetNumBits() && bits.IsBitSet(offset))
        return;
    AddNewChangedOffset(bits, list, offset);
}
} // namespace

void Editor_Terrain::MarkVertexChanged(uint32_t vertX, uint32_t vertY)
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t w = m_pTerrain->GetNumVertsAcross();
    const uint32_t d = m_pTerrain->GetNumVertsDeep();
    if (vertX >= w)
        V_Assert::RaiseAndBreak(u"vertX < numVertsAcross", V_THIS_FILE, __LINE__, u"");
    if (vertY >= d)
        V_Assert::RaiseAndBreak(u"vertY < numVertsDeep", V_THIS_FILE, __LINE__, u"");
    if (vertX >= w || vertY >= d)
        return;
    const uint32_t e = vertY * w + vertX;
    const auto addTile = [this](uint32_t offset) { AddChangedOffset(m_ChangedTileBits, m_ChangedTiles, offset); };
    const auto addVertex = [this](uint32_t offset)
    { AddChangedOffset(m_ChangedVertexBits, m_ChangedVertices, offset); };
    // The tiles whose corners include the vertex, each named by its lower-left corner.
    addTile(e);
    if (vertX > 0)
        addTile(e - 1);
    if (vertY > 0)
        addTile(e - w);
    if (vertX > 0 && vertY > 0)
        addTile(e - w - 1);
    // The vertex and those sharing a triangle with it (the tiles split from (c + 1, r) to (c, r + 1)).
    addVertex(e);
    if (vertX > 0)
    {
        addVertex(e - 1);
        if (vertY < d - 1)
            addVertex(e + w - 1);
    }
    if (vertX < w - 1)
    {
        addVertex(e + 1);
        if (vertY > 0)
            addVertex(e - w + 1);
    }
    if (vertY < d - 1)
        addVertex(e + w);
    if (vertY > 0)
        addVertex(e - w);
}

void Editor_Terrain::MarkSubQuadTreeDirty(uint32_t subQuadTreeX, uint32_t subQuadTreeY)
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t across = m_pTerrain->GetNumSubQuadTreesAcross();
    const uint32_t deep = m_pTerrain->GetNumSubQuadTreesDeep();
    if (across == 0 || deep == 0)
        return;
    subQuadTreeX = std::min(subQuadTreeX, across - 1);
    subQuadTreeY = std::min(subQuadTreeY, deep - 1);
    const uint32_t bit = subQuadTreeX + subQuadTreeY * across;
    if (bit >= m_DirtySubQuadTreeBits.GetNumBits() || m_DirtySubQuadTreeBits.IsBitSet(bit))
        return;
    V_TerrainSubQuadTree* pSubQuadTree = m_pTerrain->GetSubQuadTree(subQuadTreeX, subQuadTreeY);
    if (pSubQuadTree == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSubQuadTree", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_DirtySubQuadTrees.AddTail(pSubQuadTree);
    m_DirtySubQuadTreeBits.SetBit(bit, true);
}

void Editor_Terrain::AddChangedTile(uint32_t offset)
{
    AddChangedOffset(m_ChangedTileBits, m_ChangedTiles, offset);
}

void Editor_Terrain::AddChangedVertex(uint32_t offset)
{
    AddChangedOffset(m_ChangedVertexBits, m_ChangedVertices, offset);
}

void Editor_Terrain::ClearDirtySubQuadTrees()
{
    if (m_DirtySubQuadTreeBits.GetNumBits() == 0)
        V_Assert::RaiseAndBreak(u"numSubQuadTrees > 0", V_THIS_FILE, __LINE__, u"");
    m_DirtySubQuadTrees.RemoveAll();
    m_DirtySubQuadTreeBits.ClearAll();
}

void Editor_Terrain::ClearChangedVertices()
{
    m_ChangedTiles.Clear();
    m_ChangedVertices.Clear();
    m_ChangedTileBits.ClearAll();
    m_ChangedVertexBits.ClearAll();
}

// --- Refresh ------------------------------------------------------------------------------------------------------

void Editor_Terrain::UpdateDirtyBounds()
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pTerrain->UpdateBoundingSpheres(m_DirtySubQuadTrees);
}

void Editor_Terrain::UpdateChangedNormals()
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pTerrain->RebuildSurface(m_ChangedTiles, m_ChangedVertices);
}

void Editor_Terrain::RebuildDirtyBuffers()
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pTerrain->FillStaticBuffers(m_DirtySubQuadTrees);
}

void Editor_Terrain::RebuildDirtyTexturePasses()
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pTerrain->RefreshTextureCoordinateLookups(m_DirtySubQuadTrees);
}

void Editor_Terrain::RebuildAllBuffers()
{
    if (m_pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pTerrain->FillStaticBuffers();
}

// --- Clouds -------------------------------------------------------------------------------------------------------

void Editor_Terrain::UpdateClouds(CMedDoc* pDoc, bool extra)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t elapsed = static_cast<uint32_t>(m_CloudTimer.GetTime());
    // A level may hold humidities outside 0 to 100; the cloud map takes covers of 0 to 1 only.
    m_CloudCover =
        std::clamp(pDoc->m_LevelSystem.GetHumidity(static_cast<uint32_t>(m_TerrainLayer)) * 0.01f, 0.0f, 1.0f);
    if (pDoc->m_ShowClouds)
    {
        m_CloudMap.SetHumidity(m_CloudCover);
        m_CloudMap.Update(elapsed, m_CloudCover, extra);
        pDoc->m_LevelSystem.UpdateEnvironment(static_cast<uint32_t>(m_TerrainLayer), elapsed);
    }
    else
    {
        m_CloudMap.SetHumidity(0.0f);
        m_CloudMap.Update(elapsed, 0.0f, extra);
    }
}

// --- Water queries ------------------------------------------------------------------------------------------------

namespace
{
// The application word of the decal's terrain vertex nearest the point; 0 (no lake) without a terrain.
uint32_t DecalVertexFlags(const V_Decal* pDecal, float x, float y)
{
    const V_Terrain* pTerrain = pDecal->m_pTerrain;
    if (pTerrain == nullptr || pTerrain->IsEmpty())
        return 0;
    uint32_t index = 0;
    pTerrain->GetClosestVertexIndex(x, y, index);
    const V_TerrainVertex* pVertex = pTerrain->GetVertex(index);
    return pVertex != nullptr ? pVertex->m_ApplicationFlags : 0;
}
} // namespace

bool Editor_Terrain::IsDecalPointInLake(V_Decal* pDecal, float x, float y)
{
    if (pDecal == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDecal", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    return DecalVertexFlags(pDecal, x, y) > 0xFFFFu;
}

float Editor_Terrain::GetDecalWaterDepth(V_Decal* pDecal, float x, float y)
{
    CMedDoc* pDoc = Editor_Placeable::GetActiveDocument();
    if (pDecal == nullptr)
        V_Assert::RaiseAndBreak(u"pDecal", V_THIS_FILE, __LINE__, u"");
    if (pDoc == nullptr || pDecal == nullptr)
        return 0.0f;
    const uint32_t flags = DecalVertexFlags(pDecal, x, y);
    if (flags <= 0xFFFFu)
        return 0.0f;
    const Editor_Water* pWaterDepthFoundLakeData = pDoc->m_WaterManager.FindLake(V_TERRAIN_GET_LAKE_ID(flags));
    if (pWaterDepthFoundLakeData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pWaterDepthFoundLakeData", V_THIS_FILE, __LINE__, u"");
        return 0.0f;
    }
    const float h = pDecal->m_pTerrain->GetHeightAt(x, y);
    const float w = pWaterDepthFoundLakeData->GetWaterHeight(pDoc);
    return h < w ? w - h : 0.0f;
}

// --- Passability --------------------------------------------------------------------------------------------------

V_BitArray* Editor_Terrain::GetStrictPassabilityMap(uint32_t pathingCategoryIndex)
{
    if (pathingCategoryIndex >= m_TotalStrictPassMaps)
    {
        V_Assert::RaiseAndBreak(u"pathingCategoryIndex < m_TotalStrictPassMaps", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    return &m_pStrictPassMap[pathingCategoryIndex];
}

// --- Hyper-terrain patches ----------------------------------------------------------------------------------------

V_HyperTerrain2* Editor_Terrain::GetPatchInSlot(uint32_t slot) const
{
    if (m_pHyperTerrainLayer == nullptr)
        return nullptr;
    const HVHYPERTERRAIN hPatch = m_pHyperTerrainLayer->GetSortHandle(slot);
    return hPatch != nullptr ? hPatch->element : nullptr;
}

V_HyperTerrain2* Editor_Terrain::FindPatch(float x, float y, uint32_t size, int32_t typeIndex) const
{
    for (uint32_t slot = 0; slot < V_HYPER_TERRAIN_MAX_PATCHES; ++slot)
    {
        V_HyperTerrain2* pPatch = GetPatchInSlot(slot);
        if (pPatch != nullptr && pPatch->GetX() == x && pPatch->GetY() == y &&
            static_cast<uint32_t>(pPatch->GetSize()) == size && pPatch->GetType() == typeIndex)
            return pPatch;
    }
    return nullptr;
}

bool Editor_Terrain::PlaceHyperTerrainPatch(CMedDoc* pDoc, float x, float y, uint32_t size, float startValue,
                                            int32_t typeIndex)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (m_pHyperTerrainLayer == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pHyperTerrainLayer", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const float extent = static_cast<float>(size);
    if (x < 0.0f || y < 0.0f || x + extent > pDoc->m_LevelSystem.GetTopLayerWidth() ||
        y + extent > pDoc->m_LevelSystem.GetTopLayerDepth())
        return false;
    // One unit inside the patch on every side, so that a patch may share an edge with another.
    if (PatchOverlapsAny(V_RectT<float>(x + 1.0f, y + 1.0f, x + extent - 1.0f, y + extent - 1.0f)))
        return false;
    if (typeIndex < 0 || static_cast<uint32_t>(typeIndex) >= pDoc->m_NumEditorHyperTerrainTypeDatas ||
        pDoc->m_pEditorHyperTerrainTypeData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"typeIndex < m_NumEditorHyperTerrainTypeDatas", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const EditorHyperTerrainTypeData& type = pDoc->m_pEditorHyperTerrainTypeData[typeIndex];
    // The layer refuses a patch past its 256: then nothing was placed.
    if (m_pHyperTerrainLayer->CreatePatch(x, y, static_cast<int32_t>(size), startValue, typeIndex, type.m_ReGrowRate,
                                          type.m_TextureVariants[0]) == V_INVALID_HANDLE)
        return false;
    m_pHyperTerrainLayer->ShowPatches();
    return true;
}

void Editor_Terrain::DeleteHyperTerrainPatch(V_HyperTerrain2* pPatch)
{
    if (m_pHyperTerrainLayer != nullptr && pPatch != nullptr)
        m_pHyperTerrainLayer->RemovePatch(pPatch);
}

void Editor_Terrain::DeleteHyperTerrainPatchAt(float x, float y, uint32_t size, int32_t typeIndex)
{
    DeleteHyperTerrainPatch(FindPatch(x, y, size, typeIndex));
}

void Editor_Terrain::MoveHyperTerrainPatch(float x, float y, uint32_t size, int32_t typeIndex, float newX, float newY)
{
    if (V_HyperTerrain2* pPatch = FindPatch(x, y, size, typeIndex))
    {
        pPatch->MoveTo(newX, newY);
        m_pHyperTerrainLayer->RebuildPatchGrid();
    }
}

bool Editor_Terrain::PatchOverlapsOthers(const V_RectT<float>& rect, const V_HyperTerrain2* pExceptPatch)
{
    for (uint32_t slot = 0; slot < V_HYPER_TERRAIN_MAX_PATCHES; ++slot)
    {
        const V_HyperTerrain2* pPatch = GetPatchInSlot(slot);
        if (pPatch == nullptr || pPatch == pExceptPatch)
            continue;
        const float minX = pPatch->GetX(), minY = pPatch->GetY();
        const float maxX = minX + pPatch->GetWidth(), maxY = minY + pPatch->GetDepth();
        if (!(maxX < rect.x0 || minX > rect.x1 || maxY < rect.y0 || minY > rect.y1))
            return true;
    }
    return false;
}

bool Editor_Terrain::PatchOverlapsAny(const V_RectT<float>& rect)
{
    return PatchOverlapsOthers(rect, nullptr);
}

void Editor_Terrain::InvalidateHyperTerrainMesh()
{
    if (m_pHyperTerrainLayer == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pHyperTerrainLayer", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pHyperTerrainLayer->m_IsDirty = true;
}

// --- Slope node sets ----------------------------------------------------------------------------------------------

bool Editor_Terrain::PickSlopeNode(const V_Vector& start, const V_Vector& end, bool add, bool toggle)
{
    return m_SlopeNodeManager.SelectNodeAt(start, end, add, toggle);
}

void Editor_Terrain::SelectSlopeNodesInFrustum(const RECT& rect)
{
    m_SlopeNodeManager.SelectInFrustum(rect);
}

V_PointerList<Editor_Placeable>* Editor_Terrain::GetSelectedSlopeNodes()
{
    return &m_SlopeNodeManager.GetSelectedItems();
}

void Editor_Terrain::ClearVisibleSlopeNodes()
{
    m_SlopeNodeManager.ClearVisibleItems();
}

uint32_t Editor_Terrain::AddSlopeNodeSet(const V_String& name)
{
    if (name.IsEmpty())
        return 0;
    if (m_SlopeNodeManager.FindSlopeNodeSet(name) != nullptr)
        return 1;
    const bool success = m_SlopeNodeManager.CreateSlopeNodeSet(name, static_cast<uint32_t>(m_TerrainLayer));
    if (!success)
    {
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
        return 0;
    }
    return 2;
}

bool Editor_Terrain::RenameSlopeNodeSet(const V_String& newName, const V_String& oldName)
{
    if (newName.IsEmpty() || m_SlopeNodeManager.FindSlopeNodeSet(newName) != nullptr)
        return false;
    SlopeNodeSet* pSlopeNodeSetToRename = m_SlopeNodeManager.FindSlopeNodeSet(oldName);
    if (pSlopeNodeSetToRename == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pSlopeNodeSetToRename", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    pSlopeNodeSetToRename->m_Name = newName;
    return true;
}

bool Editor_Terrain::RemoveSlopeNodeSet(const V_String& name)
{
    SlopeNodeSet* pSlopeNodeSet = m_SlopeNodeManager.FindSlopeNodeSet(name);
    if (pSlopeNodeSet == nullptr)
        return false;
    m_SlopeNodeManager.GetSlopeNodeSets().RemovePtr(pSlopeNodeSet);
    return true;
}
