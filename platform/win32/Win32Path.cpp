#include "win32/Win32Path.h"

#include "win32/Win32CodePage.h"

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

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

std::vector<std::string> Split(const std::string& slashed)
{
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos < slashed.size())
    {
        size_t end = slashed.find('/', pos);
        if (end == std::string::npos)
            end = slashed.size();
        if (end > pos)
            names.push_back(slashed.substr(pos, end - pos));
        pos = end + 1;
    }
    return names;
}

// Windows takes "." and ".." out of a path by its text before the file system sees it ("missing\..\x" is "x"),
// so they are removed here the same way. A relative path keeps the ".." that climb above its start.
std::string Normalise(const std::string& slashed)
{
    if (slashed.empty())
        return slashed;
    // Most paths have nothing to take out: no empty name, no "." or "..".
    bool plain = true;
    for (size_t begin = 0; plain && begin <= slashed.size();)
    {
        size_t end = slashed.find('/', begin);
        if (end == std::string::npos)
            end = slashed.size();
        const size_t length = end - begin;
        const bool dots = (length == 1 || length == 2) && slashed[begin] == '.' && slashed[end - 1] == '.';
        plain = (length > 0 || begin == 0 || end == slashed.size()) && !dots;
        begin = end + 1;
    }
    if (plain)
        return slashed;
    const bool absolute = slashed[0] == '/';
    std::vector<std::string> kept;
    for (const std::string& name : Split(slashed))
    {
        if (name == ".")
            continue;
        if (name != "..")
            kept.push_back(name);
        else if (!kept.empty() && kept.back() != "..")
            kept.pop_back();
        else if (!absolute)
            kept.push_back(name);
    }
    std::string joined = absolute ? "/" : "";
    for (size_t i = 0; i < kept.size(); ++i)
    {
        if (i != 0)
            joined += '/';
        joined += kept[i];
    }
    if (joined.empty())
        joined.push_back('.');
    if (slashed.back() == '/' && joined.back() != '/')
        joined += '/';
    return joined;
}

std::string ToSlashes(const std::u16string& path)
{
    size_t start = 0;
    // "C:" names a drive, which Linux has not: "C:\x" is "\x", and "C:x" is "x" in the current folder.
    if (path.size() >= 2 && path[1] == u':' &&
        ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z')))
        start = 2;
    // ASCII, as nearly every path is, in one pass; other text through the UTF-8 conversion.
    std::string ascii(path.size() - start, '\0');
    const char16_t* const units = path.data();
    char* const bytes = ascii.data();
    for (size_t i = start; i < path.size(); ++i)
    {
        const char16_t c = units[i];
        if (c >= 0x80)
        {
            std::u16string slashed = path.substr(start);
            std::replace(slashed.begin(), slashed.end(), u'\\', u'/');
            return Win32Utf16ToUtf8(slashed);
        }
        bytes[i - start] = c == u'\\' ? '/' : static_cast<char>(c);
    }
    return ascii;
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

bool Win32IsAddressableName(const std::string& nativeName)
{
    return !nativeName.empty() && nativeName != "." && nativeName != ".." &&
           nativeName.find('\\') == std::string::npos &&
           Win32Utf16ToUtf8(Win32Utf8ToUtf16(nativeName)) == nativeName;
}

std::string Win32ToNativePath(LPCWSTR path)
{
    return path == nullptr ? std::string() : Win32ToNativePath(std::u16string(path));
}

std::string Win32ToNativePath(const std::u16string& path)
{
    const std::string normalised = Normalise(ToSlashes(path));
    if (normalised.empty() || Exists(normalised))
        return normalised;
    // A file about to be made (a save's temporary, a new level) is most often named in a folder that is there as
    // written: only its own name is looked for, not every folder above it again.
    const size_t slash = normalised.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < normalised.size())
    {
        const std::string folder = slash == 0 ? "/" : normalised.substr(0, slash);
        const std::string name = normalised.substr(slash + 1);
        if (name != ".." && Exists(folder))
        {
            const std::string match = FindNoCase(folder, name);
            return normalised.substr(0, slash + 1) + (match.empty() ? name : match);
        }
    }

    std::string resolved = normalised[0] == '/' ? "/" : "";
    bool resolving = true;
    for (const std::string& name : Split(normalised))
    {
        if (!resolved.empty() && resolved.back() != '/')
            resolved += '/';
        if (resolving && name != ".." && !Exists(resolved + name))
        {
            const std::string match = FindNoCase(resolved, name);
            if (match.empty())
                resolving = false; // nothing below a missing component can exist
            resolved += match.empty() ? name : match;
        }
        else
            resolved += name;
    }
    if (normalised.back() == '/' && resolved.back() != '/')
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

std::u16string Win32ToDisplayPath(const std::u16string& path)
{
    return Win32Utf8ToUtf16(Win32ToNativePath(path));
}

std::u16string Win32FromDisplayPath(const std::u16string& path)
{
    std::u16string system = path;
    for (char16_t& c : system)
        if (c == u'/')
            c = u'\\';
    return system;
}
