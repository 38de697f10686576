/*
 * Tests swap chains on windows that are nothing but a handle value with a registered surface: the
 * size a chain gets, where drawing and presenting go, and how the rasterizer returns to its
 * default target or recovers a lost device. A surface has to be known under its handle, or be
 * supplied on demand, when the chain is created, because the chain takes its size from it. The
 * rasterizer keeps a current and a default swap chain, and the tests read these and the viewport
 * back after each switch.
 */
#include "V_RasterizerTestDevice.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "d3d9/D3D9WindowSurface.h"

#include <gtest/gtest.h>
#include <memory>

using V_RasterizerTest::FrameBufferPixel;
using V_RasterizerTest::RasterizerFixture;

namespace
{
HWND Window(uintptr_t value)
{
    return reinterpret_cast<HWND>(value);
}

// A test window registered under a handle for as long as it lives.
class RegisteredWindow
{
public:
    RegisteredWindow(uintptr_t handle, UINT width, UINT height)
        : m_Handle(Window(handle)), m_Window(std::make_unique<D3D9TestWindow>(width, height))
    {
        D3D9RegisterWindowSurface(m_Handle, m_Window.get());
    }
    // The body runs before the members are destroyed, so the registration ends while the surface
    // still exists. The unique_ptr member rules out copies, which would end it twice.
    ~RegisteredWindow() { D3D9RegisterWindowSurface(m_Handle, nullptr); }

    HWND Handle() const { return m_Handle; }
    D3D9TestWindow& Surface() { return *m_Window; }

private:
    HWND m_Handle;
    std::unique_ptr<D3D9TestWindow> m_Window;
};

using V_SwapChainTest = RasterizerFixture;
} // namespace

TEST_F(V_SwapChainTest, ASwapChainIsNoLargerThanTheOutputUntilResized)
{
    RegisteredWindow large(0x8001, 1000, 700);
    const HVSWAPCHAIN handle = V_SwapChainManager::CreateSwapChain(large.Handle());
    ASSERT_NE(handle, V_INVALID_HANDLE);
    V_SwapChain* swapChain = V_SwapChainManager::GetSwapChain(handle);
    // The output is 640 x 480, so the chain is cut to that on a window of 1000 x 700. Resize then
    // takes the window's full size, and the viewport follows.
    EXPECT_EQ(swapChain->GetWidth(), 640u);
    EXPECT_EQ(swapChain->GetHeight(), 480u);
    EXPECT_EQ(swapChain->GetViewport().m_Width, 640u);
    swapChain->Resize();
    EXPECT_EQ(swapChain->GetWidth(), 1000u);
    EXPECT_EQ(swapChain->GetViewport().m_Height, 700u);
    D3DPRESENT_PARAMETERS parameters = {};
    swapChain->GetDirect3DSwapChain()->GetPresentParameters(&parameters);
    EXPECT_EQ(parameters.BackBufferWidth, 1000u);
    EXPECT_FALSE(parameters.EnableAutoDepthStencil);

    // A window without a client area the layer knows gets a 1 x 1 swap chain.
    const HVSWAPCHAIN empty = V_SwapChainManager::CreateSwapChain(Window(0x8002));
    ASSERT_NE(empty, V_INVALID_HANDLE);
    EXPECT_EQ(V_SwapChainManager::GetSwapChain(empty)->GetWidth(), 1u);
    EXPECT_EQ(V_SwapChainManager::GetSwapChain(empty)->GetHeight(), 1u);

    // The limits are given in reverse and come back in order, with the smaller one as m_MinZ.
    swapChain->SetDepthRange(1.0f, 0.0f);
    EXPECT_EQ(swapChain->GetViewport().m_MinZ, 0.0f);
    EXPECT_EQ(swapChain->GetViewport().m_MaxZ, 1.0f);
}

// A window the framework gives a surface only when a swap chain is made on it (a dialog's control) is sized by that
// surface, not taken for a window without a client area.
TEST_F(V_SwapChainTest, AWindowThatGetsItsSurfaceOnDemandSizesTheSwapChain)
{
    // The maker is a lambda without captures, so it can reach the local surface only through a
    // static pointer.
    static D3D9TestWindow* s_Made = nullptr;
    D3D9TestWindow made(140, 104);
    s_Made = &made;
    D3D9SetWindowSurfaceMaker(
        [](HWND window) -> D3D9WindowSurface*
        {
            if (window != Window(0x8101))
                return nullptr;
            D3D9RegisterWindowSurface(window, s_Made);
            return s_Made;
        });
    const HVSWAPCHAIN handle = V_SwapChainManager::CreateSwapChain(Window(0x8101));
    // The maker is removed as soon as the chain exists, because s_Made points to a local that ends
    // with this test.
    D3D9SetWindowSurfaceMaker(nullptr);
    ASSERT_NE(handle, V_INVALID_HANDLE);
    V_SwapChain* swapChain = V_SwapChainManager::GetSwapChain(handle);
    EXPECT_EQ(swapChain->GetWidth(), 140u);
    EXPECT_EQ(swapChain->GetHeight(), 104u);
    EXPECT_EQ(swapChain->GetViewport().m_Width, 140u);
    // The chain goes first, then the registration, and the surface itself last, at the end of the
    // scope.
    V_SwapChainManager::DestroySwapChain(handle);
    D3D9RegisterWindowSurface(Window(0x8101), nullptr);
}

TEST_F(V_SwapChainTest, TwoSwapChainsDrawAndPresentIndependently)
{
    RegisteredWindow first(0x8101, 64, 32);
    RegisteredWindow second(0x8102, 48, 40);
    const HVSWAPCHAIN chains[2] = {V_SwapChainManager::CreateSwapChain(first.Handle()),
                                   V_SwapChainManager::CreateSwapChain(second.Handle())};
    // Sizes and colours differ between the two windows, so a draw or present that went to the
    // wrong one would show.
    const DWORD colours[2] = {0xFFFF0000, 0xFF00FF00};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(V_Rasterizer::SetSwapChain(chains[i]));
        uint32_t width = 0;
        uint32_t height = 0;
        V_Rasterizer::GetFrameBufferSize(width, height);
        EXPECT_EQ(width, i == 0 ? 64u : 48u) << "the frame buffer is the swap chain's window";
        V_Viewport viewport;
        V_Rasterizer::GetViewport(viewport);
        EXPECT_EQ(viewport.m_Height, i == 0 ? 32u : 40u) << "the swap chain's own viewport";
        V_Rasterizer::BeginScene();
        V_Rasterizer::SetClearColor(V_Color(colours[i]));
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
        V_Rasterizer::EndScene();
        V_Rasterizer::PresentScene();
    }
    EXPECT_EQ(first.Surface().Swaps(), 1);
    EXPECT_EQ(second.Surface().Swaps(), 1);
    // Reads the last pixel of the 64 x 32 window, so the clear has to reach the far corner. Alpha
    // is forced to 0xFF on the surface's side, which leaves only the colour to compare.
    EXPECT_EQ(first.Surface().ReadPixel(63, 31) | 0xFF000000, colours[0]);
    EXPECT_EQ(second.Surface().ReadPixel(0, 0) | 0xFF000000, colours[1]);

    // Back to the device's own back buffer, which neither clear reached.
    V_Rasterizer::RestoreRenderTarget();
    EXPECT_EQ(V_Rasterizer::GetCurrentSwapChain(), V_INVALID_HANDLE);
    EXPECT_EQ(FrameBufferPixel(m_pDevice, 5, 5) | 0xFF000000, 0xFF000000u);
}

TEST_F(V_SwapChainTest, RestoringTheTargetReturnsToTheDefaultSwapChainAndItsViewport)
{
    RegisteredWindow window(0x8201, 50, 30);
    const HVSWAPCHAIN handle = V_SwapChainManager::CreateSwapChain(window.Handle());
    // Smaller than the 50 x 30 window, so the chain's own viewport can be told apart from one that
    // covers the whole window.
    V_SwapChainManager::GetSwapChain(handle)->SetViewportSize(20, 10);
    ASSERT_TRUE(V_Rasterizer::SetDefaultSwapChain(handle));
    // Overrides the viewport on the rasterizer; RestoreRenderTarget has to bring back the chain's
    // 20 x 10.
    V_Rasterizer::SetViewport(V_Viewport(0, 0, 50, 30));
    V_Rasterizer::RestoreRenderTarget();
    EXPECT_EQ(V_Rasterizer::GetCurrentSwapChain(), handle);
    V_Viewport viewport;
    V_Rasterizer::GetViewport(viewport);
    EXPECT_EQ(viewport.m_Width, 20u);
    EXPECT_EQ(viewport.m_Height, 10u);
    // Taking the default away switches back to the device's own buffer at once, without another
    // RestoreRenderTarget.
    EXPECT_TRUE(V_Rasterizer::SetDefaultSwapChain(V_INVALID_HANDLE));
    EXPECT_EQ(V_Rasterizer::GetCurrentSwapChain(), V_INVALID_HANDLE);
}

TEST_F(V_SwapChainTest, ASwapChainThatFindsTheDeviceLostMakesTheNextPresentResetIt)
{
    RegisteredWindow window(0x8301, 40, 20);
    const HVSWAPCHAIN handle = V_SwapChainManager::CreateSwapChain(window.Handle());
    ASSERT_TRUE(V_Rasterizer::SetSwapChain(handle));
    D3D9ForceDeviceLost(m_pDevice, 1);
    // Recovery takes three presents: the first finds the device lost and swaps nothing, the second
    // may not reset yet, and the third resets.
    V_Rasterizer::PresentScene();
    EXPECT_EQ(window.Surface().Swaps(), 0);
    V_Rasterizer::PresentScene();
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Reset), 0u) << "the cooperative level still says lost";
    V_Rasterizer::PresentScene();
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_Reset), 1u);
    // The handle stays valid across the reset. Direct3D 9 requires additional swap chains to be
    // released before Reset, so the one found here has been created anew with the window's size.
    const V_SwapChain* swapChain = V_SwapChainManager::GetSwapChain(handle);
    ASSERT_NE(swapChain->GetDirect3DSwapChain(), nullptr);
    EXPECT_EQ(swapChain->GetWidth(), 40u);
    EXPECT_EQ(V_Rasterizer::GetCurrentSwapChain(), V_INVALID_HANDLE)
        << "without a default swap chain the reset device draws into its own back buffer";
}

// A plain TEST, because this case needs an Init of its own with windowed mode off. Direct3D 9
// allows additional swap chains only on a windowed device.
TEST(V_SwapChainManager, AFullScreenDeviceHasNoSwapChains)
{
    unsetenv("DISPLAY");
    V_RasterizerInitParams params = V_RasterizerTest::Params();
    params.m_IsWindowed = false;
    ASSERT_TRUE(V_Rasterizer::Init(params, V_RasterizerTest::FakeWindow()));
    EXPECT_EQ(V_SwapChainManager::CreateSwapChain(Window(0x8401)), V_INVALID_HANDLE);
    EXPECT_EQ(V_SwapChainManager::GetMemorySize(), 0u);
    // There is no fixture to tear down, so the test shuts the rasterizer down itself.
    V_Rasterizer::Kill();
}
