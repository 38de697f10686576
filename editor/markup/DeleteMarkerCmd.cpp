/*
 * Removes a marker from the document's marker manager and can put it back from a private copy.
 * Init fills the copy, Execute uses its GUID to find the live marker, and UnExecute attaches a
 * fresh duplicate, so the command still owns its copy for a later redo or undo. Both directions
 * tell the views once the manager has changed.
 */
#include "editor/markup/DeleteMarkerCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/MarkupHints.h"

#include "V_Standard/system/V_MemoryManager.h"

DeleteMarkerCmd::DeleteMarkerCmd()
{
    m_Name = u"Delete Marker";
    m_IconIndex = MARKUP_COMMAND_ICON;
}

DeleteMarkerCmd::~DeleteMarkerCmd()
{
    if (m_pMarker != nullptr)
        V_DeleteObject(m_pMarker);
}

void DeleteMarkerCmd::Init(CMedDoc* pDoc, const Editor_Marker* pMarker)
{
    if (!TakeDocument(pDoc, pMarker, u"pMarker"))
        return;
    // A second Init replaces the copy of the first, which belongs to this command and is freed
    // here.
    if (m_pMarker != nullptr)
        V_DeleteObject(m_pMarker);
    m_pMarker = V_NewObject<Editor_Marker>(V_THIS_FILE, __LINE__);
    *m_pMarker = *pMarker;
}

void DeleteMarkerCmd::NotifyAsMarkersMode(uintptr_t code) const
{
    const EditMode editMode = m_pDoc->m_EditMode;
    m_pDoc->m_EditMode = EDITMODE_MARKERS;
    NotifyViews(MARKUP_HINT_EDIT, code);
    m_pDoc->m_EditMode = editMode;
}

bool DeleteMarkerCmd::Execute()
{
    if (!Found(m_pMarker, u"m_pMarker") || !CheckDocument(true))
        return false;
    Editor_MarkerManager& markers = m_pDoc->m_MarkerManager;
    Editor_Marker* pLive = markers.FindMarker(m_pMarker->GetGUID());
    if (pLive == nullptr)
        return false;
    // The panel opens the branch of the type the marker left.
    markers.m_LastRemovedType = pLive->GetMarkerType();
    // The live marker is not touched after this call, which is why its type was read first.
    markers.DeleteMarker(pLive);
    NotifyAsMarkersMode(MARKUP_CODE_MARKERS_REMOVED);
    ExecuteChildren();
    return true;
}

bool DeleteMarkerCmd::UnExecute()
{
    UnExecuteChildren();
    if (!CheckDocument(true) || !Found(m_pMarker, u"m_pMarker"))
        return false;
    auto* pNewMarker = V_NewObject<Editor_Marker>(V_THIS_FILE, __LINE__);
    *pNewMarker = *m_pMarker;
    V_String name;
    pNewMarker->GetName(name);
    m_pDoc->m_UsedNames.Add(name, false);
    // The copy carries the selection state the marker had at Init, so it is cleared before the
    // marker is attached.
    pNewMarker->SetSelected(false);
    m_pDoc->m_MarkerManager.AttachMarker(pNewMarker);
    NotifyAsMarkersMode(MARKUP_CODE_MARKER_ADDED);
    return true;
}

uint32_t DeleteMarkerCmd::GetMemorySize() const
{
    // The kept marker as the history counts it.
    return UndoableCmd::GetMemorySize() + 400;
}
