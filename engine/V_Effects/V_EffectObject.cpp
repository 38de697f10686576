#include "V_Effects/V_EffectObject.h"

#include "V_Effects/data/V_EffectObjectData.h"
#include "V_Standard/V_Assert.h"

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
    if (m_LastUpdateTime != 0)
        m_LastUpdateTime += delta;
    m_FlightPath.ShiftTime(delta);
}

void V_EffectObject::Stop(uint32_t, uint32_t, int32_t, int32_t)
{
    m_IsDead = true;
}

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
