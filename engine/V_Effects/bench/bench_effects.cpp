// One frame of effects at the editor's load: 2,000 live particles updated (flight paths, key frames, UV
// animation) and then drawn through the effect updater and drawer on the headless device.

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectManager.h"
#include "V_Effects/V_EffectRandom.h"
#include "V_Effects/V_EffectUpdater.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Standard.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <malloc.h>

namespace
{
constexpr uint32_t kEffects = 4;
constexpr uint32_t kParticlesPerEffect = 500;

bool StartEffectBench()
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
        return false;
    V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
    V_Rasterizer::SetViewMatrix(V_Vector(0.0f, -30.0f, 5.0f), V_Vector(), V_Vector(0.0f, 0.0f, 1.0f));
    V_EffectRandom::Seed(3);
    V_EffectManager::Init();
    V_EffectDataManager::Initialize(kEffects, kEffects, nullptr);
    return true;
}

void DrawFrame(V_EffectManager& manager, uint32_t time)
{
    V_Rasterizer::BeginScene();
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    V_EffectUpdater::Update(manager, time);
    V_Rasterizer::EndScene();
}

// A fountain: a continuous emitter keeping 500 particles that rise, spin and fall under gravity.
V_EffectDataHandle MakeFountain()
{
    V_EffectDataHandle hData = V_EffectDataManager::Create();
    V_EffectData& data = *hData->element;
    data.SetLife(100000);
    V_ParticleData particle;
    particle.SetLife(2000);
    particle.AddKeyFrame(0.0f);
    particle.AddKeyFrame(1.0f);
    particle.FindKeyFrame(1.0f)->m_Color = V_Color(0x00FF8000u);
    V_EffectFlightPathKeyFrame* pPath = particle.GetFlightPathData().FindKeyFrame(0.0f);
    pPath->m_GravityScale = 0.5f;
    pPath->m_SpinRate = 1.0f;
    data.AddParticleData(particle);
    V_EffectKeyFramedEmitterData emitter;
    emitter.m_ObjectType = V_EFFECT_OBJECT_PARTICLE;
    emitter.SetEmissionMode(V_EMISSION_CONTINUOUS);
    emitter.SetLife(100000);
    emitter.m_MaxObjects = kParticlesPerEffect;
    emitter.AddKeyFrame(0.0f);
    V_EffectEmitterKeyFrame* pKeyFrame = emitter.GetKeyFrames().GetAt(0);
    pKeyFrame->m_Interval = 4;
    pKeyFrame->SetConeAngleZ(1.0f);
    pKeyFrame->SetConeAngleX(1.0f);
    data.AddKeyFramedEmitterData(emitter);
    data.SetLooping(true);
    return hData;
}

void BM_EffectFrame(benchmark::State& state)
{
    static const bool s_IsStarted = StartEffectBench();
    if (!s_IsStarted)
    {
        state.SkipWithError("no headless device");
        return;
    }
    // Built once: the benchmark calls this function again for each run length.
    static V_EffectManager s_Manager;
    static uint32_t s_Time = 1;
    V_EffectManager& manager = s_Manager;
    if (s_Time == 1)
    {
        for (uint32_t i = 0; i < kEffects; ++i)
        {
            V_EffectManager::EffectNode hNode = manager.AddEffect(MakeFountain(), false);
            hNode->element->SetPosition(V_Vector(static_cast<float>(i) * 4.0f - 6.0f, 0.0f, 0.0f));
            hNode->element->Start(1);
        }
        // Warm up until every fountain holds its 500.
        for (; s_Time < 3000; s_Time += 16)
        {
            manager.Update(s_Time);
            DrawFrame(manager, s_Time);
        }
    }
    uint32_t& time = s_Time;
    for (auto _ : state)
    {
        time += 16;
        manager.Update(time);
        const uint32_t drawn = manager.GetDrawObjects().GetSize();
        DrawFrame(manager, time);
        benchmark::DoNotOptimize(drawn);
        state.counters["particles"] = drawn;
    }
}
BENCHMARK(BM_EffectFrame)->Unit(benchmark::kMillisecond);
} // namespace
