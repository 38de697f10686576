#pragma once
// Writes the tile-set file of a terrain set (the editor only reads them): the type list of a file version 1 to 4
// and the closing name list.

#include <cstdint>
#include <string>
#include <vector>

struct TileSetFileType
{
    std::u16string m_Name;
    uint8_t m_Type = 0;
    std::u16string m_ResourceName;
    int32_t m_ResourceID = -1;
    int32_t m_Value = 0;
};

class TileSetFileWriter
{
public:
    uint32_t m_Version = 4;
    // Written by version 4 only.
    int32_t m_ReferenceID = -1;
    std::u16string m_ReferenceName;
    std::vector<TileSetFileType> m_Types;
    std::vector<std::u16string> m_Files;

    std::vector<uint8_t> Build() const;
};
