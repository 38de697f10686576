#pragma once
// The render utilities' shared buffers on a running rasterizer, inside a scene, with the device's calls counted
// from the first shape on; and what the last fill left in them, read back through a lock.

#include "V_RasterizerTestDevice.h"

#include "V_Rasterizer/rut/V_RUT.h"

#include <vector>

namespace V_RUTTestBuffers
{
class ShapeFixture : public V_RasterizerTest::RasterizerFixture
{
protected:
    void SetUp() override
    {
        V_RasterizerTest::RasterizerFixture::SetUp();
        ASSERT_TRUE(V_RUT::CreateBuffers());
        V_RUT::ResetCaches();
        V_Rasterizer::BeginScene();
        m_pCalls->Reset();
    }

    void TearDown() override
    {
        V_Rasterizer::EndScene();
        V_RasterizerTest::RasterizerFixture::TearDown();
    }

    UINT Calls(D3D9CALL call) { return m_pCalls->Calls(call); }
};

template <typename Vertex = V_RUTColorVertex>
std::vector<Vertex> Vertices(V_RUT_VERTEX_BUFFER_TYPE type, uint32_t count)
{
    V_VertexBuffer* buffer = V_VertexBufferManager::GetRUTVertexBuffer(type);
    const auto* data = static_cast<const Vertex*>(buffer->Lock(0, count, 0));
    std::vector<Vertex> vertices(data, data + count);
    buffer->Unlock();
    return vertices;
}

inline std::vector<uint16_t> Indices(V_RUT_INDEX_BUFFER_TYPE type, uint32_t count)
{
    V_IndexBuffer* buffer = V_IndexBufferManager::GetRUTIndexBuffer(type);
    const auto* data = static_cast<const uint16_t*>(buffer->Lock(0, count, 0));
    std::vector<uint16_t> indices(data, data + count);
    buffer->Unlock();
    return indices;
}
} // namespace V_RUTTestBuffers
