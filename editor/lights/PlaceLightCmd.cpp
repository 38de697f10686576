#include "editor/lights/PlaceLightCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>

PlaceLightCmd::PlaceLightCmd()
{
    Clear();
    m_Name = u"Place Light";
    m_IconIndex = LIGHT_COMMAND_ICON;
}

PlaceLightCmd::~PlaceLightCmd()
{
    Clear();
}

void PlaceLightCmd::Clear()
{
    m_Position = V_Vector();
    m_GUID = V_MAX_ULONG;
    m_IsCopy = false;
    m_TerrainLayer = V_MAX_ULONG;
}

void PlaceLightCmd::Init(CMedDoc* pDoc, const V_Vector& position)
{
    if (pDoc == nullptr || pDoc->m_pRasterView == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : u"pDoc->m_pRasterView", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    m_Position = position;
    m_GUID = pDoc->TakeNextGUID();
    m_IsCopy = false;
    m_TerrainLayer = pDoc->m_CurrentTerrainLayer;
}

void PlaceLightCmd::InitCopy(CMedDoc* pDoc, const V_Vector& position, const Editor_Light& light)
{
    Init(pDoc, position);
    if (m_pDoc == nullptr)
        return;
    m_StoredLight.CopyFrom(light);
    m_IsCopy = true;
}

bool PlaceLightCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    Editor_LightManager& lights = m_pDoc->m_LightManager;
    // A light whose marker cannot be shown has told the designer why and is not made.
    Editor_Light* pLight = lights.CreatePointLight(m_GUID, m_TerrainLayer);
    if (pLight == nullptr)
        return false;
    if (m_IsCopy)
    {
        V_String name;
        pLight->GetName(name);
        pLight->CopyFrom(m_StoredLight);
        pLight->SetName(name);
        pLight->SetGUID(m_GUID);
        pLight->SetHighlighted(false);
    }
    pLight->SetTerrainLayer(m_TerrainLayer);
    // A light clicked onto a walkable surface stands above that surface, not above the ground under it; a pasted
    // light stands above the ground.
    const float ground = m_pDoc->m_TerrainManager.GetHeight(m_TerrainLayer, m_Position.x, m_Position.y);
    const float surface = m_IsCopy ? 0.0f : std::max(m_Position.z - ground, 0.0f);
    pLight->SetHeightOffset(surface + LIGHT_PLACE_HEIGHT);
    pLight->SetPosition(m_Position);
    pLight->DropToTerrain();
    lights.SelectItem(pLight);
    NotifyViews(RASTERVIEW_HINT_EDIT, LIGHT_CODE_PLACED);
    // The copy's key frames are shown now that the light has them.
    pLight->ShowNearestKeyFrame(lights.GetLayerTime(m_TerrainLayer));
    return ExecuteChildren();
}

bool PlaceLightCmd::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(true))
        return false;
    Editor_LightManager& lights = m_pDoc->m_LightManager;
    Editor_Placeable* pLightToDelete = lights.FindItem(m_GUID);
    if (!Found(pLightToDelete, u"pLightToDelete"))
        return false;
    lights.DeleteItem(pLightToDelete);
    NotifyViews(RASTERVIEW_HINT_EDIT, LIGHT_CODE_DELETED);
    return true;
}

uint32_t PlaceLightCmd::GetMemorySize() const
{
    // The position (16 bytes), the GUID, the stored light's pointer-sized slot, the copy flag and the layer, as the
    // history has always counted them.
    return UndoableCmd::GetMemorySize() + 40;
}
