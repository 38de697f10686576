#pragma once
// A trackbar drawn as a round dial: the position is a direction in whole degrees (0 to 359), clockwise from the zero
// direction, picked by pointing at the dial or with the keys. A mirror mode shows a sector symmetric about the zero
// direction (and doubles the value shown); a half-circle mode keeps the position on the zero direction's half.

#include "V_Standard/math/V_Color.h"

#include "mfc/Mfc.h"

#include <cstdint>

class V_MFC_CircleSlider : public CSliderCtrl
{
    DECLARE_DYNAMIC(V_MFC_CircleSlider)
public:
    // Called with the dial after every change made with the mouse.
    using Callback = void (*)(V_MFC_CircleSlider* pSlider);

    enum ZeroDirection : uint32_t
    {
        ZERO_TOP = 0,
        ZERO_BOTTOM = 1,
        ZERO_LEFT = 2,
        ZERO_RIGHT = 3,
    };

    V_MFC_CircleSlider();

    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    void PreSubclassWindow() override;

    // The defaults of a new dial (zero at the top, range 0 to 359, steps 1 and 10, system colours), then the
    // layout. Runs again after every resize, so what the owner set before a resize goes back to the defaults.
    void Init();
    // The dial fills the top-left square of the client area.
    void RecalcLayout();
    void SetKnobRadius(int radius);
    void SetMirror(bool on);
    void SetHalfCircle(bool on);
    // The mirror rule, then the half-circle rule, on the current position.
    void ApplyConstraints();
    // The position the point stands for (0 at the centre itself), then the change callback.
    void SetPosFromPoint(CPoint point);
    // The value text: the position, doubled in mirror mode, negative on the far half of a half circle.
    CString GetValueText() const;
    // The centre of the knob of a position in client coordinates.
    CPoint GetKnobPoint(int position) const;
    // Between colours a and b by the direction angle (radians, screen y downward): b toward the upper left.
    static V_Color ShadeColor(V_Color a, V_Color b, float angle);

    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);

    int32_t m_Radius = 10;
    int32_t m_KnobRadius = 7;
    int32_t m_RingWidth = 1;
    CPoint m_Center;
    uint8_t m_bDragging = 0;
    uint8_t m_bShowZeroMarker = 1;
    uint8_t m_bShowValue = 1;
    uint8_t m_bHalfCircle = 0;
    uint8_t m_bMirror = 0;
    V_Color m_PieColor;
    V_Color m_TextColor;
    uint32_t m_ZeroDirection = ZERO_TOP;
    Callback m_pfnOnChange = nullptr;
    Callback m_pfnOnMiddleClick = nullptr;

private:
    void DrawPie(CDC& dc);
    void DrawShadedCircle(CDC& dc, int radius, V_Color a, V_Color b, bool halfCircle);
    void DrawRing(CDC& dc, int radius, V_Color a, V_Color b) { DrawShadedCircle(dc, radius, a, b, m_bHalfCircle != 0); }
    void DrawZeroMarker(CDC& dc);
    void DrawKnob(CDC& dc, int position, bool pressed, bool focusRing);
    void DrawValue(CDC& dc);
    // The degrees the zero direction adds to a position to give its angle from straight down, clockwise.
    int ZeroOffset() const;

    DECLARE_MESSAGE_MAP()
};
