/*
 * Turns a trackbar into a round dial whose position is an angle from 0 to 359 degrees. The
 * trackbar stores the position; this code converts mouse points into degrees, degrees into knob
 * points, and draws the dial itself. ApplyConstraints folds the position into the range that the
 * mirror and half-circle modes allow, and runs after changes and again while painting. Drawing and
 * hit testing share m_Center and m_Radius, so RecalcLayout has to follow any change of size or
 * knob radius.
 */
#include "V_MFC/V_MFC_CircleSlider.h"

#include "V_Standard/math/V_Trig.h"
#include "V_Standard/text/V_String.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kCircleSliderMinRadius = 10;
constexpr int kCircleSliderMinKnobRadius = 5;
constexpr float kCircleSliderDegrees = 57.29578f;
constexpr float kCircleSliderRadians = 0.017453292f;
constexpr float kCircleSliderPi = 3.14159265f;
// The light comes from the upper left: -135 degrees with y pointing down.
constexpr float kCircleSliderLightAngle = -2.356f;

// The channels are passed one by one, so the conversion does not depend on COLORREF and V_Color
// packing them in the same order.
V_Color CircleSliderSysColor(int index)
{
    const COLORREF colour = ::GetSysColor(index);
    return V_Color(V_Color::MakeColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
}

COLORREF CircleSliderColorRef(V_Color colour)
{
    return RGB(colour.GetRed(), colour.GetGreen(), colour.GetBlue());
}

int CircleSliderWrap(int degrees)
{
    degrees %= 360;
    // The remainder keeps the sign of its operand, so -1 stays -1 and becomes 359 here; 365 has
    // already become 5.
    return degrees < 0 ? degrees + 360 : degrees;
}
} // namespace

IMPLEMENT_DYNAMIC(V_MFC_CircleSlider, CSliderCtrl)

BEGIN_MESSAGE_MAP(V_MFC_CircleSlider, CSliderCtrl)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_SIZE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_MBUTTONDOWN()
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

V_MFC_CircleSlider::V_MFC_CircleSlider() = default;

BOOL V_MFC_CircleSlider::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    if (!CSliderCtrl::Create(dwStyle, rect, pParentWnd, nID))
        return FALSE;
    // MFC calls PreSubclassWindow while the window is still being created; this second Init sets
    // the range once the trackbar is complete.
    Init();
    return TRUE;
}

// The way in for a control made by a dialog template and subclassed, where Create is never called.
void V_MFC_CircleSlider::PreSubclassWindow()
{
    CSliderCtrl::PreSubclassWindow();
    Init();
}

void V_MFC_CircleSlider::Init()
{
    m_ZeroDirection = ZERO_TOP;
    m_Radius = kCircleSliderMinRadius;
    m_KnobRadius = 7;
    m_RingWidth = 1;
    m_bDragging = 0;
    m_PieColor = CircleSliderSysColor(COLOR_ACTIVECAPTION);
    m_TextColor = CircleSliderSysColor(COLOR_3DDKSHADOW);
    if (m_hWnd != nullptr)
    {
        // The range ends at 359 because 360 would be the same direction as 0.
        SetRange(0, 359, FALSE);
        SetLineSize(1);
        SetPageSize(10);
    }
    // Last, because the ring radius depends on the knob radius set above.
    RecalcLayout();
}

// Fits the dial into the square of the smaller client side, at the upper left. The knob's centre
// rides on the ring, so its radius and one more pixel are kept free: a client of 100 by 60 with
// knob radius 7 gives centre (30, 30) and ring radius 30 - 7 - 1 = 22. Without a window the
// rectangle is empty and the radius falls back to 10.
void V_MFC_CircleSlider::RecalcLayout()
{
    CRect client(0, 0, 0, 0);
    if (m_hWnd != nullptr)
        GetClientRect(&client);
    const int side = std::min(client.right, client.bottom);
    m_Center = CPoint((side - client.left) / 2, (side - client.top) / 2);
    m_Radius = std::max(static_cast<int32_t>(std::min(m_Center.x, m_Center.y) - m_KnobRadius - 1),
                        static_cast<int32_t>(kCircleSliderMinRadius));
}

void V_MFC_CircleSlider::SetKnobRadius(int radius)
{
    // Held between 5 and half the present ring radius: with a ring of 40, a request for 30 gives
    // 20 and one for 3 gives 5.
    m_KnobRadius = radius < kCircleSliderMinKnobRadius ? kCircleSliderMinKnobRadius : std::min(radius, m_Radius / 2);
    RecalcLayout();
}

void V_MFC_CircleSlider::SetMirror(bool on)
{
    m_bMirror = on ? 1 : 0;
    ApplyConstraints();
}

void V_MFC_CircleSlider::SetHalfCircle(bool on)
{
    m_bHalfCircle = on ? 1 : 0;
    ApplyConstraints();
}

// Mirror mode folds the left half onto the right, so 300 becomes 60; half-circle mode then moves
// the far half to its nearer end, 90 or 270. With both on, 200 becomes 160 and then 90. A second
// call changes nothing, which lets the paint code repeat it freely.
void V_MFC_CircleSlider::ApplyConstraints()
{
    if (m_hWnd == nullptr)
        return;
    const int position = GetPos();
    if (m_bMirror && position > 180)
        SetPos(360 - position);
    // Read again, since the mirror step may just have moved the position.
    const int mirrored = GetPos();
    if (m_bHalfCircle)
    {
        if (mirrored >= 91 && mirrored <= 180)
            SetPos(90);
        else if (mirrored >= 181 && mirrored <= 269)
            SetPos(270);
    }
}

// Degrees from straight down, clockwise on the screen, to the place of position 0: left is 90, top
// 180, right 270. SetPosFromPoint subtracts it and GetKnobPoint adds it, so the two stay inverse
// to each other.
int V_MFC_CircleSlider::ZeroOffset() const
{
    switch (m_ZeroDirection)
    {
    case ZERO_TOP:
        return 180;
    case ZERO_LEFT:
        return 90;
    case ZERO_RIGHT:
        return 270;
    default:
        return 0;
    }
}

void V_MFC_CircleSlider::SetPosFromPoint(CPoint point)
{
    // The centre has no direction and would divide by a zero length below, so it counts as
    // position 0.
    if (point == m_Center)
        SetPos(0);
    else
    {
        const float vx = static_cast<float>(point.x - m_Center.x);
        const float vy = static_cast<float>(m_Center.y - point.y);
        const float length = std::sqrt(vx * vx + vy * vy);
        // Cosine of the angle between the point and straight down; the sign of vx later tells the
        // right side from the left.
        const float down = -vy / length;
        float angle = 0.0f;
        // Near straight up or down the angle is set directly, which keeps acos away from arguments
        // that rounding has pushed past -1 or 1.
        if (down < -0.9999f)
            angle = kCircleSliderPi;
        else if (down <= 0.9999f)
            angle = vx > 0.0f ? -std::acos(down) : std::acos(down);
        // With zero at the top, a point to the right of the centre has angle -90: -90 - 180 =
        // -270, and the loop below brings it to 90.
        float degrees = angle * kCircleSliderDegrees - static_cast<float>(ZeroOffset());
        while (degrees < 0.0f)
            degrees += 360.0f;
        while (degrees >= 360.0f)
            degrees -= 360.0f;
        // The fraction is cut off rather than rounded, so 359.7 stays 359 and inside the range.
        SetPos(static_cast<int>(degrees));
        ApplyConstraints();
    }
    // Called after the constraints, so the receiver reads the final position.
    if (m_pfnOnChange != nullptr)
        m_pfnOnChange(this);
}

// In mirror mode the text is the full opening of the sector, twice the position: 60 shows as 120.
// Half-circle mode shows the left side as negative, so 270 reads -90.
CString V_MFC_CircleSlider::GetValueText() const
{
    int value = GetPos();
    if (m_bMirror)
        value *= 2;
    else if (m_bHalfCircle && value > 90)
        value -= 360;
    V_String text;
    text.Format(u"%d\u00B0", value);
    return CString(text.GetBuffer());
}

// With zero at the top, position 90 gives an angle of 270, hence x = 1 and y = 0: right of the
// centre. The reach ends in the middle of the ring's width.
CPoint V_MFC_CircleSlider::GetKnobPoint(int position) const
{
    const float angle = static_cast<float>(position + ZeroOffset()) * kCircleSliderRadians;
    // (0, 1) turned about z by the angle.
    const float x = -V_Trig::Sin(angle);
    const float y = V_Trig::Cos(angle);
    const float reach = static_cast<float>(m_Radius) - static_cast<float>(m_RingWidth) / 2.0f;
    return CPoint(m_Center.x + static_cast<int>(std::lround(reach * x)),
                  m_Center.y + static_cast<int>(std::lround(reach * y)));
}

// Blends by how far the direction turns from the light: facing it gives b, the opposite side a,
// and a right angle an even mix.
V_Color V_MFC_CircleSlider::ShadeColor(V_Color a, V_Color b, float angle)
{
    angle = std::clamp(angle, -kCircleSliderPi, kCircleSliderPi);
    float t = kCircleSliderLightAngle - angle;
    // A full turn is added so that the difference lies within half a turn; the cosine is unchanged
    // by it.
    if (t < -kCircleSliderPi)
        t += 2.0f * kCircleSliderPi;
    else if (t > kCircleSliderPi)
        t = 2.0f * kCircleSliderPi - t;
    const float c = (V_Trig::Cos(t) + 1.0f) / 2.0f;
    const auto mix = [c](uint32_t from, uint32_t to)
    { return static_cast<uint32_t>(std::lround((1.0f - c) * static_cast<float>(from) + c * static_cast<float>(to))); };
    return V_Color(V_Color::MakeColor(mix(a.GetRed(), b.GetRed()), mix(a.GetGreen(), b.GetGreen()),
                                      mix(a.GetBlue(), b.GetBlue())));
}

// Computes one eighth of the circle with integer steps and reflects each point into the other
// seven. Radius 5 yields (5, 0), (5, 1), (5, 2) and (4, 3), then stops as x falls below y. The
// circle is drawn around m_Center, whatever that holds at the time.
void V_MFC_CircleSlider::DrawShadedCircle(CDC& dc, int radius, V_Color a, V_Color b, bool halfCircle)
{
    const auto plot = [&](int dx, int dy)
    {
        if (halfCircle)
        {
            // Keeps only the half on whose middle the zero lies, including the dividing line
            // itself.
            const bool onHalf = (m_ZeroDirection == ZERO_TOP && dy <= 0) || (m_ZeroDirection == ZERO_BOTTOM && dy >= 0) ||
                                (m_ZeroDirection == ZERO_LEFT && dx <= 0) || (m_ZeroDirection == ZERO_RIGHT && dx >= 0);
            if (!onHalf)
                return;
        }
        const V_Color colour =
            ShadeColor(a, b, std::atan2(static_cast<float>(dy), static_cast<float>(dx)));
        dc.SetPixelV(m_Center.x + dx, m_Center.y + dy, CircleSliderColorRef(colour));
    };
    int x = radius;
    int y = 0;
    int error = -radius;
    int twiceX = 2 * radius;
    while (x >= y)
    {
        plot(x, y);
        plot(-x, y);
        plot(x, -y);
        plot(-x, -y);
        plot(y, x);
        plot(-y, x);
        plot(y, -x);
        plot(-y, -x);
        if (error + 2 * y + 1 < 0)
            error += 2 * y + 1;
        else
        {
            x -= 1;
            error += 2 * y + 3 - twiceX;
            twiceX -= 2;
        }
        y += 1;
    }
}

// Fills the sector from the position to its mirror image, through zero: position 60 covers 120
// degrees between 60 and 300. The pie runs counter-clockwise from its first point to its second,
// so swapping them would fill the other part.
void V_MFC_CircleSlider::DrawPie(CDC& dc)
{
    ApplyConstraints();
    const int position = GetPos();
    CBrush brush(CircleSliderColorRef(m_PieColor));
    CPen pen(PS_SOLID, 1, CircleSliderColorRef(m_PieColor));
    CBrush* pOldBrush = dc.SelectObject(&brush);
    CPen* pOldPen = dc.SelectObject(&pen);
    // Inset by the ring width and two more pixels on each side, so the fill stays off the ring.
    const CRect box(m_Center.x + m_RingWidth - m_Radius + 2, m_Center.y + m_RingWidth - m_Radius + 2,
                    m_Center.x + m_Radius - m_RingWidth - 2, m_Center.y + m_Radius - m_RingWidth - 2);
    // At 180 both edges fall on the same point, so the whole disc is drawn instead.
    if (position == 180)
        dc.Ellipse(&box);
    else
        dc.Pie(&box, GetKnobPoint(position), GetKnobPoint(360 - position));
    // The old objects go back in before the local brush and pen are destroyed; a GDI object must
    // not be deleted while selected.
    dc.SelectObject(pOldBrush);
    dc.SelectObject(pOldPen);
}

void V_MFC_CircleSlider::DrawZeroMarker(CDC& dc)
{
    // Reaches past the knob's disc, whose radius is m_KnobRadius + 1, so the ends of the marker
    // still show when the knob sits on zero.
    const int reach = m_KnobRadius + 3;
    const COLORREF colour = ::GetSysColor(COLOR_ACTIVECAPTION);
    const int cx = m_Center.x;
    const int cy = m_Center.y;
    CRect marker;
    switch (m_ZeroDirection)
    {
    case ZERO_BOTTOM:
        marker.SetRect(cx - 1, cy + m_Radius - reach, cx + 1, cy + m_Radius + reach);
        break;
    case ZERO_LEFT:
        marker.SetRect(cx - m_Radius - reach, cy - 1, cx - m_Radius + reach, cy + 1);
        break;
    case ZERO_RIGHT:
        marker.SetRect(cx + m_Radius - reach, cy - 1, cx + m_Radius + reach, cy + 1);
        break;
    default:
        marker.SetRect(cx - 1, cy - m_Radius - reach, cx + 1, cy - m_Radius + reach);
        break;
    }
    dc.FillSolidRect(&marker, colour);
}

void V_MFC_CircleSlider::DrawKnob(CDC& dc, int position, bool pressed, bool focusRing)
{
    // DrawShadedCircle draws around m_Center, so the member is moved to the knob for the time
    // being. It must be restored before returning, or the next knob and the text would be
    // misplaced.
    const CPoint saved = m_Center;
    m_Center = GetKnobPoint(position);
    // A disc of the face colour under the rings, without an outline.
    const int disc = m_KnobRadius + 1;
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (int dy = -disc; dy <= disc; ++dy)
    {
        // Half the width of this row of the disc: with disc 8, row 0 is 17 pixels wide and rows -8
        // and 8 are 1.
        const int half = static_cast<int>(std::sqrt(static_cast<float>(disc * disc - dy * dy)));
        dc.FillSolidRect(m_Center.x - half, m_Center.y + dy, 2 * half + 1, 1, face);
    }
    const V_Color dark = CircleSliderSysColor(COLOR_3DDKSHADOW);
    const V_Color light = CircleSliderSysColor(COLOR_BTNHIGHLIGHT);
    const V_Color shadow = CircleSliderSysColor(COLOR_BTNSHADOW);
    // A pressed knob swaps the lit and dark sides, which makes it look sunken.
    DrawShadedCircle(dc, m_KnobRadius, pressed ? light : dark, pressed ? dark : light, false);
    DrawShadedCircle(dc, m_KnobRadius - 1, shadow, CircleSliderSysColor(COLOR_3DLIGHT), false);
    if (focusRing)
        DrawShadedCircle(dc, m_KnobRadius / 2, shadow, shadow, false);
    m_Center = saved;
}

void V_MFC_CircleSlider::DrawValue(CDC& dc)
{
    const CString text = GetValueText();
    // Lets a filled sector show through behind the digits.
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(CircleSliderColorRef(m_TextColor));
    const CSize extent = dc.GetTextExtent(text);
    dc.TextOut(m_Center.x - extent.cx / 2, m_Center.y - extent.cy / 2, text);
}

// Paints from back to front: background, sector, rings, zero marker, knobs, text. The background
// has to be filled here because OnEraseBkgnd leaves it alone.
void V_MFC_CircleSlider::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    // At position 0 the sector would have no opening, so both it and the mirrored knob are left
    // out.
    const bool sector = m_bMirror && GetPos() != 0;
    if (sector)
        DrawPie(dc);
    DrawRing(dc, m_Radius, CircleSliderSysColor(COLOR_3DDKSHADOW), CircleSliderSysColor(COLOR_BTNHIGHLIGHT));
    DrawRing(dc, m_Radius - m_RingWidth, CircleSliderSysColor(COLOR_BTNSHADOW), CircleSliderSysColor(COLOR_3DLIGHT));
    if (m_bShowZeroMarker)
        DrawZeroMarker(dc);
    if (sector)
    {
        ApplyConstraints();
        // The mirrored knob is drawn sunken and without a focus ring, which sets it apart from the
        // one that is dragged.
        DrawKnob(dc, 360 - GetPos(), true, false);
    }
    ApplyConstraints();
    DrawKnob(dc, GetPos(), m_bDragging != 0, CWnd::GetFocus() == this);
    if (m_bShowValue)
        DrawValue(dc);
}

BOOL V_MFC_CircleSlider::OnEraseBkgnd(CDC*)
{
    // The paint covers the whole client area.
    return FALSE;
}

void V_MFC_CircleSlider::OnSize(UINT nType, int cx, int cy)
{
    CSliderCtrl::OnSize(nType, cx, cy);
    Init();
}

// The dial takes the pointer itself: the trackbar's own press would page along a straight channel.
void V_MFC_CircleSlider::OnLButtonDown(UINT, CPoint point)
{
    m_bDragging = 1;
    // Capture keeps the moves and the release coming while the pointer is outside the control.
    SetCapture();
    SetFocus();
    SetPosFromPoint(point);
    Invalidate();
}

void V_MFC_CircleSlider::OnMouseMove(UINT, CPoint point)
{
    if (!m_bDragging)
        return;
    SetPosFromPoint(point);
    Invalidate();
}

void V_MFC_CircleSlider::OnLButtonUp(UINT, CPoint point)
{
    // Cleared before the repaint, so the knob is drawn raised again.
    m_bDragging = 0;
    SetPosFromPoint(point);
    // Another window may have taken the capture meanwhile; only our own is released.
    if (CWnd::GetCapture() == this)
        ::ReleaseCapture();
    Invalidate();
}

void V_MFC_CircleSlider::OnMButtonDown(UINT nFlags, CPoint point)
{
    CSliderCtrl::OnMButtonDown(nFlags, point);
    if (m_pfnOnMiddleClick != nullptr)
        m_pfnOnMiddleClick(this);
}

// Handles the arrow, page, Home and End keys itself and passes the others to the trackbar. Home
// and End both go to 0, as a circle has no far end.
void V_MFC_CircleSlider::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The dial's own steps replace the trackbar's: added to them, an arrow moved 2 degrees and a page 20.
    int step = 0;
    switch (nChar)
    {
    case VK_PRIOR:
        step = -10;
        break;
    case VK_NEXT:
        step = 10;
        break;
    case VK_END:
    case VK_HOME:
        break;
    case VK_LEFT:
    case VK_UP:
        step = -1;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        step = 1;
        break;
    default:
        CSliderCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
        return;
    }
    // Steps wrap around: 355 plus a page gives 5, and 0 minus 1 gives 359, which mirror mode then
    // folds to 1. In half-circle mode the constraints stop a step at the ends: 91 returns to 90
    // and 269 to 270.
    SetPos(nChar == VK_END || nChar == VK_HOME ? 0 : CircleSliderWrap(GetPos() + step));
    ApplyConstraints();
    Invalidate();
}
