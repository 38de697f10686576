/*
 * Builds a double pyramid around the origin, as two triangle fans or one line strip, and places it
 * by changing the world matrix. The AtJoint and Between helpers keep the current world matrix, set
 * the bone's own, run the draw they are given and put the kept matrix back. DrawSolid and DrawWire
 * work in whatever world matrix is current and share one buffer, which each refills on every call.
 */
#include "V_Rasterizer/rut/V_RUTBone.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>

namespace
{
using LitVertex = V_RUTLitVertex;

LitVertex Vertex(const V_Vector& p, const V_Vector& n, DWORD color)
{
    return V_RUT::MakeVertex(p, n, color);
}

V_VertexBuffer* BoneBuffer()
{
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetRUTVertexBuffer(V_RUT_VB_BONE);
    V_ASSERT(pVertexBuffer);
    return pVertexBuffer;
}

// The corners of the square, with their outward normals.
const V_Vector kSquareDirections[4] = {V_Vector(1, 0, 0), V_Vector(0, 0, 1), V_Vector(-1, 0, 0), V_Vector(0, 0, -1)};

// The first vertex is the hub of the fan, so 6 vertices give 4 triangles. The count must be at
// least 3 and at most 13, the size of the bone buffer.
void DrawFan(V_VertexBuffer* pVertexBuffer, const LitVertex* vertices, uint32_t count)
{
    auto* pVerts = static_cast<LitVertex*>(pVertexBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(pVerts);
    if (pVerts == nullptr)
        return;
    std::copy(vertices, vertices + count, pVerts);
    pVertexBuffer->Unlock();
    V_Rasterizer::DrawTriangleFan(pVertexBuffer, count - 2);
}

// The rows of the matrix are its axes: SetBoneTransform reads row 0 as x and row 1 as y.
V_Vector Row(const V_Matrix& m, int row)
{
    return V_Vector(m(row, 0), m(row, 1), m(row, 2));
}
} // namespace

void V_RUTBone::DrawSolid(float length, float width, const V_Color& color)
{
    V_VertexBuffer* pVertexBuffer = BoneBuffer();
    if (pVertexBuffer == nullptr)
        return;
    const float w = width / 2.0f;
    // Keeps the upper tip at least as far out as the lower one. A length of 0 with a width of 4
    // puts the tips at +2 and -2, the regular octahedron that the joint markers show.
    const float tip = std::max(length, w);
    const DWORD packed = color.GetPacked();
    LitVertex upper[6];
    LitVertex lower[6];
    upper[0] = Vertex(V_Vector(0, tip, 0), V_Vector(0, 1, 0), packed);
    lower[0] = Vertex(V_Vector(0, -w, 0), V_Vector(0, -1, 0), packed);
    for (uint32_t i = 0; i < 5; ++i)
    {
        // Counter-clockwise seen from outside, as the engine's clockwise culling keeps faces: the upper fan runs
        // round the square from +x through -z, the lower one the other way.
        const V_Vector& up = kSquareDirections[(4 - i) % 4];
        const V_Vector& down = kSquareDirections[i % 4];
        upper[i + 1] = Vertex(up * w, up, packed);
        lower[i + 1] = Vertex(down * w, down, packed);
    }
    // The second fan locks the same buffer again; the discard flag lets the first draw keep the
    // vertices it was issued with.
    DrawFan(pVertexBuffer, upper, 6);
    DrawFan(pVertexBuffer, lower, 6);
}

void V_RUTBone::DrawWire(float length, float width, const V_Color& color)
{
    V_VertexBuffer* pVertexBuffer = BoneBuffer();
    if (pVertexBuffer == nullptr)
        return;
    const float w = width / 2.0f;
    const V_Vector top(0, std::max(length, w), 0);
    const V_Vector bottom(0, -w, 0);
    V_Vector s[4];
    for (uint32_t i = 0; i < 4; ++i)
        s[i] = kSquareDirections[i] * w;
    // One strip over all twelve edges: the square, then each side edge to the tips once.
    const V_Vector path[13] = {s[0], s[1], s[2], s[3], s[0], top, s[1], bottom, s[2], top, s[3], bottom, s[0]};
    auto* pVerts = static_cast<LitVertex*>(pVertexBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(pVerts);
    if (pVerts == nullptr)
        return;
    // Four edges meet at each of the six points, which is why a single closed strip can take every
    // edge once. Its 13 points fill the bone buffer exactly.
    for (uint32_t i = 0; i < 13; ++i)
    {
        // The origin lies inside the shape, so the direction from it to a point serves as the
        // outward normal.
        V_Vector normal = path[i];
        normal.Normalize();
        pVerts[i] = Vertex(path[i], normal, color.GetPacked());
    }
    pVertexBuffer->Unlock();
    V_Rasterizer::DrawLineStrip(pVertexBuffer, 12);
}

namespace
{
// Draws a bone at the joint, in the joint's frame under the kept world matrix, and puts the world matrix back.
template <typename DrawBone> void AtJoint(const V_Matrix& joint, DrawBone draw)
{
    // A copy, since the matrix is replaced below before it is needed again.
    const V_Matrix kept = V_Rasterizer::GetWorldMatrix();
    V_Matrix world;
    world.Multiply(joint, kept);
    V_Rasterizer::SetWorldMatrix(world);
    draw(0.0f);
    V_Rasterizer::SetWorldMatrix(kept);
}

// Draws a bone from the first joint to the second, both under the kept world matrix, and puts it back.
template <typename DrawBone> void Between(const V_Matrix& first, const V_Matrix& second, DrawBone draw)
{
    const V_Matrix kept = V_Rasterizer::GetWorldMatrix();
    V_Matrix a;
    V_Matrix b;
    a.Multiply(first, kept);
    b.Multiply(second, kept);
    V_Matrix bone;
    float length = 0.0f;
    V_RUTBone::SetBoneTransform(a, b, bone, length);
    // The kept matrix is already part of a and b, so the bone frame replaces the world matrix and
    // is not multiplied by it a second time.
    V_Rasterizer::SetWorldMatrix(bone);
    draw(length);
    V_Rasterizer::SetWorldMatrix(kept);
}
} // namespace

void V_RUTBone::DrawSolidAtJoint(const V_Matrix& joint, const V_Color& color, float width, HVMATERIAL hMaterial)
{
    AtJoint(joint, [&](float length) {
        V_Rasterizer::SetMaterial(hMaterial);
        DrawSolid(length, width, color);
    });
}

void V_RUTBone::DrawWireAtJoint(const V_Matrix& joint, const V_Color& color, float width)
{
    AtJoint(joint, [&](float length) { DrawWire(length, width, color); });
}

void V_RUTBone::DrawSolidBetween(const V_Matrix& first, const V_Matrix& second, const V_Color& color, float width,
                                 HVMATERIAL hMaterial)
{
    Between(first, second, [&](float length) {
        V_Rasterizer::SetMaterial(hMaterial);
        DrawSolid(length, width, color);
    });
}

void V_RUTBone::DrawWireBetween(const V_Matrix& first, const V_Matrix& second, const V_Color& color, float width)
{
    Between(first, second, [&](float length) { DrawWire(length, width, color); });
}

void V_RUTBone::SetBoneTransform(const V_Matrix& first, const V_Matrix& second, V_Matrix& bone, float& length)
{
    V_Vector start;
    V_Vector end;
    first.GetTranslation(start);
    second.GetTranslation(end);
    V_Vector y = end - start;
    length = y.Magnitude();
    y.Normalize();
    bone = first;
    // When the first joint's y axis already points exactly at the second joint, its matrix is used
    // as it stands.
    const V_Vector firstY = Row(first, 1);
    if (firstY.x == y.x && firstY.y == y.y && firstY.z == y.z)
        return;
    V_Vector z;
    // The first's x axis only fixes the roll about the bone. With an identity first joint and the
    // second at (0, 0, 5), y is (0, 0, 1), z becomes (0, -1, 0) and x comes out as (1, 0, 0)
    // again. The last cross product needs no normalizing, as y and z are perpendicular unit
    // vectors.
    z.Cross(Row(first, 0), y);
    z.Normalize();
    V_Vector x;
    x.Cross(y, z);
    bone.SetAxes(x, y, z);
    bone.SetTranslation(start);
}
