// Loads arbitrary bytes as the game database's resource pack or as a table file listed by a valid pack, or builds
// a pack whose names reach the string limits, and queries every row of what loaded. The first byte chooses, by its
// remainder of 8 (the costly third mode is the rarest):
//   0-3 the rest is the pack;
//   4-6 the rest is the one table file of a valid pack;
//   7 the rest gives the lengths and letters of an expansion's name, its archive suffix and a table's name (each
//     up to the longest string, so that together they pass it) of a pack whose table has a resource column.
// No input may crash, read out of range, raise an assertion or allocate beyond the run's memory limit.

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/fuzz/FuzzEngine.h"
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

// A name of the input's length (two bytes, up to the longest string) in one of its letters, as a narrow string
// record (a flag, the count with the terminating zero, the characters).
uint32_t PutLongName(std::vector<uint8_t>& out, const uint8_t*& data, size_t& size, char16_t& letter)
{
    uint32_t length = 1;
    letter = u'X';
    if (size >= 3)
    {
        length = V_ReadU16(data) % (V_STRING_ABSOLUTE_LARGEST_STRING_SIZE + 1);
        letter = static_cast<char16_t>(u'A' + data[2] % 26);
        data += 3, size -= 3;
    }
    out.push_back(1);
    uint8_t count[4];
    V_WriteU32(count, length + 1);
    out.insert(out.end(), count, count + 4);
    out.insert(out.end(), length, static_cast<uint8_t>(letter));
    out.push_back(0);
    return length;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    V_WriteU32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

// A pack of one expansion and one table whose names come from the input, written directly so that each input
// costs little, and one table file with a resource column, built once.
void FuzzLongNames(const uint8_t* data, size_t size)
{
    static const std::vector<uint8_t> s_Table = []
    {
        TableFileWriter table;
        table.m_HasResource = true;
        table.m_Columns = {{u"Version_X1", 3}, {u"Filename", 2}};
        table.m_Rows = {{1, u"MODEL_TREE", {TableCell::Integer(1), TableCell::Text(u"tree")}}};
        return table.Build();
    }();
    std::vector<uint8_t> pack(kPack, kPack + 38); // the header and its languages
    PutU32(pack, 1);
    PutU32(pack, 101);
    PutU32(pack, 1);
    pack.push_back(0);
    PutU32(pack, 1);
    char16_t letter = 0;
    PutLongName(pack, data, size, letter);
    pack.insert(pack.end(), 5, 0); // no text
    PutLongName(pack, data, size, letter);
    PutU32(pack, 1);
    PutU32(pack, 0);
    const uint32_t tableLength = PutLongName(pack, data, size, letter);
    // The table file lies beside the pack, named after its table.
    const std::u16string tablePath = u"\\fuzz\\" + std::u16string(tableLength, letter) + u".vqr";
    V_File::SetMemoryFile(tablePath.c_str(), s_Table.data(), uint32_t(s_Table.size()));
    LoadAndQuery(pack.data(), pack.size(), s_Table.data(), s_Table.size());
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
