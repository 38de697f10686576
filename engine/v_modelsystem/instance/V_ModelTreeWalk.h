#pragma once
// The model tree's walks, shared by the playback and animation sources.

#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_Model.h"

// The tree-wide playback operations: this model's clocks, then the attached models (those with their own
// playback left alone when skipIndependent).
template <typename Visit> void V_Model::ForAttachedModels(bool skipIndependent, Visit visit)
{
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
        if (!skipIndependent || !m_pModelData->GetModelAttachment(i).m_IsAnimationIndependent)
            visit(m_pModelAttachments[i]);
}

template <typename Visit> void V_Model::ForKeyTimers(Visit visit)
{
    const auto each = [&](V_ModelKeyFrameTimer* pTimers, uint32_t count)
    {
        for (uint32_t i = 0; pTimers && i < count; ++i)
            visit(pTimers[i]);
    };
    each(m_pMeshKeyTimers, m_MeshCount);
    each(m_pDecalKeyTimers, m_DecalAttachmentCount);
    each(m_pModelKeyTimers, m_ModelAttachmentCount);
    each(m_pEffectKeyTimers, m_EffectAttachmentCount);
    each(m_pClothKeyTimers, m_ClothAttachmentCount);
    visit(m_MaterialKeyTimer);
    visit(m_TextureKeyTimer);
}
