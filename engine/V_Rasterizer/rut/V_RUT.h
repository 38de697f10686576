#pragma once
// The render utilities: helper shapes (lines, axes, grids, splines, boxes, spheres...) that write their vertices
// into shared dynamic buffers of the buffer managers and draw them at once, never allocating per call.

#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"

// The shared vertex buffers, by the shapes that use them.
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_SCREEN_RECT = 1;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_LINE = 3;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_AXIS = 6;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_BONE = 7;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_WIRE_BOX = 8;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_BOX_CORNERS = 9;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_SOLID_BOX = 10;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_GRID = 12;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_SOLID_GRID = 13;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_TRIANGLE = 14;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_SPLINE = 15;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_WIRE_SPHERE = 16;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_SOLID_SPHERE = 17;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_WIRE_CYLINDER = 20;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_SOLID_CYLINDER = 21;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_WIRE_CAPSULE = 24;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VB_SOLID_CAPSULE = 25;

// The shared index buffers.
constexpr V_RUT_INDEX_BUFFER_TYPE V_RUT_IB_WIRE_BOX = 0;
constexpr V_RUT_INDEX_BUFFER_TYPE V_RUT_IB_BOX_CORNERS = 1;
constexpr V_RUT_INDEX_BUFFER_TYPE V_RUT_IB_SOLID_BOX = 2;
constexpr V_RUT_INDEX_BUFFER_TYPE V_RUT_IB_SOLID_SPHERE = 3;
constexpr V_RUT_INDEX_BUFFER_TYPE V_RUT_IB_WIRE_CYLINDER = 6;
constexpr V_RUT_INDEX_BUFFER_TYPE V_RUT_IB_SOLID_CYLINDER = 7;
constexpr V_RUT_INDEX_BUFFER_TYPE V_RUT_IB_WIRE_CAPSULE = 8;
constexpr V_RUT_INDEX_BUFFER_TYPE V_RUT_IB_SOLID_CAPSULE = 9;

// A vertex of position and diffuse colour (D3DFVF_XYZ | D3DFVF_DIFFUSE), the layout of the wire shapes.
struct V_RUTColorVertex
{
    float x, y, z;
    DWORD color;
};

// A vertex of position, normal and diffuse colour (D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE), the layout of the
// lit solids.
struct V_RUTLitVertex
{
    float x, y, z;
    float nx, ny, nz;
    DWORD color;
};

class V_RUT
{
public:
    V_RUT() = delete;

    // Builds the sphere geometry, then the 26 shared vertex buffers and the 10 shared index buffers; device
    // failures are reported by the buffers themselves, and the result is always true.
    static bool CreateBuffers();
    // Forgets what the cached shapes drew last, so that each refills its buffers on its next call (the editor's
    // device-reset callback runs it once the shared buffers are back).
    static void ResetCaches();
    static V_RUTColorVertex MakeVertex(const V_Vector& p, DWORD color) { return {p.x, p.y, p.z, color}; }
    static V_RUTLitVertex MakeVertex(const V_Vector& p, const V_Vector& n, DWORD color)
    {
        return {p.x, p.y, p.z, n.x, n.y, n.z, color};
    }
    // The shared buffers of a shape, asserted; false when either is missing.
    static bool GetBuffers(V_RUT_VERTEX_BUFFER_TYPE vertexType, V_RUT_INDEX_BUFFER_TYPE indexType,
                           V_VertexBuffer*& pVertexBuffer, V_IndexBuffer*& pIndexBuffer);
    // Locks a whole shared buffer with the discard flag; null (after the assertion) when the lock fails.
    template <typename Vertex> static Vertex* LockVertices(V_VertexBuffer* pVertexBuffer)
    {
        return static_cast<Vertex*>(LockAll(pVertexBuffer));
    }
    static uint16_t* LockIndices(V_IndexBuffer* pIndexBuffer);

private:
    static void* LockAll(V_VertexBuffer* pVertexBuffer);
};

// Fills a shared buffer of colour vertices through discarding locks and draws what it holds whenever it is full
// and at the end: line lists and point lists in whole primitives, line strips continued from their last point.
class V_RUTColorBatch
{
public:
    V_RUTColorBatch(V_RUT_VERTEX_BUFFER_TYPE type, D3DPRIMITIVETYPE primitive);
    ~V_RUTColorBatch() { Flush(); }
    V_RUTColorBatch(const V_RUTColorBatch&) = delete;
    V_RUTColorBatch& operator=(const V_RUTColorBatch&) = delete;

    void Add(const V_Vector& p, DWORD color);
    void Flush();

private:
    bool Lock();

    V_VertexBuffer* m_pVertexBuffer;
    D3DPRIMITIVETYPE m_Primitive;
    V_RUTColorVertex* m_pVerts = nullptr;
    uint32_t m_Count = 0;
    V_RUTColorVertex m_Last = {};
    // A strip that filled the buffer goes on from its last point in the next fill.
    bool m_Continue = false;
};
