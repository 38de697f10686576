// V_File's archive side: entries of open archives read through the same calls as disk files, the whole-file and
// size services by archive, and the process-wide table of open archives.
#include "V_Standard/files/V_File.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/files/V_Ark.h"
#include "V_Standard/files/V_Checksum.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/text/V_WideChar.h"

#include "win32/Win32.h"

#include <memory>
#include <mutex>

namespace
{
using ArchiveList = V_PointerList<V_ArkNode>;

ArchiveList& OpenArchives()
{
    // Built on the first call, so code that runs during static initialisation can already use the
    // table.
    static ArchiveList s_Archives;
    return s_Archives;
}

// Archives are opened and closed on any thread; the table is changed under this lock.
std::recursive_mutex& TableLock()
{
    // Recursive, so a thread that already holds it can enter OpenArchive, CloseArchive or
    // ShutdownArchives again without deadlock.
    static std::recursive_mutex s_Lock;
    return s_Lock;
}

// The volume and index of the file a path resolves to, when it lies on disk.
bool ReadArchiveFileId(const char16_t* path, V_ArkNode& node)
{
    node.m_HasFileId = V_File::GetFileId(path, node.m_Volume, node.m_FileIndex);
    return node.m_HasFileId;
}

// A handle of the table, or null for one that is not (any more) in it.
V_ArkNode* NodeOf(V_ArkHandle hArchive)
{
    // Only addresses are compared and hArchive itself is never dereferenced, so a handle whose
    // node is gone can still be asked about.
    ArchiveList::Node* hNode = nullptr;
    for (V_ArkNode* pNode = OpenArchives().GetHead(hNode); pNode != nullptr;
         pNode = OpenArchives().GetNextNode(hNode, hNode))
        if (hNode == hArchive)
            return pNode;
    return nullptr;
}

// A whole file of the given size read into the caller's buffer, or into a new block when there is none; null when
// it does not fit or cannot be read whole.
template <class Read> uint8_t* ReadBlock(void* buffer, uint32_t bufferSize, uint32_t size, Read read)
{
    // With a caller's buffer, 100 bytes into a 64-byte buffer is refused before anything is read.
    // With none, bufferSize is ignored. An empty file gives null either way.
    if (size == 0 || (buffer != nullptr && size > bufferSize))
        return nullptr;
    // Holds a block only when the caller brought no buffer, so a short read below frees what was
    // allocated here and leaves the caller's memory alone.
    std::unique_ptr<uint8_t[]> owned(buffer != nullptr ? nullptr : new uint8_t[size]);
    uint8_t* data = buffer != nullptr ? static_cast<uint8_t*>(buffer) : owned.get();
    if (read(data, size) != size)
        return nullptr;
    // A new block now belongs to the caller, who must free it with delete[]. With the caller's own
    // buffer owned is empty and this does nothing.
    owned.release();
    return data;
}

// The whole of a non-empty file that open opens, into a buffer at least as large: its size, or 0.
template <class Open> uint32_t ReadWhole(void* buffer, uint32_t bufferSize, Open open)
{
    V_File file;
    uint32_t size = 0;
    // The order matters: the size can be asked only once open has succeeded. An empty file also
    // returns 0, so 0 does not tell a failure from an empty file.
    if (buffer == nullptr || !open(file) || !file.GetSize(size) || size == 0 || size > bufferSize)
        return 0;
    return file.Read(buffer, size, 1) ? size : 0;
}
} // namespace

// Works out the absolute path and disk identity before taking the lock, then either adds a
// reference to a matching entry or loads a new archive. On a match flatLookup and newerOnly have
// no effect: the archive keeps the settings of its first opening. Each successful call needs its
// own CloseArchive.
V_ArkHandle V_File::OpenArchive(const char16_t* path, bool flatLookup, bool newerOnly)
{
    if (path == nullptr)
        return V_INVALID_HANDLE;
    V_PathName absolute;
    absolute = path;
    absolute.MakeAbsolute();
    V_ArkNode opening{nullptr, 1};
    // A memory file is named by its text alone; probing the disk for it would only cost time.
    if (!IsMemoryFile(absolute.GetBuffer()))
        ReadArchiveFileId(absolute.GetBuffer(), opening);

    // Held from the search through the load to AddTail; otherwise two threads opening one file
    // could both miss it and add two entries.
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    V_PathName open;
    ArchiveList& archives = OpenArchives();
    ArchiveList::Node* hNode = nullptr;
    // File ids decide as soon as either side has one, so an entry with an id never matches one
    // without, even if the paths read the same. Paths are compared only when neither has an id.
    // GetNextNode moves hNode along with pNode, which makes hNode the handle of the entry being
    // tested.
    for (V_ArkNode* pNode = archives.GetHead(hNode); pNode != nullptr; pNode = archives.GetNextNode(hNode, hNode))
    {
        // Two spellings of one file share the archive; two files whose names differ only in case do not.
        const bool same = pNode->m_HasFileId || opening.m_HasFileId
                              ? pNode->m_HasFileId && opening.m_HasFileId && pNode->m_Volume == opening.m_Volume &&
                                    pNode->m_FileIndex == opening.m_FileIndex
                              : pNode->m_pArchive->GetArchivePath(open) && open.Compare(absolute, false) == 0;
        if (same)
        {
            ++pNode->m_RefCount;
            return hNode;
        }
    }
    V_Ark* pArchive = V_NewObject<V_Ark>(V_THIS_FILE, __LINE__);
    // The archive enters the table only after it has opened, so a failure just deletes it and the
    // table stays as it was.
    if (!pArchive->Open(absolute.GetBuffer(), flatLookup, newerOnly))
    {
        V_DeleteObject(pArchive);
        return V_INVALID_HANDLE;
    }
    opening.m_pArchive = pArchive;
    // The entry is a copy of opening, made once the archive pointer is filled in; the list node
    // that AddTail returns is the handle.
    return archives.AddTail(V_NewObject<V_ArkNode>(V_THIS_FILE, __LINE__, opening));
}

void V_File::CloseArchive(V_ArkHandle hArchive)
{
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    // Searched for rather than dereferenced, so closing a handle that has already left the table
    // does nothing.
    V_ArkNode* pNode = NodeOf(hArchive);
    if (hArchive == V_INVALID_HANDLE || pNode == nullptr)
        return;
    V_ASSERT(pNode->m_RefCount > 0);
    // A count of 3 drops to 2 and returns; a count of 1 drops to 0 and goes on to the removal.
    if (pNode->m_RefCount > 0 && --pNode->m_RefCount > 0)
        return;
    OpenArchives().RemoveAt(hArchive);
    // The archive goes before its entry, because the pointer to it is read from the entry.
    V_DeleteObject(pNode->m_pArchive);
    V_DeleteObject(pNode);
}

V_Ark* V_File::GetArchive(V_ArkHandle hArchive)
{
    // Goes straight through the handle without a search, so the handle must still be in the table.
    // NodeOf is the lookup that checks.
    return hArchive != V_INVALID_HANDLE ? hArchive->element->m_pArchive : nullptr;
}

V_ArkHandle V_File::FindArchive(const V_Ark* pArchive)
{
    ArchiveList::Node* hNode = nullptr;
    // The test of pArchive ends the loop at once for null. The handle returned carries no new
    // reference.
    for (V_ArkNode* pNode = OpenArchives().GetHead(hNode); pNode != nullptr && pArchive != nullptr;
         pNode = OpenArchives().GetNextNode(hNode, hNode))
        if (pNode->m_pArchive == pArchive)
            return hNode;
    return nullptr;
}

V_Ark* V_File::GetFirstArchive(V_ArkHandle& hNode)
{
    const V_ArkNode* pNode = OpenArchives().GetHead(hNode);
    return pNode != nullptr ? pNode->m_pArchive : nullptr;
}

V_Ark* V_File::GetNextArchive(V_ArkHandle& hNode)
{
    V_ASSERT(hNode != V_INVALID_HANDLE);
    if (hNode == V_INVALID_HANDLE)
        return nullptr;
    // hNode goes in as the current position and comes out as the next one; null marks the end of
    // the walk that GetFirstArchive began.
    const V_ArkNode* pNode = OpenArchives().GetNextNode(hNode, hNode);
    return pNode != nullptr ? pNode->m_pArchive : nullptr;
}

// Deletes every archive whatever its reference count. Files still reading from one must be closed
// first, since ArchiveClose reaches the archive through its handle.
void V_File::ShutdownArchives()
{
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    ArchiveList& archives = OpenArchives();
    while (V_ArkNode* pNode = archives.RemoveHead())
    {
        V_DeleteObject(pNode->m_pArchive);
        V_DeleteObject(pNode);
    }
}

uint32_t V_File::GetArchiveListMemoryUsage()
{
    return OpenArchives().GetMemoryUsage() + 8;
}

bool V_File::OpenArchiveRecord(V_ArkFile* pRecord, V_ArkHandle hArchive)
{
    if (pRecord == nullptr)
        return false;
    m_Type = V_FILE_TYPE_ARCHIVE;
    // No reference is added for the file, so the archive has to stay open until ArchiveClose has
    // run.
    m_hArchive = hArchive;
    m_pArchiveFile = pRecord;
    return true;
}

bool V_File::OpenForReadFrom(const char16_t* path, V_ArkHandle hArchive)
{
    if (hArchive == nullptr)
        return OpenForRead(path);
    Close();
    // A path of exactly V_PATHNAME_CAPACITY characters still passes; a longer one is refused
    // before it is copied.
    if (path == nullptr || V_wcslen(path) > V_PATHNAME_CAPACITY)
        return false;
    m_FileName = path;
    return OpenArchiveRecord(GetArchive(hArchive)->OpenFile(path), hArchive);
}

bool V_File::OpenInArchive(uint32_t index, V_ArkHandle hArchive)
{
    Close();
    V_ASSERT(hArchive);
    if (hArchive == nullptr)
        return false;
    V_Ark* pArchive = GetArchive(hArchive);
    V_ArkFile* pRecord = pArchive->OpenFileByIndex(index);
    if (pRecord == nullptr)
        return false;
    V_PathName name;
    const bool success = pArchive->GetEntryName(index, name);
    V_ASSERT(success);
    m_FileName = name;
    return OpenArchiveRecord(pRecord, hArchive);
}

// The last step of the three memory opens. owns is true only for a block that ReadBlock allocated.
bool V_File::TakeMemory(uint8_t* data, uint32_t size, bool owns)
{
    Memory.m_pData = data;
    Memory.m_Size = size;
    Memory.m_Position = 0;
    Memory.m_OwnsData = owns;
    Memory.m_Capacity = size;
    m_Type = V_FILE_TYPE_MEMORY;
    return true;
}

bool V_File::OpenMemoryBytes(const void* data, uint32_t size, const char16_t* name)
{
    Close();
    // Null data with size 0 is accepted and gives an empty memory file. The bytes are not copied,
    // so the caller must keep them alive while the file is open.
    if (data == nullptr && size != 0)
        return false;
    SetFileName(name ? name : u"");
    // Memory files are only read, so the bytes are never written through this pointer.
    return TakeMemory(static_cast<uint8_t*>(const_cast<void*>(data)), size, false);
}

bool V_File::OpenMemoryFrom(void* buffer, uint32_t bufferSize, const char16_t* path, V_ArkHandle hArchive)
{
    Close();
    uint32_t size = 0;
    if (path == nullptr || !GetFileSizeFrom(size, path, hArchive))
        return false;
    // The file is opened a second time for the read. If it grew since its size was taken,
    // ReadWhole returns 0; if it shrank, the smaller size differs from the expected one. Both end
    // in null.
    uint8_t* data = ReadBlock(buffer, bufferSize, size,
                              [&](uint8_t* block, uint32_t blockSize)
                              { return ReadWholeFileFrom(path, block, blockSize, hArchive); });
    if (data == nullptr)
        return false;
    m_FileName = path;
    return TakeMemory(data, size, buffer == nullptr);
}

bool V_File::OpenMemoryInArchive(void* buffer, uint32_t bufferSize, uint32_t index, V_ArkHandle hArchive)
{
    Close();
    uint32_t size = 0;
    V_PathName name;
    // The size call comes first because it returns false for a null handle, which keeps GetArchive
    // from being dereferenced on null.
    if (!GetFileSizeInArchive(size, index, hArchive) || !GetArchive(hArchive)->GetEntryName(index, name))
        return false;
    uint8_t* data = ReadBlock(buffer, bufferSize, size,
                              [&](uint8_t* block, uint32_t blockSize)
                              { return ReadWholeFileInArchive(index, block, blockSize, hArchive); });
    if (data == nullptr)
        return false;
    m_FileName = name;
    return TakeMemory(data, size, buffer == nullptr);
}

bool V_File::ArchiveRead(void* buffer, uint32_t elementSize, uint32_t count, uint32_t& bytesRead)
{
    return GetArchive(m_hArchive)->FileRead(m_pArchiveFile, buffer, elementSize, count, bytesRead);
}

bool V_File::ArchiveSeek(int64_t position)
{
    // Checked before the cast, which would turn position 0x100000000 into 0 and seek to the start.
    return position <= int64_t(0xFFFFFFFF) &&
           GetArchive(m_hArchive)->FileSeek(m_pArchiveFile, static_cast<uint32_t>(position));
}

bool V_File::ArchiveGetPosition(int64_t& position) const
{
    return GetArchive(m_hArchive)->FileGetPosition(m_pArchiveFile, position);
}

bool V_File::ArchiveGetSize(uint64_t& size) const
{
    return GetArchive(m_hArchive)->FileGetSize(m_pArchiveFile, size);
}

void V_File::ArchiveClose()
{
    // Runs before the two fields are cleared, as it needs both. Only the entry is closed; the
    // archive keeps its references.
    GetArchive(m_hArchive)->FileClose(m_pArchiveFile);
    m_hArchive = nullptr;
    m_pArchiveFile = nullptr;
}

uint32_t V_File::ReadWholeFileFrom(const char16_t* path, void* buffer, uint32_t bufferSize, V_ArkHandle hArchive)
{
    return ReadWhole(buffer, bufferSize, [&](V_File& file) { return file.OpenForReadFrom(path, hArchive); });
}

uint32_t V_File::ReadWholeFileInArchive(uint32_t index, void* buffer, uint32_t bufferSize, V_ArkHandle hArchive)
{
    return ReadWhole(buffer, bufferSize, [&](V_File& file) { return file.OpenInArchive(index, hArchive); });
}

bool V_File::GetFileSize64From(uint64_t& size, const char16_t* path, V_ArkHandle hArchive)
{
    size = 0;
    if (path == nullptr)
        return false;
    if (hArchive == nullptr)
    {
        // GetFileSize64 returns just a number, so existence is tested first to tell a missing file
        // from an empty one.
        if (!FileExists(path))
            return false;
        size = GetFileSize64(path);
        return true;
    }
    uint32_t size32 = 0;
    if (!GetArchive(hArchive)->GetFileSize(path, size32))
        return false;
    size = size32;
    return true;
}

bool V_File::GetFileSizeFrom(uint32_t& size, const char16_t* path, V_ArkHandle hArchive)
{
    uint64_t size64 = 0;
    size = 0;
    // A file of exactly 4 GiB would be cut to 0 by the cast below, so it fails instead; one byte
    // less still fits.
    if (!GetFileSize64From(size64, path, hArchive) || size64 > 0xFFFFFFFFu)
        return false;
    size = static_cast<uint32_t>(size64);
    return true;
}

bool V_File::GetFileSizeInArchive(uint32_t& size, uint32_t index, V_ArkHandle hArchive)
{
    size = 0;
    V_ASSERT(hArchive);
    return hArchive != nullptr && GetArchive(hArchive)->GetEntrySize(index, size);
}

bool V_File::GetFileSize64InArchive(uint64_t& size, uint32_t index, V_ArkHandle hArchive)
{
    uint32_t size32 = 0;
    const bool found = GetFileSizeInArchive(size32, index, hArchive);
    size = size32;
    return found;
}

bool V_File::FileExistsFrom(const char16_t* path, V_ArkHandle hArchive)
{
    uint64_t size = 0;
    // Existence is a successful size lookup, so an empty file counts as existing.
    return GetFileSize64From(size, path, hArchive);
}

bool V_File::FileExistsInArchive(uint32_t index, V_ArkHandle hArchive)
{
    uint64_t size = 0;
    return GetFileSize64InArchive(size, index, hArchive);
}

bool V_File::ComputeFileCRC(uint32_t& crc, const char16_t* path)
{
    crc = 0;
    uint64_t size = 0;
    if (!GetFileSize64From(size, path, nullptr) || size > 0xFFFFFFFFu)
        return false;
    // An empty file succeeds with a CRC of 0, the value failures also leave, so callers must look
    // at the result and not at crc.
    if (size == 0)
        return true;
    // A file that cannot be read whole is a failed result, not a programming error.
    std::unique_ptr<uint8_t[]> pData(new uint8_t[size]);
    const bool res = ReadWholeFile(path, pData.get(), static_cast<uint32_t>(size)) == size;
    crc = res ? V_Checksum::ComputeCRC(pData.get(), static_cast<uint32_t>(size)) : 0;
    return res;
}

bool V_File::ComputeFileCRCInArchive(uint32_t& crc, uint32_t index, V_ArkHandle hArchive)
{
    crc = 0;
    uint32_t size = 0;
    if (!GetFileSizeInArchive(size, index, hArchive))
        return false;
    if (size == 0)
        return true;
    // Damaged entry data is outside input: it fails the read, it is not a programming error.
    std::unique_ptr<uint8_t[]> pData(new uint8_t[size]);
    // size is not 0 here, so the 0 that ReadWhole gives on failure can never pass for a complete
    // read.
    const bool res = ReadWholeFileInArchive(index, pData.get(), size, hArchive) == size;
    crc = res ? V_Checksum::ComputeCRC(pData.get(), size) : 0;
    return res;
}
