/*
 * Draws a capsule that lies along the x axis and is centred on the origin, as lit triangles or as
 * lines. Both forms check the size, clamp the segments, and draw the buffers as they are when the
 * cache says they hold the same capsule; otherwise they refill both buffers, draw and record the
 * values. CapsuleLayout gives the vertex numbers that the filling and the indexing must agree on.
 * A repeated capsule is drawn without a refill, so the two pairs of buffers must not be written by
 * other shapes, and ResetCache has to follow whenever they lose their contents.
 */
#include "V_Rasterizer/rut/V_RUTCapsule.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
// What a form drew last: its values and its primitive count.
struct CapsuleCache
{
    float radius = 0.0f;
    float length = 0.0f;
    uint32_t segments = 0;
    DWORD color = V_COLOR_BLACK.GetPacked();
    uint32_t primitives = 0;

    // The comparison is exact, so the smallest change of a value forces a refill. An entry with
    // radius 0 never matches, because the draws reject such a radius before they ask.
    bool Holds(float r, float l, uint32_t s, DWORD c) const
    {
        return radius == r && length == l && segments == s && color == c;
    }
};
CapsuleCache s_CapsuleWire;
CapsuleCache s_CapsuleSolid;

constexpr float kHalfPi = 1.57079633f;

// Vertex layout: the +x pole, the -x pole, then per cap (+x first) its end ring and its further rings towards the
// pole, each ring of one vertex per azimuth.
class CapsuleLayout
{
public:
    // Needs at least 3 segments, which the draws ensure by clamping: below 2 the unsigned
    // subtraction would wrap. At the upper limit of 32 there are 30 rings per cap and 2 + 2 * 30 *
    // 32 = 1922 vertices, exactly what the capsule buffers hold.
    explicit CapsuleLayout(uint32_t segments) : m_Segments(segments), m_RingsPerCap(segments - 2) {}

    uint16_t Pole(uint32_t cap) const { return static_cast<uint16_t>(cap); }
    uint16_t Ring(uint32_t cap, uint32_t ring, uint32_t azimuth) const
    {
        // The modulo closes the ring, so callers may pass j + 1 for the last azimuth. With 8
        // segments and 6 rings per cap, Ring(1, 0, 8) is 2 + 6 * 8 + 0 = 50, the first vertex of
        // the -x cap's end ring.
        return static_cast<uint16_t>(2 + (cap * m_RingsPerCap + ring) * m_Segments + azimuth % m_Segments);
    }
    uint32_t NumVertices() const { return 2 + 2 * m_RingsPerCap * m_Segments; }
    uint32_t RingsPerCap() const { return m_RingsPerCap; }

private:
    uint32_t m_Segments;
    uint32_t m_RingsPerCap;
};
} // namespace

void V_RUTCapsule::DrawSolid(float radius, float length, uint32_t segments, const V_Color& color,
                             HVMATERIAL hMaterial)
{
    // The length runs from pole to pole, caps included. A capsule with no cylinder between its
    // caps, length equal to twice the radius, draws nothing.
    if (radius <= 0.0f || length <= 2.0f * radius)
        return;
    // Clamped before the cache is asked, so that requests for 40 and for 32 segments count as the
    // same capsule.
    segments = std::clamp<uint32_t>(segments, 3, 32);
    V_VertexBuffer* pVertexBuffer = nullptr;
    V_IndexBuffer* pIndexBuffer = nullptr;
    if (!V_RUT::GetBuffers(V_RUT_VB_SOLID_CAPSULE, V_RUT_IB_SOLID_CAPSULE, pVertexBuffer, pIndexBuffer))
        return;
    V_Rasterizer::SetMaterial(hMaterial);
    const DWORD packed = color.GetPacked();
    if (s_CapsuleSolid.Holds(radius, length, segments, packed))
    {
        V_Rasterizer::DrawTriangleList(pVertexBuffer, pIndexBuffer, s_CapsuleSolid.primitives);
        return;
    }

    const CapsuleLayout layout(segments);
    // The centres of the cap spheres lie this far from the origin: length 10 and radius 2 give 3,
    // with the poles at 5.
    const float cylinderEnd = length / 2.0f - radius;
    // With 8 segments the quarter circle is cut into 6 steps of 15 degrees. The rings lie at 90,
    // 75, 60, 45, 30 and 15 degrees from the axis, and the pole takes the place of the one at 0.
    const float step = kHalfPi / static_cast<float>(segments - 2);
    auto* pVerts = V_RUT::LockVertices<V_RUTLitVertex>(pVertexBuffer);
    if (pVerts == nullptr)
        return;
    pVerts[layout.Pole(0)] = V_RUT::MakeVertex(V_Vector(length / 2.0f, 0.0f, 0.0f), V_Vector(1, 0, 0), packed);
    pVerts[layout.Pole(1)] = V_RUT::MakeVertex(V_Vector(-length / 2.0f, 0.0f, 0.0f), V_Vector(-1, 0, 0), packed);
    for (uint32_t cap = 0; cap < 2; ++cap)
    {
        const float sign = cap == 0 ? 1.0f : -1.0f;
        for (uint32_t ring = 0; ring < layout.RingsPerCap(); ++ring)
        {
            const float polar = kHalfPi - static_cast<float>(ring) * step;
            const float along = sign * std::cos(polar);
            const float around = std::sin(polar);
            for (uint32_t j = 0; j < segments; ++j)
            {
                const float azimuth = V_TWO_PI * static_cast<float>(j) / static_cast<float>(segments);
                // A unit vector from the cap's centre, so the point is that centre plus radius
                // times the normal. On the end ring it is perpendicular to the axis, which suits
                // the cylinder too, so both share these vertices and the shading shows no seam.
                const V_Vector normal(along, around * std::cos(azimuth), around * std::sin(azimuth));
                const V_Vector point(sign * cylinderEnd + radius * normal.x, radius * normal.y, radius * normal.z);
                pVerts[layout.Ring(cap, ring, j)] = V_RUT::MakeVertex(point, normal, packed);
            }
        }
    }
    pVertexBuffer->Unlock();

    uint16_t* pIndices = V_RUT::LockIndices(pIndexBuffer);
    if (pIndices == nullptr)
        return;
    uint32_t n = 0;
    auto triangle = [&](uint16_t a, uint16_t b, uint16_t c) {
        pIndices[n++] = a;
        pIndices[n++] = b;
        pIndices[n++] = c;
    };
    // Between a ring at lower x and one at higher x, each quad runs counter-clockwise seen from outside when
    // taken round the azimuth on the lower ring first.
    auto band = [&](auto lower, auto higher) {
        for (uint32_t j = 0; j < segments; ++j)
        {
            triangle(lower(j), lower(j + 1), higher(j + 1));
            triangle(lower(j), higher(j + 1), higher(j));
        }
    };
    const uint32_t last = layout.RingsPerCap() - 1;
    // The cylinder is a single band between the two end rings, with the -x cap's ring as the lower
    // one.
    band([&](uint32_t j) { return layout.Ring(1, 0, j); }, [&](uint32_t j) { return layout.Ring(0, 0, j); });
    // Further rings lie at higher x on the +x cap but at lower x on the -x cap, so the second band
    // swaps its arguments to keep the winding. With 3 segments a cap has only its end ring, and
    // the loop does not run.
    for (uint32_t ring = 0; ring < last; ++ring)
    {
        band([&](uint32_t j) { return layout.Ring(0, ring, j); }, [&](uint32_t j) { return layout.Ring(0, ring + 1, j); });
        band([&](uint32_t j) { return layout.Ring(1, ring + 1, j); }, [&](uint32_t j) { return layout.Ring(1, ring, j); });
    }
    // Each pole is closed by half a band: the quad's other triangle would collapse to nothing,
    // since the whole ring beyond it is one point.
    for (uint32_t j = 0; j < segments; ++j)
    {
        triangle(layout.Ring(0, last, j), layout.Ring(0, last, j + 1), layout.Pole(0));
        triangle(layout.Pole(1), layout.Ring(1, last, j + 1), layout.Ring(1, last, j));
    }
    pIndexBuffer->Unlock();
    // At 32 segments the 59 bands of 64 triangles and the 64 at the poles make 3840 triangles,
    // whose 11520 indices fill the index buffer exactly.
    const uint32_t triangles = n / 3;
    V_Rasterizer::DrawTriangleList(pVertexBuffer, pIndexBuffer, triangles);
    s_CapsuleSolid = {radius, length, segments, packed, triangles};
}

void V_RUTCapsule::DrawWire(float radius, float length, uint32_t segments, const V_Color& color)
{
    if (radius <= 0.0f || length <= 2.0f * radius)
        return;
    segments = std::clamp<uint32_t>(segments, 3, 32);
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetRUTVertexBuffer(V_RUT_VB_WIRE_CAPSULE);
    V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetRUTIndexBuffer(V_RUT_IB_WIRE_CAPSULE);
    V_ASSERT(pVertexBuffer);
    V_ASSERT(pIndexBuffer);
    if (pVertexBuffer == nullptr || pIndexBuffer == nullptr)
        return;
    const DWORD packed = color.GetPacked();
    if (s_CapsuleWire.Holds(radius, length, segments, packed))
    {
        V_Rasterizer::DrawLineList(pVertexBuffer, pIndexBuffer, s_CapsuleWire.primitives);
        return;
    }

    const CapsuleLayout layout(segments);
    const float cylinderEnd = length / 2.0f - radius;
    const float step = kHalfPi / static_cast<float>(segments - 2);
    auto* pVerts = static_cast<V_RUTColorVertex*>(pVertexBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(pVerts);
    if (pVerts == nullptr)
        return;
    pVerts[layout.Pole(0)] = {length / 2.0f, 0.0f, 0.0f, packed};
    pVerts[layout.Pole(1)] = {-length / 2.0f, 0.0f, 0.0f, packed};
    for (uint32_t cap = 0; cap < 2; ++cap)
    {
        const float sign = cap == 0 ? 1.0f : -1.0f;
        for (uint32_t ring = 0; ring < layout.RingsPerCap(); ++ring)
        {
            // Polar angle from the capsule's axis: the end ring at a right angle, the further rings towards 0.
            const float polar = kHalfPi - static_cast<float>(ring) * step;
            // The sign covers the whole sum here, so the -x cap mirrors the +x one.
            const float x = sign * (cylinderEnd + radius * std::cos(polar));
            const float around = radius * std::sin(polar);
            for (uint32_t j = 0; j < segments; ++j)
            {
                const float azimuth = V_TWO_PI * static_cast<float>(j) / static_cast<float>(segments);
                pVerts[layout.Ring(cap, ring, j)] = {x, around * std::cos(azimuth), around * std::sin(azimuth),
                                                     packed};
            }
        }
    }
    pVertexBuffer->Unlock();

    auto* pIndices = static_cast<uint16_t*>(pIndexBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(pIndices);
    if (pIndices == nullptr)
        return;
    uint32_t n = 0;
    auto line = [&](uint16_t a, uint16_t b) {
        pIndices[n++] = a;
        pIndices[n++] = b;
    };
    for (uint32_t j = 0; j < segments; ++j)
        line(layout.Ring(0, 0, j), layout.Ring(1, 0, j));
    // Only the end rings are drawn as circles; the rings nearer the poles just carry the points of
    // the arcs below.
    for (uint32_t cap = 0; cap < 2; ++cap)
    {
        for (uint32_t j = 0; j < segments; ++j)
            line(layout.Ring(cap, 0, j), layout.Ring(cap, 0, j + 1));
    }
    for (uint32_t cap = 0; cap < 2; ++cap)
    {
        for (uint32_t j = 0; j < segments; ++j)
        {
            // Each arc steps from ring to ring and ends at the pole. With one ring per cap the
            // inner loop is empty and the line goes from the end ring straight to the pole.
            for (uint32_t ring = 0; ring + 1 < layout.RingsPerCap(); ++ring)
                line(layout.Ring(cap, ring, j), layout.Ring(cap, ring + 1, j));
            line(layout.Ring(cap, layout.RingsPerCap() - 1, j), layout.Pole(cap));
        }
    }
    pIndexBuffer->Unlock();
    // With 32 segments there are 32 side lines, 64 circle lines and 1920 arc lines, 2016 in all,
    // which use the 4032 indices of the buffer to the last.
    const uint32_t lines = n / 2;
    V_Rasterizer::DrawLineList(pVertexBuffer, pIndexBuffer, lines);
    s_CapsuleWire = {radius, length, segments, packed, lines};
}

void V_RUTCapsule::DrawSolid(const V_CapsuleShape& capsule, uint32_t segments, const V_Color& color,
                             HVMATERIAL hMaterial)
{
    // The capsule's matrix replaces the world matrix and stays set after the call, even when the
    // size check draws nothing; a caller that needs the earlier one has to keep it.
    V_Rasterizer::SetWorldMatrix(V_Matrix(capsule.m_Position, capsule.m_Orientation));
    DrawSolid(capsule.m_Radius, capsule.m_Length, segments, color, hMaterial);
}

void V_RUTCapsule::DrawWire(const V_CapsuleShape& capsule, uint32_t segments, const V_Color& color)
{
    V_Rasterizer::SetWorldMatrix(V_Matrix(capsule.m_Position, capsule.m_Orientation));
    DrawWire(capsule.m_Radius, capsule.m_Length, segments, color);
}

void V_RUTCapsule::ResetCache()
{
    s_CapsuleWire = CapsuleCache();
    s_CapsuleSolid = CapsuleCache();
}
