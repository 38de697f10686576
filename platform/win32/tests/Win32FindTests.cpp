/*
 * Checks how names are matched against wildcards and which entries of a folder a search hands out.
 * The matcher is tested directly with a table. The search is tested through List, which walks a
 * whole find handle and returns the names, on folders filled by Touch or natively.
 */
#include "win32/Win32Find.h"

#include "Win32TestFolder.h"
#include "win32/Win32CodePage.h"
#include "win32/Win32Error.h"
#include "win32/Win32File.h"
#include "win32/Win32FileSystem.h"
#include "win32/Win32Handle.h"
#include "win32/Win32Path.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Only the size matters, so the content is just that many x characters; 0 makes an empty file.
void Touch(const std::u16string& path, DWORD bytes = 0)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::vector<char> data(bytes, 'x');
    DWORD written;
    WriteFile(file, data.data(), bytes, &written, nullptr);
    CloseHandle(file);
}

// The names a pattern lists, in the order found, with "/" after folders.
std::vector<std::string> List(const std::u16string& pattern)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    // A search that finds nothing gives an empty list, just like one that fails. Tests that need
    // the reason call FindFirstFileW themselves.
    HANDLE find = FindFirstFileW(pattern.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    // The first call has already filled data with a match, so it is stored before the next one is
    // requested.
    do
        names.push_back(Win32Utf16ToUtf8(data.cFileName) +
                        ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? "/" : ""));
    while (FindNextFileW(find, &data));
    // Shows that the loop stopped because the matches ran out and not because of some other
    // failure.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(find));
    return names;
}
} // namespace

TEST(Win32Find, WildcardsMatchCaseInsensitively)
{
    struct Case
    {
        std::u16string name, pattern;
        bool matches;
    };
    // A question mark needs exactly one character, so "a?c" rejects "ac". "*.*" also accepts names
    // without a dot. The accented pair does not match although it differs only in case.
    const Case cases[] = {
        {u"Terrain.VRP", u"*.vrp", true}, {u"terrain.vrp", u"T*N.VRP", true},
        {u"a.b.c", u"*.c", true},         {u"abc", u"a?c", true},
        {u"ac", u"a?c", false},           {u"abc", u"*", true},
        {u"noext", u"*.*", true},         {u"abc", u"ab", false},
        {u"ab", u"abc", false},           {u"aXbXc", u"a*b*c", true},
        {u"aXbX", u"a*b*c", false},       {u"", u"*", true},
        {u"file.dat", u"FILE.DAT", true}, {u"\u00E9", u"\u00C9", false},
        {u"x.tga", u"*.dds", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Win32MatchesWildcard(c.name, c.pattern), c.matches)
            << Win32Utf16ToUtf8(c.name) << " ~ " << Win32Utf16ToUtf8(c.pattern);
}

TEST(Win32Find, ListsMatchesInNameOrderAndSkipsDotNames)
{
    Win32TestFolder folder;
    ASSERT_TRUE(CreateDirectoryW(folder.Path(u"Sub").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(folder.Path(u".git").c_str(), nullptr));
    Touch(folder.Path(u"b.DAT"), 3);
    Touch(folder.Path(u"A.dat"));
    Touch(folder.Path(u"c.txt"));
    Touch(folder.Path(u".hidden.dat"));

    // The order ignores case: sorted by character code, "Sub" would come before "b.DAT".
    EXPECT_EQ(List(folder.Path(u"*")), (std::vector<std::string>{"A.dat", "b.DAT", "c.txt", "Sub/"}));
    EXPECT_EQ(List(folder.Path(u"*.dat")), (std::vector<std::string>{"A.dat", "b.DAT"}));
    EXPECT_EQ(List(folder.Path(u"?.TXT")), (std::vector<std::string>{"c.txt"}));
    // The ".." is resolved before the search, and the result carries the name as stored, not as
    // typed.
    EXPECT_EQ(List(folder.Path(u"SUB\\..\\B.dat")), (std::vector<std::string>{"b.DAT"}));
    // Names with a leading dot are listed only when the pattern itself asks for the dot.
    EXPECT_EQ(List(folder.Path(u".h*")), (std::vector<std::string>{".hidden.dat"}));

    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(folder.Path(u"b.dat").c_str(), &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL);
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    FindClose(find);

    EXPECT_EQ(FindFirstFileW(folder.Path(u"*.none").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing folder and a folder without matches are told apart by the error.
    EXPECT_EQ(FindFirstFileW(folder.Path(u"missing\\*").c_str(), &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(FindClose(INVALID_HANDLE_VALUE));
}

TEST(Win32Find, NamesNoSystemPathCanAddressAreNotListed)
{
    Win32TestFolder folder;
    // Created natively, since on a POSIX file system a backslash is an ordinary character in a
    // name. The bytes FF FE are not valid UTF-8 and so have no UTF-16 form.
    for (const char* name : {"plain.txt", "..\\up.txt", "a\\b", "\xff\xfe.bin", "caf\xc3\xa9.txt"})
        std::ofstream(folder.Native() + "/" + name) << "x";
    EXPECT_EQ(List(folder.Path(u"*")), (std::vector<std::string>{"caf\xc3\xa9.txt", "plain.txt"}));
    EXPECT_TRUE(Win32IsAddressableName("caf\xc3\xa9.txt"));
    for (const char* name : {"..", ".", "..\\up.txt", "\xff\xfe.bin", ""})
        EXPECT_FALSE(Win32IsAddressableName(name)) << name;
}
