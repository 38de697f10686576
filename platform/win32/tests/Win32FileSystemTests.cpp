/*
 * Runs the Win32-style file calls against a real folder and checks each outcome from two sides.
 * The tests name entries through folder.Path, in UTF-16 with backslashes, and through
 * folder.Native with std::filesystem, which shows the spelling, mode and links really on disk.
 * Names are often given in another case than the one they were made with, because lookups must
 * ignore case. GetLastError is read right after the failing call, since a later call may overwrite
 * it. Tests that touch the current folder or environment variables put them back, as that state is
 * shared by the whole process.
 */
#include "win32/Win32FileSystem.h"

#include "ScopedEnvironment.h"
#include "Win32TestFolder.h"
#include "win32/Win32CodePage.h"
#include "win32/Win32Error.h"
#include "win32/Win32File.h"
#include "win32/Win32Folders.h"
#include "win32/Win32Handle.h"
#include "win32/Win32Time.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{
// CREATE_ALWAYS empties a file that is already there, so the text becomes its whole content. The
// ASSERT returns from this helper only: the calling test carries on after a failed open and
// reports its own failures too.
void Put(const std::u16string& path, const std::string& text)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

// Reads through a standard stream on the translated path, so content checks do not rest on
// ReadFile. A file that cannot be opened gives an empty string, which means a comparison with
// non-empty text also proves that the file was found.
std::string Get(const std::u16string& path)
{
    std::ifstream in(Win32ToNativePath(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Takes any failure of the attribute query as absence, whatever its cause, and is true for folders
// as well as files.
bool Exists(const std::u16string& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// Follows one small tree from creation to removal, so the steps depend on each other: every
// refusal must leave the tree as it was for the next line.
TEST(Win32FileSystem, FoldersAreCreatedAndRemovedOneLevelAtATime)
{
    Win32TestFolder folder;
    // The parent x is not there yet, and missing parents are not made on the way, so the error
    // names the path and not the file.
    EXPECT_FALSE(CreateDirectoryW(folder.Path(u"x\\y").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(CreateDirectoryW(folder.Path(u"X").c_str(), nullptr));
    // The folder is stored as X, and a name that differs only in case counts as the same entry.
    EXPECT_FALSE(CreateDirectoryW(folder.Path(u"x").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // A missing template folder must fail before anything is made, otherwise the next call would
    // find x\y already there and fail.
    EXPECT_FALSE(CreateDirectoryExW(folder.Path(u"none").c_str(), folder.Path(u"x\\y").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryExW(u".", folder.Path(u"x\\y").c_str(), nullptr));
    // Compares the whole attribute value instead of testing one bit, so any additional attribute
    // would fail the check.
    EXPECT_EQ(GetFileAttributesW(folder.Path(u"X\\Y").c_str()), FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_FALSE(RemoveDirectoryW(folder.Path(u"x").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    Put(folder.Path(u"x\\file"), "f");
    // Each removal call refuses the other kind of entry with its own error: RemoveDirectoryW on a
    // file gives ERROR_DIRECTORY, DeleteFileW on a folder gives ERROR_ACCESS_DENIED.
    EXPECT_FALSE(RemoveDirectoryW(folder.Path(u"x\\file").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(DeleteFileW(folder.Path(u"x\\y").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileW(folder.Path(u"X\\FILE").c_str()));
    // The inner folder has to go first, because x is refused as long as it holds anything.
    EXPECT_TRUE(RemoveDirectoryW(folder.Path(u"x\\y").c_str()));
    EXPECT_TRUE(RemoveDirectoryW(folder.Path(u"x").c_str()));
    EXPECT_FALSE(Exists(folder.Path(u"x")));
    EXPECT_FALSE(DeleteFileW(folder.Path(u"x").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Win32FileSystem, CopyKeepsContentsAndHonoursFailIfExists)
{
    Win32TestFolder folder;
    const std::u16string source = folder.Path(u"Source.txt");
    const std::u16string target = folder.Path(u"target.txt");
    Put(source, "source bytes");
    Put(target, "old");

    // The third argument TRUE forbids overwriting. The content check after it proves that the
    // target was not emptied before the refusal.
    EXPECT_FALSE(CopyFileW(source.c_str(), target.c_str(), TRUE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(Get(target), "old");
    ASSERT_TRUE(CopyFileW(folder.Path(u"SOURCE.TXT").c_str(), target.c_str(), FALSE));
    EXPECT_EQ(Get(target), "source bytes");
    ASSERT_TRUE(CopyFileW(source.c_str(), folder.Path(u"new.txt").c_str(), TRUE));
    EXPECT_EQ(Get(folder.Path(u"new.txt")), "source bytes");
    EXPECT_EQ(Get(source), "source bytes");

    // A copy takes over the last write time of its source, so both files must compare equal even
    // though the target was written at another moment. The size is the length of "source bytes": 6
    // + 1 + 5 = 12.
    WIN32_FILE_ATTRIBUTE_DATA a, b;
    ASSERT_TRUE(GetFileAttributesExW(source.c_str(), GetFileExInfoStandard, &a));
    ASSERT_TRUE(GetFileAttributesExW(target.c_str(), GetFileExInfoStandard, &b));
    EXPECT_EQ(CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime), 0);
    EXPECT_EQ(b.nFileSizeLow, 12u);

    EXPECT_FALSE(CopyFileW(folder.Path(u"missing").c_str(), target.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Passing FALSE permits replacing an existing file, but not one marked read-only.
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(CopyFileW(source.c_str(), target.c_str(), FALSE));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(Win32FileSystem, MoveRenamesReplacesOnlyWhenAskedAndChangesCase)
{
    Win32TestFolder folder;
    const std::u16string a = folder.Path(u"a.txt");
    const std::u16string b = folder.Path(u"b.txt");
    Put(a, "A");
    Put(b, "B");

    // A plain move never replaces. Its error is ERROR_ALREADY_EXISTS, while the refused copy in
    // the test above reports ERROR_FILE_EXISTS.
    EXPECT_FALSE(MoveFileW(a.c_str(), b.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(MoveFileExW(a.c_str(), folder.Path(u"B.TXT").c_str(), MOVEFILE_REPLACE_EXISTING));
    EXPECT_FALSE(Exists(a));
    EXPECT_EQ(Get(b), "A");

    // Source and target are the same entry under a case-blind lookup, so this must count as a
    // rename and not as a collision with itself. Only the native checks can tell the spellings
    // apart, since Exists would accept either one.
    ASSERT_TRUE(MoveFileW(b.c_str(), folder.Path(u"B.txt").c_str()));
    EXPECT_TRUE(std::filesystem::exists(folder.Native() + "/B.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder.Native() + "/b.txt"));

    ASSERT_TRUE(CreateDirectoryW(folder.Path(u"dir").c_str(), nullptr));
    // The target folder is given as DIR though it was made as dir, so the case of parent folders
    // must be resolved for targets too. The next move then takes the folder along with its
    // content.
    ASSERT_TRUE(MoveFileW(folder.Path(u"b.txt").c_str(), folder.Path(u"DIR\\c.txt").c_str()));
    ASSERT_TRUE(MoveFileW(folder.Path(u"dir").c_str(), folder.Path(u"dir2").c_str()));
    EXPECT_EQ(Get(folder.Path(u"dir2\\C.TXT")), "A");
    EXPECT_FALSE(MoveFileW(folder.Path(u"nothing").c_str(), folder.Path(u"x").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Win32FileSystem, FileTimesSetAndReadBack)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"timed.bin");
    Put(path, "t");
    // The third field is the day of the week, so this reads 10 March 2005, 13:05:09.042.
    // SystemTimeToFileTime ignores the weekday.
    SYSTEMTIME when = {2005, 3, 4, 10, 13, 5, 9, 42};
    FILETIME written;
    ASSERT_TRUE(SystemTimeToFileTime(&when, &written));
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The null pointers leave the creation and access times alone; only the last write time is
    // set.
    ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &written));
    FILETIME back;
    ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &back));
    CloseHandle(file);
    // The comparison is exact, so the 42 milliseconds must survive as well. The second check goes
    // by path after the handle is closed, which shows that closing does not stamp a new time.
    EXPECT_EQ(Win32FileTimeToU64(back), Win32FileTimeToU64(written));
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(Win32FileTimeToU64(data.ftLastWriteTime), Win32FileTimeToU64(written));
}

TEST(Win32FileSystem, ProcessFoldersComeBackAsSystemPaths)
{
    Win32TestFolder folder;
    // The current folder belongs to the whole process, so it is remembered here and set back
    // below, before the test folder is destroyed.
    char16_t saved[1024];
    ASSERT_GT(GetCurrentDirectoryW(1024, saved), 0u);

    ASSERT_TRUE(CreateDirectoryW(folder.Path(u"Work").c_str(), nullptr));
    // Entered as WORK, but the folder must be reported back as Work, the spelling it has on disk.
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path(u"WORK").c_str()));
    char16_t current[1024];
    const std::u16string expected = folder.Path(u"Work");
    EXPECT_EQ(GetCurrentDirectoryW(4, current), expected.size() + 1); // too small: the size needed
    // On success the count leaves out the terminator, while the too-small case above includes it.
    // A caller can therefore tell the two apart by comparing the result with its buffer size.
    EXPECT_EQ(GetCurrentDirectoryW(1024, current), expected.size());
    EXPECT_EQ(std::u16string(current), expected);
    // A relative name must resolve against the folder just set, which the read through the full
    // path confirms.
    Put(u"relative.txt", "r");
    EXPECT_EQ(Get(folder.Path(u"work\\Relative.TXT")), "r");
    EXPECT_FALSE(SetCurrentDirectoryW(folder.Path(u"none").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    ASSERT_TRUE(SetCurrentDirectoryW(saved));

    char16_t module[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    ASSERT_GT(length, 0u);
    // Paths begin at a root backslash and carry no drive letter.
    EXPECT_EQ(module[0], u'\\');
    EXPECT_NE(std::u16string(module).find(u"platform_win32_tests"), std::u16string::npos);
    char16_t tiny[4];
    // Unlike GetCurrentDirectoryW, this call does not return the size needed. It fills the buffer,
    // returns the buffer size and sets the error: with 4 units, three characters and a terminator
    // at index 3.
    EXPECT_EQ(GetModuleFileNameW(nullptr, tiny, 4), 4u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(tiny[3], 0);

    // TMPDIR is given with a trailing slash, and the result must still end in exactly one
    // backslash.
    VorneTest::ScopedEnvironment tmp("TMPDIR", folder.Native() + "/");
    char16_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    EXPECT_EQ(std::u16string(temp), folder.Path() + u"\\");

    ULARGE_INTEGER available, total, free;
    ASSERT_TRUE(GetDiskFreeSpaceExW(folder.Path().c_str(), &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    // The space available to the caller can be smaller than the free space of the volume, for
    // example under a quota, but not larger.
    EXPECT_LE(available.QuadPart, free.QuadPart);
}

TEST(Win32FileSystem, SpecialFoldersMapToXdgFolders)
{
    Win32TestFolder folder;
    // These objects hold the variables for the length of the test, so the lookups see only the
    // test folder and not the settings of the user who runs it.
    VorneTest::ScopedEnvironment home("HOME", folder.Native());
    VorneTest::ScopedEnvironment config("XDG_CONFIG_HOME", folder.Native() + "/cfg");
    VorneTest::ScopedEnvironment data("XDG_DATA_HOME", folder.Native() + "/data");
    std::filesystem::create_directories(folder.Native() + "/cfg");
    std::filesystem::create_directories(folder.Native() + "/Docs");
    // The comment line has to be skipped and $HOME expanded from the environment, which makes the
    // documents folder the Docs folder created above.
    std::ofstream(folder.Native() + "/cfg/user-dirs.dirs") << "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n";

    char16_t path[MAX_PATH];
    struct Case
    {
        int csidl;
        std::u16string expected;
    };
    const Case cases[] = {
        {CSIDL_APPDATA, folder.Path(u"cfg")},
        {CSIDL_PERSONAL, folder.Path(u"Docs")},
        {CSIDL_PROFILE, folder.Path()},
    };
    for (const Case& c : cases)
    {
        ASSERT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK) << c.csidl;
        EXPECT_EQ(std::u16string(path), c.expected);
    }
    // The data folder has deliberately not been created. Without CSIDL_FLAG_CREATE a mapped folder
    // that is absent is a failure; with the flag the same request creates it and succeeds.
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), E_FAIL);
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path),
              S_OK);
    EXPECT_EQ(std::u16string(path), folder.Path(u"data"));
    EXPECT_EQ(GetFileAttributesW(path), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x7777, nullptr, SHGFP_TYPE_CURRENT, path), E_INVALIDARG);

    // The cache folder has no CSIDL; a relative XDG value is not taken, as the XDG rules say.
    {
        VorneTest::ScopedEnvironment cache("XDG_CACHE_HOME", "relative/cache");
        EXPECT_EQ(Win32GetCacheFolder(), folder.Path(u".cache"));
    }
    // The trailing slash of the variable must not show up in the returned path.
    VorneTest::ScopedEnvironment cache("XDG_CACHE_HOME", folder.Native() + "/cached/");
    EXPECT_EQ(Win32GetCacheFolder(), folder.Path(u"cached"));
}

TEST(Win32FileSystem, ReplaceKeepsTheReplacedFilesModeAndName)
{
    Win32TestFolder folder;
    const std::u16string replaced = folder.Path(u"Doc.txt");
    Put(replaced, "old");
    Put(folder.Path(u"new.tmp"), "new");
    using std::filesystem::perms;
    // This is mode 0750. It has execute bits that a newly written data file normally lacks, so a
    // mode taken over from new.tmp would show.
    const perms mode = perms::owner_all | perms::group_read | perms::group_exec;
    std::filesystem::permissions(folder.Native() + "/Doc.txt", mode);

    // DOC.TXT finds Doc.txt, and the result keeps that stored name. The replacement file is used
    // up, so its old name must be gone afterwards.
    ASSERT_TRUE(ReplaceFileW(folder.Path(u"DOC.TXT").c_str(), folder.Path(u"new.tmp").c_str(), nullptr, 0, nullptr,
                             nullptr));
    EXPECT_EQ(Get(replaced), "new");
    EXPECT_EQ(std::filesystem::status(folder.Native() + "/Doc.txt").permissions(), mode);
    EXPECT_FALSE(Exists(folder.Path(u"new.tmp")));

    // Replacing needs a file to replace: a missing target is a failure and is not created from the
    // replacement.
    Put(folder.Path(u"again.tmp"), "x");
    EXPECT_FALSE(ReplaceFileW(folder.Path(u"missing.txt").c_str(), folder.Path(u"again.tmp").c_str(), nullptr, 0,
                              nullptr, nullptr));
    // A read-only target is refused with its own error code, and its content must stay whole.
    ASSERT_TRUE(SetFileAttributesW(replaced.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(ReplaceFileW(replaced.c_str(), folder.Path(u"again.tmp").c_str(), nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_UNABLE_TO_REMOVE_REPLACED);
    EXPECT_EQ(Get(replaced), "new");
}

TEST(Win32FileSystem, RemoveTreeTakesLinksAsThemselvesAndLeavesFilesInUse)
{
    Win32TestFolder folder;
    const std::string native = folder.Native();
    // The tree is built with std::filesystem because it needs links and a file name containing a
    // backslash, which a Win32 path would read as a separator.
    std::filesystem::create_directories(native + "/outside");
    std::ofstream(native + "/outside/kept.txt") << "k";
    std::filesystem::create_directories(native + "/tree/sub/deeper");
    std::ofstream(native + "/tree/sub/deeper/a.txt") << "a";
    // On a POSIX file system this is one file inside tree whose name is "..\outside.txt". Joined
    // into a Win32 path it would point out of the tree, so the removal has to work with the name
    // as it is stored.
    std::ofstream(native + "/tree/..\\outside.txt") << "a";
    std::filesystem::create_directory_symlink(native + "/outside", native + "/tree/sub/out");
    // A link to itself can never be resolved, so it can only be removed as a link.
    std::filesystem::create_symlink(native + "/tree/loop", native + "/tree/loop");

    // Opened without FILE_SHARE_DELETE, which keeps the file from being deleted until the handle
    // is closed.
    HANDLE held = CreateFileW(folder.Path(u"tree\\sub\\deeper\\a.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // One file in use makes the result false but does not stop the work: a.txt stays, while the
    // link beside its folder is already gone.
    EXPECT_FALSE(Win32RemoveTree(folder.Path(u"TREE").c_str()));
    EXPECT_TRUE(std::filesystem::exists(native + "/tree/sub/deeper/a.txt"));
    EXPECT_FALSE(std::filesystem::exists(native + "/tree/sub/out"));
    CloseHandle(held);

    EXPECT_TRUE(Win32RemoveTree(folder.Path(u"tree").c_str()));
    EXPECT_FALSE(std::filesystem::exists(native + "/tree"));
    // The link pointed at this folder, so the file would be lost if the removal had followed
    // links.
    EXPECT_EQ(Get(folder.Path(u"outside\\kept.txt")), "k");
    EXPECT_FALSE(Win32RemoveTree(folder.Path(u"tree").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// The sample data a test process generates once lives in folders made before any death test forks. Forked here, in a
// program that never loads the GL driver: a forked copy of a process whose driver runs threads can hang at its exit.
TEST(Win32TestFolder, AForkedChildsExitLeavesTheFoldersItsParentMade)
{
    // Made before the fork and destroyed at exit, in the child as in the parent.
    static Win32TestFolder shared;
    const std::string kept = shared.Native() + "/kept.txt";
    std::ofstream(kept) << "kept";
    // EXPECT_EXIT runs the statement in a child process. std::exit matters here because it runs
    // the destructors of static objects, so the child destroys its copy of shared, and the
    // parent's file must survive that.
    EXPECT_EXIT(std::exit(0), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(std::filesystem::exists(kept));
}
