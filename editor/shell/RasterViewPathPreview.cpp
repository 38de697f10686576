// The 3D view's share of the path modes: the camera-path preview (the camera panel's Preview Path and Preview Scene
// play their paths one after another, driven by the frame loop's world timer, and the camera ends on the last node
// of the last path), the path trees' commands passed on to the panel, and the node dialogs kept to live nodes.

#include "editor/shell/RasterView.h"

#include "editor/document/CMedDoc.h"
#include "editor/paths/CameraPathNodePropsDlg.h"
#include "editor/paths/Editor_CameraPath.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/paths/UnitMovementPathNodePropsDlg.h"
#include "editor/shell/CamPathTreeCtrl.h"
#include "editor/shell/MainFrame.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "win32/Win32Time.h"

void CRasterView::StartPathPreview(const V_PointerList<Editor_CameraPath>& paths)
{
    m_PlayingCameraPath = true;
    m_PreviewPaths.CopyFrom(paths);
    m_PreviewStartTime = GetTickCount();
    for (auto* hNode = m_PreviewPaths.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        if (hNode->element != nullptr && hNode->element->m_IsDirty)
            hNode->element->RebuildSplines(true);
}

void CRasterView::StopPathPreview()
{
    m_PlayingCameraPath = false;
    m_PreviewPaths.RemoveAll();
    m_PreviewStartTime = 0;
}

void CRasterView::PlayCameraPath(CMedDoc* pDoc)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (!m_PlayingCameraPath || pDoc->m_pRasterView == nullptr || m_PreviewPaths.GetSize() == 0)
        return;
    Editor_CameraPath* pPath = m_PreviewPaths.GetHeadNode()->element;
    if (pPath == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pPath", V_THIS_FILE, __LINE__, u"");
        StopPathPreview();
        return;
    }
    const uint32_t now = GetTickCount();
    // The tick count wraps after 49 days.
    const uint32_t elapsed = now - m_PreviewStartTime - (now < m_PreviewStartTime ? 1u : 0u);
    const uint32_t total = pPath->m_TotalTime;
    if (elapsed < total)
    {
        // A path of fewer than two nodes has no flight: the whole preview ends there.
        if (pPath->m_NodeList.GetSize() < 2)
            StopPathPreview();
        else
            ApplyPathAt(pDoc, static_cast<float>(elapsed) / static_cast<float>(total));
        return;
    }
    m_PreviewPaths.RemoveHead();
    if (m_PreviewPaths.GetSize() != 0)
    {
        m_PreviewStartTime = GetTickCount();
        return;
    }
    StopPathPreview();
    const Editor_CameraPathNode* pNode =
        pPath->m_NodeList.GetTailNode() != nullptr ? pPath->m_NodeList.GetTailNode()->element : nullptr;
    if (pNode == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pNode", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const V_Vector up(0.0f, 0.0f, 1.0f);
    m_ViewCamera.SetLookAt(pNode->m_Eye, pNode->m_Target, up);
    V_Rasterizer::SetViewMatrix(pNode->m_Eye, pNode->m_Target, up);
    OnCameraMoved(pDoc);
    m_bRedraw = true;
    if (GetSafeHwnd() != nullptr)
        Invalidate(TRUE);
}

void CRasterView::ApplyPathAt(CMedDoc* pDoc, float t)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (m_PreviewPaths.GetSize() == 0 || m_PreviewPaths.GetHeadNode()->element == nullptr)
        return;
    V_Vector eye;
    V_Vector target;
    float roll = 0.0f;
    m_PreviewPaths.GetHeadNode()->element->Evaluate(t, eye, target, roll);
    // The roll turns the up vector about the direction the camera looked before this step.
    V_Vector direction;
    m_ViewCamera.GetDirection(direction);
    V_Matrix rotation;
    rotation.SetRotation(direction, roll * 0.017453292f);
    V_Vector up(0.0f, 0.0f, 1.0f);
    up.TransformCoord(rotation);
    m_ViewCamera.SetLookAt(eye, target, up);
    V_Rasterizer::SetViewMatrix(eye, target, up);
    OnCameraMoved(pDoc);
    m_bRedraw = true;
    if (GetSafeHwnd() != nullptr)
        Invalidate(TRUE);
    MoveSunMarker(*pDoc);
}

void CRasterView::ForgetDeletedPathNodes(CMedDoc& doc)
{
    m_CameraPathNodeDlg.ForgetDeadNode();
    m_UnitMovementPathNodeDlg.ForgetDeadNode();
    for (auto* hNode = m_PreviewPaths.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        if (doc.m_CameraPathManager.GetPathList().FindPtr(hNode->element) == nullptr)
        {
            StopPathPreview();
            break;
        }
}

BOOL CRasterView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A click in a panel's tree does not make the panel the active view, so its menus' commands may land here.
    CMedDoc* pDoc = GetMedDoc();
    if (pDoc != nullptr && (pDoc->m_EditMode == EDITMODE_CAMERAS || pDoc->m_EditMode == EDITMODE_UNITPATHS) &&
        CCamPathTreeCtrl::IsPathTreeCommand(nID) && g_pMainFrame != nullptr &&
        g_pMainFrame->m_Splitter.GetSafeHwnd() != nullptr)
    {
        CWnd* pPanel = g_pMainFrame->m_Splitter.GetPane(0, 0);
        if (pPanel != nullptr && pPanel != this && pPanel->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
            return TRUE;
    }
    return CView::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
