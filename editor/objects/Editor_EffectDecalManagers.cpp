#include "editor/objects/Editor_EffectDecalManagers.h"

#include "editor/CMedDoc.h"

#include "V_Standard/V_Assert.h"
#include "V_Standard/V_MemoryManager.h"

namespace
{
// Removes the item of the manager and deletes it; an item of another manager is left alone.
void DeletePlacedItem(Editor_PlaceableManager& manager, Editor_Placeable* pItem)
{
    V_ASSERT(pItem);
    if (pItem != nullptr && manager.RemoveItem(pItem->GetGUID()) == pItem)
        V_DeleteObject(pItem);
}
} // namespace

Editor_Placeable* Editor_EffectManager::CreateItem(uint32_t typeIndex, uint32_t guid)
{
    auto* pEffect = V_NewObject<Editor_Effect>(V_THIS_FILE, __LINE__);
    pEffect->SetGUID(guid);
    pEffect->SetPlaceableType(PLACEABLE_OBJECT_TYPE_EFFECT);
    pEffect->SetTypeIndex(typeIndex);
    pEffect->m_EffectIndex = static_cast<int32_t>(typeIndex);
    pEffect->m_SecondEffectIndex = static_cast<int32_t>(typeIndex);
    return pEffect;
}

void Editor_EffectManager::DeleteItem(Editor_Placeable* pItem)
{
    DeletePlacedItem(*this, pItem);
}

Editor_Placeable* Editor_DecalManager::CreateItem(uint32_t typeIndex, uint32_t guid)
{
    return CreateDecal(typeIndex, guid, V_MAX_ULONG);
}

void Editor_DecalManager::DeleteItem(Editor_Placeable* pItem)
{
    DeletePlacedItem(*this, pItem);
}

Editor_Decal* Editor_DecalManager::CreateDecal(uint32_t typeIndex, uint32_t guid, uint32_t terrainLayer)
{
    if (m_pDoc == nullptr || typeIndex >= m_pDoc->m_NumEditorDecalDatas ||
        !m_pDoc->m_pEditorDecalData[typeIndex].m_IsValidEntry)
        return nullptr;
    auto* pDecal = V_NewObject<Editor_Decal>(V_THIS_FILE, __LINE__);
    pDecal->SetGUID(guid);
    pDecal->SetPlaceableType(PLACEABLE_OBJECT_TYPE_DECAL);
    pDecal->SetTypeIndex(typeIndex);
    pDecal->SetTerrainLayer(terrainLayer);
    pDecal->SetName(m_pDoc->MakeUniqueName(m_pDoc->m_pEditorDecalData[typeIndex].m_Name));
    AddItem(pDecal);
    m_pLastCreatedItem = pDecal;
    return pDecal;
}
