#pragma once
// Listing a folder with a wildcard pattern. '*' matches any run of characters and '?' one character, ASCII letters
// in either case; "*.*" matches every name. Names beginning with '.' (among them "." and "..") are Linux's hidden
// files and are not listed unless the pattern itself begins with '.'; "." and "..", names no system path can
// address (Win32IsAddressableName) and the temporary files of saves (Win32IsTemporaryFileName) never are. Entries come in case-insensitive name order; a name longer than
// cFileName can hold is left out rather than cut.

#include "win32/Win32Types.h"

#include <string>

struct WIN32_FIND_DATAW
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};

// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the folder is
// missing.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* findData);
// FALSE with ERROR_NO_MORE_FILES after the last entry.
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* findData);
BOOL FindClose(HANDLE find);

// Whether a UTF-16 name matches a wildcard pattern by the rules above (the dot-name rule aside).
bool Win32MatchesWildcard(const std::u16string& name, const std::u16string& pattern);
