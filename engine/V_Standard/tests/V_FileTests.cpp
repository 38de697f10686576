/*
 * Tests V_File on real folders, mostly by acting through its '\' paths in any case and then
 * looking at the disk with std::filesystem and native streams, so an error shared by its reading
 * and writing cannot hide. The helpers at the top make pattern data, read and write natively, and
 * collect the paths of a walk. Many tests follow one order: open, transfer, Close, then check the
 * disk, because a file opened for writing replaces the old contents at Close and Close reports
 * earlier failures. Others cover walks, deletion, links, modes, size limits, buffering and files
 * held in memory.
 */
#include "V_Standard/files/V_File.h"

#include "V_Standard/system/V_DateTime.h"

#include "FileSystemFaults.h"
#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "win32/Win32.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
// The values run 3, 10, 17 and so on, cut to a byte. As 7 is odd, 256 different values pass before
// the pattern repeats, so data from a wrong offset differs unless it is off by a multiple of 256.
std::vector<uint8_t> PatternBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

// True when the returned count is the full size, so a short write is false. For an empty vector
// the answer says nothing, because 0 is also what a failure returns.
bool WriteWhole(const std::u16string& path, const std::vector<uint8_t>& bytes)
{
    return V_File::WriteFileFromBuffer(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size())) == bytes.size();
}

// Goes round V_File to see what is really on disk. A missing file reads as an empty string, just
// like an empty one.
std::string ReadNative(const std::string& nativePath)
{
    std::ifstream in(nativePath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary and closes at the end of the statement, so the text can be read back
// as soon as this returns.
void WriteNative(const std::string& nativePath, const std::string& text)
{
    std::ofstream(nativePath, std::ios::binary) << text;
}

// The names in a Linux folder, as they stand on disk.
std::set<std::string> NativeNames(const std::string& nativeFolder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(nativeFolder))
        names.insert(entry.path().filename().string());
    return names;
}

// The lambda captures nothing; the vector reaches it as userData. It answers true to go on, and
// the paths stay in the order in which the walk met them.
std::vector<std::u16string> Walk(const std::u16string& pattern, uint32_t flags)
{
    std::vector<std::u16string> found;
    V_File::ForEachFile(
        pattern.c_str(),
        [](const char16_t* path, void* userData, bool)
        {
            static_cast<std::vector<std::u16string>*>(userData)->push_back(path);
            return true;
        },
        &found, flags);
    return found;
}
} // namespace

TEST(V_File, WriteCreatesTheFoldersAndReadsBackByteEqualUnderAnyCase)
{
    Win32TestFolder folder;
    const std::vector<uint8_t> bytes = PatternBytes(1000);
    V_File file;
    ASSERT_TRUE(file.OpenForWrite(folder.Path(u"A\\b\\c\\file.dat").c_str()));
    EXPECT_TRUE(file.IsOpenWritable());
    // The two numbers are multiplied: 10 times 100 covers the 1000 bytes.
    EXPECT_TRUE(file.Write(bytes.data(), 10, 100));
    EXPECT_TRUE(file.Close());
    EXPECT_TRUE(V_File::IsFolder(folder.Path(u"A").c_str()));
    EXPECT_TRUE(V_File::IsFolder(folder.Path(u"A\\b\\").c_str()));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.Native() + "/A/b/c/file.dat"));

    // The second spelling differs from the name on disk in case alone and must open the same file.
    for (const char16_t* spelling : {u"A\\b\\c\\file.dat", u"a\\B\\C\\FILE.DAT"})
    {
        ASSERT_TRUE(file.OpenForRead(folder.Path(spelling).c_str()));
        uint32_t size = 0;
        ASSERT_TRUE(file.GetSize(size));
        ASSERT_EQ(size, bytes.size());
        std::vector<uint8_t> back(bytes.size());
        EXPECT_TRUE(file.Read(back.data(), 1, size));
        EXPECT_EQ(back, bytes);
        uint8_t extra = 0;
        // The 1000 bytes are used up, so asking for a single one more has to fail.
        EXPECT_FALSE(file.Read(&extra, 1, 1));
        V_String name;
        EXPECT_TRUE(file.GetFileName(name));
        // The name comes back as the caller spelled it, not as the disk has it.
        EXPECT_EQ(std::u16string(name.GetBuffer()), folder.Path(spelling));
    }
}

TEST(V_File, FindsMatchLettersInAnyCaseAndSkipNamesBeginningWithADot)
{
    Win32TestFolder folder;
    // 100%s.txt would go wrong if a name were ever used as a format text. Sub\.inner\x.txt has a
    // plain name inside a folder with a dot, so it must be skipped because of its folder.
    for (const char16_t* name : {u"Alpha.TXT", u"beta.txt", u"gamma.dat", u"100%s.txt", u".hidden.txt",
                                 u"Sub\\delta.Txt", u"Sub\\.inner\\x.txt"})
        ASSERT_TRUE(WriteWhole(folder.Path(name), PatternBytes(4)));

    struct Case
    {
        const char16_t* pattern;
        uint32_t flags;
        std::vector<std::u16string> expected;
    };
    // The pattern picks files, not the folders to enter: *.TXT with recursion reaches delta.Txt
    // although Sub does not match. *.dat for folders finds nothing, because gamma.dat is a file.
    const Case cases[] = {
        {u"*.txt", V_FOREACH_FILES, {u"100%s.txt", u"Alpha.TXT", u"beta.txt"}},
        {u"*.TXT", V_FOREACH_FILES | V_FOREACH_RECURSE, {u"100%s.txt", u"Alpha.TXT", u"beta.txt", u"Sub\\delta.Txt"}},
        {u"?ETA.*", V_FOREACH_FILES, {u"beta.txt"}},
        {u"*", V_FOREACH_FOLDERS, {u"Sub"}},
        {u"*", V_FOREACH_FILES | V_FOREACH_FOLDERS, {u"100%s.txt", u"Alpha.TXT", u"beta.txt", u"gamma.dat", u"Sub"}},
        {u"*.dat", V_FOREACH_FOLDERS, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<std::u16string> expected;
        for (const std::u16string& name : c.expected)
            expected.push_back(folder.Path(name));
        std::vector<std::u16string> found = Walk(folder.Path(c.pattern), c.flags);
        // The order of a folder listing is not fixed, so both lists are sorted. Comparing them
        // whole still shows a path that is missing, extra or handed out twice.
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << "pattern " << VorneTest::ToUtf8(c.pattern);
    }
}

TEST(V_File, WalkStopsAtOnceWhenTheCallbackSaysSoAlsoInsideASubFolder)
{
    Win32TestFolder folder;
    for (const char16_t* name : {u"Sub\\a.txt", u"Sub\\b.txt", u"Sub\\c.txt"})
        ASSERT_TRUE(WriteWhole(folder.Path(name), PatternBytes(1)));
    int calls = 0;
    const bool completed = V_File::ForEachFile(
        folder.Path(u"*.txt").c_str(),
        [](const char16_t*, void* userData, bool)
        {
            ++*static_cast<int*>(userData);
            return false;
        },
        &calls, V_FOREACH_FILES | V_FOREACH_RECURSE);
    EXPECT_FALSE(completed);
    // Three files match, so a count of 1 means that the stop inside Sub was also passed up to the
    // walk of the outer folder.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(V_File::ForEachFile(folder.Path(u"*").c_str(), nullptr, nullptr, V_FOREACH_FILES));
}

TEST(V_File, WalkThroughALinkBackUpTheTreeEnds)
{
    Win32TestFolder folder;
    ASSERT_TRUE(WriteWhole(folder.Path(u"a\\x.txt"), PatternBytes(1)));
    // The link leads back to its own parent, so the same x.txt can be reached as a\x.txt,
    // a\loop\x.txt, a\loop\loop\x.txt and so on.
    std::filesystem::create_directory_symlink(folder.Native() + "/a", folder.Native() + "/a/loop");
    const std::vector<std::u16string> found = Walk(folder.Path(u"*.txt"), V_FOREACH_FILES | V_FOREACH_RECURSE);
    ASSERT_FALSE(found.empty());
    // The shortest path must come first; how often the walk goes round the link is left open, as
    // long as no path grows beyond 260 characters.
    EXPECT_EQ(found.front(), folder.Path(u"a\\x.txt"));
    for (const std::u16string& path : found)
        EXPECT_LE(path.size(), 260u);
    // Deleting has to remove the link as an entry of its own; going through it would lead back
    // into the folder being deleted.
    EXPECT_TRUE(V_File::DeleteFolder(folder.Path(u"a").c_str()));
}

TEST(V_File, MemoryFileHoldsTheFileSizeAndAReadPastItsEndFailsInPlace)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"m.bin");
    const std::vector<uint8_t> bytes = PatternBytes(10);
    ASSERT_TRUE(WriteWhole(path, bytes));

    std::vector<uint8_t> callerBuffer(64, 0xEE);
    // The first pass reads into the caller's 64 bytes, the second passes null so that V_File
    // provides the block. Both must report the 10 bytes of the file and not the 64 of the buffer.
    for (bool ownBlock : {false, true})
    {
        V_File file;
        ASSERT_TRUE(file.OpenMemory(ownBlock ? nullptr : callerBuffer.data(), 64, path.c_str()));
        EXPECT_EQ(file.GetType(), V_FILE_TYPE_MEMORY);
        uint32_t size = 0;
        EXPECT_TRUE(file.GetSize(size));
        EXPECT_EQ(size, 10u);
        uint8_t head[6] = {};
        // Two times three is six bytes, which leaves four for the next read.
        EXPECT_TRUE(file.Read(head, 2, 3));
        EXPECT_TRUE(std::equal(head, head + 6, bytes.begin()));
        uint32_t got = 99;
        // Five bytes are asked for and four are left: a memory file then gives none and stays at
        // 6. A disk file differs here, as its ReadEx hands over what there is.
        EXPECT_FALSE(file.ReadEx(head, 1, 5, got));
        EXPECT_EQ(got, 0u);
        int64_t position = 0;
        EXPECT_TRUE(file.GetPosition(position));
        EXPECT_EQ(position, 6);
        // A count of 0 asks for nothing, so the null target is not a failure.
        EXPECT_TRUE(file.Read(nullptr, 4, 0));
        // The position may stand at the end, 10, but not one past it.
        EXPECT_TRUE(file.Seek(10));
        EXPECT_FALSE(file.Seek(11));
        EXPECT_FALSE(file.Write(head, 1, 1));
        EXPECT_TRUE(file.Close());
        EXPECT_FALSE(file.Close());
    }

    V_File file;
    std::vector<uint8_t> small(9);
    // The file has 10 bytes and the buffer 9. The open must fail as a whole and leave the V_File
    // closed, not filled with a cut copy.
    EXPECT_FALSE(file.OpenMemory(small.data(), 9, path.c_str()));
    EXPECT_FALSE(file.IsOpen());
    ASSERT_TRUE(V_File::WriteFileFromBuffer(folder.Path(u"empty.bin").c_str(), bytes.data(), 0) == 0);
    // Makes sure that an empty file stands there, whatever the call above left, so the next two
    // checks meet an empty file and not a missing one.
    std::ofstream(folder.Native() + "/empty.bin").close();
    EXPECT_FALSE(file.OpenMemory(nullptr, 0, folder.Path(u"empty.bin").c_str()));
    EXPECT_EQ(V_File::ReadWholeFile(folder.Path(u"empty.bin").c_str(), small.data(), 9), 0u);
}

TEST(V_File, SeekStopsAtTheEndForReadingButNotForWriting)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"s.bin");
    ASSERT_TRUE(WriteWhole(path, PatternBytes(100)));
    V_File file;
    ASSERT_TRUE(file.OpenForRead(path.c_str()));
    // Positions 0 to 100 are allowed when reading a file of 100 bytes. The end itself counts as a
    // valid place; the byte after it does not.
    EXPECT_TRUE(file.Seek(100));
    EXPECT_FALSE(file.Seek(101));
    EXPECT_FALSE(file.Seek(-1));
    EXPECT_TRUE(file.Seek(40));
    EXPECT_TRUE(file.Skip(10));
    int64_t position = 0;
    EXPECT_TRUE(file.GetPosition(position));
    EXPECT_EQ(position, 50);
    uint8_t bytes[60];
    uint32_t got = 0;
    // From 50, sixty bytes are asked for and fifty remain. ReadEx hands them over but answers
    // false, while ReadUpTo below does the same read and answers true: they differ in whether a
    // short read counts as failure.
    EXPECT_FALSE(file.ReadEx(bytes, 1, 60, got));
    EXPECT_EQ(got, 50u);
    EXPECT_TRUE(file.Seek(50));
    EXPECT_TRUE(file.ReadUpTo(bytes, 1, 60, got));
    EXPECT_EQ(got, 50u);
    // A disk file opened for reading still counts as writable; the system refuses the write.
    EXPECT_TRUE(file.IsOpenWritable());
    EXPECT_FALSE(file.Write(bytes, 1, 1));

    ASSERT_TRUE(file.OpenForUpdate(path.c_str()));
    // For writing, the position may pass the end. One byte written at 1000 makes the file 1001
    // bytes long.
    EXPECT_TRUE(file.Seek(1000));
    EXPECT_TRUE(file.Write(bytes, 1, 1));
    uint32_t size = 0;
    EXPECT_TRUE(file.GetSize(size));
    EXPECT_EQ(size, 1001u);
    // Truncate empties the file, although the position was at 1001 after the write; it does not
    // cut at the position.
    EXPECT_TRUE(file.Truncate());
    EXPECT_TRUE(file.GetSize(size));
    EXPECT_EQ(size, 0u);
}

TEST(V_File, SizeOfFiveGibibytesFailsIn32BitsOnly)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"big.bin");
    // The cast comes before the shift because 5 << 30 does not fit in a 32-bit int. The value is
    // 5368709120.
    const int64_t fiveGiB = int64_t(5) << 30;
    V_File file;
    ASSERT_TRUE(file.OpenForUpdate(path.c_str()));
    // Writing just the last byte gives the file its full size without sending 5 GiB to the disk.
    ASSERT_TRUE(file.Seek(fiveGiB - 1));
    const uint8_t last = 1;
    ASSERT_TRUE(file.Write(&last, 1, 1));
    uint32_t size = 123;
    // Cut to 32 bits the size would read as 1 GiB, a believable but wrong number, so the call has
    // to fail instead.
    EXPECT_FALSE(file.GetSize(size));
    uint64_t size64 = 0;
    EXPECT_TRUE(file.GetSize64(size64));
    EXPECT_EQ(size64, uint64_t(fiveGiB));
    file.Close();
    EXPECT_EQ(V_File::GetFileSize64(path.c_str()), uint64_t(fiveGiB));
}

TEST(V_File, RewritingKeepsTheOldFileUntilTheNewOneIsComplete)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"Data\\keep.txt");
    ASSERT_TRUE(WriteWhole(path, {'o', 'l', 'd'}));

    V_File file;
    // Spelled in another case, the open must find the existing Data/keep.txt and replace it, not
    // make a second file next to it.
    ASSERT_TRUE(file.OpenForWrite(folder.Path(u"DATA\\KEEP.TXT").c_str()));
    EXPECT_TRUE(file.Write("new text", 1, 8));
    // Looked at before Close: the new text must not be visible under the real name yet.
    EXPECT_EQ(ReadNative(folder.Native() + "/Data/keep.txt"), "old");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadNative(folder.Native() + "/Data/keep.txt"), "new text");

    // So does a file with a second name, which is written in place: the new contents are complete before the old
    // ones are touched.
    std::filesystem::create_hard_link(folder.Native() + "/Data/keep.txt", folder.Native() + "/second.txt");
    ASSERT_TRUE(file.OpenForWrite(path.c_str()));
    EXPECT_TRUE(file.Write("both names", 1, 10));
    // second.txt is another name of the same file. Putting a new file in place of keep.txt would
    // cut that tie and leave second.txt with the old text, which the check after Close would show.
    EXPECT_EQ(ReadNative(folder.Native() + "/second.txt"), "new text");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadNative(folder.Native() + "/second.txt"), "both names");
    // Takes the second name away and sets the text again, so the checks below start from a file
    // with a single name and known contents.
    ASSERT_TRUE(V_File::DeleteFile(folder.Path(u"second.txt").c_str()));
    ASSERT_TRUE(WriteWhole(path, {'n', 'e', 'w', ' ', 't', 'e', 'x', 't'}));

    // A failed write drops the new contents and the old file stays.
    ASSERT_TRUE(file.OpenForWrite(path.c_str()));
    EXPECT_TRUE(file.Write("partial", 1, 7));
    // Four bytes from a null pointer cannot be written. The failure sticks: Close answers false
    // although the seven bytes before it were accepted.
    EXPECT_FALSE(file.Write(nullptr, 1, 4));
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(ReadNative(folder.Native() + "/Data/keep.txt"), "new text");
    // Counts the entries of the folder: keep.txt alone, so no half-written helper file was left
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Native() + "/Data"),
                            std::filesystem::directory_iterator()),
              1);

    // A file that cannot be replaced is not touched.
    V_File reader;
    // The open reader stands in the way of a replacement, so the open for writing is refused at
    // once and not at Close. The reader is closed before the read-only case, so that refusal has a
    // single cause.
    ASSERT_TRUE(reader.OpenForRead(path.c_str()));
    EXPECT_FALSE(file.OpenForWrite(path.c_str()));
    reader.Close();
    ASSERT_TRUE(V_File::SetAttributes(V_FILE_ATTRIBUTE_READONLY, path.c_str()));
    EXPECT_FALSE(file.OpenForWrite(path.c_str()));
    EXPECT_EQ(ReadNative(folder.Native() + "/Data/keep.txt"), "new text");
}

TEST(V_File, AttributesReadOnlyAndDeleteClearsThemFirst)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"ro.txt");
    ASSERT_TRUE(WriteWhole(path, PatternBytes(3)));
    uint32_t flags = 0;
    EXPECT_TRUE(V_File::GetAttributes(flags, path.c_str()));
    EXPECT_EQ(flags, V_FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(V_File::SetAttributes(V_FILE_ATTRIBUTE_READONLY, path.c_str()));
    EXPECT_TRUE(V_File::GetAttributes(flags, path.c_str()));
    EXPECT_EQ(flags, V_FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(V_File::IsWritable(path.c_str()));
    // The file is still read-only here; the caller does not have to clear the attribute before
    // deleting.
    EXPECT_TRUE(V_File::DeleteFile(path.c_str()));
    EXPECT_FALSE(V_File::FileExists(path.c_str()));
    EXPECT_FALSE(V_File::GetAttributes(flags, path.c_str()));
    // The file is gone by now, and a missing file counts as writable because nothing prevents its
    // creation.
    EXPECT_TRUE(V_File::IsWritable(path.c_str()));
}

TEST(V_File, CopyReplacesAnExistingTargetAndMoveRenames)
{
    Win32TestFolder folder;
    const std::u16string source = folder.Path(u"src.bin");
    const std::u16string target = folder.Path(u"out\\dst.bin");
    ASSERT_TRUE(WriteWhole(source, PatternBytes(50)));
    ASSERT_TRUE(WriteWhole(target, PatternBytes(5)));
    EXPECT_TRUE(V_File::CopyFile(source.c_str(), target.c_str()));
    EXPECT_EQ(V_File::GetFileSize(target.c_str()), 50u);
    // A copy from a missing source must fail before it touches the target, which keeps its 50
    // bytes.
    EXPECT_FALSE(V_File::CopyFile(folder.Path(u"missing.bin").c_str(), target.c_str()));
    EXPECT_EQ(V_File::GetFileSize(target.c_str()), 50u);

    EXPECT_TRUE(V_File::MoveFile(source.c_str(), folder.Path(u"moved.bin").c_str()));
    EXPECT_FALSE(V_File::FileExists(source.c_str()));
    EXPECT_FALSE(V_File::MoveFile(source.c_str(), folder.Path(u"again.bin").c_str()));
    // A folder cannot be moved onto itself; the call fails and the folder stays for the next move.
    EXPECT_FALSE(V_File::MoveFolder(folder.Path(u"out").c_str(), folder.Path(u"out").c_str()));
    EXPECT_TRUE(V_File::MoveFolder(folder.Path(u"out").c_str(), folder.Path(u"out2").c_str()));
    EXPECT_TRUE(V_File::FileExists(folder.Path(u"out2\\dst.bin").c_str()));
}

TEST(V_File, FoldersAreCreatedTestedEmptiedAndDeletedWithHiddenFiles)
{
    Win32TestFolder folder;
    const std::u16string top = folder.Path(u"top");
    // Both questions are answered without a trace: neither x nor probe.txt may exist afterwards.
    EXPECT_TRUE(V_File::CanCreateFolder(folder.Path(u"x\\y\\z").c_str()));
    EXPECT_FALSE(V_File::IsFolder(folder.Path(u"x").c_str()));
    EXPECT_TRUE(V_File::CanCreateFile(folder.Path(u"probe.txt").c_str()));
    EXPECT_FALSE(V_File::FileExists(folder.Path(u"probe.txt").c_str()));

    EXPECT_TRUE(V_File::CreateFolder((top + u"\\a\\b\\").c_str()));
    EXPECT_TRUE(V_File::IsFolderEmpty((top + u"\\a\\b").c_str()));
    EXPECT_FALSE(V_File::IsFolderEmpty(top.c_str()));
    // A folder that does not exist is not reported as empty, so false does not prove that there is
    // something inside.
    EXPECT_FALSE(V_File::IsFolderEmpty(folder.Path(u"none").c_str()));
    ASSERT_TRUE(WriteWhole(top + u"\\a\\b\\.hidden", PatternBytes(2)));
    ASSERT_TRUE(WriteWhole(top + u"\\a\\file.txt", PatternBytes(2)));
    ASSERT_TRUE(WriteWhole(top + u"\\.dot\\x", PatternBytes(2)));
    // The folder now holds .hidden, but names with a dot are not seen, so it still counts as
    // empty. DeleteFolder below has to remove such files nevertheless, or the folders could not
    // go.
    EXPECT_TRUE(V_File::IsFolderEmpty((top + u"\\a\\b").c_str()));

    // A link inside is removed, never followed.
    ASSERT_TRUE(WriteWhole(folder.Path(u"outside\\kept.txt"), PatternBytes(2)));
    std::filesystem::create_directory_symlink(folder.Native() + "/outside", folder.Native() + "/top/a/link");
    std::filesystem::create_symlink(folder.Native() + "/outside/kept.txt", folder.Native() + "/top/file-link");
    // Read-only marks the file outside, because deleting clears that attribute on what it removes.
    // If the deletion went through a link, the file would be gone or would have lost its mark.
    ASSERT_TRUE(V_File::SetAttributes(V_FILE_ATTRIBUTE_READONLY, folder.Path(u"outside\\kept.txt").c_str()));

    EXPECT_TRUE(V_File::DeleteFolder((top + u"\\").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder.Native() + "/top"));
    EXPECT_TRUE(V_File::FileExists(folder.Path(u"outside\\kept.txt").c_str()));
    uint32_t flags = 0;
    EXPECT_TRUE(V_File::GetAttributes(flags, folder.Path(u"outside\\kept.txt").c_str()));
    EXPECT_EQ(flags, V_FILE_ATTRIBUTE_READONLY);
    // The root itself is refused.
    EXPECT_FALSE(V_File::DeleteFolder(u"\\"));
}

TEST(V_File, CurrentFolderComesBackWithoutTrailingSeparator)
{
    Win32TestFolder folder;
    char16_t saved[1024];
    // The current folder belongs to the whole process, so it is saved here and set again at the
    // end for the tests that follow.
    ASSERT_TRUE(V_File::GetCurrentFolder(saved, 1024));
    ASSERT_TRUE(V_File::SetCurrentFolder((folder.Path() + u"\\").c_str()));
    char16_t current[1024];
    EXPECT_TRUE(V_File::GetCurrentFolder(current, 1024));
    EXPECT_EQ(std::u16string(current), folder.Path());
    char16_t tiny[4];
    // Four characters cannot hold the path, and the call fails instead of handing out a cut one.
    EXPECT_FALSE(V_File::GetCurrentFolder(tiny, 4));

    // Deleting the current folder leaves the process in the root, as Windows would.
    ASSERT_TRUE(V_File::CreateFolder(folder.Path(u"cwd").c_str()));
    ASSERT_TRUE(V_File::SetCurrentFolder(folder.Path(u"cwd").c_str()));
    EXPECT_TRUE(V_File::DeleteFolder(folder.Path(u"CWD").c_str()));
    EXPECT_TRUE(V_File::GetCurrentFolder(current, 1024));
    // The root consists of nothing but its separator, and the trailing separator is dropped, so
    // the text is empty.
    EXPECT_EQ(std::u16string(current), u"");
    EXPECT_TRUE(V_File::SetCurrentFolder(saved));
}

TEST(V_File, ModifiedTimeIsTheLocalTimeOfTheLastWrite)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"t.bin");
    ASSERT_TRUE(WriteWhole(path, PatternBytes(1)));
    const FILETIME stamp = Win32FileTimeFromU64(133000000000000000ull); // a day in 2022, UTC
    ASSERT_TRUE(std::filesystem::exists(folder.Native() + "/t.bin"));
    V_File file;
    ASSERT_TRUE(file.OpenForUpdate(path.c_str()));
    // The null leaves the creation time alone; the last access and the last write both get the
    // stamp.
    ASSERT_TRUE(SetFileTime(file.GetDiskHandle(), nullptr, &stamp, &stamp));
    file.Close();
    FILETIME local;
    // The expected values go through the same conversion to local time, so the test holds in
    // whatever time zone it runs.
    ASSERT_TRUE(FileTimeToLocalFileTime(&stamp, &local));
    EXPECT_EQ(V_File::GetModifiedFileTime(path.c_str()), Win32FileTimeToU64(local));
    SYSTEMTIME expected;
    ASSERT_TRUE(FileTimeToSystemTime(&local, &expected));
    int32_t year, month, day, hour, minute, second;
    EXPECT_TRUE(V_File::GetModifiedTime(path.c_str(), year, month, day, hour, minute, second));
    EXPECT_EQ(year, expected.wYear);
    EXPECT_EQ(month, expected.wMonth);
    EXPECT_EQ(day, expected.wDay);
    EXPECT_EQ(hour, expected.wHour);
    EXPECT_EQ(minute, expected.wMinute);
    EXPECT_EQ(V_File::GetModifiedFileTime(folder.Path(u"none").c_str()), 0u);

    // The texts come through the date and time modes, in local time.
    V_String text;
    EXPECT_TRUE(V_File::GetModifiedDateString(path.c_str(), V_DATE_MODE_YYYY_MM_DD, text));
    V_String expectedDate;
    // The same layout as 2005-03-10: four digits for the year, two each for month and day. The
    // time below leaves its hour unpadded, as in 9:05:07.
    expectedDate.Format(u"%04d-%02d-%02d", expected.wYear, expected.wMonth, expected.wDay);
    EXPECT_TRUE(text == expectedDate);
    EXPECT_TRUE(V_File::GetModifiedTimeString(path.c_str(), V_TIME_MODE_24_SECONDS, text));
    V_String expectedTime;
    expectedTime.Format(u"%d:%02d:%02d", expected.wHour, expected.wMinute, expected.wSecond);
    EXPECT_TRUE(text == expectedTime);
    EXPECT_FALSE(V_File::GetCreatedTimeString(folder.Path(u"none").c_str(), V_TIME_MODE_24_SECONDS, text));
    // The text held a time from the call before, so a failure has to empty it and not leave the
    // old value for the caller to show.
    EXPECT_TRUE(text.IsEmpty());
}

TEST(V_File, DeleteFolderRemovesExactlyItsTreeWhateverTheNamesInside)
{
    Win32TestFolder folder;
    const std::string parent = folder.Native();
    WriteNative(parent + "/outside.txt", "keep");
    std::filesystem::create_directories(parent + "/precious");
    WriteNative(parent + "/precious/keep.txt", "keep");

    // Names Linux allows inside the folder that, joined into a '\' path, would name the files above.
    const std::string target = parent + "/target";
    // On Linux this is one folder name with backslashes in it. Joined to target as a '\' path, its
    // two steps up would lead to the real precious folder; the file ..\outside.txt made below
    // plays the same trick with one step.
    std::filesystem::create_directories(target + "/a\\..\\..\\precious");
    WriteNative(target + "/a\\..\\..\\precious/inner.txt", "x");
    WriteNative(target + "/..\\outside.txt", "x");
    WriteNative(target + "/plain.txt", "x");
    // These two bytes are not valid UTF-8, so the name has no exact UTF-16 form, yet the file has
    // to go with its folder.
    WriteNative(target + "/\xff\xfe.bin", "x");
    // One link leads nowhere and the next leads to itself. Both must be removed as entries, since
    // following them finds nothing.
    std::filesystem::create_symlink(parent + "/missing", target + "/dangling");
    std::filesystem::create_symlink(target + "/loop", target + "/loop");
    std::filesystem::create_directory_symlink(parent + "/precious", target + "/to-precious");

    // A walk hands out only paths that name what it found.
    const std::vector<std::u16string> found =
        Walk(folder.Path(u"target\\*"), V_FOREACH_FILES | V_FOREACH_FOLDERS | V_FOREACH_RECURSE);
    // Names with backslashes, the name that is not UTF-8 and the two broken links are left out.
    // The walk does go through to-precious, whereas the deletion below must not.
    EXPECT_EQ(found, (std::vector<std::u16string>{folder.Path(u"target\\plain.txt"),
                                                  folder.Path(u"target\\to-precious"),
                                                  folder.Path(u"target\\to-precious\\keep.txt")}));

    EXPECT_TRUE(V_File::DeleteFolder(folder.Path(u"target").c_str()));
    // symlink_status does not follow links, so a link left under this name would be noticed as
    // well.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(target)));
    EXPECT_EQ(ReadNative(parent + "/outside.txt"), "keep");
    EXPECT_EQ(ReadNative(parent + "/precious/keep.txt"), "keep");
    EXPECT_EQ(NativeNames(parent), (std::set<std::string>{"outside.txt", "precious"}));
}

TEST(V_File, DeleteFolderRemovesOnlyThePathNamedNeverItsCaseOrPatternSiblings)
{
    // The result says that no folder of that name is left, as it always has; a file of that name is no folder, and
    // stays.
    struct Case
    {
        // The name passed in, the answer expected from DeleteFolder, and the entries that must
        // still be in the folder afterwards.
        const char16_t* named;
        bool answer;
        std::set<std::string> left;
    };
    const std::set<std::string> all = {"DATA", "Data", "a?c", "abc", "axc", "data", "link"};
    // Data goes alone although DATA and data differ just in case. a?c is taken letter by letter,
    // so abc stays; A?C has no exact match and finds a?c. a* names nothing, which counts as
    // success. DATA is a file, and that exact match wins over the folders spelled differently, so
    // the answer is false; AXC finds a file too, and link leads to one.
    const Case cases[] = {
        {u"Data", true, {"DATA", "a?c", "abc", "axc", "data", "link"}},
        {u"a?c", true, {"DATA", "Data", "abc", "axc", "data", "link"}},
        {u"A?C", true, {"DATA", "Data", "abc", "axc", "data", "link"}},
        {u"a*", true, all},
        {u"DATA", false, all},
        {u"AXC", false, all},
        {u"link", false, all},
    };
    for (const Case& c : cases)
    {
        // Each case gets a folder of its own, because a deletion would change what the next one
        // finds.
        Win32TestFolder folder;
        for (const char* name : {"Data", "data", "abc", "a?c"})
            std::filesystem::create_directories(folder.Native() + "/" + name + "/inside");
        WriteNative(folder.Native() + "/DATA", "file");
        WriteNative(folder.Native() + "/axc", "file");
        std::filesystem::create_symlink(folder.Native() + "/axc", folder.Native() + "/link");
        EXPECT_EQ(V_File::DeleteFolder(folder.Path(c.named).c_str()), c.answer) << VorneTest::ToUtf8(c.named);
        EXPECT_EQ(NativeNames(folder.Native()), c.left) << VorneTest::ToUtf8(c.named);
        EXPECT_EQ(ReadNative(folder.Native() + "/axc"), "file");
    }

    // A name that does not exist as written is found in another case, and only that one.
    Win32TestFolder folder;
    std::filesystem::create_directories(folder.Native() + "/lower/inside");
    WriteNative(folder.Native() + "/lowerfile", "file");
    // LOWER is not there as written, so lower is taken. lowerfile merely begins with the same
    // letters and has to stay.
    EXPECT_TRUE(V_File::DeleteFolder(folder.Path(u"LOWER").c_str()));
    EXPECT_EQ(NativeNames(folder.Native()), (std::set<std::string>{"lowerfile"}));
}

TEST(V_File, APathLongerThanAPathNameIsRefusedBeforeAnythingIsTouched)
{
    Win32TestFolder folder;
    const std::u16string base = folder.Path();
    std::u16string longPath = base + u"\\";
    // Fills the name up with 'n' to 276 characters, 16 more than the 260 a path may have.
    longPath.append(276 - longPath.size(), u'n');
    ASSERT_EQ(longPath.size(), 276u);
    // What a path cut at 260 characters would name.
    const std::u16string cut = longPath.substr(0, V_PATHNAME_CAPACITY);
    // A file is put at the shortened name on purpose: if a call cut the long path silently, it
    // would hit this file, and the contents checked at the end would change.
    ASSERT_TRUE(WriteWhole(cut, {'o', 'l', 'd'}));

    const std::vector<uint8_t> bytes = PatternBytes(8);
    V_File file;
    EXPECT_FALSE(file.OpenForWrite(longPath.c_str()));
    EXPECT_FALSE(file.OpenForUpdate(longPath.c_str()));
    EXPECT_FALSE(file.OpenForRead(longPath.c_str()));
    EXPECT_EQ(V_File::WriteFileFromBuffer(longPath.c_str(), bytes.data(), 8), 0u);
    EXPECT_FALSE(V_File::CreateFolder((longPath + u"\\sub").c_str()));
    EXPECT_FALSE(V_File::CopyFile(cut.c_str(), longPath.c_str()));
    EXPECT_FALSE(V_File::DeleteFolder(longPath.c_str()));
    EXPECT_FALSE(V_File::IsFolder(longPath.c_str()));
    EXPECT_EQ(ReadNative(Win32ToNativePath(cut)), "old");
    // One entry means that the refused calls created nothing either, neither a file under the long
    // name nor a part of it.
    EXPECT_EQ(NativeNames(folder.Native()).size(), 1u);
}

TEST(V_File, SavingKeepsALinkItsTargetsModeAndTheOtherNamesOfTheFile)
{
    Win32TestFolder folder;
    const std::string native = folder.Native();
    using std::filesystem::perms;

    WriteNative(native + "/real.txt", "old");
    std::filesystem::create_symlink(native + "/real.txt", native + "/link.txt");
    // The save goes to the link's name, but the new contents must land in real.txt. Replacing the
    // entry itself would turn the link into a plain file and leave real.txt old.
    ASSERT_TRUE(WriteWhole(folder.Path(u"link.txt"), {'n', 'e', 'w'}));
    EXPECT_TRUE(std::filesystem::is_symlink(native + "/link.txt"));
    EXPECT_EQ(ReadNative(native + "/real.txt"), "new");

    WriteNative(native + "/mode.txt", "old");
    // Mode 0750, with an execute bit that a freshly made file would not normally have, so a
    // replacement that forgets to carry the mode over is noticed.
    std::filesystem::permissions(native + "/mode.txt", perms::owner_all | perms::group_read | perms::group_exec);
    ASSERT_TRUE(WriteWhole(folder.Path(u"mode.txt"), {'n', 'e', 'w'}));
    EXPECT_EQ(std::filesystem::status(native + "/mode.txt").permissions(),
              perms::owner_all | perms::group_read | perms::group_exec);
    EXPECT_EQ(ReadNative(native + "/mode.txt"), "new");

    WriteNative(native + "/one.txt", "old");
    std::filesystem::create_hard_link(native + "/one.txt", native + "/two.txt");
    // Both names must still be the same file afterwards. A replaced one.txt would have a link
    // count of 1 and leave two.txt with the old text.
    ASSERT_TRUE(WriteWhole(folder.Path(u"one.txt"), {'n', 'e', 'w'}));
    EXPECT_EQ(std::filesystem::hard_link_count(native + "/one.txt"), 2u);
    EXPECT_EQ(ReadNative(native + "/two.txt"), "new");

    EXPECT_EQ(NativeNames(native), (std::set<std::string>{"link.txt", "mode.txt", "one.txt", "real.txt", "two.txt"}));
}

TEST(V_File, AUserWhoMayWriteAFileButNotItsFolderCanSaveIt)
{
    Win32TestFolder folder;
    const std::string locked = folder.Native() + "/locked";
    std::filesystem::create_directories(locked);
    WriteNative(locked + "/doc.txt", "old");
    using std::filesystem::perms;
    // The modes set here are 0755 for the test folder, 0666 for doc.txt and 0555 for locked:
    // others may write the file, but no entry can be added, renamed or removed beside it.
    std::filesystem::permissions(folder.Native(), perms::owner_all | perms::group_read | perms::group_exec |
                                                      perms::others_read | perms::others_exec);
    std::filesystem::permissions(locked + "/doc.txt", perms::all & ~(perms::owner_exec | perms::group_exec |
                                                                     perms::others_exec));
    std::filesystem::permissions(locked, perms::owner_read | perms::owner_exec | perms::group_read |
                                             perms::group_exec | perms::others_read | perms::others_exec);

    // The new contents and the copy of the old wait in the user's cache folder instead.
    const std::string cache = folder.Native() + "/cache";
    std::filesystem::create_directories(cache);
    // Open to others, because the save runs under another user who has to create files here.
    std::filesystem::permissions(cache, perms::all);
    std::filesystem::permissions(folder.Native(), perms::others_exec, std::filesystem::perm_options::add);

    const std::u16string path = folder.Path(u"locked\\doc.txt");
    // Permissions do not hold root back, so the save runs without its rights. Putting a new file
    // in place of the old one needs write access to the folder, so doc.txt has to be rewritten
    // itself.
    EXPECT_TRUE(VorneTest::RunUnprivileged(
        [&]
        {
            ::setenv("XDG_CACHE_HOME", cache.c_str(), 1);
            return WriteWhole(path, {'n', 'e', 'w', '!'});
        }));
    EXPECT_EQ(ReadNative(locked + "/doc.txt"), "new!");
    EXPECT_EQ(NativeNames(locked), (std::set<std::string>{"doc.txt"}));
    // Nothing of the save is left behind: no temporary file, no copy, no record of an unfinished save.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cache))
        EXPECT_TRUE(entry.is_directory()) << entry.path();
}

TEST(V_File, AFailedWriteMakesCloseFailAndLeavesNoFileOrTheOldOne)
{
    Win32TestFolder folder;
    const std::string native = folder.Native();
    WriteNative(native + "/replaced.txt", "old");
    WriteNative(native + "/linked.txt", "old");
    std::filesystem::create_hard_link(native + "/linked.txt", native + "/other.txt");
    WriteNative(native + "/updated.txt", "old");

    // One failing save: the name, whether it is opened for update or for a full write, and what
    // must be on disk afterwards.
    struct Case
    {
        const char16_t* name;
        bool update;
        const char* left; // null: no file
    };
    const Case cases[] = {
        {u"new.txt", false, nullptr},       {u"new-update.txt", true, nullptr},
        {u"replaced.txt", false, "old"},    {u"linked.txt", false, "old"},
    };
    // 64 KiB against a limit of 16 KiB, so the write is bound to fail after a part of it may have
    // reached the disk.
    const std::vector<uint8_t> bytes = PatternBytes(64 * 1024);
    for (const Case& c : cases)
    {
        V_File file;
        bool wrote = true;
        {
            // The limit holds for this inner block, Close included, and is lifted before the
            // results are checked.
            VorneTest::ScopedFileSizeLimit full(16 * 1024);
            ASSERT_TRUE(c.update ? file.OpenForUpdate(folder.Path(c.name).c_str())
                                 : file.OpenForWrite(folder.Path(c.name).c_str()));
            wrote = file.Write(bytes.data(), 1, uint32_t(bytes.size()));
            EXPECT_FALSE(file.Close()) << VorneTest::ToUtf8(c.name);
        }
        EXPECT_FALSE(wrote);
        const std::string path = native + "/" + VorneTest::ToUtf8(c.name);
        // A file that the failed open itself created must vanish, in both modes; one that stood
        // there before keeps its old contents.
        if (c.left == nullptr)
            EXPECT_FALSE(std::filesystem::exists(path)) << path;
        else
            EXPECT_EQ(ReadNative(path), c.left) << path;
    }
    // The file with two names must be unharmed under the other name too, and the names must still
    // belong together.
    EXPECT_EQ(ReadNative(native + "/other.txt"), "old");
    EXPECT_EQ(std::filesystem::hard_link_count(native + "/linked.txt"), 2u);
    EXPECT_EQ(NativeNames(native), (std::set<std::string>{"linked.txt", "other.txt", "replaced.txt", "updated.txt"}));

    // An existing file opened for update keeps its place; the caller still learns that the write failed.
    V_File file;
    {
        VorneTest::ScopedFileSizeLimit full(16 * 1024);
        ASSERT_TRUE(file.OpenForUpdate(folder.Path(u"updated.txt").c_str()));
        EXPECT_FALSE(file.Write(bytes.data(), 1, uint32_t(bytes.size())));
        EXPECT_FALSE(file.Close());
    }
    // Its existence is checked and not its contents: an update works on the file itself, so a part
    // of the write may have replaced the old text.
    EXPECT_TRUE(std::filesystem::exists(native + "/updated.txt"));
}

TEST(V_File, SmallWritesOfANewFileGatherWithoutChangingPositionsSizesOrFailures)
{
    Win32TestFolder folder;
    const std::string native = folder.Native();
    const std::vector<uint8_t> bytes = PatternBytes(200 * 1024);

    // Small writes, a large one, a seek back over gathered bytes and a write past the end: the file reads as the
    // same writes made one by one would leave it.
    std::vector<uint8_t> expected(bytes.begin(), bytes.begin() + 3000);
    V_File file;
    ASSERT_TRUE(file.OpenForWrite(folder.Path(u"gathered.bin").c_str()));
    // Thirty writes of 100 bytes. Position and size below must be 3000 whether or not the bytes
    // have reached the disk yet.
    for (uint32_t at = 0; at < 3000; at += 100)
        ASSERT_TRUE(file.Write(bytes.data() + at, 1, 100));
    int64_t position = 0;
    uint32_t size = 0;
    EXPECT_TRUE(file.GetPosition(position));
    EXPECT_TRUE(file.GetSize(size));
    EXPECT_EQ(position, 3000);
    EXPECT_EQ(size, 3000u);
    // The large write has to land behind the 3000 gathered bytes, so those must go out first or
    // the order in the file would be wrong.
    ASSERT_TRUE(file.Write(bytes.data(), 1, uint32_t(bytes.size())));
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    ASSERT_TRUE(file.Write("abc", 1, 3));
    // Steps back into bytes written long ago. After xyz the position is 13, while the size stays
    // at 3000 + 204800 + 3 = 207803.
    ASSERT_TRUE(file.Seek(10));
    ASSERT_TRUE(file.Write("xyz", 1, 3));
    EXPECT_TRUE(file.GetPosition(position));
    EXPECT_TRUE(file.GetSize(size));
    const uint32_t total = 3000 + uint32_t(bytes.size()) + 3;
    EXPECT_EQ(position, 13);
    EXPECT_EQ(size, total);
    // Two bytes past the end, then one byte: the size grows by three, and the gap must read as
    // zeros.
    EXPECT_TRUE(file.Seek(size + 2));
    ASSERT_TRUE(file.Write("!", 1, 1));
    EXPECT_TRUE(file.GetSize(size));
    EXPECT_EQ(size, total + 3);
    EXPECT_TRUE(file.Close());
    expected.insert(expected.end(), {'a', 'b', 'c', 0, 0, '!'});
    // xyz replaces bytes 10 to 12 and moves nothing, as the expected contents must show.
    std::copy_n("xyz", 3, expected.begin() + 10);
    EXPECT_EQ(ReadNative(native + "/gathered.bin"), std::string(expected.begin(), expected.end()));

    // Gathered writes that the disk refuses make a later write and Close fail, and the old file stays.
    WriteNative(native + "/kept.txt", "old");
    {
        VorneTest::ScopedFileSizeLimit full(16 * 1024);
        ASSERT_TRUE(file.OpenForWrite(folder.Path(u"kept.txt").c_str()));
        bool allWritten = true;
        // Write stands before allWritten in the condition, so the loop goes on writing after a
        // refusal. Early writes may succeed because they are merely gathered, so the test asks
        // that at least one fails and not which.
        for (uint32_t at = 0; at < 100 * 1024; at += 1000)
            allWritten = file.Write(bytes.data() + at, 1, 1000) && allWritten;
        EXPECT_FALSE(allWritten);
        EXPECT_FALSE(file.Close());
    }
    EXPECT_EQ(ReadNative(native + "/kept.txt"), "old");
    EXPECT_EQ(NativeNames(native), (std::set<std::string>{"gathered.bin", "kept.txt"}));

    // A file opened for update (a log) has each write on disk at once.
    ASSERT_TRUE(file.OpenForUpdate(folder.Path(u"log.txt").c_str()));
    ASSERT_TRUE(file.Write("line\n", 1, 5));
    // Read back before Close, so the line has to be on disk as soon as Write returns.
    EXPECT_EQ(ReadNative(native + "/log.txt"), "line\n");
    EXPECT_TRUE(file.Close());
}

TEST(V_File, ReadsThroughTheReadBufferGiveTheBytesAndPositionsOfUnbufferedReads)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"read.bin");
    const std::vector<uint8_t> bytes = PatternBytes(200 * 1024 + 37);
    ASSERT_TRUE(WriteWhole(path, bytes));

    // Small reads inside and across the buffer, reads of at least its size, seeks back into and out of what was
    // read ahead, and reads at the end: every step gives the file's bytes from the expected position.
    enum Step { Read, SeekTo, SkipBy };
    struct Case
    {
        Step step;
        int64_t amount;
    };
    // The position runs 1, 4, 104, then from 2 to 52, and after the skip from 60052 to 70052,
    // across 65536. The later steps go back to 65535, read two bytes over that edge, take exactly
    // 65536 bytes, skip back by as much, and end at 204837, the last byte.
    const Case cases[] = {{Read, 1},          {Read, 3},          {Read, 100},       {SeekTo, 2},
                          {Read, 50},         {SkipBy, 60000},    {Read, 10000},     {Read, 70000},
                          {SeekTo, 65535},    {Read, 2},          {SeekTo, 131000},  {Read, 65536},
                          {SkipBy, -65536},   {Read, 1000},       {SeekTo, 204800},  {Read, 37}};
    V_File file;
    ASSERT_TRUE(file.OpenForRead(path.c_str(), true));
    int64_t expected = 0;
    for (const Case& c : cases)
    {
        if (c.step == Read)
        {
            std::vector<uint8_t> got(static_cast<size_t>(c.amount));
            ASSERT_TRUE(file.Read(got.data(), 1, uint32_t(c.amount))) << expected << "+" << c.amount;
            // The expected position is kept apart from the file's own, so a buffer that hands out
            // bytes from the wrong place is caught even if GetPosition agrees with it.
            EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + expected)) << expected << "+" << c.amount;
            expected += c.amount;
        }
        else
        {
            expected = c.step == SeekTo ? c.amount : expected + c.amount;
            ASSERT_TRUE(c.step == SeekTo ? file.Seek(c.amount) : file.Skip(c.amount)) << expected;
        }
        int64_t position = -1;
        EXPECT_TRUE(file.GetPosition(position));
        EXPECT_EQ(position, expected);
    }
    uint8_t byte = 0;
    EXPECT_FALSE(file.Read(&byte, 1, 1)) << "at the end";
    EXPECT_FALSE(file.Seek(int64_t(bytes.size()) + 1));

    // A read past the end gives what there is; the handle is where the reads reached, not where the buffer did.
    ASSERT_TRUE(file.Seek(int64_t(bytes.size()) - 5));
    uint8_t tail[20];
    uint32_t got = 0;
    // Twenty bytes are asked for five before the end: the answer is false, and the five are still
    // handed over.
    EXPECT_FALSE(file.ReadEx(tail, 1, 20, got));
    EXPECT_EQ(got, 5u);
    ASSERT_TRUE(file.Seek(10));
    ASSERT_TRUE(file.Read(tail, 1, 4));
    DWORD direct = 0;
    // Reads four bytes through the system, past the V_File. They must be bytes 14 to 17, because
    // the reads so far reached 14 however much was read ahead.
    ASSERT_TRUE(ReadFile(file.GetDiskHandle(), tail, 4, &direct, nullptr));
    EXPECT_EQ(direct, 4u);
    EXPECT_TRUE(std::equal(tail, tail + 4, bytes.begin() + 14));
    // The position has to include the four bytes taken directly, 18 in all, and the next read must
    // go on from there and not repeat what the buffer still held.
    EXPECT_TRUE(file.GetPosition(expected));
    EXPECT_EQ(expected, 18);
    ASSERT_TRUE(file.Read(tail, 1, 2));
    EXPECT_TRUE(std::equal(tail, tail + 2, bytes.begin() + 18));

    // Cut short after the open, the file keeps its size, and a read of what was cut off fails.
    ASSERT_TRUE(file.OpenForRead(path.c_str(), true));
    // Shortened behind the back of the open file. The size stays what it was at the open, so it is
    // no promise that the bytes can be read, and the long read has to report the failure.
    std::filesystem::resize_file(folder.Native() + "/read.bin", 1000);
    uint32_t size = 0;
    EXPECT_TRUE(file.GetSize(size));
    EXPECT_EQ(size, bytes.size());
    std::vector<uint8_t> all(bytes.size());
    EXPECT_FALSE(file.Read(all.data(), 1, uint32_t(all.size())));
    EXPECT_TRUE(file.Close());
}

TEST(V_File, MemoryFilesAreOpenedByPathBeforeTheDiskUntilTakenAway)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"Table.bin");
    ASSERT_TRUE(WriteWhole(path, {'d', 'i', 's', 'k'}));
    const uint8_t memory[] = {'m', 'e', 'm', 'o', 'r', 'y'};
    V_File::SetMemoryFile(path.c_str(), memory, sizeof(memory));

    V_File file;
    // Another case of the same path finds the memory file too. Its six bytes against the four on
    // disk show which of them was opened.
    ASSERT_TRUE(file.OpenForReadShared(folder.Path(u"TABLE.BIN").c_str()));
    EXPECT_EQ(file.GetType(), V_FILE_TYPE_MEMORY);
    uint8_t back[6] = {};
    EXPECT_TRUE(file.Read(back, 1, 6));
    EXPECT_TRUE(std::equal(back, back + 6, memory));
    EXPECT_FALSE(file.Read(back, 1, 1));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(V_File::GetFileSize(path.c_str()), 4u) << "only opens see memory files";

    // Null bytes end the entry for this path, and the next open reaches the disk. The entry
    // belongs to no V_File object, so closing files does not remove it.
    V_File::SetMemoryFile(path.c_str(), nullptr, 0);
    ASSERT_TRUE(file.OpenForRead(path.c_str()));
    EXPECT_EQ(file.GetType(), V_FILE_TYPE_DISK);
}
