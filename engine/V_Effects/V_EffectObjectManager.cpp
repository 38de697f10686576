#include "V_Effects/V_EffectObjectManager.h"

#include "V_Effects/V_EffectLight.h"
#include "V_Standard/V_Assert.h"
#include "V_Standard/V_MemoryManager.h"

V_EffectLight* V_EffectObjectManager::m_pEffectLights = nullptr;
uint32_t V_EffectObjectManager::m_NumEffectLights = 0;
V_PointerList<V_EffectLight> V_EffectObjectManager::m_FreeEffectLights;

void V_EffectObjectManager::Init(uint32_t numEffectLights)
{
    Kill();
    m_NumEffectLights = numEffectLights != 0 ? numEffectLights : 1;
    m_FreeEffectLights.Reset(m_NumEffectLights, m_NumEffectLights);
    m_pEffectLights = V_NewArray<V_EffectLight>(m_NumEffectLights, V_THIS_FILE, __LINE__);
    V_ASSERT_MSG(m_pEffectLights, u"m_pEffectLights");
    Reset();
}

void V_EffectObjectManager::Reset()
{
    m_FreeEffectLights.RemoveAll();
    for (uint32_t i = 0; i < m_NumEffectLights && m_pEffectLights; ++i)
        m_FreeEffectLights.AddTail(&m_pEffectLights[i]);
}

void V_EffectObjectManager::Kill()
{
    V_FreeArray(m_pEffectLights);
    m_NumEffectLights = 0;
    m_FreeEffectLights.FreeAll();
}

V_EffectLight* V_EffectObjectManager::GetEffectLight()
{
    return m_FreeEffectLights.RemoveHead();
}

void V_EffectObjectManager::ReleaseObject(V_EffectObject* pObject)
{
    if (!pObject)
        return;
    switch (pObject->GetType())
    {
    case V_EFFECT_KIND_LIGHT:
        m_FreeEffectLights.AddTail(static_cast<V_EffectLight*>(pObject));
        break;
    default:
        break;
    }
}

uint32_t V_EffectObjectManager::GetMemorySize()
{
    uint32_t size = m_FreeEffectLights.GetMemoryUsage() + 32;
    if (m_pEffectLights)
        size += m_NumEffectLights * 504;
    return size;
}
