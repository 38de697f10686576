/*
 * Edits one node's tension, continuity and bias through the base dialog's sliders, writing
 * straight into the node without a command. Attach loads the values and keeps plain pointers to
 * path and node, so ForgetDeadNode has to drop both once either has left the document's lists.
 */
#include "editor/paths/UnitMovementPathNodePropsDlg.h"

#include "editor/document/CMedDoc.h"
#include "editor/paths/Editor_UnitMovementPath.h"
#include "editor/paths/Editor_UnitMovementPathManager.h"
#include "editor/resources/PathResources.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CUnitMovementPathNodePropsDlg, CPathNodePropsDlg)

CUnitMovementPathNodePropsDlg::CUnitMovementPathNodePropsDlg() : CPathNodePropsDlg(IDD_UNITMOVEMENTPATHNODEPROPS, 3) {}

void CUnitMovementPathNodePropsDlg::Attach(Editor_UnitMovementPath* pPath, Editor_UnitMovementPathNode* pNode)
{
    // With a null node the name and sliders keep their old values, though both pointers are still
    // replaced.
    if (pNode != nullptr)
    {
        m_ScriptName = pNode->m_ScriptName.GetBuffer();
        SetTension(pNode->m_Tension);
        SetContinuity(pNode->m_Continuity);
        SetBias(pNode->m_Bias);
    }
    m_pPath = pPath;
    m_pPathNode = pNode;
    UpdateControls();
}

void CUnitMovementPathNodePropsDlg::Detach()
{
    m_pPath = nullptr;
    m_pPathNode = nullptr;
}

void CUnitMovementPathNodePropsDlg::ForgetDeadNode()
{
    CMedDoc* pDoc = m_pView != nullptr ? m_pView->GetMedDoc() : nullptr;
    if (m_pPath == nullptr || pDoc == nullptr)
        return;
    auto& paths = pDoc->m_UnitMovementPathManager;
    // A live path with no node stays attached; a missing path or node drops both.
    if (paths.GetPathList().FindPtr(m_pPath) == nullptr ||
        (m_pPathNode != nullptr && paths.GetNodeList().FindPtr(m_pPathNode) == nullptr))
        Detach();
}

bool CUnitMovementPathNodePropsDlg::IsPathAttached() const
{
    return m_pPath != nullptr;
}

bool CUnitMovementPathNodePropsDlg::CanShapeNode() const
{
    return m_pPath != nullptr && m_pPath->m_NodeList.GetSize() > 1;
}

bool CUnitMovementPathNodePropsDlg::SetNodeValue(uint32_t slider, float value)
{
    V_ASSERT(m_pPathNode);
    if (m_pPathNode == nullptr)
        return false;
    // Same order as m_Positions: slider 1 with 1.5 stores continuity 1.0, slider 3 is refused.
    float* const fields[] = {&m_pPathNode->m_Tension, &m_pPathNode->m_Continuity, &m_pPathNode->m_Bias};
    if (slider >= std::size(fields))
        return false;
    *fields[slider] = std::clamp(value, -1.0f, 1.0f);
    return true;
}

void CUnitMovementPathNodePropsDlg::NodeShapeChanged()
{
    if (m_pPath == nullptr)
        return;
    // False leaves the velocity table as it is.
    m_pPath->RebuildSplines(false);
    m_pPath->m_IsDirty = true;
}
