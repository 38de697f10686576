#pragma once
// The bytes of a vertex or index buffer: a copy in memory that locks hand out and read-backs and pretransformed
// vertices read from, and the GL buffer object that draws read, brought up to date when a lock closes.

#include "d3d9/D3D9Types.h"

#include <vector>

class D3D9Device;

class D3D9BufferStorage
{
public:
    D3D9BufferStorage(D3D9Device& device, UINT size, bool dynamic);
    ~D3D9BufferStorage();
    D3D9BufferStorage(const D3D9BufferStorage&) = delete;
    D3D9BufferStorage& operator=(const D3D9BufferStorage&) = delete;

    // False when GL could not hold the bytes.
    bool Create();
    // A range of 0 bytes at offset 0 is the whole buffer; a range past the end or a second lock fails.
    HRESULT Lock(UINT offset, UINT size, void** ppData, DWORD flags);
    HRESULT Unlock();

    UINT Size() const { return static_cast<UINT>(m_Bytes.size()); }
    const uint8_t* Data() const { return m_Bytes.data(); }
    uint32_t GLName() const { return m_GLName; }
    bool IsLocked() const { return m_Locked; }

private:
    D3D9Device& m_Device;
    std::vector<uint8_t> m_Bytes;
    bool m_Dynamic;
    uint32_t m_GLName = 0;
    bool m_Locked = false;
    UINT m_LockOffset = 0;
    UINT m_LockSize = 0;
    DWORD m_LockFlags = 0;
};
