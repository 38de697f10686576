/*
 * Exercises the drawing half of a Direct3D 9 device that draws through GL: buffers are filled
 * through locks, bound and drawn, and the pixels read back are compared with known colours. Most
 * tests share a fixture that starts from an unlit, depth-free device cleared to dark grey, and
 * that releases the buffers and declarations handed to it before the device goes down. Other
 * checks look at return codes, at the draw counter, at the records a draw recorder receives and at
 * the vertex elements built from a flexible vertex format. State set on the device lasts from one
 * draw to the next, so the order of calls within a test matters.
 */
#include "D3D9TestDevice.h"
#include "d3d9/D3D9Testing.h"
#include "d3d9/D3D9VertexDeclaration.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace
{
using D3D9Test::kRed;
using D3D9Test::kGreen;
using D3D9Test::kBlue;
// Opaque dark grey. Its alpha is 0xFF because pixels are compared after Opaque(), so a zero alpha
// here could never match.
constexpr DWORD kClear = 0xFF202020;

// The memory layout has to follow kScreenFVF: four position floats, then the diffuse colour, 20
// bytes in all. Reordering the fields would make the device read colours as coordinates.
struct ScreenVertex
{
    float x, y, z, rhw;
    DWORD colour;
};
constexpr DWORD kScreenFVF = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

// 16 bytes, laid out as kVertexFVF says. With no rhw these positions go through the transforms,
// unlike those of ScreenVertex.
struct Vertex
{
    float x, y, z;
    DWORD colour;
};
constexpr DWORD kVertexFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;

// Forces the alpha byte to 0xFF so that comparisons look at colour and ignore the alpha stored in
// the target: 0x00202020 becomes 0xFF202020, which equals kClear.
DWORD Opaque(DWORD pixel)
{
    return pixel | 0xFF000000;
}

class D3D9Draw : public D3D9Test::DeviceFixture
{
protected:
    // The base set-up comes first because the lines after it use the device. Lighting is on by
    // default in Direct3D 9 and would replace the plain vertex colours; with depth testing off,
    // later draws simply cover earlier ones and the clear needs just the colour target.
    void SetUp() override
    {
        DeviceFixture::SetUp();
        ASSERT_NE(m_pDevice, nullptr);
        m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
        m_pDevice->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
    }

    // Runs even when a test stops at a failed ASSERT, so kept resources are released on that path
    // too. They go before the base class tears down, while the device they came from is still
    // there.
    void TearDown() override
    {
        for (IUnknown* resource : m_Resources)
            resource->Release();
        DeviceFixture::TearDown();
    }

    // Lighting on, one directional light shining along -z onto clip-space triangles that face +z, no ambient.
    void LightFromTheFront(const D3DCOLORVALUE& diffuse)
    {
        // Zeroed so that the light's ambient and specular parts add nothing to the diffuse colour
        // under test.
        D3DLIGHT9 light = {};
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = diffuse;
        // The direction is the way the light travels. Against a normal of (0, 0, 1) the cosine is
        // 1, so a vertex receives the full diffuse colour with no falloff to account for.
        light.Direction = {0.0f, 0.0f, -1.0f};
        // A failed ASSERT leaves just this helper, not the test that called it, which is why
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(m_pDevice->SetLight(0, &light), D3D_OK);
        ASSERT_EQ(m_pDevice->LightEnable(0, TRUE), D3D_OK);
        m_pDevice->SetRenderState(D3DRS_LIGHTING, TRUE);
        // With culling off, the winding of a test's triangles has no say in whether they appear.
        m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        m_pDevice->SetRenderState(D3DRS_AMBIENT, 0);
    }

    // Hands the caller's reference to the fixture, which releases it once in TearDown; a test must
    // not release a kept resource itself. Returning the pointer with its own type lets a helper
    // keep and return in one statement.
    template <typename T> T* Keep(T* resource)
    {
        m_Resources.push_back(resource);
        return resource;
    }

    // Creates a buffer exactly as large as the vertices, fills it and keeps it. The dynamic form
    // goes to the default pool because Direct3D 9 does not allow dynamic usage in the managed
    // pool. EXPECT is used here since ASSERT cannot appear in a function that returns a value.
    template <typename V>
    IDirect3DVertexBuffer9* MakeVertexBuffer(const std::vector<V>& vertices, DWORD fvf, bool dynamic = false)
    {
        IDirect3DVertexBuffer9* buffer = nullptr;
        // The size is in bytes: three ScreenVertex entries make 3 * 20 = 60.
        const UINT size = static_cast<UINT>(vertices.size() * sizeof(V));
        EXPECT_EQ(m_pDevice->CreateVertexBuffer(size, dynamic ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : 0, fvf,
                                                dynamic ? D3DPOOL_DEFAULT : D3DPOOL_MANAGED, &buffer, nullptr),
                  D3D_OK);
        // The discard flag belongs to dynamic buffers, so a static one is locked with no flags.
        Fill(buffer, vertices, dynamic ? D3DLOCK_DISCARD : 0);
        return Keep(buffer);
    }

    // Overwrites the buffer from its first byte. The vertices must fit in the size the buffer was
    // created with, as the copy length comes from the vector alone.
    template <typename V> void Fill(IDirect3DVertexBuffer9* buffer, const std::vector<V>& vertices, DWORD flags)
    {
        void* data = nullptr;
        // Offset 0 with size 0 asks for the whole buffer.
        ASSERT_EQ(buffer->Lock(0, 0, &data, flags), D3D_OK);
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(V));
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    }

    IDirect3DIndexBuffer9* MakeIndexBuffer(const std::vector<WORD>& indices)
    {
        IDirect3DIndexBuffer9* buffer = nullptr;
        // Two bytes per index, matching both WORD and D3DFMT_INDEX16; a change of index type has
        // to reach the size, the format and the copy below.
        EXPECT_EQ(m_pDevice->CreateIndexBuffer(static_cast<UINT>(indices.size() * 2), 0, D3DFMT_INDEX16,
                                               D3DPOOL_MANAGED, &buffer, nullptr),
                  D3D_OK);
        void* data = nullptr;
        EXPECT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, indices.data(), indices.size() * 2);
        buffer->Unlock();
        return Keep(buffer);
    }

    // Holds one owned reference per entry, added by Keep and given back in TearDown.
    std::vector<IUnknown*> m_Resources;
};

// A screen triangle with its right angle at (x, y) and legs of the given length, clockwise on screen.
std::vector<ScreenVertex> ScreenTriangle(float x, float y, float size, DWORD colour)
{
    // With rhw at 1 the coordinates are used as pixels. ScreenTriangle(4, 4, 20, c) gives (4, 4),
    // (24, 4) and (4, 24), so a pixel right of and below the corner is covered while x + y stays
    // under 28. As y runs downwards, this order is clockwise and survives the default culling.
    return {{x, y, 0.5f, 1.0f, colour}, {x + size, y, 0.5f, 1.0f, colour}, {x, y + size, 0.5f, 1.0f, colour}};
}
} // namespace

TEST_F(D3D9Draw, BufferLocksKeepToTheirRangeAndOneAtATime)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(80, 0, 0, D3DPOOL_MANAGED, &buffer, nullptr), D3D_OK);
    Keep(buffer);
    struct Case
    {
        UINT offset;
        UINT size;
        bool locks;
    };
    // The buffer holds 80 bytes. 40 + 40 and 79 + 1 end exactly at 80 and are accepted; 40 + 41
    // and 80 + 1 reach 81 and are refused. Offset 81 is refused even with size 0, the size that
    // otherwise means the whole buffer.
    const Case cases[] = {{0, 0, true}, {40, 40, true}, {79, 1, true}, {40, 41, false}, {81, 0, false}, {80, 1, false}};
    for (const Case& c : cases)
    {
        // Starts as a non-null marker, so that finding null after a refused lock proves Lock
        // cleared the pointer itself.
        void* data = reinterpret_cast<void*>(1);
        const HRESULT result = buffer->Lock(c.offset, c.size, &data, 0);
        EXPECT_EQ(result == D3D_OK, c.locks) << c.offset << "+" << c.size;
        EXPECT_EQ(data != nullptr, c.locks);
        if (result == D3D_OK)
        {
            void* second = nullptr;
            // The refused second lock must leave the first one open, which the successful Unlock
            // after it shows.
            EXPECT_EQ(buffer->Lock(0, 0, &second, 0), D3DERR_INVALIDCALL) << "a second lock while one is open";
            EXPECT_EQ(buffer->Unlock(), D3D_OK);
        }
    }
    // The loop closed each lock it opened, so there is nothing left to unlock.
    EXPECT_EQ(buffer->Unlock(), D3DERR_INVALIDCALL);

    // What a lock wrote is there for the next one: the buffer keeps its bytes between locks.
    uint8_t* bytes = nullptr;
    ASSERT_EQ(buffer->Lock(16, 4, reinterpret_cast<void**>(&bytes), 0), D3D_OK);
    std::memcpy(bytes, "abcd", 4);
    buffer->Unlock();
    // This lock starts at byte 0, so the text written through the lock at offset 16 is looked for
    // at bytes + 16.
    ASSERT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&bytes), D3DLOCK_NOOVERWRITE), D3D_OK);
    EXPECT_EQ(std::memcmp(bytes + 16, "abcd", 4), 0);
    buffer->Unlock();
}

TEST_F(D3D9Draw, ScreenTrianglesFilledThroughDiscardLocksLandOnTheirPixels)
{
    // The fractional corner is deliberate: it puts the triangle's edges between pixel centres, so
    // the pixels tested beside them are clearly in or out.
    IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(ScreenTriangle(4.4f, 4.4f, 20, kRed), kScreenFVF, true);
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDevice->SetFVF(kScreenFVF), D3D_OK);
    ASSERT_EQ(m_pDevice->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex)), D3D_OK);
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    // A discarding lock hands out fresh storage; the draw made before still shows the old triangle.
    Fill(buffer, ScreenTriangle(36, 20, 20, kGreen), D3DLOCK_DISCARD);
    // No state is set again: the stream binding must follow the buffer to the storage its
    // discarding lock handed out.
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
    SaveFrame("d3d9-screen-triangles");

    const std::vector<DWORD> frame = ReadBackBuffer();
    // The frame is stored row by row, so a pixel sits at y * kWidth + x.
    auto at = [&](UINT x, UINT y) { return Opaque(frame[static_cast<size_t>(y) * kWidth + x]); };
    // Pixel centres lie on whole coordinates: a corner at (4.4, 4.4) leaves pixel (4, 4) out and covers (5, 5).
    EXPECT_EQ(at(5, 5), kRed);
    // The red hypotenuse runs along x + y = 28.8. Pixel (10, 10) sums to 20 and is inside, while
    // (20, 20) sums to 40 and is outside.
    EXPECT_EQ(at(10, 10), kRed);
    EXPECT_EQ(at(4, 5), kClear);
    EXPECT_EQ(at(5, 4), kClear);
    EXPECT_EQ(at(20, 20), kClear) << "beyond the hypotenuse";
    // Green has its corner at (36, 20) and its hypotenuse along x + y = 76, so (40, 24) with 64 is
    // covered and (60, 44) with 104 is not.
    EXPECT_EQ(at(40, 24), kGreen);
    EXPECT_EQ(at(60, 44), kClear);
}

TEST_F(D3D9Draw, ANewBufferReadsAsZerosAndDrawsWhatItsLocksWroteBeforeAndAfterItsFirstDraw)
{
    IDirect3DVertexBuffer9* buffer = nullptr;
    // 60 bytes, so the buffer holds two triangles in 120 and the second begins at byte 60.
    const UINT triangleBytes = 3 * sizeof(ScreenVertex);
    ASSERT_EQ(m_pDevice->CreateVertexBuffer(2 * triangleBytes, 0, kScreenFVF, D3DPOOL_MANAGED, &buffer, nullptr),
              D3D_OK);
    Keep(buffer);
    uint8_t* bytes = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, reinterpret_cast<void**>(&bytes), D3DLOCK_READONLY), D3D_OK);
    // Checked before anything is written, since the first draw below relies on the unwritten
    // triangle being zeros.
    EXPECT_TRUE(std::all_of(bytes, bytes + 2 * triangleBytes, [](uint8_t b) { return b == 0; }));
    buffer->Unlock();

    // Only the second triangle is written before the first draw; the first stays zeros and covers nothing.
    const std::vector<ScreenVertex> green = ScreenTriangle(36, 20, 20, kGreen);
    // The pointer from a ranged lock already points at the range's start, so the copy below goes
    // to bytes and not to bytes + triangleBytes.
    ASSERT_EQ(buffer->Lock(triangleBytes, triangleBytes, reinterpret_cast<void**>(&bytes), 0), D3D_OK);
    std::memcpy(bytes, green.data(), triangleBytes);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    ASSERT_EQ(m_pDevice->SetFVF(kScreenFVF), D3D_OK);
    ASSERT_EQ(m_pDevice->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex)), D3D_OK);
    // Draws both triangles. The three zero vertices of the first fall on one point, so it has no
    // area.
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    // A lock after the first draw changes what the next draw reads.
    const std::vector<ScreenVertex> red = ScreenTriangle(4, 4, 20, kRed);
    ASSERT_EQ(buffer->Lock(0, triangleBytes, reinterpret_cast<void**>(&bytes), 0), D3D_OK);
    std::memcpy(bytes, red.data(), triangleBytes);
    ASSERT_EQ(buffer->Unlock(), D3D_OK);
    // One primitive from vertex 0, the triangle just written. The green one on screen therefore
    // comes from the first draw.
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
    SaveFrame("d3d9-buffer-first-draw");

    const std::vector<DWORD> frame = ReadBackBuffer();
    auto at = [&](UINT x, UINT y) { return Opaque(frame[static_cast<size_t>(y) * kWidth + x]); };
    EXPECT_EQ(at(40, 24), kGreen);
    EXPECT_EQ(at(8, 8), kRed);
    // The zero vertices sit at (0, 0), and this pixel shows that they left no mark there.
    EXPECT_EQ(at(0, 0), kClear);
    EXPECT_EQ(at(60, 44), kClear);
}

// The streaming pattern of dynamic buffers, through GL's buffer (untransformed vertices): a discarding lock of a
// range starts the buffer over with that range, and no-overwrite locks after it add theirs beside it.
TEST_F(D3D9Draw, ADiscardingLockOfARangeAndAppendsAfterItDrawWhatTheyWrote)
{
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    // Clip-space triangles in three columns: left, middle and right.
    const auto triangle = [](int column, DWORD colour) -> std::vector<Vertex>
    {
        // Splits the clip-space width of 2 into three columns starting at -1, -1/3 and 1/3. Each
        // is 2/3 wide and the triangle's top edge is 0.6, so no triangle reaches into its
        // neighbour's column.
        const float left = -1.0f + 2.0f * static_cast<float>(column) / 3.0f;
        return {{left, 1.0f, 0.5f, colour}, {left + 0.6f, 1.0f, 0.5f, colour}, {left, -1.0f, 0.5f, colour}};
    };
    std::vector<Vertex> reds;
    for (int column = 0; column < 3; ++column)
        for (const Vertex& v : triangle(column, kRed))
            reds.push_back(v);
    IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(reds, kVertexFVF, true);
    // Clears, draws count triangles starting at triangle number first, then samples one pixel per
    // column. The clear matters: without it a column left out of this draw would still show the
    // colour of an earlier one.
    const auto drawAndRead = [&](UINT first, UINT count)
    {
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
        EXPECT_EQ(m_pDevice->BeginScene(), D3D_OK);
        m_pDevice->SetFVF(kVertexFVF);
        m_pDevice->SetStreamSource(0, buffer, 0, sizeof(Vertex));
        // DrawPrimitive counts its start in vertices, hence three for each triangle skipped.
        EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, first * 3, count), D3D_OK);
        EXPECT_EQ(m_pDevice->EndScene(), D3D_OK);
        std::vector<DWORD> colours;
        // The sample lies two pixels inside the column's left edge and a quarter of the way down,
        // where the triangle still has three quarters of its top width.
        for (UINT column = 0; column < 3; ++column)
            colours.push_back(Opaque(ReadPixel(column * kWidth / 3 + 2, kHeight / 4)));
        return colours;
    };
    EXPECT_EQ(drawAndRead(0, 3), (std::vector<DWORD>{kRed, kRed, kRed}));

    const UINT triangleBytes = 3 * sizeof(Vertex);
    // Locks just one column's bytes: column 1 starts at 48, which is three 16-byte vertices. The
    // temporary vector lives until the copy's full expression ends, so its data pointer is valid
    // there.
    const auto write = [&](int column, DWORD colour, DWORD flags)
    {
        void* data = nullptr;
        ASSERT_EQ(buffer->Lock(column * triangleBytes, triangleBytes, &data, flags), D3D_OK);
        std::memcpy(data, triangle(column, colour).data(), triangleBytes);
        ASSERT_EQ(buffer->Unlock(), D3D_OK);
    };
    // After a discard the bytes outside the locked range are no longer defined, so the next draw
    // is kept to triangle 0.
    write(0, kGreen, D3DLOCK_DISCARD);
    EXPECT_EQ(drawAndRead(0, 1), (std::vector<DWORD>{kGreen, kClear, kClear}));
    // No-overwrite promises not to touch vertices that earlier draws may still be reading; it
    // holds here because each append goes to a range unwritten since the discard.
    write(1, kBlue, D3DLOCK_NOOVERWRITE);
    EXPECT_EQ(drawAndRead(0, 2), (std::vector<DWORD>{kGreen, kBlue, kClear}));
    write(2, kGreen, D3DLOCK_NOOVERWRITE);
    // Starts at triangle 1, so column 0 stays clear although its green vertices are still in the
    // buffer.
    EXPECT_EQ(drawAndRead(1, 2), (std::vector<DWORD>{kClear, kBlue, kGreen}));

    // In one scene, each append drawn as soon as written: the draws queued before an append keep what they read.
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
    // The format and stream set inside drawAndRead still apply, so they are not set again for this
    // scene.
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    const struct
    {
        DWORD colour;
        DWORD flags;
    } appends[] = {{kBlue, D3DLOCK_DISCARD}, {kRed, D3DLOCK_NOOVERWRITE}, {kGreen, D3DLOCK_NOOVERWRITE}};
    for (int column = 0; column < 3; ++column)
    {
        // The write must come before its draw, and the pixels are read after the scene ends, so no
        // read between the appends forces the queued draws out early.
        write(column, appends[column].colour, appends[column].flags);
        EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, static_cast<UINT>(column) * 3, 1), D3D_OK);
    }
    ASSERT_EQ(m_pDevice->EndScene(), D3D_OK);
    for (UINT column = 0; column < 3; ++column)
        EXPECT_EQ(Opaque(ReadPixel(column * kWidth / 3 + 2, kHeight / 4)), appends[column].colour) << column;
}

TEST_F(D3D9Draw, ClockwiseTrianglesShowAndCounterClockwiseOnesAreCulled)
{
    // Identity transforms: positions are clip coordinates, +y up.
    const std::vector<Vertex> vertices = {
        {-1.0f, 1.0f, 0.5f, kRed},  {0.0f, 1.0f, 0.5f, kRed},   {-1.0f, 0.0f, 0.5f, kRed},   // clockwise, top left
        {0.0f, -1.0f, 0.5f, kBlue}, {1.0f, -1.0f, 0.5f, kBlue}, {0.0f, 0.0f, 0.5f, kBlue}}; // counter-clockwise
    IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(vertices, kVertexFVF);
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    m_pDevice->SetFVF(kVertexFVF);
    m_pDevice->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 2), D3D_OK);
    m_pDevice->EndScene();
    // Culling has not been changed yet: Direct3D's default drops counter-clockwise triangles, so
    // red shows and the blue triangle's pixel keeps the clear colour.
    EXPECT_EQ(Opaque(ReadPixel(4, 4)), kRed);
    EXPECT_EQ(Opaque(ReadPixel(kWidth - 20, kHeight - 4)), kClear);

    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    m_pDevice->BeginScene();
    // Starts at vertex 3 to draw the blue triangle alone. Its appearance shows that winding, not
    // position, hid it before.
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 3, 1), D3D_OK);
    m_pDevice->EndScene();
    EXPECT_EQ(Opaque(ReadPixel(kWidth - 20, kHeight - 4)), kBlue);
}

TEST_F(D3D9Draw, IndexedDrawsAddTheBaseVertexAndStartAtTheirIndex)
{
    std::vector<ScreenVertex> vertices = ScreenTriangle(0, 0, 4, kRed);
    const std::vector<ScreenVertex> second = ScreenTriangle(30, 10, 16, kGreen);
    vertices.insert(vertices.end(), second.begin(), second.end());
    IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(vertices, kScreenFVF);
    // The first three entries are fillers that name no vertex of the six in the buffer. A triangle
    // draw that ignored its start index would read them in place of 0, 1, 2.
    IDirect3DIndexBuffer9* indices = MakeIndexBuffer({9, 9, 9, 0, 1, 2});
    m_pDevice->BeginScene();
    m_pDevice->SetFVF(kScreenFVF);
    m_pDevice->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
    ASSERT_EQ(m_pDevice->SetIndices(indices), D3D_OK);
    D3D9CallCounter& calls = *D3D9GetCallCounter(m_pDevice);
    // The counter is cleared so that the totals below come from the two draws that follow.
    calls.Reset();
    // Start index 3 reads 0, 1, 2 and base vertex 3 turns them into 3, 4, 5, the green triangle.
    // Without the base they would name the red one, which is why pixel (1, 1) must stay clear.
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 3, 0, 3, 3, 1), D3D_OK);
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_LINESTRIP, 0, 0, 6, 0, 2), D3D_OK);
    m_pDevice->EndScene();
    EXPECT_EQ(Opaque(ReadPixel(32, 12)), kGreen);
    EXPECT_EQ(Opaque(ReadPixel(1, 1)), kClear);
    // What the draws submitted: primitives by kind, and the vertices their ranges name.
    EXPECT_EQ(calls.Draws(), 2u);
    EXPECT_EQ(calls.Triangles(), 1u);
    // A strip of two lines counts as two primitives, though it has three corners.
    EXPECT_EQ(calls.Lines(), 2u);
    // This adds the vertex counts passed to the draws, 3 + 6, not the corners read from the
    // indices, which would be 3 + 3.
    EXPECT_EQ(calls.VerticesNamed(), 9u);
}

TEST_F(D3D9Draw, DeclarationOverTwoStreamsTakesPositionsAndColoursFromEach)
{
    // Three vertices of x, y, z and rhw: (10, 10), (50, 10) and (10, 40). The colours live in a
    // separate buffer, one per vertex.
    const std::vector<float> positions = {10, 10, 0.5f, 1, 50, 10, 0.5f, 1, 10, 40, 0.5f, 1};
    const std::vector<DWORD> colours = {kBlue, kBlue, kBlue};
    IDirect3DVertexBuffer9* first = MakeVertexBuffer(positions, 0);
    IDirect3DVertexBuffer9* second = MakeVertexBuffer(colours, 0);
    // The first number in each element is its stream: positions come from stream 0 and colours
    // from stream 1, both at offset 0 of their own vertex.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
        {1, 0, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
        D3DDECL_END};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(m_pDevice->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    Keep(declaration);
    m_pDevice->BeginScene();
    ASSERT_EQ(m_pDevice->SetVertexDeclaration(declaration), D3D_OK);
    // Each stream advances by its own stride, 16 bytes for four floats and 4 bytes for one colour.
    m_pDevice->SetStreamSource(0, first, 0, 16);
    m_pDevice->SetStreamSource(1, second, 0, 4);
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    m_pDevice->EndScene();
    EXPECT_EQ(Opaque(ReadPixel(15, 15)), kBlue);
    // Starts at 1 so that a GetFVF which wrote nothing would fail the check for 0.
    DWORD fvf = 1;
    m_pDevice->GetFVF(&fvf);
    EXPECT_EQ(fvf, 0u) << "a declaration replaces the FVF";
}

TEST_F(D3D9Draw, RefusesDrawsItCannotReadAndDrawsNothingForThem)
{
    // Three vertices covering pixel (2, 2), so a refused draw that got through would turn that
    // pixel red.
    IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(ScreenTriangle(0, 0, 40, kRed), kScreenFVF);
    IDirect3DIndexBuffer9* indices = MakeIndexBuffer({0, 1, 2});
    m_pDevice->SetFVF(kScreenFVF);
    m_pDevice->SetStreamSource(0, buffer, 0, sizeof(ScreenVertex));
    m_pDevice->SetIndices(indices);
    D3D9GetCallCounter(m_pDevice)->Reset();
    // Buffers, format and indices are already valid here, so the missing BeginScene is the one
    // reason left for the refusal.
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "outside a scene";
    m_pDevice->BeginScene();
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 0), D3DERR_INVALIDCALL) << "no primitives";
    // Starting at vertex 1, a triangle needs vertices 1 to 3, and the buffer ends at 2.
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1), D3DERR_INVALIDCALL) << "past the buffer's end";
    // Starting at index 1 needs indices 1 to 3 of a three-entry buffer.
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 3, 1, 1), D3DERR_INVALIDCALL)
        << "indices past the index buffer's end";
    // The range of three vertices from 0 fits by itself, but base vertex 1 shifts it to 1 to 3.
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 1, 0, 3, 0, 1), D3DERR_INVALIDCALL)
        << "the base vertex moves the range past the end";
    m_pDevice->SetStreamSource(0, nullptr, 0, 0);
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL) << "stream 0 empty";
    m_pDevice->EndScene();
    EXPECT_EQ(Opaque(ReadPixel(2, 2)), kClear);
    EXPECT_EQ(D3D9GetCallCounter(m_pDevice)->Draws(), 0u) << "refused draws submit nothing";
}

TEST_F(D3D9Draw, AUserClipPlaneInWorldSpaceCutsTheTriangle)
{
    const std::vector<Vertex> vertices = {
        {-1.0f, 1.0f, 0.5f, kRed}, {1.0f, 1.0f, 0.5f, kRed}, {-1.0f, -1.0f, 0.5f, kRed}};
    IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(vertices, kVertexFVF);
    // Keeps x <= 0: the left half of the screen.
    const float plane[4] = {-1.0f, 0.0f, 0.0f, 0.0f};
    // A point is kept where the plane's dot product with (x, y, z, 1) is at least 0, here -x >= 0.
    // The transforms are identity, so world x is also clip x.
    ASSERT_EQ(m_pDevice->SetClipPlane(0, plane), D3D_OK);
    // The value is a bit mask with one bit per plane, and bit 0 switches on plane 0.
    m_pDevice->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    m_pDevice->BeginScene();
    m_pDevice->SetFVF(kVertexFVF);
    m_pDevice->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1);
    m_pDevice->EndScene();
    EXPECT_EQ(Opaque(ReadPixel(4, 2)), kRed);
    // Near the top the triangle spans almost the full width, so without the plane this pixel would
    // be red.
    EXPECT_EQ(Opaque(ReadPixel(kWidth / 2 + 4, 2)), kClear);
}

TEST(D3D9VertexDeclaration, FlexibleFormatsBecomeTheirElements)
{
    struct Case
    {
        DWORD fvf;
        std::vector<D3DVERTEXELEMENT9> elements;
    };
    // Offsets add up the sizes of the fields before them. In the second case three betas with the
    // packed-index flag become two weights at 12 and four index bytes at 20; the normal follows at
    // 24, specular at 36 as colour 1, a default two-float set at 40 and a one-float set at 48.
    const Case cases[] = {
        {0x142,
         {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
          {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
          {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}}},
        {D3DFVF_XYZB3 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_NORMAL | D3DFVF_SPECULAR | D3DFVF_TEX2 |
             D3DFVF_TEXCOORDSIZE1(1),
         {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
          {0, 12, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_BLENDWEIGHT, 0},
          {0, 20, D3DDECLTYPE_UBYTE4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
          {0, 24, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
          {0, 36, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1},
          {0, 40, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
          {0, 48, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_TEXCOORD, 1}}},
        {D3DFVF_XYZRHW | D3DFVF_PSIZE,
         {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
          {0, 16, D3DDECLTYPE_FLOAT1, 0, D3DDECLUSAGE_PSIZE, 0}}},
    };
    for (const Case& c : cases)
    {
        std::vector<D3DVERTEXELEMENT9> elements;
        ASSERT_TRUE(D3D9VertexDeclaration::ElementsFromFVF(c.fvf, elements)) << std::hex << c.fvf;
        // A fatal check, because the loop below indexes both lists by the size of one.
        ASSERT_EQ(elements.size(), c.elements.size()) << std::hex << c.fvf;
        for (size_t i = 0; i < elements.size(); ++i)
        {
            const D3DVERTEXELEMENT9& got = elements[i];
            const D3DVERTEXELEMENT9& want = c.elements[i];
            // Compares five of the six fields; Method is left out.
            EXPECT_EQ(std::tie(got.Stream, got.Offset, got.Type, got.Usage, got.UsageIndex),
                      std::tie(want.Stream, want.Offset, want.Type, want.Usage, want.UsageIndex))
                << std::hex << c.fvf << " element " << i;
        }
    }
    // This test does not use the fixture, so it makes its own object and device and releases them
    // at the end.
    IDirect3D9* d3d = D3D9Test::CreateObject();
    ASSERT_NE(d3d, nullptr);
    D3DPRESENT_PARAMETERS p = D3D9Test::Presentation(8, 8);
    IDirect3DDevice9* device = nullptr;
    ASSERT_EQ(d3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &device), D3D_OK);
    // Five betas need the packed-index flag: four weights at most.
    EXPECT_EQ(device->SetFVF(D3DFVF_XYZB5 | D3DFVF_LASTBETA_UBYTE4 | D3DFVF_DIFFUSE), D3D_OK);
    EXPECT_EQ(device->SetFVF(D3DFVF_XYZB5 | D3DFVF_DIFFUSE), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetFVF(0x400C | D3DFVF_DIFFUSE), D3DERR_INVALIDCALL);
    // A usage given twice and an unknown type are refused.
    const D3DVERTEXELEMENT9 twice[] = {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       {1, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
                                       D3DDECL_END};
    // Type 40 lies beyond the last type Direct3D 9 defines.
    const D3DVERTEXELEMENT9 unknown[] = {{0, 0, 40, 0, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    EXPECT_EQ(device->CreateVertexDeclaration(twice, &declaration), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->CreateVertexDeclaration(unknown, &declaration), D3DERR_INVALIDCALL);
    // A count of 0 shows that no reference to the device is left behind, not even by the refused
    // declarations.
    EXPECT_EQ(device->Release(), 0u);
    EXPECT_EQ(d3d->Release(), 0u);
}

// Vertices without a colour are opaque white to the lighting whatever the previous draw's colours left behind:
// GL keeps the colour it tracks into the material from the last vertex drawn.
TEST_F(D3D9Draw, LitVerticesWithoutColoursAreWhiteAfterADrawWithColours)
{
    struct LitVertex
    {
        float x, y, z;
        float nx, ny, nz;
    };
    struct LitColouredVertex
    {
        float x, y, z;
        float nx, ny, nz;
        DWORD colour;
    };
    // Identity transforms: the triangles are in clip space, facing the light along +z.
    const std::vector<LitColouredVertex> coloured = {
        {-1, -1, 0.5f, 0, 0, 1, 0}, {-1, 1, 0.5f, 0, 0, 1, 0}, {1, -1, 0.5f, 0, 0, 1, 0}};
    const std::vector<LitVertex> plain = {{-1, -1, 0.5f, 0, 0, 1}, {-1, 1, 0.5f, 0, 0, 1}, {1, -1, 0.5f, 0, 0, 1}};
    IDirect3DVertexBuffer9* colouredBuffer = MakeVertexBuffer(coloured, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    IDirect3DVertexBuffer9* plainBuffer = MakeVertexBuffer(plain, D3DFVF_XYZ | D3DFVF_NORMAL);
    // Three different channel values, so that swapped or missing channels would show in the
    // result.
    ASSERT_NO_FATAL_FAILURE(LightFromTheFront({1.0f, 0.5f, 0.25f, 1.0f}));
    D3DMATERIAL9 material = {};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    m_pDevice->SetMaterial(&material);
    m_pDevice->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    // Diffuse is taken from the vertex colour, which the second draw's vertices do not have.
    m_pDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    m_pDevice->BeginScene();
    m_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    m_pDevice->SetStreamSource(0, colouredBuffer, 0, sizeof(LitColouredVertex));
    // Must come before the plain draw: its black vertex colours are what could leak into the draw
    // after it.
    ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    // Read now, because the next draw covers the same pixels. Black also differs from the clear
    // colour, so it proves that this draw reached the target.
    const DWORD black = Opaque(ReadPixel(8, 30));
    m_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
    m_pDevice->SetStreamSource(0, plainBuffer, 0, sizeof(LitVertex));
    ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    m_pDevice->EndScene();
    EXPECT_EQ(black, 0xFF000000u) << "the coloured draw lit its black vertices black";
    const DWORD lit = Opaque(ReadPixel(8, 30));
    // White times the light gives 255, 127.5 and 63.75 out of 255; the margin of 2 allows for
    // rounding.
    EXPECT_NEAR(static_cast<int>((lit >> 16) & 0xFF), 255, 2);
    EXPECT_NEAR(static_cast<int>((lit >> 8) & 0xFF), 128, 2);
    EXPECT_NEAR(static_cast<int>(lit & 0xFF), 64, 2);
}

// Lit, a colour source that names a colour the vertices lack takes the material's colour and alpha, as Direct3D
// reads it: a model drawn with the alpha test keeps its material's opaque alpha after a draw whose vertex colours
// were transparent black, and a material alpha of 0 is dropped as Direct3D drops it.
TEST_F(D3D9Draw, LitVerticesWithoutColoursTakeTheMaterialsColourAndAlpha)
{
    struct LitVertex
    {
        float x, y, z;
        float nx, ny, nz;
    };
    // Nesting LitVertex keeps position and normal in the same places as in the plain buffer, with
    // the colour following at byte 24.
    struct LitColouredVertex
    {
        LitVertex lit;
        DWORD colour;
    };
    const std::vector<LitVertex> plain = {{-1, -1, 0.5f, 0, 0, 1}, {-1, 1, 0.5f, 0, 0, 1}, {1, -1, 0.5f, 0, 0, 1}};
    std::vector<LitColouredVertex> coloured;
    for (const LitVertex& v : plain)
        coloured.push_back({v, 0x00000000});
    IDirect3DVertexBuffer9* colouredBuffer = MakeVertexBuffer(coloured, D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
    IDirect3DVertexBuffer9* plainBuffer = MakeVertexBuffer(plain, D3DFVF_XYZ | D3DFVF_NORMAL);
    ASSERT_NO_FATAL_FAILURE(LightFromTheFront({1.0f, 1.0f, 1.0f, 1.0f}));
    m_pDevice->SetRenderState(D3DRS_COLORVERTEX, TRUE);
    m_pDevice->SetRenderState(D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1);
    m_pDevice->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
    // With greater-or-equal and 252, an alpha of 1.0 (255) passes and an alpha of 0 is dropped.
    m_pDevice->SetRenderState(D3DRS_ALPHAREF, 252);
    // With stage 0 disabled no texture stage alters the lit colour, so its alpha reaches the alpha
    // test as it is.
    m_pDevice->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
    struct Case
    {
        float materialAlpha;
        DWORD shown;
    };
    const Case cases[] = {{1.0f, kGreen}, {0.0f, kClear}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.materialAlpha);
        D3DMATERIAL9 material = {};
        material.Diffuse = {0.0f, 1.0f, 0.0f, c.materialAlpha};
        m_pDevice->SetMaterial(&material);
        // Without this clear the second case would still see the green left by the first and could
        // not show that its draw was dropped.
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
        m_pDevice->BeginScene();
        m_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE);
        m_pDevice->SetStreamSource(0, colouredBuffer, 0, sizeof(LitColouredVertex));
        // Repeated in each case so that the plain draw comes straight after transparent black
        // vertex colours.
        ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        EXPECT_EQ(Opaque(ReadPixel(8, 30)), kClear) << "transparent vertex colours fail the alpha test";
        m_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_NORMAL);
        m_pDevice->SetStreamSource(0, plainBuffer, 0, sizeof(LitVertex));
        ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        m_pDevice->EndScene();
        EXPECT_EQ(Opaque(ReadPixel(8, 30)), c.shown);
    }
    // Unlit, the same vertices are opaque white whatever the material.
    m_pDevice->SetRenderState(D3DRS_LIGHTING, FALSE);
    m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
    m_pDevice->BeginScene();
    // The plain buffer and its format are still bound, the alpha test is still on, and the
    // material still has alpha 0 from the last case. White can appear only if the unlit draw
    // ignores that material.
    ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
    m_pDevice->EndScene();
    EXPECT_EQ(Opaque(ReadPixel(8, 30)), 0xFFFFFFFFu);
}

// GL's arrays stay as the last draw left them and only what changes is sent again: each draw of a run that changes
// the format, the buffer or the offset draws from its own vertices, and a draw without colours is white.
TEST_F(D3D9Draw, EachDrawOfARunReadsItsOwnArrays)
{
    const std::vector<Vertex> coloured = {{-1.0f, 1.0f, 0.5f, kGreen},  {-0.5f, 1.0f, 0.5f, kGreen},
                                          {-1.0f, 0.5f, 0.5f, kGreen},  {0.0f, 1.0f, 0.5f, kBlue},
                                          {0.5f, 1.0f, 0.5f, kBlue},    {0.0f, 0.5f, 0.5f, kBlue}};
    // Three positions of 12 bytes with no colour. The triangle's top edge is at y = -0.5, three
    // quarters of the way down the screen, which is where its pixel is sampled.
    const std::vector<float> plain = {-1.0f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, -1.0f, -1.0f, 0.5f};
    IDirect3DVertexBuffer9* colouredBuffer = MakeVertexBuffer(coloured, kVertexFVF);
    IDirect3DVertexBuffer9* plainBuffer = MakeVertexBuffer(plain, D3DFVF_XYZ);
    IDirect3DVertexBuffer9* screenBuffer = MakeVertexBuffer(ScreenTriangle(40, 30, 16, kRed), kScreenFVF);
    // Each row changes something from the one before: format and buffer, then the offset alone (48
    // bytes, to the blue triangle), then a format without colours, and finally back to the first
    // row to show that it can be restored.
    const struct
    {
        DWORD fvf;
        IDirect3DVertexBuffer9* buffer;
        UINT offset;
        UINT stride;
        UINT x, y;
        DWORD colour;
    } draws[] = {{kScreenFVF, screenBuffer, 0, sizeof(ScreenVertex), 42, 32, kRed},
                 {kVertexFVF, colouredBuffer, 0, sizeof(Vertex), 2, 2, kGreen},
                 {kVertexFVF, colouredBuffer, 3 * sizeof(Vertex), sizeof(Vertex), kWidth / 2 + 2, 2, kBlue},
                 {D3DFVF_XYZ, plainBuffer, 0, 12, 2, kHeight * 3 / 4 + 2, 0xFFFFFFFF},
                 {kScreenFVF, screenBuffer, 0, sizeof(ScreenVertex), 42, 32, kRed}};
    ASSERT_EQ(m_pDevice->BeginScene(), D3D_OK);
    int step = 0;
    for (const auto& draw : draws)
    {
        SCOPED_TRACE(step++);
        // Clearing before each draw means the sampled pixel can get its colour from this step
        // alone.
        m_pDevice->Clear(0, nullptr, D3DCLEAR_TARGET, kClear, 1.0f, 0);
        ASSERT_EQ(m_pDevice->SetFVF(draw.fvf), D3D_OK);
        ASSERT_EQ(m_pDevice->SetStreamSource(0, draw.buffer, draw.offset, draw.stride), D3D_OK);
        ASSERT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3D_OK);
        EXPECT_EQ(Opaque(ReadPixel(draw.x, draw.y)), draw.colour);
        // None of the five triangles reaches the bottom right corner, so colour there would mean
        // that a draw read the wrong vertices.
        EXPECT_EQ(Opaque(ReadPixel(kWidth - 2, kHeight - 2)), kClear);
    }
    m_pDevice->EndScene();
}

// A recorder hears every draw that reaches GL: the vertices of its range, the corners as vertices of that range,
// stage 0's coordinates through the texture transform, the transforms and the states a plain drawer needs; refused
// draws are not heard, and a recorder taken away hears nothing more.
TEST_F(D3D9Draw, ADrawRecorderHearsEachDrawWithItsRangeCornersAndStates)
{
    struct TexturedVertex
    {
        float x, y, z;
        DWORD colour;
        float u, v;
    };
    // Vertex 0 is a decoy lying outside the drawn range; its values must not turn up in the
    // record.
    const std::vector<TexturedVertex> vertices = {{9, 9, 9, 0, 0, 0},
                                                  {0, 0, 0.5f, kRed, 0.25f, 0.5f},
                                                  {1, 0, 0.5f, kGreen, 1.0f, 0.0f},
                                                  {0, 1, 0.5f, kBlue, 0.0f, 1.0f},
                                                  {1, 1, 0.5f, kRed, 1.0f, 1.0f}};
    IDirect3DVertexBuffer9* buffer = MakeVertexBuffer(vertices, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    // The two leading 7s are skipped by the draw's start index of 2.
    IDirect3DIndexBuffer9* indices = MakeIndexBuffer({7, 7, 1, 2, 3, 4});
    // Together with the two-float flag this maps u to 2u + 0.125 and v to 0.5v.
    D3DMATRIX scale = {};
    scale.m[0][0] = 2.0f;
    scale.m[1][1] = 0.5f;
    scale.m[2][0] = 0.125f; // a two-float set meets the third row with its 1
    scale.m[3][3] = 1.0f;
    m_pDevice->SetTransform(D3DTS_TEXTURE0, &scale);
    m_pDevice->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT2);
    m_pDevice->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    m_pDevice->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    m_pDevice->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    std::vector<D3D9DrawRecord> records;
    // The callback writes to a local vector by reference, so it must be taken away before that
    // vector goes out of scope.
    D3D9SetDrawRecorder(m_pDevice, [&records](const D3D9DrawRecord& record) { records.push_back(record); });
    m_pDevice->BeginScene();
    m_pDevice->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    m_pDevice->SetStreamSource(0, buffer, 0, sizeof(TexturedVertex));
    m_pDevice->SetIndices(indices);
    // Names the range of four vertices from 1 and reads indices 1, 2, 3, 4, the four corners of a
    // two-triangle strip.
    EXPECT_EQ(m_pDevice->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 1, 4, 2, 2), D3D_OK);
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 4, 1), D3DERR_INVALIDCALL) << "past the buffer's end";
    D3D9SetDrawRecorder(m_pDevice, nullptr);
    // A valid draw made after the recorder is removed; the single record expected below shows it
    // was not heard.
    EXPECT_EQ(m_pDevice->DrawPrimitive(D3DPT_LINELIST, 1, 1), D3D_OK);
    m_pDevice->EndScene();

    // Fatal, since the next line takes the first record.
    ASSERT_EQ(records.size(), 1u);
    const D3D9DrawRecord& record = records[0];
    EXPECT_EQ(record.type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(record.primitives, 2u);
    EXPECT_FALSE(record.pretransformed);
    // Corners count from the start of the range: indices 1 to 4 less the minimum of 1.
    EXPECT_EQ(record.corners, (std::vector<uint32_t>{0, 1, 2, 3}));
    EXPECT_EQ(record.colours, (std::vector<uint32_t>{kRed, kGreen, kBlue, kRed}));
    EXPECT_EQ(record.positions, (std::vector<float>{0, 0, 0.5f, 1, 0, 0.5f, 0, 1, 0.5f, 1, 1, 0.5f}));
    // The first vertex has (0.25, 0.5), giving 2 * 0.25 + 0.125 = 0.625 and 0.5 * 0.5 = 0.25. The
    // second has (1, 0), giving 2.125 and 0.
    EXPECT_EQ(record.coordinates, (std::vector<float>{0.625f, 0.25f, 2.125f, 0.0f, 0.125f, 0.5f, 2.125f, 0.5f}));
    EXPECT_EQ(record.alphaBlendEnable, static_cast<DWORD>(TRUE));
    EXPECT_EQ(record.srcBlend, static_cast<DWORD>(D3DBLEND_SRCALPHA));
    EXPECT_EQ(record.cullMode, static_cast<DWORD>(D3DCULL_NONE));
    // Set by the fixture's SetUp, not by this test.
    EXPECT_EQ(record.zEnable, static_cast<DWORD>(D3DZB_FALSE));
    EXPECT_EQ(record.glTexture, 0u) << "no texture at stage 0";
}
