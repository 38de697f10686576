/*
 * Holds shared weight data together with the manager it came from. Loading fetches the data,
 * copying adds a reference through the manager, and Reset gives it back before clearing the
 * fields.
 */
#include "v_modelsystem/instance/V_Weight.h"

#include "v_modelsystem/data/V_ModelDataManagers.h"

#include "V_Standard/system/V_Assert.h"

V_Weight& V_Weight::operator=(const V_Weight& other)
{
    // Without this test, Reset would clear the source before it is copied.
    if (&other == this)
        return *this;
    Reset();
    m_IsLoaded = other.m_IsLoaded;
    m_pManager = other.m_pManager;
    if (other.m_pWeightData)
    {
        V_ASSERT(m_pManager);
        if (m_pManager)
            m_pWeightData = m_pManager->AddReference(other.m_pWeightData);
    }
    // Keeps the flag in step when no reference was obtained.
    if (!m_pWeightData)
        m_IsLoaded = 0;
    return *this;
}

void V_Weight::Release()
{
    if (!m_pWeightData)
        return;
    V_ASSERT(m_pManager);
    if (m_pManager)
        m_pManager->ReleaseWeightData(m_pWeightData);
}

void V_Weight::Reset()
{
    // Must come first, because releasing needs the manager and data pointers cleared below.
    Release();
    m_IsLoaded = 0;
    m_pManager = nullptr;
    m_pWeightData = nullptr;
}

bool V_Weight::LoadFromFile(const V_PathName& path, V_WeightDataManager* pManager)
{
    V_ASSERT(pManager);
    return pManager && LoadWith(pManager, [&] { return pManager->GetWeightData(path); });
}

bool V_Weight::LoadFromArchive(uint32_t resourceID, V_WeightDataManager* pManager, V_ListNode<V_ArkNode*>* hArchive)
{
    V_ASSERT(pManager);
    V_ASSERT(hArchive);
    return pManager && hArchive && LoadWith(pManager, [&] { return pManager->GetWeightData(resourceID, hArchive); });
}

template <typename Get> bool V_Weight::LoadWith(V_WeightDataManager* pManager, Get get)
{
    // The old data goes before the new is fetched, so a failed load leaves the object empty.
    if (m_IsLoaded)
        Reset();
    m_pManager = pManager;
    m_pWeightData = get();
    if (!m_pWeightData)
    {
        m_pManager = nullptr;
        return false;
    }
    m_IsLoaded = 1;
    return true;
}
