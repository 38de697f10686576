#pragma once
// The bytes of a vertex or index buffer: a copy in memory that locks hand out and read-backs and pretransformed
// vertices read from, and the GL buffer object that draws read, brought up to date when a lock closes.

#include "d3d9/D3D9Types.h"

#include <memory>

class D3D9Device;

class D3D9BufferStorage
{
public:
    D3D9BufferStorage(D3D9Device& device, UINT size, bool dynamic);
    ~D3D9BufferStorage();
    D3D9BufferStorage(const D3D9BufferStorage&) = delete;
    D3D9BufferStorage& operator=(const D3D9BufferStorage&) = delete;

    // False when GL could not name a buffer.
    bool Create();
    // A range of 0 bytes at offset 0 is the whole buffer; a range past the end or a second lock fails.
    HRESULT Lock(UINT offset, UINT size, void** ppData, DWORD flags);
    HRESULT Unlock();

    UINT Size() const { return m_Size; }
    const uint8_t* Data();
    // The GL buffer for a draw, holding the bytes: its storage is made here, by the first draw that reads it, so
    // buffers filled and never drawn cost GL nothing.
    uint32_t GLName();
    bool IsLocked() const { return m_Locked; }

private:
    // A new buffer reads as zeros until written. The zeros are put in only when something could read them: a
    // dynamic buffer's first lock that discards the whole of it is written whole by the caller.
    void DefineBytes();
    bool UploadWhole(DWORD usageFlags);

    D3D9Device& m_Device;
    std::unique_ptr<uint8_t[]> m_Bytes;
    UINT m_Size;
    bool m_Dynamic;
    bool m_Defined = false;
    // GL storage is made by the first draw, with the bytes, rather than filled with zeros and then replaced.
    bool m_HasGLStorage = false;
    uint32_t m_GLName = 0;
    bool m_Locked = false;
    UINT m_LockOffset = 0;
    UINT m_LockSize = 0;
    DWORD m_LockFlags = 0;
};
