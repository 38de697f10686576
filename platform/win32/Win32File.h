#pragma once
// Disk files behind HANDLE values: CreateFileW and the calls on its handles. Share modes are enforced between the
// handles of this process (Linux has no such locks across processes): an open, delete or move that the share
// modes of an open handle forbid fails with ERROR_SHARING_VIOLATION. FILE_ATTRIBUTE_READONLY is a file without its
// owner write bit, and writing to such a file is refused even where Linux would allow it (as root).

#include "win32/Win32Types.h"

#include <string>

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD DELETE = 0x00010000;

constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// Write-through writes each write to the disk (O_DSYNC); delete-on-close removes the file when its handle closes;
// backup semantics let a folder be opened (for its times); the scan hints reach the kernel as advice. No buffering
// is accepted without its alignment rules, and overlapped handles are refused (ERROR_NOT_SUPPORTED).
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

struct SECURITY_ATTRIBUTES;

// Only the offset fields are read (by the lock calls); the reads and writes of this layer take none.
struct OVERLAPPED
{
    uintptr_t Internal;
    uintptr_t InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};

// The security attributes and template file are ignored; a template is accepted only as null.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, SECURITY_ATTRIBUTES* securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
// Synchronous only: an OVERLAPPED is refused. Reads and writes move the whole count unless the file ends or the
// disk fails; the count done is always stored.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, DWORD* bytesRead, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytesToWrite, DWORD* bytesWritten, OVERLAPPED* overlapped);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod);
DWORD SetFilePointer(HANDLE file, LONG distanceLow, LONG* distanceHigh, DWORD moveMethod);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
DWORD GetFileSize(HANDLE file, DWORD* sizeHigh);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);
// The creation time is the file's birth time where the file system records it, else its last write; it cannot be
// set, so SetFileTime sets only the access and write times. A null time is left as it is.
BOOL GetFileTime(HANDLE file, FILETIME* creationTime, FILETIME* lastAccessTime, FILETIME* lastWriteTime);
BOOL SetFileTime(HANDLE file, const FILETIME* creationTime, const FILETIME* lastAccessTime,
                 const FILETIME* lastWriteTime);

constexpr DWORD LOCKFILE_FAIL_IMMEDIATELY = 0x00000001;
constexpr DWORD LOCKFILE_EXCLUSIVE_LOCK = 0x00000002;

// Byte-range locks held by the handle (its open file description), seen by every process and by every other handle
// of this one. An exclusive lock needs a handle with write access, a shared one read access. Unlike Windows the
// locks are advisory: they stop other locks, not reads and writes. A lock that cannot be had at once fails with
// ERROR_LOCK_VIOLATION when asked to fail immediately, else the call waits for it. Closing the handle (or the
// process ending, however it ends) lets its locks go.
BOOL LockFileEx(HANDLE file, DWORD flags, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, OVERLAPPED* overlapped);
BOOL UnlockFileEx(HANDLE file, DWORD reserved, DWORD bytesLow, DWORD bytesHigh, OVERLAPPED* overlapped);

// The volume is the Linux device and the file index its inode, so two handles of one file (under any name, through
// links) report the same pair; nNumberOfLinks counts the file's hard links.
struct BY_HANDLE_FILE_INFORMATION
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};

constexpr DWORD FILE_NAME_NORMALIZED = 0x0;

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);
// The system path of the file a handle has open, with every symbolic link on the way resolved. As on Windows, the
// length without the terminating zero, or, when the buffer is too small, the size needed with it; 0 on failure.
DWORD GetFinalPathNameByHandleW(HANDLE file, LPWSTR buffer, DWORD bufferChars, DWORD flags);

// For the layer's own saves, which have the system path at hand already: CreateFileW on a Linux path (no case
// folding, no look-up of its folders).
HANDLE Win32CreateFileAt(const std::string& nativePath, DWORD desiredAccess, DWORD shareMode, DWORD creationDisposition,
                         DWORD flagsAndAttributes);
// Whether the Linux path (itself, not a link's target) names the file the handle has open.
bool Win32IsOpenFileNamed(HANDLE handle, const std::string& nativePath);

// For the layer's path operations: whether an access (GENERIC_READ, GENERIC_WRITE, DELETE) to an existing Linux
// file, while allowing the given share, conflicts with a handle of this process. ERROR_SUCCESS or
// ERROR_SHARING_VIOLATION. The second form names the file by device and inode.
DWORD Win32CheckFileShare(const std::string& nativePath, DWORD desiredAccess, DWORD shareMode);
DWORD Win32CheckFileShareById(uint64_t device, uint64_t inode, DWORD desiredAccess, DWORD shareMode);
