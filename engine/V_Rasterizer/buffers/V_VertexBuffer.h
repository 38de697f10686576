#pragma once
// One Direct3D vertex buffer with the engine's rules: static (managed pool) or dynamic (default pool), write-only or
// not, locked by vertex ranges, and released and created again with the same size and flags around a device reset.

#include "d3d9/D3D9.h"

#include <cstdint>

class V_VertexBuffer
{
public:
    V_VertexBuffer() = default;

    bool Create(DWORD fvfFlags, uint32_t stride, uint32_t numVertices, bool isDynamic, bool isWriteOnly);
    bool Recreate();
    void ReleaseBuffer();
    void Reset();

    // Null when there is no buffer, a lock is open, the range leaves the buffer or the count is 0.
    void* Lock(uint32_t firstVertex, uint32_t numVertices, DWORD lockFlags);
    void* LockAll(DWORD lockFlags);
    void* Direct3DLock(uint32_t firstVertex, uint32_t numVertices, DWORD lockFlags);
    void Unlock();
    void SetStreamSource(uint32_t stream);

    IDirect3DVertexBuffer9* GetDirect3DVertexBuffer() const { return m_pDirect3DVertexBuffer; }
    DWORD GetFVFFlags() const { return m_FVFFlags; }
    uint32_t GetNumTextureCoordinateSets() const { return m_NumTextureCoordinateSets; }
    uint32_t GetStride() const { return m_Stride; }
    uint32_t GetNumVertices() const { return m_NumVertices; }
    bool IsDynamic() const { return m_IsDynamic; }
    bool IsWriteOnly() const { return m_IsWriteOnly; }
    bool IsLocked() const { return m_IsLocked; }

    // The texture-coordinate-set count of an FVF word: 8 when bit 0x800 is set, else the bits 0x700.
    static uint32_t GetTextureCoordinateSetCount(DWORD fvfFlags);

private:
    IDirect3DVertexBuffer9* m_pDirect3DVertexBuffer = nullptr;
    DWORD m_FVFFlags = 0;
    uint32_t m_NumTextureCoordinateSets = 0;
    uint32_t m_Stride = 0;
    uint32_t m_NumVertices = 0;
    bool m_IsDynamic = true;
    bool m_IsWriteOnly = true;
    bool m_IsLocked = false;
};
