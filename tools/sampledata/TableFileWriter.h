#pragma once
// Writes one table file of the game database (versions 100 to 108): typed columns, rows with their IDs, names and
// values, the table description and, from version 106, the conversion records. Names go to the file's string pool.

#include <cstdint>
#include <string>
#include <vector>

class LittleEndianBuffer;
class V_String;

struct TableCell
{
    int32_t m_Integer = 0;
    float m_Real = 0;
    std::u16string m_Text;

    static TableCell Integer(int32_t value);
    static TableCell Real(float value);
    static TableCell Text(std::u16string text);
};

struct TableColumn
{
    std::u16string m_Name;
    uint32_t m_Type = 0;
};

struct TableRow
{
    uint32_t m_ID = 0;
    std::u16string m_Name;
    std::vector<TableCell> m_Values;
    // A record that is not present keeps only its ID in the file (versions 103 and later); older versions omit it.
    bool m_IsPresent = true;
};

struct TableConversion
{
    std::u16string m_Path;
    std::u16string m_Text1;
    std::u16string m_Text2;
    std::u16string m_Text3;
};

class TableFileWriter
{
public:
    uint32_t m_Version = 108;
    std::vector<TableColumn> m_Columns;
    std::vector<TableRow> m_Rows;
    bool m_HasResource = false;
    bool m_CompressArk = false;
    bool m_IsMultiLingual = false;
    bool m_UseSubArchives = false;
    uint32_t m_NumFilesPerSubArchive = 0;
    std::u16string m_EnumPrefix;
    std::vector<TableConversion> m_Conversions;

    std::vector<uint8_t> Build() const;
    bool WriteToFile(const V_String& path) const;

private:
    void WriteRowSection(LittleEndianBuffer& out) const;
    void WriteDescription(LittleEndianBuffer& out, std::vector<std::u16string>& pool) const;
    void WriteConversions(LittleEndianBuffer& out, std::vector<std::u16string>& pool) const;
};
