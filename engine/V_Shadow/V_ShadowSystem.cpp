/*
 * Owns the fixed pools of shadows and shadow groups and the two shared dynamic buffers, all in one
 * state object that the free functions work on. Starting up fills the free list and the group pool
 * from the arrays, starts the data manager and creates the buffers; shutting down takes this
 * apart, groups first. Shadows are handed out as plain pointers and groups as pool nodes, and each
 * can be handed out again once it has gone back through its free function.
 */
#include "V_Shadow/V_ShadowSystem.h"

#include "V_Shadow/V_ShadowDataManager.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
struct ShadowSystemState
{
    V_Shadow m_Shadows[V_SHADOW_POOL_SIZE];
    V_PointerList<V_Shadow> m_FreeShadows;
    V_ShadowGroup m_Groups[V_SHADOW_GROUP_POOL_SIZE];
    V_PoolList<V_ShadowGroup> m_GroupPool;
    HVVERTEXBUFFER m_hVertexBuffer = V_INVALID_HANDLE;
    HVINDEXBUFFER m_hIndexBuffer = V_INVALID_HANDLE;
};

ShadowSystemState& ShadowSystem()
{
    // Allocated on first use and never deleted, so no destructor of the pools runs at program
    // exit.
    static ShadowSystemState* state = new ShadowSystemState;
    return *state;
}
} // namespace

bool InitShadowSystem()
{
    // Starting twice is allowed: groups and buffers of an earlier start are released before the
    // pools are filled again.
    ShutdownShadowSystem();
    ShadowSystemState& state = ShadowSystem();
    state.m_FreeShadows.Init(V_SHADOW_POOL_SIZE, 0);
    for (V_Shadow& shadow : state.m_Shadows)
        state.m_FreeShadows.AddTail(&shadow);
    state.m_GroupPool.Init(V_SHADOW_GROUP_POOL_SIZE);
    for (V_ShadowGroup& group : state.m_Groups)
        state.m_GroupPool.AddToPool(&group);
    V_ShadowDataManager::Init();
    state.m_hVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(
        D3DFVF_XYZ, 3 * sizeof(float), V_SHADOW_VERTEX_BUFFER_SIZE, true);
    state.m_hIndexBuffer = V_IndexBufferManager::CreateDynamicIndexBuffer(V_SHADOW_INDEX_BUFFER_SIZE, true);
    // Both buffers are attempted even if the first fails. On false the pools and the data manager
    // stay up until the next shutdown.
    return state.m_hVertexBuffer != V_INVALID_HANDLE && state.m_hIndexBuffer != V_INVALID_HANDLE;
}

void ShutdownShadowSystem()
{
    ShadowSystemState& state = ShadowSystem();
    // Groups are cleared while their pool, the data manager and the free list still exist.
    FreeAllShadowGroups();
    state.m_GroupPool.Destroy();
    V_ShadowDataManager::Shutdown();
    if (state.m_hVertexBuffer != V_INVALID_HANDLE)
        V_VertexBufferManager::DestroyVertexBuffer(state.m_hVertexBuffer);
    if (state.m_hIndexBuffer != V_INVALID_HANDLE)
        V_IndexBufferManager::DestroyIndexBuffer(state.m_hIndexBuffer);
    // Resetting the handles keeps a second shutdown from destroying the same buffers again.
    state.m_hVertexBuffer = V_INVALID_HANDLE;
    state.m_hIndexBuffer = V_INVALID_HANDLE;
    state.m_FreeShadows.FreeAll();
}

V_Shadow* AllocateShadow()
{
    return ShadowSystem().m_FreeShadows.RemoveHead();
}

void FreeShadow(V_Shadow* pShadow)
{
    if (pShadow)
        ShadowSystem().m_FreeShadows.AddTail(pShadow);
}

HVSHADOWGROUP CreateShadowGroup(V_LightHandle hLight, uint32_t maximumShadows)
{
    ShadowSystemState& state = ShadowSystem();
    if (maximumShadows == 0 || state.m_GroupPool.GetPoolSize() == 0)
        return nullptr;
    HVSHADOWGROUP hGroup = nullptr;
    V_ShadowGroup* pGroup = state.m_GroupPool.Acquire(hGroup);
    if (!pGroup)
        return nullptr;
    pGroup->Init(maximumShadows, hLight);
    return hGroup;
}

HVSHADOWGROUP CreateShadowGroup(V_LightHandle hLight)
{
    return CreateShadowGroup(hLight, V_SHADOW_GROUP_DEFAULT_MAXIMUM);
}

HVSHADOWGROUP CreateShadowGroup()
{
    return CreateShadowGroup(V_INVALID_HANDLE, V_SHADOW_GROUP_DEFAULT_MAXIMUM);
}

void FreeShadowGroup(HVSHADOWGROUP hShadowGroup)
{
    if (!hShadowGroup)
        return;
    // Emptied before its node returns to the pool, from where it may be handed out again.
    hShadowGroup->element->Clear();
    ShadowSystem().m_GroupPool.Release(hShadowGroup);
}

void FreeAllShadowGroups()
{
    V_PoolList<V_ShadowGroup>& pool = ShadowSystem().m_GroupPool;
    HVSHADOWGROUP hGroup = nullptr;
    // The head is fetched anew on each pass because freeing the group releases the node just used.
    while (pool.GetUsedSize() != 0 && pool.GetHead(hGroup))
        FreeShadowGroup(hGroup);
}

V_ShadowGroup* GetShadowGroup(HVSHADOWGROUP hShadowGroup)
{
    return hShadowGroup ? hShadowGroup->element : nullptr;
}

HVVERTEXBUFFER GetShadowVertexBuffer()
{
    return ShadowSystem().m_hVertexBuffer;
}

HVINDEXBUFFER GetShadowIndexBuffer()
{
    return ShadowSystem().m_hIndexBuffer;
}
