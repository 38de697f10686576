#pragma once
// "Brush Options": edits one brush, a copy handed back only on OK. Name, width and height (kept equal on request),
// rate, softness, smoothing rate and the falloff curve, with a live preview. The brush tools that smooth read only
// the smoothing rate, the others only rate and softness; the dialog enables the group the current tool reads.

#include "editor/document/MedBrush.h"
#include "editor/shell/BrushShape.h"

#include "editor/resources/ToolWindowResources.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;

class CBrushOptionsDialog : public CDialog
{
public:
    CBrushOptionsDialog();

    // A size typed into the width or height edit: 0 is 1, anything above 90 or below 0 is 90.
    static uint32_t CorrectSize(int32_t typed);
    // A percentage typed into the rate or softness edit, as a value: kept within 0 to 1.
    static float CorrectPercent(int32_t typed);
    // A value as the percentage its edit and slider show.
    static int PercentOf(float value);
    // Whether the tool the document has on reads the smoothing rate (terrain smoothing, lake translucency
    // smoothing) rather than rate and softness.
    static bool UsesSmoothingRate(uint32_t editMode, uint32_t terrainTool, uint32_t lakeTool);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    void OnConstrainProportions();
    void OnUpdateWidth();
    void OnUpdateHeight();
    void OnUpdateSoftness();
    void OnUpdateRate();

    MedBrush m_Brush;
    CMedDoc* m_pDoc = nullptr;
    // The client size rolling up takes away and gives back.
    int m_ClientWidth = 0;
    int m_ClientHeight = 0;
    bool m_RolledUp = false;
    CString m_BrushName;

    CEdit m_NameEdit;
    CButton m_ConstrainBox;
    CEdit m_WidthEdit;
    CSliderCtrl m_WidthSlider;
    CEdit m_HeightEdit;
    CSliderCtrl m_HeightSlider;
    CEdit m_RateEdit;
    CSliderCtrl m_RateSlider;
    CEdit m_SoftnessEdit;
    CSliderCtrl m_SoftnessSlider;
    CSliderCtrl m_SmoothingSlider;
    CBrushShape m_FalloffBox;
    CStatic m_PreviewBox;

private:
    // A size edit's text, corrected in place; the matching slider follows, and with constrain proportions the other
    // size takes the value (its edit and slider too while this edit has the focus).
    void UpdateSize(CEdit& edit, CSliderCtrl& slider, uint32_t MedBrush::*size, CEdit& otherEdit,
                    CSliderCtrl& otherSlider, uint32_t MedBrush::*otherSize);
    // A percentage edit's text, corrected in place; the matching slider follows.
    void UpdatePercent(CEdit& edit, CSliderCtrl& slider, float MedBrush::*value);
    static void ShowNumber(CEdit& edit, int value);

    DECLARE_MESSAGE_MAP()
};
