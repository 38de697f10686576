/*
 * Exercises file locks, temporary files and the save object that replaces a file's contents. A
 * save goes through Begin, writes to its handle, then Commit; dropped without Commit, it must
 * leave the old file as it was. Child processes and injected failures stop saves at chosen points,
 * after which Win32TakeUnfinishedSaves must report the damaged files and clear away the records.
 * The fixture points the cache folder, and with it the recovery folder, into each test's own
 * folder, so leftovers can be checked by listing names.
 */
#include "win32/Win32FileSave.h"

#include "FileSystemFaults.h"
#include "ScopedEnvironment.h"
#include "Win32TestFolder.h"
#include "win32/Win32CodePage.h"
#include "win32/Win32Error.h"
#include "win32/Win32File.h"
#include "win32/Win32FileSystem.h"
#include "win32/Win32Find.h"
#include "win32/Win32Folders.h"
#include "win32/Win32Handle.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using std::filesystem::perms;

std::string Read(const std::string& nativePath)
{
    std::ifstream in(nativePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const std::string& nativePath, const std::string& text)
{
    std::ofstream(nativePath, std::ios::binary | std::ios::trunc) << text;
}

// Lists one level, hidden names and folders included, so a forgotten temporary shows up as a
// difference between two sets.
std::set<std::string> Names(const std::string& nativeFolder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(nativeFolder))
        names.insert(entry.path().filename().string());
    return names;
}

// Every file (not folder) below a folder.
std::vector<std::string> FilesBelow(const std::string& nativeFolder)
{
    std::vector<std::string> files;
    // A folder that does not exist sets the error and gives an empty list instead of throwing, so
    // callers may ask about a cache folder that was not made.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(nativeFolder, ignored))
        if (!entry.is_directory())
            files.push_back(entry.path().string());
    return files;
}

// Shares reading, writing and deleting, so that several handles can be open on one file and only
// their locks get in each other's way.
HANDLE OpenExisting(const std::u16string& path, DWORD access)
{
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Flags of 0 ask for a shared lock. The zeroed OVERLAPPED puts the range at offset 0 with a length
// of 1, and failing at once keeps a conflict from hanging the test.
bool LockFirstByte(HANDLE handle, DWORD flags)
{
    OVERLAPPED range = {};
    return LockFileEx(handle, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range) != FALSE;
}

// A short write counts as failure even when the call itself succeeds.
bool WriteAll(HANDLE handle, const std::string& text)
{
    DWORD written = 0;
    return WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != FALSE &&
           written == text.size();
}

// Runs the work in a child process, which tells it is ready through a pipe and then waits to be killed. False when
// the child could not be started or did not get ready.
class HeldChild
{
public:
    // Returns in the parent only. The child runs the work, answers with one byte and stays in the
    // loop below, so that the handles the work opened remain open and the child does not run on
    // into the rest of the test.
    explicit HeldChild(const std::function<bool()>& work)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_Pid = ::fork();
        if (m_Pid == 0)
        {
            ::close(ready[0]);
            const char answer = work() ? 'y' : 'n';
            (void)!::write(ready[1], &answer, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        // Starting from 'n' covers a child that dies before it answers: the parent has closed its
        // own writing end, so the read then returns 0 instead of waiting.
        char answer = 'n';
        m_Ready = m_Pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    ~HeldChild() { Kill(); }
    bool IsReady() const { return m_Ready; }
    // May be called more than once, as the destructor calls it too. Waiting for the child matters:
    // once waitpid returns, the process has ended and its descriptors, with the locks on them, are
    // closed.
    void Kill()
    {
        if (m_Pid <= 0)
            return;
        ::kill(m_Pid, SIGKILL);
        int status = 0;
        ::waitpid(m_Pid, &status, 0);
        // Forgets the id, which the system may give to another process once the child has been
        // waited for.
        m_Pid = -1;
    }

private:
    pid_t m_Pid = -1;
    bool m_Ready = false;
};

// Every test keeps the recovery folder inside its own folder.
class Win32FileSaveTest : public testing::Test
{
protected:
    Win32FileSaveTest() : m_Cache("XDG_CACHE_HOME", m_Folder.Native() + "/cache") {}

    std::string Native(const std::string& name) const { return m_Folder.Native() + "/" + name; }
    std::u16string Path(const std::u16string& name) const { return m_Folder.Path(name); }
    std::string RecoveryFolder() const { return Win32ToNativePath(Win32GetSaveRecoveryFolder()); }

    // Must stay declared before m_Cache, whose initializer already uses this folder's path;
    // members are built in the order of their declaration.
    Win32TestFolder m_Folder;
    VorneTest::ScopedEnvironment m_Cache;
};
} // namespace

TEST(Win32FileLocks, ALockStopsTheLocksOfEveryOtherHandleAndProcessUntilItsHandleCloses)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"locked.bin");
    Write(folder.Native() + "/locked.bin", "data");

    // Four separate opens of one file, since locks belong to the handle: two readers, one handle
    // that may do both, and one that may only write.
    HANDLE first = OpenExisting(path, GENERIC_READ);
    HANDLE second = OpenExisting(path, GENERIC_READ);
    HANDLE writer = OpenExisting(path, GENERIC_READ | GENERIC_WRITE);
    HANDLE writeOnly = OpenExisting(path, GENERIC_WRITE);
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    ASSERT_NE(second, INVALID_HANDLE_VALUE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);

    EXPECT_TRUE(LockFirstByte(first, 0));
    EXPECT_TRUE(LockFirstByte(second, 0)); // shared locks go together
    EXPECT_FALSE(LockFirstByte(writer, LOCKFILE_EXCLUSIVE_LOCK));
    EXPECT_EQ(GetLastError(), ERROR_LOCK_VIOLATION);
    // Another process sees the locks of this one.
    HeldChild other(
        [&]
        {
            // The child needs a handle of its own. Those it inherited through fork share the
            // parent's locks and would prove nothing about another process.
            HANDLE own = OpenExisting(path, GENERIC_READ | GENERIC_WRITE);
            return own != INVALID_HANDLE_VALUE && !LockFirstByte(own, LOCKFILE_EXCLUSIVE_LOCK) &&
                   GetLastError() == ERROR_LOCK_VIOLATION;
        });
    EXPECT_TRUE(other.IsReady());

    // A shared lock needs read access; a range of no bytes is refused.
    EXPECT_FALSE(LockFirstByte(writeOnly, 0));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The fifth argument, the low half of the length, is 0 here; the handle itself could take a
    // lock, so the refusal comes from the range.
    OVERLAPPED range = {};
    EXPECT_FALSE(LockFileEx(writer, LOCKFILE_FAIL_IMMEDIATELY, 0, 0, 0, &range));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    // The child holds copies of these handles, and with them their locks, until it ends.
    other.Kill();
    OVERLAPPED whole = {};
    // Unlocking the first handle still leaves the second one's shared lock, so the exclusive
    // request fails. Closing the second handle releases that lock without an explicit unlock, and
    // then the writer gets its exclusive lock, which in turn shuts out the first handle.
    EXPECT_TRUE(UnlockFileEx(first, 0, 1, 0, &whole));
    EXPECT_FALSE(LockFirstByte(writer, LOCKFILE_EXCLUSIVE_LOCK));
    CloseHandle(second);
    EXPECT_TRUE(LockFirstByte(writer, LOCKFILE_EXCLUSIVE_LOCK));
    EXPECT_FALSE(LockFirstByte(first, 0));
    for (HANDLE handle : {first, writer, writeOnly})
        CloseHandle(handle);
}

TEST_F(Win32FileSaveTest, MakingATemporaryRemovesTheStaleOnesOfItsPatternAndNothingElse)
{
    Write(Native("outside.txt"), "outside");
    // The pattern is \".~\", eight hexadecimal digits in either case, then \".tmp\".
    const std::vector<std::string> stale = {".~0000dead.tmp", ".~0000BEEF.tmp"};
    // Near misses that must survive: seven digits, a longer ending, a character in front, a letter
    // that is not hexadecimal, and an ordinary file.
    const std::vector<std::string> others = {".~1234567.tmp", ".~12345678.tmpx", "x.~12345678.tmp", ".~1234567g.tmp",
                                             "level.hvm"};
    for (const std::string& name : stale)
        Write(Native(name), "stale");
    for (const std::string& name : others)
        Write(Native(name), "other");
    // The link and the folder below have matching names but are not regular files, so they must
    // stay, and so must the file the link points to.
    std::filesystem::create_symlink(Native("outside.txt"), Native(".~abcdef12.tmp"));
    std::filesystem::create_directory(Native(".~abcdef13.tmp"));

    // Temporaries in use: one held here, one held by another process.
    std::u16string heldHere;
    // Making a temporary is what triggers the clearing, so this call already removes the two stale
    // files.
    HANDLE held = Win32CreateTemporaryFile(m_Folder.Path().c_str(), GENERIC_WRITE, 0, 0, heldHere);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HeldChild other(
        [&]
        {
            // The child's call clears the folder as well and must spare the temporary the parent
            // holds.
            std::u16string heldThere;
            return Win32CreateTemporaryFile(m_Folder.Path().c_str(), 0, 0, 0, heldThere) != INVALID_HANDLE_VALUE;
        });
    ASSERT_TRUE(other.IsReady());
    std::set<std::string> temporaries;
    for (const std::string& name : Names(m_Folder.Native()))
        if (Win32IsTemporaryFileName(name))
            temporaries.insert(name);
    ASSERT_EQ(temporaries.size(), 4u); // the two held, the link and the folder
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(Native(name))) << name;

    std::u16string made;
    // The folder may also be given with a trailing backslash. This third call clears again while
    // two temporaries are in use.
    HANDLE another = Win32CreateTemporaryFile((m_Folder.Path() + u"\\").c_str(), GENERIC_WRITE, 0, 0, made);
    ASSERT_NE(another, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(std::filesystem::exists(Win32ToNativePath(heldHere)));
    for (const std::string& name : others)
        EXPECT_EQ(Read(Native(name)), "other") << name;
    EXPECT_TRUE(std::filesystem::is_symlink(Native(".~abcdef12.tmp")));
    EXPECT_TRUE(std::filesystem::is_directory(Native(".~abcdef13.tmp")));
    EXPECT_EQ(Read(Native("outside.txt")), "outside");

    // Listings never show them, not even to a pattern that asks for hidden names.
    WIN32_FIND_DATAW found;
    // Of the near misses, the three that begin with a dot are listed; \"x.~12345678.tmp\" does not
    // fit the pattern, and the real temporaries, the link and the folder are held back.
    std::set<std::u16string> listed;
    HANDLE find = FindFirstFileW(Path(u".*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    do
        listed.insert(found.cFileName);
    while (FindNextFileW(find, &found));
    FindClose(find);
    EXPECT_EQ(listed, (std::set<std::u16string>{u".~1234567.tmp", u".~12345678.tmpx", u".~1234567g.tmp"}));

    // A temporary whose holder is gone, however it ended, is stale.
    other.Kill();
    CloseHandle(held);
    CloseHandle(another);
    std::u16string last;
    // Closing the handle leaves the new file on disk, so it is expected below beside the link and
    // the folder, while the three temporaries whose holders are gone have been cleared.
    CloseHandle(Win32CreateTemporaryFile(m_Folder.Path().c_str(), 0, 0, 0, last));
    std::set<std::string> left;
    for (const std::string& name : Names(m_Folder.Native()))
        if (Win32IsTemporaryFileName(name))
            left.insert(name);
    EXPECT_EQ(left, (std::set<std::string>{".~abcdef12.tmp", ".~abcdef13.tmp",
                                           Win32Utf16ToUtf8(last.substr(last.rfind(u'\\') + 1))}));
}

TEST_F(Win32FileSaveTest, EveryKindOfFileIsSavedWholeWithItsLinksNamesAndMode)
{
    // One kind of target file. The check is called before the commit and again after the save has
    // gone, with the contents the file should have at that moment.
    struct Case
    {
        const char* name;
        std::function<void()> make;                             // the old file (or none)
        std::function<void(const std::string& contents)> check; // after the save, with the contents expected
    };
    const Case cases[] = {
        {"plain.txt",
         [&]
         {
             Write(Native("plain.txt"), "old");
             // Mode 0640, which the new contents must keep even if they arrive in a freshly made
             // file.
             std::filesystem::permissions(Native("plain.txt"),
                                          perms::owner_read | perms::owner_write | perms::group_read);
         },
         [&](const std::string& contents)
         {
             EXPECT_EQ(Read(Native("plain.txt")), contents);
             EXPECT_EQ(std::filesystem::status(Native("plain.txt")).permissions(),
                       perms::owner_read | perms::owner_write | perms::group_read);
         }},
        {"link.txt",
         [&]
         {
             Write(Native("real.txt"), "old");
             std::filesystem::permissions(Native("real.txt"), perms::owner_read | perms::owner_write);
             std::filesystem::create_symlink(Native("real.txt"), Native("link.txt"));
         },
         [&](const std::string& contents)
         {
             // The link must still be a link: the contents belong in the file it points to, which
             // keeps its own mode.
             EXPECT_TRUE(std::filesystem::is_symlink(Native("link.txt")));
             EXPECT_EQ(Read(Native("real.txt")), contents);
             EXPECT_EQ(std::filesystem::status(Native("real.txt")).permissions(),
                       perms::owner_read | perms::owner_write);
         }},
        {"one.txt",
         [&]
         {
             Write(Native("one.txt"), "old");
             std::filesystem::create_hard_link(Native("one.txt"), Native("two.txt"));
         },
         [&](const std::string& contents)
         {
             // A count of 2 with both names showing the same contents means the save wrote into
             // the shared file; renaming a new file over one name would have parted them.
             EXPECT_EQ(std::filesystem::hard_link_count(Native("one.txt")), 2u);
             EXPECT_EQ(Read(Native("one.txt")), contents);
             EXPECT_EQ(Read(Native("two.txt")), contents);
         }},
        {"new.txt", [] {},
         [&](const std::string& contents)
         {
             // There is no old file in this case, so any expected contents other than \"new\" mean
             // that the file must not exist.
             EXPECT_EQ(std::filesystem::exists(Native("new.txt")), contents == "new");
             if (contents == "new")
                 EXPECT_EQ(Read(Native("new.txt")), contents);
         }},
    };
    for (const Case& c : cases)
        for (const bool commit : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (commit ? " committed" : " abandoned"));
            // Starts each round from an empty folder, since both the committed and the abandoned
            // round call make for the same names.
            std::filesystem::remove_all(m_Folder.Native());
            std::filesystem::create_directories(m_Folder.Native());
            c.make();
            const std::set<std::string> before = Names(m_Folder.Native());
            {
                // The inner block ends the save before the checks below, so that the abandoned
                // round sees what the destructor leaves behind.
                Win32FileSave save;
                ASSERT_TRUE(save.Begin(Path(Win32Utf8ToUtf16(c.name)).c_str(), 0, 0));
                ASSERT_TRUE(WriteAll(save.GetHandle(), "new"));
                // Nothing reaches the file before the commit.
                c.check(c.name == std::string("new.txt") ? "" : "old");
                if (commit)
                    EXPECT_TRUE(save.Commit());
            }
            c.check(commit ? "new" : (c.name == std::string("new.txt") ? "" : "old"));
            std::set<std::string> expected = before;
            if (commit && c.name == std::string("new.txt"))
                expected.insert("new.txt");
            // A save may or may not have made the cache folder, so its name is left out of both
            // sets; that it holds no files is checked separately.
            expected.erase("cache");
            std::set<std::string> after = Names(m_Folder.Native());
            after.erase("cache");
            EXPECT_EQ(after, expected);
            EXPECT_TRUE(FilesBelow(Native("cache")).empty());
        }

    // A path without a folder names a file of the current folder, and so does its temporary file.
    char16_t current[MAX_PATH];
    // The current folder belongs to the whole process. The results are kept in variables and
    // checked after it is restored, so a failed save cannot leave later tests in the wrong folder.
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(m_Folder.Path().c_str()));
    Win32FileSave save;
    const bool begun = save.Begin(u"relative.txt", 0, 0);
    const bool committed = begun && WriteAll(save.GetHandle(), "new") && save.Commit();
    SetCurrentDirectoryW(current);
    EXPECT_TRUE(committed);
    EXPECT_EQ(Read(Native("relative.txt")), "new");
}

TEST_F(Win32FileSaveTest, AFileWhoseFolderTheUserMayNotWriteIsSavedThroughTheCacheFolder)
{
    const std::string locked = Native("locked");
    std::filesystem::create_directories(locked);
    std::filesystem::create_directories(Native("cache"));
    Write(locked + "/doc.txt", "old");
    // The file itself is writable by everyone, while its folder becomes 0555: the contents can be
    // overwritten, but no temporary can be made beside the file and nothing can be renamed over
    // it.
    std::filesystem::permissions(locked + "/doc.txt",
                                 perms::all & ~(perms::owner_exec | perms::group_exec | perms::others_exec));
    std::filesystem::permissions(locked, perms::owner_read | perms::owner_exec | perms::group_read | perms::group_exec |
                                             perms::others_read | perms::others_exec);
    // Another user needs search permission here to reach both the document and the cache below.
    std::filesystem::permissions(m_Folder.Native(), perms::others_exec, std::filesystem::perm_options::add);
    std::filesystem::permissions(Native("cache"), perms::all);

    const std::u16string path = Path(u"locked\\doc.txt");
    // Permission bits do not hold back root, so the save has to run without privileges for the
    // folder's mode to matter.
    EXPECT_TRUE(VorneTest::RunUnprivileged(
        [&]
        {
            Win32FileSave save;
            return save.Begin(path.c_str(), 0, 0) && WriteAll(save.GetHandle(), "new contents") && save.Commit();
        }));
    EXPECT_EQ(Read(locked + "/doc.txt"), "new contents");
    EXPECT_EQ(Names(locked), (std::set<std::string>{"doc.txt"}));
    EXPECT_TRUE(FilesBelow(Native("cache")).empty());

    // Without a cache folder to hold the copy of the old contents, the file is not touched.
    std::filesystem::permissions(Native("cache"), perms::owner_all);
    // With the cache now 0700, the other user can write neither beside the file nor in the cache.
    // Any of the three steps may be the one that fails; what counts is that the old contents stay.
    EXPECT_FALSE(VorneTest::RunUnprivileged(
        [&]
        {
            Win32FileSave save;
            return save.Begin(path.c_str(), 0, 0) && WriteAll(save.GetHandle(), "newer") && save.Commit();
        }));
    EXPECT_EQ(Read(locked + "/doc.txt"), "new contents");
}

TEST_F(Win32FileSaveTest, ASaveInPlaceKilledWhileWritingIsReportedOnceWithTheOldContents)
{
    Write(Native("level.hvm"), "old level");
    // The second name forces a save in place: the bytes must be copied over the shared file, and a
    // kill in the middle of that damages it.
    std::filesystem::create_hard_link(Native("level.hvm"), Native("other name.hvm"));
    const std::string contents(64 * 1024, 'n');

    ASSERT_TRUE(VorneTest::LeaveUnfinishedSave(Path(u"level.hvm"), contents));
    EXPECT_EQ(Read(Native("level.hvm")).size(), 16u * 1024u); // cut short: what the report is for

    const std::vector<Win32UnfinishedSave> saves = Win32TakeUnfinishedSaves();
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].m_File, Path(u"level.hvm"));
    // Searching backwards from position 0 tests for a prefix: the copy lies beside the file, under
    // the file's own name with \".~\" and more added.
    EXPECT_EQ(saves[0].m_Copy.rfind(Path(u"level.hvm.~"), 0), 0u) << Win32Utf16ToUtf8(saves[0].m_Copy);
    EXPECT_EQ(Read(Win32ToNativePath(saves[0].m_Copy)), "old level");
    // Taking the saves uses up their records, so a second call finds none and the user is told
    // once.
    EXPECT_TRUE(Win32TakeUnfinishedSaves().empty());
    EXPECT_TRUE(FilesBelow(RecoveryFolder()).empty());

    // The next save into the folder keeps the copy.
    Win32FileSave save;
    // Begin and Commit run in the folder that holds the copy. Its name starts with \"level.hvm\"
    // and not with \".~\", so it does not count as a stale temporary.
    ASSERT_TRUE(save.Begin(Path(u"level.hvm").c_str(), 0, 0));
    ASSERT_TRUE(WriteAll(save.GetHandle(), "new level"));
    ASSERT_TRUE(save.Commit());
    // Read through the second name, which shows that the two names still share one file after the
    // kill and the new save.
    EXPECT_EQ(Read(Native("other name.hvm")), "new level");
    EXPECT_EQ(Names(m_Folder.Native()),
              (std::set<std::string>{"cache", "level.hvm", "other name.hvm",
                                     Win32Utf16ToUtf8(saves[0].m_Copy.substr(saves[0].m_Copy.rfind(u'\\') + 1))}));
}

// Only a save killed while it copied the new contents over the file leaves the file damaged, and only it is
// reported; killed anywhere else, the file holds the whole old contents or the whole new ones, and a report would be
// a false alarm. Either way the next start removes the full-size temporary files the save had on record.
TEST_F(Win32FileSaveTest, OnlyASaveInPlaceKilledDuringItsCopyInIsReportedAndItsTemporariesGoAtTheNextStart)
{
    using VorneTest::SaveKill;
    const std::string oldContents = "old level";
    const std::string newContents(64 * 1024, 'n');
    std::filesystem::create_directories(RecoveryFolder());
    Write(Native("level.hvm"), oldContents);
    std::filesystem::create_hard_link(Native("level.hvm"), Native("other name.hvm"));
    // Each row gives the point of the kill, whether a report is due, and the contents the file
    // must then have.
    const struct
    {
        const char* what;
        SaveKill when;
        bool reported;
        const std::string* left; // null: cut short
    } cases[] = {
        {"while writing the new contents", SaveKill::kWhileWriting, false, &oldContents},
        {"with the copy kept, before the copy-in", SaveKill::kBeforeCopyIn, false, &oldContents},
        {"during the copy-in", SaveKill::kDuringCopyIn, true, nullptr},
        {"after the copy-in", SaveKill::kAfterCopyIn, false, &newContents},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Truncates and rewrites the same file instead of replacing it, so the second name stays
        // attached from one round to the next.
        Write(Native("level.hvm"), oldContents);
        ASSERT_TRUE(VorneTest::LeaveUnfinishedSave(Path(u"level.hvm"), newContents, c.when));
        const std::string left = Read(Native("level.hvm"));
        // A null pointer stands for the damaged file, which holds 16 KiB of the 64 KiB.
        if (c.left != nullptr)
            EXPECT_EQ(left, *c.left);
        else
            EXPECT_EQ(left.size(), 16u * 1024u);

        const std::vector<Win32UnfinishedSave> saves = Win32TakeUnfinishedSaves();
        ASSERT_EQ(saves.size(), c.reported ? 1u : 0u);
        // The exact set of names also proves that the temporaries are gone: a leftover would be
        // one name too many.
        std::set<std::string> expected = {"cache", "level.hvm", "other name.hvm"};
        if (c.reported)
        {
            EXPECT_EQ(Read(Win32ToNativePath(saves[0].m_Copy)), oldContents);
            expected.insert(Win32Utf16ToUtf8(saves[0].m_Copy.substr(saves[0].m_Copy.rfind(u'\\') + 1)));
        }
        EXPECT_EQ(Names(m_Folder.Native()), expected);
        EXPECT_TRUE(FilesBelow(RecoveryFolder()).empty());
        // Removes the reported copy so that the next round starts with the same three names.
        if (c.reported)
            std::filesystem::remove(Win32ToNativePath(saves[0].m_Copy));
    }
}

TEST_F(Win32FileSaveTest, AFailedWriteInPlacePutsTheOldContentsBackAndLeavesNoRecord)
{
    Write(Native("level.hvm"), "old level");
    std::filesystem::create_hard_link(Native("level.hvm"), Native("second.hvm"));
    Win32FileSave save;
    ASSERT_TRUE(save.Begin(Path(u"level.hvm").c_str(), 0, 0));
    ASSERT_TRUE(WriteAll(save.GetHandle(), std::string(64 * 1024, 'n')));
    {
        // The disk fills up part-way through the file.
        const VorneTest::ScopedFileSizeLimit full(16 * 1024);
        // The limit covers the commit alone. All 64 KiB were already written to the save's handle,
        // so it is the copy into the shared file that breaks off after 16 KiB and has to be
        // undone.
        EXPECT_FALSE(save.Commit());
    }
    // Reading the other name shows that the old bytes went back into the same file, not into a new
    // one under the first name.
    EXPECT_EQ(Read(Native("second.hvm")), "old level");
    EXPECT_EQ(std::filesystem::hard_link_count(Native("level.hvm")), 2u);
    EXPECT_EQ(Names(m_Folder.Native()), (std::set<std::string>{"cache", "level.hvm", "second.hvm"}));
    EXPECT_TRUE(FilesBelow(Native("cache")).empty());
    EXPECT_TRUE(Win32TakeUnfinishedSaves().empty());
}

TEST_F(Win32FileSaveTest, RecordsOfUnfinishedSavesAreReadAsOutsideInput)
{
    Write(Native("copy.old"), "old");
    const std::string copy = Win32Utf16ToUtf8(Path(u"copy.old"));
    const std::string file = Win32Utf16ToUtf8(Path(u"level.hvm"));
    std::filesystem::create_directories(RecoveryFolder());
    struct Case
    {
        const char* name;
        std::string bytes;
        bool reported;
    };
    // Built by count, because a string made from the literal \"\\0\" would stop at the zero and be
    // empty.
    const std::string z(1, '\0');
    // A valid record is a run of paths, each ended by a zero byte: the file and the copy of its
    // old contents, optionally followed by two temporaries. Hence two or four paths pass, while
    // one, three, a missing last zero, an empty file path, an oversized record or a copy that no
    // longer exists gives no report.
    const Case cases[] = {
        {"good.save", file + z + copy + z, true},
        // The temporaries a record names are removed only when they have the temporaries' names.
        {"four-paths.save",
         file + z + copy + z + Win32Utf16ToUtf8(Path(u"kept.txt")) + z + Win32Utf16ToUtf8(Path(u".~0000abcd.tmp")) + z,
         true},
        {"copy-gone.save", file + z + Win32Utf16ToUtf8(Path(u"gone.old")) + z, false},
        {"empty.save", "", false},
        {"one-path.save", file + z, false},
        {"three-paths.save", file + z + copy + z + copy + z, false},
        {"no-end.save", file + z + copy, false},
        {"empty-file.save", z + copy + z, false},
        {"huge.save", file + z + copy + std::string(70 * 1024, 'x') + z, false},
    };
    for (const Case& c : cases)
        Write(RecoveryFolder() + "/" + c.name, c.bytes);
    // Named as a temporary in the four-path record, but without a temporary's name, so it must
    // survive; the next file has such a name and must go.
    Write(Native("kept.txt"), "the user's");
    Write(Native(".~0000abcd.tmp"), "left by a killed save");
    Write(RecoveryFolder() + "/not-a-record.txt", file + z + copy + z);
    // A record whose save is still running elsewhere (its writer holds its lock) is neither reported nor removed.
    Write(RecoveryFolder() + "/running.save", file + z + copy + z);
    // Holds a shared lock on the record, as a save still running in another process would.
    HANDLE running = OpenExisting(Win32FromNativePath(RecoveryFolder() + "/running.save"), GENERIC_READ);
    ASSERT_TRUE(LockFirstByte(running, 0));

    const std::vector<Win32UnfinishedSave> saves = Win32TakeUnfinishedSaves();
    // Two reports: from \"good.save\" and \"four-paths.save\".
    ASSERT_EQ(saves.size(), 2u);
    for (const Win32UnfinishedSave& save : saves)
    {
        EXPECT_EQ(save.m_File, Path(u"level.hvm"));
        EXPECT_EQ(save.m_Copy, Path(u"copy.old"));
    }
    EXPECT_EQ(Read(Native("kept.txt")), "the user's");
    EXPECT_FALSE(std::filesystem::exists(Native(".~0000abcd.tmp")));
    // Records that gave no report are removed as well, so they are not read again at each start.
    // What stays is the locked record and the file without the \".save\" ending.
    EXPECT_EQ(Names(RecoveryFolder()), (std::set<std::string>{"not-a-record.txt", "running.save"}));
    CloseHandle(running);
    // Closing the handle released the lock, so the record now counts as left by a dead save and is
    // reported and removed.
    EXPECT_EQ(Win32TakeUnfinishedSaves().size(), 1u);
    EXPECT_EQ(Names(RecoveryFolder()), (std::set<std::string>{"not-a-record.txt"}));
}
