/*
 * Converts table rows to bytes and back without storing the columns, so both directions must be
 * given the same column types. Encode and DecodeRow walk the fields in the same order, and a
 * change to one needs the same change in the other. Decode goes through Reader, which checks the
 * bytes left before each read, and it keeps rows until one cannot be completed.
 */
#include "sampledata/TableRowsCodec.h"

#include "sampledata/common/LittleEndianBuffer.h"

#include "V_Standard/files/V_LittleEndian.h"

#include <bit>
#include <string>

namespace
{
bool IsTextColumn(uint32_t type)
{
    return type == 2 || type == 4;
}

// The count has 16 bits, so text must be no longer than 65535 units to survive the round trip.
void EncodeText(LittleEndianBuffer& out, const std::u16string& text)
{
    out.AppendU16(static_cast<uint16_t>(text.size()));
    for (const char16_t unit : text)
        out.AppendU16(static_cast<uint16_t>(unit));
}

// Reads from the bytes left; false at their end.
class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_pData(data), m_Left(size) {}

    bool U32(uint32_t& value)
    {
        if (m_Left < 4)
            return false;
        value = V_ReadU32(m_pData);
        Skip(4);
        return true;
    }
    bool U8(uint8_t& value)
    {
        if (m_Left < 1)
            return false;
        value = *m_pData;
        Skip(1);
        return true;
    }
    // The count is consumed even when the units after it are missing. That does no harm here,
    // because DecodeRow gives up on the first failure and Decode then stops.
    bool Text(std::u16string& text)
    {
        if (m_Left < 2)
            return false;
        const size_t count = V_ReadU16(m_pData);
        Skip(2);
        if (m_Left < 2 * count)
            return false;
        text.resize(count);
        for (size_t i = 0; i < count; ++i)
            text[i] = static_cast<char16_t>(V_ReadU16(m_pData + 2 * i));
        Skip(2 * count);
        return true;
    }

private:
    void Skip(size_t count)
    {
        m_pData += count;
        m_Left -= count;
    }

    const uint8_t* m_pData;
    size_t m_Left;
};

bool DecodeRow(Reader& in, const std::vector<TableColumn>& columns, TableRow& row)
{
    uint8_t present = 0;
    if (!in.U32(row.m_ID) || !in.U8(present) || !in.Text(row.m_Name))
        return false;
    // Done after the read, so the reader has still moved past the full stored count.
    std::erase(row.m_Name, u'\0');
    // Only bit 0 counts: a byte of 2 decodes as absent, 3 as present.
    row.m_IsPresent = (present & 1) != 0;
    // Absent rows carry values as well, so the layout of a row does not depend on the flag.
    row.m_Values.resize(columns.size());
    for (size_t c = 0; c < columns.size(); ++c)
    {
        TableCell& cell = row.m_Values[c];
        uint32_t word = 0;
        if (IsTextColumn(columns[c].m_Type) ? !in.Text(cell.m_Text) : !in.U32(word))
            return false;
        // The same four bytes are kept in both forms, and the column type decides later which one
        // is used: 0x3F800000 gives the integer 1065353216 and the real 1.0. For a text column
        // both stay 0.
        cell.m_Integer = static_cast<int32_t>(word);
        cell.m_Real = std::bit_cast<float>(word);
    }
    return true;
}
} // namespace

std::vector<uint8_t> TableRowsCodec::Encode(const std::vector<TableColumn>& columns, const std::vector<TableRow>& rows)
{
    LittleEndianBuffer out;
    for (const TableRow& row : rows)
    {
        out.AppendU32(row.m_ID);
        out.AppendU8(row.m_IsPresent ? 1 : 0);
        EncodeText(out, row.m_Name);
        for (size_t c = 0; c < columns.size(); ++c)
        {
            // Missing values are written as defaults, since DecodeRow expects one for each column.
            const TableCell cell = c < row.m_Values.size() ? row.m_Values[c] : TableCell();
            if (IsTextColumn(columns[c].m_Type))
                EncodeText(out, cell.m_Text);
            else if (columns[c].m_Type == 1)
                out.AppendF32(cell.m_Real);
            else
                out.AppendI32(cell.m_Integer);
        }
    }
    return out.TakeBytes();
}

std::vector<TableRow> TableRowsCodec::Decode(const std::vector<TableColumn>& columns, const uint8_t* data, size_t size)
{
    std::vector<TableRow> rows;
    Reader in(data, size);
    // The row is replaced after each pass so that nothing carries over. A complete row takes at
    // least 7 bytes (ID, flag, name count), so the loop ends even with no columns.
    for (TableRow row; DecodeRow(in, columns, row); row = TableRow())
        rows.push_back(row);
    return rows;
}
