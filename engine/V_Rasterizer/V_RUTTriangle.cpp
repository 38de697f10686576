/*
 * Computes one face normal for three points and draws them as a triangle, with the same normal and
 * colour in each vertex. No world matrix is set here, so the current one applies.
 */
#include "V_Rasterizer/V_RUTTriangle.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Assert.h"

namespace
{
struct LitVertex
{
    float x, y, z;
    float nx, ny, nz;
    DWORD color;
};
} // namespace

void V_RUTTriangle::Draw(const V_Vector& a, const V_Vector& b, const V_Vector& c, const V_Color& color)
{
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetRUTVertexBuffer(V_RUT_VB_TRIANGLE);
    V_ASSERT(pVertexBuffer);
    if (pVertexBuffer == nullptr)
        return;
    // With unit edges the cross product's length depends only on the angle between them. Swapping
    // b and c turns the normal round.
    V_Vector ab = b - a;
    V_Vector ac = c - a;
    ab.Normalize();
    ac.Normalize();
    V_Vector n;
    n.Cross(ab, ac);
    n.Normalize();
    auto* pVerts = static_cast<LitVertex*>(pVertexBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(pVerts);
    if (pVerts == nullptr)
        return;
    const V_Vector* corners[3] = {&a, &b, &c};
    for (uint32_t i = 0; i < 3; ++i)
        pVerts[i] = {corners[i]->x, corners[i]->y, corners[i]->z, n.x, n.y, n.z, color.GetPacked()};
    pVertexBuffer->Unlock();
    V_Rasterizer::DrawTriangleStrip(pVertexBuffer, 1);
}
