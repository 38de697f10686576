#pragma once
// A whole set of the fixed-function states the rasterizer caches: the cache itself is one, and a caller can describe
// a set to apply at once.

#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Matrix.h"
#include "win32/Win32Types.h"

constexpr uint32_t V_MAX_TEXTURE_TRANSFORMS = 16;

// How much of a stage's texture matrix is in use; a translation-only matrix is compared by its offsets alone.
enum V_TEXTURE_TRANSFORM_KIND : DWORD
{
    V_TEXTURE_TRANSFORM_NONE = 0,
    V_TEXTURE_TRANSFORM_TRANSLATION = 1,
    // The materials' name for the same kind: only the u and v offsets differ from the identity.
    V_TEXTURE_TRANSFORM_PAN = V_TEXTURE_TRANSFORM_TRANSLATION,
    V_TEXTURE_TRANSFORM_MATRIX = 2,
};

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
    V_Color m_TextureFactor;
    bool m_Antialiasing;
    bool m_Lighting;
    bool m_ColorWrites;
    V_Color m_AmbientColor;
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
    V_Matrix m_TextureTransforms[V_MAX_TEXTURE_TRANSFORMS];
    DWORD m_TextureTransformKinds[V_MAX_TEXTURE_TRANSFORMS];
    bool m_Fog;
    bool m_RangeFog;
    V_Color m_FogColor;
    DWORD m_FogMode;
    DWORD m_FogTableMode;
    float m_FogDensity;
    float m_FogStart;
    float m_FogEnd;
};
