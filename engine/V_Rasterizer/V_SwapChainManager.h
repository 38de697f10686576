#pragma once
// The further swap chains of a windowed device, handed out by handle from a fixed pool.

#include "V_Rasterizer/V_ManagerPool.h"
#include "V_Rasterizer/V_SwapChain.h"

using HVSWAPCHAIN = V_ManagerPool<V_SwapChain>::Handle;

constexpr uint32_t V_MAX_SWAP_CHAINS = 512;

class V_SwapChainManager
{
public:
    V_SwapChainManager() = delete;

    // Only a windowed device gets a pool; in full-screen mode every creation gives the empty handle.
    static void Init();
    static void Kill();
    static HVSWAPCHAIN CreateSwapChain(HWND window);
    static void DestroySwapChain(HVSWAPCHAIN hSwapChain);
    static V_SwapChain* GetSwapChain(HVSWAPCHAIN hSwapChain);
    static void ReleaseSwapChains();
    static void RestoreSwapChains();
    static uint32_t GetMemorySize();

private:
    static V_ManagerPool<V_SwapChain> m_SwapChains;
};
