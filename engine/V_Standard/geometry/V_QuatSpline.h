#pragma once
// Smooth interpolation of rotation keys: every key is mapped to a point of the unit 3-sphere, the points are joined
// by the vector spline's Hermite segments, and the curve's point is mapped back to a quaternion. Owners add keys,
// call ComputeTangents, then evaluate.

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/geometry/V_Spline.h"
#include "V_Standard/math/V_Quat.h"

#include <cstdint>

class V_File;

struct V_QuatSplineControlPoint
{
    uint32_t m_Index = 0;
    V_Quat m_Rotation;
    // The key's point on the unit 3-sphere: (x, y, z, 1 − w) / sqrt(2 (1 − w)).
    float m_Mapped[4] = {0, 0, 0, 0};
    float m_InTangent[4] = {0, 0, 0, 0};
    float m_OutTangent[4] = {0, 0, 0, 0};
    float m_Tangent[4] = {0, 0, 0, 0};
    float m_Tension = 0.0f;
    float m_Continuity = 0.0f;
    float m_Bias = 0.0f;

    bool operator==(const V_QuatSplineControlPoint& other) const;
    bool operator<(const V_QuatSplineControlPoint& other) const { return m_Index < other.m_Index; }
    bool operator>(const V_QuatSplineControlPoint& other) const { return m_Index > other.m_Index; }
};

class V_QuatSpline
{
public:
    static constexpr uint32_t VERSION = 101;

    V_QuatSpline();
    ~V_QuatSpline();
    V_QuatSpline(const V_QuatSpline&) = delete;
    V_QuatSpline& operator=(const V_QuatSpline&) = delete;

    void Reset();
    void SetSplineType(int32_t splineType);
    int32_t GetSplineType() const { return m_SplineType; }
    void SetTotalTime(uint32_t ms);
    uint32_t GetTotalTime() const { return m_TotalTime; }
    uint32_t GetNumKeys() const { return m_ControlPointList.GetSize(); }

    uint32_t AddKey(const V_Quat& rotation);
    uint32_t InsertKey(const V_Quat& rotation, uint32_t index);
    bool RemoveKey(uint32_t index);
    V_QuatSplineControlPoint* FindKey(uint32_t index) const;

    void ComputeTangents();
    // False (nothing written) without two keys.
    bool GetRotation(float u, V_Quat& out) const;
    bool GetRotationAtFraction(float t, V_Quat& out) const;

    bool WriteToFile(V_File& file) const;
    bool ReadFromFile(V_File& file);

private:
    using Node = V_CopyList<V_QuatSplineControlPoint>::Node;
    Node* FindNode(uint32_t index) const;
    bool ReadKeys(V_File& file);

    int32_t m_SplineType = 0;
    uint32_t m_TotalTime = 1000;
    V_CopyList<V_QuatSplineControlPoint> m_ControlPointList;
};
