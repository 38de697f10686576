/*
 * Exercises the vertex and index buffer managers against a test device whose Direct3D calls are
 * counted, so a test can tell a request refused early from one that reached the device. Buffers
 * are made through a manager, named by handle, and looked up again as objects for locking and
 * inspection. The stream tests bind through V_Rasterizer, which caches what each stream holds, so
 * the number of SetStreamSource calls shows what the cache let through. The last test uses no
 * fixture and starts and stops the rasterizer itself.
 */
#include "V_RasterizerTestDevice.h"

#include "ScriptedMessageBoxes.h"
#include "V_Rasterizer/V_Rasterizer.h"

#include <gtest/gtest.h>

using V_RasterizerTest::RasterizerFixture;

namespace
{
constexpr DWORD kFVF = D3DFVF_XYZ | D3DFVF_DIFFUSE;
// Three floats of position and one packed colour make 12 + 4 = 16 bytes, the size kFVF describes.
constexpr uint32_t kStride = 16;

class V_VertexBufferTest : public RasterizerFixture
{
protected:
    UINT StreamCalls() { return m_pCalls->Calls(D3D9CALL_SetStreamSource); }
};
} // namespace

TEST_F(V_VertexBufferTest, BuffersWithoutFlagsStrideOrVerticesAreNotCreated)
{
    struct Case
    {
        DWORD fvf;
        uint32_t stride;
        uint32_t count;
    };
    // Each row zeroes one argument and keeps the other two valid, so a refusal can be put down to
    // that argument alone.
    const Case cases[] = {{0, kStride, 4}, {kFVF, 0, 4}, {kFVF, kStride, 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(V_VertexBufferManager::CreateVertexBuffer(c.fvf, c.stride, c.count, true), V_INVALID_HANDLE);
        EXPECT_EQ(V_VertexBufferManager::CreateDynamicVertexBuffer(c.fvf, c.stride, c.count, true), V_INVALID_HANDLE);
    }
    // Both calls of the three rows, six requests in all, were turned down before the device was
    // asked.
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_CreateVertexBuffer), 0u);
    EXPECT_EQ(V_IndexBufferManager::CreateIndexBuffer(0, true), V_INVALID_HANDLE);

    // The three texture sets only serve the set count below. The stride is taken as given, not
    // worked out from the format, so the size is 4 x 16 = 64 bytes.
    const HVVERTEXBUFFER handle = V_VertexBufferManager::CreateVertexBuffer(kFVF | D3DFVF_TEX3, kStride, 4, false);
    ASSERT_NE(handle, V_INVALID_HANDLE);
    const V_VertexBuffer* buffer = V_VertexBufferManager::GetVertexBuffer(handle);
    EXPECT_EQ(buffer->GetNumTextureCoordinateSets(), 3u);
    EXPECT_FALSE(buffer->IsDynamic());
    EXPECT_FALSE(buffer->IsWriteOnly());
    D3DVERTEXBUFFER_DESC desc = {};
    buffer->GetDirect3DVertexBuffer()->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.Size, 64u);
}

TEST_F(V_VertexBufferTest, LocksStayInsideTheBufferAndOneAtATime)
{
    const HVVERTEXBUFFER handle = V_VertexBufferManager::CreateDynamicVertexBuffer(kFVF, kStride, 20, true);
    V_VertexBuffer* buffer = V_VertexBufferManager::GetVertexBuffer(handle);
    ASSERT_NE(buffer, nullptr);
    struct Case
    {
        uint32_t first;
        uint32_t count;
        bool locks;
    };
    // The buffer holds 20 vertices: 10 + 10 ends exactly at the end and locks, 10 + 11 = 21 runs
    // over, a count of zero is refused rather than read as "the whole buffer", and 20 is already
    // past the last vertex, 19.
    const Case cases[] = {{10, 10, true}, {10, 11, false}, {0, 20, true}, {5, 0, false}, {20, 1, false}};
    for (const Case& c : cases)
    {
        void* data = buffer->Lock(c.first, c.count, D3DLOCK_DISCARD);
        EXPECT_EQ(data != nullptr, c.locks) << c.first << "+" << c.count;
        EXPECT_EQ(buffer->IsLocked(), c.locks);
        if (data != nullptr)
        {
            // The refused lock must leave the open one alone, so that the single Unlock below
            // frees the buffer for the next row.
            EXPECT_EQ(buffer->Lock(0, 1, 0), nullptr) << "a second lock while one is open";
            buffer->Unlock();
        }
    }
    EXPECT_FALSE(buffer->IsLocked());

    V_IndexBuffer* indices = V_IndexBufferManager::GetIndexBuffer(V_IndexBufferManager::CreateIndexBuffer(6, true));
    ASSERT_NE(indices, nullptr);
    EXPECT_NE(indices->Lock(3, 3, 0), nullptr);
    EXPECT_EQ(indices->LockAll(0), nullptr);
    indices->Unlock();
    // The earlier lock is closed, so only the range can be the reason: 4 + 3 = 7 passes the end of
    // six indices.
    EXPECT_EQ(indices->Lock(4, 3, 0), nullptr);
}

TEST_F(V_VertexBufferTest, LockingTheStreamZeroBufferMakesItsNextBindingReachTheDevice)
{
    const HVVERTEXBUFFER first = V_VertexBufferManager::CreateDynamicVertexBuffer(kFVF, kStride, 4, true);
    const HVVERTEXBUFFER second = V_VertexBufferManager::CreateDynamicVertexBuffer(kFVF, kStride, 4, true);
    V_Rasterizer::SetStreamSource(first, 0);
    V_Rasterizer::SetStreamSource(second, 1);
    // Stream 0 still holds this buffer, so the cache absorbs the request: three bindings, two
    // device calls.
    V_Rasterizer::SetStreamSource(first, 0);
    EXPECT_EQ(StreamCalls(), 2u) << "binding the same buffer twice makes one call";

    // Both buffers are locked, but only the one on stream 0 loses its cache entry. Binding both
    // again therefore adds one call to the two already counted.
    for (HVVERTEXBUFFER handle : {first, second})
    {
        V_VertexBuffer* buffer = V_VertexBufferManager::GetVertexBuffer(handle);
        ASSERT_NE(buffer->LockAll(D3DLOCK_DISCARD), nullptr);
        buffer->Unlock();
    }
    V_Rasterizer::SetStreamSource(first, 0);
    V_Rasterizer::SetStreamSource(second, 1);
    EXPECT_EQ(StreamCalls(), 3u) << "stream 0 bound again, stream 1 kept its cache entry";
}

TEST_F(V_VertexBufferTest, ADeviceResetRecreatesEveryBufferBehindTheSameHandles)
{
    // The buffers mix dynamic, static, index and shared kinds with different counts (8, 3, 12, 2
    // and 24), so one rebuilt with another's size would show.
    const HVVERTEXBUFFER dynamicBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(kFVF, kStride, 8, true);
    const HVVERTEXBUFFER staticBuffer = V_VertexBufferManager::CreateVertexBuffer(kFVF, kStride, 3, false);
    const HVINDEXBUFFER indexBuffer = V_IndexBufferManager::CreateDynamicIndexBuffer(12, true);
    ASSERT_TRUE(V_VertexBufferManager::CreateRUTVertexBuffer(3, kFVF, kStride, 2));
    ASSERT_TRUE(V_IndexBufferManager::CreateRUTIndexBuffer(0, 24));
    // Bound before the reset so that the stream cache knows this object; the end of the test
    // checks that the old entry does not swallow the next binding.
    V_Rasterizer::SetStreamSource(dynamicBuffer, 0);

    ASSERT_TRUE(V_Rasterizer::ResetDevice(2, D3DFMT_X8R8G8B8));

    const V_VertexBuffer* dynamicAfter = V_VertexBufferManager::GetVertexBuffer(dynamicBuffer);
    const V_VertexBuffer* staticAfter = V_VertexBufferManager::GetVertexBuffer(staticBuffer);
    ASSERT_NE(dynamicAfter->GetDirect3DVertexBuffer(), nullptr);
    EXPECT_EQ(dynamicAfter->GetNumVertices(), 8u);
    EXPECT_TRUE(dynamicAfter->IsDynamic());
    EXPECT_EQ(staticAfter->GetNumVertices(), 3u);
    EXPECT_FALSE(staticAfter->IsDynamic());
    EXPECT_EQ(V_IndexBufferManager::GetIndexBuffer(indexBuffer)->GetNumIndices(), 12u);
    EXPECT_NE(V_VertexBufferManager::GetRUTVertexBuffer(3)->GetDirect3DVertexBuffer(), nullptr);
    EXPECT_EQ(V_IndexBufferManager::GetRUTIndexBuffer(0)->GetNumIndices(), 24u);
    EXPECT_EQ(V_VertexBufferManager::GetRUTVertexBuffer(4)->GetDirect3DVertexBuffer(), nullptr)
        << "a shared buffer never created stays without one";

    // The new Direct3D buffer reaches the device on the next binding, though the object is the same.
    m_pCalls->Reset();
    V_Rasterizer::SetStreamSource(dynamicBuffer, 0);
    EXPECT_EQ(StreamCalls(), 1u);
    IDirect3DVertexBuffer9* bound = nullptr;
    UINT offset = 0;
    UINT stride = 0;
    ASSERT_EQ(m_pDevice->GetStreamSource(0, &bound, &offset, &stride), D3D_OK);
    EXPECT_EQ(bound, dynamicAfter->GetDirect3DVertexBuffer());
    EXPECT_EQ(stride, kStride);
    // GetStreamSource adds a reference to the buffer it returns, which has to be given back or the
    // buffer would outlive its owner.
    if (bound != nullptr)
        bound->Release();
}

TEST_F(V_VertexBufferTest, SharedBufferTypesOutsideTheTableAreRefused)
{
    // The assertion is announced by the text of its condition before the call that raises it. Both
    // bounds are exclusive: the total fails the upper one, the invalid type the lower one.
    VorneTest::ExpectAssertion(u"type > V_RUT_VERTEX_BUFFER_TYPE_INVALID && type < V_RUT_VERTEX_BUFFER_TYPE_TOTAL");
    EXPECT_FALSE(V_VertexBufferManager::CreateRUTVertexBuffer(V_RUT_VERTEX_BUFFER_TYPE_TOTAL, kFVF, kStride, 2));
    VorneTest::ExpectAssertion(u"type > V_RUT_INDEX_BUFFER_TYPE_INVALID && type < V_RUT_INDEX_BUFFER_TYPE_TOTAL");
    EXPECT_EQ(V_IndexBufferManager::GetRUTIndexBuffer(V_RUT_INDEX_BUFFER_TYPE_INVALID), nullptr);
}

TEST_F(V_VertexBufferTest, MemorySizeCountsThePoolsAndTheBytesOfEveryBufferInUse)
{
    const uint32_t empty = V_VertexBufferManager::GetMemorySize();
    // Before this test creates a buffer the size is already 294,912 + 624 = 295,536 bytes, so
    // later checks look only at the difference from it.
    EXPECT_EQ(empty, 8192u * (24 + 12) + 26u * 24);
    V_VertexBufferManager::CreateVertexBuffer(kFVF, kStride, 10, true);
    EXPECT_EQ(V_VertexBufferManager::GetMemorySize(), empty + 160);
    const uint32_t emptyIndices = V_IndexBufferManager::GetMemorySize();
    V_IndexBufferManager::CreateIndexBuffer(30, true);
    // An index takes two bytes, so 30 of them add 60, just as 10 vertices of 16 bytes added 160
    // above.
    EXPECT_EQ(V_IndexBufferManager::GetMemorySize(), emptyIndices + 60);
}

// A destroy that works returns the handle it was given, and one that does nothing returns
// V_INVALID_HANDLE. The second buffer is deliberately left alive at Kill, so its late destroy must
// cope with a stopped rasterizer.
TEST(V_VertexBufferManager, DestroyingAfterTheRasterizerStoppedDoesNothing)
{
    unsetenv("DISPLAY");
    ASSERT_TRUE(V_Rasterizer::Init(V_RasterizerTest::Params(), V_RasterizerTest::FakeWindow()));
    const HVVERTEXBUFFER handle = V_VertexBufferManager::CreateVertexBuffer(kFVF, kStride, 4, true);
    ASSERT_NE(handle, V_INVALID_HANDLE);
    EXPECT_EQ(V_VertexBufferManager::DestroyVertexBuffer(handle), handle);
    EXPECT_EQ(V_VertexBufferManager::DestroyVertexBuffer(handle), V_INVALID_HANDLE) << "already destroyed";
    const HVVERTEXBUFFER kept = V_VertexBufferManager::CreateVertexBuffer(kFVF, kStride, 4, true);
    V_Rasterizer::Kill();
    EXPECT_EQ(V_VertexBufferManager::DestroyVertexBuffer(kept), V_INVALID_HANDLE);
}
