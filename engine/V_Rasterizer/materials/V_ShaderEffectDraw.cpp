// Drawing through an effect: the draw runs once per pass of the current technique, with the engine values uploaded
// and committed before each pass's draw. While a pass runs the rasterizer's draws go straight to the device, so each
// pass calls the plain draw of the same form.

#include "V_Rasterizer/materials/V_ShaderEffect.h"

#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Standard/system/V_Assert.h"

// Wraps each plain rasterizer draw in the current effect's begin, pass and end calls. Every public
// overload packs its arguments into a lambda and hands it to DrawPasses, which owns the whole
// sequence, so a change to the order of steps is made once here and reaches all forms. The
// technique must already be chosen when a draw is called, since nothing here selects one. The
// template is declared in the header but defined here, so code that calls it has to live in this
// file, where it can be instantiated for each lambda.
template <typename Draw> HRESULT V_ShaderEffect::DrawPasses(Draw draw)
{
    V_ASSERT(m_pDirect3DEffect);
    V_ASSERT(m_hCurrentTechnique);
    // Leaves before BeginShader, so there is nothing to end: the lambda never runs and the caller
    // gets E_FAIL.
    if (m_pDirect3DEffect == nullptr || m_hCurrentTechnique == nullptr)
        return E_FAIL;
    // Starts at zero so that the loop is skipped if BeginShader leaves it untouched; EndShader is
    // still called in that case.
    UINT numPasses = 0;
    BeginShader(numPasses);
    V_ASSERT(numPasses > 0);
    // With two passes the same geometry is submitted twice: begin 0, upload, commit, draw, end 0,
    // then begin 1, upload, commit, draw, end 1. Passes cannot overlap, so each one is closed
    // before the next begins.
    for (UINT pass = 0; pass < numPasses; ++pass)
    {
        BeginShaderPass(pass);
        // Runs inside the pass, so the values are uploaded afresh for each one and not just once
        // per draw.
        V_ShaderEffectManager::UploadDataToCurrentShader();
        // D3DX does not send parameters changed after a pass has begun to the device until they
        // are committed, so this has to stay between the upload and the draw. Without it the draw
        // would use the values from the start of the pass.
        CommitChanges();
        draw();
        EndShaderPass();
    }
    return EndShader();
}

// The lambda captures by reference, which is sound because DrawPasses runs it before returning and
// does not store it. Each pass therefore sees the same arguments.
HRESULT V_ShaderEffect::DrawPointList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    // The V_Rasterizer qualifier matters: an unqualified DrawPointList would find this class's own
    // member and start the pass loop again from inside a pass.
    return DrawPasses([&] { V_Rasterizer::DrawPointList(hVertexBuffer, start, count); });
}

HRESULT V_ShaderEffect::DrawLineList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawLineList(hVertexBuffer, start, count); });
}

// The index buffer handle is forwarded untouched, and start and count are not checked against
// either buffer here.
HRESULT V_ShaderEffect::DrawLineList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                     uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawLineList(hVertexBuffer, hIndexBuffer, start, count); });
}

HRESULT V_ShaderEffect::DrawLineStrip(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawLineStrip(hVertexBuffer, start, count); });
}

HRESULT V_ShaderEffect::DrawLineStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                      uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawLineStrip(hVertexBuffer, hIndexBuffer, start, count); });
}

HRESULT V_ShaderEffect::DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleList(hVertexBuffer, start, count); });
}

// Passes minIndex and numVertices on as the caller gave them; they are not compared with the
// indices actually used.
HRESULT V_ShaderEffect::DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                         uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    return DrawPasses(
        [&] { V_Rasterizer::DrawTriangleList(hVertexBuffer, hIndexBuffer, start, count, minIndex, numVertices); });
}

// For callers that don't supply a vertex range: the rasterizer overload without one is called, and
// no range is worked out here.
HRESULT V_ShaderEffect::DrawTriangleList(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                         uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleList(hVertexBuffer, hIndexBuffer, start, count); });
}

HRESULT V_ShaderEffect::DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleStrip(hVertexBuffer, start, count); });
}

HRESULT V_ShaderEffect::DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                          uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    return DrawPasses(
        [&] { V_Rasterizer::DrawTriangleStrip(hVertexBuffer, hIndexBuffer, start, count, minIndex, numVertices); });
}

HRESULT V_ShaderEffect::DrawTriangleStrip(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                          uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleStrip(hVertexBuffer, hIndexBuffer, start, count); });
}

// A count of zero is not filtered out in any of these forms: the passes still begin and end around
// the draw call.
HRESULT V_ShaderEffect::DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, uint32_t start, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleFan(hVertexBuffer, start, count); });
}

HRESULT V_ShaderEffect::DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                        uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    return DrawPasses(
        [&] { V_Rasterizer::DrawTriangleFan(hVertexBuffer, hIndexBuffer, start, count, minIndex, numVertices); });
}

HRESULT V_ShaderEffect::DrawTriangleFan(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                        uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleFan(hVertexBuffer, hIndexBuffer, start, count); });
}

// From here the overloads take buffer objects and a count, with no start argument. The pointers
// are handed on without a null check. Only line lists and triangle lists have an indexed form in
// this group.
HRESULT V_ShaderEffect::DrawPointList(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawPointList(pVertexBuffer, count); });
}

HRESULT V_ShaderEffect::DrawLineList(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawLineList(pVertexBuffer, count); });
}

HRESULT V_ShaderEffect::DrawLineList(V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawLineList(pVertexBuffer, pIndexBuffer, count); });
}

HRESULT V_ShaderEffect::DrawLineStrip(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawLineStrip(pVertexBuffer, count); });
}

HRESULT V_ShaderEffect::DrawTriangleList(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleList(pVertexBuffer, count); });
}

HRESULT V_ShaderEffect::DrawTriangleList(V_VertexBuffer* pVertexBuffer, V_IndexBuffer* pIndexBuffer, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleList(pVertexBuffer, pIndexBuffer, count); });
}

HRESULT V_ShaderEffect::DrawTriangleStrip(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleStrip(pVertexBuffer, count); });
}

HRESULT V_ShaderEffect::DrawTriangleFan(V_VertexBuffer* pVertexBuffer, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleFan(pVertexBuffer, count); });
}

// The stream set overloads cover triangle lists, strips and fans only. The set is captured by
// reference, not copied, so it must stay unchanged until the last pass has drawn.
HRESULT V_ShaderEffect::DrawTriangleList(const V_StreamSet& streamSet, uint32_t start, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleList(streamSet, start, count); });
}

HRESULT V_ShaderEffect::DrawTriangleList(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                         uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    return DrawPasses(
        [&] { V_Rasterizer::DrawTriangleList(streamSet, hIndexBuffer, start, count, minIndex, numVertices); });
}

HRESULT V_ShaderEffect::DrawTriangleList(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                         uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleList(streamSet, hIndexBuffer, start, count); });
}

HRESULT V_ShaderEffect::DrawTriangleStrip(const V_StreamSet& streamSet, uint32_t start, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleStrip(streamSet, start, count); });
}

HRESULT V_ShaderEffect::DrawTriangleStrip(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                          uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    return DrawPasses(
        [&] { V_Rasterizer::DrawTriangleStrip(streamSet, hIndexBuffer, start, count, minIndex, numVertices); });
}

HRESULT V_ShaderEffect::DrawTriangleStrip(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                          uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleStrip(streamSet, hIndexBuffer, start, count); });
}

HRESULT V_ShaderEffect::DrawTriangleFan(const V_StreamSet& streamSet, uint32_t start, uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleFan(streamSet, start, count); });
}

// Same forwarding as the single-buffer fan with a vertex range, with the stream set in place of
// the vertex buffer handle.
HRESULT V_ShaderEffect::DrawTriangleFan(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                        uint32_t count, uint32_t minIndex, uint32_t numVertices)
{
    return DrawPasses([&]
                      { V_Rasterizer::DrawTriangleFan(streamSet, hIndexBuffer, start, count, minIndex, numVertices); });
}

HRESULT V_ShaderEffect::DrawTriangleFan(const V_StreamSet& streamSet, HVINDEXBUFFER hIndexBuffer, uint32_t start,
                                        uint32_t count)
{
    return DrawPasses([&] { V_Rasterizer::DrawTriangleFan(streamSet, hIndexBuffer, start, count); });
}
