/*
 * Checks three parts of V_ToolScriptEvent: when playback crossing its trigger alpha fires it, how
 * its record is written and read, and whether its script range lies inside a buffer. The crossing
 * and range tests run tables of cases, with a fresh event for each check so that no state carries
 * over. The record test writes an event, reads it back under another version number and compares
 * the bytes of a second write.
 */
#include "ModelTestFiles.h"
#include "RecordFile.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "v_modelsystem/data/V_ToolScriptEvent.h"

#include <gtest/gtest.h>
#include <vector>

TEST(V_ToolScriptEvent, IsTriggeredFollowsTheCrossingRule)
{
    struct Case
    {
        float previous;
        float current;
        bool forward;
        bool looping;
        std::vector<float> fire;
        std::vector<float> stay;
    };
    // Both ends of a step count as crossed. An alpha that moves against the play direction means a
    // wrap: going forward from 0.9 to 0.1, a looping animation fires at 0.9 and above or at 0.1
    // and below, while one that does not loop fires nothing. Backward play mirrors this, and a
    // step of no length fires just at its own alpha.
    const Case cases[] = {
        {0.2f, 0.5f, true, false, {0.2f, 0.35f, 0.5f}, {0.1f, 0.6f}},
        {0.9f, 0.1f, true, true, {0.95f, 1.0f, 0.0f, 0.05f, 0.9f, 0.1f}, {0.5f}},
        {0.9f, 0.1f, true, false, {}, {0.95f, 1.0f, 0.0f, 0.05f, 0.5f}},
        {0.5f, 0.2f, false, false, {0.2f, 0.3f, 0.5f}, {0.1f, 0.6f}},
        {0.1f, 0.9f, false, true, {0.05f, 0.95f, 0.1f, 0.9f}, {0.5f}},
        {0.1f, 0.9f, false, false, {}, {0.05f, 0.95f}},
        {0.3f, 0.3f, true, false, {0.3f}, {0.29f, 0.31f}},
        {0.3f, 0.3f, false, true, {0.3f}, {0.29f, 0.31f}},
    };
    for (const Case& c : cases)
    {
        for (float trigger : c.fire)
        {
            V_ToolScriptEvent event;
            event.SetTriggerAlpha(trigger);
            // IsTriggered takes the current alpha before the previous one, the reverse of the
            // order in the table.
            EXPECT_TRUE(event.IsTriggered(c.current, c.previous, c.forward, c.looping))
                << c.previous << " -> " << c.current << " at " << trigger;
        }
        for (float trigger : c.stay)
        {
            V_ToolScriptEvent event;
            event.SetTriggerAlpha(trigger);
            EXPECT_FALSE(event.IsTriggered(c.current, c.previous, c.forward, c.looping))
                << c.previous << " -> " << c.current << " at " << trigger;
        }
    }
}

TEST(V_ToolScriptEvent, RecordRoundTripsAndAnyVersionReads)
{
    V_ToolScriptEvent event;
    // The defaults of a new event. The setters below move each of these but the filter flag to
    // another value, so a field lost in the round trip shows up.
    EXPECT_EQ(event.GetUserValue(), -1);
    EXPECT_EQ(event.GetRaisesFlag(), 1);
    EXPECT_EQ(event.GetPassesFilter(), 1);
    event.SetUserValue(42);
    event.SetTriggerAlpha(0.75f);
    event.SetLength(12);
    event.SetOffset(30);
    event.SetRaisesFlag(0);
    event.SetPassesFilter(1);
    const std::vector<uint8_t> bytes = VorneTest::Record([&](V_File& f) { return event.Write(f); });
    ASSERT_EQ(bytes.size(), 22u);

    std::vector<uint8_t> version7 = bytes;
    // Overwrites the first byte, which belongs to the version. The read must accept it, and the
    // second write must match the original bytes, so the version read is not carried over.
    version7[0] = 7;
    // Static, so the lambda can count without a capture.
    static int callbackCalls = 0;
    V_ToolScriptEvent::SetReadCallback([](V_ToolScriptEvent&) { ++callbackCalls; });
    V_ToolScriptEvent read;
    ASSERT_TRUE(ModelTest::ReadAll(version7, [&](V_File& f) { return read.Read(f); }));
    // The callback belongs to the class and not to an event, so it has to be taken out again
    // before other tests read events.
    V_ToolScriptEvent::SetReadCallback(nullptr);
    EXPECT_EQ(callbackCalls, 1);
    EXPECT_EQ(VorneTest::Record([&](V_File& f) { return read.Write(f); }), bytes);
    // One byte short of the 22 the record takes, so the last read must fail.
    EXPECT_FALSE(ModelTest::ReadSome(ModelTest::Prefix(bytes, 21), [&](V_File& f) { return read.Read(f); }));
}

TEST(V_ToolScriptEvent, ScriptRangeIsCheckedAgainstTheBuffer)
{
    struct Case
    {
        uint32_t offset;
        uint32_t length;
        uint32_t bufferSize;
        bool inside;
    };
    // An empty range may start at the end of the buffer (10 + 0) but not behind it (11 + 0). The
    // last two cases wrap in 32 bits, 1 + 0xFFFFFFFF to 0 and 0xFFFFFFFF + 2 to 1, and would pass
    // a check that compares the plain sum.
    const Case cases[] = {
        {0, 10, 10, true}, {4, 6, 10, true}, {10, 0, 10, true}, {4, 7, 10, false},
        {11, 0, 10, false}, {1, 0xFFFFFFFFu, 10, false}, {0xFFFFFFFFu, 2, 10, false},
    };
    for (const Case& c : cases)
    {
        V_ToolScriptEvent event;
        event.SetOffset(c.offset);
        event.SetLength(c.length);
        EXPECT_EQ(event.IsInBuffer(c.bufferSize), c.inside) << c.offset << "+" << c.length;
    }
}
