/*
 * Init records both the editor camera's pose and the point's present one, so Execute and UnExecute
 * run the same search by GUID with a different pair of vectors.
 */
#include "editor/cameras/MoveCameraWaypointCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_CameraPoint.h"

MoveCameraWaypointCommand::MoveCameraWaypointCommand() : CameraPointCmd(u"", 0) {}

void MoveCameraWaypointCommand::Init(CMedDoc* pDoc, const Editor_CameraPoint& point)
{
    m_pDoc = pDoc;
    CheckDocument(false);
    GetEditorCamera(m_NewEye, m_NewTarget);
    // A point keeps its eye as the vector and its target as the position; MoveTo writes them back
    // in the same pairing.
    m_OldEye = point.GetVector();
    m_OldTarget = point.GetPosition();
    m_GUID = point.GetGUID();
}

bool MoveCameraWaypointCommand::Execute()
{
    if (!CheckDocument(true))
        return false;
    MoveTo(m_NewEye, m_NewTarget);
    ExecuteChildren();
    return true;
}

bool MoveCameraWaypointCommand::UnExecute()
{
    // Children ran after the move, so they are undone before it; if that fails, the point keeps
    // its new pose.
    if (!UnExecuteChildren() || !CheckDocument(true))
        return false;
    MoveTo(m_OldEye, m_OldTarget);
    return true;
}

void MoveCameraWaypointCommand::MoveTo(const V_Vector& eye, const V_Vector& target) const
{
    for (auto* hPoint = m_pDoc->m_CameraWaypoints.GetHeadNode(); hPoint; hPoint = hPoint->next)
        if (hPoint->element->GetGUID() == m_GUID)
        {
            hPoint->element->SetVector(eye);
            hPoint->element->SetPosition(target);
        }
}

uint32_t MoveCameraWaypointCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 4 * kVectorSize + 4;
}
