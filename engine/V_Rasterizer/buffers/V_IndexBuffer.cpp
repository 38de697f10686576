/*
 * Wraps one Direct3D index buffer and turns index ranges into byte ranges for it. Create stores
 * the size and flags that Recreate later reuses, so ReleaseBuffer followed by Recreate gives an
 * equal but unfilled buffer, while Reset forgets everything. Lock, Unlock and SetIndices are used
 * in that order, with one lock open at a time. The rasterizer is told to forget the buffer before
 * a lock or a release.
 */
#include "V_Rasterizer/buffers/V_IndexBuffer.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_DeviceBuffer.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
constexpr uint32_t kIndexSize = 2;
}

bool V_IndexBuffer::Create(uint32_t numIndices, bool isDynamic, bool isWriteOnly)
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    // These checks come before Reset, so a call without a device or with a count of 0 leaves an
    // existing buffer as it was.
    if (device == nullptr || numIndices == 0)
        return false;
    if (m_pDirect3DIndexBuffer != nullptr)
        Reset();
    const HRESULT result =
        device->CreateIndexBuffer(numIndices * kIndexSize, V_DeviceBuffer::Usage(isDynamic, isWriteOnly),
                                  D3DFMT_INDEX16, V_DeviceBuffer::Pool(isDynamic), &m_pDirect3DIndexBuffer, nullptr);
    // The stored count and flags are not touched here, so a failed Recreate can be tried again
    // later.
    if (FAILED(result))
    {
        m_pDirect3DIndexBuffer = nullptr;
        V_Rasterizer::ReportError(170, result);
        return false;
    }
    m_NumIndices = numIndices;
    m_IsDynamic = isDynamic;
    m_IsWriteOnly = isWriteOnly;
    m_IsLocked = false;
    return true;
}

bool V_IndexBuffer::Recreate()
{
    return Create(m_NumIndices, m_IsDynamic, m_IsWriteOnly);
}

void V_IndexBuffer::ReleaseBuffer()
{
    V_Rasterizer::ForgetIndexBuffer(this);
    V_DeviceBuffer::Release(m_pDirect3DIndexBuffer, 171);
    m_IsLocked = false;
}

void V_IndexBuffer::Reset()
{
    // The Direct3D buffer must be released first, because the assignment below overwrites the only
    // pointer to it.
    ReleaseBuffer();
    *this = V_IndexBuffer();
}

void* V_IndexBuffer::Lock(uint32_t firstIndex, uint32_t numIndices, DWORD lockFlags)
{
    if (m_pDirect3DIndexBuffer == nullptr || m_IsLocked)
        return nullptr;
    V_Rasterizer::WaitForDeviceReset();
    const DWORD flags = V_DeviceBuffer::LockFlags(m_IsDynamic, lockFlags);
    // Added in 64 bits, since 0xFFFFFFFF + 2 would wrap to 1 and pass. With 100 indices, first 90
    // and count 10 is accepted, count 11 is not.
    if (static_cast<uint64_t>(firstIndex) + numIndices > m_NumIndices)
        return nullptr;
    // The next binding of this buffer must reach the device again.
    V_Rasterizer::ForgetIndexBuffer(this);
    return Direct3DLock(firstIndex, numIndices, flags);
}

void* V_IndexBuffer::LockAll(DWORD lockFlags)
{
    return Lock(0, m_NumIndices, lockFlags);
}

// Works without the range check, the wait and the forgetting that Lock does first. First index 10
// and count 20 become byte offset 20 and size 40.
void* V_IndexBuffer::Direct3DLock(uint32_t firstIndex, uint32_t numIndices, DWORD lockFlags)
{
    V_ASSERT(m_pDirect3DIndexBuffer);
    if (m_pDirect3DIndexBuffer == nullptr)
        return nullptr;
    return V_DeviceBuffer::Lock(m_pDirect3DIndexBuffer, firstIndex * kIndexSize, numIndices * kIndexSize, lockFlags,
                                177, m_IsLocked);
}

void V_IndexBuffer::Unlock()
{
    V_DeviceBuffer::Unlock(m_pDirect3DIndexBuffer, m_IsLocked, 172);
}

void V_IndexBuffer::SetIndices()
{
    V_ASSERT(m_pDirect3DIndexBuffer);
    V_ASSERT(!m_IsLocked);
    if (m_pDirect3DIndexBuffer == nullptr)
        return;
    V_Rasterizer::BindIndexBuffer(this);
}
