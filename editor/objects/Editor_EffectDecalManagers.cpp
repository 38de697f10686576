/*
 * Ties the life of placed effects and decals to the engine objects that draw them. Creating an
 * item takes an engine object from the document's effect or decal manager and stores its handle in
 * the editor item. Deleting goes the other way round: the engine object is handed back while the
 * item still carries the handle, then the base class deletes the item. Decals are filled from a
 * table row by one shared static routine, which also hooks up a callback for rows that blend with
 * the clouds. Without a document the managers neither take nor return engine objects.
 */
#include "editor/objects/Editor_EffectDecalManagers.h"

#include "editor/document/CMedDoc.h"

#include "V_Effects/V_Effect.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

// The handles live only in the items, so the engine effects are returned before the base class
// drops the list. Releasing changes an item's handle but not m_Items, so the node links stay valid
// during the walk.
void Editor_EffectManager::RemoveAll()
{
    for (auto* node = m_Items.GetHeadNode(); node; node = node->next)
        ReleaseEngineEffect(*static_cast<Editor_Effect*>(node->element));
    Editor_PlaceableManager::RemoveAll();
}

// An effect is returned even when no engine effect could be made for it. Its handle is then null,
// which ReleaseEngineEffect and ShowCurrentLayer both pass over.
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
    // The pointer is compared, not just the GUID: an item that was not filed, or another one
    // carrying the same GUID, is left alone together with its engine effect.
    if (FindItem(pItem->GetGUID()) != pItem)
        return;
    // An effect stored without effect data has no engine effect to give back.
    ReleaseEngineEffect(*static_cast<Editor_Effect*>(pItem));
    DeleteNamedItem(pItem);
}

// Acquire takes a reference to the effect data, and every exit after it must account for that
// reference: if AddEffect fails it is released here, otherwise it stays with the new engine
// effect.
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

// Clearing the handle afterwards makes a second call for the same effect do nothing. Without a
// document the handle stays as it is.
void Editor_EffectManager::ReleaseEngineEffect(Editor_Effect& effect)
{
    const V_EffectManager::EffectNode hEffect = effect.GetEngineEffect();
    if (hEffect == nullptr || m_pDoc == nullptr)
        return;
    m_pDoc->m_EffectManager.RemoveEffect(hEffect);
    effect.SetEngineEffect(nullptr);
}

// Goes through all filed items, not just the visible ones, so that effects on the layer being left
// are stopped too. With layer 1 passed, an effect on layer 0 is stopped and disabled, while one on
// layer 1 is started at the given time, even if it was already running.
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

// Keeps the same order as for effects: the engine decals go back while the items still hold their
// handles.
void Editor_DecalManager::RemoveAll()
{
    for (auto* node = m_Items.GetHeadNode(); node; node = node->next)
        ReleaseEngineDecal(*static_cast<Editor_Decal*>(node->element));
    Editor_PlaceableManager::RemoveAll();
}

// This signature carries no terrain layer, and an engine decal cannot be filled without the
// terrain of its layer. Callers that create items through the base class must therefore expect
// null here and use CreateDecal.
Editor_Placeable* Editor_DecalManager::CreateItem(uint32_t, uint32_t)
{
    return nullptr;
}

void Editor_DecalManager::DeleteItem(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItemToDelete", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // As with effects, only the very item filed under this GUID is deleted.
    if (FindItem(pItem->GetGUID()) != pItem)
        return;
    ReleaseEngineDecal(*static_cast<Editor_Decal*>(pItem));
    DeleteNamedItem(pItem);
}

// The layer, terrain and row are checked before anything is allocated, so a refused argument
// leaves nothing to undo. The engine decal is taken before the editor decal is made, so a used-up
// pool leaves no half-built item behind.
Editor_Decal* Editor_DecalManager::CreateDecal(uint32_t typeIndex, uint32_t guid, uint32_t terrainLayer)
{
    if (m_pDoc == nullptr)
        return nullptr;
    if (terrainLayer >= V_TERRAIN_LAYER_TOTAL)
    {
        V_Assert::RaiseAndBreak(u"terrainLayer != V_TERRAIN_LAYER_INVALID", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    V_Terrain* pActualTerrain = pEditorTerrain->GetTerrain();
    if (pActualTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    // The index is tested first, because the entry may only be read when it lies inside the array.
    if (typeIndex >= m_pDoc->m_NumEditorDecalDatas || !m_pDoc->m_pEditorDecalData[typeIndex].m_IsValidEntry)
    {
        V_Assert::RaiseAndBreak(u"pDecalData", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    const HVDECAL hDecal = m_pDoc->m_DecalManager.CreateDecal(0);
    if (hDecal == nullptr || hDecal->element == nullptr)
    {
        V_Assert::RaiseAndBreak(u"hDecal", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    const EditorDecalData& type = m_pDoc->m_pEditorDecalData[typeIndex];
    auto* pDecal = V_NewObject<Editor_Decal>(V_THIS_FILE, __LINE__);
    pDecal->SetGUID(guid);
    pDecal->SetTypeIndex(typeIndex);
    pDecal->SetPlaceableType(PLACEABLE_OBJECT_TYPE_DECAL);
    pDecal->SetTerrainLayer(terrainLayer);
    pDecal->SetEngineDecal(hDecal);
    FillEngineDecal(*pDecal, *hDecal->element, type, terrainLayer, *pActualTerrain);
    pDecal->SetName(m_pDoc->MakeUniqueName(type.m_Name));
    // The GUID has to be set by now, since the manager keeps its items sorted by it.
    AddItem(pDecal);
    m_pLastCreatedItem = pDecal;
    return pDecal;
}

// Asks the same questions as CreateDecal but without assertions, so the two must be changed
// together. True is no promise of success: the decal manager can still fail to supply an engine
// decal.
bool Editor_DecalManager::CanCreateDecal(uint32_t typeIndex, uint32_t terrainLayer) const
{
    if (m_pDoc == nullptr || terrainLayer >= V_TERRAIN_LAYER_TOTAL)
        return false;
    const Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(terrainLayer);
    return pEditorTerrain != nullptr && pEditorTerrain->GetTerrain() != nullptr &&
           typeIndex < m_pDoc->m_NumEditorDecalDatas && m_pDoc->m_pEditorDecalData[typeIndex].m_IsValidEntry;
}

// Placed decals show from their first frame at full alpha and end size, and never fade.
void Editor_DecalManager::FillEngineDecal(Editor_Decal& decal, V_Decal& engineDecal, const EditorDecalData& type,
                                          uint32_t terrainLayer, V_Terrain& terrain)
{
    // FillFromRow leaves the opacity alone, so the row's alpha is applied separately through the
    // editor decal.
    FillFromRow(*m_pDoc, engineDecal, type, terrainLayer, terrain);
    decal.SetOpacity(type.m_Alpha);
}

void Editor_DecalManager::FillFromRow(CMedDoc& doc, V_Decal& engineDecal, const EditorDecalData& row,
                                      uint32_t terrainLayer, V_Terrain& terrain)
{
    // The engine decal keeps this plain pointer, and cloud rows store the address a second time
    // for their callback, so the terrain must outlive the decal.
    engineDecal.m_pTerrain = &terrain;
    // The editor decides every frame which placed decals are drawn.
    engineDecal.m_IsAlwaysDrawn = true;
    // V_MAX_ULONG marks a row without a material. Such a decal gets a new one whose first stage
    // clamps its coordinates, so the texture does not repeat beyond its edges.
    if (row.m_MaterialResourceID == V_MAX_ULONG)
    {
        const HVMATERIAL hMaterial = V_MaterialManager::CreateMaterial();
        if (V_Material* pMaterial = V_MaterialManager::GetMaterial(hMaterial))
        {
            pMaterial->SetAddressU(0, D3DTADDRESS_CLAMP);
            pMaterial->SetAddressV(0, D3DTADDRESS_CLAMP);
            pMaterial->SetAddressW(0, D3DTADDRESS_CLAMP);
        }
        // Set by handle rather than by resource ID: ReturnEngineDecal destroys a decal's material
        // only when m_hLoadedMaterial is null.
        engineDecal.SetMaterialHandle(hMaterial);
    }
    else
        engineDecal.SetMaterial(row.m_MaterialResourceID);
    engineDecal.SetStageTexture(row.m_FirstStageTextureResourceID, 0);
    engineDecal.m_pTexCoordGenerators[0] = V_Decal::ProjectTextureCoordinates;
    if (row.m_BlendsWithClouds)
    {
        engineDecal.m_pTexCoordGenerators[1] = V_Decal::TerrainChannelTextureCoordinates;
        engineDecal.m_pPreBuildCallback = SetCloudTexturePan;
        // The callback is static and has no manager to ask, so the terrain travels as an integer
        // and is cast back in SetCloudTexturePan.
        engineDecal.m_CallbackUserValues[V_DECAL_CALLBACK_PRE_BUILD] = reinterpret_cast<uintptr_t>(&terrain);
        engineDecal.SetStageTextureHandle(doc.m_LevelSystem.GetCloudTexture(terrainLayer), 1);
    }
    engineDecal.m_StartTime = 0;
    engineDecal.m_FadeInDelay = 0;
    engineDecal.m_FadeInDuration = 0;
    engineDecal.m_FadeOutStart = V_DECAL_NEVER;
    engineDecal.m_SizeChangeDelay = 0;
    engineDecal.m_SizeChangeDuration = 0;
    // Negative sizes in the row become zero: -3.0 gives 0.0, while 2.5 stays 2.5.
    engineDecal.SetStartHeight(std::max(row.m_StartHeight, 0.0f), 0.0f);
    engineDecal.SetStartWidth(std::max(row.m_StartWidth, 0.0f), 0.0f);
    engineDecal.SetEndHeight(std::max(row.m_EndHeight, 0.0f), 0.0f);
    engineDecal.SetEndWidth(std::max(row.m_EndWidth, 0.0f), 0.0f);
    engineDecal.m_Priority = static_cast<int32_t>(row.m_Priority);
    engineDecal.m_BlendsWithTerrainDiffuse = row.m_BlendsWithTerrainDiffuse;
    engineDecal.m_MayLieOverWater = row.m_CanPlacementBeOnWater;
    engineDecal.m_IsMature = row.m_IsMature;
}

void Editor_DecalManager::ReleaseEngineDecal(Editor_Decal& decal)
{
    const HVDECAL hDecal = decal.GetEngineDecal();
    if (hDecal == nullptr || m_pDoc == nullptr)
        return;
    // The item forgets the handle first and the local copy is used for the return, so a repeated
    // call finds null and does nothing.
    decal.SetEngineDecal(nullptr);
    ReturnEngineDecal(m_pDoc->m_DecalManager, hDecal);
}

// The material has to be dealt with before RemoveDecal, because its handles are read from the
// engine decal. A handle the manager does not resolve is ignored.
void Editor_DecalManager::ReturnEngineDecal(V_DecalManager& manager, HVDECAL hDecal)
{
    V_Decal* pEngineDecal = manager.GetDecal(hDecal);
    if (pEngineDecal == nullptr)
        return;
    // A material of the decal's own is not released with the decal.
    if (pEngineDecal->m_hLoadedMaterial == nullptr && pEngineDecal->m_hMaterial != nullptr)
        V_MaterialManager::DestroyMaterial(pEngineDecal->m_hMaterial);
    manager.RemoveDecal(hDecal);
}

void Editor_DecalManager::SetCloudTexturePan(V_Decal* pDecal, uintptr_t terrain)
{
    const auto* pTerrain = reinterpret_cast<const V_Terrain*>(terrain);
    if (pDecal == nullptr || pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // A terrain without draw passes has no material to copy from and ends in the assertion below.
    const V_Material* pTerrainMaterial =
        pTerrain->GetNumDrawPasses() != 0 ? V_MaterialManager::GetMaterial(pTerrain->GetDrawPass(0)) : nullptr;
    if (pTerrainMaterial == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrainMaterial", V_THIS_FILE, __LINE__, u"");
        return;
    }
    float u = 0.0f;
    float v = 0.0f;
    pTerrainMaterial->GetTexturePan(1, u, v);
    // The working material is reached through a static call and is not this decal's own, so the
    // pan has to be written again at each build. Stage 1 receives the terrain's stage 1 pan, and
    // each of the two stages reads the coordinate set of its own number.
    V_Material& working = V_Decal::GetWorkingMaterial();
    working.SetTexCoordIndex(0, 0);
    working.SetTexCoordIndex(1, 1);
    working.SetTexturePan(1, u, v);
}
