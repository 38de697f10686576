#pragma once
// Operations on files and folders by path: create, remove, delete, copy, move, attributes and free space.
// Attributes on Linux: FILE_ATTRIBUTE_DIRECTORY for folders; FILE_ATTRIBUTE_READONLY is a file without its owner
// write bit (setting it clears every write bit, clearing it gives the owner the write bit; folders ignore it);
// FILE_ATTRIBUTE_HIDDEN is a name beginning with '.', which cannot be given or taken by SetFileAttributesW (the bit
// is ignored there); a file with none of these is FILE_ATTRIBUTE_NORMAL.

#include "win32/Win32Types.h"

#include <string>

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

constexpr DWORD REPLACEFILE_WRITE_THROUGH = 0x00000001;

enum GET_FILEEX_INFO_LEVELS
{
    GetFileExInfoStandard = 0,
};

struct WIN32_FILE_ATTRIBUTE_DATA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};

struct SECURITY_ATTRIBUTES;

// Missing parent folders are not created (ERROR_PATH_NOT_FOUND), as on Windows.
BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES* securityAttributes);
// The template folder must exist; Linux folders have no attributes of their own to copy from it.
BOOL CreateDirectoryExW(LPCWSTR templateFolder, LPCWSTR path, SECURITY_ATTRIBUTES* securityAttributes);
BOOL RemoveDirectoryW(LPCWSTR path);
// A read-only file is not deleted (ERROR_ACCESS_DENIED), nor one open without FILE_SHARE_DELETE.
BOOL DeleteFileW(LPCWSTR path);
// Copies the contents, the read-only state and the last write time.
BOOL CopyFileW(LPCWSTR existingPath, LPCWSTR newPath, BOOL failIfExists);
// Renames within a file system; a file (not a folder) is copied and deleted across file systems. A target that
// differs from the source only in case renames the source to that spelling. With MOVEFILE_WRITE_THROUGH the call
// returns once the moved file's contents and the folders that changed are on the disk (synced), so a power cut
// leaves the move done or not done, never a name for an empty file.
BOOL MoveFileW(LPCWSTR existingPath, LPCWSTR newPath);
BOOL MoveFileExW(LPCWSTR existingPath, LPCWSTR newPath, DWORD flags);

// The replacement takes the replaced file's place, and with it the replaced file's permission bits and (where this
// process may give them) its owner and group, as Windows keeps the replaced file's attributes. A link named as the
// replaced file is replaced itself; a caller that means its target names the target. No backup (it must be null).
// REPLACEFILE_WRITE_THROUGH syncs as MOVEFILE_WRITE_THROUGH does.
BOOL ReplaceFileW(LPCWSTR replacedPath, LPCWSTR replacementPath, LPCWSTR backupPath, DWORD flags, LPVOID exclude,
                  LPVOID reserved);
// ReplaceFileW on system paths, for the layer's own saves, which have them at hand already.
BOOL Win32ReplaceFileAt(const std::string& replacedPath, const std::string& replacementPath, DWORD flags);

// Removes a file, a link (as itself, never what it points to) or a folder with everything below it, whatever the
// names inside are. A file this process holds open without FILE_SHARE_DELETE stays, and so do the folders above
// it. TRUE when the path is gone. The layer's own operation: Windows programs walk the tree with finds instead, and
// names Linux allows but a system path cannot address (Win32IsAddressableName) would escape such a walk.
BOOL Win32RemoveTree(LPCWSTR path);

DWORD GetFileAttributesW(LPCWSTR path);
BOOL SetFileAttributesW(LPCWSTR path, DWORD attributes);
BOOL GetFileAttributesExW(LPCWSTR path, GET_FILEEX_INFO_LEVELS infoLevel, LPVOID information);

// Any path on the file system will do; null means the current folder.
BOOL GetDiskFreeSpaceExW(LPCWSTR folder, ULARGE_INTEGER* freeBytesAvailable, ULARGE_INTEGER* totalBytes,
                         ULARGE_INTEGER* totalFreeBytes);
