/*
 * Keeps one effect handle per attachment slot in step with the model's level of detail, enabled
 * state and placement. UpdateEffectAttachments creates, moves and retires effects as time passes,
 * while the other methods stop, remove, rescale or recolour what the slots hold. A null handle
 * marks an empty slot, which the next update may fill again, so a handle is cleared once its
 * effect has been given up. Creation, removal and detaching go through m_pManager; running state
 * and appearance go through its effect manager.
 */
#include "v_modelsystem/instance/V_Model.h"

#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_ModelManager.h"

#include "V_Standard/system/V_Assert.h"

namespace
{
// Effects have one size: the mean of the model's three scale components.
float ModelEffectScale(const V_Vector& scale)
{
    // An uneven scale of 1, 2 and 3 gives 2 for the effect.
    return (scale.x + scale.y + scale.z) * 0.33333334f;
}

// Effects start a little in the past, so that a new one shows its first particles at once.
constexpr uint32_t kModelEffectLeadTime = 100;
} // namespace

V_ModelEffectManager* V_Model::EffectManager() const
{
    return m_pManager ? m_pManager->GetEffectManager() : nullptr;
}

void V_Model::UpdateEffectAttachments(uint32_t time, const V_Matrix& world)
{
    if (!m_ppEffectAttachments)
        return;
    V_ASSERT(m_pModelData);
    V_ASSERT(m_pManager);
    // Without an effect manager no effect is ever created, so every slot is empty and stays so.
    V_ModelEffectManager* pEffects = EffectManager();
    if (!m_pModelData || !pEffects)
        return;
    for (uint32_t i = 0; i < m_EffectAttachmentCount; ++i)
    {
        V_ModelEffectHandle& hEffect = m_ppEffectAttachments[i];
        if (!m_pModelData->IsEffectAttachmentInLOD(i, m_LOD) || !IsEffectAttachmentEnabled(i))
        {
            // A running effect is left to finish on its own; one that no longer runs would only be forgotten.
            if (hEffect && pEffects->IsEffectRunning(hEffect))
            {
                // Detaching hands the stopped effect to the manager, because the slot is about to
                // forget it. If the attachment comes back, a new effect is created; the old one is
                // not resumed.
                pEffects->StopEffectAt(hEffect, time);
                m_pManager->AddDetachedEffect(hEffect);
            }
            else if (hEffect)
                m_pManager->RemoveEffect(hEffect);
            hEffect = nullptr;
            continue;
        }
        bool isNew = false;
        if (!hEffect)
        {
            const V_ModelEffectDataHandle hData =
                m_pModelData->AreEffectDataHandlesHeld() ? m_pModelData->GetEffectDataHandle(i) : nullptr;
            // No data handle yet leaves the slot empty, and the next update tries again.
            if (!hData)
                continue;
            hEffect = m_pManager->AddEffect(hData);
            if (!hEffect)
                continue;
            const float scale = ModelEffectScale(m_Scale);
            // Set here for a new effect and not repeated on later updates; a change of m_Scale
            // reaches running effects through ScaleEffects.
            pEffects->SetEffectScales(hEffect, scale, scale);
            isNew = true;
        }
        else if (pEffects->IsEffectDead(hEffect))
        {
            // The slot is emptied but not refilled in this pass. The next update finds it empty
            // and creates a new effect, so one that ends by itself starts over while its
            // attachment stays enabled.
            m_pManager->RemoveEffect(hEffect);
            hEffect = nullptr;
            continue;
        }

        const bool hasTarget = m_pModelData->GetEffectAttachment(i).HasTarget();
        V_Matrix transform;
        V_Matrix target;
        PlaceEffectAttachment(i, world, transform, hasTarget ? &target : nullptr);
        V_Vector position;
        transform.GetTranslation(position);
        pEffects->SetEffectPosition(hEffect, position);
        V_Quat orientation;
        transform.GetRotation(orientation);
        pEffects->SetEffectOrientation(hEffect, orientation);
        if (hasTarget)
        {
            target.GetTranslation(position);
            pEffects->SetEffectTargetPosition(hEffect, position);
        }
        // Started after it has been placed and scaled, so its first particles appear at the
        // attachment. At time 5000 the start is given as 4900.
        if (isNew)
            pEffects->StartEffect(hEffect, time - kModelEffectLeadTime);
    }
}

void V_Model::StopEffects()
{
    // Cleared before the slot test, so the flag goes off even for a model without effect slots.
    m_EffectsEnabled = 0;
    if (!m_ppEffectAttachments)
        return;
    V_ASSERT(m_pManager);
    V_ModelEffectManager* pEffects = EffectManager();
    for (uint32_t i = 0; m_pManager && i < m_EffectAttachmentCount; ++i)
    {
        V_ModelEffectHandle& hEffect = m_ppEffectAttachments[i];
        if (!hEffect)
            continue;
        if (pEffects)
            pEffects->StopEffect(hEffect);
        // Detached even when there is no effect manager to stop it, so the slot can be cleared
        // without losing the effect.
        m_pManager->AddDetachedEffect(hEffect);
        hEffect = nullptr;
    }
}

void V_Model::RemoveEffectAttachment(uint32_t attachmentIndex)
{
    V_ASSERT(attachmentIndex < m_EffectAttachmentCount);
    V_ASSERT(m_pManager);
    if (attachmentIndex >= m_EffectAttachmentCount || !m_pManager || !m_ppEffectAttachments)
        return;
    // Removes the effect outright, whereas StopEffects detaches it.
    m_pManager->RemoveEffect(m_ppEffectAttachments[attachmentIndex]);
    m_ppEffectAttachments[attachmentIndex] = nullptr;
}

void V_Model::RemoveEffectAttachments(bool recursive)
{
    for (uint32_t i = 0; i < m_EffectAttachmentCount; ++i)
        RemoveEffectAttachment(i);
    // Passes true down, so the whole tree of attached models is covered, not just the first level.
    for (uint32_t i = 0; recursive && i < m_ModelAttachmentCount; ++i)
        m_pModelAttachments[i].RemoveEffectAttachments(true);
}

// Needed after m_Scale changes, because an update leaves the scale of an existing effect alone.
void V_Model::ScaleEffects()
{
    V_ModelEffectManager* pEffects = EffectManager();
    const float scale = ModelEffectScale(m_Scale);
    for (uint32_t i = 0; pEffects && m_ppEffectAttachments && i < m_EffectAttachmentCount; ++i)
        if (m_ppEffectAttachments[i])
            pEffects->SetEffectScales(m_ppEffectAttachments[i], scale, scale);
}

// The colours an effect starts a variant with: the first mesh's tint, its ambient colour and its diffuse alpha.
void V_Model::ResetEffectColors()
{
    V_ModelEffectManager* pEffects = EffectManager();
    if (!pEffects || !m_pModelColorData || m_MeshCount == 0)
        return;
    const V_ModelColorData& colors = m_pModelColorData[0];
    for (uint32_t i = 0; m_ppEffectAttachments && i < m_EffectAttachmentCount; ++i)
    {
        const V_ModelEffectHandle hEffect = m_ppEffectAttachments[i];
        // Skips a slot whose effect the manager does not find. m_pManager needs no test here,
        // since pEffects could only come from it.
        if (!m_pManager->GetEffect(hEffect))
            continue;
        pEffects->SetEffectColor(hEffect, V_MODEL_EFFECT_FIRST_COLOR, colors.m_TintColor);
        pEffects->SetEffectColor(hEffect, V_MODEL_EFFECT_SECOND_COLOR, colors.m_Ambient.GetColor());
        // The diffuse alpha serves as the intensity, so a model faded to 0.5 gives its effects
        // 0.5.
        pEffects->SetEffectIntensity(hEffect, colors.m_Diffuse.a);
    }
}
