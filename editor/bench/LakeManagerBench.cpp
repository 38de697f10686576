// The lake manager's share of one tick and one frame: Animate (waves, ripples, surface animation of every visible
// lake) and Draw (the current layer's lakes through their lit drawers) with twenty lakes on the 256 × 256 sample
// level, headless, into the view's swap chain (the window's 1024 × 768, as the view's frame draws), the camera high
// over the map so that every lake is in view. Goal: at most 3 ms for both, the median of --benchmark_repetitions=5 on
// an otherwise idle machine. As the 3D view's frame bench, it runs once per rasterizer thread count (8 and 2) unless
// LP_NUM_THREADS is set; LP_NUM_THREADS=0 rasterizes on the drawing thread, the one-core figure. Each draw is
// finished by GL. The triangles counter is the water triangles one frame fills; draws, submitted and
// vertices are what the frame hands the device (draws, triangles with the strips' joins, vertices the draws name).
// VORNE_TEST_PNG_DIR names a folder for a picture of the lakes alone, animated to a fixed time.

#include "BenchThreadCounts.h"
#include "EditorViewBench.h"
#include "game/Level.h"

#include "editor/lakes/Editor_Water.h"
#include "editor/lakes/Editor_WaterManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Standard.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/water/V_WaterManager.h"
#include "d3d9/reference/GLReferenceScene.h"
#include "win32/Win32Heap.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr UINT kWidth = 1024;
constexpr UINT kHeight = 768;
constexpr uint32_t kLevelSide = 256;
constexpr uint32_t kNumLakes = 20;
constexpr uint32_t kFirstLakeID = 11;
constexpr uint32_t kLakeSide = 12;
constexpr uint32_t kPictureTime = 4000;
const HWND kBenchViewWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5b1a));

// The editor with the sample level open and twenty lakes on its top layer, seen from high over the map's centre.
class LakeScene : public EditorViewBench
{
public:
    LakeScene() : EditorViewBench("vorne-lakes-", kBenchViewWindow, kWidth, kHeight, kLevelSide)
    {
        if (!IsReady() || !AddLakes())
            return;
        m_HasLakes = true;
        const float centre = static_cast<float>(kLevelSide) * 0.5f;
        // The view's frame draws into its swap chain, of the window's size, not into the device's own back buffer.
        V_Rasterizer::SetSwapChain(View().m_hSwapChain);
        V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
        V_Rasterizer::SetViewMatrix(V_Vector(centre, centre, 150.0f), V_Vector(centre, centre, 0.0f),
                                    V_Vector(0.0f, 1.0f, 0.0f));
        V_WaterManager::UpdateVisibility();
    }

    bool HasLakes() const { return m_HasLakes; }
    uint32_t CountLakesInView()
    {
        uint32_t count = 0;
        for (auto* hLake = Doc().m_WaterManager.GetUsedList().GetHeadNode(); hLake; hLake = hLake->next)
            if (V_Water* pWater = hLake->element->GetWaterObject(); pWater && !pWater->m_VisibleLeafNodes.IsEmpty())
                ++count;
        return count;
    }

    // Two per water tile of the visible leaves.
    uint32_t CountWaterTriangles()
    {
        uint32_t count = 0;
        for (auto* hLake = Doc().m_WaterManager.GetUsedList().GetHeadNode(); hLake; hLake = hLake->next)
        {
            V_Water* pWater = hLake->element->GetWaterObject();
            if (!pWater)
                continue;
            V_PointerList<V_WaterSubQuadTreeLeafNode>::Node* hLeaf = nullptr;
            for (V_WaterSubQuadTreeLeafNode* pLeaf = pWater->m_VisibleLeafNodes.GetHead(hLeaf); pLeaf;
                 pLeaf = pWater->m_VisibleLeafNodes.GetNextNode(hLeaf, hLeaf))
                for (uint32_t y = pLeaf->GetTileY(); y < pLeaf->GetTileY() + pWater->m_NumTilesDeepPerLeafNode; ++y)
                    for (uint32_t x = pLeaf->GetTileX(); x < pLeaf->GetTileX() + pWater->m_NumTilesAcrossPerLeafNode;
                         ++x)
                        if (x < pWater->m_NumTilesAcross && y < pWater->m_NumTilesDeep &&
                            (pWater->m_pWaterVertices[y * pWater->m_NumVertsAcross + x].m_Flags &
                             V_WATER_VERTEX_NOT_WATER) == 0)
                            count += 2;
        }
        return count;
    }

    void Animate(uint32_t time) { Doc().m_WaterManager.Animate(&Doc(), time); }

    void Draw()
    {
        V_Rasterizer::BeginScene();
        V_Rasterizer::EnableLighting(true);
        V_Rasterizer::EnableZBuffer(true);
        V_Rasterizer::EnableZWrites(false);
        V_Rasterizer::EnableAlphaBlend(true);
        V_Rasterizer::SetDefaultMaterial();
        Doc().m_WaterManager.Draw();
        V_Rasterizer::EndScene();
    }

    // The lakes' share of a frame, finished by GL, so that its time holds the rasterizer's work on them too and no
    // frame's work runs on into the next. The present, a copy of the whole frame, belongs to the view's frame.
    void DrawFinished()
    {
        Draw();
        GLReferenceFinishDevice(V_Rasterizer::GetDirect3DDevice());
    }

    // What one frame of the lakes hands the device.
    D3D9CallCounter CountFrame()
    {
        D3D9CallCounter* pCounter = D3D9GetCallCounter(V_Rasterizer::GetDirect3DDevice());
        if (pCounter == nullptr)
            return {};
        const D3D9CallCounter before = *pCounter;
        pCounter->Reset();
        Draw();
        const D3D9CallCounter frame = *pCounter;
        *pCounter = before;
        return frame;
    }

    // The random ripple drops start from a fixed seed, so that pictures of two builds compare.
    void SavePicture()
    {
        for (auto* hLake = Doc().m_WaterManager.GetUsedList().GetHeadNode(); hLake; hLake = hLake->next)
            if (V_Water* pWater = hLake->element->GetWaterObject())
                pWater->GetRippleManager().m_Random.Seed(kPictureTime);
        Animate(kPictureTime);
        V_Rasterizer::BeginScene();
        V_Rasterizer::SetClearColor(V_Color(V_COLOR_GREY));
        V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
        V_Rasterizer::EndScene();
        Draw();
        V_Rasterizer::PresentScene();
        SavePresentedPicture("lake-manager-bench");
    }

private:
    // Twenty lakes of 10 × 10 interior vertices in a grid over the top layer, their water a unit over the ground.
    bool AddLakes()
    {
        V_Terrain* pGround = Doc().m_LevelSystem.GetTerrain(V_TERRAIN_LAYER_TOP);
        if (!pGround)
            return false;
        const uint32_t across = pGround->GetNumVertsAcross();
        Editor_WaterManager& lakes = Doc().m_WaterManager;
        for (uint32_t i = 0; i < kNumLakes; ++i)
        {
            const uint32_t lakeID = kFirstLakeID + i;
            const uint32_t left = 12 + (i % 5) * 48, bottom = 12 + (i / 5) * 60;
            float highest = -1.0e9f;
            for (uint32_t y = bottom; y < bottom + kLakeSide; ++y)
                for (uint32_t x = left; x < left + kLakeSide; ++x)
                {
                    V_TerrainVertex* pVertex = pGround->GetVertex(y * across + x);
                    const bool inside =
                        x > left && y > bottom && x + 1 < left + kLakeSide && y + 1 < bottom + kLakeSide;
                    pVertex->m_ApplicationFlags = (pVertex->m_ApplicationFlags & 0xFF00u) | lakeID << LAKE_ID_SHIFT |
                                                  (inside ? LAKE_STATE_INTERIOR : LAKE_STATE_EDGE);
                    highest = std::max(highest, pVertex->m_Height);
                }
            Editor_Water* pLake = lakes.CreateLakeWithID(lakeID);
            if (!pLake)
                return false;
            pLake->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
            pLake->m_WaterLevel = highest + 1.0f;
            pLake->AddWaveFunction();
        }
        lakes.RebuildLakesFromTerrain(&Doc());
        lakes.RebuildAllLakes();
        return true;
    }

    bool m_HasLakes = false;
};

LakeScene*& Scene()
{
    static LakeScene* s_pScene = nullptr;
    return s_pScene;
}

// The tick and the frame together (the goal), then each alone.
template <bool animates, bool draws> void BM_LakeManager(benchmark::State& state)
{
    LakeScene* pScene = Scene();
    if (pScene == nullptr || !pScene->HasLakes())
    {
        state.SkipWithError("the sample level or its lakes were not made");
        return;
    }
    uint32_t time = 1000;
    for (auto _ : state)
    {
        if (animates)
            pScene->Animate(time);
        if (draws)
            pScene->DrawFinished();
        time += 16;
    }
    state.counters["lakes_in_view"] = static_cast<double>(pScene->CountLakesInView());
    state.counters["triangles"] = static_cast<double>(pScene->CountWaterTriangles());
    if (draws)
    {
        // What the frame hands the device: the draws, the triangles they submit (strip joins included) and the
        // vertices their ranges name, which a software rasterizer transforms.
        const D3D9CallCounter frame = pScene->CountFrame();
        state.counters["draws"] = static_cast<double>(frame.Draws());
        state.counters["submitted"] = static_cast<double>(frame.Triangles());
        state.counters["vertices"] = static_cast<double>(frame.VerticesNamed());
    }
}
BENCHMARK(BM_LakeManager<true, true>)
    ->Name("BM_LakeManagerAnimateAndDraw")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinWarmUpTime(1.0);
BENCHMARK(BM_LakeManager<true, false>)->Name("BM_LakeManagerAnimate")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LakeManager<false, true>)->Name("BM_LakeManagerDraw")->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (!VorneBench::IsThreadCountRun(argc, argv, exitCode))
        return exitCode;
    Win32KeepLargeFreedBlocks();
    V_Standard::Init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        LakeScene scene;
        Scene() = &scene;
        if (scene.HasLakes())
            scene.SavePicture();
        std::printf("LP_NUM_THREADS=%s\n", std::getenv("LP_NUM_THREADS"));
        benchmark::RunSpecifiedBenchmarks();
        Scene() = nullptr;
    }
    benchmark::Shutdown();
    V_Standard::Shutdown();
    return 0;
}
