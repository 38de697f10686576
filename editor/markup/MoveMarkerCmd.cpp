#include "editor/markup/MoveMarkerCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/MarkupHints.h"
#include "editor/terrain/Editor_TerrainManager.h"

MoveMarkerCmd::MoveMarkerCmd()
{
    m_Name = u"Move Marker";
    m_IconIndex = MARKUP_COMMAND_ICON;
}

void MoveMarkerCmd::Init(CMedDoc* pDoc, const Editor_Marker* pMarker)
{
    if (!TakeDocument(pDoc, pMarker, u"pMarker"))
        return;
    m_GUID = pMarker->GetGUID();
    m_NewPosition = pMarker->GetPosition();
    pMarker->GetSavedPosition(m_OldPosition);
}

Editor_Marker* MoveMarkerCmd::FindMovedMarker() const
{
    Editor_Marker* pMarker = m_pDoc->m_MarkerManager.FindMarker(m_GUID);
    return Found(pMarker, u"pMarker") ? pMarker : nullptr;
}

bool MoveMarkerCmd::Execute()
{
    if (!CheckDocument(false))
        return false;
    Editor_Marker* pMarker = FindMovedMarker();
    if (pMarker == nullptr)
        return false;
    PlaceMarker(*pMarker, m_NewPosition);
    ExecuteChildren();
    return true;
}

bool MoveMarkerCmd::UnExecute()
{
    UnExecuteChildren();
    if (!CheckDocument(true))
        return false;
    Editor_Marker* pMarker = FindMovedMarker();
    if (pMarker == nullptr)
        return false;
    PlaceMarker(*pMarker, m_OldPosition);
    NotifyViews(MARKUP_HINT_EDIT, MARKUP_CODE_MARKER_MOVED_BACK);
    return true;
}

void MoveMarkerCmd::PlaceMarker(Editor_Marker& marker, const V_Vector& position) const
{
    marker.SetPosition(position);
    // The marker keeps the height it has here over the ground when what stands on the ground is seated again, after
    // undo and redo alike: a marker on the ground follows it again, a raised one stays raised.
    marker.SetHeightOffset(position.z -
                           m_pDoc->m_TerrainManager.GetHeight(marker.GetTerrainLayer(), position.x, position.y));
}

uint32_t MoveMarkerCmd::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 36;
}
