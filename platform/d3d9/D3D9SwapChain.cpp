/*
 * Pairs one back buffer with the presentation parameters it was made for. Present and
 * GetBackBuffer first go through the device's Enter and return its failure unchanged, before
 * looking at their own arguments; GetPresentParameters only copies the stored parameters.
 */
#include "d3d9/D3D9SwapChain.h"

#include "d3d9/D3D9Surface.h"

D3D9SwapChain::D3D9SwapChain(D3D9Device& device, const D3DPRESENT_PARAMETERS& parameters, D3D9Surface* backBuffer)
    : D3D9DeviceChild(device), m_Presentation(parameters), m_pBackBuffer(backBuffer)
{
    // Must stay paired with the destructor's RemoveDefaultPoolResource, or the device's count
    // drifts.
    m_Device.AddDefaultPoolResource();
}

D3D9SwapChain::~D3D9SwapChain()
{
    // Gives back the reference the constructor took over without an AddRef.
    m_pBackBuffer->Release();
    m_Device.RemoveDefaultPoolResource();
}

HRESULT D3D9SwapChain::Present(const RECT*, const RECT*, HWND hDestWindowOverride, const void*, DWORD)
{
    if (HRESULT forced = m_Device.Enter(D3D9CALL_SwapChainPresent); forced != D3D_OK)
        return forced;
    const HWND window = hDestWindowOverride != nullptr ? hDestWindowOverride : m_Presentation.hDeviceWindow;
    return m_Device.PresentSurface(*m_pBackBuffer, window);
}

HRESULT D3D9SwapChain::GetBackBuffer(UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer)
{
    if (HRESULT forced = m_Device.Enter(D3D9CALL_SwapChainGetBackBuffer); forced != D3D_OK)
        return forced;
    if (ppBackBuffer == nullptr)
        return D3DERR_INVALIDCALL;
    *ppBackBuffer = nullptr;
    // With BackBufferCount 1 only index 0 passes; a refusal here leaves the caller's pointer null.
    if (iBackBuffer >= m_Presentation.BackBufferCount || Type != D3DBACKBUFFER_TYPE_MONO)
        return D3DERR_INVALIDCALL;
    // This reference is the caller's to release.
    m_pBackBuffer->AddRef();
    *ppBackBuffer = m_pBackBuffer;
    return D3D_OK;
}

HRESULT D3D9SwapChain::GetPresentParameters(D3DPRESENT_PARAMETERS* pPresentationParameters)
{
    if (pPresentationParameters == nullptr)
        return D3DERR_INVALIDCALL;
    *pPresentationParameters = m_Presentation;
    return D3D_OK;
}
