#pragma once
// The "View" page of Program Options: the far clip plane, the scroll, zoom and rotate speeds and the map backup.
// Every slider move takes effect at once.

#include "editor/resources/ToolWindowResources.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;

class CViewOptions : public CPropertyPage
{
public:
    CViewOptions();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnBackUpMap();
    // The document's values from the sliders' positions, and the 3D view's projection with the new far plane.
    void ApplyPositions();

    CSliderCtrl m_FarClipPlaneSlider;
    int32_t m_FarClipPlane = 0;
    CSliderCtrl m_ScrollSpeedSlider;
    int32_t m_ScrollSpeed = 0;
    CSliderCtrl m_ZoomSpeedSlider;
    int32_t m_ZoomSpeed = 0;
    CSliderCtrl m_RotateSpeedSlider;
    int32_t m_RotateSpeed = 0;
    CButton m_BackUpMapBox;
    CMedDoc* m_pDoc = nullptr;

    DECLARE_MESSAGE_MAP()
};
