#include "win32/Win32Path.h"

#include "win32/Win32CodePage.h"

#include <dirent.h>
#include <sys/stat.h>

namespace
{
char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Exists(const std::string& nativePath)
{
    struct stat status;
    return ::lstat(nativePath.c_str(), &status) == 0;
}

// The entry of the folder whose name equals the given one case-insensitively; the smallest such name when several
// differ only in case, so the choice does not depend on the folder's order. Empty when there is none.
std::string FindNoCase(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return std::string();
    std::string found;
    while (const dirent* entry = ::readdir(dir))
    {
        const std::string candidate = entry->d_name;
        if (Win32NativeNamesEqualNoCase(candidate, name) && (found.empty() || candidate < found))
            found = candidate;
    }
    ::closedir(dir);
    return found;
}

std::string ToSlashes(const std::u16string& path)
{
    size_t start = 0;
    // "C:" names a drive, which Linux has not: "C:\x" is "\x", and "C:x" is "x" in the current folder.
    if (path.size() >= 2 && path[1] == u':' &&
        ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')))
        start = 2;
    std::u16string slashed = path.substr(start);
    for (char16_t& c : slashed)
        if (c == u'\\')
            c = u'/';
    return Win32Utf16ToUtf8(slashed);
}
} // namespace

bool Win32NativeNamesEqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

std::string Win32ToNativePath(LPCWSTR path)
{
    return path == nullptr ? std::string() : Win32ToNativePath(std::u16string(path));
}

std::string Win32ToNativePath(const std::u16string& path)
{
    const std::string slashed = ToSlashes(path);
    if (slashed.empty() || Exists(slashed))
        return slashed;

    std::string resolved = slashed[0] == '/' ? "/" : "";
    size_t pos = 0;
    bool resolving = true;
    while (pos < slashed.size())
    {
        size_t end = slashed.find('/', pos);
        if (end == std::string::npos)
            end = slashed.size();
        const std::string name = slashed.substr(pos, end - pos);
        if (!name.empty())
        {
            if (!resolved.empty() && resolved.back() != '/')
                resolved += '/';
            if (resolving && name != "." && name != ".." && !Exists(resolved + name))
            {
                const std::string folder = resolved.empty() ? std::string() : resolved;
                const std::string match = FindNoCase(folder, name);
                if (match.empty())
                    resolving = false; // nothing below a missing component can exist
                resolved += match.empty() ? name : match;
            }
            else
                resolved += name;
        }
        pos = end + 1;
    }
    if (slashed.back() == '/' && resolved.back() != '/')
        resolved += '/';
    return resolved;
}

std::u16string Win32FromNativePath(const std::string& nativePath)
{
    std::u16string path = Win32Utf8ToUtf16(nativePath);
    for (char16_t& c : path)
        if (c == u'/')
            c = u'\\';
    return path;
}
