/*
 * Exercises the memory manager through its static calls: aligned allocation, tracked blocks and
 * their guards, leak listing, statistics per system, and the text log with its usage report. The
 * tracker is shared by the whole process, so the fixtures set it up and put it back around each of
 * their tests. One fixture stops it again, and another restarts it inside a temporary folder so
 * that its counts begin afresh. Expected assertions are announced before the call that raises
 * them. The statistics and report tests rely on exact byte counts, so the order in which they
 * allocate, write and release matters.
 */
#include "V_Standard/system/V_MemoryManager.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/system/V_System.h"
#include "Win32TestFolder.h"
#include "win32/Win32Debug.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using VorneTest::ExpectAssertion;
using VorneTest::ToUtf8;

namespace
{
// The test main starts the library, and with it the tracker; each test leaves the tracker as it found it.
class V_MemoryTrackerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Must be read before InitTracker, which would hide whether the tracker was already
        // running.
        m_WasStarted = V_MemoryManager::IsTrackerStarted();
        V_MemoryManager::InitTracker();
    }
    void TearDown() override
    {
        // Stops the tracker whatever the test did with it, even if the test has already stopped
        // it, then starts it again only if it ran beforehand.
        V_MemoryManager::ShutdownTracker();
        if (m_WasStarted)
            V_MemoryManager::InitTracker();
    }
    bool m_WasStarted = false;
};

class V_MemoryStoppedTrackerTest : public V_MemoryTrackerTest
{
protected:
    void SetUp() override
    {
        // The base runs first so that m_WasStarted holds the state from before this fixture stops
        // the tracker.
        V_MemoryTrackerTest::SetUp();
        V_MemoryManager::ShutdownTracker();
    }
};

uint32_t WordAt(const void* at)
{
    // Copied rather than read through a cast pointer, because the guard behind a 10-byte block
    // begins at an address that is not a multiple of four.
    uint32_t word;
    std::memcpy(&word, at, sizeof(word));
    return word;
}
} // namespace

TEST(V_Memory, AlignedAllocationsLieOnTheirAlignment)
{
    // Size 0 is included: it too must give an address that can be aligned and freed.
    for (size_t size : {0, 1, 12, 16, 100, 4096})
        for (size_t alignment : {16, 64})
        {
            void* p = V_MemoryManager::AllocateAlignedMemory(size, alignment);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            // Writes every requested byte, so a block shortened by moving its start onto the
            // alignment would be overrun here.
            std::memset(p, 0, size);
            V_MemoryManager::FreeAlignedMemory(p);
        }
    // 3 is not a power of two. The assertion does not end the call, so its result still goes to
    // the matching free.
    ExpectAssertion(u"Bad alignment size. Alignment must be a power of 2.");
    V_MemoryManager::FreeAlignedMemory(V_MemoryManager::AllocateAlignedMemory(8, 3));
    // A request for no bytes still gives a real address, which must be freed like any other.
    void* p = V_MemoryManager::AllocateMemory(0);
    EXPECT_NE(p, nullptr);
    V_MemoryManager::FreeMemory(p);
}

TEST_F(V_MemoryStoppedTrackerTest, AllocatesPlainlyAndItsStatisticsReadZero)
{
    ASSERT_FALSE(V_MemoryManager::IsTrackerStarted());
    // With the tracker stopped the caller still gets memory, but no node is recorded for it, and
    // the release has to cope with that.
    void* p = V_MemoryManager::AllocateTracked(u"a.cpp", 10, 1, false);
    EXPECT_EQ(V_MemoryManager::FindTrackedBlock(p), nullptr);
    V_MemoryManager::ReleaseTracked(p, false);
    EXPECT_EQ(V_MemoryManager::GetTotalStatistic(V_MEMORY_STATISTIC_CURRENT_BYTES_WASTED), 0u);
    EXPECT_EQ(V_MemoryManager::GetStatistic(V_MEMORY_STATISTIC_PEAK_BYTES_ALLOCATED, 3), 0u);
    EXPECT_EQ(V_MemoryManager::GetTrackerMemoryUsage(), 20569u);
    // An index out of range asserts and then reads as 0; the same holds for the system number
    // below.
    ExpectAssertion(u"desired < V_MEMORY_STATISTIC_MEMORY_STATISTIC_TOTAL");
    EXPECT_EQ(V_MemoryManager::GetTotalStatistic(12), 0u);
    ExpectAssertion(u"systemID < V_System::V_MAX_VORNE_SYSTEMS_TO_TRACK");
    EXPECT_EQ(V_MemoryManager::GetStatistic(0, 256), 0u);
}

TEST_F(V_MemoryTrackerTest, BlocksLieBetweenGuardBandsAndStartFilledWithThePattern)
{
    // The arguments are the source path, the size, the number that the leak list prints in
    // brackets after the file name, and whether the block is an array. The release must pass the
    // same array flag.
    auto* p = static_cast<uint8_t*>(V_MemoryManager::AllocateTracked(u"C:\\src\\engine\\V_Terrain.cpp", 10, 42, true));
    const V_MemoryTrackingNode* node = V_MemoryManager::FindTrackedBlock(p);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_ReportedSize, 10u);
    // 16 guard bytes in front, 10 for the caller and 16 behind make 42. That it equals the third
    // argument above is a coincidence.
    EXPECT_EQ(node->m_ActualSize, 42u);
    // Only the file name is kept; the folders are dropped.
    EXPECT_EQ(std::u16string(node->m_File), u"V_Terrain.cpp");
    EXPECT_EQ(static_cast<uint8_t*>(node->m_pActualAddress) + 16, p);
    // Each guard is four words: the front one covers p - 16 to p - 1, the back one p + 10 to p +
    // 25, directly after the caller's last byte.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(WordAt(p - 16 + 4 * i), 0xB4DAC0DEu);
        EXPECT_EQ(WordAt(p + 10 + 4 * i), 0xAFDAC0DEu);
    }
    // Ten bytes take two whole pattern words and two single bytes. The tail is filled with 0xDE
    // and does not continue the word, whose second byte in memory would be 0xB0.
    EXPECT_EQ(WordAt(p), 0xC0DEB0DEu);
    EXPECT_EQ(p[8], 0xDE);
    EXPECT_EQ(p[9], 0xDE);
    EXPECT_EQ(V_MemoryManager::CountWastedBytes(node), 10u);

    // Waste is counted by whole words, then by single tail bytes. Changing p[1] spoils the first
    // word (4 bytes) and p[9] one tail byte, so 10 - 4 - 1 = 5 remain.
    p[1] = 0;
    p[9] = 0;
    EXPECT_EQ(V_MemoryManager::CountWastedBytes(node), 5u);
    auto* q = static_cast<uint8_t*>(V_MemoryManager::AllocateTracked(u"b.cpp", 4, 1, false));
    // The 5 bytes left in p and the 4 untouched bytes of q.
    EXPECT_EQ(V_MemoryManager::GetTotalStatistic(V_MEMORY_STATISTIC_CURRENT_BYTES_WASTED), 9u);
    EXPECT_TRUE(V_MemoryManager::CheckAllBounds());
    V_MemoryManager::ReleaseTracked(q, false);
    V_MemoryManager::ReleaseTracked(p, true);
    EXPECT_EQ(V_MemoryManager::FindTrackedBlock(p), nullptr);
}

TEST_F(V_MemoryTrackerTest, DamagedGuardsAndMismatchedReleasesAreReported)
{
    auto* p = static_cast<uint8_t*>(V_MemoryManager::AllocateTracked(u"a.cpp", 8, 1, false));
    p[8] = 0; // one byte past the end: inside the back guard
    ExpectAssertion(u"Memory Bounds Violation Detected. Check pMemoryNode struct.");
    EXPECT_FALSE(V_MemoryManager::CheckAllBounds());
    // The damage is still there at release, which checks the guards again. It also finds the array
    // flag changed from false to true, so this one call raises two assertions.
    ExpectAssertion(u"Memory Bounds Violation Detected. Check pMemoryNode struct.");
    ExpectAssertion(u"Memory created with new[] was released with delete, instead of delete[]. Or vice versa.");
    V_MemoryManager::ReleaseTracked(p, true);
}

TEST_F(V_MemoryTrackerTest, AlignedBlocksPutTheCallersBytesOnTheAlignment)
{
    // The address after the front guard must be aligned, not the start of the whole block. With
    // alignment 64, a block starting on a multiple of 64 would put the caller's bytes 16 past it.
    for (size_t alignment : {8, 16, 64})
    {
        void* p = V_MemoryManager::AllocateAlignedTracked(u"a.cpp", 24, alignment, 1, false);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
        EXPECT_TRUE(V_MemoryManager::CheckBounds(V_MemoryManager::FindTrackedBlock(p)));
        V_MemoryManager::ReleaseAlignedTracked(p, false);
    }
}

TEST_F(V_MemoryTrackerTest, LeakListNamesEveryBlockButThoseKnownToLiveToTheEnd)
{
    void* leak = V_MemoryManager::AllocateTracked(u"C:\\src\\V_Terrain.cpp", 100, 42, false);
    // Same size as the leak, but from a file whose blocks the list leaves out.
    void* exempt = V_MemoryManager::AllocateTracked(u"C:\\src\\V_String.cpp", 100, 7, true);
    // The leak list goes to the debug output, which is sent to stderr here so that the test can
    // capture it.
    SetDebugOutputToStderr(true);
    testing::internal::CaptureStderr();
    V_MemoryManager::ReportLeaks();
    const std::string report = testing::internal::GetCapturedStderr();
    V_MemoryManager::ReleaseTracked(leak, false);
    testing::internal::CaptureStderr();
    // Only the exempt block is alive now, so this second list must name nothing.
    V_MemoryManager::ReportLeaks();
    const std::string none = testing::internal::GetCapturedStderr();
    SetDebugOutputToStderr(false);
    V_MemoryManager::ReleaseTracked(exempt, true);

    // The name, number and size stand in padded columns, so the spaces are part of what is
    // compared.
    EXPECT_NE(report.find("The following potential Memory Leaks were detected: \n\n\tMemory was created in "
                          "                   V_Terrain.cpp [    42 ] of size:         100 bytes.\n"),
              std::string::npos);
    EXPECT_EQ(report.find("V_String"), std::string::npos);
    EXPECT_NE(report.find("\n---------------------------------------\n"), std::string::npos);
    EXPECT_EQ(none.find("Memory"), std::string::npos);
}

TEST_F(V_MemoryTrackerTest, BlockReleasedAfterTheTrackerStoppedIsFreedWhole)
{
    V_MemoryManager::PushDeallocation(u"a.cpp", 3, false);
    void* p = V_MemoryManager::AllocateTracked(u"a.cpp", 16, 1, false);
    // The caller's address lies behind the front guard and is not where the allocation began. The
    // release must still find the real start although the tracker has stopped.
    V_MemoryManager::ShutdownTracker();
    // The test build's address checker would report a free of the caller's address.
    V_MemoryManager::ReleaseTracked(p, false);
    EXPECT_EQ(V_MemoryManager::FindTrackedBlock(p), nullptr);
}

TEST_F(V_MemoryTrackerTest, WastedBytesOfOneSystemCountOnlyItsFiles)
{
    ASSERT_TRUE(V_System::IsInitialised()) << "the test main starts the library";
    // The system is found from the bare file name; the allocation below gives a full path and must
    // be counted under the same system.
    const uint32_t common = V_System::GetSystemIDFromFile(u"V_Random.cpp");
    ASSERT_NE(common, 0u);
    void* ours = V_MemoryManager::AllocateTracked(u"C:\\src\\V_Random.cpp", 12, 1, false);
    void* theirs = V_MemoryManager::AllocateTracked(u"C:\\src\\V_Trig.cpp", 40, 1, false);
    // Nothing is written to either block, so every byte counts as wasted: 12 for this system, and
    // 12 + 40 = 52 in total.
    EXPECT_EQ(V_MemoryManager::GetStatistic(V_MEMORY_STATISTIC_CURRENT_BYTES_WASTED, common), 12u);
    EXPECT_EQ(V_MemoryManager::GetTotalStatistic(V_MEMORY_STATISTIC_CURRENT_BYTES_WASTED), 52u);
    V_MemoryManager::ReleaseTracked(ours, false);
    V_MemoryManager::ReleaseTracked(theirs, false);
}

namespace
{
// Runs a test inside a temporary current folder, where the memory log is made.
class V_MemoryLogTest : public V_MemoryTrackerTest
{
protected:
    void SetUp() override
    {
        V_MemoryTrackerTest::SetUp();
        // Counted from a fresh start, whatever earlier tests allocated.
        V_MemoryManager::ShutdownTracker();
        V_MemoryManager::InitTracker();
        // The old folder is saved before moving, since TearDown needs it to go back.
        ASSERT_TRUE(V_File::GetCurrentFolder(m_Saved, 1024));
        ASSERT_TRUE(V_File::SetCurrentFolder(m_Folder.Path().c_str()));
    }
    void TearDown() override
    {
        // The log is closed and the folder left before m_Folder is destroyed, which happens after
        // TearDown.
        V_MemoryManager::CloseMemoryLog();
        V_File::SetCurrentFolder(m_Saved);
        V_MemoryTrackerTest::TearDown();
    }
    std::string ReadLog() const
    {
        // If the log does not exist the stream fails to open and the result is an empty string.
        std::ifstream in(m_Folder.Native() + "/MemoryLog.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    Win32TestFolder m_Folder;
    char16_t m_Saved[1024] = {};
};

// A report line: the label in a column of 35, the value right-aligned in 11.
std::string Line(const std::string& label, const std::string& value)
{
    // "Total Number of Allocations:" has 28 characters, so 7 spaces follow it, and the value "2"
    // gets 10 in front. A label over 35 or a value over 11 characters would make the unsigned
    // subtraction wrap and the string constructor throw.
    return "\t\t" + label + std::string(35 - label.size(), ' ') + std::string(11 - value.size(), ' ') + value + "\n";
}

// The text of a section, from its heading to the next rule.
std::string Section(const std::string& report, const std::string& heading)
{
    // A missing heading gives an empty section, so each later search in it fails visibly.
    const size_t start = report.find(heading);
    if (start == std::string::npos)
        return {};
    // If no rule follows, find returns npos and the length exceeds what is left, so substr takes
    // everything to the end.
    return report.substr(start, report.find("\n----", start) - start);
}
} // namespace

TEST_F(V_MemoryLogTest, LogIsMadeAnewAndTakesNarrowText)
{
    {
        // Leaves an old log in place, whose text must be gone after OpenMemoryLog.
        std::ofstream old(m_Folder.Native() + "/MemoryLog.txt");
        old << "an older run's log";
    }
    EXPECT_FALSE(V_MemoryManager::WriteMemoryLog("not open\n", false));
    ASSERT_TRUE(V_MemoryManager::OpenMemoryLog());
    EXPECT_TRUE(V_MemoryManager::WriteMemoryLog("first\n", false));
    EXPECT_TRUE(V_MemoryManager::WriteMemoryLog("second\n", true));
    // Others may read the log while it is being written (a reader that shares its writing).
    V_File reader;
    EXPECT_TRUE(reader.OpenForReadShared(m_Folder.Path(u"MemoryLog.txt").c_str()));
    reader.Close();
    V_MemoryManager::CloseMemoryLog();
    EXPECT_FALSE(V_MemoryManager::WriteMemoryLog("closed\n", true));
    EXPECT_EQ(ReadLog(), "first\nsecond\n");

    // A log that cannot be made (a folder holds its name) answers false, as does the report.
    ASSERT_TRUE(std::filesystem::remove(m_Folder.Native() + "/MemoryLog.txt"));
    std::filesystem::create_directory(m_Folder.Native() + "/MemoryLog.txt");
    EXPECT_FALSE(V_MemoryManager::OpenMemoryLog());
    EXPECT_FALSE(V_MemoryManager::WriteUsageReport());
}

TEST_F(V_MemoryLogTest, UsageReportGivesEachSystemThatAllocatedAndTheTotal)
{
    const uint32_t common = V_System::GetSystemIDFromFile(u"V_Random.cpp");
    const uint32_t trig = V_System::GetSystemIDFromFile(u"V_Trig.cpp");
    // The two systems must differ for their sections to be told apart, and neither may be 0, which
    // stands below for a system without allocations.
    ASSERT_TRUE(common != trig && common != 0 && trig != 0);
    // Two blocks of the first system, one freed with 4 of its 20 bytes never written; one block of the second.
    void* kept = V_MemoryManager::AllocateTracked(u"C:\\src\\V_Random.cpp", 100, 1, false);
    // 60 of the 100 bytes are written, so 40 count as currently wasted.
    std::memset(kept, 0, 60);
    void* freed = V_MemoryManager::AllocateTracked(u"C:\\src\\V_Random.cpp", 20, 2, false);
    std::memset(freed, 0, 16);
    // Released before the next allocation, so the total peaks at 100 + 20 = 120 and not at 128.
    V_MemoryManager::ReleaseTracked(freed, false);
    void* other = V_MemoryManager::AllocateTracked(u"C:\\src\\V_Trig.cpp", 8, 3, false);
    std::memset(other, 0, 8);

    ASSERT_TRUE(V_MemoryManager::WriteUsageReport());
    const std::string report = ReadLog();
    const std::string rule = "\n" + std::string(96, '-') + "\n";
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // report begins with its title.
    EXPECT_EQ(report.rfind(rule + "MEMORY USAGE REPORT\n" + rule, 0), 0u);
    const std::string commonName = ToUtf8(V_System::GetSystemName(common));
    const std::string trigName = ToUtf8(V_System::GetSystemName(trig));
    // Sections come in order of system number, whichever of the two is lower.
    EXPECT_EQ(report.find("System: " + commonName + "\n") < report.find("System: " + trigName + "\n"), common < trig);
    EXPECT_EQ(report.find("System: " + ToUtf8(V_System::GetSystemName(0))), std::string::npos)
        << "a system that never allocated is left out";

    const std::string first = Section(report, "System: " + commonName + "\n");
    // 100 + 20 = 120 bytes in 2 allocations average 60.0. The freed block wasted 4, and 4 / 120 is
    // 3.33 %. All systems together allocated 128 bytes, and 120 / 128 is 93.75 %. The 40 unwritten
    // bytes of the live block appear only as current waste.
    for (const std::string& line :
         {std::string("\n\t(Performance Summary)\n"), Line("Total Number of Allocations:", "2"),
          Line("Total Lifetime Bytes Allocated:", "120"), Line("Average Allocation Size:", "60.0"),
          Line("Total Bytes Wasted:", "4"), Line("Lifetime Bytes Wasted (%):", "3.33"),
          Line("Share of Application Memory (%):", "93.75"), std::string("\n\t(Peak Usage)\n"),
          Line("Peak Number of Allocations:", "2"), Line("Peak Bytes Allocated:", "120"),
          Line("Current Number of Allocations:", "1"), Line("Current Bytes Allocated:", "100"),
          Line("Current Bytes Wasted:", "40"), std::string("\n\t(Tracking/Checks Overhead and Totals)\n")})
        EXPECT_NE(first.find(line), std::string::npos) << line;
    const std::string second = Section(report, "System: " + trigName + "\n");
    EXPECT_NE(second.find(Line("Total Number of Allocations:", "1")), std::string::npos);
    EXPECT_NE(second.find(Line("Current Bytes Wasted:", "0")), std::string::npos);
    const std::string total = Section(report, "TOTAL MEMORY USAGE\n\n");
    EXPECT_NE(total.find(Line("Total Number of Allocations:", "3")), std::string::npos);
    EXPECT_NE(total.find(Line("Peak Bytes Allocated:", "120")), std::string::npos);
    EXPECT_NE(total.find(Line("Share of Application Memory (%):", "100.00")), std::string::npos);
    // The live blocks: 100 + 8.
    EXPECT_NE(total.find(Line("Current Bytes Allocated:", "108")), std::string::npos);
    // Combined: the callers' bytes and what tracking them costs.
    const uint32_t overhead = V_MemoryManager::GetTotalStatistic(V_MEMORY_STATISTIC_CURRENT_TRACKING_OVERHEAD);
    EXPECT_NE(total.find(Line("Current Combined Bytes:", std::to_string(108 + overhead))), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - rule.size()), rule);

    // A log already open receives the report and stays open.
    ASSERT_TRUE(V_MemoryManager::OpenMemoryLog());
    // Both blocks are still alive, so this report must repeat the first one exactly; releasing
    // them earlier would change its figures.
    ASSERT_TRUE(V_MemoryManager::WriteUsageReport());
    EXPECT_TRUE(V_MemoryManager::WriteMemoryLog("after\n", false));
    V_MemoryManager::CloseMemoryLog();
    EXPECT_EQ(ReadLog(), report + "after\n");

    V_MemoryManager::ReleaseTracked(kept, false);
    V_MemoryManager::ReleaseTracked(other, false);
}
