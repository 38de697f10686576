/*
 * Serves whole files from one block of memory, or from a private buffer when no run of blocks can
 * be found for them. AddFile turns a path or archive entry into a list node, and that node pointer
 * is the handle the other calls take. Lock first looks for data already held, then tries
 * LoadIntoBlock, then LoadIntoOverflow; Unlock undoes one Lock. File and block records point at
 * each other, so both links must change together, as Evict and LoadIntoBlock do. SetSize must give
 * the cache memory before anything can load into a block.
 */
#include "V_Sound/V_FileCache.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
template <typename List> typename List::Node* HeadOf(List& list)
{
    typename List::Node* hHead = nullptr;
    list.GetHead(hHead);
    return hHead;
}
} // namespace

V_FileCache::V_FileCache()
{
    m_Files.Init(1, 16);
    m_Blocks.Init(1, 16);
}

// Overflow buffers belong to the file records as raw pointers, so they are freed here one by one,
// including those still locked.
V_FileCache::~V_FileCache()
{
    for (V_FileCacheHandle hFile = HeadOf(m_Files); hFile; hFile = hFile->next)
        V_DeleteArray(hFile->element.m_pOverflow);
    V_DeleteArray(m_pMemory);
}

// Relies on m_IsLocked being kept in step with the two lock counts: set by each successful Lock,
// cleared when the last lock goes.
bool V_FileCache::HasLocks()
{
    for (V_FileCacheHandle hFile = HeadOf(m_Files); hFile; hFile = hFile->next)
        if (hFile->element.m_IsLocked)
            return true;
    return false;
}

// Drops all loaded data and restarts the counters and load stamps, but keeps the registered files,
// so their handles stay valid and the next Lock loads again. With 0 bytes there is no memory and
// no block, and each load goes to overflow.
bool V_FileCache::SetSize(uint32_t bytes)
{
    if (HasLocks())
        return false;
    V_DeleteArray(m_pMemory);
    m_pMemory = nullptr;
    m_NextStamp = 0;
    m_CacheSize = bytes;
    m_Blocks.Clear();
    for (V_FileCacheHandle hFile = HeadOf(m_Files); hFile; hFile = hFile->next)
    {
        V_FileCacheFile& file = hFile->element;
        V_DeleteArray(file.m_pOverflow);
        file.m_IsLocked = false;
        file.m_pCacheNode = nullptr;
        file.m_pOverflow = nullptr;
        file.m_OverflowCount = 0;
    }
    m_Hits = m_Misses = m_OverflowLoads = m_OverflowBytesTotal = m_OverflowBytesNow = m_OverflowBytesPeak = 0;
    if (bytes != 0)
    {
        m_pMemory = V_NewArray<uint8_t>(bytes, V_THIS_FILE, __LINE__);
        // One ownerless block covers the whole memory; later loads split it.
        m_Blocks.AddTail({0, bytes, 0, 0, nullptr});
    }
    return true;
}

// Setting the present size again empties the cache, which also clears the hit, miss and overflow
// counters.
bool V_FileCache::Flush()
{
    return SetSize(m_CacheSize);
}

// Ends the life of every handle given out by AddFile, since the handles are the nodes cleared
// here. The overflow buffers must go before the nodes that point to them.
bool V_FileCache::RemoveAllFiles()
{
    if (HasLocks())
        return false;
    for (V_FileCacheHandle hFile = HeadOf(m_Files); hFile; hFile = hFile->next)
        V_DeleteArray(hFile->element.m_pOverflow);
    m_Files.Clear();
    // The blocks keep their place and their data, but no file owns them any more.
    for (BlockNode* hBlock = HeadOf(m_Blocks); hBlock; hBlock = hBlock->next)
        hBlock->element.m_hOwner = nullptr;
    return true;
}

// The record is the caller's local variable, so the list has to hold its own copy; the address of
// that copy's node becomes the handle.
V_FileCacheHandle V_FileCache::Register(const V_FileCacheFile& record)
{
    return m_Files.AddTail(record);
}

// Disk files are the records with neither an entry number nor an archive. The size is taken once,
// here, and later loads rely on it.
V_FileCacheHandle V_FileCache::AddFile(const char16_t* path)
{
    for (V_FileCacheHandle hFile = HeadOf(m_Files); hFile; hFile = hFile->next)
        if (hFile->element.m_Entry == V_MAX_ULONG && !hFile->element.m_hArchive &&
            V_String::CompareChars(hFile->element.m_Name.GetBuffer(), path))
            return hFile;
    if (!V_File::FileExists(path))
        return nullptr;
    V_FileCacheFile record;
    record.m_Name = path;
    record.m_Size = V_File::GetFileSize(path);
    return Register(record);
}

// The same path in two archives gives two records, because the archive is part of the match.
V_FileCacheHandle V_FileCache::AddFile(const char16_t* path, V_ArkHandle hArchive)
{
    for (V_FileCacheHandle hFile = HeadOf(m_Files); hFile; hFile = hFile->next)
        if (hFile->element.m_Entry == V_MAX_ULONG && hFile->element.m_hArchive == hArchive &&
            V_String::CompareChars(hFile->element.m_Name.GetBuffer(), path))
            return hFile;
    V_FileCacheFile record;
    if (!V_File::GetFileSizeFrom(record.m_Size, path, hArchive))
        return nullptr;
    record.m_Name = path;
    record.m_hArchive = hArchive;
    return Register(record);
}

V_FileCacheHandle V_FileCache::AddFile(uint32_t entry, V_ArkHandle hArchive)
{
    // V_MAX_ULONG marks records that are named by path, so it can't serve as an entry number:
    // ReadFile would take such a record for a named file.
    if (entry == V_MAX_ULONG)
        return nullptr;
    for (V_FileCacheHandle hFile = HeadOf(m_Files); hFile; hFile = hFile->next)
        if (hFile->element.m_Entry == entry && hFile->element.m_hArchive == hArchive)
            return hFile;
    V_FileCacheFile record;
    if (!V_File::GetFileSizeInArchive(record.m_Size, entry, hArchive))
        return nullptr;
    record.m_Entry = entry;
    record.m_hArchive = hArchive;
    return Register(record);
}

bool V_FileCache::ReadFile(const V_FileCacheFile& file, uint8_t* pBuffer)
{
    const uint32_t read =
        file.m_Entry == V_MAX_ULONG
            ? V_File::ReadWholeFileFrom(file.m_Name.GetBuffer(), pBuffer, file.m_Size, file.m_hArchive)
            : V_File::ReadWholeFileInArchive(file.m_Entry, pBuffer, file.m_Size, file.m_hArchive);
    // A count that differs from the size recorded at registration is a failed load, so a partly
    // filled buffer is never handed out.
    return read == file.m_Size;
}

// Locks nest: each success needs its own Unlock. pData and size are written only on success, and
// the pointer holds until the last Unlock. An empty file counts as a miss and fails, as both
// loaders refuse size 0.
bool V_FileCache::Lock(V_FileCacheHandle hFile, const uint8_t*& pData, uint32_t& size)
{
    if (!hFile)
        return false;
    V_FileCacheFile& file = hFile->element;
    if (BlockNode* hBlock = file.m_pCacheNode)
    {
        ++m_Hits;
        file.m_IsLocked = true;
        ++hBlock->element.m_LockCount;
        pData = m_pMemory + hBlock->element.m_Offset;
        size = hBlock->element.m_Size;
        return true;
    }
    // A file in overflow stays there while it is locked, even if a block could now take it. Only
    // after its last Unlock does a new Lock try the blocks again.
    if (file.m_pOverflow)
    {
        ++m_Hits;
        ++file.m_OverflowCount;
        file.m_IsLocked = true;
        pData = file.m_pOverflow;
        size = file.m_Size;
        return true;
    }
    // Held in neither place means no lock can be outstanding.
    V_ASSERT(file.m_IsLocked == false);
    ++m_Misses;
    return LoadIntoBlock(hFile, pData, size) || LoadIntoOverflow(hFile, pData, size);
}

// Cuts the links in both directions, so the old owner's next Lock is a miss. Offset, size and
// stamp stay, because the caller still needs them to merge the block.
void V_FileCache::Evict(BlockNode* hBlock)
{
    if (V_FileCacheHandle hOwner = hBlock->element.m_hOwner)
    {
        V_FileCacheFile* pFile = &hOwner->element;
        V_ASSERT(pFile->m_IsLocked == false);
        pFile->m_pCacheNode = nullptr;
    }
    hBlock->element.m_hOwner = nullptr;
}

// The record of a file to load: registered, not locked, held nowhere yet.
V_FileCacheFile* V_FileCache::Unloaded(V_FileCacheHandle hFile)
{
    V_ASSERT(hFile);
    V_FileCacheFile* pNode = &hFile->element;
    V_ASSERT(pNode->m_IsLocked == false);
    V_ASSERT(pNode->m_pCacheNode == NULL);
    V_ASSERT(pNode->m_pOverflow == NULL);
    V_ASSERT(pNode->m_OverflowCount == 0);
    return pNode;
}

// Fails without touching a block when no run fits. If the read fails, the files of the run have
// already been evicted, and Lock goes on to try overflow.
bool V_FileCache::LoadIntoBlock(V_FileCacheHandle hFile, const uint8_t*& pData, uint32_t& size)
{
    V_FileCacheFile* pNode = Unloaded(hFile);
    const uint32_t needed = pNode->m_Size;
    if (needed == 0 || !m_pMemory)
        return false;

    // Runs of unlocked blocks long enough for the file, rated by their newest load; the oldest wins, the first in
    // address order on a tie.
    BlockNode* hBest = nullptr;
    uint32_t bestRating = 0;
    for (BlockNode* hStart = HeadOf(m_Blocks); hStart; hStart = hStart->next)
    {
        if (hStart->element.m_LockCount != 0)
            continue;
        // 64 bits wide, so that adding block sizes can't wrap round.
        uint64_t runSize = 0;
        uint32_t rating = 0;
        // Stops at the first locked block or as soon as the run is long enough. For 60 bytes over
        // blocks of 40, 30 and 30, the run from the first ends after two, at 70.
        for (BlockNode* hBlock = hStart; hBlock && hBlock->element.m_LockCount == 0 && runSize < needed;
             hBlock = hBlock->next)
        {
            runSize += hBlock->element.m_Size;
            rating = hBlock->element.m_LoadStamp > rating ? hBlock->element.m_LoadStamp : rating;
        }
        if (runSize >= needed && (!hBest || rating < bestRating))
        {
            hBest = hStart;
            bestRating = rating;
        }
    }
    if (!hBest)
        return false;

    // The run becomes one block of exactly the file's size; what is left over stays free after it.
    V_FileCacheBlock& block = hBest->element;
    // The first block is evicted outside the loop because it may be large enough alone, and the
    // loop would then not run.
    Evict(hBest);
    // hNext can't be null or locked here: the search has already measured an unlocked run of at
    // least this length.
    while (block.m_Size < needed)
    {
        BlockNode* hNext = hBest->next;
        Evict(hNext);
        block.m_Size += hNext->element.m_Size;
        m_Blocks.Remove(hNext);
    }
    if (block.m_Size > needed)
    {
        // In the example of 40 and 30 merged for 60 bytes, the last 10 become a free block at
        // offset + 60. It must follow hBest directly in the list, or the list would no longer run
        // in address order and later merges would join separate pieces.
        const V_FileCacheBlock rest{block.m_Offset + needed, block.m_Size - needed, 0, 0, nullptr};
        if (hBest->next)
            m_Blocks.InsertBefore(rest, hBest->next);
        else
            m_Blocks.AddTail(rest);
        block.m_Size = needed;
    }
    // Owner, lock and stamp are set only after a good read, so a failure leaves the block as free
    // space.
    if (!ReadFile(*pNode, m_pMemory + block.m_Offset))
        return false;
    ++block.m_LockCount;
    // Only a load sets the stamp; hits don't renew it, so a file that is locked often still ages.
    block.m_LoadStamp = m_NextStamp++;
    block.m_hOwner = hFile;
    pNode->m_IsLocked = true;
    pNode->m_pCacheNode = hBest;
    pData = m_pMemory + block.m_Offset;
    size = block.m_Size;
    return true;
}

// The buffer lives only as long as its locks, unlike a block, whose data outlasts them.
bool V_FileCache::LoadIntoOverflow(V_FileCacheHandle hFile, const uint8_t*& pData, uint32_t& size)
{
    V_FileCacheFile* pNode = Unloaded(hFile);
    if (pNode->m_Size == 0)
        return false;
    uint8_t* pBuffer = V_NewArray<uint8_t>(pNode->m_Size, V_THIS_FILE, __LINE__);
    if (!ReadFile(*pNode, pBuffer))
    {
        V_DeleteArray(pBuffer);
        return false;
    }
    pNode->m_pOverflow = pBuffer;
    pNode->m_OverflowCount = 1;
    pNode->m_IsLocked = true;
    ++m_OverflowLoads;
    m_OverflowBytesTotal += pNode->m_Size;
    m_OverflowBytesNow += pNode->m_Size;
    m_OverflowBytesPeak = m_OverflowBytesNow > m_OverflowBytesPeak ? m_OverflowBytesNow : m_OverflowBytesPeak;
    pData = pBuffer;
    size = pNode->m_Size;
    return true;
}

// Returns false for a null handle or a file that isn't locked. A block keeps its file after the
// last unlock, so the next Lock can be a hit; an overflow buffer is freed at once.
bool V_FileCache::Unlock(V_FileCacheHandle hFile)
{
    if (!hFile)
        return false;
    V_FileCacheFile* pNode = &hFile->element;
    if (pNode->m_pCacheNode && pNode->m_pCacheNode->element.m_LockCount > 0)
    {
        V_ASSERT(pNode->m_pOverflow == NULL);
        if (--pNode->m_pCacheNode->element.m_LockCount == 0)
            pNode->m_IsLocked = false;
        return true;
    }
    if (!pNode->m_pOverflow)
        return false;
    V_ASSERT(pNode->m_OverflowCount);
    // With two locks the count drops to 1 and the buffer stays; the next call brings it to 0 and
    // goes on to free it.
    if (pNode->m_OverflowCount > 0 && --pNode->m_OverflowCount > 0)
        return true;
    V_DeleteArray(pNode->m_pOverflow);
    pNode->m_pOverflow = nullptr;
    pNode->m_IsLocked = false;
    m_OverflowBytesNow -= pNode->m_Size;
    return true;
}

// Counts nested locks, not files: a file locked twice adds 2.
uint32_t V_FileCache::GetLockCount()
{
    uint32_t count = 0;
    for (V_FileCacheHandle hFile = HeadOf(m_Files); hFile; hFile = hFile->next)
    {
        const V_FileCacheFile& file = hFile->element;
        if (file.m_IsLocked)
            count += file.m_pCacheNode ? file.m_pCacheNode->element.m_LockCount : file.m_OverflowCount;
    }
    return count;
}

uint32_t V_FileCache::GetOverflowStatistics(uint32_t& averageSize, uint32_t& peakBytes) const
{
    // Integer division drops the fraction, so loads of 100 and 51 bytes average 75. Without loads
    // the result is 0 instead of a division by zero.
    averageSize = m_OverflowLoads ? m_OverflowBytesTotal / m_OverflowLoads : 0;
    peakBytes = m_OverflowBytesPeak;
    return m_OverflowLoads;
}

// Also succeeds for an unlocked file whose data is still in its block. A file in overflow has no
// place in the cache memory and gives false.
bool V_FileCache::GetBlock(V_FileCacheHandle hFile, uint32_t& offset, uint32_t& size) const
{
    if (!hFile || !hFile->element.m_pCacheNode)
        return false;
    offset = hFile->element.m_pCacheNode->element.m_Offset;
    size = hFile->element.m_pCacheNode->element.m_Size;
    return true;
}
