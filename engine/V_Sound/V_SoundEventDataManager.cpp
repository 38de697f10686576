/*
 * Wraps the resource manager for sound event data and holds one reference to each identifier's
 * data from Init to Shutdown. That keeps the data loaded while sound events acquire and release
 * references of their own. Init has to run before AcquireData or CreateData can give out a handle.
 */
#include "V_Sound/V_SoundEventDataManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
using Manager = V_ResourceManager<V_SoundEventData>;

V_SoundEventDataHandle* m_pLoadedDatas = nullptr;
uint32_t m_NumLoadedDatas = 0;
bool m_IsInitialized = false;
} // namespace

void V_SoundEventDataManager::Init(uint32_t count, uint32_t maxIDs, V_ArkHandle hArchive)
{
    Shutdown();
    // The resource manager takes the number of identifiers first and the object count second, the
    // reverse of Init.
    Manager::Initialize(maxIDs, count, V_File::GetArchive(hArchive));
    m_IsInitialized = true;
    // Without an archive the table stays null, so PrepareSounds returns false, but CreateData
    // still works.
    if (!hArchive || maxIDs == 0)
        return;
    m_pLoadedDatas = V_NewArray<V_SoundEventDataHandle>(maxIDs, V_THIS_FILE, __LINE__);
    m_NumLoadedDatas = maxIDs;
    for (uint32_t id = 0; id < maxIDs; ++id)
        m_pLoadedDatas[id] = Manager::Acquire(id);
}

void V_SoundEventDataManager::Shutdown()
{
    if (!m_IsInitialized)
        return;
    // The table's own references go back before Kill ends the resource manager.
    for (uint32_t id = 0; id < m_NumLoadedDatas; ++id)
        Manager::Release(m_pLoadedDatas[id]);
    V_DeleteArray(m_pLoadedDatas);
    m_pLoadedDatas = nullptr;
    m_NumLoadedDatas = 0;
    Manager::Kill();
    m_IsInitialized = false;
}

bool V_SoundEventDataManager::PrepareSounds(uint32_t resourceID)
{
    V_ASSERT(m_pLoadedDatas);
    V_ASSERT(resourceID < Manager::GetMaxResourceIDs());
    if (!m_pLoadedDatas || resourceID >= m_NumLoadedDatas)
        return false;
    const V_SoundEventData* pData = Manager::GetElement(m_pLoadedDatas[resourceID]);
    return pData && pData->PrepareSounds();
}

V_SoundEventDataHandle V_SoundEventDataManager::AcquireData(uint32_t resourceID)
{
    if (!m_IsInitialized)
        return nullptr;
    return Manager::Acquire(resourceID);
}

void V_SoundEventDataManager::ReleaseData(V_SoundEventDataHandle hData)
{
    // After Shutdown this does nothing, so a sound event reset later no longer reaches the
    // resource manager.
    if (m_IsInitialized)
        Manager::Release(hData);
}

V_SoundEventData* V_SoundEventDataManager::GetData(V_SoundEventDataHandle hData)
{
    return Manager::GetElement(hData);
}

V_SoundEventDataHandle V_SoundEventDataManager::CreateData()
{
    return m_IsInitialized ? Manager::Create() : nullptr;
}

uint32_t V_SoundEventDataManager::GetMaxResourceIDs()
{
    return Manager::GetMaxResourceIDs();
}
