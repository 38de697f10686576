#pragma once
// Owns every index buffer of the engine: a fixed pool handed out by handle, and the shared buffers of the render
// utilities, indexed by their type.

#include "V_Rasterizer/V_ManagerPool.h"
#include "V_Rasterizer/buffers/V_IndexBuffer.h"

using HVINDEXBUFFER = V_ManagerPool<V_IndexBuffer>::Handle;

using V_RUT_INDEX_BUFFER_TYPE = int32_t;
constexpr V_RUT_INDEX_BUFFER_TYPE V_RUT_INDEX_BUFFER_TYPE_INVALID = -1;
constexpr V_RUT_INDEX_BUFFER_TYPE V_RUT_INDEX_BUFFER_TYPE_TOTAL = 10;

constexpr uint32_t V_MAX_INDEX_BUFFERS = 2048;

class V_IndexBufferManager
{
public:
    V_IndexBufferManager() = delete;

    static void Init();
    static void Kill();
    static HVINDEXBUFFER CreateIndexBuffer(uint32_t numIndices, bool isWriteOnly);
    static HVINDEXBUFFER CreateDynamicIndexBuffer(uint32_t numIndices, bool isWriteOnly);
    static V_IndexBuffer* GetIndexBuffer(HVINDEXBUFFER hIndexBuffer);
    // The handle when the buffer was destroyed, else the empty handle.
    static HVINDEXBUFFER DestroyIndexBuffer(HVINDEXBUFFER hIndexBuffer);
    static bool CreateRUTIndexBuffer(V_RUT_INDEX_BUFFER_TYPE type, uint32_t numIndices);
    static V_IndexBuffer* GetRUTIndexBuffer(V_RUT_INDEX_BUFFER_TYPE type);
    static void ReleaseBuffers();
    static void RestoreBuffers();
    static uint32_t GetMemorySize();

private:
    static HVINDEXBUFFER Create(uint32_t numIndices, bool isDynamic, bool isWriteOnly);

    static V_ManagerPool<V_IndexBuffer> m_IndexBuffers;
    static V_IndexBuffer m_RUTIndexBuffers[V_RUT_INDEX_BUFFER_TYPE_TOTAL];
};
