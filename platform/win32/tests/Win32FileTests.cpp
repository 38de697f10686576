/*
 * Checks what an open file handle promises: how it is opened, what it refuses to share, where it
 * reads and writes, and which file it stands for. The tests open files through the helper Open and
 * fill them with Pattern bytes through WriteFileBytes. Two of them are tables whose rows give an
 * open request and its expected outcome, including the last error. A handle keeps its claim on the
 * file until CloseHandle, so the place of each close is part of what is tested.
 */
#include "win32/Win32File.h"

#include "Win32TestFolder.h"
#include "win32/Win32Error.h"
#include "win32/Win32FileSystem.h"
#include "win32/Win32Handle.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Passes no security attributes and no template, and always adds FILE_ATTRIBUTE_NORMAL to the
// flags. A failure comes back as INVALID_HANDLE_VALUE with the last error still set, for the
// caller to check.
HANDLE Open(const std::u16string& path, DWORD access, DWORD share, DWORD disposition, DWORD flags = 0)
{
    return CreateFileW(path.c_str(), access, share, nullptr, disposition, flags | FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Gives the bytes 3, 10, 17 and so on, wrapping at 256: index 36 holds 255 and index 37 holds 6.
// As 7 is odd, the sequence repeats only after 256 bytes, so most misplaced or repeated blocks
// show up in a comparison.
std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

// Resets a file to exactly these bytes, because CREATE_ALWAYS drops older content. It shares
// nothing, so the file must not be open elsewhere. A failed ASSERT leaves this helper only, not
// the calling test.
void WriteFileBytes(const std::u16string& path, const std::vector<uint8_t>& bytes)
{
    HANDLE file = Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_EQ(written, bytes.size());
    EXPECT_TRUE(CloseHandle(file));
}
} // namespace

TEST(Win32File, WrittenFileInNewFoldersReadsBackUnderAnyCase)
{
    Win32TestFolder folder;
    // Each level is created on its own, and the third names its parents in the opposite case. It
    // must land in the existing A\b and not beside it.
    ASSERT_TRUE(CreateDirectoryW(folder.Path(u"A").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(folder.Path(u"A\\b").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(folder.Path(u"a\\B\\c").c_str(), nullptr));
    const std::vector<uint8_t> bytes = Pattern(100000);
    WriteFileBytes(folder.Path(u"A\\b\\c\\file.dat"), bytes);

    HANDLE file = Open(folder.Path(u"a\\B\\C\\FILE.DAT"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), bytes.size());
    // Asks for 100010 bytes where the file has 100000, so the read has to stop early.
    std::vector<uint8_t> back(bytes.size() + 10);
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, back.data(), static_cast<DWORD>(back.size()), &read, nullptr));
    EXPECT_EQ(read, bytes.size()); // the file ended first: success with the bytes there were
    back.resize(read);
    EXPECT_EQ(back, bytes);
    // At the end of the file a read still succeeds, and only the count of 0 tells the caller that
    // nothing is left.
    ASSERT_TRUE(ReadFile(file, back.data(), 1, &read, nullptr));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(CloseHandle(file));
    // A closed handle must be recognised as dead, so a second close fails instead of closing
    // something else.
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Win32File, DispositionsFollowWindowsRules)
{
    Win32TestFolder folder;
    const std::u16string existing = folder.Path(u"Existing.bin");
    const std::u16string missing = folder.Path(u"missing.bin");
    WriteFileBytes(existing, Pattern(10));

    // One open request and its outcome. The error is compared for successful opens too, since
    // CREATE_ALWAYS and OPEN_ALWAYS report ERROR_ALREADY_EXISTS while succeeding. A sizeAfter of
    // -1 means that the file must not exist afterwards.
    struct Case
    {
        const char* what;
        bool onExisting;
        DWORD access;
        DWORD disposition;
        bool opens;
        DWORD error;
        int64_t sizeAfter;
    };
    const Case cases[] = {
        {"create new on existing", true, GENERIC_WRITE, CREATE_NEW, false, ERROR_FILE_EXISTS, 10},
        {"create new on missing", false, GENERIC_WRITE, CREATE_NEW, true, ERROR_SUCCESS, 0},
        {"create always on existing", true, GENERIC_WRITE, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, 0},
        {"create always on missing", false, GENERIC_WRITE, CREATE_ALWAYS, true, ERROR_SUCCESS, 0},
        {"open existing on existing", true, GENERIC_READ, OPEN_EXISTING, true, ERROR_SUCCESS, 10},
        {"open existing on missing", false, GENERIC_READ, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, -1},
        {"open always on existing", true, GENERIC_READ, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, 10},
        {"open always on missing", false, GENERIC_READ, OPEN_ALWAYS, true, ERROR_SUCCESS, 0},
        {"truncate existing", true, GENERIC_WRITE, TRUNCATE_EXISTING, true, ERROR_SUCCESS, 0},
        {"truncate missing", false, GENERIC_WRITE, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, -1},
        {"truncate without write access", true, GENERIC_READ, TRUNCATE_EXISTING, false, ERROR_INVALID_PARAMETER, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Rows change the files: some truncate the existing one, others create the missing one.
        // Both are therefore reset before every row, so that the order of the rows does not
        // matter.
        WriteFileBytes(existing, Pattern(10));
        // Often fails because the file is absent, which leaves an error behind. Rows expecting
        // ERROR_SUCCESS thus also prove that a successful open resets the last error.
        DeleteFileW(missing.c_str());
        const std::u16string& path = c.onExisting ? existing : missing;
        HANDLE file = Open(path, c.access, FILE_SHARE_READ, c.disposition);
        // Read before the handle is closed or the attributes are queried, as those calls could set
        // another error.
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        WIN32_FILE_ATTRIBUTE_DATA data;
        // Looks at the file by path once the handle is closed. For truncation without write access
        // this shows that the refused call left all 10 bytes in place.
        const bool present = GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
        EXPECT_EQ(present ? static_cast<int64_t>(data.nFileSizeLow) : -1, c.sizeAfter);
    }

    // A missing folder on the way is a missing path, not a missing file.
    EXPECT_EQ(Open(folder.Path(u"nofolder\\x.bin"), GENERIC_READ, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(Open(folder.Path(u"nofolder\\x.bin"), GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A folder is not a file unless backup semantics ask for it.
    EXPECT_EQ(Open(folder.Path(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The same request as the one just refused, with only the flag added. The handle is then good
    // for reading the folder's times.
    HANDLE dir = Open(folder.Path(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_NE(dir, INVALID_HANDLE_VALUE);
    FILETIME written;
    EXPECT_TRUE(GetFileTime(dir, nullptr, nullptr, &written));
    EXPECT_TRUE(CloseHandle(dir));
}

TEST(Win32File, ShareModesAreEnforcedWithinTheProcess)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"shared.bin");
    WriteFileBytes(path, Pattern(4));

    // Two opens of the same file in a row. The second succeeds only if the first shares what the
    // second wants to do and the second shares what the first already does.
    struct Case
    {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    };
    // In the second row the first handle shares only reading, so a writer is refused. In the
    // fourth the first handle writes but the second shares only reading, so it is refused although
    // its own access would be allowed.
    const Case cases[] = {
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ, true},
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, false}, // the second must share writing
        {GENERIC_WRITE, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {GENERIC_WRITE, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {GENERIC_READ, 0, 0, 0, true}, // attribute-only opens never conflict
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess << "/"
                                        << c.secondShare);
        HANDLE first = Open(path, c.firstAccess, c.firstShare, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        HANDLE second = Open(path, c.secondAccess, c.secondShare, OPEN_EXISTING);
        EXPECT_EQ(second != INVALID_HANDLE_VALUE, c.secondOpens);
        if (second != INVALID_HANDLE_VALUE)
            CloseHandle(second);
        else
            EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        // Ends the first claim on the file, which would otherwise decide the next row.
        CloseHandle(first);
    }

    // Opened under another spelling than the path deleted below, so the claim must belong to the
    // file and not to the name used. As FILE_SHARE_DELETE is absent, both deleting and moving are
    // refused.
    HANDLE held = Open(folder.Path(u"SHARED.BIN"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(MoveFileW(path.c_str(), folder.Path(u"moved.bin").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    CloseHandle(held);
    // The same call that failed above works once the handle is closed.
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

TEST(Win32File, SeeksBeyondFourGiBAndSizesFollowEndOfFile)
{
    Win32TestFolder folder;
    HANDLE file = Open(folder.Path(u"sparse.bin"), GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // 5 GiB is 0x140000000 and does not fit in 32 bits, so an offset or size cut to 32 bits
    // anywhere would give a wrong result below.
    const int64_t fiveGiB = 5ll << 30;
    LARGE_INTEGER to, at;
    to.QuadPart = fiveGiB + 3;
    ASSERT_TRUE(SetFilePointerEx(file, to, &at, FILE_BEGIN));
    EXPECT_EQ(at.QuadPart, fiveGiB + 3);
    // Seeking past the end does not make the file longer; SetEndOfFile does, by moving the end to
    // the current position.
    ASSERT_TRUE(SetEndOfFile(file));
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, fiveGiB + 3);
    DWORD high = 0;
    // The size 0x140000003 is returned in halves: 0x40000003 as the result and 1 through the
    // pointer.
    EXPECT_EQ(GetFileSize(file, &high), 0x40000003u);
    EXPECT_EQ(high, 1u);

    // Offsets from the end are signed: 5 GiB + 3 minus 2 gives 5 GiB + 1.
    to.QuadPart = -2;
    ASSERT_TRUE(SetFilePointerEx(file, to, &at, FILE_END));
    EXPECT_EQ(at.QuadPart, fiveGiB + 1);
    // From 5 GiB + 1 this would lead to position -1, one byte before the start.
    to.QuadPart = -(fiveGiB + 2);
    EXPECT_FALSE(SetFilePointerEx(file, to, &at, FILE_CURRENT));
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    // A move by 0 from the current position only reads the position.
    to.QuadPart = 0;
    ASSERT_TRUE(SetFilePointerEx(file, to, &at, FILE_CURRENT));
    EXPECT_EQ(at.QuadPart, fiveGiB + 1); // a refused move leaves the position

    // The 32-bit form: the high part carries the upper half; without it the position must fit 32 bits.
    LONG highPart = 1;
    // High part 1 and low part 0x10 make position 0x100000010. The low half is returned and the
    // high half is written back to highPart.
    EXPECT_EQ(SetFilePointer(file, 0x10, &highPart, FILE_BEGIN), 0x10u);
    EXPECT_EQ(highPart, 1);
    // Asks only for the position, but 0x100000010 does not fit in the result and there is no
    // pointer for its upper half, so the call fails.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // Without a high part the distance is a signed 32-bit value, so -1 is a move before the start
    // and not a large offset.
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(SetFilePointer(file, 100, nullptr, FILE_BEGIN), 100u);
    // INVALID_SET_FILE_POINTER can also be a genuine low half, so callers must consult the last
    // error. Success therefore has to clear the ERROR_NEGATIVE_SEEK left by the call before.
    EXPECT_EQ(GetLastError(), NO_ERROR);

    // The end moves to the current position again, this time cutting the file from over 5 GiB to
    // 100 bytes.
    ASSERT_TRUE(SetEndOfFile(file));
    EXPECT_EQ(GetFileSize(file, &high), 100u);
    EXPECT_EQ(high, 0u);
    EXPECT_TRUE(FlushFileBuffers(file));
    CloseHandle(file);
}

TEST(Win32File, AccessAndReadOnlyAttributeRefuseWrites)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"ro.bin");
    WriteFileBytes(path, Pattern(8));

    HANDLE reader = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // Starts at a value no result could have, so the 0 checked below proves that a refused write
    // resets the count.
    DWORD done = 99;
    EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(done, 0u);
    // Changing the length counts as writing and needs write access as well.
    EXPECT_FALSE(SetEndOfFile(reader));
    CloseHandle(reader);

    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(Open(path, GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // CREATE_ALWAYS replaces files, but not a read-only one.
    EXPECT_EQ(Open(path, GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // The attribute blocks writing and deleting only; reading still works.
    HANDLE stillReadable = Open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_NE(stillReadable, INVALID_HANDLE_VALUE);
    CloseHandle(stillReadable);

    // FILE_ATTRIBUTE_NORMAL stands for no other attribute. Setting it takes read-only away, and it
    // is reported only when nothing else applies. The file can be deleted again afterwards.
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileW(path.c_str()));
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Win32File, DeleteOnCloseRemovesTheFile)
{
    Win32TestFolder folder;
    const std::u16string path = folder.Path(u"temp.bin");
    // The flag ties the file to this handle: the path must still be found while the handle is open
    // and be gone as soon as it is closed.
    HANDLE file = Open(path, GENERIC_WRITE, FILE_SHARE_DELETE, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
    CloseHandle(file);
    EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(Win32File, HandlesNameTheFileBehindEveryLinkAndCountItsNames)
{
    Win32TestFolder folder;
    WriteFileBytes(folder.Path(u"Real.bin"), Pattern(5));
    ASSERT_TRUE(CreateDirectoryW(folder.Path(u"links").c_str(), nullptr));
    // A symbolic link is an entry of its own that points to a path, while a hard link is a second
    // name for the same file. The checks below depend on that difference.
    std::filesystem::create_symlink(folder.Native() + "/Real.bin", folder.Native() + "/links/soft.bin");
    std::filesystem::create_hard_link(folder.Native() + "/Real.bin", folder.Native() + "/hard.bin");

    HANDLE soft = Open(folder.Path(u"LINKS\\soft.bin"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    HANDLE hard = Open(folder.Path(u"hard.bin"), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    ASSERT_NE(soft, INVALID_HANDLE_VALUE);
    ASSERT_NE(hard, INVALID_HANDLE_VALUE);

    char16_t path[MAX_PATH];
    const std::u16string expected = folder.Path(u"Real.bin");
    // The handle was opened through the soft link but must report the file it led to. The count
    // leaves out the terminator; with a buffer of 4 the call returns the size needed, terminator
    // included.
    EXPECT_EQ(GetFinalPathNameByHandleW(soft, path, MAX_PATH, FILE_NAME_NORMALIZED), expected.size());
    EXPECT_EQ(std::u16string(path), expected);
    EXPECT_EQ(GetFinalPathNameByHandleW(soft, path, 4, FILE_NAME_NORMALIZED), expected.size() + 1);

    BY_HANDLE_FILE_INFORMATION a{}, b{};
    ASSERT_TRUE(GetFileInformationByHandle(soft, &a));
    ASSERT_TRUE(GetFileInformationByHandle(hard, &b));
    // Real.bin and hard.bin make two names; the symbolic link is not counted.
    EXPECT_EQ(a.nNumberOfLinks, 2u);
    EXPECT_EQ(a.nFileSizeLow, 5u);
    // Volume serial number and file index together identify a file, so equal values show that both
    // handles stand for the same one.
    EXPECT_EQ(a.dwVolumeSerialNumber, b.dwVolumeSerialNumber);
    EXPECT_EQ(a.nFileIndexLow, b.nFileIndexLow);
    EXPECT_EQ(a.nFileIndexHigh, b.nFileIndexHigh);
    CloseHandle(soft);
    CloseHandle(hard);
    // Once closed, the handle must be refused by both queries: one returns FALSE, the other a
    // length of 0.
    EXPECT_FALSE(GetFileInformationByHandle(soft, &a));
    EXPECT_EQ(GetFinalPathNameByHandleW(soft, path, MAX_PATH, FILE_NAME_NORMALIZED), 0u);
}
