#pragma once
// What every object a device creates shares: a reference count of its own, and a reference on its device for as
// long as it lives, so that a device outlives the buffers, declarations and swap chains made on it.

#include "d3d9/D3D9Device.h"

#include <atomic>

template <typename Interface> class D3D9DeviceChild : public Interface
{
public:
    explicit D3D9DeviceChild(D3D9Device& device) : m_Device(device) { m_Device.AddRef(); }
    D3D9DeviceChild(const D3D9DeviceChild&) = delete;
    D3D9DeviceChild& operator=(const D3D9DeviceChild&) = delete;

    ULONG AddRef() override { return ++m_References; }

    ULONG Release() override
    {
        const ULONG left = --m_References;
        if (left == 0)
        {
            D3D9Device& device = m_Device;
            delete this;
            device.Release();
        }
        return left;
    }

    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override
    {
        if (ppDevice == nullptr)
            return D3DERR_INVALIDCALL;
        m_Device.AddRef();
        *ppDevice = &m_Device;
        return D3D_OK;
    }

    bool IsOwnedBy(const D3D9Device& device) const { return &m_Device == &device; }

protected:
    ~D3D9DeviceChild() override = default;

    D3D9Device& m_Device;

private:
    std::atomic<ULONG> m_References{1};
};
