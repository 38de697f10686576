/*
 * Draws a textured rectangle given in screen pixels, as a strip of two triangles in one shared
 * buffer. The vertices are already in screen space, so no world or view matrix moves them.
 */
#include "V_Rasterizer/rut/V_RUT2DRect.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

#include <bit>
#include <cmath>

namespace
{
// D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct ScreenVertex
{
    float x, y, z, rhw;
    DWORD color;
    float u, v;
};

// Just above 1, as the overlays have always drawn.
const float kReciprocalW = std::bit_cast<float>(0x3F800008u);
constexpr float kDepth = 0.0001f;

// Whole pixels, less half a pixel: Direct3D puts pixel centres on whole coordinates, so the edges run between them.
float PixelEdge(float coordinate)
{
    // For x = 10.3 and a width of 4 the edges become 9.5 and 13.5, which covers the centres of
    // pixels 10 to 13.
    return std::floor(coordinate + 0.5f) - 0.5f;
}
} // namespace

void V_RUT2DRect::Draw(float x, float y, float width, float height, const V_Color& color, HVMATERIAL hMaterial,
                       float leftU, float rightU, float topV, float bottomV)
{
    if (width <= 0.0f || height <= 0.0f)
        return;
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetRUTVertexBuffer(V_RUT_VB_SCREEN_RECT);
    V_ASSERT(pVertexBuffer);
    if (pVertexBuffer == nullptr)
        return;
    const float left = PixelEdge(x);
    // The far edge is rounded from the sum, not from a rounded width, so a rectangle that starts
    // at the same sum shares this edge without gap or overlap.
    const float right = PixelEdge(x + width);
    const float top = PixelEdge(y);
    const float bottom = PixelEdge(y + height);
    auto* pVerts = V_RUT::LockVertices<ScreenVertex>(pVertexBuffer);
    if (pVerts == nullptr)
        return;
    const DWORD packed = color.GetPacked();
    pVerts[0] = {left, bottom, kDepth, kReciprocalW, packed, leftU, bottomV};
    pVerts[1] = {right, bottom, kDepth, kReciprocalW, packed, rightU, bottomV};
    pVerts[2] = {left, top, kDepth, kReciprocalW, packed, leftU, topV};
    pVerts[3] = {right, top, kDepth, kReciprocalW, packed, rightU, topV};
    pVertexBuffer->Unlock();
    V_Rasterizer::SetMaterial(hMaterial);
    V_Rasterizer::DrawTriangleStrip(pVertexBuffer, 2);
}
