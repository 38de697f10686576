/*
 * Joins positions with cubic Hermite segments and evaluates the curve by segment parameter, by
 * fraction of the whole or by distance travelled. Points come first, then ComputeTangents, which
 * derives the tangents from neighbouring positions and, for an arc-length spline, measures the
 * curve into a table. A distance is turned into a parameter by searching the control points'
 * cumulative lengths and then the table row of the segment found; GetPoint then evaluates that
 * parameter. The table describes one particular set of points, so it is dropped when points are
 * added or inserted, and its row count is checked before it is searched. Reading checks a stored
 * table against the points and measures the curve again if the two disagree.
 */
#include "V_Standard/geometry/V_VectorSpline.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/system/V_Assert.h"

#include <cmath>
#include <limits>

namespace
{
constexpr uint32_t VECTOR_LIST_SIZE = 16;
// Still readable: its points each carry one extra 32-bit word in front, which ReadBody discards.
// WriteToFile writes VERSION, so such a record takes the newer form when it is saved again.
constexpr uint32_t OLD_VERSION = 101;
constexpr uint32_t POINT_BYTES = 80;

// The field order is the file format: ReadPoint takes the same fields in the same order, so the
// two change together, along with POINT_BYTES and the version.
bool WritePoint(V_File& file, const V_VectorSplineControlPoint& p)
{
    const float weights[3] = {p.m_Tension, p.m_Continuity, p.m_Bias};
    return V_WriteF32(file, p.m_ArcLength) && V_WriteVector(file, p.m_Position) && V_WriteVector(file, p.m_Tangent) &&
           V_WriteVector(file, p.m_InTangent) && V_WriteVector(file, p.m_OutTangent) && V_WriteF32s(file, weights, 3);
}

bool IsFinite(const V_Vector& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A point whose numbers are not all finite is damaged: evaluation would turn them into positions and parameters.
bool ReadPoint(V_File& file, V_VectorSplineControlPoint& p)
{
    float weights[3];
    if (!V_ReadF32(file, p.m_ArcLength) || !V_ReadVector(file, p.m_Position) || !V_ReadVector(file, p.m_Tangent) ||
        !V_ReadVector(file, p.m_InTangent) || !V_ReadVector(file, p.m_OutTangent) || !V_ReadF32s(file, weights, 3))
        return false;
    p.m_Tension = weights[0];
    p.m_Continuity = weights[1];
    p.m_Bias = weights[2];
    return std::isfinite(p.m_ArcLength) && IsFinite(p.m_Position) && IsFinite(p.m_Tangent) &&
           IsFinite(p.m_InTangent) && IsFinite(p.m_OutTangent) && std::isfinite(weights[0]) &&
           std::isfinite(weights[1]) && std::isfinite(weights[2]);
}

// A length summed in double as the float the table keeps: past the float range, positions too far apart to measure,
// it is infinite.
float ToStoredLength(double length)
{
    // Converting a double beyond the float range is undefined behaviour, so the comparison has to
    // come before the cast. The infinity is what lets ReadBody recognise a curve that could not be
    // measured.
    return length > std::numeric_limits<float>::max() ? std::numeric_limits<float>::infinity()
                                                      : static_cast<float>(length);
}

V_VectorSplineControlPoint NewPoint(const V_Vector& position)
{
    V_VectorSplineControlPoint point;
    point.m_Position = position;
    return point;
}
} // namespace

// Derived values count as well as positions: two points at the same place with the same weights
// differ while only one of them has had its tangents and arc length computed.
bool V_VectorSplineControlPoint::operator==(const V_VectorSplineControlPoint& o) const
{
    return m_Position == o.m_Position && m_InTangent == o.m_InTangent && m_OutTangent == o.m_OutTangent &&
           m_Tangent == o.m_Tangent && m_ArcLength == o.m_ArcLength && m_Tension == o.m_Tension &&
           m_Continuity == o.m_Continuity && m_Bias == o.m_Bias;
}

V_VectorSpline::V_VectorSpline()
{
    m_ControlPointList.Init(VECTOR_LIST_SIZE, VECTOR_LIST_SIZE);
    Reset();
}

// Delegates to the default constructor so that the point list is initialised before the assignment
// copies into it.
V_VectorSpline::V_VectorSpline(const V_VectorSpline& other) : V_VectorSpline()
{
    *this = other;
}

V_VectorSpline::~V_VectorSpline()
{
    Reset();
}

V_VectorSpline& V_VectorSpline::operator=(const V_VectorSpline& spline)
{
    // Assigning to itself would otherwise free the table that is about to be copied.
    if (this == &spline)
        return *this;
    m_IsArcLength = spline.m_IsArcLength;
    m_SplineType = spline.m_SplineType;
    m_TotalTime = spline.m_TotalTime;
    m_TotalArcLength = spline.m_TotalArcLength;
    FreeArcLengthTable();
    m_ControlPointList.CopyFrom(spline.m_ControlPointList);
    if (m_IsArcLength && m_ControlPointList.GetSize() >= 2)
    {
        // The table is taken only when it has one row for each segment of the copied points.
        // Otherwise the copy goes without one, and its distance lookups answer 0 until the curve
        // is measured.
        V_ASSERT(spline.TableMatchesPoints());
        if (spline.TableMatchesPoints())
            m_ArcLengthSearchTable = spline.m_ArcLengthSearchTable;
    }
    return *this;
}

void V_VectorSpline::Reset()
{
    FreeArcLengthTable();
    m_ControlPointList.Reset(VECTOR_LIST_SIZE, VECTOR_LIST_SIZE);
    m_SplineType = 0;
    m_IsArcLength = false;
    m_TotalTime = 1000;
}

// The type belongs before ComputeTangents, which fills the incoming and outgoing tangents only for
// Kochanek-Bartels. Switching to that type afterwards would evaluate tangents not computed for
// these points.
void V_VectorSpline::SetSplineType(int32_t splineType)
{
    V_ASSERT(splineType > V_SPLINE_TYPE_INVALID);
    V_ASSERT(splineType < V_SPLINE_TYPE_TOTAL);
    m_SplineType = splineType;
}

void V_VectorSpline::SetTotalTime(uint32_t ms)
{
    V_ASSERT(ms > 0);
    m_TotalTime = ms;
}

V_VectorSpline::Handle V_VectorSpline::AddControlPoint(const V_Vector& position)
{
    // The rows measure the curve as it was without this point. Tangents are not updated here
    // either, so ComputeTangents has to run again before the curve is evaluated.
    FreeArcLengthTable();
    return m_ControlPointList.AddTail(NewPoint(position));
}

V_VectorSpline::Handle V_VectorSpline::InsertControlPoint(const V_Vector& position, Handle before)
{
    FreeArcLengthTable();
    return m_ControlPointList.InsertBefore(NewPoint(position), before);
}

bool V_VectorSpline::RemoveControlPoint(Handle handle)
{
    if (!handle)
        return false;
    m_ControlPointList.Remove(handle);
    return true;
}

V_VectorSplineControlPoint* V_VectorSpline::GetFirstControlPoint(Handle& handle)
{
    return m_ControlPointList.GetHead(handle);
}

V_VectorSplineControlPoint* V_VectorSpline::GetLastControlPoint(Handle& handle)
{
    return m_ControlPointList.GetTail(handle);
}

// Moves the caller's handle on and returns the data at its new place. Past the last point both
// become null, and a null handle stays null, which is what ends a loop over the points.
V_VectorSplineControlPoint* V_VectorSpline::GetNextControlPoint(Handle& handle)
{
    handle = handle ? handle->next : nullptr;
    return GetControlPointData(handle);
}

V_VectorSplineControlPoint* V_VectorSpline::GetPrevControlPoint(Handle& handle)
{
    handle = handle ? handle->prev : nullptr;
    return GetControlPointData(handle);
}

V_VectorSplineControlPoint* V_VectorSpline::GetControlPointData(Handle handle) const
{
    return handle ? &handle->element : nullptr;
}

// Walks from whichever end is nearer: with 10 points, index 5 takes five steps from the head and
// index 6 three steps from the tail. An index past the end, or an empty list, gives null, and
// loops that start at point 0 rely on that.
V_VectorSpline::Handle V_VectorSpline::GetControlPoint(uint32_t index) const
{
    const uint32_t count = m_ControlPointList.GetSize();
    if (index >= count)
        return nullptr;
    Handle node = nullptr;
    if (index <= count / 2)
    {
        const_cast<V_CopyList<V_VectorSplineControlPoint>&>(m_ControlPointList).GetHead(node);
        for (uint32_t i = 0; i < index && node; ++i)
            node = node->next;
    }
    else
    {
        const_cast<V_CopyList<V_VectorSplineControlPoint>&>(m_ControlPointList).GetTail(node);
        for (uint32_t i = count - 1; i > index && node; --i)
            node = node->prev;
    }
    V_ASSERT_MSG(node, u"Error in the search logic");
    return node;
}

void V_VectorSpline::ComputeTangents(bool buildArcLengthTable)
{
    const uint32_t n = m_ControlPointList.GetSize();
    if (n < 2)
        return;
    // Each point needs both neighbours, so the nodes are gathered once for access by index. The
    // pointers hold because the list does not change while they are in use.
    std::vector<V_VectorSplineControlPoint*> points;
    Handle node = nullptr;
    for (V_VectorSplineControlPoint* p = GetFirstControlPoint(node); p; p = GetNextControlPoint(node))
        points.push_back(p);
    for (uint32_t i = 0; i < n; ++i)
    {
        V_VectorSplineControlPoint& p = *points[i];
        // An end point has no neighbour on one side, so the one it has is mirrored through it.
        // With x at 0 and 10, the first point gets a virtual neighbour at -10; at zero tension its
        // tangent is (10 - -10) * 0.5 = 10, the plain step to the next point.
        const V_Vector before = i > 0 ? points[i - 1]->m_Position : p.m_Position * 2.0f - points[1]->m_Position;
        const V_Vector after = i + 1 < n ? points[i + 1]->m_Position : p.m_Position * 2.0f - points[n - 2]->m_Position;
        const V_Spline::TangentWeights k = V_Spline::GetTangentWeights(p.m_Tension, p.m_Continuity, p.m_Bias);
        p.m_Tangent = (after - before) * k.cardinal;
        if (m_SplineType == V_SPLINE_TYPE_KOCHANEK_BARTELS)
        {
            const V_Vector incoming = p.m_Position - before, outgoing = after - p.m_Position;
            p.m_InTangent = incoming * k.inBefore + outgoing * k.inAfter;
            p.m_OutTangent = incoming * k.outBefore + outgoing * k.outAfter;
        }
    }
    // The measurement reads the tangents, so it can only follow the loop above.
    if (buildArcLengthTable && m_IsArcLength)
        BuildArcLengthTable();
}

bool V_VectorSpline::GetPoint(float u, V_Vector& out) const
{
    // Fewer than two points make no curve; files hold such splines (a path being laid out), so this is no error.
    const uint32_t n = m_ControlPointList.GetSize();
    if (n < 2)
        return false;
    uint32_t i = 0;
    float s = 0.0f;
    // Locate limits u to the curve and gives the last point as the end of the last segment: with 4
    // points, u = 3 becomes segment 2 at s = 1, so point i + 1 exists.
    V_Spline::Locate(u, n, i, s);
    const V_VectorSplineControlPoint* pData1 = GetControlPointData(GetControlPoint(i));
    const V_VectorSplineControlPoint* pData2 = GetControlPointData(GetControlPoint(i + 1));
    V_ASSERT(pData1);
    V_ASSERT(pData2);
    if (!pData1 || !pData2)
        return false;
    const V_Vector p = PointBetween(*pData1, *pData2, s);
    out.Set(p.x, p.y, p.z);
    return true;
}

// At s = 0 the basis weights are 1, 0, 0, 0 and at s = 1 they are 0, 1, 0, 0, so the curve passes
// through both points. Halfway they are 0.5, 0.5, 0.125, -0.125. BuildArcLengthTable
// differentiates this same formula and picks tangents by the same rule; a change here has to be
// made there too, or distances no longer fit the curve.
V_Vector V_VectorSpline::PointBetween(const V_VectorSplineControlPoint& a, const V_VectorSplineControlPoint& b,
                                      float s) const
{
    float h[4];
    V_Spline::HermiteBasis(s, h);
    const bool kb = m_SplineType == V_SPLINE_TYPE_KOCHANEK_BARTELS;
    const V_Vector& t0 = kb ? a.m_OutTangent : a.m_Tangent;
    const V_Vector& t1 = kb ? b.m_InTangent : b.m_Tangent;
    return a.m_Position * h[0] + b.m_Position * h[1] + t0 * h[2] + t1 * h[3];
}

bool V_VectorSpline::GetPointAtFraction(float t, V_Vector& out) const
{
    if (m_ControlPointList.GetSize() < 2)
        return false;
    t = V_Clamp01(t);
    // Without arc length every segment gets an equal share of t whatever its length: with 5
    // points, t = 0.5 is u = 2, the middle point. With arc length, t = 0.5 is half the distance
    // travelled.
    const float u = m_IsArcLength ? GetParameterAtArcLength(t * m_TotalArcLength)
                                  : t * static_cast<float>(m_ControlPointList.GetSize() - 1);
    return GetPoint(u, out);
}

float V_VectorSpline::GetParameterAtFraction(float t) const
{
    V_ASSERT(m_IsArcLength);
    V_ASSERT(m_ControlPointList.GetSize() > 1);
    return GetParameterAtArcLength(t * m_TotalArcLength);
}

bool V_VectorSpline::GetPointAtArcLength(float arcLength, V_Vector& out) const
{
    V_ASSERT(m_IsArcLength);
    return GetPoint(GetParameterAtArcLength(arcLength), out);
}

// One row per segment: 5 points need 4 rows. Fewer than two points never match, even with an empty
// table.
bool V_VectorSpline::TableMatchesPoints() const
{
    const uint32_t n = m_ControlPointList.GetSize();
    return n >= 2 && m_ArcLengthSearchTable.size() == n - 1;
}

// Finds the segment whose end points' lengths enclose the distance, then halves its table row down
// to two neighbouring samples and interpolates between them. The result is a parameter for
// GetPoint, segment number plus position inside it.
float V_VectorSpline::GetParameterAtArcLength(float arcLength) const
{
    V_ASSERT(m_IsArcLength);
    V_ASSERT(arcLength >= 0.0f - 0.000001f);
    V_ASSERT(arcLength <= m_TotalArcLength + 0.000001f);
    const float a = V_Clamp(arcLength, 0.0f, m_TotalArcLength);
    V_ASSERT(m_ControlPointList.GetSize() > 1);
    // Without a table built for these points there is nothing to search.
    if (!TableMatchesPoints())
        return 0.0f;

    Handle prevNode = GetControlPoint(0);
    const V_VectorSplineControlPoint* pPrevPoint = GetControlPointData(prevNode);
    const V_VectorSplineControlPoint* pNextPoint = nullptr;
    uint32_t i = 0;
    for (Handle nextNode = prevNode->next; nextNode; prevNode = nextNode, nextNode = nextNode->next, ++i)
    {
        pPrevPoint = &prevNode->element;
        // Both bounds are inclusive, so a distance exactly on a control point belongs to the
        // earlier segment and comes out as its end, the same parameter as the start of the next.
        if (pPrevPoint->m_ArcLength <= a && a <= nextNode->element.m_ArcLength)
        {
            pNextPoint = &nextNode->element;
            break;
        }
    }
    V_ASSERT(pNextPoint);
    if (!pNextPoint)
        return 0.0f;

    const std::array<float, SAMPLES_PER_SEGMENT>& row = m_ArcLengthSearchTable[i];
    // mid never reaches 0 or 99, so those two samples are not compared in the loop. It ends with
    // hi = lo + 1, where row[lo] ≤ a unless lo is still 0, and a < row[hi] unless hi is still 99;
    // the two cases after it cover these exceptions.
    uint32_t lo = 0, hi = 99, mid = 50;
    for (;;)
    {
        if (a >= row[mid])
            lo = mid;
        else
            hi = mid;
        const uint32_t step = (hi - lo) / 2;
        if (step == 0)
            break;
        mid = lo + step;
    }
    const float base = static_cast<float>(i);
    // row[0] is the length at s = 0.01, so the first hundredth has no sample at its start and the
    // control point's own length stands in. With a start of 20, row[0] = 20.4 and a = 20.1, the
    // position is 0.01 * 0.1 / 0.4 = 0.0025.
    if (lo == 0 && a < row[0])
    {
        const float span = row[0] - pPrevPoint->m_ArcLength;
        // A segment that does not move has no parameter to tell apart.
        return span > 0.0f ? base + 0.01f * (a - pPrevPoint->m_ArcLength) / span : base;
    }
    if (hi == 99 && a > row[99])
        return base + 1.0f;
    const float span = row[hi] - row[lo];
    const float within = span > 0.0f ? (a - row[lo]) / span : 0.0f;
    // Sample lo lies at s = (lo + 1) / 100. In segment 2 with lo = 24 and a halfway to the next
    // sample, this gives 2 + 0.25 + 0.005 = 2.255.
    return base + static_cast<float>(lo + 1) * 0.01f + within * 0.01f;
}

void V_VectorSpline::BuildArcLengthTable()
{
    FreeArcLengthTable();
    const uint32_t n = m_ControlPointList.GetSize();
    if (!m_IsArcLength || n < 2)
        return;
    m_ArcLengthSearchTable.resize(n - 1);
    // Each hundredth of a segment is measured by three-point Gauss-Legendre quadrature of the speed |P'(s)|: exact for
    // a speed of degree five, and on these cubic segments within a part in a million of summing 10,000 chords a
    // segment, at a thirtieth of the cost (paths are measured whenever a level opens or a path changes).
    constexpr double kHalfStep = 0.005;
    constexpr double kNodes[3] = {-0.7745966692414834, 0.0, 0.7745966692414834};
    constexpr double kWeights[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};
    const bool kb = m_SplineType == V_SPLINE_TYPE_KOCHANEK_BARTELS;
    // Runs on across segments, so samples are distances from the start of the whole curve. Summing
    // in double keeps the many small steps from being lost to rounding on a long path.
    double acc = 0.0;
    Handle node = GetControlPoint(0);
    for (uint32_t j = 0; j + 1 < n; ++j, node = node->next)
    {
        // The same sum was stored as the last sample of the previous row, so neighbouring segments
        // meet without a gap that a searched distance could fall into.
        node->element.m_ArcLength = ToStoredLength(acc);
        const V_VectorSplineControlPoint& a = node->element;
        const V_VectorSplineControlPoint& b = node->next->element;
        const V_Vector& t0 = kb ? a.m_OutTangent : a.m_Tangent;
        const V_Vector& t1 = kb ? b.m_InTangent : b.m_Tangent;
        // P'(s) = (6s² − 6s)(A − B) + (3s² − 4s + 1)T0 + (3s² − 2s)T1.
        const double dx = static_cast<double>(a.m_Position.x) - b.m_Position.x;
        const double dy = static_cast<double>(a.m_Position.y) - b.m_Position.y;
        const double dz = static_cast<double>(a.m_Position.z) - b.m_Position.z;
        for (uint32_t k = 0; k < SAMPLES_PER_SEGMENT; ++k)
        {
            // Sample k covers s from k / 100 to (k + 1) / 100: for k = 0 the middle is 0.005 and
            // the outer nodes lie about 0.0039 to either side.
            const double middle = (k + 0.5) * 0.01;
            double length = 0.0;
            for (uint32_t g = 0; g < 3; ++g)
            {
                const double s = middle + kNodes[g] * kHalfStep;
                const double hd = 6.0 * s * s - 6.0 * s, h0 = 3.0 * s * s - 4.0 * s + 1.0, h1 = 3.0 * s * s - 2.0 * s;
                const double vx = dx * hd + t0.x * h0 + t1.x * h1;
                const double vy = dy * hd + t0.y * h0 + t1.y * h1;
                const double vz = dz * hd + t0.z * h0 + t1.z * h1;
                length += kWeights[g] * std::sqrt(vx * vx + vy * vy + vz * vz);
            }
            // The weights add up to 2, so multiplying by half the step gives the average speed
            // times 0.01.
            acc += length * kHalfStep;
            m_ArcLengthSearchTable[j][k] = ToStoredLength(acc);
        }
    }
    // The loop leaves node on the last point, which starts no segment. It takes the very value of
    // the total, so a search for the full length still finds the last segment.
    node->element.m_ArcLength = m_ArcLengthSearchTable.back().back();
    m_TotalArcLength = m_ArcLengthSearchTable.back().back();
}

bool V_VectorSpline::WriteToFile(V_File& file) const
{
    const bool hasTable = HasArcLengthTable();
    if (!V_WriteU32(file, VERSION) || !V_WriteI32(file, m_SplineType) || !V_WriteU32(file, m_TotalTime) ||
        !V_WriteF32(file, m_TotalArcLength) || !V_WriteU8(file, m_IsArcLength ? 1 : 0) ||
        !V_WriteU8(file, hasTable ? 1 : 0))
        return false;
    if (hasTable)
    {
        if (!V_WriteU32(file, static_cast<uint32_t>(m_ArcLengthSearchTable.size())) ||
            !V_WriteU32(file, SAMPLES_PER_SEGMENT))
            return false;
        for (const auto& row : m_ArcLengthSearchTable)
        {
            if (!V_WriteF32s(file, row.data(), SAMPLES_PER_SEGMENT))
                return false;
        }
    }
    if (!V_WriteU32(file, m_ControlPointList.GetSize()))
        return false;
    // An empty spline gives a null first handle, so only the count of 0 is written.
    for (Handle node = GetControlPoint(0); node; node = node->next)
    {
        if (!WritePoint(file, node->element))
            return false;
    }
    return true;
}

bool V_VectorSpline::ReadFromFile(V_File& file)
{
    // The previous contents are gone from here on, even when the version is then refused.
    Reset();
    uint32_t version = 0;
    if (!V_ReadU32(file, version))
        return false;
    // A version this code does not know is a file it cannot read, not a reason to end the process.
    if (version != VERSION && version != OLD_VERSION)
        return false;
    // A record refused half-way leaves no half-read points behind: evaluating those asserts.
    if (ReadBody(file, version))
        return true;
    Reset();
    return false;
}

bool V_VectorSpline::ReadBody(V_File& file, uint32_t version)
{
    uint8_t isArcLength = 0, hasTable = 0;
    if (!V_ReadI32(file, m_SplineType) || !V_ReadU32(file, m_TotalTime) || !V_ReadF32(file, m_TotalArcLength) ||
        !V_ReadU8(file, isArcLength) || !V_ReadU8(file, hasTable))
        return false;
    m_IsArcLength = isArcLength != 0;
    if (m_SplineType <= V_SPLINE_TYPE_INVALID || m_SplineType >= V_SPLINE_TYPE_TOTAL)
        return false;

    // Kept apart from the member until the points are read, since only then can its row count be
    // checked.
    std::vector<std::array<float, SAMPLES_PER_SEGMENT>> table;
    if (hasTable)
    {
        uint32_t rows = 0, samples = 0;
        // The search walks exactly 100 samples a row.
        if (!V_ReadCount(file, SAMPLES_PER_SEGMENT * 4, rows) || !V_ReadU32(file, samples) ||
            samples != SAMPLES_PER_SEGMENT)
            return false;
        table.resize(rows);
        for (auto& row : table)
        {
            if (!V_ReadF32s(file, row.data(), SAMPLES_PER_SEGMENT))
                return false;
            for (float sample : row)
                if (!std::isfinite(sample))
                    return false;
        }
    }

    uint32_t count = 0;
    if (!V_ReadCount(file, version == OLD_VERSION ? POINT_BYTES + 4 : POINT_BYTES, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t discarded;
        V_VectorSplineControlPoint point;
        if ((version == OLD_VERSION && !V_ReadU32(file, discarded)) || !ReadPoint(file, point))
            return false;
        m_ControlPointList.AddTail(point);
    }

    // Fractions of the whole are lengths along it: an arc-length spline's total must be one.
    if (m_IsArcLength && !(std::isfinite(m_TotalArcLength) && m_TotalArcLength >= 0.0f))
        return false;
    m_ArcLengthSearchTable = std::move(table);
    // A table that does not fit the points, or points whose lengths do not cover 0 to the total, would be
    // searched out of their rows: measure the curve again instead (positions too far apart to measure are damage).
    if (HasArcLengthTable() && (!TableMatchesPoints() || !ArcLengthsCoverTheTotal()))
        BuildArcLengthTable();
    return !m_IsArcLength || std::isfinite(m_TotalArcLength);
}

// Together the three tests put every distance from 0 to the total between two neighbouring points:
// the first length is not above 0, none is below the one before, and the last reaches the total.
// Lengths 0, 4, 4, 9 with a total of 9 pass, the equal pair being a segment that does not move; 0,
// 5, 3, 9 fail at 3.
bool V_VectorSpline::ArcLengthsCoverTheTotal() const
{
    float previous = 0.0f;
    for (Handle node = GetControlPoint(0); node; node = node->next)
    {
        const float arcLength = node->element.m_ArcLength;
        if (node == GetControlPoint(0) ? arcLength > 0.0f : arcLength < previous)
            return false;
        previous = arcLength;
    }
    return previous >= m_TotalArcLength;
}
