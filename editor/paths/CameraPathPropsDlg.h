#pragma once
// "Camera Path Properties": a camera path's name, total time, eye and target colours, which of the two splines its
// velocity follows (always exactly one), and its velocity curve.

#include "editor/paths/PathPropsDlg.h"

class Editor_CameraPath;

class CCameraPathPropsDlg : public CPathPropsDlg
{
    DECLARE_DYNAMIC(CCameraPathPropsDlg)
public:
    explicit CCameraPathPropsDlg(CWnd* pParent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnEyeBased();
    void OnTargetBased();

    CColorStatic m_TargetColorSwatch;
    CButton m_EyeBasedCheck;
    CButton m_TargetBasedCheck;
    V_Color m_TargetColor;
    uint8_t m_VelocityBasedOnEye = 1;
    uint8_t m_VelocityBasedOnTarget = 0;
    Editor_CameraPath* m_pCamPath = nullptr;

protected:
    Editor_SplinePath* GetPath() const override;
    const V_VectorSpline* GetReferenceSpline() const override;

private:
    // The clicked box decides; the other takes the opposite state.
    void KeepOneBasis(bool eyeClicked);

    DECLARE_MESSAGE_MAP()
};
