#pragma once
// Counts the calls that reached a device, per method and per render state, so that tests can see what a cache in
// front of the device let through.

#include "d3d9/D3D9Types.h"
#include "d3d9/D3D9VertexTypes.h"

#include <array>
#include <vector>

enum D3D9CALL : uint32_t
{
    D3D9CALL_TestCooperativeLevel,
    D3D9CALL_GetAvailableTextureMem,
    D3D9CALL_EvictManagedResources,
    D3D9CALL_GetDeviceCaps,
    D3D9CALL_GetDisplayMode,
    D3D9CALL_Reset,
    D3D9CALL_Present,
    D3D9CALL_GetBackBuffer,
    D3D9CALL_SetDialogBoxMode,
    D3D9CALL_SetGammaRamp,
    D3D9CALL_GetGammaRamp,
    D3D9CALL_CreateOffscreenPlainSurface,
    D3D9CALL_GetRenderTargetData,
    D3D9CALL_GetRenderTarget,
    D3D9CALL_GetDepthStencilSurface,
    D3D9CALL_BeginScene,
    D3D9CALL_EndScene,
    D3D9CALL_Clear,
    D3D9CALL_SetTransform,
    D3D9CALL_GetTransform,
    D3D9CALL_SetViewport,
    D3D9CALL_GetViewport,
    D3D9CALL_SetRenderState,
    D3D9CALL_GetRenderState,
    D3D9CALL_SetTextureStageState,
    D3D9CALL_GetTextureStageState,
    D3D9CALL_SetSamplerState,
    D3D9CALL_GetSamplerState,
    D3D9CALL_SetScissorRect,
    D3D9CALL_GetScissorRect,
    D3D9CALL_CreateTexture,
    D3D9CALL_CreateCubeTexture,
    D3D9CALL_CreateDepthStencilSurface,
    D3D9CALL_UpdateTexture,
    D3D9CALL_UpdateSurface,
    D3D9CALL_SetTexture,
    D3D9CALL_GetTexture,
    D3D9CALL_SetMaterial,
    D3D9CALL_GetMaterial,
    D3D9CALL_SetLight,
    D3D9CALL_GetLight,
    D3D9CALL_LightEnable,
    D3D9CALL_GetLightEnable,
    D3D9CALL_CreateAdditionalSwapChain,
    D3D9CALL_SetRenderTarget,
    D3D9CALL_SetDepthStencilSurface,
    D3D9CALL_SetClipPlane,
    D3D9CALL_CreateVertexBuffer,
    D3D9CALL_CreateIndexBuffer,
    D3D9CALL_CreateVertexDeclaration,
    D3D9CALL_SetVertexDeclaration,
    D3D9CALL_SetFVF,
    D3D9CALL_SetStreamSource,
    D3D9CALL_SetIndices,
    D3D9CALL_DrawPrimitive,
    D3D9CALL_DrawIndexedPrimitive,
    D3D9CALL_SetCursorProperties,
    D3D9CALL_SetCursorPosition,
    D3D9CALL_ShowCursor,
    // Calls on the device's buffers and swap chains count on the device too.
    D3D9CALL_VertexBufferLock,
    D3D9CALL_VertexBufferUnlock,
    D3D9CALL_IndexBufferLock,
    D3D9CALL_IndexBufferUnlock,
    D3D9CALL_SwapChainPresent,
    D3D9CALL_SwapChainGetBackBuffer,
    // Calls on the device's shader effects.
    D3D9CALL_EffectBegin,
    D3D9CALL_EffectBeginPass,
    D3D9CALL_EffectCommitChanges,
    D3D9CALL_EffectEndPass,
    D3D9CALL_EffectEnd,
    D3D9CALL_EffectSetMatrix,
    D3D9CALL_EffectSetVector,
    D3D9CALL_EffectSetFloat,
    D3D9CALL_EffectSetInt,
    D3D9CALL_EffectSetBool,
    D3D9CALL_EffectSetTexture,
    D3D9CALL_COUNT
};

class D3D9CallCounter
{
public:
    void Count(D3D9CALL call)
    {
        ++m_Calls[call];
        if (m_IsTracing)
            m_Trace.push_back(call);
    }
    // Records the calls in their order from now on, for tests of what comes before what.
    void StartTrace()
    {
        m_Trace.clear();
        m_IsTracing = true;
    }
    const std::vector<D3D9CALL>& Trace() const { return m_Trace; }
    void CountRenderState(D3DRENDERSTATETYPE state);

    // A draw that reached GL: its primitives, by kind, and the vertices its range names (those a software
    // rasterizer transforms, whether its primitives use them or not).
    void CountDraw(D3DPRIMITIVETYPE type, UINT primitives, UINT vertices);

    UINT Calls(D3D9CALL call) const { return m_Calls[call]; }
    uint64_t Draws() const { return m_Draws; }
    uint64_t Triangles() const { return m_Triangles; }
    uint64_t Lines() const { return m_Lines; }
    uint64_t Points() const { return m_Points; }
    uint64_t VerticesNamed() const { return m_VerticesNamed; }
    UINT RenderStateCalls(D3DRENDERSTATETYPE state) const;
    UINT TotalCalls() const;
    void Reset();

private:
    std::array<UINT, D3D9CALL_COUNT> m_Calls = {};
    std::array<UINT, D3D9_RENDERSTATE_LIMIT> m_RenderStates = {};
    bool m_IsTracing = false;
    std::vector<D3D9CALL> m_Trace;
    uint64_t m_Draws = 0;
    uint64_t m_Triangles = 0;
    uint64_t m_Lines = 0;
    uint64_t m_Points = 0;
    uint64_t m_VerticesNamed = 0;
};
