// The engine's raw and aligned allocators and the older guard-band tracker beside the allocation registry.

#include "V_Standard/V_MemoryManager.h"

#include "V_Standard/V_Assert.h"
#include "V_Standard/V_Debug.h"
#include "V_Standard/V_Fatal.h"
#include "V_Standard/V_String.h"
#include "V_Standard/V_System.h"
#include "win32/Win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr const char16_t* kSource = u"V_Memory.cpp";
constexpr uint32_t kBuckets = 2048;
// A 16-byte guard in front leaves the caller's address on a 16-byte boundary whenever the block
// starts on one.
constexpr uint32_t kGuardBytes = 16;
constexpr uint32_t kFrontGuard = 0xB4DAC0DEu;
constexpr uint32_t kBackGuard = 0xAFDAC0DEu;
constexpr uint32_t kFillWord = 0xC0DEB0DEu;
constexpr uint8_t kFillByte = 0xDE;
constexpr uint32_t kSystems = V_MAX_VORNE_SYSTEMS_TO_TRACK;

// Note of a place that releases memory, stacked by PushDeallocation and popped by TrackedRelease.
// The file name is held as a pointer, not copied.
struct DeallocationEntry
{
    int32_t line;
    bool isArray;
    const char16_t* file;
    DeallocationEntry* next;
};

// A node sits in a bucket from its block's allocation to its release, then moves to spares and
// serves a later allocation. Nodes and entries come from AllocateMemory, so the tracker does not
// track itself.
struct TrackerState
{
    bool started;
    V_MemoryTrackingNode* buckets[kBuckets];
    V_MemoryTrackingNode* spares;
    DeallocationEntry* deallocations;
    uint32_t deallocationCount;
    uint32_t total[V_MEMORY_STATISTIC_MEMORY_STATISTIC_TOTAL];
    uint32_t systems[kSystems][V_MEMORY_STATISTIC_MEMORY_STATISTIC_TOTAL];
};

// Plain data, zero at load.
TrackerState s_Tracker;

void Raise(const char16_t* expression, int32_t line, const char16_t* message)
{
    V_Assert::RaiseAndBreak(expression, kSource, line, message);
}

uint32_t BucketOf(const void* reported)
{
    // The low four bits are dropped since they are zero for 16-byte-aligned addresses. Address
    // 0x12345670 gives 0x1234567, masked to bucket 0x567; addresses 32 KiB apart share a bucket.
    return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(reported) >> 4) & (kBuckets - 1));
}

uint32_t ReadWord(const uint8_t* at)
{
    // Copied rather than dereferenced: the back guard starts right after the caller's last byte,
    // so for a size such as 10 it is not on a word boundary.
    uint32_t word;
    std::memcpy(&word, at, sizeof(word));
    return word;
}

void WriteWords(uint8_t* at, uint32_t word, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(at + 4 * i, &word, sizeof(word));
}

bool GuardIntact(const uint8_t* at, uint32_t word)
{
    for (uint32_t i = 0; i < kGuardBytes / 4; ++i)
        if (ReadWord(at + 4 * i) != word)
            return false;
    return true;
}

void* AllocateRaw(size_t size, bool aligned, size_t alignment)
{
    return aligned ? V_MemoryManager::AllocateAlignedMemory(size, alignment) : V_MemoryManager::AllocateMemory(size);
}

// Obtains size + 32 bytes; for the aligned form the caller part, 16 bytes in, lies on the alignment.
void* TrackedAllocate(const char16_t* sourceFile, size_t size, bool aligned, size_t alignment, int32_t line,
                      bool isArray)
{
    // Such a block gets neither guards nor a node; TrackedRelease later finds no node for it and
    // frees the address as it is.
    if (!s_Tracker.started)
        return AllocateRaw(size, aligned, alignment);

    V_MemoryTrackingNode* node = s_Tracker.spares;
    if (node)
        s_Tracker.spares = node->m_pNext;
    else
        node = static_cast<V_MemoryTrackingNode*>(V_MemoryManager::AllocateMemory(sizeof(V_MemoryTrackingNode)));
    if (!node)
    {
        Raise(u"pMemoryNode != NULL", __LINE__,
              u"Failed to allocate memory for memory node ( used for tracking and checks ).");
        return nullptr;
    }
    const uint32_t reported = size ? static_cast<uint32_t>(size) : 1;
    node->m_ReportedSize = reported;
    node->m_ActualSize = reported + 2 * kGuardBytes;
    // The caller part starts lead bytes into an aligned block. With alignment 64 and 100 bytes,
    // lead is 64 and the block 180 bytes: front guard at 48, caller part at 64, back guard at 164.
    // m_ActualSize counts just the guarded span, here 132.
    const size_t lead = alignment > kGuardBytes ? alignment : kGuardBytes;
    node->m_pBlock = aligned ? AllocateRaw(lead + reported + kGuardBytes, true, alignment)
                             : AllocateRaw(node->m_ActualSize, false, 0);
    if (!node->m_pBlock)
    {
        Raise(u"pMemoryNode->m_pActualAddress", __LINE__, u"Failed to allocate actual memory requested.");
        node->m_pNext = s_Tracker.spares;
        s_Tracker.spares = node;
        return nullptr;
    }
    // The guarded span may start inside the block, so m_pBlock is kept as the address to free and
    // m_pActualAddress as the one CheckBounds reads from.
    auto* actual = static_cast<uint8_t*>(node->m_pBlock) + (aligned ? lead - kGuardBytes : 0);
    node->m_pActualAddress = actual;
    node->m_pReportedAddress = actual + kGuardBytes;
    V_SafeStringCopy(30, node->m_File, V_System::GetFilePart(sourceFile));
    node->m_Line = line;
    node->m_IsArray = isArray;

    uint8_t* body = actual + kGuardBytes;
    WriteWords(actual, kFrontGuard, kGuardBytes / 4);
    // The pattern lets CountWastedBytes recognise untouched memory. Ten bytes take two words and
    // two single bytes, so the fill ends exactly where the back guard begins.
    WriteWords(body, kFillWord, reported / 4);
    std::memset(body + reported / 4 * 4, kFillByte, reported % 4);
    WriteWords(body + reported, kBackGuard, kGuardBytes / 4);

    V_LinkRecordAtHead(s_Tracker.buckets[BucketOf(node->m_pReportedAddress)], node);
    return node->m_pReportedAddress;
}

V_MemoryTrackingNode* FindNode(const void* pointer)
{
    // Only the exact caller address matches; a pointer into the middle of a block finds nothing.
    if (!pointer)
        return nullptr;
    V_MemoryTrackingNode* node = s_Tracker.buckets[BucketOf(pointer)];
    while (node && node->m_pReportedAddress != pointer)
        node = node->m_pNext;
    return node;
}

void TrackedRelease(void* pointer, bool isArray)
{
    // Read before anything else, so that an entry which appears during this call is not popped
    // when the list was empty at its start.
    const bool hadDeallocation = s_Tracker.deallocations != nullptr;
    // Blocks handed out while the tracker ran are found even after it stopped: freeing their caller address
    // itself would free memory the allocator never gave out.
    V_MemoryTrackingNode* node = FindNode(pointer);
    if (!node)
    {
        // Reached for null, which std::free ignores, and for a block made while the tracker was
        // off. The deallocation list is left as it is on this path.
        std::free(pointer);
        return;
    }
    V_UnlinkRecord(s_Tracker.buckets[BucketOf(pointer)], node);

    // The guards lie inside the block, so they are checked before it is freed. If Raise returns,
    // the release goes ahead after this report and after the next one.
    if (!V_MemoryManager::CheckBounds(node))
        Raise(u"success", __LINE__, u"Memory Bounds Violation Detected. Check pMemoryNode struct.");
    if (isArray != node->m_IsArray)
        Raise(u"( isArray == pMemoryNode->m_IsArray )", __LINE__,
              u"Memory created with new[] was released with delete, instead of delete[]. Or vice versa.");
    std::free(node->m_pBlock);
    node->m_pNext = s_Tracker.spares;
    s_Tracker.spares = node;
    if (hadDeallocation && s_Tracker.deallocations)
    {
        DeallocationEntry* top = s_Tracker.deallocations;
        s_Tracker.deallocations = top->next;
        --s_Tracker.deallocationCount;
        std::free(top);
    }
}

template <typename Visit> void ForEachTrackedBlock(Visit visit)
{
    // A visitor that returns false ends the whole walk, not just its bucket. It must not release
    // or unlink the node, whose m_pNext is read after the visit.
    for (V_MemoryTrackingNode* bucket : s_Tracker.buckets)
        for (V_MemoryTrackingNode* node = bucket; node; node = node->m_pNext)
            if (!visit(node))
                return;
}

// Blocks of these files are left out of the leak list: they are known to live until the process ends.
bool IsExemptFromLeakList(const char16_t* file)
{
    static const char* const kExempt[] = {"v_string.cpp",    "v_copylist.cpp",   "v_copylist.h", "objectsort.cpp",
                                          "v_pointerlist.h", "v_pumperconn.cpp", "v_pumper.cpp", "v_sessionptp.cpp",
                                          "v_bitarray.h",    "v_dynabuf.h",      "ai.cpp"};
    // The names above are in lower case, so the match ignores ASCII case. Non-ASCII characters
    // become '?' and can match none of them.
    std::string lower;
    for (const char16_t* c = file; *c; ++c)
        lower += static_cast<char>(*c >= u'A' && *c <= u'Z' ? *c - u'A' + u'a' : (*c < 0x80 ? *c : u'?'));
    for (const char* name : kExempt)
        if (lower == name)
            return true;
    return false;
}
} // namespace

void* V_MemoryManager::AllocateMemory(size_t size)
{
    // malloc(0) may return null, which the check below would take for exhausted memory.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        V_Fatal::RunExitChainAndExit(u"Out of memory.", u"V_MemoryManager::AllocateMemory", kSource, __LINE__);
    return p;
}

void* V_MemoryManager::AllocateAlignedMemory(size_t size, size_t alignment)
{
    if (alignment % 2 != 0)
        Raise(u"0 == ( alignment % 2 )", __LINE__, u"Bad alignment size. Alignment must be a power of 2.");
    // The platform allocator needs a power of two of at least a pointer's size.
    size_t align = sizeof(void*);
    while (align < alignment)
        align <<= 1;
    void* p = nullptr;
    // A failure is told by the return code; p is then set to null because its content is not
    // specified.
    if (posix_memalign(&p, align, size ? size : 1) != 0)
        p = nullptr;
    if (!p)
        V_Fatal::RunExitChainAndExit(u"Out of memory.", u"V_MemoryManager::AllocateAlignedMemory", kSource, __LINE__);
    return p;
}

void V_MemoryManager::FreeMemory(void* pointer)
{
    std::free(pointer);
}

void V_MemoryManager::FreeAlignedMemory(void* pointer)
{
    std::free(pointer);
}

void V_MemoryManager::InitTracker()
{
    // A second call while the tracker runs must not empty the buckets, or the live blocks would
    // lose their nodes.
    if (s_Tracker.started)
        return;
    for (V_MemoryTrackingNode*& bucket : s_Tracker.buckets)
        bucket = nullptr;
    s_Tracker.spares = nullptr;
    s_Tracker.deallocations = nullptr;
    s_Tracker.deallocationCount = 0;
    s_Tracker.started = true;
}

void V_MemoryManager::ShutdownTracker()
{
    // The buckets are left alone: nodes of blocks still in use stay there, so that a later release
    // finds the block's real start.
    while (s_Tracker.spares)
    {
        V_MemoryTrackingNode* node = s_Tracker.spares;
        s_Tracker.spares = node->m_pNext;
        std::free(node);
    }
    while (s_Tracker.deallocations)
    {
        DeallocationEntry* entry = s_Tracker.deallocations;
        s_Tracker.deallocations = entry->next;
        std::free(entry);
    }
    s_Tracker.deallocationCount = 0;
    s_Tracker.started = false;
}

bool V_MemoryManager::IsTrackerStarted()
{
    return s_Tracker.started;
}

void* V_MemoryManager::AllocateTracked(const char16_t* sourceFile, size_t size, int32_t line, bool isArray)
{
    return TrackedAllocate(sourceFile, size, false, 0, line, isArray);
}

void* V_MemoryManager::AllocateAlignedTracked(const char16_t* sourceFile, size_t size, size_t alignment, int32_t line,
                                              bool isArray)
{
    return TrackedAllocate(sourceFile, size, true, alignment, line, isArray);
}

void V_MemoryManager::ReleaseTracked(void* pointer, bool isArray)
{
    // No aligned flag is needed, here or in the aligned form: the node knows the block's start,
    // and both kinds go to std::free.
    TrackedRelease(pointer, isArray);
}

void V_MemoryManager::ReleaseAlignedTracked(void* pointer, bool isArray)
{
    TrackedRelease(pointer, isArray);
}

void V_MemoryManager::PushDeallocation(const char16_t* sourceFile, int32_t line, bool isArray)
{
    auto* entry = static_cast<DeallocationEntry*>(AllocateMemory(sizeof(DeallocationEntry)));
    entry->line = line;
    entry->isArray = isArray;
    entry->file = V_System::GetFilePart(sourceFile);
    entry->next = s_Tracker.deallocations;
    s_Tracker.deallocations = entry;
    ++s_Tracker.deallocationCount;
}

bool V_MemoryManager::CheckBounds(const V_MemoryTrackingNode* pMemoryNode)
{
    // For 100 caller bytes the front guard is bytes 0 to 15 and the back guard bytes 116 to 131,
    // counted from m_pActualAddress.
    const auto* actual = static_cast<const uint8_t*>(pMemoryNode->m_pActualAddress);
    return GuardIntact(actual, kFrontGuard) &&
           GuardIntact(actual + kGuardBytes + pMemoryNode->m_ReportedSize, kBackGuard);
}

bool V_MemoryManager::CheckAllBounds()
{
    bool success = true;
    // The assigned value is also the visitor's answer, so the walk ends at the first damaged block
    // and a single report is raised. With no tracked blocks the result is true.
    ForEachTrackedBlock([&](V_MemoryTrackingNode* node) { return success = CheckBounds(node); });
    if (!success)
        Raise(u"success", __LINE__, u"Memory Bounds Violation Detected. Check pMemoryNode struct.");
    return success;
}

uint32_t V_MemoryManager::CountWastedBytes(const V_MemoryTrackingNode* pMemoryNode)
{
    // Estimates the bytes not written since allocation. A full word counts only if all four of its
    // bytes still hold the pattern, and data that happens to equal the pattern counts as well.
    const auto* body = static_cast<const uint8_t*>(pMemoryNode->m_pReportedAddress);
    const uint32_t words = pMemoryNode->m_ReportedSize / 4;
    uint32_t wasted = 0;
    for (uint32_t i = 0; i < words; ++i)
        if (ReadWord(body + 4 * i) == kFillWord)
            wasted += 4;
    for (uint32_t i = words * 4; i < pMemoryNode->m_ReportedSize; ++i)
        if (body[i] == kFillByte)
            ++wasted;
    return wasted;
}

const V_MemoryTrackingNode* V_MemoryManager::FindTrackedBlock(const void* pointer)
{
    return FindNode(pointer);
}

uint32_t V_MemoryManager::GetStatistic(uint32_t desired, uint32_t systemID)
{
    if (systemID >= kSystems)
    {
        Raise(u"systemID < V_System::V_MAX_VORNE_SYSTEMS_TO_TRACK", __LINE__, u"");
        return 0;
    }
    return ComputeStatistic(desired, s_Tracker.systems[systemID], systemID);
}

uint32_t V_MemoryManager::GetTotalStatistic(uint32_t desired)
{
    // kSystems is one past the last valid identifier, so it cannot be mistaken for a single
    // system.
    return ComputeStatistic(desired, s_Tracker.total, kSystems);
}

// Only the wasted bytes are counted here; the other counters stay as their records hold them. kSystems: all.
uint32_t V_MemoryManager::ComputeStatistic(uint32_t desired, uint32_t* record, uint32_t systemID)
{
    if (desired >= V_MEMORY_STATISTIC_MEMORY_STATISTIC_TOTAL)
    {
        Raise(u"desired < V_MEMORY_STATISTIC_MEMORY_STATISTIC_TOTAL", __LINE__, u"");
        return 0;
    }
    if (!s_Tracker.started)
        return 0;
    if (desired == V_MEMORY_STATISTIC_CURRENT_BYTES_WASTED)
    {
        // Recounted at each request by walking the tracked blocks and reading those that match, so
        // the cost grows with the memory in use. The result replaces the old figure in the record.
        uint32_t wasted = 0;
        ForEachTrackedBlock(
            [&](V_MemoryTrackingNode* node)
            {
                if (systemID == kSystems || V_System::GetSystemIDFromFile(node->m_File) == systemID)
                    wasted += CountWastedBytes(node);
                return true;
            });
        record[desired] = wasted;
    }
    return record[desired];
}

void V_MemoryManager::ReportLeaks()
{
    // Set by the first block listed: the heading is printed in front of that line alone, and the
    // closing rule only if something was listed.
    bool any = false;
    ForEachTrackedBlock(
        [&](V_MemoryTrackingNode* node)
        {
            if (IsExemptFromLeakList(node->m_File))
                return true;
            const std::string file = Win32Utf16ToAnsi(std::u16string(node->m_File));
            char line[256];
            std::snprintf(line, sizeof(line), "%s\tMemory was created in %32s [ %5d ] of size: %11d bytes.\n",
                          any ? ""
                              : "\n---------------------------------------\n"
                                "The following potential Memory Leaks were detected: \n\n",
                          file.c_str(), node->m_Line, static_cast<int32_t>(node->m_ReportedSize));
            OutputDebugStringA(line);
            any = true;
            return true;
        });
    if (any)
        OutputDebugStringA("\n---------------------------------------\n");
}
