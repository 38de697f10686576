// What the camera panel asks of a camera point through the 3D view (a new script name, typed in a small dialog),
// and the Markers mode's double click, which selects a camera point's whole group.

#include "editor/shell/RasterView.h"

#include "editor/cameras/ChangeCameraPointScriptNameCmd.h"
#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_CameraPoint.h"
#include "editor/shell/EditTextDialog.h"

#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/system/V_MemoryManager.h"

void CRasterView::OnCameraPointRenameRequest(Editor_CameraPoint& point)
{
    if (point.m_Group == Editor_CameraPoint::kGroup)
        RenameCameraPoint(point);
}

void CRasterView::RenameCameraPoint(Editor_CameraPoint& point)
{
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc == nullptr)
        return;
    V_String oldName;
    point.GetName(oldName);
    // The point's own name is free while the dialog is open: typing it again is no clash.
    pDoc->m_UsedNames.Remove(oldName);
    CEditTextDialog dialog(this);
    dialog.m_Label = u"Enter Camerawaypoint scriptname";
    dialog.m_Text = oldName;
    const bool confirmed = dialog.DoModal() == IDOK && !(dialog.m_Text == oldName);
    uint32_t index = 0;
    // A name another item holds would leave two items answering to it in the level's scripts.
    const bool taken = confirmed && pDoc->m_UsedNames.Find(dialog.m_Text, index);
    pDoc->m_UsedNames.Add(oldName, false);
    if (taken)
        MessageBox(u"That name is already in use.", nullptr, MB_OK);
    else if (confirmed)
    {
        auto* pCmd = V_NewObject<ChangeCameraPointScriptNameCmd>(V_THIS_FILE, __LINE__);
        pCmd->Init(pDoc, point, dialog.m_Text);
        pDoc->ExecuteCommand(pCmd, false);
    }
    pDoc->UpdateAllViews(nullptr, CameraPointCmd::kViewHint,
                         reinterpret_cast<CObject*>(CameraPointCmd::kPointRemovedCode));
}

void CRasterView::SelectCameraPointGroup(CMedDoc& doc, const V_Vector& eye, const V_Vector& direction)
{
    const V_Ray ray(eye, direction);
    const Editor_CameraPoint* pHit = nullptr;
    float nearest = 0.0f;
    for (auto* node = doc.m_CameraWaypoints.GetHeadNode(); node; node = node->next)
    {
        const Editor_CameraPoint& point = *node->element;
        if (!point.IntersectRay(ray))
            continue;
        const float distance = (point.GetCentre() - eye).MagnitudeSquared();
        if (pHit == nullptr || distance < nearest)
        {
            pHit = &point;
            nearest = distance;
        }
    }
    if (pHit == nullptr)
        return;
    const int32_t group = pHit->m_Group;
    for (auto* node = doc.m_CameraWaypoints.GetHeadNode(); node; node = node->next)
        if (node->element->m_Group == group)
            node->element->SetSelected(true);
    RequestRedraw();
}
