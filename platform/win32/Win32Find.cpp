/*
 * Lists a folder in one go and then hands the result out entry by entry. FindFirstFileW splits the
 * pattern into a folder and a name part, reads the folder, filters and sorts the matches and keeps
 * them in a search object behind a handle. FindNextFileW only moves through that stored list, so
 * names added or removed on disk after the first call make no difference to it. FindClose ends the
 * search, and its handle must not be used afterwards.
 */
#include "win32/Win32Find.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32Error.h"
#include "win32/Win32FileInfo.h"
#include "win32/Win32FileSave.h"
#include "win32/Win32Handle.h"
#include "win32/Win32Path.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string>
#include <vector>

namespace
{
struct FoundEntry
{
    std::u16string name;
    Win32FileInfo info;
};

class Win32FindSearch : public Win32HandleObject
{
public:
    std::vector<FoundEntry> m_Entries;
    // Index of the entry the next FindNextFileW call returns; it is 1 once FindFirstFileW has
    // given out entry 0.
    size_t m_Next = 0;
};

// Only A to Z are folded, so names that differ in the case of an accented letter stay different.
char16_t Fold(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

bool LessNoCase(const FoundEntry& a, const FoundEntry& b)
{
    return std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
                                        [](char16_t x, char16_t y) { return Fold(x) < Fold(y); });
}

void Fill(const FoundEntry& entry, WIN32_FIND_DATAW* data)
{
    *data = WIN32_FIND_DATAW{};
    data->dwFileAttributes = entry.info.attributes;
    data->ftCreationTime = entry.info.creationTime;
    data->ftLastAccessTime = entry.info.lastAccessTime;
    data->ftLastWriteTime = entry.info.lastWriteTime;
    data->nFileSizeHigh = static_cast<DWORD>(entry.info.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(entry.info.size);
    // No zero is written here: the cleared struct supplies it, which holds only because
    // FindFirstFileW drops names of MAX_PATH characters or more.
    std::copy(entry.name.begin(), entry.name.end(), data->cFileName);
}
} // namespace

bool Win32MatchesWildcard(const std::u16string& name, const std::u16string& pattern)
{
    // Taken literally the pattern would demand a dot and miss a name such as Makefile.
    if (pattern == u"*.*")
        return true;
    // Greedy matching with one back-track point at the last '*'.
    size_t n = 0, p = 0, starP = std::u16string::npos, starN = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && (pattern[p] == u'?' || Fold(pattern[p]) == Fold(name[n])))
        {
            ++n;
            ++p;
        }
        else if (p < pattern.size() && pattern[p] == u'*')
        {
            starP = p++;
            starN = n;
        }
        else if (starP != std::u16string::npos)
        {
            // The last '*' takes one character more and matching resumes behind it. For abcb
            // against a*b, the b at index 1 matches first, c then fails, and the retries end with
            // the final b matched.
            p = starP + 1;
            n = ++starN;
        }
        else
            return false;
    }
    // Stars left over match nothing, so a* accepts a, while a left-over '?' or letter makes the
    // match fail.
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* findData)
{
    if (pattern == nullptr || findData == nullptr || pattern[0] == 0)
    {
        SetLastError(pattern == nullptr || findData == nullptr ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string text(pattern);
    const size_t separator = text.find_last_of(u"\\/");
    const std::u16string namePattern = separator == std::u16string::npos ? text : text.substr(separator + 1);
    std::string folder;
    if (separator != std::u16string::npos)
    {
        folder = Win32ToNativePath(text.substr(0, separator + 1));
        if (folder.empty())
            folder = "/";
    }
    if (namePattern.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }

    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
    {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const bool dotNamesAsked = namePattern[0] == u'.';
    // An empty folder stays empty, so that names are then looked up relative to the current
    // folder.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    auto search = std::make_unique<Win32FindSearch>();
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string nativeName = entry->d_name;
        // The temporary files of saves are never listed, not even to a pattern that asks for hidden names.
        if (!Win32IsAddressableName(nativeName) || (nativeName[0] == '.' && !dotNamesAsked) ||
            Win32IsTemporaryFileName(nativeName))
            continue;
        FoundEntry found;
        found.name = Win32Utf8ToUtf16(nativeName);
        if (found.name.size() >= MAX_PATH || !Win32MatchesWildcard(found.name, namePattern))
            continue;
        // An entry that vanished meanwhile, or a dangling link, is not listed.
        if (!Win32GetFileInfo(folder + nativeName, &found.info))
            continue;
        search->m_Entries.push_back(std::move(found));
    }
    ::closedir(dir);
    if (search->m_Entries.empty())
    {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(search->m_Entries.begin(), search->m_Entries.end(), LessNoCase);
    Fill(search->m_Entries[0], findData);
    search->m_Next = 1;
    SetLastError(ERROR_SUCCESS);
    return Win32CreateHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* findData)
{
    Win32FindSearch* search = Win32GetHandleObjectAs<Win32FindSearch>(find);
    if (search == nullptr)
        return FALSE;
    if (findData == nullptr)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (search->m_Next >= search->m_Entries.size())
    {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Fill(search->m_Entries[search->m_Next++], findData);
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    return Win32ReleaseHandle<Win32FindSearch>(find) != nullptr ? TRUE : FALSE;
}
