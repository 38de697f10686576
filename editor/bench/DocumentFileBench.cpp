// Opening and saving a level in the editor, the document's whole path (the level file, the editor terrains and
// records, the passability maps and the regions), against the floors of reading the file and expanding its
// vertex blocks, and of compressing the blocks and writing the file. The level has two 512 × 512 layers of hills
// with painted impassable strips and two pathing categories with regions (one of them in regions of at most 16
// tiles a side), made with the editor's New and saved once before anything is measured. The open also reports the
// heap the open level holds above the engine's own (the editor started, no level yet), in all and per grid vertex.
#include "editor/bench/EditorBenchSession.h"
#include "game/Level.h"
#include "game/pathing/PathingData.h"
#include "sampledata/level/LevelFileFloor.h"

#include "V_Standard/files/V_File.h"
#include "V_Terrain/V_Terrain.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t kTiles = 512;
constexpr uint32_t kVertexBlockBytes = (kTiles + 1) * (kTiles + 1) * 20;
constexpr uint32_t kGridVertices = 2 * (kTiles + 1) * (kTiles + 1);

// The bytes the process's heap hands out, the software GL's buffers and textures among them.
size_t HeapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

class AnswerNewLevel : public MedNewLevelSource
{
public:
    bool AskNewLevel(MedNewLevelSettings& settings) override
    {
        settings.m_TerrainSet[V_TERRAIN_LAYER_TOP] = 0;
        settings.m_TerrainSet[V_TERRAIN_LAYER_BOTTOM] = 1;
        settings.m_Height[V_TERRAIN_LAYER_BOTTOM] = -40.0f;
        settings.m_MapWidth = settings.m_MapDepth = kTiles;
        return true;
    }
};

// Hills steep enough to close some slopes to each category.
float HillHeight(uint32_t column, uint32_t row, uint32_t layer)
{
    const float x = static_cast<float>(column), y = static_cast<float>(row);
    return std::sin(x * 0.09f + static_cast<float>(layer)) * std::cos(y * 0.07f) * 9.0f +
           std::sin((x + y) * 0.023f) * 14.0f;
}

class EditorLevel
{
public:
    EditorLevel() : m_Session("editor-file-bench-")
    {
        m_Path = m_Session.Root() + u"\\bench.hvm";
        m_EngineBytes = HeapBytesInUse();
        m_Ready = MakeLevel();
        if (m_Ready)
            m_Floor = std::make_unique<LevelFileFloor>(m_Path, std::vector<uint32_t>{kVertexBlockBytes});
        m_Ready = m_Ready && m_Floor->IsReady();
    }

    bool IsReady() const { return m_Ready; }
    CMedDoc& Doc() { return m_Session.Doc(); }
    const std::u16string& Path() const { return m_Path; }
    LevelFileFloor& Floor() { return *m_Floor; }
    uint32_t FileSize() const { return m_Floor->GetFileSize(); }
    // The heap the document's level holds above what the started editor held before it had one.
    double LevelBytes() const { return static_cast<double>(HeapBytesInUse()) - static_cast<double>(m_EngineBytes); }

private:
    bool MakeLevel()
    {
        if (!m_Session.IsReady())
            return false;
        CMedDoc& doc = m_Session.Doc();
        if (doc.m_NumEditorPathingCategoryDatas < 2)
            return false;
        // Both categories with regions, the first in small ones, as a map for several unit sizes has them.
        EditorPathingCategoryData* rows = doc.m_pEditorPathingCategoryData;
        rows[0].m_MaxSlope = 40.0f;
        rows[0].m_HasRegions = true;
        rows[0].m_MaxRegionSize = 16;
        rows[1].m_MaxSlope = 25.0f;
        rows[1].m_HasRegions = true;
        rows[1].m_MaxRegionSize = 0;
        if (!m_Session.MakeNewLevel(m_NewLevel))
            return false;
        doc.m_LevelSystem.m_MapName = u"Bench";
        for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        {
            V_Terrain* pTerrain = doc.m_LevelSystem.GetTerrain(layer);
            if (pTerrain == nullptr)
                return false;
            for (uint32_t row = 0; row < pTerrain->GetNumVertsDeep(); ++row)
                for (uint32_t column = 0; column < pTerrain->GetNumVertsAcross(); ++column)
                    pTerrain->SetVertexHeight(column, row, HillHeight(column, row, layer));
            pTerrain->RebuildSurface();
            V_BitArray* pPainted = doc.m_LevelSystem.GetUserImpassabilityMap(layer, 1);
            if (pPainted == nullptr)
                return false;
            for (uint32_t y = 0; y < kTiles; ++y)
                if (y % 128 < 100)
                    pPainted->SetBit(y * kTiles + 300 + layer * 40, false);
        }
        return doc.OnSaveDocument(m_Path.c_str()) != FALSE;
    }

    EditorBenchSession m_Session;
    std::u16string m_Path;
    AnswerNewLevel m_NewLevel;
    std::unique_ptr<LevelFileFloor> m_Floor;
    size_t m_EngineBytes = 0;
    bool m_Ready = false;
};

EditorLevel& Bench()
{
    static EditorLevel level;
    return level;
}

bool Ready(benchmark::State& state, const EditorLevel& level)
{
    if (!level.IsReady())
        state.SkipWithError("the level could not be made");
    return level.IsReady();
}

uint32_t NumRegions(CMedDoc& doc)
{
    uint32_t regions = 0;
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
        for (uint32_t category = 0; category < doc.m_NumEditorPathingCategoryDatas; ++category)
            if (const PathingData* pData = doc.m_LevelSystem.GetPathingData(layer, category); pData && pData->m_pRegions)
                regions += pData->m_pRegions->GetNumRegions();
    return regions;
}

void BM_ReadFileAndExpandBlocks(benchmark::State& state)
{
    EditorLevel& level = Bench();
    if (!Ready(state, level))
        return;
    for (auto _ : state)
        if (!level.Floor().ReadAndExpand(level.Path()))
            state.SkipWithError("a block did not expand");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * level.FileSize());
}
BENCHMARK(BM_ReadFileAndExpandBlocks)->Unit(benchmark::kMillisecond);

void BM_OpenLevelInEditor(benchmark::State& state)
{
    EditorLevel& level = Bench();
    if (!Ready(state, level))
        return;
    for (auto _ : state)
        if (!level.Doc().OnOpenDocument(level.Path().c_str()))
            state.SkipWithError("the level did not open");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * level.FileSize());
    state.counters["regions"] = NumRegions(level.Doc());
    state.counters["level_MB"] = level.LevelBytes() / 1.0e6;
    state.counters["bytes_per_vertex"] = level.LevelBytes() / kGridVertices;
}
BENCHMARK(BM_OpenLevelInEditor)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0);

void BM_CompressBlocksAndWriteFile(benchmark::State& state)
{
    EditorLevel& level = Bench();
    if (!Ready(state, level))
        return;
    const std::u16string copy = level.Path() + u".floor";
    for (auto _ : state)
        if (!level.Floor().CompressAndWrite(copy))
            state.SkipWithError("the file was not written");
    V_File::DeleteFile(copy.c_str());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * level.FileSize());
}
BENCHMARK(BM_CompressBlocksAndWriteFile)->Unit(benchmark::kMillisecond);

// Saves of a level that nothing changed since it was opened or last saved.
void BM_SaveLevelInEditor(benchmark::State& state)
{
    EditorLevel& level = Bench();
    if (!Ready(state, level))
        return;
    for (auto _ : state)
        if (!level.Doc().OnSaveDocument(level.Path().c_str()))
            state.SkipWithError("the level was not saved");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * level.FileSize());
}
BENCHMARK(BM_SaveLevelInEditor)->Unit(benchmark::kMillisecond);

// Saves after the designer painted one tile impassable (and back): the passability and the regions of that
// category are built again.
void BM_SaveLevelInEditorAfterPainting(benchmark::State& state)
{
    EditorLevel& level = Bench();
    if (!Ready(state, level))
        return;
    Level& levelSystem = level.Doc().m_LevelSystem;
    V_BitArray* pPainted = levelSystem.GetUserImpassabilityMap(V_TERRAIN_LAYER_TOP, 0);
    const PassabilityMap* pPassable = levelSystem.GetPassMap(V_TERRAIN_LAYER_TOP, 0);
    uint32_t tile = kTiles * kTiles / 2;
    while (tile < kTiles * kTiles && !pPassable->IsPassable(tile))
        ++tile;
    bool passable = true;
    for (auto _ : state)
    {
        pPainted->SetBit(tile, passable = !passable);
        if (!level.Doc().OnSaveDocument(level.Path().c_str()))
            state.SkipWithError("the level was not saved");
    }
    // The file goes back to what the floors measured, whatever order the benchmarks run in.
    pPainted->SetBit(tile, true);
    if (!level.Doc().OnSaveDocument(level.Path().c_str()))
        state.SkipWithError("the level was not saved back");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * level.FileSize());
}
BENCHMARK(BM_SaveLevelInEditorAfterPainting)->Unit(benchmark::kMillisecond);
} // namespace
