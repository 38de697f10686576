#pragma once
// Text log files: one log object writes lines in UTF-16 (with the byte-order mark FF FE) or in the ANSI code page;
// the log service keeps up to eight open logs behind handles, each with its level filter, time and source flags,
// and serialises every handle operation with one lock, so any thread may log.

#include "V_Standard/text/V_String.h"

#include <cstdint>

class V_File;
struct V_LogNode;
using V_LogHandle = V_LogNode*;

constexpr uint32_t V_MAX_LOG_FILES = 8;
// The level filter that writes every line.
constexpr int32_t V_LOG_LEVEL_ALL = -1;

class V_LogFile
{
public:
    V_LogFile();
    ~V_LogFile();
    V_LogFile(const V_LogFile&) = delete;
    V_LogFile& operator=(const V_LogFile&) = delete;

    // Truncate: a new, empty log; otherwise the existing file written from position 0 on. A unicode log starts
    // with the byte-order mark.
    bool Open(const char16_t* path, bool truncate, bool unicode);
    bool IsOpen() const;
    bool WriteByteOrderMark();
    bool WriteString(const V_String& text);
    bool WriteNewLine();
    bool WriteLine(const V_String& text);
    bool SeekToEnd();
    void Close();

    // The log service. Every handle operation does nothing before the first OpenLog or for a null handle.
    static void InitLogs();
    // A new unicode log with the long local date and the program path as its first two lines; null when the file
    // cannot be written or eight logs are open.
    static V_LogHandle OpenLog(const char16_t* path, int32_t level, bool timeFlag, bool sourceFlag);
    // Written when the log's level is V_LOG_LEVEL_ALL or not below the line's level.
    static void WriteToLog(V_LogHandle handle, const V_String& line, int32_t level);
    // The message on one line (line breaks become blanks), after the time of day and before the function and line
    // as the log's flags say, followed by an empty line.
    static void LogMessage(V_LogHandle handle, const char16_t* message, int32_t level, const char16_t* function,
                           int32_t line);
    static void LogMessage(V_LogHandle handle, const V_String& message, int32_t level, const char16_t* function,
                           int32_t line);
    static void SetLevel(V_LogHandle handle, int32_t level);
    static void SetTimeFlag(V_LogHandle handle, bool timeFlag);
    static void SetSourceFlag(V_LogHandle handle, bool sourceFlag);
    static void CloseLog(V_LogHandle handle);
    static void ShutdownLogs();

private:
    V_File* m_pFile;
    bool m_IsUnicode;
};
