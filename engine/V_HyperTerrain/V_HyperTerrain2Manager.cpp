/*
 * Hands out a fixed set of static layers through a pool of pointers and owns the one vertex buffer
 * they share for their meshes. Init has to succeed before a layer can be taken: without it, and
 * after Shutdown, the pool is empty and CreateLayer and LoadLayer return the invalid handle. Both
 * take a layer from the pool, start it, and put it back if the start fails. Layer objects are
 * reused rather than destroyed, so a layer is reset before it goes back to the pool.
 */
#include "V_HyperTerrain/V_HyperTerrain2Manager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

V_HyperTerrain2Layer V_HyperTerrain2Manager::m_Layers[V_HYPER_TERRAIN_NUM_LAYERS];
V_PoolList<V_HyperTerrain2Layer> V_HyperTerrain2Manager::m_LayerPool;
HVVERTEXBUFFER V_HyperTerrain2Manager::m_hVertexBuffer = V_INVALID_HANDLE;
HVSHADEREFFECT V_HyperTerrain2Manager::m_hShaderEffect = V_INVALID_HANDLE;
int32_t V_HyperTerrain2Manager::m_PatchSizes[V_HYPER_TERRAIN_NUM_PATCH_SIZES] = {};

bool V_HyperTerrain2Manager::Init()
{
    Shutdown();
    // The buffer is made before the pool is filled, so a failure here leaves no layer to hand out.
    m_hVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(
        V_HYPER_TERRAIN_MESH_FVF, V_HYPER_TERRAIN_MESH_VERTEX_SIZE, V_HYPER_TERRAIN_BUFFER_VERTICES, true);
    V_ASSERT_MSG(m_hVertexBuffer != V_INVALID_HANDLE, u"m_hVertexBuffer != V_INVALID_HANDLE");
    if (m_hVertexBuffer == V_INVALID_HANDLE)
        return false;
    m_LayerPool.Init(V_HYPER_TERRAIN_NUM_LAYERS);
    for (V_HyperTerrain2Layer& layer : m_Layers)
        m_LayerPool.AddToPool(&layer);
    // The same sizes, in the same order, as the depth table of the mesh code, which looks a
    // patch's size up to set its tessellation depths. A size added here needs a row there.
    constexpr int32_t kSizes[V_HYPER_TERRAIN_NUM_PATCH_SIZES] = {2, 3, 4, 5, 8, 10, 14, 18, 32, 46};
    for (uint32_t i = 0; i < V_HYPER_TERRAIN_NUM_PATCH_SIZES; ++i)
        m_PatchSizes[i] = kSizes[i];
    return true;
}

void V_HyperTerrain2Manager::Shutdown()
{
    if (m_LayerPool.GetPoolSize() > 0)
    {
        // Layers in use are reset while the shared buffer still exists; the buffer and the pool go
        // after them.
        HVHYPERTERRAINLAYER hNode = nullptr;
        for (V_HyperTerrain2Layer* pLayer = m_LayerPool.GetHead(hNode); pLayer;
             pLayer = m_LayerPool.GetNextNode(hNode, hNode))
            pLayer->Reset();
    }
    if (m_hVertexBuffer != V_INVALID_HANDLE)
        V_VertexBufferManager::DestroyVertexBuffer(m_hVertexBuffer);
    m_hVertexBuffer = V_INVALID_HANDLE;
    m_LayerPool.Destroy();
}

void V_HyperTerrain2Manager::ResetAll()
{
    HVHYPERTERRAINLAYER hNode = nullptr;
    // Release takes the node out of use, so the loop asks for the head again instead of stepping
    // on from a released node.
    for (V_HyperTerrain2Layer* pLayer = m_LayerPool.GetHead(hNode); pLayer; pLayer = m_LayerPool.GetHead(hNode))
    {
        pLayer->Reset();
        m_LayerPool.Release(hNode);
    }
}

HVHYPERTERRAINLAYER V_HyperTerrain2Manager::CreateLayer(V_Terrain* pTerrain)
{
    if (m_LayerPool.GetPoolSize() == 0)
        return V_INVALID_HANDLE;
    HVHYPERTERRAINLAYER hLayer = V_INVALID_HANDLE;
    V_HyperTerrain2Layer* pLayer = m_LayerPool.Acquire(hLayer);
    if (!pLayer)
        return V_INVALID_HANDLE;
    if (pLayer->Init(pTerrain))
        return hLayer;
    pLayer->Reset();
    m_LayerPool.Release(hLayer);
    return V_INVALID_HANDLE;
}

HVHYPERTERRAINLAYER V_HyperTerrain2Manager::LoadLayer(V_File& file, V_Terrain* pTerrain)
{
    if (m_LayerPool.GetPoolSize() == 0)
        return V_INVALID_HANDLE;
    HVHYPERTERRAINLAYER hLayer = V_INVALID_HANDLE;
    V_HyperTerrain2Layer* pLayer = m_LayerPool.Acquire(hLayer);
    if (!pLayer)
        return V_INVALID_HANDLE;
    if (pLayer->Load(file, pTerrain))
        return hLayer;
    pLayer->Reset();
    m_LayerPool.Release(hLayer);
    return V_INVALID_HANDLE;
}

void V_HyperTerrain2Manager::ReleaseLayer(HVHYPERTERRAINLAYER hLayer)
{
    // Only a handle the pool has out now: one kept across a shut-down no longer names a layer.
    HVHYPERTERRAINLAYER hNode = nullptr;
    // The walk ends with hNode null when no node in use matches. Until a match is found hLayer is
    // only compared, never followed.
    for (m_LayerPool.GetHead(hNode); hNode && hNode != hLayer; m_LayerPool.GetNextNode(hNode, hNode))
    {
    }
    V_HyperTerrain2Layer* pLayer = hNode ? GetLayer(hLayer) : nullptr;
    if (!pLayer)
        return;
    pLayer->Reset();
    m_LayerPool.Release(hLayer);
}

V_HyperTerrain2Layer* V_HyperTerrain2Manager::GetLayer(HVHYPERTERRAINLAYER hLayer)
{
    return V_PoolList<V_HyperTerrain2Layer>::GetElement(hLayer);
}

uint32_t V_HyperTerrain2Manager::GetNumLayersInUse()
{
    return m_LayerPool.GetUsedSize();
}

int32_t V_HyperTerrain2Manager::GetPatchSize(uint32_t index)
{
    return index < V_HYPER_TERRAIN_NUM_PATCH_SIZES ? m_PatchSizes[index] : -1;
}

void V_HyperTerrain2Manager::SetShaderEffect(HVSHADEREFFECT hEffect)
{
    m_hShaderEffect = V_Rasterizer::IsPixelShaderVersionSupported(1.1f) ? hEffect : V_INVALID_HANDLE;
}
