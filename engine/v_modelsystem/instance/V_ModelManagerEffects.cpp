/*
 * Passes effect calls on to the borrowed effect manager and keeps the effects that models have let
 * go in a list, oldest at the head. New ones join at the tail, a regular update takes out the dead
 * ones, and RemoveAllEffects empties the list. All three give effects back through RemoveEffect,
 * so the effect manager has to be set while they run.
 */
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/system/V_Assert.h"

V_ModelEffectHandle V_ModelManager::AddEffect(V_ModelEffectDataHandle hEffectData)
{
    return m_pEffectManager ? m_pEffectManager->AddEffect(hEffectData, true) : nullptr;
}

void V_ModelManager::RemoveEffect(V_ModelEffectHandle hEffect)
{
    if (m_pEffectManager)
        m_pEffectManager->RemoveEffect(hEffect);
}

V_Effect* V_ModelManager::GetEffect(V_ModelEffectHandle hEffect) const
{
    return m_pEffectManager && hEffect ? hEffect->element : nullptr;
}

void V_ModelManager::AddDetachedEffect(V_ModelEffectHandle hEffect)
{
    V_ModelEffectHandle hOldest = nullptr;
    // With 512 effects held, the head goes before the new one joins, so the count stays at 512.
    if (m_DetachedEffects.GetSize() >= V_MODEL_DETACHED_EFFECT_TOTAL && m_DetachedEffects.RemoveHead(hOldest))
        RemoveEffect(hOldest);
    m_DetachedEffects.AddTail(hEffect);
}

void V_ModelManager::UpdateDetachedEffects()
{
    if (!m_pEffectManager)
    {
        m_DetachedEffects.Reset(V_MODEL_DETACHED_EFFECT_TOTAL, 0);
        return;
    }
    for (auto* hNode = m_DetachedEffects.GetHeadNode(); hNode;)
    {
        // Read before the node can be removed, as hNode must not be used after that.
        auto* hNext = hNode->next;
        const V_ModelEffectHandle hEffect = hNode->element;
        const V_Effect* pEffect = GetEffect(hEffect);
        V_ASSERT(pEffect);
        if (pEffect && m_pEffectManager->IsEffectDead(hEffect))
        {
            RemoveEffect(hEffect);
            m_DetachedEffects.Remove(hNode);
        }
        hNode = hNext;
    }
}

void V_ModelManager::RemoveAllEffects()
{
    // Only the effects this manager keeps: the effect manager is shared, and the effects others placed in it (the
    // editor's placed effects) run on. Models give their attached effects back themselves.
    V_ModelEffectHandle hEffect = nullptr;
    while (m_DetachedEffects.RemoveHead(hEffect))
        RemoveEffect(hEffect);
}
