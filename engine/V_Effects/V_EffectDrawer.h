#pragma once
// The geometry buffers every visible particle and beam of a frame is written into, and the drawing datas that cut
// that geometry into batches with their render states. The effect system has one drawer; the updater fills it
// and has it draw its queued batches, in order, at every flush.

#include "V_Effects/V_EffectDrawingData.h"
#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

class V_EffectDrawer
{
public:
    static constexpr uint32_t kMaxVertices = 1024;
    static constexpr uint32_t kMaxIndices = 2048;
    static constexpr uint32_t kMaxDrawingDatas = 1024;

    V_EffectDrawer();
    ~V_EffectDrawer();
    V_EffectDrawer(const V_EffectDrawer&) = delete;
    V_EffectDrawer& operator=(const V_EffectDrawer&) = delete;

    void Init(uint32_t numDrawingDatas = kMaxDrawingDatas);
    void Kill();
    V_EffectVertex* LockVertices();
    void UnlockVertices();
    uint16_t* LockIndices();
    void UnlockIndices();
    V_EffectDrawingData* TakeDrawingData();
    void QueueDrawingData(V_EffectDrawingData* pData);
    void FreeDrawingData(V_EffectDrawingData* pData);
    uint32_t GetNumFreeDrawingDatas() const { return m_FreeList.GetSize(); }
    uint32_t GetNumQueued() const { return m_QueuedList.GetSize(); }
    uint32_t GetQueuedTriangleCount();
    void Draw(uint32_t time);
    uint32_t GetMemorySize() const;
    bool IsReady() const { return m_hVertexBuffer != nullptr && m_hIndexBuffer != nullptr; }

    // The effect system's one drawer.
    static V_EffectDrawer& Get();

private:
    V_VertexBuffer* GetVertexBuffer() const;
    V_IndexBuffer* GetIndexBuffer() const;
    void DrawModel(const V_EffectDrawingData& data, uint32_t time, DWORD outerCull);

    V_EffectDrawingData* m_pEffectDrawingDatas = nullptr;
    uint32_t m_NumDrawingDatas = 0;
    V_PointerList<V_EffectDrawingData> m_FreeList;
    V_PointerList<V_EffectDrawingData> m_QueuedList;
    HVVERTEXBUFFER m_hVertexBuffer = nullptr;
    HVINDEXBUFFER m_hIndexBuffer = nullptr;
};
