#include "win32/Win32Profile.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32File.h"
#include "win32/Win32FileSave.h"
#include "win32/Win32Folders.h"
#include "win32/Win32Path.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{
std::mutex s_ProfileLock;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

size_t SkipBlanks(std::string_view bytes, size_t begin, size_t end)
{
    const char* const data = bytes.data();
    while (begin < end && IsBlank(data[begin]))
        ++begin;
    return begin;
}

size_t TrimBlanks(std::string_view bytes, size_t begin, size_t end)
{
    const char* const data = bytes.data();
    while (end > begin && IsBlank(data[end - 1]))
        --end;
    return end;
}

// Names are found regardless of ASCII case only, as the registry finds them: an index of names that folds them as
// it hashes and compares them, so that a look-up copies nothing.
char16_t FoldAscii(char16_t c)
{
    // One comparison a unit: names are hashed and compared on every read and write. A plain array: the index is
    // checked here already, and a container's operator would be a call of its own in the sanitized builds.
    struct FoldTable
    {
        char16_t units[128];
    };
    static constexpr FoldTable kFolded = []
    {
        FoldTable folded{};
        for (char16_t unit = 0; unit < 128; ++unit)
            folded.units[unit] = unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit + (u'a' - u'A')) : unit;
        return folded;
    }();
    return c < 128 ? kFolded.units[c] : c;
}

struct FoldedNameHash
{
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const
    {
        // Names equal regardless of ASCII case hash alike: setting the bit that tells an ASCII letter's case folds
        // them, without a look-up. Other pairs it merges ('@' and '`') only share a hash; the comparison tells them
        // apart.
        uint64_t hash = 0xCBF29CE484222325ull;
        for (char16_t c : name)
            hash = (hash ^ (c | 0x20u)) * 0x100000001B3ull;
        return static_cast<size_t>(hash);
    }
};

struct FoldedNameEqual
{
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const
    {
        if (a.size() != b.size())
            return false;
        if (std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0)
            return true;
        const char16_t* const first = a.data();
        const char16_t* const second = b.data();
        for (size_t i = 0; i < a.size(); ++i)
            if (FoldAscii(first[i]) != FoldAscii(second[i]))
                return false;
        return true;
    }
};

// Where the first line of each name is: open addressing on the folded hash. The names are views of those the text
// keeps, so that a parse allocates nothing for each name.
class NameIndex
{
public:
    static constexpr size_t kNone = SIZE_MAX;

    void Clear()
    {
        m_Slots = {};
        m_Count = 0;
    }

    // Room for that many names without growing.
    void Reserve(size_t count)
    {
        if (count == 0)
            return;
        size_t slots = 16;
        while (slots < count * 2)
            slots *= 2;
        if (slots > m_Slots.size())
            Grow(slots);
    }

    // The first position given a name stays.
    void Add(std::u16string_view name, size_t position)
    {
        if ((m_Count + 1) * 2 > m_Slots.size())
            Grow(std::max<size_t>(16, m_Slots.size() * 2));
        Slot& slot = m_Slots[SlotOf(name)];
        if (slot.position != kNone)
            return;
        slot = {name, position};
        ++m_Count;
    }

    size_t Find(std::u16string_view name) const { return m_Slots.empty() ? kNone : m_Slots[SlotOf(name)].position; }

private:
    struct Slot
    {
        std::u16string_view name;
        size_t position = kNone;
    };

    // The name's slot, or the free one where it would go.
    size_t SlotOf(std::u16string_view name) const
    {
        const size_t mask = m_Slots.size() - 1;
        for (size_t i = FoldedNameHash()(name) & mask;; i = (i + 1) & mask)
            if (m_Slots[i].position == kNone || FoldedNameEqual()(m_Slots[i].name, name))
                return i;
    }

    void Grow(size_t slots)
    {
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots.assign(slots, Slot{});
        for (const Slot& slot : old)
            if (slot.position != kNone)
                m_Slots[SlotOf(slot.name)] = slot;
    }

    std::vector<Slot> m_Slots;
    size_t m_Count = 0;
};

// One line of the file as read: its bytes without the line break (a '\r' before it stays with them) and what the
// line is. A line that is not UTF-8 reads as Windows-1252, the code page settings files written on Windows use. The
// bytes and the name are views of what the text keeps.
struct ProfileLine
{
    enum Kind : uint8_t
    {
        kOther, // blank, a comment, an entry before the first section, or anything else: kept, never read
        kSection,
        kEntry,
    };
    std::string_view bytes;
    // A section's or an entry's.
    std::u16string_view name;
    bool hasBreak = true;
    Kind kind = kOther;
    bool isUtf8 = true;
    // An entry's value, its blanks trimmed: bytes [valueBegin, valueEnd).
    size_t valueBegin = 0;
    size_t valueEnd = 0;

    std::u16string Decode(size_t begin, size_t end) const
    {
        // ASCII, as nearly every value is, unit for unit.
        std::u16string text(end - begin, u'\0');
        const char* const from = bytes.data() + begin;
        char16_t* const to = text.data();
        for (size_t i = 0; i < text.size(); ++i)
        {
            if (static_cast<unsigned char>(from[i]) >= 0x80)
            {
                const std::string part(bytes.substr(begin, end - begin));
                return isUtf8 ? Win32Utf8ToUtf16(part) : Win32AnsiToUtf16(part);
            }
            to[i] = static_cast<char16_t>(from[i]);
        }
        return text;
    }
    // A value is a C string: it ends at a zero byte, and the blanks before that go too.
    size_t ValueEnd() const
    {
        const size_t zero = bytes.find('\0', valueBegin);
        return TrimBlanks(bytes, valueBegin, zero < valueEnd ? zero : valueEnd);
    }
    std::u16string Value() const { return Decode(valueBegin, ValueEnd()); }
    bool HasValue(std::u16string_view value, const std::string& utf8) const
    {
        return isUtf8 ? bytes.compare(valueBegin, ValueEnd() - valueBegin, utf8) == 0 : Value() == value;
    }
};

// A section: its header line first (except in the part before the first header), and where the first entry of each
// name is.
struct ProfileSection
{
    std::u16string_view name;
    std::vector<ProfileLine> lines;
    NameIndex entries;

    void IndexEntries()
    {
        entries.Clear();
        entries.Reserve(static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [](const ProfileLine& line)
                                                          { return line.kind == ProfileLine::kEntry; })));
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == ProfileLine::kEntry)
                entries.Add(lines[i].name, i);
    }
};

// Text that views point into: copied into blocks that never move, a new block only when the last is full, so that a
// save's some fifty new lines and names cost a few allocations, not two each.
template <typename Unit> class KeptUnits
{
public:
    // The pieces, one after another.
    std::basic_string_view<Unit> Keep(std::initializer_list<std::basic_string_view<Unit>> pieces)
    {
        size_t size = 0;
        for (const std::basic_string_view<Unit> piece : pieces)
            size += piece.size();
        if (size == 0)
            return {};
        if (size > m_Room - m_Used)
        {
            m_Room = std::max(kBlockUnits, size);
            m_Blocks.push_back(std::make_unique_for_overwrite<Unit[]>(m_Room));
            m_Used = 0;
        }
        Unit* const kept = m_Blocks.back().get() + m_Used;
        Unit* to = kept;
        for (const std::basic_string_view<Unit> piece : pieces)
            to = std::copy(piece.begin(), piece.end(), to);
        m_Used += size;
        m_Kept += size;
        return {kept, size};
    }

    // The units kept since the last Clear.
    size_t Kept() const { return m_Kept; }

    void Clear()
    {
        m_Blocks.clear();
        m_Room = m_Used = m_Kept = 0;
    }

private:
    static constexpr size_t kBlockUnits = 1024;
    std::vector<std::unique_ptr<Unit[]>> m_Blocks;
    size_t m_Room = 0;
    size_t m_Used = 0;
    size_t m_Kept = 0;
};

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr size_t kByteOrderMarkSize = 3;

// The file as its lines, grouped by section; the first section holds the lines before the first header. The text
// keeps the bytes read in one block and their names in another, which the lines view; the lines and names written
// since go to blocks of their own (KeptUnits). Moved, never copied: the views stay with the blocks.
struct ProfileText
{
    bool hasByteOrderMark = false;
    bool crlf = false;
    std::vector<ProfileSection> sections = std::vector<ProfileSection>(1);
    NameIndex sectionIndex;
    size_t lastFound = 0; // 0: none

    ProfileText() = default;
    ProfileText(ProfileText&&) = default;
    ProfileText& operator=(ProfileText&&) = default;
    ProfileText(const ProfileText&) = delete;
    ProfileText& operator=(const ProfileText&) = delete;

    static ProfileText Parse(std::string_view data)
    {
        ProfileText text;
        text.m_Read = std::make_unique_for_overwrite<char[]>(data.size());
        if (!data.empty())
            std::memcpy(text.m_Read.get(), data.data(), data.size());
        // A name takes no more units than its bytes.
        text.m_ReadNames = std::make_unique_for_overwrite<char16_t[]>(data.size());
        text.m_ReadNamesRoom = data.size();
        const std::string_view read(text.m_Read.get(), data.size());
        size_t pos = 0;
        if (read.substr(0, kByteOrderMarkSize) == kByteOrderMark)
        {
            text.hasByteOrderMark = true;
            pos = kByteOrderMarkSize;
        }
        // The lines first, then each section's at once: a section's lines and index are allocated once.
        // The breaks counted by the library's search, not byte by byte.
        size_t lineCount = 1;
        for (size_t at = read.find('\n', pos); at != std::string_view::npos; at = read.find('\n', at + 1))
            ++lineCount;
        std::vector<ProfileLine> lines;
        lines.reserve(lineCount);
        size_t sectionCount = 0;
        bool breakSeen = false;
        while (pos < read.size())
        {
            const size_t newline = read.find('\n', pos);
            const size_t end = newline == std::string_view::npos ? read.size() : newline;
            ProfileLine& line = lines.emplace_back();
            line.bytes = read.substr(pos, end - pos);
            line.hasBreak = newline != std::string_view::npos;
            pos = line.hasBreak ? end + 1 : end;
            if (line.hasBreak && !breakSeen)
            {
                breakSeen = true;
                text.crlf = !line.bytes.empty() && line.bytes.back() == '\r';
            }
            text.Classify(line);
            if (line.kind == ProfileLine::kSection)
                ++sectionCount;
            else if (line.kind == ProfileLine::kEntry && sectionCount == 0)
                line.kind = ProfileLine::kOther;
        }
        text.sections.reserve(sectionCount + 1);
        text.sectionIndex.Reserve(sectionCount);
        for (size_t first = 0; first < lines.size();)
        {
            size_t end = first + 1;
            while (end < lines.size() && lines[end].kind != ProfileLine::kSection)
                ++end;
            ProfileSection* section = &text.sections.back();
            if (lines[first].kind == ProfileLine::kSection)
            {
                section = &text.sections.emplace_back();
                section->name = lines[first].name;
                text.sectionIndex.Add(section->name, text.sections.size() - 1);
            }
            section->lines.assign(lines.begin() + static_cast<std::ptrdiff_t>(first),
                                  lines.begin() + static_cast<std::ptrdiff_t>(end));
            section->IndexEntries();
            first = end;
        }
        return text;
    }

    std::string Serialize() const
    {
        std::string data = hasByteOrderMark ? kByteOrderMark : "";
        size_t size = data.size();
        for (const ProfileSection& section : sections)
            for (const ProfileLine& line : section.lines)
                size += line.bytes.size() + 1;
        data.reserve(size);
        for (const ProfileSection& section : sections)
            for (const ProfileLine& line : section.lines)
            {
                data += line.bytes;
                if (line.hasBreak)
                    data += '\n';
            }
        return data;
    }

    // The text as saved: once the lines written since the read outweigh it, the lines view the saved bytes instead,
    // so that a long session's writes do not pile up.
    void Saved(const std::string& data)
    {
        if (m_Written.Kept() <= data.size())
            return;
        m_Read = std::make_unique_for_overwrite<char[]>(data.size());
        if (!data.empty())
            std::memcpy(m_Read.get(), data.data(), data.size());
        size_t pos = hasByteOrderMark ? kByteOrderMarkSize : 0;
        for (ProfileSection& section : sections)
            for (ProfileLine& line : section.lines)
            {
                line.bytes = std::string_view(m_Read.get() + pos, line.bytes.size());
                pos += line.bytes.size() + (line.hasBreak ? 1 : 0);
            }
        m_Written.Clear();
    }

    // Reads and writes come a section at a time: the section found last is tried first.
    ProfileSection* Find(std::u16string_view section)
    {
        if (lastFound != 0 && lastFound < sections.size() && sections[lastFound].name.size() == section.size() &&
            std::memcmp(sections[lastFound].name.data(), section.data(), section.size() * sizeof(char16_t)) == 0)
            return &sections[lastFound];
        const size_t found = sectionIndex.Find(section);
        if (found == NameIndex::kNone)
            return nullptr;
        lastFound = found;
        return &sections[found];
    }

    const ProfileLine* FindEntry(std::u16string_view section, std::u16string_view entry)
    {
        ProfileSection* found = Find(section);
        if (found == nullptr)
            return nullptr;
        const size_t line = found->entries.Find(entry);
        return line == NameIndex::kNone ? nullptr : &found->lines[line];
    }

    // A line the file did not have, of these bytes, in its line-break style.
    ProfileLine NewLine(std::string_view first, std::string_view second = {}, std::string_view third = {})
    {
        ProfileLine line;
        line.bytes = m_Written.Keep({first, second, third, crlf ? "\r" : ""});
        return line;
    }

    ProfileLine* LastLine()
    {
        for (auto section = sections.rbegin(); section != sections.rend(); ++section)
            if (!section->lines.empty())
                return &section->lines.back();
        return nullptr;
    }

    // Answers whether the file changed.
    bool SetEntry(std::u16string_view section, std::u16string_view entry, std::u16string_view value)
    {
        ProfileSection* target = Find(section);
        if (target == nullptr)
        {
            // A new section goes at the end, after a blank line.
            if (ProfileLine* last = LastLine())
            {
                last->hasBreak = true;
                if (SkipBlanks(last->bytes, 0, last->bytes.size()) != last->bytes.size())
                    sections.back().lines.push_back(NewLine(""));
            }
            sections.emplace_back();
            target = &sections.back();
            target->name = KeepName(section);
            target->lines.push_back(NewLine("[", Win32Utf16ToUtf8(section), "]"));
            target->lines.back().kind = ProfileLine::kSection;
            target->lines.back().name = target->name;
            sectionIndex.Add(target->name, sections.size() - 1);
        }
        const std::string valueBytes = Win32Utf16ToUtf8(value);
        if (const size_t found = target->entries.Find(entry); found != NameIndex::kNone)
        {
            ProfileLine& line = target->lines[found];
            if (line.HasValue(value, valueBytes))
                return false;
            // The name and the spacing around the value stay; a line that was not UTF-8 becomes UTF-8 whole.
            std::string_view before = line.bytes.substr(0, line.valueBegin);
            std::string_view after = line.bytes.substr(line.valueEnd);
            std::string beforeUtf8, afterUtf8;
            if (!line.isUtf8)
            {
                beforeUtf8 = Win32Utf16ToUtf8(line.Decode(0, line.valueBegin));
                afterUtf8 = Win32Utf16ToUtf8(line.Decode(line.valueEnd, line.bytes.size()));
                before = beforeUtf8;
                after = afterUtf8;
            }
            line.bytes = m_Written.Keep({before, valueBytes, after});
            line.isUtf8 = true;
            line.valueBegin = before.size();
            line.valueEnd = before.size() + valueBytes.size();
            return true;
        }
        // After the section's last entry, ahead of the blank lines and comments that end it.
        size_t at = target->lines.size();
        while (at > 1 && target->lines[at - 1].kind != ProfileLine::kEntry)
            --at;
        const std::string entryBytes = Win32Utf16ToUtf8(entry);
        const size_t valueBegin = entryBytes.size() + 1;
        ProfileLine line = NewLine(entryBytes, "=", valueBytes);
        line.kind = ProfileLine::kEntry;
        line.name = KeepName(entry);
        line.valueBegin = valueBegin;
        line.valueEnd = valueBegin + valueBytes.size();
        target->lines[at - 1].hasBreak = true;
        target->lines.insert(target->lines.begin() + static_cast<std::ptrdiff_t>(at), line);
        target->entries.Add(line.name, at);
        return true;
    }

    bool RemoveEntry(std::u16string_view section, std::u16string_view entry)
    {
        ProfileSection* target = Find(section);
        if (target == nullptr || target->entries.Find(entry) == NameIndex::kNone)
            return false;
        // Every line of the name goes, so that no later one reads in its place.
        std::erase_if(target->lines, [&](const ProfileLine& line)
                      { return line.kind == ProfileLine::kEntry && FoldedNameEqual()(line.name, entry); });
        target->IndexEntries();
        return true;
    }

    bool RemoveSection(std::u16string_view section)
    {
        if (sectionIndex.Find(section) == NameIndex::kNone)
            return false;
        std::vector<ProfileSection> kept;
        kept.push_back(std::move(sections[0]));
        for (size_t i = 1; i < sections.size(); ++i)
            if (!FoldedNameEqual()(sections[i].name, section))
                kept.push_back(std::move(sections[i]));
        sections = std::move(kept);
        lastFound = 0;
        sectionIndex.Clear();
        for (size_t i = 1; i < sections.size(); ++i)
            sectionIndex.Add(sections[i].name, i);
        return true;
    }

private:
    // What the line is, and the name of a section or an entry.
    void Classify(ProfileLine& line)
    {
        const std::string_view bytes = line.bytes;
        const size_t begin = SkipBlanks(bytes, 0, bytes.size());
        const size_t end = TrimBlanks(bytes, begin, bytes.size());
        line.kind = ProfileLine::kOther;
        if (begin == end || bytes[begin] == ';')
            return;
        line.isUtf8 = Win32IsUtf8(bytes);
        if (bytes[begin] == '[' && bytes[end - 1] == ']' && end - begin >= 2)
        {
            line.kind = ProfileLine::kSection;
            line.name = KeepReadName(line, begin + 1, end - 1);
            return;
        }
        const size_t equals = bytes.find('=', begin);
        if (equals == std::string_view::npos || equals >= end)
            return;
        line.kind = ProfileLine::kEntry;
        line.name = KeepReadName(line, begin, TrimBlanks(bytes, begin, equals));
        line.valueBegin = SkipBlanks(bytes, equals + 1, end);
        line.valueEnd = end;
    }

    // A name of the file read, in the block of the read names.
    std::u16string_view KeepReadName(const ProfileLine& line, size_t begin, size_t end)
    {
        const std::string_view bytes = line.bytes.substr(begin, end - begin);
        if (bytes.size() > m_ReadNamesRoom - m_ReadNamesUsed)
            return KeepName(line.Decode(begin, end));
        char16_t* const to = m_ReadNames.get() + m_ReadNamesUsed;
        // ASCII, as nearly every name is, unit for unit.
        size_t units = 0;
        for (; units < bytes.size() && static_cast<unsigned char>(bytes[units]) < 0x80; ++units)
            to[units] = static_cast<char16_t>(bytes[units]);
        if (units < bytes.size())
        {
            const std::u16string name = line.Decode(begin, end);
            if (name.size() > bytes.size())
                return KeepName(name);
            std::copy(name.begin(), name.end(), to);
            units = name.size();
        }
        m_ReadNamesUsed += units;
        return {to, units};
    }

    std::u16string_view KeepName(std::u16string_view name) { return m_AddedNames.Keep({name}); }

    std::unique_ptr<char[]> m_Read;
    KeptUnits<char> m_Written;
    std::unique_ptr<char16_t[]> m_ReadNames;
    size_t m_ReadNamesRoom = 0;
    size_t m_ReadNamesUsed = 0;
    KeptUnits<char16_t> m_AddedNames;
};

// One settings file as this process knows it.
struct ProfileFile
{
    std::u16string fileName;
    Win32ProfileState state = Win32ProfileState::kUsable;
    // What the file held when it was last read or saved, when that is known.
    bool isKnown = false;
    std::string disk;
    ProfileText text;
    // Changed while a batch is open, and not saved yet.
    bool isPending = false;
    // Read while a batch is open: the batch reads it no more.
    bool isReadInBatch = false;
};

int s_OpenBatches = 0;
// A write within the open batches was refused: the batch's end says so.
bool s_BatchRefused = false;
// The files by system path; the system path of each name a caller gave, and its file once looked up.
std::map<std::string, ProfileFile> s_Files;

struct ProfileName
{
    std::string nativePath;
    ProfileFile* pFile = nullptr;
};

struct ExactNameHash
{
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const { return std::hash<std::u16string_view>()(name); }
};

struct ExactNameEqual
{
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const
    {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0;
    }
};

std::unordered_map<std::u16string, ProfileName, ExactNameHash, ExactNameEqual> s_Names;

// The file's bytes; an absent file reads as empty (and says so in isAbsent).
Win32ProfileState ReadProfileBytes(const std::string& nativePath, std::string& bytes, bool& isAbsent)
{
    bytes.clear();
    // Non-blocking, so that a pipe of that name cannot stall the read; anything but a plain file is refused.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    isAbsent = fd < 0 && (errno == ENOENT || errno == ENOTDIR);
    if (fd < 0)
        return isAbsent ? Win32ProfileState::kUsable : Win32ProfileState::kUnreadable;
    struct stat status;
    Win32ProfileState state = Win32ProfileState::kUsable;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        state = Win32ProfileState::kUnreadable;
    else if (static_cast<uint64_t>(status.st_size) > WIN32_PROFILE_LARGEST_FILE)
        state = Win32ProfileState::kTooLarge;
    else
    {
        // Room for one byte more than the file had, which tells a file that grew since; more as it grows, up to one
        // byte past the largest file.
        bytes.resize(static_cast<size_t>(status.st_size) + 1);
        size_t size = 0;
        while (size < bytes.size())
        {
            const ssize_t got = ::read(fd, bytes.data() + size, bytes.size() - size);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                state = Win32ProfileState::kUnreadable;
            if (got <= 0)
                break;
            size += static_cast<size_t>(got);
            if (size == bytes.size() && size <= WIN32_PROFILE_LARGEST_FILE)
                bytes.resize(std::min<size_t>(size * 2, WIN32_PROFILE_LARGEST_FILE + 1));
        }
        bytes.resize(size);
        if (size > WIN32_PROFILE_LARGEST_FILE)
            state = Win32ProfileState::kTooLarge;
    }
    ::close(fd);
    if (state != Win32ProfileState::kUsable)
        bytes.clear();
    return state;
}

// The file as it is now, and its system path: parsed again only when its bytes differ from those last parsed. A file
// changed within a batch is what the batch made it. The system path found for a name is kept while it names a file
// (finding it resolves every folder of the path regardless of case); one that names nothing is looked up again.
ProfileFile& Load(std::u16string_view fileName, const std::string*& nativePath)
{
    auto known = s_Names.find(fileName);
    if (known == s_Names.end())
        known = s_Names.emplace(fileName, ProfileName{Win32ToNativePath(std::u16string(fileName))}).first;
    ProfileName& name = known->second;
    nativePath = &name.nativePath;
    std::string bytes;
    bool isAbsent = false;
    Win32ProfileState state = Win32ProfileState::kUsable;
    for (bool again = true;; again = false)
    {
        if (name.pFile == nullptr)
            name.pFile = &s_Files[name.nativePath];
        if (name.pFile->isPending || name.pFile->isReadInBatch)
            return *name.pFile;
        state = ReadProfileBytes(name.nativePath, bytes, isAbsent);
        if (!isAbsent || !again)
            break;
        std::string found = Win32ToNativePath(std::u16string(fileName));
        if (found == name.nativePath)
            break;
        name.nativePath = std::move(found);
        name.pFile = nullptr;
    }
    ProfileFile& file = *name.pFile;
    file.isReadInBatch = s_OpenBatches > 0;
    if (state == file.state && file.isKnown && bytes == file.disk)
        return file;
    file.state = state;
    file.text = ProfileText::Parse(bytes);
    file.disk = std::move(bytes);
    file.isKnown = state == Win32ProfileState::kUsable;
    return file;
}

// Through the layer's one save path, as every file save goes: a link stays a link, the file keeps its mode and
// owner, and a crash at any moment leaves the old settings or the new ones. A save that fails leaves the changes
// behind: the next read takes the file as it is.
bool Save(const std::string& nativePath, ProfileFile& file)
{
    file.isPending = false;
    file.isKnown = false;
    const std::string data = file.text.Serialize();
    if (data.size() > WIN32_PROFILE_LARGEST_FILE)
        return false;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(nativePath).parent_path(), error);
    Win32FileSave save;
    if (!save.Begin(file.fileName.c_str(), 0, FILE_ATTRIBUTE_NORMAL))
        return false;
    DWORD written = 0;
    if ((!data.empty() &&
         !WriteFile(save.GetHandle(), data.data(), static_cast<DWORD>(data.size()), &written, nullptr)) ||
        !save.Commit())
        return false;
    file.text.Saved(data);
    file.disk = data;
    file.isKnown = true;
    return true;
}

std::u16string_view TextOrEmpty(LPCWSTR text)
{
    return text == nullptr ? std::u16string_view() : std::u16string_view(text);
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

Win32ProfileState Win32GetProfileState(const std::u16string& fileName)
{
    std::lock_guard<std::mutex> lock(s_ProfileLock);
    const std::string* native = nullptr;
    return Load(fileName, native).state;
}

void Win32ForgetProfiles()
{
    std::lock_guard<std::mutex> lock(s_ProfileLock);
    std::erase_if(s_Files, [](const auto& file) { return !file.second.isPending; });
    for (auto& [fileName, name] : s_Names)
        name.pFile = nullptr;
}

bool Win32ReadProfileString(std::u16string_view fileName, std::u16string_view section, std::u16string_view entry,
                            std::u16string& value)
{
    std::lock_guard<std::mutex> lock(s_ProfileLock);
    const std::string* native = nullptr;
    const ProfileLine* line = Load(fileName, native).text.FindEntry(section, entry);
    if (line == nullptr)
        return false;
    value = line->Value();
    return true;
}

UINT Win32ReadProfileInt(std::u16string_view fileName, std::u16string_view section, std::u16string_view entry,
                         INT defaultValue)
{
    std::lock_guard<std::mutex> lock(s_ProfileLock);
    const std::string* native = nullptr;
    const ProfileLine* line = Load(fileName, native).text.FindEntry(section, entry);
    if (line == nullptr)
        return static_cast<UINT>(defaultValue);
    // Leading decimal digits with an optional sign; anything else reads as 0, as the INI reader does. Signs and
    // digits are the same bytes in UTF-8 and Windows-1252.
    const char* const text = line->bytes.data();
    size_t i = line->valueBegin;
    const size_t end = line->ValueEnd();
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    int64_t value = 0;
    while (i < end && text[i] >= '0' && text[i] <= '9' && value <= 0xFFFFFFFFll)
        value = value * 10 + (text[i++] - '0');
    return static_cast<UINT>(negative ? -value : value);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR entry, INT defaultValue, LPCWSTR fileName)
{
    return Win32ReadProfileInt(TextOrEmpty(fileName), TextOrEmpty(section), TextOrEmpty(entry), defaultValue);
}

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName)
{
    if (buffer == nullptr || size == 0)
        return 0;
    std::u16string text;
    if (!Win32ReadProfileString(TextOrEmpty(fileName), TextOrEmpty(section), TextOrEmpty(entry), text))
        text = TextOrEmpty(defaultValue);
    const size_t count = std::min<size_t>(text.size(), size - 1);
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
    return static_cast<DWORD>(count);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR entry, LPCWSTR value, LPCWSTR fileName)
{
    if (fileName == nullptr)
        return FALSE;
    return Win32WriteProfileString(fileName, section, entry, value);
}

BOOL Win32WriteProfileString(std::u16string_view fileName, LPCWSTR section, LPCWSTR entry, LPCWSTR value)
{
    if (section == nullptr)
        return FALSE;
    std::lock_guard<std::mutex> lock(s_ProfileLock);
    const std::string* native = nullptr;
    ProfileFile& file = Load(fileName, native);
    if (file.state != Win32ProfileState::kUsable)
    {
        if (s_OpenBatches > 0)
            s_BatchRefused = true;
        return FALSE;
    }
    bool changed = false;
    if (entry == nullptr)
        changed = file.text.RemoveSection(section);
    else if (value == nullptr)
        changed = file.text.RemoveEntry(section, entry);
    else
    {
        // Blanks at either end are not read back, and a line break would split the entry into lines of its own.
        const auto isBlank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
        std::u16string_view text = value;
        while (!text.empty() && isBlank(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isBlank(text.back()))
            text.remove_suffix(1);
        std::u16string joined;
        if (text.find(u'\n') != std::u16string_view::npos)
        {
            joined = text;
            std::replace(joined.begin(), joined.end(), u'\n', u' ');
            text = joined;
        }
        changed = file.text.SetEntry(section, entry, text);
    }
    if (!changed)
        return TRUE;
    file.fileName = fileName;
    if (s_OpenBatches > 0)
    {
        file.isPending = true;
        return TRUE;
    }
    return Save(*native, file) ? TRUE : FALSE;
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
    bool saved = !s_BatchRefused;
    s_BatchRefused = false;
    for (auto& [native, file] : s_Files)
    {
        file.isReadInBatch = false;
        if (file.isPending)
            saved = Save(native, file) && saved;
    }
    return saved;
}
