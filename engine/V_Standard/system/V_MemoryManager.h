#pragma once
// The allocation registry: every engine allocation is announced right after it is made and withdrawn right before
// it is released. While the registry is off (the normal state) both calls cost one flag test; switched on, it keeps
// a record per live allocation, counts them, can log every allocate and release, and reports when its records run
// out. Beside it sit the engine's raw and aligned allocators and the older guard-band tracker.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>

class V_String;

// Where the registry's reports go: one of these per report or log, made by the installed factory, or a disk file
// when none is installed.
class V_MemoryReportFile
{
public:
    virtual ~V_MemoryReportFile() = default;
    // Creates (or truncates) the file for writing.
    virtual bool Open(const char16_t* path) = 0;
    virtual bool Write(const char* text, uint32_t length) = 0;
    virtual void Close() = 0;
};

using V_MemoryReportFileFactory = V_MemoryReportFile* (*)();

struct V_MemoryAllocationRecord
{
    void* m_pPointer;
    uint32_t m_Size;
    char16_t m_File[64];
    int32_t m_Line;
    char16_t m_UserText[64];
    bool m_IsArray;
    bool m_IsAligned;
    V_MemoryAllocationRecord* m_pNext;
    V_MemoryAllocationRecord* m_pPrev;
    bool m_InUse;
};

// The older tracker's record of one block: guard bands of 16 bytes lie before and after the caller's bytes.
struct V_MemoryTrackingNode
{
    uint32_t m_ActualSize;
    uint32_t m_ReportedSize;
    void* m_pActualAddress;
    void* m_pReportedAddress;
    char16_t m_File[30];
    int32_t m_Line;
    bool m_IsArray;
    V_MemoryTrackingNode* m_pNext;
    V_MemoryTrackingNode* m_pPrev;
    // What the platform allocator returned, to give back to it; the actual address for the plain form.
    void* m_pBlock;
};

// Both kinds of record live on head-linked chains through their m_pNext and m_pPrev.
template <typename Record> void V_LinkRecordAtHead(Record*& head, Record* record)
{
    record->m_pPrev = nullptr;
    record->m_pNext = head;
    if (head)
        head->m_pPrev = record;
    head = record;
}

template <typename Record> void V_UnlinkRecord(Record*& head, Record* record)
{
    if (record->m_pPrev)
        record->m_pPrev->m_pNext = record->m_pNext;
    else
        head = record->m_pNext;
    if (record->m_pNext)
        record->m_pNext->m_pPrev = record->m_pPrev;
    record->m_pPrev = record->m_pNext = nullptr;
}

enum V_MEMORY_STATISTIC : uint32_t
{
    V_MEMORY_STATISTIC_FIRST = 0,
    V_MEMORY_STATISTIC_CURRENT_NUMBER_OF_ALLOCATIONS = 0,
    V_MEMORY_STATISTIC_TOTAL_NUMBER_OF_ALLOCATIONS,
    V_MEMORY_STATISTIC_CURRENT_BYTES_ALLOCATED,
    V_MEMORY_STATISTIC_CURRENT_BYTES_WASTED,
    V_MEMORY_STATISTIC_PEAK_NUMBER_OF_ALLOCATIONS,
    V_MEMORY_STATISTIC_PEAK_BYTES_ALLOCATED,
    V_MEMORY_STATISTIC_TOTAL_BYTES_WASTED,
    V_MEMORY_STATISTIC_TOTAL_LIFETIME_BYTES_ALLOCATED,
    V_MEMORY_STATISTIC_CURRENT_TRACKING_OVERHEAD,
    V_MEMORY_STATISTIC_PEAK_TRACKING_OVERHEAD,
    V_MEMORY_STATISTIC_CURRENT_COMBINED_BYTES,
    V_MEMORY_STATISTIC_PEAK_COMBINED_BYTES,
    V_MEMORY_STATISTIC_MEMORY_STATISTIC_TOTAL
};

// The registry's six counters.
struct V_MemoryCounters
{
    uint32_t currentAllocations;
    uint32_t lifetimeAllocations;
    uint32_t peakAllocations;
    uint32_t currentBytes;
    uint32_t lifetimeBytes;
    uint32_t peakBytes;
};

class V_MemoryManager
{
public:
    // Registry.
    static void* RegisterAllocation(void* pointer, uint32_t elementSize, uint32_t elementCount, bool isArray,
                                    bool isAligned, const char16_t* sourceFile, int32_t line,
                                    const char16_t* userText = nullptr);
    static void UnregisterAllocation(void* pointer, bool isArray, bool isAligned);
    static void Init(bool tracking);
    static void Shutdown();
    static void SetUsageLogging(bool on);
    static void SetEchoToDebugOutput(bool on);
    static bool WriteStatusReport(const char16_t* path);
    static void SortAllocations();

    static bool IsTracking();
    // Pauses registration around work that allocates on the registry's behalf; returns the previous state.
    static bool PauseTracking();
    static void ResumeTracking(bool wasTracking);
    static bool IsUsageLogging();
    static void SetMaxMemoryAllocations(uint32_t count);
    static uint32_t GetMaxMemoryAllocations();
    // Null puts the disk files back. The reports are written to the folder that was current at start-up.
    static void SetReportFileFactory(V_MemoryReportFileFactory factory);
    static const V_MemoryAllocationRecord* GetFirstUsedRecord();
    static V_MemoryCounters GetCounters();

    // One record as the usage log and the reports show it, without the label and the final line break.
    static void FormatAllocationEntry(const V_MemoryAllocationRecord& record, char* text, uint32_t size);

    // Allocators. A failure to allocate ends the process with the fatal report "Out of memory.".
    static void* AllocateMemory(size_t size);
    static void* AllocateAlignedMemory(size_t size, size_t alignment);
    static void FreeMemory(void* pointer);
    static void FreeAlignedMemory(void* pointer);

    // The older tracker. Started, it wraps each block in guard bands, fills it with a pattern and keeps it in a
    // hash by address; stopped, its allocations are the plain ones above.
    static void InitTracker();
    static void ShutdownTracker();
    static bool IsTrackerStarted();
    static void* AllocateTracked(const char16_t* sourceFile, size_t size, int32_t line, bool isArray);
    static void* AllocateAlignedTracked(const char16_t* sourceFile, size_t size, size_t alignment, int32_t line,
                                        bool isArray);
    static void ReleaseTracked(void* pointer, bool isArray);
    static void ReleaseAlignedTracked(void* pointer, bool isArray);
    static void PushDeallocation(const char16_t* sourceFile, int32_t line, bool isArray);
    static bool CheckBounds(const V_MemoryTrackingNode* pMemoryNode);
    static bool CheckAllBounds();
    static uint32_t CountWastedBytes(const V_MemoryTrackingNode* pMemoryNode);
    static const V_MemoryTrackingNode* FindTrackedBlock(const void* pointer);
    static void ReportLeaks();
    static uint32_t GetStatistic(uint32_t desired, uint32_t systemID);
    static uint32_t GetTotalStatistic(uint32_t desired);
    static uint32_t GetTrackerMemoryUsage() { return 20569; }
    // The statistics of every system that has allocated, then of all of them, appended to "MemoryLog.txt" (opened
    // for the report when it is not open). False when the log cannot be opened or a write fails.
    static bool WriteUsageReport();
    // "MemoryLog.txt" in the current folder, made anew and readable by others while it is written. Every call holds
    // the log's lock; a write answers true when every byte was written.
    static bool OpenMemoryLog();
    static bool WriteMemoryLog(const char* text, bool flush);
    static void CloseMemoryLog();

private:
    static void WriteEntry(const char* label, const V_MemoryAllocationRecord& record);
    static bool WriteStatistics(V_MemoryReportFile& file);
    static uint32_t ComputeStatistic(uint32_t desired, uint32_t* record, uint32_t systemID);
    static bool WriteUsageSummary(uint32_t systemID);
};

// The name of the source file that uses it, as the allocation registry reports it. A macro rather than a constant
// per file, so that files compiled together in one unit do not clash.
#define V_THIS_FILE (u"" __FILE_NAME__)

// Allocation helpers for engine code: allocate, then register with the caller's file and line; withdraw, then free.
// Arrays of plain values come zeroed from calloc: a large block is fresh pages from the system, already zero, so
// nothing writes (and faults in) the whole block before it is used, as clearing a new[] array would.
template <typename T>
inline constexpr bool V_IsCallocArray = std::is_trivially_default_constructible_v<T> &&
                                        std::is_trivially_destructible_v<T> &&
                                        alignof(T) <= alignof(std::max_align_t);

template <typename T>
T* V_NewArray(uint32_t count, const char16_t* sourceFile, int32_t line, const char16_t* userText = nullptr)
{
    T* p = nullptr;
    if constexpr (V_IsCallocArray<T>)
    {
        p = static_cast<T*>(std::calloc(count != 0 ? count : 1, sizeof(T)));
        if (p == nullptr)
            throw std::bad_alloc();
    }
    else
        p = new T[count]();
    return static_cast<T*>(
        V_MemoryManager::RegisterAllocation(p, sizeof(T), count, true, false, sourceFile, line, userText));
}

// Storage for an array of a type without destructor, whose elements the caller constructs (placement new) before
// any use: an array of tens of megabytes is then constructed side by side rather than on this thread alone. Freed
// by V_DeleteArray like any other.
template <typename T>
T* V_NewArrayStorage(uint32_t count, const char16_t* sourceFile, int32_t line, const char16_t* userText = nullptr)
{
    static_assert(std::is_trivially_destructible_v<T> && !V_IsCallocArray<T>);
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    T* p = static_cast<T*>(::operator new[](sizeof(T) * (count != 0 ? count : 1)));
    return static_cast<T*>(
        V_MemoryManager::RegisterAllocation(p, sizeof(T), count, true, false, sourceFile, line, userText));
}

template <typename T> void V_DeleteArray(T* p)
{
    V_MemoryManager::UnregisterAllocation(p, true, false);
    if constexpr (V_IsCallocArray<T>)
        std::free(p);
    else
        delete[] p;
}

// V_DeleteArray of the array a member holds (null allowed), leaving the member null.
template <typename T> void V_FreeArray(T*& p)
{
    V_DeleteArray(p);
    p = nullptr;
}

template <typename T, typename... Args> T* V_NewObject(const char16_t* sourceFile, int32_t line, Args&&... args)
{
    T* p = new T(static_cast<Args&&>(args)...);
    return static_cast<T*>(V_MemoryManager::RegisterAllocation(p, sizeof(T), 1, false, false, sourceFile, line));
}

template <typename T> void V_DeleteObject(T* p)
{
    V_MemoryManager::UnregisterAllocation(p, false, false);
    delete p;
}
