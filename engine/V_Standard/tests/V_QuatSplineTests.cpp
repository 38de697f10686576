/*
 * Exercises a spline through rotations: keys are added and numbered from 0, tangents are computed
 * from them, and a rotation is then read either by key number plus a part of the way to the next,
 * or by a fraction of the whole curve. The tests also write splines to byte records and read them
 * back, changing single bytes to check what the reader refuses. Small helpers build keys, fill a
 * spline in the needed order and compare rotations within a tolerance.
 */
#include "MathTestHelpers.h"
#include "ScriptedMessageBoxes.h"

#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/geometry/V_QuatSpline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

using MathTest::SameRotation;

namespace
{
V_Quat Turn(float x, float y, float z, float radians)
{
    return V_Quat(x, y, z, radians);
}

// The tangents come last because they depend on the spline type and on neighbouring keys; changing
// either afterwards calls for computing them again.
void Fill(V_QuatSpline& spline, std::initializer_list<V_Quat> keys, int32_t type = 0)
{
    spline.SetSplineType(type);
    for (const V_Quat& q : keys)
        spline.AddKey(q);
    spline.ComputeTangents();
}

bool Finite(const float* f)
{
    return std::isfinite(f[0]) && std::isfinite(f[1]) && std::isfinite(f[2]) && std::isfinite(f[3]);
}

std::vector<uint8_t> Write(const V_QuatSpline& spline)
{
    return MathTest::Record([&](V_File& f) { return spline.WriteToFile(f); });
}

bool Read(const std::vector<uint8_t>& bytes, V_QuatSpline& spline)
{
    return MathTest::ReadRecord(bytes, [&](V_File& f) { return spline.ReadFromFile(f); });
}
} // namespace

TEST(V_QuatSpline, PassesThroughItsKeys)
{
    const V_Quat keys[] = {Turn(0, 0, 1, 0.3f), Turn(1, 0, 0, 0.8f), Turn(0, 1, 1, -1.2f), Turn(1, 1, 0, 2.0f)};
    for (int32_t type : {0, V_SPLINE_TYPE_KOCHANEK_BARTELS})
    {
        V_QuatSpline spline;
        Fill(spline, {keys[0], keys[1], keys[2], keys[3]}, type);
        for (int i = 0; i < 4; ++i)
        {
            V_Quat q;
            // Whole parameter values fall on the keys. Four keys span three intervals, so the
            // fraction 1/3 used below is parameter 1, the second key.
            ASSERT_TRUE(spline.GetRotation(static_cast<float>(i), q));
            EXPECT_TRUE(SameRotation(q, keys[i], 2e-5f)) << type << " " << i;
        }
        V_Quat first, last;
        spline.GetRotationAtFraction(0.0f, first);
        spline.GetRotationAtFraction(1.0f, last);
        EXPECT_TRUE(SameRotation(first, keys[0], 2e-5f));
        EXPECT_TRUE(SameRotation(last, keys[3], 2e-5f));
        V_Quat third;
        spline.GetRotationAtFraction(1.0f / 3.0f, third);
        EXPECT_TRUE(SameRotation(third, keys[1], 2e-5f));
    }
}

TEST(V_QuatSpline, TwoKeysFollowTheChord)
{
    V_QuatSpline spline;
    // Keys whose virtual neighbours stay clear of the identity, the pole of the mapping.
    Fill(spline, {Turn(0, 0, 1, 2.0f), Turn(0, 0, 1, 2.8f)});
    // Both keys turn about the same axis, so the expected angle is a plain blend: at 0.5 it is 2.0
    // + 0.4 = 2.4 radians. The looser tolerance allows for the curve only approximating this.
    for (float u : {0.25f, 0.5f, 0.75f})
    {
        V_Quat q;
        spline.GetRotation(u, q);
        EXPECT_TRUE(SameRotation(q, Turn(0, 0, 1, 2.0f + 0.8f * u), 2e-3f)) << u;
    }
}

TEST(V_QuatSpline, IdentityKeysGiveNoNaN)
{
    V_QuatSpline spline;
    // Identity keys stand at both ends, and the last two are equal, so the distance between those
    // neighbours is zero. Nothing computed from them may divide by it.
    Fill(spline, {V_Quat(), Turn(0, 0, 1, 0.5f), Turn(1, 0, 0, 0.3f), V_Quat(), V_Quat()},
         V_SPLINE_TYPE_KOCHANEK_BARTELS);
    for (uint32_t i = 0; i < spline.GetNumKeys(); ++i)
    {
        const V_QuatSplineControlPoint* key = spline.FindKey(i);
        EXPECT_TRUE(Finite(key->m_Mapped) && Finite(key->m_Tangent) && Finite(key->m_InTangent) &&
                    Finite(key->m_OutTangent))
            << i;
    }
    for (float u = 0.0f; u <= 4.0f; u += 0.05f)
    {
        V_Quat q;
        ASSERT_TRUE(spline.GetRotation(u, q));
        ASSERT_FALSE(std::isnan(q.w) || std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z)) << u;
        EXPECT_NEAR(q.Magnitude(), 1.0f, 1e-4f) << u;
    }
    V_Quat q;
    spline.GetRotation(0.0f, q);
    EXPECT_TRUE(SameRotation(q, V_Quat(), 1e-5f));
    spline.GetRotation(4.0f, q);
    EXPECT_TRUE(SameRotation(q, V_Quat(), 1e-5f));
}

TEST(V_QuatSpline, InsertingAndRemovingRenumbersKeys)
{
    V_QuatSpline spline;
    const V_Quat a = Turn(0, 0, 1, 0.1f), b = Turn(0, 0, 1, 0.2f), c = Turn(0, 0, 1, 0.3f), d = Turn(1, 0, 0, 1);
    Fill(spline, {a, b, c});
    // Inserting at 0 pushes a, b and c up to numbers 1, 2 and 3.
    EXPECT_EQ(spline.InsertKey(d, 0), 0u);
    ASSERT_EQ(spline.GetNumKeys(), 4u);
    EXPECT_EQ(spline.FindKey(0)->m_Rotation, d);
    EXPECT_EQ(spline.FindKey(1)->m_Rotation, a);
    EXPECT_EQ(spline.FindKey(3)->m_Rotation, c);
    EXPECT_EQ(spline.InsertKey(d, 9), 4u); // not present: appended with the next number
    EXPECT_TRUE(spline.RemoveKey(4));

    V_QuatSpline three;
    Fill(three, {a, b, c});
    // Removing key 1 moves c down from 2 to 1, so number 2 no longer exists and a second removal
    // there fails.
    EXPECT_TRUE(three.RemoveKey(1));
    EXPECT_FALSE(three.RemoveKey(2));
    EXPECT_EQ(three.FindKey(1)->m_Rotation, c);
    EXPECT_EQ(three.FindKey(2), nullptr);

    // One key makes no curve; files hold such splines, so asking is no error.
    V_QuatSpline single;
    single.AddKey(a);
    // Set to a known rotation, so that the comparison below shows a refused call leaves its output
    // alone.
    V_Quat out = b;
    EXPECT_FALSE(single.GetRotation(0.0f, out));
    EXPECT_EQ(out, b);
    EXPECT_FALSE(single.GetRotationAtFraction(0.5f, out));
}

TEST(V_QuatSpline, RecordRoundTripsByteForByte)
{
    V_QuatSpline spline;
    spline.SetTotalTime(4200);
    Fill(spline, {Turn(0, 0, 1, 0.3f), V_Quat(), Turn(0, 1, 1, -1.2f)}, V_SPLINE_TYPE_KOCHANEK_BARTELS);
    // The tension enters the tangents, so they are computed again before writing; the record
    // stores the tangents along with the weights.
    spline.FindKey(1)->m_Tension = 0.25f;
    spline.ComputeTangents();
    const std::vector<uint8_t> record = Write(spline);
    // A record is a header of 16 bytes followed by 96 bytes per key, here 304 in total.
    ASSERT_EQ(record.size(), 16u + 3u * 96u);
    EXPECT_EQ(record[0], 101);

    V_QuatSpline back;
    ASSERT_TRUE(Read(record, back));
    EXPECT_EQ(back.GetTotalTime(), 4200u);
    EXPECT_EQ(back.GetSplineType(), V_SPLINE_TYPE_KOCHANEK_BARTELS);
    EXPECT_EQ(Write(back), record);
    V_Quat a, b;
    spline.GetRotation(1.3f, a);
    back.GetRotation(1.3f, b);
    EXPECT_EQ(a, b);
}

TEST(V_QuatSpline, BadRecordsAreRefused)
{
    V_QuatSpline spline;
    Fill(spline, {Turn(0, 0, 1, 0.3f), Turn(1, 0, 0, 0.5f)});
    const std::vector<uint8_t> record = Write(spline);
    // Cuts the 208-byte record at each possible length, from nothing at all to one byte short, so
    // the reader also fails inside the header and inside either key.
    for (size_t length = 0; length < record.size(); ++length)
    {
        V_QuatSpline partial;
        EXPECT_FALSE(Read(std::vector<uint8_t>(record.begin(), record.begin() + length), partial)) << length;
        // Refused half-way, the spline holds none of what was read.
        EXPECT_EQ(partial.GetNumKeys(), 0u) << length;
        EXPECT_EQ(partial.GetTotalTime(), 1000u) << length;
        V_Quat q;
        EXPECT_FALSE(partial.GetRotationAtFraction(0.5f, q)) << length;
    }
    // Keys numbered wrongly after a good first key: the first is not kept.
    std::vector<uint8_t> secondMisnumbered = record;
    // Offset 112 is the start of the second key, where its number is stored.
    secondMisnumbered[16 + 96] = 7;
    V_QuatSpline refused;
    EXPECT_FALSE(Read(secondMisnumbered, refused));
    EXPECT_EQ(refused.GetNumKeys(), 0u);

    std::vector<uint8_t> unknown = record;
    unknown[0] = 102;
    V_QuatSpline reset;
    // A value other than the default of 1000, so that the check below proves the refused read
    // reset the spline.
    reset.SetTotalTime(5);
    EXPECT_FALSE(Read(unknown, reset)); // refused quietly: a version is data

    EXPECT_EQ(reset.GetTotalTime(), 1000u);
    EXPECT_EQ(reset.GetNumKeys(), 0u);

    std::vector<uint8_t> tooMany = record;
    // The low byte of the key count: the record now claims 255 keys but holds the bytes of two.
    tooMany[12] = 0xFF;
    EXPECT_FALSE(Read(tooMany, reset));

    // The two values just outside the valid range of types, one below the first and one past the
    // last.
    for (int32_t type : {-1, V_SPLINE_TYPE_TOTAL})
    {
        std::vector<uint8_t> badType = record;
        V_WriteU32(&badType[4], static_cast<uint32_t>(type));
        EXPECT_FALSE(Read(badType, reset)) << type;
    }

    std::vector<uint8_t> misnumbered = record;
    misnumbered[16 + 96] = 5; // the second key claims number 5
    EXPECT_FALSE(Read(misnumbered, reset));
}

TEST(V_QuatSpline, EveryRecordTheReaderAcceptsEvaluatesWithoutAnAssertion)
{
    V_QuatSpline two;
    Fill(two, {Turn(0, 0, 1, 0.3f), Turn(1, 0, 0, 0.5f)});
    const std::vector<uint8_t> record = Write(two);
    // Offsets within a key: the mapped point begins at 68, after the key number, the rotation and
    // three tangents of 16 bytes each.
    constexpr size_t kFirstKey = 16, kMapped = 4 + 16 + 48; // index, rotation, three tangents

    // Keys written before their tangents were computed: every number of them zero.
    std::vector<uint8_t> zeroKeys = record;
    std::fill(zeroKeys.begin() + kFirstKey, zeroKeys.end(), 0);
    // Zeroing also wiped the second key's number, which has to be 1 again or the reader would
    // refuse the record for its numbering.
    V_WriteU32(&zeroKeys[kFirstKey + 96], 1);
    // A swing of a thousandth of a radian through the identity: the curve passes the mapping's centre.
    V_QuatSpline swing;
    Fill(swing, {Turn(0, 0, 1, 0.001f), Turn(0, 0, 1, -0.001f)});
    V_QuatSpline single;
    Fill(single, {Turn(0, 1, 0, 0.4f)});
    const std::vector<std::vector<uint8_t>> accepted = {zeroKeys, Write(swing), Write(single)};
    // Numbers that are not finite (a rotation, a mapped point, a weight) are damage the reader refuses.
    for (const float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()})
        for (const size_t at : {kFirstKey + 4, kFirstKey + kMapped + 8, kFirstKey + 96 + 88})
        {
            std::vector<uint8_t> damaged = record;
            V_WriteU32(&damaged[at], std::bit_cast<uint32_t>(bad));
            V_QuatSpline spline;
            EXPECT_FALSE(Read(damaged, spline)) << at;
        }

    for (const std::vector<uint8_t>& bytes : accepted)
    {
        SCOPED_TRACE(&bytes - accepted.data());
        V_QuatSpline spline;
        ASSERT_TRUE(Read(bytes, spline));
        V_Quat q;
        // The range runs half an interval past both ends of a two-key curve. GetRotation may
        // decline, but whatever it does return must be a unit quaternion.
        for (float u = -0.5f; u <= 1.5f; u += 0.05f)
            if (spline.GetRotation(u, q))
                EXPECT_NEAR(q.Dot(q), 1.0f, 1e-4f);
        for (float t = 0.0f; t <= 1.0f; t += 0.05f)
            EXPECT_EQ(spline.GetRotationAtFraction(t, q), spline.GetNumKeys() >= 2);
    }
    V_QuatSpline spline;
    V_Quat q;
    EXPECT_FALSE(spline.GetRotation(0.0f, q)) << "no keys make no curve";
}

TEST(V_QuatSpline, KeysVeryCloseTogetherGetFiniteTangents)
{
    V_QuatSpline swing;
    // Three keys give the middle one a neighbour on each side, with steps of about two thousandths
    // of a radian, so its tangent is worked out from very small differences.
    Fill(swing, {Turn(0, 0, 1, 0.001f), Turn(0, 0, 1, -0.001f), Turn(0, 0, 1, 0.0012f)});
    for (uint32_t i = 0; i < swing.GetNumKeys(); ++i)
    {
        const V_QuatSplineControlPoint& key = *swing.FindKey(i);
        EXPECT_TRUE(Finite(key.m_Tangent) && Finite(key.m_InTangent) && Finite(key.m_OutTangent)) << i;
    }
    V_Quat q;
    // With two intervals, a quarter of the curve is halfway between the first two keys. The turns
    // there are so small that w, the cosine of half the angle, is practically 1.
    ASSERT_TRUE(swing.GetRotationAtFraction(0.25f, q));
    EXPECT_NEAR(q.w, 1.0f, 1e-5f);
}
