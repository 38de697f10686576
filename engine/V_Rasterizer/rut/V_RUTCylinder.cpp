/*
 * Builds a cylinder's vertices and indices on the CPU and draws them from shared buffers, either
 * as lit triangles or as coloured lines. The forms taking a V_Cylinder set the world matrix and
 * pass its dimensions on to the forms taking plain numbers, which do the work. Those lock, write
 * and unlock the vertices, then do the same for the indices, and draw last. No record of earlier
 * calls is kept, so each draw writes its geometry again.
 */
#include "V_Rasterizer/rut/V_RUTCylinder.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Five lines of two indices per segment in an index buffer of 625.
constexpr uint32_t kMaxWireSegments = 62;
// Four vertices per segment besides the two centres in 512, and twelve indices per segment in 1,536.
constexpr uint32_t kMaxSolidSegments = 127;
} // namespace

void V_RUTCylinder::DrawSolid(float radius, float height, uint32_t segments, const V_Color& color,
                              bool baseAtOrigin, HVMATERIAL hMaterial)
{
    if (height <= 0.0f)
        return;
    // The upper limit keeps the writes inside the buffers: 127 segments use 2 + 127 * 4 = 510
    // vertices, while 128 would need 514. Fewer than 3 segments would enclose no volume.
    segments = std::clamp<uint32_t>(segments, 3, kMaxSolidSegments);
    V_VertexBuffer* pVertexBuffer = nullptr;
    V_IndexBuffer* pIndexBuffer = nullptr;
    if (!V_RUT::GetBuffers(V_RUT_VB_SOLID_CYLINDER, V_RUT_IB_SOLID_CYLINDER, pVertexBuffer, pIndexBuffer))
        return;
    V_Rasterizer::SetMaterial(hMaterial);
    // A height of 4 spans z = 0 to 4 with the base at the origin and z = -2 to 2 without it.
    const float bottom = baseAtOrigin ? 0.0f : -height / 2.0f;
    const float top = bottom + height;
    const DWORD packed = color.GetPacked();
    const V_Vector up(0.0f, 0.0f, 1.0f);
    const V_Vector down(0.0f, 0.0f, -1.0f);
    auto* pVerts = V_RUT::LockVertices<V_RUTLitVertex>(pVertexBuffer);
    if (pVerts == nullptr)
        return;
    // The two centres, then per segment the side's top and bottom and the caps' top and bottom.
    pVerts[0] = V_RUT::MakeVertex(V_Vector(0.0f, 0.0f, top), up, packed);
    pVerts[1] = V_RUT::MakeVertex(V_Vector(0.0f, 0.0f, bottom), down, packed);
    for (uint32_t i = 0; i < segments; ++i)
    {
        const float angle = V_TWO_PI * static_cast<float>(i) / static_cast<float>(segments);
        const V_Vector radial(std::cos(angle), std::sin(angle), 0.0f);
        const V_Vector rimTop(radius * radial.x, radius * radial.y, top);
        const V_Vector rimBottom(radius * radial.x, radius * radial.y, bottom);
        // Each rim position is stored twice because the lighting needs two normals there: the
        // radial one shades the side as round, and the axial one keeps the cap flat with a hard
        // edge. Merging the pairs would smear the light across the rim.
        pVerts[2 + i * 4] = V_RUT::MakeVertex(rimTop, radial, packed);
        pVerts[3 + i * 4] = V_RUT::MakeVertex(rimBottom, radial, packed);
        pVerts[4 + i * 4] = V_RUT::MakeVertex(rimTop, up, packed);
        pVerts[5 + i * 4] = V_RUT::MakeVertex(rimBottom, down, packed);
    }
    pVertexBuffer->Unlock();
    uint16_t* pIndices = V_RUT::LockIndices(pIndexBuffer);
    if (pIndices == nullptr)
        return;
    // Counter-clockwise seen from outside: the side from the bottom up, the top cap seen from above, the bottom
    // cap from below.
    for (uint32_t i = 0; i < segments; ++i)
    {
        // Gives the index of vertex k of a segment: 0 and 1 are the side's top and bottom, 2 and 3
        // the caps'. The modulo closes the ring: with 3 segments, at(3, 1) wraps to segment 0 and
        // gives 3, whereas at(2, 1) gives 11.
        const auto at = [&](uint32_t segment, uint32_t k) { return static_cast<uint16_t>(2 + (segment % segments) * 4 + k); };
        const uint16_t triangles[12] = {at(i, 1), at(i + 1, 1), at(i + 1, 0), at(i, 1), at(i + 1, 0), at(i, 0),
                                        0,        at(i, 2),     at(i + 1, 2), 1,        at(i + 1, 3), at(i, 3)};
        std::copy(triangles, triangles + 12, pIndices + i * 12);
    }
    pIndexBuffer->Unlock();
    // Four triangles per segment: two for the side and one for each cap.
    V_Rasterizer::DrawTriangleList(pVertexBuffer, pIndexBuffer, 4 * segments);
}

void V_RUTCylinder::DrawSolid(const V_Cylinder& cylinder, uint32_t segments, const V_Color& color,
                              HVMATERIAL hMaterial)
{
    // The matrix must be set before the draw, since the vertices are written in the cylinder's own
    // space.
    V_Rasterizer::SetWorldMatrix(V_Matrix(cylinder.m_Position, cylinder.m_Orientation));
    DrawSolid(cylinder.m_Radius, cylinder.m_Height, segments, color, cylinder.m_IsBaseAtPosition, hMaterial);
}

void V_RUTCylinder::DrawWire(float radius, float height, uint32_t segments, const V_Color& color, bool baseAtOrigin)
{
    if (height <= 0.0f)
        return;
    // At ten indices per segment, 62 segments take 620 of the 625 indices; 63 would need 630.
    segments = std::clamp<uint32_t>(segments, 3, kMaxWireSegments);
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetRUTVertexBuffer(V_RUT_VB_WIRE_CYLINDER);
    V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetRUTIndexBuffer(V_RUT_IB_WIRE_CYLINDER);
    V_ASSERT(pVertexBuffer);
    V_ASSERT(pIndexBuffer);
    if (pVertexBuffer == nullptr || pIndexBuffer == nullptr)
        return;
    const float bottom = baseAtOrigin ? 0.0f : -height / 2.0f;
    const float top = bottom + height;
    const DWORD packed = color.GetPacked();
    // Discarding gives up the old contents, so every vertex that the draw refers to has to be
    // written below.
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
