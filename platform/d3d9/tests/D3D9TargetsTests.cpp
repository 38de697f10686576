/*
 * Exercises what the device draws into and presents to: render targets, additional swap chains,
 * the surfaces behind windows, Reset and the cursor. The tests typically take a swap chain's back
 * buffer, bind it, clear it to a known colour and read pixels back from the surface or from a
 * D3D9TestWindow. Window surfaces are registered by handle rather than on the device, so a test
 * that registers one removes it again before its local window goes. Tests that leave a chain's
 * buffer bound put the device's own back buffer in its place before they release the chain.
 */
#include "D3D9TestDevice.h"
#include "d3d9/D3D9Testing.h"

#include <gtest/gtest.h>

namespace
{
using D3D9Test::kRed;
using D3D9Test::kGreen;
using D3D9Test::kBlue;

// Turns a number into a handle. No window is created: the value serves as a key that links a swap
// chain to a registered surface, or to none.
HWND Window(uintptr_t value)
{
    return reinterpret_cast<HWND>(value);
}

class D3D9Targets : public D3D9Test::DeviceFixture
{
protected:
    // Left at zero, the size comes from the surface registered for the window, so that has to be
    // registered first; a window without one needs an explicit size. The chain has no depth
    // buffer, and the caller releases it.
    IDirect3DSwapChain9* MakeSwapChain(HWND window, UINT width = 0, UINT height = 0)
    {
        D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(width, height, D3DFMT_UNKNOWN);
        p.hDeviceWindow = window;
        IDirect3DSwapChain9* chain = nullptr;
        EXPECT_EQ(m_pDevice->CreateAdditionalSwapChain(&p, &chain), D3D_OK);
        return chain;
    }

    // GetBackBuffer adds a reference, which the caller has to release.
    IDirect3DSurface9* BackBufferOf(IDirect3DSwapChain9* chain)
    {
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(chain->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
        return surface;
    }

    DWORD PixelOf(IDirect3DSurface9* surface, UINT x, UINT y)
    {
        D3DSURFACE_DESC desc = {};
        surface->GetDesc(&desc);
        // ReadSurface packs rows without padding, so in a surface 16 wide the pixel (15, 7) is
        // entry 7 * 16 + 15 = 127. The top byte of X8R8G8B8 carries no meaning and is set to FF so
        // that the value can equal kRed and its like.
        return ReadSurface(surface)[static_cast<size_t>(y) * desc.Width + x] | 0xFF000000;
    }
};
} // namespace

TEST_F(D3D9Targets, DrawingIntoAnotherTargetAndBackLeavesBothWithTheirPixels)
{
    // No surface is registered for this handle, so the chain is headless and its size is given
    // outright.
    IDirect3DSwapChain9* chain = MakeSwapChain(Window(0x7001), 16, 8);
    IDirect3DSurface9* target = BackBufferOf(chain);
    ASSERT_EQ(m_pDevice->SetRenderTarget(0, target), D3D_OK);
    D3DVIEWPORT9 viewport = {};
    m_pDevice->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 16u) << "a new target takes its whole area as the viewport";
    EXPECT_EQ(viewport.Height, 8u);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);

    IDirect3DSurface9* backBuffer = nullptr;
    m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    ASSERT_EQ(m_pDevice->SetRenderTarget(0, backBuffer), D3D_OK);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    // Both reads take the far corner. Clear stays inside the viewport, so a viewport left at 16x8
    // after switching back would leave the corner of the 64x48 back buffer without its red.
    EXPECT_EQ(PixelOf(target, 15, 7), kGreen);
    EXPECT_EQ(PixelOf(backBuffer, kWidth - 1, kHeight - 1), kRed);
    // Target 0 may not be empty, and index 1 is refused even with a valid surface.
    EXPECT_EQ(m_pDevice->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->SetRenderTarget(1, target), D3DERR_INVALIDCALL);

    // A target released while bound gives way to the back buffer.
    m_pDevice->SetRenderTarget(0, target);
    // The binding holds no reference, so these two releases are enough to let the surface go while
    // it is still bound.
    target->Release();
    chain->Release();
    IDirect3DSurface9* current = nullptr;
    ASSERT_EQ(m_pDevice->GetRenderTarget(0, &current), D3D_OK);
    EXPECT_EQ(current, backBuffer);
    current->Release();
    backBuffer->Release();
}

TEST_F(D3D9Targets, TwoSwapChainsKeepTheirOwnBackBuffersAndPresentIndependently)
{
    D3D9TestWindow first(20, 10);
    D3D9TestWindow second(30, 12);
    // Registration comes before the chains are made, because they take their sizes from these
    // windows.
    D3D9RegisterWindowSurface(Window(0x7101), &first);
    D3D9RegisterWindowSurface(Window(0x7102), &second);
    IDirect3DSwapChain9* chains[2] = {MakeSwapChain(Window(0x7101)), MakeSwapChain(Window(0x7102))};
    const DWORD colours[2] = {kRed, kBlue};
    IDirect3DSurface9* backBuffers[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        backBuffers[i] = BackBufferOf(chains[i]);
        // The loop ends with the second chain's back buffer bound, and the partial clear further
        // down relies on that.
        ASSERT_EQ(m_pDevice->SetRenderTarget(0, backBuffers[i]), D3D_OK);
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, colours[i], 1.0f, 0);
    }
    D3DSURFACE_DESC desc = {};
    backBuffers[1]->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 30u) << "the window's client size";
    EXPECT_EQ(desc.Height, 12u);

    EXPECT_EQ(chains[0]->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    EXPECT_EQ(first.Swaps(), 1);
    EXPECT_EQ(second.Swaps(), 0);
    EXPECT_EQ(first.ReadPixel(19, 9) | 0xFF000000, kRed);
    // The second one's first row green: it shows at the top of its window.
    const D3DRECT firstRow = {0, 0, 30, 1};
    // The rectangle's right and bottom edges are exclusive, so only row 0 turns green. Green at
    // the top and blue in row 11 of the window then prove that presenting does not turn the image
    // upside down.
    m_pDevice->Clear(1, &firstRow, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    EXPECT_EQ(chains[1]->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    EXPECT_EQ(second.ReadPixel(0, 0) | 0xFF000000, kGreen);
    EXPECT_EQ(second.ReadPixel(0, 11) | 0xFF000000, kBlue);
    EXPECT_EQ(first.ReadPixel(0, 0) | 0xFF000000, kRed);
    // Presentation asks for D3DSWAPEFFECT_DISCARD, which promises nothing about the contents after
    // Present; this layer is still expected to keep them.
    EXPECT_EQ(PixelOf(backBuffers[0], 3, 3), kRed);

    // A lost device presents nothing.
    D3D9ForceDeviceLost(m_pDevice);
    EXPECT_EQ(chains[0]->Present(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_DEVICELOST);
    EXPECT_EQ(first.Swaps(), 1);

    // The device's own buffer is bound again so that neither chain's buffer is the current target
    // when it is released.
    IDirect3DSurface9* own = nullptr;
    m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &own);
    m_pDevice->SetRenderTarget(0, own);
    own->Release();
    for (int i = 0; i < 2; ++i)
    {
        backBuffers[i]->Release();
        chains[i]->Release();
    }
    // The windows are locals, so their pointers must leave the registry before the function
    // returns.
    D3D9RegisterWindowSurface(Window(0x7101), nullptr);
    D3D9RegisterWindowSurface(Window(0x7102), nullptr);
}

// Direct3D presents into any window: one the framework gave no surface gets one from the installed maker when a swap
// chain is made on it (other windows stay headless). A window off the screen is presented into without a swap.
TEST_F(D3D9Targets, ASwapChainOnAnyWindowGetsTheMakersSurfaceAndAHiddenOneShowsNothing)
{
    // The maker below captures nothing, so it reaches the window through a static. It is assigned
    // anew on each run because a static's initialiser runs just once.
    static D3D9TestWindow* s_Made = nullptr;
    D3D9TestWindow made(24, 6);
    s_Made = &made;
    D3D9SetWindowSurfaceMaker(
        [](HWND window) -> D3D9WindowSurface*
        {
            if (window != Window(0x7201))
                return nullptr;
            // The maker registers the surface itself as well as returning it, and the lookup below
            // finds it by handle.
            D3D9RegisterWindowSurface(window, s_Made);
            return s_Made;
        });
    IDirect3DSwapChain9* chain = MakeSwapChain(Window(0x7201));
    IDirect3DSwapChain9* headless = MakeSwapChain(Window(0x7202), 4, 4);
    // The maker is needed only while chains are made; both presents below work without it.
    D3D9SetWindowSurfaceMaker(nullptr);
    EXPECT_EQ(D3D9FindWindowSurface(Window(0x7201)), &made);
    EXPECT_EQ(D3D9FindWindowSurface(Window(0x7202)), nullptr);
    IDirect3DSurface9* backBuffer = BackBufferOf(chain);
    D3DSURFACE_DESC desc = {};
    backBuffer->GetDesc(&desc);
    EXPECT_EQ(desc.Width, 24u) << "the made surface's client size";
    EXPECT_EQ(desc.Height, 6u);

    ASSERT_EQ(m_pDevice->SetRenderTarget(0, backBuffer), D3D_OK);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    EXPECT_EQ(made.Swaps(), 1);
    EXPECT_EQ(made.ReadPixel(23, 5) | 0xFF000000, kGreen);
    EXPECT_EQ(headless->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);

    // Hidden, the window keeps its old state: Present succeeds, but the swap count stays at 1 and
    // the red never replaces the green.
    made.SetShown(false);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
    EXPECT_EQ(chain->Present(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    EXPECT_EQ(made.Swaps(), 1);
    EXPECT_EQ(made.ReadPixel(23, 5) | 0xFF000000, kGreen);

    IDirect3DSurface9* own = nullptr;
    m_pDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &own);
    m_pDevice->SetRenderTarget(0, own);
    own->Release();
    backBuffer->Release();
    chain->Release();
    headless->Release();
    D3D9RegisterWindowSurface(Window(0x7201), nullptr);
}

TEST_F(D3D9Targets, ResetWaitsUntilSwapChainsAndDynamicBuffersAreReleased)
{
    IDirect3DSwapChain9* chain = MakeSwapChain(Window(0x7201), 8, 8);
    IDirect3DVertexBuffer9* dynamic = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(64, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &dynamic,
                                            nullptr),
              D3D_OK);
    IDirect3DVertexBuffer9* managed = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(64, 0, 0, D3DPOOL_MANAGED, &managed, nullptr), D3D_OK);
    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(kWidth, kHeight);
    // The chain and the dynamic buffer are both outstanding here. The second refusal, after the
    // chain has gone, shows that the buffer alone is enough to block a reset.
    EXPECT_EQ(m_pDevice->Reset(&p), D3DERR_INVALIDCALL);
    chain->Release();
    EXPECT_EQ(m_pDevice->Reset(&p), D3DERR_INVALIDCALL);
    dynamic->Release();
    EXPECT_EQ(m_pDevice->Reset(&p), D3D_OK) << "managed buffers survive a reset";
    void* data = nullptr;
    // A size of zero locks the whole buffer, which shows that it is still usable after the reset.
    EXPECT_EQ(managed->Lock(0, 0, &data, 0), D3D_OK);
    managed->Unlock();
    managed->Release();
}

TEST_F(D3D9Targets, CursorImagesTakeTheirHotSpotInsideThemAndShowingAnswersTheFormerState)
{
    IDirect3DSurface9* image = nullptr;
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &image, nullptr), D3D_OK);
    // In an image 32 wide the last column is 31, so a hot spot at 32 is already outside.
    EXPECT_EQ(m_pDevice->SetCursorProperties(31, 31, image), D3D_OK);
    EXPECT_EQ(m_pDevice->SetCursorProperties(32, 0, image), D3DERR_INVALIDCALL);
    EXPECT_EQ(m_pDevice->SetCursorProperties(0, 0, nullptr), D3DERR_INVALIDCALL);
    image->Release();
    // ShowCursor answers the state before the call: hidden at first, then shown.
    EXPECT_EQ(m_pDevice->ShowCursor(TRUE), FALSE);
    EXPECT_EQ(m_pDevice->ShowCursor(FALSE), TRUE);
}
