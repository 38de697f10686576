/*
 * An undoable step that places one marker. Init fixes its type, position, GUID and layer; Execute
 * builds the marker from these, and UnExecute finds it by the GUID and deletes it. A redo
 * therefore makes the same marker under the same GUID, whatever type or layer is current by then.
 * Child commands run once the marker exists and are undone before it goes.
 */
#include "editor/markup/PlaceMarkerCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/MarkupHints.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

PlaceMarkerCmd::PlaceMarkerCmd()
{
    m_Name = u"Place Marker";
    m_IconIndex = MARKUP_COMMAND_ICON;
}

void PlaceMarkerCmd::Init(CMedDoc* pDoc, const V_Vector& position)
{
    if (!TakeDocument(pDoc))
        return;
    m_MarkerType = pDoc->m_MarkerManager.m_CurrentMarkerType;
    if (m_MarkerType == V_MAX_ULONG)
        V_Assert::RaiseAndBreak(u"m_MarkerType != V_MAX_ULONG", V_THIS_FILE, __LINE__, u"");
    m_Position = position;
    m_GUID = pDoc->TakeNextGUID();
    m_TerrainLayer = static_cast<int32_t>(pDoc->m_CurrentTerrainLayer);
}

bool PlaceMarkerCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    Editor_MarkerManager& markers = m_pDoc->m_MarkerManager;
    Editor_Marker* pMarker = markers.CreateMarker(m_MarkerType, m_GUID);
    if (pMarker == nullptr)
        return false;
    const uint32_t layer = static_cast<uint32_t>(m_TerrainLayer);
    pMarker->SetPosition(m_Position);
    pMarker->SetTerrainLayer(layer);
    pMarker->SetFollowsTerrain(false);
    // Signed, as a level's markers are read: a marker on a walkable object below the ground keeps its depth.
    const Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(layer);
    // The offset is the marker's height over the ground: z 12 where the ground is at 15 gives -3.
    // When the layer has no terrain, no offset is set.
    if (const V_Terrain* pTerrain = pEditorTerrain != nullptr ? pEditorTerrain->GetTerrain() : nullptr)
        pMarker->SetHeightOffset(m_Position.z - pTerrain->GetHeightAt(m_Position.x, m_Position.y));
    NotifyViews(MARKUP_HINT_EDIT, MARKUP_CODE_MARKER_ADDED);
    ExecuteChildren();
    return true;
}

bool PlaceMarkerCmd::UnExecute()
{
    UnExecuteChildren();
    if (!CheckDocument(true))
        return false;
    Editor_MarkerManager& markers = m_pDoc->m_MarkerManager;
    Editor_Marker* pMarkerToDelete = markers.FindMarker(m_GUID);
    if (!Found(pMarkerToDelete, u"pMarkerToDelete"))
        return false;
    markers.DeleteMarker(pMarkerToDelete);
    // The views are told only after the deletion, so a refresh no longer meets the marker.
    NotifyViews(MARKUP_HINT_EDIT, MARKUP_CODE_MARKERS_REMOVED);
    return true;
}

uint32_t PlaceMarkerCmd::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 44;
}
