#pragma once
// The velocity curve of a path, edited with the mouse: normalised time across, normalised distance travelled up.
// A click adds a point, a drag moves an inner point up or down, a Shift-click removes one; the two ends stay. With
// the path's arc-length spline the left edge is ticked per unit of length and the bottom edge per second.

#include "V_Standard/geometry/V_VectorSpline.h"
#include "V_Standard/math/V_Vector.h"

#include "mfc/Mfc.h"

#include <cstdint>
#include <vector>

class CVelocitySplineCtrl : public CStatic
{
    DECLARE_DYNAMIC(CVelocitySplineCtrl)
public:
    // A press this close to an inner point's column (in pixels) takes the point instead of adding one.
    static constexpr int kPickDistance = 6;

    CVelocitySplineCtrl();
    ~CVelocitySplineCtrl() override;

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);

    // The rows of the distance ticks (one per unit of length, or per 5 or 10 on longer paths) and the columns of
    // the time ticks (per second likewise) of a client area.
    static std::vector<int> GetDistanceTickRows(float totalArcLength, uint32_t height);
    static std::vector<int> GetTimeTickColumns(uint32_t totalTimeMs, uint32_t width);

    // The path's position spline, not owned; null draws no ticks.
    const V_VectorSpline* m_pPathSpline = nullptr;
    uint32_t m_Width = 0;
    uint32_t m_Height = 0;
    V_Vector* m_pDragCP = nullptr;
    uint8_t m_bDragging = 0;
    V_VectorSpline m_VelocitySpline;

private:
    void RefreshSize();
    int ColumnOf(float x) const;
    int RowOf(float y) const;
    // The curve's height under a cursor row, kept within [0, 1] (a captured drag may leave the control).
    float HeightAt(int cy) const;
    // The inner point whose column lies nearest the cursor's, the earlier one on a tie; null with no inner point.
    V_VectorSpline::Handle FindNearestInnerPoint(int cx, int& distance) const;
    void InsertPointAt(CPoint point);
    void Changed();

    DECLARE_MESSAGE_MAP()
};
