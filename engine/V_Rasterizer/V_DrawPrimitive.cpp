// Every draw call of the engine: one family per Direct3D primitive type, with overloads by the source of the
// vertices (a buffer handle, a buffer object, or a stream set with a declaration) and by indexing. Each binds its
// buffers through the caches, makes the vertex format current and draws.

#include "V_Rasterizer/V_Rasterizer.h"

#include "V_Standard/V_Assert.h"

// The primitive a family draws and the error codes of its two device calls.
struct V_Rasterizer::DrawKind
{
    D3DPRIMITIVETYPE type;
    V_RASTERIZER_ERROR drawError;
    V_RASTERIZER_ERROR indexedError;
    // Triangle draws from a handle clear the streams above 0; point and line draws leave them bound.
    bool clearsUpperStreams;
};

namespace
{
constexpr V_Rasterizer::DrawKind kPointList = {D3DPT_POINTLIST, 28, 28, false};
constexpr V_Rasterizer::DrawKind kLineList = {D3DPT_LINELIST, 29, 30, false};
constexpr V_Rasterizer::DrawKind kLineStrip = {D3DPT_LINESTRIP, 31, 32, false};
constexpr V_Rasterizer::DrawKind kTriangleList = {D3DPT_TRIANGLELIST, 33, 34, true};
constexpr V_Rasterizer::DrawKind kTriangleStrip = {D3DPT_TRIANGLESTRIP, 35, 36, true};
constexpr V_Rasterizer::DrawKind kTriangleFan = {D3DPT_TRIANGLEFAN, 37, 38, true};
} // namespace

HRESULT V_Rasterizer::DrawDirect(const DrawKind& kind, bool indexed, uint32_t start, uint32_t count,
                                 uint32_t minIndex, uint32_t numVertices)
{
    const HRESULT result =
        indexed ? m_pDirect3DDevice->DrawIndexedPrimitive(kind.type, 0, minIndex, numVertices, start, count)
                : m_pDirect3DDevice->DrawPrimitive(kind.type, start, count);
    if (FAILED(result))
        ReportError(indexed ? kind.indexedError : kind.drawError, result);
    return result;
}

void V_Rasterizer::DrawHandle(const DrawKind& kind, HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    V_ASSERT(m_pDirect3DDevice);
    V_ASSERT(hVertexBuffer != V_INVALID_HANDLE);
    if (m_pDirect3DDevice == nullptr || hVertexBuffer == V_INVALID_HANDLE || count == 0)
        return;
    SetStreamSource(hVertexBuffer, 0);
    if (kind.clearsUpperStreams)
        ClearStreamSources(1);
    SetFVFFlags();
    DrawDirect(kind, false, start, count, 0, 0);
}

void V_Rasterizer::DrawIndexedHandle(const DrawKind& kind, HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer,
                                     uint32_t start, uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    V_ASSERT(m_pDirect3DDevice);
    V_ASSERT(hVertexBuffer != V_INVALID_HANDLE);
    V_ASSERT(hIndexBuffer != V_INVALID_HANDLE);
    if (m_pDirect3DDevice == nullptr || hVertexBuffer == V_INVALID_HANDLE || hIndexBuffer == V_INVALID_HANDLE ||
        count == 0)
        return;
    SetStreamSource(hVertexBuffer, 0);
    if (kind.clearsUpperStreams)
        ClearStreamSources(1);
    SetIndices(hIndexBuffer);
    SetFVFFlags();
    DrawDirect(kind, true, start, count, minIndex, numVertices);
}

// The short indexed forms read the whole vertex buffer.
void V_Rasterizer::DrawIndexedHandle(const DrawKind& kind, HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer,
                                     uint32_t start, uint32_t count)
{
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(hVertexBuffer);
    V_ASSERT(pVertexBuffer);
    if (pVertexBuffer == nullptr)
        return;
    DrawIndexedHandle(kind, hVertexBuffer, hIndexBuffer, start, count, 0, pVertexBuffer->GetNumVertices());
}

HRESULT V_Rasterizer::DrawObject(const DrawKind& kind, V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer,
                                 uint32_t count)
{
    V_ASSERT(m_pDirect3DDevice);
    V_ASSERT(pVertexBuffer);
    if (m_pDirect3DDevice == nullptr || pVertexBuffer == nullptr || count == 0)
        return 0;
    pVertexBuffer->SetStreamSource(0);
    ClearStreamSources(1);
    if (pIndexBuffer != nullptr)
        pIndexBuffer->SetIndices();
    SetFVFFlags();
    return DrawDirect(kind, pIndexBuffer != nullptr, 0, count, 0, pVertexBuffer->GetNumVertices());
}

void V_Rasterizer::DrawStreams(const DrawKind& kind, const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer,
                               uint32_t start, uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    V_ASSERT(m_pDirect3DDevice);
    V_ASSERT(streamSet.m_hVertexDeclaration != V_INVALID_HANDLE);
    V_ASSERT(streamSet.m_hVertexBufferStreams[0] != V_INVALID_HANDLE);
    if (m_pDirect3DDevice == nullptr || streamSet.m_hVertexDeclaration == V_INVALID_HANDLE ||
        streamSet.m_hVertexBufferStreams[0] == V_INVALID_HANDLE || count == 0)
        return;
    SetStreamSources(streamSet);
    if (hIndexBuffer != V_INVALID_HANDLE)
        SetIndices(hIndexBuffer);
    SetVertexDeclaration(streamSet.m_hVertexDeclaration);
    DrawDirect(kind, hIndexBuffer != V_INVALID_HANDLE, start, count, minIndex, numVertices);
}

void V_Rasterizer::DrawIndexedStreams(const DrawKind& kind, const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer,
                                      uint32_t start, uint32_t count)
{
    V_ASSERT(hIndexBuffer != V_INVALID_HANDLE);
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(streamSet.m_hVertexBufferStreams[0]);
    V_ASSERT(pVertexBuffer);
    if (pVertexBuffer == nullptr || hIndexBuffer == V_INVALID_HANDLE)
        return;
    DrawStreams(kind, streamSet, hIndexBuffer, start, count, 0, pVertexBuffer->GetNumVertices());
}

void V_Rasterizer::DrawPointList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    DrawHandle(kPointList, hVertexBuffer, start, count);
}

void V_Rasterizer::DrawLineList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    DrawHandle(kLineList, hVertexBuffer, start, count);
}

void V_Rasterizer::DrawLineList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                uint32_t count)
{
    DrawIndexedHandle(kLineList, hVertexBuffer, hIndexBuffer, start, count);
}

void V_Rasterizer::DrawLineStrip(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    DrawHandle(kLineStrip, hVertexBuffer, start, count);
}

void V_Rasterizer::DrawLineStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                 uint32_t count)
{
    DrawIndexedHandle(kLineStrip, hVertexBuffer, hIndexBuffer, start, count);
}

void V_Rasterizer::DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    DrawHandle(kTriangleList, hVertexBuffer, start, count);
}

void V_Rasterizer::DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                    uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    DrawIndexedHandle(kTriangleList, hVertexBuffer, hIndexBuffer, start, count, minIndex, numVertices);
}

void V_Rasterizer::DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                    uint32_t count)
{
    DrawIndexedHandle(kTriangleList, hVertexBuffer, hIndexBuffer, start, count);
}

void V_Rasterizer::DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    DrawHandle(kTriangleStrip, hVertexBuffer, start, count);
}

void V_Rasterizer::DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                     uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    DrawIndexedHandle(kTriangleStrip, hVertexBuffer, hIndexBuffer, start, count, minIndex, numVertices);
}

void V_Rasterizer::DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                     uint32_t count)
{
    DrawIndexedHandle(kTriangleStrip, hVertexBuffer, hIndexBuffer, start, count);
}

void V_Rasterizer::DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    DrawHandle(kTriangleFan, hVertexBuffer, start, count);
}

void V_Rasterizer::DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                   uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    DrawIndexedHandle(kTriangleFan, hVertexBuffer, hIndexBuffer, start, count, minIndex, numVertices);
}

void V_Rasterizer::DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                   uint32_t count)
{
    DrawIndexedHandle(kTriangleFan, hVertexBuffer, hIndexBuffer, start, count);
}

HRESULT V_Rasterizer::DrawPointList(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawObject(kPointList, pVertexBuffer, nullptr, count);
}

HRESULT V_Rasterizer::DrawLineList(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawObject(kLineList, pVertexBuffer, nullptr, count);
}

HRESULT V_Rasterizer::DrawLineList(V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer, uint32_t count)
{
    V_ASSERT(pIndexBuffer);
    return pIndexBuffer != nullptr ? DrawObject(kLineList, pVertexBuffer, pIndexBuffer, count) : 0;
}

HRESULT V_Rasterizer::DrawLineStrip(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawObject(kLineStrip, pVertexBuffer, nullptr, count);
}

HRESULT V_Rasterizer::DrawTriangleList(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawObject(kTriangleList, pVertexBuffer, nullptr, count);
}

HRESULT V_Rasterizer::DrawTriangleList(V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer, uint32_t count)
{
    V_ASSERT(pIndexBuffer);
    return pIndexBuffer != nullptr ? DrawObject(kTriangleList, pVertexBuffer, pIndexBuffer, count) : 0;
}

HRESULT V_Rasterizer::DrawTriangleStrip(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawObject(kTriangleStrip, pVertexBuffer, nullptr, count);
}

HRESULT V_Rasterizer::DrawTriangleFan(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawObject(kTriangleFan, pVertexBuffer, nullptr, count);
}

void V_Rasterizer::DrawTriangleList(const V_StreamSet& streamSet, uint32_t start, uint32_t count)
{
    DrawStreams(kTriangleList, streamSet, V_INVALID_HANDLE, start, count, 0, 0);
}

void V_Rasterizer::DrawTriangleList(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                    uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    V_ASSERT(hIndexBuffer != V_INVALID_HANDLE);
    if (hIndexBuffer != V_INVALID_HANDLE)
        DrawStreams(kTriangleList, streamSet, hIndexBuffer, start, count, minIndex, numVertices);
}

void V_Rasterizer::DrawTriangleList(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                    uint32_t count)
{
    DrawIndexedStreams(kTriangleList, streamSet, hIndexBuffer, start, count);
}

void V_Rasterizer::DrawTriangleStrip(const V_StreamSet& streamSet, uint32_t start, uint32_t count)
{
    DrawStreams(kTriangleStrip, streamSet, V_INVALID_HANDLE, start, count, 0, 0);
}

void V_Rasterizer::DrawTriangleStrip(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                     uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    V_ASSERT(hIndexBuffer != V_INVALID_HANDLE);
    if (hIndexBuffer != V_INVALID_HANDLE)
        DrawStreams(kTriangleStrip, streamSet, hIndexBuffer, start, count, minIndex, numVertices);
}

void V_Rasterizer::DrawTriangleStrip(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                     uint32_t count)
{
    DrawIndexedStreams(kTriangleStrip, streamSet, hIndexBuffer, start, count);
}

void V_Rasterizer::DrawTriangleFan(const V_StreamSet& streamSet, uint32_t start, uint32_t count)
{
    DrawStreams(kTriangleFan, streamSet, V_INVALID_HANDLE, start, count, 0, 0);
}

void V_Rasterizer::DrawTriangleFan(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                   uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    V_ASSERT(hIndexBuffer != V_INVALID_HANDLE);
    if (hIndexBuffer != V_INVALID_HANDLE)
        DrawStreams(kTriangleFan, streamSet, hIndexBuffer, start, count, minIndex, numVertices);
}

void V_Rasterizer::DrawTriangleFan(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                   uint32_t count)
{
    DrawIndexedStreams(kTriangleFan, streamSet, hIndexBuffer, start, count);
}
