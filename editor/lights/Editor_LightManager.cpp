/*
 * Keeps the editor's point lights and each layer's global light in step with the engine lights
 * that shine for them. A point light borrows an engine light through GiveEngineLight, at creation
 * or at a later RefreshAllLights, and the changes that hand engine lights out or back are mostly
 * followed by SortEngineLights. The current terrain layer of the document decides which lights are
 * enabled, and the global light of a layer supplies the time of day for its point lights. The
 * chosen and hovered lit objects are held as GUIDs and looked up again on use, and the two marking
 * methods compare light IDs with the lists the lit objects carry.
 */
#include "editor/lights/Editor_LightManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/lights/PlaceLightCmd.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/placeables/Editor_MarkerModel.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "game/GameConstants.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <initializer_list>

Editor_LightManager::Editor_LightManager()
{
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        m_GlobalLights[layer].SetTerrainLayer(layer);
}

void Editor_LightManager::Init()
{
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        CreateGlobalLight(layer);
    m_IsInitialised = true;
}

void Editor_LightManager::Free()
{
    // RemoveAll still works on the suns of the global lights, so it runs before they are released.
    RemoveAll();
    for (Editor_GlobalLight& globalLight : m_GlobalLights)
        globalLight.Release();
    m_IsInitialised = false;
}

void Editor_LightManager::CreateGlobalLight(uint32_t terrainLayer)
{
    if (terrainLayer >= V_TERRAIN_LAYER_TOTAL)
    {
        V_Assert::RaiseAndBreak(u"terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The engine lights are made again when the light is next applied.
    m_GlobalLights[terrainLayer].Release();
    m_GlobalLights[terrainLayer].Init();
    m_HasGlobalLight[terrainLayer] = true;
}

void Editor_LightManager::DestroyGlobalLight(uint32_t terrainLayer)
{
    if (terrainLayer >= V_TERRAIN_LAYER_TOTAL)
    {
        V_Assert::RaiseAndBreak(u"terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // A layer already without a global light is left alone, so a second call releases nothing and
    // does not sort.
    if (!m_HasGlobalLight[terrainLayer])
        return;
    m_GlobalLights[terrainLayer].Release();
    m_GlobalLights[terrainLayer].Init();
    // The flag, not the array slot, tells whether the layer has a global light. The slot is
    // initialised again above, but ApplyGlobalLights and GetGlobalLight pass over it until
    // CreateGlobalLight sets the flag.
    m_HasGlobalLight[terrainLayer] = false;
    SortEngineLights();
}

void Editor_LightManager::ApplyGlobalLights()
{
    // Without a document, layer 0 counts as the current one.
    const uint32_t currentLayer = m_pDoc != nullptr ? m_pDoc->m_CurrentTerrainLayer : 0;
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
    {
        if (m_HasGlobalLight[layer])
            m_GlobalLights[layer].Apply(layer == currentLayer);
    }
}

void Editor_LightManager::RefreshAllLights()
{
    // The device is emptied first and filled last. In between, the enabled flags of the global and
    // point lights are settled and the lights sorted, because ActivateLights at the end works from
    // both.
    V_LightManager::DeactivateAllLights();
    ApplyGlobalLights();
    const uint32_t currentLayer = m_pDoc != nullptr ? m_pDoc->m_CurrentTerrainLayer : 0;
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        auto* pLight = static_cast<Editor_Light*>(node->element);
        // Lights read while the engine's lights were not there get theirs now.
        if (pLight->GetActualLight() == V_INVALID_HANDLE && !GiveEngineLight(*pLight))
            continue;
        if (V_Light* pEngineLight = V_LightManager::GetLight(pLight->GetActualLight()))
            pEngineLight->m_IsEnabled = pLight->GetTerrainLayer() == currentLayer;
    }
    SortEngineLights();
    Editor_ActualLightManager::ActivateLights();
}

float Editor_LightManager::GetLayerTime(uint32_t terrainLayer)
{
    const Editor_GlobalLight* pGlobalLight = GetGlobalLight(terrainLayer);
    return pGlobalLight != nullptr ? pGlobalLight->m_InitialTime : 0.0f;
}

bool Editor_LightManager::GiveEngineLight(Editor_Light& light)
{
    // Calling this for a light that already has an engine light changes nothing and counts as
    // success, so callers need not test first.
    if (light.GetActualLight() != V_INVALID_HANDLE)
        return true;
    const V_LightHandle hLight = Editor_ActualLightManager::CreateLight(V_LIGHT_TYPE_POINT);
    if (hLight == V_INVALID_HANDLE)
        return false;
    light.SetActualLight(hLight);
    // The engine light joins the light sort of the light's layer where the light stands.
    light.SetTerrainLayer(light.GetTerrainLayer());
    hLight->element->SetPosition(light.GetPosition());
    // Without a document there is no current layer to compare with, and the light is enabled.
    hLight->element->m_IsEnabled = m_pDoc == nullptr || light.GetTerrainLayer() == m_pDoc->m_CurrentTerrainLayer;
    light.UpdateEngineLight(GetLayerTime(light.GetTerrainLayer()));
    return true;
}

void Editor_LightManager::UpdateLayerLights(uint32_t terrainLayer, float time)
{
    for (Node* node = m_Items.GetHeadNode(); node; node = node->next)
    {
        if (node->element->GetTerrainLayer() == terrainLayer)
            static_cast<Editor_Light*>(node->element)->UpdateEngineLight(time);
    }
}

void Editor_LightManager::SortEngineLights()
{
    V_LightManager::SortLights(CompareLightPriority, false);
}

int32_t Editor_LightManager::CompareLightPriority(const V_Light* pLightA, const V_Light* pLightB)
{
    // The keys are compared rather than subtracted, so keys far apart cannot overflow the result.
    // Keys 7 and 3 give 1, keys 3 and 7 give -1, and equal keys give 0.
    if (pLightA->m_SortKey == pLightB->m_SortKey)
        return 0;
    return pLightB->m_SortKey < pLightA->m_SortKey ? 1 : -1;
}

Editor_Placeable* Editor_LightManager::CreateItem(uint32_t, uint32_t)
{
    V_Assert::RaiseAndBreak(u"This should not be used!", V_THIS_FILE, __LINE__, u"");
    return nullptr;
}

void Editor_LightManager::DeleteItem(Editor_Placeable* pItem)
{
    if (pItem == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pItemToDelete", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The light gives its engine light back as it is deleted.
    DeleteNamedItem(pItem);
    // The item is gone by now and its engine light handed back, so the order is made again from
    // the lights still in use.
    SortEngineLights();
}

void Editor_LightManager::DeleteLayerLights(uint32_t terrainLayer)
{
    DeleteAllOnLayer(terrainLayer);
    DestroyGlobalLight(terrainLayer);
}

void Editor_LightManager::RemoveAll()
{
    // Each light gives its engine light back as it is deleted, whether or not the device is there.
    Editor_PlaceableManager::RemoveAll();
    for (Editor_GlobalLight& globalLight : m_GlobalLights)
    {
        // The old key frames go before the white one is added, so the sun ends with exactly one,
        // whatever the level had given it.
        globalLight.GetSun()->GetKeyFrameList().Clear();
        globalLight.GetSun()->AddKeyFrame(0.0f, V_COLOR_WHITE, V_COLOR_WHITE);
    }
    SortEngineLights();
    // V_MAX_ULONG stands for no object, and FindLitObject tests for it before searching. A GUID
    // left over from the old level could match an object of the next one.
    m_ChosenLitObjectGUID = V_MAX_ULONG;
    m_HoveredLitObjectGUID = V_MAX_ULONG;
}

Editor_Light* Editor_LightManager::CreatePointLight(uint32_t guid, uint32_t terrainLayer)
{
    V_ASSERT(m_pDoc);
    if (m_pDoc == nullptr)
        return nullptr;
    // The light is shown at the time of day of its layer's global light, so a layer without one is
    // refused before anything is allocated.
    if (GetGlobalLight(terrainLayer) == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pGlobalLights[ terrainLayer ]", V_THIS_FILE, __LINE__, u"");
        return nullptr;
    }
    Editor_Light* pLight = V_NewObject<Editor_Light>(V_THIS_FILE, __LINE__);
    pLight->SetGUID(guid);
    pLight->SetTerrainLayer(terrainLayer);
    // The marker model comes before the name and the list. When it fails, the light is in no list
    // yet and can simply be deleted.
    if (!Editor_MarkerModel::Give(*m_pDoc, *pLight, LIGHT_MARKER_MODEL_ID))
    {
        V_DeleteObject(pLight);
        return nullptr;
    }
    V_String base;
    base = u"Point Light";
    pLight->SetName(m_pDoc->MakeUniqueName(base));
    AddItem(pLight);
    m_pLastCreatedItem = pLight;
    // Running out of engine lights does not undo the creation: the light stays in the list and is
    // returned, and RefreshAllLights asks for an engine light again.
    if (GiveEngineLight(*pLight))
        pLight->ShowNearestKeyFrame(GetLayerTime(terrainLayer));
    SortEngineLights();
    return pLight;
}

void Editor_LightManager::MoveLightTo(Editor_Light& light, const V_Vector& position)
{
    light.SetPosition(position);
    if (light.FollowsTerrain() || m_pDoc == nullptr)
        return;
    // The offset is measured at the new place, before DropToTerrain runs. A light moved to height
    // 12 where the ground is at 9 gets an offset of 3.
    light.SetHeightOffset(position.z -
                          m_pDoc->m_TerrainManager.GetHeight(light.GetTerrainLayer(), position.x, position.y));
    light.DropToTerrain();
}

void Editor_LightManager::PasteLights()
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (m_CopiedItems.IsEmpty() || m_pDoc->m_pRasterView == nullptr)
        return;
    ClearSelection();
    const V_Terrain* pTerrain = GetPasteTerrain(*m_pDoc);
    if (pTerrain == nullptr)
        return;
    V_Vector center;
    GetListCenter(center);
    const V_Vector pickPoint = m_pDoc->m_pRasterView->m_LastPickPoint;
    // This turns true with the first command that succeeds. If the first of three lights fails,
    // the second is still executed with false and the third with true. In the loop ExecuteCommand
    // stands left of the || so that it runs for each light; with the operands swapped, the lights
    // after the first success would be skipped.
    bool hasStep = false;
    for (Node* node = m_CopiedItems.GetHeadNode(); node; node = node->next)
    {
        const auto* pLight = static_cast<const Editor_Light*>(node->element);
        auto* pCmd = V_NewObject<PlaceLightCmd>(V_THIS_FILE, __LINE__);
        pCmd->InitCopy(m_pDoc, GetPastePosition(*pTerrain, pLight->GetPosition(), center, pickPoint), *pLight);
        // The whole paste is one step.
        hasStep = m_pDoc->ExecuteCommand(pCmd, hasStep) || hasStep;
    }
}

bool Editor_LightManager::SelectAt(const V_Vector& start, const V_Vector& end, bool toggle, bool add)
{
    // This method lists toggle before add, while the call passes add before toggle. Both are bool,
    // so a mix-up would compile without a word.
    const bool hit = Editor_PlaceableManager::SelectAt(start, end, add, toggle);
    if (hit)
        ForgetChosenObject();
    return hit;
}

void Editor_LightManager::SelectInFrustum(const RECT& rect)
{
    Editor_PlaceableManager::SelectInFrustum(rect);
    // The call above gives no result here, so the selection list itself is asked. While it is
    // empty, the chosen object stays chosen.
    if (!m_SelectedItems.IsEmpty())
        ForgetChosenObject();
}

void Editor_LightManager::PickObject(const V_Vector& start, const V_Vector& direction)
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const Editor_Placeable* pHovered = m_pDoc->m_EditorObjectManager.PickNearest(start, direction);
    m_HoveredLitObjectGUID = pHovered != nullptr ? pHovered->GetGUID() : V_MAX_ULONG;
}

bool Editor_LightManager::ChooseHoveredObject()
{
    // The old choice is let go before the new one is selected. The hovered object may be the
    // chosen one, and in the other order it would end up chosen but deselected. It also means that
    // a click on nothing drops the choice.
    ForgetChosenObject();
    Editor_Placeable* pHovered = GetHoveredLitObject();
    if (pHovered == nullptr)
        return false;
    m_ChosenLitObjectGUID = pHovered->GetGUID();
    pHovered->SetSelected(true);
    return true;
}

void Editor_LightManager::ForgetChosenObject()
{
    // The chosen object is found through its GUID, so it is deselected before the GUID is reset.
    if (Editor_Placeable* pChosen = GetChosenLitObject())
        pChosen->SetSelected(false);
    m_ChosenLitObjectGUID = V_MAX_ULONG;
}

Editor_Placeable* Editor_LightManager::FindLitObject(uint32_t guid) const
{
    if (guid == V_MAX_ULONG || m_pDoc == nullptr)
        return nullptr;
    return m_pDoc->m_EditorObjectManager.FindItem(guid);
}

Editor_Placeable* Editor_LightManager::GetChosenLitObject() const
{
    return FindLitObject(m_ChosenLitObjectGUID);
}

Editor_Placeable* Editor_LightManager::GetHoveredLitObject() const
{
    return FindLitObject(m_HoveredLitObjectGUID);
}

void Editor_LightManager::MarkObjectsLitBySelection()
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    Editor_PlaceableObjectsManager& hub = m_pDoc->m_EditorObjectManager;
    const std::initializer_list<Editor_PlaceableManager*> kinds = {&hub.m_UnitManager, &hub.m_ObjectManager,
                                                                   &hub.m_BuildingManager};
    // The marks are cleared once, before the lights are walked, and the walk below only sets them.
    // With lights 3 and 7 selected, an object reached by 7 alone is passed over for 3 and marked
    // for 7; clearing per light would leave just the last light's marks.
    for (Editor_PlaceableManager* pKind : kinds)
        for (Node* node = pKind->GetVisibleItems().GetHeadNode(); node; node = node->next)
            if (auto* pObject = dynamic_cast<Editor_Object*>(node->element))
                pObject->m_IsColliding = false;
    if (!m_pDoc->m_ShowCollidingObjects)
        return;
    for (Node* lightNode = m_SelectedItems.GetHeadNode(); lightNode; lightNode = lightNode->next)
    {
        const auto* pLight = static_cast<const Editor_Light*>(lightNode->element);
        // A light may be without an engine light, so the handle is tested before its element is
        // cast and read for the ID.
        if (!Editor_ActualLightManager::IsHandedOut(pLight->GetActualLight()))
            continue;
        const uint16_t lightID =
            static_cast<const Editor_ActualLight*>(pLight->GetActualLight()->element)->GetLightID();
        for (Editor_PlaceableManager* pKind : kinds)
            for (Node* node = pKind->GetVisibleItems().GetHeadNode(); node; node = node->next)
            {
                auto* pObject = dynamic_cast<Editor_Object*>(node->element);
                // HasLight is asked for the ID that Editor_LitObjectDrawer::AssignLights gives to
                // AddLight, so the marks follow the latest assignment of lights.
                if (pObject != nullptr && pObject->GetTerrainLayer() == pLight->GetTerrainLayer() &&
                    pObject->HasLight(lightID))
                    pObject->m_IsColliding = true;
            }
    }
}

void Editor_LightManager::MarkLightsOfChosenObject()
{
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    for (Node* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
        static_cast<Editor_Light*>(node->element)->SetColliding(false);
    if (!m_pDoc->m_ShowCollidingLights)
        return;
    // The cast gives null both when nothing is chosen and when the chosen object is no lit
    // placeable. The marks are already cleared in either case.
    const auto* pChosen = dynamic_cast<const Editor_LitPlaceable*>(GetChosenLitObject());
    if (pChosen == nullptr)
        return;
    for (Node* node = m_VisibleItems.GetHeadNode(); node; node = node->next)
    {
        auto* pLight = static_cast<Editor_Light*>(node->element);
        if (!Editor_ActualLightManager::IsHandedOut(pLight->GetActualLight()))
        {
            V_Assert::RaiseAndBreak(u"pActualLight", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        const uint16_t lightID =
            static_cast<const Editor_ActualLight*>(pLight->GetActualLight()->element)->GetLightID();
        if (pChosen->HasLight(lightID))
            pLight->SetColliding(true);
    }
}

Editor_GlobalLight* Editor_LightManager::GetGlobalLight(uint32_t terrainLayer)
{
    // The range is tested before the flag, so a layer past the end gives null without reading
    // outside the arrays.
    return terrainLayer < V_TERRAIN_LAYER_TOTAL && m_HasGlobalLight[terrainLayer] ? &m_GlobalLights[terrainLayer]
                                                                                  : nullptr;
}
