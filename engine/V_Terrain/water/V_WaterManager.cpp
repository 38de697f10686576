/*
 * Keeps all waters in one array allocated at start and lends them out through a pool, so creating
 * and destroying a water reuses an object instead of allocating one. Work over several waters goes
 * through two walkers: one visits each water in use, the other stops at the first visible water
 * that passes a test. The ray query needs the nearest hit, so it visits them all and compares.
 * Until Init has made the array, no water can be created.
 */
#include "V_Terrain/water/V_WaterManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"

bool V_WaterManager::Init(uint32_t numWaters, const V_WaterArchives& archives,
                          GetWaterDepthFunction pGetWaterDepthFunction, GetWindSpeedFunction pGetWindSpeedFunction)
{
    // Has to come before anything is stored, as it resets the callbacks and archives too. A count
    // of 0 then skips the array and pool but still stores both.
    Shutdown();
    m_NumWaters = numWaters;
    if (numWaters > 0)
    {
        m_pWaters = V_NewArray<V_Water>(numWaters, u"V_WaterManager.cpp", __LINE__);
        V_ASSERT(m_pWaters);
        if (!m_pWaters)
            return false;
        m_WaterPool.Init(numWaters);
        for (uint32_t i = 0; i < numWaters; ++i)
            m_WaterPool.AddToPool(&m_pWaters[i]);
    }
    m_pGetWaterDepthFunction = pGetWaterDepthFunction;
    m_pGetWindSpeedFunction = pGetWindSpeedFunction;
    m_Archives = archives;
    return true;
}

// The order matters: the waters are destroyed while the pool can still list them, and the array is
// freed last because the pool points into it.
void V_WaterManager::Shutdown()
{
    V_PoolList<V_Water>::Node* hNode = nullptr;
    for (V_Water* pWater = m_WaterPool.GetHead(hNode); pWater; pWater = m_WaterPool.GetNextNode(hNode, hNode))
        pWater->Destroy();
    m_WaterPool.Destroy();
    V_FreeArray(m_pWaters);
    m_NumWaters = 0;
    m_pGetWaterDepthFunction = nullptr;
    m_pGetWindSpeedFunction = nullptr;
    m_Archives = V_WaterArchives();
    m_AreRipplesEnabled = true;
}

HVWATER V_WaterManager::NewWater()
{
    if (!m_pWaters)
        return V_INVALID_HANDLE;
    HVWATER hWater = V_INVALID_HANDLE;
    m_WaterPool.Acquire(hWater);
    return hWater;
}

HVWATER V_WaterManager::CreateWater(const V_WaterInitParams& initParams)
{
    HVWATER hWater = NewWater();
    V_Water* pWater = GetWaterObject(hWater);
    if (!pWater)
        return V_INVALID_HANDLE;
    if (pWater->Init(initParams))
        return hWater;
    // The water was acquired but could not be set up, so its slot is given back rather than lost.
    m_WaterPool.Release(hWater);
    return V_INVALID_HANDLE;
}

void V_WaterManager::DestroyWater(HVWATER hWater)
{
    V_Water* pWater = GetWaterObject(hWater);
    if (!pWater)
        return;
    // Torn down before the release, while the slot cannot yet be handed out again.
    pWater->Destroy();
    m_WaterPool.Release(hWater);
}

void V_WaterManager::DestroyWater(V_Water* pWater)
{
    // The removal decides whether the water is destroyed, so a pointer the pool is not lending out
    // is left alone. The object lives in the array and stays valid after leaving the pool.
    if (pWater && m_WaterPool.RemovePtr(pWater))
        pWater->Destroy();
}

V_Water* V_WaterManager::GetWaterObject(HVWATER hWater)
{
    return V_PoolList<V_Water>::GetElement(hWater);
}

uint32_t V_WaterManager::GetNumWaters()
{
    return m_WaterPool.GetUsedSize();
}

void V_WaterManager::SetVisible(HVWATER hWater, bool visible)
{
    // A zero handle is ignored quietly; only a non-zero one without a water asserts.
    if (!hWater)
        return;
    V_Water* pWaterObject = GetWaterObject(hWater);
    V_ASSERT(pWaterObject);
    if (pWaterObject)
        pWaterObject->m_IsVisible = visible ? 1 : 0;
}

template <typename Visit> void V_WaterManager::ForEachWater(Visit visit)
{
    V_PoolList<V_Water>::Node* hNode = nullptr;
    // The step to the next water is taken from the current node after the visit, so a visitor must
    // not release the water it is given.
    for (V_Water* pWater = m_WaterPool.GetHead(hNode); pWater; pWater = m_WaterPool.GetNextNode(hNode, hNode))
        visit(*pWater);
}

template <typename Test> bool V_WaterManager::FirstHit(Test test)
{
    V_PoolList<V_Water>::Node* hNode = nullptr;
    for (V_Water* pWater = m_WaterPool.GetHead(hNode); pWater; pWater = m_WaterPool.GetNextNode(hNode, hNode))
        if (pWater->IsVisible() && test(*pWater))
            return true;
    return false;
}

void V_WaterManager::SetAllVisible(bool visible)
{
    // Reaches hidden waters as well, or they could not be shown again.
    ForEachWater([&](V_Water& water) { water.m_IsVisible = visible ? 1 : 0; });
}

void V_WaterManager::UpdateVisibility()
{
    ForEachWater(
        [](V_Water& water)
        {
            if (water.IsVisible())
                water.UpdateVisibility();
        });
}

void V_WaterManager::DrawAll()
{
    ForEachWater(
        [](V_Water& water)
        {
            if (water.IsVisible())
                water.Draw();
        });
}

bool V_WaterManager::IsAnyWaterVisible()
{
    return FirstHit([](V_Water& water) { return !water.m_VisibleLeafNodes.IsEmpty(); });
}

bool V_WaterManager::IntersectSphere(const V_Vector& centre, float radius, V_Vector& hit, V_Vector* pNormal)
{
    return FirstHit([&](const V_Water& water) { return water.IntersectSphereFlat(centre, radius, hit, pNormal); });
}

bool V_WaterManager::IntersectLineSegment(const V_Segment& segment, V_Vector& hit, V_Vector* pNormal)
{
    return FirstHit([&](const V_Water& water) { return water.IntersectLineFlat(segment, hit, pNormal); });
}

bool V_WaterManager::IntersectRay(const V_Vector& origin, const V_Vector& direction, V_Vector& hit, V_Vector* pNormal)
{
    float best = V_MAX_FLOAT;
    ForEachWater(
        [&](const V_Water& water)
        {
            V_Vector waterHit, waterNormal;
            if (!water.IsVisible() || !water.IntersectRayFlat(origin, direction, waterHit, &waterNormal))
                return;
            // Squared distances order hits the same way without a root: hits 5 and 3 units away
            // compare as 25 and 9, and the second replaces the first. On a miss hit and pNormal
            // are left unchanged.
            const float distance = waterHit.GetDistanceSquared(origin);
            if (distance < best)
            {
                best = distance;
                hit = waterHit;
                if (pNormal)
                    *pNormal = waterNormal;
            }
        });
    return best < V_MAX_FLOAT;
}

void V_WaterManager::SetRipplesEnabled(bool on)
{
    // Setting the same state again keeps the current ripples.
    if (on == m_AreRipplesEnabled)
        return;
    m_AreRipplesEnabled = on;
    ForEachWater([](V_Water& water) { water.GetRippleManager().Clear(); });
}
