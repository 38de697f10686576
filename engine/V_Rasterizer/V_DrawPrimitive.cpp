// Every draw call of the engine: one family per Direct3D primitive type, with overloads by the source of the
// vertices (a buffer handle, a buffer object, or a stream set with a declaration) and by indexing. Each binds its
// buffers through the caches, makes the vertex format current and draws, or, while draws go through shader effects,
// hands the same call to the current effect, which runs it once per pass.

#include "V_Rasterizer/V_Rasterizer.h"

#include "V_Rasterizer/materials/V_ShaderEffect.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Standard/system/V_Assert.h"

// The primitive a family draws and the error codes of its two device calls.
struct V_Rasterizer::DrawKind
{
    // Passed straight to the device call. It also decides how many vertices a primitive count
    // consumes: a count of 4 reads 12 vertices as a triangle list, but only 6 as a triangle strip
    // or fan.
    D3DPRIMITIVETYPE type;
    // Reported when DrawPrimitive fails, while indexedError belongs to DrawIndexedPrimitive.
    // DrawDirect picks between them by its indexed argument.
    V_RASTERIZER_ERROR drawError;
    V_RASTERIZER_ERROR indexedError;
    // Triangle draws from a handle clear the streams above 0; point and line draws leave them bound.
    bool clearsUpperStreams;
};

namespace
{
// Direct3D does not accept point lists in DrawIndexedPrimitive, and no overload here passes an
// index buffer with this kind, so the second code only fills the field.
constexpr V_Rasterizer::DrawKind kPointList = {D3DPT_POINTLIST, 28, 28, false};
constexpr V_Rasterizer::DrawKind kLineList = {D3DPT_LINELIST, 29, 30, false};
constexpr V_Rasterizer::DrawKind kLineStrip = {D3DPT_LINESTRIP, 31, 32, false};
// The last flag matters only to DrawHandle and DrawIndexedHandle. DrawObject clears the upper
// streams whatever the kind says, and DrawStreams binds a whole stream set instead.
constexpr V_Rasterizer::DrawKind kTriangleList = {D3DPT_TRIANGLELIST, 33, 34, true};
constexpr V_Rasterizer::DrawKind kTriangleStrip = {D3DPT_TRIANGLESTRIP, 35, 36, true};
constexpr V_Rasterizer::DrawKind kTriangleFan = {D3DPT_TRIANGLEFAN, 37, 38, true};
} // namespace

// Issues the device call for all the helpers below. When indexed, start is the first index to
// read, otherwise the first vertex; count is in primitives, not vertices. minIndex and numVertices
// bound the vertices that the indices may refer to: indices using vertices 4 to 7 need minIndex 4
// and numVertices 4. The unindexed call ignores both.
HRESULT V_Rasterizer::DrawDirect(const DrawKind& kind, bool indexed, uint32_t start, uint32_t count, uint32_t minIndex,
                                 uint32_t numVertices)
{
    // The base vertex is 0, so index values address the bound vertex buffer without an offset. The
    // device wants the vertex range before start and count, the reverse of this method's own
    // parameter order.
    const HRESULT result =
        indexed ? m_pDirect3DDevice->DrawIndexedPrimitive(kind.type, 0, minIndex, numVertices, start, count)
                : m_pDirect3DDevice->DrawPrimitive(kind.type, start, count);
    // The failure is both reported and returned. Only DrawObject passes the result on; the handle
    // and stream helpers drop it, so for their callers the report is the only sign of a failed
    // draw.
    if (FAILED(result))
        ReportError(indexed ? kind.indexedError : kind.drawError, result);
    return result;
}

// Decides where the current draw goes: a returned effect must run it, null means the caller draws
// on the device itself. A non-null result has also reset the texture coordinate indexes, so call
// this once per draw, right before drawing, and not as a mere query.
V_ShaderEffect* V_Rasterizer::GetShaderRoute()
{
    // While m_IsShaderProcessing is set, a draw that arrives here goes straight to the device.
    // Routing it again would start the effect from within its own processing.
    if (V_ShaderEffect::m_IsShaderProcessing || !V_ShaderEffectManager::m_UseShaderEffects ||
        V_ShaderEffectManager::GetCurrentShaderEffectHandle() == nullptr)
        return nullptr;
    V_ShaderEffect* pShaderEffect = V_ShaderEffectManager::GetCurrentShaderEffect();
    V_ASSERT(pShaderEffect);
    // Without a current technique the effect is not used, and the draw falls back to the device
    // instead of being dropped.
    if (pShaderEffect == nullptr || pShaderEffect->GetCurrentTechnique() == nullptr)
        return nullptr;
    // An effect's stage n reads the vertex's coordinate set n.
    V_Material::ResetTextureCoordinateIndexes();
    return pShaderEffect;
}

// Does nothing while effects are off or none is current. Unlike GetShaderRoute it does not look at
// m_IsShaderProcessing, so the flags are also passed on while an effect is processing.
void V_Rasterizer::GiveVertexFlagsToShaderEffect(DWORD vertexFlags)
{
    if (!V_ShaderEffectManager::m_UseShaderEffects)
        return;
    V_ShaderEffect* pShaderEffect = V_ShaderEffectManager::GetCurrentShaderEffect();
    if (pShaderEffect == nullptr)
        return;
    // The flags go in before UpdateTechnique, so that the update runs with the new flags already
    // in place.
    pShaderEffect->SetVertexFlags(vertexFlags);
    pShaderEffect->UpdateTechnique();
}

// Common body of the unindexed handle overloads. route is a callable that repeats the public call
// on the effect, with the same arguments, so the effect gets the caller's own overload. It is
// called before this method returns, which is why the callers' lambdas may capture their
// parameters by reference. Its result is discarded.
template <typename Route>
void V_Rasterizer::DrawHandle(const DrawKind& kind, HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count,
                              Route route)
{
    V_ASSERT(m_pDirect3DDevice);
    V_ASSERT(hVertexBuffer != V_INVALID_HANDLE);
    // A missing device or handle asserts and then skips the draw, but a count of 0 is a legal
    // empty draw and returns without an assert. Nothing is bound in any of these cases.
    if (m_pDirect3DDevice == nullptr || hVertexBuffer == V_INVALID_HANDLE || count == 0)
        return;
    SetStreamSource(hVertexBuffer, 0);
    if (kind.clearsUpperStreams)
        ClearStreamSources(1);
    // Comes before the route is chosen, so the vertex format is current whether the effect or the
    // device draws.
    SetFVFFlags();
    if (V_ShaderEffect* pShaderEffect = GetShaderRoute())
        route(*pShaderEffect);
    else
        DrawDirect(kind, false, start, count, 0, 0);
}

// Indexed counterpart of DrawHandle. start counts indices here, and minIndex and numVertices reach
// the device unchecked, so they must cover every vertex that the selected indices name. On the
// effect route only the arguments captured by the lambda count, not the ones given here.
template <typename Route>
void V_Rasterizer::DrawIndexedHandle(const DrawKind& kind, HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer,
                                     uint32_t start, uint32_t count, uint32_t minIndex, uint32_t numVertices,
                                     Route route)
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
    // The indices are bound before the route is taken, so both the effect and the direct call find
    // them in place.
    SetIndices(hIndexBuffer);
    SetFVFFlags();
    if (V_ShaderEffect* pShaderEffect = GetShaderRoute())
        route(*pShaderEffect);
    else
        DrawDirect(kind, true, start, count, minIndex, numVertices);
}

// Common body of the buffer object overloads, which draw from the beginning of the buffer: start
// is 0 and minIndex is 0. A null pIndexBuffer selects the unindexed call. The result comes from
// the effect or the device, but a skipped draw returns 0 too, so success does not prove that
// anything was drawn.
template <typename Route>
HRESULT V_Rasterizer::DrawObject(const DrawKind& kind, V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer,
                                 uint32_t count, Route route)
{
    V_ASSERT(m_pDirect3DDevice);
    V_ASSERT(pVertexBuffer);
    if (m_pDirect3DDevice == nullptr || pVertexBuffer == nullptr || count == 0)
        return 0;
    pVertexBuffer->SetStreamSource(0);
    // Streams above 0 are cleared for point and line kinds as well; clearsUpperStreams is not
    // consulted here.
    ClearStreamSources(1);
    if (pIndexBuffer != nullptr)
        pIndexBuffer->SetIndices();
    SetFVFFlags();
    if (V_ShaderEffect* pShaderEffect = GetShaderRoute())
        return route(*pShaderEffect);
    // The whole vertex buffer is given as the index range, so any index below GetNumVertices is
    // covered. Without an index buffer DrawDirect ignores that number.
    return DrawDirect(kind, pIndexBuffer != nullptr, 0, count, 0, pVertexBuffer->GetNumVertices());
}

// Common body of the stream set overloads. The vertex layout comes from the set's declaration, so
// SetVertexDeclaration takes the place that SetFVFFlags has in the other helpers. V_INVALID_HANDLE
// as hIndexBuffer means an unindexed draw, not an error.
template <typename Route>
void V_Rasterizer::DrawStreams(const DrawKind& kind, const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer,
                               uint32_t start, uint32_t count, uint32_t minIndex, uint32_t numVertices, Route route)
{
    V_ASSERT(m_pDirect3DDevice);
    V_ASSERT(streamSet.m_hVertexDeclaration != V_INVALID_HANDLE);
    V_ASSERT(streamSet.m_hVertexBufferStreams[0] != V_INVALID_HANDLE);
    // Only stream 0 and the declaration are required; the other streams of the set are not
    // checked.
    if (m_pDirect3DDevice == nullptr || streamSet.m_hVertexDeclaration == V_INVALID_HANDLE ||
        streamSet.m_hVertexBufferStreams[0] == V_INVALID_HANDLE || count == 0)
        return;
    SetStreamSources(streamSet);
    // An unindexed draw leaves the index binding as it is, since DrawPrimitive does not read it.
    if (hIndexBuffer != V_INVALID_HANDLE)
        SetIndices(hIndexBuffer);
    SetVertexDeclaration(streamSet.m_hVertexDeclaration);
    if (V_ShaderEffect* pShaderEffect = GetShaderRoute())
        route(*pShaderEffect);
    else
        DrawDirect(kind, hIndexBuffer != V_INVALID_HANDLE, start, count, minIndex, numVertices);
}

namespace
{
// The vertex count of a buffer, for the short indexed forms that read the whole buffer; V_MAX_ULONG without one.
uint32_t VertexCountOf(HVVERTEXBUFFER hVertexBuffer)
{
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(hVertexBuffer);
    V_ASSERT(pVertexBuffer);
    // V_MAX_ULONG tells the callers to skip the draw. An empty buffer yields 0, which is not that
    // marker, so its draw still goes ahead.
    return pVertexBuffer != nullptr ? pVertexBuffer->GetNumVertices() : V_MAX_ULONG;
}
} // namespace

// Each point takes one vertex: start 10 and count 5 draw vertices 10 to 14.
void V_Rasterizer::DrawPointList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    DrawHandle(kPointList, hVertexBuffer, start, count,
               [&](V_ShaderEffect& effect) { return effect.DrawPointList(hVertexBuffer, start, count); });
}

// Each line takes two vertices of its own: start 4 and count 3 read vertices 4 to 9.
void V_Rasterizer::DrawLineList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    DrawHandle(kLineList, hVertexBuffer, start, count,
               [&](V_ShaderEffect& effect) { return effect.DrawLineList(hVertexBuffer, start, count); });
}

// The vertex range is the whole buffer, looked up before DrawIndexedHandle tests the handles. The
// effect gets the same short form, without that range.
void V_Rasterizer::DrawLineList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                uint32_t count)
{
    const uint32_t numVertices = VertexCountOf(hVertexBuffer);
    if (numVertices != V_MAX_ULONG)
        DrawIndexedHandle(kLineList, hVertexBuffer, hIndexBuffer, start, count, 0, numVertices,
                          [&](V_ShaderEffect& effect)
                          { return effect.DrawLineList(hVertexBuffer, hIndexBuffer, start, count); });
}

// Neighbouring lines share a vertex, so count lines read count + 1 vertices: start 0 and count 4
// read vertices 0 to 4.
void V_Rasterizer::DrawLineStrip(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    DrawHandle(kLineStrip, hVertexBuffer, start, count,
               [&](V_ShaderEffect& effect) { return effect.DrawLineStrip(hVertexBuffer, start, count); });
}

void V_Rasterizer::DrawLineStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                 uint32_t count)
{
    const uint32_t numVertices = VertexCountOf(hVertexBuffer);
    if (numVertices != V_MAX_ULONG)
        DrawIndexedHandle(kLineStrip, hVertexBuffer, hIndexBuffer, start, count, 0, numVertices,
                          [&](V_ShaderEffect& effect)
                          { return effect.DrawLineStrip(hVertexBuffer, hIndexBuffer, start, count); });
}

// start is a vertex, not a triangle: to begin at the third triangle of a buffer, pass 6.
void V_Rasterizer::DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    DrawHandle(kTriangleList, hVertexBuffer, start, count,
               [&](V_ShaderEffect& effect) { return effect.DrawTriangleList(hVertexBuffer, start, count); });
}

// The caller supplies the vertex range, which can be narrower than the buffer; the short form
// below always gives all of it.
void V_Rasterizer::DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                    uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    DrawIndexedHandle(
        kTriangleList, hVertexBuffer, hIndexBuffer, start, count, minIndex, numVertices,
        [&](V_ShaderEffect& effect)
        { return effect.DrawTriangleList(hVertexBuffer, hIndexBuffer, start, count, minIndex, numVertices); });
}

void V_Rasterizer::DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                    uint32_t count)
{
    const uint32_t numVertices = VertexCountOf(hVertexBuffer);
    if (numVertices != V_MAX_ULONG)
        DrawIndexedHandle(kTriangleList, hVertexBuffer, hIndexBuffer, start, count, 0, numVertices,
                          [&](V_ShaderEffect& effect)
                          { return effect.DrawTriangleList(hVertexBuffer, hIndexBuffer, start, count); });
}

// After the first triangle each further one adds a single vertex, so count triangles read count +
// 2: a count of 6 reads 8 vertices.
void V_Rasterizer::DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    DrawHandle(kTriangleStrip, hVertexBuffer, start, count,
               [&](V_ShaderEffect& effect) { return effect.DrawTriangleStrip(hVertexBuffer, start, count); });
}

void V_Rasterizer::DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                     uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    DrawIndexedHandle(
        kTriangleStrip, hVertexBuffer, hIndexBuffer, start, count, minIndex, numVertices,
        [&](V_ShaderEffect& effect)
        { return effect.DrawTriangleStrip(hVertexBuffer, hIndexBuffer, start, count, minIndex, numVertices); });
}

void V_Rasterizer::DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                     uint32_t count)
{
    const uint32_t numVertices = VertexCountOf(hVertexBuffer);
    if (numVertices != V_MAX_ULONG)
        DrawIndexedHandle(kTriangleStrip, hVertexBuffer, hIndexBuffer, start, count, 0, numVertices,
                          [&](V_ShaderEffect& effect)
                          { return effect.DrawTriangleStrip(hVertexBuffer, hIndexBuffer, start, count); });
}

// The vertex at start is shared by all triangles of the fan: start 0 and count 3 give 0-1-2, 0-2-3
// and 0-3-4 as vertex sets.
void V_Rasterizer::DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    DrawHandle(kTriangleFan, hVertexBuffer, start, count,
               [&](V_ShaderEffect& effect) { return effect.DrawTriangleFan(hVertexBuffer, start, count); });
}

void V_Rasterizer::DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                   uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    DrawIndexedHandle(
        kTriangleFan, hVertexBuffer, hIndexBuffer, start, count, minIndex, numVertices,
        [&](V_ShaderEffect& effect)
        { return effect.DrawTriangleFan(hVertexBuffer, hIndexBuffer, start, count, minIndex, numVertices); });
}

void V_Rasterizer::DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                   uint32_t count)
{
    const uint32_t numVertices = VertexCountOf(hVertexBuffer);
    if (numVertices != V_MAX_ULONG)
        DrawIndexedHandle(kTriangleFan, hVertexBuffer, hIndexBuffer, start, count, 0, numVertices,
                          [&](V_ShaderEffect& effect)
                          { return effect.DrawTriangleFan(hVertexBuffer, hIndexBuffer, start, count); });
}

HRESULT V_Rasterizer::DrawPointList(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawObject(kPointList, pVertexBuffer, nullptr, count,
                      [&](V_ShaderEffect& effect) { return effect.DrawPointList(pVertexBuffer, count); });
}

HRESULT V_Rasterizer::DrawLineList(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawObject(kLineList, pVertexBuffer, nullptr, count,
                      [&](V_ShaderEffect& effect) { return effect.DrawLineList(pVertexBuffer, count); });
}

HRESULT V_Rasterizer::DrawLineList(V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer, uint32_t count)
{
    V_ASSERT(pIndexBuffer);
    // Tested here because DrawObject takes a null index buffer as a request for an unindexed draw,
    // and would draw the vertices in buffer order.
    if (pIndexBuffer == nullptr)
        return 0;
    return DrawObject(kLineList, pVertexBuffer, pIndexBuffer, count,
                      [&](V_ShaderEffect& effect) { return effect.DrawLineList(pVertexBuffer, pIndexBuffer, count); });
}

HRESULT V_Rasterizer::DrawLineStrip(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawObject(kLineStrip, pVertexBuffer, nullptr, count,
                      [&](V_ShaderEffect& effect) { return effect.DrawLineStrip(pVertexBuffer, count); });
}

HRESULT V_Rasterizer::DrawTriangleList(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawObject(kTriangleList, pVertexBuffer, nullptr, count,
                      [&](V_ShaderEffect& effect) { return effect.DrawTriangleList(pVertexBuffer, count); });
}

HRESULT V_Rasterizer::DrawTriangleList(V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer, uint32_t count)
{
    V_ASSERT(pIndexBuffer);
    // Stops a null index buffer from turning into an unindexed draw in DrawObject.
    if (pIndexBuffer == nullptr)
        return 0;
    return DrawObject(kTriangleList, pVertexBuffer, pIndexBuffer, count,
                      [&](V_ShaderEffect& effect)
                      { return effect.DrawTriangleList(pVertexBuffer, pIndexBuffer, count); });
}

HRESULT V_Rasterizer::DrawTriangleStrip(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawObject(kTriangleStrip, pVertexBuffer, nullptr, count,
                      [&](V_ShaderEffect& effect) { return effect.DrawTriangleStrip(pVertexBuffer, count); });
}

HRESULT V_Rasterizer::DrawTriangleFan(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawObject(kTriangleFan, pVertexBuffer, nullptr, count,
                      [&](V_ShaderEffect& effect) { return effect.DrawTriangleFan(pVertexBuffer, count); });
}

void V_Rasterizer::DrawTriangleList(const V_StreamSet& streamSet, uint32_t start, uint32_t count)
{
    // The two zeros are the index range, which an unindexed draw does not use.
    DrawStreams(kTriangleList, streamSet, V_INVALID_HANDLE, start, count, 0, 0,
                [&](V_ShaderEffect& effect) { return effect.DrawTriangleList(streamSet, start, count); });
}

void V_Rasterizer::DrawTriangleList(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                    uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    V_ASSERT(hIndexBuffer != V_INVALID_HANDLE);
    // DrawStreams would take an invalid index handle as an unindexed draw, so it is refused before
    // the call.
    if (hIndexBuffer != V_INVALID_HANDLE)
        DrawStreams(kTriangleList, streamSet, hIndexBuffer, start, count, minIndex, numVertices,
                    [&](V_ShaderEffect& effect)
                    { return effect.DrawTriangleList(streamSet, hIndexBuffer, start, count, minIndex, numVertices); });
}

void V_Rasterizer::DrawTriangleList(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                    uint32_t count)
{
    V_ASSERT(hIndexBuffer != V_INVALID_HANDLE);
    // The range is sized by stream 0 alone, so the indices must also be valid for the set's other
    // streams.
    const uint32_t numVertices = VertexCountOf(streamSet.m_hVertexBufferStreams[0]);
    if (hIndexBuffer != V_INVALID_HANDLE && numVertices != V_MAX_ULONG)
        DrawStreams(kTriangleList, streamSet, hIndexBuffer, start, count, 0, numVertices,
                    [&](V_ShaderEffect& effect)
                    { return effect.DrawTriangleList(streamSet, hIndexBuffer, start, count); });
}

void V_Rasterizer::DrawTriangleStrip(const V_StreamSet& streamSet, uint32_t start, uint32_t count)
{
    DrawStreams(kTriangleStrip, streamSet, V_INVALID_HANDLE, start, count, 0, 0,
                [&](V_ShaderEffect& effect) { return effect.DrawTriangleStrip(streamSet, start, count); });
}

void V_Rasterizer::DrawTriangleStrip(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                     uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    V_ASSERT(hIndexBuffer != V_INVALID_HANDLE);
    if (hIndexBuffer != V_INVALID_HANDLE)
        DrawStreams(kTriangleStrip, streamSet, hIndexBuffer, start, count, minIndex, numVertices,
                    [&](V_ShaderEffect& effect)
                    { return effect.DrawTriangleStrip(streamSet, hIndexBuffer, start, count, minIndex, numVertices); });
}

void V_Rasterizer::DrawTriangleStrip(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                     uint32_t count)
{
    V_ASSERT(hIndexBuffer != V_INVALID_HANDLE);
    // Looked up before DrawStreams checks the set, so a set without a buffer in stream 0 already
    // asserts in VertexCountOf and is skipped below.
    const uint32_t numVertices = VertexCountOf(streamSet.m_hVertexBufferStreams[0]);
    if (hIndexBuffer != V_INVALID_HANDLE && numVertices != V_MAX_ULONG)
        DrawStreams(kTriangleStrip, streamSet, hIndexBuffer, start, count, 0, numVertices,
                    [&](V_ShaderEffect& effect)
                    { return effect.DrawTriangleStrip(streamSet, hIndexBuffer, start, count); });
}

void V_Rasterizer::DrawTriangleFan(const V_StreamSet& streamSet, uint32_t start, uint32_t count)
{
    DrawStreams(kTriangleFan, streamSet, V_INVALID_HANDLE, start, count, 0, 0,
                [&](V_ShaderEffect& effect) { return effect.DrawTriangleFan(streamSet, start, count); });
}

void V_Rasterizer::DrawTriangleFan(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                   uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    V_ASSERT(hIndexBuffer != V_INVALID_HANDLE);
    // Keeps an invalid index handle from drawing the fan unindexed.
    if (hIndexBuffer != V_INVALID_HANDLE)
        DrawStreams(kTriangleFan, streamSet, hIndexBuffer, start, count, minIndex, numVertices,
                    [&](V_ShaderEffect& effect)
                    { return effect.DrawTriangleFan(streamSet, hIndexBuffer, start, count, minIndex, numVertices); });
}

void V_Rasterizer::DrawTriangleFan(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                   uint32_t count)
{
    V_ASSERT(hIndexBuffer != V_INVALID_HANDLE);
    const uint32_t numVertices = VertexCountOf(streamSet.m_hVertexBufferStreams[0]);
    if (hIndexBuffer != V_INVALID_HANDLE && numVertices != V_MAX_ULONG)
        DrawStreams(kTriangleFan, streamSet, hIndexBuffer, start, count, 0, numVertices,
                    [&](V_ShaderEffect& effect)
                    { return effect.DrawTriangleFan(streamSet, hIndexBuffer, start, count); });
}
