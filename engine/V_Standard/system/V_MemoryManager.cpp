/*
 * Keeps a list of live allocations for leak and usage reports, on records that Init allocates in
 * one array and strings into a free list. RegisterAllocation moves a record to the used list and
 * UnregisterAllocation, which finds it again by address, moves it back; both update the counters
 * and pass the record to WriteEntry for the usage log and the trace output. Init has to run first,
 * since nothing is recorded without the array. The tracking flag is also switched off around the
 * registry's own reporting, so that the memory used there doesn't enter the lists.
 */
#include "V_Standard/system/V_MemoryManager.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Debug.h"
#include "V_Standard/system/V_System.h"
#include "V_Standard/system/V_Trace.h"
#include "V_Standard/text/V_String.h"
#include "V_Standard/text/V_WideChar.h"
#include "win32/Win32CodePage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr uint32_t kTextChars = 64;
constexpr const char* kAllocatingLabel = "Allocating ";
constexpr const char* kReleasingLabel = "Releasing  ";
struct RegistryState
{
    bool tracking;
    uint32_t maxAllocations = 2048;
    V_MemoryAllocationRecord* records;
    V_MemoryAllocationRecord* usedHead;
    V_MemoryAllocationRecord* freeHead;
    uint32_t currentAllocations, lifetimeAllocations, peakAllocations;
    uint32_t currentBytes, lifetimeBytes, peakBytes;
    bool usageLogging;
    V_MemoryReportFile* usageLog;
    bool echo;
    V_MemoryReportFileFactory factory;
};

// Plain data only, so the registry is usable by any allocation made while other globals are still being built.
RegistryState s_Registry;

// Turns tracking off for a scope and then restores what it found. An inner pause therefore doesn't
// switch tracking back on while an outer one still holds, and tracking that was off before stays
// off.
class TrackingPause
{
public:
    TrackingPause() : m_Was(V_MemoryManager::PauseTracking()) {}
    ~TrackingPause() { V_MemoryManager::ResumeTracking(m_Was); }
    TrackingPause(const TrackingPause&) = delete;
    TrackingPause& operator=(const TrackingPause&) = delete;

private:
    bool m_Was;
};

void RaiseAt(const char16_t* expression, int32_t line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

bool WriteText(V_MemoryReportFile& file, const char* text)
{
    return file.Write(text, static_cast<uint32_t>(std::strlen(text)));
}

std::string Narrow(const char16_t* text)
{
    return Win32Utf16ToAnsi(std::u16string(text));
}

void BuildDateAndTime(char* text, size_t size, const char* format)
{
    // The format must hold two %s, date then time. Both values are fixed when this file is
    // compiled, so the headers show the build and not the time of the report.
    std::snprintf(text, size, format, __DATE__, __TIME__);
}

// The reports' own files on disk.
class DiskReportFile : public V_MemoryReportFile
{
public:
    bool Open(const char16_t* path) override { return m_File.OpenForWrite(path); }
    bool Write(const char* text, uint32_t length) override { return m_File.Write(text, 1, length); }
    void Close() override { m_File.Close(); }

private:
    V_File m_File;
};

V_MemoryReportFile* MakeDiskReportFile()
{
    return new DiskReportFile;
}

// Gives the caller a file it must close and delete, or null when none could be made or opened. A
// factory set by SetReportFileFactory takes the place of the disk file.
V_MemoryReportFile* OpenReportFile(const char16_t* path)
{
    V_MemoryReportFile* file = s_Registry.factory ? s_Registry.factory() : MakeDiskReportFile();
    if (file && !file->Open(path))
    {
        delete file;
        return nullptr;
    }
    return file;
}

// Reports go to the folder that was current when the process started.
std::u16string ReportPath(const char16_t* name)
{
    // Nothing is put between folder and name, so the names passed in start with their own
    // backslash.
    return std::u16string(V_PathName::GetStartFolder()) + name;
}
} // namespace

// Returns the pointer unchanged on every path, so a call can wrap the allocation itself.
void* V_MemoryManager::RegisterAllocation(void* pointer, uint32_t elementSize, uint32_t elementCount, bool isArray,
                                          bool isAligned, const char16_t* sourceFile, int32_t line,
                                          const char16_t* userText)
{
    if (!s_Registry.tracking || !s_Registry.records)
        return pointer;
    {
        TrackingPause pause;
        if (elementCount == 0)
            RaiseAt(u"Invalid allocation. Tried to allocate zero bytes.", 177);
        if (!pointer)
            RaiseAt(u"Failed to allocate memory.", 182);
    }
    // With 2048 records, the 2049th block alive at once ends up here. Tracking goes off first and
    // stays off, so that memory used by the report can't lead back here with the free list still
    // empty; the block itself is returned unrecorded.
    if (!s_Registry.freeHead)
    {
        s_Registry.tracking = false;
        SortAllocations();
        WriteStatusReport(ReportPath(u"\\Out of Allocations.log").c_str());
        RaiseAt(u"Either V_MemoryManager::Init() has not been called or increase m_MaxMemoryAllocations.", 196);
        return pointer;
    }

    V_MemoryAllocationRecord* record = s_Registry.freeHead;
    V_UnlinkRecord(s_Registry.freeHead, record);
    V_LinkRecordAtHead(s_Registry.usedHead, record);

    record->m_pPointer = pointer;
    record->m_Size = elementSize * elementCount;
    V_SafeStringCopy(kTextChars, record->m_File, V_System::GetFilePart(sourceFile));
    record->m_Line = line;
    V_SafeStringCopy(kTextChars, record->m_UserText, userText ? userText : u"");
    record->m_IsArray = isArray;
    record->m_IsAligned = isAligned;
    record->m_InUse = true;

    ++s_Registry.currentAllocations;
    ++s_Registry.lifetimeAllocations;
    s_Registry.currentBytes += record->m_Size;
    s_Registry.lifetimeBytes += record->m_Size;
    if (s_Registry.currentAllocations > s_Registry.peakAllocations)
        s_Registry.peakAllocations = s_Registry.currentAllocations;
    if (s_Registry.currentBytes > s_Registry.peakBytes)
        s_Registry.peakBytes = s_Registry.currentBytes;

    WriteEntry(kAllocatingLabel, *record);
    return pointer;
}

void V_MemoryManager::UnregisterAllocation(void* pointer, bool isArray, bool isAligned)
{
    if (!pointer || !s_Registry.tracking)
        return;
    V_MemoryAllocationRecord* record = s_Registry.usedHead;
    // New records are linked at the head, so short-lived blocks are found fast. An address without
    // a record, such as one allocated while tracking was paused, is passed over silently.
    while (record && record->m_pPointer != pointer)
        record = record->m_pNext;
    if (!record)
        return;
    {
        TrackingPause pause;
        // A mismatch is reported, yet the record is still released below and the counters follow.
        if (record->m_IsArray != isArray)
            RaiseAt(u"Mismatching array designation during memory allocation/deallocation.", 364);
        if (record->m_IsAligned != isAligned)
            RaiseAt(u"Mismatching alignmemt designation during memory allocation/deallocation.", 369);
    }

    V_UnlinkRecord(s_Registry.usedHead, record);
    V_LinkRecordAtHead(s_Registry.freeHead, record);
    record->m_InUse = false;

    --s_Registry.currentAllocations;
    s_Registry.currentBytes -= record->m_Size;
    // The record keeps its text and size on the free list until it is reused, so it can still be
    // printed here.
    WriteEntry(kReleasingLabel, *record);
}

void V_MemoryManager::Init(bool tracking)
{
    if (s_Registry.maxAllocations == 0)
        s_Registry.maxAllocations = 1;
    delete[] s_Registry.records;
    // The empty parentheses zero the records: the last m_pNext is then null, which ends the free
    // list, and m_InUse is false throughout, as SortAllocations needs.
    s_Registry.records = new V_MemoryAllocationRecord[s_Registry.maxAllocations]();
    V_MemoryAllocationRecord* previous = nullptr;
    for (uint32_t i = 0; i < s_Registry.maxAllocations; ++i)
    {
        V_MemoryAllocationRecord& record = s_Registry.records[i];
        record.m_pPrev = previous;
        if (previous)
            previous->m_pNext = &record;
        previous = &record;
    }
    s_Registry.freeHead = s_Registry.records;
    s_Registry.usedHead = nullptr;
    s_Registry.tracking = tracking;
}

void V_MemoryManager::Shutdown()
{
    // Has to come first: closing the usage log writes the final statistics from counters that are
    // cleared below.
    SetUsageLogging(false);
    s_Registry.tracking = false;
    delete[] s_Registry.records;
    s_Registry.records = nullptr;
    s_Registry.usedHead = s_Registry.freeHead = nullptr;
    s_Registry.currentAllocations = s_Registry.lifetimeAllocations = s_Registry.peakAllocations = 0;
    s_Registry.currentBytes = s_Registry.lifetimeBytes = s_Registry.peakBytes = 0;
}

void V_MemoryManager::SetUsageLogging(bool on)
{
    if (s_Registry.usageLogging == on)
        return;
    TrackingPause pause;
    if (on)
    {
        V_MemoryReportFile* log = OpenReportFile(ReportPath(u"\\Memory usage.log").c_str());
        if (!log)
            return;
        char header[96];
        BuildDateAndTime(header, sizeof(header), "Memory Usage Log    %s    %s\n\n");
        if (!WriteText(*log, header))
        {
            log->Close();
            delete log;
            return;
        }
        // Set only once the header is written, so after a failed open or write logging stays off
        // and a later call can try again.
        s_Registry.usageLog = log;
        s_Registry.usageLogging = true;
        return;
    }
    if (s_Registry.usageLog)
    {
        WriteStatistics(*s_Registry.usageLog);
        s_Registry.usageLog->Close();
        delete s_Registry.usageLog;
        s_Registry.usageLog = nullptr;
    }
    s_Registry.usageLogging = false;
}

void V_MemoryManager::SetEchoToDebugOutput(bool on)
{
    s_Registry.echo = on;
}

void V_MemoryManager::FormatAllocationEntry(const V_MemoryAllocationRecord& record, char* text, uint32_t size)
{
    const std::string file = Narrow(record.m_File);
    int used =
        std::snprintf(text, size, "Size: %11u   Line: %7d   File: %s   ", record.m_Size, record.m_Line, file.c_str());
    // snprintf returns the length the full text needs. With 60 characters used of 256, the user
    // text gets the remaining 196 bytes; if the first part was already cut off, nothing is
    // appended.
    if (record.m_UserText[0] && used >= 0 && static_cast<uint32_t>(used) < size)
        std::snprintf(text + used, size - used, "User Data: %s", Narrow(record.m_UserText).c_str());
}

void V_MemoryManager::WriteEntry(const char* label, const V_MemoryAllocationRecord& record)
{
    if (!s_Registry.usageLogging && !s_Registry.echo)
        return;
    // The strings built below may allocate memory; without the pause, registering them could call
    // WriteEntry again without end.
    TrackingPause pause;
    char entry[256];
    FormatAllocationEntry(record, entry, sizeof(entry));
    if (s_Registry.usageLogging && s_Registry.usageLog)
    {
        if (!WriteText(*s_Registry.usageLog, label) || !WriteText(*s_Registry.usageLog, entry) ||
            !WriteText(*s_Registry.usageLog, "\n"))
        {
            // A log that cannot be written is given up without a word; the registry goes on.
            s_Registry.usageLog->Close();
            delete s_Registry.usageLog;
            s_Registry.usageLog = nullptr;
            s_Registry.usageLogging = false;
        }
    }
    if (s_Registry.echo)
    {
        // Trace lines carry no function and no source location; the trace output ends the line.
        V_String line;
        line = (std::string(label) + entry).c_str();
        V_Trace::Write(line.GetBuffer(), nullptr, nullptr, 0);
    }
}

bool V_MemoryManager::WriteStatistics(V_MemoryReportFile& file)
{
    char text[512];
    std::snprintf(text, sizeof(text),
                  "Current Number of Allocations:  %d\n"
                  "Lifetime Number of Allocations: %d\n"
                  "Peak Number of Allocations:     %d\n"
                  "Current Memory Allocated:       %d\n"
                  "Lifetime Memory Allocated:      %d\n"
                  "Peak Memory Allocated:          %d\n\n",
                  static_cast<int32_t>(s_Registry.currentAllocations),
                  static_cast<int32_t>(s_Registry.lifetimeAllocations),
                  static_cast<int32_t>(s_Registry.peakAllocations), static_cast<int32_t>(s_Registry.currentBytes),
                  static_cast<int32_t>(s_Registry.lifetimeBytes), static_cast<int32_t>(s_Registry.peakBytes));
    return WriteText(file, text);
}

bool V_MemoryManager::WriteStatusReport(const char16_t* path)
{
    TrackingPause pause;
    V_MemoryReportFile* file = OpenReportFile(path);
    if (!file)
        return false;
    char header[96];
    BuildDateAndTime(header, sizeof(header), "\nMemory Status    %s    %s\n\n");
    bool ok = WriteText(*file, header) && WriteStatistics(*file);
    // Follows the used list as it stands; sorting is up to the caller. A failed write ends the
    // loop, and the file is closed and deleted either way.
    for (const V_MemoryAllocationRecord* record = s_Registry.usedHead; ok && record; record = record->m_pNext)
    {
        char entry[256];
        FormatAllocationEntry(*record, entry, sizeof(entry));
        ok = WriteText(*file, entry) && WriteText(*file, "\n");
    }
    file->Close();
    delete file;
    return ok;
}

// Rebuilds the used list from the m_InUse flags and ignores the old links: with records 0, 2 and 5
// in use the list becomes 5, 2, 0. Free records are skipped, so the free list stays whole. An
// empty or single list needs no sorting.
void V_MemoryManager::SortAllocations()
{
    if (!s_Registry.usedHead || !s_Registry.usedHead->m_pNext)
        return;
    // Descending place in the record array: walk the array from its end and chain the records in use.
    V_MemoryAllocationRecord* tail = nullptr;
    s_Registry.usedHead = nullptr;
    for (uint32_t i = s_Registry.maxAllocations; i-- > 0;)
    {
        V_MemoryAllocationRecord& record = s_Registry.records[i];
        if (!record.m_InUse)
            continue;
        record.m_pPrev = tail;
        record.m_pNext = nullptr;
        if (tail)
            tail->m_pNext = &record;
        else
            s_Registry.usedHead = &record;
        tail = &record;
    }
}

bool V_MemoryManager::IsTracking()
{
    return s_Registry.tracking;
}

bool V_MemoryManager::PauseTracking()
{
    const bool was = s_Registry.tracking;
    s_Registry.tracking = false;
    return was;
}

void V_MemoryManager::ResumeTracking(bool wasTracking)
{
    s_Registry.tracking = wasTracking;
}

bool V_MemoryManager::IsUsageLogging()
{
    return s_Registry.usageLogging;
}

// Stores the number only; the record array takes its size from it in Init, where 0 is raised to 1.
void V_MemoryManager::SetMaxMemoryAllocations(uint32_t count)
{
    s_Registry.maxAllocations = count;
}

uint32_t V_MemoryManager::GetMaxMemoryAllocations()
{
    return s_Registry.maxAllocations;
}

void V_MemoryManager::SetReportFileFactory(V_MemoryReportFileFactory factory)
{
    s_Registry.factory = factory;
}

// Points into the record array, so it is valid only until Init or Shutdown deletes that array;
// follow m_pNext for the rest of the list.
const V_MemoryAllocationRecord* V_MemoryManager::GetFirstUsedRecord()
{
    return s_Registry.usedHead;
}

V_MemoryCounters V_MemoryManager::GetCounters()
{
    return {s_Registry.currentAllocations, s_Registry.lifetimeAllocations, s_Registry.peakAllocations,
            s_Registry.currentBytes,       s_Registry.lifetimeBytes,       s_Registry.peakBytes};
}
