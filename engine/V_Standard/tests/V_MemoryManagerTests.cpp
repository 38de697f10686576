/*
 * Drives the allocation tracker with made-up addresses and checks its counters, records,
 * assertions and report text, then checks that lists, strings and array helpers register what they
 * allocate. The tracker is static, so each test starts from Shutdown with a factory that keeps
 * report files in memory, and calls Init itself when it needs tracking. Reports flow from the
 * tracker through a file object into a static map, which the test reads afterwards. Expected
 * assertions are announced just before the call that raises them. TearDown puts back the record
 * limit and the factory.
 */
#include "V_Standard/system/V_MemoryManager.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/text/V_String.h"

#include "Win32TestFolder.h"
#include "win32/Win32Debug.h"

#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <type_traits>

using VorneTest::ExpectAssertion;

namespace
{
// Report files kept in memory, by path.
struct MemoryFiles
{
    // Static, so the text can still be read once the file object that wrote it is gone.
    static inline std::map<std::u16string, std::string> contents;
    // Counts openings across all file objects, which reveals a log that was opened twice.
    static inline int opens = 0;
    static inline bool failWrites = false;
};

class MemoryFile : public V_MemoryReportFile
{
public:
    // Clears earlier text under the same path, as opening a file for a fresh write would.
    bool Open(const char16_t* path) override
    {
        ++MemoryFiles::opens;
        m_Path = path;
        MemoryFiles::contents[m_Path].clear();
        return true;
    }
    // Appends exactly length characters, so the text needs no terminating zero.
    bool Write(const char* text, uint32_t length) override
    {
        if (MemoryFiles::failWrites)
            return false;
        MemoryFiles::contents[m_Path].append(text, length);
        return true;
    }
    void Close() override {}

private:
    std::u16string m_Path;
};

// The caller takes over the new object; nothing in these tests deletes it.
V_MemoryReportFile* MakeMemoryFile()
{
    return new MemoryFile;
}

// Inherits the rest from MemoryFile, so a failed Open is the sole difference and leaves no entry
// in the map.
class UnopenableFile : public MemoryFile
{
public:
    bool Open(const char16_t*) override { return false; }
};

V_MemoryReportFile* MakeUnopenableFile()
{
    return new UnopenableFile;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice
    // in "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class V_MemoryManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        MemoryFiles::contents.clear();
        MemoryFiles::opens = 0;
        MemoryFiles::failWrites = false;
        // Leaves tracking off; a test that wants it calls Init(true).
        V_MemoryManager::Shutdown();
        V_MemoryManager::SetReportFileFactory(MakeMemoryFile);
    }
    void TearDown() override
    {
        V_MemoryManager::Shutdown();
        // One test lowers this limit to 3, which would make later tests run out of records.
        V_MemoryManager::SetMaxMemoryAllocations(2048);
        V_MemoryManager::SetReportFileFactory(nullptr);
    }

    // Distinct addresses to register; nothing is allocated at them.
    void* Block(int i) { return &m_Blocks[i]; }
    // Sixteen distinct addresses, so Block takes 0 to 15.
    char m_Blocks[16] = {};
};
} // namespace

TEST_F(V_MemoryManagerTest, SwitchedOffItPassesEveryPointerThroughUntouched)
{
    int object = 0;
    EXPECT_EQ(V_MemoryManager::RegisterAllocation(&object, 4, 1, false, false, u"a.cpp", 1), &object);
    // With tracking on, a null pointer and a zero count would each raise an assertion; here
    // neither may.
    EXPECT_EQ(V_MemoryManager::RegisterAllocation(nullptr, 4, 0, true, false, u"a.cpp", 2), nullptr);
    // The array and alignment flags differ from those given at registration, which also goes
    // unreported while tracking is off.
    V_MemoryManager::UnregisterAllocation(&object, true, true);
    EXPECT_EQ(V_MemoryManager::GetCounters().lifetimeAllocations, 0u);
    EXPECT_EQ(V_MemoryManager::GetFirstUsedRecord(), nullptr);
}

TEST_F(V_MemoryManagerTest, RecordLineAlignsSizeAndLineAndNamesTheFileAfterItsFolder)
{
    V_MemoryManager::Init(true);
    struct Case
    {
        const char16_t* path;
        const char16_t* user;
        const char* expected;
    };
    // The size shown is element size times count, 16 × 8 = 128. Both kinds of path separator must
    // be cut off, and without user text the line still ends in three spaces.
    const Case cases[] = {
        {u"C:\\src\\engine\\V_Pool.h", nullptr, "Size:         128   Line:      57   File: V_Pool.h   "},
        {u"/home/build/engine/V_Pool.h", u"Blocks",
         "Size:         128   Line:      57   File: V_Pool.h   User Data: Blocks"},
    };
    for (const Case& c : cases)
    {
        V_MemoryManager::RegisterAllocation(Block(0), 16, 8, true, false, c.path, 57, c.user);
        char line[256];
        V_MemoryManager::FormatAllocationEntry(*V_MemoryManager::GetFirstUsedRecord(), line, sizeof(line));
        EXPECT_STREQ(line, c.expected);
        // Frees the record so that the next case's record is the first in the used list.
        V_MemoryManager::UnregisterAllocation(Block(0), true, false);
    }
}

TEST_F(V_MemoryManagerTest, CountsCurrentLifetimeAndPeak)
{
    // The sizes are 4 × 10 = 40, 60 and 8 bytes. The peak is 40 + 60 = 100; releasing 40 and
    // adding 8 leaves 68, while the lifetime total reaches 108.
    V_MemoryManager::Init(true);
    V_MemoryManager::RegisterAllocation(Block(0), 4, 10, true, false, u"a.cpp", 1);
    V_MemoryManager::RegisterAllocation(Block(1), 1, 60, true, false, u"a.cpp", 2);
    V_MemoryManager::UnregisterAllocation(Block(0), true, false);
    V_MemoryManager::RegisterAllocation(Block(2), 1, 8, false, false, u"a.cpp", 3);
    // This address was never registered, so releasing it must leave the counters as they are.
    V_MemoryManager::UnregisterAllocation(Block(7), false, false);
    EXPECT_EQ(V_MemoryManager::GetCounters().currentAllocations, 2u);
    EXPECT_EQ(V_MemoryManager::GetCounters().lifetimeAllocations, 3u);
    EXPECT_EQ(V_MemoryManager::GetCounters().peakAllocations, 2u);
    EXPECT_EQ(V_MemoryManager::GetCounters().currentBytes, 68u);
    EXPECT_EQ(V_MemoryManager::GetCounters().lifetimeBytes, 108u);
    EXPECT_EQ(V_MemoryManager::GetCounters().peakBytes, 100u);
}

TEST_F(V_MemoryManagerTest, RunningOutOfRecordsWritesTheReportOnceAndStopsRegistering)
{
    // Set before Init, so that tracking starts with room for three records.
    V_MemoryManager::SetMaxMemoryAllocations(3);
    V_MemoryManager::Init(true);
    // The sizes 10, 11 and 12 add up to the 33 bytes expected in the report, and the line numbers
    // 100 to 102 tell the records apart.
    for (int i = 0; i < 3; ++i)
        V_MemoryManager::RegisterAllocation(Block(i), 1, 10 + i, false, false, u"a.cpp", 100 + i);
    ExpectAssertion(u"Either V_MemoryManager::Init() has not been called or increase m_MaxMemoryAllocations.");
    // The pointer still comes back although no record is left, so the caller can go on using its
    // memory.
    EXPECT_EQ(V_MemoryManager::RegisterAllocation(Block(3), 1, 20, false, false, u"a.cpp", 200), Block(3));
    EXPECT_FALSE(V_MemoryManager::IsTracking());
    // Tracking is off by now, so this call passes straight through and no second assertion is
    // announced for it.
    EXPECT_EQ(V_MemoryManager::RegisterAllocation(Block(4), 1, 20, false, false, u"a.cpp", 201), Block(4));

    ASSERT_EQ(MemoryFiles::contents.size(), 1u);
    EXPECT_EQ(MemoryFiles::contents.begin()->first,
              std::u16string(V_PathName::GetStartFolder()) + u"\\Out of Allocations.log");
    const std::string& report = MemoryFiles::contents.begin()->second;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(report.rfind("\nMemory Status    ", 0), 0u);
    EXPECT_NE(report.find("Current Number of Allocations:  3\n"), std::string::npos);
    EXPECT_NE(report.find("Peak Memory Allocated:          33\n\n"), std::string::npos);
    EXPECT_EQ(CountOf(report, "Size: "), 3u);
    // Records in descending place of the record array: the last one taken first.
    EXPECT_LT(report.find("Line:     102"), report.find("Line:     100"));
    // Neither of the two allocations that found no record was counted.
    EXPECT_EQ(V_MemoryManager::GetCounters().currentAllocations, 3u);
}

TEST_F(V_MemoryManagerTest, MismatchedReleasesAreReportedAndStillReleased)
{
    V_MemoryManager::Init(true);
    V_MemoryManager::RegisterAllocation(Block(0), 1, 8, true, false, u"a.cpp", 1);
    V_MemoryManager::RegisterAllocation(Block(1), 1, 8, false, true, u"a.cpp", 2);
    ExpectAssertion(u"Mismatching array designation during memory allocation/deallocation.");
    // Registered as an array but released as a single object; the next pair differs in the
    // alignment flag instead.
    V_MemoryManager::UnregisterAllocation(Block(0), false, false);
    ExpectAssertion(u"Mismatching alignmemt designation during memory allocation/deallocation.");
    V_MemoryManager::UnregisterAllocation(Block(1), false, false);
    // The assertion is a report, not a refusal: both records are gone.
    EXPECT_EQ(V_MemoryManager::GetCounters().currentAllocations, 0u);
}

TEST_F(V_MemoryManagerTest, ZeroCountsAndNullPointersAreReportedAndRegistered)
{
    V_MemoryManager::Init(true);
    ExpectAssertion(u"Invalid allocation. Tried to allocate zero bytes.");
    V_MemoryManager::RegisterAllocation(Block(0), 4, 0, true, false, u"a.cpp", 1);
    ExpectAssertion(u"Failed to allocate memory.");
    V_MemoryManager::RegisterAllocation(nullptr, 4, 1, false, false, u"a.cpp", 2);
    // Both faulty allocations hold a record despite their assertions, so the count is 2.
    EXPECT_EQ(V_MemoryManager::GetCounters().currentAllocations, 2u);
}

TEST_F(V_MemoryManagerTest, UsageLogRecordsEveryAllocateAndReleaseAndEndsWithTheCounters)
{
    V_MemoryManager::Init(true);
    V_MemoryManager::SetUsageLogging(true);
    ASSERT_TRUE(V_MemoryManager::IsUsageLogging());
    // Opening again would also empty the log, since MemoryFile::Open clears the text.
    V_MemoryManager::SetUsageLogging(true);
    EXPECT_EQ(MemoryFiles::opens, 1) << "switching to the current value does nothing";

    V_MemoryManager::RegisterAllocation(Block(0), 1, 128, true, false, u"x\\V_Pool.h", 57);
    V_MemoryManager::UnregisterAllocation(Block(0), true, false);
    V_MemoryManager::SetUsageLogging(false);
    EXPECT_FALSE(V_MemoryManager::IsUsageLogging());

    const std::string& log =
        MemoryFiles::contents[std::u16string(V_PathName::GetStartFolder()) + u"\\Memory usage.log"];
    EXPECT_EQ(log.rfind("Memory Usage Log    ", 0), 0u);
    // "Releasing" is padded with a second space so that the entries line up under "Allocating".
    // The counters follow once logging is switched off, by which time no allocation is left.
    EXPECT_NE(log.find("\n\nAllocating Size:         128   Line:      57   File: V_Pool.h   \n"
                       "Releasing  Size:         128   Line:      57   File: V_Pool.h   \n"
                       "Current Number of Allocations:  0\n"),
              std::string::npos);
    EXPECT_EQ(log.substr(log.size() - 2), "\n\n");
}

TEST_F(V_MemoryManagerTest, UsageLogThatCannotBeWrittenIsSwitchedOff)
{
    V_MemoryManager::Init(true);
    V_MemoryManager::SetUsageLogging(true);
    // Set after the log has been opened, so the first write to fail is the one for the next entry.
    MemoryFiles::failWrites = true;
    V_MemoryManager::RegisterAllocation(Block(0), 1, 4, false, false, u"a.cpp", 1);
    EXPECT_FALSE(V_MemoryManager::IsUsageLogging());
    // Losing the log must not lose the allocation: tracking goes on.
    EXPECT_EQ(V_MemoryManager::GetCounters().currentAllocations, 1u);

    // The new factory is used at the next opening, so both the usage log and the status report now
    // fail to get a file.
    V_MemoryManager::SetReportFileFactory(MakeUnopenableFile);
    V_MemoryManager::SetUsageLogging(true);
    EXPECT_FALSE(V_MemoryManager::IsUsageLogging()) << "no file, no log";
    EXPECT_FALSE(V_MemoryManager::WriteStatusReport(u"\\work\\status.log"));
}

TEST_F(V_MemoryManagerTest, ListBlocksAreRegisteredUnderTheListsName)
{
    V_MemoryManager::Init(true);
    {
        V_PointerList<int> list;
        list.Init(4, 4);
        // The name is given before the first AddTail, so the node array can be registered with it.
        list.SetName(u"Selection");
        int value = 1;
        list.AddTail(&value);
        EXPECT_EQ(V_MemoryManager::GetCounters().currentAllocations, 2u) << "the block record and its nodes";
        bool namedNodes = false;
        // Follows the used records from the first one until the null link that ends the chain.
        for (const V_MemoryAllocationRecord* r = V_MemoryManager::GetFirstUsedRecord(); r; r = r->m_pNext)
        {
            EXPECT_EQ(std::u16string(r->m_File), u"V_PointerList.h");
            // The array test comes first, so no string is built from the user text of a record
            // that isn't an array and may carry none.
            namedNodes |= r->m_IsArray && std::u16string(r->m_UserText) == u"Selection";
        }
        // Checked inside the scope, because the list's destructor releases the records that the
        // final count expects to be gone.
        EXPECT_TRUE(namedNodes);
    }
    EXPECT_EQ(V_MemoryManager::GetCounters().currentAllocations, 0u);
}

TEST_F(V_MemoryManagerTest, StringBuffersAreRegisteredAsArraysOfTheirCharacters)
{
    V_MemoryManager::Init(true);
    {
        // Even an empty string registers a buffer, of 65 characters at two bytes each, 130 bytes
        // in all.
        V_String text;
        const V_MemoryAllocationRecord* record = V_MemoryManager::GetFirstUsedRecord();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->m_Size, 65u * 2);
        EXPECT_TRUE(record->m_IsArray);
        EXPECT_EQ(std::u16string(record->m_File), u"V_String.cpp");
        text = u"narrow";
        // Asking for the narrow form leaves a second buffer registered beside the wide one; both
        // go when the string is destroyed.
        text.GetNarrow();
        EXPECT_EQ(V_MemoryManager::GetCounters().currentAllocations, 2u);
    }
    EXPECT_EQ(V_MemoryManager::GetCounters().currentAllocations, 0u);
}

TEST_F(V_MemoryManagerTest, StatusReportGoesToDiskWithoutAFactory)
{
    // Without a factory the tracker writes the report to disk itself.
    V_MemoryManager::SetReportFileFactory(nullptr);
    V_MemoryManager::Init(true);
    V_MemoryManager::RegisterAllocation(Block(0), 1, 128, true, false, u"x\\V_Pool.h", 57);
    Win32TestFolder folder;
    ASSERT_TRUE(V_MemoryManager::WriteStatusReport(folder.Path(u"status.log").c_str()));
    // Binary mode keeps line ends as written, so the searches for "\n" see the real bytes.
    std::ifstream in(folder.Native() + "/status.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().rfind("\nMemory Status    ", 0), 0u);
    EXPECT_NE(text.str().find("Current Number of Allocations:  1\n"), std::string::npos);
    EXPECT_NE(text.str().find("Size:         128   Line:      57   File: V_Pool.h   \n"), std::string::npos);
    // A folder that is a file cannot hold the report.
    EXPECT_FALSE(V_MemoryManager::WriteStatusReport(folder.Path(u"status.log\\inner.log").c_str()));
}

TEST_F(V_MemoryManagerTest, EchoSendsEveryEntryToTheTraceOutput)
{
    V_MemoryManager::Init(true);
    // Usage logging stays off here, so the echo must work without a log file.
    V_MemoryManager::SetEchoToDebugOutput(true);
    SetDebugOutputToStderr(true);
    // Capturing starts after the trace output has been sent to stderr and ends before the switches
    // are put back, so it covers just the two calls between.
    testing::internal::CaptureStderr();
    V_MemoryManager::RegisterAllocation(Block(0), 1, 128, true, false, u"x\\V_Pool.h", 57);
    V_MemoryManager::UnregisterAllocation(Block(0), true, false);
    const std::string output = testing::internal::GetCapturedStderr();
    SetDebugOutputToStderr(false);
    // These switches are not part of TearDown, so the test turns them off itself.
    V_MemoryManager::SetEchoToDebugOutput(false);
    EXPECT_NE(output.find("Allocating Size:         128   Line:      57   File: V_Pool.h   \n"), std::string::npos);
    EXPECT_NE(output.find("Releasing  Size:         128"), std::string::npos);
}

namespace
{
struct Plain
{
    // The 32-bit member after a 16-bit one usually leaves padding in between, and the byte check
    // covers that as well.
    uint16_t a;
    uint32_t b;
};
// Not trivial to build, yet value-initialised: zeroed first, then its initialiser runs.
struct WithInitializer
{
    // Has no initialiser of its own, so it is zero only if the memory was zeroed before
    // construction.
    uint32_t a;
    uint32_t b = 5;
};
// An alignment of 64 is more than an ordinary allocation commonly guarantees, so this type needs
// the aligned route.
struct alignas(64) OverAlignedRecord
{
    uint8_t bytes[64];
};

// A new array of count elements is all zero bytes except for what an initialiser sets; registered while it lives.
template <typename T> void ExpectFreshArray(uint32_t count, const char* label)
{
    T* p = V_NewArray<T>(count, u"Arrays.cpp", 3);
    ASSERT_NE(p, nullptr) << label;
    // Expects exactly one live record, so the caller must have nothing else registered.
    EXPECT_EQ(V_MemoryManager::GetCounters().currentAllocations, 1u) << label;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(T), 0u) << label;
    // Chosen at compile time, because the other element types lack these members and the loop
    // below wouldn't compile for them.
    if constexpr (std::is_same_v<T, WithInitializer>)
    {
        // A zeroed a and an initialised b give 0 + 100 × 5 = 500; a leftover 1 in a would give
        // 501.
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(p[i].a + 100 * p[i].b, 500u) << label << " element " << i;
    }
    else
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(p);
        // Tallies the nonzero bytes and checks once, since the largest array would otherwise need
        // over sixteen million expectations.
        size_t nonZero = 0;
        for (size_t i = 0; i < size_t{count} * sizeof(T); ++i)
            nonZero += bytes[i] != 0;
        EXPECT_EQ(nonZero, 0u) << label;
    }
    V_DeleteArray(p);
    EXPECT_EQ(V_MemoryManager::GetCounters().currentAllocations, 0u) << label;
}
} // namespace

// Plain arrays come from calloc, other types from new[]; both start zeroed, and each is released by its own kind of
// free (a mismatch fails under the address sanitizer).
TEST_F(V_MemoryManagerTest, NewArraysStartZeroedWhicheverWayTheyAreMade)
{
    V_MemoryManager::Init(true);
    ExpectFreshArray<uint8_t>(3, "a few bytes");
    // 4 << 20 elements of four bytes make 16 MiB, far more than the other arrays here.
    ExpectFreshArray<uint32_t>(4u << 20, "a block fresh from the system");
    ExpectFreshArray<Plain>(1000, "plain records");
    ExpectFreshArray<OverAlignedRecord>(5, "over-aligned records");
    ExpectFreshArray<WithInitializer>(300, "records with an initialiser");
}
