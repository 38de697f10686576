// The objects mode's per-tick and per-frame work over a full map: 1,800 placed objects (the most a map holds)
// spread over a new 256 × 256 level seen whole from above. PickNearest is the hover pick of every input tick; the
// screen-list pass is what each frame does before drawing them: the hub's in-view lists emptied and filled again by
// the document's culler.
#include "editor/bench/EditorBenchSession.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "mfc/app/CFrameWnd.h"
#include "mfc/app/CView.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
constexpr uint32_t kTiles = 256;
constexpr uint32_t kPlacedObjects = 1800;

class BenchNewLevel : public MedNewLevelSource
{
public:
    bool AskNewLevel(MedNewLevelSettings& settings) override
    {
        settings.m_TerrainSet[V_TERRAIN_LAYER_TOP] = 0;
        settings.m_MapWidth = settings.m_MapDepth = kTiles;
        return true;
    }
};

// The view through which the document is the main frame's active one, as placed objects find it.
class BenchView : public CView
{
public:
    void OnDraw(CDC*) override {}
};

class PlacedObjectsLevel
{
public:
    PlacedObjectsLevel() { m_Ready = Build(); }
    ~PlacedObjectsLevel()
    {
        AfxGetApp()->m_pMainWnd = nullptr;
        m_Frame.SetActiveView(nullptr, FALSE);
        m_View.m_pDocument = nullptr;
    }
    bool IsReady() const { return m_Ready; }
    CMedDoc& Doc() { return m_Session.Doc(); }
    Editor_PlaceableObjectsManager& Hub() { return m_Session.Doc().m_EditorObjectManager; }

    // Every placed object in view, as the culler reports them for a view of the whole map.
    void FillVisibleLists()
    {
        Hub().ClearVisibleLists();
        Doc().m_VisibilityCuller.UpdateDirtyNodes(false);
        Doc().m_VisibilityCuller.FindVisibleObjects();
    }

private:
    bool Build()
    {
        if (!m_Session.IsReady())
            return false;
        CMedDoc& doc = Doc();
        m_View.m_pDocument = &doc;
        m_Frame.SetActiveView(&m_View, FALSE);
        AfxGetApp()->m_pMainWnd = &m_Frame;
        if (!m_Session.MakeNewLevel(m_NewLevel))
            return false;
        Editor_PlaceableObjectsManager& hub = Hub();
        if (!hub.IsInitialised() && !hub.Init(&doc))
            return false;
        const EditorObjectData* pType = hub.GetPlaceableData(0, PLACEABLE_OBJECT_TYPE_OBJECT);
        if (pType == nullptr || pType->m_ModelID == V_MAX_ULONG)
            return false;
        // Rows of objects 5 units apart, each a little off the grid so that no two share a distance to the eye.
        const uint32_t perRow = 45;
        const float zero[3] = {};
        for (uint32_t i = 0; i < kPlacedObjects; ++i)
        {
            Editor_Object* pObject = hub.m_ObjectManager.CreateObject(0, doc.TakeNextGUID(), 1, pType->m_ModelID, 0,
                                                                      V_TERRAIN_LAYER_TOP);
            if (pObject == nullptr)
                return false;
            const float x = 10.0f + 5.0f * static_cast<float>(i % perRow) + 0.01f * static_cast<float>(i % 7);
            const float y = 10.0f + 5.0f * static_cast<float>(i / perRow);
            hub.SetUpPlacedItem(*pObject, V_TERRAIN_LAYER_TOP,
                                V_Vector(x, y, doc.m_TerrainManager.GetHeight(V_TERRAIN_LAYER_TOP, x, y)), zero,
                                V_Vector(1.0f, 1.0f, 1.0f));
        }
        const float centre = static_cast<float>(kTiles) / 2.0f;
        V_Rasterizer::SetViewMatrix(V_Vector(centre, centre - 60.0f, 260.0f), V_Vector(centre, centre, 0.0f),
                                    V_Vector(0.0f, 0.0f, 1.0f));
        FillVisibleLists();
        return hub.m_ObjectManager.GetVisibleItems().GetSize() == kPlacedObjects;
    }

    EditorBenchSession m_Session{"placed-objects-bench-"};
    BenchNewLevel m_NewLevel;
    CFrameWnd m_Frame;
    BenchView m_View;
    bool m_Ready = false;
};

PlacedObjectsLevel& Level()
{
    static PlacedObjectsLevel level;
    return level;
}

// The hover pick of one input tick, the cursor ray running from the eye down through one object after another.
void BM_PickNearest(benchmark::State& state)
{
    PlacedObjectsLevel& level = Level();
    if (!level.IsReady())
    {
        state.SkipWithError("the level of placed objects could not be made");
        return;
    }
    level.FillVisibleLists();
    V_Vector eye, target, up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    const V_PointerList<Editor_Placeable>& items = level.Hub().m_ObjectManager.GetItems();
    auto* node = items.GetHeadNode();
    uint32_t hits = 0;
    for (auto _ : state)
    {
        const V_Vector& aim = node->element->GetPosition();
        V_Vector direction(aim.x - eye.x, aim.y - eye.y, aim.z + 1.0f - eye.z);
        direction.Normalize();
        if (level.Hub().PickNearest(eye, direction) != nullptr)
            ++hits;
        node = node->next != nullptr ? node->next : items.GetHeadNode();
    }
    state.counters["hit share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PickNearest)->Unit(benchmark::kMillisecond);

// The per-frame screen-list pass: the in-view lists emptied and refilled by the culler.
void BM_ScreenListPass(benchmark::State& state)
{
    PlacedObjectsLevel& level = Level();
    if (!level.IsReady())
    {
        state.SkipWithError("the level of placed objects could not be made");
        return;
    }
    for (auto _ : state)
    {
        level.FillVisibleLists();
        benchmark::DoNotOptimize(level.Hub().m_ObjectManager.GetVisibleItems().GetSize());
    }
    state.counters["in view"] = static_cast<double>(level.Hub().m_ObjectManager.GetVisibleItems().GetSize());
}
BENCHMARK(BM_ScreenListPass)->Unit(benchmark::kMillisecond);
} // namespace
