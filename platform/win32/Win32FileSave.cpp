#include "win32/Win32FileSave.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32Error.h"
#include "win32/Win32File.h"
#include "win32/Win32FileSystem.h"
#include "win32/Win32Folders.h"
#include "win32/Win32Handle.h"
#include "win32/Win32Path.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr char kTemporaryPrefix[] = ".~";
constexpr char kTemporarySuffix[] = ".tmp";
constexpr size_t kHexDigits = 8;
constexpr char kRecordSuffix[] = ".save";
// A record holds two paths; anything larger is not one of ours.
constexpr size_t kMaxRecordBytes = 64 * 1024;
constexpr DWORD kCopyBlockBytes = 1024 * 1024;
constexpr DWORD kAnyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr char kCopySuffix[] = ".old";
constexpr LONGLONG kBackgroundReleaseBytes = 16ll * 1024 * 1024;

std::atomic<void (*)(Win32SaveStage)> s_SaveStageHook{nullptr};

void ReachStage(Win32SaveStage stage)
{
    if (void (*hook)(Win32SaveStage) = s_SaveStageHook.load())
        hook(stage);
}

bool IsValid(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

// A folder ready for a name to follow; the empty folder (the current one) stays empty.
std::u16string WithSeparator(std::u16string folder)
{
    if (!folder.empty() && folder.back() != u'\\' && folder.back() != u'/')
        folder += u'\\';
    return folder;
}

// The folder part of a system path with its separator, and the name after it.
std::u16string FolderPart(const std::u16string& path)
{
    const size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string::npos ? std::u16string() : path.substr(0, separator + 1);
}

std::u16string NamePart(const std::u16string& path)
{
    const size_t separator = path.find_last_of(u"\\/");
    return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

// Eight hex digits, different for every call of this process and unlikely to be those of another process.
std::u16string UniqueHex()
{
    static std::atomic<uint32_t> s_Counter{0};
    uint64_t mix = (static_cast<uint64_t>(::getpid()) << 32) ^
                   static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   (static_cast<uint64_t>(s_Counter++) * 0x9E3779B97F4A7C15ull);
    mix ^= mix >> 33;
    mix *= 0xFF51AFD7ED558CCDull;
    mix ^= mix >> 33;
    std::u16string hex(kHexDigits, u'0');
    for (size_t i = 0; i < kHexDigits; ++i)
        hex[i] = u"0123456789abcdef"[(mix >> (4 * (kHexDigits - 1 - i))) & 15];
    return hex;
}

// The hex digits of a temporary file's path.
std::u16string HexOf(const std::u16string& temporaryPath)
{
    return NamePart(temporaryPath).substr(sizeof(kTemporaryPrefix) - 1, kHexDigits);
}

bool IsRecordName(const std::string& name)
{
    return name.size() > sizeof(kRecordSuffix) - 1 && EndsWith(name, kRecordSuffix);
}

// An entry of an open folder, opened as itself (never through a link), when it is a regular file that nothing holds
// a lock on or has open in a way that forbids deleting it; it then holds a lock of its own. -1 otherwise.
int OpenUnusedEntry(int folderFd, const std::string& name)
{
    const int fd = ::openat(folderFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status;
    struct flock range = {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 0;
    range.l_len = 1;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || ::fcntl(fd, F_OFD_SETLK, &range) != 0 ||
        Win32CheckFileShareById(status.st_dev, status.st_ino, DELETE, kAnyShare) != ERROR_SUCCESS)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Removes the entry the descriptor has open, unless its name has come to name another file meanwhile.
void RemoveOpenEntry(int folderFd, const std::string& name, int fd)
{
    struct stat opened, named;
    if (::fstat(fd, &opened) == 0 && ::fstatat(folderFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        opened.st_dev == named.st_dev && opened.st_ino == named.st_ino)
        ::unlinkat(folderFd, name.c_str(), 0);
}

std::vector<std::string> NamesIn(int folderFd, bool (*wanted)(const std::string&))
{
    std::vector<std::string> names;
    const int listFd = ::dup(folderFd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (dir == nullptr)
    {
        if (listFd >= 0)
            ::close(listFd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
        if (wanted(entry->d_name))
            names.push_back(entry->d_name);
    ::closedir(dir);
    return names;
}

void RemoveStaleTemporaries(const std::string& nativeFolder)
{
    const int folderFd = ::open(nativeFolder.empty() ? "." : nativeFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    for (const std::string& name : NamesIn(folderFd, &Win32IsTemporaryFileName))
    {
        const int fd = OpenUnusedEntry(folderFd, name);
        if (fd < 0)
            continue;
        RemoveOpenEntry(folderFd, name, fd);
        ::close(fd);
    }
    ::close(folderFd);
}

// The recovery folder, made (private to the user) when missing.
bool MakeRecoveryFolder(std::u16string& folder)
{
    folder = Win32GetSaveRecoveryFolder();
    const std::string native = Win32ToNativePath(folder);
    if (native.empty() || native[0] != '/')
        return false;
    for (size_t slash = native.find('/', 1);; slash = native.find('/', slash + 1))
    {
        const std::string step = slash == std::string::npos ? native : native.substr(0, slash);
        if (::mkdir(step.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat status;
    return ::stat(native.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The whole of one file's contents over another's, synced.
bool CopyContents(HANDLE from, HANDLE to)
{
    LARGE_INTEGER start;
    start.QuadPart = 0;
    if (!SetFilePointerEx(from, start, nullptr, FILE_BEGIN) || !SetFilePointerEx(to, start, nullptr, FILE_BEGIN))
        return false;
    std::vector<uint8_t> block(kCopyBlockBytes);
    for (;;)
    {
        DWORD got = 0;
        if (!ReadFile(from, block.data(), kCopyBlockBytes, &got, nullptr))
            return false;
        if (got == 0)
            break;
        DWORD put = 0;
        if (!WriteFile(to, block.data(), got, &put, nullptr))
            return false;
    }
    return SetEndOfFile(to) && FlushFileBuffers(to);
}

// The paths a record names, in its order.
struct SaveRecord
{
    std::u16string m_File;
    std::u16string m_Copy;
    // What the save was to put in the file, and the copy under its temporary name: empty in records of earlier
    // versions, which named only the file and the copy.
    std::u16string m_NewContents;
    std::u16string m_CopyTemporary;
};

// Writes the record of a save in place: its paths, each in UTF-8 and ended by a zero. The handle holds the record's
// lock until the save ends, so that no other run takes it meanwhile.
HANDLE WriteRecord(const SaveRecord& paths, std::u16string& recordPath)
{
    std::u16string folder;
    std::u16string temporary;
    if (!MakeRecoveryFolder(folder))
        return INVALID_HANDLE_VALUE;
    HANDLE record =
        Win32CreateTemporaryFile(folder.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, 0, temporary);
    if (!IsValid(record))
        return INVALID_HANDLE_VALUE;
    std::string text;
    for (const std::u16string* path : {&paths.m_File, &paths.m_Copy, &paths.m_NewContents, &paths.m_CopyTemporary})
    {
        text += Win32Utf16ToUtf8(*path);
        text += '\0';
    }
    recordPath = WithSeparator(folder) + HexOf(temporary) + Win32Utf8ToUtf16(kRecordSuffix);
    DWORD put = 0;
    if (WriteFile(record, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) && FlushFileBuffers(record) &&
        MoveFileExW(temporary.c_str(), recordPath.c_str(), MOVEFILE_WRITE_THROUGH))
        return record;
    DeleteFileW(temporary.c_str());
    CloseHandle(record);
    return INVALID_HANDLE_VALUE;
}

// A record's paths (two or four, none empty); false for anything else.
bool ReadRecord(int fd, SaveRecord& record)
{
    std::string text(kMaxRecordBytes + 1, '\0');
    size_t size = 0;
    while (size < text.size())
    {
        const ssize_t got = ::read(fd, text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += static_cast<size_t>(got);
    }
    if (size > kMaxRecordBytes || size < 4 || text[size - 1] != '\0')
        return false;
    std::vector<std::u16string> paths;
    for (size_t start = 0; start < size;)
    {
        const size_t end = text.find('\0', start);
        if (end == start)
            return false;
        paths.push_back(Win32Utf8ToUtf16(text.substr(start, end - start)));
        start = end + 1;
    }
    if (paths.size() != 2 && paths.size() != 4)
        return false;
    record.m_File = paths[0];
    record.m_Copy = paths[1];
    if (paths.size() == 4)
    {
        record.m_NewContents = paths[2];
        record.m_CopyTemporary = paths[3];
    }
    return true;
}

// Whether a name is one a save in place gives the copy of the old contents: "<name>.~xxxxxxxx.old".
bool IsCopyName(const std::string& name)
{
    const size_t tail = 2 + kHexDigits + sizeof(kCopySuffix) - 1;
    if (name.size() <= tail || !EndsWith(name, kCopySuffix) || name.compare(name.size() - tail, 2, ".~") != 0)
        return false;
    for (size_t i = name.size() - tail + 2; i < name.size() - (sizeof(kCopySuffix) - 1); ++i)
        if (std::strchr("0123456789abcdefABCDEF", name[i]) == nullptr)
            return false;
    return true;
}

// Removes the file a record names when its name is one the save gave it and nothing uses it: a record is read as
// outside input, and names no other file that a start may remove.
void RemoveNamedByRecord(const std::u16string& path, bool (*isSaveName)(const std::string&))
{
    const std::string native = Win32ToNativePath(path);
    const size_t slash = native.find_last_of('/');
    if (path.empty() || slash == std::string::npos || !isSaveName(native.substr(slash + 1)))
        return;
    const int folderFd = ::open(slash == 0 ? "/" : native.substr(0, slash).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return;
    const std::string name = native.substr(slash + 1);
    const int fd = OpenUnusedEntry(folderFd, name);
    if (fd >= 0)
    {
        RemoveOpenEntry(folderFd, name, fd);
        ::close(fd);
    }
    ::close(folderFd);
}

// Whether two files hold the same bytes; false when either cannot be read.
bool SameContents(const std::u16string& first, const std::u16string& second)
{
    const int a = ::open(Win32ToNativePath(first).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    const int b = ::open(Win32ToNativePath(second).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat statusA, statusB;
    bool same = a >= 0 && b >= 0 && ::fstat(a, &statusA) == 0 && ::fstat(b, &statusB) == 0 &&
                S_ISREG(statusA.st_mode) && S_ISREG(statusB.st_mode) && statusA.st_size == statusB.st_size;
    std::vector<char> blockA(same ? kCopyBlockBytes : 0);
    std::vector<char> blockB(same ? kCopyBlockBytes : 0);
    const auto fill = [](int fd, std::vector<char>& block)
    {
        size_t size = 0;
        while (size < block.size())
        {
            const ssize_t got = ::read(fd, block.data() + size, block.size() - size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return static_cast<ssize_t>(-1);
            if (got == 0)
                break;
            size += static_cast<size_t>(got);
        }
        return static_cast<ssize_t>(size);
    };
    while (same)
    {
        const ssize_t gotA = fill(a, blockA);
        const ssize_t gotB = fill(b, blockB);
        same = gotA >= 0 && gotA == gotB && std::memcmp(blockA.data(), blockB.data(), static_cast<size_t>(gotA)) == 0;
        if (gotA <= 0)
            break;
    }
    if (a >= 0)
        ::close(a);
    if (b >= 0)
        ::close(b);
    return same;
}

bool IsFile(const std::u16string& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Closes the handle of a large file on a thread of its own (in line when no thread can be had); a small file's blocks
// go back at once, and a thread for them would cost more than it saves.
void ReleaseInBackground(HANDLE handle)
{
    LARGE_INTEGER size;
    if (GetFileSizeEx(handle, &size) && size.QuadPart < kBackgroundReleaseBytes)
    {
        CloseHandle(handle);
        return;
    }
    try
    {
        std::thread([handle] { CloseHandle(handle); }).detach();
    }
    catch (const std::system_error&)
    {
        CloseHandle(handle);
    }
}

// Win32CreateTemporaryFile, which gives the system path of the file as well.
HANDLE CreateTemporaryFile(LPCWSTR folder, DWORD desiredAccess, DWORD shareMode, DWORD flagsAndAttributes,
                           std::u16string& path, std::string& nativeTemporary)
{
    const std::u16string base = WithSeparator(folder != nullptr ? folder : u"");
    // The folder is found once; the temporary's name is new, and has no other case to look for.
    std::string nativeFolder = Win32ToNativePath(base);
    if (!base.empty() && nativeFolder.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    RemoveStaleTemporaries(nativeFolder);
    if (!nativeFolder.empty() && nativeFolder.back() != '/')
        nativeFolder += '/';
    for (int attempt = 0; attempt < 16; ++attempt)
    {
        const std::string name = kTemporaryPrefix + Win32Utf16ToUtf8(UniqueHex()) + kTemporarySuffix;
        const std::string nativePath = nativeFolder + name;
        HANDLE handle =
            Win32CreateFileAt(nativePath, desiredAccess | GENERIC_READ, shareMode, CREATE_NEW, flagsAndAttributes);
        if (!IsValid(handle))
        {
            if (GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return INVALID_HANDLE_VALUE;
        }
        // A shared lock: any handle with read access may hold one, and the cleaners' exclusive probe sees it. A
        // cleaner may have removed the file between its creation and its lock.
        OVERLAPPED range = {};
        const bool locked = LockFileEx(handle, LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range);
        const bool named = Win32IsOpenFileNamed(handle, nativePath);
        if (locked && named)
        {
            path = base + Win32Utf8ToUtf16(name);
            nativeTemporary = nativePath;
            return handle;
        }
        // The name goes only while it is this file's: another may have taken it since.
        if (named)
            ::unlink(nativePath.c_str());
        CloseHandle(handle);
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}
} // namespace

bool Win32IsTemporaryFileName(const std::string& name)
{
    const size_t prefix = sizeof(kTemporaryPrefix) - 1;
    const size_t suffix = sizeof(kTemporarySuffix) - 1;
    if (name.size() != prefix + kHexDigits + suffix || name.compare(0, prefix, kTemporaryPrefix) != 0 ||
        !EndsWith(name, kTemporarySuffix))
        return false;
    for (size_t i = prefix; i < prefix + kHexDigits; ++i)
        if (std::strchr("0123456789abcdefABCDEF", name[i]) == nullptr)
            return false;
    return true;
}

HANDLE Win32CreateTemporaryFile(LPCWSTR folder, DWORD desiredAccess, DWORD shareMode, DWORD flagsAndAttributes,
                                std::u16string& path)
{
    std::string nativePath;
    return CreateTemporaryFile(folder, desiredAccess, shareMode, flagsAndAttributes, path, nativePath);
}

std::u16string Win32GetSaveRecoveryFolder()
{
    char16_t program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::u16string name = NamePart(std::u16string(program, length < MAX_PATH ? length : 0));
    if (name.empty() || name == u"." || name == u"..")
        name = u"program";
    return Win32GetCacheFolder() + u"\\" + name + u"\\unfinished-saves";
}

std::vector<Win32UnfinishedSave> Win32TakeUnfinishedSaves()
{
    std::vector<Win32UnfinishedSave> saves;
    const std::string folder = Win32ToNativePath(Win32GetSaveRecoveryFolder());
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return saves;
    for (const std::string& name : NamesIn(folderFd, &IsRecordName))
    {
        const int fd = OpenUnusedEntry(folderFd, name);
        if (fd < 0)
            continue;
        SaveRecord record;
        if (ReadRecord(fd, record) && IsFile(record.m_Copy))
        {
            // A save killed before its copy-in began, or after it was done, left the file whole.
            if (SameContents(record.m_File, record.m_Copy) ||
                (!record.m_NewContents.empty() && SameContents(record.m_File, record.m_NewContents)))
                RemoveNamedByRecord(record.m_Copy, &IsCopyName);
            else
                saves.push_back({record.m_File, record.m_Copy});
        }
        RemoveNamedByRecord(record.m_NewContents, &Win32IsTemporaryFileName);
        RemoveNamedByRecord(record.m_CopyTemporary, &Win32IsTemporaryFileName);
        RemoveOpenEntry(folderFd, name, fd);
        ::close(fd);
    }
    ::close(folderFd);
    // What runs that ended before their record was made left in the program's own folder.
    RemoveStaleTemporaries(folder);
    return saves;
}

void Win32SetTestSaveStageHook(void (*hook)(Win32SaveStage stage))
{
    s_SaveStageHook = hook;
}

Win32FileSave::~Win32FileSave()
{
    Abandon();
}

bool Win32FileSave::Begin(LPCWSTR path, DWORD shareMode, DWORD flagsAndAttributes)
{
    Abandon();
    if (path == nullptr)
        return Win32Fail(ERROR_INVALID_PARAMETER);
    m_ShareMode = shareMode | FILE_SHARE_DELETE;
    const auto open = [&](const std::u16string& folder)
    {
        HANDLE handle = CreateTemporaryFile(folder.c_str(), GENERIC_WRITE, m_ShareMode, flagsAndAttributes, m_Temporary,
                                            m_NativeTemporary);
        m_hNew = IsValid(handle) ? handle : nullptr;
        return m_hNew != nullptr;
    };

    // The file must be one this save could write: not a folder, not read-only, not held by a handle that forbids it.
    HANDLE probe =
        CreateFileW(path, GENERIC_WRITE | DELETE, kAnyShare, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!IsValid(probe))
    {
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return false;
        m_Mode = Mode::kCreate;
        m_Target = path;
        return open(FolderPart(m_Target));
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool oneName = GetFileInformationByHandle(probe, &information) && information.nNumberOfLinks == 1;
    // A link is kept by saving what it points to. Asked for its length only when the path is a long one.
    std::vector<char16_t> finalPath(MAX_PATH);
    DWORD finalLength =
        GetFinalPathNameByHandleW(probe, finalPath.data(), static_cast<DWORD>(finalPath.size()), FILE_NAME_NORMALIZED);
    if (finalLength >= finalPath.size())
    {
        finalPath.resize(finalLength + 1);
        finalLength = GetFinalPathNameByHandleW(probe, finalPath.data(), static_cast<DWORD>(finalPath.size()),
                                                FILE_NAME_NORMALIZED);
    }
    CloseHandle(probe);
    if (finalLength == 0 || finalLength >= finalPath.size())
        return Win32Fail(ERROR_PATH_NOT_FOUND);
    m_Target.assign(finalPath.data(), finalLength);

    // Replacing a file with several names would split them apart: such a file, and one whose folder cannot hold
    // another file, is written in place.
    if (oneName && open(FolderPart(m_Target)))
    {
        m_Mode = Mode::kReplace;
        m_NativeTarget = Win32ToNativePath(m_Target);
        return true;
    }
    m_Mode = Mode::kCopyIn;
    std::u16string recovery;
    if (!((!oneName && open(FolderPart(m_Target))) || (MakeRecoveryFolder(recovery) && open(recovery))))
        return false;
    if (BeginCopyIn())
        return true;
    Abandon();
    return false;
}

bool Win32FileSave::BeginCopyIn()
{
    // The copy of the old contents goes beside the file, else in the recovery folder.
    std::u16string copyFolder = FolderPart(m_Target);
    HANDLE hCopy = Win32CreateTemporaryFile(copyFolder.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, 0,
                                            m_CopyTemporary);
    if (!IsValid(hCopy) && MakeRecoveryFolder(copyFolder))
        hCopy = Win32CreateTemporaryFile(copyFolder.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, 0,
                                         m_CopyTemporary);
    if (!IsValid(hCopy))
    {
        m_CopyTemporary.clear();
        return false;
    }
    m_hCopy = hCopy;
    // The record exists before anything is written, so that a run that ends at any moment leaves its temporary
    // files on record for the next start to remove; it names the copy by the name the copy takes once it is whole.
    m_Copy =
        WithSeparator(copyFolder) + NamePart(m_Target) + u".~" + HexOf(m_CopyTemporary) + Win32Utf8ToUtf16(kCopySuffix);
    HANDLE hRecord = WriteRecord({m_Target, m_Copy, m_Temporary, m_CopyTemporary}, m_Record);
    if (!IsValid(hRecord))
    {
        m_Record.clear();
        return false;
    }
    m_hRecord = hRecord;
    return true;
}

bool Win32FileSave::Commit()
{
    if (!IsActive())
        return false;
    bool done = false;
    switch (m_Mode)
    {
    case Mode::kCreate:
        done = FlushFileBuffers(m_hNew) &&
               MoveFileExW(m_Temporary.c_str(), m_Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        break;
    case Mode::kReplace:
    {
        // The old contents stay held open across the replacement, so that giving back their disk space (a large
        // file's blocks take a while) happens beside the caller and not inside it. After a crash the system
        // reclaims them just the same.
        HANDLE oldContents = Win32CreateFileAt(m_NativeTarget, 0, kAnyShare, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL);
        done = !m_NativeTarget.empty() && FlushFileBuffers(m_hNew) &&
               Win32ReplaceFileAt(m_NativeTarget, m_NativeTemporary, REPLACEFILE_WRITE_THROUGH);
        if (IsValid(oldContents))
            ReleaseInBackground(oldContents);
        break;
    }
    case Mode::kCopyIn:
        done = CommitCopyIn();
        break;
    }
    // A temporary file that took the file's name is gone from its own.
    if (done && m_Mode != Mode::kCopyIn)
        m_Temporary.clear();
    End();
    return done;
}

bool Win32FileSave::CommitCopyIn()
{
    if (!FlushFileBuffers(m_hNew))
        return false;
    // The old contents go to the synced copy, which then takes its name: a run that ends before leaves a record
    // without a copy, which the next start drops, and never a copy that nothing names.
    HANDLE hOld = CreateFileW(m_Target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool kept = IsValid(hOld) && CopyContents(hOld, m_hCopy);
    if (IsValid(hOld))
        CloseHandle(hOld);
    kept = kept && MoveFileExW(m_CopyTemporary.c_str(), m_Copy.c_str(), MOVEFILE_WRITE_THROUGH);
    if (!kept)
        return false;
    m_CopyTemporary.clear();
    ReachStage(Win32SaveStage::kCopyKept);

    bool written = false;
    bool intact = true;
    HANDLE hTarget = CreateFileW(m_Target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (IsValid(hTarget))
    {
        written = CopyContents(m_hNew, hTarget);
        // What could not be written in full is put back from the copy.
        intact = written || CopyContents(m_hCopy, hTarget);
        CloseHandle(hTarget);
    }
    if (written)
        ReachStage(Win32SaveStage::kCopiedIn);
    // The copy and its record stay only where the file may be left broken, for the next start to report.
    if (intact)
        DeleteFileW(m_Copy.c_str());
    else
        m_Record.clear();
    return written;
}

void Win32FileSave::Abandon()
{
    End();
}

void Win32FileSave::End()
{
    if (!IsActive())
        return;
    if (!m_Temporary.empty())
        DeleteFileW(m_Temporary.c_str());
    CloseHandle(m_hNew);
    m_hNew = nullptr;
    m_Temporary.clear();
    m_NativeTemporary.clear();
    if (!m_CopyTemporary.empty())
        DeleteFileW(m_CopyTemporary.c_str());
    if (m_hCopy != nullptr)
        CloseHandle(m_hCopy);
    m_hCopy = nullptr;
    m_CopyTemporary.clear();
    m_Copy.clear();
    // The record goes last: while it is there, it names every file of the save still on the disk.
    if (!m_Record.empty())
        DeleteFileW(m_Record.c_str());
    if (m_hRecord != nullptr)
        CloseHandle(m_hRecord);
    m_hRecord = nullptr;
    m_Record.clear();
    m_Target.clear();
    m_NativeTarget.clear();
}
