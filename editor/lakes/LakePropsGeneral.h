#pragma once
// The one page of the lake property sheet ("General Properties"): every control writes into the lake at once, so
// the 3D view shows the result while the sheet is open; the lake panel makes the whole edit one history step
// afterwards, or takes it back on Cancel.

#include "editor/lakes/Editor_Water.h"
#include "editor/shell/ColorStatic.h"
#include "mfc/Mfc.h"

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class CMedDoc;
struct EditorFileResourceData;

class CLakePropsGeneral : public CPropertyPage
{
    DECLARE_DYNCREATE(CLakePropsGeneral)
public:
    CLakePropsGeneral();

    BOOL OnInitDialog() override;
    // The controls from the lake.
    void UpdateControls();

    void OnBrowseSurfaceTextureAnimation();
    void OnBrowseBumpUVAnimation();
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    // A name another lake has, or none, is refused and the edit keeps the focus.
    void OnKillfocusScriptName();
    void OnSurfaceColor();
    void OnBottomStartColor();
    void OnBottomEndColor();
    void OnFogStartColor();
    void OnFogEndColor();
    void OnRipplesEnabled();
    void OnRandomRipples();
    void OnDeltaposScaleFactor(NMHDR* pNMHDR, LRESULT* pResult);

    // The name of a row of a resource table in the edit, or nothing for -1; a row past the table or not in use is
    // reported and shown as nothing.
    static void ShowResourceName(CEdit& edit, int32_t row, const EditorFileResourceData* pRows, uint32_t numRows,
                                 const char16_t* rowAssertion, const char16_t* validAssertion);
    // The resource chooser on the table; the chosen row (-1 for none), or false after Cancel.
    static bool ChooseResource(const char16_t* tableName, int32_t& row);

    CMedDoc* m_pDoc = nullptr;
    uint32_t m_LakeID = V_MAX_ULONG;
    float m_MaxRange = 0.0f;
    CEdit m_NameEdit;
    CEdit m_TextureAnimationEdit;
    CColorStatic m_SurfaceColor;
    CColorStatic m_BottomStartColor;
    CColorStatic m_BottomEndColor;
    CSliderCtrl m_BottomStartRange;
    CSliderCtrl m_BottomEndRange;
    CColorStatic m_FogStartColor;
    CColorStatic m_FogEndColor;
    CSliderCtrl m_FogStartRange;
    CSliderCtrl m_FogEndRange;
    CSliderCtrl m_FogStartAlpha;
    CSliderCtrl m_FogEndAlpha;
    CEdit m_BumpAnimationEdit;
    CSliderCtrl m_Reflectivity;
    CButton m_RipplesCheck;
    CSliderCtrl m_Dampening;
    CSliderCtrl m_UpdateInterval;
    CButton m_RandomRipplesCheck;
    CSliderCtrl m_Viscosity;
    CEdit m_ScaleFactorEdit;
    CSpinButtonCtrl m_ScaleFactorSpin;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    // The edited lake; null, after the assertion of what is missing, without it.
    Editor_Water* FindPageLake() const;
    // A refused name: the message, and the edit's whole text selected for the next try.
    void RefuseName(const char16_t* message);
    void RedrawView() const;
    // A bed colour from its swatch: the bed is coloured again when it changed.
    void TakeBottomColor(const CColorStatic& swatch, V_Color Editor_Water::*pColor);
    // A fog colour from its swatch, with the alpha of its trackbar.
    void TakeFogColor(const CColorStatic& swatch, const CSliderCtrl& alpha, V_Color Editor_Water::*pColor);
};
