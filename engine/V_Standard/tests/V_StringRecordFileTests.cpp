// The string record written to and read from files.
#include "V_Standard/files/V_File.h"
#include "V_Standard/text/V_String.h"
#include "V_Standard/text/V_StringFixed.h"

#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "StringText.h"
#include "FileBytes.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using VorneTest::ExpectAssertion;
using VorneTest::FileBytes;
using VorneTest::Text;
using VorneTest::WriteBytes;

TEST(V_StringRecordFile, RecordsAreWrittenAsTheRecordLayoutAndReadBack)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"strings.bin");
    {
        // The inner scope ends the writer's life before the bytes are read back through the path.
        V_File file;
        ASSERT_TRUE(file.OpenForWrite(path.c_str()));
        EXPECT_TRUE(V_String().WriteToFile(file));
        EXPECT_TRUE(V_String(u"ab").WriteToFile(file));
        EXPECT_TRUE(V_String(u"\u00e9\u4e2d").WriteToFile(file));
    }
    // A record is a kind byte, 0 for two-byte characters, then a four-byte little-endian count
    // that includes the closing zero, then the characters. For ab the count is 3, giving 5 + 3 * 2
    // = 11 bytes; an empty string has count 0 and stores no zero.
    const std::vector<uint8_t> expected = {0, 0, 0, 0, 0,                            // empty: 5 bytes
                                           0, 3, 0, 0, 0, 'a',  0, 'b',  0,    0, 0, // ab: 11 bytes
                                           0, 3, 0, 0, 0, 0xe9, 0, 0x2d, 0x4e, 0, 0};
    EXPECT_EQ(FileBytes(path), expected);

    V_File file;
    ASSERT_TRUE(file.OpenForRead(path.c_str()));
    // Starting with text shows that reading an empty record replaces it.
    V_String s(u"old");
    EXPECT_TRUE(s.ReadFromFile(file));
    EXPECT_EQ(Text(s), u"");
    EXPECT_TRUE(s.ReadFromFile(file));
    EXPECT_EQ(Text(s), u"ab");
    EXPECT_TRUE(s.ReadFromFile(file));
    EXPECT_EQ(Text(s), u"\u00e9\u4e2d");
    EXPECT_FALSE(s.ReadFromFile(file));
}

TEST(V_StringRecordFile, NarrowRecordsStopAtTheirFirstZero)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"narrow.bin");
    // Kind byte 1 marks one-byte characters. The second record counts four of them, but its text
    // ends at the zero after x, so y is dropped.
    WriteBytes(path, {1, 3, 0, 0, 0, 'a', 'b', 0, 1, 4, 0, 0, 0, 'x', 0, 'y', 0});
    V_File file;
    ASSERT_TRUE(file.OpenForRead(path.c_str()));
    V_String s;
    EXPECT_TRUE(s.ReadFromFile(file));
    EXPECT_EQ(Text(s), u"ab");
    EXPECT_TRUE(s.ReadFromFile(file));
    EXPECT_EQ(Text(s), u"x");
}

TEST(V_StringRecordFile, DamagedRecordsFail)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"bad.bin");
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The first case has three of the five head bytes. The others announce 6 and 9 bytes of
    // characters but carry 3 and 1.
    const Case cases[] = {
        {"head cut short", {0, 3, 0}},
        {"characters cut short", {0, 3, 0, 0, 0, 'a', 0, 'b'}},
        {"narrow characters cut short", {1, 9, 0, 0, 0, 'a'}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.bytes);
        V_File file;
        ASSERT_TRUE(file.OpenForRead(path.c_str()));
        V_String s;
        EXPECT_FALSE(s.ReadFromFile(file));
    }
}

TEST(V_StringRecordFile, RecordTooBigForTheStringFailsQuietlyAndStopsAfterTheCount)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"big.bin");
    // Count 101 stands for 100 characters and a zero, hence 202 bytes of text, where V_String32
    // holds 31 characters.
    std::vector<uint8_t> bytes = {0, 101, 0, 0, 0};
    bytes.resize(5 + 202, 'm');
    WriteBytes(path, bytes);
    V_File file;
    ASSERT_TRUE(file.OpenForRead(path.c_str()));
    // A record is data: one the string cannot hold fails without the warnings a programming error raises.
    V_String32 small;
    EXPECT_FALSE(small.ReadFromFile(file));
    int64_t position = 0;
    EXPECT_TRUE(file.GetPosition(position));
    // The head has been consumed and the characters have not, so a caller that went on reading
    // would take text for the next record's head.
    EXPECT_EQ(position, 5);

    // A count no string can hold is refused before anything is allocated for it.
    file.Close();
    WriteBytes(path, {0, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(file.OpenForRead(path.c_str()));
    V_String dynamic;
    EXPECT_FALSE(dynamic.ReadFromFile(file));
}
