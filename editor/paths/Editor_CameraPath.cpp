/*
 * Builds splines from a camera path's nodes and reads the camera from them at a time fraction
 * between 0 and 1. There are two pairs of builder and reader: RebuildSplines fills the eye, target
 * and roll splines for Evaluate, and CreateFromLevelData the eye and quaternion splines for
 * LoadVelocitySpline. With arc length on, a reader turns time into a share of the distance through
 * the velocity table, then into one parameter used on all its splines. This works because the
 * splines take their points in the same node order.
 */
#include "editor/paths/Editor_CameraPath.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Rasterizer/rut/V_RUTVectorSpline.h"
#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"

#include <cmath>

namespace
{
// Neighbouring control points closer than this on every axis hold the camera still over their segment.
constexpr float kCameraPathHoldDistance = 0.1f;
} // namespace

Editor_CameraPath::Editor_CameraPath()
{
    m_NodeList.Init(128, 128);
    m_EyeSpline.Reset();
    m_TargetSpline.Reset();
    m_QuatSpline.Reset();
    m_EyeRollSpline.Reset();
    SetDefaultVelocity();
}

Editor_CameraPath::~Editor_CameraPath()
{
    m_EyeSpline.Reset();
    m_TargetSpline.Reset();
    m_QuatSpline.Reset();
    m_EyeRollSpline.Reset();
    m_VelocitySpline.Reset();
    m_NodeList.FreeAll();
}

Editor_CameraPath& Editor_CameraPath::operator=(const Editor_CameraPath& other)
{
    // Without this check, self-assignment would reset the quaternion spline before its keys are
    // read.
    if (this == &other)
        return *this;
    m_ReservedFlag = other.m_ReservedFlag;
    m_IsSelected = other.m_IsSelected;
    m_EyeColor = other.m_EyeColor;
    m_TargetColor = other.m_TargetColor;
    m_ID = other.m_ID;
    m_ScriptName = other.m_ScriptName;
    m_OldFlag = other.m_OldFlag;
    m_SplineType = other.m_SplineType;
    m_TotalTime = other.m_TotalTime;
    m_NodeList.CopyFrom(other.m_NodeList);
    m_EyeSpline = other.m_EyeSpline;
    m_TargetSpline = other.m_TargetSpline;
    m_EyeRollSpline = other.m_EyeRollSpline;
    // Copied key by key: type and total time first, then every rotation with its shape values.
    // Tangents come last because they depend on neighbouring keys and on those values.
    m_QuatSpline.Reset();
    m_QuatSpline.SetSplineType(other.m_QuatSpline.GetSplineType());
    m_QuatSpline.SetTotalTime(other.m_QuatSpline.GetTotalTime());
    for (uint32_t i = 0; i < other.m_QuatSpline.GetNumKeys(); ++i)
    {
        const V_QuatSplineControlPoint* pSource = other.m_QuatSpline.FindKey(i);
        if (!pSource)
            continue;
        V_QuatSplineControlPoint* pKey = m_QuatSpline.FindKey(m_QuatSpline.AddKey(pSource->m_Rotation));
        if (pKey)
        {
            pKey->m_Tension = pSource->m_Tension;
            pKey->m_Continuity = pSource->m_Continuity;
            pKey->m_Bias = pSource->m_Bias;
        }
    }
    m_QuatSpline.ComputeTangents();
    CopyVelocity(other);
    m_IsDirty = other.m_IsDirty;
    m_VelocityBasedOnEye = other.m_VelocityBasedOnEye;
    m_VelocityBasedOnTarget = other.m_VelocityBasedOnTarget;
    m_SceneID = other.m_SceneID;
    return *this;
}

void Editor_CameraPath::SetTotalTime(uint32_t ms)
{
    m_TotalTime = ms;
    m_EyeSpline.SetTotalTime(ms);
    m_QuatSpline.SetTotalTime(ms);
}

void Editor_CameraPath::RebuildSplines(bool rebuildTables)
{
    // The three splines are prepared before the loop, which then gives each one point per node, so
    // that one parameter means the same segment in all of them.
    for (V_VectorSpline* pSpline : {&m_EyeSpline, &m_TargetSpline, &m_EyeRollSpline})
        PrepareNodeSpline(*pSpline);
    for (auto* hNode = m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
    {
        const Editor_CameraPathNode& node = *hNode->element;
        AddNodePoint(m_EyeSpline, node.m_Eye, node.m_EyeTension, node.m_EyeContinuity, node.m_EyeBias);
        AddNodePoint(m_TargetSpline, node.m_Target, node.m_TargetTension, node.m_TargetContinuity, node.m_TargetBias);
        // The roll travels as the y of a vector so that a vector spline can interpolate it;
        // Evaluate reads y back.
        AddNodePoint(m_EyeRollSpline, V_Vector(0.0f, node.m_Roll, 0.0f), 0.0f, 0.0f, 0.0f);
    }
    m_EyeSpline.ComputeTangents(rebuildTables);
    m_TargetSpline.ComputeTangents(rebuildTables);
    m_EyeRollSpline.ComputeTangents(rebuildTables);
    // With false the table keeps its earlier contents, which makes the call cheaper for edits but
    // leaves the pacing behind the curves.
    if (rebuildTables)
        BuildVelocitySearchTable();
}

// Orientation comes from the nodes' stored quaternions, so the target and roll splines are neither
// filled nor reset here.
void Editor_CameraPath::CreateFromLevelData(bool rebuildTables)
{
    m_EyeSpline.Reset();
    m_QuatSpline.Reset();
    m_EyeSpline.SetArcLength(m_UseArcLength);
    m_EyeSpline.SetSplineType(m_SplineType);
    m_QuatSpline.SetSplineType(m_SplineType);
    m_EyeSpline.SetTotalTime(m_TotalTime);
    m_QuatSpline.SetTotalTime(m_TotalTime);
    for (auto* hNode = m_NodeList.GetHeadNode(); hNode; hNode = hNode->next)
    {
        const Editor_CameraPathNode& node = *hNode->element;
        AddNodePoint(m_EyeSpline, node.m_Eye, node.m_EyeTension, node.m_EyeContinuity, node.m_EyeBias);
        const uint32_t index = m_QuatSpline.AddKey(node.m_Orientation);
        V_ASSERT(index != V_MAX_ULONG);
        V_QuatSplineControlPoint* pData = m_QuatSpline.FindKey(index);
        V_ASSERT(pData);
        // A key that cannot be found again goes without shape values; the loop carries on with the
        // next node.
        if (!pData)
            continue;
        // The rotation borrows the eye's shape values, so turning and travelling ease in the same
        // way.
        pData->m_Tension = node.m_EyeTension;
        pData->m_Continuity = node.m_EyeContinuity;
        pData->m_Bias = node.m_EyeBias;
    }
    m_EyeSpline.ComputeTangents(rebuildTables);
    m_QuatSpline.ComputeTangents();
    if (rebuildTables)
        BuildVelocitySearchTable();
}

V_Vector Editor_CameraPath::HeldPoint(const V_VectorSpline& spline, float f)
{
    // The whole part names the node that starts the segment: 2.4 compares points 2 and 3. If they
    // differ by 0.05 on each axis, point 2 is returned for the whole segment; otherwise the curve
    // is read at 2.4. Without the hold, tangents could still swing the camera between two nearly
    // equal points.
    const float h = std::trunc(f);
    V_Vector start, end, point;
    const bool success = spline.GetPoint(h, start) && spline.GetPoint(h + 1.0f, end);
    V_ASSERT(success);
    if (std::fabs(end.x - start.x) < kCameraPathHoldDistance && std::fabs(end.y - start.y) < kCameraPathHoldDistance &&
        std::fabs(end.z - start.z) < kCameraPathHoldDistance)
        return start;
    spline.GetPoint(f, point);
    return point;
}

// Set the outputs before calling: with fewer than two points on the pacing spline nothing is
// written, and roll is written only with arc length on.
void Editor_CameraPath::Evaluate(float t, V_Vector& eye, V_Vector& target, float& roll) const
{
    t = V_Clamp(t, 0.0f, 1.0f);
    if (!m_UseArcLength)
    {
        bool success = m_EyeSpline.GetPointAtFraction(t, eye);
        V_ASSERT(success);
        success = m_TargetSpline.GetPointAtFraction(t, target);
        V_ASSERT(success);
        return;
    }
    const V_VectorSpline& pace = m_VelocityBasedOnEye ? m_EyeSpline : m_TargetSpline;
    if (pace.GetNumControlPoints() < 2)
        return;
    const float d = V_Clamp(LookupVelocityTable(t), 0.0f, 1.0f);
    // If the table gives 0.3 for the time, f is the parameter at 30 percent of the pacing spline.
    // Eye and target are both read at that f, so they pass their matching nodes together.
    const float f = pace.GetParameterAtFraction(d);
    eye = HeldPoint(m_EyeSpline, f);
    target = HeldPoint(m_TargetSpline, f);
    V_Vector rollPoint;
    if (m_EyeRollSpline.GetPoint(f, rollPoint))
        roll = rollPoint.y;
}

// Unlike Evaluate, it is always paced by the eye spline and yields an orientation in place of a
// target and roll. With arc length on and fewer than two eye points, both outputs stay as the
// caller left them.
void Editor_CameraPath::LoadVelocitySpline(float t, V_Vector& eye, V_Quat& orientation) const
{
    t = V_Clamp(t, 0.0f, 1.0f);
    bool success = false;
    if (m_UseArcLength)
    {
        if (m_EyeSpline.GetNumControlPoints() < 2)
            return;
        const float f = m_EyeSpline.GetParameterAtFraction(V_Clamp(LookupVelocityTable(t), 0.0f, 1.0f));
        success = m_EyeSpline.GetPoint(f, eye);
        V_ASSERT(success);
        success = m_QuatSpline.GetRotation(f, orientation);
        V_ASSERT(success);
        return;
    }
    success = m_EyeSpline.GetPointAtFraction(t, eye);
    V_ASSERT(success);
    success = m_QuatSpline.GetRotationAtFraction(t, orientation);
    V_ASSERT(success);
}

void Editor_CameraPath::CheckArcLength(bool isArcLength)
{
    V_ASSERT(isArcLength);
    // Evaluate and LoadVelocitySpline choose their branch by this flag, so the splines are told
    // the same value along with it.
    m_UseArcLength = isArcLength;
    m_EyeSpline.SetArcLength(isArcLength);
    m_TargetSpline.SetArcLength(isArcLength);
}

void Editor_CameraPath::CheckSplineType(int32_t splineType)
{
    V_ASSERT(splineType == V_SPLINE_TYPE_KOCHANEK_BARTELS);
    // The quaternion spline is not set here; it takes its type from this field in
    // CreateFromLevelData.
    m_SplineType = splineType;
    m_EyeSpline.SetSplineType(splineType);
    m_TargetSpline.SetSplineType(splineType);
}

void Editor_CameraPath::Update(float scrollParameter) const
{
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    if (m_IsHidden || m_EyeSpline.GetNumControlPoints() < 2)
        return;
    V_RUTVectorSpline::Draw(m_EyeSpline, kDrawSteps, m_IsSelected ? V_COLOR_WHITE : m_EyeColor);
    V_RUTVectorSpline::Draw(m_TargetSpline, kDrawSteps, m_IsSelected ? V_COLOR_WHITE : m_TargetColor);
    // The largest float is the unset scroll parameter, outside [0, 1] like any other value that shows nothing.
    if (!m_IsSelected || m_IsDirty || scrollParameter < 0.0f || scrollParameter > 1.0f)
        return;
    V_Vector eye;
    V_Vector target;
    float roll = 0.0f;
    Evaluate(scrollParameter, eye, target, roll);
    V_RUTLine::Draw(eye, target, V_COLOR_CYAN);
}
