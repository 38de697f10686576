/*
 * Fills one shared vertex buffer and one shared index buffer with a cylinder around the z axis and
 * draws them as a line list. The V_Cylinder overload sets the world matrix from the position and
 * orientation, then hands the sizes to the other overload. That one works in local space and
 * leaves the world matrix to its caller.
 */
#include "V_Rasterizer/V_RUTCylinder.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Five lines of two indices per segment in an index buffer of 625.
constexpr uint32_t kMaxWireSegments = 62;
} // namespace

void V_RUTCylinder::DrawWire(float radius, float height, uint32_t segments, const V_Color& color, bool baseAtOrigin)
{
    if (height <= 0.0f)
        return;
    // 62 segments write 620 indices, while 63 would need 630 and overrun the buffer. Fewer than
    // three give no closed outline.
    segments = std::clamp<uint32_t>(segments, 3, kMaxWireSegments);
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetRUTVertexBuffer(V_RUT_VB_WIRE_CYLINDER);
    V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetRUTIndexBuffer(V_RUT_IB_WIRE_CYLINDER);
    V_ASSERT(pVertexBuffer);
    V_ASSERT(pIndexBuffer);
    if (pVertexBuffer == nullptr || pIndexBuffer == nullptr)
        return;
    // A height of 2 runs from -1 to 1, or from 0 to 2 with the base at the origin.
    const float bottom = baseAtOrigin ? 0.0f : -height / 2.0f;
    const float top = bottom + height;
    const DWORD packed = color.GetPacked();
    auto* pVerts = static_cast<V_RUTColorVertex*>(pVertexBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(pVerts);
    if (pVerts == nullptr)
        return;
    // The two centres, then a top and a bottom rim vertex per segment.
    pVerts[0] = {0.0f, 0.0f, top, packed};
    pVerts[1] = {0.0f, 0.0f, bottom, packed};
    for (uint32_t i = 0; i < segments; ++i)
    {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(segments);
        const float x = radius * std::cos(angle);
        const float y = radius * std::sin(angle);
        pVerts[2 + i * 2] = {x, y, top, packed};
        pVerts[3 + i * 2] = {x, y, bottom, packed};
    }
    pVertexBuffer->Unlock();
    auto* pIndices = static_cast<uint16_t*>(pIndexBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(pIndices);
    if (pIndices == nullptr)
        return;
    for (uint32_t i = 0; i < segments; ++i)
    {
        const uint16_t topRim = static_cast<uint16_t>(2 + i * 2);
        // The remainder closes the rim: with 8 segments the last one starts at vertex 16 and its
        // next top is vertex 2 again. Each bottom vertex directly follows its top one, hence the +
        // 1 below.
        const uint16_t nextTop = static_cast<uint16_t>(2 + ((i + 1) % segments) * 2);
        const uint16_t lines[10] = {0,      topRim, 1, static_cast<uint16_t>(topRim + 1), topRim,
                                    static_cast<uint16_t>(topRim + 1), topRim, nextTop,
                                    static_cast<uint16_t>(topRim + 1), static_cast<uint16_t>(nextTop + 1)};
        std::copy(lines, lines + 10, pIndices + i * 10);
    }
    pIndexBuffer->Unlock();
    V_Rasterizer::DrawLineList(pVertexBuffer, pIndexBuffer, 5 * segments);
}

void V_RUTCylinder::DrawWire(const V_Cylinder& cylinder, uint32_t segments, const V_Color& color)
{
    V_Rasterizer::SetWorldMatrix(V_Matrix(cylinder.m_Position, cylinder.m_Orientation));
    DrawWire(cylinder.m_Radius, cylinder.m_Height, segments, color, cylinder.m_IsBaseAtPosition);
}
