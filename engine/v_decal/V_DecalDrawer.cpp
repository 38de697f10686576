/*
 * Collects the triangles of many decals in dynamic buffers and turns them into sorted, blended
 * draw calls. Init sizes the drawer and CreateBuffers makes the buffers, at once or later when
 * deferred. AddDecal locks a buffer on first need, hands out pointers into it and queues an item
 * with its range and material index. Flush unlocks, sorts the queue, draws it and leaves the queue
 * empty for the next batch. The locked pointers are the state these steps share: a non-null one
 * means its write offset is live, and Unlock clears the two together.
 */
#include "v_decal/V_DecalDrawer.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_IndexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace
{
// 16-bit indices reach this many vertices.
constexpr uint32_t kDecalIndexableVertices = 65536;
} // namespace

// Draw order decides first because overlapping blended decals depend on their sequence. Within one
// order, equal materials end up side by side, so Flush applies each run's material once. Orders 5
// and −1 compare as 5 and 4294967295, so 5 counts as the smaller.
int32_t V_DecalDrawItem::Compare(const V_DecalDrawItem* pFirst, const V_DecalDrawItem* pSecond)
{
    if (pFirst->m_DrawOrder != pSecond->m_DrawOrder)
        return pFirst->m_DrawOrder < pSecond->m_DrawOrder ? -1 : 1;
    if (pFirst->m_MaterialIndex != pSecond->m_MaterialIndex)
        return pFirst->m_MaterialIndex < pSecond->m_MaterialIndex ? -1 : 1;
    return 0;
}

V_DecalDrawer::V_DecalDrawer()
{
    // Most members have no initializer in the class, so they need values here before Init, whose
    // Reset reads the handles and pointers to decide what to release.
    SetDefaults();
}

V_DecalDrawer::~V_DecalDrawer()
{
    // Destroy does not touch the list, so its storage is released separately. The items it points
    // to belong to the item array.
    Destroy();
    m_SortedDrawList.FreeAll();
}

void V_DecalDrawer::SetDefaults()
{
    m_pVertexHelper = nullptr;
    m_hVertexBuffer = V_INVALID_HANDLE;
    m_hIndexBuffer = V_INVALID_HANDLE;
    m_pLockedVertexData = nullptr;
    m_pLockedIndexData = nullptr;
    m_CurrentVertexBufferOffset = 0;
    m_CurrentIndexBufferOffset = 0;
    m_VertexBufferSize = 0;
    m_IndexBufferSize = 0;
    m_pDrawItems = nullptr;
    m_pMaterialList = nullptr;
    m_DrawingListSize = 0;
    m_NumItems = 0;
    m_CurrentMaterialListCount = 0;
    m_CurrentMaterial = -1;
    m_SortedDrawList.RemoveAll();
    m_NumItemsWritten = 0;
    m_NumMaterialsWritten = 0;
}

void V_DecalDrawer::Init(uint32_t drawingListSize, DWORD fvfFlags, uint32_t vertexBufferSize, bool deferBuffers)
{
    // A repeated Init must release the earlier buffers and arrays before their handles and
    // pointers are overwritten.
    Reset();
    m_pVertexHelper = V_NewObject<V_VertexHelper>(V_THIS_FILE, __LINE__, fvfFlags);
    V_ASSERT(m_pVertexHelper);
    m_VertexBufferSize = vertexBufferSize;
    // For 1024 vertices the side is 32 and the capacity 31 × 31 × 6 = 5766 indices. The test for
    // zero keeps side − 1 from wrapping. One to three vertices give side 1 and no indices, so
    // CreateBuffers makes no index buffer.
    const uint32_t side = static_cast<uint32_t>(std::sqrt(static_cast<double>(vertexBufferSize)));
    m_IndexBufferSize = side == 0 ? 0 : (side - 1) * (side - 1) * 6;
    m_DrawingListSize = drawingListSize;
    if (m_DrawingListSize > 0)
        m_pDrawItems = V_NewArray<V_DecalDrawItem>(m_DrawingListSize, V_THIS_FILE, __LINE__);
    // With deferred buffers there is no material list yet, and AddDecal refuses every decal until
    // CreateBuffers has run.
    if (!deferBuffers)
        CreateBuffers();
}

void V_DecalDrawer::CreateBuffers()
{
    V_ASSERT(m_pVertexHelper);
    V_ASSERT(m_hVertexBuffer == V_INVALID_HANDLE);
    V_ASSERT(m_pMaterialList == NULL);
    // Needs Init's vertex helper and must run once per Init; a second call returns here, as it
    // would otherwise overwrite a live handle or material list.
    if (!m_pVertexHelper || m_hVertexBuffer != V_INVALID_HANDLE || m_pMaterialList)
        return;
    m_hVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(
        m_pVertexHelper->m_FVFFlags, m_pVertexHelper->m_Stride, m_VertexBufferSize, true);
    V_ASSERT(m_hVertexBuffer != V_INVALID_HANDLE);
    if (m_IndexBufferSize > 0)
    {
        m_hIndexBuffer = V_IndexBufferManager::CreateDynamicIndexBuffer(m_IndexBufferSize, true);
        V_ASSERT(m_hIndexBuffer != V_INVALID_HANDLE);
    }
    if (m_DrawingListSize > 0)
        m_pMaterialList = V_NewArray<V_Material>(m_DrawingListSize, V_THIS_FILE, __LINE__);
    m_SortedDrawList.Reset(m_DrawingListSize, m_DrawingListSize);
    m_SortedDrawList.SetCompareFunc(&V_DecalDrawItem::Compare);
}

bool V_DecalDrawer::AddDecal(V_Decal* pDecal, uint32_t vertexCount, uint32_t indexCount, V_DecalBatchSpace& space,
                             const V_Material* pMaterial, int32_t drawOrder, bool additive)
{
    const bool isIndexed = indexCount != 0;
    V_ASSERT(vertexCount <= m_VertexBufferSize);
    V_ASSERT(indexCount <= m_IndexBufferSize);
    V_ASSERT(pDecal);
    // A decal larger than the buffers is refused for this frame: no flush could ever make room for it.
    if (!pDecal || vertexCount == 0 || vertexCount > m_VertexBufferSize || indexCount > m_IndexBufferSize ||
        (isIndexed && vertexCount > kDecalIndexableVertices))
        return false;
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(m_hVertexBuffer);
    V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetIndexBuffer(m_hIndexBuffer);
    if (!pVertexBuffer || !m_pDrawItems || !m_pMaterialList || (isIndexed && !pIndexBuffer))
        return false;
    // Subtracting the offset from the size cannot wrap, since an offset never passes its buffer's
    // size. Indexed decals also need every vertex within 16-bit reach: with 65000 vertices used,
    // an indexed decal of 600 starts a new batch even in a larger buffer. The flush unlocks both
    // buffers, which ends the pointers handed out for earlier decals.
    if (m_VertexBufferSize - m_CurrentVertexBufferOffset < vertexCount ||
        m_IndexBufferSize - m_CurrentIndexBufferOffset < indexCount ||
        (isIndexed && m_CurrentVertexBufferOffset + vertexCount > kDecalIndexableVertices))
        Flush();

    // The lock is taken once per batch and kept across calls. Discarding gives fresh memory, so
    // the previous batch may still be in use by the graphics device while this one is written.
    if (!m_pLockedVertexData)
    {
        V_ASSERT(m_CurrentVertexBufferOffset == 0);
        m_pLockedVertexData = static_cast<uint8_t*>(pVertexBuffer->LockAll(D3DLOCK_DISCARD));
        V_ASSERT(m_pLockedVertexData);
        if (!m_pLockedVertexData)
            return false;
    }
    // Taken only when an indexed decal arrives, so a batch without indices leaves the index buffer
    // alone.
    if (isIndexed && !m_pLockedIndexData)
    {
        V_ASSERT(m_CurrentIndexBufferOffset == 0);
        m_pLockedIndexData = static_cast<uint16_t*>(pIndexBuffer->LockAll(D3DLOCK_DISCARD));
        V_ASSERT(m_pLockedIndexData);
        if (!m_pLockedIndexData)
            return false;
    }

    V_DecalDrawItem& item = m_pDrawItems[m_NumItems];
    // Slots are reused from batch to batch, so the item starts again from its defaults.
    item = V_DecalDrawItem();
    item.m_pDecal = pDecal;
    item.m_IsIndexed = isIndexed;
    space.m_BaseVertex = m_CurrentVertexBufferOffset;
    // The offset counts vertices while the pointer counts bytes, hence the stride. The index
    // pointer below is typed and needs no such factor.
    space.m_pVertices = m_pLockedVertexData + size_t(m_CurrentVertexBufferOffset) * m_pVertexHelper->m_Stride;
    m_CurrentVertexBufferOffset += vertexCount;
    if (isIndexed)
    {
        space.m_pIndices = m_pLockedIndexData + m_CurrentIndexBufferOffset;
        m_CurrentIndexBufferOffset += indexCount;
        item.m_Start = m_CurrentIndexBufferOffset - indexCount;
        item.m_Count = indexCount;
    }
    else
    {
        space.m_pIndices = nullptr;
        item.m_Start = m_CurrentVertexBufferOffset - vertexCount;
        item.m_Count = vertexCount;
    }
    // Must follow the flush above: a flush empties the material list, so an index found earlier
    // could name the wrong entry.
    item.m_MaterialIndex = FindOrAddMaterial(pMaterial);
    item.m_DrawOrder = static_cast<uint32_t>(drawOrder);
    item.m_IsAdditive = additive;
    m_SortedDrawList.AddTail(&item);
    m_NumItemsWritten = std::max(m_NumItemsWritten, m_NumItems + 1);
    if (++m_NumItems == m_DrawingListSize)
        Flush();
    return true;
}

// Searches by value, so equal materials from different decals share an entry. The list stores a
// copy because V_Decal::Draw passes a scratch material that the next decal overwrites. An index
// holds for the current batch only. Each item adds at most one material, so a list as long as the
// item array suffices.
uint32_t V_DecalDrawer::FindOrAddMaterial(const V_Material* pMaterial)
{
    if (!pMaterial)
        return V_DECAL_NEVER;
    for (uint32_t i = 0; i < m_CurrentMaterialListCount; ++i)
    {
        if (m_pMaterialList[i] == *pMaterial)
            return i;
    }
    V_ASSERT(m_CurrentMaterialListCount < m_DrawingListSize);
    if (m_CurrentMaterialListCount >= m_DrawingListSize)
        return V_DECAL_NEVER;
    m_pMaterialList[m_CurrentMaterialListCount] = *pMaterial;
    m_NumMaterialsWritten = std::max(m_NumMaterialsWritten, m_CurrentMaterialListCount + 1);
    return m_CurrentMaterialListCount++;
}

void V_DecalDrawer::Flush()
{
    if (m_NumItems == 0)
        return;
    // Drawing needs the buffers unlocked. Unlock sets the write offsets to 0, which does no harm
    // here because each item carries its own start.
    Unlock();
    m_SortedDrawList.Sort(true);

    DWORD sourceBlend = 0;
    DWORD destinationBlend = 0;
    // The states changed below are read first and put back after the loop, so the caller's
    // rendering continues as before.
    V_Rasterizer::GetBlendModes(sourceBlend, destinationBlend);
    const DWORD cullMode = V_Rasterizer::SetCullMode(D3DCULL_NONE);
    const bool alphaBlend = V_Rasterizer::EnableAlphaBlend(true);
    // Decal vertices are world positions.
    const V_Matrix worldMatrix = V_Rasterizer::GetWorldMatrix();
    V_Rasterizer::SetWorldMatrix(V_Matrix());

    // The default material is −1, the same as the idle value of m_CurrentMaterial, so the
    // comparison alone would skip applying it to a first item.
    bool isFirst = true;
    V_PointerList<V_DecalDrawItem>::Node* hNode = nullptr;
    for (V_DecalDrawItem* pItem = m_SortedDrawList.GetHead(hNode); pItem;
         pItem = m_SortedDrawList.GetNextNode(hNode, hNode))
    {
        const int32_t material = static_cast<int32_t>(pItem->m_MaterialIndex);
        if (isFirst || material != m_CurrentMaterial)
        {
            if (material < 0)
                V_Rasterizer::SetDefaultMaterial();
            else
                m_pMaterialList[material].SetAsCurrentMaterial();
            m_CurrentMaterial = material;
            ++m_NumMaterialChanges;
            isFirst = false;
        }
        V_Rasterizer::ApplyBlendModes(D3DBLEND_SRCALPHA, pItem->m_IsAdditive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        V_Decal* pDecal = pItem->m_pDecal;
        // Runs after the material and blend modes are set and just before the draw, so a state the
        // callback changes applies to this decal.
        if (pDecal && pDecal->m_pPreRenderCallback)
            pDecal->m_pPreRenderCallback(pDecal, pDecal->m_CallbackUserValues[V_DECAL_CALLBACK_PRE_RENDER]);
        DrawItem(*pItem);
    }

    V_Rasterizer::SetWorldMatrix(worldMatrix);
    V_Rasterizer::EnableAlphaBlend(alphaBlend);
    V_Rasterizer::ApplyBlendModes(sourceBlend, destinationBlend);
    V_Rasterizer::SetCullMode(cullMode);
    m_NumItems = 0;
    m_CurrentMaterialListCount = 0;
    m_CurrentMaterial = -1;
    m_SortedDrawList.RemoveAll();
}

void V_DecalDrawer::DrawItem(const V_DecalDrawItem& item)
{
    // The indices already include the decal's base vertex, so only the first index is passed.
    if (item.m_IsIndexed)
        V_Rasterizer::DrawTriangleList(m_hVertexBuffer, m_hIndexBuffer, item.m_Start, item.m_Count / 3);
    else
        V_Rasterizer::DrawTriangleList(m_hVertexBuffer, item.m_Start, item.m_Count / 3);
}

void V_DecalDrawer::Unlock()
{
    if (m_pLockedVertexData)
    {
        if (V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(m_hVertexBuffer))
            pVertexBuffer->Unlock();
        m_pLockedVertexData = nullptr;
        m_CurrentVertexBufferOffset = 0;
    }
    if (m_pLockedIndexData)
    {
        if (V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetIndexBuffer(m_hIndexBuffer))
            pIndexBuffer->Unlock();
        m_pLockedIndexData = nullptr;
        m_CurrentIndexBufferOffset = 0;
    }
}

void V_DecalDrawer::Destroy()
{
    Unlock();
    // Buffers are destroyed only while a device exists, but the handles are invalidated below in
    // either case.
    if (V_Rasterizer::GetDirect3DDevice())
    {
        if (m_hVertexBuffer != V_INVALID_HANDLE)
            V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBuffer);
        if (m_hIndexBuffer != V_INVALID_HANDLE)
            V_IndexBufferManager::DestroyIndexBuffer(m_hIndexBuffer);
    }
    m_hVertexBuffer = V_INVALID_HANDLE;
    m_hIndexBuffer = V_INVALID_HANDLE;
    V_FreeArray(m_pMaterialList);
    V_FreeArray(m_pDrawItems);
    if (m_pVertexHelper)
        V_DeleteObject(m_pVertexHelper);
    m_pVertexHelper = nullptr;
}

void V_DecalDrawer::Reset()
{
    // Destroy needs the handles and pointers that SetDefaults clears, so this order matters.
    Destroy();
    SetDefaults();
}

bool V_DecalDrawer::CanKeep(uint32_t drawingListSize, DWORD fvfFlags, uint32_t vertexBufferSize) const
{
    // The handles are looked up rather than just compared, so a buffer that no longer exists rules
    // the drawer out. A missing index buffer is accepted only when the capacity is 0.
    return m_pVertexHelper != nullptr && m_pVertexHelper->m_FVFFlags == fvfFlags &&
           m_VertexBufferSize == vertexBufferSize && m_DrawingListSize == drawingListSize && drawingListSize > 0 &&
           m_pDrawItems != nullptr && m_pMaterialList != nullptr &&
           V_VertexBufferManager::GetVertexBuffer(m_hVertexBuffer) != nullptr &&
           (m_IndexBufferSize == 0 || V_IndexBufferManager::GetIndexBuffer(m_hIndexBuffer) != nullptr);
}

void V_DecalDrawer::Empty()
{
    Unlock();
    // Flush sets the item count to 0 but leaves old entries in the arrays, so the high-water marks
    // tell how far to clean. The pending batch is dropped without being drawn.
    for (uint32_t i = 0; i < m_NumItemsWritten; ++i)
        m_pDrawItems[i] = V_DecalDrawItem();
    for (uint32_t i = 0; i < m_NumMaterialsWritten; ++i)
        m_pMaterialList[i] = V_Material();
    m_NumItemsWritten = 0;
    m_NumMaterialsWritten = 0;
    m_NumItems = 0;
    m_CurrentMaterialListCount = 0;
    m_CurrentMaterial = -1;
    m_SortedDrawList.RemoveAll();
    m_NumMaterialChanges = 0;
}
