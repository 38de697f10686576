// The lit-object drawer's work in one frame of a crowded view: 2,000 placed objects in view under the sun, the rim
// light and 64 point lights spread over a 256 x 256 map, each light reaching a handful of them. AssignLights gives
// every object its lights, then the objects are drawn batch by batch; the draws are counted, not rasterised, so
// what is measured is the drawer and the light switching. The target is at most 1 ms per frame.
#include "editor/bench/EditorBenchSession.h"

#include "editor/lights/Editor_ActualLightManager.h"
#include "editor/lights/Editor_LitObjectDrawer.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{
constexpr uint32_t kTiles = 256;
constexpr uint32_t kItems = 2000;
constexpr uint32_t kPointLights = 64;
constexpr float kPointLightRange = 12.0f;

// An object that counts its draws instead of queueing a model.
class CountedObject : public Editor_Object
{
public:
    void Draw() override { ++s_Draws; }
    static inline uint64_t s_Draws = 0;
};

class LitObjectsScene
{
public:
    LitObjectsScene() { m_Ready = Build(); }
    ~LitObjectsScene()
    {
        Editor_LitPlaceable::SetLights(nullptr);
        if (m_Session.IsReady())
        {
            Hub().m_ObjectManager.GetVisibleItems().RemoveAll();
            m_Session.Doc().m_LitObjectDrawer.Shutdown();
        }
        Editor_ActualLightManager::Shutdown();
    }
    bool IsReady() const { return m_Ready; }
    Editor_LitObjectDrawer& Drawer() { return m_Session.Doc().m_LitObjectDrawer; }
    Editor_PlaceableObjectsManager& Hub() { return m_Session.Doc().m_EditorObjectManager; }
    V_PointerList<Editor_Object>& Items() { return m_Items; }

private:
    bool Build()
    {
        if (!m_Session.IsReady())
            return false;
        CMedDoc& doc = m_Session.Doc();
        if (!m_Session.MakeNewLevel(m_NewLevel))
            return false;
        if (!Hub().IsInitialised() && !Hub().Init(&doc))
            return false;
        if (!Editor_ActualLightManager::Init() || !Drawer().Init(&doc))
            return false;
        Editor_LitPlaceable::SetLights(&Drawer());

        // A fixed sequence, so that every run lights the same objects.
        uint32_t seed = 2024;
        const auto next = [&seed](float size) {
            seed = seed * 1664525u + 1013904223u;
            return size * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int i = 0; i < 2; ++i)
        {
            const V_LightHandle hLight = Editor_ActualLightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
            if (hLight == V_INVALID_HANDLE)
                return false;
            hLight->element->m_IsEnabled = true;
        }
        for (uint32_t i = 0; i < kPointLights; ++i)
        {
            const V_LightHandle hLight = Editor_ActualLightManager::CreateLight(V_LIGHT_TYPE_POINT);
            if (hLight == V_INVALID_HANDLE)
                return false;
            auto* pLight = static_cast<Editor_ActualLight*>(hLight->element);
            pLight->m_IsEnabled = true;
            pLight->m_SortKey = i % 5;
            pLight->SetTerrainLayer(V_TERRAIN_LAYER_TOP);
            pLight->SetPosition(V_Vector(next(kTiles), next(kTiles), 4.0f));
            pLight->SetRange(kPointLightRange);
            Editor_ActualLightManager::m_VisibleLights.AddTail(pLight);
        }
        m_Items.Init(kItems, kItems);
        m_Objects.reserve(kItems);
        for (uint32_t i = 0; i < kItems; ++i)
        {
            m_Objects.push_back(std::make_unique<CountedObject>());
            CountedObject& object = *m_Objects.back();
            object.SetTerrainLayer(V_TERRAIN_LAYER_TOP);
            object.SetPosition(V_Vector(next(kTiles), next(kTiles), 2.0f));
            Hub().m_ObjectManager.GetVisibleItems().AddTail(&object);
            m_Items.AddTail(&object);
        }
        return true;
    }

    EditorBenchSession m_Session{"lit-object-drawer-bench-"};
    EditorBenchNewLevel m_NewLevel{kTiles};
    std::vector<std::unique_ptr<CountedObject>> m_Objects;
    V_PointerList<Editor_Object> m_Items;
    bool m_Ready = false;
};

LitObjectsScene& Scene()
{
    static LitObjectsScene scene;
    return scene;
}

// One frame: the lights assigned, then the objects drawn batch by batch.
void BM_AssignLightsAndDrawBatches(benchmark::State& state)
{
    LitObjectsScene& scene = Scene();
    if (!scene.IsReady())
    {
        state.SkipWithError("the scene of lit objects could not be made");
        return;
    }
    CountedObject::s_Draws = 0;
    for (auto _ : state)
    {
        scene.Drawer().AssignLights();
        scene.Drawer().DrawLitObjects(scene.Items());
    }
    state.counters["draws per frame"] =
        static_cast<double>(CountedObject::s_Draws) / static_cast<double>(state.iterations());
    state.counters["combinations"] = static_cast<double>(scene.Drawer().GetNumCombinations());
    state.counters["batches"] = static_cast<double>(scene.Drawer().GetBatchManager().GetNumBatches());
}
BENCHMARK(BM_AssignLightsAndDrawBatches)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
} // namespace
