/*
 * Provides Windows file handles on top of Linux descriptors. Opening checks the arguments, then
 * the share modes of the files this process already has open, and only then calls the kernel; the
 * new object goes into a process-wide list and is wrapped in a handle. The other calls resolve the
 * handle back to that object, check the recorded access where it matters, and turn errno into the
 * thread's last error. The list's mutex covers both the check and the registration. Share modes
 * bind only this process, as the list is its own.
 */
#include "win32/Win32File.h"

#include "win32/Win32Error.h"
#include "win32/Win32FileInfo.h"
#include "win32/Win32Handle.h"
#include "win32/Win32Path.h"
#include "win32/Win32Time.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// The rights that take part in share checks; NormaliseAccess drops everything else.
constexpr DWORD kDataAccess = GENERIC_READ | GENERIC_WRITE | DELETE;

// One open file, owning its descriptor. The access and share mode are those recorded at opening,
// and later calls and share checks rely on them.
class Win32DiskFile : public Win32HandleObject
{
public:
    ~Win32DiskFile() override;

    int m_Fd = -1;
    DWORD m_Access = 0;
    DWORD m_Share = 0;
    // Device and inode together identify the file itself, so two paths or hard links to it are
    // recognised as the same.
    dev_t m_Device = 0;
    ino_t m_Inode = 0;
    std::string m_NativePath;
    bool m_DeleteOnClose = false;
};

// Every open disk file of the process, for the share-mode checks.
struct OpenFiles
{
    std::mutex lock;
    // Borrowed pointers: the handle owns each object, and the destructor takes it off the list.
    std::vector<Win32DiskFile*> files;
};

OpenFiles& GetOpenFiles()
{
    // Allocated once and never deleted, so a file object destroyed late in process exit still
    // finds the list and its mutex.
    static OpenFiles* openFiles = new OpenFiles;
    return *openFiles;
}

Win32DiskFile::~Win32DiskFile()
{
    {
        OpenFiles& open = GetOpenFiles();
        std::lock_guard<std::mutex> guard(open.lock);
        open.files.erase(std::remove(open.files.begin(), open.files.end(), this), open.files.end());
        // Removing the name under the lock keeps another open in this process from slipping in
        // between leaving the list and the unlink.
        if (m_DeleteOnClose)
            ::unlink(m_NativePath.c_str());
    }
    // Outside the lock: the last close of a file whose name is gone gives back its blocks, which can take long.
    if (m_Fd >= 0)
        ::close(m_Fd);
}

// Reduces the request to the three data rights, with GENERIC_ALL standing for all of them. A
// request for attributes only comes out as 0.
DWORD NormaliseAccess(DWORD access)
{
    if ((access & GENERIC_ALL) != 0)
        access |= GENERIC_READ | GENERIC_WRITE | DELETE;
    return access & kDataAccess;
}

// The Windows rule: each side's data access must be allowed by the other side's share mode. Opens without data
// access (attributes only) never conflict.
bool SharesConflict(DWORD accessA, DWORD shareA, DWORD accessB, DWORD shareB)
{
    if ((accessA & kDataAccess) == 0 || (accessB & kDataAccess) == 0)
        return false;
    auto allowed = [](DWORD access, DWORD share)
    {
        return ((access & GENERIC_READ) == 0 || (share & FILE_SHARE_READ) != 0) &&
               ((access & GENERIC_WRITE) == 0 || (share & FILE_SHARE_WRITE) != 0) &&
               ((access & DELETE) == 0 || (share & FILE_SHARE_DELETE) != 0);
    };
    // Both directions count. If the first handle reads and shares only reading, a second one that
    // wants to write conflicts even when it shares everything itself.
    return !allowed(accessA, shareB) || !allowed(accessB, shareA);
}

// Caller holds the open-files lock.
bool ConflictsWithOpenFile(dev_t device, ino_t inode, DWORD access, DWORD share)
{
    for (const Win32DiskFile* file : GetOpenFiles().files)
        if (file->m_Device == device && file->m_Inode == inode &&
            SharesConflict(file->m_Access, file->m_Share, access, share))
            return true;
    return false;
}

Win32DiskFile* GetDiskFile(HANDLE handle)
{
    return Win32GetHandleObjectAs<Win32DiskFile>(handle);
}

// Moves the whole count, retrying after signals and short transfers; a read ends early at the end of the file.
bool TransferAll(int fd, bool writing, uint8_t* buffer, DWORD count, DWORD* done)
{
    *done = 0;
    while (*done < count)
    {
        // Each round continues behind the bytes already moved, and that count stays valid if a
        // later round fails.
        const ssize_t moved =
            writing ? ::write(fd, buffer + *done, count - *done) : ::read(fd, buffer + *done, count - *done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved < 0)
            return Win32Fail(Win32ErrorFromErrno(errno));
        // Zero bytes end a read normally: asking for 100 with 30 left succeeds with a count of 30.
        // A write that moves nothing is reported as a full disk instead of being repeated forever.
        if (moved == 0)
            return writing ? Win32Fail(ERROR_DISK_FULL) : true;
        *done += static_cast<DWORD>(moved);
    }
    return true;
}

// The common body of ReadFile and WriteFile, working at the descriptor's current position.
// Overlapped requests are refused.
BOOL TransferFile(HANDLE handle, bool writing, uint8_t* buffer, DWORD count, DWORD* doneOut, OVERLAPPED* overlapped)
{
    DWORD done = 0;
    // Cleared before any check, so the caller sees 0 when the call is refused.
    if (doneOut != nullptr)
        *doneOut = 0;
    Win32DiskFile* file = GetDiskFile(handle);
    if (file == nullptr)
        return FALSE;
    // A null buffer is accepted only together with a count of 0.
    if (overlapped != nullptr || (buffer == nullptr && count != 0))
        return Win32Fail(ERROR_INVALID_PARAMETER);
    if ((file->m_Access & (writing ? GENERIC_WRITE : GENERIC_READ)) == 0)
        return Win32Fail(ERROR_ACCESS_DENIED);
    const bool ok = TransferAll(file->m_Fd, writing, buffer, count, &done);
    // Stored on failure as well, since part of the data may have been moved.
    if (doneOut != nullptr)
        *doneOut = done;
    return ok ? TRUE : FALSE;
}

// The absolute position a move asks for; false with the error when it is negative or out of range.
bool TargetPosition(const Win32DiskFile& file, int64_t distance, DWORD moveMethod, int64_t* target)
{
    int64_t base = 0;
    // Seeking by 0 reports the current position without moving it.
    if (moveMethod == FILE_CURRENT)
        base = ::lseek(file.m_Fd, 0, SEEK_CUR);
    else if (moveMethod == FILE_END)
    {
        struct stat status;
        base = ::fstat(file.m_Fd, &status) == 0 ? status.st_size : -1;
    }
    else if (moveMethod != FILE_BEGIN)
        return Win32Fail(ERROR_INVALID_PARAMETER);
    // Both kernel calls signal failure as -1 and leave the reason in errno.
    if (base < 0)
        return Win32Fail(Win32ErrorFromErrno(errno));
    // The sum is checked as it is made, because signed overflow would be undefined.
    if (__builtin_add_overflow(base, distance, target))
        return Win32Fail(ERROR_INVALID_PARAMETER);
    if (*target < 0)
        return Win32Fail(ERROR_NEGATIVE_SEEK);
    return true;
}

// Returns the error without storing it. Both open functions call it, since Win32CreateFileAt can
// also be entered directly.
DWORD OpenArgumentsError(DWORD desiredAccess, DWORD creationDisposition, DWORD flagsAndAttributes)
{
    if ((flagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0)
        return ERROR_NOT_SUPPORTED;
    // The range test relies on the dispositions being consecutive numbers. Truncating an existing
    // file also demands write access.
    if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING ||
        (creationDisposition == TRUNCATE_EXISTING && (NormaliseAccess(desiredAccess) & GENERIC_WRITE) == 0))
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

bool MoveTo(const Win32DiskFile& file, int64_t target)
{
    if (::lseek(file.m_Fd, target, SEEK_SET) < 0)
        return Win32Fail(Win32ErrorFromErrno(errno));
    return true;
}
} // namespace

// A path that cannot be examined has no conflict to report, so the answer is success; the open
// itself will find the real error.
DWORD Win32CheckFileShare(const std::string& nativePath, DWORD desiredAccess, DWORD shareMode)
{
    struct stat status;
    if (::stat(nativePath.c_str(), &status) != 0)
        return ERROR_SUCCESS;
    return Win32CheckFileShareById(status.st_dev, status.st_ino, desiredAccess, shareMode);
}

// Takes the open-files lock itself, so it must not be called with that lock held.
DWORD Win32CheckFileShareById(uint64_t device, uint64_t inode, DWORD desiredAccess, DWORD shareMode)
{
    OpenFiles& open = GetOpenFiles();
    std::lock_guard<std::mutex> guard(open.lock);
    return ConflictsWithOpenFile(static_cast<dev_t>(device), static_cast<ino_t>(inode), NormaliseAccess(desiredAccess),
                                 shareMode)
               ? ERROR_SHARING_VIOLATION
               : ERROR_SUCCESS;
}

// Validates, converts the path and leaves the work to Win32CreateFileAt. Security attributes and
// the template handle are ignored.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, SECURITY_ATTRIBUTES*,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE)
{
    // Checked before the path, so a bad argument is reported even if the path is bad too.
    if (const DWORD error = OpenArgumentsError(desiredAccess, creationDisposition, flagsAndAttributes))
    {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    const std::string nativePath = Win32ToNativePath(fileName);
    if (nativePath.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return Win32CreateFileAt(nativePath, desiredAccess, shareMode, creationDisposition, flagsAndAttributes);
}

// Decides from the file's present state whether the open is allowed, opens it, then records it.
// Failure gives INVALID_HANDLE_VALUE with the last error set.
HANDLE Win32CreateFileAt(const std::string& nativePath, DWORD desiredAccess, DWORD shareMode, DWORD creationDisposition,
                         DWORD flagsAndAttributes)
{
    if (const DWORD error = OpenArgumentsError(desiredAccess, creationDisposition, flagsAndAttributes))
    {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }
    // Deleting on close counts as delete access, so other handles with data access must share
    // deletion.
    const DWORD access =
        NormaliseAccess(desiredAccess) | ((flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0 ? DELETE : 0);

    OpenFiles& open = GetOpenFiles();
    // Held from the check until the file is on the list; otherwise two threads could both pass the
    // check with conflicting modes.
    std::unique_lock<std::mutex> guard(open.lock);

    struct stat status;
    const bool exists = ::stat(nativePath.c_str(), &status) == 0;
    const bool isFolder = exists && S_ISDIR(status.st_mode);
    DWORD error = ERROR_SUCCESS;
    // The first matching test decides the error, so CREATE_NEW on an existing file reports that it
    // exists even where a share conflict applies too. Folders need FILE_FLAG_BACKUP_SEMANTICS and
    // cannot be truncated. A file without the owner's write bit counts as read-only.
    if (exists && creationDisposition == CREATE_NEW)
        error = ERROR_FILE_EXISTS;
    else if (!exists && (creationDisposition == OPEN_EXISTING || creationDisposition == TRUNCATE_EXISTING))
        error = Win32ErrorFromErrno(ENOENT, nativePath);
    else if (isFolder && ((flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) == 0 ||
                          creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING))
        error = ERROR_ACCESS_DENIED;
    else if (exists && !isFolder && (status.st_mode & S_IWUSR) == 0 &&
             ((access & (GENERIC_WRITE | DELETE)) != 0 || creationDisposition == CREATE_ALWAYS))
        error = ERROR_ACCESS_DENIED;
    else if (exists && ConflictsWithOpenFile(status.st_dev, status.st_ino, access, shareMode))
        error = ERROR_SHARING_VIOLATION;
    if (error != ERROR_SUCCESS)
    {
        SetLastError(error);
        return INVALID_HANDLE_VALUE;
    }

    // Keeps the descriptor from leaking into programs started with exec.
    int flags = O_CLOEXEC;
    if (isFolder)
        flags |= O_RDONLY | O_DIRECTORY;
    else if ((access & GENERIC_READ) != 0 && (access & GENERIC_WRITE) != 0)
        flags |= O_RDWR;
    else if ((access & GENERIC_WRITE) != 0)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    // O_EXCL lets the kernel refuse if another process creates the file after the stat above.
    if (creationDisposition == CREATE_NEW)
        flags |= O_CREAT | O_EXCL;
    else if (creationDisposition == CREATE_ALWAYS)
        flags |= O_CREAT | O_TRUNC;
    else if (creationDisposition == OPEN_ALWAYS)
        flags |= O_CREAT;
    else if (creationDisposition == TRUNCATE_EXISTING)
        flags |= O_TRUNC;
    // Each write then returns only once its data has reached the storage.
    if ((flagsAndAttributes & FILE_FLAG_WRITE_THROUGH) != 0)
        flags |= O_DSYNC;
    // Matters only when the open creates the file, and the process umask narrows it further.
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;

    const int fd = ::open(nativePath.c_str(), flags, mode);
    if (fd < 0)
    {
        // EEXIST is singled out because the general translation would give ERROR_ALREADY_EXISTS,
        // not the ERROR_FILE_EXISTS that the check above reports.
        SetLastError(errno == EEXIST ? ERROR_FILE_EXISTS : Win32ErrorFromErrno(errno, nativePath));
        return INVALID_HANDLE_VALUE;
    }
    // Only hints for the kernel's read-ahead, so their result is ignored. Sequential wins if both
    // flags are given.
    if ((flagsAndAttributes & FILE_FLAG_SEQUENTIAL_SCAN) != 0)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    else if ((flagsAndAttributes & FILE_FLAG_RANDOM_ACCESS) != 0)
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_RANDOM);

    auto file = std::make_unique<Win32DiskFile>();
    file->m_Fd = fd;
    // With no data access recorded, a folder handle never causes a share conflict, and reads and
    // writes through it are refused.
    file->m_Access = isFolder ? 0 : access;
    file->m_Share = shareMode;
    file->m_NativePath = nativePath;
    file->m_DeleteOnClose = (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
    // Asks the descriptor rather than reusing the earlier stat, which knows nothing of a file
    // created just now.
    struct stat opened;
    if (::fstat(fd, &opened) == 0)
    {
        file->m_Device = opened.st_dev;
        file->m_Inode = opened.st_ino;
    }
    // The address stays valid when ownership moves to the handle below.
    open.files.push_back(file.get());
    // Released before the object is handed on, since its destructor takes the same lock.
    guard.unlock();

    // As on Windows, success still tells whether the file was there already.
    SetLastError(exists && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS)
                     ? ERROR_ALREADY_EXISTS
                     : ERROR_SUCCESS);
    return Win32CreateHandle(std::move(file));
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, OVERLAPPED* overlapped)
{
    return TransferFile(handle, false, static_cast<uint8_t*>(buffer), bytesToRead, bytesRead, overlapped);
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytesToWrite, DWORD* bytesWritten, OVERLAPPED* overlapped)
{
    // The buffer is only read from when writing.
    return TransferFile(handle, true, static_cast<uint8_t*>(const_cast<void*>(buffer)), bytesToWrite, bytesWritten,
                        overlapped);
}

// Computes the target first and moves only if it is valid, so a refused move leaves both the
// position and newPosition as they were.
BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod)
{
    Win32DiskFile* file = GetDiskFile(handle);
    int64_t target = 0;
    if (file == nullptr || !TargetPosition(*file, distance.QuadPart, moveMethod, &target) || !MoveTo(*file, target))
        return FALSE;
    if (newPosition != nullptr)
        newPosition->QuadPart = target;
    return TRUE;
}

// The high part is read as the upper half of a signed 64-bit distance: high -1 with low -10 means
// ten bytes back. On return it holds the upper half of the new position.
DWORD SetFilePointer(HANDLE handle, LONG distanceLow, LONG* distanceHigh, DWORD moveMethod)
{
    Win32DiskFile* file = GetDiskFile(handle);
    if (file == nullptr)
        return INVALID_SET_FILE_POINTER;
    // Without a high part the distance is a signed 32-bit value, and the new position must fit 32 bits.
    const int64_t distance =
        distanceHigh != nullptr
            ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                   static_cast<uint32_t>(distanceLow))
            : static_cast<int64_t>(distanceLow);
    int64_t target = 0;
    if (!TargetPosition(*file, distance, moveMethod, &target))
        return INVALID_SET_FILE_POINTER;
    // Tested before moving, so the position is unchanged on failure. The limit also keeps
    // 0xFFFFFFFF from being returned as a position to a caller who passed no high part.
    if (distanceHigh == nullptr && target > 0xFFFFFFFE)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (!MoveTo(*file, target))
        return INVALID_SET_FILE_POINTER;
    if (distanceHigh != nullptr)
        *distanceHigh = static_cast<LONG>(target >> 32);
    // A low part of 0xFFFFFFFF is also a valid position; callers tell it apart by the cleared error.
    SetLastError(NO_ERROR);
    // The low half only: position 0x100000005 returns 5, with 1 in the high part.
    return static_cast<DWORD>(target);
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size)
{
    Win32DiskFile* file = GetDiskFile(handle);
    if (file == nullptr)
        return FALSE;
    if (size == nullptr)
        return Win32Fail(ERROR_INVALID_PARAMETER);
    struct stat status;
    if (::fstat(file->m_Fd, &status) != 0)
        return Win32Fail(Win32ErrorFromErrno(errno));
    size->QuadPart = status.st_size;
    return TRUE;
}

// Splits the 64-bit size into two halves; without sizeHigh the upper one is lost.
DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(handle, &size))
        return INVALID_FILE_SIZE;
    if (sizeHigh != nullptr)
        *sizeHigh = static_cast<DWORD>(static_cast<uint64_t>(size.QuadPart) >> 32);
    // A low half of 0xFFFFFFFF can be a real size, so the cleared error is what marks success.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size.QuadPart);
}

// Makes the current position the end of the file: data beyond it is cut off, and a position past
// the old end extends the file with zeros.
BOOL SetEndOfFile(HANDLE handle)
{
    Win32DiskFile* file = GetDiskFile(handle);
    if (file == nullptr)
        return FALSE;
    if ((file->m_Access & GENERIC_WRITE) == 0)
        return Win32Fail(ERROR_ACCESS_DENIED);
    const off_t position = ::lseek(file->m_Fd, 0, SEEK_CUR);
    if (position < 0 || ::ftruncate(file->m_Fd, position) != 0)
        return Win32Fail(Win32ErrorFromErrno(errno));
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle)
{
    Win32DiskFile* file = GetDiskFile(handle);
    if (file == nullptr)
        return FALSE;
    if ((file->m_Access & GENERIC_WRITE) == 0)
        return Win32Fail(ERROR_ACCESS_DENIED);
    // Waits until the kernel has passed the file's data and metadata to the device.
    if (::fsync(file->m_Fd) != 0)
        return Win32Fail(Win32ErrorFromErrno(errno));
    return TRUE;
}

namespace
{
// One lock request over the range an OVERLAPPED and a 64-bit count give, as an open-file-description lock, which
// belongs to the handle rather than to the process (a process's plain record locks would not stop its own handles).
BOOL SetRangeLock(HANDLE handle, short type, bool wait, DWORD bytesLow, DWORD bytesHigh, const OVERLAPPED* overlapped)
{
    Win32DiskFile* file = GetDiskFile(handle);
    if (file == nullptr)
        return FALSE;
    if (overlapped == nullptr)
        return Win32Fail(ERROR_INVALID_PARAMETER);
    // Joins the halves, so OffsetHigh 1 and Offset 0x10 start the range at 0x100000010.
    const uint64_t start = (static_cast<uint64_t>(overlapped->OffsetHigh) << 32) | overlapped->Offset;
    const uint64_t length = (static_cast<uint64_t>(bytesHigh) << 32) | bytesLow;
    // A length of 0 means "to the end and beyond" to the kernel; the range must also fit its signed offsets.
    if (length == 0 || start > static_cast<uint64_t>(INT64_MAX) || length > static_cast<uint64_t>(INT64_MAX) - start)
        return Win32Fail(ERROR_INVALID_PARAMETER);
    // Zeroed as a whole because these locks require l_pid to be 0.
    struct flock range = {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = static_cast<off_t>(start);
    range.l_len = static_cast<off_t>(length);
    for (;;)
    {
        // The waiting form blocks until the range is free; the other returns at once.
        if (::fcntl(file->m_Fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range) == 0)
            return TRUE;
        // A signal cut the wait short, so the same request is made again.
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return Win32Fail(ERROR_LOCK_VIOLATION);
        // A lock of a kind the handle's access does not allow.
        return Win32Fail(errno == EBADF ? ERROR_ACCESS_DENIED : Win32ErrorFromErrno(errno));
    }
}
} // namespace

BOOL LockFileEx(HANDLE handle, DWORD flags, DWORD, DWORD bytesLow, DWORD bytesHigh, OVERLAPPED* overlapped)
{
    // An exclusive lock needs a handle open for writing and a shared one a handle open for
    // reading; the kernel answers EBADF otherwise.
    const short type = (flags & LOCKFILE_EXCLUSIVE_LOCK) != 0 ? F_WRLCK : F_RDLCK;
    return SetRangeLock(handle, type, (flags & LOCKFILE_FAIL_IMMEDIATELY) == 0, bytesLow, bytesHigh, overlapped);
}

BOOL UnlockFileEx(HANDLE handle, DWORD, DWORD bytesLow, DWORD bytesHigh, OVERLAPPED* overlapped)
{
    // Releasing a range never has to wait for another holder.
    return SetRangeLock(handle, F_UNLCK, false, bytesLow, bytesHigh, overlapped);
}

// Tells whether the name still leads to the open file, which fails once it was replaced or
// removed. lstat does not follow a symbolic link, so a link to the file does not match.
bool Win32IsOpenFileNamed(HANDLE handle, const std::string& nativePath)
{
    const Win32DiskFile* file = GetDiskFile(handle);
    struct stat named;
    return file != nullptr && ::lstat(nativePath.c_str(), &named) == 0 && named.st_dev == file->m_Device &&
           named.st_ino == file->m_Inode;
}

BOOL GetFileInformationByHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION* information)
{
    Win32DiskFile* file = GetDiskFile(handle);
    if (file == nullptr)
        return FALSE;
    if (information == nullptr)
        return Win32Fail(ERROR_INVALID_PARAMETER);
    // Attributes, times and size come from the shared file-info helper; the link count and
    // identity come from fstat.
    Win32FileInfo info;
    struct stat status;
    if (!Win32GetFileInfo(file->m_Fd, file->m_NativePath, &info))
        return FALSE;
    if (::fstat(file->m_Fd, &status) != 0)
        return Win32Fail(Win32ErrorFromErrno(errno));
    const uint64_t device = status.st_dev;
    const uint64_t inode = status.st_ino;
    information->dwFileAttributes = info.attributes;
    information->ftCreationTime = info.creationTime;
    information->ftLastAccessTime = info.lastAccessTime;
    information->ftLastWriteTime = info.lastWriteTime;
    // Folds the 64-bit device number into the 32 bits available, so different devices could in
    // principle share a serial.
    information->dwVolumeSerialNumber = static_cast<DWORD>(device ^ (device >> 32));
    information->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    information->nFileSizeLow = static_cast<DWORD>(info.size);
    information->nNumberOfLinks = static_cast<DWORD>(status.st_nlink);
    // The inode serves as the file index, split into halves.
    information->nFileIndexHigh = static_cast<DWORD>(inode >> 32);
    information->nFileIndexLow = static_cast<DWORD>(inode);
    return TRUE;
}

// Returns the length without the terminating zero on success, the size needed including it when
// the buffer is missing or too small, and 0 on failure.
DWORD GetFinalPathNameByHandleW(HANDLE handle, LPWSTR buffer, DWORD bufferChars, DWORD)
{
    Win32DiskFile* file = GetDiskFile(handle);
    if (file == nullptr)
        return 0;
    // The kernel keeps the resolved path of every open descriptor.
    const std::string link = "/proc/self/fd/" + std::to_string(file->m_Fd);
    std::vector<char> target(4096);
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    // readlink cuts long paths silently, so a completely filled buffer is treated as a failure. A
    // target without a leading slash is not a file-system path.
    if (length <= 0 || static_cast<size_t>(length) >= target.size() || target[0] != '/')
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return 0;
    }
    const std::u16string path = Win32FromNativePath(std::string(target.data(), static_cast<size_t>(length)));
    // Equal sizes are refused too, because a path of 10 characters needs room for 11.
    if (buffer == nullptr || path.size() >= bufferChars)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return static_cast<DWORD>(path.size() + 1);
    }
    std::copy(path.begin(), path.end(), buffer);
    buffer[path.size()] = 0;
    return static_cast<DWORD>(path.size());
}

BOOL GetFileTime(HANDLE handle, FILETIME* creationTime, FILETIME* lastAccessTime, FILETIME* lastWriteTime)
{
    Win32DiskFile* file = GetDiskFile(handle);
    Win32FileInfo info;
    if (file == nullptr || !Win32GetFileInfo(file->m_Fd, file->m_NativePath, &info))
        return FALSE;
    // Each output is optional, and none is written unless the lookup succeeded.
    if (creationTime != nullptr)
        *creationTime = info.creationTime;
    if (lastAccessTime != nullptr)
        *lastAccessTime = info.lastAccessTime;
    if (lastWriteTime != nullptr)
        *lastWriteTime = info.lastWriteTime;
    return TRUE;
}

// Sets access and write time; the creation time passed in is ignored.
BOOL SetFileTime(HANDLE handle, const FILETIME*, const FILETIME* lastAccessTime, const FILETIME* lastWriteTime)
{
    Win32DiskFile* file = GetDiskFile(handle);
    if (file == nullptr)
        return FALSE;
    timespec times[2];
    // futimens expects the access time first and the modification time second.
    const FILETIME* given[2] = {lastAccessTime, lastWriteTime};
    for (int i = 0; i < 2; ++i)
    {
        if (given[i] == nullptr)
        {
            times[i].tv_sec = 0;
            // Tells the kernel to leave this time as it is, which is what a null argument asks
            // for.
            times[i].tv_nsec = UTIME_OMIT;
            continue;
        }
        int64_t seconds;
        uint32_t nanoseconds;
        Win32FileTimeToUnix(*given[i], &seconds, &nanoseconds);
        times[i].tv_sec = static_cast<time_t>(seconds);
        times[i].tv_nsec = static_cast<decltype(times[i].tv_nsec)>(nanoseconds);
    }
    if (::futimens(file->m_Fd, times) != 0)
        return Win32Fail(Win32ErrorFromErrno(errno));
    return TRUE;
}
