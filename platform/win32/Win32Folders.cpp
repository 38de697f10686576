/*
 * Answers where the process and the user have their folders, working on native paths inside and
 * converting them to system paths on the way out. Special folders go through SpecialFolder, which
 * draws on environment variables, user-dirs.dirs and the password database. These sources are read
 * again on each call, so a changed variable takes effect at once. The only state kept here is the
 * program path set for tests; the current folder belongs to the whole process.
 */
#include "win32/Win32Folders.h"

#include "win32/Win32Error.h"
#include "win32/Win32Path.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Copies a text with its zero when it fits; else returns the size needed with the zero.
DWORD CopyOut(const std::u16string& text, DWORD bufferChars, LPWSTR buffer)
{
    // The two results can be told apart by size: five characters for a buffer of 5 copy nothing
    // and return 6, while for a buffer of 6 they are copied and return 5.
    if (buffer == nullptr || text.size() + 1 > bufferChars)
        return static_cast<DWORD>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

// A value that doesn't begin with '/' counts as unset, since a relative folder would change its
// meaning with the current folder.
std::string EnvironmentOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? std::string(entry->pw_dir) : std::string("/");
}

// A folder named in user-dirs.dirs (lines such as XDG_DOCUMENTS_DIR="$HOME/Documents"), or the fallback.
std::string UserFolder(const std::string& key, const std::string& fallback)
{
    const std::string home = HomeFolder();
    std::ifstream file(EnvironmentOr("XDG_CONFIG_HOME", home + "/.config") + "/user-dirs.dirs");
    std::string line;
    const std::string prefix = key + "=\"";
    while (std::getline(file, line))
    {
        // The prefix test comes first and rules out empty lines, on which back() would be
        // undefined.
        if (line.compare(0, prefix.size(), prefix) != 0 || line.back() != '"')
            continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        // With the home folder /home/u, $HOME/Documents becomes /home/u/Documents. A value that
        // still isn't absolute is passed over and the search goes on.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            return value;
    }
    return fallback;
}

std::string FirstDataFolder()
{
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    if (dirs != nullptr && dirs[0] == '/')
    {
        const std::string list = dirs;
        // /opt/share:/usr/share gives /opt/share; without a colon find returns npos and the whole
        // text is taken.
        return list.substr(0, list.find(':'));
    }
    return "/usr/local/share";
}

std::string SpecialFolder(int folder)
{
    const std::string home = HomeFolder();
    switch (folder)
    {
    case CSIDL_APPDATA:
        return EnvironmentOr("XDG_CONFIG_HOME", home + "/.config");
    case CSIDL_LOCAL_APPDATA:
        return EnvironmentOr("XDG_DATA_HOME", home + "/.local/share");
    case CSIDL_COMMON_APPDATA:
        return FirstDataFolder();
    case CSIDL_PERSONAL:
        return UserFolder("XDG_DOCUMENTS_DIR", home);
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
        return UserFolder("XDG_DESKTOP_DIR", home + "/Desktop");
    case CSIDL_PROFILE:
        return home;
    default:
        return std::string();
    }
}

bool IsFolder(const std::string& nativePath)
{
    struct stat status;
    return ::stat(nativePath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool CreateFolders(const std::string& nativePath)
{
    // The search starts behind the leading '/', so /a/b/c makes /a, /a/b and then /a/b/c. mkdir
    // fails for folders that exist already, so its results are ignored and the check at the end
    // decides.
    for (size_t slash = nativePath.find('/', 1); slash != std::string::npos; slash = nativePath.find('/', slash + 1))
        ::mkdir(nativePath.substr(0, slash).c_str(), 0777);
    ::mkdir(nativePath.c_str(), 0777);
    return IsFolder(nativePath);
}

std::string WithoutTrailingSlash(std::string path)
{
    // The size test keeps the root / whole and leaves an empty path empty, which SHGetFolderPathW
    // takes as an unknown folder.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
} // namespace

DWORD GetCurrentDirectoryW(DWORD bufferChars, LPWSTR buffer)
{
    char native[PATH_MAX];
    if (::getcwd(native, sizeof(native)) == nullptr)
    {
        SetLastError(Win32ErrorFromErrno(errno));
        return 0;
    }
    return CopyOut(Win32FromNativePath(native), bufferChars, buffer);
}

BOOL SetCurrentDirectoryW(LPCWSTR path)
{
    const std::string nativePath = Win32ToNativePath(path);
    if (nativePath.empty())
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::chdir(nativePath.c_str()) != 0)
    {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND
                                     : (errno == ENOTDIR ? ERROR_DIRECTORY : Win32ErrorFromErrno(errno, nativePath)));
        return FALSE;
    }
    return TRUE;
}

namespace
{
std::optional<std::u16string> s_TestModuleFileName;
} // namespace

void Win32SetTestModuleFileName(const char16_t* path)
{
    if (path != nullptr)
        s_TestModuleFileName = path;
    else
        s_TestModuleFileName.reset();
}

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD bufferChars)
{
    std::u16string path;
    if (s_TestModuleFileName)
        path = *s_TestModuleFileName;
    else
    {
        char native[PATH_MAX];
        // readlink writes no zero, so one byte is held back for it.
        const ssize_t length = ::readlink("/proc/self/exe", native, sizeof(native) - 1);
        if (length < 0)
        {
            SetLastError(Win32ErrorFromErrno(errno));
            return 0;
        }
        native[length] = 0;
        path = Win32FromNativePath(native);
    }
    if (buffer == nullptr || bufferChars == 0)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    if (path.size() < bufferChars)
    {
        CopyOut(path, bufferChars, buffer);
        SetLastError(ERROR_SUCCESS);
        return static_cast<DWORD>(path.size());
    }
    // Ten characters for a buffer of 10: nine are copied, the zero goes to index 9 and 10 is
    // returned.
    std::copy(path.begin(), path.begin() + (bufferChars - 1), buffer);
    buffer[bufferChars - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return bufferChars;
}

DWORD GetTempPathW(DWORD bufferChars, LPWSTR buffer)
{
    const std::string folder = WithoutTrailingSlash(EnvironmentOr("TMPDIR", "/tmp"));
    std::u16string path = Win32FromNativePath(folder);
    if (path.empty() || path.back() != u'\\')
        path += u'\\';
    return CopyOut(path, bufferChars, buffer);
}

std::u16string Win32GetCacheFolder()
{
    return Win32FromNativePath(WithoutTrailingSlash(EnvironmentOr("XDG_CACHE_HOME", HomeFolder() + "/.cache")));
}

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path)
{
    if (path == nullptr)
        return E_INVALIDARG;
    // Cleared first, so that a failure after this point leaves the caller an empty text.
    path[0] = 0;
    // The flag is masked off so that 0x801A selects the same case as CSIDL_APPDATA.
    const std::string nativePath = WithoutTrailingSlash(SpecialFolder(folder & ~CSIDL_FLAG_CREATE));
    if (nativePath.empty())
        return E_INVALIDARG;
    if (!IsFolder(nativePath) && ((folder & CSIDL_FLAG_CREATE) == 0 || !CreateFolders(nativePath)))
        return E_FAIL;
    const std::u16string text = Win32FromNativePath(nativePath);
    // Tested before CopyOut, whose result isn't looked at here, so that a text too long for the
    // caller's buffer becomes a failure.
    if (text.size() >= MAX_PATH)
        return E_FAIL;
    CopyOut(text, MAX_PATH, path);
    return S_OK;
}
