/*
 * Exercises a time-ordered list of key frame pointers: lookup with an interpolation factor,
 * looping, insertion, removal, retiming and stepping with a cursor. A small fixture inserts three
 * frames out of order into a list of length 4, and the tests compare frame ids, with -1 standing
 * for no frame. Looping and non-looping lists differ in what happens past the end, so many cases
 * are tried on both. Since the cursor is kept in the list, the order of calls matters in the
 * iteration test.
 */
#include "ScriptedMessageBoxes.h"

#include "V_Standard/geometry/V_KeyFrameList.h"

#include <gtest/gtest.h>

namespace
{
struct Frame
{
    int id;
};

// Frames 0, 1 and 2 at times 0, 1 and 3 of a list of length 4.
class Frames
{
public:
    // The list hands back the same pointers it was given, so these frames must stay in place while
    // it is in use. Frame 3 is left out of the list for tests that need a stranger.
    Frame frames[4] = {{0}, {1}, {2}, {3}};
    V_KeyFrameList<Frame> list;

    explicit Frames(bool looping, float firstTime = 0.0f)
    {
        // Room for two frames, growing by two, so the third insertion below also exercises growth.
        EXPECT_TRUE(list.Init(4.0f, 2, 2));
        list.SetLooping(looping);
        EXPECT_TRUE(list.InsertKeyFrame(&frames[2], 3.0f));
        EXPECT_TRUE(list.InsertKeyFrame(&frames[0], firstTime));
        EXPECT_TRUE(list.InsertKeyFrame(&frames[1], 1.0f));
    }
    int Id(const Frame* f) const { return f ? f->id : -1; }
};
} // namespace

TEST(V_KeyFrameList, LookupInterpolationAndLooping)
{
    struct Case
    {
        bool looping;
        float firstTime;
        float time;
        int current, next;
        float alpha;
    };
    // Alpha is the share of the gap already passed: at 2.9, between times 1 and 3, it is 1.9 / 2 =
    // 0.95. When looping, the gap after the last frame runs on to the first one at time 4, so 3.5
    // gives 0.5. With the first frame at 0.5, time 4.2 wraps to 0.2 and alpha becomes (0.2 - 0.5)
    // / 0.5 = -0.6, so callers can receive a negative value. Time 0.2 without a wrap finds no
    // frame.
    const Case cases[] = {
        {false, 0, 0.0f, 0, 1, 0.0f},    {false, 0, 0.5f, 0, 1, 0.5f},     {false, 0, 0.25f, 0, 1, 0.25f},
        {false, 0, 1.0f, 1, 2, 0.0f},    {false, 0, 2.9f, 1, 2, 0.95f},    {false, 0, 3.5f, 2, -1, 0.0f},
        {false, 0, -0.1f, -1, -1, 0.0f}, {false, 0, 9.0f, 2, -1, 0.0f},    {true, 0, 3.5f, 2, 0, 0.5f},
        {true, 0, 5.0f, 1, 2, 0.0f},     {true, 0, 6.0f, 1, 2, 0.5f},      {true, 0, 3.0f, 2, 0, 0.0f},
        {true, 0.5f, 4.2f, 0, 1, -0.6f}, {true, 0.5f, 0.2f, -1, -1, 0.0f}, {true, 0.5f, 0.75f, 0, 1, 0.5f},
    };
    for (const Case& c : cases)
    {
        Frames f(c.looping, c.firstTime);
        Frame* current = nullptr;
        Frame* next = nullptr;
        const float alpha = f.list.GetKeyFramesAndAlpha(c.time, &current, &next);
        EXPECT_EQ(f.Id(current), c.current) << c.looping << " " << c.firstTime << " " << c.time;
        EXPECT_EQ(f.Id(next), c.next) << c.looping << " " << c.firstTime << " " << c.time;
        EXPECT_NEAR(alpha, c.alpha, 1e-5f) << c.looping << " " << c.firstTime << " " << c.time;
        EXPECT_EQ(f.Id(f.list.GetKeyFrame(c.time)), c.current);
    }
}

TEST(V_KeyFrameList, LookupsAtIncreasingAndFallingTimesAgree)
{
    Frames f(false);
    // Steps of 0.25 are exact in floating point, so entries 4 and 12 fall precisely on times 1 and
    // 3, where the new frame already applies.
    const int expected[] = {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(f.Id(f.list.GetKeyFrame(0.25f * i)), expected[i]) << i;
    // The same list is walked backwards, so an answer must not depend on where the previous lookup
    // ended.
    for (int i = 15; i >= 0; --i)
        EXPECT_EQ(f.Id(f.list.GetKeyFrame(0.25f * i)), expected[i]) << i;
}

TEST(V_KeyFrameList, InsertionKeepsTimesDistinct)
{
    Frames f(false);
    Frame extra{9}, other{8};
    EXPECT_FALSE(f.list.InsertKeyFrame(&extra, 1.0f)); // taken
    EXPECT_EQ(f.list.GetNumKeyFrames(), 3u);
    EXPECT_TRUE(f.list.InsertKeyFrame(&extra, 6.0f)); // past the end: stored last at the length
    EXPECT_EQ(f.list.GetTimeAtIndex(3), 4.0f);
    EXPECT_EQ(f.list.GetKeyFrameAtIndex(3), &extra);
    // A second frame past the end would share that time; it is refused, so no interpolation divides by zero.
    EXPECT_FALSE(f.list.InsertKeyFrame(&other, 7.0f));
    Frame* current = nullptr;
    Frame* next = nullptr;
    EXPECT_EQ(f.list.GetKeyFramesAndAlpha(3.5f, &current, &next), 0.5f);
    EXPECT_EQ(next, &extra);
    // At exactly the length, a list that does not loop stays on its last frame instead of wrapping
    // to the start.
    EXPECT_EQ(f.list.GetKeyFramesAndAlpha(4.0f, &current, &next), 0.0f);
    EXPECT_EQ(current, &extra);
    EXPECT_EQ(next, nullptr);
    // A null pointer is accepted for the current frame when the caller does not need it.
    EXPECT_EQ(f.list.GetKeyFramesAndAlpha(1.0f, nullptr, &next), 0.0f);

    Frames looping(true);
    // The wrapped time decides the slot: 2.5 falls between the frames at 1 and 3, hence index 2.
    EXPECT_TRUE(looping.list.InsertKeyFrame(&extra, 6.5f)); // wraps to 2.5
    EXPECT_EQ(looping.list.GetTimeAtIndex(2), 2.5f);
    EXPECT_FALSE(looping.list.InsertKeyFrame(&other, 5.0f)); // wraps onto 1

    V_KeyFrameList<Frame> stuck;
    // Capacity 1 and a growth size of 0: the first frame fits, and the second is refused with an
    // assertion.
    ASSERT_TRUE(stuck.Init(4.0f, 1, 0));
    EXPECT_TRUE(stuck.InsertKeyFrame(&extra, 1.0f));
    VorneTest::ExpectAssertion(u"Cannot grow with a size of 0.");
    EXPECT_FALSE(stuck.InsertKeyFrame(&other, 2.0f));
}

TEST(V_KeyFrameList, IterationRemovalAndRetiming)
{
    Frames looping(true);
    EXPECT_EQ(looping.Id(looping.list.GetFirst()), 0);
    EXPECT_EQ(looping.Id(looping.list.GetNext()), 1);
    EXPECT_EQ(looping.Id(looping.list.GetNext()), 2);
    EXPECT_EQ(looping.Id(looping.list.GetNext()), 0); // round again

    Frames f(false);
    f.list.GetFirst();
    f.list.GetNext(); // cursor on frame 1
    EXPECT_TRUE(f.list.RemoveKeyFrame(&f.frames[1]));
    EXPECT_EQ(f.Id(f.list.GetNext()), -1); // the cursor moved on to frame 2, the last
    // This frame was never inserted, so removal reports false and the count stays as it was.
    EXPECT_FALSE(f.list.RemoveKeyFrame(&f.frames[3]));
    EXPECT_EQ(f.list.GetNumKeyFrames(), 2u);

    f.list.GetKeyFrameAtIndex(1); // cursor on the last entry
    // Removing the entry under the cursor at the very end leaves no following frame, so the next
    // step returns null.
    EXPECT_TRUE(f.list.RemoveKeyFrame(&f.frames[2]));
    EXPECT_EQ(f.Id(f.list.GetNext()), -1);
    f.list.GetFirst();
    EXPECT_TRUE(f.list.RemoveKeyFrame(&f.frames[0]));
    EXPECT_EQ(f.list.GetNumKeyFrames(), 0u);
    // An empty list answers with null and refuses further removals.
    EXPECT_EQ(f.list.GetFirst(), nullptr);
    EXPECT_FALSE(f.list.RemoveKeyFrame(&f.frames[0]));

    Frames retimed(false);
    retimed.list.SetKeyFrameTime(&retimed.frames[0], 3.0f); // taken by frame 2: nothing changes
    EXPECT_EQ(retimed.list.GetKeyFrameAtIndex(0), &retimed.frames[0]);
    // Moving frame 0 from time 0 to 2 puts it behind frame 1, so the indices of both change.
    retimed.list.SetKeyFrameTime(&retimed.frames[0], 2.0f);
    EXPECT_EQ(retimed.list.GetKeyFrameAtIndex(0), &retimed.frames[1]);
    EXPECT_EQ(retimed.list.GetKeyFrameAtIndex(1), &retimed.frames[0]);
    EXPECT_EQ(retimed.list.GetTimeAtIndex(1), 2.0f);
    // An index past the end gives time 0, which looks the same as a real frame at time 0; check
    // the count first.
    EXPECT_EQ(retimed.list.GetTimeAtIndex(7), 0.0f);

    retimed.list.Reset();
    EXPECT_EQ(retimed.list.GetNumKeyFrames(), 0u);
    // After a reset the list accepts frames again without another Init.
    EXPECT_TRUE(retimed.list.InsertKeyFrame(&retimed.frames[3], 1.0f));
}
