/*
 * Gives the base dialog the path to edit and that path's position spline as reference; both are
 * null while m_pCamPath is, as outside the panel's call.
 */
#include "editor/paths/UnitMovementPathPropsDlg.h"

#include "editor/paths/Editor_UnitMovementPath.h"
#include "editor/resources/PathResources.h"

IMPLEMENT_DYNAMIC(CUnitMovementPathPropsDlg, CPathPropsDlg)

CUnitMovementPathPropsDlg::CUnitMovementPathPropsDlg(CWnd* pParent) : CPathPropsDlg(IDD_UNITMOVEMENTPATHPROPS, pParent)
{
}

Editor_SplinePath* CUnitMovementPathPropsDlg::GetPath() const
{
    return m_pCamPath;
}

const V_VectorSpline* CUnitMovementPathPropsDlg::GetReferenceSpline() const
{
    return m_pCamPath != nullptr ? &m_pCamPath->m_PositionSpline : nullptr;
}
