#pragma once
// The process's folders: the current folder, the program file, the temporary folder and the shell's special
// folders. Special folders map to the XDG base and user folders:
//   CSIDL_APPDATA           $XDG_CONFIG_HOME, else ~/.config
//   CSIDL_LOCAL_APPDATA     $XDG_DATA_HOME, else ~/.local/share
//   CSIDL_COMMON_APPDATA    the first folder of $XDG_DATA_DIRS, else /usr/local/share
//   CSIDL_PERSONAL          XDG_DOCUMENTS_DIR of user-dirs.dirs, else ~ (the XDG default)
//   CSIDL_DESKTOP, CSIDL_DESKTOPDIRECTORY   XDG_DESKTOP_DIR, else ~/Desktop
//   CSIDL_PROFILE           ~ ($HOME, else the password database)
// The texts come back as system paths ('\' separators).

#include "win32/Win32Types.h"

#include <string>

constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_MYDOCUMENTS = CSIDL_PERSONAL;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_FLAG_CREATE = 0x8000;

constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// Without the current length fitting, the needed size (with the zero) is returned and nothing is copied.
DWORD GetCurrentDirectoryW(DWORD bufferChars, LPWSTR buffer);
BOOL SetCurrentDirectoryW(LPCWSTR path);

// The program file from /proc/self/exe; any module handle names the program. A path that does not fit is cut,
// the size is returned and the error is ERROR_INSUFFICIENT_BUFFER, as on Windows.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD bufferChars);
// Test seam: with a path given (Windows-shaped), GetModuleFileNameW names that file as the program; null restores
// the real one.
void Win32SetTestModuleFileName(const char16_t* path);

// $TMPDIR, else /tmp, with a trailing '\'.
DWORD GetTempPathW(DWORD bufferChars, LPWSTR buffer);

// The user's cache folder, $XDG_CACHE_HOME, else ~/.cache, as a system path without trailing '\'; it need not
// exist. Linux's own place for what a program keeps for itself between runs; Windows has no such special folder.
std::u16string Win32GetCacheFolder();

// path must hold MAX_PATH characters. A folder that does not exist gives E_FAIL unless CSIDL_FLAG_CREATE is given,
// which creates it with its parents; an unknown folder gives E_INVALIDARG. The token is ignored.
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
