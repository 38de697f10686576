#pragma once
// Whole files kept in memory so that short sounds start again and again without touching the disk: one block of
// memory of a fixed size, tiled by contiguous blocks that hold one file each and are recycled by the age of their
// newest load; a file that gets no block is loaded into a private overflow buffer instead. Files are registered
// once, then locked (loaded when needed, pinned) and unlocked by handle; a locked file is never evicted. The cache
// has no lock of its own: its owner serialises the calls.

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

struct V_FileCacheFile;

// A run of the cache memory; blocks tile the memory in address order, and a block without owner is free space.
struct V_FileCacheBlock
{
    uint32_t m_Offset = 0;
    uint32_t m_Size = 0;
    uint32_t m_LockCount = 0;
    uint32_t m_LoadStamp = 0;
    V_ListNode<V_FileCacheFile>* m_hOwner = nullptr;
};

struct V_FileCacheFile
{
    V_PathName m_Name;
    // The archive entry, or V_MAX_ULONG when the file is named by m_Name.
    uint32_t m_Entry = V_MAX_ULONG;
    V_ArkHandle m_hArchive = nullptr;
    uint32_t m_Size = 0;
    bool m_IsLocked = false;
    V_ListNode<V_FileCacheBlock>* m_pCacheNode = nullptr;
    uint8_t* m_pOverflow = nullptr;
    uint32_t m_OverflowCount = 0;
};

using V_FileCacheHandle = V_ListNode<V_FileCacheFile>*;

class V_FileCache
{
public:
    V_FileCache();
    ~V_FileCache();
    V_FileCache(const V_FileCache&) = delete;
    V_FileCache& operator=(const V_FileCache&) = delete;

    // Both refuse (false) while any lock is outstanding and then change nothing.
    bool SetSize(uint32_t bytes);
    bool Flush();
    bool RemoveAllFiles();

    // A disk file, a file by path in an archive, or an archive entry; the same file registered again gives the same
    // handle. Null when the file is missing.
    V_FileCacheHandle AddFile(const char16_t* path);
    V_FileCacheHandle AddFile(const char16_t* path, V_ArkHandle hArchive);
    V_FileCacheHandle AddFile(uint32_t entry, V_ArkHandle hArchive);

    // Loads the file when needed and pins it; false when it cannot be read into a block or an overflow buffer.
    bool Lock(V_FileCacheHandle hFile, const uint8_t*& pData, uint32_t& size);
    bool Unlock(V_FileCacheHandle hFile);
    uint32_t GetLockCount();

    uint32_t GetHits() const { return m_Hits; }
    uint32_t GetMisses() const { return m_Misses; }
    // Count of overflow loads; out: their average size and the most overflow bytes held at once.
    uint32_t GetOverflowStatistics(uint32_t& averageSize, uint32_t& peakBytes) const;
    uint32_t GetOverflowBytesNow() const { return m_OverflowBytesNow; }
    uint32_t GetSize() const { return m_CacheSize; }
    // Where a file's data lies in the cache memory; false when it has no block.
    bool GetBlock(V_FileCacheHandle hFile, uint32_t& offset, uint32_t& size) const;

private:
    using BlockNode = V_ListNode<V_FileCacheBlock>;

    V_FileCacheHandle Register(const V_FileCacheFile& record);
    bool HasLocks();
    bool ReadFile(const V_FileCacheFile& file, uint8_t* pBuffer);
    static V_FileCacheFile* Unloaded(V_FileCacheHandle hFile);
    bool LoadIntoBlock(V_FileCacheHandle hFile, const uint8_t*& pData, uint32_t& size);
    bool LoadIntoOverflow(V_FileCacheHandle hFile, const uint8_t*& pData, uint32_t& size);
    void Evict(BlockNode* hBlock);

    V_CopyList<V_FileCacheFile> m_Files;
    V_CopyList<V_FileCacheBlock> m_Blocks;
    uint32_t m_NextStamp = 0;
    uint32_t m_CacheSize = 0;
    uint8_t* m_pMemory = nullptr;
    uint32_t m_Hits = 0;
    uint32_t m_Misses = 0;
    uint32_t m_OverflowLoads = 0;
    uint32_t m_OverflowBytesTotal = 0;
    uint32_t m_OverflowBytesNow = 0;
    uint32_t m_OverflowBytesPeak = 0;
};
