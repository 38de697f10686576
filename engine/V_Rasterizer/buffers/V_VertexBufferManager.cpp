/*
 * Owns the vertex buffers in two groups: pool slots reached by handle, and a static array indexed
 * by type for the shared buffers. Both public creation calls for the pool end in Create, which
 * pairs a slot with a Direct3D buffer or gives neither. Init must run before pool buffers are
 * created. For a device reset, ReleaseBuffers comes first and RestoreBuffers after it, while slots
 * and handles stay as they are.
 */
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

V_ManagerPool<V_VertexBuffer> V_VertexBufferManager::m_VertexBuffers;
V_VertexBuffer V_VertexBufferManager::m_RUTVertexBuffers[V_RUT_VERTEX_BUFFER_TYPE_TOTAL];

namespace
{
// A buffer object in the 32-bit layout the memory reports count.
constexpr uint32_t kVertexBufferObjectSize = 24;

// Accepts types 0 to 25; -1 and 26 are the excluded ends. The result lets callers refuse a bad
// type without relying on the assertion.
bool IsRUTVertexBufferType(V_RUT_VERTEX_BUFFER_TYPE type)
{
    V_ASSERT(type > V_RUT_VERTEX_BUFFER_TYPE_INVALID && type < V_RUT_VERTEX_BUFFER_TYPE_TOTAL);
    return type > V_RUT_VERTEX_BUFFER_TYPE_INVALID && type < V_RUT_VERTEX_BUFFER_TYPE_TOTAL;
}
} // namespace

void V_VertexBufferManager::Init()
{
    // A repeated Init starts from nothing: earlier buffers are released before the pool is set up
    // anew.
    Kill();
    m_VertexBuffers.Init(V_MAX_VERTEX_BUFFERS, u"V_VertexBufferManager.cpp", __LINE__);
    // No stream may go on counting as bound to a buffer from before this call.
    V_Rasterizer::ForgetStreamSources();
}

void V_VertexBufferManager::Kill()
{
    // The used slots are reset before Destroy, while the pool can still list them. The shared
    // objects are static, so they are only emptied and can be created again.
    m_VertexBuffers.ForEachUsed([](V_VertexBuffer& buffer) { buffer.Reset(); });
    m_VertexBuffers.Destroy();
    for (V_VertexBuffer& buffer : m_RUTVertexBuffers)
        buffer.Reset();
}

HVVERTEXBUFFER V_VertexBufferManager::Create(DWORD fvfFlags, uint32_t stride, uint32_t numVertices, bool isDynamic,
                                             bool isWriteOnly)
{
    HVVERTEXBUFFER handle = V_INVALID_HANDLE;
    V_VertexBuffer* buffer = m_VertexBuffers.Acquire(handle);
    if (buffer == nullptr)
        return V_INVALID_HANDLE;
    V_Rasterizer::WaitForDeviceReset();
    // Fails for a zero format, stride or count as well as for a device error. The slot taken above
    // then goes back, so no handle leads to an empty buffer.
    if (!buffer->Create(fvfFlags, stride, numVertices, isDynamic, isWriteOnly))
    {
        m_VertexBuffers.Release(handle);
        return V_INVALID_HANDLE;
    }
    return handle;
}

HVVERTEXBUFFER V_VertexBufferManager::CreateVertexBuffer(DWORD fvfFlags, uint32_t stride, uint32_t numVertices,
                                                         bool isWriteOnly)
{
    return Create(fvfFlags, stride, numVertices, false, isWriteOnly);
}

HVVERTEXBUFFER V_VertexBufferManager::CreateDynamicVertexBuffer(DWORD fvfFlags, uint32_t stride,
                                                                uint32_t numVertices, bool isWriteOnly)
{
    return Create(fvfFlags, stride, numVertices, true, isWriteOnly);
}

V_VertexBuffer* V_VertexBufferManager::GetVertexBuffer(HVVERTEXBUFFER hVertexBuffer)
{
    return V_ManagerPool<V_VertexBuffer>::Get(hVertexBuffer);
}

// Buffer first, slot second: Reset releases the Direct3D buffer and clears the object before the
// slot can be handed out again. A slot without a Direct3D buffer is left alone and gives the empty
// handle.
HVVERTEXBUFFER V_VertexBufferManager::DestroyVertexBuffer(HVVERTEXBUFFER hVertexBuffer)
{
    if (hVertexBuffer == V_INVALID_HANDLE || !V_Rasterizer::IsInitialized())
        return V_INVALID_HANDLE;
    V_VertexBuffer* buffer = GetVertexBuffer(hVertexBuffer);
    if (buffer == nullptr || buffer->GetDirect3DVertexBuffer() == nullptr)
        return V_INVALID_HANDLE;
    buffer->Reset();
    m_VertexBuffers.Release(hVertexBuffer);
    return hVertexBuffer;
}

bool V_VertexBufferManager::CreateRUTVertexBuffer(V_RUT_VERTEX_BUFFER_TYPE type, DWORD fvfFlags, uint32_t stride,
                                                  uint32_t numVertices)
{
    if (!IsRUTVertexBufferType(type))
        return false;
    // Shared buffers are dynamic and write-only. Creating a type again releases its previous
    // buffer first.
    return m_RUTVertexBuffers[type].Create(fvfFlags, stride, numVertices, true, true);
}

// The pointer for a valid type stays the same for the whole run, but its Direct3D buffer is null
// until created and between release and restore.
V_VertexBuffer* V_VertexBufferManager::GetRUTVertexBuffer(V_RUT_VERTEX_BUFFER_TYPE type)
{
    return IsRUTVertexBufferType(type) ? &m_RUTVertexBuffers[type] : nullptr;
}

// Static buffers are released too, not only the dynamic ones in the default pool, so their
// vertices are lost as well.
void V_VertexBufferManager::ReleaseBuffers()
{
    m_VertexBuffers.ForEachUsed([](V_VertexBuffer& buffer) { buffer.ReleaseBuffer(); });
    for (V_VertexBuffer& buffer : m_RUTVertexBuffers)
        buffer.ReleaseBuffer();
}

// Rebuilds from the sizes and flags that ReleaseBuffers left in place. The vertices have to be
// written again afterwards.
void V_VertexBufferManager::RestoreBuffers()
{
    // A buffer that was never created (count 0) stays without a Direct3D buffer.
    auto restore = [](V_VertexBuffer& buffer) {
        if (buffer.GetNumVertices() != 0)
            buffer.Recreate();
    };
    m_VertexBuffers.ForEachUsed(restore);
    for (V_VertexBuffer& buffer : m_RUTVertexBuffers)
        restore(buffer);
}

uint32_t V_VertexBufferManager::GetMemorySize()
{
    if (!m_VertexBuffers.IsCreated())
        return 0;
    uint32_t size = m_VertexBuffers.GetCapacity() * (kVertexBufferObjectSize + V_POOL_LIST_NODE_SIZE) +
                    V_RUT_VERTEX_BUFFER_TYPE_TOTAL * kVertexBufferObjectSize;
    // A pool buffer of 100 vertices with stride 32 adds 3200 bytes. The shared buffers add only
    // their objects, 26 * 24 = 624 bytes.
    m_VertexBuffers.ForEachUsed(
        [&size](V_VertexBuffer& buffer) { size += buffer.GetStride() * buffer.GetNumVertices(); });
    return size;
}
