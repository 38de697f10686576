/*
 * Wraps one Direct3D vertex buffer and turns vertex ranges into byte ranges by its stride. Create
 * keeps the format, stride, count and flags, from which Recreate builds an equal but unfilled
 * buffer after ReleaseBuffer; Reset drops them too. A caller locks, writes, unlocks and then binds
 * the buffer to a stream. Locking and releasing first make the rasterizer forget the buffer.
 */
#include "V_Rasterizer/buffers/V_VertexBuffer.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_DeviceBuffer.h"
#include "V_Standard/system/V_Assert.h"

// Bit 0x800 lies outside the mask 0x700, so eight sets need a case of their own. The word 0x112
// gives 0x100 >> 8 = 1 set.
uint32_t V_VertexBuffer::GetTextureCoordinateSetCount(DWORD fvfFlags)
{
    return (fvfFlags & D3DFVF_TEX8) != 0 ? 8 : (fvfFlags & 0x700) >> D3DFVF_TEXCOUNT_SHIFT;
}

bool V_VertexBuffer::Create(DWORD fvfFlags, uint32_t stride, uint32_t numVertices, bool isDynamic, bool isWriteOnly)
{
    IDirect3DDevice9* device = V_Rasterizer::GetDirect3DDevice();
    if (device == nullptr)
        return false;
    // Reset also clears the members. Recreate can still pass them in, because the parameters are
    // copies.
    if (m_pDirect3DVertexBuffer != nullptr)
        Reset();
    // Checked after Reset, so a zero argument fails and also drops the buffer held before.
    if (fvfFlags == 0 || stride == 0 || numVertices == 0)
        return false;
    const HRESULT result =
        device->CreateVertexBuffer(stride * numVertices, V_DeviceBuffer::Usage(isDynamic, isWriteOnly), fvfFlags,
                                   V_DeviceBuffer::Pool(isDynamic), &m_pDirect3DVertexBuffer, nullptr);
    // The members keep their values, so after a failed Recreate the same size and flags can be
    // tried again.
    if (FAILED(result))
    {
        m_pDirect3DVertexBuffer = nullptr;
        V_Rasterizer::ReportError(163, result);
        return false;
    }
    m_FVFFlags = fvfFlags;
    m_NumTextureCoordinateSets = GetTextureCoordinateSetCount(fvfFlags);
    m_Stride = stride;
    m_NumVertices = numVertices;
    m_IsDynamic = isDynamic;
    m_IsWriteOnly = isWriteOnly;
    m_IsLocked = false;
    return true;
}

bool V_VertexBuffer::Recreate()
{
    return Create(m_FVFFlags, m_Stride, m_NumVertices, m_IsDynamic, m_IsWriteOnly);
}

// Format, stride, count and flags stay for Recreate. The rasterizer forgets the buffer before its
// pointer becomes null.
void V_VertexBuffer::ReleaseBuffer()
{
    V_Rasterizer::ForgetVertexBuffer(this);
    V_DeviceBuffer::Release(m_pDirect3DVertexBuffer, 164);
    m_IsLocked = false;
}

void V_VertexBuffer::Reset()
{
    ReleaseBuffer();
    *this = V_VertexBuffer();
}

void* V_VertexBuffer::Lock(uint32_t firstVertex, uint32_t numVertices, DWORD lockFlags)
{
    if (m_pDirect3DVertexBuffer == nullptr || m_IsLocked)
        return nullptr;
    V_Rasterizer::WaitForDeviceReset();
    const DWORD flags = V_DeviceBuffer::LockFlags(m_IsDynamic, lockFlags);
    // The 64-bit sum cannot wrap round, so a huge first vertex is refused and does not come out as
    // a small number.
    if (static_cast<uint64_t>(firstVertex) + numVertices > m_NumVertices)
        return nullptr;
    // The next binding of this buffer to stream 0 must reach the device again.
    V_Rasterizer::ForgetStreamZeroBuffer(this);
    return Direct3DLock(firstVertex, numVertices, flags);
}

void* V_VertexBuffer::LockAll(DWORD lockFlags)
{
    return Lock(0, m_NumVertices, lockFlags);
}

// Makes no range check of its own; Lock has done it. With stride 32, first vertex 10 and count 5
// become offset 320 and size 160.
void* V_VertexBuffer::Direct3DLock(uint32_t firstVertex, uint32_t numVertices, DWORD lockFlags)
{
    V_ASSERT(m_pDirect3DVertexBuffer);
    if (m_pDirect3DVertexBuffer == nullptr)
        return nullptr;
    return V_DeviceBuffer::Lock(m_pDirect3DVertexBuffer, firstVertex * m_Stride, numVertices * m_Stride, lockFlags,
                                169, m_IsLocked);
}

void V_VertexBuffer::Unlock()
{
    V_DeviceBuffer::Unlock(m_pDirect3DVertexBuffer, m_IsLocked, 165);
}

void V_VertexBuffer::SetStreamSource(uint32_t stream)
{
    V_ASSERT(m_pDirect3DVertexBuffer);
    V_ASSERT(!m_IsLocked);
    V_ASSERT(stream < V_MAX_DATA_STREAMS);
    // Repeats two of the assertions as a real test, so a missing buffer or a stream number out of
    // range never reaches the rasterizer.
    if (m_pDirect3DVertexBuffer == nullptr || stream >= V_MAX_DATA_STREAMS)
        return;
    V_Rasterizer::BindStreamBuffer(stream, this);
}
