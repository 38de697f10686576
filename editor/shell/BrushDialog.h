#pragma once
// The "Brushes" tool window: the brush palette and the "Rate" and "Softness" sliders, which set those values on the
// document's brush and on every brush of the palette at once. The 3D view holds it, modeless and without a parent.

#include "editor/resources/EditorResources.h"
#include "editor/shell/BrushWindow.h"

#include "editor/resources/ToolWindowResources.h"

#include "mfc/Mfc.h"

class CBrushDialog : public CDialog
{
public:
    CBrushDialog();

    // Made hidden, without a parent.
    BOOL CreateToolWindow();
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnClose();
    void OnMouseMove(UINT nFlags, CPoint point);
    // A slider's position sets the value on the document's brush and the whole palette (page, thumb and track
    // notifications); the end of a drag builds the document brush's weights again.
    void ApplySlider(CMedDoc& doc, UINT slider, UINT code, int position);

    CBrushWindow m_BrushWindow;
    CSliderCtrl m_RateSlider;
    CSliderCtrl m_SoftnessSlider;
    MedBrush* m_pCurrentBrush = nullptr;
    CToolTipCtrl m_ToolTip;

private:
    // The palette's cells are pixels, the template's units are not: where the palette outgrew its place in the
    // template, the controls below it move down and the window grows to hold it.
    void MakeRoomForPalette(const CRect& laidOut);

    DECLARE_MESSAGE_MAP()
};
