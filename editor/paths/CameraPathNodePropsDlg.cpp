/*
 * Ties the node dialog to one camera path node. Attach copies the node's values into the dialog,
 * and the overrides write edits back to the node and mark its path dirty. The path and node
 * pointers are not owned, so ForgetDeadNode drops them once the document no longer lists them.
 */
#include "editor/paths/CameraPathNodePropsDlg.h"

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_CameraPath.h"
#include "editor/paths/Editor_CameraPathManager.h"
#include "editor/resources/PathResources.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/text/V_String.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CCameraPathNodePropsDlg, CPathNodePropsDlg)

CCameraPathNodePropsDlg::CCameraPathNodePropsDlg() : CPathNodePropsDlg(IDD_CAMERAPATHNODEPROPS, 6) {}

void CCameraPathNodePropsDlg::SetRoll(float roll)
{
    m_Roll = roll;
    if (m_RollEdit.GetSafeHwnd() != nullptr)
    {
        V_String text;
        text.SetDouble(roll, 5);
        m_RollEdit.SetWindowText(text.GetBuffer());
    }
}

// A null node leaves the displayed values as they were but still replaces both pointers. They are
// set before UpdateControls so that IsPathAttached and CanShapeNode already answer for the new
// path.
void CCameraPathNodePropsDlg::Attach(Editor_CameraPath* pPath, Editor_CameraPathNode* pNode)
{
    if (pNode != nullptr)
    {
        m_ScriptName = pNode->m_ScriptName.GetBuffer();
        SetEyeTension(pNode->m_EyeTension);
        SetEyeContinuity(pNode->m_EyeContinuity);
        SetEyeBias(pNode->m_EyeBias);
        SetTargetTension(pNode->m_TargetTension);
        SetTargetContinuity(pNode->m_TargetContinuity);
        SetTargetBias(pNode->m_TargetBias);
        SetRoll(pNode->m_Roll);
    }
    m_pCamPath = pPath;
    m_pCamPathNode = pNode;
    UpdateControls();
}

void CCameraPathNodePropsDlg::Detach()
{
    m_pCamPath = nullptr;
    m_pCamPathNode = nullptr;
}

void CCameraPathNodePropsDlg::ForgetDeadNode()
{
    CMedDoc* pDoc = m_pView != nullptr ? m_pView->GetMedDoc() : nullptr;
    if (m_pCamPath == nullptr || pDoc == nullptr)
        return;
    // The pointers may be stale, so they are only looked up in the manager's lists, not followed.
    // A lost node lets go of the path too.
    auto& paths = pDoc->m_CameraPathManager;
    if (paths.GetPathList().FindPtr(m_pCamPath) == nullptr ||
        (m_pCamPathNode != nullptr && paths.GetNodeList().FindPtr(m_pCamPathNode) == nullptr))
        Detach();
}

bool CCameraPathNodePropsDlg::IsPathAttached() const
{
    return m_pCamPath != nullptr;
}

bool CCameraPathNodePropsDlg::CanShapeNode() const
{
    // Shape values bend the curve between nodes, so a path with a single node has nothing to
    // shape.
    return m_pCamPath != nullptr && m_pCamPath->m_NodeList.GetSize() > 1;
}

bool CCameraPathNodePropsDlg::SetNodeValue(uint32_t slider, float value)
{
    V_ASSERT(m_pCamPathNode);
    if (m_pCamPathNode == nullptr)
        return false;
    // The order must match m_Positions: 0 to 2 are the eye's tension, continuity and bias, 3 to 5
    // the target's. A value of 1.4 is stored as 1.0.
    float* const fields[] = {&m_pCamPathNode->m_EyeTension,       &m_pCamPathNode->m_EyeContinuity,
                             &m_pCamPathNode->m_EyeBias,          &m_pCamPathNode->m_TargetTension,
                             &m_pCamPathNode->m_TargetContinuity, &m_pCamPathNode->m_TargetBias};
    if (slider >= std::size(fields))
        return false;
    *fields[slider] = std::clamp(value, -1.0f, 1.0f);
    return true;
}

void CCameraPathNodePropsDlg::NodeShapeChanged()
{
    if (m_pCamPath == nullptr)
        return;
    // Passing false renews the curves but leaves the velocity search table alone; the dirty flag
    // keeps Update from drawing the camera line meanwhile.
    m_pCamPath->RebuildSplines(false);
    m_pCamPath->m_IsDirty = true;
}

void CCameraPathNodePropsDlg::NodeRollChanged(float roll)
{
    if (m_pCamPathNode == nullptr)
        return;
    // Only the node changes here; the roll spline takes the value at the next RebuildSplines.
    m_pCamPathNode->m_Roll = roll;
    V_ASSERT(m_pCamPath);
    if (m_pCamPath != nullptr)
        m_pCamPath->m_IsDirty = true;
}
