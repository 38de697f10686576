/*
 * Pins the behaviour of the growable string: growth and its limit, searching, editing, number
 * conversion, comparison, the binary record and the narrow copy. Many tests run a table of cases
 * and name the failing one by its index or value. Make and Record prepare strings and their stored
 * bytes for the others. Two kinds of failure are kept apart: misuse by the calling code raises an
 * assertion, announced beforehand with ExpectAssertion, while bad record data just returns false.
 */
#include "V_Standard/text/V_String.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/text/V_StringFixed.h"
#include "win32/Win32Clipboard.h"
#include "win32/Win32Types.h"
#include "StringText.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using VorneTest::Text;
using VorneTest::ExpectAssertion;

namespace
{
V_String Make(const char16_t* text)
{
    // Starts from a default string and assigns, so short texts keep the initial capacity of 64
    // that the memory usage test counts on.
    V_String s;
    s = text;
    return s;
}

std::vector<uint8_t> Record(const V_String& s)
{
    // A record needs 5 bytes of head plus two for each character and the zero; an empty string
    // stores no zero. For ab that is 5 + 3 * 2 = 11. Passing the exact size shows that no spare
    // room is needed.
    std::vector<uint8_t> bytes((s.GetSize() ? s.GetSize() + 1 : 0) * 2 + 5);
    uint32_t written = 0;
    EXPECT_TRUE(s.WriteToMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), written));
    EXPECT_EQ(written, bytes.size());
    return bytes;
}
} // namespace

TEST(V_String, NewStringHasCapacity64AndGrowsToExactlyWhatIsNeeded)
{
    V_String s;
    EXPECT_EQ(s.GetCapacity(), 64u);
    EXPECT_EQ(s.GetSize(), 0u);
    s.Append(V_String(std::u16string(100, u'x').c_str()));
    // Growth is not rounded up: 100 characters give a capacity of 100.
    EXPECT_EQ(s.GetCapacity(), 100u);
    EXPECT_EQ(s.GetSize(), 100u);
}

TEST(V_String, AppendPastTheLimitRaisesTheLimitAssertionAndCutsAtCapacity)
{
    V_String s(std::u16string(4000, u'a').c_str());
    ExpectAssertion(u"V_String maximum size limit hit.");
    ExpectAssertion(u"WARNING: String is about to be truncated.");
    // 4000 + 200 would pass the limit of 4096, so the string does not grow at all, not even to
    // 4096. With the capacity full at 4000, none of the appended text fits.
    s.Append(V_String(std::u16string(200, u'b').c_str()));
    EXPECT_EQ(s.GetSize(), 4000u);
    EXPECT_EQ(s.GetCapacity(), 4000u);
}

TEST(V_String, FormattingBeyondTheLimitKeeps4096Characters)
{
    const std::u16string big(5000, u'q');
    ExpectAssertion(u"WARNING: String was truncated because we can't handle strings that large.");
    // Unlike Append, formatting grows up to the limit and cuts there, so 4096 of the 5000
    // characters stay.
    V_String s(u"%s", big.c_str());
    EXPECT_EQ(s.GetSize(), 4096u);

    const std::string narrow(5000, 'n');
    ExpectAssertion(u"WARNING: String was truncated because we can't handle strings that large.");
    V_String n("%s", narrow.c_str());
    EXPECT_EQ(Text(n), std::u16string(4096, u'n'));
}

TEST(V_String, FormatsWideAndNarrow)
{
    // In a wide format, %hs takes a narrow string; in the narrow format below, the byte E9 widens
    // to U+00E9.
    EXPECT_EQ(Text(V_String(u"%s=%d %hs", u"a", 42, "n")), u"a=42 n");
    EXPECT_EQ(Text(V_String("%s %u %%", "ab\xE9", 7u)), u"ab\u00E9 7 %");
}

TEST(V_String, SearchesFollowTheirStartRules)
{
    // V_STRING_NOT_FOUND as the start means that the whole text is searched, from whichever end
    // the method begins. A start equal to the size, 6 here, finds nothing in either direction.
    // Starting at 2, b is found at 4 to the right and a at 0 to the left. An empty search text is
    // not found, nor is one longer than the string.
    const V_String s = Make(u"abcabc");
    struct Case
    {
        uint32_t got, want;
    } cases[] = {
        {s.FindFromLeft(u'b', V_STRING_NOT_FOUND), 1},
        {s.FindFromLeft(u'b', 2), 4},
        {s.FindFromLeft(u'b', 6), V_STRING_NOT_FOUND},
        {s.FindFromLeft(u'B', 0, false), 1},
        {s.FindFromRight(u'a', V_STRING_NOT_FOUND), 3},
        {s.FindFromRight(u'a', 2), 0},
        {s.FindFromRight(u'a', 6), V_STRING_NOT_FOUND},
        {s.FindStringFromLeft(Make(u"ca"), V_STRING_NOT_FOUND), 2},
        {s.FindStringFromLeft(Make(u""), 0), V_STRING_NOT_FOUND},
        {s.FindStringFromLeft(Make(u"abcabcx"), 0), V_STRING_NOT_FOUND},
        {s.FindStringFromRight(Make(u"abc"), V_STRING_NOT_FOUND), 3},
        {s.FindStringFromRight(Make(u"abc"), 2), 0},
        {s.FindStringFromRight(Make(u"ABC"), V_STRING_NOT_FOUND, false), 3},
    };
    // The searches have already run while the table was being filled, so a failure is traced by
    // its case number.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(V_String, EditingOperations)
{
    // KeepRange takes two inclusive indexes, so 1 and 3 leave bcd, and an end beyond the text
    // empties the string. TruncateAfter keeps the character at its index and also empties the
    // string when the index is outside. Delete and Mid take a start and a count, and a count that
    // is too large stops at the end of the text.
    struct Case
    {
        // Insert ignores a position beyond the end, and inserting a string into itself must read
        // the text before shifting it. Trim without an argument removes spaces, tabs, line ends
        // and form feeds but leaves vertical tabs. The pad functions take the final length, not
        // the number of characters to add.
        const char16_t* start;
        // A plain function pointer suffices because the lambdas capture nothing. Replace goes on
        // behind the text it has put in, so turning a into aa ends after three replacements.
        // AppendWide treats its argument as a format, which turns %% into %, while AppendAnsi
        // keeps %s as it stands.
        void (*edit)(V_String&);
        const char16_t* want;
    } cases[] = {
        {u"abcde", [](V_String& s) { s.KeepRange(2, 9); }, u""},
        {u"abcde", [](V_String& s) { s.KeepRange(1, 3); }, u"bcd"},
        {u"abc", [](V_String& s) { s.TruncateAfter(1); }, u"ab"},
        {u"abc", [](V_String& s) { s.TruncateAfter(3); }, u""},
        {u"abcdef", [](V_String& s) { s.Delete(1, 2); }, u"adef"},
        {u"abcdef", [](V_String& s) { s.Delete(4, 99); }, u"abcd"},
        {u"abcdef", [](V_String& s) { s.Mid(2, 3); }, u"cde"},
        {u"abcdef", [](V_String& s) { s.Mid(4, 30); }, u"ef"},
        {u"abef", [](V_String& s) { s.Insert(2, Make(u"cd")); }, u"abcdef"},
        {u"ab", [](V_String& s) { s.Insert(3, Make(u"x")); }, u"ab"},
        {u"ab", [](V_String& s) { s.Insert(0, s); }, u"abab"},
        {u"  x \t\n\f\r", [](V_String& s) { s.Trim(); }, u"x"},
        {u"\vx\v", [](V_String& s) { s.Trim(); }, u"\vx\v"},
        {u"xxyxx", [](V_String& s) { s.Trim(u'x'); }, u"y"},
        {u"xxxx", [](V_String& s) { s.TrimLeft(u'x'); }, u""},
        {u"7", [](V_String& s) { s.PadLeft(3, u'0'); }, u"007"},
        {u"7", [](V_String& s) { s.PadRight(3, u'-'); }, u"7--"},
        {u"aBc", [](V_String& s) { s.MakeUpper(); }, u"ABC"},
        {u"aBc_", [](V_String& s) { s.MakeLower(); }, u"abc_"},
        {u"ababx", [](V_String& s) { EXPECT_EQ(s.Replace(Make(u"ab"), Make(u"")), 1u); }, u"abx"},
        {u"a-a-a", [](V_String& s) { EXPECT_EQ(s.Replace(Make(u"a"), Make(u"aa")), 3u); }, u"aa-aa-aa"},
        {u"AxA", [](V_String& s) { EXPECT_EQ(s.ReplaceChar(u'a', u'b', false), 2u); }, u"bxb"},
        {u"12", [](V_String& s) { s.AppendWide(u"100%%"); }, u"12100%"},
        {u"12", [](V_String& s) { s.AppendAnsi("%s"); }, u"12%s"},
        {u"", [](V_String& s) { s.AppendUnsigned(4000000000u); }, u"4000000000"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        V_String s = Make(cases[i].start);
        // Some edits check a returned count themselves, so a case can fail here as well as in the
        // comparison below.
        cases[i].edit(s);
        EXPECT_EQ(Text(s), cases[i].want) << "case " << i;
    }
}

TEST(V_String, MidOutsideTheTextAssertsAndKeepsIt)
{
    V_String s = Make(u"abc");
    ExpectAssertion(u"index < m_Size");
    // Index 3 equals the size and is already outside the text, so the call asserts and changes
    // nothing.
    s.Mid(3, 1);
    EXPECT_EQ(Text(s), u"abc");
}

TEST(V_String, NumbersAndDoubles)
{
    EXPECT_EQ(Text(V_String(uint32_t{4294967295u})), u"4294967295");
    // The lowest value is written as a subtraction because 2147483648 does not fit in an int
    // before the minus sign is applied.
    EXPECT_EQ(Text(V_String(int32_t{-2147483647 - 1})), u"-2147483648");
    EXPECT_EQ(Text(V_String(uint64_t{18446744073709551615ull})), u"18446744073709551615");
    // The number of decimals is an upper bound: closing zeros are dropped, but one decimal stays.
    // So 2.5 with three decimals gives 2.5, 2.0 with none still gives 2.0, and 0.0001 with three
    // rounds to 0.0.
    struct Case
    {
        double value;
        int decimals;
        const char16_t* want;
    } cases[] = {
        {2.5, 3, u"2.5"},     {3.0, 2, u"3.0"},     {100.0, 1, u"100.0"}, {2.0, 0, u"2.0"},
        {0.0001, 3, u"0.0"},  {1.25, 40, u"1.25"},  {-1.0, 2, u"-1.0"},   {0.125, 5, u"0.125"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(V_String(c.value, c.decimals)), c.want) << c.value;
}

TEST(V_String, ParsesNumbersWithoutTheLocale)
{
    // Leading spaces are skipped and parsing stops at the first character that is not a digit.
    EXPECT_EQ(Make(u"  -42xyz").ToInt(), -42);
    EXPECT_EQ(Make(u"").ToInt(), 0);
    EXPECT_FLOAT_EQ(Make(u"1.5e2").ToFloat(), 150.0f);
}

TEST(V_String, ComparesAndHashes)
{
    // The hash multiplies by 33 and adds the next character, starting from 0, so the empty string
    // hashes to 0.
    EXPECT_EQ(Make(u"ab").GetHash(), 97u * 33u + 98u);
    EXPECT_EQ(Make(u"").GetHash(), 0u);
    EXPECT_TRUE(Make(u"abc").IsEqual(Make(u"abc")));
    EXPECT_TRUE(Make(u"abc") != Make(u"abC"));
    EXPECT_GT(Make(u"a_b").Compare(Make(u"A_B")), 0);
    EXPECT_EQ(Make(u"a_b").Compare(Make(u"A_B"), false), 0);
    EXPECT_LT(Make(u"a_").Compare(Make(u"AB"), false), 0); // '_' sorts before letters
    // The first text sets how many characters are compared, which makes this a prefix test: ab
    // matches the start of abc.
    EXPECT_TRUE(V_String::CompareChars(u"ab", u"abc"));
    EXPECT_FALSE(V_String::CompareChars(u"abd", u"abc"));
    EXPECT_TRUE(V_String::CompareChars(u"AB", u"abc", false));
}

TEST(V_String, WildcardMatching)
{
    // The string holds the pattern and the argument is the text. A question mark stands for
    // exactly one character, an asterisk for none or more.
    struct Case
    {
        const char16_t* pattern;
        const char16_t* text;
        bool match;
    } cases[] = {
        {u"*.txt", u"a.txt", true}, {u"*.txt", u".txt", true}, {u"*.txt", u"a.tx", false},
        {u"ab*", u"ab", true},      {u"a?c", u"abc", true},    {u"a?c", u"abcd", false},
        {u"a*c", u"abbbc", true},   {u"abc", u"abd", false},   {u"*", u"", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Make(c.pattern).WildCompare(Make(c.text)), c.match)
            << VorneTest::ToUtf8(c.pattern) << " ~ " << VorneTest::ToUtf8(c.text);

    ExpectAssertion(u"Only one '*' allowed");
    // A second asterisk is refused with an assertion and no match, although the pattern would fit
    // abc.
    EXPECT_FALSE(Make(u"a*b*c").WildCompare(Make(u"abc")));
}

TEST(V_String, ParsesGuids)
{
    GUID g;
    Make(u"01234567-89AB-cdef-0123-456789ABCDEF").ToGUID(g);
    EXPECT_EQ(g.Data1, 0x01234567u);
    EXPECT_EQ(g.Data2, 0x89ABu);
    EXPECT_EQ(g.Data3, 0xCDEFu);
    // The last eight bytes are stored in the order they are written, while the first three groups
    // are read as numbers.
    const uint8_t bytes[8] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(std::memcmp(g.Data4, bytes, 8), 0);
    // The last group is one digit short. Data1 still holds the value of the successful parse, so
    // the zero shows that a failure clears it.
    Make(u"01234567-89AB-cdef-0123-456789ABCDE").ToGUID(g);
    EXPECT_EQ(g.Data1, 0u);
    // The length is right here, but a plus sign takes the place of the first hyphen.
    Make(u"01234567+89AB-cdef-0123-456789ABCDEF").ToGUID(g);
    EXPECT_EQ(g.Data1, 0u);
}

TEST(V_String, RecordBytes)
{
    EXPECT_EQ(Record(Make(u"")), (std::vector<uint8_t>{0, 0, 0, 0, 0}));
    EXPECT_EQ(Record(Make(u"ab")), (std::vector<uint8_t>{0, 3, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0}));
}

TEST(V_String, RecordRoundTripsUpToTheLargestString)
{
    // The lengths cover the empty string, both sides of the initial capacity of 64 and the limit
    // of 4096.
    for (uint32_t length : {0u, 1u, 63u, 64u, 65u, 4096u})
    {
        std::u16string text(length, u'z');
        // Each seventh character gets 0x100 added, so a high byte lost on the way would show; at i
        // = 7 the character is 0x68 + 0x100 = 0x168.
        for (uint32_t i = 0; i < length; ++i)
            text[i] = static_cast<char16_t>(u'a' + i % 26 + (i % 7 == 0 ? 0x100 : 0));
        V_String s = Make(text.c_str());
        const std::vector<uint8_t> bytes = Record(s);
        V_String back;
        uint32_t read = 0;
        ASSERT_TRUE(back.ReadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), read)) << length;
        EXPECT_EQ(read, bytes.size());
        EXPECT_TRUE(back.IsEqual(s)) << length;
    }
}

TEST(V_String, RecordIntoFixedStringAcceptsItsLongestText)
{
    // The record's count is 32 because it includes the zero, while the capacity is 31. Comparing
    // the count itself with the capacity would refuse a text that fits.
    V_String32 full(std::u16string(31, u'k').c_str());
    const std::vector<uint8_t> bytes = Record(full);
    V_String32 back;
    uint32_t read = 0;
    EXPECT_TRUE(back.ReadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), read));
    EXPECT_TRUE(back.IsEqual(full));
}

TEST(V_String, NarrowRecordStopsAtItsCount)
{
    // Count 3 covers "ab" and its zero; the bytes after the record must not be read as text.
    const uint8_t bytes[] = {1, 3, 0, 0, 0, 'a', 'b', 0, 'X', 'Y'};
    V_String s;
    uint32_t read = 0;
    // The size passed is 5 + 3 = 8, which leaves X and Y outside the record though they are in the
    // array.
    ASSERT_TRUE(s.ReadFromMemory(bytes, 8, read));
    EXPECT_EQ(Text(s), u"ab");
    EXPECT_EQ(read, 8u);
    // A narrow record whose count ends without a zero keeps exactly its count of characters.
    const uint8_t unterminated[] = {1, 2, 0, 0, 0, 'c', 'd', 'Z', 'Z'};
    ASSERT_TRUE(s.ReadFromMemory(unterminated, 7, read));
    EXPECT_EQ(Text(s), u"cd");
}

TEST(V_String, BadRecordsAreRefused)
{
    V_String s = Make(u"keep");
    // Starts at a value the calls should not leave, so the 0 below must have been written by the
    // failed read.
    uint32_t read = 99;
    const uint8_t shortHeader[] = {0, 3, 0};
    EXPECT_FALSE(s.ReadFromMemory(shortHeader, 3, read));
    EXPECT_EQ(read, 0u);
    const uint8_t truncated[] = {0, 3, 0, 0, 0, 'a', 0, 'b'};
    EXPECT_FALSE(s.ReadFromMemory(truncated, sizeof(truncated), read));
    // The head was complete and counts as read; the characters after it were not.
    EXPECT_EQ(read, 5u);
    const uint8_t hugeCount[] = {0, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0};
    EXPECT_FALSE(s.ReadFromMemory(hugeCount, sizeof(hugeCount), read));
    // None of the three failed reads has touched the text, whereas the valid empty record below
    // clears it.
    EXPECT_EQ(Text(s), u"keep");
    const uint8_t empty[] = {0, 0, 0, 0, 0};
    EXPECT_TRUE(s.ReadFromMemory(empty, 5, read));
    EXPECT_EQ(read, 5u);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(V_String, RecordTooBigForTheStringIsRefusedQuietly)
{
    // Records are data; the capacity warnings stay for programming errors.
    const std::vector<uint8_t> bytes = Record(Make(std::u16string(100, u'w').c_str()));
    V_String32 fixed(u"keep");
    uint32_t read = 0;
    EXPECT_FALSE(fixed.ReadFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), read));
    // As when reading from a file, the refusal comes after the 5-byte head and before any
    // characters.
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(Text(fixed), u"keep");

    std::vector<uint8_t> tooLong = {0, 0, 0, 0, 0};
    // The count includes the zero, so this announces a text one character above the limit. The
    // bytes for it are all supplied below, so the refusal is due to the limit and not to missing
    // data.
    V_WriteU32(tooLong.data() + 1, V_STRING_ABSOLUTE_LARGEST_STRING_SIZE + 2);
    tooLong.resize(5 + 2 * (V_STRING_ABSOLUTE_LARGEST_STRING_SIZE + 2), 'w');
    V_String dynamic;
    EXPECT_FALSE(dynamic.ReadFromMemory(tooLong.data(), static_cast<uint32_t>(tooLong.size()), read));
}

TEST(V_String, WriteToMemoryNeedsRoomForTheRecord)
{
    uint8_t buffer[10];
    uint32_t written = 7;
    // The record of abc needs 5 + 4 * 2 = 13 bytes and the buffer has 10.
    ExpectAssertion(u"bufferSize >= requiredSize");
    EXPECT_FALSE(Make(u"abc").WriteToMemory(buffer, sizeof(buffer), written));
    EXPECT_EQ(written, 0u);
}

TEST(V_String, NarrowCopyFollowsChanges)
{
    V_String s = Make(u"caf\u00E9");
    EXPECT_STREQ(s.GetNarrow(), "caf\xE9");
    // The 64 characters of capacity cost two bytes each, and a third while the narrow copy exists.
    // The append discards that copy, which brings the factor back to 2, and the next GetNarrow
    // builds it anew.
    EXPECT_EQ(s.GetMemoryUsage(), 64u * 3 + 20);
    s.AppendWide(u"!");
    EXPECT_EQ(s.GetMemoryUsage(), 64u * 2 + 20);
    EXPECT_STREQ(s.GetNarrow(), "caf\xE9!");
}

TEST(V_String, ClipboardRoundTrip)
{
    V_String s = Make(u"clip \u00E9");
    s.CopyToClipboard();
    V_String back;
    back.GetFromClipboard();
    EXPECT_TRUE(back.IsEqual(s));
}

TEST(V_String, SafeCopyAndFormatReportWhetherTheTextFitted)
{
    // The size counts the closing zero, so three characters fit; abcd is cut to abc and reported
    // as not fitting.
    char16_t buffer[4];
    EXPECT_TRUE(V_SafeStringCopy(4, buffer, u"abc"));
    EXPECT_FALSE(V_SafeStringCopy(4, buffer, u"abcd"));
    EXPECT_EQ(std::u16string(buffer), u"abc");
    EXPECT_FALSE(V_SafeStringCopy(0, buffer, u"a"));
    EXPECT_TRUE(V_SafeFormat(buffer, 4, u"%d", 123));
    EXPECT_FALSE(V_SafeFormat(buffer, 4, u"%d", 1234));
    EXPECT_EQ(std::u16string(buffer), u"123");
}
