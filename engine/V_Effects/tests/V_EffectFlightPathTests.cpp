/*
 * Steps a single flight path in 10 ms updates and compares its position, velocity, bounces, stops
 * and jitter with values worked out by hand. Settings go into the definition first, then Start
 * passes them to the path, then updates follow with rising times while a probe object records
 * impacts and stops. The random generator is shared state: three tests switch it off for their
 * duration, and the jitter test seeds it instead.
 */
#include "V_Effects/V_EffectFlightPath.h"

#include "EffectRunFixtures.h"

#include <cmath>

namespace
{
// The clock does not begin at 0, so a mix-up of absolute time and time since the start would show
// in the results.
constexpr uint32_t kStart = 1000;
constexpr uint32_t kStep = 10;

// A definition of one key frame, with the test's own settings.
struct PathSetup
{
    // data and effect are declared before path, so both are still alive when path is destroyed.
    // After Start the path points at effect inside this same struct, so a setup must not be copied
    // from then on.
    V_EffectFlightPathData data;
    V_EffectFlightPathKeyFrame* pKeyFrame = nullptr;
    V_Effect effect;
    V_EffectFlightPath path;
    ProbeObject object;

    PathSetup()
    {
        data.AddKeyFrame(0.0f);
        pKeyFrame = data.FindKeyFrame(0.0f);
    }
    // Call this once the definition is complete: whether the probe collides is read from the
    // collision mode here, and a later change would not reach it.
    void Start(uint32_t life, const V_Vector& base, const V_Vector& velocity)
    {
        path.Start(&data, life, kStart, false, true);
        // Set after path.Start, so these values hold whatever Start itself writes to the path.
        path.m_pParentEffect = &effect;
        path.m_BasePosition = base;
        path.m_Velocity = velocity;
        object.m_Collides = data.m_CollisionMode != 0;
    }
    void UpdateAt(uint32_t time)
    {
        V_Vector normal;
        path.Update(time, 0.0f, normal, &object, nullptr);
    }
};

// The destructor switches randomness on whatever the state was before, so two of these must not be
// nested: the inner one would end the effect of the outer one. As a local it also covers the early
// return of a failed ASSERT.
struct RandomnessOff
{
    RandomnessOff() { V_EffectRandom::SetRandomnessEnabled(false); }
    ~RandomnessOff() { V_EffectRandom::SetRandomnessEnabled(true); }
};
} // namespace

TEST(V_EffectFlightPath, FreeFallFollowsTheClosedForm)
{
    RandomnessOff randomnessOff;
    PathSetup s;
    s.pKeyFrame->m_GravityScale = 1.0f;
    s.Start(5000, V_Vector(0.0f, 0.0f, 100.0f), V_Vector(1.0f, 0.0f, 0.0f));
    // The first pass is at the start time itself and expects the start values. At 2 s the formulas
    // give a velocity of -19.6 and a height of 100 - 4.9 * 4 = 80.4.
    for (uint32_t t = kStart; t <= kStart + 2000; t += kStep)
    {
        s.UpdateAt(t);
        const float seconds = static_cast<float>(t - kStart) * 0.001f;
        // The mean of the old and new velocity integrates a constant acceleration exactly.
        ASSERT_NEAR(s.path.GetVelocity().z, -9.8f * seconds, 1e-3f) << t;
        ASSERT_NEAR(s.path.GetPosition().z, 100.0f - 4.9f * seconds * seconds, 2e-3f) << t;
        ASSERT_NEAR(s.path.GetPosition().x, seconds, 1e-4f) << t;
    }
    // A second update at the same time changes nothing.
    const V_Vector before = s.path.GetPosition();
    s.UpdateAt(kStart + 2000);
    EXPECT_EQ(s.path.GetPosition(), before);
}

TEST(V_EffectFlightPath, BouncesHalveTheSpeedUntilTheLastOneStopsIt)
{
    RandomnessOff randomnessOff;
    // Nothing below mentions ground, so it acts by existing and has to stay in scope while the
    // path is updated.
    FlatGround ground;
    PathSetup s;
    s.pKeyFrame->m_GravityScale = 1.0f;
    s.data.m_CollisionMode = 2;
    s.data.m_BounceValue = 0.5f;
    s.data.m_MaxBounces = 5;
    s.Start(60000, V_Vector(0.0f, 0.0f, 1.0f), V_Vector());

    uint32_t bounces = 0;
    V_Vector lastVelocity;
    uint32_t t = kStart;
    // The limit of 20 s makes a path that stops bouncing too early fail the count below instead of
    // looping forever.
    for (; t < kStart + 20000 && s.path.GetBounceCount() < 5; t += kStep)
    {
        s.UpdateAt(t);
        if (s.path.GetBounceCount() != bounces)
        {
            bounces = s.path.GetBounceCount();
            // lastVelocity is from the previous step, so one step of gravity, 0.098, is added to
            // get the velocity at impact. For example -4.41 becomes -4.508, and a bounce value of
            // 0.5 leaves a speed of 2.254.
            V_Vector expectedBefore = lastVelocity;
            expectedBefore.z += -9.8f * kStep * 0.001f;
            const float after = s.path.GetVelocity().Magnitude();
            // The last bounce is left out because it leaves a speed of 0, not half.
            if (bounces < 5)
            {
                EXPECT_NEAR(after, 0.5f * expectedBefore.Magnitude(), 1e-3f) << "bounce " << bounces;
                EXPECT_GT(s.path.GetVelocity().z, 0.0f);
            }
        }
        lastVelocity = s.path.GetVelocity();
    }
    ASSERT_EQ(s.path.GetBounceCount(), 5u);
    EXPECT_TRUE(s.path.GetVelocity().IsZero());
    EXPECT_EQ(s.object.m_Impacts.size(), 5u);
    // At rest on the ground: gravity no longer pulls it through.
    const V_Vector rest = s.path.GetPosition();
    // t already stands one step past the last update, so time goes on without a repeat. In this
    // one second a free fall would cover about 4.9 units, against a tolerance of 1e-6.
    for (uint32_t i = 0; i < 100; ++i, t += kStep)
        s.UpdateAt(t);
    EXPECT_TRUE(s.path.GetVelocity().IsZero());
    EXPECT_NEAR(s.path.GetPosition().z, rest.z, 1e-6f);
    // Coming to rest is not a stop: the object is left to live on.
    EXPECT_TRUE(s.object.m_Stops.empty());
}

TEST(V_EffectFlightPath, TargetModeStopsTheObjectOnArrival)
{
    RandomnessOff randomnessOff;
    PathSetup s;
    s.data.m_TargetMode = 4;
    // The target belongs to the effect, which the path reaches through m_pParentEffect.
    s.effect.m_TargetPosition.Set(0.0f, 5.0f, 0.0f);
    s.effect.m_TargetRadius = 0.5f;
    s.Start(5000, V_Vector(), V_Vector(0.0f, 10.0f, 0.0f));
    uint32_t t = kStart;
    for (; t <= kStart + 1000 && s.object.m_Stops.empty(); t += kStep)
        s.UpdateAt(t);
    // At 450 ms it stands exactly at the radius, which is not inside; the next step is.
    ASSERT_EQ(s.object.m_Stops.size(), 1u);
    // The first value is the time of the update that found the object inside, the second lies one
    // millisecond before it.
    EXPECT_EQ(s.object.m_Stops[0].first, kStart + 460);
    EXPECT_EQ(s.object.m_Stops[0].second, kStart + 459);
}

TEST(V_EffectFlightPath, JitterStopsRenewingInTheLastPeriodAndAHalf)
{
    // Jitter needs randomness on, so a fixed seed keeps the run repeatable.
    V_EffectRandom::Seed(11);
    PathSetup s;
    s.pKeyFrame->m_JitterRadius = 1.0f;
    s.pKeyFrame->m_JitterPeriod = 100;
    const uint32_t life = 1000;
    s.Start(life, V_Vector(), V_Vector());
    uint32_t renewals = 0;
    uint32_t frozen = 0;
    uint32_t lastJitterTime = s.path.m_JitterTime;
    for (uint32_t t = kStart; t < kStart + life; t += kStep)
    {
        s.UpdateAt(t);
        // A changed m_JitterTime marks a renewal, including those near the end that set a zero
        // target.
        if (s.path.m_JitterTime == lastJitterTime)
            continue;
        lastJitterTime = s.path.m_JitterTime;
        if (t - kStart < life - 150)
        {
            EXPECT_FALSE(s.path.m_JitterTarget.IsZero()) << t;
            ++renewals;
        }
        else
        {
            EXPECT_TRUE(s.path.m_JitterTarget.IsZero()) << t;
            ++frozen;
        }
        EXPECT_LE(s.path.m_JitterTarget.Magnitude(), 1.0f);
    }
    // The counts fit a renewal once the period of 100 is exceeded, which takes 110 ms in steps of
    // 10: 110 to 770 are seven before the limit of 850, then 880 and 990 are two.
    EXPECT_EQ(renewals, 7u);
    EXPECT_EQ(frozen, 2u);
}
