/*
 * Init fixes the GUID and the camera's pose once; Execute builds a new point from them on each
 * run, and UnExecute finds that point by the GUID. No pointer is kept between the two, so other
 * commands can still refer to the point by GUID after a redo.
 */
#include "editor/cameras/PlaceCameraPointsCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_CameraPoint.h"

#include "V_Standard/system/V_MemoryManager.h"

PlaceCameraPointsCmd::PlaceCameraPointsCmd() : CameraPointCmd(u"Place Camera Point", 17) {}

void PlaceCameraPointsCmd::Init(CMedDoc* pDoc)
{
    m_pDoc = pDoc;
    if (!CheckDocument(false))
        return;
    m_GUID = pDoc->TakeNextGUID();
    GetEditorCamera(m_Eye, m_Target);
}

bool PlaceCameraPointsCmd::Execute()
{
    if (!CheckDocument(true))
        return false;
    Editor_CameraPoint* pPoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
    pPoint->SetGUID(m_GUID);
    pPoint->SetVector(m_Eye);
    pPoint->SetPosition(m_Target);
    // Made anew on each run, so a redo may give another name if the document's names have changed.
    V_String name = m_pDoc->MakeUniqueName(V_String(u"CamWayPt"));
    pPoint->SetName(name);
    PutIn(pPoint);
    ExecuteChildren();
    return true;
}

bool PlaceCameraPointsCmd::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(true))
        return false;
    Editor_CameraPoint* pPoint = FindPoint(m_GUID);
    // By now the children are already undone.
    if (pPoint == nullptr)
        return false;
    TakeOut(pPoint);
    return true;
}

uint32_t PlaceCameraPointsCmd::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 2 * kVectorSize + 4;
}
