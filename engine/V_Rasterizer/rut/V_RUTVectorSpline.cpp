/*
 * Samples a spline segment by segment into one line strip, adding the control points themselves at
 * the joints.
 */
#include "V_Rasterizer/rut/V_RUTVectorSpline.h"

#include "V_Standard/geometry/V_VectorSpline.h"

void V_RUTVectorSpline::Draw(const V_VectorSpline& spline, uint32_t stepsPerSegment, const V_Color& color)
{
    const uint32_t numPoints = spline.GetNumControlPoints();
    if (stepsPerSegment == 0 || numPoints == 0)
        return;
    const DWORD packed = color.GetPacked();
    auto controlPoint = [&spline](uint32_t index) {
        return spline.GetControlPointData(spline.GetControlPoint(index))->m_Position;
    };
    V_RUTColorBatch strip(V_RUT_VB_SPLINE, D3DPT_LINESTRIP);
    strip.Add(controlPoint(0), packed);
    // A single control point has no segments, so only that point is added.
    for (uint32_t segment = 0; segment + 1 < numPoints; ++segment)
    {
        for (uint32_t step = 0; step < stepsPerSegment; ++step)
        {
            V_Vector point;
            const float t = static_cast<float>(step) / static_cast<float>(stepsPerSegment);
            // The whole part selects the segment: segment 2 at step 1 of 4 asks for 2.25. A sample
            // that GetPoint refuses is left out, and the strip joins its neighbours.
            if (spline.GetPoint(static_cast<float>(segment) + t, point))
                strip.Add(point, packed);
        }
        strip.Add(controlPoint(segment + 1), packed);
    }
}
