/*
 * Builds a table file in memory, with names kept out of line in a string pool. The row section
 * holds IDs and values, while the description and conversions hold pool numbers in place of most
 * names. Those two sections fill the pool as they are written, so the pool itself can only follow
 * them, and its offset is patched into the header afterwards. The version decides which fields
 * exist and how wide the flags are.
 */
#include "sampledata/TableFileWriter.h"

#include "sampledata/common/LittleEndianBuffer.h"

#include "V_Standard/text/V_String.h"

namespace
{
// The sum of the fields Build writes first: 4 + 4 + 8 + 16 + 8. The row section starts right
// behind them, so a change there must change this too.
constexpr uint32_t kHeaderSize = 40;

// Every name gets a pool number of its own; equal names are not merged.
uint32_t AddToPool(std::vector<std::u16string>& pool, const std::u16string& text)
{
    pool.push_back(text);
    return static_cast<uint32_t>(pool.size() - 1);
}

// The column type picks the one cell field that is written; the other fields of the cell are
// ignored.
void WriteValue(LittleEndianBuffer& out, uint32_t type, const TableCell& cell)
{
    switch (type)
    {
    case 0:
    case 3:
        out.AppendI32(cell.m_Integer);
        break;
    case 1:
        out.AppendF32(cell.m_Real);
        break;
    case 2:
    case 4:
        out.AppendString(cell.m_Text);
        break;
    default:
        break; // a column of an unknown type has no value
    }
}
} // namespace

TableCell TableCell::Integer(int32_t value)
{
    TableCell cell;
    cell.m_Integer = value;
    return cell;
}

TableCell TableCell::Real(float value)
{
    TableCell cell;
    cell.m_Real = value;
    return cell;
}

TableCell TableCell::Text(std::u16string text)
{
    TableCell cell;
    cell.m_Text = std::move(text);
    return cell;
}

// Header, row section, description, conversions, and the string pool last.
std::vector<uint8_t> TableFileWriter::Build() const
{
    LittleEndianBuffer out;
    out.AppendU32(m_Version);
    out.AppendZeros(4);
    out.AppendU64(kHeaderSize);
    out.AppendZeros(16);
    // Placeholder at offset 32 (4 + 4 + 8 + 16) for the position of the string pool, which is not
    // known yet.
    out.AppendU64(0);

    std::vector<std::u16string> pool;
    WriteRowSection(out);
    WriteDescription(out, pool);
    if (m_Version >= 106)
        WriteConversions(out, pool);

    out.PatchU64(32, out.GetSize());
    // Counted in bytes with a two-byte terminator per string, as written below: "ab" counts (2 +
    // 1) * 2 = 6.
    uint32_t textSize = 0;
    for (const std::u16string& text : pool)
        textSize += static_cast<uint32_t>(text.size() + 1) * 2;
    out.AppendU32(static_cast<uint32_t>(pool.size()));
    out.AppendU32(textSize);
    for (const std::u16string& text : pool)
    {
        for (char16_t unit : text)
        {
            out.AppendU8(static_cast<uint8_t>(unit));
            out.AppendU8(static_cast<uint8_t>(unit >> 8));
        }
        out.AppendZeros(2);
    }
    return out.GetBytes();
}

bool TableFileWriter::WriteToFile(const V_String& path) const
{
    return LittleEndianBuffer::WriteFile(path.GetBuffer(), Build());
}

void TableFileWriter::WriteRowSection(LittleEndianBuffer& out) const
{
    // From version 103 each stored row has a presence byte, so absent rows can be kept.
    const bool flagged = m_Version >= 103;
    // The offset written next skips itself, the column count and the types. With 3 columns right
    // after the 40-byte header it is 40 + 8 + 4 + 12 = 64.
    const uint32_t numColumns = static_cast<uint32_t>(m_Columns.size());
    // The row offset names the row count, where queries begin.
    out.AppendU64(out.GetSize() + 8 + 4 + 4 * uint64_t(numColumns));
    out.AppendU32(numColumns);
    for (const TableColumn& column : m_Columns)
        out.AppendU32(column.m_Type);

    uint32_t numRows = 0;
    for (const TableRow& row : m_Rows)
        numRows += row.m_IsPresent ? 1 : 0;
    // This count covers present rows only. Flagged versions add the number of stored rows, which
    // includes the absent ones.
    out.AppendU32(numRows);
    if (flagged)
        out.AppendU32(static_cast<uint32_t>(m_Rows.size()));

    for (const TableRow& row : m_Rows)
    {
        if (!row.m_IsPresent && !flagged)
            continue;
        out.AppendU32(row.m_ID);
        if (flagged)
            out.AppendU8(row.m_IsPresent ? 1 : 0);
        if (!row.m_IsPresent)
            continue;
        // A row with too few values is filled up with default cells, because values carry no
        // column number and are found by position alone. Values beyond the last column are not
        // written.
        for (uint32_t c = 0; c < numColumns; ++c)
            WriteValue(out, m_Columns[c].m_Type, c < row.m_Values.size() ? row.m_Values[c] : TableCell());
    }
}

void TableFileWriter::WriteDescription(LittleEndianBuffer& out, std::vector<std::u16string>& pool) const
{
    // Version 100 stores a flag in four bytes, later versions in one.
    const auto flag = [&](bool value)
    {
        if (m_Version == 100)
            out.AppendU32(value ? 1 : 0);
        else
            out.AppendU8(value ? 1 : 0);
    };
    flag(m_HasResource);
    flag(false);
    flag(m_CompressArk);
    flag(m_IsMultiLingual);
    flag(false);
    if (m_Version >= 108)
    {
        out.AppendU8(m_UseSubArchives ? 1 : 0);
        out.AppendU32(m_NumFilesPerSubArchive);
    }
    // From version 107 the prefix stands in the description itself. Before that it goes to the
    // pool as its first string, number 0, so the row names start at 1 instead of 0.
    if (m_Version >= 107)
    {
        out.AppendString(u"");
        out.AppendString(m_EnumPrefix);
        out.AppendString(u"");
    }
    else
    {
        out.AppendU32(0);
        out.AppendU32(AddToPool(pool, m_EnumPrefix));
        if (m_Version >= 102)
            out.AppendU32(0);
    }

    // The numbers are collected first because both counts precede them in the file. Absent rows
    // get no name, which keeps this count equal to the present-row count of the row section.
    std::vector<uint32_t> rowNames;
    for (const TableRow& row : m_Rows)
        if (row.m_IsPresent)
            rowNames.push_back(AddToPool(pool, row.m_Name));
    out.AppendU32(static_cast<uint32_t>(rowNames.size()));
    out.AppendU32(static_cast<uint32_t>(m_Columns.size()));
    for (uint32_t number : rowNames)
        out.AppendU32(number);
    for (const TableColumn& column : m_Columns)
        out.AppendU32(AddToPool(pool, column.m_Name));
}

void TableFileWriter::WriteConversions(LittleEndianBuffer& out, std::vector<std::u16string>& pool) const
{
    out.AppendU8(0);
    out.AppendU32(static_cast<uint32_t>(m_Conversions.size()));
    for (const TableConversion& conversion : m_Conversions)
    {
        // The file order differs from the order of the struct's fields.
        out.AppendU32(AddToPool(pool, conversion.m_Text2));
        out.AppendU32(AddToPool(pool, conversion.m_Path));
        out.AppendU32(AddToPool(pool, conversion.m_Text1));
        out.AppendU32(AddToPool(pool, conversion.m_Text3));
    }
}
