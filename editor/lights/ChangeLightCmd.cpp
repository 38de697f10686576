/*
 * Swaps a light in the document between two kept states, so one command serves do, undo and redo.
 * Init copies both states. Execute and UnExecute call Apply with them in opposite order, and Apply
 * asks FindTarget for the live light each time, so no pointer to it is held between calls. Child
 * commands run after the change and are undone before it.
 */
#include "editor/lights/ChangeLightCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"

ChangeLightCmd::ChangeLightCmd()
{
    m_Name = u"Change Light";
    m_IconIndex = LIGHT_COMMAND_ICON;
}

// Both lights are copied into the command and the pointers are not kept. The two must describe the
// same light, because the before copy's GUID and layer find the target in either direction.
void ChangeLightCmd::Init(CMedDoc* pDoc, const Editor_Light* pBeforeLight, const Editor_Light* pAfterLight)
{
    if (pDoc == nullptr || pDoc->m_pRasterView == nullptr || pBeforeLight == nullptr || pAfterLight == nullptr)
    {
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : u"pDoc->m_pRasterView", V_THIS_FILE, __LINE__, u"");
        return;
    }
    m_pDoc = pDoc;
    m_BeforeLight.CopyFrom(*pBeforeLight);
    m_AfterLight.CopyFrom(*pAfterLight);
}

// A GUID of V_MAX_ULONG marks a sun, which is reached through its layer's global light and not
// through the light list.
Editor_Light* ChangeLightCmd::FindTarget()
{
    Editor_LightManager& lights = m_pDoc->m_LightManager;
    Editor_Light* pLight = nullptr;
    if (m_BeforeLight.GetGUID() == V_MAX_ULONG)
    {
        Editor_GlobalLight* pGlobalLight = lights.GetGlobalLight(m_BeforeLight.GetTerrainLayer());
        if (!Found(pGlobalLight, u"pGlobalLight"))
            return nullptr;
        pLight = pGlobalLight->GetSun();
    }
    else
        pLight = static_cast<Editor_Light*>(lights.FindItem(m_BeforeLight.GetGUID()));
    return Found(pLight, u"pLight") ? pLight : nullptr;
}

bool ChangeLightCmd::Apply(const Editor_Light& from, const Editor_Light& to)
{
    if (!CheckDocument(false))
        return false;
    Editor_Light* pTarget = FindTarget();
    if (pTarget == nullptr)
        return false;
    // The light's selection and hover are the view's, not part of the change.
    const bool selected = pTarget->IsSelected();
    const bool highlighted = pTarget->IsHighlighted();
    pTarget->CopyFrom(to);
    pTarget->SetSelected(selected);
    pTarget->SetHighlighted(highlighted);
    V_String fromName;
    V_String toName;
    from.GetName(fromName);
    to.GetName(toName);
    // The names come from the two kept states, since the target already holds the new state by
    // now. An unchanged name leaves the document's names untouched.
    if (fromName != toName)
    {
        if (!m_pDoc->m_UsedNames.Remove(fromName))
            V_Assert::RaiseAndBreak(u"removed", V_THIS_FILE, __LINE__, u"");
        m_pDoc->m_UsedNames.Add(toName, false);
        pTarget->SetName(toName);
    }
    // The sun has no engine light of its own.
    if (!pTarget->IsSun())
    {
        if (pTarget->GetActualLight() == V_INVALID_HANDLE)
            V_Assert::RaiseAndBreak(u"pLightSource", V_THIS_FILE, __LINE__, u"");
        pTarget->ShowNearestKeyFrame(m_pDoc->m_LightManager.GetLayerTime(pTarget->GetTerrainLayer()));
    }
    NotifyViews(RASTERVIEW_HINT_EDIT, LIGHT_CODE_CHANGED);
    return true;
}

bool ChangeLightCmd::Execute()
{
    if (!Apply(m_BeforeLight, m_AfterLight))
        return false;
    return ExecuteChildren();
}

// Reverses Execute's order. When a child cannot be undone, the light keeps its changed state.
bool ChangeLightCmd::UnExecute()
{
    return UnExecuteChildren() && Apply(m_AfterLight, m_BeforeLight);
}

uint32_t ChangeLightCmd::GetMemorySize() const
{
    // The two kept lights, in the layout the history's limit was set for.
    return UndoableCmd::GetMemorySize() + 2 * 560;
}
