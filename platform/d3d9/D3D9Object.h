/*
 * Declares the class behind IDirect3D9, whose own state is a borrowed adapter and a reference
 * count. Queries and device creation come in through the interface, while Adapter() lends the
 * adapter to code that knows the concrete type. AddRef and Release control how long the object
 * lives.
 */
#pragma once
// The Direct3D object: answers the adapter queries from the probed adapter and creates devices.

#include "d3d9/D3D9.h"

#include <atomic>

class D3D9Adapter;

class D3D9Object final : public IDirect3D9
{
public:
    explicit D3D9Object(const D3D9Adapter& adapter);

    ULONG AddRef() override;
    ULONG Release() override;

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER9* pIdentifier) override;
    UINT GetAdapterModeCount(UINT Adapter, D3DFORMAT Format) override;
    HRESULT EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode) override;
    HRESULT GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
    HRESULT CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat, D3DFORMAT BackBufferFormat,
                            BOOL bWindowed) override;
    HRESULT CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL Windowed,
                                       D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels) override;
    HRESULT CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                   D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override;
    HRESULT GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps) override;
    HRESULT CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                         IDirect3DDevice9** ppReturnedDeviceInterface) override;

    const D3D9Adapter& Adapter() const { return m_Adapter; }

private:
    // Private, so outside code can neither delete the object nor put it on the stack; it has to be
    // made with new and ended through Release.
    ~D3D9Object() override = default;

    // Not owned: the adapter must outlive this object.
    const D3D9Adapter& m_Adapter;
    // Starts at 1 for the creator, who needs no AddRef of their own. Atomic, so references may be
    // taken and dropped on several threads.
    std::atomic<ULONG> m_References{1};
};
