// V_Ark's access tracking and the access report: which entries of which archives were read.
#include "V_Standard/files/V_Ark.h"

#include "V_Standard/files/V_FileHeader.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_DateTime.h"
#include "V_Standard/text/V_WideChar.h"

#include <cstdarg>
#include <vector>

namespace
{
// Passed to WriteLine as the format itself, so it must contain no percent sign.
const char SEPARATOR[] =
    "//-------------------------------------------------------------------------------------------------\r\n";
constexpr uint32_t REPORT_TAG = V_MakeFileTag('\x9E', 'B', 'A', 'R');

// Formats one line into a fixed buffer and writes it without the terminating zero. The line end is
// part of the caller's format.
bool WriteLine(V_File& file, const char* format, ...)
{
    V_ASSERT(file.IsOpen());
    V_ASSERT(file.IsOpenWritable());
    char line[1024];
    va_list args;
    va_start(args, format);
    const int length = V_vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (length < 0)
        return false;
    // Longer text is cut to what the buffer holds: a length of 1500 writes 1023 bytes.
    const uint32_t size = static_cast<uint32_t>(length) < sizeof(line) ? uint32_t(length) : sizeof(line) - 1;
    return file.Write(line, size, 1);
}

void WriteTextHeader(V_File& text)
{
    V_String date, time;
    V_DateTime::FormatCurrentDate(date, 7);
    V_DateTime::FormatCurrentTime(time, 1);
    WriteLine(text, SEPARATOR);
    WriteLine(text, SEPARATOR);
    for (const char* line : {"//\r\n", "// Confidential\r\n", "//\r\n", "// Vorne Archive Report\r\n", "//\r\n"})
        WriteLine(text, line);
    WriteLine(text, "// Generated on %s at %s\r\n", date.GetNarrow(), time.GetNarrow());
    WriteLine(text, "//\r\n");
    WriteLine(text, SEPARATOR);
    WriteLine(text, SEPARATOR);
    WriteLine(text, "\r\n");
}
} // namespace

// Needs an open archive, since the bit array gets one bit per file table entry. Setting the
// current state again changes nothing and keeps the marks; switching off discards them, so the
// next start begins empty.
void V_Ark::SetAccessTracking(bool on)
{
    if (on == m_TrackAccess)
        return;
    if (on)
    {
        V_ASSERT(m_pHeader);
        if (m_pHeader == nullptr)
            return;
        m_AccessedEntries.Create(m_pHeader->m_NumFiles);
        m_AccessedEntries.ClearAll();
    }
    else
        m_AccessedEntries.Release();
    m_TrackAccess = on;
}

void V_Ark::MarkAccessed(uint32_t index)
{
    if (m_TrackAccess && index < m_AccessedEntries.GetNumBits())
        m_AccessedEntries.SetBit(index, true);
}

// Adds one archive to both reports: a readable list of the marked entries to the text, and the
// archive's file name followed by the whole bit array to the binary. Call it only while tracking
// is on, because the bits are released otherwise.
void V_Ark::WriteReportSection(V_File& text, V_File& binary)
{
    V_String fileName;
    m_Path.GetFileName(fileName, true);
    WriteLine(text, SEPARATOR);
    WriteLine(text, "// Archive: %s\r\n", fileName.GetNarrow());
    WriteLine(text, SEPARATOR);
    WriteLine(text, "\r\n");
    for (uint32_t i = 0; i < m_AccessedEntries.GetNumBits(); ++i)
    {
        if (!m_AccessedEntries.IsBitSet(i))
            continue;
        const V_String* pFileNameString = EntryFileName(i);
        V_ASSERT(pFileNameString);
        if (pFileNameString != nullptr)
        {
            V_String name(pFileNameString);
            // The index is left-aligned in five columns: entry 42 prints as "42", three spaces,
            // then the colon and name.
            WriteLine(text, "%-5u: %s\r\n", i, name.GetNarrow());
        }
        else
            WriteLine(text, "%-5u\r\n", i);
    }
    WriteLine(text, "\r\n");

    fileName.WriteToFile(binary);
    std::vector<uint8_t> bits(m_AccessedEntries.GetRecordSize());
    uint32_t written = 0;
    if (m_AccessedEntries.WriteToMemory(bits.data(), uint32_t(bits.size()), written))
        binary.Write(bits.data(), written, 1);
}

bool V_Ark::WriteAccessReport(const char16_t* path)
{
    if (path == nullptr)
        return false;
    V_PathName textPath;
    textPath = path;
    textPath.MakeAbsolute();
    textPath.RemoveExtension();
    // Copied after the extension is removed, so that both reports share one base name: "log.dat"
    // gives "log.txt" and "log.bar".
    V_PathName binaryPath = textPath;
    textPath.AddExtension(V_String(u"txt"));
    binaryPath.AddExtension(V_String(u"bar"));

    V_File text, binary;
    if (!text.OpenForWrite(textPath.GetBuffer()) || !binary.OpenForWrite(binaryPath.GetBuffer()))
        return false;
    WriteTextHeader(text);
    V_ASSERT(binary.IsOpen());
    V_ASSERT(binary.IsOpenWritable());
    V_FileHeader header;
    header.Set(REPORT_TAG, 1.0f);
    header.WriteToFile(binary);

    V_ArkHandle hNode = nullptr;
    for (V_Ark* pArchive = V_File::GetFirstArchive(hNode); pArchive != nullptr;
         pArchive = V_File::GetNextArchive(hNode))
        if (pArchive->m_TrackAccess)
            pArchive->WriteReportSection(text, binary);
    // Closed into separate variables so that a failure on the text file does not keep the binary
    // file from being closed.
    const bool textClosed = text.Close();
    const bool binaryClosed = binary.Close();
    return textClosed && binaryClosed;
}
