/*
 * Carries out Win32 calls that create, copy, move, replace, delete and describe files and folders,
 * using POSIX calls. The public functions turn a Win32 path into a system path, refuse an empty
 * result where a name is needed, and leave the longer work to helpers that take system paths.
 * Replacing goes through the move helper, which in turn falls back on the copy helper when a
 * rename would cross file systems. Sharing between open handles is a Win32 rule that POSIX calls
 * do not enforce, so the helpers ask for it before they truncate, rename or unlink a file.
 * Failures travel as errno until they are turned into a Win32 error, so errno has to survive any
 * clean-up in between.
 */
#include "win32/Win32FileSystem.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32Error.h"
#include "win32/Win32File.h"
#include "win32/Win32FileInfo.h"
#include "win32/Win32Path.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace
{

// Reads errno as it stands, so call it straight after the failing call, before a close or an
// unlink can overwrite the value.
BOOL FailErrno(const std::string& nativePath)
{
    return Win32Fail(Win32ErrorFromErrno(errno, nativePath));
}

// Only the owner's write bit counts: 0444 and 0464 are read-only, 0644 is not. Folders never are,
// and a link examined with lstat has mode 0777 on Linux, so it does not count as read-only either.
bool IsReadOnlyFile(const struct stat& status)
{
    return !S_ISDIR(status.st_mode) && (status.st_mode & S_IWUSR) == 0;
}

// Inode numbers are unique only within one device, so both must match. Two hard links to one file
// compare equal, as does one file reached under two spellings.
bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The last component of a system path as written, in UTF-8.
std::string LastNameAsWritten(LPCWSTR path)
{
    const std::u16string text(path);
    // Either separator ends the folder part, so both "C:\dir\File.txt" and "C:/dir/File.txt" give
    // "File.txt". A path that ends in a separator gives an empty name.
    const size_t separator = text.find_last_of(u"\\/");
    return Win32Utf16ToUtf8(separator == std::u16string::npos ? text : text.substr(separator + 1));
}

// "/d/readme.txt" with "README.txt" gives "/d/README.txt"; a path without a slash is replaced
// whole.
std::string ReplaceLastName(const std::string& nativePath, const std::string& name)
{
    const size_t slash = nativePath.find_last_of('/');
    return slash == std::string::npos ? name : nativePath.substr(0, slash + 1) + name;
}

// Copies the bytes, the permission bits and the last write time of an open source to a new or emptied target.
BOOL CopyContents(int source, const struct stat& sourceStatus, const std::string& targetPath, bool failIfExists)
{
    // O_EXCL makes the system itself refuse a target that appeared after the caller's own check.
    // Without it, O_TRUNC empties an existing target at once, so every reason to refuse must be
    // settled before this call.
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    // A new file is open to its owner alone until the source's mode is set at the end, so nobody
    // else can read a half-written copy of a private file.
    const int target = ::open(targetPath.c_str(), flags, 0600);
    if (target < 0)
        return errno == EEXIST ? Win32Fail(ERROR_FILE_EXISTS) : FailErrno(targetPath);
    char buffer[65536];
    bool ok = true;
    for (;;)
    {
        const ssize_t got = ::read(source, buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
        {
            // Zero is the end of the source; a negative count is a read error.
            ok = got == 0;
            break;
        }
        // A write may take fewer bytes than offered. If 65536 were read and 40000 written, the
        // next round offers the remaining 25536 from offset 40000.
        for (ssize_t done = 0; ok && done < got;)
        {
            const ssize_t put = ::write(target, buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            ok = put > 0;
            done += put > 0 ? put : 0;
        }
        if (!ok)
            break;
    }
    // Worked out before close and unlink, which may change errno. EIO stands in when a write made
    // no progress without naming an error.
    const DWORD error = ok ? ERROR_SUCCESS : Win32ErrorFromErrno(errno == 0 ? EIO : errno, targetPath);
    if (ok)
    {
        // Set after the last write, which would otherwise move the write time to now. UTIME_OMIT
        // leaves the access time alone, and the results of both calls are ignored, so a copy whose
        // time or mode could not be set still counts as made.
        const timespec times[2] = {{0, UTIME_OMIT}, sourceStatus.st_mtim};
        ::futimens(target, times);
        ::fchmod(target, sourceStatus.st_mode & 07777);
    }
    ::close(target);
    if (!ok)
    {
        // A half-written copy is worse than none.
        ::unlink(targetPath.c_str());
        return Win32Fail(error);
    }
    return TRUE;
}

// Declared ahead because the two removal functions call each other, once per folder level.
bool RemoveEntryAt(int folderFd, const std::string& name);

// Removes everything inside an open folder (the descriptor is taken over); true when all of it went.
bool EmptyFolderAt(int folderFd)
{
    DIR* dir = ::fdopendir(folderFd);
    if (dir == nullptr)
    {
        ::close(folderFd);
        return false;
    }
    // All names are collected before the first removal, since POSIX leaves open what readdir
    // returns for entries removed while the folder is being read.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.push_back(entry->d_name);
    bool all = true;
    // The removal stands before "&& all" so that it runs for the remaining names even after one
    // has failed.
    for (const std::string& name : names)
        all = RemoveEntryAt(::dirfd(dir), name) && all;
    ::closedir(dir);
    return all;
}

// Names are taken relative to their folder's descriptor and never joined into a path, and a folder is entered only
// as itself (O_NOFOLLOW), so neither a strange name nor a link swapped in meanwhile leads outside the tree.
bool RemoveEntryAt(int folderFd, const std::string& name)
{
    struct stat status;
    // An entry that has vanished meanwhile counts as removed.
    if (::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (S_ISDIR(status.st_mode))
    {
        const int fd = ::openat(folderFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // The result is not needed: if anything stayed inside, the unlinkat below fails because
        // the folder is not empty. That call is also made when the folder could not be opened, as
        // an empty folder can be removed without reading it.
        if (fd >= 0)
            EmptyFolderAt(fd);
        return ::unlinkat(folderFd, name.c_str(), AT_REMOVEDIR) == 0;
    }
    if (Win32CheckFileShareById(status.st_dev, status.st_ino, DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) != ERROR_SUCCESS)
    {
        // No system call failed here, so errno is set by hand; Win32RemoveTree turns EBUSY into
        // ERROR_SHARING_VIOLATION.
        errno = EBUSY;
        return false;
    }
    return ::unlinkat(folderFd, name.c_str(), 0) == 0;
}

// "/a/b" gives "/a", "/a" gives "/", and a bare "a" gives ".", so the result can always be opened
// as a folder path and is never empty for these forms.
std::string FolderOfNative(const std::string& nativePath)
{
    const size_t slash = nativePath.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : nativePath.substr(0, slash);
}

// Puts what the system holds of a file's contents, or of a folder's entries, on the disk. Only a failing disk is a
// failure: what this user may not open cannot be synced by it, and links and devices are not synced.
bool SyncPath(const std::string& nativePath, bool folder)
{
    struct stat status;
    if (::lstat(nativePath.c_str(), &status) != 0 || (folder ? !S_ISDIR(status.st_mode) : !S_ISREG(status.st_mode)))
        return true;
    // O_NONBLOCK keeps the open from hanging should the regular file seen by lstat have been
    // swapped for a pipe, and O_NOFOLLOW refuses a link put there instead.
    const int fd =
        ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | (folder ? O_DIRECTORY : O_NONBLOCK));
    if (fd < 0)
        return true;
    // EINVAL means that this kind of file cannot be synced at all, which is not a disk failure.
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    // Callers report a failed sync from errno, so close must not disturb it.
    errno = error;
    return synced;
}

// A moved file's contents first, then the folder that now names it, then the one that named it before.
bool SyncMove(const std::string& sourcePath, const std::string& targetPath)
{
    const std::string sourceFolder = FolderOfNative(sourcePath);
    const std::string targetFolder = FolderOfNative(targetPath);
    // Stops at the first failure, leaving its errno for the caller. A move within one folder syncs
    // that folder once.
    return SyncPath(targetPath, false) && SyncPath(targetFolder, true) &&
           (sourceFolder == targetFolder || SyncPath(sourceFolder, true));
}

BOOL CopyNative(const std::string& sourcePath, const std::string& targetPath, bool failIfExists)
{
    struct stat sourceStatus, targetStatus;
    // Follows links, so copying a link copies the contents it leads to.
    if (::stat(sourcePath.c_str(), &sourceStatus) != 0)
        return FailErrno(sourcePath);
    if (S_ISDIR(sourceStatus.st_mode))
        return Win32Fail(ERROR_ACCESS_DENIED);
    if (::stat(targetPath.c_str(), &targetStatus) == 0)
    {
        if (failIfExists)
            return Win32Fail(ERROR_FILE_EXISTS);
        if (S_ISDIR(targetStatus.st_mode) || IsReadOnlyFile(targetStatus))
            return Win32Fail(ERROR_ACCESS_DENIED);
        // Opening the target truncates it, so copying a file onto itself, even through a link or
        // another hard link, would destroy the contents before they were read.
        if (SameFile(sourceStatus, targetStatus))
            return Win32Fail(ERROR_SHARING_VIOLATION);
    }
    if (Win32CheckFileShare(sourcePath, GENERIC_READ, FILE_SHARE_READ) != ERROR_SUCCESS ||
        Win32CheckFileShare(targetPath, GENERIC_WRITE, FILE_SHARE_READ) != ERROR_SUCCESS)
        return Win32Fail(ERROR_SHARING_VIOLATION);
    const int source = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return FailErrno(sourcePath);
    const BOOL result = CopyContents(source, sourceStatus, targetPath, failIfExists);
    ::close(source);
    return result;
}
// MoveFileExW on system paths; the target's last name as the caller wrote it, for a move that only changes case.
BOOL MoveNative(const std::string& sourcePath, std::string targetPath, const std::string& targetName, DWORD flags)
{
    // lstat looks at the entries themselves: a link is renamed or replaced as a link, and the file
    // it leads to stays where it is.
    struct stat sourceStatus, targetStatus;
    if (::lstat(sourcePath.c_str(), &sourceStatus) != 0)
        return FailErrno(sourcePath);
    const bool sourceIsFolder = S_ISDIR(sourceStatus.st_mode);
    // The share checks look at what a path leads to; a file that is no link has been looked at already.
    const auto sharingForbidsDelete = [](const std::string& path, const struct stat& status)
    {
        constexpr DWORD kAnyShare = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        return (S_ISLNK(status.st_mode)
                    ? Win32CheckFileShare(path, DELETE, kAnyShare)
                    : Win32CheckFileShareById(status.st_dev, status.st_ino, DELETE, kAnyShare)) != ERROR_SUCCESS;
    };
    if (::lstat(targetPath.c_str(), &targetStatus) == 0)
    {
        if (SameFile(sourceStatus, targetStatus))
        {
            // The target was found as the source itself under another case: rename to the spelling asked for.
            targetPath = ReplaceLastName(targetPath, targetName);
            // For "readme.txt" moved to "README.txt", the target path found as "/d/readme.txt"
            // becomes "/d/README.txt" and goes on to the rename. If the spelling is unchanged,
            // nothing is left to do.
            if (targetPath == sourcePath)
                return TRUE;
        }
        else if ((flags & MOVEFILE_REPLACE_EXISTING) == 0)
            return Win32Fail(ERROR_ALREADY_EXISTS);
        else if (sourceIsFolder || S_ISDIR(targetStatus.st_mode) || IsReadOnlyFile(targetStatus))
            return Win32Fail(ERROR_ACCESS_DENIED);
        else if (sharingForbidsDelete(targetPath, targetStatus))
            return Win32Fail(ERROR_SHARING_VIOLATION);
    }
    if (!sourceIsFolder && sharingForbidsDelete(sourcePath, sourceStatus))
        return Win32Fail(ERROR_SHARING_VIOLATION);
    const bool writeThrough = (flags & MOVEFILE_WRITE_THROUGH) != 0;
    // The rename swaps an existing target in one step, so its name never goes missing. With
    // write-through, a failed sync returns FALSE although the file already has its new name.
    if (::rename(sourcePath.c_str(), targetPath.c_str()) == 0)
        return !writeThrough || SyncMove(sourcePath, targetPath) ? TRUE : FailErrno(targetPath);
    // EXDEV means the two paths are on different file systems. Only a non-folder can then be
    // copied across, and only if the caller allowed it.
    if (errno != EXDEV || sourceIsFolder || (flags & MOVEFILE_COPY_ALLOWED) == 0)
        return FailErrno(targetPath);
    // An existing target is acceptable here, because the checks above have already returned unless
    // replacing was allowed.
    if (!CopyNative(sourcePath, targetPath, false))
        return FALSE;
    // The copy must be on the disk before the original is unlinked; otherwise a power cut could
    // lose both.
    if (writeThrough && !SyncMove(sourcePath, targetPath))
        return FailErrno(targetPath);
    if (::unlink(sourcePath.c_str()) != 0)
        return FailErrno(sourcePath);
    // Makes the removal of the old name durable too. Its result is ignored, since the moved file
    // itself is already synced.
    if (writeThrough)
        SyncPath(FolderOfNative(sourcePath), true);
    return TRUE;
}

BOOL ReplaceNative(const std::string& replaced, const std::string& replacement, const std::string& replacedName,
                   DWORD flags)
{
    struct stat old, fresh;
    if (::lstat(replaced.c_str(), &old) != 0)
        return Win32Fail(ERROR_FILE_NOT_FOUND);
    if (S_ISDIR(old.st_mode) || IsReadOnlyFile(old))
        return Win32Fail(ERROR_UNABLE_TO_REMOVE_REPLACED);
    if (::lstat(replacement.c_str(), &fresh) != 0 || S_ISDIR(fresh.st_mode))
        return Win32Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
    // chown and chmod follow links, so with a link on either side they would read or change the
    // wrong file's attributes.
    if (!S_ISLNK(old.st_mode) && !S_ISLNK(fresh.st_mode))
    {
        // The owner first: changing it clears the set-user bits that the mode then brings back.
        const bool ownerChanges = old.st_uid != fresh.st_uid || old.st_gid != fresh.st_gid;
        // An ordinary user usually may not give a file away, so a failure is accepted and the
        // replacement keeps its own owner.
        if (ownerChanges)
            (void)::chown(replacement.c_str(), old.st_uid, old.st_gid);
        // The mode is set before the rename, so the file never appears under its final name with
        // the temporary's mode. After a change of owner it is set even if it was equal, to restore
        // bits that chown cleared.
        if ((ownerChanges || (old.st_mode & 07777) != (fresh.st_mode & 07777)) &&
            ::chmod(replacement.c_str(), old.st_mode & 07777) != 0)
            return FailErrno(replacement);
    }
    const DWORD writeThrough = (flags & REPLACEFILE_WRITE_THROUGH) != 0 ? MOVEFILE_WRITE_THROUGH : 0;
    // MOVEFILE_COPY_ALLOWED is left out on purpose of the flags: a replacement on another file
    // system fails with the old file untouched, rather than being copied over it piece by piece.
    return MoveNative(replacement, replaced, replacedName, MOVEFILE_REPLACE_EXISTING | writeThrough);
}
} // namespace

BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES*)
{
    const std::string nativePath = Win32ToNativePath(path);
    if (nativePath.empty())
        return Win32Fail(ERROR_PATH_NOT_FOUND);
    // The process's umask narrows 0777, so 022 gives 0755. Only the last folder of the path is
    // made; its parent must exist.
    if (::mkdir(nativePath.c_str(), 0777) != 0)
        return FailErrno(nativePath);
    return TRUE;
}

// The template only has to exist and be a folder; none of its attributes are carried over to the
// new one.
BOOL CreateDirectoryExW(LPCWSTR templateFolder, LPCWSTR path, SECURITY_ATTRIBUTES* securityAttributes)
{
    const std::string templatePath = Win32ToNativePath(templateFolder);
    struct stat status;
    if (templatePath.empty() || ::stat(templatePath.c_str(), &status) != 0)
        return Win32Fail(ERROR_PATH_NOT_FOUND);
    if (!S_ISDIR(status.st_mode))
        return Win32Fail(ERROR_DIRECTORY);
    return CreateDirectoryW(path, securityAttributes);
}

BOOL RemoveDirectoryW(LPCWSTR path)
{
    const std::string nativePath = Win32ToNativePath(path);
    if (nativePath.empty())
        return Win32Fail(ERROR_PATH_NOT_FOUND);
    // rmdir takes only an empty folder. It gives ENOTDIR for a file and also for a link to a
    // folder, so such a link is not removed here.
    if (::rmdir(nativePath.c_str()) != 0)
        return errno == ENOTDIR ? Win32Fail(ERROR_DIRECTORY) : FailErrno(nativePath);
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR path)
{
    const std::string nativePath = Win32ToNativePath(path);
    struct stat status;
    if (nativePath.empty())
        return Win32Fail(ERROR_PATH_NOT_FOUND);
    // Examines a link itself, so a link to a folder or to a read-only file can be deleted, and
    // unlink removes just the link.
    if (::lstat(nativePath.c_str(), &status) != 0)
        return FailErrno(nativePath);
    if (S_ISDIR(status.st_mode) || IsReadOnlyFile(status))
        return Win32Fail(ERROR_ACCESS_DENIED);
    if (Win32CheckFileShare(nativePath, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE) !=
        ERROR_SUCCESS)
        return Win32Fail(ERROR_SHARING_VIOLATION);
    if (::unlink(nativePath.c_str()) != 0)
        return FailErrno(nativePath);
    return TRUE;
}

BOOL CopyFileW(LPCWSTR existingPath, LPCWSTR newPath, BOOL failIfExists)
{
    const std::string sourcePath = Win32ToNativePath(existingPath);
    const std::string targetPath = Win32ToNativePath(newPath);
    if (sourcePath.empty() || targetPath.empty())
        return Win32Fail(ERROR_PATH_NOT_FOUND);
    return CopyNative(sourcePath, targetPath, failIfExists != FALSE);
}

BOOL MoveFileW(LPCWSTR existingPath, LPCWSTR newPath)
{
    // Without MOVEFILE_REPLACE_EXISTING, a target that is a different existing file makes the move
    // fail.
    return MoveFileExW(existingPath, newPath, MOVEFILE_COPY_ALLOWED);
}

BOOL MoveFileExW(LPCWSTR existingPath, LPCWSTR newPath, DWORD flags)
{
    const std::string sourcePath = Win32ToNativePath(existingPath);
    const std::string targetPath = Win32ToNativePath(newPath);
    if (sourcePath.empty() || targetPath.empty())
        return Win32Fail(ERROR_PATH_NOT_FOUND);
    // The name as typed goes along because the resolved target may carry the spelling already on
    // the disk, which would lose a change of case.
    return MoveNative(sourcePath, targetPath, LastNameAsWritten(newPath), flags);
}

BOOL ReplaceFileW(LPCWSTR replacedPath, LPCWSTR replacementPath, LPCWSTR backupPath, DWORD flags, LPVOID, LPVOID)
{
    // Refused before anything is touched, so a caller who relies on a backup never loses the old
    // file without one.
    if (backupPath != nullptr)
        return Win32Fail(ERROR_NOT_SUPPORTED);
    const std::string replaced = Win32ToNativePath(replacedPath);
    const std::string replacement = Win32ToNativePath(replacementPath);
    if (replaced.empty() || replacement.empty())
        return Win32Fail(ERROR_FILE_NOT_FOUND);
    return ReplaceNative(replaced, replacement, LastNameAsWritten(replacedPath), flags);
}

// Takes system paths as they are, with no Win32 path lookup. The name comes from the path itself,
// so the spelling of the replaced file is kept.
BOOL Win32ReplaceFileAt(const std::string& replacedPath, const std::string& replacementPath, DWORD flags)
{
    const size_t slash = replacedPath.find_last_of('/');
    return ReplaceNative(replacedPath, replacementPath,
                         slash == std::string::npos ? replacedPath : replacedPath.substr(slash + 1), flags);
}

BOOL Win32RemoveTree(LPCWSTR path)
{
    std::string nativePath = Win32ToNativePath(path);
    // Without this, "/a/b/" would yield an empty name. A lone "/" is kept, and its empty name is
    // then refused below, as are "." and "..".
    while (nativePath.size() > 1 && nativePath.back() == '/')
        nativePath.pop_back();
    const size_t slash = nativePath.find_last_of('/');
    const std::string folder = FolderOfNative(nativePath);
    const std::string name = slash == std::string::npos ? nativePath : nativePath.substr(slash + 1);
    if (name.empty() || name == "." || name == "..")
        return Win32Fail(ERROR_INVALID_PARAMETER);
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return FailErrno(nativePath);
    struct stat status;
    // RemoveEntryAt treats a missing entry as removed, so the top entry is looked up first to make
    // a path that does not exist an error.
    bool removed = ::fstatat(folderFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
    if (removed)
        removed = RemoveEntryAt(folderFd, name);
    const int error = errno;
    ::close(folderFd);
    if (!removed)
        return Win32Fail(error == EBUSY ? ERROR_SHARING_VIOLATION : Win32ErrorFromErrno(error, nativePath));
    return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR path)
{
    Win32FileInfo info;
    if (!Win32GetFileInfo(Win32ToNativePath(path), &info))
        return INVALID_FILE_ATTRIBUTES;
    return info.attributes;
}

BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes)
{
    const std::string nativePath = Win32ToNativePath(path);
    struct stat status;
    if (nativePath.empty())
        return Win32Fail(ERROR_PATH_NOT_FOUND);
    if (::stat(nativePath.c_str(), &status) != 0)
        return FailErrno(nativePath);
    // Folders report success unchanged, in line with IsReadOnlyFile, which never counts them as
    // read-only.
    if (S_ISDIR(status.st_mode))
        return TRUE;
    // Setting read-only clears all three write bits, while clearing it gives back only the
    // owner's: 0664 becomes 0444 and then 0644. Other attributes are ignored.
    const mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? (status.st_mode & ~static_cast<mode_t>(0222))
                                                                    : (status.st_mode | S_IWUSR);
    if (::chmod(nativePath.c_str(), mode & 07777) != 0)
        return FailErrno(nativePath);
    return TRUE;
}

BOOL GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS infoLevel, LPVOID information)
{
    if (infoLevel != GetFileExInfoStandard || information == nullptr)
        return Win32Fail(ERROR_INVALID_PARAMETER);
    Win32FileInfo info;
    if (!Win32GetFileInfo(Win32ToNativePath(path), &info))
        return FALSE;
    WIN32_FILE_ATTRIBUTE_DATA* data = static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(information);
    data->dwFileAttributes = info.attributes;
    data->ftCreationTime = info.creationTime;
    data->ftLastAccessTime = info.lastAccessTime;
    data->ftLastWriteTime = info.lastWriteTime;
    // The 64-bit size is split into two halves: 0x100000005 gives high 1 and low 5.
    data->nFileSizeHigh = static_cast<DWORD>(info.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(info.size);
    return TRUE;
}

BOOL GetDiskFreeSpaceExW(LPCWSTR folder, ULARGE_INTEGER* freeBytesAvailable, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes)
{
    // A null folder means the current one, and so does a path that converts to nothing.
    std::string nativePath = folder == nullptr ? std::string(".") : Win32ToNativePath(folder);
    if (nativePath.empty())
        nativePath = ".";
    struct statvfs space;
    if (::statvfs(nativePath.c_str(), &space) != 0)
        return FailErrno(nativePath);
    // statvfs counts blocks in units of f_frsize. The counts are widened to 64 bits before
    // multiplying, so large disks do not overflow.
    const uint64_t unit = space.f_frsize;
    // f_bavail leaves out the blocks reserved for privileged users, while f_bfree below includes
    // them. With 4096-byte units, 1000 available blocks give 4096000 bytes.
    if (freeBytesAvailable != nullptr)
        freeBytesAvailable->QuadPart = static_cast<uint64_t>(space.f_bavail) * unit;
    if (totalBytes != nullptr)
        totalBytes->QuadPart = static_cast<uint64_t>(space.f_blocks) * unit;
    if (totalFreeBytes != nullptr)
        totalFreeBytes->QuadPart = static_cast<uint64_t>(space.f_bfree) * unit;
    return TRUE;
}
