#pragma once
// What vertex and index buffers do alike with their Direct3D buffer: lock a byte range, unlock, release.

#include "V_Rasterizer/V_Rasterizer.h"

namespace V_DeviceBuffer
{
// A count of 0 gives null without a lock.
template <typename Buffer>
void* Lock(Buffer* pBuffer, uint32_t offset, uint32_t size, DWORD flags, V_RASTERIZER_ERROR error, bool& isLocked)
{
    if (size == 0)
        return nullptr;
    void* pData = nullptr;
    const HRESULT result = pBuffer->Lock(offset, size, &pData, flags);
    if (FAILED(result))
    {
        V_Rasterizer::ReportError(error, result);
        return nullptr;
    }
    isLocked = true;
    return pData;
}

template <typename Buffer> void Unlock(Buffer* pBuffer, bool& isLocked, V_RASTERIZER_ERROR error)
{
    if (pBuffer == nullptr || !isLocked)
        return;
    const HRESULT result = pBuffer->Unlock();
    if (FAILED(result))
        V_Rasterizer::ReportError(error, result);
    isLocked = false;
}

// A reference left behind keeps the buffer's memory alive: reported as a failed release.
template <typename Buffer> void Release(Buffer*& pBuffer, V_RASTERIZER_ERROR error)
{
    if (pBuffer == nullptr)
        return;
    if (pBuffer->Release() != 0)
        V_Rasterizer::ReportError(error, E_FAIL);
    pBuffer = nullptr;
}

// The usage and pool of a dynamic (default pool) or static (managed) buffer.
inline DWORD Usage(bool dynamic, bool writeOnly)
{
    return (dynamic ? D3DUSAGE_DYNAMIC : 0) | (writeOnly ? D3DUSAGE_WRITEONLY : 0);
}

inline D3DPOOL Pool(bool dynamic)
{
    return dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED;
}

// Static buffers lock with no flags whatever the caller gives; dynamic ones never take the system lock.
inline DWORD LockFlags(bool dynamic, DWORD flags)
{
    return dynamic ? flags | D3DLOCK_NOSYSLOCK : 0;
}
} // namespace V_DeviceBuffer
