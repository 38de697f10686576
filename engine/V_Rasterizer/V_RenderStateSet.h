#pragma once
// A whole set of the fixed-function states the rasterizer caches: the cache itself is one, and a caller can describe
// a set to apply at once. Colours are packed ARGB values.

#include "win32/Win32Types.h"

class V_RenderStateSet
{
public:
    V_RenderStateSet();

    bool m_ZEnable;
    bool m_ZWrites;
    DWORD m_ZCompare;
    DWORD m_ZBias;
    bool m_AlphaBlend;
    bool m_AlphaTest;
    DWORD m_AlphaCompare;
    float m_AlphaReference;
    DWORD m_FillMode;
    DWORD m_ShadeMode;
    DWORD m_CullMode;
    bool m_NormalizeNormals;
    DWORD m_SourceBlend;
    DWORD m_DestinationBlend;
    bool m_ScissorTest;
    bool m_Dithering;
    bool m_Specular;
    bool m_LocalViewer;
    bool m_LineAntialiasing;
    bool m_Clipping;
    bool m_VertexColoring;
    uint32_t m_TextureFactor;
    bool m_Antialiasing;
    bool m_Lighting;
    bool m_ColorWrites;
    uint32_t m_AmbientColor;
    float m_AmbientIntensity;
    bool m_StencilBuffer;
    bool m_TwoSidedStencil;
    DWORD m_StencilCompare;
    DWORD m_StencilReference;
    DWORD m_OnStencilFail;
    DWORD m_OnStencilZFail;
    DWORD m_OnStencilPass;
    DWORD m_BackFaceStencilCompare;
    DWORD m_OnBackFaceStencilFail;
    DWORD m_OnBackFaceStencilZFail;
    DWORD m_OnBackFaceStencilPass;
    bool m_Fog;
    bool m_RangeFog;
    uint32_t m_FogColor;
    DWORD m_FogMode;
    DWORD m_FogTableMode;
    float m_FogDensity;
    float m_FogStart;
    float m_FogEnd;
};
