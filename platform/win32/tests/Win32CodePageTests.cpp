/*
 * Checks the conversions between UTF-16 and the ANSI code page or UTF-8, both through the string
 * helpers and through the counted Windows calls. The cases sit at the edges: unassigned bytes,
 * characters the target lacks, buffers too small and malformed UTF-8.
 */
#include "win32/Win32CodePage.h"

#include <gtest/gtest.h>

#include <string>

TEST(Win32CodePage, AnsiIsWindows1252)
{
    // 0x80 and 0x99 differ from Latin-1 here, while 0x81 has no character in the code page and
    // passes through as U+0081, so it survives the way back.
    const char ansi[] = "a\x80\x99\xE9\x81";
    const std::u16string wide = Win32AnsiToUtf16(ansi);
    EXPECT_EQ(wide, (std::u16string{u'a', 0x20AC, 0x2122, 0x00E9, 0x0081}));
    EXPECT_EQ(Win32Utf16ToAnsi(wide), std::string(ansi));
    EXPECT_EQ(Win32Utf16ToAnsi(u"\x4E2D"), "?");
}

TEST(Win32CodePage, CountedConversionFollowsWindowsRules)
{
    char16_t out[8] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4); // size asked, with the zero
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, out, 8), 4);
    EXPECT_EQ(std::u16string(out), u"abc");
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, out, 2), 0); // too small
    char narrow[8] = {};
    // Three bytes: x, the euro sign as 0x80, and the zero that a length of -1 includes.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"x\x20AC", -1, narrow, 8, nullptr, nullptr), 3);
    EXPECT_STREQ(narrow, "x\x80");
}

TEST(Win32CodePage, Utf8RoundTripsSurrogatePairs)
{
    // U+1F600 takes two UTF-16 units but one four-byte UTF-8 sequence, so the pair must be joined
    // before encoding.
    const std::u16string text = u"a\u00E9\U0001F600z";
    EXPECT_EQ(Win32Utf8ToUtf16(Win32Utf16ToUtf8(text)), text);
    EXPECT_EQ(Win32Utf16ToUtf8(u"\u00E9"), "\xC3\xA9");
}

// Well-formed UTF-8 is exactly what converts to UTF-16 and back unchanged; settings files tell their encoding so.
TEST(Win32CodePage, WellFormedUtf8IsWhatRoundTrips)
{
    const struct
    {
        const char* what;
        std::string bytes;
        bool isUtf8;
    } cases[] = {
        {"ASCII", "VDF=C:\\data", true},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"the last scalar value", "\xF4\x8F\xBF\xBF", true},
        {"Latin-1", "caf\xE9", false},
        {"an overlong form", "\xC0\xAF", false},
        {"an overlong three-byte form", "\xE0\x80\xAF", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut short", "\xE2\x82", false},
        {"a stray continuation byte", "a\x80", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Win32IsUtf8(c.bytes), c.isUtf8);
        EXPECT_EQ(Win32Utf16ToUtf8(Win32Utf8ToUtf16(c.bytes)) == c.bytes, c.isUtf8);
    }
}
