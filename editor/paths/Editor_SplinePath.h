#pragma once
// What camera paths and unit movement paths share: the form of their node-built splines (type, arc length, total
// time), and the velocity curve that maps the fraction of time elapsed to the fraction of the path travelled,
// sampled into a search table.

#include "V_Standard/geometry/V_VectorSpline.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>
#include <vector>

class Editor_SplinePath
{
public:
    static constexpr uint32_t kDefaultTotalTime = 10000; // milliseconds
    // Samples of the velocity curve per span between two of its control points.
    static constexpr uint32_t kVelocitySamplesPerSpan = 100;

    Editor_SplinePath();
    Editor_SplinePath(const Editor_SplinePath&) = delete;
    Editor_SplinePath& operator=(const Editor_SplinePath&) = delete;

    // Resamples the velocity curve into the table and marks the splines up to date; a curve of fewer than two
    // control points leaves no table (and the dirty flag as it was).
    void BuildVelocitySearchTable();
    // The straight velocity line from (0, 0) to (1, 1): constant speed.
    void SetDefaultVelocity();
    // The fraction of the path travelled at time fraction t; 0 without a velocity curve.
    float LookupVelocityTable(float t) const;
    const std::vector<V_Vector>& GetVelocitySearchTable() const { return m_VelocitySearchTable; }
    // A stored velocity curve's points and their shapes in place of the path's own curve, and the table built from
    // them; a stored curve of fewer than two points leaves the path's curve as it is.
    void TakeVelocityCurve(const V_VectorSpline& stored);
    // A node's tension, continuity or bias as a stored record gives it: within [-1, 1], and 0 for no number.
    static float ClampNodeShape(float value);

    V_VectorSpline m_VelocitySpline;
    bool m_UseArcLength = true;
    int32_t m_SplineType = V_SPLINE_TYPE_KOCHANEK_BARTELS;
    uint32_t m_TotalTime = kDefaultTotalTime;
    // The splines are out of date (a node is being dragged); the export rebuilds them first.
    bool m_IsDirty = false;

protected:
    // Line segments drawn per span between two control points.
    static constexpr uint32_t kDrawSteps = 20;

    // The velocity curve and its table, as the copies kept by the commands take them: no table when the source
    // has none or its curve has fewer than two control points.
    void CopyVelocity(const Editor_SplinePath& other);
    // Empties a node-built spline and gives it the path's arc-length flag, spline type and total time.
    void PrepareNodeSpline(V_VectorSpline& spline) const;
    static void AddNodePoint(V_VectorSpline& spline, const V_Vector& position, float tension, float continuity,
                             float bias);

private:
    // (x, y) of the velocity curve at steps of 0.01 of its parameter; empty without two control points.
    std::vector<V_Vector> m_VelocitySearchTable;
};
