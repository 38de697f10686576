/*
 * Replays a light's move in either direction: Init records both end positions, and Execute and
 * UnExecute each hand one of them to MoveTo. Init must succeed first, since the other methods work
 * through the document and GUID it stores.
 */
#include "editor/lights/MoveLightCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/lights/Editor_LightManager.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"

MoveLightCmd::MoveLightCmd()
{
    m_Name = u"Move Light";
    m_IconIndex = LIGHT_COMMAND_ICON;
}

void MoveLightCmd::Init(Editor_Light* pLight, CMedDoc* pDoc)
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
    // The GUID is kept instead of the pointer because undoing and redoing a placement deletes the
    // light and makes a new object under the same GUID.
    m_GUID = pLight->GetGUID();
    m_NewPosition = pLight->GetPosition();
    pLight->GetSavedPosition(m_OldPosition);
}

bool MoveLightCmd::MoveTo(const V_Vector& position)
{
    Editor_LightManager& lights = m_pDoc->m_LightManager;
    auto* pLight = static_cast<Editor_Light*>(lights.FindItem(m_GUID));
    if (!Found(pLight, u"pLight"))
        return false;
    // The height above the ground goes with the position, so that the ground's next edit leaves the light there.
    lights.MoveLightTo(*pLight, position);
    return true;
}

bool MoveLightCmd::Execute()
{
    if (!CheckDocument(false) || !MoveTo(m_NewPosition))
        return false;
    // Children run after the move and are undone before it, so undo mirrors the order of
    // execution.
    return ExecuteChildren();
}

bool MoveLightCmd::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(true) || !MoveTo(m_OldPosition))
        return false;
    // Views are told last, when the light already stands at its old position.
    NotifyViews(RASTERVIEW_HINT_EDIT, LIGHT_CODE_SELECTION);
    return true;
}

uint32_t MoveLightCmd::GetMemorySize() const
{
    // The GUID and the two positions.
    return UndoableCmd::GetMemorySize() + 4 + 2 * kVectorSize;
}
