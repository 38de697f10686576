/*
 * Turns a file header into its twelve little-endian bytes and back. The file calls go through a
 * stack buffer and the memory calls, which alone fix the order of magic, type and version, so both
 * routes share one layout.
 */
#include "V_Standard/files/V_FileHeader.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LittleEndian.h"

#include <bit>

V_FileHeader::V_FileHeader() : m_Magic(0xFFFFFFFF), m_Type(0xFFFFFFFF), m_Version(-1.0f) {}

void V_FileHeader::Set(uint32_t type, float version)
{
    m_Magic = V_FILE_HEADER_MAGIC;
    m_Type = type;
    m_Version = version;
}

void V_FileHeader::WriteToMemory(uint8_t* buffer) const
{
    V_WriteU32(buffer, m_Magic);
    V_WriteU32(buffer + 4, m_Type);
    V_WriteU32(buffer + 8, std::bit_cast<uint32_t>(m_Version));
}

void V_FileHeader::ReadFromMemory(const uint8_t* buffer)
{
    m_Magic = V_ReadU32(buffer);
    m_Type = V_ReadU32(buffer + 4);
    m_Version = std::bit_cast<float>(V_ReadU32(buffer + 8));
}

bool V_FileHeader::WriteToFile(V_File& file) const
{
    uint8_t bytes[V_FILE_HEADER_SIZE];
    WriteToMemory(bytes);
    return file.Write(bytes, V_FILE_HEADER_SIZE, 1);
}

bool V_FileHeader::ReadFromFile(V_File& file)
{
    uint8_t bytes[V_FILE_HEADER_SIZE];
    // A failed read returns before any field is changed, so the header keeps its previous values.
    if (!file.Read(bytes, V_FILE_HEADER_SIZE, 1))
        return false;
    ReadFromMemory(bytes);
    return true;
}
