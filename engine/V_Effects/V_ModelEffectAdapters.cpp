/*
 * Forwards the model system's effect calls to the effect data manager and to one effect manager.
 * Data is acquired and given back through the first adapter, while AddEffect in the second takes a
 * further reference on behalf of the effect it creates and marks it in m_LoadedDataID. The calls
 * that start, stop, place, scale or colour an effect resolve their handle through AdaptedEffect,
 * so a missing effect makes them do nothing.
 */
#include "V_Effects/V_ModelEffectAdapters.h"

#include "V_Effects/V_Effect.h"
#include "V_Standard/files/V_PathName.h"

#include <cstdint>

namespace
{
// Marks the reference of an effect whose data has no identifier.
constexpr int32_t kModelEffectHeldDataID = INT32_MAX;
} // namespace

V_ModelEffectDataAdapter& V_ModelEffectDataAdapter::Get()
{
    // Built on the first call, so code that runs during static initialisation can use it whatever
    // the order.
    static V_ModelEffectDataAdapter adapter;
    return adapter;
}

V_ModelEffectDataHandle V_ModelEffectDataAdapter::AcquireEffectData(uint32_t resourceID)
{
    return V_EffectDataManager::Acquire(resourceID);
}

V_ModelEffectDataHandle V_ModelEffectDataAdapter::AcquireEffectData(const V_PathName& fileName)
{
    // An empty path gives null without asking the data manager to look for a file.
    return fileName.IsEmpty() ? nullptr : V_EffectDataManager::AcquireFromFile(fileName);
}

void V_ModelEffectDataAdapter::ReleaseEffectData(V_ModelEffectDataHandle hEffectData)
{
    V_EffectDataManager::Release(hEffectData);
}

V_ModelEffectHandle V_ModelEffectManagerAdapter::AddEffect(V_ModelEffectDataHandle hEffectData, bool isAttached)
{
    const V_ModelEffectHandle hEffect = m_Manager.AddEffect(hEffectData, isAttached);
    // An effect a model lets go plays on after the model, and perhaps the definition that held its data, is gone:
    // it holds a reference of its own, which its removal gives back.
    if (hEffect && hEffect->element && V_EffectDataManager::AddRef(hEffectData))
    {
        // Reached only when AddRef succeeded, so the mark stands for a reference that is really
        // held. An ID of 12 is stored as 12, while -1 becomes INT32_MAX, which keeps held data
        // apart from the value -1.
        const int32_t resourceID = hEffect->element->m_EffectDataResourceID;
        hEffect->element->m_LoadedDataID = resourceID != -1 ? resourceID : kModelEffectHeldDataID;
    }
    return hEffect;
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
    // A missing effect is not reported as dead, so a caller that removes dead effects passes over
    // it.
    return hEffect && hEffect->element && hEffect->element->IsDead();
}

namespace
{
V_Effect* AdaptedEffect(V_ModelEffectHandle hEffect)
{
    // Folds a null handle and a handle without an effect into one null, so callers need a single
    // test.
    return hEffect ? hEffect->element : nullptr;
}
} // namespace

void V_ModelEffectManagerAdapter::StartEffect(V_ModelEffectHandle hEffect, uint32_t time)
{
    if (V_Effect* pEffect = AdaptedEffect(hEffect))
        pEffect->Start(time);
}

void V_ModelEffectManagerAdapter::StopEffect(V_ModelEffectHandle hEffect)
{
    if (V_Effect* pEffect = AdaptedEffect(hEffect))
        pEffect->Stop();
}

void V_ModelEffectManagerAdapter::StopEffectAt(V_ModelEffectHandle hEffect, uint32_t time)
{
    if (V_Effect* pEffect = AdaptedEffect(hEffect))
        pEffect->StopAt(time);
}

bool V_ModelEffectManagerAdapter::IsEffectRunning(V_ModelEffectHandle hEffect) const
{
    const V_Effect* pEffect = AdaptedEffect(hEffect);
    // False for a missing effect, as in IsEffectDead: neither answer alone shows that the effect
    // exists.
    return pEffect && pEffect->IsRunning();
}

void V_ModelEffectManagerAdapter::SetEffectPosition(V_ModelEffectHandle hEffect, const V_Vector& position)
{
    if (V_Effect* pEffect = AdaptedEffect(hEffect))
        pEffect->SetPosition(position);
}

void V_ModelEffectManagerAdapter::SetEffectOrientation(V_ModelEffectHandle hEffect, const V_Quat& orientation)
{
    if (V_Effect* pEffect = AdaptedEffect(hEffect))
        pEffect->SetOrientation(orientation);
}

void V_ModelEffectManagerAdapter::SetEffectTargetPosition(V_ModelEffectHandle hEffect, const V_Vector& position)
{
    // The target is a plain field, unlike position and orientation, which go through setters.
    if (V_Effect* pEffect = AdaptedEffect(hEffect))
        pEffect->m_TargetPosition = position;
}

void V_ModelEffectManagerAdapter::SetEffectScales(V_ModelEffectHandle hEffect, float lifeScale, float sizeScale)
{
    if (V_Effect* pEffect = AdaptedEffect(hEffect))
    {
        pEffect->SetLifeScale(lifeScale);
        pEffect->SetSizeScale(sizeScale);
    }
}

V_Color V_ModelEffectManagerAdapter::GetEffectColor(V_ModelEffectHandle hEffect,
                                                    V_ModelEffectColorChannel channel) const
{
    const V_Effect* pEffect = AdaptedEffect(hEffect);
    // White stands in for the colour of a missing effect, so the caller gets a usable value but
    // cannot tell the two cases apart.
    if (!pEffect)
        return V_COLOR_WHITE;
    // A channel other than the first one selects the second colour.
    return channel == V_MODEL_EFFECT_FIRST_COLOR ? pEffect->m_Color : pEffect->m_SecondColor;
}

void V_ModelEffectManagerAdapter::SetEffectColor(V_ModelEffectHandle hEffect, V_ModelEffectColorChannel channel,
                                                 V_Color color)
{
    // The conditional yields a reference to one of the two fields, and the assignment writes
    // through it. Particles read both colours from their effect while they live, so a change
    // reaches those already in flight.
    if (V_Effect* pEffect = AdaptedEffect(hEffect))
        (channel == V_MODEL_EFFECT_FIRST_COLOR ? pEffect->m_Color : pEffect->m_SecondColor) = color;
}

void V_ModelEffectManagerAdapter::SetEffectIntensity(V_ModelEffectHandle hEffect, float intensity)
{
    // Intensity is passed on as opacity and is not worked into the two colours.
    if (V_Effect* pEffect = AdaptedEffect(hEffect))
        pEffect->SetOpacity(intensity);
}
