/*
 * Effects are lent from one process-wide array to the managers, and each manager keeps two lists
 * of what it borrowed: the effects it holds, and the live ones that Update runs. Init has to come
 * first, because the array, its free list and the pools behind them are static and shared.
 * AddEffect moves an effect from the free list to the holding list, ActivateEffect enters it in
 * the live list, Update drops it from there once it is dead, and RemoveEffect hands it back. A
 * dead effect therefore still takes up one of the shared places until its owner removes it.
 */
#include "V_Effects/V_EffectManager.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectDrawer.h"
#include "V_Effects/V_EffectEmitterManager.h"
#include "V_Effects/V_EffectModelPool.h"
#include "V_Effects/V_EffectObject.h"
#include "V_Effects/V_EffectObjectManager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

// Null means the effect system is not running; the destructor and RemoveEffect test this before
// they touch an effect.
V_Effect* V_EffectManager::m_pEffects = nullptr;
uint32_t V_EffectManager::m_NumEffects = 0;
V_PointerList<V_Effect> V_EffectManager::m_FreeEffects;

bool V_EffectManager::Init()
{
    // A second Init rebuilds everything from nothing; on the first one the count is still 0, so
    // the loop in Kill has no effect to visit.
    Kill();
    V_EffectModelPool::Init();
    V_EffectEmitterManager::Init();
    V_EffectObjectManager::Init();
    // Without a device (a run with no view) effects still run; they are only not drawn.
    if (V_Rasterizer::GetDirect3DDevice())
        V_EffectDrawer::Get().Init();
    m_FreeEffects.Reset(kMaxEffects, kMaxEffects);
    m_pEffects = V_NewArray<V_Effect>(kMaxEffects, V_THIS_FILE, __LINE__);
    V_ASSERT_MSG(m_pEffects, u"m_pEffects");
    m_NumEffects = kMaxEffects;
    for (uint32_t i = 0; i < m_NumEffects; ++i)
    {
        // Every effect's emitter list made now, so starting an effect later allocates nothing.
        m_pEffects[i].GetEmitters().Reserve(V_EFFECT_MAX_EMITTERS);
        m_FreeEffects.AddTail(&m_pEffects[i]);
    }
    return true;
}

void V_EffectManager::Kill()
{
    // Emptied before the teardown, so that no effect can be taken from the list while the array
    // its entries point into is going away.
    m_FreeEffects.RemoveAll();
    // Effects first: they give their emitters and objects back to pools that still exist.
    for (uint32_t i = 0; i < m_NumEffects; ++i)
    {
        m_pEffects[i].m_pManager = nullptr;
        m_pEffects[i].Kill();
    }
    V_FreeArray(m_pEffects);
    m_NumEffects = 0;
    V_EffectModelPool::Kill();
    V_EffectEmitterManager::Kill();
    V_EffectObjectManager::Kill();
    V_EffectDrawer::Get().Kill();
    m_FreeEffects.FreeAll();
}

uint32_t V_EffectManager::GetMaxDrawObjects()
{
    return V_EffectObjectManager::GetMaxDrawObjects();
}

V_Effect* V_EffectManager::AcquireEffect(V_EffectDataHandle hEffectData, bool isAttached)
{
    V_Effect* pEffect = m_FreeEffects.RemoveHead();
    if (!pEffect)
        return nullptr;
    if (!pEffect->SetData(hEffectData, isAttached))
    {
        // Binding the data failed, so the effect returns to the head and is the next one tried.
        // Released effects go to the tail instead and are reused last.
        m_FreeEffects.AddHead(pEffect);
        return nullptr;
    }
    return pEffect;
}

void V_EffectManager::ReleaseEffect(V_Effect* pEffect)
{
    if (!pEffect)
        return;
    pEffect->Kill();
    m_FreeEffects.AddTail(pEffect);
}

uint32_t V_EffectManager::GetSystemMemorySize()
{
    uint32_t size = V_EffectDrawer::Get().GetMemorySize() + 8 + V_EffectEmitterManager::GetMemorySize() + m_FreeEffects.GetMemoryUsage() +
                    V_EffectObjectManager::GetMemorySize() + V_EffectModelPool::GetMemorySize() + 2525;
    for (uint32_t i = 0; i < m_NumEffects; ++i)
        size += m_pEffects[i].GetMemorySize();
    return size;
}

V_EffectManager::V_EffectManager()
{
    m_AllEffects.Init(kMaxEffects, kMaxEffects);
    m_LiveEffects.Init(kMaxEffects, kMaxEffects);
}

// Its effects go back to the pool while the pool exists, so none is left pointing at a manager that is gone.
V_EffectManager::~V_EffectManager()
{
    if (m_pEffects)
        RemoveAll();
    m_AllEffects.FreeAll();
    m_LiveEffects.FreeAll();
    m_DrawObjects.FreeAll();
}

void V_EffectManager::SizeLists()
{
    if (m_IsInitialized)
        return;
    m_AllEffects.Reset(kMaxEffects, kMaxEffects);
    m_LiveEffects.Reset(kMaxEffects, kMaxEffects);
    // The draw limit is asked for when the first effect is added, not in the constructor, and a
    // limit of 0 still gives a list of size 1. RemoveAll clears the flag, so the next add sizes
    // the lists again.
    const uint32_t maxDraw = GetMaxDrawObjects();
    m_DrawObjects.Reset(maxDraw != 0 ? maxDraw : 1, maxDraw != 0 ? maxDraw : 1);
    m_IsInitialized = true;
}

V_EffectManager::EffectNode V_EffectManager::AddEffect(V_EffectDataHandle hEffectData, bool isAttached)
{
    SizeLists();
    V_Effect* pEffect = AcquireEffect(hEffectData, isAttached);
    if (!pEffect)
        return nullptr;
    pEffect->m_pManager = this;
    return m_AllEffects.AddTail(pEffect);
}

V_EffectManager::EffectNode V_EffectManager::AddEffectByID(uint32_t resourceID, bool isAttached)
{
    SizeLists();
    V_EffectDataHandle hData = V_EffectDataManager::Acquire(resourceID);
    if (!hData)
        return nullptr;
    EffectNode hNode = AddEffect(hData, isAttached);
    V_ASSERT_MSG(hNode, u"pEffect");
    if (!hNode)
    {
        V_EffectDataManager::Release(hData);
        return nullptr;
    }
    // Marks the data as acquired here, which is what makes RemoveEffect release it. Data passed
    // straight to AddEffect stays the caller's to release.
    hNode->element->m_LoadedDataID = static_cast<int32_t>(resourceID);
    return hNode;
}

// The live entry goes with the effect, so an effect taken again and started before the next update is listed once.
void V_EffectManager::RemoveEffect(EffectNode hNode)
{
    if (!hNode || !hNode->element)
        return;
    // Once the effect system has stopped, its effects have gone with the pool: only the entry is left to drop.
    if (!m_pEffects)
    {
        m_AllEffects.RemoveAt(hNode);
        return;
    }
    V_Effect* pEffect = hNode->element;
    if (pEffect->m_hLiveNode)
        DeactivateEffect(pEffect->m_hLiveNode);
    pEffect->m_hLiveNode = nullptr;
    pEffect->m_pManager = nullptr;
    // Both values are read while the effect is still this manager's, since ReleaseEffect kills it
    // and returns it to the free list. The definition is released only after that, so the effect's
    // Kill runs while the definition is still held.
    const int32_t loadedID = pEffect->m_LoadedDataID;
    const V_EffectDataHandle hData = pEffect->GetDataHandle();
    ReleaseEffect(pEffect);
    if (loadedID != -1 && hData)
        V_EffectDataManager::Release(hData);
    m_AllEffects.RemoveAt(hNode);
}

void V_EffectManager::RemoveAll()
{
    while (EffectNode hNode = m_AllEffects.GetHeadNode())
        RemoveEffect(hNode);
    m_AllEffects.FreeAll();
    m_LiveEffects.FreeAll();
    m_IsInitialized = false;
}

void V_EffectManager::Update(uint32_t time)
{
    V_Vector target;
    V_Vector up;
    V_Rasterizer::GetViewMatrixParameters(m_EyePosition, target, up);
    m_NumEffectsUpdated = 0;
    EffectNode hNode = m_LiveEffects.GetHeadNode();
    while (hNode)
    {
        // Read before the effect runs, because the node may be taken out of the list below.
        EffectNode hNext = hNode->next;
        V_Effect* pEffect = hNode->element;
        // Sampled before the stop, so an effect that was enabled when its turn came still gets its
        // update in this pass, whatever StopAt does to the flag.
        const bool isEnabled = pEffect->m_IsEnabled;
        // The stop time is the exact end of life, not the frame's time: with start 1000 and life
        // 500, an effect found finished at 1516 is stopped at 1500.
        if (pEffect->IsFinished(time))
            pEffect->StopAt(pEffect->m_StartTime + pEffect->m_Life);
        if (isEnabled)
        {
            pEffect->Update(time);
            pEffect->m_IsUpdatedThisFrame = true;
            ++m_NumEffectsUpdated;
        }
        else
        {
            // A disabled effect that is still running keeps its live entry and merely skips the
            // frame; one that no longer runs is marked dead, so the test below unlists it.
            pEffect->m_IsUpdatedThisFrame = false;
            if (!pEffect->IsRunning())
                pEffect->m_IsDead = true;
        }
        if (pEffect->IsDead())
        {
            m_LiveEffects.RemoveAt(hNode);
            pEffect->m_hLiveNode = nullptr;
        }
        hNode = hNext;
    }
}

// The stored node is how RemoveEffect later finds the live entry. With the list full nothing
// happens and the effect is not run by Update.
void V_EffectManager::ActivateEffect(V_Effect* pEffect)
{
    if (!pEffect || m_LiveEffects.GetSize() >= kMaxEffects)
        return;
    pEffect->m_hLiveNode = m_LiveEffects.AddTail(pEffect);
}

// Drops the list entry only. The caller has to clear the effect's m_hLiveNode, as RemoveEffect
// does, or it would keep pointing at a removed node.
void V_EffectManager::DeactivateEffect(EffectNode hNode)
{
    if (hNode)
        m_LiveEffects.RemoveAt(hNode);
}

// Objects past the draw limit are silently left out, so the list stays within the size SizeLists
// gave it.
void V_EffectManager::AddDrawObject(V_EffectObject* pObject)
{
    if (pObject && m_DrawObjects.GetSize() < GetMaxDrawObjects())
        m_DrawObjects.AddTail(pObject);
}

void V_EffectManager::DrawDebug(uint32_t time)
{
    EffectNode hNode = nullptr;
    for (V_Effect* pEffect = m_AllEffects.GetHead(hNode); pEffect; pEffect = m_AllEffects.GetNextNode(hNode, hNode))
    {
        pEffect->DrawEmitterMarkers();
        pEffect->DrawLightMarkers(time);
    }
}

uint32_t V_EffectManager::CountEnabledEffects()
{
    uint32_t count = 0;
    EffectNode hNode = nullptr;
    for (V_Effect* pEffect = m_LiveEffects.GetHead(hNode); pEffect; pEffect = m_LiveEffects.GetNextNode(hNode, hNode))
        if (pEffect->m_IsEnabled)
            ++count;
    return count;
}

// Shifts the live effects only; one that is held but not live keeps its times.
void V_EffectManager::OffsetTime(uint32_t delta)
{
    EffectNode hNode = nullptr;
    for (V_Effect* pEffect = m_LiveEffects.GetHead(hNode); pEffect; pEffect = m_LiveEffects.GetNextNode(hNode, hNode))
        pEffect->OffsetTime(delta);
}

uint32_t V_EffectManager::GetMemorySize() const
{
    return m_AllEffects.GetMemoryUsage() + m_LiveEffects.GetMemoryUsage() + m_DrawObjects.GetMemoryUsage() + 21;
}
