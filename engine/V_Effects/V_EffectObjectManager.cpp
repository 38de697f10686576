/*
 * Keeps four pools of effect objects, each an array with a list of the slots that are free. Init
 * empties the pools, sizes them anew and fills the lists; the getters then take from the head of a
 * list, and ReleaseObject adds to the tail of the list that the object's type selects. The pools
 * are static, so the whole process shares them, and they hold no objects until Init has run.
 */
#include "V_Effects/V_EffectObjectManager.h"

#include "V_Effects/V_Beam.h"
#include "V_Effects/V_BeamNode.h"
#include "V_Effects/V_EffectLight.h"
#include "V_Effects/V_Particle.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

V_EffectObjectManager::Pool<V_Particle> V_EffectObjectManager::m_Particles;
V_EffectObjectManager::Pool<V_BeamNode> V_EffectObjectManager::m_BeamNodes;
V_EffectObjectManager::Pool<V_Beam> V_EffectObjectManager::m_Beams;
V_EffectObjectManager::Pool<V_EffectLight> V_EffectObjectManager::m_EffectLights;

template <typename T> void V_EffectObjectManager::Pool<T>::Create(uint32_t count, const char16_t* name)
{
    m_Count = count != 0 ? count : 1;
    m_Free.Reset(m_Count, m_Count);
    m_Objects.Allocate(m_Count, V_THIS_FILE, __LINE__);
    V_ASSERT_MSG(m_Objects.GetData(), name);
}

template <typename T> void V_EffectObjectManager::Pool<T>::Refill()
{
    // Without this, slots still free would be listed twice. Objects on loan are listed again as
    // well, so a pointer taken before a Reset must not be used or released after it.
    m_Free.RemoveAll();
    // The data test keeps the list empty when the array could not be allocated.
    for (uint32_t i = 0; i < m_Count && m_Objects.GetData(); ++i)
        m_Free.AddTail(m_Objects.GetSlot(i));
}

template <typename T> void V_EffectObjectManager::Pool<T>::Destroy()
{
    m_Objects.Free();
    m_Count = 0;
    m_Free.FreeAll();
}

template <typename T> T* V_EffectObjectManager::Pool<T>::Take()
{
    // With releases going to the tail, a returned object is lent out again after the slots that
    // were already waiting.
    return m_Objects.Build(m_Free.RemoveHead());
}

template <typename T> uint32_t V_EffectObjectManager::Pool<T>::GetMemorySize(uint32_t perObject) const
{
    // The caller supplies the size of one object: 256 beams at 733 count as 187648, plus the
    // list's own memory.
    return m_Free.GetMemoryUsage() + (m_Objects.GetData() ? m_Count * perObject : 0);
}

void V_EffectObjectManager::Init(uint32_t numParticles, uint32_t numBeamNodes, uint32_t numBeams,
                                 uint32_t numEffectLights)
{
    // A repeated Init frees the old arrays first, which ends the life of objects taken from them.
    Kill();
    m_Particles.Create(numParticles, u"m_pParticles");
    m_BeamNodes.Create(numBeamNodes, u"m_pBeamNodes");
    m_Beams.Create(numBeams, u"m_pBeams");
    m_EffectLights.Create(numEffectLights, u"m_pEffectLights");
    Reset();
}

void V_EffectObjectManager::Reset()
{
    m_Particles.Refill();
    m_BeamNodes.Refill();
    m_Beams.Refill();
    m_EffectLights.Refill();
}

void V_EffectObjectManager::Kill()
{
    m_Particles.Destroy();
    m_BeamNodes.Destroy();
    m_Beams.Destroy();
    m_EffectLights.Destroy();
}

V_Particle* V_EffectObjectManager::GetParticle()
{
    return m_Particles.Take();
}

V_BeamNode* V_EffectObjectManager::GetBeamNode()
{
    return m_BeamNodes.Take();
}

V_Beam* V_EffectObjectManager::GetBeam()
{
    return m_Beams.Take();
}

V_EffectLight* V_EffectObjectManager::GetEffectLight()
{
    return m_EffectLights.Take();
}

void V_EffectObjectManager::ReleaseObject(V_EffectObject* pObject)
{
    if (!pObject)
        return;
    // The casts below are unchecked, so the kind an object reports has to match its real class.
    switch (pObject->GetType())
    {
    case V_EFFECT_KIND_PARTICLE:
        m_Particles.m_Free.AddTail(static_cast<V_Particle*>(pObject));
        break;
    case V_EFFECT_KIND_BEAM_NODE:
        m_BeamNodes.m_Free.AddTail(static_cast<V_BeamNode*>(pObject));
        break;
    case V_EFFECT_KIND_BEAM:
        m_Beams.m_Free.AddTail(static_cast<V_Beam*>(pObject));
        break;
    case V_EFFECT_KIND_LIGHT:
        m_EffectLights.m_Free.AddTail(static_cast<V_EffectLight*>(pObject));
        break;
    default:
        break;
    }
}

uint32_t V_EffectObjectManager::GetMemorySize()
{
    return m_Particles.GetMemorySize(724) + m_BeamNodes.GetMemorySize(496) + m_Beams.GetMemorySize(733) +
           m_EffectLights.GetMemorySize(504) + 32;
}
