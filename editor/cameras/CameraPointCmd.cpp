/*
 * Adds, deletes and renames camera points for the commands derived from this class, looking a
 * point up by GUID. The document's point list and its pool of used names are changed together, and
 * the views are told last, so that they read a list that is already up to date.
 */
#include "editor/cameras/CameraPointCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_CameraPoint.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_MemoryManager.h"

CameraPointCmd::CameraPointCmd(const char16_t* name, int32_t icon)
{
    m_Name = name;
    m_IconIndex = icon;
}

Editor_CameraPoint* CameraPointCmd::FindPoint(uint32_t guid) const
{
    return Editor_CameraPoint::Find(m_pDoc->m_CameraWaypoints, guid);
}

void CameraPointCmd::PutIn(Editor_CameraPoint* pPoint) const
{
    V_String name;
    pPoint->GetName(name);
    m_pDoc->m_UsedNames.Add(name, false);
    m_pDoc->m_CameraWaypoints.AddTail(pPoint);
    NotifyViews(kViewHint, kPointAddedCode);
}

// The name is read first and the object deleted only once both lists have let go of it. List boxes
// may still hold its address until the notification reaches them.
void CameraPointCmd::TakeOut(Editor_CameraPoint* pPoint) const
{
    V_String name;
    pPoint->GetName(name);
    m_pDoc->m_UsedNames.Remove(name);
    m_pDoc->m_CameraWaypoints.RemovePtr(pPoint);
    // The frame's list of points in view must not keep it either.
    if (auto* hVisible = m_pDoc->m_VisibleCameraWaypoints.FindPtr(pPoint))
        m_pDoc->m_VisibleCameraWaypoints.RemoveAt(hVisible);
    V_DeleteObject(pPoint);
    NotifyViews(kViewHint, kPointRemovedCode);
}

bool CameraPointCmd::Rename(uint32_t guid, const V_String& name) const
{
    Editor_CameraPoint* pPoint = FindPoint(guid);
    if (pPoint == nullptr)
        return false;
    V_String oldName;
    pPoint->GetName(oldName);
    m_pDoc->RenameItem(*pPoint, oldName, name);
    NotifyViews(kViewHint, kPointAddedCode);
    return true;
}

void CameraPointCmd::GetEditorCamera(V_Vector& eye, V_Vector& target)
{
    V_Vector up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
}
