/*
 * Draws small shapes given in screen pixels and judges them in two ways: by the pixels in the
 * frame buffer and by how many calls of a kind reached the device. Most tests fill a buffer, draw
 * between BeginScene and EndScene and then look at both. The call counts also show the
 * rasterizer's caches at work, since binding what is already bound makes no call. Counts start
 * from the reset in SetUp, or from a later one where a test has to prepare more first.
 */
#include "V_RasterizerTestDevice.h"

#include "ScriptedMessageBoxes.h"
#include "TestPng.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

using V_RasterizerTest::FrameBufferPixel;
using V_RasterizerTest::FrameBufferPixels;
using V_RasterizerTest::RasterizerFixture;

namespace
{
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kBlue = 0xFF0000FF;
constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// Laid out in the order kScreenFVF prescribes, position with rhw and then diffuse: 16 + 4 = 20
// bytes, which is also the buffer's stride.
struct ScreenVertex
{
    float x, y, z, rhw;
    DWORD colour;
};

class V_DrawPrimitiveTest : public RasterizerFixture
{
protected:
    void SetUp() override
    {
        RasterizerFixture::SetUp();
        V_Rasterizer::EnableLighting(false);
        // Only the colour target is cleared below, so depth testing is off and old depth values
        // cannot hide a triangle.
        V_Rasterizer::EnableZBuffer(false);
        V_Rasterizer::SetClearColor(V_Color(kBlack));
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
        // Last, so that the state changes and the clear above do not count in a test's numbers.
        m_pCalls->Reset();
    }

    // A dynamic buffer filled through a discarding lock of the whole buffer.
    HVVERTEXBUFFER ScreenBuffer(const std::vector<ScreenVertex>& vertices)
    {
        const HVVERTEXBUFFER handle = V_VertexBufferManager::CreateDynamicVertexBuffer(
            kScreenFVF, sizeof(ScreenVertex), static_cast<uint32_t>(vertices.size()), true);
        V_VertexBuffer* buffer = V_VertexBufferManager::GetVertexBuffer(handle);
        EXPECT_NE(buffer, nullptr);
        // EXPECT does not stop the test, so a null buffer has to leave here before the lock.
        if (buffer == nullptr)
            return handle;
        // A discarding lock leaves the former contents undefined; the copy therefore fills all the
        // vertices the buffer was made for.
        void* data = buffer->LockAll(D3DLOCK_DISCARD);
        EXPECT_NE(data, nullptr);
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(ScreenVertex));
        buffer->Unlock();
        return handle;
    }

    UINT Calls(D3D9CALL call) { return m_pCalls->Calls(call); }
};

// A screen triangle with its right angle at (x, y), counter-clockwise on screen: the engine culls clockwise faces.
std::vector<ScreenVertex> Triangle(float x, float y, float size, DWORD colour)
{
    // For (100, 80) and size 200 the corners run (100, 80), (100, 280), (300, 80). With y growing
    // downwards this is counter-clockwise, and the long side is the line x + y = 380.
    return {{x, y, 0.5f, 1.0f, colour}, {x, y + size, 0.5f, 1.0f, colour}, {x + size, y, 0.5f, 1.0f, colour}};
}
} // namespace

TEST_F(V_DrawPrimitiveTest, TriangleListFromADiscardLockDrawsWhereItsVerticesSay)
{
    const HVVERTEXBUFFER handle = ScreenBuffer(Triangle(100, 80, 200, kRed));
    ASSERT_TRUE(V_Rasterizer::BeginScene());
    V_Rasterizer::DrawTriangleList(handle, 0, 1);
    V_Rasterizer::EndScene();

    UINT width = 0;
    UINT height = 0;
    const std::vector<DWORD> frame = FrameBufferPixels(m_pDevice, width, height);
    VorneTest::SaveFramePng("rasterizer-triangle-list", width, height, reinterpret_cast<const uint8_t*>(frame.data()),
                            static_cast<size_t>(width) * 4);
    // Alpha is forced to full, as in the colour constants, so the comparison rests on colour
    // alone.
    auto at = [&](UINT x, UINT y) { return frame[static_cast<size_t>(y) * width + x] | 0xFF000000; };
    // (101, 81) and (99, 81) lie on either side of the left edge. (150, 150) sums to 300, under
    // the long side's 380, and (250, 250) to 500, past it.
    EXPECT_EQ(at(101, 81), kRed);
    EXPECT_EQ(at(150, 150), kRed);
    EXPECT_EQ(at(99, 81), kBlack);
    EXPECT_EQ(at(250, 250), kBlack) << "beyond the hypotenuse";
    EXPECT_EQ(Calls(D3D9CALL_DrawPrimitive), 1u);
    DWORD fvf = 0;
    m_pDevice->GetFVF(&fvf);
    EXPECT_EQ(fvf, kScreenFVF) << "the buffer's format became the device's";
}

TEST_F(V_DrawPrimitiveTest, ACountOfZeroBindsAndDrawsNothing)
{
    const HVVERTEXBUFFER handle = ScreenBuffer(Triangle(10, 10, 50, kRed));
    const HVINDEXBUFFER indices = V_IndexBufferManager::CreateIndexBuffer(3, true);
    V_StreamSet streams;
    const DWORD list[] = {kScreenFVF, 0};
    streams.m_hVertexDeclaration = V_VertexDeclarationManager::CreateVertexDeclaration(list);
    streams.m_hVertexBufferStreams[0] = handle;
    m_pCalls->Reset();
    V_Rasterizer::BeginScene();
    V_Rasterizer::DrawTriangleList(handle, 0, 0);
    V_Rasterizer::DrawTriangleFan(handle, indices, 0, 0);
    V_Rasterizer::DrawLineStrip(handle, 0, 0);
    EXPECT_EQ(V_Rasterizer::DrawTriangleList(V_VertexBufferManager::GetVertexBuffer(handle), 0), 0);
    V_Rasterizer::DrawTriangleStrip(streams, indices, 0, 0);
    V_Rasterizer::EndScene();
    // Binding calls are counted as well as draws, so the early way out has to come before anything
    // is bound.
    for (D3D9CALL call : {D3D9CALL_SetStreamSource, D3D9CALL_SetIndices, D3D9CALL_SetFVF,
                          D3D9CALL_SetVertexDeclaration, D3D9CALL_DrawPrimitive, D3D9CALL_DrawIndexedPrimitive})
        EXPECT_EQ(Calls(call), 0u) << call;

    // The caches kept their former values: the first real draw binds everything.
    V_Rasterizer::BeginScene();
    V_Rasterizer::DrawTriangleList(handle, 0, 1);
    V_Rasterizer::EndScene();
    // Had a draw of zero noted its buffer as bound without telling the device, the real draw would
    // skip the call and this count would be 0.
    EXPECT_EQ(Calls(D3D9CALL_SetStreamSource), 1u);
    EXPECT_EQ(Calls(D3D9CALL_SetFVF), 1u);
}

TEST_F(V_DrawPrimitiveTest, StreamSetsBindUpToTheirFirstEmptyHandleAndClearOnlyWhatHeldABuffer)
{
    std::vector<HVVERTEXBUFFER> buffers;
    for (int i = 0; i < 16; ++i)
        buffers.push_back(V_VertexBufferManager::CreateVertexBuffer(D3DFVF_XYZ, 12, 4, true));
    V_StreamSet all;
    for (uint32_t i = 0; i < 16; ++i)
        all.m_hVertexBufferStreams[i] = buffers[i];
    V_Rasterizer::SetStreamSources(all);
    EXPECT_EQ(Calls(D3D9CALL_SetStreamSource), 16u) << "a full set clears nothing";

    // Streams 0 and 1 again, then 2 and 3 cleared: stream 4 is already empty after the single clear below.
    V_Rasterizer::ClearStreamSource(4);
    m_pCalls->Reset();
    V_StreamSet two;
    two.m_hVertexBufferStreams[0] = buffers[0];
    two.m_hVertexBufferStreams[1] = buffers[1];
    // Clearing walks up from the first unused stream and stops at one already empty. That is
    // enough while streams are filled without gaps; the gap made at 4 shows where the walk ends.
    V_Rasterizer::SetStreamSources(two);
    EXPECT_EQ(Calls(D3D9CALL_SetStreamSource), 2u) << "streams 2 and 3 cleared, 0 and 1 unchanged";
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 0;
    UINT stride = 0;
    m_pDevice->GetStreamSource(5, &bound, &offset, &stride);
    EXPECT_NE(bound, nullptr) << "stream 5 stays: clearing stopped at the empty stream 4";
    // GetStreamSource adds a reference to the buffer it returns, which has to be given back.
    if (bound != nullptr)
        bound->Release();
}

TEST_F(V_DrawPrimitiveTest, AnFVFAfterADeclarationAlwaysReachesTheDevice)
{
    const HVVERTEXBUFFER handle = ScreenBuffer(Triangle(10, 10, 50, kRed));
    V_Rasterizer::SetStreamSource(handle, 0);
    V_Rasterizer::SetFVFFlags();
    V_Rasterizer::SetFVFFlags();
    EXPECT_EQ(Calls(D3D9CALL_SetFVF), 1u);
    const DWORD list[] = {kScreenFVF, 0};
    const HVVERTEXDECLARATION declaration = V_VertexDeclarationManager::CreateVertexDeclaration(list);
    V_Rasterizer::SetVertexDeclaration(declaration);
    V_Rasterizer::SetVertexDeclaration(declaration);
    EXPECT_EQ(Calls(D3D9CALL_SetVertexDeclaration), 1u);
    // On the device an FVF and a declaration replace each other. This FVF equals the last one
    // sent, but the declaration has taken its place since, so the cache must let the call through.
    // The same holds for the declaration set again after it.
    V_Rasterizer::SetFVFFlags();
    EXPECT_EQ(Calls(D3D9CALL_SetFVF), 2u);
    V_Rasterizer::SetVertexDeclaration(declaration);
    EXPECT_EQ(Calls(D3D9CALL_SetVertexDeclaration), 2u);
}

TEST_F(V_DrawPrimitiveTest, DeclarationOverTwoStreamsDrawsAndLaterLineDrawsLeaveStreamOneBound)
{
    // One format for each stream, ended by 0: positions of 16 bytes in stream 0 and colours of 4
    // bytes in stream 1.
    const DWORD list[] = {D3DFVF_XYZRHW, D3DFVF_DIFFUSE, 0};
    V_StreamSet streams;
    streams.m_hVertexDeclaration = V_VertexDeclarationManager::CreateVertexDeclaration(list);
    ASSERT_NE(streams.m_hVertexDeclaration, V_INVALID_HANDLE);
    streams.m_hVertexBufferStreams[0] = V_VertexBufferManager::CreateVertexBuffer(D3DFVF_XYZRHW, 16, 4, false);
    streams.m_hVertexBufferStreams[1] = V_VertexBufferManager::CreateVertexBuffer(D3DFVF_DIFFUSE, 4, 4, false);
    const float positions[] = {300, 200, 0.5f, 1, 300, 300, 0.5f, 1, 400, 200, 0.5f, 1, 400, 300, 0.5f, 1};
    const DWORD colours[] = {kBlue, kBlue, kBlue, kBlue};
    V_VertexBuffer* first = V_VertexBufferManager::GetVertexBuffer(streams.m_hVertexBufferStreams[0]);
    V_VertexBuffer* second = V_VertexBufferManager::GetVertexBuffer(streams.m_hVertexBufferStreams[1]);
    std::memcpy(first->LockAll(0), positions, sizeof(positions));
    first->Unlock();
    std::memcpy(second->LockAll(0), colours, sizeof(colours));
    second->Unlock();

    V_Rasterizer::BeginScene();
    V_Rasterizer::DrawTriangleStrip(streams, 0, 2);
    // The pixel lies in the lower right half of the square from (300, 200) to (400, 300), so the
    // strip's second triangle, with the fourth vertex, was drawn.
    EXPECT_EQ(FrameBufferPixel(m_pDevice, 390, 290) | 0xFF000000, kBlue);

    const HVVERTEXBUFFER line = ScreenBuffer(Triangle(10, 10, 50, kRed));
    V_Rasterizer::DrawLineStrip(line, 0, 2);
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 0;
    UINT stride = 0;
    m_pDevice->GetStreamSource(1, &bound, &offset, &stride);
    EXPECT_EQ(bound, second->GetDirect3DVertexBuffer()) << "a line draw leaves stream 1 bound";
    if (bound != nullptr)
        bound->Release();
    V_Rasterizer::DrawTriangleList(line, 0, 1);
    m_pDevice->GetStreamSource(1, &bound, &offset, &stride);
    EXPECT_EQ(bound, nullptr) << "a triangle draw clears it";
    V_Rasterizer::EndScene();
}

TEST_F(V_DrawPrimitiveTest, IndexedDrawsTakeTheirIndicesFromTheIndexBuffer)
{
    std::vector<ScreenVertex> vertices = Triangle(0, 0, 5, kBlue);
    const std::vector<ScreenVertex> second = Triangle(200, 100, 100, kRed);
    vertices.insert(vertices.end(), second.begin(), second.end());
    const HVVERTEXBUFFER handle = ScreenBuffer(vertices);
    const HVINDEXBUFFER indices = V_IndexBufferManager::CreateIndexBuffer(6, true);
    V_IndexBuffer* buffer = V_IndexBufferManager::GetIndexBuffer(indices);
    const WORD values[] = {0, 1, 2, 3, 4, 5};
    std::memcpy(buffer->LockAll(0), values, sizeof(values));
    buffer->Unlock();
    V_Rasterizer::BeginScene();
    // Starting at 3, one triangle takes vertices 3, 4 and 5, the red one. The pixel (1, 1) lies
    // inside the blue triangle, so black there shows that the first three were left out.
    V_Rasterizer::DrawTriangleList(handle, indices, 3, 1);
    V_Rasterizer::EndScene();
    EXPECT_EQ(FrameBufferPixel(m_pDevice, 210, 110) | 0xFF000000, kRed);
    EXPECT_EQ(FrameBufferPixel(m_pDevice, 1, 1) | 0xFF000000, kBlack);
    EXPECT_EQ(Calls(D3D9CALL_DrawIndexedPrimitive), 1u);
}

TEST_F(V_DrawPrimitiveTest, AFailedDrawIsReportedWithItsFamilysCodeWhateverTheSource)
{
    const HVVERTEXBUFFER handle = ScreenBuffer(Triangle(10, 10, 50, kRed));
    V_Rasterizer::BeginScene();
    for (int source = 0; source < 2; ++source)
    {
        // Both are set up in each round ahead of the draw: the failure holds for the next call
        // only, and the box appears during the draw.
        D3D9FailNextCall(m_pDevice, D3D9CALL_DrawPrimitive, D3DERR_INVALIDCALL);
        VorneTest::ExpectBox(u"V_Rasterizer Error", u"V_Rasterizer::DrawLineList -- DrawPrimitive() failed.", IDOK);
        // The handle form is judged by its box alone, while the buffer form must also return the
        // device's code.
        if (source == 0)
            V_Rasterizer::DrawLineList(handle, 0, 1);
        else
            EXPECT_EQ(V_Rasterizer::DrawLineList(V_VertexBufferManager::GetVertexBuffer(handle), 1),
                      D3DERR_INVALIDCALL);
    }
    V_Rasterizer::EndScene();
}

TEST_F(V_DrawPrimitiveTest, ClipPlanesAreCachedAndTheirEnablesSentAsOneMask)
{
    V_Rasterizer::EnableUserClipPlane(0, true);
    V_Rasterizer::EnableUserClipPlane(5, true);
    V_Rasterizer::EnableUserClipPlane(2, true);
    // Planes 0, 5 and 2 are the bits 1, 32 and 4, together 37 or 0x25. Each change sends the whole
    // mask; enabling plane 2 again changes no bit, so the count stays at three.
    EXPECT_EQ(DeviceState(D3DRS_CLIPPLANEENABLE), 0x25u);
    V_Rasterizer::EnableUserClipPlane(2, true);
    EXPECT_EQ(Sent(D3DRS_CLIPPLANEENABLE), 3u);

    V_Plane plane;
    plane.m_Normal = V_Vector(0.0f, 0.0f, 1.0f);
    plane.d = -2.0f;
    V_Rasterizer::SetUserClipPlane(plane, 1);
    V_Rasterizer::SetUserClipPlane(plane, 1);
    EXPECT_EQ(Calls(D3D9CALL_SetClipPlane), 1u);
    float equation[4] = {};
    // The equation is the normal followed by d, so a point is kept while z - 2 is not negative.
    m_pDevice->GetClipPlane(1, equation);
    EXPECT_EQ(equation[2], 1.0f);
    EXPECT_EQ(equation[3], -2.0f);
    // Plane 5 was accepted above; 6 is the first index past the end.
    VorneTest::ExpectAssertion(u"userClipPlane < V_USER_CLIP_PLANE_TOTAL");
    V_Rasterizer::SetUserClipPlane(plane, 6);
}

TEST_F(V_DrawPrimitiveTest, ShowingTheCursorAnswersWhetherItWasVisible)
{
    // The answer is the state before the call: hidden at first, shown by the first call, hidden
    // again by the second.
    EXPECT_FALSE(V_Rasterizer::ShowCursor(true));
    EXPECT_TRUE(V_Rasterizer::ShowCursor(false));
    EXPECT_FALSE(V_Rasterizer::ShowCursor(false));
    V_Rasterizer::SetCursorPosition(10, 20, true);
    EXPECT_EQ(Calls(D3D9CALL_SetCursorPosition), 1u);
}
