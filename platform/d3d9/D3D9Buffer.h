/*
 * Joins a Direct3D buffer interface to a D3D9BufferStorage, so that one template serves both kinds
 * of buffer. Lock and Unlock first pass through the device's Enter, which counts the call and may
 * answer with a failure set up beforehand, and then leave the work to the storage. The device also
 * keeps a tally of default-pool resources, raised in the constructor and lowered in the
 * destructor.
 */
#pragma once
// Vertex and index buffers: the same storage and locking, told apart by their interface and description.

#include "d3d9/D3D9BufferStorage.h"
#include "d3d9/D3D9DeviceChild.h"

template <typename Interface, typename Desc> class D3D9Buffer final : public D3D9DeviceChild<Interface>
{
    using Base = D3D9DeviceChild<Interface>;

public:
    D3D9Buffer(D3D9Device& device, const Desc& desc, D3D9CALL lockCall, D3D9CALL unlockCall)
        : Base(device), m_Desc(desc), m_Storage(device, desc.Size, (desc.Usage & D3DUSAGE_DYNAMIC) != 0),
          m_LockCall(lockCall), m_UnlockCall(unlockCall)
    {
        if (m_Desc.Pool == D3DPOOL_DEFAULT)
            this->m_Device.AddDefaultPoolResource();
    }

    D3DRESOURCETYPE GetType() override { return m_Desc.Type; }

    HRESULT Lock(UINT OffsetToLock, UINT SizeToLock, void** ppbData, DWORD Flags) override
    {
        // A forced failure returns before the storage is touched, so the buffer stays locked or
        // unlocked as it was.
        if (HRESULT forced = this->m_Device.Enter(m_LockCall); forced != D3D_OK)
        {
            if (ppbData != nullptr)
                *ppbData = nullptr;
            return forced;
        }
        return m_Storage.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
    }

    HRESULT Unlock() override
    {
        if (HRESULT forced = this->m_Device.Enter(m_UnlockCall); forced != D3D_OK)
            return forced;
        return m_Storage.Unlock();
    }

    HRESULT GetDesc(Desc* pDesc) override
    {
        if (pDesc == nullptr)
            return D3DERR_INVALIDCALL;
        *pDesc = m_Desc;
        return D3D_OK;
    }

    const Desc& Description() const { return m_Desc; }
    D3D9BufferStorage& Storage() { return m_Storage; }

private:
    ~D3D9Buffer() override
    {
        this->m_Device.ForgetResource(this);
        // Must test the same condition as the constructor: Reset refuses to run while the tally is
        // above zero, so a missed decrement would block it for good.
        if (m_Desc.Pool == D3DPOOL_DEFAULT)
            this->m_Device.RemoveDefaultPoolResource();
    }

    Desc m_Desc;
    D3D9BufferStorage m_Storage;
    D3D9CALL m_LockCall;
    D3D9CALL m_UnlockCall;
};

using D3D9VertexBuffer = D3D9Buffer<IDirect3DVertexBuffer9, D3DVERTEXBUFFER_DESC>;
using D3D9IndexBuffer = D3D9Buffer<IDirect3DIndexBuffer9, D3DINDEXBUFFER_DESC>;
