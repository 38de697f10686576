#pragma once
// The rows of one game database table as a compact run of bytes, for the fuzz target of the editor's table loaders
// (which turns any bytes into rows of a table whose columns it keeps) and for that target's seeds. Per row: the ID
// (u32), a present byte (bit 0), the name (u16 count of UTF-16 units, then the units), then a value per column in
// column order: integers and flags as i32, reals as f32, texts as a name is. A row cut short by the end of the bytes
// is dropped. Names lose their zero units: the table's string pool separates its strings with one, so a name with
// one would be another table.

#include "sampledata/TableFileWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TableRowsCodec
{
std::vector<uint8_t> Encode(const std::vector<TableColumn>& columns, const std::vector<TableRow>& rows);
std::vector<TableRow> Decode(const std::vector<TableColumn>& columns, const uint8_t* data, size_t size);
} // namespace TableRowsCodec
