/*
 * Converts paths between the backslash form the program uses, the native form and the display
 * form, and checks each result. Names starting with nonexistent serve where only the shape
 * matters; other cases run in a temporary folder, since conversion looks up existing names on disk
 * without regard to case.
 */
#include "win32/Win32Path.h"

#include "Win32TestFolder.h"
#include "win32/Win32CodePage.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

TEST(Win32Path, ShapesConvertWithoutLookup)
{
    struct Case
    {
        std::u16string system;
        std::string native;
    };
    const Case cases[] = {
        {u"\\nonexistent-root\\x.hvm", "/nonexistent-root/x.hvm"},
        {u"C:\\nonexistent-root\\x.hvm", "/nonexistent-root/x.hvm"},
        {u"d:nonexistent-rel\\y", "nonexistent-rel/y"},
        {u"nonexistent-rel/mixed\\seps", "nonexistent-rel/mixed/seps"},
        {u"\\nonexistent-root\\folder\\", "/nonexistent-root/folder/"},
        {u"\\nonexistent-root\\\u00E9t\u00E9", "/nonexistent-root/\xC3\xA9t\xC3\xA9"},
        {u"\\nonexistent-root\\.\\gone\\..\\..\\..\\x", "/x"},
        {u"..\\nonexistent-rel\\..\\..\\y\\.", "../../y"},
        {u".", "."},
        {u"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Win32ToNativePath(c.system), c.native) << Win32Utf16ToUtf8(c.system);
    EXPECT_EQ(Win32ToNativePath(static_cast<LPCWSTR>(nullptr)), "");
    EXPECT_EQ(Win32FromNativePath("/home/a/x.hvm"), u"\\home\\a\\x.hvm");
    EXPECT_EQ(Win32FromNativePath("rel/\xC3\xA9"), u"rel\\\u00E9");
}

// What a person reads or writes back names the file the program means, in the desktop's form.
TEST(Win32Path, DisplayPathsUseTheDesktopsSeparatorAndComeBackEitherWay)
{
    Win32TestFolder folder;
    std::filesystem::create_directories(folder.Native() + "/Levels");
    // LEVELS takes the spelling on disk, Levels; the map file does not exist, so its name stays as
    // written.
    EXPECT_EQ(Win32ToDisplayPath(folder.Path(u"LEVELS\\Map \u00E9.hvm")),
              Win32Utf8ToUtf16(folder.Native() + "/Levels/Map \xC3\xA9.hvm"));
    EXPECT_EQ(Win32ToDisplayPath(u"rel\\x"), u"rel/x");
    EXPECT_EQ(Win32FromDisplayPath(u"/home/a/x.hvm"), u"\\home\\a\\x.hvm");
    EXPECT_EQ(Win32FromDisplayPath(u"\\home\\a\\x.hvm"), u"\\home\\a\\x.hvm");
    EXPECT_EQ(Win32FromDisplayPath(Win32ToDisplayPath(folder.Path(u"Levels\\a.hvm"))), folder.Path(u"Levels\\a.hvm"));
}

TEST(Win32Path, ComponentsResolveCaseInsensitivelyAndMissingOnesStayAsWritten)
{
    Win32TestFolder folder;
    std::filesystem::create_directories(folder.Native() + "/a/b/c");
    std::ofstream(folder.Native() + "/a/b/c/file.dat") << "x";

    EXPECT_EQ(Win32ToNativePath(folder.Path(u"A\\B\\C\\FILE.DAT")), folder.Native() + "/a/b/c/file.dat");
    // B is found as b; New is missing, so it and what follows keep their spelling.
    EXPECT_EQ(Win32ToNativePath(folder.Path(u"a\\B\\New\\Sub.txt")), folder.Native() + "/a/b/New/Sub.txt");
    EXPECT_EQ(Win32ToNativePath(folder.Path(u"a\\b\\c\\New.txt")), folder.Native() + "/a/b/c/New.txt");
    EXPECT_EQ(Win32ToNativePath(folder.Path(u"a\\b\\c\\File.Dat")), folder.Native() + "/a/b/c/file.dat");
    // The missing folder and the .. after it cancel out, so it does not stop B from being found.
    EXPECT_EQ(Win32ToNativePath(folder.Path(u"A\\.\\missing\\..\\B")), folder.Native() + "/a/b");

    // An exact name wins over one that differs only in case.
    std::ofstream(folder.Native() + "/a/b/c/FILE.DAT") << "y";
    EXPECT_EQ(Win32ToNativePath(folder.Path(u"a\\b\\c\\FILE.DAT")), folder.Native() + "/a/b/c/FILE.DAT");
    // Neither file matches exactly, so one of the two must be picked; it is FILE.DAT, which comes
    // first in byte order.
    EXPECT_EQ(Win32ToNativePath(folder.Path(u"a\\b\\c\\File.Dat")), folder.Native() + "/a/b/c/FILE.DAT");

    EXPECT_TRUE(Win32NativeNamesEqualNoCase("Data_1.VRP", "data_1.vrp"));
    EXPECT_FALSE(Win32NativeNamesEqualNoCase("data", "data1"));
    EXPECT_FALSE(Win32NativeNamesEqualNoCase("\xC3\xA9", "\xC3\x89")); // only ASCII letters fold
}
