/*
 * Extends the common path dialog with the target colour and the choice of spline that sets the
 * velocity. The two check boxes act as a pair: a click on either goes through KeepOneBasis, which
 * sets both boxes and both flags together.
 */
#include "editor/paths/CameraPathPropsDlg.h"

#include "editor/paths/Editor_CameraPath.h"
#include "editor/resources/PathResources.h"

IMPLEMENT_DYNAMIC(CCameraPathPropsDlg, CPathPropsDlg)

BEGIN_MESSAGE_MAP(CCameraPathPropsDlg, CPathPropsDlg)
ON_BN_CLICKED(IDC_PATHPROPS_EYEBASED, OnEyeBased)
ON_BN_CLICKED(IDC_PATHPROPS_TARGETBASED, OnTargetBased)
END_MESSAGE_MAP()

CCameraPathPropsDlg::CCameraPathPropsDlg(CWnd* pParent) : CPathPropsDlg(IDD_CAMERAPATHPROPS, pParent) {}

void CCameraPathPropsDlg::DoDataExchange(CDataExchange* pDX)
{
    CPathPropsDlg::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PATHPROPS_TARGETCOLOR, m_TargetColorSwatch);
    DDX_Control(pDX, IDC_PATHPROPS_EYEBASED, m_EyeBasedCheck);
    DDX_Control(pDX, IDC_PATHPROPS_TARGETBASED, m_TargetBasedCheck);
    // Read only on a save that has not failed, so a rejected entry keeps the old colour.
    if (pDX->m_bSaveAndValidate && !pDX->m_bFailed)
        m_TargetColor = m_TargetColorSwatch.GetColor();
}

BOOL CCameraPathPropsDlg::OnInitDialog()
{
    // The base call comes first because MFC binds the controls during its data exchange, and the
    // calls below need them bound.
    const BOOL result = CPathPropsDlg::OnInitDialog();
    m_TargetColorSwatch.SetColor(m_TargetColor);
    m_EyeBasedCheck.SetCheck(m_VelocityBasedOnEye != 0 ? BST_CHECKED : BST_UNCHECKED);
    m_TargetBasedCheck.SetCheck(m_VelocityBasedOnTarget != 0 ? BST_CHECKED : BST_UNCHECKED);
    return result;
}

void CCameraPathPropsDlg::KeepOneBasis(bool eyeClicked)
{
    CButton& clicked = eyeClicked ? m_EyeBasedCheck : m_TargetBasedCheck;
    CButton& other = eyeClicked ? m_TargetBasedCheck : m_EyeBasedCheck;
    const bool checked = clicked.GetCheck() == BST_CHECKED;
    other.SetCheck(checked ? BST_UNCHECKED : BST_CHECKED);
    // Eye box checked or target box cleared gives eye 1 and target 0; the other two cases give 0
    // and 1.
    m_VelocityBasedOnEye = (eyeClicked == checked) ? 1 : 0;
    m_VelocityBasedOnTarget = m_VelocityBasedOnEye != 0 ? 0 : 1;
}

void CCameraPathPropsDlg::OnEyeBased()
{
    KeepOneBasis(true);
}

void CCameraPathPropsDlg::OnTargetBased()
{
    KeepOneBasis(false);
}

Editor_SplinePath* CCameraPathPropsDlg::GetPath() const
{
    return m_pCamPath;
}

const V_VectorSpline* CCameraPathPropsDlg::GetReferenceSpline() const
{
    // Null until a path is set.
    return m_pCamPath != nullptr ? &m_pCamPath->m_EyeSpline : nullptr;
}
