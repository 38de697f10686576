/*
 * Drives V_Trace through its static interface and checks the text of the last line, the filtering
 * by system, the time prefix, the length limit, use from two threads and the log file. The trace
 * and the module registry are shared by the whole process, so the fixture restarts the trace
 * around each test and puts back the clock and the system switch that a test may have changed. A
 * dropped line shows as a last line that has not changed, which is why several tests first write a
 * marker.
 */
#include "V_Standard/system/V_Trace.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LogFile.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_System.h"

#include "win32/Win32.h"

#include <gtest/gtest.h>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
// A system of the module registry that owns the source file Quiet.cpp.
uint32_t QuietSystem()
{
    // The registry outlives a single test, so the file is looked up first and registered just
    // once; later calls find the same id.
    uint32_t id = V_System::GetSystemIDFromFile(u"Quiet.cpp");
    if (id == V_UNKNOWN_SYSTEM)
    {
        id = V_System::RegisterSystem(u"Trace Tests");
        V_System::RegisterFile(u"Quiet.cpp", id);
    }
    return id;
}

// Every test starts on a freshly started trace and leaves one behind for the rest of the run.
class V_TraceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        V_Trace::Shutdown();
        V_Trace::Init();
    }
    void TearDown() override
    {
        Win32SetTestClock(nullptr);
        V_Trace::Shutdown();
        V_Trace::Init();
        // Switching a system through V_Trace changes the flag in V_System as well, so a test that
        // left it off would silence this system for later tests. QuietSystem registers it if the
        // test never did.
        V_System::SetSystemEnabled(QuietSystem(), true);
    }
};

std::u16string LineText()
{
    return V_Trace::GetLineText();
}

// Collects the logs whose names start with the program path less its extension.
std::vector<std::u16string> TraceLogs()
{
    V_PathName pattern;
    pattern.SetToProgramPath();
    pattern.RemoveExtension();
    pattern.Append(V_String(u"*.log"));
    std::vector<std::u16string> found;
    V_File::ForEachFile(
        pattern.GetBuffer(),
        [](const char16_t* path, void* userData, bool) {
            // The callback captures nothing, so the vector travels through userData. Each path is
            // copied into a string of its own.
            static_cast<std::vector<std::u16string>*>(userData)->push_back(path);
            return true;
        },
        &found, V_FOREACH_FILES);
    return found;
}
} // namespace

TEST_F(V_TraceTest, FullLineNamesFunctionLineAndFile)
{
    V_Trace::Write(u"Exit chain is full", u"V_Fatal::AddToExitChain", u"\\src\\V_Standard\\V_Fatal.cpp", 120);
    EXPECT_EQ(LineText(), u"Exit chain is full\n\tV_Fatal::AddToExitChain [120] V_Fatal.cpp "
                          u"( \\src\\V_Standard\\V_Fatal.cpp )\n");
    // The macro supplies file and line itself. Both depend on the build, so just the fixed parts
    // around them are searched for.
    V_TRACE(u"from here", u"V_TraceTest::Run");
    EXPECT_NE(LineText().find(u"\tV_TraceTest::Run ["), std::u16string::npos);
    EXPECT_NE(LineText().find(u"] V_TraceTests.cpp ( "), std::u16string::npos);
}

TEST_F(V_TraceTest, LineFromADisabledSystemIsDroppedButLineZeroIsNeverFiltered)
{
    const uint32_t quiet = QuietSystem();
    ASSERT_NE(quiet, V_UNKNOWN_SYSTEM);
    V_Trace::SetSystemEnabled(quiet, false);
    EXPECT_FALSE(V_Trace::IsSystemEnabled(quiet));
    EXPECT_FALSE(V_System::IsSystemEnabled(quiet));
    EXPECT_TRUE(V_Trace::IsSystemEnabled(0));

    V_Trace::Write(u"marker", u"F", nullptr, 0);
    EXPECT_EQ(LineText(), u"marker\n");
    // The last line stays the marker, which shows that the filtered line was dropped before it was
    // formatted into the line text.
    V_Trace::Write(u"quiet", u"F", u"/src/Quiet.cpp", 5);
    EXPECT_EQ(LineText(), u"marker\n");
    V_Trace::Write(u"quiet but unfiltered", u"F", u"/src/Quiet.cpp", 0);
    EXPECT_EQ(LineText(), u"quiet but unfiltered\n");
    // A file no system claims belongs to system 0, which is enabled.
    V_Trace::Write(u"loud", u"F", u"/src/Unknown.cpp", 5);
    EXPECT_EQ(LineText(), u"loud\n\tF [5] Unknown.cpp ( /src/Unknown.cpp )\n");

    V_Trace::SetSystemEnabled(quiet, true);
    // The file name is found after '\' as well as after '/', so both spellings lead to the same
    // system.
    V_Trace::Write(u"quiet again", u"F", u"\\src\\Quiet.cpp", 5);
    EXPECT_EQ(LineText().substr(0, 12), u"quiet again\n");
}

TEST_F(V_TraceTest, StoppedTraceDropsEveryLine)
{
    V_Trace::Write(u"before", u"F", nullptr, 0);
    V_Trace::Shutdown();
    EXPECT_FALSE(V_Trace::IsSystemEnabled(0));
    V_Trace::Write(u"after", u"F", nullptr, 0);
    // Shutdown keeps the text of the last line, so it can still be read here.
    EXPECT_EQ(LineText(), u"before\n");
}

TEST_F(V_TraceTest, TimePrefixHasNoLeadingZeroOnTheHour)
{
    // SYSTEMTIME runs year, month, day of week, day, hour, minute, second, millisecond: Sunday 13
    // December 2026, 9:05:03.007.
    const SYSTEMTIME now = {2026, 12, 0, 13, 9, 5, 3, 7};
    Win32SetTestClock(&now, 0);
    V_Trace::SetTimeStamp(true);
    V_Trace::Write(u"timed", u"F", nullptr, 0);
    EXPECT_EQ(LineText(), u"[9:05:03.007] timed\n");
    V_Trace::SetTimeStamp(false);
    V_Trace::Write(u"untimed", u"F", nullptr, 0);
    EXPECT_EQ(LineText(), u"untimed\n");
}

TEST_F(V_TraceTest, LongMessageIsCutTo1023Characters)
{
    const std::u16string message(2000, u'm');
    V_Trace::Write(message.c_str(), u"F", u"\\a.cpp", 1);
    // The limit holds for the line as a whole: the message fills it, so the line break and the
    // function and file part are lost too.
    EXPECT_EQ(LineText(), message.substr(0, 1023));
}

TEST_F(V_TraceTest, LinesFromTwoThreadsNeverMix)
{
    std::atomic<int> mixed{0};
    auto trace = [&mixed](const char16_t* message, const std::u16string& expected) {
        for (int i = 0; i < 2000; ++i)
        {
            V_Trace::Write(message, u"F", nullptr, 0);
            // Each thread reads back its own last line, though the other may have written in
            // between. The counter is atomic because both threads may raise it.
            if (LineText() != expected)
                ++mixed;
        }
    };
    std::thread sound(trace, u"from the timer thread", u"from the timer thread\n");
    trace(u"from the interface", u"from the interface\n");
    sound.join();
    EXPECT_EQ(mixed, 0);
}

TEST_F(V_TraceTest, SystemsAreSwitchedWhileAnotherThreadTraces)
{
    const uint32_t quiet = QuietSystem();
    std::atomic<bool> done{false};
    std::thread switcher([&] {
        for (int i = 0; i < 2000; ++i)
            V_Trace::SetSystemEnabled(quiet, i % 2 == 0);
        // Sets the final state whatever the loop ended on, and before done is raised, so the
        // checks after the join find the system off.
        V_Trace::SetSystemEnabled(quiet, false);
        done = true;
    });
    while (!done)
        V_Trace::Write(u"quiet", u"F", u"/src/Quiet.cpp", 5);
    switcher.join();
    // Quiet lines may have passed while the system was being switched; the marker replaces
    // whatever was last.
    V_Trace::Write(u"marker", u"F", nullptr, 0);
    V_Trace::Write(u"quiet", u"F", u"/src/Quiet.cpp", 5);
    EXPECT_EQ(LineText(), u"marker\n");
}

TEST_F(V_TraceTest, TraceLogLiesBesideTheProgramAndStartsWithTheLogHeader)
{
    // Logs of earlier runs would spoil the count of exactly one below.
    for (const std::u16string& old : TraceLogs())
        V_File::DeleteFile(old.c_str());
    const SYSTEMTIME now = {2026, 12, 0, 13, 9, 5, 3, 7};
    Win32SetTestClock(&now, 0);

    V_Trace::Write(u"to the log", u"F", nullptr, 0);
    V_Trace::WriteToLogFile();
    V_Trace::Write(u"again", u"F", nullptr, 0);
    V_Trace::WriteToLogFile();
    V_Trace::Shutdown();

    const std::vector<std::u16string> logs = TraceLogs();
    ASSERT_EQ(logs.size(), 1u);
    V_PathName expected;
    expected.SetToProgramPath();
    expected.Append(V_String(u"6b1e5fbf.log")); // 2026-12-13 09:05:03 UTC in seconds since 1970
    EXPECT_EQ(logs[0], std::u16string(expected.GetBuffer()));

    std::vector<uint8_t> bytes(V_File::GetFileSize(logs[0].c_str()));
    ASSERT_GT(bytes.size(), 2u);
    V_File::ReadWholeFile(logs[0].c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::u16string text;
    // Skips the two bytes of the byte order mark and joins pairs low byte first: 0x53, 0x00 gives
    // 'S'.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    // Both writes land in one file under a single header. Each entry is the line text with its own
    // line feed, followed by a carriage return and line feed.
    EXPECT_EQ(text, u"Sunday, December 13, 2026\r\n" + std::u16string(V_PathName::GetProgramPath()) +
                        u"\r\nto the log\n\r\nagain\n\r\n");
    V_File::DeleteFile(logs[0].c_str());
}
