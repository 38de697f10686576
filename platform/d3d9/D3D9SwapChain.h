#pragma once
// An additional swap chain of a windowed device: a back buffer of its own that Present shows in the chain's window
// (a registered window surface), or only finishes when the window has none, as a headless device does.

#include "d3d9/D3D9DeviceChild.h"

class D3D9Surface;

class D3D9SwapChain final : public D3D9DeviceChild<IDirect3DSwapChain9>
{
public:
    // Takes over the back buffer's reference.
    D3D9SwapChain(D3D9Device& device, const D3DPRESENT_PARAMETERS& parameters, D3D9Surface* backBuffer);

    HRESULT Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride, const void* pDirtyRegion,
                    DWORD dwFlags) override;
    HRESULT GetBackBuffer(UINT iBackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface9** ppBackBuffer) override;
    HRESULT GetPresentParameters(D3DPRESENT_PARAMETERS* pPresentationParameters) override;

private:
    ~D3D9SwapChain() override;

    D3DPRESENT_PARAMETERS m_Presentation;
    D3D9Surface* m_pBackBuffer;
};
