/*
 * Creates the shared vertex and index buffers from two size tables, hands them out and locks them
 * for the shape classes, and batches coloured points and lines. CreateBuffers has to run before a
 * shape asks for a buffer. A V_RUTColorBatch locks its buffer on the first Add and writes through
 * the mapped pointer until Flush unlocks it and draws. Its destructor flushes what is left, so a
 * batch on the stack has drawn by the end of its scope.
 */
#include "V_Rasterizer/rut/V_RUT.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTCapsule.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Rasterizer/rut/V_SphereGeometry.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
struct VertexBufferShape
{
    DWORD fvf;
    uint32_t stride;
    uint32_t count;
};

constexpr DWORD kScreen = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
constexpr DWORD kColor = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr DWORD kLit = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
constexpr DWORD kLitSpecular = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// Indexed by buffer type, so the order of the entries must agree with the V_RUT_VB_ constants.
// Each stride is the byte size of its format: kLit takes 12 + 12 + 4 = 28, and kLitSpecular adds 4
// for specular and 8 for one texture coordinate pair, which makes 40.
const VertexBufferShape kVertexBuffers[V_RUT_VERTEX_BUFFER_TYPE_TOTAL] = {
    {kScreen, 20, 2},         {kScreen | D3DFVF_TEX1, 28, 4},     {kScreen, 20, 1024}, {kColor, 16, 2},
    {kColor, 16, 5},          {kLitSpecular, 40, 4},              {kColor, 16, 6},     {kLit, 28, 13},
    {kColor, 16, 8},          {kColor, 16, 32},                   {kLit, 28, 24},      {kLit, 28, 6},
    {kColor, 16, 1024},       {kLit | D3DFVF_TEX1, 36, 24576},    {kLit, 28, 3},       {kColor, 16, 1024},
    {kColor, 16, 1024},       {kLitSpecular, 40, 642},            {kColor, 16, 128},   {kLit, 28, 256},
    {kColor, 16, 256},        {kLit, 28, 512},                    {kColor, 16, 129},   {kLit, 28, 258},
    {kColor, 16, 1922},       {kLit, 28, 1922},
};

// Numbers of indices by buffer type, in the order of the V_RUT_IB_ constants. They bound what a
// shape may write: entry 0 holds the 24 indices of a box's twelve edges.
const uint32_t kIndexBuffers[V_RUT_INDEX_BUFFER_TYPE_TOTAL] = {24, 48, 36, 3840, 768, 768, 625, 1536, 4032, 11520};
} // namespace

bool V_RUT::CreateBuffers()
{
    V_SphereGeometry::Init();
    for (V_RUT_VERTEX_BUFFER_TYPE type = 0; type < V_RUT_VERTEX_BUFFER_TYPE_TOTAL; ++type)
    {
        V_Rasterizer::WaitForDeviceReset();
        const VertexBufferShape& shape = kVertexBuffers[type];
        V_VertexBufferManager::CreateRUTVertexBuffer(type, shape.fvf, shape.stride, shape.count);
    }
    for (V_RUT_INDEX_BUFFER_TYPE type = 0; type < V_RUT_INDEX_BUFFER_TYPE_TOTAL; ++type)
    {
        V_Rasterizer::WaitForDeviceReset();
        V_IndexBufferManager::CreateRUTIndexBuffer(type, kIndexBuffers[type]);
    }
    // New buffers hold none of the shapes the caches remember writing (an engine started again).
    ResetCaches();
    return true;
}

bool V_RUT::GetBuffers(V_RUT_VERTEX_BUFFER_TYPE vertexType, V_RUT_INDEX_BUFFER_TYPE indexType,
                       V_VertexBuffer*& pVertexBuffer, V_IndexBuffer*& pIndexBuffer)
{
    pVertexBuffer = V_VertexBufferManager::GetRUTVertexBuffer(vertexType);
    pIndexBuffer = V_IndexBufferManager::GetRUTIndexBuffer(indexType);
    V_ASSERT(pVertexBuffer);
    V_ASSERT(pIndexBuffer);
    return pVertexBuffer != nullptr && pIndexBuffer != nullptr;
}

void* V_RUT::LockAll(V_VertexBuffer* pVertexBuffer)
{
    // Discarding leaves the old contents undefined, so a caller has to write every vertex it goes
    // on to draw.
    void* pVerts = pVertexBuffer->LockAll(D3DLOCK_DISCARD);
    V_ASSERT(pVerts);
    return pVerts;
}

uint16_t* V_RUT::LockIndices(V_IndexBuffer* pIndexBuffer)
{
    auto* pIndices = static_cast<uint16_t*>(pIndexBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(pIndices);
    return pIndices;
}

void V_RUT::ResetCaches()
{
    V_RUTSphere::ResetCache();
    V_RUTCapsule::ResetCache();
}

V_RUTColorBatch::V_RUTColorBatch(V_RUT_VERTEX_BUFFER_TYPE type, D3DPRIMITIVETYPE primitive)
    : m_pVertexBuffer(V_VertexBufferManager::GetRUTVertexBuffer(type)), m_Primitive(primitive)
{
    V_ASSERT(m_pVertexBuffer);
}

bool V_RUTColorBatch::Lock()
{
    if (m_pVerts != nullptr)
        return true;
    if (m_pVertexBuffer == nullptr)
        return false;
    m_pVerts = static_cast<V_RUTColorVertex*>(m_pVertexBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(m_pVerts);
    m_Count = 0;
    return m_pVerts != nullptr;
}

void V_RUTColorBatch::Add(const V_Vector& p, DWORD color)
{
    if (!Lock())
        return;
    // A continued strip repeats the last point of the previous fill: a full buffer of 1024 points
    // draws 1023 segments, and the next fill starts from the same point so that no gap opens. Two
    // vertices may be written here before the count is checked, so a strip needs room for at least
    // two.
    if (m_Continue)
        m_pVerts[m_Count++] = m_Last;
    m_Continue = false;
    m_Last = V_RUT::MakeVertex(p, color);
    m_pVerts[m_Count++] = m_Last;
    if (m_Count < m_pVertexBuffer->GetNumVertices())
        return;
    Flush();
    m_Continue = m_Primitive == D3DPT_LINESTRIP;
}

void V_RUTColorBatch::Flush()
{
    if (m_pVerts == nullptr)
        return;
    m_pVertexBuffer->Unlock();
    m_pVerts = nullptr;
    const uint32_t count = m_Count;
    m_Count = 0;
    switch (m_Primitive)
    {
    case D3DPT_LINELIST:
        // An odd last point has no partner, and the division drops it.
        if (count >= 2)
            V_Rasterizer::DrawLineList(m_pVertexBuffer, count / 2);
        break;
    case D3DPT_LINESTRIP:
        if (count >= 2)
            V_Rasterizer::DrawLineStrip(m_pVertexBuffer, count - 1);
        break;
    case D3DPT_POINTLIST:
        if (count >= 1)
            V_Rasterizer::DrawPointList(m_pVertexBuffer, count);
        break;
    default:
        break;
    }
}
