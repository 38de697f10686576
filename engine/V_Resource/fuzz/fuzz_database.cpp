// Loads arbitrary bytes as the game database's resource pack, then as a table file listed by a valid pack, and
// queries every row of what loaded. No input may crash, read out of range or raise an assertion.

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/V_File.h"
#include "V_Standard/fuzz/FuzzEngine.h"

#include <cstdint>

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
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStartEngine();
    const uint8_t* bytes = size != 0 ? data : reinterpret_cast<const uint8_t*>("");
    V_File::SetMemoryFile(PACK, bytes, uint32_t(size));
    if (Open())
        QueryEverything();
    V_ToolResource::Shutdown();

    V_File::SetMemoryFile(PACK, kPack, sizeof(kPack));
    V_File::SetMemoryFile(TABLE, bytes, uint32_t(size));
    if (Open())
        QueryEverything();
    V_ToolResource::Shutdown();
    V_File::SetMemoryFile(TABLE, nullptr, 0);
    return 0;
}
