#pragma once
// The "Object and Effect View" tool window: the type chosen for placement in the objects panel on its own, a model
// turning before a plain background or an effect playing at the origin, drawn through a swap chain of its own on
// the 3D view's device. The objects panel sets its ranges, zoom, tilt and background colour.

#include "editor/shell/ColorStatic.h"

#include "V_Effects/V_EffectManager.h"
#include "V_Rasterizer/V_SwapChainManager.h"
#include "V_Standard/math/V_Color.h"

#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;
class V_Model;

class CPreviewWindow : public CDialog
{
    DECLARE_DYNAMIC(CPreviewWindow)
public:
    CPreviewWindow();
    ~CPreviewWindow() override;

    // Made hidden, without a parent.
    BOOL CreateToolWindow();
    void DoDataExchange(CDataExchange* pDX) override;

    // The document, the swap chain on the render area (or on the window given, where there is no window system),
    // the frame timer and the effect drawer.
    bool Init(CMedDoc* pDoc, HWND renderWindow = nullptr);
    // The trackbar shows the zoom's whole part.
    void SetZoom(float zoom);
    // The trackbar goes to the middle of its range, whatever the tilt.
    void SetTilt(float tilt);
    // The zoom trackbar runs from minZoom to maxZoom in tenths.
    void SetZoomRange(int32_t maxZoom, int32_t minZoom);
    // The tilt trackbar runs over maxTiltRange degrees in tenths, +maxTiltRange / 2 at its left end.
    void SetTiltRange(int32_t maxTiltRange);

    // One frame into the preview's swap chain; the device goes back to the 3D view as the view left it.
    void RenderPreview();
    // The chosen type by itself: a model, an effect, or nothing for other kinds.
    void DrawPreview();
    // The height of the centre of the model's box of layer 2, where the camera looks. A model without that box
    // is looked at where its layer 0 box is, or at its origin.
    static float GetModelCentreHeight(const V_Model& model);

    void OnMove(int x, int y);
    void OnDestroy();
    void OnTimer(UINT_PTR nIDEvent);
    void OnBackgroundColor();
    void OnPaint();
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnClose();

    HVSWAPCHAIN m_hSwapChain = V_INVALID_HANDLE;
    CColorStatic m_BackgroundSwatch;
    CStatic m_RenderArea;
    V_Color m_BackgroundColor;
    V_EffectManager m_EffectManager;
    CSliderCtrl m_ZoomSlider;
    // The panel sets both before the first type is chosen; until then a view from a little way off, level.
    float m_Zoom = 5.0f;
    float m_Tilt = 0.0f;
    CSliderCtrl m_TiltSlider;
    int32_t m_MaxTilt = 85;
    CMedDoc* m_pDoc = nullptr;

    DECLARE_MESSAGE_MAP()
};
