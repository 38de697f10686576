#include "win32/Win32CodePage.h"

#include <gtest/gtest.h>

TEST(Win32CodePage, AnsiIsWindows1252)
{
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
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"x\x20AC", -1, narrow, 8, nullptr, nullptr), 3);
    EXPECT_STREQ(narrow, "x\x80");
}

TEST(Win32CodePage, Utf8RoundTripsSurrogatePairs)
{
    const std::u16string text = u"a\u00E9\U0001F600z";
    EXPECT_EQ(Win32Utf8ToUtf16(Win32Utf16ToUtf8(text)), text);
    EXPECT_EQ(Win32Utf16ToUtf8(u"\u00E9"), "\xC3\xA9");
}
