/*
 * Keeps a path's velocity curve and the settings its node splines are built with. The curve is
 * replaced by emptying it, adding points, computing tangents and sampling it into the table, in
 * that order, because each step works on the result of the one before. Lookups take their values
 * from the table, so an edited curve has no effect on them until it is sampled again.
 */
#include "editor/paths/Editor_SplinePath.h"

#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/system/V_Assert.h"

#include <cmath>

namespace
{
// Times kVelocitySamplesPerSpan this covers one whole span, 100 * 0.01 = 1, so the two must change
// together.
constexpr float kVelocitySampleStep = 0.01f;
// Two velocity samples closer than this in time are a vertical step of the curve.
constexpr float kVelocityMinimumSpan = 1e-12f;
} // namespace

Editor_SplinePath::Editor_SplinePath() = default;

void Editor_SplinePath::BuildVelocitySearchTable()
{
    m_VelocitySearchTable.clear();
    const uint32_t n = m_VelocitySpline.GetNumControlPoints();
    if (n < 2)
        return;
    // Two control points give 100 samples, at parameters 0.00 to 0.99. The last control point
    // itself is not sampled; the lookup extends the final segment to reach it.
    const uint32_t count = (n - 1) * kVelocitySamplesPerSpan;
    m_VelocitySearchTable.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        m_VelocitySpline.GetPoint(static_cast<float>(i) * kVelocitySampleStep, m_VelocitySearchTable[i]);
    m_IsDirty = false;
}

void Editor_SplinePath::SetDefaultVelocity()
{
    m_VelocitySpline.Reset();
    m_VelocitySpline.AddControlPoint(V_Vector(0.0f, 0.0f, 0.0f));
    m_VelocitySpline.AddControlPoint(V_Vector(1.0f, 1.0f, 0.0f));
    m_VelocitySpline.ComputeTangents(true);
    BuildVelocitySearchTable();
}

float Editor_SplinePath::LookupVelocityTable(float t) const
{
    if (m_VelocitySpline.GetNumControlPoints() < 2)
        return 0.0f;
    V_ASSERT_MSG(!m_VelocitySearchTable.empty(), u"m_pVelocitySearchTable");
    // Interpolation needs two samples, and size() - 1 below would wrap round on an empty table.
    if (m_VelocitySearchTable.size() < 2)
        return 0.0f;
    t = V_Clamp(t, 0.0f, 1.0f);
    uint32_t startPoint = 0;
    uint32_t endPoint = static_cast<uint32_t>(m_VelocitySearchTable.size()) - 1;
    uint32_t middle = startPoint + (endPoint - startPoint) / 2;
    // Halves the range until its ends are neighbours, where the rounded-down middle equals
    // startPoint. This relies on x not falling along the table. On the default line, t = 0.255
    // ends between samples 25 and 26 and gives 0.255.
    while (middle != startPoint && middle != endPoint)
    {
        if (t > m_VelocitySearchTable[middle].x)
            startPoint = middle;
        else
            endPoint = middle;
        middle = startPoint + (endPoint - startPoint) / 2;
    }
    V_ASSERT(endPoint > startPoint);
    V_ASSERT((endPoint - startPoint) == 1);
    const V_Vector& a = m_VelocitySearchTable[startPoint];
    const V_Vector& b = m_VelocitySearchTable[endPoint];
    float x1 = b.x;
    if (x1 - a.x < kVelocityMinimumSpan)
        x1 = a.x + kVelocityMinimumSpan;
    return V_Clamp(a.y + (t - a.x) / (x1 - a.x) * (b.y - a.y), 0.0f, 1.0f);
}

// The stored curve must not be this path's own, which is emptied before the points are read.
void Editor_SplinePath::TakeVelocityCurve(const V_VectorSpline& stored)
{
    if (stored.GetNumControlPoints() < 2)
        return;
    // Only the points: the curve keeps its own form (no arc length), whatever a damaged record says of it.
    m_VelocitySpline.Reset();
    for (V_VectorSpline::Handle hPoint = stored.GetControlPoint(0); hPoint; hPoint = hPoint->next)
    {
        const V_VectorSplineControlPoint& point = hPoint->element;
        AddNodePoint(m_VelocitySpline, point.m_Position, ClampNodeShape(point.m_Tension),
                     ClampNodeShape(point.m_Continuity), ClampNodeShape(point.m_Bias));
    }
    m_VelocitySpline.ComputeTangents(true);
    BuildVelocitySearchTable();
}

float Editor_SplinePath::ClampNodeShape(float value)
{
    // NaN fails every ordered comparison, so it is caught before the clamp; 1.7 becomes 1.
    return std::isnan(value) ? 0.0f : V_Clamp(value, -1.0f, 1.0f);
}

// The dirty flag is not copied here; the caller takes it over itself.
void Editor_SplinePath::CopyVelocity(const Editor_SplinePath& other)
{
    m_VelocitySpline = other.m_VelocitySpline;
    m_VelocitySearchTable.clear();
    if (m_VelocitySpline.GetNumControlPoints() >= 2)
        m_VelocitySearchTable = other.m_VelocitySearchTable;
}

void Editor_SplinePath::PrepareNodeSpline(V_VectorSpline& spline) const
{
    spline.Reset();
    spline.SetArcLength(m_UseArcLength);
    spline.SetSplineType(m_SplineType);
    spline.SetTotalTime(m_TotalTime);
}

// Tangents are left to the caller, which computes them once after the last point.
void Editor_SplinePath::AddNodePoint(V_VectorSpline& spline, const V_Vector& position, float tension, float continuity,
                                     float bias)
{
    const V_VectorSpline::Handle hNewControlPoint = spline.AddControlPoint(position);
    V_ASSERT(hNewControlPoint != V_INVALID_HANDLE);
    V_VectorSplineControlPoint* pData = spline.GetControlPointData(hNewControlPoint);
    V_ASSERT(pData);
    if (!pData)
        return;
    pData->m_Tension = tension;
    pData->m_Continuity = continuity;
    pData->m_Bias = bias;
}
