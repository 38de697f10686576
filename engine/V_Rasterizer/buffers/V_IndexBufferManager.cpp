/*
 * Owns the index buffers in two groups: pool slots reached by handle, and a static array indexed
 * by type whose objects exist all the time and get a Direct3D buffer through CreateRUTIndexBuffer.
 * Init must run before pool buffers are created. ReleaseBuffers and RestoreBuffers treat both
 * groups alike around a device reset and keep handles and object pointers usable.
 */
#include "V_Rasterizer/buffers/V_IndexBufferManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

V_ManagerPool<V_IndexBuffer> V_IndexBufferManager::m_IndexBuffers;
V_IndexBuffer V_IndexBufferManager::m_RUTIndexBuffers[V_RUT_INDEX_BUFFER_TYPE_TOTAL];

namespace
{
// A buffer object in the 32-bit layout the memory reports count.
constexpr uint32_t kBufferObjectSize = 12;

// Accepts types 0 to 9. The test is repeated as the result, so callers can refuse a bad type
// themselves and do not depend on the assertion.
bool IsRUTType(V_RUT_INDEX_BUFFER_TYPE type)
{
    V_ASSERT(type > V_RUT_INDEX_BUFFER_TYPE_INVALID && type < V_RUT_INDEX_BUFFER_TYPE_TOTAL);
    return type > V_RUT_INDEX_BUFFER_TYPE_INVALID && type < V_RUT_INDEX_BUFFER_TYPE_TOTAL;
}
} // namespace

void V_IndexBufferManager::Init()
{
    // Buffers of an earlier Init are released before the pool is set up again.
    Kill();
    m_IndexBuffers.Init(V_MAX_INDEX_BUFFERS, u"V_IndexBufferManager.cpp", __LINE__);
}

void V_IndexBufferManager::Kill()
{
    // The Direct3D buffers are released while the pool can still list its used slots.
    m_IndexBuffers.ForEachUsed([](V_IndexBuffer& buffer) { buffer.Reset(); });
    m_IndexBuffers.Destroy();
    for (V_IndexBuffer& buffer : m_RUTIndexBuffers)
        buffer.Reset();
}

HVINDEXBUFFER V_IndexBufferManager::Create(uint32_t numIndices, bool isDynamic, bool isWriteOnly)
{
    HVINDEXBUFFER handle = V_INVALID_HANDLE;
    V_IndexBuffer* buffer = m_IndexBuffers.Acquire(handle);
    if (buffer == nullptr)
        return V_INVALID_HANDLE;
    V_Rasterizer::WaitForDeviceReset();
    // A slot is taken before the buffer is built, so a failure, such as a count of 0, has to give
    // it back.
    if (!buffer->Create(numIndices, isDynamic, isWriteOnly))
    {
        m_IndexBuffers.Release(handle);
        return V_INVALID_HANDLE;
    }
    return handle;
}

HVINDEXBUFFER V_IndexBufferManager::CreateIndexBuffer(uint32_t numIndices, bool isWriteOnly)
{
    return Create(numIndices, false, isWriteOnly);
}

HVINDEXBUFFER V_IndexBufferManager::CreateDynamicIndexBuffer(uint32_t numIndices, bool isWriteOnly)
{
    return Create(numIndices, true, isWriteOnly);
}

V_IndexBuffer* V_IndexBufferManager::GetIndexBuffer(HVINDEXBUFFER hIndexBuffer)
{
    return V_ManagerPool<V_IndexBuffer>::Get(hIndexBuffer);
}

// The empty handle also comes back when the slot has no Direct3D buffer at the moment, and then
// the slot stays taken.
HVINDEXBUFFER V_IndexBufferManager::DestroyIndexBuffer(HVINDEXBUFFER hIndexBuffer)
{
    if (hIndexBuffer == V_INVALID_HANDLE || !V_Rasterizer::IsInitialized())
        return V_INVALID_HANDLE;
    V_IndexBuffer* buffer = GetIndexBuffer(hIndexBuffer);
    if (buffer == nullptr || buffer->GetDirect3DIndexBuffer() == nullptr)
        return V_INVALID_HANDLE;
    buffer->Reset();
    m_IndexBuffers.Release(hIndexBuffer);
    return hIndexBuffer;
}

bool V_IndexBufferManager::CreateRUTIndexBuffer(V_RUT_INDEX_BUFFER_TYPE type, uint32_t numIndices)
{
    if (!IsRUTType(type))
        return false;
    // Shared buffers are dynamic and write-only. A second call for the same type replaces the
    // buffer, because V_IndexBuffer::Create resets an existing one.
    return m_RUTIndexBuffers[type].Create(numIndices, true, true);
}

// A valid type gives a pointer even before CreateRUTIndexBuffer, so the object may hold no
// Direct3D buffer yet.
V_IndexBuffer* V_IndexBufferManager::GetRUTIndexBuffer(V_RUT_INDEX_BUFFER_TYPE type)
{
    return IsRUTType(type) ? &m_RUTIndexBuffers[type] : nullptr;
}

void V_IndexBufferManager::ReleaseBuffers()
{
    m_IndexBuffers.ForEachUsed([](V_IndexBuffer& buffer) { buffer.ReleaseBuffer(); });
    for (V_IndexBuffer& buffer : m_RUTIndexBuffers)
        buffer.ReleaseBuffer();
}

// Runs after ReleaseBuffers, which keeps each buffer's count and flags. Only the buffers come
// back, not their indices, and that includes the static ones.
void V_IndexBufferManager::RestoreBuffers()
{
    // A buffer that was never created (count 0) stays without a Direct3D buffer.
    auto restore = [](V_IndexBuffer& buffer) {
        if (buffer.GetNumIndices() != 0)
            buffer.Recreate();
    };
    m_IndexBuffers.ForEachUsed(restore);
    for (V_IndexBuffer& buffer : m_RUTIndexBuffers)
        restore(buffer);
}

uint32_t V_IndexBufferManager::GetMemorySize()
{
    if (!m_IndexBuffers.IsCreated())
        return 0;
    uint32_t size = m_IndexBuffers.GetCapacity() * (kBufferObjectSize + V_POOL_LIST_NODE_SIZE) +
                    V_RUT_INDEX_BUFFER_TYPE_TOTAL * kBufferObjectSize;
    // Two bytes per index: a pool buffer of 300 indices adds 600. The shared buffers count only as
    // objects, 10 * 12 = 120 bytes.
    m_IndexBuffers.ForEachUsed([&size](V_IndexBuffer& buffer) { size += 2 * buffer.GetNumIndices(); });
    return size;
}
