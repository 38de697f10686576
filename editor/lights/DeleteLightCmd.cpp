/*
 * Removes a point light from the document and can rebuild it from a private copy. Init makes the
 * copy, Execute finds the live light by the copy's GUID, and UnExecute builds a fresh light from
 * it each time. The copy stays with the command throughout, so undo and redo can alternate.
 */
#include "editor/lights/DeleteLightCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/placeables/Editor_MarkerModel.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

DeleteLightCmd::DeleteLightCmd()
{
    m_Name = u"Delete Light";
    m_IconIndex = LIGHT_COMMAND_ICON;
}

DeleteLightCmd::~DeleteLightCmd()
{
    if (m_pLight != nullptr)
        V_DeleteObject(m_pLight);
}

// A second call replaces the earlier copy, which is deleted first.
void DeleteLightCmd::Init(CMedDoc* pDoc, const Editor_Light* pLight)
{
    if (pDoc == nullptr || pDoc->m_pRasterView == nullptr || pLight == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr     ? u"pDoc"
                                : pLight == nullptr ? u"pLight"
                                                    : u"pDoc->m_pRasterView",
                                V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    if (m_pLight != nullptr)
        V_DeleteObject(m_pLight);
    m_pLight = V_NewObject<Editor_Light>(V_THIS_FILE, __LINE__);
    m_pLight->CopyFrom(*pLight);
}

bool DeleteLightCmd::Execute()
{
    if (!CheckDocument(true) || !Found(m_pLight, u"m_pLight"))
        return false;
    Editor_LightManager& lights = m_pDoc->m_LightManager;
    // The lookup goes by GUID because the live light is another object after each undo.
    Editor_Placeable* pLightToDelete = lights.FindItem(m_pLight->GetGUID());
    if (!Found(pLightToDelete, u"pLightToDelete"))
        return false;
    lights.DeleteItem(pLightToDelete);
    NotifyViews(RASTERVIEW_HINT_VIEW, LIGHT_CODE_DELETED);
    return ExecuteChildren();
}

bool DeleteLightCmd::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(true) || !Found(m_pLight, u"m_pLight"))
        return false;
    Editor_LightManager& lights = m_pDoc->m_LightManager;
    auto* pNewLight = V_NewObject<Editor_Light>(V_THIS_FILE, __LINE__);
    pNewLight->CopyFrom(*m_pLight);
    // The marker model comes first because it can fail: at this point neither the names nor the
    // light list know the new light, so deleting it is enough.
    if (!Editor_MarkerModel::Give(*m_pDoc, *pNewLight, LIGHT_MARKER_MODEL_ID))
    {
        V_DeleteObject(pNewLight);
        return false;
    }
    V_String name;
    pNewLight->GetName(name);
    m_pDoc->m_UsedNames.Add(name, false);
    pNewLight->SetSelected(false);
    pNewLight->SetHighlighted(false);
    lights.AddItem(pNewLight);
    // A light that gets no engine light still returns to the document; it merely has no key frame
    // to show.
    if (lights.GiveEngineLight(*pNewLight))
        pNewLight->ShowNearestKeyFrame(lights.GetLayerTime(pNewLight->GetTerrainLayer()));
    pNewLight->UpdateBounds();
    // The rebuilt light may have brought a new engine light, so the engine lights are put in order
    // again.
    Editor_LightManager::SortEngineLights();
    NotifyViews(RASTERVIEW_HINT_VIEW, LIGHT_CODE_DELETED);
    return true;
}

uint32_t DeleteLightCmd::GetMemorySize() const
{
    // The kept light, in the layout the history's limit was set for.
    return UndoableCmd::GetMemorySize() + 560;
}
