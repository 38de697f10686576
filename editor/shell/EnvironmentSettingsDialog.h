#pragma once
// "Environment Settings": the current terrain layer's precipitation and humidity, wind, sky, fog of war, grass,
// environment map and audio preset. Every control writes its value into the level and the live sky, grass and
// clouds at once; there is nothing to commit or cancel, so OK only closes the dialog.

#include "editor/shell/ColorStatic.h"
#include "editor/shell/FloatEdit.h"

#include "V_MFC/V_MFC_CircleSlider.h"
#include "V_Standard/math/V_Vector.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;
class Level;
struct EnvironmentObjectStruct;

class CEnvironmentSettingsDialog : public CDialog
{
    DECLARE_DYNAMIC(CEnvironmentSettingsDialog)
public:
    explicit CEnvironmentSettingsDialog(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnSelchangePrecipitationType();
    void OnSelchangeWindType();
    void OnDisableClouds();
    void OnUseSkyBox();
    void OnUseSkyDome();
    void OnSkyColor();
    void OnSelchangeSky();
    void OnKillfocusWrapU();
    void OnKillfocusWrapV();
    void OnKillfocusOffsetU();
    void OnKillfocusOffsetV();
    void OnKillfocusScaleX();
    void OnKillfocusScaleY();
    void OnKillfocusScaleZ();
    void OnKillfocusGrassDensity();
    void OnKillfocusGrassSpringiness();
    void OnKillfocusGrassMotionResistance();
    void OnKillfocusGrassWindResponse();
    void OnKillfocusGrassObjectResponse();
    void OnKillfocusGrassHeight();
    void OnUseGrass();
    void OnGrassTint();
    void OnSelchangeGrassUVAnimation();
    void OnFogOfWarColor();
    void OnDefaultFogOfWar();
    void OnSelchangeEnvironmentMap();
    void OnSelchangeAudioPreset();

    static void OnWindDirectionChanged(V_MFC_CircleSlider* pSlider);
    static void OnWindVarianceChanged(V_MFC_CircleSlider* pSlider);
    static void OnSkyRotationChanged(V_MFC_CircleSlider* pSlider);

    void FillPrecipitationTypes();
    void FillWindTypes();
    void FillEnvironmentMaps();
    void FillAudioPresets();
    void SelectPrecipitationType(uint32_t type);
    void SelectWindType(uint32_t type);
    // Stores the alpha, kept within 0 to 1, for the top or the bottom layer; any other layer is left alone.
    static void SetFogOfWarAlpha(CMedDoc* pDoc, uint32_t terrainLayer, float alpha);

    CButton m_DisableClouds;
    CSliderCtrl m_MinHumiditySlider;
    CSliderCtrl m_MaxHumiditySlider;
    CSliderCtrl m_InitialHumiditySlider;
    CComboBox m_PrecipitationTypeList;
    CSliderCtrl m_MinWindSpeedSlider;
    CSliderCtrl m_MaxWindSpeedSlider;
    CSliderCtrl m_InitialWindSpeedSlider;
    V_MFC_CircleSlider m_WindDirectionDial;
    V_MFC_CircleSlider m_WindVarianceDial;
    CComboBox m_WindTypeList;
    CButton m_UseSkyBox;
    CButton m_UseSkyDome;
    CColorStatic m_SkyColor;
    CComboBox m_SkyList;
    CFloatEdit m_WrapU;
    CFloatEdit m_WrapV;
    CFloatEdit m_OffsetU;
    CFloatEdit m_OffsetV;
    CFloatEdit m_ScaleX;
    CFloatEdit m_ScaleY;
    CFloatEdit m_ScaleZ;
    CSliderCtrl m_OffsetPercentX;
    CSliderCtrl m_OffsetPercentY;
    CSliderCtrl m_OffsetPercentZ;
    V_MFC_CircleSlider m_SkyRotationDial;
    CSliderCtrl m_FogOfWarAlphaSlider;
    CColorStatic m_FogOfWarColor;
    int32_t m_FogOfWarAlphaPos = 0;
    CColorStatic m_GrassTint;
    CComboBox m_GrassUVAnimationList;
    CSliderCtrl m_GrassDensitySlider;
    CEdit m_GrassDensityEdit;
    CSliderCtrl m_GrassSpringinessSlider;
    CEdit m_GrassSpringinessEdit;
    CSliderCtrl m_GrassMotionResistanceSlider;
    CEdit m_GrassMotionResistanceEdit;
    CSliderCtrl m_GrassWindResponseSlider;
    CEdit m_GrassWindResponseEdit;
    CSliderCtrl m_GrassObjectResponseSlider;
    CEdit m_GrassObjectResponseEdit;
    CButton m_UseGrass;
    CSliderCtrl m_GrassHeightSlider;
    CEdit m_GrassHeightEdit;
    CComboBox m_EnvironmentMapList;
    CComboBox m_AudioPresetList;

private:
    // The frame's document with a terrain, or null (asserting "pDoc" without a document).
    static CMedDoc* TerrainDocument();
    // The current layer's environment record; null without a document or a layer.
    static EnvironmentObjectStruct* CurrentEnvironment(CMedDoc* pDoc);
    // Writes the level changed outside the history: the document is modified and the view redrawn.
    static void LevelChanged(CMedDoc* pDoc);
    // The sky controls from the layer: the mode's radio, its edits enabled, the sky list of the mode's records.
    void ShowSky(CMedDoc* pDoc);
    void SwitchSkyMode(bool skyBox);
    // A sky edit's number, written back to it; empty text is 0.
    static float ReadSkyEdit(CFloatEdit& edit);
    void StoreSkyEdit(CFloatEdit& edit, float EnvironmentObjectStruct::*field);
    void StoreSkyScale(CFloatEdit& edit, float V_Vector::*axis);
    void FillTypeList(CComboBox& list, const char16_t* table, uint32_t current);
    void SelectType(CComboBox& list, uint32_t type, void (CEnvironmentSettingsDialog::*onChange)());
    void StoreType(CComboBox& list, void (Level::*store)(uint32_t, uint32_t),
                   uint32_t (Level::*read)(uint32_t) const);
    void EnableGrassControls(bool enable);
    // A grass percentage edit (50 to 200) into its slider and the level.
    void StoreGrassPercent(CSliderCtrl& slider, CEdit& edit, void (Level::*store)(uint32_t, float));
    void RebuildGrass(CMedDoc* pDoc);

    DECLARE_MESSAGE_MAP()
};
