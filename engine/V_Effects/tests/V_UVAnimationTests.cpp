/*
 * Checks how UV and texture animations turn elapsed time into a frame, a direction and a scroll
 * offset, and how their definitions limit, store and reload their fields. Small helpers build a
 * definition, run an animation through a list of clock times and return its state as text, so that
 * one table can hold the cases of both animation kinds. The definition tests write a record to
 * memory, patch or cut its bytes and read it back. Texture animations are bound by handle, so
 * their data manager has to be initialized before a definition is created and killed after it is
 * released.
 */
#include "V_Effects/V_TextureAnimation.h"
#include "V_Effects/V_UVAnimation.h"
#include "V_Effects/data/V_TextureAnimationData.h"
#include "V_Effects/data/V_UVAnimationData.h"

#include "EffectTestFiles.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace
{
// Frame count times frame time is the length of one run: the usual 4 frames of 100 ms make 400 ms,
// and frame n covers the 100 ms from n * 100.
void Grid(V_UVAnimationData& data, uint32_t frames, uint32_t across, uint32_t frameTime, int32_t wrap)
{
    data.SetTotalFrames(frames);
    data.SetNumFramesAcross(across);
    data.SetFrameTime(frameTime);
    data.SetWrap(wrap);
}

// Expected and actual states are compared in this form. The longest text, a 20-character position
// with a 10-digit frame, takes 46 characters and fits the buffer.
std::string Timing(int64_t position, uint32_t frame, bool reverse)
{
    char text[64];
    std::snprintf(text, sizeof(text), "pos %lld frame %u %s", static_cast<long long>(position), frame,
                  reverse ? "back" : "fwd");
    return text;
}

std::string Of(const V_UVAnimation& animation)
{
    return Timing(animation.GetPosition(), animation.GetCurrentFrame(), animation.IsReverse());
}

std::string Of(const V_TextureAnimation& animation)
{
    return Timing(animation.GetPosition(), animation.GetCurrentFrame(), animation.IsReverse());
}

// Runs a UV animation of the definition through the times given (the first starts it).
std::string RunUV(V_UVAnimationData& data, std::initializer_list<uint32_t> times)
{
    // The animation is given the address of the caller's definition, which therefore has to
    // outlive this call.
    V_UVAnimation animation;
    animation.SetDataPointer(&data);
    bool first = true;
    for (uint32_t time : times)
    {
        if (first)
            animation.Start(time);
        else
            animation.Update(time);
        first = false;
    }
    // The mark is added to finished animations alone, so an expected text without it also checks
    // that the animation is still running.
    return Of(animation) + (animation.IsFinished() ? " done" : "");
}

std::string Scroll(float speedU, int32_t mirror, uint32_t ms)
{
    V_UVAnimationData data;
    data.SetWrap(V_UVA_WRAP_SCROLL);
    data.SetMirror(mirror);
    data.SetScrollSpeed(speedU, 0.0f);
    V_UVAnimation animation;
    animation.SetDataPointer(&data);
    animation.Start(0);
    // At a speed of 1e30 the offset is so large that taking 1 from a float changes nothing, so
    // wrapping by repeated subtraction would not end; the result has to be reached in one step.
    animation.Update(ms);
    float u = 0.0f;
    float v = 0.0f;
    animation.GetScrollOffset(u, v);
    char text[32];
    std::snprintf(text, sizeof(text), "offset %.3f", u);
    return text;
}

// Texture animations are bound through the manager, so each case takes a definition from a small pool.
struct TextureAnimationPool
{
    TextureAnimationPool() { V_TextureAnimationDataManager::Initialize(0, 2, nullptr); }
    ~TextureAnimationPool() { V_TextureAnimationDataManager::Kill(); }
};

// The mode is passed as a plain number; the table uses 0 for once, 1 for loop, 2 for ping-pong, 3
// for reverse once and 4 for reverse loop.
std::string RunTexture(uint32_t frames, uint32_t frameTime, uint32_t mode, std::initializer_list<uint32_t> times)
{
    // Declared first and so destroyed last: the manager is killed after the animation is gone and
    // the definition released.
    TextureAnimationPool pool;
    const V_TextureAnimationDataHandle hData = V_TextureAnimationDataManager::Create();
    V_TextureAnimationData* pData = V_TextureAnimationDataManager::GetElement(hData);
    pData->AllocateFrames(frames);
    pData->SetFrameTime(frameTime);
    pData->SetPlayMode(mode);
    V_TextureAnimation animation;
    animation.SetData(hData);
    bool first = true;
    for (uint32_t time : times)
    {
        if (first)
            animation.Start(time);
        else
            animation.Update(time);
        first = false;
    }
    // The state is turned into text while the definition is still held, since the animation works
    // from it.
    const std::string result = Of(animation) + (animation.IsFinished() ? " done" : "");
    V_TextureAnimationDataManager::Release(hData);
    return result;
}

// Restarts one and the same animation and appends its flip after each restart as a digit, so the
// alternation shows as a pattern such as 1010.
std::string AlternatingFlips(int32_t randomTurn, int restarts)
{
    V_UVAnimationData data;
    data.SetRandomTurn(randomTurn);
    V_UVAnimation animation;
    std::string flips;
    for (int i = 0; i < restarts; ++i)
    {
        animation.Restart(&data);
        flips += std::to_string(animation.GetFlip());
    }
    return flips;
}

// The run is stored as a function, so each case builds its own definition when the loop reaches it
// and no state passes between cases through the table.
struct SequenceCase
{
    const char* name;
    std::function<std::string()> run;
    std::string expected;
};
} // namespace

TEST(V_UVAnimation, FrameSequencesOfBothAnimations)
{
    const SequenceCase cases[] = {
        {"UV loop wraps 450 to 50",
         []
         {
             // 450 is 50 past the 400 ms run.
             V_UVAnimationData d;
             Grid(d, 4, 4, 100, V_UVA_WRAP_LOOP);
             return RunUV(d, {0, 450});
         },
         "pos 50 frame 0 fwd"},
        {"UV ping-pong turns 450 into 250",
         []
         {
             // The turn does not show the last frame twice: the slot after frame 3 belongs to
             // frame 2. Mirrored at 400 the position would be 350, and one frame less gives 250.
             V_UVAnimationData d;
             Grid(d, 4, 4, 100, V_UVA_WRAP_PING_PONG);
             return RunUV(d, {0, 450});
         },
         "pos 250 frame 2 back"},
        {"UV ping-pong turns forward again below 0",
         []
         {
             // From 250 going back, 300 ms more lead to -50. Mirrored at 0 that is 50, and one
             // frame is added so that frame 0 is not shown twice: 150.
             V_UVAnimationData d;
             Grid(d, 4, 4, 100, V_UVA_WRAP_PING_PONG);
             return RunUV(d, {0, 450, 750});
         },
         "pos 150 frame 1 fwd"},
        {"UV once holds the last frame and finishes",
         []
         {
             // The frame is what is held, not the position, which reads 850 here, well past the
             // 400 ms run.
             V_UVAnimationData d;
             Grid(d, 4, 4, 100, V_UVA_WRAP_ONCE);
             return RunUV(d, {0, 450, 900});
         },
         "pos 850 frame 3 fwd done"},
        {"UV reverse once starts at the end of its start frame",
         []
         {
             // Going back, a frame is entered at its end, so frame 3 starts at 400. That position
             // counts as frame 3 in this direction, not as a fourth one.
             V_UVAnimationData d;
             Grid(d, 4, 4, 100, V_UVA_WRAP_REVERSE_ONCE);
             d.SetFirstFrameType(V_UVA_FIRST_FRAME_LAST);
             return RunUV(d, {0});
         },
         "pos 400 frame 3 back"},
        {"UV reverse once stops at frame 0",
         []
         {
             // 400 less 250 is 150; another 400 ms would give -250, and the position is held at 0.
             V_UVAnimationData d;
             Grid(d, 4, 4, 100, V_UVA_WRAP_REVERSE_ONCE);
             d.SetFirstFrameType(V_UVA_FIRST_FRAME_LAST);
             return RunUV(d, {0, 250, 650});
         },
         "pos 0 frame 0 back done"},
        {"UV reverse loop wraps to the last frame",
         []
         {
             // Frame 0 going back starts at its end, 100. After 100 ms the position is 0, which
             // already counts as past the frame and wraps to 400.
             V_UVAnimationData d;
             Grid(d, 4, 4, 100, V_UVA_WRAP_REVERSE_LOOP);
             return RunUV(d, {0, 100});
         },
         "pos 400 frame 3 back"},
        {"UV reverse loop takes a long step at once",
         []
         {
             // 100 less 4,000,000,050 is -3,999,999,950; adding 10,000,000 runs of 400 gives 50.
             // The step is beyond a signed 32-bit number, and taking it run by run would need
             // millions of rounds.
             V_UVAnimationData d;
             Grid(d, 4, 4, 100, V_UVA_WRAP_REVERSE_LOOP);
             return RunUV(d, {0, 4000000050u});
         },
         "pos 50 frame 0 back"},
        {"UV one frame never moves",
         []
         {
             V_UVAnimationData d;
             Grid(d, 1, 1, 100, V_UVA_WRAP_LOOP);
             return RunUV(d, {0, 450});
         },
         "pos 0 frame 0 fwd"},
        {"UV frames of no time never move",
         []
         {
             // A frame time of 0 makes the whole run 0 ms long, so there is nothing to divide by
             // or wrap into; the position has to stay where it is.
             V_UVAnimationData d;
             Grid(d, 4, 4, 0, V_UVA_WRAP_LOOP);
             return RunUV(d, {0, 450});
         },
         "pos 0 frame 0 fwd"},
        {"scroll 1.5 wraps to 0.5", [] { return Scroll(0.5f, V_UVA_MIRROR_NONE, 3000); }, "offset 0.500"},
        {"mirrored scroll keeps 1.5", [] { return Scroll(0.5f, V_UVA_MIRROR_U, 3000); }, "offset 1.500"},
        {"scroll of exactly one period stays", [] { return Scroll(0.5f, V_UVA_MIRROR_NONE, 2000); }, "offset 1.000"},
        {"scroll back below the window wraps", [] { return Scroll(-0.5f, V_UVA_MIRROR_NONE, 2500); }, "offset 0.750"},
        {"scroll far out comes back at once", [] { return Scroll(1.0e30f, V_UVA_MIRROR_NONE, 1000); }, "offset 1.000"},
        {"random turn 6 alternates flips", [] { return AlternatingFlips(V_UVA_RANDOM_TURN_ALTERNATE_LEFT_RIGHT, 4); },
         "1010"},
        {"random turn 7 alternates flips", [] { return AlternatingFlips(V_UVA_RANDOM_TURN_ALTERNATE_TOP_BOTTOM, 4); },
         "2020"},
        {"texture loop wraps 450 to 50",
         [] {
             return RunTexture(4, 100, 1, {0, 450});
         },
         "pos 50 frame 0 fwd"},
        {"texture ping-pong turns 450 into 250",
         [] {
             // The same turn as in the UV case: 350 less one frame.
             return RunTexture(4, 100, 2, {0, 450});
         },
         "pos 250 frame 2 back"},
        {"texture reverse once stays on frame 0",
         [] {
             // Starts at 100, the end of frame 0, and 300 ms later stands at -200. Unlike the UV
             // animation, the texture animation does not hold the position at 0, so the frame must
             // not be worked out from it directly.
             return RunTexture(4, 100, 3, {0, 50, 300});
         },
         "pos -200 frame 0 back done"},
        {"texture reverse loop shows frame 0 then the last",
         [] {
             // Two separate runs: after 50 ms frame 0 is half played, and after 100 ms the
             // position reaches 0 and wraps to 400.
             return RunTexture(4, 100, 4, {0, 50}) + " / " + RunTexture(4, 100, 4, {0, 50, 100});
         },
         "pos 50 frame 0 back / pos 400 frame 3 back"},
        {"texture once holds the last frame",
         [] {
             // 399 is the last millisecond inside the run; at 900 the position goes on with the
             // clock while the frame stays 3.
             return RunTexture(4, 100, 0, {0, 399, 900});
         },
         "pos 900 frame 3 fwd done"},
        {"texture of one frame never moves",
         [] {
             return RunTexture(1, 100, 1, {0, 450});
         },
         "pos 0 frame 0 fwd"},
    };
    // Expectations that do not stop the test let the remaining cases run after a failure, each
    // reported by its name.
    for (const SequenceCase& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.name;
}

// The product is about 1.43e19: above the signed 64-bit limit of about 9.22e18, yet below the
// unsigned one of about 1.84e19. Stored unchecked in a signed position it would come out negative,
// which the lower bound below catches.
TEST(V_UVAnimation, TheStartOfTheLastFrameOfAHugeDefinitionLiesInsideItsRun)
{
    // A file may give any 32-bit frame count and time: the start of frame 3,333,860,837 at 4,290,764,775 ms a frame
    // is far past what a 64-bit signed position holds.
    constexpr uint32_t kFrames = 3333860838u;
    constexpr uint32_t kFrameTime = 4290764775u;
    V_UVAnimationData data;
    Grid(data, kFrames, 1, kFrameTime, V_UVA_WRAP_ONCE);
    data.SetFirstFrameType(V_UVA_FIRST_FRAME_LAST);
    V_UVAnimation animation;
    animation.SetDataPointer(&data);
    animation.Start(0);
    EXPECT_EQ(animation.GetCurrentFrame(), kFrames - 1);
    EXPECT_GE(animation.GetPosition(), 0);
    EXPECT_LE(animation.GetPosition(), V_FrameTiming::GetTotal(kFrameTime, kFrames));
    // Played once, it holds its last frame however far the clock goes.
    for (const uint32_t time : {100u, 0xFFFFFFFFu})
    {
        // The second time is the largest a 32-bit clock can give.
        animation.Update(time);
        EXPECT_EQ(animation.GetCurrentFrame(), kFrames - 1) << time;
        EXPECT_TRUE(animation.IsFinished()) << time;
    }
}

TEST(V_UVAnimationData, FrameCornersFollowGridRotationFlipAndShape)
{
    V_UVAnimationData data;
    Grid(data, 8, 4, 100, V_UVA_WRAP_LOOP);
    data.SetFrameSize(0.25f, 0.5f);
    V_UV uvs[4];
    // Frame 5 in a grid four across is column 1, row 1, so its cell runs from 0.25 to 0.5 in U and
    // from 0.5 to 1 in V. V grows downward, and the corners come as lower left, lower right, upper
    // left, upper right.
    data.GetFrameUVs(uvs, 5, 0, V_UVA_FLIP_NONE);
    EXPECT_EQ(uvs[0], V_UV(0.25f, 1.0f));
    EXPECT_EQ(uvs[1], V_UV(0.5f, 1.0f));
    EXPECT_EQ(uvs[2], V_UV(0.25f, 0.5f));
    EXPECT_EQ(uvs[3], V_UV(0.5f, 0.5f));

    // The cell stays the same; corners 0 and 1 swap their coordinates, and so do 2 and 3.
    data.GetFrameUVs(uvs, 5, 0, V_UVA_FLIP_LEFT_RIGHT);
    EXPECT_EQ(uvs[1], V_UV(0.25f, 1.0f));
    EXPECT_EQ(uvs[0], V_UV(0.5f, 1.0f));
    EXPECT_EQ(uvs[3], V_UV(0.25f, 0.5f));
    EXPECT_EQ(uvs[2], V_UV(0.5f, 0.5f));

    // A quarter turn moves each role to the next corner.
    data.GetFrameUVs(uvs, 5, 1, V_UVA_FLIP_NONE);
    // Corner 2 now has what corner 0 had without the turn, and corner 0 has what corner 1 had.
    EXPECT_EQ(uvs[2], V_UV(0.25f, 1.0f));
    EXPECT_EQ(uvs[0], V_UV(0.5f, 1.0f));

    // Two frames per cell: frames 0 and 2 of a grid two across are the cell's two triangles.
    V_UVAnimationData pair;
    Grid(pair, 4, 2, 100, V_UVA_WRAP_LOOP);
    // Without this shape frame 2 would be column 0 of the second row, with V from 0.5 to 1; as a
    // pair it shares the first cell with frame 0.
    pair.SetShape(V_UVA_SHAPE_TRIANGLE_PAIR);
    pair.SetFrameSize(0.5f, 0.5f);
    V_UV first[4];
    V_UV second[4];
    pair.GetFrameUVs(first, 0, 0, 0);
    pair.GetFrameUVs(second, 2, 0, 0);
    EXPECT_EQ(first[0], V_UV(0.0f, 0.5f));
    EXPECT_EQ(first[2], V_UV(0.0f, 0.0f));
    // The second triangle is the first turned by half: its corner 0 is the cell's upper right and
    // its corner 2 the lower right.
    EXPECT_EQ(second[0], V_UV(0.5f, 0.0f));
    EXPECT_EQ(second[2], V_UV(0.5f, 0.5f));

    // A mirrored quad spans two periods whatever the frame.
    data.SetMirror(V_UVA_MIRROR_U);
    data.GetFrameUVs(uvs, 5, 0, V_UVA_FLIP_NONE);
    EXPECT_EQ(uvs[0], V_UV(0.0f, 1.0f));
    EXPECT_EQ(uvs[1], V_UV(2.0f, 1.0f));
    EXPECT_EQ(uvs[3], V_UV(2.0f, 0.0f));
}

TEST(V_UVAnimationData, SettersKeepTheirLimits)
{
    V_UVAnimationData data;
    // A count of 0 becomes 1, which keeps the grid usable: a frame's column and row come from
    // dividing by the number across.
    data.SetTotalFrames(0);
    data.SetNumFramesAcross(0);
    EXPECT_EQ(data.GetTotalFrames(), 1u);
    EXPECT_EQ(data.GetNumFramesAcross(), 1u);
    float w = 0.0f;
    float h = 0.0f;
    // Sizes outside the range are refused and leave the default of 1, each direction by itself.
    // They are not clamped, or the width of 0 would not read back as 1.
    data.SetFrameSize(0.0f, 1.5f);
    data.GetFrameSize(w, h);
    EXPECT_EQ(w, 1.0f);
    EXPECT_EQ(h, 1.0f);
    data.SetFrameSize(0.5f, 1.0f);
    data.GetFrameSize(w, h);
    EXPECT_EQ(w, 0.5f);
    EXPECT_EQ(h, 1.0f);
    // The origin, by contrast, is clamped to 0 to 1. The two floats are reused here for U and V.
    data.SetOrigin(-0.5f, 2.0f);
    data.GetOrigin(w, h);
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 1.0f);
}

namespace
{
// Fills a definition for the file tests. Neighbouring numbers differ, so that two fields swapped
// in writing or reading would show in the comparison.
void SetEveryField(V_UVAnimationData& data)
{
    data.SetTotalFrames(12);
    data.SetNumFramesAcross(4);
    data.SetFrameTime(40);
    data.SetFrameTimeSpread(15);
    data.SetOrigin(0.125f, 0.25f);
    data.SetFrameSize(0.25f, 0.125f);
    data.SetScrollSpeed(0.5f, -0.25f);
    data.SetScrollSpeedSpread(0.75f, 0.0625f);
    data.SetFirstFrameType(V_UVA_FIRST_FRAME_START);
    data.SetRotation(V_UVA_ROTATION_270);
    data.SetWrap(V_UVA_WRAP_PING_PONG);
    data.SetFlip(V_UVA_FLIP_BOTH);
    data.SetMirror(V_UVA_MIRROR_V);
    data.SetRandomTurn(V_UVA_RANDOM_TURN_ALTERNATE_TOP_BOTTOM);
    data.SetShape(V_UVA_SHAPE_TRIANGLE);
    // Both flags are the opposite of what a 1.0 record yields, so the version tests can tell a
    // flag that was read from one that was filled in.
    data.SetDataFlag(false);
    data.SetTexelGap(true);
}

std::vector<uint8_t> Image(const V_UVAnimationData& data)
{
    return EffectTest::Write([&](V_File& file) { return data.WriteImage(file); });
}
} // namespace

TEST(V_UVAnimationData, ImageWrittenThenReadComparesEqual)
{
    V_UVAnimationData written;
    SetEveryField(written);
    const std::vector<uint8_t> bytes = Image(written);
    // 12 bytes come before the fields, with the type at offset 4 and the version, a float, at 8.
    // The fields take the other 84.
    ASSERT_EQ(bytes.size(), 96u);
    V_UVAnimationData read;
    int64_t consumed = 0;
    ASSERT_TRUE(EffectTest::Read(
        bytes, [&](V_File& file) { return read.ReadImage(file); }, &consumed));
    EXPECT_EQ(consumed, 96);
    EXPECT_TRUE(read == written);
    // Guards the check above: a comparison that ignored the fields would pass there but fail here.
    EXPECT_FALSE(read == V_UVAnimationData());
}

TEST(V_UVAnimationData, OlderVersionsAndBadRecords)
{
    V_UVAnimationData source;
    SetEveryField(source);
    const std::vector<uint8_t> current = Image(source);

    // 1.0: 80 bytes, no flags: data flag 1 and no texel gap.
    std::vector<uint8_t> v1(current.begin(), current.begin() + 92);
    EffectTest::PatchF32(v1, 8, 1.0f);
    V_UVAnimationData read;
    int64_t consumed = 0;
    ASSERT_TRUE(EffectTest::Read(
        v1, [&](V_File& file) { return read.ReadImage(file); }, &consumed));
    EXPECT_EQ(consumed, 92);
    EXPECT_TRUE(read.GetDataFlag());
    EXPECT_FALSE(read.HasTexelGap());
    EXPECT_EQ(read.GetTotalFrames(), 12u);

    // 2.0 keeps the data flag but does not read the gap.
    std::vector<uint8_t> v2 = current;
    // The object still holds the 1.0 result with its data flag set, so a cleared flag afterwards
    // must come from this record.
    EffectTest::PatchF32(v2, 8, 2.0f);
    ASSERT_TRUE(EffectTest::Read(v2, [&](V_File& file) { return read.ReadImage(file); }));
    EXPECT_FALSE(read.GetDataFlag());
    EXPECT_FALSE(read.HasTexelGap());

    // Counts of 0 come in as 1 and frame sizes outside (0, 1] are not taken.
    std::vector<uint8_t> zero = current;
    // Offsets 16 and 20 hold the frame count and the number across, and 40 holds the frame width.
    EffectTest::PatchU32(zero, 16, 0);
    EffectTest::PatchU32(zero, 20, 0);
    EffectTest::PatchF32(zero, 40, 3.0f);
    V_UVAnimationData fresh;
    ASSERT_TRUE(EffectTest::Read(zero, [&](V_File& file) { return fresh.ReadImage(file); }));
    EXPECT_EQ(fresh.GetTotalFrames(), 1u);
    EXPECT_EQ(fresh.GetNumFramesAcross(), 1u);
    float w = 0.0f;
    float h = 0.0f;
    fresh.GetFrameSize(w, h);
    // The refused width keeps the default while the height beside it is still taken from the
    // record.
    EXPECT_EQ(w, 1.0f);
    EXPECT_EQ(h, 0.125f);

    // An enumeration outside its range, a short record or a wrong type refuse the record and change nothing.
    V_UVAnimationData untouched;
    SetEveryField(untouched);
    // Seven enumerations of 4 bytes lie side by side from offset 64 to 88, and 9 is out of range
    // for each of them.
    for (size_t enumOffset = 12 + 52; enumOffset <= 12 + 76; enumOffset += 4)
    {
        std::vector<uint8_t> bad = current;
        EffectTest::PatchU32(bad, enumOffset, 9);
        V_UVAnimationData kept;
        SetEveryField(kept);
        EXPECT_FALSE(EffectTest::Read(bad, [&](V_File& file) { return kept.ReadImage(file); })) << enumOffset;
        // The target was filled beforehand, so a reader that stored fields before finding the bad
        // one would be noticed.
        EXPECT_TRUE(kept == untouched) << enumOffset;
    }
    // This includes 92 bytes, a complete record for version 1.0 but a short one for the current
    // version.
    for (size_t size = 0; size < current.size(); ++size)
    {
        const std::vector<uint8_t> cut(current.begin(), current.begin() + size);
        EXPECT_FALSE(EffectTest::Read(cut, [&](V_File& file) { return read.ReadImage(file); })) << size;
    }
    std::vector<uint8_t> wrongType = current;
    wrongType[4] = 'X';
    EXPECT_FALSE(EffectTest::Read(wrongType, [&](V_File& file) { return read.ReadImage(file); }));
    std::vector<uint8_t> old = current;
    // 0.5 lies below 1.0, the oldest version accepted above.
    EffectTest::PatchF32(old, 8, 0.5f);
    EXPECT_FALSE(EffectTest::Read(old, [&](V_File& file) { return read.ReadImage(file); }));
}

// The same bytes are refused by ReadImage but accepted by LoadFromFile, which leaves the
// definition at its defaults. Its true result therefore does not mean that the fields were taken
// from the file.
TEST(V_UVAnimationData, LaterVersionLoadsAloneButNotInsideAnotherFile)
{
    V_UVAnimationData source;
    SetEveryField(source);
    std::vector<uint8_t> later = Image(source);
    EffectTest::PatchF32(later, 8, 4.0f);
    V_UVAnimationData embedded;
    EXPECT_FALSE(EffectTest::Read(later, [&](V_File& file) { return embedded.ReadImage(file); }));

    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"later.uvad");
    V_File::WriteFileFromBuffer(path.c_str(), later.data(), static_cast<uint32_t>(later.size()));
    V_UVAnimationData alone;
    V_String name;
    name = path.c_str();
    EXPECT_TRUE(alone.LoadFromFile(name));
    EXPECT_TRUE(alone == V_UVAnimationData());
}

namespace
{
// Keeps the data manager initialized for the length of a test; declared first, it outlives the
// animation that uses it.
struct TexturePool
{
    TexturePool() { V_TextureAnimationDataManager::Initialize(0, 2, nullptr); }
    ~TexturePool() { V_TextureAnimationDataManager::Kill(); }
};
} // namespace

TEST(V_TextureAnimationData, FileWrittenThenReadComparesEqual)
{
    V_TextureAnimationData written;
    written.AllocateFrames(3);
    written.SetTextureID(0, 5);
    written.SetTextureID(2, 9);
    written.SetFrameTime(70);
    written.SetPlayMode(V_TEXTURE_ANIMATION_PING_PONG);
    const std::vector<uint8_t> bytes = EffectTest::Write([&](V_File& file) { return written.WriteToFile(file); });
    // 24 bytes come before the frames, then 4 bytes of texture ID for each of the three.
    ASSERT_EQ(bytes.size(), 24u + 12u);
    V_TextureAnimationData read;
    ASSERT_TRUE(EffectTest::Read(bytes, [&](V_File& file) { return read.ReadFromFile(file); }));
    EXPECT_TRUE(read == written);
    // -1 is the answer both for a frame whose ID was not set and for an index past the end, such
    // as 3 below.
    EXPECT_EQ(read.GetTextureID(1), -1);
    EXPECT_EQ(read.GetTextureID(2), 9);
    EXPECT_EQ(read.GetTextureID(3), -1);
    // In memory a frame takes 8 bytes, 24 for three, on top of the 32 of an empty definition.
    EXPECT_EQ(read.GetMemorySize(), 32u + 24u);

    // A later version reads with the same layout; a count the bytes cannot hold allocates nothing.
    std::vector<uint8_t> later = bytes;
    EffectTest::PatchF32(later, 8, 2.0f);
    V_TextureAnimationData again;
    EXPECT_TRUE(EffectTest::Read(later, [&](V_File& file) { return again.ReadFromFile(file); }));
    EXPECT_TRUE(again == written);
    std::vector<uint8_t> huge = bytes;
    // The frame count is at offset 12. At 4 bytes a frame this one needs exactly 2 to the power of
    // 32 bytes, which becomes 0 in 32-bit arithmetic, so a size check done that way would let it
    // through.
    EffectTest::PatchU32(huge, 12, 0x40000000u);
    V_TextureAnimationData refused;
    EXPECT_FALSE(EffectTest::Read(huge, [&](V_File& file) { return refused.ReadFromFile(file); }));
    EXPECT_EQ(refused.GetFrameCount(), 0u);
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + size);
        V_TextureAnimationData cutRead;
        EXPECT_FALSE(EffectTest::Read(cut, [&](V_File& file) { return cutRead.ReadFromFile(file); })) << size;
        // The size of an empty definition shows that a failed read leaves no frames allocated,
        // even when the cut falls among the texture IDs.
        EXPECT_EQ(cutRead.GetMemorySize(), 32u) << size;
    }
}

TEST(V_TextureAnimation, RandomFrameStaysInsideTheDefinition)
{
    TexturePool pool;
    const V_TextureAnimationDataHandle hData = V_TextureAnimationDataManager::Create();
    V_TextureAnimationDataManager::GetElement(hData)->AllocateFrames(3);
    V_TextureAnimation animation;
    ASSERT_TRUE(animation.SetData(hData));
    // The frames drawn are not fixed, so repeated draws check the bound and not particular values.
    for (int i = 0; i < 50; ++i)
    {
        animation.RandomizeFrame();
        EXPECT_LT(animation.GetCurrentFrame(), 3u);
        // The frame is chosen without moving the position, so the two need not agree after this
        // call.
        EXPECT_EQ(animation.GetPosition(), 0);
    }
    // The frames were allocated but given no textures, so there is none to return even with a
    // definition bound.
    EXPECT_EQ(animation.GetCurrentTexture(), nullptr);
    // Binding null reports failure, and asking for the texture afterwards still has to give null.
    EXPECT_FALSE(animation.SetData(nullptr));
    EXPECT_EQ(animation.GetCurrentTexture(), nullptr);
    V_TextureAnimationDataManager::Release(hData);
}
