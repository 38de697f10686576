#include "V_Effects/V_ModelEffectAdapters.h"

#include "V_Effects/V_Effect.h"
#include "V_Standard/V_PathName.h"

V_ModelEffectDataAdapter& V_ModelEffectDataAdapter::Get()
{
    static V_ModelEffectDataAdapter adapter;
    return adapter;
}

V_ModelEffectDataHandle V_ModelEffectDataAdapter::AcquireEffectData(uint32_t resourceID)
{
    return V_EffectDataManager::Acquire(resourceID);
}

V_ModelEffectDataHandle V_ModelEffectDataAdapter::AcquireEffectData(const V_PathName& fileName)
{
    return fileName.IsEmpty() ? nullptr : V_EffectDataManager::AcquireFromFile(fileName);
}

void V_ModelEffectDataAdapter::ReleaseEffectData(V_ModelEffectDataHandle hEffectData)
{
    V_EffectDataManager::Release(hEffectData);
}

V_ModelEffectHandle V_ModelEffectManagerAdapter::AddEffect(V_ModelEffectDataHandle hEffectData, bool isAttached)
{
    return m_Manager.AddEffect(hEffectData, isAttached);
}

void V_ModelEffectManagerAdapter::RemoveEffect(V_ModelEffectHandle hEffect)
{
    m_Manager.RemoveEffect(hEffect);
}

void V_ModelEffectManagerAdapter::RemoveAll()
{
    m_Manager.RemoveAll();
}

bool V_ModelEffectManagerAdapter::IsEffectDead(V_ModelEffectHandle hEffect) const
{
    return hEffect && hEffect->element && hEffect->element->IsDead();
}
