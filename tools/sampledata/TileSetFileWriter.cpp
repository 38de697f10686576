/*
 * Writes the version, the type list and the name list in one pass, with fields switched on by
 * version.
 */
#include "sampledata/TileSetFileWriter.h"

#include "sampledata/common/LittleEndianBuffer.h"

std::vector<uint8_t> TileSetFileWriter::Build() const
{
    LittleEndianBuffer out;
    out.AppendU32(m_Version);
    // Only version 4 has the reference; the tests below are lower bounds, so version 4 types carry
    // the resource fields and the value too.
    if (m_Version == 4)
    {
        out.AppendI32(m_ReferenceID);
        out.AppendString(m_ReferenceName);
    }
    out.AppendU32(static_cast<uint32_t>(m_Types.size()));
    for (const TileSetFileType& type : m_Types)
    {
        out.AppendString(type.m_Name);
        out.AppendU8(type.m_Type);
        if (m_Version >= 2)
        {
            out.AppendString(type.m_ResourceName);
            out.AppendI32(type.m_ResourceID);
        }
        if (m_Version >= 3)
            out.AppendI32(type.m_Value);
    }
    out.AppendU32(static_cast<uint32_t>(m_Files.size()));
    for (const std::u16string& name : m_Files)
        out.AppendString(name);
    return out.TakeBytes();
}
