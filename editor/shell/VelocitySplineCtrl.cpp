/*
 * Draws a curve through the control points of a spline and lets the mouse reshape it. The mouse
 * handlers and the paint handler first re-read the client size, then convert between pixels and
 * the 0..1 range of the curve with the same helpers. A press either grabs an inner point, inserts
 * a new one or, with Shift, removes one. Grabbing stores a pointer into the spline that later
 * moves write through until the release clears it. Each edit ends in Changed, which recomputes the
 * tangents before the repaint.
 */
#include "editor/shell/VelocitySplineCtrl.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CVelocitySplineCtrl, CStatic)

BEGIN_MESSAGE_MAP(CVelocitySplineCtrl, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

namespace
{
// Ticks every unit up to 50, every 5 up to 100, else every 10.
uint32_t VelocityTickStep(uint32_t count)
{
    return count <= 50 ? 1 : count <= 100 ? 5 : 10;
}

constexpr COLORREF kVelocityInk = RGB(0, 0, 0);
} // namespace

CVelocitySplineCtrl::CVelocitySplineCtrl() = default;

CVelocitySplineCtrl::~CVelocitySplineCtrl()
{
    m_VelocitySpline.FreeArcLengthTable();
    DestroyWindow();
}

void CVelocitySplineCtrl::RefreshSize()
{
    CRect client;
    GetClientRect(&client);
    m_Width = static_cast<uint32_t>(std::max(0, client.Width()));
    m_Height = static_cast<uint32_t>(std::max(0, client.Height()));
}

int CVelocitySplineCtrl::ColumnOf(float x) const
{
    return static_cast<int>(static_cast<float>(m_Width) * x);
}

int CVelocitySplineCtrl::RowOf(float y) const
{
    // Rows grow downwards while y grows upwards, so the value is taken from the height: at height
    // 100, y 0.25 is row 75 and y 1 is row 0.
    return static_cast<int>(m_Height) - static_cast<int>(static_cast<float>(m_Height) * y);
}

float CVelocitySplineCtrl::HeightAt(int cy) const
{
    if (m_Height == 0)
        return 0.0f;
    // The inverse of RowOf: at height 200, row 50 gives 0.75, and row -10 gives 1.05, which the
    // clamp brings back to 1.
    const float y = static_cast<float>(static_cast<int>(m_Height) - cy) / static_cast<float>(m_Height);
    return std::clamp(y, 0.0f, 1.0f);
}

std::vector<int> CVelocitySplineCtrl::GetDistanceTickRows(float totalArcLength, uint32_t height)
{
    std::vector<int> rows;
    const int n = static_cast<int>(totalArcLength);
    if (n <= 0)
        return rows;
    // The fraction of the length is dropped from the tick count but kept in the scale. A length of
    // 4 at height 100 gives the rows 100, 75, 50 and 25.
    const float perUnit = 1.0f / totalArcLength;
    for (int i = 0; i < n; i += static_cast<int>(VelocityTickStep(static_cast<uint32_t>(n))))
        rows.push_back(static_cast<int>(height) -
                       static_cast<int>(static_cast<float>(height) * static_cast<float>(i) * perUnit));
    return rows;
}

std::vector<int> CVelocitySplineCtrl::GetTimeTickColumns(uint32_t totalTimeMs, uint32_t width)
{
    std::vector<int> columns;
    const uint32_t seconds = static_cast<uint32_t>(static_cast<float>(totalTimeMs) * 0.001f);
    // For 60 seconds the step is 5, so a width of 120 gives columns 0, 10, 20 up to 110. With zero
    // seconds the loop does not run, so the division is not reached. The product is 64 bits wide
    // so that it cannot overflow.
    for (uint32_t i = 0; i < seconds; i += VelocityTickStep(seconds))
        columns.push_back(static_cast<int>(static_cast<uint64_t>(width) * i / seconds));
    return columns;
}

void CVelocitySplineCtrl::OnPaint()
{
    CPaintDC dc(this);
    RefreshSize();
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    CBrush ink(kVelocityInk);

    const uint32_t count = m_VelocitySpline.GetNumControlPoints();
    if (count >= 2)
    {
        // The parameter spans one unit per gap between neighbouring points: three points are
        // sampled from 0 up to 2, in about 2000 steps.
        const float end = static_cast<float>(count - 1);
        for (float t = 0.0f; t < end; t += 0.001f)
        {
            V_Vector at;
            if (!m_VelocitySpline.GetPoint(t, at))
                break;
            dc.SetPixel(std::clamp(ColumnOf(at.x), client.left, client.right),
                        std::clamp(RowOf(at.y), client.top, client.bottom), kVelocityInk);
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            const V_VectorSplineControlPoint* pPoint =
                m_VelocitySpline.GetControlPointData(m_VelocitySpline.GetControlPoint(i));
            if (pPoint == nullptr)
                continue;
            const int column = ColumnOf(pPoint->m_Position.x);
            const int row = RowOf(pPoint->m_Position.y);
            CRect square;
            // The 8-pixel square is cut to the client area, and an empty intersection skips the
            // fill.
            if (square.IntersectRect(CRect(column - 4, row - 4, column + 4, row + 4), client))
                dc.FillRect(&square, &ink);
        }
        if (m_pPathSpline != nullptr && m_pPathSpline->GetNumControlPoints() > 1 && m_pPathSpline->IsArcLength())
        {
            for (int row : GetDistanceTickRows(m_pPathSpline->GetTotalArcLength(), m_Height))
                for (int x = 0; x < 4; ++x)
                    dc.SetPixel(x, row, kVelocityInk);
            for (int column : GetTimeTickColumns(m_pPathSpline->GetTotalTime(), m_Width))
                for (int y = static_cast<int>(m_Height) - 4; y < static_cast<int>(m_Height); ++y)
                    dc.SetPixel(column, y, kVelocityInk);
        }
    }
    // Drawn last so that the frame lies over the curve, squares and ticks that reach the edge.
    dc.FrameRect(&client, &ink);
}

V_VectorSpline::Handle CVelocitySplineCtrl::FindNearestInnerPoint(int cx, int& distance) const
{
    V_VectorSpline::Handle hClosestControlPoint = nullptr;
    const uint32_t count = m_VelocitySpline.GetNumControlPoints();
    // Starting at 1 and stopping before the last point is what keeps the two ends from being
    // dragged or removed. Writing i + 1 < count also copes with an empty spline, where count - 1
    // would wrap around.
    for (uint32_t i = 1; i + 1 < count; ++i)
    {
        const V_VectorSpline::Handle hPoint = m_VelocitySpline.GetControlPoint(i);
        const V_VectorSplineControlPoint* pData = m_VelocitySpline.GetControlPointData(hPoint);
        if (pData == nullptr)
            continue;
        const int away = std::abs(ColumnOf(pData->m_Position.x) - cx);
        // The distance is read only once a point has been found, so the caller's value need not be
        // meaningful; with no inner point it stays untouched.
        if (hClosestControlPoint == nullptr || away < distance)
        {
            hClosestControlPoint = hPoint;
            distance = away;
        }
    }
    return hClosestControlPoint;
}

// The new point goes before the first point at or right of it whose predecessor lies at or left of it. A click
// right of the last point (which the owner keeps at x 1) finds no place and adds nothing.
void CVelocitySplineCtrl::InsertPointAt(CPoint point)
{
    // The caller has already turned away a zero width, which this division relies on.
    const V_Vector position(static_cast<float>(point.x) / static_cast<float>(m_Width), HeightAt(point.y), 0.0f);
    float previousX = 0.0f;
    const uint32_t count = m_VelocitySpline.GetNumControlPoints();
    for (uint32_t i = 0; i < count; ++i)
    {
        const V_VectorSpline::Handle hNext = m_VelocitySpline.GetControlPoint(i);
        const V_VectorSplineControlPoint* pNextPoint = m_VelocitySpline.GetControlPointData(hNext);
        if (pNextPoint == nullptr)
            return;
        // With points at x 0, 0.5 and 1, a click at 0.3 fails against the first point and is
        // inserted before the one at 0.5.
        if (previousX <= position.x && position.x <= pNextPoint->m_Position.x)
        {
            m_VelocitySpline.InsertControlPoint(position, hNext);
            return;
        }
        previousX = pNextPoint->m_Position.x;
    }
}

void CVelocitySplineCtrl::Changed()
{
    m_VelocitySpline.ComputeTangents(true);
    Invalidate(TRUE);
    if (CWnd* pParent = GetParent())
        pParent->Invalidate(FALSE);
}

void CVelocitySplineCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    RefreshSize();
    if (m_VelocitySpline.GetNumControlPoints() < 2 || m_Width == 0 || m_Height == 0)
        return;
    int distance = 0;
    const V_VectorSpline::Handle hClosest = FindNearestInnerPoint(point.x, distance);
    // Only the horizontal distance counts, so a press far above or below a point still takes it.
    const bool near = hClosest != nullptr && distance <= kPickDistance;
    if ((nFlags & MK_SHIFT) != 0)
    {
        if (near)
        {
            m_VelocitySpline.RemoveControlPoint(hClosest);
            Changed();
        }
        return;
    }
    if (near)
    {
        // FindNearestInnerPoint skips points without data, so the pointer is not null here. It
        // must stay valid until the release, and only y is written through it, which keeps the
        // points in their order along x.
        m_pDragCP = &m_VelocitySpline.GetControlPointData(hClosest)->m_Position;
        m_bDragging = 1;
        m_pDragCP->y = HeightAt(point.y);
        // Held so that a release outside the control still ends the drag.
        SetCapture();
    }
    else
        InsertPointAt(point);
    Changed();
    Default();
}

void CVelocitySplineCtrl::OnMouseMove(UINT nFlags, CPoint point)
{
    RefreshSize();
    if ((nFlags & MK_LBUTTON) == 0)
    {
        Default();
        return;
    }
    if (m_bDragging == 0 || m_pDragCP == nullptr)
        return;
    m_pDragCP->y = HeightAt(point.y);
    Changed();
    Default();
}

void CVelocitySplineCtrl::OnLButtonUp(UINT, CPoint)
{
    m_pDragCP = nullptr;
    // The capture is given up only if this control still holds it, so another window's capture is
    // left alone.
    if (m_bDragging != 0 && GetCapture() == this)
        ReleaseCapture();
    m_bDragging = 0;
    Default();
}
