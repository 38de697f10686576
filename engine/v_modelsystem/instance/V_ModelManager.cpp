/*
 * Brings the shared model context up and down. Init passes through Reset first, so a manager can
 * be started again at any time and a refused start leaves nothing half set. The drawer is started
 * before the mesh data manager, which is given its address and the size of its meshes. When
 * buffers are deferred, CreateDeferredBuffers has to follow Init. The generators, archives and
 * effect manager are borrowed, and Reset merely forgets them.
 */
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/math/V_Random.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"

#include <algorithm>
#include <iterator>

V_ModelManager::V_ModelManager()
{
    Reset();
}

V_ModelManager::~V_ModelManager()
{
    m_WeightDataManager.DestroyAll();
    m_MeshDataManager.DestroyAll();
    m_SkeletonDataManager.DestroyAll();
    m_ModelDataManager.DestroyAll();
}

void V_ModelManager::Reset()
{
    // Goes first, while the effect manager is still known: RemoveEffect does nothing without it,
    // and the detached effects would leave the list without being given back.
    RemoveAllEffects();
    m_pRandom = nullptr;
    m_pSecondaryRandom = nullptr;
    m_IsDeferringBuffers = false;
    m_MeshDrawer.Kill();
    m_ModelDataManager.Shutdown();
    m_SkeletonDataManager.Shutdown();
    m_MeshDataManager.Shutdown();
    m_WeightDataManager.Shutdown();
    m_pEffectManager = nullptr;
    m_DetachedEffects.Reset(V_MODEL_DETACHED_EFFECT_TOTAL, 0);
    std::fill(std::begin(m_Archives), std::end(m_Archives), nullptr);
}

bool V_ModelManager::Init(V_Random* pRandom, V_Random* pSecondaryRandom, bool deferBuffers,
                          const V_ArkHandle (&archives)[V_MODEL_ARCHIVE_TOTAL], DWORD fvfFlags,
                          uint32_t verticesPerMesh, uint32_t drawRecords)
{
    Reset();
    if (!pRandom || !pSecondaryRandom)
        return false;
    m_pRandom = pRandom;
    m_pSecondaryRandom = pSecondaryRandom;
    m_IsDeferringBuffers = deferBuffers;
    std::copy(std::begin(archives), std::end(archives), std::begin(m_Archives));
    m_MeshDrawer.Init(fvfFlags, drawRecords, deferBuffers);
    m_ModelDataManager.Init();
    m_MeshDataManager.Init(&m_MeshDrawer, verticesPerMesh);
    m_SkeletonDataManager.Init();
    m_WeightDataManager.Init();
    return true;
}

// Unlike Reset, this keeps the drawer, the generators, the archives and the effect manager, so
// what Init was given stays in place.
void V_ModelManager::DestroyAll()
{
    // Models are destroyed before their data: data still held here would leave them pointing at freed memory.
    V_ASSERT(m_ModelDataManager.GetHeldObjectCount() == 0 && m_SkeletonDataManager.GetHeldObjectCount() == 0 &&
             m_MeshDataManager.GetHeldObjectCount() == 0 && m_WeightDataManager.GetHeldObjectCount() == 0);
    RemoveAllEffects();
    m_ModelDataManager.DestroyAll();
    m_SkeletonDataManager.DestroyAll();
    m_MeshDataManager.DestroyAll();
    m_WeightDataManager.DestroyAll();
    m_DetachedEffects.Reset(V_MODEL_DETACHED_EFFECT_TOTAL, 0);
}

bool V_ModelManager::GetRandomIndex(uint32_t range, uint32_t& index) const
{
    // The index is written in both cases; V_MAX_ULONG lies outside every range, so it cannot be
    // taken for a picked value.
    index = m_pRandom ? m_pRandom->GetInteger(range) : V_MAX_ULONG;
    return m_pRandom != nullptr;
}

bool V_ModelManager::GetSecondaryRandomIndex(uint32_t range, uint32_t& index) const
{
    index = m_pSecondaryRandom ? m_pSecondaryRandom->GetInteger(range) : V_MAX_ULONG;
    return m_pSecondaryRandom != nullptr;
}

void V_ModelManager::SetAutoDelete(bool autoDelete)
{
    m_ModelDataManager.SetAutoDelete(autoDelete);
    m_SkeletonDataManager.SetAutoDelete(autoDelete);
    m_MeshDataManager.SetAutoDelete(autoDelete);
    m_WeightDataManager.SetAutoDelete(autoDelete);
}

void V_ModelManager::CreateDeferredBuffers()
{
    if (!m_IsDeferringBuffers)
        return;
    m_MeshDrawer.CreateBuffers();
    // Makes a second call do nothing until another Init defers the buffers again.
    m_IsDeferringBuffers = false;
}

void V_ModelManager::FillBuffers()
{
    m_MeshDataManager.FillBuffers();
    m_WeightDataManager.FillBuffers();
}

void V_ModelManager::DebugDumpAll() const
{
    DebugDumpModelData();
    DebugDumpSkeletonData();
    DebugDumpMeshData();
    DebugDumpWeightData();
}
