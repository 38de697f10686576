/*
 * Writes logs into a test folder and compares the resulting files with the expected text or bytes.
 * The clock is pinned, so the date line and message times can be spelled out as literals. Most
 * tests go through the static service, where OpenLog hands out a handle and CloseLog ends it
 * before the file is read back. The last test uses a V_LogFile object directly and looks at raw
 * bytes, because there the encoding and the write position matter. The service's open logs outlive
 * a single test, so the fixture shuts it down each time.
 */
#include "V_Standard/files/V_LogFile.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"

#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "win32/Win32.h"
#include "FileBytes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using VorneTest::FileBytes;
using VorneTest::ExpectAssertion;

namespace
{
// Sunday, December 13, 2026, 9:05:03.007 UTC, with local time equal to UTC.
const SYSTEMTIME kNow = {2026, 12, 0, 13, 9, 5, 3, 7};

// TearDown runs before m_Folder is destroyed, so logs are closed before their folder goes away.
class V_LogFileTest : public ::testing::Test
{
protected:
    void SetUp() override { Win32SetTestClock(&kNow, 0); }
    void TearDown() override
    {
        // Some tests finish with logs still open; without this their slots would stay taken in the
        // next test.
        V_LogFile::ShutdownLogs();
        Win32SetTestClock(nullptr);
    }

    std::u16string Path(const std::u16string& name) const { return m_Folder.Path(name); }

    Win32TestFolder m_Folder;
};

// The text of a UTF-16 log after its byte-order mark; empty when the mark is missing.
std::u16string UnicodeText(const std::u16string& path)
{
    const std::vector<uint8_t> bytes = FileBytes(path);
    // A missing mark yields empty text, which can't equal Header(), so the comparison fails
    // instead of decoding ANSI bytes as UTF-16.
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE)
        return u"";
    std::u16string text;
    // The low byte comes first: 0x53, 0x00 gives 'S'. The bound i + 1 skips an odd last byte.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    return text;
}

// The date is the long form of kNow, so the two must be changed together.
std::u16string Header()
{
    return std::u16string(u"Sunday, December 13, 2026\r\n") + V_PathName::GetProgramPath() + u"\r\n";
}

V_String Line(const char16_t* text)
{
    V_String s;
    s = text;
    return s;
}
} // namespace

TEST_F(V_LogFileTest, NewLogStartsWithTheMarkTheDateAndTheProgramPath)
{
    const std::u16string path = Path(u"logs\\first.log");
    // No step here creates the logs folder, yet the open must succeed.
    V_LogHandle log = V_LogFile::OpenLog(path.c_str(), V_LOG_LEVEL_ALL, false, false);
    ASSERT_NE(log, nullptr);
    V_LogFile::CloseLog(log);
    const std::vector<uint8_t> bytes = FileBytes(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(bytes[2], 'S');
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(UnicodeText(path), Header());

    // Opening the same path again starts a new log.
    log = V_LogFile::OpenLog(path.c_str(), V_LOG_LEVEL_ALL, false, false);
    V_LogFile::WriteToLog(log, Line(u"again"), 0);
    V_LogFile::CloseLog(log);
    // A single header shows that the earlier contents were replaced, not appended to.
    EXPECT_EQ(UnicodeText(path), Header() + u"again\r\n");
}

TEST_F(V_LogFileTest, LineBelowTheLogsLevelIsDropped)
{
    struct Case
    {
        int32_t logLevel;
        bool written;
    };
    // A line of level 5 is kept when the log's level is 5 or 7 and dropped at 4 or 0, so equality
    // counts as enough.
    const Case cases[] = {{V_LOG_LEVEL_ALL, true}, {5, true}, {7, true}, {4, false}, {0, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logLevel);
        // One path serves all the cases because each open starts the file afresh.
        const std::u16string path = Path(u"level.log");
        V_LogHandle log = V_LogFile::OpenLog(path.c_str(), c.logLevel, false, false);
        ASSERT_NE(log, nullptr);
        V_LogFile::WriteToLog(log, Line(u"level five"), 5);
        V_LogFile::CloseLog(log);
        EXPECT_EQ(UnicodeText(path), Header() + (c.written ? u"level five\r\n" : u""));
    }

    const std::u16string path = Path(u"changed.log");
    V_LogHandle log = V_LogFile::OpenLog(path.c_str(), 1, false, false);
    V_LogFile::WriteToLog(log, Line(u"dropped"), 2);
    // The level is compared at the time of writing, so raising it lets the next line of level 2
    // through but doesn't bring back the dropped one.
    V_LogFile::SetLevel(log, 2);
    V_LogFile::WriteToLog(log, Line(u"kept"), 2);
    V_LogFile::CloseLog(log);
    EXPECT_EQ(UnicodeText(path), Header() + u"kept\r\n");
}

TEST_F(V_LogFileTest, MessagesCarryTimeAndSourceAndEndWithAnEmptyLine)
{
    const std::u16string path = Path(u"messages.log");
    V_LogHandle log = V_LogFile::OpenLog(path.c_str(), V_LOG_LEVEL_ALL, true, true);
    // The carriage return and the line feed each become a space, hence the two spaces in "two
    // lines".
    V_LogFile::LogMessage(log, u"two\r\nlines", 0, u"V_Test::Run", 42);
    // Both flags can change while the log is open, and the message already written keeps its time
    // and source.
    V_LogFile::SetTimeFlag(log, false);
    V_LogFile::SetSourceFlag(log, false);
    V_LogFile::LogMessage(log, Line(u"plain"), 0, u"V_Test::Run", 43);
    V_LogFile::CloseLog(log);
    EXPECT_EQ(UnicodeText(path),
              Header() + u"[9:05:03.007] two  lines (V_Test::Run, 42)\r\n\r\n" + u"plain\r\n\r\n");
}

TEST_F(V_LogFileTest, AtMostEightLogsAreOpenAndAClosedSlotIsReused)
{
    std::vector<V_LogHandle> logs;
    for (int i = 0; i < 8; ++i)
    {
        logs.push_back(V_LogFile::OpenLog(Path(u"log" + std::u16string(1, char16_t(u'0' + i))).c_str(),
                                          V_LOG_LEVEL_ALL, false, false));
        ASSERT_NE(logs.back(), nullptr);
    }
    EXPECT_EQ(V_LogFile::OpenLog(Path(u"ninth").c_str(), V_LOG_LEVEL_ALL, false, false), nullptr);
    // The refusal must come before a file is created.
    EXPECT_FALSE(V_File::FileExists(Path(u"ninth").c_str()));
    V_LogFile::CloseLog(logs[3]);
    V_LogHandle ninth = V_LogFile::OpenLog(Path(u"ninth").c_str(), V_LOG_LEVEL_ALL, false, false);
    EXPECT_NE(ninth, nullptr);

    // A file that cannot be created gives no handle and keeps the slot free.
    ASSERT_TRUE(V_File::CreateFolder(Path(u"folder").c_str()));
    EXPECT_EQ(V_LogFile::OpenLog(Path(u"folder").c_str(), V_LOG_LEVEL_ALL, false, false), nullptr);
    EXPECT_EQ(V_LogFile::OpenLog(nullptr, V_LOG_LEVEL_ALL, false, false), nullptr);
}

TEST_F(V_LogFileTest, HandleWithoutAnEntryIsAnAssertionAndWritesNothing)
{
    const std::u16string path = Path(u"closed.log");
    V_LogHandle log = V_LogFile::OpenLog(path.c_str(), V_LOG_LEVEL_ALL, false, false);
    V_LogFile::CloseLog(log);
    // The expectation has to be set before the call that raises the assertion.
    ExpectAssertion(u"pNode");
    V_LogFile::WriteToLog(log, Line(u"late"), 0);
    EXPECT_EQ(UnicodeText(path), Header());

    // Null handles and a stopped service are quietly ignored.
    V_LogFile::WriteToLog(nullptr, Line(u"none"), 0);
    V_LogFile::ShutdownLogs();
    V_LogFile::WriteToLog(log, Line(u"after shut-down"), 0);
}

TEST_F(V_LogFileTest, LogObjectWritesAnsiOrUnicodeAndCanKeepTheOldBytes)
{
    const std::u16string path = Path(u"object.txt");
    V_LogFile log;
    ASSERT_TRUE(log.Open(path.c_str(), true, false));
    EXPECT_TRUE(log.IsOpen());
    EXPECT_TRUE(log.WriteLine(Line(u"caf\u00e9")));
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    // Without the Unicode flag there is no mark, and é takes the single byte 0xE9.
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{'c', 'a', 'f', 0xE9, '\r', '\n'}));

    // Without truncation the file is written from its start and keeps what lies beyond.
    ASSERT_TRUE(log.Open(path.c_str(), false, true));
    log.Close();
    // The two mark bytes replace 'c' and 'a'; the other four bytes stay.
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{0xFF, 0xFE, 'f', 0xE9, '\r', '\n'}));
    ASSERT_TRUE(log.Open(path.c_str(), false, false));
    // Without the seek, '!' would land on the first byte of the mark. WriteString, unlike
    // WriteLine, adds no line end.
    EXPECT_TRUE(log.SeekToEnd());
    EXPECT_TRUE(log.WriteString(Line(u"!")));
    log.Close();
    EXPECT_EQ(FileBytes(path), (std::vector<uint8_t>{0xFF, 0xFE, 'f', 0xE9, '\r', '\n', '!'}));
}
