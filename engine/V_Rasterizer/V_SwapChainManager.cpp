/*
 * Keeps the extra swap chains of a windowed device in one static pool and hands them out by
 * handle. Init must come before CreateSwapChain, which takes a slot and lets its object build the
 * Direct3D swap chain for a window; DestroySwapChain undoes both. Around a device reset,
 * ReleaseSwapChains and then RestoreSwapChains go over the used slots, which stay taken, so
 * handles held by callers keep their meaning.
 */
#include "V_Rasterizer/V_SwapChainManager.h"

#include "V_Rasterizer/V_Rasterizer.h"

V_ManagerPool<V_SwapChain> V_SwapChainManager::m_SwapChains;

namespace
{
// A swap-chain object in the 32-bit layout the memory reports count.
constexpr uint32_t kSwapChainObjectSize = 40;
} // namespace

void V_SwapChainManager::Init()
{
    if (!V_Rasterizer::IsWindowed())
        return;
    Kill();
    m_SwapChains.Init(V_MAX_SWAP_CHAINS, u"V_SwapChainManager.cpp", __LINE__);
}

void V_SwapChainManager::Kill()
{
    m_SwapChains.ForEachUsed([](V_SwapChain& swapChain) { swapChain.Kill(); });
    m_SwapChains.Destroy();
}

HVSWAPCHAIN V_SwapChainManager::CreateSwapChain(HWND window)
{
    HVSWAPCHAIN handle = V_INVALID_HANDLE;
    if (V_Rasterizer::IsFullScreen())
        return V_INVALID_HANDLE;
    V_SwapChain* swapChain = m_SwapChains.Acquire(handle);
    if (swapChain == nullptr)
        return V_INVALID_HANDLE;
    V_Rasterizer::WaitForDeviceReset();
    // A slot whose swap chain could not be built goes back to the pool, so a failed call uses none
    // up.
    if (!swapChain->Create(window))
    {
        m_SwapChains.Release(handle);
        return V_INVALID_HANDLE;
    }
    return handle;
}

void V_SwapChainManager::DestroySwapChain(HVSWAPCHAIN hSwapChain)
{
    if (hSwapChain == V_INVALID_HANDLE || !V_Rasterizer::IsInitialized())
        return;
    V_SwapChain* swapChain = GetSwapChain(hSwapChain);
    if (swapChain == nullptr || swapChain->GetDirect3DSwapChain() == nullptr)
        return;
    // The handle is passed on while its slot is still taken and the swap chain still exists;
    // giving the slot back comes last.
    V_Rasterizer::ForgetSwapChain(hSwapChain);
    swapChain->Kill();
    m_SwapChains.Release(hSwapChain);
}

V_SwapChain* V_SwapChainManager::GetSwapChain(HVSWAPCHAIN hSwapChain)
{
    return V_ManagerPool<V_SwapChain>::Get(hSwapChain);
}

void V_SwapChainManager::ReleaseSwapChains()
{
    m_SwapChains.ForEachUsed([](V_SwapChain& swapChain) { swapChain.ReleaseSwapChain(); });
}

void V_SwapChainManager::RestoreSwapChains()
{
    m_SwapChains.ForEachUsed([](V_SwapChain& swapChain) { swapChain.Recreate(); });
}

uint32_t V_SwapChainManager::GetMemorySize()
{
    // Counts the pool's whole capacity, used or not, and leaves out the back buffers.
    return m_SwapChains.GetCapacity() * (kSwapChainObjectSize + V_POOL_LIST_NODE_SIZE);
}
