#pragma once
// The Lights mode's panel, a form view of dialog 346: the terrain layers, the global light of the chosen layer, and
// the point lights in a list that follows the light manager's selection. The global light and a single selected
// light are edited directly; deleting from the list goes through the history. The panel keeps no light state.

#include "editor/shell/ColorStatic.h"

#include "V_MFC/V_MFC_CircleSlider.h"
#include "V_Standard/math/V_Color.h"
#include "V_MFC/V_MFC_HorizontalScrollListBox.h"

#include "mfc/Mfc.h"

#include <cstdint>
#include <vector>

class CMedDoc;
class Editor_GlobalLight;
class Editor_Light;
struct Editor_LightKeyFrame;

class CLightView : public CFormView
{
    DECLARE_DYNCREATE(CLightView)
public:
    CLightView();

    void OnInitialUpdate() override;
    // The light commands' and the 3D view's codes: 40 deletes the selected lights, 41 to 44 bring the list and
    // its selection in step; every code then applies the global lights and redraws the 3D view.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    void InitControls();
    void RefreshPointLightList();
    // The list's selection from the lights' selected flags, and the point-light controls with it.
    void SyncPointLightSelection();
    void RefreshTerrainLayerList();
    void RefreshGlobalLightControls();

    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    int OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT nIndex);
    void OnSelchangeTerrainLayerList();
    void OnSelchangePointLightList();
    // The camera moves, keeping its offset, to look at the ground under the light.
    void OnDblclkPointLightList();
    void OnSunColor();
    void OnAmbientColor();
    void OnRimColor();
    void OnShadowColor();
    void OnDiffuseColor();
    void OnKillfocusSunIntensity();
    void OnKillfocusAmbientIntensity();
    void OnKillfocusRimIntensity();
    void OnKillfocusShadowLength();
    void OnShowCollidingObjects();
    void OnShowCollidingLights();
    void OnAutoSize();
    // The hidden "Reset settings" button: the chosen layer's day cycle, ambient, sun and rim back to a fresh
    // layer's values.
    void OnResetSettings();
    static void OnHeadingChanged(V_MFC_CircleSlider* pSlider);

    CSliderCtrl m_InitialTimeSlider;
    CEdit m_InitialTimeEdit;
    CSliderCtrl m_ShadowLengthSlider;
    CEdit m_ShadowLengthEdit;
    V_MFC_HorizontalScrollListBox m_PointLightList;
    CListBox m_TerrainLayerList;
    CColorStatic m_SunColor;
    CEdit m_SunIntensity;
    CColorStatic m_AmbientColor;
    CEdit m_AmbientIntensity;
    CColorStatic m_RimColor;
    CEdit m_RimIntensity;
    CColorStatic m_ShadowColor;
    CEdit m_ShadowAlpha;
    CButton m_ShowCollidingObjects;
    CButton m_ShowCollidingLights;
    CColorStatic m_DiffuseColor;
    CSliderCtrl m_IntensitySlider;
    CSliderCtrl m_RadiusSlider;
    CSliderCtrl m_ConstantSlider;
    CSliderCtrl m_LinearSlider;
    CSliderCtrl m_QuadraticSlider;
    CButton m_AutoSize;
    V_MFC_CircleSlider m_HeadingSlider;
    CSliderCtrl m_PitchSlider;
    CEdit m_PitchEdit;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    CMedDoc* GetMedDocument() const;
    // The global light of the layer chosen in the layer list; null, after the assertion when asked, without one.
    Editor_GlobalLight* GetGlobalLight(bool raise);
    // The lights of the selected entries, last entry first; null for an entry whose light is gone.
    std::vector<uint32_t> SelectedLightGUIDs() const;
    Editor_Light* FindLight(uint32_t guid) const;
    // The selected lights go through Delete Light commands, all one history step.
    void DeleteSelectedLights(CMedDoc& doc);
    // The swatch, the five trackbars and AutoSize, usable with exactly one selected light.
    void EnablePointLightControls(bool enable);
    void ShowKeyFrame(const Editor_LightKeyFrame& keyFrame);
    // After a direct edit: the document is modified, the lights take their values, the 3D view draws again.
    void LightsChanged(CMedDoc& doc, bool applyGlobalLights, bool refreshMiniMap);
    // The sun's and rim's colour and intensity edits: no redraw, the next frame shows them.
    void SetGlobalColor(const CColorStatic& swatch, void (Editor_GlobalLight::*set)(V_Color));
    void SetGlobalIntensity(CEdit& edit, void (Editor_GlobalLight::*set)(float));
    CSliderCtrl* PointLightSlider(UINT id);
};
