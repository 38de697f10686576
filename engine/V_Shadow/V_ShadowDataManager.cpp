/*
 * Lends out shadow data from fixed arrays by moving list objects between one used list and a free
 * list for each kind. Init fills the free lists and has to run before the first allocation. An
 * allocation starts with one reference, AddReference adds one and Release takes one away; at zero
 * the data is reset and goes back to the free list of its kind. Beside this, a table of handles by
 * index keeps a count of its own for each entry.
 */
#include "V_Shadow/V_ShadowDataManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
struct ShadowDataReference
{
    uint32_t m_Count = 0;
    HVSHADOWDATA m_hShadowData = nullptr;
};

struct ShadowDataManagerState
{
    V_ShadowMeshData m_MeshDatas[V_SHADOW_MESH_DATA_POOL_SIZE];
    V_ShadowStencilData m_StencilDatas[V_SHADOW_STENCIL_DATA_POOL_SIZE];
    // One array serves both pools: objects 0 to 1023 carry the mesh data and 1024 to 1151 the
    // stencil data, in the order Init walks them.
    V_ShadowDataListObject m_ListObjects[V_SHADOW_MESH_DATA_POOL_SIZE + V_SHADOW_STENCIL_DATA_POOL_SIZE];
    V_PointerList<V_ShadowDataListObject> m_UsedList;
    V_PointerList<V_ShadowDataListObject> m_FreeMeshList;
    V_PointerList<V_ShadowDataListObject> m_FreeStencilList;
    ShadowDataReference* m_pReferences = nullptr;
    uint32_t m_ReferenceSize = 0;
    bool m_AreReferencesEnabled = false;
};

ShadowDataManagerState& ShadowDataManager()
{
    // Created on first use and not deleted, so the pools are still there for static objects that
    // release shadow data while the program ends.
    static ShadowDataManagerState* state = new ShadowDataManagerState;
    return *state;
}

HVSHADOWDATA ShadowDataAllocate(V_PointerList<V_ShadowDataListObject>& freeList)
{
    // The object changes lists but the data stays where it is; the handle is the new node in the
    // used list, not the node it had in the free list.
    V_ShadowDataListObject* pObject = freeList.RemoveHead();
    if (!pObject)
        return nullptr;
    pObject->m_ReferenceCount = 1;
    return ShadowDataManager().m_UsedList.AddTail(pObject);
}
} // namespace

void V_ShadowDataManager::Init()
{
    Shutdown();
    ShadowDataManagerState& state = ShadowDataManager();
    state.m_UsedList.Init(V_SHADOW_MESH_DATA_POOL_SIZE + V_SHADOW_STENCIL_DATA_POOL_SIZE, 0);
    state.m_FreeMeshList.Init(V_SHADOW_MESH_DATA_POOL_SIZE, 0);
    state.m_FreeStencilList.Init(V_SHADOW_STENCIL_DATA_POOL_SIZE, 0);
    uint32_t object = 0;
    for (V_ShadowMeshData& data : state.m_MeshDatas)
    {
        state.m_ListObjects[object] = {0, &data};
        state.m_FreeMeshList.AddTail(&state.m_ListObjects[object++]);
    }
    for (V_ShadowStencilData& data : state.m_StencilDatas)
    {
        state.m_ListObjects[object] = {0, &data};
        state.m_FreeStencilList.AddTail(&state.m_ListObjects[object++]);
    }
}

void V_ShadowDataManager::Shutdown()
{
    ShadowDataManagerState& state = ShadowDataManager();
    // The data is reset before the lists are emptied because the used list is the way to reach it.
    // Handles are nodes of that list, so none may be used after this.
    for (auto* node = state.m_UsedList.GetHeadNode(); node; node = node->next)
    {
        node->element->m_ReferenceCount = 0;
        node->element->m_pShadowData->Reset();
    }
    state.m_UsedList.FreeAll();
    state.m_FreeMeshList.FreeAll();
    state.m_FreeStencilList.FreeAll();
}

HVSHADOWDATA V_ShadowDataManager::AllocateMeshData()
{
    return ShadowDataAllocate(ShadowDataManager().m_FreeMeshList);
}

HVSHADOWDATA V_ShadowDataManager::AllocateStencilData()
{
    return ShadowDataAllocate(ShadowDataManager().m_FreeStencilList);
}

HVSHADOWDATA V_ShadowDataManager::AddReference(HVSHADOWDATA hShadowData)
{
    // A null handle passes through unchanged. Each reference added here needs its own Release.
    if (hShadowData && hShadowData->element)
        ++hShadowData->element->m_ReferenceCount;
    return hShadowData;
}

void V_ShadowDataManager::Release(HVSHADOWDATA hShadowData)
{
    if (!hShadowData)
        return;
    ShadowDataManagerState& state = ShadowDataManager();
    // The list object is read out of the node now because the node is removed further down, while
    // the object still has to join a free list.
    V_ShadowDataListObject* pShadowDataListObject = hShadowData->element;
    V_ASSERT(pShadowDataListObject->m_pShadowData);
    if (!pShadowDataListObject->m_pShadowData)
        return;
    V_ShadowData* pData = pShadowDataListObject->m_pShadowData;
    if (pData->m_ReferenceIndex != -1)
    {
        V_ASSERT(state.m_pReferences);
        const uint32_t index = static_cast<uint32_t>(pData->m_ReferenceIndex);
        if (state.m_pReferences && index < state.m_ReferenceSize)
        {
            ShadowDataReference& entry = state.m_pReferences[index];
            // The counts are unsigned: taking one from zero would wrap to 4294967295, so both
            // decrements test for zero first.
            if (entry.m_Count != 0)
                --entry.m_Count;
            if (entry.m_Count <= 1)
                entry = ShadowDataReference();
        }
    }
    if (pShadowDataListObject->m_ReferenceCount != 0)
        --pShadowDataListObject->m_ReferenceCount;
    if (pShadowDataListObject->m_ReferenceCount != 0)
        return;
    // Reached by the last reference only. After one allocation and one AddReference the count is
    // 2, so the first Release returns above and the second gets here.
    pData->Reset();
    state.m_UsedList.RemoveAt(hShadowData);
    (pData->IsMeshData() ? state.m_FreeMeshList : state.m_FreeStencilList).AddTail(pShadowDataListObject);
}

V_ShadowData* V_ShadowDataManager::GetShadowData(HVSHADOWDATA hShadowData)
{
    return hShadowData && hShadowData->element ? hShadowData->element->m_pShadowData : nullptr;
}

void V_ShadowDataManager::InitReferences(uint32_t size, bool isEnabled)
{
    ShadowDataManagerState& state = ShadowDataManager();
    FreeReferences();
    // With the switch off the table is still allocated, but FindReference answers null for every
    // index.
    state.m_AreReferencesEnabled = isEnabled;
    if (size == 0)
        return;
    state.m_pReferences = V_NewArray<ShadowDataReference>(size, V_THIS_FILE, __LINE__);
    V_ASSERT(state.m_pReferences);
    state.m_ReferenceSize = size;
}

HVSHADOWDATA V_ShadowDataManager::FindReference(uint32_t index)
{
    ShadowDataManagerState& state = ShadowDataManager();
    V_ASSERT(state.m_pReferences);
    if (!state.m_pReferences || index >= state.m_ReferenceSize || !state.m_AreReferencesEnabled)
        return nullptr;
    ShadowDataReference& entry = state.m_pReferences[index];
    if (!entry.m_hShadowData)
        return nullptr;
    // This raises the entry's count, which is separate from the m_ReferenceCount of the data
    // object.
    ++entry.m_Count;
    return entry.m_hShadowData;
}

void V_ShadowDataManager::FreeReferences()
{
    ShadowDataManagerState& state = ShadowDataManager();
    V_FreeArray(state.m_pReferences);
    state.m_ReferenceSize = 0;
}
