#pragma once
// Owns every vertex buffer of the engine: a fixed pool handed out by handle, and the shared buffers of the render
// utilities, indexed by their type.

#include "V_Rasterizer/V_ManagerPool.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"

using HVVERTEXBUFFER = V_ManagerPool<V_VertexBuffer>::Handle;

using V_RUT_VERTEX_BUFFER_TYPE = int32_t;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VERTEX_BUFFER_TYPE_INVALID = -1;
constexpr V_RUT_VERTEX_BUFFER_TYPE V_RUT_VERTEX_BUFFER_TYPE_TOTAL = 26;

constexpr uint32_t V_MAX_VERTEX_BUFFERS = 8192;

class V_VertexBufferManager
{
public:
    V_VertexBufferManager() = delete;

    static void Init();
    static void Kill();
    static HVVERTEXBUFFER CreateVertexBuffer(DWORD fvfFlags, uint32_t stride, uint32_t numVertices, bool isWriteOnly);
    static HVVERTEXBUFFER CreateDynamicVertexBuffer(DWORD fvfFlags, uint32_t stride, uint32_t numVertices,
                                                    bool isWriteOnly);
    static V_VertexBuffer* GetVertexBuffer(HVVERTEXBUFFER hVertexBuffer);
    // The handle when the buffer was destroyed, else the empty handle.
    static HVVERTEXBUFFER DestroyVertexBuffer(HVVERTEXBUFFER hVertexBuffer);
    static bool CreateRUTVertexBuffer(V_RUT_VERTEX_BUFFER_TYPE type, DWORD fvfFlags, uint32_t stride,
                                      uint32_t numVertices);
    static V_VertexBuffer* GetRUTVertexBuffer(V_RUT_VERTEX_BUFFER_TYPE type);
    static void ReleaseBuffers();
    static void RestoreBuffers();
    static uint32_t GetMemorySize();

private:
    static HVVERTEXBUFFER Create(DWORD fvfFlags, uint32_t stride, uint32_t numVertices, bool isDynamic,
                                 bool isWriteOnly);

    static V_ManagerPool<V_VertexBuffer> m_VertexBuffers;
    static V_VertexBuffer m_RUTVertexBuffers[V_RUT_VERTEX_BUFFER_TYPE_TOTAL];
};
