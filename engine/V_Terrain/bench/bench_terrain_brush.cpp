// One brush step of the terrain editor on a 512 × 512 terrain: the heights of a 90 × 90 block of vertices change,
// then the planes and normals the change made stale are rebuilt and the static buffers of the sub-quad-trees under
// the block are filled again. The editor's input tick is 1 ms; a brush step must leave room for drawing.

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Standard.h"
#include "V_Terrain/V_TerrainInitParams.h"
#include "V_Terrain/V_TerrainManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>

namespace
{
constexpr uint32_t BLOCK_FIRST = 200;
constexpr uint32_t BLOCK_SIZE = 90;

V_Terrain* StartTerrain()
{
    // The software GL gives back and faults in its per-call memory unless glibc keeps it.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    V_Standard::Init();
    V_RasterizerInitParams params;
    params.m_Resolution = 2;
    params.m_IsWindowed = true;
    if (!V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150))))
        return nullptr;
    V_TerrainManager::Init(1, V_TerrainArchives());
    V_TerrainInitParams initParams;
    initParams.SetGridResolution(1.0f);
    initParams.SetWorldSize(512.0f, 512.0f);
    initParams.SetNumTextureChannels(1);
    initParams.SetTextureChannelCommon(0, true);
    initParams.SetTextureChannelTiles(0, 2, 2);
    initParams.SetNumTextureCoordinateSets(1);
    initParams.SetNumTextureCoordinates(0, 2);
    initParams.SetTextureCoordinateSetTiles(0, 2, 2);
    initParams.SetNumTilesPerSubQuadTree(32, 32);
    initParams.SetNumTilesPerTerrainComposition(2, 2);
    initParams.m_MaxTilesAcrossPerLeafNode = initParams.m_MaxTilesDeepPerLeafNode = 2;
    initParams.m_NumActiveTextureCoordinateSets = 1;
    initParams.m_TerrainSetID = 0;
    return V_TerrainManager::GetTerrainObject(V_TerrainManager::CreateTerrain(initParams));
}

// What a brush's edit made stale: the planes of the tiles around the block's vertices, the normals one ring further,
// and the sub-quad-trees that hold them.
struct Brush
{
    V_Terrain* pTerrain = nullptr;
    V_CopyList<uint32_t> planes, normals;
    V_PointerList<V_TerrainSubQuadTree> touched;
    float lift = 0.0f;

    Brush()
    {
        static V_Terrain* pStarted = StartTerrain();
        pTerrain = pStarted;
        if (!pTerrain)
            return;
        const uint32_t across = pTerrain->GetNumVertsAcross();
        for (uint32_t row = BLOCK_FIRST - 1; row <= BLOCK_FIRST + BLOCK_SIZE; ++row)
            for (uint32_t column = BLOCK_FIRST - 1; column <= BLOCK_FIRST + BLOCK_SIZE; ++column)
            {
                normals.AddTail(row * across + column);
                if (row < BLOCK_FIRST + BLOCK_SIZE && column < BLOCK_FIRST + BLOCK_SIZE)
                    planes.AddTail(row * across + column);
            }
        const uint32_t tiles = pTerrain->GetNumTilesAcrossPerSubQuadTree();
        for (uint32_t j = (BLOCK_FIRST - 1) / tiles; j <= (BLOCK_FIRST + BLOCK_SIZE) / tiles; ++j)
            for (uint32_t i = (BLOCK_FIRST - 1) / tiles; i <= (BLOCK_FIRST + BLOCK_SIZE) / tiles; ++i)
                touched.AddTail(pTerrain->GetSubQuadTree(i, j));
    }

    void Raise()
    {
        lift += 0.25f;
        for (uint32_t row = BLOCK_FIRST; row < BLOCK_FIRST + BLOCK_SIZE; ++row)
            for (uint32_t column = BLOCK_FIRST; column < BLOCK_FIRST + BLOCK_SIZE; ++column)
                pTerrain->SetVertexHeight(column, row, lift + static_cast<float>((column + row) % 7) * 0.1f);
    }
};

// The whole step: heights, planes and normals, buffers.
void BrushStep(benchmark::State& state)
{
    Brush brush;
    if (!brush.pTerrain)
    {
        state.SkipWithError("no terrain");
        return;
    }
    for (auto _ : state)
    {
        brush.Raise();
        brush.pTerrain->RebuildSurface(brush.planes, brush.normals);
        brush.pTerrain->FillStaticBuffers(brush.touched);
    }
    state.counters["vertices"] = BLOCK_SIZE * BLOCK_SIZE;
    state.counters["subquadtrees"] = brush.touched.GetSize();
}
BENCHMARK(BrushStep)->Unit(benchmark::kMicrosecond);

// Its parts: heights with the planes and normals, and heights with the buffers.
void BrushSurface(benchmark::State& state)
{
    Brush brush;
    for (auto _ : state)
    {
        brush.Raise();
        brush.pTerrain->RebuildSurface(brush.planes, brush.normals);
    }
}
BENCHMARK(BrushSurface)->Unit(benchmark::kMicrosecond);

// The buffers refresh what changed since their last fill, so they are measured after the heights alone.
void BrushBuffers(benchmark::State& state)
{
    Brush brush;
    for (auto _ : state)
    {
        brush.Raise();
        brush.pTerrain->FillStaticBuffers(brush.touched);
    }
}
BENCHMARK(BrushBuffers)->Unit(benchmark::kMicrosecond);
} // namespace
