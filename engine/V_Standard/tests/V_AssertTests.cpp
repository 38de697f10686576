/*
 * Checks how failed assertions and fatal errors are reported, and how the chain of exit functions
 * behaves around them. Each test scripts the message boxes it expects and their replies, triggers
 * a failure, then inspects the recorded boxes, the clipboard, g_Ran or the exit code of a child
 * process. V_Fatal state is shared by the whole process, so the fixture restarts it around every
 * fixture test. The last test formats stack frames directly and needs no fixture.
 */
#include "V_Standard/system/V_Assert.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/system/V_Fatal.h"
#include "V_Standard/system/V_StackTrace.h"
#include "dbghelp/DbgHelp.h"
#include "win32/Win32.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using VorneTest::Boxes;
using VorneTest::ExpectAssertion;
using VorneTest::ToUtf8;

namespace
{
// Filled by the Record functions in call order. Each value is data * 10 plus a digit for the
// function, so 33 means RecordC ran with data 3.
std::vector<uintptr_t> g_Ran;
void RecordA(uintptr_t data) { g_Ran.push_back(data * 10 + 1); }
void RecordB(uintptr_t data) { g_Ran.push_back(data * 10 + 2); }
void RecordC(uintptr_t data) { g_Ran.push_back(data * 10 + 3); }

class V_AssertTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Entries used by a chain run stay used, so each test needs a restart to begin with a free
        // table.
        V_Fatal::Shutdown();
        V_Fatal::Init();
        g_Ran.clear();
    }
    void TearDown() override { V_Fatal::Shutdown(); V_Fatal::Init(); }
};

// Yields an empty string if the clipboard can't be opened or holds no text. The copy is made
// before CloseClipboard because the clipboard owns the data.
std::string ClipboardText()
{
    std::string text;
    if (OpenClipboard(nullptr))
    {
        if (const char* data = static_cast<const char*>(GetClipboardData(CF_TEXT)))
            text = data;
        CloseClipboard();
    }
    return text;
}

// Must keep its own stack frame: inlined into the test, its name could be lost from the first
// frame of the trace.
__attribute__((noinline)) void FailingPrecondition(int value)
{
    V_ASSERT(value == 2);
}
} // namespace

TEST_F(V_AssertTest, ReportCarriesExpressionFileLineAndFramesFromTheFailingFunction)
{
    ExpectAssertion(u"Expression Failed:  ( value == 2 )\n", IDIGNORE);
    FailingPrecondition(1);

    const std::vector<VorneTest::RecordedBox> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags, 0x12012u);
    const std::string text = ToUtf8(boxes[0].text);
    EXPECT_EQ(text.rfind("Expression Failed:  ( value == 2 )\n", 0), 0u) << text;
    // The number is the position of V_ASSERT in this source file, so it must change whenever lines
    // above that macro are added or removed.
    EXPECT_NE(text.find("V_AssertTests.cpp [ line 50 ]\n\n"), std::string::npos) << text;
    // The first frame is the function whose precondition failed, not the assertion machinery.
    const size_t frames = text.find("]\n\n") + 3;
    const std::string firstFrame = text.substr(frames, text.find('\n', frames) - frames);
    EXPECT_NE(firstFrame.find("FailingPrecondition"), std::string::npos) << text;
    // First and last match differ only if the file appears at least twice: once in the heading and
    // again in a stack frame.
    EXPECT_NE(text.find("V_AssertTests.cpp [ line"), text.rfind("V_AssertTests.cpp [ line")) << text;
    EXPECT_NE(text.find("\nThe Clipboard now contains the information above...\n\nPress ABORT"), std::string::npos);

    // The clipboard holds the report without the notice, ended by two line breaks.
    const std::string clip = ClipboardText();
    EXPECT_EQ(clip.rfind("Expression Failed:  ( value == 2 )", 0), 0u);
    EXPECT_EQ(clip.find("The Clipboard now contains"), std::string::npos);
    // With fewer than four characters, size() - 4 would wrap around and substr would throw.
    ASSERT_GE(clip.size(), 4u);
    EXPECT_EQ(clip.substr(clip.size() - 4), "\r\n\r\n");
}

TEST_F(V_AssertTest, MessageComesFirst)
{
    ExpectAssertion(u"the message\n\nExpression Failed:  ( x )\n");
    EXPECT_EQ(V_Assert::Raise(u"x", u"file.cpp", 7, u"the message"), 0);
    EXPECT_NE(Boxes()[0].text.find(u"file.cpp [ line 7 ]"), std::u16string::npos);
}

TEST_F(V_AssertTest, IgnoredAssertionShowsAgainNextTime)
{
    // One expectation per box: choosing Ignore doesn't silence the same assertion later.
    ExpectAssertion(u"value == 2");
    ExpectAssertion(u"value == 2");
    FailingPrecondition(1);
    FailingPrecondition(3);
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(V_AssertTest, LongReportIsCutOnTheClipboard)
{
    V_String big(std::u16string(3000, u'e').c_str());
    ExpectAssertion(u"eeee");
    V_Assert::Raise(big, u"f", 1, V_String());
    const std::string clip = ClipboardText();
    EXPECT_EQ(clip.size(), 2047u);
}

TEST_F(V_AssertTest, NestedReportOpensNoSecondBox)
{
    int shown = 0;
    // If the inner Raise opened a box, it would re-enter this handler and shown would pass 1. The
    // handler captures a local by reference, so the previous one must be restored before the test
    // returns.
    MessageBoxHandler previous = SetMessageBoxHandler([&](HWND, const std::u16string&, const std::u16string&, UINT) {
        ++shown;
        // Raised while the first box is up: logged, no box, and the program goes on.
        EXPECT_EQ(V_Assert::Raise(u"inner", u"f", 2, u""), 0);
        return IDIGNORE;
    });
    EXPECT_EQ(V_Assert::Raise(u"outer", u"f", 1, u""), 0);
    SetMessageBoxHandler(previous);
    EXPECT_EQ(shown, 1);
    // -1 is the idle value, so both the outer and the nested report have left the counter
    // balanced.
    EXPECT_EQ(V_Fatal::GetNestingCounter(), -1);
}

TEST_F(V_AssertTest, RetryWithoutADebuggerGoesOn)
{
    ExpectAssertion(u"retry me", IDRETRY);
    EXPECT_EQ(V_Assert::Raise(u"retry me", u"f", 1, u""), 0);
}

TEST_F(V_AssertTest, AbortExitsWithCode3)
{
    // The statement runs in a child process, so the exit doesn't end the test run. The box is
    // scripted inside it, where it is shown.
    EXPECT_EXIT(
        {
            ExpectAssertion(u"abort me", IDABORT);
            V_Assert::Raise(u"abort me", u"f", 1, u"");
        },
        testing::ExitedWithCode(3), "");
}

TEST_F(V_AssertTest, ExitChainRunsLastAddedFirstAndOnlyOnce)
{
    V_Fatal::AddToExitChain(RecordA, 1);
    V_Fatal::AddToExitChain(RecordB, 2);
    V_Fatal::AddToExitChain(RecordC, 3);
    ExpectAssertion(u"chain");
    V_Assert::Raise(u"chain", u"f", 1, u"");
    // Even an ignored assertion runs the chain: C gives 3 * 10 + 3 = 33, then 22, then 11. The
    // explicit run below adds nothing.
    EXPECT_EQ(g_Ran, (std::vector<uintptr_t>{33, 22, 11}));
    V_Fatal::RunExitChain();
    EXPECT_EQ(g_Ran.size(), 3u);
}

TEST_F(V_AssertTest, SameFunctionIsNotAddedTwiceAndRemovalReturnsTheEntry)
{
    V_Fatal::AddToExitChain(RecordA, 1);
    V_Fatal::AddToExitChain(RecordA, 5);
    EXPECT_TRUE(V_Fatal::FindInExitChain(RecordA));
    // One removal is enough to make the lookup fail, which shows that the second add left no
    // duplicate behind.
    V_Fatal::RemoveFromExitChain(RecordA);
    EXPECT_FALSE(V_Fatal::FindInExitChain(RecordA));
    V_Fatal::RemoveFromExitChain(RecordA); // only a warning line
    V_Fatal::AddToExitChain(RecordB, 2);
    V_Fatal::RunExitChain();
    EXPECT_EQ(g_Ran, (std::vector<uintptr_t>{22}));
}

TEST_F(V_AssertTest, SixtyFifthFunctionIsRefusedAndUsedEntriesStayUsed)
{
    // Distinct functions: one per slot, made from a template.
    using Fn = V_FatalFunction;
    std::vector<Fn> functions;
    // Each expansion of the pack creates a separate lambda type, hence a separate function; one
    // repeated function would be turned away as a duplicate. I * 0 names the pack without altering
    // the recorded value.
    [&]<size_t... I>(std::index_sequence<I...>) {
        (functions.push_back([](uintptr_t d) { g_Ran.push_back(d + I * 0); }), ...);
    }(std::make_index_sequence<65>{});
    for (size_t i = 0; i < 64; ++i)
        V_Fatal::AddToExitChain(functions[i], i);
    ExpectAssertion(u"No more space for fatal functions. Increase V_MAX_FATAL_FUNCTIONS.");
    V_Fatal::AddToExitChain(functions[64], 64);
    V_Fatal::RunExitChain();
    EXPECT_EQ(g_Ran.size(), 64u);
    // Data equals the index here, so the last accepted entry, 63, runs first and the refused 64
    // never appears.
    EXPECT_EQ(g_Ran.front(), 63u);
    // The 64 entries were used up by the run.
    ExpectAssertion(u"No more space for fatal functions.");
    V_Fatal::AddToExitChain(RecordA, 1);
}

TEST_F(V_AssertTest, FatalBoxShowsMessageFunctionFileAndLineThenExits1)
{
    EXPECT_EXIT(
        {
            VorneTest::ExpectBox(VorneTest::kFatalCaption,
                                 u"Out of memory.\n\nIn Function: V_MemoryManager::AllocateMemory\nFile: mem.cpp\n"
                                 u"Line: 12\n",
                                 IDOK, 0x12010u);
            V_Fatal::RunExitChainAndExit(u"Out of memory.", u"V_MemoryManager::AllocateMemory", u"mem.cpp", 12);
        },
        testing::ExitedWithCode(1), "");
}

TEST(V_StackTrace, CompactAndLongFramesHaveTheirShapes)
{
    // Two frames: the trace's own and this test's, whose line is known in every build of the tests.
    V_String compact;
    // The compact form puts the line number right after the function name; only the long form adds
    // the tabbed line with address and module.
    V_StackTrace::GetStackTrace(compact, 2, true);
    const std::string c = ToUtf8(std::u16string(compact.GetBuffer(), compact.GetSize()));
    EXPECT_NE(c.find("TestBody() ( line "), std::string::npos) << c;
    EXPECT_EQ(c.find("\t\t["), std::string::npos) << c;

    V_String full;
    V_StackTrace::GetStackTrace(full, 2, false);
    const std::string f = ToUtf8(std::u16string(full.GetBuffer(), full.GetSize()));
    EXPECT_NE(f.find(" bytes )\r\n\t\t"), std::string::npos) << f;
    EXPECT_NE(f.find("\r\n\t\t[ 0x"), std::string::npos) << f;
    EXPECT_NE(f.find("V_Standard_tests ]\r\n"), std::string::npos) << f;

    V_String none;
    // Address 0 appends nothing, so the same string is still empty for the exact comparison below.
    V_StackTrace::FormatFrame(nullptr, 0, none, false);
    EXPECT_TRUE(none.IsEmpty());
    // No symbol or module covers address 0x10, so both placeholders appear and the address is
    // padded to eight digits.
    V_StackTrace::FormatFrame(GetCurrentProcess(), 0x10, none, false);
    EXPECT_EQ(ToUtf8(std::u16string(none.GetBuffer(), none.GetSize())),
              "<unknown function symbol>\r\n\t\t[ 0x00000010 : <unknown module> ]\r\n");
}
