#pragma once
// One Direct3D buffer of 16-bit indices with the engine's rules: static or dynamic, write-only or not, locked by
// index ranges, and released and created again with the same size and flags around a device reset.

#include "d3d9/D3D9.h"

#include <cstdint>

class V_IndexBuffer
{
public:
    V_IndexBuffer() = default;

    bool Create(uint32_t numIndices, bool isDynamic, bool isWriteOnly);
    bool Recreate();
    void ReleaseBuffer();
    void Reset();

    // Null when there is no buffer, a lock is open, the range leaves the buffer or the count is 0.
    void* Lock(uint32_t firstIndex, uint32_t numIndices, DWORD lockFlags);
    void* LockAll(DWORD lockFlags);
    void* Direct3DLock(uint32_t firstIndex, uint32_t numIndices, DWORD lockFlags);
    void Unlock();
    void SetIndices();

    IDirect3DIndexBuffer9* GetDirect3DIndexBuffer() const { return m_pDirect3DIndexBuffer; }
    uint32_t GetNumIndices() const { return m_NumIndices; }
    bool IsDynamic() const { return m_IsDynamic; }
    bool IsWriteOnly() const { return m_IsWriteOnly; }
    bool IsLocked() const { return m_IsLocked; }

private:
    IDirect3DIndexBuffer9* m_pDirect3DIndexBuffer = nullptr;
    uint32_t m_NumIndices = 0;
    bool m_IsDynamic = true;
    bool m_IsWriteOnly = true;
    bool m_IsLocked = false;
};
