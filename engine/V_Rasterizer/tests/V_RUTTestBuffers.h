#pragma once
// What the last fill left in the render utilities' shared buffers, read back through a lock.

#include "V_Rasterizer/V_RUT.h"

#include <vector>

namespace V_RUTTestBuffers
{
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
