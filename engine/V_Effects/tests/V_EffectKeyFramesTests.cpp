/*
 * Pins down the rules of the key frame lists and of the effect data built on them: how an insert
 * gets its values, which times are refused, what the setters clamp and what a copy carries along.
 * Blending and limits are tables of small functions that each build their own objects and return a
 * string, so one comparison covers several fields. The remaining tests run in sequence on shared
 * objects, where each step relies on the state left by the one before. Many expected values rest
 * on the defaults of a new key frame, so changing a default changes results here.
 */
#include "V_Effects/data/V_BeamData.h"
#include "V_Effects/data/V_BeamNodeData.h"
#include "V_Effects/data/V_EffectEmitterData.h"
#include "V_Effects/data/V_EffectFlightPathData.h"
#include "V_Effects/data/V_EffectKeyFramedMovement.h"
#include "V_Effects/data/V_EffectLightData.h"
#include "V_Effects/data/V_ParticleData.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>
#include <string>

namespace
{
constexpr float kPi = std::numbers::pi_v<float>;

// Times of the key frames in list order.
template <typename T> std::string Times(V_EffectKeyFrames<T>& keyFrames)
{
    std::string text;
    for (uint32_t i = 0; i < keyFrames.GetCount(); ++i)
        text += (i ? " " : "") + std::to_string(keyFrames.GetTime(i)).substr(0, 4);
    return text;
}

// The function runs only when the table is walked, and its result is compared as text, so the
// format of Text is part of what is expected.
struct BlendCase
{
    const char* name;
    std::function<std::string()> run;
    std::string expected;
};

std::string Text(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}
} // namespace

TEST(V_EffectKeyFrames, AddBlendsRoundsAndCopies)
{
    const BlendCase cases[] = {
        {"emitter interval rounds to nearest, speed and spin axis blend",
         []
         {
             V_EffectKeyFrames<V_EffectEmitterKeyFrame> k;
             k.Add(0.0f);
             V_EffectEmitterKeyFrame* last = k.Add(1.0f);
             last->m_Interval = 201;
             last->m_Speed = 9.0f;
             last->m_SpinAxis.Set(1.0f, 0.0f, 0.0f);
             // Add blends from what the neighbours hold at this moment, so their fields are set
             // first. Speeds 5 and 9 give 7, and intervals 100 and 201 give 150.5, which rounds up
             // to 151.
             const V_EffectEmitterKeyFrame* mid = k.Add(0.5f);
             return std::to_string(mid->m_Interval) + " " + Text(mid->m_Speed) + " " + Text(mid->m_SpinAxis.x) + "," +
                    Text(mid->m_SpinAxis.z) + " t" + Text(mid->m_Time);
         },
         "151 7 0.5,0.5 t0.5"},
        {"emitter interval blending to 0 keeps the earlier interval",
         []
         {
             V_EffectKeyFrames<V_EffectEmitterKeyFrame> k;
             k.Add(0.0f)->m_Interval = 1;
             k.Add(1.0f)->m_Interval = 0;
             // At 0.6 the blend is 1 * 0.4 + 0 * 0.6 = 0.4, which rounds to 0. The earlier
             // interval of 1 is kept instead.
             return std::to_string(k.Add(0.6f)->m_Interval);
         },
         "1"},
        {"interpolate off copies the earlier key frame",
         []
         {
             V_EffectKeyFrames<V_EffectEmitterKeyFrame> k;
             V_EffectEmitterKeyFrame* first = k.Add(0.0f);
             first->m_Interpolate = false;
             first->m_Speed = 2.0f;
             k.Add(1.0f)->m_Speed = 10.0f;
             // A blend would give 6. The flag of the earlier key frame decides for the stretch up
             // to the next one.
             return Text(k.Add(0.5f)->m_Speed);
         },
         "2"},
        {"non-blended fields are copied from the earlier key frame",
         []
         {
             V_EffectKeyFrames<V_EffectEmitterKeyFrame> k;
             k.Add(0.0f)->m_LineLength = 3.0f;
             k.Add(1.0f)->m_LineLength = 9.0f;
             // The line length is taken over as 3, although blending is on; halfway between the
             // two would be 6.
             return Text(k.Add(0.5f)->m_LineLength);
         },
         "3"},
        {"a time above 1 keeps its fraction, 1 itself stays",
         []
         {
             V_EffectKeyFrames<V_EffectFlightPathKeyFrame> k;
             k.Add(0.0f);
             // Stored as 0.5. If 1 were treated the same way, the next Add would land on 0 and be
             // refused as a duplicate.
             k.Add(1.5f);
             k.Add(1.0f);
             return Times(k);
         },
         "0.00 0.50 1.00"},
        {"the first key frame takes the defaults and the time given",
         []
         {
             V_EffectKeyFrames<V_EffectFlightPathKeyFrame> k;
             // With no neighbour to blend from, the fields other than the time come from the
             // defaults.
             const V_EffectFlightPathKeyFrame* first = k.Add(0.3f);
             return Text(first->m_Time) + " " + Text(first->m_MotionRadius) + " " +
                    std::to_string(first->m_JitterPeriod);
         },
         "0.3 0.5 250"},
        {"flight-path jitter period rounds, wave angle blends",
         []
         {
             V_EffectKeyFrames<V_EffectFlightPathKeyFrame> k;
             k.Add(0.0f)->m_JitterPeriod = 100;
             V_EffectFlightPathKeyFrame* last = k.Add(1.0f);
             last->m_JitterPeriod = 103;
             last->m_WavePlaneAngle = 0.0f;
             // At 0.25 the earlier key frame weighs three quarters: 100 * 0.75 + 103 * 0.25 =
             // 100.75 rounds to 101, and the default angle of 3 pi / 2 shrinks to 3.53429.
             const V_EffectFlightPathKeyFrame* mid = k.Add(0.25f);
             return std::to_string(mid->m_JitterPeriod) + " " + Text(mid->m_WavePlaneAngle);
         },
         "101 3.53429"},
        {"light colours blend per channel",
         []
         {
             V_EffectKeyFrames<V_EffectLightDataKeyFrame> k;
             k.Add(0.0f);
             V_EffectLightDataKeyFrame* last = k.Add(1.0f);
             last->m_Diffuse.Set(0.0f, 0.5f, 1.0f, 1.0f);
             last->m_Range = 20.0f;
             // The first key frame keeps its defaults, a diffuse of 1, 1, 1 with alpha 0 and a
             // range of 10, so alpha rises to 0.5 while red falls to 0.5.
             const V_EffectLightDataKeyFrame* mid = k.Add(0.5f);
             return Text(mid->m_Diffuse.r) + " " + Text(mid->m_Diffuse.g) + " " + Text(mid->m_Diffuse.a) + " " +
                    Text(mid->m_Range);
         },
         "0.5 0.75 0.5 15"},
        {"beam node colour blends per channel",
         []
         {
             V_EffectKeyFrames<V_BeamNodeDataKeyFrame> k;
             k.Add(0.0f)->m_Color = V_Color(V_Color::MakeColor(0, 0, 0, 0));
             k.Add(1.0f)->m_Color = V_Color(V_Color::MakeColor(255, 255, 255, 255));
             // Halfway from 0 to 255 is 127.5. Colour channels are cut to 127, while intervals are
             // rounded.
             const V_Color mid = k.Add(0.5f)->m_Color;
             return std::to_string(mid.GetRed()) + " " + std::to_string(mid.GetAlpha());
         },
         "127 127"},
        {"beam node interval rounds, node speed does not blend",
         []
         {
             V_EffectKeyFrames<V_BeamDataKeyFrame> k;
             k.Add(0.0f)->m_NodeSpeed = 1.0f;
             V_BeamDataKeyFrame* last = k.Add(1.0f);
             last->m_NodeInterval = 300;
             last->m_NodeSpeed = 5.0f;
             // The speed stays at the earlier 1 where a blend would give 3; the interval goes from
             // 100 and 300 to 200.
             const V_BeamDataKeyFrame* mid = k.Add(0.5f);
             return std::to_string(mid->m_NodeInterval) + " " + Text(mid->m_NodeSpeed);
         },
         "200 1"},
        {"particle size blends as vectors",
         []
         {
             V_EffectKeyFrames<V_ParticleDataKeyFrame> k;
             k.Add(0.0f);
             k.Add(0.5f)->m_Size.Set(1.25f, 0.25f, 3.0f);
             // The weight is the place between the neighbours, not the time itself: 0.25 is
             // halfway from 0 to 0.5, so x goes from 0.25 and 1.25 to 0.75. Weighting by 0.25
             // would give 0.5.
             const V_ParticleDataKeyFrame* mid = k.Add(0.25f);
             return Text(mid->m_Size.x) + " " + Text(mid->m_Size.z);
         },
         "0.75 2"},
    };
    for (const BlendCase& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(V_EffectKeyFrames, RefusedInsertAndRemovalsLeaveTheOwnerAsItWas)
{
    V_EffectKeyFrames<V_EffectEmitterKeyFrame> k;
    k.Add(0.0f);
    k.Add(0.5f)->m_Speed = 3.0f;
    k.Add(1.0f);
    // Kept to show that a refused insert does not even replace the array, so pointers into it stay
    // good.
    const V_EffectEmitterKeyFrame* array = k.GetArray();
    EXPECT_EQ(k.Add(0.5f), nullptr);
    EXPECT_EQ(k.GetCount(), 3u);
    EXPECT_EQ(k.GetArray(), array);
    EXPECT_EQ(Times(k), "0.00 0.50 1.00");
    // The key frame in effect is the latest one at or before the time asked for, here the one at
    // 0.5.
    EXPECT_EQ(k.GetKeyFrame(0.7f)->m_Speed, 3.0f);

    // At time 0 or with one key frame nothing is removed; otherwise the key frame in effect goes.
    EXPECT_FALSE(k.Remove(0.2f));
    EXPECT_TRUE(k.Remove(0.7f));
    EXPECT_EQ(Times(k), "0.00 1.00");
    // Find accepts a small difference in time, so 0.99995 reaches the key frame at 1. Near 0.5
    // there is nothing left to reach after the removal.
    EXPECT_EQ(k.Find(0.50005f), nullptr);
    EXPECT_NE(k.Find(0.99995f), nullptr);
    V_EffectKeyFrames<V_EffectEmitterKeyFrame> single;
    single.Add(0.4f);
    // The key frame at 0.4 is not at time 0, yet it stays because it is the last one.
    EXPECT_FALSE(single.Remove(0.9f));
    EXPECT_EQ(single.GetCount(), 1u);

    // Moving onto a taken time changes nothing; elsewhere the list follows.
    V_EffectEmitterKeyFrame* last = k.Find(1.0f);
    EXPECT_FALSE(k.SetTime(last, 0.0f));
    // SetTime holds a time above 1 at 1, unlike Add, which would turn 1.7 into 0.7.
    EXPECT_TRUE(k.SetTime(last, 1.7f));
    EXPECT_EQ(last->m_Time, 1.0f);
    EXPECT_TRUE(k.SetTime(last, 0.25f));
    EXPECT_EQ(k.GetTimeAt(0.3f), 0.25f);
    // With two key frames left, index 5 is out of range and reads as 0.
    EXPECT_EQ(k.GetTime(5), 0.0f);
}

TEST(V_EffectKeyFramedMovement, TakesRecordsWholeAndCopies)
{
    V_EffectKeyFramedMovement movement;
    V_EffectKeyFramedMovementKeyFrame record;
    record.m_Position.Set(1.0f, 2.0f, 3.0f);
    EXPECT_TRUE(movement.AddKeyFrame(record, 0.0f));
    // The same record is filled again for the next key frame, so AddKeyFrame must have taken its
    // values over. The time comes from the argument.
    record.m_Position.Set(4.0f, 5.0f, 6.0f);
    // 1.25 is stored as 0.25, which is why the next call with 0.25 is refused.
    EXPECT_TRUE(movement.AddKeyFrame(record, 1.25f));
    EXPECT_FALSE(movement.AddKeyFrame(record, 0.25f));
    EXPECT_TRUE(movement.AddKeyFrame(record, 0.75f));
    EXPECT_EQ(movement.GetCount(), 3u);
    EXPECT_EQ(movement.GetKeyFrames().GetKeyFrame(0.3f)->m_Time, 0.25f);
    // The position is that of the record, not a mix with the key frame at 0.
    EXPECT_EQ(movement.GetKeyFrames().GetKeyFrame(0.3f)->m_Position.x, 4.0f);

    V_EffectKeyFramedMovement copy;
    copy.CopyFrom(movement);
    EXPECT_TRUE(copy == movement);
    // Equal contents in separate arrays: the copy owns its key frames, so the removals from
    // movement below leave its count at 3.
    EXPECT_NE(copy.GetKeyFrames().GetArray(), movement.GetKeyFrames().GetArray());
    // 0.1 picks the key frame at time 0, so nothing goes. 0.5 then picks the one at 0.25.
    movement.RemoveKeyFrame(0.1f);
    EXPECT_EQ(movement.GetCount(), 3u);
    movement.RemoveKeyFrame(0.5f);
    EXPECT_EQ(movement.GetCount(), 2u);
    EXPECT_EQ(copy.GetCount(), 3u);
}

// The setters keep related fields consistent by changing the other one where needed, so the order
// of calls matters. Writing the fields directly would bypass these limits.
TEST(V_EffectKeyFrames, SettersKeepTheirLimits)
{
    struct Limit
    {
        const char* name;
        std::function<std::string()> run;
        std::string expected;
    };
    const Limit limits[] = {
        {"speed 1 with spread 3 lowers the spread",
         []
         {
             V_EffectEmitterKeyFrame k;
             k.SetSpeed(4.0f);
             k.SetSpeedSpread(3.0f);
             // A spread may be at most twice the speed. 3 is fine with a speed of 4, but a speed
             // of 1 brings the limit, and so the spread, down to 2.
             k.SetSpeed(1.0f);
             return Text(k.m_SpeedSpread);
         },
         "2"},
        {"negative speed becomes 0",
         []
         {
             V_EffectEmitterKeyFrame k;
             k.SetSpeed(-1.0f);
             return Text(k.m_Speed);
         },
         "0"},
        {"spread above twice the speed",
         []
         {
             V_EffectEmitterKeyFrame k;
             // The default speed is 5, so the limit is 10.
             k.SetSpeedSpread(11.0f);
             return Text(k.m_SpeedSpread);
         },
         "10"},
        {"cone angles",
         []
         {
             V_EffectEmitterKeyFrame k;
             // The angles are held between 0 and 2 pi. The expected text goes through the same
             // Text function, so both sides are rounded alike.
             k.SetConeAngleZ(7.0f);
             k.SetConeAngleX(-1.0f);
             return Text(k.m_ConeAngleZ) + " " + Text(k.m_ConeAngleX);
         },
         Text(2.0f * kPi) + " 0"},
        {"sizes and radii stay at or above 0",
         []
         {
             V_EffectEmitterKeyFrame k;
             k.SetSize(V_Vector(-1.0f, 2.0f, -3.0f));
             k.SetDiscRadius(-2.0f);
             k.SetRingRadius(-1.0f);
             k.SetSpinRate(-1.0f);
             k.SetHeight(-1.0f);
             // Seven digits without separators: the sizes x, y and z, then the two radii, the spin
             // rate and the height. Only y was given a positive value, so the 2 stands alone.
             return Text(k.m_Size.x) + Text(k.m_Size.y) + Text(k.m_Size.z) + Text(k.m_DiscRadius) +
                    Text(k.m_RingRadius) + Text(k.m_SpinRate) + Text(k.m_Height);
         },
         "0200000"},
        {"outward from a point becomes a sphere",
         []
         {
             V_EffectEmitterKeyFrame k;
             // The direction is accepted and the shape gives way to it.
             k.SetDirection(V_EMITTER_DIRECTION_OUTWARD);
             return std::to_string(k.m_Shape);
         },
         "4"},
        {"a line cannot emit outward",
         []
         {
             V_EffectEmitterKeyFrame k;
             k.SetDirection(V_EMITTER_DIRECTION_INWARD);
             // The inward direction is already set, so the line is not taken and the shape ends at
             // the same value as in the case above.
             k.SetShape(V_EMITTER_SHAPE_LINE);
             return std::to_string(k.m_Shape);
         },
         "4"},
        {"toward a disc only from a point",
         []
         {
             V_EffectEmitterKeyFrame k;
             k.SetShape(V_EMITTER_SHAPE_BOX);
             // Here too the direction wins and moves the shape from the box back to the point. The
             // second SetShape shows that the box stays refused while this direction is set.
             k.SetDirection(V_EMITTER_DIRECTION_DISC);
             k.SetShape(V_EMITTER_SHAPE_BOX);
             return std::to_string(k.m_Shape);
         },
         "0"},
        {"light inner above outer raises outer",
         []
         {
             V_EffectLightDataKeyFrame k;
             // Inner may not exceed outer, and the angle set last wins: raising inner pulls outer
             // up, lowering outer pulls inner down.
             k.SetInnerAngle(1.0f);
             return Text(k.m_OuterAngle);
         },
         "1"},
        {"light outer -1 stores 0 and lowers inner",
         []
         {
             V_EffectLightDataKeyFrame k;
             k.SetOuterAngle(-1.0f);
             return Text(k.m_OuterAngle) + Text(k.m_InnerAngle);
         },
         "00"},
        {"light angles stop at pi",
         []
         {
             V_EffectLightDataKeyFrame k;
             k.SetOuterAngle(9.0f);
             return Text(k.m_OuterAngle);
         },
         Text(kPi)},
        {"beam node speed lowers its spread",
         []
         {
             V_BeamDataKeyFrame k;
             k.SetNodeSpeed(2.0f);
             k.SetNodeSpeedSpread(4.0f);
             // The spread of 4 was exactly at the limit for a speed of 2. At 0.5 the limit is 1.
             k.SetNodeSpeed(0.5f);
             return Text(k.m_NodeSpeedSpread);
         },
         "1"},
        {"index list: a ninth, a negative, removing at 8",
         []
         {
             V_EffectIndexList l;
             // Values 0 to 7 fill the eight places and the ninth is dropped.
             for (int i = 0; i < 9; ++i)
                 l.Add(i);
             l.Add(-3);
             // Index 8 is just past the end and removes nothing. Removing at 2 then shifts the
             // later entries down and puts -1 in the freed last place.
             l.RemoveAt(8);
             l.RemoveAt(2);
             std::string t = std::to_string(l.m_Count) + ":";
             for (int32_t i : l.m_Indices)
                 t += std::to_string(i) + ",";
             return t;
         },
         "7:0,1,3,4,5,6,7,-1,"},
        {"start pitch 2 stores pi/2, yaw -1 stores 0",
         []
         {
             V_EffectFlightPathData f;
             // Pitch ends at pi / 2 and its spread at pi, yaw starts at 0 and its spread ends at 2
             // pi.
             f.SetStartPitch(2.0f);
             f.SetStartYaw(-1.0f);
             f.SetStartPitchSpread(5.0f);
             f.SetStartYawSpread(9.0f);
             return Text(f.GetStartPitch()) + " " + Text(f.GetStartYaw()) + " " + Text(f.GetStartPitchSpread()) + " " +
                    Text(f.GetStartYawSpread());
         },
         Text(kPi / 2) + " 0 " + Text(kPi) + " " + Text(2 * kPi)},
        {"life 100 lowers a spread of 500 to 200",
         []
         {
             V_ParticleData d;
             // With the default life of 1000 a spread of 500 is accepted; shortening the life to
             // 100 then cuts it to 200.
             d.SetLifeSpread(500);
             d.SetLife(100);
             return std::to_string(d.GetLifeSpread());
         },
         "200"},
        {"spread 500 with life 100 stores 200",
         []
         {
             V_EffectLaunchedEmitterData d;
             d.SetLife(100);
             // The opposite order of calls from the case above, with the same result.
             d.SetLifeSpread(500);
             return std::to_string(d.GetLifeSpread());
         },
         "200"},
        {"beam face-viewer with 3 sides does nothing",
         []
         {
             V_BeamData b;
             b.SetNumSides(3);
             // A beam can face something only with two sides, so the call is ignored and the flag
             // stays 0.
             b.SetFaceViewer(true);
             return std::to_string(b.GetFaceViewer());
         },
         "0"},
        {"beam facings exclude one another",
         []
         {
             V_BeamData b;
             b.SetFaceViewer(true);
             b.SetFaceTarget(true);
             // Read before the next setter, since each of the three flags clears the one set
             // earlier. The digits are viewer, target and node orientation.
             std::string t = std::to_string(b.GetFaceViewer());
             b.SetNodeOrientation(true);
             return t + std::to_string(b.GetFaceTarget()) + std::to_string(b.GetNodeOrientation());
         },
         "001"},
        {"beam sides: 1 refused, 3 clears facing",
         []
         {
             V_BeamData b;
             b.SetFaceTarget(true);
             // The beam stays at its default of 2 sides, so facing survives this call. Going to 3
             // clears it.
             b.SetNumSides(1);
             std::string t = std::to_string(b.GetNumSides());
             b.SetNumSides(3);
             return t + std::to_string(b.GetFaceTarget());
         },
         "20"},
    };
    for (const Limit& l : limits)
        EXPECT_EQ(l.run(), l.expected) << l.name;
}

// Adding, moving or removing a key frame on the object does the same to the key frame at that time
// in its flight path, so both lists keep the same times.
TEST(V_EffectObjectData, KeyFramesKeepTheirFlightPathTwins)
{
    V_EffectLightData light;
    EXPECT_TRUE(light.AddKeyFrame(0.0f));
    EXPECT_TRUE(light.AddKeyFrame(0.5f));
    // The refusal has to reach both lists, or the flight path would count 3 below.
    EXPECT_FALSE(light.AddKeyFrame(0.5f));
    EXPECT_EQ(light.GetFlightPathData().GetKeyFrames().GetCount(), 2u);
    EXPECT_EQ(light.GetFlightPathData().FindKeyFrame(0.0f)->m_OrientationMode, 4);
    EXPECT_EQ(light.GetFlightPathData().FindKeyFrame(0.5f)->m_OrientationMode, 4);

    light.SetKeyFrameTime(light.FindKeyFrame(0.5f), 0.75f);
    EXPECT_NE(light.GetFlightPathData().FindKeyFrame(0.75f), nullptr);
    EXPECT_EQ(light.GetFlightPathData().FindKeyFrame(0.5f), nullptr);
    // 0.8 picks the moved key frame at 0.75, and its twin goes with it.
    light.RemoveKeyFrame(0.8f);
    EXPECT_EQ(light.GetKeyFrames().GetCount(), 1u);
    EXPECT_EQ(light.GetFlightPathData().GetKeyFrames().GetCount(), 1u);

    V_BeamData beam;
    beam.AddKeyFrame(0.2f);
    // A new beam key frame already refers to node 0, so it has one entry without a call to add
    // one.
    EXPECT_EQ(beam.GetKeyFrames().GetAt(0)->m_NodeIndices.m_Count, 1u);
    EXPECT_EQ(beam.GetKeyFrames().GetAt(0)->m_NodeIndices.m_Indices[0], 0);
    V_EffectKeyFramedEmitterData emitter;
    emitter.AddKeyFrame(0.0f);
    emitter.AddKeyFrame(1.0f);
    EXPECT_EQ(emitter.GetKeyFrames().GetAt(0)->m_Indices.m_Count, 1u);
    // The second key frame also ends with one index; taking over the list of the first and adding
    // a default on top would give two.
    EXPECT_EQ(emitter.GetKeyFrames().GetAt(1)->m_Indices.m_Count, 1u);

    // Only beam nodes do not take over a launcher's velocity.
    EXPECT_FALSE(V_BeamNodeData().GetFlightPathData().m_InheritVelocity);
    EXPECT_TRUE(V_ParticleData().GetFlightPathData().m_InheritVelocity);
    EXPECT_TRUE(V_EffectLaunchedEmitterData().GetFlightPathData().m_InheritVelocity);
}

TEST(V_EffectObjectData, CompositionsAndCopies)
{
    V_ParticleData particle;
    EXPECT_EQ(particle.GetLife(), 1000u);
    // An index that is not there yields a default composition with index -1 rather than null, so
    // the result can be read without a test. AddComposition does return null, for a duplicate.
    EXPECT_EQ(particle.FindComposition(7)->m_CompositionIndex, -1);
    EXPECT_EQ(particle.FindComposition(7)->m_MaxBounces, 5);
    // Added out of numerical order so that the walk over the copy can show that the order of
    // insertion is kept, giving 419.
    for (int32_t index : {4, 1, 9})
        particle.AddComposition(index)->m_TargetIndex = index * 10;
    EXPECT_EQ(particle.AddComposition(1), nullptr);
    EXPECT_EQ(particle.FindComposition(9)->m_TargetIndex, 90);
    particle.AddKeyFrame(0.0f);
    particle.AddKeyFrame(0.5f);
    particle.m_Name = u"Sparks";
    particle.m_Loops = true;

    V_ParticleData copy;
    copy.CopyFrom(particle);
    EXPECT_TRUE(copy == particle);
    std::string order;
    for (V_CompositionData* p = copy.GetFirstComposition(); p; p = copy.GetNextComposition(p))
        order += std::to_string(p->m_CompositionIndex);
    EXPECT_EQ(order, "419");
    // The copy has compositions of its own, so removing one from it does not touch those of
    // particle.
    EXPECT_NE(copy.FindComposition(4), particle.FindComposition(4));

    EXPECT_TRUE(copy.RemoveComposition(1));
    EXPECT_FALSE(copy.RemoveComposition(1));
    // One composition less is enough to make the two unequal.
    EXPECT_FALSE(copy == particle);

    // The launched emitter's children and flight path come along in a copy; removing motion never takes time 0.
    V_EffectLaunchedEmitterData launched;
    launched.GetChildren().Add(3);
    launched.GetChildren().Add(7);
    launched.GetFlightPathData().AddKeyFrame(0.0f);
    launched.GetFlightPathData().AddKeyFrame(0.5f);
    V_EffectLaunchedEmitterData launchedCopy;
    // The key frames of the flight path and the child list are filled before the copy is made, so
    // the equality below covers more than defaults.
    launchedCopy.CopyFrom(launched);
    EXPECT_TRUE(launchedCopy == launched);
    EXPECT_EQ(launchedCopy.GetChildren().m_Count, 2u);
    EXPECT_EQ(launchedCopy.GetChildren().m_Indices[1], 7);
    launched.RemoveMotionKeyFrame(0.1f);
    EXPECT_EQ(launched.GetFlightPathData().GetKeyFrames().GetCount(), 2u);
    // 0.6 picks the motion key frame at 0.5. The earlier call with 0.1 picked the one at time 0
    // and left both in place.
    launched.RemoveMotionKeyFrame(0.6f);
    EXPECT_EQ(launched.GetFlightPathData().GetKeyFrames().GetCount(), 1u);

    // Continuous emission loops the key frames, other modes do not.
    launched.SetEmissionMode(V_EMISSION_CONTINUOUS);
    EXPECT_TRUE(launched.GetKeyFrames().IsLooping());
    // Switching back has to clear the looping again, not just leave it as the continuous mode set
    // it.
    launched.SetEmissionMode(V_EMISSION_SINGLE_BURST);
    EXPECT_FALSE(launched.GetKeyFrames().IsLooping());
}
