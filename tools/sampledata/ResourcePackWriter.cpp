/*
 * Lays the pack out front to back in one pass, with each list preceded by its count, and hands the
 * bytes to the shared file writer.
 */
#include "sampledata/ResourcePackWriter.h"

#include "sampledata/common/LittleEndianBuffer.h"

#include "V_Standard/text/V_String.h"

std::vector<uint8_t> ResourcePackWriter::Build() const
{
    LittleEndianBuffer out;
    out.AppendU32(m_Version);
    out.AppendZeros(8);
    out.AppendString(m_Title);
    // The title is the first header string, so the loop starts at 1: version 102 adds three empty
    // strings, earlier versions two.
    const uint32_t numHeaderStrings = m_Version >= 102 ? 4 : 3;
    for (uint32_t i = 1; i < numHeaderStrings; ++i)
        out.AppendString(u"");
    out.AppendZeros(m_Version == 100 ? 8 : 2);

    out.AppendU32(static_cast<uint32_t>(m_Languages.size()));
    for (uint32_t language : m_Languages)
        out.AppendU32(language);

    out.AppendU32(static_cast<uint32_t>(m_Expansions.size()));
    for (const ResourcePackExpansion& expansion : m_Expansions)
    {
        out.AppendU32(expansion.m_RecordVersion);
        out.AppendU32(expansion.m_FirstNumber);
        // The record's own version decides this, not the pack's, so one pack can mix both record
        // forms.
        if (expansion.m_RecordVersion >= 101)
        {
            out.AppendU8(expansion.m_Flag ? 1 : 0);
            out.AppendU32(expansion.m_SecondNumber);
        }
        out.AppendString(expansion.m_Name);
        out.AppendString(expansion.m_Text);
        out.AppendString(expansion.m_ArkSuffix);
    }

    out.AppendU32(static_cast<uint32_t>(m_TableNames.size()));
    // Four zero bytes per table stand between the count and the names.
    if (!m_TableNames.empty())
        out.AppendZeros(static_cast<uint32_t>(m_TableNames.size()) * 4);
    for (const std::u16string& name : m_TableNames)
        out.AppendString(name);
    return out.GetBytes();
}

bool ResourcePackWriter::WriteToFile(const V_String& path) const
{
    return LittleEndianBuffer::WriteFile(path.GetBuffer(), Build());
}
