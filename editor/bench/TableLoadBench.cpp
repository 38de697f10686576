// Opening the game database and loading one of the editor's tables from it, by the table's row count: the time
// must grow with the rows and no faster (every row's ID is looked up by its name).
#include "editor/database/MedDatabase.h"
#include "sampledata/ResourcePackWriter.h"
#include "sampledata/TableFileWriter.h"

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/V_Standard.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The pack and the table are served to the loader from memory under these two paths, and the
// table's file name is the one that the pack lists.
constexpr const char16_t* kPackPath = u"\\bench\\Database\\ZYN.vrp";
constexpr const char16_t* kTablePath = u"\\bench\\Database\\Clans.vqr";

void LoadClans(benchmark::State& state)
{
    // The comma expression gives the static a value, so Init runs once although the library calls
    // this function again for each row count and while it settles the iterations.
    static const bool s_Started = (V_Standard::Init(), true);
    (void)s_Started;
    const uint32_t numRows = static_cast<uint32_t>(state.range(0));
    TableFileWriter table;
    table.m_Columns = {{u"Name", V_TOOLRESOURCE_COLUMN_TEXT}};
    for (uint32_t id = 0; id < numRows; ++id)
    {
        // Row 12 gets the ID CLAN_12 and the text "Clan 12", so no two rows share a name in the
        // lookup.
        const std::u16string number(V_String(u"%u", id).GetBuffer());
        table.m_Rows.push_back({id, u"CLAN_" + number, {TableCell::Text(u"Clan " + number)}});
    }
    ResourcePackWriter pack;
    pack.m_Languages = {0};
    pack.m_TableNames = {u"Clans"};
    const std::vector<uint8_t> packBytes = pack.Build();
    const std::vector<uint8_t> tableBytes = table.Build();
    V_File::SetMemoryFile(kPackPath, packBytes.data(), static_cast<uint32_t>(packBytes.size()));
    V_File::SetMemoryFile(kTablePath, tableBytes.data(), static_cast<uint32_t>(tableBytes.size()));
    V_PathName path;
    path = kPackPath;
    for (auto _ : state)
    {
        MedDatabase database;
        // The pack must be open before LoadClans can find the table. The row count is checked so
        // that a short load cannot pass for a fast one.
        if (!V_ToolResource::Initialize(path) || !database.LoadClans() || database.m_NumEditorClanDatas != numRows)
            std::abort();
        // Teardown is timed as well, and makes the next iteration load from nothing.
        database.FreeTables();
        V_ToolResource::Shutdown();
    }
    V_File::SetMemoryFile(kPackPath, nullptr, 0);
    V_File::SetMemoryFile(kTablePath, nullptr, 0);
    state.SetComplexityN(numRows);
}
} // namespace

// Each count doubles the one before, so a linear load should take about twice as long each time.
BENCHMARK(LoadClans)->Arg(4250)->Arg(8500)->Arg(17000)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);
