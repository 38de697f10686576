/*
 * Swaps a marker between two stored states. Execute and UnExecute both go through Apply, with the
 * two copies in opposite order, and Apply writes the target state, moves the name if it differs
 * and tells the views.
 */
#include "editor/markup/ChangeMarkerCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/MarkupHints.h"

#include "V_Standard/system/V_Assert.h"

ChangeMarkerCmd::ChangeMarkerCmd()
{
    m_Name = u"Change Marker";
    m_IconIndex = MARKUP_COMMAND_ICON;
}

void ChangeMarkerCmd::Init(CMedDoc* pDoc, const Editor_Marker* pOldMarker, const Editor_Marker* pNewMarker)
{
    if (!TakeDocument(pDoc, pOldMarker, u"pOldMarker") || !Found(pNewMarker, u"pNewMarker"))
        return;
    m_OldMarker = *pOldMarker;
    m_NewMarker = *pNewMarker;
}

bool ChangeMarkerCmd::Apply(const Editor_Marker& from, const Editor_Marker& to)
{
    if (!CheckDocument(false))
        return false;
    // The live marker is looked up by GUID on each run, so the command holds no pointer that could
    // go stale between undo and redo.
    Editor_Marker* pMarker = m_pDoc->m_MarkerManager.FindMarker(from.GetGUID());
    if (!Found(pMarker, u"pMarker"))
        return false;
    *pMarker = to;
    V_String oldName;
    V_String newName;
    from.GetName(oldName);
    to.GetName(newName);
    // Names that differ only by letter case are different names.
    if (!(oldName == newName) && !m_pDoc->RenameItem(*pMarker, oldName, newName))
        V_Assert::RaiseAndBreak(u"removed", V_THIS_FILE, __LINE__, u"");
    NotifyViews(MARKUP_HINT_EDIT, MARKUP_CODE_MARKER_CHANGED);
    return true;
}

bool ChangeMarkerCmd::Execute()
{
    if (!Apply(m_OldMarker, m_NewMarker))
        return false;
    ExecuteChildren();
    return true;
}

bool ChangeMarkerCmd::UnExecute()
{
    // Children ran after the change in Execute, so they are taken back before it.
    UnExecuteChildren();
    return Apply(m_NewMarker, m_OldMarker);
}

uint32_t ChangeMarkerCmd::GetMemorySize() const
{
    // Two whole markers as the history counts them.
    return UndoableCmd::GetMemorySize() + 800;
}
