/*
 * Reads an archive file and serves its entries by name or by index as file handles. Opening loads
 * the file table, the folder and file names and the folder parents into memory, merges the tables
 * of split-off sub-archives, and checks all indexes, names and sizes before the archive counts as
 * open; a non-null m_pHeader marks that state. A request then goes through sources in a fixed
 * order: a loose file in the override folder, the override archive, the archive's own entry and,
 * for indexes only, a path given by the name callback. The source found decides the kind of the
 * handle, and reads, seeks and size queries branch on that kind. Handles stay in m_OpenFiles until
 * they are closed, and those still open are closed with the archive.
 */
#include "V_Standard/files/V_Ark.h"

#include "V_Standard/files/V_Compress.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_FileHeader.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/text/V_WideChar.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr uint32_t ARCHIVE_TAG = V_MakeFileTag('V', 'A', 'R', 'K');
constexpr uint32_t SUB_ARCHIVE_TAG = V_MakeFileTag('V', 'A', 'K', 'S');
constexpr uint32_t SUB_ARCHIVE_FORMAT = 2;
// The first size that no longer fits in 32 bits. Sizes are handed out as uint32_t, so a disk file
// this large is refused rather than cut short.
constexpr uint64_t FOUR_GIB = 0x100000000ull;
// A name table holds a name for each entry, at most a path long, and a few more: folders without files of their
// own and the folders above the others. Tables that claim more are refused before they are expanded, so an
// archive's names cost a small multiple of its file table.
constexpr uint64_t SPARE_NAMES = 1024;
constexpr uint64_t STRING_TABLE_HEAD_SIZE = 8;
// Two bytes for each UTF-16 unit of a longest path, plus one unit more.
constexpr uint64_t LONGEST_NAME_BYTES = (V_PATHNAME_CAPACITY + 1) * 2;

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// A name that stays inside the folder it is joined to: not rooted, no drive, no ".." component. Loose-file names
// come from level files and tables, so they are outside input.
bool IsContainedName(const char16_t* name)
{
    if (name == nullptr || name[0] == 0 || IsSeparator(name[0]))
        return false;
    const char16_t* component = name;
    // The loop runs on to the terminating zero, because the last component must be tested too and
    // has no separator after it.
    for (const char16_t* p = name;; ++p)
    {
        if (*p == u':')
            return false;
        if (*p == 0 || IsSeparator(*p))
        {
            // Only a component of exactly two dots is refused. In "maps\..\x" the component starts
            // at 5 and ends at 7, so its length is 2 and the name fails; "..x" has length 3 and
            // passes.
            if (p - component == 2 && component[0] == u'.' && component[1] == u'.')
                return false;
            if (*p == 0)
                return true;
            component = p + 1;
        }
    }
}

bool HasWildcard(const char16_t* name)
{
    for (const char16_t* p = name; *p != 0; ++p)
        if (*p == u'*' || *p == u'?')
            return true;
    return false;
}

bool IsPlainFileName(const char16_t* name)
{
    if (!IsContainedName(name))
        return false;
    for (const char16_t* p = name; *p != 0; ++p)
        if (IsSeparator(*p))
            return false;
    return true;
}

// The stored bytes of an entry fit in a file of the given size.
bool FitsInFile(const V_ArkEntry& entry, uint64_t fileSize)
{
    // A compressed entry takes its block head and its stored bytes. A raw entry must cover the
    // larger of its two sizes, since ReadEntry reads the original size while FileRead is bounded
    // by the stored one.
    const uint64_t need = entry.m_Compressed ? uint64_t(V_COMPRESS_HEADER_SIZE) + entry.m_StoredSize
                                             : std::max(entry.m_StoredSize, entry.m_OriginalSize);
    // The offset is compared first so that the subtraction cannot wrap, and offset plus need is
    // never formed, as that sum could overflow. In a file of 1000 bytes an entry at 900 may need
    // 100 bytes but not 101.
    if (entry.m_Offset > fileSize || fileSize - entry.m_Offset < need)
        return false;
    // OpenOwnEntry allocates the original size before it unpacks anything, so a small block must
    // not be able to claim a huge one.
    return !entry.m_Compressed || entry.m_OriginalSize <= uint64_t(entry.m_StoredSize) * V_COMPRESS_MAX_EXPANSION;
}

// Callback for V_File::ForEachFile: true goes on with the walk, false ends it. Folders are passed
// over, and the first file is copied to the V_PathName behind userData.
bool FindFirstLoose(const char16_t* path, void* userData, bool isFolder)
{
    if (isFolder)
        return true;
    *static_cast<V_PathName*>(userData) = path;
    return false;
}
} // namespace

// Reads fields at fixed offsets up to byte 39, so the caller must supply at least 40 bytes. Bytes
// 12 to 15 and 33 to 35 are passed over.
void V_ArkHeader::ReadFromMemory(const uint8_t* bytes)
{
    m_FormatNumber = V_ReadU32(bytes);
    m_NumFiles = V_ReadU32(bytes + 4);
    m_NumDataEntries = V_ReadU32(bytes + 8);
    m_HeaderByteTotal = V_ReadU64(bytes + 16);
    m_TotalSize = V_ReadU64(bytes + 24);
    m_HasSubArchives = bytes[32] != 0;
    m_NumFilesPerSubArchive = V_ReadU32(bytes + 36);
}

// Reads fields at fixed offsets up to byte 35 and passes over bytes 1 to 3 and 12 to 15. Nothing
// is checked here; ReadTables, OpenSubArchive and CheckTables do that once the file size and the
// name counts are known.
void V_ArkEntry::ReadFromMemory(const uint8_t* bytes)
{
    m_Compressed = bytes[0] != 0;
    m_FolderIndex = V_ReadU32(bytes + 4);
    m_FileNameIndex = V_ReadU32(bytes + 8);
    m_OriginalSize = V_ReadU32(bytes + 16);
    m_StoredSize = V_ReadU32(bytes + 20);
    m_Offset = V_ReadU64(bytes + 24);
    m_Check = V_ReadU32(bytes + 32);
}

// One path buffer for each thread, shared by all archives used on that thread. BuildLoosePath
// overwrites it, so a caller must use the path straight after LooseFileApplies succeeds, before
// another lookup.
thread_local V_PathName V_Ark::s_LoosePath;

V_Ark::V_Ark()
    : m_pHeader(nullptr), m_pFileTable(nullptr), m_NumSubArchives(0), m_SubArchiveCapacity(0),
      m_pSubArchives(nullptr), m_NumFolderParents(0),
      m_pFolderParents(nullptr), m_pOverrideArchive(nullptr), m_pNameCallback(nullptr), m_pNameCallbackData(nullptr),
      m_FlatLookup(false), m_NewerOnly(false), m_CurrentFolder(-1), m_TrackAccess(false)
{
}

V_Ark::~V_Ark()
{
    Close();
}

// Closes whatever was open first, even when the new file then fails to open. That also clears the
// override folder and the name callback, so both have to be set after Open.
bool V_Ark::Open(const char16_t* path, bool flatLookup, bool newerOnly)
{
    Close();
    if (path == nullptr || !m_File.OpenForRead(path))
        return false;
    m_Path = path;
    // The path is used again later, to name the sub-archives and to read the archive's time for
    // each newer-only lookup, so it must not depend on the current folder.
    m_Path.MakeAbsolute();
    if (!ReadTables())
    {
        // ReadTables may stop halfway with some tables allocated and sub-archives open; Close
        // frees whatever it had reached.
        Close();
        return false;
    }
    m_FlatLookup = flatLookup;
    m_NewerOnly = newerOnly;
    return true;
}

void V_Ark::Close()
{
    // Open handles go first: an entry handle reads through m_File or a sub-archive's file, and
    // closing an override handle needs m_pOverrideArchive, which RemoveOverrideArchive is about to
    // take away.
    CloseAllFiles();
    CloseSubArchives();
    RemoveOverrideArchive();
    V_DeleteObject(m_pHeader);
    m_pHeader = nullptr;
    V_DeleteArray(m_pFileTable);
    m_pFileTable = nullptr;
    m_FolderNames.Clear();
    m_FileNames.Clear();
    V_DeleteArray(m_pFolderParents);
    m_pFolderParents = nullptr;
    m_NumFolderParents = 0;
    m_File.Close();
    m_Path.Clear();
    m_OverrideFolder.Clear();
    m_pNameCallback = nullptr;
    m_pNameCallbackData = nullptr;
    m_FlatLookup = false;
    m_NewerOnly = false;
    m_CurrentFolder = -1;
    SetAccessTracking(false);
}

// Moves the file just past the first 0x1A byte, which ends a text of unknown length after the file
// header. Reaching the end of the file without that byte is a failure.
bool V_Ark::SkipText(V_File& file)
{
    uint8_t chunk[256];
    for (;;)
    {
        int64_t position = 0;
        uint32_t got = 0;
        if (!file.GetPosition(position) || !file.ReadUpTo(chunk, 1, sizeof(chunk), got) || got == 0)
            return false;
        const uint8_t* end = std::find(chunk, chunk + got, 0x1A);
        // The chunk usually runs past the marker, so the file is set back. With a chunk read at
        // position 16 and the marker at index 40 in it, reading goes on at 16 + 40 + 1 = 57.
        if (end != chunk + got)
            return file.Seek(position + (end - chunk) + 1);
    }
}

// Reads the parts in the order they lie in the file: header, text, archive header, file table,
// folder names, file names, folder parents. On failure it leaves partial state behind, which Open
// clears.
bool V_Ark::ReadTables()
{
    V_FileHeader header;
    if (!header.ReadFromFile(m_File) || !header.IsType(ARCHIVE_TAG) || !SkipText(m_File))
        return false;
    uint8_t headerBytes[V_ArkHeader::SIZE];
    if (!m_File.Read(headerBytes, sizeof(headerBytes), 1))
        return false;
    V_ArkHeader archiveHeader;
    archiveHeader.ReadFromMemory(headerBytes);
    if (archiveHeader.m_FormatNumber != GetFormatNumber())
        return false;

    // The count comes from the file, so it is compared with the bytes that are left before memory
    // is allocated for it. The product is formed in 64 bits because a large count would wrap in
    // 32.
    const uint32_t numFiles = archiveHeader.m_NumFiles;
    uint64_t remaining = 0;
    if (!V_GetRemainingBytes(m_File, remaining) || uint64_t(numFiles) * V_ArkEntry::SIZE > remaining)
        return false;
    if (numFiles != 0)
    {
        std::vector<uint8_t> table(size_t(numFiles) * V_ArkEntry::SIZE);
        if (!m_File.Read(table.data(), static_cast<uint32_t>(table.size()), 1))
            return false;
        m_pFileTable = V_NewArray<V_ArkEntry>(numFiles, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < numFiles; ++i)
            m_pFileTable[i].ReadFromMemory(table.data() + size_t(i) * V_ArkEntry::SIZE);
    }
    // Must come before the name tables are read, since ReadNameTable takes its limit from
    // m_pHeader->m_NumFiles, and OpenSubArchives reads the header too.
    m_pHeader = V_NewObject<V_ArkHeader>(V_THIS_FILE, __LINE__, archiveHeader);

    if (!ReadNameTable(m_FolderNames) || !ReadNameTable(m_FileNames))
        return false;

    uint32_t numParents = 0;
    if (!V_ReadCount(m_File, 4, numParents))
        return false;
    if (numParents != 0)
    {
        std::vector<uint8_t> parents(size_t(numParents) * 4);
        if (!m_File.Read(parents.data(), static_cast<uint32_t>(parents.size()), 1))
            return false;
        m_pFolderParents = V_NewArray<uint32_t>(numParents, V_THIS_FILE, __LINE__);
        m_NumFolderParents = numParents;
        for (uint32_t i = 0; i < numParents; ++i)
            m_pFolderParents[i] = V_ReadU32(parents.data() + size_t(i) * 4);
    }

    // With sub-archives the offsets and sizes come from their tables, and OpenSubArchive checks
    // each entry against the file that holds it. Otherwise the data lies in this file and is
    // checked against its size here.
    if (m_pHeader->m_HasSubArchives)
    {
        if (!OpenSubArchives())
            return false;
    }
    else
    {
        uint64_t fileSize = 0;
        if (!m_File.GetSize64(fileSize))
            return false;
        for (uint32_t i = 0; i < numFiles; ++i)
            if (!m_pFileTable[i].IsEmptySlot() && !FitsInFile(m_pFileTable[i], fileSize))
                return false;
    }
    // Comes last because it compares the entries with the names and parents, and because
    // sub-archives have by now replaced the entries' sizes.
    return CheckTables();
}

// Reads one compressed block, a head followed by the stored bytes, and unpacks it into the table.
// Each limit is tested before the allocation or read that relies on it.
bool V_Ark::ReadNameTable(V_StringTable& table)
{
    uint8_t headBytes[V_COMPRESS_HEADER_SIZE];
    uint64_t remaining = 0;
    if (!m_File.Read(headBytes, sizeof(headBytes), 1) || !V_GetRemainingBytes(m_File, remaining))
        return false;
    V_CompressHeader head;
    head.ReadFromMemory(headBytes);
    // An archive of 10 files may name at most 10 + 1024 = 1034 folders, and as many files.
    const uint64_t maxNames = uint64_t(m_pHeader->m_NumFiles) + SPARE_NAMES;
    if (head.m_StoredSize == 0 || head.m_StoredSize > remaining ||
        head.m_OriginalSize > uint64_t(head.m_StoredSize) * V_COMPRESS_MAX_EXPANSION ||
        head.m_OriginalSize > STRING_TABLE_HEAD_SIZE + maxNames * LONGEST_NAME_BYTES)
        return false;
    std::vector<uint8_t> stored(head.m_StoredSize);
    // At least 4 bytes, so the buffer is never empty even when the head claims an original size of
    // 0; that size is refused below.
    std::vector<uint8_t> original(std::max<uint32_t>(head.m_OriginalSize, 4));
    // The order matters: the bytes are read, then unpacked to exactly the size the head claims,
    // and only then is the name count in the first four bytes tested, before the table is built
    // from them.
    return m_File.Read(stored.data(), head.m_StoredSize, 1) &&
           V_Compress::Decompress(stored.data(), head.m_StoredSize, original.data(),
                                  static_cast<uint32_t>(original.size()), head) == head.m_OriginalSize &&
           head.m_OriginalSize >= 4 && V_ReadU32(original.data()) <= maxNames &&
           table.ReadFromMemory(original.data(), head.m_OriginalSize);
}

bool V_Ark::OpenSubArchives()
{
    // A count of zero per sub-archive, or no entries to spread, is a broken file rather than a caller's mistake.
    const uint32_t perSub = m_pHeader->m_NumFilesPerSubArchive;
    const uint32_t numFiles = m_pHeader->m_NumFiles;
    if (perSub == 0 || numFiles == 0)
        return false;
    // Rounds up without a sum that could overflow: 10 files at 4 for each sub-archive give 2 full
    // ones and a third with 2 files.
    const uint32_t numSubs = numFiles / perSub + (numFiles % perSub != 0 ? 1 : 0);
    for (uint32_t k = 0; k < numSubs; ++k)
    {
        auto* pSub = V_NewObject<SubArchive>(V_THIS_FILE, __LINE__);
        if (!OpenSubArchive(k, *pSub))
        {
            // This one is not in the list yet, so it must be freed here; those added earlier are
            // freed by CloseSubArchives.
            V_DeleteObject(pSub);
            return false;
        }
        // Added in order of k, because DataFile finds the sub-archive of an entry by its position
        // in the list.
        AddSubArchive(pSub);
    }
    return true;
}

// Opens the file of the zero-based sub-archive k, checks its header and copies its table into this
// archive's share of m_pFileTable. The main file table must be loaded already.
bool V_Ark::OpenSubArchive(uint32_t k, SubArchive& sub)
{
    V_String extension;
    V_PathName withoutExtension = m_Path;
    m_Path.GetExtension(extension);
    withoutExtension.RemoveExtension();
    // The 9 stands for "_Sub", four digits and the dot before the extension.
    if (withoutExtension.GetSize() + extension.GetSize() + 9 > V_PATHNAME_CAPACITY)
        return false;
    V_PathName subPath;
    // Numbers in file names start at 1, so k = 0 of "data.ark" opens "data_Sub0001.ark".
    subPath.Format(extension.IsEmpty() ? u"%s_Sub%04u" : u"%s_Sub%04u.%s", withoutExtension.GetBuffer(), k + 1,
                   extension.GetBuffer());
    V_FileHeader header;
    uint8_t headerBytes[V_ArkHeader::SIZE];
    if (!sub.m_File.OpenForRead(subPath.GetBuffer()) || !header.ReadFromFile(sub.m_File) ||
        !header.IsType(SUB_ARCHIVE_TAG) || !SkipText(sub.m_File) || !sub.m_File.Read(headerBytes, sizeof(headerBytes), 1))
        return false;
    sub.m_Header.ReadFromMemory(headerBytes);
    if (sub.m_Header.m_FormatNumber != SUB_ARCHIVE_FORMAT)
        return false;

    const uint32_t perSub = m_pHeader->m_NumFilesPerSubArchive;
    // The entries are dealt out in runs. With 10 files and 4 for each sub-archive, k = 2 starts at
    // entry 8 and has min(4, 10 - 8) = 2 entries. The product cannot overflow, as it stays below
    // the number of files.
    const uint32_t first = k * perSub;
    const uint32_t count = std::min(perSub, m_pHeader->m_NumFiles - first);
    uint64_t remaining = 0, fileSize = 0;
    if (!V_GetRemainingBytes(sub.m_File, remaining) || uint64_t(count) * V_ArkEntry::SIZE > remaining ||
        !sub.m_File.GetSize64(fileSize))
        return false;
    std::vector<uint8_t> table(size_t(count) * V_ArkEntry::SIZE);
    if (!sub.m_File.Read(table.data(), static_cast<uint32_t>(table.size()), 1))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        V_ArkEntry fromSub;
        fromSub.ReadFromMemory(table.data() + size_t(i) * V_ArkEntry::SIZE);
        // Only sizes, offset and check value are taken from the sub-archive. Folder, name and the
        // compressed flag stay as the main table gave them, and FitsInFile below uses that flag.
        V_ArkEntry& entry = m_pFileTable[first + i];
        entry.m_OriginalSize = fromSub.m_OriginalSize;
        entry.m_StoredSize = fromSub.m_StoredSize;
        entry.m_Offset = fromSub.m_Offset;
        entry.m_Check = fromSub.m_Check;
        if (!entry.IsEmptySlot() && !FitsInFile(entry, fileSize))
            return false;
    }
    // Adds the sub-archive's totals to the main header, so GetTotalSize and GetHeaderByteTotal
    // cover the whole set.
    m_pHeader->m_NumDataEntries += sub.m_Header.m_NumDataEntries;
    m_pHeader->m_HeaderByteTotal += sub.m_Header.m_HeaderByteTotal;
    m_pHeader->m_TotalSize += sub.m_Header.m_TotalSize;
    return true;
}

// Takes ownership of pSub. The array grows to 4, 8, 16 and so on; only pointers are copied, so a
// V_File pointer from DataFile stays valid when it grows.
void V_Ark::AddSubArchive(SubArchive* pSub)
{
    if (m_NumSubArchives == m_SubArchiveCapacity)
    {
        const uint32_t capacity = std::max<uint32_t>(4, m_SubArchiveCapacity * 2);
        auto** pGrown = V_NewArray<SubArchive*>(capacity, V_THIS_FILE, __LINE__);
        std::copy_n(m_pSubArchives, m_NumSubArchives, pGrown);
        V_DeleteArray(m_pSubArchives);
        m_pSubArchives = pGrown;
        m_SubArchiveCapacity = capacity;
    }
    m_pSubArchives[m_NumSubArchives++] = pSub;
}

// Every index points into its table, every parent is a folder, and every name stays inside the folder it is
// joined to (loose files, extraction), so no later use needs to check them again.
bool V_Ark::CheckTables()
{
    const uint32_t numFolders = m_FolderNames.GetCount();
    const uint32_t numNames = m_FileNames.GetCount();
    for (uint32_t i = 0; i < m_NumFolderParents; ++i)
        if (m_pFolderParents[i] != V_ARK_NO_INDEX && m_pFolderParents[i] >= numFolders)
            return false;
    for (uint32_t i = 0; i < numFolders; ++i)
    {
        const V_String* folder = m_FolderNames.GetString(i);
        if (!IsContainedName(folder->GetBuffer()) || folder->GetSize() > V_PATHNAME_CAPACITY)
            return false;
    }
    // A file name may hold no separator at all: LooseFileAppliesForIndex joins it straight to the
    // override folder, and Lookup compares it with the part after the last backslash.
    for (uint32_t i = 0; i < numNames; ++i)
        if (!IsPlainFileName(m_FileNames.GetString(i)->GetBuffer()))
            return false;
    for (uint32_t i = 0; i < m_pHeader->m_NumFiles; ++i)
    {
        const V_ArkEntry& entry = m_pFileTable[i];
        if (entry.IsEmptySlot())
            continue;
        // Every entry that is not an empty slot has a name, and a raw entry stores exactly its original bytes, so
        // that names, sizes and reads of an entry always agree.
        if ((entry.m_FolderIndex != V_ARK_NO_INDEX && entry.m_FolderIndex >= numFolders) ||
            entry.m_FileNameIndex >= numNames || (!entry.m_Compressed && entry.m_StoredSize != entry.m_OriginalSize))
            return false;
        // The extra 1 is the backslash FullEntryName puts between folder and name: "maps" and
        // "a.txt" count as 5 + 5 = 10. The joined name then fits in a V_PathName.
        const uint32_t folderLength =
            entry.m_FolderIndex == V_ARK_NO_INDEX ? 0 : m_FolderNames.GetString(entry.m_FolderIndex)->GetSize() + 1;
        const uint32_t nameLength = m_FileNames.GetString(entry.m_FileNameIndex)->GetSize();
        if (folderLength + nameLength > V_PATHNAME_CAPACITY)
            return false;
    }
    return true;
}

// FileClose takes the handle out of the list, so the first element changes each time round and the
// loop ends with an empty list.
void V_Ark::CloseAllFiles()
{
    while (V_ArkFile* pFile = m_OpenFiles.GetFirst())
        FileClose(pFile);
}

void V_Ark::CloseSubArchives()
{
    for (uint32_t k = 0; k < m_NumSubArchives; ++k)
        V_DeleteObject(m_pSubArchives[k]);
    V_DeleteArray(m_pSubArchives);
    m_pSubArchives = nullptr;
    m_NumSubArchives = 0;
    m_SubArchiveCapacity = 0;
}

// Moves m_File over the main file table without reading it; the file must stand at the table's
// first byte.
bool V_Ark::SkipFileTable()
{
    return m_pHeader != nullptr && m_File.Skip(int64_t(m_pHeader->m_NumFiles) * V_ArkEntry::SIZE);
}

// Passes over one compressed block by reading its head and skipping as many bytes as the head says
// are stored.
bool V_Ark::SkipBlock(V_File& file)
{
    uint8_t headBytes[V_COMPRESS_HEADER_SIZE];
    if (!file.Read(headBytes, sizeof(headBytes), 1))
        return false;
    V_CompressHeader head;
    head.ReadFromMemory(headBytes);
    return file.Skip(head.m_StoredSize);
}

// Forgets the former folder before it tests the new one, so null or a path that is not a folder
// turns loose files off and returns false.
bool V_Ark::SetOverrideFolder(const char16_t* path)
{
    m_OverrideFolder.Clear();
    if (path == nullptr || !V_File::IsFolder(path))
        return false;
    m_OverrideFolder = path;
    m_OverrideFolder.MakeAbsolute();
    // BuildLoosePath adds its own backslash between folder and name.
    m_OverrideFolder.RemoveTrailingBackslash();
    return true;
}

void V_Ark::SetNameCallback(NameCallback callback, void* userData)
{
    m_pNameCallback = callback;
    m_pNameCallbackData = userData;
}

// Finds an entry of this archive by a linear search over the file table; loose files and the
// override archive are not asked. The first match wins, which matters for flat lookup, where
// several folders may hold the same file name.
bool V_Ark::Lookup(const char16_t* name, uint32_t& index) const
{
    V_ASSERT(m_pHeader);
    if (m_pHeader == nullptr || name == nullptr || m_pHeader->m_NumFiles == 0)
        return false;
    const uint32_t length = V_wcslen(name);
    if (length > V_STRING_ABSOLUTE_LARGEST_STRING_SIZE)
        return false;
    // After the loop cut is the start of the file name. "maps\a.txt" gives cut = 5 and the name
    // "a.txt"; a name without a backslash gives 0.
    uint32_t cut = length;
    while (cut > 0 && name[cut - 1] != u'\\')
        --cut;
    V_String fileName;
    fileName = name + cut;
    uint32_t nameIndex = 0;
    if (!m_FileNames.Find(fileName, nameIndex))
        return false;

    // Stays at V_ARK_NO_INDEX when the name has no folder, or only a leading backslash, and then
    // matches entries that lie in no folder. Flat lookup ignores the folder altogether.
    uint32_t folderIndex = V_ARK_NO_INDEX;
    if (!m_FlatLookup && cut > 1)
    {
        V_String folder;
        folder = name;
        // cut - 2 is the index of the folder's last character, 3 for "maps\a.txt", which leaves
        // "maps" without its backslash.
        folder.TruncateAfter(cut - 2);
        if (!m_FolderNames.Find(folder, folderIndex))
            return false;
    }
    for (uint32_t i = 0; i < m_pHeader->m_NumFiles; ++i)
    {
        const V_ArkEntry& entry = m_pFileTable[i];
        if (entry.m_FileNameIndex == nameIndex && (m_FlatLookup || entry.m_FolderIndex == folderIndex))
        {
            index = i;
            return true;
        }
    }
    return false;
}

// The guard before use of m_pFileTable by index: false when the archive is closed, the index is
// past the end or the slot is empty.
bool V_Ark::IsOwnEntry(uint32_t index) const
{
    return m_pHeader != nullptr && index < m_pHeader->m_NumFiles && !m_pFileTable[index].IsEmptySlot();
}

const V_String* V_Ark::EntryFileName(uint32_t index) const
{
    return IsOwnEntry(index) ? m_FileNames.GetString(m_pFileTable[index].m_FileNameIndex) : nullptr;
}

// Joins folder and file name with a backslash. An entry for which the folder table returns null
// gets its bare file name.
bool V_Ark::FullEntryName(uint32_t index, V_String& name) const
{
    const V_String* fileName = EntryFileName(index);
    if (fileName == nullptr)
        return false;
    name.Clear();
    const V_String* folder = m_FolderNames.GetString(m_pFileTable[index].m_FolderIndex);
    if (folder != nullptr)
    {
        name = *folder;
        name.AppendWide(u"\\");
    }
    name.Append(*fileName);
    return true;
}

bool V_Ark::BuildLoosePath(const char16_t* name)
{
    // No file is named with '*' or '?' (Windows allows neither), and the flat lookup's walk would take them as a
    // pattern that finds some other file: such a name has no loose file.
    if (m_OverrideFolder.IsEmpty() || !IsContainedName(name) || HasWildcard(name))
        return false;
    // The 1 is the backslash added below; a longer path is refused, not cut.
    if (m_OverrideFolder.GetSize() + 1 + V_wcslen(name) > V_PATHNAME_CAPACITY)
        return false;
    s_LoosePath.Format(u"%s%c%s", m_OverrideFolder.GetBuffer(), u'\\', name);
    if (m_FlatLookup)
    {
        // The first file of that name anywhere below the name's folder, the top folder before its sub-folders.
        V_PathName found;
        V_File::ForEachFile(s_LoosePath.GetBuffer(), FindFirstLoose, &found,
                            V_FOREACH_RECURSE | V_FOREACH_ABSOLUTE | V_FOREACH_FILES);
        if (found.IsEmpty())
            return false;
        s_LoosePath = found;
    }
    return true;
}

// Tells whether a loose file takes the place of the name. On success its path is in s_LoosePath
// and size is its full 64-bit size; callers test that against FOUR_GIB themselves.
bool V_Ark::LooseFileApplies(const char16_t* name, uint64_t& size)
{
    if (!BuildLoosePath(name))
        return false;
    const char16_t* path = s_LoosePath.GetBuffer();
    if (!V_File::FileExists(path) || V_File::IsFolder(path))
        return false;
    if (m_NewerOnly)
    {
        const uint64_t looseTime = V_File::GetModifiedFileTime(path);
        const uint64_t archiveTime = V_File::GetModifiedFileTime(m_Path.GetBuffer());
        // A time of 0 counts as unknown, and equal times keep the archive's version: only a
        // strictly later loose file applies. The time compared is that of the main archive file,
        // even when the data lies in a sub-archive.
        if (looseTime == 0 || archiveTime == 0 || looseTime <= archiveTime)
            return false;
    }
    size = V_File::GetFileSize64(path);
    return true;
}

// Looks for the entry's bare file name, without its folder. An index that is not an own entry has
// no name here and so no loose file.
bool V_Ark::LooseFileAppliesForIndex(uint32_t index, uint64_t& size)
{
    const V_String* fileName = EntryFileName(index);
    return fileName != nullptr && LooseFileApplies(fileName->GetBuffer(), size);
}

// The last source for an index. It is asked only for indexes this archive does not hold, and the
// path it returns must name an existing file below 4 GiB.
bool V_Ark::CallbackPath(uint32_t index, V_PathName& path, uint64_t& size)
{
    if (m_pNameCallback == nullptr || IsOwnEntry(index))
        return false;
    path.Clear();
    if (!m_pNameCallback(index, path, m_pNameCallbackData) || path.IsEmpty() || !V_File::FileExists(path.GetBuffer()) ||
        V_File::IsFolder(path.GetBuffer()))
        return false;
    size = V_File::GetFileSize64(path.GetBuffer());
    return size < FOUR_GIB;
}

// Enters the handle in the list FileClose searches; a handle left out could not be closed.
V_ArkFile* V_Ark::Track(V_ArkFile* pFile)
{
    m_OpenFiles.AddTail(pFile);
    return pFile;
}

V_ArkFile* V_Ark::OpenDisk(const char16_t* path)
{
    auto* pDisk = V_NewObject<V_File>(V_THIS_FILE, __LINE__);
    if (!pDisk->OpenForRead(path))
    {
        V_DeleteObject(pDisk);
        return nullptr;
    }
    auto* pFile = V_NewObject<V_ArkFile>(V_THIS_FILE, __LINE__);
    pFile->m_Kind = V_ArkFile::KIND_DISK;
    pFile->m_pOverDisk = pDisk;
    return Track(pFile);
}

// Puts a handle of the override archive inside one of this archive, so the caller can use and
// close it through this archive. FileClose closes the inner handle; a null pOver passes the
// failure on.
V_ArkFile* V_Ark::WrapOverride(V_ArkFile* pOver)
{
    if (pOver == nullptr)
        return nullptr;
    auto* pFile = V_NewObject<V_ArkFile>(V_THIS_FILE, __LINE__);
    pFile->m_Kind = V_ArkFile::KIND_OVERRIDE;
    pFile->m_hOverArchive = pOver;
    return Track(pFile);
}

// A compressed entry is unpacked whole into memory when it is opened, and later reads copy from
// there. A raw entry gets no buffer and is read from the archive file piece by piece.
V_ArkFile* V_Ark::OpenOwnEntry(uint32_t index)
{
    V_ASSERT(m_pHeader);
    V_ASSERT(m_pHeader == nullptr || index < m_pHeader->m_NumFiles);
    if (!IsOwnEntry(index))
        return nullptr;
    const V_ArkEntry& entry = m_pFileTable[index];
    auto* pFile = V_NewObject<V_ArkFile>(V_THIS_FILE, __LINE__);
    pFile->m_EntryIndex = index;
    if (entry.m_Compressed)
    {
        pFile->m_Kind = V_ArkFile::KIND_MEMORY;
        // At least one byte, so that an entry of size 0 still has a buffer: OwnSize takes a null
        // pointer as a failure.
        pFile->Memory.m_pData = V_NewArray<uint8_t>(std::max<uint32_t>(entry.m_OriginalSize, 1), V_THIS_FILE, __LINE__);
        pFile->Memory.m_Size = entry.m_OriginalSize;
        if (!ReadEntry(index, pFile->Memory.m_pData, entry.m_OriginalSize))
        {
            // The handle is not tracked yet, so FileClose could not free it or its buffer.
            V_DeleteArray(pFile->Memory.m_pData);
            V_DeleteObject(pFile);
            return nullptr;
        }
    }
    else
    {
        pFile->m_Kind = V_ArkFile::KIND_ENTRY;
        MarkAccessed(index);
    }
    return Track(pFile);
}

// The first source that has the name decides. If its file then cannot be opened, or is 4 GiB or
// larger, the result is null and the later sources are not tried.
V_ArkFile* V_Ark::OpenFile(const char16_t* name)
{
    if (m_pHeader == nullptr || name == nullptr)
        return nullptr;
    uint64_t size = 0;
    if (LooseFileApplies(name, size))
        return size < FOUR_GIB ? OpenDisk(s_LoosePath.GetBuffer()) : nullptr;
    if (m_pOverrideArchive != nullptr && m_pOverrideArchive->FileExists(name))
        return WrapOverride(m_pOverrideArchive->OpenFile(name));
    uint32_t index = 0;
    return Lookup(name, index) ? OpenOwnEntry(index) : nullptr;
}

// Takes the same path as OpenFile, with the name callback as one more source at the end.
V_ArkFile* V_Ark::OpenFileByIndex(uint32_t index)
{
    if (m_pHeader == nullptr)
        return nullptr;
    uint64_t size = 0;
    if (LooseFileAppliesForIndex(index, size))
        return size < FOUR_GIB ? OpenDisk(s_LoosePath.GetBuffer()) : nullptr;
    if (m_pOverrideArchive != nullptr && m_pOverrideArchive->EntryExists(index))
        return WrapOverride(m_pOverrideArchive->OpenFileByIndex(index));
    if (IsOwnEntry(index))
        return OpenOwnEntry(index);
    V_PathName path;
    return CallbackPath(index, path, size) ? OpenDisk(path.GetBuffer()) : nullptr;
}

V_File* V_Ark::DataFile(uint32_t index)
{
    if (!m_pHeader->m_HasSubArchives)
        return &m_File;
    // Reverses the split made in OpenSubArchive: with 4 files for each sub-archive, entry 9 lies
    // in 9 / 4 = 2, the third one. The divisor is not 0, since OpenSubArchives refuses that.
    const uint32_t subArchiveIndex = index / m_pHeader->m_NumFilesPerSubArchive;
    V_ASSERT(subArchiveIndex < m_NumSubArchives);
    return subArchiveIndex < m_NumSubArchives ? &m_pSubArchives[subArchiveIndex]->m_File : nullptr;
}

// Reads a whole entry, unpacked if need be, into the caller's buffer. The buffer may be larger
// than the original size but not smaller, and an entry of size 0 succeeds without touching the
// file.
bool V_Ark::ReadEntry(uint32_t index, void* buffer, uint32_t bufferSize)
{
    V_ASSERT(m_pHeader);
    V_ASSERT(m_pHeader == nullptr || index < m_pHeader->m_NumFiles);
    if (m_pHeader == nullptr || index >= m_pHeader->m_NumFiles || buffer == nullptr)
        return false;
    const V_ArkEntry& entry = m_pFileTable[index];
    if (entry.IsEmptySlot() || bufferSize < entry.m_OriginalSize)
        return false;
    if (entry.m_OriginalSize == 0)
        return true;
    V_File* pFile = DataFile(index);
    if (pFile == nullptr || !pFile->Seek(int64_t(entry.m_Offset)))
        return false;
    if (!entry.m_Compressed)
        return pFile->Read(buffer, entry.m_OriginalSize, 1);

    uint8_t headBytes[V_COMPRESS_HEADER_SIZE];
    if (!pFile->Read(headBytes, sizeof(headBytes), 1))
        return false;
    V_CompressHeader head;
    head.ReadFromMemory(headBytes);
    // The block's own head must agree with the table, whose sizes were checked against the file.
    if (head.m_StoredSize != entry.m_StoredSize || head.m_OriginalSize != entry.m_OriginalSize)
        return false;
    std::vector<uint8_t> stored(entry.m_StoredSize);
    if (!pFile->Read(stored.data(), entry.m_StoredSize, 1) ||
        V_Compress::Decompress(stored.data(), entry.m_StoredSize, buffer, bufferSize, head) != entry.m_OriginalSize)
        return false;
    MarkAccessed(index);
    return true;
}

V_File* V_Ark::OverDisk(V_ArkFile* pFile)
{
    V_ASSERT(pFile->m_pOverDisk);
    return pFile->m_pOverDisk;
}

V_Ark* V_Ark::OverArchive(V_ArkFile* pFile)
{
    V_ASSERT(pFile->m_hOverArchive);
    V_ASSERT(m_pOverrideArchive);
    return pFile->m_hOverArchive != nullptr ? m_pOverrideArchive : nullptr;
}

// Runs onDisk or onOver, depending on where the handle leads. Callers must test IsForwarded first,
// because a handle that is not KIND_DISK is taken here as one of the override archive.
template <class OnDisk, class OnOver> bool V_Ark::Forward(V_ArkFile* pFile, OnDisk onDisk, OnOver onOver)
{
    if (pFile->m_Kind == V_ArkFile::KIND_DISK)
    {
        V_File* pDisk = OverDisk(pFile);
        return pDisk != nullptr && onDisk(*pDisk);
    }
    V_Ark* pOver = OverArchive(pFile);
    return pOver != nullptr && onOver(*pOver, pFile->m_hOverArchive);
}

bool V_Ark::IsForwarded(const V_ArkFile* pFile)
{
    return pFile->m_Kind == V_ArkFile::KIND_DISK || pFile->m_Kind == V_ArkFile::KIND_OVERRIDE;
}

// The size for handles this archive reads itself. For KIND_ENTRY the stored size serves, as
// CheckTables has made sure that a raw entry's two sizes are equal.
bool V_Ark::OwnSize(const V_ArkFile* pFile, uint32_t& size) const
{
    if (pFile->m_Kind == V_ArkFile::KIND_ENTRY)
    {
        if (!IsOwnEntry(pFile->m_EntryIndex))
            return false;
        size = m_pFileTable[pFile->m_EntryIndex].m_StoredSize;
        return true;
    }
    V_ASSERT(pFile->Memory.m_pData);
    size = pFile->Memory.m_Size;
    return pFile->m_Kind == V_ArkFile::KIND_MEMORY && pFile->Memory.m_pData != nullptr;
}

// Reads all the bytes asked for or none. With size 100 and position 90, a request for 5 elements
// of 4 bytes would end at 110, so it fails with bytesRead = 0 and the position stays at 90.
bool V_Ark::FileRead(V_ArkFile* pFile, void* buffer, uint32_t elementSize, uint32_t count, uint32_t& bytesRead)
{
    bytesRead = 0;
    if (pFile == nullptr)
        return false;
    if (IsForwarded(pFile))
        return Forward(
            pFile, [&](V_File& disk) { return disk.ReadEx(buffer, elementSize, count, bytesRead); },
            [&](V_Ark& over, V_ArkFile* pOver) { return over.FileRead(pOver, buffer, elementSize, count, bytesRead); });

    // Formed in 64 bits, as the product of two 32-bit values may need them; adding a 32-bit
    // position still cannot wrap.
    const uint64_t bytes = uint64_t(elementSize) * count;
    uint32_t size = 0;
    if (!OwnSize(pFile, size) || pFile->m_Position + bytes > size)
        return false;
    if (bytes == 0)
        return true;
    if (buffer == nullptr)
        return false;
    if (pFile->m_Kind == V_ArkFile::KIND_ENTRY)
    {
        const V_ArkEntry& entry = m_pFileTable[pFile->m_EntryIndex];
        V_File* pData = DataFile(pFile->m_EntryIndex);
        // Handles on raw entries share one V_File and its position, so each read seeks to its own
        // place first. The handle's m_Position counts from the start of the entry.
        if (pData == nullptr || !pData->Seek(int64_t(entry.m_Offset + pFile->m_Position)) ||
            !pData->Read(buffer, static_cast<uint32_t>(bytes), 1))
            return false;
    }
    else
        std::copy_n(pFile->Memory.m_pData + pFile->m_Position, bytes, static_cast<uint8_t*>(buffer));
    pFile->m_Position += static_cast<uint32_t>(bytes);
    bytesRead = static_cast<uint32_t>(bytes);
    return true;
}

bool V_Ark::FileSeek(V_ArkFile* pFile, uint32_t position)
{
    if (pFile == nullptr)
        return false;
    if (IsForwarded(pFile))
        return Forward(
            pFile, [&](V_File& disk) { return disk.Seek(position); },
            [&](V_Ark& over, V_ArkFile* pOver) { return over.FileSeek(pOver, position); });
    uint32_t size = 0;
    // A position equal to the size is allowed: it is the end of the file, from which only a read
    // of 0 bytes succeeds. A failed seek leaves the position as it was.
    if (!OwnSize(pFile, size) || position > size)
        return false;
    pFile->m_Position = position;
    return true;
}

bool V_Ark::FileGetPosition(V_ArkFile* pFile, int64_t& position)
{
    if (pFile == nullptr)
        return false;
    if (IsForwarded(pFile))
        return Forward(
            pFile, [&](V_File& disk) { return disk.GetPosition(position); },
            [&](V_Ark& over, V_ArkFile* pOver) { return over.FileGetPosition(pOver, position); });
    position = pFile->m_Position;
    return true;
}

bool V_Ark::FileGetSize(V_ArkFile* pFile, uint64_t& size)
{
    if (pFile == nullptr)
        return false;
    if (IsForwarded(pFile))
        return Forward(
            pFile, [&](V_File& disk) { return disk.GetSize64(size); },
            [&](V_Ark& over, V_ArkFile* pOver) { return over.FileGetSize(pOver, size); });
    uint32_t ownSize = 0;
    if (!OwnSize(pFile, ownSize))
        return false;
    size = ownSize;
    return true;
}

// Frees the handle and what it owns: the disk file, the inner override handle or the unpacked
// bytes. A KIND_ENTRY handle owns nothing more, since its file belongs to the archive.
bool V_Ark::FileClose(V_ArkFile* pFile)
{
    // The pointer is looked up before anything is read through it, so null, or a handle this
    // archive does not list, returns false.
    V_PointerList<V_ArkFile>::Node* hFile = m_OpenFiles.FindPtr(pFile);
    if (hFile == nullptr)
        return false;
    m_OpenFiles.RemoveAt(hFile);
    switch (pFile->m_Kind)
    {
    case V_ArkFile::KIND_DISK:
        V_DeleteObject(pFile->m_pOverDisk);
        break;
    case V_ArkFile::KIND_OVERRIDE:
        if (m_pOverrideArchive != nullptr && pFile->m_hOverArchive != nullptr)
            m_pOverrideArchive->FileClose(pFile->m_hOverArchive);
        break;
    case V_ArkFile::KIND_MEMORY:
        V_DeleteArray(pFile->Memory.m_pData);
        break;
    default:
        break;
    }
    V_DeleteObject(pFile);
    return true;
}

// Asks the sources in the same order as OpenFile, so the size belongs to the file that would be
// opened. For an own entry it is the unpacked size.
bool V_Ark::GetFileSize(const char16_t* name, uint32_t& size)
{
    if (m_pHeader == nullptr || name == nullptr)
        return false;
    uint64_t looseSize = 0;
    if (LooseFileApplies(name, looseSize))
    {
        if (looseSize >= FOUR_GIB)
            return false;
        size = static_cast<uint32_t>(looseSize);
        return true;
    }
    if (m_pOverrideArchive != nullptr && m_pOverrideArchive->FileExists(name))
        return m_pOverrideArchive->GetFileSize(name, size);
    uint32_t index = 0;
    if (!Lookup(name, index))
        return false;
    size = m_pFileTable[index].m_OriginalSize;
    return true;
}

// A name exists when its size can be told. A loose file of 4 GiB or more therefore makes the name
// count as absent, even if the archive has an entry for it.
bool V_Ark::FileExists(const char16_t* name)
{
    uint32_t size = 0;
    return GetFileSize(name, size);
}

// The index counterpart of GetFileSize, in the order of OpenFileByIndex. CallbackPath has already
// refused 4 GiB or more, so its size is cast without another test.
bool V_Ark::GetEntrySize(uint32_t index, uint32_t& size)
{
    if (m_pHeader == nullptr)
        return false;
    uint64_t looseSize = 0;
    if (LooseFileAppliesForIndex(index, looseSize))
    {
        if (looseSize >= FOUR_GIB)
            return false;
        size = static_cast<uint32_t>(looseSize);
        return true;
    }
    if (m_pOverrideArchive != nullptr && m_pOverrideArchive->EntryExists(index))
        return m_pOverrideArchive->GetEntrySize(index, size);
    if (IsOwnEntry(index))
    {
        size = m_pFileTable[index].m_OriginalSize;
        return true;
    }
    V_PathName path;
    if (!CallbackPath(index, path, looseSize))
        return false;
    size = static_cast<uint32_t>(looseSize);
    return true;
}

bool V_Ark::EntryExists(uint32_t index)
{
    uint32_t size = 0;
    return GetEntrySize(index, size);
}

// Only data inside an archive has an offset, so the call fails when a loose file applies or the
// index belongs to the callback. The offset counts from the start of the file holding the data,
// which may be a sub-archive or the override archive.
bool V_Ark::GetEntryOffset(uint32_t index, uint64_t& offset)
{
    if (m_pHeader == nullptr)
        return false;
    uint64_t looseSize = 0;
    if (LooseFileAppliesForIndex(index, looseSize))
        return false;
    if (m_pOverrideArchive != nullptr && m_pOverrideArchive->EntryExists(index))
        return m_pOverrideArchive->GetEntryOffset(index, offset);
    if (!IsOwnEntry(index))
        return false;
    offset = m_pFileTable[index].m_Offset;
    return true;
}

// An own entry gives its name inside the archive, even where a loose file or the override archive
// would supply its data. Other indexes give the callback's disk path, if that file exists.
bool V_Ark::GetEntryName(uint32_t index, V_PathName& name)
{
    if (m_pHeader == nullptr)
        return false;
    if (IsOwnEntry(index))
    {
        V_String full;
        if (!FullEntryName(index, full))
            return false;
        name = full;
        return true;
    }
    uint64_t size = 0;
    return CallbackPath(index, name, size);
}

// Counts empty slots too, so an index below this number need not have an entry.
uint32_t V_Ark::GetNumFiles() const
{
    V_ASSERT(m_pHeader);
    return m_pHeader != nullptr ? m_pHeader->m_NumFiles : 0;
}

uint64_t V_Ark::GetTotalSize() const
{
    V_ASSERT(m_pHeader);
    return m_pHeader != nullptr ? m_pHeader->m_TotalSize : 0;
}

uint64_t V_Ark::GetHeaderByteTotal() const
{
    V_ASSERT(m_pHeader);
    return m_pHeader != nullptr ? m_pHeader->m_HeaderByteTotal : 0;
}

bool V_Ark::GetArchivePath(V_PathName& path) const
{
    if (m_pHeader == nullptr)
        return false;
    path = m_Path;
    return true;
}

// Covers the calling thread's buffer only, as s_LoosePath is thread_local.
uint32_t V_Ark::GetPathBufferMemoryUsage()
{
    return s_LoosePath.GetMemoryUsage();
}
