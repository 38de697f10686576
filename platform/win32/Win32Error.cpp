/*
 * Keeps the last error for each thread and one error mode for the process, and translates errno
 * values into Windows error numbers. Callers of the translation store the result themselves; it
 * does not touch the last error.
 */
#include "win32/Win32Error.h"

#include <atomic>
#include <cerrno>
#include <sys/stat.h>

namespace
{
thread_local DWORD t_LastError = ERROR_SUCCESS;
std::atomic<UINT> s_ErrorMode{0};

bool ParentFolderExists(const std::string& nativePath)
{
    const size_t slash = nativePath.find_last_of('/');
    if (slash == std::string::npos)
        return true; // relative to the current folder, which exists
    // For "/a.txt" the slash is at 0 and cutting there would leave nothing, so the root is named
    // outright.
    const std::string parent = slash == 0 ? std::string("/") : nativePath.substr(0, slash);
    struct stat status;
    // Something that exists but is not a folder counts as missing.
    return ::stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}
} // namespace

DWORD GetLastError()
{
    return t_LastError;
}

void SetLastError(DWORD error)
{
    t_LastError = error;
}

UINT SetErrorMode(UINT mode)
{
    // A single atomic exchange, so two threads setting the mode cannot both receive the same
    // previous value.
    return s_ErrorMode.exchange(mode);
}

UINT GetErrorMode()
{
    return s_ErrorMode.load();
}

DWORD Win32ErrorFromErrno(int error, const std::string& nativePath)
{
    switch (error)
    {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        // The extra look at the disk happens only for ENOENT.
        return ParentFolderExists(nativePath) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EXDEV:
        return ERROR_NOT_SAME_DEVICE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EILSEQ:
        return ERROR_INVALID_NAME;
    case ENOTSUP:
        return ERROR_NOT_SUPPORTED;
    // Any errno without an entry above ends as the general failure.
    default:
        return ERROR_GEN_FAILURE;
    }
}
