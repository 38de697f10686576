/*
 * Draws a single triangle from three vertices that share one normal, so the face is shaded flat.
 */
#include "V_Rasterizer/rut/V_RUTTriangle.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

void V_RUTTriangle::Draw(const V_Vector& a, const V_Vector& b, const V_Vector& c, const V_Color& color)
{
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetRUTVertexBuffer(V_RUT_VB_TRIANGLE);
    V_ASSERT(pVertexBuffer);
    if (pVertexBuffer == nullptr)
        return;
    V_Vector ab = b - a;
    V_Vector ac = c - a;
    ab.Normalize();
    ac.Normalize();
    V_Vector n;
    // Swapping b and c turns the normal round. The product of two unit edges has the sine of their
    // angle as its length, 0.5 at 30 degrees, hence the further normalising.
    n.Cross(ab, ac);
    n.Normalize();
    auto* pVerts = V_RUT::LockVertices<V_RUTLitVertex>(pVertexBuffer);
    if (pVerts == nullptr)
        return;
    const V_Vector* corners[3] = {&a, &b, &c};
    for (uint32_t i = 0; i < 3; ++i)
        pVerts[i] = V_RUT::MakeVertex(*corners[i], n, color.GetPacked());
    pVertexBuffer->Unlock();
    V_Rasterizer::DrawTriangleStrip(pVertexBuffer, 1);
}
