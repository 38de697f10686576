/*
 * Deletes one camera point undoably: Init makes a private copy, Execute takes out the live point
 * with the copy's GUID, and UnExecute puts a duplicate of the copy into the document.
 */
#include "editor/cameras/DeleteCameraPointsCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_CameraPoint.h"

#include "V_Standard/system/V_MemoryManager.h"

DeleteCameraPointsCmd::DeleteCameraPointsCmd() : CameraPointCmd(u"Delete Camera Points", 17) {}

DeleteCameraPointsCmd::~DeleteCameraPointsCmd()
{
    if (m_pCamPt != nullptr)
        V_DeleteObject(m_pCamPt);
}

void DeleteCameraPointsCmd::Init(CMedDoc* pDoc, const Editor_CameraPoint& point)
{
    m_pDoc = pDoc;
    CheckDocument(false);
    // A repeated Init replaces the earlier copy, which has to be freed first.
    if (m_pCamPt != nullptr)
        V_DeleteObject(m_pCamPt);
    m_pCamPt = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
    m_pCamPt->CopyFrom(point);
}

bool DeleteCameraPointsCmd::Execute()
{
    if (!CheckDocument(true) || !Found(m_pCamPt, u"m_pCamPt"))
        return false;
    Editor_CameraPoint* pPoint = FindPoint(m_pCamPt->GetGUID());
    if (pPoint == nullptr)
        return false;
    TakeOut(pPoint);
    ExecuteChildren();
    return true;
}

bool DeleteCameraPointsCmd::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(true) || !Found(m_pCamPt, u"m_pCamPt"))
        return false;
    // The document gets a new object and m_pCamPt stays with the command, so a later Execute can
    // still read the GUID and the destructor deletes the command's own copy.
    Editor_CameraPoint* pPoint = V_NewObject<Editor_CameraPoint>(V_THIS_FILE, __LINE__);
    pPoint->CopyFrom(*m_pCamPt);
    PutIn(pPoint);
    return true;
}

uint32_t DeleteCameraPointsCmd::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 4;
}
