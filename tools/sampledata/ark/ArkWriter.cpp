/*
 * Collects files in memory and packs them into one archive, or into an archive that holds only the
 * tables plus numbered sub-archives that hold the data. The Add methods only record entries; Build
 * sorts and numbers the names, makes the stored form of the entries, lays out the sub-archives and
 * then the main archive. Offsets are shared between those last two steps, so their order matters.
 * Write runs Build and puts the results on disk.
 */
#include "sampledata/ark/ArkWriter.h"

#include "sampledata/common/LittleEndianBuffer.h"

#include "V_Standard/files/V_Checksum.h"
#include "V_Standard/files/V_Compress.h"
#include "V_Standard/files/V_FileHeader.h"
#include "V_Standard/files/V_StringTable.h"
#include "V_Standard/text/V_WideChar.h"

#include <algorithm>
#include <map>

namespace
{
constexpr uint32_t FORMAT_ARCHIVE = 8;
constexpr uint32_t FORMAT_SUB_ARCHIVE = 2;

// Orders names without regard to case. Since the map also uses this to tell keys apart, "Data" and
// "data" share one entry, and the spelling added first is kept.
struct LessFolded
{
    bool operator()(const std::u16string& a, const std::u16string& b) const
    {
        return V_wcsicmp(a.c_str(), b.c_str()) < 0;
    }
};

// The names of one table in ascending case-insensitive order (names differing only in case are one name), as the
// reader's halving search needs them, with each name's index.
using NameTable = std::map<std::u16string, uint32_t, LessFolded>;

// Must run after the last insertion, because a new name would shift the position of those behind
// it.
void NumberNames(NameTable& table)
{
    uint32_t index = 0;
    for (auto& [name, i] : table)
        i = index++;
}

// The names in table order, handed to V_StringTable as a list.
class NameList
{
public:
    explicit NameList(const NameTable& table)
    {
        for (const auto& entry : table)
        {
            V_String name;
            name = entry.first.c_str();
            m_Names.push_back(name);
        }
    }
    // GetFirst rewinds, GetNext moves on, and both return null past the end. The pointers lead
    // into m_Names, which does not change after construction, so they last as long as the list.
    const V_String* GetFirst()
    {
        m_At = 0;
        return Current();
    }
    const V_String* GetNext()
    {
        ++m_At;
        return Current();
    }

private:
    const V_String* Current() const { return m_At < m_Names.size() ? &m_Names[m_At] : nullptr; }

    std::vector<V_String> m_Names;
    size_t m_At = 0;
};

std::vector<uint8_t> SerializeNames(const NameTable& table)
{
    NameList list(table);
    V_StringTable strings;
    strings.SetFromList(list);
    std::vector<uint8_t> out(strings.GetSerializedSize());
    strings.WriteToMemory(out.data(), static_cast<uint32_t>(out.size()));
    return out;
}

// Writes a compression header and then the stored bytes. The buffer has the size of the original,
// and only the part that Compress reports as used is appended.
void PutBlock(LittleEndianBuffer& out, const std::vector<uint8_t>& original)
{
    std::vector<uint8_t> stored(original.size());
    V_CompressHeader head;
    const uint32_t size = V_Compress::Compress(original.data(), static_cast<uint32_t>(original.size()), stored.data(),
                                               static_cast<uint32_t>(stored.size()), head);
    uint8_t bytes[V_COMPRESS_HEADER_SIZE];
    head.WriteToMemory(bytes);
    out.AppendBytes(bytes, sizeof(bytes));
    out.AppendBytes(stored.data(), size);
}

void PutCommonHeader(LittleEndianBuffer& out, const char* tag, float version, const std::string& text)
{
    V_FileHeader header;
    header.Set(V_MakeFileTag(tag[0], tag[1], tag[2], tag[3]), version);
    uint8_t bytes[V_FILE_HEADER_SIZE];
    header.WriteToMemory(bytes);
    out.AppendBytes(bytes, sizeof(bytes));
    // The reader skips through the first 0x1A, so the text must not hold one.
    for (char c : text)
        if (c != 0x1A)
            out.AppendU8(static_cast<uint8_t>(c));
    out.AppendU8(0x1A);
}

// Header fields at 8, 16 and 24 describe the entries whose data this file holds: their number, the bytes of their
// stored data, and their original sizes; the reader adds the sub-archives' to the archive's.
void PutArchiveHeader(LittleEndianBuffer& out, uint32_t format, uint32_t numFiles, uint32_t dataEntries,
                      uint64_t dataBytes, uint64_t originalBytes, bool hasSubArchives, uint32_t filesPerSub)
{
    out.AppendU32(format);
    out.AppendU32(numFiles);
    out.AppendU32(dataEntries);
    // Fills bytes 12 to 15, so that the two 64-bit totals fall at 16 and 24.
    out.AppendU32(0);
    out.AppendU64(dataBytes);
    out.AppendU64(originalBytes);
    out.AppendU8(hasSubArchives ? 1 : 0);
    out.AppendZeros(3);
    out.AppendU32(filesPerSub);
}

void PutEntry(LittleEndianBuffer& out, bool compressed, uint32_t folder, uint32_t name, uint32_t originalSize,
              uint32_t storedSize, uint64_t offset, uint32_t crc)
{
    // The fields add up to 40 bytes. Build reserves and skips ENTRY_SIZE bytes per entry, so that
    // constant and this layout must agree.
    out.AppendU8(compressed ? 1 : 0);
    out.AppendZeros(3);
    out.AppendU32(folder);
    out.AppendU32(name);
    out.AppendU32(0);
    out.AppendU32(originalSize);
    out.AppendU32(storedSize);
    out.AppendU64(offset);
    out.AppendU32(crc); // a writer's check value; the reader only carries it
    out.AppendU32(0);
}

// Cuts at the last backslash: "A\B\c.txt" gives the folder "A\B" and the name "c.txt". A name
// without a backslash gets an empty folder.
void SplitName(const std::u16string& fullName, std::u16string& folder, std::u16string& name)
{
    const size_t cut = fullName.rfind(u'\\');
    if (cut == std::u16string::npos)
    {
        folder.clear();
        name = fullName;
    }
    else
    {
        folder = fullName.substr(0, cut);
        name = fullName.substr(cut + 1);
    }
}

// "A\B" gives "A", and "A" gives an empty string, which ends the upward walk in Build.
std::u16string ParentOf(const std::u16string& folder)
{
    const size_t cut = folder.rfind(u'\\');
    return cut == std::u16string::npos ? std::u16string() : folder.substr(0, cut);
}
} // namespace

uint32_t ArkWriter::AddFile(const std::u16string& fullName, const void* data, uint32_t size, bool compress)
{
    Entry entry;
    SplitName(fullName, entry.m_Folder, entry.m_Name);
    const auto* p = static_cast<const uint8_t*>(data);
    // The bytes are copied, so the caller's buffer need not outlive the call. The returned index
    // is the entry's place in the file table.
    entry.m_Data.assign(p, p + size);
    entry.m_Compress = compress;
    m_Entries.push_back(std::move(entry));
    return GetNumFiles() - 1;
}

uint32_t ArkWriter::AddFile(const std::u16string& fullName, const std::string& data, bool compress)
{
    return AddFile(fullName, data.data(), static_cast<uint32_t>(data.size()), compress);
}

// Takes up an index without a file. Build gives such an entry NO_INDEX for folder and name, and a
// size of 0.
uint32_t ArkWriter::AddEmptySlot()
{
    Entry entry;
    entry.m_Empty = true;
    m_Entries.push_back(std::move(entry));
    return GetNumFiles() - 1;
}

void ArkWriter::AddFolder(const std::u16string& folder)
{
    m_ExtraFolders.push_back(folder);
}

uint32_t ArkWriter::GetNumSubArchives() const
{
    if (m_FilesPerSubArchive == 0)
        return 0;
    // Rounds up, so a last group that is not full still gets a sub-archive: 10 files at 4 each
    // give (10 + 3) / 4 = 3.
    return (GetNumFiles() + m_FilesPerSubArchive - 1) / m_FilesPerSubArchive;
}

// Both outputs are cleared first, so a false result leaves them empty, and layout is then not
// touched.
bool ArkWriter::Build(std::vector<uint8_t>& archive, std::vector<std::vector<uint8_t>>& subArchives,
                      ArkLayout* layout) const
{
    archive.clear();
    subArchives.clear();
    const uint32_t numFiles = GetNumFiles();
    const uint32_t numSubs = GetNumSubArchives();
    if (m_FilesPerSubArchive != 0 && numSubs == 0)
        return false; // the reader needs at least one sub-archive when it is told to use them

    // Name tables: every folder with all folders above it, and every file name.
    NameTable folders, names;
    // Takes the folder by value because the loop shortens it: "A\B\C" adds itself, "A\B" and "A".
    // The parent table further down relies on those upper folders being there.
    auto addFolder = [&](std::u16string folder)
    {
        while (!folder.empty())
        {
            folders.emplace(folder, 0);
            folder = ParentOf(folder);
        }
    };
    for (const Entry& e : m_Entries)
    {
        if (e.m_Empty)
            continue;
        addFolder(e.m_Folder);
        names.emplace(e.m_Name, 0);
    }
    for (const auto& f : m_ExtraFolders)
        addFolder(f);
    NumberNames(folders);
    NumberNames(names);

    // Stored forms of the entries.
    std::vector<Stored> stored(numFiles);
    for (uint32_t i = 0; i < numFiles; ++i)
    {
        const Entry& e = m_Entries[i];
        Stored& s = stored[i];
        const uint32_t size = static_cast<uint32_t>(e.m_Data.size());
        // The CRC is taken over the original bytes, before any compression.
        s.m_CRC = V_Checksum::ComputeCRC(e.m_Data.data(), size);
        if (e.m_Compress && size != 0)
        {
            LittleEndianBuffer block;
            PutBlock(block, e.m_Data);
            s.m_Bytes = block.TakeBytes();
            // m_Bytes includes the compression header, but the size in the table does not. Offsets
            // and data totals therefore use m_Bytes.size(), not m_StoredSize.
            s.m_StoredSize = static_cast<uint32_t>(s.m_Bytes.size()) - V_COMPRESS_HEADER_SIZE;
        }
        else
        {
            s.m_Bytes = e.m_Data;
            s.m_StoredSize = size;
        }
    }
    // Must match the condition above: an empty file is stored plain even when compression was
    // asked for, and its entry has to say so.
    auto isCompressed = [&](uint32_t i) { return m_Entries[i].m_Compress && !m_Entries[i].m_Data.empty(); };

    // Each data file's table: entries first [first, last), their data laid out after the table at dataStart.
    auto offsetsFrom = [&](uint32_t first, uint32_t last, uint64_t dataStart, std::vector<uint64_t>& offsets)
    {
        // Offsets count from the start of the file that holds the data. With dataStart 100 and
        // stored lengths 10, 0 and 5 they are 100, 110 and 110.
        uint64_t at = dataStart;
        for (uint32_t i = first; i < last; ++i)
        {
            offsets[i] = at;
            at += stored[i].m_Bytes.size();
        }
    };
    std::vector<uint64_t> offsets(numFiles, 0);
    auto putTable = [&](LittleEndianBuffer& out, uint32_t first, uint32_t last)
    {
        for (uint32_t i = first; i < last; ++i)
        {
            const Entry& e = m_Entries[i];
            // A file outside any folder gets NO_INDEX. For the others at() finds the name, because
            // the entries were added to both tables above.
            const uint32_t folder = e.m_Empty || e.m_Folder.empty() ? NO_INDEX : folders.at(e.m_Folder);
            const uint32_t name = e.m_Empty ? NO_INDEX : names.at(e.m_Name);
            PutEntry(out, isCompressed(i), folder, name, static_cast<uint32_t>(e.m_Data.size()), stored[i].m_StoredSize,
                     offsets[i], stored[i].m_CRC);
        }
    };
    auto totals = [&](uint32_t first, uint32_t last, uint64_t& dataBytes, uint64_t& originalBytes)
    {
        dataBytes = originalBytes = 0;
        for (uint32_t i = first; i < last; ++i)
        {
            dataBytes += stored[i].m_Bytes.size();
            originalBytes += m_Entries[i].m_Data.size();
        }
    };

    // Sub-archives first, so that the archive's table can carry their offsets as well.
    for (uint32_t k = 0; k < numSubs; ++k)
    {
        const uint32_t first = k * m_FilesPerSubArchive;
        // The last sub-archive may be shorter: with 10 files at 4 each, k = 2 covers entries 8 and
        // 9.
        const uint32_t last = std::min(first + m_FilesPerSubArchive, numFiles);
        LittleEndianBuffer sub;
        PutCommonHeader(sub, "VAKS", m_Version, m_Text);
        uint64_t dataBytes, originalBytes;
        totals(first, last, dataBytes, originalBytes);
        PutArchiveHeader(sub, FORMAT_SUB_ARCHIVE, last - first, last - first, dataBytes, originalBytes, false, 0);
        // The data follows the table directly, so its start is known before the table is written.
        // The offsets must be set here, since putTable reads them.
        offsetsFrom(first, last, sub.GetSize() + uint64_t(last - first) * ENTRY_SIZE, offsets);
        putTable(sub, first, last);
        for (uint32_t i = first; i < last; ++i)
            sub.AppendBytes(stored[i].m_Bytes.data(), stored[i].m_Bytes.size());
        subArchives.push_back(sub.TakeBytes());
    }

    ArkLayout where;
    LittleEndianBuffer out;
    PutCommonHeader(out, "VARK", m_Version, m_Text);
    where.m_ArchiveHeaderOffset = static_cast<uint32_t>(out.GetSize());
    // With sub-archives the totals and the data entry count stay 0, as the main archive then holds
    // no file data.
    uint64_t dataBytes = 0, originalBytes = 0;
    if (numSubs == 0)
        totals(0, numFiles, dataBytes, originalBytes);
    PutArchiveHeader(out, FORMAT_ARCHIVE, numFiles, numSubs == 0 ? numFiles : 0, dataBytes, originalBytes,
                     numSubs != 0, m_FilesPerSubArchive);
    where.m_FileTableOffset = static_cast<uint32_t>(out.GetSize());
    out.AppendZeros(numFiles * ENTRY_SIZE); // filled once the data offsets are known

    where.m_FolderNamesOffset = static_cast<uint32_t>(out.GetSize());
    PutBlock(out, SerializeNames(folders));
    where.m_FileNamesOffset = static_cast<uint32_t>(out.GetSize());
    PutBlock(out, SerializeNames(names));

    where.m_FolderParentsOffset = static_cast<uint32_t>(out.GetSize());
    // One parent per folder, in table order, so the position in this list is the folder's own
    // index. A top folder has NO_INDEX.
    out.AppendU32(static_cast<uint32_t>(folders.size()));
    for (const auto& [folder, index] : folders)
    {
        const std::u16string parent = ParentOf(folder);
        out.AppendU32(parent.empty() ? NO_INDEX : folders.at(parent));
    }

    where.m_DataOffset = static_cast<uint32_t>(out.GetSize());
    if (numSubs == 0)
    {
        // Only now is the data start known, because the compressed name blocks before it vary in
        // length. With sub-archives the offsets set in their loop are kept instead.
        offsetsFrom(0, numFiles, out.GetSize(), offsets);
        for (uint32_t i = 0; i < numFiles; ++i)
            out.AppendBytes(stored[i].m_Bytes.data(), stored[i].m_Bytes.size());
    }
    LittleEndianBuffer table;
    putTable(table, 0, numFiles);
    archive = out.TakeBytes();
    // Overwrites the zeros reserved earlier. The table must have exactly the reserved length, or
    // it would run into the folder names.
    std::copy(table.GetBytes().begin(), table.GetBytes().end(), archive.begin() + where.m_FileTableOffset);
    if (layout != nullptr)
        *layout = where;
    return true;
}

std::u16string ArkWriter::SubArchivePath(const std::u16string& path, uint32_t k)
{
    const size_t slash = path.rfind(u'\\');
    // A dot before the last backslash belongs to a folder, so the number then goes at the end:
    // "Data.ark" with k = 0 gives "Data_Sub0001.ark", but "a.b\Data" gives "a.b\Data_Sub0001".
    size_t dot = path.rfind(u'.');
    if (dot == std::u16string::npos || (slash != std::u16string::npos && dot < slash))
        dot = path.size();
    char16_t number[16];
    V_snwprintf(number, 16, u"_Sub%04u", k + 1);
    return path.substr(0, dot) + number + path.substr(dot);
}

// Writes the main archive first and then the sub-archives in order, stopping at the first failure.
// Files already written stay on disk.
bool ArkWriter::Write(const char16_t* path) const
{
    std::vector<uint8_t> archive;
    std::vector<std::vector<uint8_t>> subArchives;
    if (!Build(archive, subArchives))
        return false;
    if (!LittleEndianBuffer::WriteFile(path, archive))
        return false;
    for (uint32_t k = 0; k < subArchives.size(); ++k)
    {
        if (!LittleEndianBuffer::WriteFile(SubArchivePath(path, k).c_str(), subArchives[k]))
            return false;
    }
    return true;
}
