/*
 * Owns the patches laid over one terrain, finds them by position and draws the visible ones from
 * one shared vertex buffer. Init or Load must bind a terrain before patches can be added. The
 * patch list is the owner; the cell grid and the sort table hold handles into it, and the draw
 * list holds the same patch pointers, so each has to be brought up to date when a patch goes.
 * Drawing is lazy: a dirty flag makes Draw rebuild the mesh, during which patches claim vertices
 * from the locked buffer, and later draws reuse that result until the flag is set again.
 */
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <cstring>

namespace
{
constexpr float kSortMarkerSpacing = 5.0f;
// The value of D3DLOCK_DISCARD: the old buffer contents are given up, so a rebuild has to write
// the whole mesh again, not just the patches that changed.
constexpr DWORD kLockDiscard = 0x2000;

} // namespace

V_HyperTerrain2Layer::V_HyperTerrain2Layer() = default;

// The texture ID list is freed here because Reset leaves it alone; it outlives a change of
// terrain.
V_HyperTerrain2Layer::~V_HyperTerrain2Layer()
{
    Reset();
    m_ObjectSort.Kill();
    V_FreeArray(m_pTextureIDs);
}

// Can fail after the terrain and material are already set, so both callers run Reset on failure to
// undo the partial binding.
bool V_HyperTerrain2Layer::BindTerrain(V_Terrain* pTerrain)
{
    V_ASSERT_MSG(pTerrain, u"pTerrain");
    // Written as a negated "greater than" so that a NaN size is refused along with zero and
    // negative ones.
    if (!pTerrain || !(pTerrain->GetWorldWidth() > 0.0f) || !(pTerrain->GetWorldDepth() > 0.0f))
        return false;
    m_pTerrain = pTerrain;
    m_hVertexBuffer = V_HyperTerrain2Manager::GetVertexBuffer();
    V_ASSERT_MSG(m_hVertexBuffer != V_INVALID_HANDLE, u"m_hVertexBuffer != V_INVALID_HANDLE");
    m_hMaterial = V_MaterialManager::CreateMaterial();
    V_ASSERT_MSG(m_hMaterial != V_INVALID_HANDLE, u"m_hMaterial != V_INVALID_HANDLE");
    if (m_hVertexBuffer == V_INVALID_HANDLE || m_hMaterial == V_INVALID_HANDLE)
        return false;
    m_ObjectSort.Init(pTerrain->GetWorldWidth(), pTerrain->GetWorldDepth(), kSortMarkerSpacing,
                      V_HYPER_TERRAIN_MAX_PATCHES, V_HYPER_TERRAIN_MAX_PATCHES);
    // The cast rounds down, so a partial cell at the far edge is dropped: a width of 100 gives
    // 12.5, hence 12 cells, and the last 4 units belong to no cell.
    m_NumCellsAcross = static_cast<uint32_t>(pTerrain->GetWorldWidth() * 0.125f);
    m_NumCellsDeep = static_cast<uint32_t>(pTerrain->GetWorldDepth() * 0.125f);
    return true;
}

bool V_HyperTerrain2Layer::AllocatePatchGrid()
{
    V_FreeArray(m_pPatchGrid);
    const uint32_t numCells = m_NumCellsAcross * m_NumCellsDeep;
    // A terrain smaller than one cell in either direction still counts as success. The grid stays
    // null, IsOnPatchGrid then refuses every origin, and the lookups return nothing.
    if (numCells == 0)
        return true;
    m_pPatchGrid = V_NewArray<HVHYPERTERRAIN>(numCells, V_THIS_FILE, __LINE__);
    return m_pPatchGrid != nullptr;
}

// Starts from an empty layer, so calling it again destroys the patches of the previous terrain.
bool V_HyperTerrain2Layer::Init(V_Terrain* pTerrain)
{
    Reset();
    if (BindTerrain(pTerrain) && AllocatePatchGrid())
        return true;
    Reset();
    return false;
}

bool V_HyperTerrain2Layer::Load(V_File& file, V_Terrain* pTerrain)
{
    Reset();
    // The grid is needed before the patches are read: a patch whose origin is off it is refused.
    if (BindTerrain(pTerrain) && AllocatePatchGrid() && Read(file))
    {
        // LoadPatch does not touch the grid; one rebuild after the whole block is read replaces a
        // rebuild per patch.
        RebuildPatchGrid();
        return true;
    }
    Reset();
    return false;
}

void V_HyperTerrain2Layer::Reset()
{
    m_pTerrain = nullptr;
    if (m_hMaterial != V_INVALID_HANDLE)
        V_MaterialManager::DestroyMaterial(m_hMaterial);
    m_hMaterial = V_INVALID_HANDLE;
    m_hVertexBuffer = V_INVALID_HANDLE;
    m_pLockedVertexBuffer = m_pLockedVertexBufferEnd = nullptr;
    m_NumTriangles = 0;
    // Emptied before the patches are deleted, because it holds the same pointers without owning
    // them.
    m_DrawList.RemoveAll();
    // Removed patches are destroyed here rather than left allocated: the layer is their only owner.
    while (V_HyperTerrain2* pPatch = m_PatchList.RemoveHead())
    {
        pPatch->Reset();
        V_DeleteObject(pPatch);
    }
    ClearSortHandles();
    m_ObjectSort.Kill();
    V_FreeArray(m_pPatchGrid);
    m_NumCellsAcross = m_NumCellsDeep = 0;
    m_LODScale = 1.0f;
    m_MeshOverflowed = false;
}

// Tests the origin only; the patch itself may reach past the grid. The far edges are excluded
// because an origin exactly on them would index one cell beyond the last.
bool V_HyperTerrain2Layer::IsOnPatchGrid(float x0, float y0) const
{
    return x0 >= 0.0f && y0 >= 0.0f && x0 < static_cast<float>(m_NumCellsAcross) * V_HYPER_TERRAIN_CELL_SIZE &&
           y0 < static_cast<float>(m_NumCellsDeep) * V_HYPER_TERRAIN_CELL_SIZE;
}

// Expects a patch that Create or Load has already filled, since its texture ID and position are
// read here. The grid is left stale, so the caller has to rebuild it afterwards.
HVHYPERTERRAIN V_HyperTerrain2Layer::AddPatch(V_HyperTerrain2* pPatch)
{
    AddTextureID(pPatch->GetTextureID());
    HVHYPERTERRAIN hPatch = m_PatchList.AddTail(pPatch);
    V_ASSERT_MSG(hPatch != V_INVALID_HANDLE, u"hHyperTerrain != V_INVALID_HANDLE");
    if (hPatch == V_INVALID_HANDLE)
        return V_INVALID_HANDLE;
    // The sort entry is made first, under an ID that leads back to the list handle; only then is
    // there something for PlaceInSort to position.
    pPatch->AddToSort(&m_ObjectSort, AssignSortID(hPatch));
    pPatch->PlaceInSort();
    return hPatch;
}

HVHYPERTERRAIN V_HyperTerrain2Layer::CreatePatch(float x0, float y0, int32_t size, float initialHeightOffset,
                                                 int32_t type, uint32_t updateInterval, uint32_t textureID)
{
    // The patch grid is indexed by the origin's cell, so an origin off it is refused rather than written past.
    if (!m_pTerrain || m_PatchList.GetSize() >= V_HYPER_TERRAIN_MAX_PATCHES || !IsOnPatchGrid(x0, y0) || size < 1 ||
        size > V_HYPER_TERRAIN_LARGEST_PATCH_SIZE)
        return V_INVALID_HANDLE;
    V_HyperTerrain2* pPatch = V_NewObject<V_HyperTerrain2>(V_THIS_FILE, __LINE__);
    V_ASSERT_MSG(pPatch, u"pHyperTerrain");
    if (!pPatch->Create(this, m_pTerrain, x0, y0, size, initialHeightOffset, type, updateInterval, textureID))
    {
        // The patch has not entered the list, sort or grid yet, so deleting it is all the cleanup
        // needed.
        V_DeleteObject(pPatch);
        return V_INVALID_HANDLE;
    }
    HVHYPERTERRAIN hPatch = AddPatch(pPatch);
    RebuildPatchGrid();
    return hPatch;
}

HVHYPERTERRAIN V_HyperTerrain2Layer::LoadPatch(V_File& file)
{
    if (!m_pTerrain || m_PatchList.GetSize() >= V_HYPER_TERRAIN_MAX_PATCHES)
        return V_INVALID_HANDLE;
    V_HyperTerrain2* pPatch = V_NewObject<V_HyperTerrain2>(V_THIS_FILE, __LINE__);
    V_ASSERT_MSG(pPatch, u"pHyperTerrain");
    // Origin and size are known only once the record has been read, so these limits are checked
    // after Load, whereas CreatePatch checks them before allocating.
    if (!pPatch->Load(file, this, m_pTerrain) || !IsOnPatchGrid(pPatch->GetX(), pPatch->GetY()) ||
        pPatch->GetSize() > V_HYPER_TERRAIN_LARGEST_PATCH_SIZE)
    {
        V_DeleteObject(pPatch);
        return V_INVALID_HANDLE;
    }
    return AddPatch(pPatch);
}

// A patch that is not in this layer's list is ignored. Otherwise it is deleted, so the caller's
// pointer is dead on return.
void V_HyperTerrain2Layer::RemovePatch(V_HyperTerrain2* pPatch)
{
    HVHYPERTERRAIN hPatch = FindPatchHandle(pPatch);
    if (!hPatch)
        return;
    pPatch->RemoveFromSort(&m_ObjectSort);
    // Must come before RemoveAt, as the slot is found by comparing with the handle of the list
    // node.
    ReleaseSortID(hPatch);
    pPatch->Reset();
    m_PatchList.RemoveAt(hPatch);
    if (V_PointerList<V_HyperTerrain2>::Node* hDrawn = m_DrawList.FindPtr(pPatch))
    {
        m_DrawList.RemoveAt(hDrawn);
        // The built mesh still contains this patch. Removing one that was not being drawn leaves
        // the mesh valid and costs no rebuild.
        m_IsDirty = true;
    }
    // Cells store list handles, so the cell of the removed patch would otherwise keep pointing at
    // a node that is gone.
    RebuildPatchGrid();
    V_DeleteObject(pPatch);
}

void V_HyperTerrain2Layer::RemovePatchByHandle(HVHYPERTERRAIN hPatch)
{
    if (hPatch && hPatch->element)
        RemovePatch(hPatch->element);
}

HVHYPERTERRAIN V_HyperTerrain2Layer::GetCell(uint32_t cx, uint32_t cy) const
{
    if (!m_pPatchGrid || cx >= m_NumCellsAcross || cy >= m_NumCellsDeep)
        return V_INVALID_HANDLE;
    // Cells are stored row by row: with 16 cells across, cell (3, 2) is entry 2 * 16 + 3 = 35.
    return m_pPatchGrid[cy * m_NumCellsAcross + cx];
}

// Returns the patch whose origin shares the point's 8-unit cell, which is not a test of whether
// the patch covers the point. For example (20, 9) scales to (2.5, 1.125) and looks in cell (2, 1).
V_HyperTerrain2* V_HyperTerrain2Layer::GetPatchAt(float x, float y) const
{
    // Negative positions truncate towards cell 0; they lie off the grid.
    if (!(x >= 0.0f) || !(y >= 0.0f))
        return nullptr;
    const float cx = x * 0.125f;
    const float cy = y * 0.125f;
    // Compared as floats before the casts, because converting a float too large for uint32_t is
    // undefined.
    if (cx >= static_cast<float>(m_NumCellsAcross) || cy >= static_cast<float>(m_NumCellsDeep))
        return nullptr;
    HVHYPERTERRAIN hPatch = GetCell(static_cast<uint32_t>(cx), static_cast<uint32_t>(cy));
    return hPatch ? hPatch->element : nullptr;
}

// Needed after patches are added or removed. If two origins fall in one cell, the patch later in
// the list takes it; the earlier one stays in the list and can still be drawn, but GetPatchAt no
// longer finds it.
void V_HyperTerrain2Layer::RebuildPatchGrid()
{
    if (!m_pPatchGrid)
        return;
    std::memset(static_cast<void*>(m_pPatchGrid), 0, sizeof(HVHYPERTERRAIN) * m_NumCellsAcross * m_NumCellsDeep);
    HVHYPERTERRAIN hPatch = nullptr;
    for (V_HyperTerrain2* pPatch = m_PatchList.GetHead(hPatch); pPatch; pPatch = m_PatchList.GetNextNode(hPatch, hPatch))
    {
        if (!IsOnPatchGrid(pPatch->GetX(), pPatch->GetY()))
            continue;
        const uint32_t cx = static_cast<uint32_t>(pPatch->GetX() * 0.125f);
        const uint32_t cy = static_cast<uint32_t>(pPatch->GetY() * 0.125f);
        if (cx < m_NumCellsAcross && cy < m_NumCellsDeep)
            m_pPatchGrid[cy * m_NumCellsAcross + cx] = hPatch;
    }
}

// Hands out the lowest free slot, so IDs of removed patches are reused. CreatePatch and LoadPatch
// refuse new patches at the same maximum, which keeps a slot free for each one they add; 0xFFFF
// means the table is full.
uint16_t V_HyperTerrain2Layer::AssignSortID(HVHYPERTERRAIN hPatch)
{
    V_ASSERT_MSG(hPatch != V_INVALID_HANDLE, u"hHyperTerrain != V_INVALID_HANDLE");
    for (uint32_t id = 0; id < V_HYPER_TERRAIN_MAX_PATCHES; ++id)
        if (m_SortHandles[id] == V_INVALID_HANDLE)
        {
            m_SortHandles[id] = hPatch;
            return static_cast<uint16_t>(id);
        }
    return 0xFFFF;
}

void V_HyperTerrain2Layer::ReleaseSortID(HVHYPERTERRAIN hPatch)
{
    V_ASSERT_MSG(hPatch != V_INVALID_HANDLE, u"hHyperTerrain != V_INVALID_HANDLE");
    for (HVHYPERTERRAIN& slot : m_SortHandles)
        if (slot == hPatch)
            slot = V_INVALID_HANDLE;
}

void V_HyperTerrain2Layer::ClearSortHandles()
{
    for (HVHYPERTERRAIN& slot : m_SortHandles)
        slot = V_INVALID_HANDLE;
}

HVHYPERTERRAIN V_HyperTerrain2Layer::FindPatchHandle(const V_HyperTerrain2* pPatch) const
{
    return m_PatchList.FindPtr(pPatch);
}

void V_HyperTerrain2Layer::ShowPatches()
{
    m_IsShown = true;
    HVHYPERTERRAIN hPatch = nullptr;
    for (V_HyperTerrain2* pPatch = m_PatchList.GetHead(hPatch); pPatch; pPatch = m_PatchList.GetNextNode(hPatch, hPatch))
        pPatch->SetVisible(pPatch->HasRaisedVertex());
}

void V_HyperTerrain2Layer::HidePatches()
{
    m_IsShown = false;
    HVHYPERTERRAIN hPatch = nullptr;
    for (V_HyperTerrain2* pPatch = m_PatchList.GetHead(hPatch); pPatch; pPatch = m_PatchList.GetNextNode(hPatch, hPatch))
        pPatch->SetVisible(false);
}

void V_HyperTerrain2Layer::RefreshTerrainHeights()
{
    HVHYPERTERRAIN hPatch = nullptr;
    for (V_HyperTerrain2* pPatch = m_PatchList.GetHead(hPatch); pPatch; pPatch = m_PatchList.GetNextNode(hPatch, hPatch))
        pPatch->RefreshTerrainHeights();
}

void V_HyperTerrain2Layer::RebaseAllOnTerrain()
{
    HVHYPERTERRAIN hPatch = nullptr;
    for (V_HyperTerrain2* pPatch = m_PatchList.GetHead(hPatch); pPatch; pPatch = m_PatchList.GetNextNode(hPatch, hPatch))
        pPatch->RebaseOnTerrain();
}

// Keeps each ID once, growing the array by one entry per new ID. Draw depends on this, since a
// duplicate would draw the matching patches twice.
void V_HyperTerrain2Layer::AddTextureID(uint32_t textureID)
{
    if (HasTextureID(textureID))
        return;
    uint32_t* pIDs = V_NewArray<uint32_t>(m_NumTextureIDs + 1, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < m_NumTextureIDs; ++i)
        pIDs[i] = m_pTextureIDs[i];
    pIDs[m_NumTextureIDs] = textureID;
    V_FreeArray(m_pTextureIDs);
    m_pTextureIDs = pIDs;
    ++m_NumTextureIDs;
}

bool V_HyperTerrain2Layer::HasTextureID(uint32_t textureID) const
{
    for (uint32_t i = 0; i < m_NumTextureIDs; ++i)
        if (m_pTextureIDs[i] == textureID)
            return true;
    return false;
}

void V_HyperTerrain2Layer::SetPatchTexturePan(float u, float v, int32_t type)
{
    HVHYPERTERRAIN hPatch = nullptr;
    for (V_HyperTerrain2* pPatch = m_PatchList.GetHead(hPatch); pPatch; pPatch = m_PatchList.GetNextNode(hPatch, hPatch))
        if (pPatch->GetType() == type)
            pPatch->SetTexturePan(u, v);
}

void V_HyperTerrain2Layer::SetCloudTexture(HVTEXTURE hTexture)
{
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    V_ASSERT_MSG(pMaterial, u"pMaterial");
    if (!pMaterial)
        return;
    pMaterial->SetTexture(1, hTexture);
    // Stage 1 multiplies its texture with the result of the stage before it, so the clouds darken
    // the patch rather than replace its colour.
    pMaterial->SetColorOp(1, D3DTOP_MODULATE);
    pMaterial->SetColorArg1(1, D3DTA_CURRENT);
    pMaterial->SetColorArg2(1, D3DTA_TEXTURE);
}

void V_HyperTerrain2Layer::SetCloudTexturePan(float u, float v)
{
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_hMaterial);
    V_ASSERT_MSG(pMaterial != nullptr, u"pMaterial != NULL");
    if (!pMaterial)
        return;
    pMaterial->SetTexturePan(1, u, v);
    pMaterial->SetTextureTransformFlags(1, D3DTTFF_COUNT2);
}

// Works only while RebuildMesh holds the buffer locked. A request is met in full or not at all:
// with 5 vertices left, asking for 6 returns null, marks the overflow and leaves the 5 for a
// smaller request.
V_HyperTerrain2MeshVertex* V_HyperTerrain2Layer::ReserveMeshVertices(uint32_t count)
{
    if (!m_pLockedVertexBuffer || static_cast<uint32_t>(m_pLockedVertexBufferEnd - m_pLockedVertexBuffer) < count)
    {
        m_MeshOverflowed = true;
        return nullptr;
    }
    V_HyperTerrain2MeshVertex* pVertices = m_pLockedVertexBuffer;
    m_pLockedVertexBuffer += count;
    return pVertices;
}

void V_HyperTerrain2Layer::RebuildMesh()
{
    m_DrawList.RemoveAll();
    m_NumTriangles = 0;
    m_MeshOverflowed = false;
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(m_hVertexBuffer);
    V_ASSERT_MSG(pVertexBuffer, u"pVertexBuffer");
    // This exit and the one after the lock leave the dirty flag as it was, so a dirty layer tries
    // again at the next draw; until then the draw list is empty.
    if (!pVertexBuffer)
        return;
    m_pLockedVertexBuffer = static_cast<V_HyperTerrain2MeshVertex*>(pVertexBuffer->LockAll(kLockDiscard));
    V_ASSERT_MSG(m_pLockedVertexBuffer, u"m_pLockedVertexBuffer");
    if (!m_pLockedVertexBuffer)
        return;
    m_pLockedVertexBufferEnd = m_pLockedVertexBuffer + pVertexBuffer->GetNumVertices();
    HVHYPERTERRAIN hPatch = nullptr;
    for (V_HyperTerrain2* pPatch = m_PatchList.GetHead(hPatch); pPatch; pPatch = m_PatchList.GetNextNode(hPatch, hPatch))
        if (pPatch->IsInView())
        {
            pPatch->Tessellate();
            m_DrawList.AddTail(pPatch);
        }
    pVertexBuffer->Unlock();
    // Null pointers make ReserveMeshVertices refuse any request made after the unlock.
    m_pLockedVertexBuffer = m_pLockedVertexBufferEnd = nullptr;
    // A mesh cut at the buffer's end is drawn as far as it went and rebuilt at the next draw.
    m_IsDirty = m_MeshOverflowed;
}

void V_HyperTerrain2Layer::Draw()
{
    if (!m_IsShown)
        return;
    if (m_IsDirty)
        RebuildMesh();
    HVHYPERTERRAIN hPatch = nullptr;
    for (V_HyperTerrain2* pPatch = m_DrawList.GetHead(hPatch); pPatch; pPatch = m_DrawList.GetNextNode(hPatch, hPatch))
        for (uint32_t i = 0; i < m_NumTextureIDs; ++i)
            if (pPatch->GetTextureID() == m_pTextureIDs[i])
                pPatch->Draw();
}

// Patches are updated even while the layer is hidden. Updating comes first so that a change that
// marks the layer dirty reaches the mesh drawn in the same call.
void V_HyperTerrain2Layer::UpdateAndDraw(uint32_t time)
{
    HVHYPERTERRAIN hPatch = nullptr;
    for (V_HyperTerrain2* pPatch = m_PatchList.GetHead(hPatch); pPatch; pPatch = m_PatchList.GetNextNode(hPatch, hPatch))
        pPatch->Update(time);
    Draw();
}
