#include "editor/objects/Editor_EffectManager.h"

#include "editor/document/CMedDoc.h"

#include "V_Effects/V_Effect.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

void Editor_EffectManager::RemoveAll()
{
    for (auto* node = m_Items.GetHeadNode(); node; node = node->next)
        ReleaseEngineEffect(*static_cast<Editor_Effect*>(node->element));
    Editor_PlaceableManager::RemoveAll();
}

Editor_Placeable* Editor_EffectManager::CreateItem(uint32_t typeIndex, uint32_t guid)
{
    auto* pEffect = V_NewObject<Editor_Effect>(V_THIS_FILE, __LINE__);
    pEffect->SetGUID(guid);
    pEffect->SetPlaceableType(PLACEABLE_OBJECT_TYPE_EFFECT);
    pEffect->SetTypeIndex(typeIndex);
    pEffect->m_EffectIndex = static_cast<int32_t>(typeIndex);
    pEffect->m_SecondEffectIndex = static_cast<int32_t>(typeIndex);
    pEffect->SetEngineEffect(CreateEngineEffect(typeIndex));
    return pEffect;
}

void Editor_EffectManager::DeleteItem(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItemToDelete", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (FindItem(pItem->GetGUID()) != pItem)
        return;
    // An effect stored without effect data has no engine effect to give back.
    ReleaseEngineEffect(*static_cast<Editor_Effect*>(pItem));
    DeleteNamedItem(pItem);
}

V_EffectManager::EffectNode Editor_EffectManager::CreateEngineEffect(uint32_t effectDataID)
{
    if (m_pDoc == nullptr)
        return nullptr;
    const V_EffectDataHandle hEffectData = V_EffectDataManager::Acquire(effectDataID);
    if (hEffectData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"hEffectData != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    const V_EffectManager::EffectNode hEffect = m_pDoc->m_EffectManager.AddEffect(hEffectData, false);
    if (hEffect == nullptr)
    {
        V_Assert::RaiseAndBreak(u"hNewEffect != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
        V_EffectDataManager::Release(hEffectData);
        return nullptr;
    }
    // The effect holds the reference taken here; its removal gives it back.
    hEffect->element->m_LoadedDataID = static_cast<int32_t>(effectDataID);
    return hEffect;
}

void Editor_EffectManager::ReleaseEngineEffect(Editor_Effect& effect)
{
    const V_EffectManager::EffectNode hEffect = effect.GetEngineEffect();
    if (hEffect == nullptr || m_pDoc == nullptr)
        return;
    m_pDoc->m_EffectManager.RemoveEffect(hEffect);
    effect.SetEngineEffect(nullptr);
}

void Editor_EffectManager::ShowCurrentLayer(uint32_t terrainLayer, uint32_t time)
{
    for (auto* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        const V_EffectManager::EffectNode hEffect = static_cast<Editor_Effect*>(node->element)->GetEngineEffect();
        V_Effect* pEffect = hEffect != nullptr ? hEffect->element : nullptr;
        if (pEffect == nullptr)
            continue;
        if (node->element->GetTerrainLayer() != terrainLayer)
        {
            pEffect->Stop();
            pEffect->m_IsEnabled = false;
        }
        else
        {
            pEffect->Start(time);
            pEffect->m_IsEnabled = true;
        }
    }
}
