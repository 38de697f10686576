/*
 * Tests starting and stopping the library as a whole: the start count, the order of registered
 * steps, the services that come and go with it, and the floating-point mode it sets. The library
 * is already running when a test begins, so one Shutdown stops it and another Init starts it
 * again. Registered steps are plain functions without arguments, so they report through the global
 * g_Events, noting what was up at the moment they ran. The fixture restores a start count of one
 * after each test, because later tests share the same process.
 */
#include "V_Standard/V_Standard.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/math/V_Trig.h"
#include "V_Standard/system/V_CPU.h"
#include "V_Standard/system/V_Fatal.h"
#include "V_Standard/system/V_System.h"
#include "crt/Crt.h"
#include "win32/Win32Debug.h"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <xmmintrin.h>

using VorneTest::ExpectAssertion;

namespace
{
// What each registered step saw of the library when it ran.
struct Event
{
    std::string what;
    bool registryUp;
    bool started;
};
std::vector<Event> g_Events;

// The state is read at the moment of the call; by the time a test looks at the events it has
// already changed.
void Record(const char* what)
{
    g_Events.push_back({what, V_System::IsInitialised(), V_Standard::IsStarted()});
}
void BuildEarly()
{
    Record("build early");
}
void DestroyEarly()
{
    Record("destroy early");
}
void BuildLate()
{
    Record("build late");
}
void DestroyLate()
{
    Record("destroy late");
}

// The test main has started the library once; every test leaves it started once and the test steps empty.
class V_StandardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(V_Standard::IsStarted());
        ASSERT_EQ(V_Standard::GetStartCount(), 1);
        g_Events.clear();
    }
    // The steps are removed first, so the starts and stops that follow cannot call them. The two
    // loops then bring the count to one from either side, even when a test ended early.
    void TearDown() override
    {
        V_Standard::RegisterStep(V_StartupStep::Colours, nullptr, nullptr);
        V_Standard::RegisterStep(V_StartupStep::HyperTerrain, nullptr, nullptr);
        while (V_Standard::GetStartCount() < 1)
            V_Standard::Init();
        while (V_Standard::GetStartCount() > 1)
            V_Standard::Shutdown();
        EXPECT_TRUE(V_Standard::IsStarted());
    }

    // Takes the library from the test main's start-up down to stopped.
    static void StopLibrary() { V_Standard::Shutdown(); }
};
} // namespace

TEST_F(V_StandardTest, SecondStartOnlyCountsAndTheMatchingShutdownOnlyUncounts)
{
    V_Standard::Init();
    EXPECT_EQ(V_Standard::GetStartCount(), 2);
    V_Standard::Shutdown();
    EXPECT_EQ(V_Standard::GetStartCount(), 1);
    EXPECT_TRUE(V_Standard::IsStarted());
    EXPECT_TRUE(V_System::IsInitialised());
    EXPECT_TRUE(V_Fatal::IsInitialised());
}

TEST_F(V_StandardTest, LastShutdownStopsTheServicesButKeepsTheTables)
{
    StopLibrary();
    EXPECT_FALSE(V_Standard::IsStarted());
    EXPECT_EQ(V_Standard::GetStartCount(), 0);
    EXPECT_EQ(V_System::GetSystemName(0), nullptr);
    EXPECT_EQ(V_System::GetSystemIDFromFile(u"V_Trace.cpp"), 0u);
    EXPECT_FALSE(V_System::IsFileEnabled(u"V_Trace.cpp"));
    EXPECT_FALSE(V_Fatal::IsInitialised());
    EXPECT_EQ(V_CPU::GetFeatures(), 0u);
    // The sine table outlives the services: index 900 still reads 1, the peak of the sine, after
    // the library has stopped.
    EXPECT_FLOAT_EQ(V_Trig::SinByIndex(900), 1.0f);

    // A full stop must not be final. The lookups that fell back to null or zero above have to work
    // again after a new start.
    V_Standard::Init();
    EXPECT_TRUE(V_Standard::IsStarted());
    EXPECT_EQ(V_System::GetSystemIDFromFile(u"V_Trace.cpp"), 76u);
    EXPECT_TRUE(V_Fatal::IsInitialised());
    EXPECT_NE(V_CPU::GetFeatures(), 0u);
}

TEST_F(V_StandardTest, StepsRunInOrderOnceAndUndoBackwards)
{
    V_Standard::RegisterStep(V_StartupStep::Colours, &BuildEarly, &DestroyEarly);
    V_Standard::RegisterStep(V_StartupStep::HyperTerrain, &BuildLate, &DestroyLate);
    // Joining a running library starts the late step at once; the early one too, as it can no longer wait.
    ASSERT_EQ(g_Events.size(), 2u);
    g_Events.clear();

    // Only changes between 0 and 1 run the steps. The count goes 1, 0, 1, 2, 1, 0, 1, which is two
    // stops and two starts, so eight events; the moves to 2 and back add none.
    StopLibrary();
    V_Standard::Init();
    V_Standard::Init();
    V_Standard::Shutdown();
    V_Standard::Shutdown();
    V_Standard::Init();

    const std::vector<std::string> order = {"destroy late", "destroy early", "build early", "build late",
                                            "destroy late", "destroy early", "build early", "build late"};
    ASSERT_EQ(g_Events.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(g_Events[i].what, order[i]) << i;
    // Early objects live outside the services, late ones inside a started library.
    for (const Event& e : g_Events)
    {
        const bool early = e.what.find("early") != std::string::npos;
        EXPECT_EQ(e.registryUp, !early) << e.what;
        EXPECT_EQ(e.started, !early) << e.what;
    }
}

TEST_F(V_StandardTest, StrayShutdownDoesNotUnbalanceTheNextStart)
{
    StopLibrary();
    // The count has to stay at 0. At -1 the next Init would only bring it back to 0 and start
    // nothing.
    V_Standard::Shutdown();
    EXPECT_EQ(V_Standard::GetStartCount(), 0);
    EXPECT_FALSE(V_Standard::IsStarted());

    V_Standard::Init();
    EXPECT_TRUE(V_Standard::IsStarted());
    V_Standard::Shutdown();
    EXPECT_FALSE(V_Standard::IsStarted());
    V_Standard::Init();
}

TEST_F(V_StandardTest, StartedLibraryRunsTheEngineNumericMode)
{
    EXPECT_FALSE(V_CPU::HasFPUControlWordChanged());
    // With a mask of 0 the call only reads the control word. All exception bits set means that x87
    // errors yield a result and do not trap.
    EXPECT_EQ(_controlfp(0, 0) & _MCW_EM, _MCW_EM);
    const uint32_t mxcsr = _mm_getcsr();
    EXPECT_EQ(mxcsr & V_MXCSR_EXCEPTION_MASKS, V_MXCSR_EXCEPTION_MASKS);
    EXPECT_EQ(mxcsr & V_MXCSR_FTZ, V_MXCSR_FTZ);
    // Zero in the rounding field selects rounding to nearest.
    EXPECT_EQ(mxcsr & V_MXCSR_ROUNDING, 0u);
    // The C library's conversions keep rounding to nearest.
    char text[32];
    // Rounding to nearest turns 2/3 into 0.666667 and 0.75 into 1; truncation would print 0.666666
    // and 0.
    std::snprintf(text, sizeof(text), "%f %.0f", 2.0 / 3.0, 0.75);
    EXPECT_STREQ(text, "0.666667 1");
}

TEST_F(V_StandardTest, FloatingPointExceptionIsReportedAndTheProgramGoesOn)
{
    const uint32_t saved = _mm_getcsr();
    _mm_setcsr(saved & ~0x0200u); // unmask zero divide, as foreign code might
    ExpectAssertion(u"Floating Point Exception occured.");
    // Volatile keeps the compiler from working out the quotient in advance; the division has to
    // run for the exception to occur.
    volatile float numerator = 1.0f;
    volatile float zero = 0.0f;
    const float quotient = numerator / zero;
    // The division completes after the report and gives infinity. The mask bit is set again by
    // then, so the same operation would not trap a second time.
    EXPECT_TRUE(quotient > 1e30f);
    EXPECT_EQ(_mm_getcsr() & 0x0200u, 0x0200u);
    _mm_setcsr(saved);
}

TEST_F(V_StandardTest, ExitNoticeIsWrittenOnceAfterTheLibraryStops)
{
    // The block runs in a child process, so its shutdowns and its exit leave this process's
    // library running. Debug output is sent to stderr because that is the stream the pattern is
    // matched against. The pattern is anchored at both ends, so a second notice from the second
    // Shutdown would fail the test.
    EXPECT_EXIT(
        {
            SetDebugOutputToStderr(true);
            V_Standard::Shutdown();
            V_Standard::Init();
            V_Standard::Shutdown();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^Exiting\\.\\.\\.\n$");
}
