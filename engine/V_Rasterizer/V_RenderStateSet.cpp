/*
 * Gives a new state set its starting values: depth-tested, alpha-blended, solid drawing, with
 * lighting, fog and stencil off.
 */
#include "V_Rasterizer/V_RenderStateSet.h"

#include "d3d9/D3D9Types.h"

// The alpha test passes values greater than 0, so fully transparent pixels are dropped before
// blending. The empty initializer sets all sixteen texture transform kinds to 0,
// V_TEXTURE_TRANSFORM_NONE. Members are initialized in the order the class declares them, so keep
// this list in that order.
V_RenderStateSet::V_RenderStateSet()
    : m_ZEnable(true), m_ZWrites(true), m_ZCompare(D3DCMP_LESSEQUAL), m_ZBias(0), m_AlphaBlend(true), m_AlphaTest(true),
      m_AlphaCompare(D3DCMP_GREATER), m_AlphaReference(0.0f), m_FillMode(D3DFILL_SOLID), m_ShadeMode(D3DSHADE_GOURAUD),
      m_CullMode(D3DCULL_CW), m_NormalizeNormals(true), m_SourceBlend(D3DBLEND_SRCALPHA),
      m_DestinationBlend(D3DBLEND_INVSRCALPHA), m_ScissorTest(false), m_Dithering(false), m_Specular(false),
      m_LocalViewer(true), m_LineAntialiasing(false), m_Clipping(true), m_VertexColoring(true),
      m_TextureFactor(V_COLOR_WHITE), m_Antialiasing(false), m_Lighting(false), m_ColorWrites(true), m_AmbientColor(0u),
      m_AmbientIntensity(1.0f), m_StencilBuffer(false), m_TwoSidedStencil(false), m_StencilCompare(D3DCMP_ALWAYS),
      m_StencilReference(0), m_OnStencilFail(D3DSTENCILOP_KEEP), m_OnStencilZFail(D3DSTENCILOP_KEEP),
      m_OnStencilPass(D3DSTENCILOP_KEEP), m_BackFaceStencilCompare(D3DCMP_ALWAYS),
      m_OnBackFaceStencilFail(D3DSTENCILOP_KEEP), m_OnBackFaceStencilZFail(D3DSTENCILOP_KEEP),
      m_OnBackFaceStencilPass(D3DSTENCILOP_KEEP), m_TextureTransformKinds(), m_Fog(false), m_RangeFog(false),
      m_FogColor(V_COLOR_BLUE), m_FogMode(D3DFOG_LINEAR), m_FogTableMode(D3DFOG_NONE), m_FogDensity(1.0f),
      m_FogStart(1.0f), m_FogEnd(100.0f)
{
}
