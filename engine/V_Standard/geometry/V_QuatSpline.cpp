#include "V_Standard/geometry/V_QuatSpline.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/math/V_Trig.h"
#include "V_Standard/system/V_Assert.h"

#include <cmath>
#include <vector>

namespace
{
constexpr uint32_t QUAT_LIST_SIZE = 16;
constexpr uint32_t KEY_BYTES = 96;

struct Four
{
    float v[4] = {0, 0, 0, 0};

    Four() = default;
    Four(float a, float b, float c, float d) : v{a, b, c, d} {}
    explicit Four(const float* f) : v{f[0], f[1], f[2], f[3]} {}
    explicit Four(const V_Quat& q) : v{q.w, q.x, q.y, q.z} {}
    Four operator+(const Four& o) const { return {v[0] + o.v[0], v[1] + o.v[1], v[2] + o.v[2], v[3] + o.v[3]}; }
    Four operator-(const Four& o) const { return {v[0] - o.v[0], v[1] - o.v[1], v[2] - o.v[2], v[3] - o.v[3]}; }
    Four operator*(float s) const { return {v[0] * s, v[1] * s, v[2] * s, v[3] * s}; }
    float Dot(const Four& o) const { return v[0] * o.v[0] + v[1] * o.v[1] + v[2] * o.v[2] + v[3] * o.v[3]; }
    void Store(float* f) const
    {
        for (int i = 0; i < 4; ++i)
            f[i] = v[i];
    }
};

// The spline's own slerp for the virtual end keys: x is not clamped and the result is not normalised.
V_Quat KeySlerp(const V_Quat& a, V_Quat b, float x)
{
    float c = a.Dot(b);
    if (c < 0.0f)
    {
        c = -c;
        b.Negate();
    }
    float k0 = 1.0f - x, k1 = x;
    if (1.0f - c > 1e-8f)
    {
        const float theta = static_cast<float>(std::acos(static_cast<double>(c)));
        const float s = V_Trig::Sin(theta);
        // The table's sine of a very small angle can be 0: keys that close are interpolated along the chord,
        // where dividing by it made every tangent NaN.
        if (s > 1e-6f)
        {
            k0 = V_Trig::Sin((1.0f - x) * theta) / s;
            k1 = V_Trig::Sin(x * theta) / s;
        }
    }
    return V_Quat::FromComponents(k0 * a.w + k1 * b.w, k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z);
}

// The key's point on the unit 3-sphere. The identity (w = 1) is the pole of the mapping, where every point
// (a, 0) with a unit a maps back to it: the key's own axis is used while it has one, else `fallback`, so that an
// identity key yields a point and no tangent becomes NaN.
Four Map(const V_Quat& q, const Four& fallback)
{
    // A virtual end key of keys very close together is extrapolated along the chord and may come out a little
    // longer than a unit, with w above 1: it is treated as lying at the pole, where the square root had no answer.
    const float tempDenom = 2.0f * (1.0f - q.w);
    if (tempDenom > 0.000001f)
    {
        const float s = std::sqrt(tempDenom);
        return Four(q.x / s, q.y / s, q.z / s, (1.0f - q.w) / s);
    }
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (length > 0.0f)
        return Four(q.x / length, q.y / length, q.z / length, 0.0f);
    return fallback;
}

bool WriteKey(V_File& file, const V_QuatSplineControlPoint& k)
{
    const float weights[3] = {k.m_Tension, k.m_Continuity, k.m_Bias};
    return V_WriteU32(file, k.m_Index) && V_WriteQuat(file, k.m_Rotation) && V_WriteF32s(file, k.m_Tangent, 4) &&
           V_WriteF32s(file, k.m_InTangent, 4) && V_WriteF32s(file, k.m_OutTangent, 4) &&
           V_WriteF32s(file, k.m_Mapped, 4) && V_WriteF32s(file, weights, 3);
}

bool AllFinite(const float* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}

bool ReadKey(V_File& file, V_QuatSplineControlPoint& k)
{
    float weights[3];
    if (!V_ReadU32(file, k.m_Index) || !V_ReadQuat(file, k.m_Rotation) || !V_ReadF32s(file, k.m_Tangent, 4) ||
        !V_ReadF32s(file, k.m_InTangent, 4) || !V_ReadF32s(file, k.m_OutTangent, 4) ||
        !V_ReadF32s(file, k.m_Mapped, 4) || !V_ReadF32s(file, weights, 3))
        return false;
    k.m_Tension = weights[0];
    k.m_Continuity = weights[1];
    k.m_Bias = weights[2];
    // A key whose numbers are not all finite is damaged: evaluation would turn them into rotations.
    const float* fours[] = {k.m_Tangent, k.m_InTangent, k.m_OutTangent, k.m_Mapped};
    for (const float* four : fours)
        if (!AllFinite(four, 4))
            return false;
    const float rotation[4] = {k.m_Rotation.w, k.m_Rotation.x, k.m_Rotation.y, k.m_Rotation.z};
    return AllFinite(rotation, 4) && AllFinite(weights, 3);
}

bool SameFour(const float* a, const float* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}
} // namespace

bool V_QuatSplineControlPoint::operator==(const V_QuatSplineControlPoint& o) const
{
    return m_Index == o.m_Index && m_Rotation == o.m_Rotation && SameFour(m_Mapped, o.m_Mapped) &&
           SameFour(m_InTangent, o.m_InTangent) && SameFour(m_OutTangent, o.m_OutTangent) &&
           SameFour(m_Tangent, o.m_Tangent) && m_Tension == o.m_Tension && m_Continuity == o.m_Continuity &&
           m_Bias == o.m_Bias;
}

V_QuatSpline::V_QuatSpline()
{
    m_ControlPointList.Init(QUAT_LIST_SIZE, QUAT_LIST_SIZE);
    Reset();
}

V_QuatSpline::~V_QuatSpline()
{
    Reset();
}

void V_QuatSpline::Reset()
{
    m_ControlPointList.Reset(QUAT_LIST_SIZE, QUAT_LIST_SIZE);
    m_SplineType = 0;
    m_TotalTime = 1000;
}

void V_QuatSpline::SetSplineType(int32_t splineType)
{
    V_ASSERT(splineType >= 0);
    V_ASSERT(splineType < V_SPLINE_TYPE_TOTAL);
    m_SplineType = splineType;
}

void V_QuatSpline::SetTotalTime(uint32_t ms)
{
    V_ASSERT(ms > 0);
    m_TotalTime = ms;
}

uint32_t V_QuatSpline::AddKey(const V_Quat& rotation)
{
    V_QuatSplineControlPoint key;
    key.m_Index = m_ControlPointList.GetSize();
    key.m_Rotation = rotation;
    m_ControlPointList.AddTail(key);
    return key.m_Index;
}

V_QuatSpline::Node* V_QuatSpline::FindNode(uint32_t index) const
{
    Node* node = nullptr;
    for (const_cast<V_CopyList<V_QuatSplineControlPoint>&>(m_ControlPointList).GetHead(node); node; node = node->next)
    {
        if (node->element.m_Index == index)
            return node;
    }
    return nullptr;
}

V_QuatSplineControlPoint* V_QuatSpline::FindKey(uint32_t index) const
{
    Node* node = FindNode(index);
    return node ? &node->element : nullptr;
}

uint32_t V_QuatSpline::InsertKey(const V_Quat& rotation, uint32_t index)
{
    Node* at = FindNode(index);
    if (!at)
        return AddKey(rotation);
    for (Node* node = at; node; node = node->next)
        node->element.m_Index++;
    V_QuatSplineControlPoint key;
    key.m_Index = index;
    key.m_Rotation = rotation;
    m_ControlPointList.InsertBefore(key, at);
    m_ControlPointList.Sort(true);
    return index;
}

bool V_QuatSpline::RemoveKey(uint32_t index)
{
    Node* at = FindNode(index);
    if (!at)
        return false;
    for (Node* node = at->next; node; node = node->next)
        node->element.m_Index--;
    m_ControlPointList.Remove(at);
    return true;
}

void V_QuatSpline::ComputeTangents()
{
    const uint32_t n = m_ControlPointList.GetSize();
    if (n < 2)
        return;
    std::vector<V_QuatSplineControlPoint*> keys(n);
    for (uint32_t curPoint = 0; curPoint < n; ++curPoint)
    {
        V_QuatSplineControlPoint* pCurPointData = FindKey(curPoint);
        V_ASSERT(pCurPointData);
        if (!pCurPointData)
            return;
        V_ASSERT(pCurPointData->m_Index == curPoint);
        keys[curPoint] = pCurPointData;
    }

    // Neighbouring keys into one hemisphere, so that each segment takes the short way round.
    for (uint32_t i = 1; i < n; ++i)
    {
        if (keys[i - 1]->m_Rotation.Dot(keys[i]->m_Rotation) < 0.0f)
            keys[i]->m_Rotation.Negate();
        const float tempDot = keys[i - 1]->m_Rotation.Dot(keys[i]->m_Rotation);
        V_ASSERT(tempDot >= 0.0f);
    }

    // An identity key sits on the mapping's pole, where any point (a, 0) maps back to it: it takes the
    // direction of the nearest key that has one, so that no tangent becomes NaN.
    const Four none(0.0f, 0.0f, 0.0f, 0.0f);
    std::vector<Four> mapped(n);
    std::vector<bool> onPole(n);
    for (uint32_t i = 0; i < n; ++i)
    {
        mapped[i] = Map(keys[i]->m_Rotation, none);
        onPole[i] = !(mapped[i].Dot(mapped[i]) > 0.0f);
    }
    for (uint32_t i = 0; i < n; ++i)
    {
        if (!onPole[i])
            continue;
        mapped[i] = Four(0.0f, 0.0f, 1.0f, 0.0f);
        for (uint32_t distance = 1; distance < n; ++distance)
        {
            const uint32_t j = i >= distance && !onPole[i - distance] ? i - distance : i + distance;
            if (j >= n || onPole[j])
                continue;
            const Four axis(mapped[j].v[0], mapped[j].v[1], mapped[j].v[2], 0.0f);
            const float length = std::sqrt(axis.Dot(axis));
            if (length > 0.0f)
                mapped[i] = axis * (1.0f / length);
            break;
        }
    }
    for (uint32_t i = 0; i < n; ++i)
        mapped[i].Store(keys[i]->m_Mapped);

    for (uint32_t i = 0; i < n; ++i)
    {
        V_QuatSplineControlPoint& key = *keys[i];
        const Four e = mapped[i];
        Four before, after;
        if (i > 0)
        {
            before = mapped[i - 1];
        }
        else
        {
            V_Quat v = KeySlerp(keys[0]->m_Rotation, keys[1]->m_Rotation, -1.0f);
            if (v.Dot(keys[0]->m_Rotation) < 0.0f)
                v.Negate();
            before = Map(v, e);
        }
        if (i + 1 < n)
        {
            after = mapped[i + 1];
        }
        else
        {
            V_Quat v = KeySlerp(keys[n - 2]->m_Rotation, keys[n - 1]->m_Rotation, 2.0f);
            if (v.Dot(keys[n - 1]->m_Rotation) < 0.0f)
                v.Negate();
            after = Map(v, e);
        }
        const V_Spline::TangentWeights k = V_Spline::GetTangentWeights(key.m_Tension, key.m_Continuity, key.m_Bias);
        const Four incoming = e - before, outgoing = after - e;
        ((after - before) * k.cardinal).Store(key.m_Tangent);
        (incoming * k.inBefore + outgoing * k.inAfter).Store(key.m_InTangent);
        (incoming * k.outBefore + outgoing * k.outAfter).Store(key.m_OutTangent);
    }
}

bool V_QuatSpline::GetRotation(float u, V_Quat& out) const
{
    // Fewer than two keys make no curve; files hold such splines, so this is no error.
    const uint32_t n = m_ControlPointList.GetSize();
    if (n < 2)
        return false;
    uint32_t i = 0;
    float s = 0.0f;
    V_Spline::Locate(u, n, i, s);
    const V_QuatSplineControlPoint* pData1 = FindKey(i);
    const V_QuatSplineControlPoint* pData2 = FindKey(i + 1);
    V_ASSERT(pData1);
    V_ASSERT(pData2);
    if (!pData1 || !pData2)
        return false;
    float h[4];
    V_Spline::HermiteBasis(s, h);
    const bool kb = m_SplineType == V_SPLINE_TYPE_KOCHANEK_BARTELS;
    const Four r = Four(pData1->m_Mapped) * h[0] + Four(pData2->m_Mapped) * h[1] +
                   Four(kb ? pData1->m_OutTangent : pData1->m_Tangent) * h[2] +
                   Four(kb ? pData2->m_InTangent : pData2->m_Tangent) * h[3];
    // Between two keys on either side of the identity (a small swing through it), or between keys whose tangents
    // were never computed, the curve passes through or near the sphere's centre, where the mapping has no
    // direction: the answer there is the identity, and such data raises no assertion.
    const float tempDenom = r.Dot(r);
    if (!(tempDenom > 0.0f))
    {
        out.SetIdentity();
        return true;
    }
    const float* R = r.v;
    out.Set((R[0] * R[0] + R[1] * R[1] + R[2] * R[2] - R[3] * R[3]) / tempDenom, 2.0f * R[3] * R[0] / tempDenom,
            2.0f * R[3] * R[1] / tempDenom, 2.0f * R[3] * R[2] / tempDenom);
    out.Normalize();
    return true;
}

bool V_QuatSpline::GetRotationAtFraction(float t, V_Quat& out) const
{
    t = V_Clamp01(t);
    const uint32_t n = m_ControlPointList.GetSize();
    if (n < 2)
        return false;
    const float step = 1.0f / static_cast<float>(n - 1);
    uint32_t i = 0;
    float sum = 0.0f;
    for (; i + 1 < n; ++i)
    {
        sum += step;
        if (t <= sum)
            break;
    }
    if (i > n - 2)
        i = n - 2;
    const float u = static_cast<float>(i) + (t - step * static_cast<float>(i)) / step;
    return GetRotation(u, out);
}

bool V_QuatSpline::WriteToFile(V_File& file) const
{
    if (!V_WriteU32(file, VERSION) || !V_WriteI32(file, m_SplineType) || !V_WriteU32(file, m_TotalTime) ||
        !V_WriteU32(file, m_ControlPointList.GetSize()))
        return false;
    Node* node = nullptr;
    for (const_cast<V_CopyList<V_QuatSplineControlPoint>&>(m_ControlPointList).GetHead(node); node; node = node->next)
    {
        if (!WriteKey(file, node->element))
            return false;
    }
    return true;
}

bool V_QuatSpline::ReadFromFile(V_File& file)
{
    Reset();
    uint32_t version = 0;
    if (!V_ReadU32(file, version))
        return false;
    // A version this code does not know is a record it cannot read, as the vector spline's reader holds; the
    // assertion it once raised was data reaching a programming-error report.
    if (version != VERSION)
        return false;
    // A record refused half-way leaves no half-read keys behind: evaluating those asserts.
    if (ReadKeys(file))
        return true;
    Reset();
    return false;
}

bool V_QuatSpline::ReadKeys(V_File& file)
{
    uint32_t count = 0;
    if (!V_ReadI32(file, m_SplineType) || !V_ReadU32(file, m_TotalTime) || !V_ReadCount(file, KEY_BYTES, count))
        return false;
    // A type outside the enumeration is a damaged record, as the vector spline's reader also holds.
    if (m_SplineType < 0 || m_SplineType >= V_SPLINE_TYPE_TOTAL)
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        V_QuatSplineControlPoint key;
        if (!ReadKey(file, key))
            return false;
        // Keys are found by their numbers: a file whose numbers are not 0, 1, 2... in order cannot be evaluated.
        if (key.m_Index != i)
            return false;
        m_ControlPointList.AddTail(key);
    }
    return true;
}
