// Loads arbitrary bytes as the game database's resource pack or as a table file listed by a valid pack, or builds
// a pack whose names reach the string limits, and queries every row of what loaded. The first byte chooses, by its
// remainder of 8 (the costly third mode is the rarest):
//   0-3 the rest is the pack;
//   4-6 the rest is the one table file of a valid pack;
//   7 the rest gives the lengths and letters of an expansion's name, its archive suffix and a table's name (each
//     up to the longest string, so that together they pass it) of a pack whose table has a resource column.
// No input may crash, read out of range, raise an assertion or allocate beyond the run's memory limit.

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/V_File.h"
#include "V_Standard/V_LittleEndian.h"
#include "V_Standard/fuzz/FuzzEngine.h"
#include "sampledata/ResourcePackWriter.h"
#include "sampledata/TableFileWriter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
constexpr const char16_t* PACK = u"\\fuzz\\ZYN.vrp";
constexpr const char16_t* TABLE = u"\\fuzz\\T.vqr";

bool Open()
{
    V_PathName path;
    path = PACK;
    return V_ToolResource::Initialize(path);
}

void QueryEverything()
{
    for (uint32_t t = 0; t < V_ToolResource::GetNumTables(); ++t)
    {
        uint32_t count = 0;
        V_ToolResource::GetEnumCount(t, count);
        if (!V_ToolResource::BeginQuery(t))
            continue;
        V_String name, latest, values[8], arks[4];
        V_ToolResource::BindEnumName(&name);
        V_ToolResource::BindLatestArk(&latest);
        for (uint32_t c = 0; c < 8; ++c)
            V_ToolResource::BindColumn(c, &values[c]);
        for (uint32_t v = 0; v < 4; ++v)
            V_ToolResource::BindVersionArk(v, &arks[v]);
        for (int pass = 0; pass < 2; ++pass)
        {
            while (V_ToolResource::FetchRow())
            {
            }
            V_ToolResource::RewindQuery();
        }
        V_ToolResource::EndQuery();
    }
}

// A pack of version 102 with no languages or expansions and the one table "T".
// clang-format off
const uint8_t kPack[] = {
    102, 0, 0, 0,                                                   // version
    0, 0, 0, 0, 0, 0, 0, 0,                                         // not interpreted
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,     // four empty header strings
    0, 0,                                                           // two byte fields
    0, 0, 0, 0,                                                     // no languages
    0, 0, 0, 0,                                                     // no expansions
    1, 0, 0, 0,                                                     // one table
    0, 0, 0, 0,                                                     // its word
    0, 2, 0, 0, 0, 'T', 0, 0, 0,                                    // its name
};
// clang-format on
static_assert(sizeof(kPack) == 59);

// A text of the input's length (two bytes, up to the longest string the writers can write) in one of its letters.
std::u16string LongName(const uint8_t*& data, size_t& size)
{
    if (size < 3)
        return u"X";
    const uint32_t length = V_ReadU16(data) % V_STRING_ABSOLUTE_LARGEST_STRING_SIZE;
    const char16_t letter = static_cast<char16_t>(u'A' + data[2] % 26);
    data += 3, size -= 3;
    return std::u16string(length, letter);
}

void LoadAndQuery(const uint8_t* pack, size_t packSize, const uint8_t* table, size_t tableSize)
{
    V_File::SetMemoryFile(PACK, pack, uint32_t(packSize));
    V_File::SetMemoryFile(TABLE, table, uint32_t(tableSize));
    if (Open())
        QueryEverything();
    V_ToolResource::Shutdown();
    V_File::SetMemoryFile(PACK, nullptr, 0);
    V_File::SetMemoryFile(TABLE, nullptr, 0);
}

void FuzzLongNames(const uint8_t* data, size_t size)
{
    ResourcePackExpansion expansion;
    expansion.m_FirstNumber = 1;
    expansion.m_Name = LongName(data, size);
    expansion.m_ArkSuffix = LongName(data, size);
    ResourcePackWriter pack;
    pack.m_Expansions = {expansion};
    const std::u16string tableName = LongName(data, size);
    pack.m_TableNames = {tableName};
    TableFileWriter table;
    table.m_HasResource = true;
    const std::u16string flagColumn = u"Version_" + expansion.m_Name;
    table.m_Columns = {{flagColumn.substr(0, V_STRING_ABSOLUTE_LARGEST_STRING_SIZE - 1), 3}, {u"Filename", 2}};
    table.m_Rows = {{1, u"MODEL_TREE", {TableCell::Integer(1), TableCell::Text(u"tree")}}};
    const std::vector<uint8_t> packBytes = pack.Build(), tableBytes = table.Build();
    // The table file lies beside the pack, named after its table.
    const std::u16string tablePath = u"\\fuzz\\" + tableName + u".vqr";
    V_File::SetMemoryFile(tablePath.c_str(), tableBytes.data(), uint32_t(tableBytes.size()));
    LoadAndQuery(packBytes.data(), packBytes.size(), tableBytes.data(), tableBytes.size());
    V_File::SetMemoryFile(tablePath.c_str(), nullptr, 0);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    FuzzStartEngine();
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;
    const uint32_t mode = data[0] % 8;
    if (mode < 4)
        LoadAndQuery(restSize != 0 ? rest : kPack, restSize, nullptr, 0);
    else if (mode < 7)
        LoadAndQuery(kPack, sizeof(kPack), restSize != 0 ? rest : kPack, restSize);
    else
        FuzzLongNames(rest, restSize);
    return 0;
}
