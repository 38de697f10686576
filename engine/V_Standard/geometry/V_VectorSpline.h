#pragma once
// An interpolating curve through 3-D control points: Hermite segments with cardinal or Kochanek–Bartels tangents,
// evaluated by parameter, by fraction of the whole or by arc length through a per-segment search table. Owners
// add points, call ComputeTangents, then evaluate; the spline does not track staleness.

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/geometry/V_Spline.h"
#include "V_Standard/math/V_Vector.h"

#include <array>
#include <cstdint>
#include <vector>

class V_File;

struct V_VectorSplineControlPoint
{
    V_Vector m_Position;
    V_Vector m_InTangent;
    V_Vector m_OutTangent;
    V_Vector m_Tangent;
    float m_ArcLength = 0.0f;
    float m_Tension = 0.0f;
    float m_Continuity = 0.0f;
    float m_Bias = 0.0f;

    bool operator==(const V_VectorSplineControlPoint& other) const;
};

class V_VectorSpline
{
public:
    using Handle = V_CopyList<V_VectorSplineControlPoint>::Node*;
    static constexpr uint32_t VERSION = 102;
    static constexpr uint32_t SAMPLES_PER_SEGMENT = 100;

    V_VectorSpline();
    V_VectorSpline(const V_VectorSpline& other);
    V_VectorSpline& operator=(const V_VectorSpline& other);
    ~V_VectorSpline();

    void Reset();
    void SetSplineType(int32_t splineType);
    int32_t GetSplineType() const { return m_SplineType; }
    void SetTotalTime(uint32_t ms);
    uint32_t GetTotalTime() const { return m_TotalTime; }
    void SetArcLength(bool isArcLength) { m_IsArcLength = isArcLength; }
    bool IsArcLength() const { return m_IsArcLength; }
    float GetTotalArcLength() const { return m_TotalArcLength; }
    uint32_t GetNumControlPoints() const { return m_ControlPointList.GetSize(); }

    Handle AddControlPoint(const V_Vector& position);
    Handle InsertControlPoint(const V_Vector& position, Handle before);
    bool RemoveControlPoint(Handle handle);
    V_VectorSplineControlPoint* GetFirstControlPoint(Handle& handle);
    V_VectorSplineControlPoint* GetLastControlPoint(Handle& handle);
    V_VectorSplineControlPoint* GetNextControlPoint(Handle& handle);
    V_VectorSplineControlPoint* GetPrevControlPoint(Handle& handle);
    Handle GetControlPoint(uint32_t index) const;
    V_VectorSplineControlPoint* GetControlPointData(Handle handle) const;

    void ComputeTangents(bool buildArcLengthTable);
    // False (nothing written) without two control points.
    bool GetPoint(float u, V_Vector& out) const;
    bool GetPointAtFraction(float t, V_Vector& out) const;
    float GetParameterAtFraction(float t) const;
    bool GetPointAtArcLength(float arcLength, V_Vector& out) const;
    float GetParameterAtArcLength(float arcLength) const;
    void FreeArcLengthTable() { m_ArcLengthSearchTable.clear(); }
    void BuildArcLengthTable();
    bool HasArcLengthTable() const { return !m_ArcLengthSearchTable.empty(); }
    const std::vector<std::array<float, SAMPLES_PER_SEGMENT>>& GetArcLengthTable() const
    {
        return m_ArcLengthSearchTable;
    }

    // Writes the version 102 record; reads 102 and the older 101.
    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);

private:
    bool ReadBody(V_File& file, uint32_t version);
    bool TableMatchesPoints() const;
    bool ArcLengthsCoverTheTotal() const;
    // The point at s (0 to 1) of the segment between two neighbouring points.
    V_Vector PointBetween(const V_VectorSplineControlPoint& a, const V_VectorSplineControlPoint& b, float s) const;

    bool m_IsArcLength = false;
    int32_t m_SplineType = 0;
    uint32_t m_TotalTime = 1000;
    // One row per segment: the arc length at parameter i + (k + 1) × 0.01.
    std::vector<std::array<float, SAMPLES_PER_SEGMENT>> m_ArcLengthSearchTable;
    float m_TotalArcLength = 0.0f;
    V_CopyList<V_VectorSplineControlPoint> m_ControlPointList;
};
