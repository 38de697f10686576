#include "V_Standard/V_MemoryManager.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/V_System.h"
#include "win32/Win32Debug.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>

using VorneTest::ExpectAssertion;

namespace
{
// The test main starts the library, and with it the tracker; each test leaves the tracker as it found it.
class V_MemoryTrackerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_WasStarted = V_MemoryManager::IsTrackerStarted();
        V_MemoryManager::InitTracker();
    }
    void TearDown() override
    {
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
        V_MemoryTrackerTest::SetUp();
        V_MemoryManager::ShutdownTracker();
    }
};

uint32_t WordAt(const void* at)
{
    uint32_t word;
    std::memcpy(&word, at, sizeof(word));
    return word;
}
} // namespace

TEST(V_Memory, AlignedAllocationsLieOnTheirAlignment)
{
    for (size_t size : {0, 1, 12, 16, 100, 4096})
        for (size_t alignment : {16, 64})
        {
            void* p = V_MemoryManager::AllocateAlignedMemory(size, alignment);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u);
            std::memset(p, 0, size);
            V_MemoryManager::FreeAlignedMemory(p);
        }
    ExpectAssertion(u"Bad alignment size. Alignment must be a power of 2.");
    V_MemoryManager::FreeAlignedMemory(V_MemoryManager::AllocateAlignedMemory(8, 3));
    void* p = V_MemoryManager::AllocateMemory(0);
    EXPECT_NE(p, nullptr);
    V_MemoryManager::FreeMemory(p);
}

TEST_F(V_MemoryStoppedTrackerTest, AllocatesPlainlyAndItsStatisticsReadZero)
{
    ASSERT_FALSE(V_MemoryManager::IsTrackerStarted());
    void* p = V_MemoryManager::AllocateTracked(u"a.cpp", 10, 1, false);
    EXPECT_EQ(V_MemoryManager::FindTrackedBlock(p), nullptr);
    V_MemoryManager::ReleaseTracked(p, false);
    EXPECT_EQ(V_MemoryManager::GetTotalStatistic(V_MEMORY_STATISTIC_CURRENT_BYTES_WASTED), 0u);
    EXPECT_EQ(V_MemoryManager::GetStatistic(V_MEMORY_STATISTIC_PEAK_BYTES_ALLOCATED, 3), 0u);
    EXPECT_EQ(V_MemoryManager::GetTrackerMemoryUsage(), 20569u);
    ExpectAssertion(u"desired < V_MEMORY_STATISTIC_MEMORY_STATISTIC_TOTAL");
    EXPECT_EQ(V_MemoryManager::GetTotalStatistic(12), 0u);
    ExpectAssertion(u"systemID < V_System::V_MAX_VORNE_SYSTEMS_TO_TRACK");
    EXPECT_EQ(V_MemoryManager::GetStatistic(0, 256), 0u);
}

TEST_F(V_MemoryTrackerTest, BlocksLieBetweenGuardBandsAndStartFilledWithThePattern)
{
    auto* p = static_cast<uint8_t*>(V_MemoryManager::AllocateTracked(u"C:\\src\\engine\\V_Terrain.cpp", 10, 42, true));
    const V_MemoryTrackingNode* node = V_MemoryManager::FindTrackedBlock(p);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_ReportedSize, 10u);
    EXPECT_EQ(node->m_ActualSize, 42u);
    EXPECT_EQ(std::u16string(node->m_File), u"V_Terrain.cpp");
    EXPECT_EQ(static_cast<uint8_t*>(node->m_pActualAddress) + 16, p);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(WordAt(p - 16 + 4 * i), 0xB4DAC0DEu);
        EXPECT_EQ(WordAt(p + 10 + 4 * i), 0xAFDAC0DEu);
    }
    EXPECT_EQ(WordAt(p), 0xC0DEB0DEu);
    EXPECT_EQ(p[8], 0xDE);
    EXPECT_EQ(p[9], 0xDE);
    EXPECT_EQ(V_MemoryManager::CountWastedBytes(node), 10u);

    p[1] = 0;
    p[9] = 0;
    EXPECT_EQ(V_MemoryManager::CountWastedBytes(node), 5u);
    auto* q = static_cast<uint8_t*>(V_MemoryManager::AllocateTracked(u"b.cpp", 4, 1, false));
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
    ExpectAssertion(u"Memory Bounds Violation Detected. Check pMemoryNode struct.");
    ExpectAssertion(u"Memory created with new[] was released with delete, instead of delete[]. Or vice versa.");
    V_MemoryManager::ReleaseTracked(p, true);
}

TEST_F(V_MemoryTrackerTest, AlignedBlocksPutTheCallersBytesOnTheAlignment)
{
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
    void* exempt = V_MemoryManager::AllocateTracked(u"C:\\src\\V_String.cpp", 100, 7, true);
    SetDebugOutputToStderr(true);
    testing::internal::CaptureStderr();
    V_MemoryManager::ReportLeaks();
    const std::string report = testing::internal::GetCapturedStderr();
    V_MemoryManager::ReleaseTracked(leak, false);
    testing::internal::CaptureStderr();
    V_MemoryManager::ReportLeaks();
    const std::string none = testing::internal::GetCapturedStderr();
    SetDebugOutputToStderr(false);
    V_MemoryManager::ReleaseTracked(exempt, true);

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
    V_MemoryManager::ShutdownTracker();
    // The test build's address checker would report a free of the caller's address.
    V_MemoryManager::ReleaseTracked(p, false);
    EXPECT_EQ(V_MemoryManager::FindTrackedBlock(p), nullptr);
}

TEST_F(V_MemoryTrackerTest, WastedBytesOfOneSystemCountOnlyItsFiles)
{
    ASSERT_TRUE(V_System::IsInitialised()) << "the test main starts the library";
    const uint32_t common = V_System::GetSystemIDFromFile(u"V_Random.cpp");
    ASSERT_NE(common, 0u);
    void* ours = V_MemoryManager::AllocateTracked(u"C:\\src\\V_Random.cpp", 12, 1, false);
    void* theirs = V_MemoryManager::AllocateTracked(u"C:\\src\\V_Trig.cpp", 40, 1, false);
    EXPECT_EQ(V_MemoryManager::GetStatistic(V_MEMORY_STATISTIC_CURRENT_BYTES_WASTED, common), 12u);
    EXPECT_EQ(V_MemoryManager::GetTotalStatistic(V_MEMORY_STATISTIC_CURRENT_BYTES_WASTED), 52u);
    V_MemoryManager::ReleaseTracked(ours, false);
    V_MemoryManager::ReleaseTracked(theirs, false);
}
