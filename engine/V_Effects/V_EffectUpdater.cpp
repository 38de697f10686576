/*
 * Sorts the manager's objects, writes their geometry into locked buffers and queues a drawing data
 * for each run of neighbours that can share one. EffectBatchState holds the buffer pointers and
 * fill levels, and its Flush draws the queue and starts the buffers again when an object no longer
 * fits. The buffers are locked while objects are written and unlocked before each Draw. Whichever
 * way Update ends, the object list is left empty for the next frame.
 */
#include "V_Effects/V_EffectUpdater.h"

#include "V_Effects/V_EffectDrawer.h"
#include "V_Effects/V_EffectManager.h"
#include "V_Effects/V_EffectObject.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
// Farthest first, so that blended objects are drawn back to front.
int32_t CompareByDistance(const V_EffectObject* a, const V_EffectObject* b)
{
    if (a->m_DistanceSquared > b->m_DistanceSquared)
        return -1;
    return a->m_DistanceSquared < b->m_DistanceSquared ? 1 : 0;
}

// The buffers being filled between two flushes.
struct EffectBatchState
{
    V_EffectDrawer& drawer;
    uint32_t time;
    // Refers to the manager's own counter, so what a flush adds shows up there directly.
    uint32_t& trianglesDrawn;
    V_EffectVertex* pVertices = nullptr;
    uint16_t* pIndices = nullptr;
    uint32_t verticesUsed = 0;
    uint32_t indicesUsed = 0;

    void Lock()
    {
        pVertices = drawer.LockVertices();
        pIndices = drawer.LockIndices();
        V_ASSERT_MSG(pVertices, u"pVerts");
        V_ASSERT_MSG(pIndices, u"pIndices");
    }
    void Unlock()
    {
        drawer.UnlockVertices();
        drawer.UnlockIndices();
    }
    void Flush()
    {
        Unlock();
        // Counted before Draw, while the batches are still queued.
        trianglesDrawn += drawer.GetQueuedTriangleCount();
        drawer.Draw(time);
        Lock();
        verticesUsed = 0;
        indicesUsed = 0;
    }
    // A new batch with the key; null when the drawer has none left.
    V_EffectDrawingData* Open(const V_EffectDrawingData& key)
    {
        V_EffectDrawingData* pData = drawer.TakeDrawingData();
        if (!pData)
            return nullptr;
        *pData = key;
        // These two are set after the key is copied, since the copy would overwrite them.
        pData->m_FirstIndex = indicesUsed;
        pData->m_NumTriangles = 0;
        drawer.QueueDrawingData(pData);
        return pData;
    }
};
} // namespace

void V_EffectUpdater::Update(V_EffectManager& manager, uint32_t time)
{
    V_EffectDrawer& drawer = V_EffectDrawer::Get();
    V_PointerList<V_EffectObject>& objects = manager.GetDrawObjects();
    if (objects.IsEmpty() || !drawer.IsReady())
    {
        // The list is emptied even when nothing can be drawn, or this frame's objects would still
        // be there in the next one.
        objects.RemoveAll();
        manager.m_NumTrianglesDrawn = drawer.GetQueuedTriangleCount();
        return;
    }
    manager.m_NumTrianglesDrawn = 0;
    objects.SetCompareFunc(CompareByDistance);
    objects.Sort(true);
    const bool previousLighting = V_Rasterizer::EnableLighting(false);
    EffectBatchState state{drawer, time, manager.m_NumTrianglesDrawn};
    state.Lock();

    V_EffectDrawingData* pCurrent = nullptr;
    V_EffectDrawingData key;
    V_PointerList<V_EffectObject>::Node* hNode = nullptr;
    for (V_EffectObject* pObject = objects.GetHead(hNode); pObject; pObject = objects.GetNextNode(hNode, hNode))
    {
        if (pObject->GetType() == V_EFFECT_KIND_LIGHT)
            continue;
        pObject->GetDrawKey(time, key);
        // A batch opened for this very object needs no key comparison. Without the flag a model,
        // which never shares a batch, would open a second one and leave the first empty.
        bool isFreshBatch = false;
        if (!pCurrent)
        {
            isFreshBatch = true;
            if (drawer.GetNumFreeDrawingDatas() == 0)
                state.Flush();
            pCurrent = state.Open(key);
            // With no drawing data left the remaining objects are skipped, but what is already
            // queued is still drawn after the loop.
            if (!pCurrent)
                break;
        }
        // A model takes up no buffer space: it needs just a drawing data with its transform.
        const uint32_t numVertices = key.m_IsModel ? 0 : pObject->GetVertexCount();
        const uint32_t numIndices = key.m_IsModel ? 0 : pObject->GetIndexCount();
        const uint32_t numTriangles = key.m_IsModel ? 0 : pObject->GetTriangleCount();
        // An object larger than the buffers cannot be drawn at all: it is left out of this frame.
        if (numVertices >= V_EffectDrawer::kMaxVertices || numIndices >= V_EffectDrawer::kMaxIndices)
            continue;
        // The test is >=, so the buffers are never filled to the last element: with kMaxVertices -
        // 4 used, a quad of 4 already causes a flush.
        if (state.verticesUsed + numVertices >= V_EffectDrawer::kMaxVertices ||
            state.indicesUsed + numIndices >= V_EffectDrawer::kMaxIndices)
        {
            state.Flush();
            pCurrent = state.Open(key);
            V_ASSERT_MSG(pCurrent, u"pDrawingData");
            if (!pCurrent)
                break;
        }
        else if (!isFreshBatch && (pCurrent->m_IsModel || !pCurrent->SharesBatchWith(key)))
        {
            // A model's batch carries a single transform, so the next object opens its own batch
            // even if the keys match.
            pCurrent = state.Open(key);
            if (!pCurrent)
                break;
        }
        // verticesUsed is both the write offset and the base index, because indices count from the
        // start of the vertex buffer and not from the start of the batch.
        if (key.m_IsModel)
            pObject->GetModelTransform(pCurrent->m_ModelTransform);
        else if (state.pVertices && state.pIndices)
            pObject->BuildGeometry(state.pVertices + state.verticesUsed, state.pIndices + state.indicesUsed,
                                   state.verticesUsed);
        pCurrent->m_NumTriangles += numTriangles;
        state.verticesUsed += numVertices;
        state.indicesUsed += numIndices;
    }

    state.Unlock();
    // Read before RemoveAll, which would leave it at 0.
    manager.m_NumObjectsDrawn = objects.GetSize();
    objects.RemoveAll();
    // Flushes have added their own triangles already; this adds the batches queued since the last
    // one.
    manager.m_NumTrianglesDrawn += drawer.GetQueuedTriangleCount();
    drawer.Draw(time);
    V_Rasterizer::EnableLighting(previousLighting);
}
