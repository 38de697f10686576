/*
 * Turns a box into vertices in world axes on the processor and draws it as a lit solid, as its
 * twelve edges or as marks at its corners. Points are worked out in box space, scaled by the half
 * sizes, then carried out along the box's axes from its centre, so the current world matrix
 * applies on top. The wire frame and the corner marks share one indexed-line helper, while the
 * solid fills its own pair of buffers. Axis-aligned boxes are converted to oriented ones first and
 * take the same path.
 */
#include "V_Rasterizer/rut/V_RUTBox.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>

namespace
{
// The eight corners in box space: corner i takes the plus sign of x from bit 2, of y from bit 1, of z from bit 0.
V_Vector Corner(const V_Vector& half, uint32_t i)
{
    // Corner 5 is binary 101 and gives (+x, -y, +z).
    return V_Vector((i & 4) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 1) ? half.z : -half.z);
}

V_Vector ToWorld(const V_BBox& box, const V_Vector& axisX, const V_Vector& axisY, const V_Vector& axisZ,
                 const V_Vector& local)
{
    // The local point already includes the half sizes: (half.x, 0, 0) lands on the middle of the
    // face at the +x end.
    return box.m_Centre + axisX * local.x + axisY * local.y + axisZ * local.z;
}

// Fills a shared colour buffer and index buffer and draws them as an indexed line list.
void DrawIndexedLines(V_RUT_VERTEX_BUFFER_TYPE vertexType, V_RUT_INDEX_BUFFER_TYPE indexType,
                      const V_Vector* points, uint32_t numPoints, const uint16_t* indices, uint32_t numIndices,
                      DWORD color)
{
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetRUTVertexBuffer(vertexType);
    V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetRUTIndexBuffer(indexType);
    V_ASSERT(pVertexBuffer);
    V_ASSERT(pIndexBuffer);
    if (pVertexBuffer == nullptr || pIndexBuffer == nullptr)
        return;
    auto* pVerts = static_cast<V_RUTColorVertex*>(pVertexBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(pVerts);
    if (pVerts == nullptr)
        return;
    // The counts are not checked against the buffers, so a caller must stay within their sizes: 8
    // points and 24 indices for the wire box, 32 and 48 for the corner marks.
    for (uint32_t i = 0; i < numPoints; ++i)
        pVerts[i] = V_RUT::MakeVertex(points[i], color);
    pVertexBuffer->Unlock();
    // The vertices are unlocked by now, so a failed index lock leaves neither buffer locked and
    // nothing is drawn.
    auto* pIndices = static_cast<uint16_t*>(pIndexBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(pIndices);
    if (pIndices == nullptr)
        return;
    std::copy(indices, indices + numIndices, pIndices);
    pIndexBuffer->Unlock();
    V_Rasterizer::DrawLineList(pVertexBuffer, pIndexBuffer, numIndices / 2);
}

// Each face: its outward normal and two edge directions whose cross product is the normal, so that the corners
// taken in the order -u-v, +u-v, +u+v, -u+v run counter-clockwise seen from outside.
struct Face
{
    V_Vector normal;
    V_Vector u;
    V_Vector v;
};
// Opposite faces swap u and v, which turns the winding round along with the normal: y cross z is
// +x for the first face, z cross y is -x for the second.
const Face kFaces[6] = {
    {V_Vector(1, 0, 0), V_Vector(0, 1, 0), V_Vector(0, 0, 1)},  {V_Vector(-1, 0, 0), V_Vector(0, 0, 1), V_Vector(0, 1, 0)},
    {V_Vector(0, 1, 0), V_Vector(0, 0, 1), V_Vector(1, 0, 0)},  {V_Vector(0, -1, 0), V_Vector(1, 0, 0), V_Vector(0, 0, 1)},
    {V_Vector(0, 0, 1), V_Vector(1, 0, 0), V_Vector(0, 1, 0)},  {V_Vector(0, 0, -1), V_Vector(0, 1, 0), V_Vector(1, 0, 0)},
};

V_BBox FromAABBox(const V_AABBox& box)
{
    V_BBox oriented;
    oriented.SetFromAABBox(box);
    return oriented;
}
} // namespace

void V_RUTBox::DrawSolid(const V_BBox& box, const V_Color& color, HVMATERIAL hMaterial)
{
    V_VertexBuffer* pVertexBuffer = nullptr;
    V_IndexBuffer* pIndexBuffer = nullptr;
    if (!V_RUT::GetBuffers(V_RUT_VB_SOLID_BOX, V_RUT_IB_SOLID_BOX, pVertexBuffer, pIndexBuffer))
        return;
    V_Rasterizer::SetMaterial(hMaterial);
    V_Vector axisX;
    V_Vector axisY;
    V_Vector axisZ;
    box.GetAxes(axisX, axisY, axisZ);
    const V_Vector& half = box.m_HalfDims;
    auto* pVerts = V_RUT::LockVertices<V_RUTLitVertex>(pVertexBuffer);
    if (pVerts == nullptr)
        return;
    // A corner belongs to three faces with different normals, so the solid needs 6 x 4 = 24
    // vertices and not 8.
    const DWORD packed = color.GetPacked();
    const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (uint32_t f = 0; f < 6; ++f)
    {
        const Face& face = kFaces[f];
        // Only the axes are applied here, neither centre nor half sizes, so that the normal stays
        // a pure direction.
        const V_Vector normal = axisX * face.normal.x + axisY * face.normal.y + axisZ * face.normal.z;
        for (uint32_t k = 0; k < 4; ++k)
        {
            // The point starts on a cube from -1 to 1 and is then scaled by the half sizes. On the
            // +x face with k = 1 it is (1, 1, -1), which becomes (half.x, half.y, -half.z).
            V_Vector local = face.normal + face.u * signs[k][0] + face.v * signs[k][1];
            local.MultiplyComponents(half);
            pVerts[f * 4 + k] = V_RUT::MakeVertex(ToWorld(box, axisX, axisY, axisZ, local), normal, packed);
        }
    }
    pVertexBuffer->Unlock();
    uint16_t* pIndices = V_RUT::LockIndices(pIndexBuffer);
    if (pIndices == nullptr)
        return;
    for (uint16_t f = 0; f < 6; ++f)
    {
        // Each face is cut along the diagonal from its first corner: face 2 starts at vertex 8 and
        // writes 8, 9, 10 and 8, 10, 11. Both triangles keep the winding of the quad.
        const uint16_t first = static_cast<uint16_t>(f * 4);
        const uint16_t face[6] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                                  first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)};
        std::copy(face, face + 6, pIndices + f * 6);
    }
    pIndexBuffer->Unlock();
    V_Rasterizer::DrawTriangleList(pVertexBuffer, pIndexBuffer, 12);
}

void V_RUTBox::DrawSolid(const V_AABBox& box, const V_Color& color, HVMATERIAL hMaterial)
{
    DrawSolid(FromAABBox(box), color, hMaterial);
}

void V_RUTBox::DrawWire(const V_BBox& box, const V_Color& color)
{
    V_Vector corners[8];
    box.GetCorners(corners);
    // The twelve edges join corners that differ in one sign.
    uint16_t indices[24];
    uint32_t n = 0;
    // Each bit stands for one axis, and the four corners without it are joined to their partners
    // with it: bit 4 gives 0-4, 1-5, 2-6 and 3-7. Taking only corners without the bit lists each
    // edge once. This relies on GetCorners numbering the corners as Corner does; another order
    // would draw diagonals.
    for (uint16_t bit = 4; bit != 0; bit >>= 1)
    {
        for (uint16_t i = 0; i < 8; ++i)
        {
            if ((i & bit) != 0)
                continue;
            indices[n++] = i;
            indices[n++] = static_cast<uint16_t>(i | bit);
        }
    }
    DrawIndexedLines(V_RUT_VB_WIRE_BOX, V_RUT_IB_WIRE_BOX, corners, 8, indices, 24, color.GetPacked());
}

void V_RUTBox::DrawWire(const V_AABBox& box, const V_Color& color)
{
    DrawWire(FromAABBox(box), color);
}

void V_RUTBox::DrawCorners(const V_BBox& box, const V_Color& color, float cornerLength)
{
    const V_Vector& half = box.m_HalfDims;
    // Marks from both ends of an edge at most meet in its middle: half sizes (4, 1, 4) and a
    // corner length of 2 give (2, 1, 2), which closes the y edges. The half sizes must not be
    // negative, because std::clamp needs its upper bound at or above the lower one.
    const V_Vector length(std::clamp(cornerLength, 0.0f, half.x), std::clamp(cornerLength, 0.0f, half.y),
                          std::clamp(cornerLength, 0.0f, half.z));
    V_Vector axisX;
    V_Vector axisY;
    V_Vector axisZ;
    box.GetAxes(axisX, axisY, axisZ);
    V_Vector points[32];
    uint16_t indices[48];
    for (uint32_t i = 0; i < 8; ++i)
    {
        const V_Vector corner = Corner(half, i);
        // Towards the other corners: against the sign of each coordinate.
        const float sx = corner.x > 0.0f ? -1.0f : 1.0f;
        const float sy = corner.y > 0.0f ? -1.0f : 1.0f;
        const float sz = corner.z > 0.0f ? -1.0f : 1.0f;
        // A half size of 0 makes that coordinate 0 and its mark length 0 as well, so the sign
        // chosen for it has no effect.
        const V_Vector local[4] = {corner, corner + V_Vector(sx * length.x, 0.0f, 0.0f),
                                   corner + V_Vector(0.0f, sy * length.y, 0.0f),
                                   corner + V_Vector(0.0f, 0.0f, sz * length.z)};
        for (uint32_t k = 0; k < 4; ++k)
            points[i * 4 + k] = ToWorld(box, axisX, axisY, axisZ, local[k]);
        // Each line runs from the corner's own vertex to one of its three ends. Corner 2 owns
        // vertices 8 to 11 and writes 8-9, 8-10 and 8-11 at indices 12 to 17.
        for (uint32_t k = 0; k < 3; ++k)
        {
            indices[i * 6 + k * 2] = static_cast<uint16_t>(i * 4);
            indices[i * 6 + k * 2 + 1] = static_cast<uint16_t>(i * 4 + k + 1);
        }
    }
    DrawIndexedLines(V_RUT_VB_BOX_CORNERS, V_RUT_IB_BOX_CORNERS, points, 32, indices, 48, color.GetPacked());
}

void V_RUTBox::DrawCorners(const V_AABBox& box, const V_Color& color, float cornerLength)
{
    DrawCorners(FromAABBox(box), color, cornerLength);
}
