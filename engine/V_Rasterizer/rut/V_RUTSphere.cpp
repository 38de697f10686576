/*
 * Draws spheres around the origin and remembers the parameters of the last wire and the last solid
 * one, so that a repeated call can reuse what the shared buffers hold. Wire frames are computed
 * here from angles and go through a colour batch; solids scale the vertices of V_SphereGeometry
 * and copy its indices. The caches compare parameters only, not buffer contents, so ResetCache has
 * to be called whenever the buffers lose or change their contents by other means.
 */
#include "V_Rasterizer/rut/V_RUTSphere.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
// Describes the wire frame last drawn. The initial 0 divisions can't match a request, as DrawWire
// turns away anything below 3.
struct WireCache
{
    float radius = 0.0f;
    DWORD color = V_COLOR_BLACK.GetPacked();
    uint32_t divisions = 0;
    uint32_t meridians = 0;
    uint32_t segments = 0;
    uint32_t lines = 0;
    // Set when the whole frame fits the buffer at once. A larger frame is drawn in several fills,
    // after which the buffer no longer holds all of it and can't be reused.
    bool fitsOneFill = false;
};
WireCache s_SphereWire;

// Describes the solid last written to the buffers. The initial radius of 0 can't match, because
// DrawSolid rejects it first.
struct SolidCache
{
    V_SPHERE_RESOLUTION resolution = V_SPHERE_RESOLUTION_INVALID;
    float radius = 0.0f;
    DWORD diffuse = V_COLOR_BLACK.GetPacked();
    DWORD specular = V_COLOR_BLACK.GetPacked();
};
SolidCache s_SphereSolid;

// D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1.
struct SolidVertex
{
    float x, y, z;
    float nx, ny, nz;
    DWORD diffuse;
    DWORD specular;
    float u, v;
};

constexpr float kRUTSpherePi = 3.14159265f;

// The polar angle is measured from +z and the azimuth from +x towards +y. Radius 2 at polar pi / 2
// and azimuth 0 gives about (2, 0, 0).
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
    const bool same = s_SphereWire.radius == radius && s_SphereWire.color == packed && s_SphereWire.divisions == latitudeDivisions &&
                      s_SphereWire.meridians == meridians && s_SphereWire.segments == ringSegments;
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetRUTVertexBuffer(V_RUT_VB_WIRE_SPHERE);
    if (same && s_SphereWire.fitsOneFill && pVertexBuffer != nullptr)
    {
        V_Rasterizer::DrawLineList(pVertexBuffer, s_SphereWire.lines);
        return;
    }
    // Half the ring segments, rounded up to an even number, make one meridian.
    uint32_t half = (ringSegments + 1) / 2;
    // An even count puts a meridian vertex on the equator: 10 ring segments give 5, raised to 6,
    // and the vertex at j = 3 has polar angle pi / 2.
    half += half % 2;
    const uint32_t rings = latitudeDivisions - 2;
    // With 5 divisions, 4 meridians and 12 ring segments this is 3 * 12 + 4 * 6 = 60 lines, or 120
    // vertices.
    const uint32_t lines = rings * ringSegments + meridians * half;
    {
        V_RUTColorBatch batch(V_RUT_VB_WIRE_SPHERE, D3DPT_LINELIST);
        for (uint32_t k = 1; k <= rings; ++k)
        {
            // The poles are left out, since a ring there would shrink to a point. 5 divisions put
            // the rings at 45, 90 and 135 degrees.
            const float polar = static_cast<float>(k) * kRUTSpherePi / static_cast<float>(latitudeDivisions - 1);
            for (uint32_t j = 0; j < ringSegments; ++j)
            {
                const float a0 = 2.0f * kRUTSpherePi * static_cast<float>(j) / static_cast<float>(ringSegments);
                const float a1 = 2.0f * kRUTSpherePi * static_cast<float>(j + 1) / static_cast<float>(ringSegments);
                batch.Add(OnSphere(radius, polar, a0), packed);
                batch.Add(OnSphere(radius, polar, a1), packed);
            }
        }
        for (uint32_t m = 0; m < meridians; ++m)
        {
            const float azimuth = 2.0f * kRUTSpherePi * static_cast<float>(m) / static_cast<float>(meridians);
            for (uint32_t j = 0; j < half; ++j)
            {
                batch.Add(OnSphere(radius, kRUTSpherePi * static_cast<float>(j) / static_cast<float>(half), azimuth), packed);
                batch.Add(OnSphere(radius, kRUTSpherePi * static_cast<float>(j + 1) / static_cast<float>(half), azimuth),
                          packed);
            }
        }
    }
    // Recorded once the batch has gone out of scope; each line needs two vertices when checking
    // the fit.
    s_SphereWire = {radius, packed, latitudeDivisions, meridians, ringSegments, lines,
              pVertexBuffer != nullptr && lines * 2 <= pVertexBuffer->GetNumVertices()};
}

void V_RUTSphere::DrawSolid(V_SPHERE_RESOLUTION resolution, float radius, const V_Color& diffuse,
                            const V_Color& specular, HVMATERIAL hMaterial)
{
    if (resolution < 0 || resolution >= V_SPHERE_RESOLUTION_TOTAL || radius <= 0.0f)
        return;
    const uint32_t numVertices = V_SphereGeometry::GetNumVertices(resolution);
    const uint32_t numIndices = V_SphereGeometry::GetNumIndices(resolution);
    const V_Vector* pSphereVertices = V_SphereGeometry::GetVertices(resolution);
    const uint16_t* pSphereIndices = V_SphereGeometry::GetIndices(resolution);
    const float* pUs = V_SphereGeometry::GetUs(resolution);
    const float* pVs = V_SphereGeometry::GetVs(resolution);
    V_ASSERT(numVertices);
    V_ASSERT(numIndices);
    V_ASSERT(pSphereVertices);
    V_ASSERT(pSphereIndices);
    V_VertexBuffer* pVertexBuffer = nullptr;
    V_IndexBuffer* pIndexBuffer = nullptr;
    if (numVertices == 0 || numIndices == 0 || pSphereVertices == nullptr || pSphereIndices == nullptr ||
        pUs == nullptr || pVs == nullptr ||
        !V_RUT::GetBuffers(V_RUT_VB_SOLID_SPHERE, V_RUT_IB_SOLID_SPHERE, pVertexBuffer, pIndexBuffer))
        return;
    // The material is set outside the cache test, so changing only the material needs no refill.
    V_Rasterizer::SetMaterial(hMaterial);
    const DWORD packedDiffuse = diffuse.GetPacked();
    const DWORD packedSpecular = specular.GetPacked();
    if (s_SphereSolid.resolution != resolution || s_SphereSolid.radius != radius || s_SphereSolid.diffuse != packedDiffuse ||
        s_SphereSolid.specular != packedSpecular)
    {
        auto* pVerts = V_RUT::LockVertices<SolidVertex>(pVertexBuffer);
        if (pVerts == nullptr)
            return;
        for (uint32_t i = 0; i < numVertices; ++i)
        {
            // The geometry's vertex serves as the normal as it stands and, scaled by the radius,
            // as the position.
            const V_Vector& n = pSphereVertices[i];
            pVerts[i] = {n.x * radius, n.y * radius, n.z * radius, n.x,   n.y,
                         n.z,          packedDiffuse, packedSpecular, pUs[i], pVs[i]};
        }
        pVertexBuffer->Unlock();
        uint16_t* pIndices = V_RUT::LockIndices(pIndexBuffer);
        if (pIndices == nullptr)
            return;
        std::copy(pSphereIndices, pSphereIndices + numIndices, pIndices);
        pIndexBuffer->Unlock();
        s_SphereSolid = {resolution, radius, packedDiffuse, packedSpecular};
    }
    V_Rasterizer::DrawTriangleList(pVertexBuffer, pIndexBuffer, numIndices / 3);
}

void V_RUTSphere::DrawSolid(V_SPHERE_RESOLUTION resolution, float radius, const V_Color& diffuse,
                            HVMATERIAL hMaterial)
{
    // Shares the buffers and the cache with the full form; the fixed specular colour is compared
    // like any other.
    DrawSolid(resolution, radius, diffuse, V_Color(0u), hMaterial);
}

void V_RUTSphere::ResetCache()
{
    s_SphereWire = WireCache();
    s_SphereSolid = SolidCache();
}
