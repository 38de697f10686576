// The effect compiler's entry points and the shader-function tokens the renderer reads.

#include "d3d9/D3DX9Effect.h"

#include "win32/Win32Debug.h"

HRESULT D3DXCreateEffect(IDirect3DDevice9* pDevice, LPCVOID pSrcData, UINT SrcDataLen, const D3DXMACRO*, ID3DXInclude*,
                         DWORD, ID3DXEffectPool*, ID3DXEffect** ppEffect, ID3DXBuffer** ppCompilationErrors)
{
    if (ppEffect != nullptr)
        *ppEffect = nullptr;
    if (ppCompilationErrors != nullptr)
        *ppCompilationErrors = nullptr;
    if (pDevice == nullptr || pSrcData == nullptr || SrcDataLen == 0 || ppEffect == nullptr)
        return D3DERR_INVALIDCALL;
    OutputDebugStringA("D3DXCreateEffect: the effect compiler is not available.\n");
    return D3DXERR_INVALIDDATA;
}

DWORD D3DXGetShaderVersion(const DWORD* pFunction)
{
    return pFunction != nullptr ? pFunction[0] : 0;
}

HRESULT D3DXGetShaderInputSemantics(const DWORD* pFunction, D3DXSEMANTIC* pSemantics, UINT* pCount)
{
    if (pFunction == nullptr || pCount == nullptr)
        return D3DERR_INVALIDCALL;
    const UINT count = pFunction[1];
    if (pSemantics != nullptr)
        for (UINT i = 0; i < count && i < *pCount; ++i)
            pSemantics[i] = {pFunction[2 + i * 2], pFunction[3 + i * 2]};
    *pCount = count;
    return D3D_OK;
}
