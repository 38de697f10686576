/*
 * Turns one statx result into Windows attributes, times and size; the path and descriptor lookups
 * share one conversion, which fills the caller's struct only on success and otherwise sets the
 * last error.
 */
#include "win32/Win32FileInfo.h"

#include "win32/Win32Error.h"
#include "win32/Win32File.h"
#include "win32/Win32Time.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace
{
FILETIME ToFileTime(const statx_timestamp& stamp)
{
    return Win32FileTimeFromUnix(stamp.tv_sec, stamp.tv_nsec);
}

// Linux keeps no hidden flag; a name that begins with '.' is hidden by convention.
bool IsHiddenName(const std::string& nativePath)
{
    const size_t slash = nativePath.find_last_of('/');
    const std::string name = slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
    // The size test keeps "." from counting as hidden; a path ending in '/' gives an empty name,
    // also not hidden.
    return name.size() > 1 && name[0] == '.' && name != "..";
}

bool FromStatx(int dirFd, const char* path, int flags, const std::string& nativePath, Win32FileInfo* info)
{
    struct statx status;
    if (::statx(dirFd, path, flags, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
    {
        SetLastError(Win32ErrorFromErrno(errno, nativePath));
        return false;
    }
    DWORD attributes = 0;
    // A folder lacking the owner write bit is not reported as read-only.
    if (S_ISDIR(status.stx_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    else if ((status.stx_mode & S_IWUSR) == 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (IsHiddenName(nativePath))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // NORMAL is only reported alone: a writable "a.txt" gives NORMAL, a writable ".a.txt" just
    // HIDDEN.
    info->attributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    info->lastAccessTime = ToFileTime(status.stx_atime);
    info->lastWriteTime = ToFileTime(status.stx_mtime);
    // The fallback reads lastWriteTime, so that must be set first.
    info->creationTime = (status.stx_mask & STATX_BTIME) != 0 ? ToFileTime(status.stx_btime) : info->lastWriteTime;
    info->size = S_ISDIR(status.stx_mode) ? 0 : status.stx_size;
    return true;
}
} // namespace

bool Win32GetFileInfo(const std::string& nativePath, Win32FileInfo* info)
{
    if (nativePath.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    return FromStatx(AT_FDCWD, nativePath.c_str(), 0, nativePath, info);
}

bool Win32GetFileInfo(int fd, const std::string& nativePath, Win32FileInfo* info)
{
    // With AT_EMPTY_PATH the empty name makes statx describe fd itself, even after its file was
    // renamed or deleted.
    return FromStatx(fd, "", AT_EMPTY_PATH, nativePath, info);
}
