/*
 * Holds what the effect object kinds share: the reset state, time shifting, the default stop, and
 * the copying of surface settings into a definition. An object starts out dead, and the kind that
 * derives from it has to set its life and times. The definition is reached through GetObjectData,
 * so a kind that returns null there skips compositions and event sounds.
 */
#include "V_Effects/V_EffectObject.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectRandom.h"
#include "V_Effects/data/V_EffectObjectData.h"
#include "V_Standard/system/V_Assert.h"

V_EffectObject::V_EffectObject()
{
    ResetObject();
}

V_EffectObject::~V_EffectObject()
{
    ResetObject();
}

void V_EffectObject::ResetObject()
{
    m_DistanceSquared = 0.0f;
    m_pParentEffect = nullptr;
    m_pParentEmitter = nullptr;
    m_IsDead = true;
    m_Life = 0;
    m_StartTime = 0;
    m_LastUpdateTime = 0;
    m_FlightPath.Reset();
}

void V_EffectObject::ShiftTime(uint32_t delta)
{
    m_StartTime += delta;
    // 0 stands for no update yet; adding the delta to it would make it look like a real time.
    if (m_LastUpdateTime != 0)
        m_LastUpdateTime += delta;
    m_FlightPath.ShiftTime(delta);
}

void V_EffectObject::Stop(uint32_t, uint32_t, int32_t, int32_t)
{
    m_IsDead = true;
}

// Writes into the definition itself, so the values last until another composition is applied. An
// unknown key leaves the definition as it was.
void V_EffectApplyComposition(V_EffectObjectData& data, int32_t compositionKey)
{
    const V_CompositionData* pComposition = data.FindComposition(compositionKey);
    V_ASSERT_MSG(pComposition, u"pCompositionData");
    if (!pComposition)
        return;
    data.m_EventAction = pComposition->m_EventAction;
    data.m_HostHookID = pComposition->m_HostHookID;
    data.m_HookNormal = pComposition->m_HookNormal;
    data.m_ZeroVelocity = pComposition->m_ZeroVelocity;
    data.m_NewSpin = pComposition->m_NewSpin;
    data.SetEventIndex(pComposition->m_TargetIndex);
    data.m_EventSound = pComposition->m_EventSound;
    V_EffectFlightPathData& path = data.GetFlightPathData();
    path.m_CollisionMode = pComposition->m_CollisionMode;
    path.m_BounceValue = pComposition->m_BounceValue;
    path.m_CollisionValue = pComposition->m_CollisionValue;
    path.m_MaxBounces = pComposition->m_MaxBounces;
}

// For example, life 1000 with 100 drawn from the spread gives 1100; a detail factor of 0.5 makes
// it 550, and a life scale of 1.5 makes it 825 ms.
uint32_t V_EffectScaledLife(const V_Effect& effect, uint32_t life, uint32_t lifeSpread, float lifeDetailFactor)
{
    const float factor = effect.GetDetailFactor(lifeDetailFactor);
    const uint32_t drawn = life + V_EffectRandom::GetRandomInt(lifeSpread);
    const uint32_t scaled =
        V_EffectRoundMs(static_cast<float>(V_EffectRoundMs(static_cast<float>(drawn) * factor)) * effect.m_LifeScale);
    V_ASSERT_MSG(scaled > 0, u"m_Life > 0");
    return V_EffectClampLife(scaled);
}

void V_EffectObject::SetComposition(int32_t compositionKey)
{
    if (V_EffectObjectData* pData = GetObjectData())
        V_EffectApplyComposition(*pData, compositionKey);
}

void V_EffectObject::StartEventSound() const
{
    const V_EffectObjectData* pData = GetObjectData();
    if (pData && pData->m_EventSound != -1)
        V_Effect::StartSound(pData->m_EventSound, m_FlightPath.GetPosition());
}
