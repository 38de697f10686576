/*
 * Draws the queued batches of effect triangles and models from one shared pool of drawing records.
 * A record is taken from the free list, filled by the caller and queued; Draw empties the queue in
 * order and puts each record back on the free list. Triangle records refer to ranges of one
 * dynamic vertex and index buffer pair, which the caller fills through the lock functions before
 * drawing. Init must come before this cycle, and Kill gives up the buffers and records.
 */
#include "V_Effects/V_EffectDrawer.h"

#include "V_Effects/V_EffectModelPool.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// Mode 1 mirrors U, mode 2 mirrors V and mode 3 mirrors both; other values wrap. AddressV is the
// counterpart for V.
DWORD AddressU(uint32_t mirrorMode)
{
    return mirrorMode == 1 || mirrorMode == 3 ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP;
}

DWORD AddressV(uint32_t mirrorMode)
{
    return mirrorMode == 2 || mirrorMode == 3 ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP;
}
} // namespace

V_EffectDrawer& V_EffectDrawer::Get()
{
    static V_EffectDrawer s_Drawer;
    return s_Drawer;
}

V_EffectDrawer::V_EffectDrawer()
{
    m_FreeList.Init(kMaxDrawingDatas, kMaxDrawingDatas);
    m_QueuedList.Init(kMaxDrawingDatas, kMaxDrawingDatas);
}

V_EffectDrawer::~V_EffectDrawer()
{
    Kill();
    m_FreeList.FreeAll();
    m_QueuedList.FreeAll();
}

// Starts with Kill, so it can be called again with another size; a count of 0 leaves the drawer
// without records or buffers. The count sets only the number of records, as the buffers have fixed
// sizes.
void V_EffectDrawer::Init(uint32_t numDrawingDatas)
{
    Kill();
    if (numDrawingDatas == 0)
        return;
    m_QueuedList.Reset(numDrawingDatas, numDrawingDatas);
    m_FreeList.Reset(numDrawingDatas, numDrawingDatas);
    m_pEffectDrawingDatas = V_NewArray<V_EffectDrawingData>(numDrawingDatas, V_THIS_FILE, __LINE__);
    V_ASSERT_MSG(m_pEffectDrawingDatas, u"m_pEffectDrawingDatas");
    m_NumDrawingDatas = numDrawingDatas;
    for (uint32_t i = 0; i < numDrawingDatas; ++i)
        m_FreeList.AddTail(&m_pEffectDrawingDatas[i]);
    m_hVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(V_EFFECT_VERTEX_FORMAT, V_EFFECT_VERTEX_STRIDE,
                                                                       kMaxVertices, true);
    V_ASSERT_MSG(m_hVertexBuffer != V_INVALID_HANDLE, u"m_hVertexBuffer != V_INVALID_HANDLE");
    m_hIndexBuffer = V_IndexBufferManager::CreateDynamicIndexBuffer(kMaxIndices, true);
    V_ASSERT_MSG(m_hIndexBuffer != V_INVALID_HANDLE, u"m_hIndexBuffer != V_INVALID_HANDLE");
}

void V_EffectDrawer::Kill()
{
    if (m_hVertexBuffer)
        V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBuffer);
    if (m_hIndexBuffer)
        V_IndexBufferManager::DestroyIndexBuffer(m_hIndexBuffer);
    m_hVertexBuffer = nullptr;
    m_hIndexBuffer = nullptr;
    // Both lists point into the record array, so they are emptied before it is freed.
    m_QueuedList.RemoveAll();
    m_FreeList.RemoveAll();
    V_FreeArray(m_pEffectDrawingDatas);
    m_NumDrawingDatas = 0;
}

V_VertexBuffer* V_EffectDrawer::GetVertexBuffer() const
{
    V_ASSERT_MSG(m_hVertexBuffer != V_INVALID_HANDLE, u"m_hVertexBuffer != V_INVALID_HANDLE");
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(m_hVertexBuffer);
    V_ASSERT_MSG(pVertexBuffer, u"pVertexBuffer");
    return pVertexBuffer;
}

V_IndexBuffer* V_EffectDrawer::GetIndexBuffer() const
{
    V_ASSERT_MSG(m_hIndexBuffer != V_INVALID_HANDLE, u"m_hIndexBuffer != V_INVALID_HANDLE");
    V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetIndexBuffer(m_hIndexBuffer);
    V_ASSERT_MSG(pIndexBuffer, u"pIndexBuffer");
    return pIndexBuffer;
}

// Whole buffers with discard, so the driver can hand out fresh memory while earlier batches still draw.
V_EffectVertex* V_EffectDrawer::LockVertices()
{
    V_VertexBuffer* pVertexBuffer = GetVertexBuffer();
    return pVertexBuffer ? static_cast<V_EffectVertex*>(pVertexBuffer->LockAll(D3DLOCK_DISCARD)) : nullptr;
}

void V_EffectDrawer::UnlockVertices()
{
    if (V_VertexBuffer* pVertexBuffer = GetVertexBuffer())
        pVertexBuffer->Unlock();
}

// Null when the buffer cannot be found, as with LockVertices, so check the result before writing.
// Discard drops the old contents: write the indices of all batches queued for one Draw under a
// single lock.
uint16_t* V_EffectDrawer::LockIndices()
{
    V_IndexBuffer* pIndexBuffer = GetIndexBuffer();
    return pIndexBuffer ? static_cast<uint16_t*>(pIndexBuffer->LockAll(D3DLOCK_DISCARD)) : nullptr;
}

void V_EffectDrawer::UnlockIndices()
{
    if (V_IndexBuffer* pIndexBuffer = GetIndexBuffer())
        pIndexBuffer->Unlock();
}

// Null when no record is free. The caller holds the record until it passes it to QueueDrawingData
// or FreeDrawingData.
V_EffectDrawingData* V_EffectDrawer::TakeDrawingData()
{
    return m_FreeList.RemoveHead();
}

// Draw works from the head of the queue, so records are drawn in the order they are added here.
// With alpha blending that order changes the picture, so it has to be settled before queuing.
void V_EffectDrawer::QueueDrawingData(V_EffectDrawingData* pData)
{
    if (pData && m_QueuedList.GetSize() < kMaxDrawingDatas)
        m_QueuedList.AddTail(pData);
}

// For a record that was taken but not queued. Draw frees the queued ones itself, and freeing one
// here as well would put it on the list twice.
void V_EffectDrawer::FreeDrawingData(V_EffectDrawingData* pData)
{
    if (pData)
        m_FreeList.AddTail(pData);
}

// Meaningful only before Draw, which empties the queue.
uint32_t V_EffectDrawer::GetQueuedTriangleCount()
{
    uint32_t count = 0;
    V_PointerList<V_EffectDrawingData>::Node* hNode = nullptr;
    for (V_EffectDrawingData* pData = m_QueuedList.GetHead(hNode); pData; pData = m_QueuedList.GetNextNode(hNode, hNode))
        count += pData->m_NumTriangles;
    return count;
}

// Models are lit and use the cull mode that was set before Draw began, unlike the unlit, unculled
// triangles. Only the alpha-test settings are put back here; the triangle branch of Draw sets the
// other states again for itself. Without a model handle or a host nothing is drawn.
void V_EffectDrawer::DrawModel(const V_EffectDrawingData& data, uint32_t time, DWORD outerCull)
{
    V_Rasterizer::SetCullMode(outerCull);
    V_Rasterizer::EnableLighting(true);
    const float previousReference = V_Rasterizer::SetAlphaTestCompareValue(0.0f);
    const bool previousAlphaTest = V_Rasterizer::EnableAlphaTest(true);
    V_Rasterizer::EnableNormalizingNormals(data.m_NormalizeNormals);
    V_EffectModelHost* pHost = V_EffectModelPool::GetHost();
    if (data.m_hModel && pHost)
    {
        const uint32_t slot = data.m_hModel->m_Slot;
        pHost->SetColor(slot, V_ColorFloat(data.m_ModelColor));
        pHost->Update(slot, time, data.m_ModelTransform);
        pHost->Draw(slot);
        // Flushed before the alpha test is put back and before the next record changes the blend
        // modes, so that what it submits is drawn with this record's states.
        V_EffectModelPool::FlushDrawer();
    }
    V_Rasterizer::SetAlphaTestCompareValue(previousReference);
    V_Rasterizer::EnableAlphaTest(previousAlphaTest);
}

void V_EffectDrawer::Draw(uint32_t time)
{
    DWORD previousSource = 0;
    DWORD previousDestination = 0;
    V_Rasterizer::GetBlendModes(previousSource, previousDestination);
    const DWORD previousCull = V_Rasterizer::SetCullMode(D3DCULL_NONE);
    const bool previousLighting = V_Rasterizer::EnableLighting(false);
    const bool previousAlphaBlend = V_Rasterizer::EnableAlphaBlend(true);
    const bool previousAlphaTest = V_Rasterizer::EnableAlphaTest(false);
    const bool previousNormalizing = V_Rasterizer::EnableNormalizingNormals(false);
    const bool previousZWrites = V_Rasterizer::EnableZWrites(false);
    const V_Matrix identity;
    V_Rasterizer::SetWorldMatrix(identity);
    V_Material material;
    material.SetSingleTexture(nullptr);

    while (V_EffectDrawingData* pData = m_QueuedList.RemoveHead())
    {
        // Additive records add to the background, others cover it by their alpha. A source of 0.8
        // with alpha 0.25 over 0.4 gives 0.2 + 0.4 = 0.6 when additive, and 0.2 + 0.3 = 0.5
        // otherwise.
        V_Rasterizer::ApplyBlendModes(D3DBLEND_SRCALPHA, pData->m_IsAdditive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        V_Rasterizer::EnableZWrites(pData->m_WritesZ);
        if (pData->m_IsModel)
            DrawModel(*pData, time, previousCull);
        else if (pData->m_NumTriangles != 0)
        {
            // Set again for each triangle record, since a model drawn before it may have changed
            // the matrix, culling, lighting and normalizing.
            V_Rasterizer::SetWorldMatrix(identity);
            V_Rasterizer::SetCullMode(D3DCULL_NONE);
            V_Rasterizer::EnableLighting(false);
            V_Rasterizer::EnableNormalizingNormals(false);
            material.SetTexture(0, pData->m_hTexture);
            material.SetAddressU(0, AddressU(pData->m_MirrorMode));
            material.SetAddressV(0, AddressV(pData->m_MirrorMode));
            V_Rasterizer::SetMaterial(material);
            V_Rasterizer::DrawTriangleList(m_hVertexBuffer, m_hIndexBuffer, pData->m_FirstIndex, pData->m_NumTriangles);
        }
        // Records that drew nothing come back too; otherwise the pool would shrink with each empty
        // batch.
        m_FreeList.AddTail(pData);
    }

    V_Rasterizer::ApplyBlendModes(previousSource, previousDestination);
    V_Rasterizer::SetCullMode(previousCull);
    V_Rasterizer::EnableLighting(previousLighting);
    V_Rasterizer::EnableAlphaBlend(previousAlphaBlend);
    V_Rasterizer::EnableAlphaTest(previousAlphaTest);
    V_Rasterizer::EnableNormalizingNormals(previousNormalizing);
    V_Rasterizer::EnableZWrites(previousZWrites);
}

// Counts 112 bytes per record, so 100 records add 11200 to the lists and the fixed 12. The vertex
// and index buffers are not included.
uint32_t V_EffectDrawer::GetMemorySize() const
{
    return m_FreeList.GetMemoryUsage() + m_QueuedList.GetMemoryUsage() + 12 +
           (m_pEffectDrawingDatas ? 112 * m_NumDrawingDatas : 0);
}
