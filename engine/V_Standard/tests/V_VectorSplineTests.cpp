/*
 * Checks V_VectorSpline from its control points through tangents and arc-length table to evaluated
 * points, and its file records in versions 101 and 102. MakeSpline and Curve build the splines,
 * Write and Read turn them into bytes and back, and Version101 lays out the older record by hand.
 * Edits to a point's shape take effect once ComputeTangents runs, so the tests call it after them.
 * Damaged records are made by changing bytes at fixed offsets, so a change to the record layout
 * must be followed here.
 */
#include "MathTestHelpers.h"
#include "ScriptedMessageBoxes.h"

#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/geometry/V_VectorSpline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

using MathTest::Near;

namespace
{
// The type and the arc-length mode are set before ComputeTangents, which works from them: in
// arc-length mode it also leaves the measured table behind.
V_VectorSpline MakeSpline(std::initializer_list<V_Vector> points, int32_t type = 0, bool arcLength = false)
{
    V_VectorSpline spline;
    spline.SetSplineType(type);
    spline.SetArcLength(arcLength);
    for (const V_Vector& p : points)
        spline.AddControlPoint(p);
    spline.ComputeTangents(true);
    return spline;
}

// The spline that most file tests share: three points, so two segments, with values away from the
// defaults so that a field lost in reading shows up.
V_VectorSpline Curve(bool arcLength = true)
{
    V_VectorSpline spline = MakeSpline({{0, 0, 0}, {4, 1, 0}, {6, 5, 2}}, V_SPLINE_TYPE_KOCHANEK_BARTELS, false);
    V_VectorSpline::Handle h;
    V_VectorSplineControlPoint* p = spline.GetFirstControlPoint(h);
    // The handle is a cursor: GetFirstControlPoint sets it and GetNextControlPoint moves it on, so
    // p is now the middle point.
    p = spline.GetNextControlPoint(h);
    p->m_Tension = 0.3f;
    p->m_Continuity = -0.2f;
    p->m_Bias = 0.5f;
    // The fourth component is set so that the round trip through a file can be seen to keep it.
    p->m_Position.w = 7.0f;
    spline.SetTotalTime(2500);
    spline.SetArcLength(arcLength);
    // The first pass in MakeSpline saw neither the shape values above nor the arc-length mode, so
    // tangents and table are computed again.
    spline.ComputeTangents(true);
    return spline;
}

// Little-endian builders for hand-made records.
struct Bytes
{
    std::vector<uint8_t> data;
    // Low byte first: 102 becomes 102, 0, 0, 0, so the first byte of a record is enough to read or
    // change its version. Returning the builder lets the calls be chained in record order.
    Bytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    Bytes& F32(float f) { return U32(std::bit_cast<uint32_t>(f)); }
    Bytes& U8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& Vec(const V_Vector& v) { return F32(v.x).F32(v.y).F32(v.z).F32(v.w); }
};

// The version 101 form of a spline: every point carries one more word in front.
std::vector<uint8_t> Version101(const V_VectorSpline& spline, bool withTable = true, int32_t rows = -1,
                                uint32_t samples = 100)
{
    // The fixed part takes 18 bytes: version at 0, type at 4, total time at 8, total arc length at
    // 12, and the two flags at 16 and 17. With a table, the row and sample counts follow at 18 and
    // 22, and the samples start at 26.
    Bytes b;
    b.U32(101).U32(static_cast<uint32_t>(spline.GetSplineType())).U32(spline.GetTotalTime());
    b.F32(spline.GetTotalArcLength()).U8(spline.IsArcLength() ? 1 : 0).U8(withTable ? 1 : 0);
    if (withTable)
    {
        const auto& table = spline.GetArcLengthTable();
        // A negative rows means the true count. Any other value is written as the claimed count,
        // whether or not it fits the spline.
        const uint32_t count = rows < 0 ? static_cast<uint32_t>(table.size()) : static_cast<uint32_t>(rows);
        b.U32(count).U32(samples);
        // A count beyond the table only claims rows: the file holds no more than the real ones.
        for (uint32_t r = 0; r < std::min<uint32_t>(count, 8); ++r)
            for (uint32_t k = 0; k < samples; ++k)
                b.F32(table[r % table.size()][k % 100]);
    }
    b.U32(spline.GetNumControlPoints());
    for (uint32_t i = 0; i < spline.GetNumControlPoints(); ++i)
    {
        const V_VectorSplineControlPoint& p = *spline.GetControlPointData(spline.GetControlPoint(i));
        // The leading word is the one version 102 no longer has: a point takes 84 bytes here and
        // 80 there. Its odd value would show up if it were read as one of the fields after it.
        b.U32(0xDEADBEEF).F32(p.m_ArcLength).Vec(p.m_Position).Vec(p.m_Tangent).Vec(p.m_InTangent);
        b.Vec(p.m_OutTangent).F32(p.m_Tension).F32(p.m_Continuity).F32(p.m_Bias);
    }
    return b.data;
}

std::vector<uint8_t> Write(const V_VectorSpline& spline)
{
    return MathTest::Record([&](V_File& f) { return spline.WriteToFile(f); });
}

bool Read(const std::vector<uint8_t>& bytes, V_VectorSpline& spline)
{
    return MathTest::ReadRecord(bytes, [&](V_File& f) { return spline.ReadFromFile(f); });
}
} // namespace

TEST(V_VectorSpline, TwoPointsMakeAStraightEvenSegment)
{
    const V_VectorSpline spline = MakeSpline({{0, 0, 0}, {10, 0, 0}});
    for (float u : {0.0f, 0.25f, 0.5f, 0.9f})
    {
        V_Vector p;
        ASSERT_TRUE(spline.GetPoint(u, p));
        EXPECT_TRUE(Near(p, V_Vector(10 * u, 0, 0), 1e-5f)) << u;
    }
    V_Vector p;
    spline.GetPoint(1.0f, p);
    EXPECT_EQ(p, V_Vector(10, 0, 0));
    // Parameters outside the curve are held at its first or last point.
    spline.GetPoint(-3.0f, p);
    EXPECT_EQ(p, V_Vector(0, 0, 0));
    spline.GetPoint(7.0f, p);
    EXPECT_EQ(p, V_Vector(10, 0, 0));

    // Full tension: the tangents vanish and the segment eases in and out.
    V_VectorSpline eased = MakeSpline({{0, 0, 0}, {10, 0, 0}});
    V_VectorSpline::Handle h;
    for (V_VectorSplineControlPoint* c = eased.GetFirstControlPoint(h); c; c = eased.GetNextControlPoint(h))
        c->m_Tension = 1.0f;
    // Tension acts through the tangents, so they must be computed again before the change shows.
    eased.ComputeTangents(false);
    eased.GetPoint(0.25f, p);
    // With zero tangents the segment follows 3t² − 2t³: at 0.25 that is 0.1875 − 0.03125 = 0.15625
    // of the 10 units.
    EXPECT_NEAR(p.x, 1.5625f, 1e-5f);
}

TEST(V_VectorSpline, CurvesPassThroughTheirPointsAndKochanekBartelsDefaultsToCardinal)
{
    const V_Vector points[] = {{0, 0, 0}, {4, 1, 0}, {6, 5, 2}, {2, 8, 1}};
    const V_VectorSpline cardinal = MakeSpline({points[0], points[1], points[2], points[3]}, 0);
    const V_VectorSpline kb = MakeSpline({points[0], points[1], points[2], points[3]}, V_SPLINE_TYPE_KOCHANEK_BARTELS);
    for (int i = 0; i < 4; ++i)
    {
        V_Vector p;
        // A whole parameter i lands on control point i, so three segments span 0 to 3.
        kb.GetPoint(static_cast<float>(i), p);
        EXPECT_TRUE(Near(p, points[i], 1e-5f));
    }
    for (float u = 0.0f; u <= 3.0f; u += 0.1f)
    {
        V_Vector a, b;
        cardinal.GetPoint(u, a);
        kb.GetPoint(u, b);
        // With tension, continuity and bias left at their defaults, both types must give the same
        // curve.
        EXPECT_TRUE(Near(a, b, 1e-5f)) << u;
    }
    // Bias towards the outgoing side changes the type 2 curve only.
    V_VectorSpline biased = Curve(false);
    V_VectorSpline plain = MakeSpline({{0, 0, 0}, {4, 1, 0}, {6, 5, 2}}, V_SPLINE_TYPE_KOCHANEK_BARTELS);
    V_Vector a, b;
    biased.GetPoint(0.5f, a);
    plain.GetPoint(0.5f, b);
    EXPECT_FALSE(a.IsEqual(b, 1e-3f));
}

TEST(V_VectorSpline, ArcLengthTable)
{
    const V_VectorSpline line = MakeSpline({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}, 0, true);
    ASSERT_TRUE(line.HasArcLengthTable());
    // One row per segment, so one fewer than the points.
    EXPECT_EQ(line.GetArcLengthTable().size(), 2u);
    EXPECT_EQ(line.GetParameterAtArcLength(0.0f), 0.0f);
    // The full length leads to the end of the second segment, parameter 2; the tolerance is the
    // spacing of one sample.
    EXPECT_NEAR(line.GetParameterAtArcLength(line.GetTotalArcLength()), 2.0f, 0.01f);
    V_Vector middle;
    EXPECT_TRUE(line.GetPointAtFraction(0.5f, middle));
    const float half = line.GetTotalArcLength() * 0.5f;
    V_Vector byLength;
    line.GetPointAtArcLength(half, byLength);
    EXPECT_TRUE(Near(middle, byLength, 1e-4f));
    // Parameters grow with the length travelled.
    float previous = -1.0f;
    for (float a = 0.0f; a <= line.GetTotalArcLength(); a += 0.37f)
    {
        const float u = line.GetParameterAtArcLength(a);
        // Strictly greater: two different lengths on this path never share a parameter.
        EXPECT_GT(u, previous);
        previous = u;
    }

    // Adding a point drops the table; a copy keeps it.
    V_VectorSpline copy;
    copy = line;
    EXPECT_EQ(copy.GetArcLengthTable(), line.GetArcLengthTable());
    copy.AddControlPoint(V_Vector(0, 5, 0));
    EXPECT_FALSE(copy.HasArcLengthTable());
    EXPECT_EQ(copy.GetParameterAtArcLength(0.0f), 0.0f); // nothing to search, nothing read out of bounds
}

// The table measures the curve as the sum of its chords between GetPoint samples 0.0001 apart did (row j, sample k
// summed up to parameter j + (k + 1) x 0.01), to within a hundred-thousandth of the path's length: paths over
// short and long segments, a sharp Kochanek-Bartels key, a segment that turns back on itself and one that holds still.
TEST(V_VectorSpline, ArcLengthTableMeasuresTheCurveAsFineChordsDo)
{
    V_VectorSpline sharp = MakeSpline({{0, 0, 0}, {300, 20, 0}, {310, 400, 50}, {0, 410, 0}},
                                      V_SPLINE_TYPE_KOCHANEK_BARTELS, false);
    V_VectorSpline::Handle h;
    // Called for the handle alone; the next call then returns the second point, which gets the
    // sharp shape.
    sharp.GetFirstControlPoint(h);
    V_VectorSplineControlPoint* p = sharp.GetNextControlPoint(h);
    p->m_Tension = -0.9f;
    p->m_Bias = 0.8f;
    sharp.SetArcLength(true);
    sharp.ComputeTangents(true);
    for (const V_VectorSpline& spline :
         {MakeSpline({{0, 0, 0}, {4, 1, 0}, {6, 5, 2}, {2, 8, 1}}, 0, true), Curve(true), sharp,
          MakeSpline({{0, 0, 0}, {0.5f, 0, 0}, {900, 40, -30}, {901, 41, -30}, {0, 0, 0}}, 0, true),
          MakeSpline({{5, 5, 5}, {5, 5, 5}, {9, 5, 5}, {0, 5, 5}}, 0, true)})
    {
        ASSERT_TRUE(spline.HasArcLengthTable());
        const uint32_t segments = spline.GetNumControlPoints() - 1;
        // The tolerance grows with the path, because the splines below range from a few units to
        // well over a thousand.
        const double tolerance = 1e-5 * spline.GetTotalArcLength();
        double chords = 0.0;
        std::vector<std::pair<double, V_Vector>> walked;
        for (uint32_t j = 0; j < segments; ++j)
        {
            V_Vector prev = spline.GetControlPointData(spline.GetControlPoint(j))->m_Position;
            // A point holds the length travelled up to it, so it is compared before the chords of
            // its own segment are added.
            EXPECT_NEAR(spline.GetControlPointData(spline.GetControlPoint(j))->m_ArcLength, chords, tolerance) << j;
            for (uint32_t k = 0; k < V_VectorSpline::SAMPLES_PER_SEGMENT; ++k)
            {
                for (uint32_t l = 1; l <= 100; ++l)
                {
                    V_Vector point;
                    // k × 100 + l counts steps of 0.0001 within the segment: k = 0, l = 100 gives
                    // 0.01 and k = 99, l = 100 gives 1. The inner loop thus ends exactly where
                    // sample k is taken.
                    spline.GetPoint(static_cast<float>(j) + static_cast<float>(k * 100 + l) * 0.0001f, point);
                    chords += prev.Distance(point);
                    prev = point;
                    walked.emplace_back(chords, point);
                }
                ASSERT_NEAR(spline.GetArcLengthTable()[j][k], chords, tolerance) << j << " " << k;
            }
        }
        EXPECT_NEAR(spline.GetTotalArcLength(), chords, tolerance);
        // A point by fraction of the length lies where the chords reach that fraction of their sum.
        for (double t = 0.0; t <= 1.0; t += 0.0625)
        {
            V_Vector byTable;
            ASSERT_TRUE(spline.GetPointAtFraction(static_cast<float>(t), byTable));
            // The running sums never fall, so the search is valid. It finds the first step at or
            // past the wanted length; at t = 1 that length equals the last sum, so a step is still
            // found.
            const auto reached = std::lower_bound(walked.begin(), walked.end(), t * chords,
                                                  [](const auto& step, double length) { return step.first < length; });
            ASSERT_NE(reached, walked.end());
            EXPECT_TRUE(Near(byTable, reached->second, static_cast<float>(1e-4 * chords))) << t;
        }
    }
}

TEST(V_VectorSpline, ControlPointHandles)
{
    V_VectorSpline spline = MakeSpline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}});
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(spline.GetControlPointData(spline.GetControlPoint(i))->m_Position.x, static_cast<float>(i));
    EXPECT_EQ(spline.GetControlPoint(5), nullptr);
    // The new point goes in front of the one given, so it becomes the first.
    spline.InsertControlPoint(V_Vector(9, 0, 0), spline.GetControlPoint(0));
    EXPECT_EQ(spline.GetControlPointData(spline.GetControlPoint(0))->m_Position.x, 9.0f);
    EXPECT_TRUE(spline.RemoveControlPoint(spline.GetControlPoint(0)));
    EXPECT_FALSE(spline.RemoveControlPoint(nullptr));
    V_VectorSpline::Handle h;
    // GetLastControlPoint sets the handle to the end and GetPrevControlPoint walks back from
    // there.
    EXPECT_EQ(spline.GetLastControlPoint(h)->m_Position.x, 4.0f);
    EXPECT_EQ(spline.GetPrevControlPoint(h)->m_Position.x, 3.0f);

    V_VectorSpline single;
    single.AddControlPoint(V_Vector(1, 1, 1));
    single.ComputeTangents(true);
    // One point makes no curve; files hold such splines, so asking is no error.
    V_Vector out(5, 5, 5);
    EXPECT_FALSE(single.GetPoint(0.0f, out));
    // A failed evaluation leaves the caller's vector as it was.
    EXPECT_EQ(out, V_Vector(5, 5, 5));
}

TEST(V_VectorSpline, Version101ReadsAndRewritesAsVersion102)
{
    const V_VectorSpline original = Curve();
    const std::vector<uint8_t> current = Write(original);
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(current[0], 102);
    // 18 bytes of fixed part, 8 for the row and sample counts, two rows of 100 floats, 4 for the
    // point count and three points of 80 bytes: 1070 in all.
    EXPECT_EQ(current.size(), 18u + 8u + 2u * 400u + 4u + 3u * 80u);

    V_VectorSpline old;
    ASSERT_TRUE(Read(Version101(original), old));
    EXPECT_EQ(old.GetSplineType(), V_SPLINE_TYPE_KOCHANEK_BARTELS);
    EXPECT_EQ(old.GetTotalTime(), 2500u);
    EXPECT_TRUE(old.IsArcLength());
    EXPECT_EQ(old.GetControlPointData(old.GetControlPoint(1))->m_Position.w, 7.0f);
    // Writing the spline read from version 101 gives the same bytes as writing the original, so
    // the extra word is gone and no other field has changed.
    EXPECT_EQ(Write(old), current);

    V_VectorSpline again;
    ASSERT_TRUE(Read(current, again));
    EXPECT_EQ(Write(again), current);
    for (float u = 0.0f; u <= 2.0f; u += 0.25f)
    {
        V_Vector a, b;
        original.GetPoint(u, a);
        again.GetPoint(u, b);
        // Compared exactly: floats are stored as their bit patterns, so reading them back loses
        // nothing.
        EXPECT_EQ(a, b);
    }
}

TEST(V_VectorSpline, BadRecordsAreRefused)
{
    const V_VectorSpline original = Curve();
    const std::vector<uint8_t> record = Write(original);
    // Cuts the record at each length below 40 and near its end, where the fields are of mixed
    // kinds, and every 37 bytes in the long run between. The full length is left out because it
    // would be accepted.
    for (size_t length = 0; length < record.size(); length += (length < 40 || length + 100 > record.size()) ? 1 : 37)
    {
        // Starts with two points, so the count of 0 below proves that a refused read clears what
        // the spline held before.
        V_VectorSpline spline = MakeSpline({{0, 0, 0}, {1, 0, 0}});
        EXPECT_FALSE(Read(std::vector<uint8_t>(record.begin(), record.begin() + length), spline)) << length;
        // Refused half-way, the spline holds none of what was read: it is empty and evaluates without a report.
        EXPECT_EQ(spline.GetNumControlPoints(), 0u) << length;
        EXPECT_FALSE(spline.IsArcLength()) << length;
        EXPECT_FALSE(spline.HasArcLengthTable()) << length;
        V_Vector p;
        EXPECT_FALSE(spline.GetPointAtFraction(0.5f, p)) << length;
        EXPECT_FALSE(spline.GetPoint(0.5f, p)) << length;
    }

    std::vector<uint8_t> unknown = record;
    unknown[0] = 103;
    V_VectorSpline spline;
    EXPECT_FALSE(Read(unknown, spline)); // refused; the process goes on

    // A row count far beyond the file, and rows that are not 100 samples long.
    EXPECT_FALSE(Read(Version101(original, true, 0x7FFFFFFF), spline));
    // The rows are consistent with their own count of 50, yet the record is refused because a row
    // must hold 100 samples.
    EXPECT_FALSE(Read(Version101(original, true, -1, 50), spline));
    // A point count beyond the file.
    std::vector<uint8_t> points = Write(MakeSpline({{0, 0, 0}, {1, 0, 0}}));
    // This spline has no table, so the point count follows the fixed part directly at 18. Its low
    // byte changes from 2 to 255 while just two points follow.
    points[18] = 0xFF;
    EXPECT_FALSE(Read(points, spline));
}

TEST(V_VectorSpline, TableThatDoesNotFitThePointsIsRebuiltOrDropped)
{
    const V_VectorSpline original = Curve();
    V_VectorSpline spline;
    // One row for two segments does not fit; the table is measured again and comes out equal to
    // the original's.
    ASSERT_TRUE(Read(Version101(original, true, 1), spline));
    EXPECT_EQ(spline.GetArcLengthTable(), original.GetArcLengthTable());
    EXPECT_NEAR(spline.GetParameterAtArcLength(spline.GetTotalArcLength()), 2.0f, 0.01f);

    V_VectorSpline notArcLength = Curve(false);
    // Too many rows are no reason to refuse the record either, even when the spline read into was
    // not in arc-length mode.
    ASSERT_TRUE(Read(Version101(original, true, 5), notArcLength));
    V_VectorSpline plain = Curve(false);
    std::vector<uint8_t> bytes = Version101(original, true, 5);
    bytes[16] = 0; // arc-length mode off
    ASSERT_TRUE(Read(bytes, plain));
    // With the mode off in the file, the rows it holds are read past and not kept.
    EXPECT_FALSE(plain.HasArcLengthTable());
}

TEST(V_VectorSpline, EveryRecordTheReaderAcceptsEvaluatesWithoutAnAssertion)
{
    const V_VectorSpline curve = Curve();
    const std::vector<uint8_t> record = Write(curve);
    const size_t rows = curve.GetArcLengthTable().size();
    // 26 bytes up to the samples, 400 for each row and 4 for the point count: with two rows the
    // first point starts at 830.
    const size_t firstPoint = 26 + rows * 400 + 4;
    constexpr size_t kPointBytes = 80;
    // Overwrites four bytes with a float's bit pattern, so the record keeps its length and just
    // the value is damaged.
    auto setF32 = [](std::vector<uint8_t>& bytes, size_t at, float value)
    { V_WriteU32(&bytes[at], std::bit_cast<uint32_t>(value)); };
    const float inf = std::numeric_limits<float>::infinity();

    // Damage: a negative or infinite total, an arc length of minus infinity, a position or a table sample that is
    // not a number.
    struct Damage
    {
        const char* what;
        size_t at;
        float value;
    };
    // Offset 12 is the total arc length. Within a point the arc length comes first and the
    // position 4 bytes on, so firstPoint + 80 is the second point's arc length; 26 + 7 × 4 is
    // sample 7 of the first row.
    const Damage damage[] = {
        {"negative total", 12, -5.0f},
        {"infinite total", 12, inf},
        {"arc length of minus infinity", firstPoint + kPointBytes, -inf},
        {"position not a number", firstPoint + 4, std::numeric_limits<float>::quiet_NaN()},
        {"table sample of infinity", 26 + 7 * 4, inf},
    };
    for (const Damage& d : damage)
    {
        std::vector<uint8_t> bytes = record;
        setF32(bytes, d.at, d.value);
        V_VectorSpline spline;
        EXPECT_FALSE(Read(bytes, spline)) << d.what;
    }

    // Arc lengths of 0 under a total of 100: the curve is measured again.
    std::vector<uint8_t> unmeasured = record;
    setF32(unmeasured, 12, 100.0f);
    for (uint32_t i = 0; i < curve.GetNumControlPoints(); ++i)
        setF32(unmeasured, firstPoint + i * kPointBytes, 0.0f);
    const V_VectorSpline single = MakeSpline({{1, 2, 3}}, 0, true);

    // Besides the record to be measured again, splines of one point and of none are valid records
    // even in arc-length mode.
    const std::vector<uint8_t> accepted[] = {unmeasured, Write(single), Write(MakeSpline({}, 1, true))};
    for (const std::vector<uint8_t>& bytes : accepted)
    {
        V_VectorSpline spline;
        ASSERT_TRUE(Read(bytes, spline));
        V_Vector p;
        // Fewer than two points make no curve, so evaluation must then answer false, without
        // reporting an assertion.
        const bool curve2 = spline.GetNumControlPoints() >= 2;
        for (float t = 0.0f; t <= 1.0f; t += 0.05f)
            EXPECT_EQ(spline.GetPointAtFraction(t, p), curve2);
        // Runs past both ends, so parameters that have to be held at an end point are covered too.
        for (float u = -1.0f; u <= 3.0f; u += 0.25f)
            EXPECT_EQ(spline.GetPoint(u, p), curve2);
    }
    V_VectorSpline remeasured;
    ASSERT_TRUE(Read(unmeasured, remeasured));
    // The total is back at the curve's true length instead of the 100 written in the file.
    EXPECT_NEAR(remeasured.GetTotalArcLength(), curve.GetTotalArcLength(), 1e-3f);
}
