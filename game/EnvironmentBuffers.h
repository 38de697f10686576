#pragma once
// The vertex and index buffers of one environment shape, both locked with discard for rewriting and unlocked again
// when this goes. IsLocked is false when either buffer or either lock is missing; nothing is then held.

#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Standard/system/V_Assert.h"

#include <cstdint>

class EnvironmentBuffers
{
public:
    EnvironmentBuffers(HVVERTEXBUFFER hVertexBuffer, HVINDEXBUFFER hIndexBuffer)
        : m_pVertexBuffer(V_VertexBufferManager::GetVertexBuffer(hVertexBuffer)),
          m_pIndexBuffer(V_IndexBufferManager::GetIndexBuffer(hIndexBuffer))
    {
        V_ASSERT(m_pVertexBuffer);
        V_ASSERT(m_pIndexBuffer);
        if (m_pVertexBuffer == nullptr || m_pIndexBuffer == nullptr)
            return;
        m_pVertices = static_cast<uint8_t*>(m_pVertexBuffer->LockAll(D3DLOCK_DISCARD));
        V_ASSERT(m_pVertices);
        m_pIndices = static_cast<uint16_t*>(m_pIndexBuffer->LockAll(D3DLOCK_DISCARD));
        V_ASSERT(m_pIndices);
    }

    ~EnvironmentBuffers()
    {
        if (m_pVertices != nullptr)
            m_pVertexBuffer->Unlock();
        if (m_pIndices != nullptr)
            m_pIndexBuffer->Unlock();
    }

    EnvironmentBuffers(const EnvironmentBuffers&) = delete;
    EnvironmentBuffers& operator=(const EnvironmentBuffers&) = delete;

    bool IsLocked() const { return m_pVertices != nullptr && m_pIndices != nullptr; }
    uint8_t* GetVertices() const { return m_pVertices; }
    uint16_t* GetIndices() const { return m_pIndices; }

private:
    V_VertexBuffer* m_pVertexBuffer;
    V_IndexBuffer* m_pIndexBuffer;
    uint8_t* m_pVertices = nullptr;
    uint16_t* m_pIndices = nullptr;
};
