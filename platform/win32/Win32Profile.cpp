#include "win32/Win32Profile.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32File.h"
#include "win32/Win32FileSave.h"
#include "win32/Win32Folders.h"
#include "win32/Win32Path.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace
{
std::mutex s_ProfileLock;

struct IniEntry
{
    std::u16string name;
    std::u16string value;
};

struct IniSection
{
    std::u16string name;
    std::vector<IniEntry> entries;
};

using IniFile = std::vector<IniSection>;

// The files written while a batch is open, by native path, with the name they were written under.
struct PendingFile
{
    std::u16string fileName;
    IniFile contents;
};
int s_OpenBatches = 0;
std::map<std::string, PendingFile> s_Pending;

bool EqualNoCase(const std::u16string& a, const std::u16string& b)
{
    return Win32NativeNamesEqualNoCase(Win32Utf16ToUtf8(a), Win32Utf16ToUtf8(b));
}

std::u16string Trim(const std::u16string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t' || text[begin] == u'\r'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t' || text[end - 1] == u'\r'))
        --end;
    return text.substr(begin, end - begin);
}

IniFile Load(const std::string& nativePath)
{
    if (const auto pending = s_Pending.find(nativePath); pending != s_Pending.end())
        return pending->second.contents;
    IniFile file;
    std::ifstream in(nativePath, std::ios::binary);
    if (!in)
        return file;
    std::string line;
    while (std::getline(in, line))
    {
        const std::u16string text = Trim(Win32Utf8ToUtf16(line));
        if (text.empty() || text[0] == u';')
            continue;
        if (text.front() == u'[' && text.back() == u']')
        {
            file.push_back({text.substr(1, text.size() - 2), {}});
            continue;
        }
        const size_t equals = text.find(u'=');
        if (equals == std::u16string::npos || file.empty())
            continue;
        file.back().entries.push_back({Trim(text.substr(0, equals)), Trim(text.substr(equals + 1))});
    }
    return file;
}

// Through the layer's one save path, as every file save goes: a link stays a link, the file keeps its mode and
// owner, and a crash at any moment leaves the old settings or the new ones.
bool Save(const std::u16string& fileName, const std::string& nativePath, const IniFile& file)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(nativePath).parent_path(), error);
    std::string text;
    for (const IniSection& section : file)
    {
        text += "[" + Win32Utf16ToUtf8(section.name) + "]\n";
        for (const IniEntry& entry : section.entries)
            text += Win32Utf16ToUtf8(entry.name) + "=" + Win32Utf16ToUtf8(entry.value) + "\n";
        text += "\n";
    }
    Win32FileSave save;
    if (!save.Begin(fileName.c_str(), 0, FILE_ATTRIBUTE_NORMAL))
        return false;
    DWORD written = 0;
    if (text.size() > 0xFFFFFFFFu ||
        !WriteFile(save.GetHandle(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr))
        return false;
    return save.Commit();
}

bool Store(const std::u16string& fileName, const std::string& nativePath, IniFile file)
{
    if (s_OpenBatches == 0)
        return Save(fileName, nativePath, file);
    s_Pending[nativePath] = {fileName, std::move(file)};
    return true;
}

IniSection* FindSection(IniFile& file, const std::u16string& name)
{
    for (IniSection& section : file)
        if (EqualNoCase(section.name, name))
            return &section;
    return nullptr;
}

IniEntry* FindEntry(IniSection& section, const std::u16string& name)
{
    for (IniEntry& entry : section.entries)
        if (EqualNoCase(entry.name, name))
            return &entry;
    return nullptr;
}

std::u16string ProfileTextOrEmpty(LPCWSTR text)
{
    return text == nullptr ? std::u16string() : std::u16string(text);
}

bool IsSafeComponent(const std::u16string& name)
{
    return !name.empty() && name != u"." && name != u".." && name.find(u'/') == std::u16string::npos &&
           name.find(u'\\') == std::u16string::npos;
}
} // namespace

std::u16string Win32ProfileFileForRegistryKey(const std::u16string& registryKey, const std::u16string& appName)
{
    if (!IsSafeComponent(appName))
        return {};
    char16_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return {};
    std::u16string path = folder;
    size_t start = 0;
    while (start <= registryKey.size())
    {
        size_t end = registryKey.find_first_of(u"\\/", start);
        if (end == std::u16string::npos)
            end = registryKey.size();
        const std::u16string part = registryKey.substr(start, end - start);
        if (!part.empty())
        {
            if (!IsSafeComponent(part))
                return {};
            path += u"\\" + part;
        }
        start = end + 1;
    }
    return path + u"\\" + appName + u".ini";
}

bool Win32ReadProfileString(const std::u16string& fileName, const std::u16string& section,
                            const std::u16string& entry, std::u16string& value)
{
    std::lock_guard<std::mutex> lock(s_ProfileLock);
    IniFile file = Load(Win32ToNativePath(fileName));
    IniSection* found = FindSection(file, section);
    IniEntry* item = found == nullptr ? nullptr : FindEntry(*found, entry);
    if (item == nullptr)
        return false;
    value = item->value;
    return true;
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR entry, INT defaultValue, LPCWSTR fileName)
{
    std::u16string text;
    if (!Win32ReadProfileString(ProfileTextOrEmpty(fileName), ProfileTextOrEmpty(section), ProfileTextOrEmpty(entry), text))
        return static_cast<UINT>(defaultValue);
    // Leading decimal digits with an optional sign; anything else reads as 0, as the INI reader does.
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    int64_t value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value <= 0xFFFFFFFFll)
        value = value * 10 + (text[i++] - u'0');
    return static_cast<UINT>(negative ? -value : value);
}

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName)
{
    if (buffer == nullptr || size == 0)
        return 0;
    std::u16string text;
    if (!Win32ReadProfileString(ProfileTextOrEmpty(fileName), ProfileTextOrEmpty(section), ProfileTextOrEmpty(entry), text))
        text = ProfileTextOrEmpty(defaultValue);
    const size_t count = std::min<size_t>(text.size(), size - 1);
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
    return static_cast<DWORD>(count);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR entry, LPCWSTR value, LPCWSTR fileName)
{
    if (section == nullptr || fileName == nullptr)
        return FALSE;
    std::lock_guard<std::mutex> lock(s_ProfileLock);
    const std::string native = Win32ToNativePath(ProfileTextOrEmpty(fileName));
    IniFile file = Load(native);
    IniSection* found = FindSection(file, section);
    if (entry == nullptr)
    {
        std::erase_if(file, [&](const IniSection& s) { return EqualNoCase(s.name, section); });
        return Store(ProfileTextOrEmpty(fileName), native, std::move(file)) ? TRUE : FALSE;
    }
    if (found == nullptr)
    {
        if (value == nullptr)
            return TRUE;
        file.push_back({section, {}});
        found = &file.back();
    }
    // Line breaks would split the entry into lines of their own.
    std::u16string text = ProfileTextOrEmpty(value);
    for (char16_t& c : text)
        if (c == u'\n' || c == u'\r')
            c = u' ';
    IniEntry* item = FindEntry(*found, entry);
    if (value == nullptr)
        std::erase_if(found->entries, [&](const IniEntry& e) { return EqualNoCase(e.name, entry); });
    else if (item != nullptr)
        item->value = text;
    else
        found->entries.push_back({entry, text});
    return Store(ProfileTextOrEmpty(fileName), native, std::move(file)) ? TRUE : FALSE;
}

Win32ProfileBatch::Win32ProfileBatch()
{
    std::lock_guard<std::mutex> lock(s_ProfileLock);
    ++s_OpenBatches;
}

Win32ProfileBatch::~Win32ProfileBatch()
{
    Commit();
}

bool Win32ProfileBatch::Commit()
{
    std::lock_guard<std::mutex> lock(s_ProfileLock);
    if (!m_Open)
        return true;
    m_Open = false;
    if (--s_OpenBatches > 0)
        return true;
    bool saved = true;
    for (const auto& [native, pending] : s_Pending)
        saved = Save(pending.fileName, native, pending.contents) && saved;
    s_Pending.clear();
    return saved;
}
