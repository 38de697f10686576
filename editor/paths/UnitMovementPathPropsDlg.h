#pragma once
// "Unit Movement Path Properties": a unit movement path's name, total time, draw colour and velocity curve.

#include "editor/paths/PathPropsDlg.h"

class Editor_UnitMovementPath;

class CUnitMovementPathPropsDlg : public CPathPropsDlg
{
    DECLARE_DYNAMIC(CUnitMovementPathPropsDlg)
public:
    explicit CUnitMovementPathPropsDlg(CWnd* pParent = nullptr);

    Editor_UnitMovementPath* m_pCamPath = nullptr;

protected:
    Editor_SplinePath* GetPath() const override;
    const V_VectorSpline* GetReferenceSpline() const override;
};
