/*
 * Draws a wire sphere as a line list and remembers the last call's arguments, so that an identical
 * call can draw the kept vertices again. Rings go into the batch first, then meridians, both with
 * points from OnSphere. The shortcut relies on the buffer still holding that sphere, so ResetCache
 * has to be called when its contents are lost.
 */
#include "V_Rasterizer/V_RUTSphere.h"

#include "V_Rasterizer/V_Rasterizer.h"

#include <cmath>

namespace
{
// The defaults match no drawable call, since zero divisions are refused before the comparison.
struct WireCache
{
    float radius = 0.0f;
    DWORD color = V_COLOR_BLACK.GetPacked();
    uint32_t divisions = 0;
    uint32_t meridians = 0;
    uint32_t segments = 0;
    uint32_t lines = 0;
    bool fitsOneFill = false;
};
WireCache s_Wire;

constexpr float kPi = 3.14159265f;

// The polar angle runs from 0 at +z to pi at -z, the azimuth around z from +x.
V_Vector OnSphere(float radius, float polar, float azimuth)
{
    const float ring = radius * std::sin(polar);
    return V_Vector(ring * std::cos(azimuth), ring * std::sin(azimuth), radius * std::cos(polar));
}
} // namespace

void V_RUTSphere::DrawWire(float radius, const V_Color& color, uint32_t latitudeDivisions, uint32_t meridians,
                           uint32_t ringSegments)
{
    if (latitudeDivisions < 3 || meridians == 0 || ringSegments == 0)
        return;
    const DWORD packed = color.GetPacked();
    const bool same = s_Wire.radius == radius && s_Wire.color == packed && s_Wire.divisions == latitudeDivisions &&
                      s_Wire.meridians == meridians && s_Wire.segments == ringSegments;
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetRUTVertexBuffer(V_RUT_VB_WIRE_SPHERE);
    if (same && s_Wire.fitsOneFill && pVertexBuffer != nullptr)
    {
        V_Rasterizer::DrawLineList(pVertexBuffer, s_Wire.lines);
        return;
    }
    // Half the ring segments, rounded up to an even number, make one meridian.
    uint32_t half = (ringSegments + 1) / 2;
    // 9 ring segments give 5, then 6. An even count puts a meridian vertex on the equator.
    half += half % 2;
    const uint32_t rings = latitudeDivisions - 2;
    const uint32_t lines = rings * ringSegments + meridians * half;
    {
        V_RUTColorBatch batch(V_RUT_VB_WIRE_SPHERE, D3DPT_LINELIST);
        for (uint32_t k = 1; k <= rings; ++k)
        {
            // The poles get no ring: 5 divisions give rings at 45, 90 and 135 degrees.
            const float polar = static_cast<float>(k) * kPi / static_cast<float>(latitudeDivisions - 1);
            for (uint32_t j = 0; j < ringSegments; ++j)
            {
                const float a0 = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(ringSegments);
                const float a1 = 2.0f * kPi * static_cast<float>(j + 1) / static_cast<float>(ringSegments);
                batch.Add(OnSphere(radius, polar, a0), packed);
                batch.Add(OnSphere(radius, polar, a1), packed);
            }
        }
        for (uint32_t m = 0; m < meridians; ++m)
        {
            const float azimuth = 2.0f * kPi * static_cast<float>(m) / static_cast<float>(meridians);
            for (uint32_t j = 0; j < half; ++j)
            {
                batch.Add(OnSphere(radius, kPi * static_cast<float>(j) / static_cast<float>(half), azimuth), packed);
                batch.Add(OnSphere(radius, kPi * static_cast<float>(j + 1) / static_cast<float>(half), azimuth),
                          packed);
            }
        }
    }
    // Two vertices per line: 5 divisions, 4 meridians and 16 ring segments make 3 * 16 + 4 * 8 =
    // 80 lines, so all 160 vertices must fit for a redraw.
    s_Wire = {radius, packed, latitudeDivisions, meridians, ringSegments, lines,
              pVertexBuffer != nullptr && lines * 2 <= pVertexBuffer->GetNumVertices()};
}

void V_RUTSphere::ResetCache()
{
    s_Wire = WireCache();
}
