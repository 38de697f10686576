// The definition's question needs placed models of its attachments, so it lives beside the instances.
#include "v_modelsystem/data/V_ModelData.h"

#include "v_modelsystem/data/V_ClothAttachment.h"
#include "v_modelsystem/data/V_ModelAssetAttachment.h"
#include "v_modelsystem/data/V_ModelAssetResource.h"
#include "v_modelsystem/instance/V_Model.h"

namespace
{
template <typename Record>
bool ModelAnyByFileName(const V_ModelData& data, uint32_t count, const Record& (V_ModelData::*get)(uint32_t) const)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!(data.*get)(i).IsUsingIDs())
            return true;
    return false;
}
} // namespace

bool V_ModelData::IsUsingFileNames(V_ModelManager* pManager) const
{
    if (!m_IsUsingIDs)
        return true;
    if (ModelAnyByFileName(*this, m_MeshResourceCount, &V_ModelData::GetMeshResource) ||
        ModelAnyByFileName(*this, m_MaterialResourceCount, &V_ModelData::GetMaterialResource) ||
        ModelAnyByFileName(*this, m_TextureResourceCount, &V_ModelData::GetTextureResource) ||
        ModelAnyByFileName(*this, m_DecalResourceCount, &V_ModelData::GetDecalResource) ||
        ModelAnyByFileName(*this, m_ModelAttachmentCount, &V_ModelData::GetModelAttachment) ||
        ModelAnyByFileName(*this, m_EffectAttachmentCount, &V_ModelData::GetEffectAttachment) ||
        ModelAnyByFileName(*this, m_ClothAttachmentCount, &V_ModelData::GetClothAttachment))
        return true;
    // Every attachment is named by identifier: what the attached definitions name is asked of them, through models
    // built for the question. One that does not build names nothing.
    for (uint32_t i = 0; i < m_ModelAttachmentCount; ++i)
    {
        V_Model attached;
        attached.Init(GetModelAttachment(i).GetResourceID(), pManager, 0, false, nullptr, nullptr, 0, 0, 0);
        const V_ModelData* pData = attached.GetModelData();
        const bool usesFileNames = pData && pData->IsUsingFileNames(pManager);
        attached.Reset();
        if (usesFileNames)
            return true;
    }
    return false;
}

bool V_Model::UsesFileNames() const
{
    return m_pModelData && m_pModelData->IsUsingFileNames(m_pManager);
}
