#pragma once
// What the camera and unit path property dialogs share: the script name (refused while another item holds it),
// the total time, the draw colour, and the velocity curve with its Default Velocity button. The panel fills the
// members before the dialog runs and reads them back after OK.

#include "editor/shell/ColorStatic.h"
#include "editor/shell/VelocitySplineCtrl.h"

#include "V_Standard/containers/V_Pool.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/text/V_String.h"

#include "mfc/Mfc.h"

#include <cstdint>

class Editor_SplinePath;

class CPathPropsDlg : public CDialog
{
    DECLARE_DYNAMIC(CPathPropsDlg)
public:
    CPathPropsDlg(UINT templateID, CWnd* pParent);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Straightens the path's own curve at once (Cancel keeps it so) and shows it.
    void OnDefaultVelocity();
    void OnOK() override;
    void OnPaint();

    CVelocitySplineCtrl m_VelocityCtrl;
    CColorStatic m_EyeColorSwatch;
    CString m_ScriptName;
    // Milliseconds; at least 1 after OK.
    int32_t m_TotalTime = 0;
    V_Color m_EyeColor;
    // The names in use, or null for no check; OK adds the accepted name.
    V_Pool<V_String>* m_pNamePool = nullptr;

protected:
    virtual Editor_SplinePath* GetPath() const = 0;
    // The path spline whose length and time the velocity control ticks.
    virtual const V_VectorSpline* GetReferenceSpline() const = 0;

private:
    // The name the dialog opened with: an empty one is not checked.
    CString m_OpenedName;

    DECLARE_MESSAGE_MAP()
};
