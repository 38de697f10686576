#include "V_Standard/files/V_LogFile.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_CriticalSection.h"
#include "V_Standard/system/V_DateTime.h"

#include <atomic>
#include <cstring>
#include <vector>

struct V_LogNode
{
    V_LogFile m_Log;
    bool m_TimeFlag = false;
    bool m_SourceFlag = false;
    int32_t m_Level = 0;
    bool m_InUse = false;
};

namespace
{
const char16_t* const kLineEnd = u"\r\n";


// The lock and the eight entries live for the whole process: a thread may still be logging while the library
// shuts down, and must then find a valid lock and a closed log rather than freed memory.
struct LogService
{
    V_CriticalSection lock;
    V_LogNode nodes[V_MAX_LOG_FILES];
};

LogService& GetService()
{
    static LogService* service = new LogService;
    return *service;
}

std::atomic<bool> g_Initialised{false};

class ServiceLock : public V_CriticalSectionLock
{
public:
    ServiceLock() : V_CriticalSectionLock(GetService().lock) {}
};

// The entry of a handle in use; null for a handle that is not one. Caller holds the lock.
V_LogNode* FindEntry(V_LogHandle handle)
{
    for (V_LogNode& node : GetService().nodes)
        if (&node == handle && node.m_InUse)
            return &node;
    return nullptr;
}

// Runs the action on the handle's entry under the lock. A handle without an entry is a programming error,
// reported after the lock is left.
template <class Action> void WithEntry(V_LogHandle handle, Action action)
{
    if (!g_Initialised || !handle)
        return;
    V_LogNode* pNode = nullptr;
    {
        ServiceLock lock;
        if (!g_Initialised) // shut down meanwhile
            return;
        pNode = FindEntry(handle);
        if (pNode)
        {
            action(*pNode);
            return;
        }
    }
    V_ASSERT(pNode);
}

void AppendText(V_String& text, const char16_t* part)
{
    V_String piece;
    piece = part ? part : u"";
    text.Append(piece);
}
} // namespace

V_LogFile::V_LogFile() : m_pFile(nullptr), m_IsUnicode(false)
{
}

V_LogFile::~V_LogFile()
{
    delete m_pFile;
}

bool V_LogFile::Open(const char16_t* path, bool truncate, bool unicode)
{
    Close();
    // A log has to be on the disk while it is written, so that it outlives a crash: a new log is cut to nothing
    // in place rather than written beside the old file until it is closed.
    m_pFile = V_File::Create(path, false);
    if (!m_pFile)
        return false;
    m_IsUnicode = unicode;
    if ((truncate && !m_pFile->Truncate()) || (unicode && !WriteByteOrderMark()))
    {
        Close();
        return false;
    }
    return true;
}

bool V_LogFile::IsOpen() const
{
    return m_pFile && m_pFile->IsOpen();
}

bool V_LogFile::WriteByteOrderMark()
{
    const uint8_t mark[2] = {0xFF, 0xFE};
    return IsOpen() && m_pFile->Write(mark, 1, 2);
}

bool V_LogFile::WriteString(const V_String& text)
{
    if (!IsOpen())
        return false;
    if (!m_IsUnicode)
    {
        V_String copy(text);
        const char* narrow = copy.GetNarrow();
        return m_pFile->Write(narrow, 1, static_cast<uint32_t>(std::strlen(narrow)));
    }
    std::vector<uint8_t> bytes(text.GetSize() * 2);
    V_WriteChars16(bytes.data(), text.GetBuffer(), text.GetSize());
    return m_pFile->Write(bytes.data(), 1, static_cast<uint32_t>(bytes.size()));
}

bool V_LogFile::WriteNewLine()
{
    V_String lineEnd;
    lineEnd = kLineEnd;
    return WriteString(lineEnd);
}

bool V_LogFile::WriteLine(const V_String& text)
{
    const bool wroteText = WriteString(text);
    const bool wroteEnd = WriteNewLine();
    return wroteText && wroteEnd;
}

bool V_LogFile::SeekToEnd()
{
    uint64_t size = 0;
    return IsOpen() && m_pFile->GetSize64(size) && m_pFile->Seek(static_cast<int64_t>(size));
}

void V_LogFile::Close()
{
    delete m_pFile;
    m_pFile = nullptr;
}

void V_LogFile::InitLogs()
{
    ServiceLock lock;
    // Two threads may open their first logs at once; the second must not close what the first opened.
    if (g_Initialised)
        return;
    for (V_LogNode& node : GetService().nodes)
    {
        node.m_Log.Close();
        node.m_InUse = false;
    }
    g_Initialised = true;
}

V_LogHandle V_LogFile::OpenLog(const char16_t* path, int32_t level, bool timeFlag, bool sourceFlag)
{
    if (!g_Initialised)
        InitLogs();
    ServiceLock lock;
    V_LogNode* node = nullptr;
    for (V_LogNode& candidate : GetService().nodes)
        if (!candidate.m_InUse)
        {
            node = &candidate;
            break;
        }
    if (!node)
        return nullptr;
    node->m_Level = level;
    node->m_TimeFlag = timeFlag;
    node->m_SourceFlag = sourceFlag;
    V_String date;
    V_DateTime::FormatCurrentDate(date, V_DATE_MODE_WEEKDAY_MONTH_DAY_YEAR);
    V_String program;
    program = V_PathName::GetProgramPath();
    if (!node->m_Log.Open(path, true, true) || !node->m_Log.WriteLine(date) || !node->m_Log.WriteLine(program))
    {
        node->m_Log.Close();
        return nullptr;
    }
    node->m_InUse = true;
    return node;
}

void V_LogFile::WriteToLog(V_LogHandle handle, const V_String& line, int32_t level)
{
    WithEntry(handle, [&](V_LogNode& node) {
        if (node.m_Log.IsOpen() && (node.m_Level == V_LOG_LEVEL_ALL || node.m_Level >= level))
            node.m_Log.WriteLine(line);
    });
}

void V_LogFile::LogMessage(V_LogHandle handle, const char16_t* message, int32_t level, const char16_t* function,
                           int32_t line)
{
    V_String text;
    bool found = false;
    WithEntry(handle, [&](V_LogNode& node) {
        found = true;
        if (node.m_TimeFlag)
        {
            V_String time;
            V_DateTime::FormatCurrentTime(time, V_TIME_MODE_24_MILLISECONDS);
            AppendText(text, u"[");
            text.Append(time);
            AppendText(text, u"] ");
        }
        V_String body;
        body = message ? message : u"";
        body.ReplaceChar(u'\r', u' ');
        body.ReplaceChar(u'\n', u' ');
        text.Append(body);
        if (node.m_SourceFlag)
        {
            AppendText(text, u" (");
            AppendText(text, function);
            AppendText(text, u", ");
            text.Append(V_String(line));
            AppendText(text, u")");
        }
    });
    if (!found)
        return;
    // WriteToLog adds a line end of its own, so every message is followed by an empty line.
    AppendText(text, kLineEnd);
    WriteToLog(handle, text, level);
}

void V_LogFile::LogMessage(V_LogHandle handle, const V_String& message, int32_t level, const char16_t* function,
                           int32_t line)
{
    LogMessage(handle, message.GetBuffer(), level, function, line);
}

void V_LogFile::SetLevel(V_LogHandle handle, int32_t level)
{
    WithEntry(handle, [&](V_LogNode& node) { node.m_Level = level; });
}

void V_LogFile::SetTimeFlag(V_LogHandle handle, bool timeFlag)
{
    WithEntry(handle, [&](V_LogNode& node) { node.m_TimeFlag = timeFlag; });
}

void V_LogFile::SetSourceFlag(V_LogHandle handle, bool sourceFlag)
{
    WithEntry(handle, [&](V_LogNode& node) { node.m_SourceFlag = sourceFlag; });
}

void V_LogFile::CloseLog(V_LogHandle handle)
{
    WithEntry(handle, [&](V_LogNode& node) {
        node.m_Log.Close();
        node.m_InUse = false;
    });
}

void V_LogFile::ShutdownLogs()
{
    if (!g_Initialised.exchange(false))
        return;
    ServiceLock lock;
    for (V_LogNode& node : GetService().nodes)
    {
        node.m_Log.Close();
        node.m_InUse = false;
    }
}
