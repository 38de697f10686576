/*
 * Tests a timer that plays a pass of key frames as an alpha between 0 and 1. Update adds the time
 * since m_StartTime, times the speed and divided by the length, then wraps the alpha when looping
 * or clamps it when not, and makes the given time the new m_StartTime, so each call measures from
 * the one before. GetAlphaAt predicts the same result without changing the timer. From the alpha
 * the timer also derives the two key frames around it and the fraction between them.
 */
#include "v_modelsystem/instance/V_ModelKeyFrameTimer.h"

#include "V_Standard/system/V_Limits.h"

#include <gtest/gtest.h>

namespace
{
const float kAlphas[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f};

// A timer over the five even key frames, playing a pass of 2 seconds.
V_ModelKeyFrameTimer Playing(float speed, float alpha, bool looping, uint32_t startTime)
{
    // The speed is set before Init because Init places the alpha at the start of the pass, which
    // is 1 when the speed is negative. The alpha is written last, so the caller's value holds
    // whatever Init and Start put there.
    V_ModelKeyFrameTimer timer;
    timer.SetSpeed(speed);
    timer.Init(5, 2.0f, kAlphas);
    timer.Start(looping, startTime);
    timer.m_Alpha = alpha;
    return timer;
}
} // namespace

TEST(V_ModelKeyFrameTimer, UpdateWrapsClampsAndStopsAsTheTableSays)
{
    struct Case
    {
        const char* what;
        float speed;
        float startAlpha;
        bool looping;
        float stopAlpha; // < 0: none
        // Times are unsigned milliseconds, and their difference survives a counter that wraps:
        // from 0xFFFFFF00 to 0x100 is 0x200, or 512 ms, which is 0.256 of a 2 second pass.
        uint32_t start;
        uint32_t now;
        float alpha;
        uint32_t wraps;
        bool playing;
    };
    // At speed 1 a step of 1000 ms adds 0.5, so 0.75 becomes 1.25 and wraps to 0.25. The exact
    // ends differ: 1.0 stays as it is, 2.0 becomes 0 with two wraps, and -1 becomes 1 with two
    // wraps.
    const Case cases[] = {
        {"0.75 plus half a pass wraps once to 0.25", 1.0f, 0.75f, true, -1, 1000, 2000, 0.25f, 1, true},
        {"exactly 2.0 wraps twice to 0", 1.0f, 0.0f, true, -1, 0, 4000, 0.0f, 2, true},
        {"landing on 1.0 stays there unwrapped", 1.0f, 0.5f, true, -1, 0, 1000, 1.0f, 0, true},
        {"backward to -0.25 wraps to 0.75", -1.0f, 0.25f, true, -1, 0, 1000, 0.75f, 1, true},
        {"backward to exactly -1 ends at 1 with two wraps", -1.0f, 0.0f, true, -1, 0, 2000, 1.0f, 2, true},
        {"not looping clamps at 1 and stops", 1.0f, 0.75f, false, -1, 0, 1000, 1.0f, 0, false},
        {"backward not looping clamps at 0 and stops", -1.0f, 0.25f, false, -1, 0, 1000, 0.0f, 0, false},
        {"a stop point of 0.5 holds a step from 0.4 to 0.6", 1.0f, 0.4f, false, 0.5f, 0, 400, 0.5f, 0, false},
        {"the millisecond counter wrapping gives a small step", 1.0f, 0.0f, true, -1, 0xFFFFFF00u, 0x100u, 0.256f, 0,
         true},
        // More passes than a count can hold: the count saturates and the pass starts over.
        {"a huge speed saturates the wrap count", 1e30f, 0.0f, true, -1, 0, 1000, 0.0f, V_MAX_ULONG, true},
        {"backward too", -1e30f, 0.5f, true, -1, 0, 1000, 1.0f, V_MAX_ULONG, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        V_ModelKeyFrameTimer timer = Playing(c.speed, c.startAlpha, c.looping, c.start);
        if (c.stopAlpha >= 0.0f)
        {
            // The alpha is written again after PlayToAlpha so that the step surely starts from
            // 0.4; 400 ms add 0.2, and the resulting 0.6 is held at the stop point of 0.5.
            timer.PlayToAlpha(c.start, c.stopAlpha);
            timer.m_Alpha = c.startAlpha;
        }
        // No row expects 99, so a prediction that left the count unwritten would fail below.
        uint32_t predictedWraps = 99;
        // The prediction has to come before Update, which moves the alpha and start time it is
        // based on.
        const float predicted = timer.GetAlphaAt(c.now, &predictedWraps);
        timer.Update(c.now, true);
        EXPECT_NEAR(timer.m_Alpha, c.alpha, 1e-5f);
        EXPECT_EQ(timer.m_WrapCount, c.wraps);
        EXPECT_EQ(timer.m_HasWrapped, c.wraps > 0);
        EXPECT_EQ(timer.m_IsPlaying, c.playing);
        EXPECT_NEAR(predicted, c.alpha, 1e-5f);
        EXPECT_EQ(predictedWraps, c.wraps);
        EXPECT_EQ(timer.m_StartTime, c.now);
    }
}

TEST(V_ModelKeyFrameTimer, HeldTimersMoveTheirStartTimeButNotTheirAlpha)
{
    V_ModelKeyFrameTimer timer = Playing(1.0f, 0.25f, true, 0);
    // A paused update takes the new time but adds nothing. Resume moves the start to 1500, so the
    // update at 2500 adds only 1000 ms, or 0.5, to the 0.25.
    timer.Pause();
    timer.Update(1000, true);
    EXPECT_EQ(timer.m_Alpha, 0.25f);
    EXPECT_EQ(timer.m_StartTime, 1000u);
    timer.Resume(1500);
    EXPECT_FALSE(timer.m_IsPaused);
    EXPECT_EQ(timer.m_StartTime, 1500u);
    timer.Update(2500, true);
    EXPECT_NEAR(timer.m_Alpha, 0.75f, 1e-6f);

    // Resume on a timer that is not paused changes nothing; a zero length or speed never advances.
    timer.Resume(9999);
    EXPECT_EQ(timer.m_StartTime, 2500u);
    V_ModelKeyFrameTimer still = Playing(0.0f, 0.5f, true, 0);
    still.Update(5000, true);
    EXPECT_EQ(still.m_Alpha, 0.5f);
    V_ModelKeyFrameTimer empty;
    // A length of 0 gives an inverse length of 0 instead of a division by zero, so Update adds
    // nothing. The timer counts as finished although its alpha is 0.
    empty.Init(2, 0.0f, kAlphas);
    empty.Start(true, 0);
    empty.Update(5000, true);
    EXPECT_EQ(empty.m_Alpha, 0.0f);
    EXPECT_EQ(empty.m_InvLength, 0.0f);
    EXPECT_TRUE(empty.IsFinished());
}

TEST(V_ModelKeyFrameTimer, GetAlphaAtChangesNothing)
{
    V_ModelKeyFrameTimer timer = Playing(1.0f, 0.75f, true, 100);
    const V_ModelKeyFrameTimer before = timer;
    uint32_t wraps = 0;
    // 2000 ms are one whole pass, so the alpha goes from 0.75 through 1.75 back to 0.75 and only
    // the wrap count shows the step.
    EXPECT_NEAR(timer.GetAlphaAt(2100, &wraps), 0.75f, 1e-6f);
    EXPECT_EQ(wraps, 1u);
    EXPECT_EQ(timer.m_Alpha, before.m_Alpha);
    EXPECT_EQ(timer.m_StartTime, before.m_StartTime);
    EXPECT_EQ(timer.m_WrapCount, before.m_WrapCount);
    EXPECT_EQ(timer.m_DeltaAlpha, before.m_DeltaAlpha);
    EXPECT_EQ(timer.m_IsPlaying, before.m_IsPlaying);
}

TEST(V_ModelKeyFrameTimer, KeyFrameSearchFindsTheBracketingFramesAndClampsAtTheEnds)
{
    // This table starts above 0 and ends below 1, so 0.05 and 0.95 lie outside it and hold the
    // first and the last frame.
    const float uneven[] = {0.1f, 0.2f, 0.9f};
    struct Case
    {
        const float* table;
        uint32_t count;
        float alpha;
        uint32_t preceding;
        uint32_t following;
        float keyAlpha;
    };
    // The last value is the way covered between the two frames: 0.6 lies between 0.5 and 0.75, and
    // (0.6 - 0.5) / 0.25 is 0.4. An alpha exactly on a frame gives that frame twice and 0.
    const Case cases[] = {
        {kAlphas, 5, 0.6f, 2, 3, 0.4f},   {kAlphas, 5, 0.5f, 2, 2, 0.0f}, {kAlphas, 5, 1.0f, 4, 4, 0.0f},
        {kAlphas, 5, 0.0f, 0, 0, 0.0f},   {uneven, 3, 0.55f, 1, 2, 0.5f}, {uneven, 3, 0.15f, 0, 1, 0.5f},
        {uneven, 3, 0.05f, 0, 0, 0.0f},   {uneven, 3, 0.95f, 2, 2, 0.0f}, {kAlphas, 1, 0.7f, 0, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << " of " << c.count << " frames");
        V_ModelKeyFrameTimer timer;
        timer.Init(c.count, 1.0f, c.table);
        timer.SetAlphaAndTime(0, c.alpha, true);
        EXPECT_EQ(timer.m_PrecedingKeyFrame, c.preceding);
        EXPECT_EQ(timer.m_FollowingKeyFrame, c.following);
        EXPECT_NEAR(timer.m_KeyFrameAlpha, c.keyAlpha, 1e-5f);
    }
}

TEST(V_ModelKeyFrameTimer, NegativeSpeedStartsAndStopsAtTheEnd)
{
    V_ModelKeyFrameTimer timer;
    timer.SetSpeed(-1.0f);
    timer.Init(5, 2.0f, kAlphas);
    EXPECT_EQ(timer.m_Alpha, 1.0f);
    timer.Start(false, 0);
    // Moves the alpha to 0.75, so that Stop has to bring it back to 1.
    timer.Update(500, true);
    timer.Stop();
    EXPECT_EQ(timer.m_Alpha, 1.0f);
    EXPECT_EQ(timer.m_PrecedingKeyFrame, 4u);
    EXPECT_EQ(timer.m_FollowingKeyFrame, 4u);
    // Played backward, alpha 1 is the start of the pass and not its end.
    EXPECT_FALSE(timer.IsFinished());
}

TEST(V_ModelKeyFrameTimer, AssignmentKeepsTheWrappedFlag)
{
    V_ModelKeyFrameTimer source = Playing(1.0f, 0.9f, true, 0);
    // 0.9 plus 0.5 is 1.4, which wraps once and sets the flag.
    source.Update(1000, true);
    ASSERT_TRUE(source.m_HasWrapped);
    V_ModelKeyFrameTimer target;
    // The target keeps its own flag, false since construction, while it takes over the alpha and
    // the wrap count. Declaration and assignment stay separate, because initialising from the
    // source would call the copy constructor instead.
    target = source;
    EXPECT_FALSE(target.m_HasWrapped);
    EXPECT_EQ(target.m_Alpha, source.m_Alpha);
    EXPECT_EQ(target.m_WrapCount, source.m_WrapCount);
}
