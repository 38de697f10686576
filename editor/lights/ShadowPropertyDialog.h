#pragma once
// Map > Calculate shadows: the shadow colour and smoothing level of a bake of the current terrain layer, and the
// button that starts it after a warning of how long it takes.

#include "editor/lights/TerrainShadowBake.h"
#include "editor/shell/ColorStatic.h"

#include "mfc/Mfc.h"

class CShadowPropertyDialog : public CDialog
{
    DECLARE_DYNAMIC(CShadowPropertyDialog)
public:
    explicit CShadowPropertyDialog(CWnd* pParent = nullptr);

    // The level 2 and the terrain's shadow colour.
    BOOL OnInitDialog() override;
    // After Yes to the warning: the bake, then the dialog closes.
    void OnStartCalculation();
    // The 3D view draws again what the dialog uncovered.
    void OnMove(int x, int y);
    // The control never moves by itself: the level is kept within 0 to MAX_SHADOW_SMOOTHING_LEVEL here.
    void OnDeltaposSmoothingLevel(NMHDR* pNMHDR, LRESULT* pResult);

    CColorStatic m_ShadowColor;
    CEdit m_SmoothingLevel;
    CSpinButtonCtrl m_SmoothingSpin;
    TerrainShadowBake m_Bake;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()
};
