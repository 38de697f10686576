// The engine's raw and aligned allocators and the older guard-band tracker beside the allocation registry.

#include "V_Standard/system/V_MemoryManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_CriticalSection.h"
#include "V_Standard/system/V_Debug.h"
#include "V_Standard/system/V_Fatal.h"
#include "V_Standard/system/V_System.h"
#include "V_Standard/text/V_String.h"
#include "win32/Win32.h"
#include "win32/Win32Error.h"
#include "win32/Win32File.h"
#include "win32/Win32FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr uint32_t kBuckets = 2048;
// Both bands are written and compared as 4-byte words, so the size must stay a multiple of 4. The
// unaligned form also puts the caller's address this far into the raw block, so a value that is no
// multiple of 16 would change the alignment the caller sees.
constexpr uint32_t kGuardBytes = 16;
constexpr uint32_t kFrontGuard = 0xB4DAC0DEu;
constexpr uint32_t kBackGuard = 0xAFDAC0DEu;
constexpr uint32_t kFillWord = 0xC0DEB0DEu;
constexpr uint8_t kFillByte = 0xDE;
constexpr uint32_t kSystems = V_MAX_VORNE_SYSTEMS_TO_TRACK;

// One note of a coming release, pushed by PushDeallocation and popped by TrackedRelease after the
// block is freed. The entries form a stack, newest first, and file is a borrowed pointer, so the
// name it points at must outlive the entry.
struct DeallocationEntry
{
    int32_t line;
    bool isArray;
    const char16_t* file;
    DeallocationEntry* next;
};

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

// What tracking one block costs beside the caller's bytes: its node and its two guard bands.
constexpr uint32_t kOverheadPerBlock = static_cast<uint32_t>(sizeof(V_MemoryTrackingNode)) + 2 * kGuardBytes;

void Raise(const char16_t* expression, int32_t line, const char16_t* message)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, message);
}

// Drops the low four bits, which say little for blocks aligned to 16 bytes, and keeps the next
// eleven. Address 0x12340 becomes 0x1234, masked with 0x7FF to 0x234, bucket 564; addresses 0x8000
// apart share a bucket. The mask works only while kBuckets is a power of two.
uint32_t BucketOf(const void* reported)
{
    return static_cast<uint32_t>((reinterpret_cast<uintptr_t>(reported) >> 4) & (kBuckets - 1));
}

// Copies the word out because a back guard may start at any byte: after a 10-byte block it lies at
// offset 10, where a direct 32-bit read would be misaligned.
uint32_t ReadWord(const uint8_t* at)
{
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

// Each block counts towards the whole and towards the system its file belongs to.
template <typename Change> void ForBothRecords(const V_MemoryTrackingNode* node, Change change)
{
    change(s_Tracker.total);
    const uint32_t systemID = V_System::GetSystemIDFromFile(node->m_File);
    if (systemID < kSystems)
        change(s_Tracker.systems[systemID]);
}

void RaisePeak(uint32_t* record, uint32_t current, uint32_t peak)
{
    if (record[current] > record[peak])
        record[peak] = record[current];
}

void CountAllocation(const V_MemoryTrackingNode* node)
{
    ForBothRecords(node,
                   [node](uint32_t* record)
                   {
                       ++record[V_MEMORY_STATISTIC_CURRENT_NUMBER_OF_ALLOCATIONS];
                       ++record[V_MEMORY_STATISTIC_TOTAL_NUMBER_OF_ALLOCATIONS];
                       record[V_MEMORY_STATISTIC_CURRENT_BYTES_ALLOCATED] += node->m_ReportedSize;
                       record[V_MEMORY_STATISTIC_TOTAL_LIFETIME_BYTES_ALLOCATED] += node->m_ReportedSize;
                       record[V_MEMORY_STATISTIC_CURRENT_TRACKING_OVERHEAD] += kOverheadPerBlock;
                       record[V_MEMORY_STATISTIC_CURRENT_COMBINED_BYTES] += node->m_ReportedSize + kOverheadPerBlock;
                       RaisePeak(record, V_MEMORY_STATISTIC_CURRENT_NUMBER_OF_ALLOCATIONS,
                                 V_MEMORY_STATISTIC_PEAK_NUMBER_OF_ALLOCATIONS);
                       RaisePeak(record, V_MEMORY_STATISTIC_CURRENT_BYTES_ALLOCATED,
                                 V_MEMORY_STATISTIC_PEAK_BYTES_ALLOCATED);
                       RaisePeak(record, V_MEMORY_STATISTIC_CURRENT_TRACKING_OVERHEAD,
                                 V_MEMORY_STATISTIC_PEAK_TRACKING_OVERHEAD);
                       RaisePeak(record, V_MEMORY_STATISTIC_CURRENT_COMBINED_BYTES,
                                 V_MEMORY_STATISTIC_PEAK_COMBINED_BYTES);
                   });
}

// Takes amount off but stops at zero, so an unsigned counter can't wrap: 5 less 3 gives 2, 5 less
// 8 gives 0.
void Subtract(uint32_t& counter, uint32_t amount)
{
    counter -= amount < counter ? amount : counter;
}

// A block freed with bytes still holding the fill pattern wasted them for its whole life.
void CountRelease(const V_MemoryTrackingNode* node)
{
    // Has to read the caller's bytes, so a release must be counted before the block is freed. It
    // is measured once out here because the lambda may run for two records.
    const uint32_t wasted = V_MemoryManager::CountWastedBytes(node);
    ForBothRecords(node,
                   [node, wasted](uint32_t* record)
                   {
                       Subtract(record[V_MEMORY_STATISTIC_CURRENT_NUMBER_OF_ALLOCATIONS], 1);
                       Subtract(record[V_MEMORY_STATISTIC_CURRENT_BYTES_ALLOCATED], node->m_ReportedSize);
                       Subtract(record[V_MEMORY_STATISTIC_CURRENT_TRACKING_OVERHEAD], kOverheadPerBlock);
                       Subtract(record[V_MEMORY_STATISTIC_CURRENT_COMBINED_BYTES],
                                node->m_ReportedSize + kOverheadPerBlock);
                       record[V_MEMORY_STATISTIC_TOTAL_BYTES_WASTED] += wasted;
                   });
}

// Obtains size + 32 bytes; for the aligned form the caller part, 16 bytes in, lies on the alignment.
void* TrackedAllocate(const char16_t* sourceFile, size_t size, bool aligned, size_t alignment, int32_t line,
                      bool isArray)
{
    // Without a running tracker the caller gets the raw block with no node and no guards;
    // TrackedRelease later finds no node for it and frees the address as it stands.
    if (!s_Tracker.started)
        return AllocateRaw(size, aligned, alignment);

    // A spare node is taken before a new one is allocated. New nodes come from AllocateMemory, not
    // from this function, so the tracker does not track itself.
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
    // A request for zero bytes is tracked as one byte, so it has a body of its own and an address
    // that no other live block shares.
    const uint32_t reported = size ? static_cast<uint32_t>(size) : 1;
    node->m_ReportedSize = reported;
    node->m_ActualSize = reported + 2 * kGuardBytes;
    // The aligned form needs the caller's address on the alignment and still 16 bytes free before
    // it. Alignment 64 and size 100 take 64 + 100 + 16 = 180 bytes: front guard at 48, caller's
    // bytes at 64, back guard at 164. Alignment 8 uses a lead of 16, itself a multiple of 8.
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
    // For the aligned form the bytes before the front guard are padding, so the start of the guard
    // and the start of the block may differ; m_pBlock keeps the address that must go to free.
    auto* actual = static_cast<uint8_t*>(node->m_pBlock) + (aligned ? lead - kGuardBytes : 0);
    node->m_pActualAddress = actual;
    node->m_pReportedAddress = actual + kGuardBytes;
    V_SafeStringCopy(30, node->m_File, V_System::GetFilePart(sourceFile));
    node->m_Line = line;
    node->m_IsArray = isArray;

    uint8_t* body = actual + kGuardBytes;
    WriteWords(actual, kFrontGuard, kGuardBytes / 4);
    // Fills whole words first, then the rest by bytes: a 10-byte body gets two words and two
    // single bytes. CountWastedBytes splits the body the same way, so the two must change
    // together.
    WriteWords(body, kFillWord, reported / 4);
    std::memset(body + reported / 4 * 4, kFillByte, reported % 4);
    WriteWords(body + reported, kBackGuard, kGuardBytes / 4);

    V_LinkRecordAtHead(s_Tracker.buckets[BucketOf(node->m_pReportedAddress)], node);
    CountAllocation(node);
    return node->m_pReportedAddress;
}

// Matches only the exact address handed to the caller; a pointer into the middle of a block gives
// null, as does null itself.
V_MemoryTrackingNode* FindNode(const void* pointer)
{
    if (!pointer)
        return nullptr;
    V_MemoryTrackingNode* node = s_Tracker.buckets[BucketOf(pointer)];
    while (node && node->m_pReportedAddress != pointer)
        node = node->m_pNext;
    return node;
}

void TrackedRelease(void* pointer, bool isArray)
{
    const bool hadDeallocation = s_Tracker.deallocations != nullptr;
    // Blocks handed out while the tracker ran are found even after it stopped: freeing their caller address
    // itself would free memory the allocator never gave out.
    V_MemoryTrackingNode* node = FindNode(pointer);
    if (!node)
    {
        // No node is found for a block handed out raw while the tracker was off, whose address is
        // the allocator's own. Null also ends here, and free ignores it.
        std::free(pointer);
        return;
    }
    V_UnlinkRecord(s_Tracker.buckets[BucketOf(pointer)], node);

    // Damage and a mismatched form are reported, but the release still goes on. The checks read
    // the guards, so they come before free.
    if (!V_MemoryManager::CheckBounds(node))
        Raise(u"success", __LINE__, u"Memory Bounds Violation Detected. Check pMemoryNode struct.");
    if (isArray != node->m_IsArray)
        Raise(u"( isArray == pMemoryNode->m_IsArray )", __LINE__,
              u"Memory created with new[] was released with delete, instead of delete[]. Or vice versa.");
    CountRelease(node);
    // Frees the start of the raw block, which lies 16 bytes or more before the caller's address.
    // The node is not freed but kept for reuse.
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

// Walks the buckets in order, so blocks come in no order of age. The visitor returns false to stop
// the whole walk, and must leave the node linked, because its m_pNext is read after the visit.
template <typename Visit> void ForEachTrackedBlock(Visit visit)
{
    for (V_MemoryTrackingNode* bucket : s_Tracker.buckets)
        for (V_MemoryTrackingNode* node = bucket; node; node = node->m_pNext)
            if (!visit(node))
                return;
}

constexpr const char16_t* kMemoryLogName = u"MemoryLog.txt";

// The memory log: closed while null. Plain data, so it is usable before other globals are built.
HANDLE s_MemoryLog;

// Built on first use, so the log can be locked before other globals are constructed. The same
// thread takes it again in nested calls, as WriteUsageReport does through OpenMemoryLog and
// CloseMemoryLog, so it must be reentrant.
V_CriticalSection& MemoryLogLock()
{
    static V_CriticalSection s_Lock;
    return s_Lock;
}

// Blocks of these files are left out of the leak list: they are known to live until the process ends.
bool IsExemptFromLeakList(const char16_t* file)
{
    // Compared as whole names in lower case, so entries here must be lower case and without a
    // folder: a block from AI.cpp matches ai.cpp.
    static const char* const kExempt[] = {"v_string.cpp",    "v_copylist.cpp",   "v_copylist.h", "objectsort.cpp",
                                          "v_pointerlist.h", "v_pumperconn.cpp", "v_pumper.cpp", "v_sessionptp.cpp",
                                          "v_bitarray.h",    "v_dynabuf.h",      "ai.cpp"};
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
    // malloc may answer a zero size with null, so one byte is asked for and null can only mean
    // failure.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        V_Fatal::RunExitChainAndExit(u"Out of memory.", u"V_MemoryManager::AllocateMemory", V_THIS_FILE, __LINE__);
    return p;
}

void* V_MemoryManager::AllocateAlignedMemory(size_t size, size_t alignment)
{
    if (alignment % 2 != 0)
        Raise(u"0 == ( alignment % 2 )", __LINE__, u"Bad alignment size. Alignment must be a power of 2.");
    // The platform allocator needs a power of two of at least a pointer's size.
    size_t align = sizeof(void*);
    // Rounds up to a power of two from the pointer size: with 8-byte pointers, 4 becomes 8, 24
    // becomes 32 and 64 stays 64. Zero gives the pointer size.
    while (align < alignment)
        align <<= 1;
    void* p = nullptr;
    if (posix_memalign(&p, align, size ? size : 1) != 0)
        p = nullptr;
    if (!p)
        V_Fatal::RunExitChainAndExit(u"Out of memory.", u"V_MemoryManager::AllocateAlignedMemory", V_THIS_FILE, __LINE__);
    return p;
}

void V_MemoryManager::FreeMemory(void* pointer)
{
    std::free(pointer);
}

void V_MemoryManager::FreeAlignedMemory(void* pointer)
{
    // Memory from posix_memalign goes back through plain free, which is why TrackedRelease can
    // serve both forms.
    std::free(pointer);
}

void V_MemoryManager::InitTracker()
{
    if (s_Tracker.started)
        return;
    for (V_MemoryTrackingNode*& bucket : s_Tracker.buckets)
        bucket = nullptr;
    s_Tracker.spares = nullptr;
    s_Tracker.deallocations = nullptr;
    s_Tracker.deallocationCount = 0;
    std::memset(s_Tracker.total, 0, sizeof(s_Tracker.total));
    std::memset(s_Tracker.systems, 0, sizeof(s_Tracker.systems));
    s_Tracker.started = true;
}

// Frees the spare nodes and the pending notes but leaves the buckets alone, so that TrackedRelease
// can still find blocks handed out earlier. The counters also stay, though ComputeStatistic
// answers 0 once the tracker has stopped.
void V_MemoryManager::ShutdownTracker()
{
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

// Finds the back guard through the recorded size: for 10 bytes it is read at m_pActualAddress +
// 26. Only writes that change the 16 bytes on either side of the body show up here.
bool V_MemoryManager::CheckBounds(const V_MemoryTrackingNode* pMemoryNode)
{
    const auto* actual = static_cast<const uint8_t*>(pMemoryNode->m_pActualAddress);
    return GuardIntact(actual, kFrontGuard) &&
           GuardIntact(actual + kGuardBytes + pMemoryNode->m_ReportedSize, kBackGuard);
}

bool V_MemoryManager::CheckAllBounds()
{
    bool success = true;
    // The lambda stores the result and returns it, so the walk ends at the first damaged block and
    // one report is raised after it. With no tracked blocks the answer is true.
    ForEachTrackedBlock([&](V_MemoryTrackingNode* node) { return success = CheckBounds(node); });
    if (!success)
        Raise(u"success", __LINE__, u"Memory Bounds Violation Detected. Check pMemoryNode struct.");
    return success;
}

// Counts bytes that still hold the fill from TrackedAllocate. With 10 bytes of which the caller
// wrote the first 4, the second word adds 4 and the two last bytes add 1 each, giving 6. A word
// changed in part adds nothing, and data that equals the fill counts as wasted.
uint32_t V_MemoryManager::CountWastedBytes(const V_MemoryTrackingNode* pMemoryNode)
{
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
    // This figure changes whenever a caller writes to its block, with no call into the tracker, so
    // it is measured afresh by scanning the matching live blocks. The slot in the record only
    // holds the last measurement.
    if (desired == V_MEMORY_STATISTIC_CURRENT_BYTES_WASTED)
    {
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
    bool any = false;
    ForEachTrackedBlock(
        [&](V_MemoryTrackingNode* node)
        {
            if (IsExemptFromLeakList(node->m_File))
                return true;
            const std::string file = Win32Utf16ToAnsi(std::u16string(node->m_File));
            char line[256];
            // The heading is put in front of the first listed block, so a run with nothing to list
            // prints nothing.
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

bool V_MemoryManager::OpenMemoryLog()
{
    V_CriticalSectionLock lock(MemoryLogLock());
    // The old handle has to go first: s_MemoryLog is overwritten below, and a log still open here
    // could not be deleted or recreated.
    CloseMemoryLog();
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    DeleteFileW(kMemoryLogName);
    HANDLE file = CreateFileW(kMemoryLogName, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    SetErrorMode(previousMode);
    // CreateFileW signals failure with INVALID_HANDLE_VALUE, while the other log functions take
    // null as closed, so one is turned into the other.
    s_MemoryLog = file != INVALID_HANDLE_VALUE ? file : nullptr;
    return s_MemoryLog != nullptr;
}

bool V_MemoryManager::WriteMemoryLog(const char* text, bool flush)
{
    V_CriticalSectionLock lock(MemoryLogLock());
    if (s_MemoryLog == nullptr || text == nullptr)
        return false;
    const DWORD length = static_cast<DWORD>(std::strlen(text));
    DWORD written = 0;
    const bool ok = WriteFile(s_MemoryLog, text, length, &written, nullptr) && written == length;
    return ok && (!flush || FlushFileBuffers(s_MemoryLog));
}

void V_MemoryManager::CloseMemoryLog()
{
    V_CriticalSectionLock lock(MemoryLogLock());
    if (s_MemoryLog != nullptr)
        CloseHandle(s_MemoryLog);
    s_MemoryLog = nullptr;
}

namespace
{
constexpr const char* kRule = "\n------------------------------------------------------------------------------------------------\n";

bool WriteReportLine(const char* label, uint32_t value)
{
    char line[128];
    // The label is an argument, not part of the format, so the percent sign in a label such as
    // Lifetime Bytes Wasted (%) is printed as it is.
    std::snprintf(line, sizeof(line), "\t\t%-35s%11u\n", label, value);
    return V_MemoryManager::WriteMemoryLog(line, true);
}

bool WriteReportLine(const char* label, double value, int decimals)
{
    char line[128];
    std::snprintf(line, sizeof(line), "\t\t%-35s%11.*f\n", label, decimals, value);
    return V_MemoryManager::WriteMemoryLog(line, true);
}

double Ratio(uint32_t part, uint32_t whole)
{
    // A whole of zero is replaced by one: a system without allocations then gives 0 / 1 = 0
    // instead of a division by zero.
    return static_cast<double>(part) / static_cast<double>(whole != 0 ? whole : 1);
}
} // namespace

// kSystems: all systems together.
bool V_MemoryManager::WriteUsageSummary(uint32_t systemID)
{
    auto get = [systemID](uint32_t desired)
    { return systemID == kSystems ? GetTotalStatistic(desired) : GetStatistic(desired, systemID); };
    const uint32_t allocations = get(V_MEMORY_STATISTIC_TOTAL_NUMBER_OF_ALLOCATIONS);
    const uint32_t lifetimeBytes = get(V_MEMORY_STATISTIC_TOTAL_LIFETIME_BYTES_ALLOCATED);
    const uint32_t wasted = get(V_MEMORY_STATISTIC_TOTAL_BYTES_WASTED);
    // The bytes of all systems, whatever systemID is: a system with 2,000 of 8,000 lifetime bytes
    // shows a share of 25.00, and the summary for all systems shows 100.00 once anything was
    // allocated.
    const uint32_t applicationBytes = GetTotalStatistic(V_MEMORY_STATISTIC_TOTAL_LIFETIME_BYTES_ALLOCATED);
    return WriteMemoryLog("\n\t(Performance Summary)\n", true) &&
           WriteReportLine("Total Number of Allocations:", allocations) &&
           WriteReportLine("Total Lifetime Bytes Allocated:", lifetimeBytes) &&
           WriteReportLine("Average Allocation Size:", Ratio(lifetimeBytes, allocations), 1) &&
           WriteReportLine("Total Bytes Wasted:", wasted) &&
           WriteReportLine("Lifetime Bytes Wasted (%):", 100.0 * Ratio(wasted, lifetimeBytes), 2) &&
           WriteReportLine("Share of Application Memory (%):", 100.0 * Ratio(lifetimeBytes, applicationBytes), 2) &&
           WriteMemoryLog("\n\t(Peak Usage)\n", true) &&
           WriteReportLine("Peak Number of Allocations:", get(V_MEMORY_STATISTIC_PEAK_NUMBER_OF_ALLOCATIONS)) &&
           WriteReportLine("Peak Bytes Allocated:", get(V_MEMORY_STATISTIC_PEAK_BYTES_ALLOCATED)) &&
           WriteMemoryLog("\n\t(Current Usage)\n", true) &&
           WriteReportLine("Current Number of Allocations:", get(V_MEMORY_STATISTIC_CURRENT_NUMBER_OF_ALLOCATIONS)) &&
           WriteReportLine("Current Bytes Allocated:", get(V_MEMORY_STATISTIC_CURRENT_BYTES_ALLOCATED)) &&
           WriteReportLine("Current Bytes Wasted:", get(V_MEMORY_STATISTIC_CURRENT_BYTES_WASTED)) &&
           WriteMemoryLog("\n\t(Tracking/Checks Overhead and Totals)\n", true) &&
           WriteReportLine("Current Tracking Overhead:", get(V_MEMORY_STATISTIC_CURRENT_TRACKING_OVERHEAD)) &&
           WriteReportLine("Peak Tracking Overhead:", get(V_MEMORY_STATISTIC_PEAK_TRACKING_OVERHEAD)) &&
           WriteReportLine("Current Combined Bytes:", get(V_MEMORY_STATISTIC_CURRENT_COMBINED_BYTES)) &&
           WriteReportLine("Peak Combined Bytes:", get(V_MEMORY_STATISTIC_PEAK_COMBINED_BYTES));
}

bool V_MemoryManager::WriteUsageReport()
{
    V_CriticalSectionLock lock(MemoryLogLock());
    // A log that was already open is appended to and left open; one opened here is closed again at
    // the end, also after a failed write.
    const bool opened = s_MemoryLog == nullptr;
    if (opened && !OpenMemoryLog())
        return false;
    bool ok = WriteMemoryLog(kRule, true) && WriteMemoryLog("MEMORY USAGE REPORT\n", true) && WriteMemoryLog(kRule, true);
    for (uint32_t systemID = 0; ok && systemID < kSystems; ++systemID)
    {
        // The peak is tested, not the current count, because it stays above zero after all blocks
        // of a system were released.
        if (GetStatistic(V_MEMORY_STATISTIC_PEAK_NUMBER_OF_ALLOCATIONS, systemID) == 0)
            continue;
        const char16_t* name = V_System::GetSystemName(systemID);
        const std::string heading = "System: " + Win32Utf16ToAnsi(std::u16string(name ? name : u"")) + "\n";
        ok = WriteMemoryLog(kRule, true) && WriteMemoryLog(heading.c_str(), true) && WriteUsageSummary(systemID) &&
             WriteMemoryLog(kRule, true);
    }
    ok = ok && WriteMemoryLog("TOTAL MEMORY USAGE\n\n", true) && WriteUsageSummary(kSystems) &&
         WriteMemoryLog(kRule, true);
    if (opened)
        CloseMemoryLog();
    return ok;
}
