#include "V_Effects/V_Effect.h"

#include "EffectRunFixtures.h"
#include "V_Effects/V_EffectEmitter.h"
#include "V_Effects/V_EffectKeyFramedEmitter.h"
#include "V_Effects/V_EffectLight.h"
#include "V_Effects/V_EffectModelPool.h"
#include "V_Effects/data/V_EffectKeyFrameRecords.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/system/V_Limits.h"
#include "ScriptedMessageBoxes.h"

#include <set>

TEST_F(EffectSystemTest, LoopingEffectRestartsAtTheLastWholeLife)
{
    V_EffectDataHandle hData = MakeEffect(1000, true, V_EFFECT_OBJECT_PARTICLE, V_EMISSION_OVER_LIFE);
    V_EffectManager manager;
    V_EffectManager::EffectNode hNode = manager.AddEffect(hData, false);
    ASSERT_TRUE(hNode);
    V_Effect& effect = *hNode->element;
    effect.Start(0);
    EXPECT_EQ(effect.m_Life, 1000u);
    ASSERT_EQ(effect.GetNumEmitters(), 1u);

    effect.Update(3500);
    EXPECT_EQ(effect.m_StartTime, 3000u);
    // The first run's emitter is stopped at the end of its life; the new one started at 3000 and was brought up
    // to 3500.
    ASSERT_EQ(effect.GetNumEmitters(), 2u);
    V_EffectEmitter* pOld = effect.GetEmitters().GetHeadNode()->element;
    V_EffectEmitter* pNew = effect.GetEmitters().GetTailNode()->element;
    EXPECT_EQ(pOld->m_StartTime, 0u);
    EXPECT_FALSE(pOld->IsRunning());
    EXPECT_EQ(pNew->m_StartTime, 3000u);
    EXPECT_EQ(pNew->m_LastUpdateTime, 3500u);
    EXPECT_TRUE(pNew->IsRunning());
    // Holding no objects, the old one dies at the next update.
    effect.Update(3600);
    ASSERT_EQ(effect.GetNumEmitters(), 1u);
    EXPECT_EQ(effect.GetEmitters().GetHeadNode()->element, pNew);
    EXPECT_FALSE(effect.IsDead());
    manager.RemoveEffect(hNode);
}

TEST_F(EffectSystemTest, StartUpdateAndEndOfANonLoopingRun)
{
    V_EffectDataHandle hData = MakeEffect(1000, false, V_EFFECT_OBJECT_PARTICLE, V_EMISSION_OVER_LIFE);
    V_EffectManager manager;
    V_EffectManager::EffectNode hNode = manager.AddEffect(hData, false);
    V_Effect& effect = *hNode->element;
    effect.Start(100);
    ASSERT_EQ(manager.GetLiveEffects().GetSize(), 1u);
    // Starting a running effect does nothing.
    effect.Start(500);
    EXPECT_EQ(effect.m_StartTime, 100u);
    manager.Update(600);
    EXPECT_TRUE(effect.IsRunning());
    // At the end of its life the manager stops it; with no objects left its emitter dies and so does the effect.
    manager.Update(1100);
    EXPECT_FALSE(effect.IsRunning());
    manager.Update(1200);
    EXPECT_TRUE(effect.IsDead());
    EXPECT_EQ(manager.GetLiveEffects().GetSize(), 0u);
    EXPECT_EQ(manager.GetAllEffects().GetSize(), 1u);
    // Started again, it is live again.
    effect.Start(2000);
    EXPECT_EQ(manager.GetLiveEffects().GetSize(), 1u);
    manager.RemoveEffect(hNode);
    EXPECT_EQ(manager.GetAllEffects().GetSize(), 0u);
}

TEST_F(EffectSystemTest, ZeroLivesAreCountedAsOneMillisecond)
{
    V_EffectDataHandle hData = MakeEffect(1000, true, V_EFFECT_OBJECT_PARTICLE, V_EMISSION_CONTINUOUS);
    V_EffectData& data = *hData->element;
    data.SetLife(0);
    data.GetKeyFramedEmitterData(0)->m_Life = 0;
    V_EffectManager manager;
    V_EffectManager::EffectNode hNode = manager.AddEffect(hData, false);
    V_Effect& effect = *hNode->element;
    VorneTest::ExpectAssertion(u"m_Life > 0");
    VorneTest::ExpectAssertion(u"m_Life > 0");
    effect.Start(10);
    // Relaunching and emitting divide by the lives: a 1 ms life keeps them finite.
    effect.Update(20);
    effect.Update(5000);
    EXPECT_FALSE(effect.IsDead());
    V_EffectEmitter* pEmitter = effect.GetEmitters().GetHeadNode()->element;
    EXPECT_EQ(pEmitter->m_Life, 1u);
    manager.RemoveEffect(hNode);
}

TEST_F(EffectSystemTest, DirectionTurnsTheUpAxisOntoIt)
{
    V_Effect effect;
    effect.SetDirection(V_Vector(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(effect.m_Orientation, V_Quat());
    effect.SetDirection(V_Vector(0.0f, 0.0f, 2.0f));
    V_Vector up = V_VECTOR_Y_AXIS;
    effect.m_Orientation.RotateVector(up);
    EXPECT_TRUE(up.IsEqual(V_VECTOR_Z_AXIS, 1e-5f));
    EXPECT_FLOAT_EQ(effect.GetDetailFactor(5.0f), 1.0f);
    effect.m_DetailLevel = 0.0f;
    EXPECT_FLOAT_EQ(effect.GetDetailFactor(5.0f), 5.0f);
    EXPECT_EQ(V_Effect::StartSound(3, V_Vector()), 0u);
}

namespace
{
struct LightManagerOn
{
    LightManagerOn() { V_LightManager::Init(true); }
    ~LightManagerOn() { V_LightManager::Kill(); }
};
} // namespace

TEST_F(EffectSystemTest, EffectLightDrivesItsEngineLight)
{
    LightManagerOn lights;
    V_EffectLightData lightData;
    lightData.m_LightType = V_LIGHT_TYPE_SPOT;
    lightData.SetLife(1000);
    lightData.AddKeyFrame(0.0f);
    lightData.AddKeyFrame(0.5f);
    V_EffectLightDataKeyFrame* pFirst = lightData.FindKeyFrame(0.0f);
    pFirst->m_Interpolate = false;
    pFirst->m_Intensity = 0.8f;
    pFirst->m_Range = 10.0f;
    // Theta above phi: both end at phi.
    pFirst->m_InnerAngle = 0.9f;
    pFirst->m_OuterAngle = 0.5f;
    lightData.FindKeyFrame(0.5f)->m_LightOn = false;

    struct Case
    {
        float opacity;
        float sizeScale;
        float intensity;
        float range;
    };
    const Case cases[] = {{1.0f, 1.0f, 0.8f, 10.0f}, {0.0f, 1.0f, 0.0f, 10.0f}, {1.0f, 2.0f, 0.8f, 20.0f}};
    for (const Case& c : cases)
    {
        V_Effect effect;
        effect.m_Opacity = c.opacity;
        effect.m_SizeScale = c.sizeScale;
        V_EffectKeyFramedEmitter emitter;
        emitter.m_pParentEffect = &effect;
        V_EffectLight light;
        light.Start(&lightData, 100, &effect, &emitter, 1);
        ASSERT_TRUE(light.GetLightHandle());
        light.Update(200);
        V_Light* pLight = V_LightManager::GetLight(light.GetLightHandle());
        EXPECT_TRUE(pLight->m_IsEnabled);
        EXPECT_FLOAT_EQ(pLight->m_Intensity, c.intensity);
        EXPECT_FLOAT_EQ(pLight->m_Range, c.range);
        EXPECT_FLOAT_EQ(pLight->m_InnerAngle, 0.5f);
        EXPECT_FLOAT_EQ(pLight->m_OuterAngle, 0.5f);
        // A key frame that is off disables the light without destroying it.
        light.Update(700);
        EXPECT_EQ(V_LightManager::GetLight(light.GetLightHandle()), pLight);
        EXPECT_FALSE(pLight->m_IsEnabled);
        // The end of its life destroys it.
        light.Update(1100);
        EXPECT_TRUE(light.IsDead());
        EXPECT_FALSE(light.GetLightHandle());
    }
}

namespace
{
// Builds every model but the one of model data 13, and remembers what it was asked.
class RecordingModelHost : public V_EffectModelHost
{
public:
    bool BuildModel(uint32_t slot, uint32_t modelDataID) override
    {
        built.insert(slot);
        return modelDataID != 13;
    }
    void ResetModel(uint32_t slot) override { ++resets[slot]; }
    void SetColor(uint32_t, const V_ColorFloat&) override {}
    int32_t GetFirstAnimationState(uint32_t) override { return -1; }
    void SetAnimationState(uint32_t, int32_t, uint32_t) override {}
    void Update(uint32_t, uint32_t, const V_Matrix&) override {}
    void Draw(uint32_t) override {}
    V_Vector GetBoxHalfSizes(uint32_t) override { return V_Vector(); }
    void FlushDrawer() override { ++flushes; }
    void KillModelManager() override { ++kills; }

    std::set<uint32_t> built;
    uint32_t resets[V_EffectModelPool::kNumModels] = {};
    uint32_t flushes = 0;
    uint32_t kills = 0;
};
} // namespace

TEST(V_EffectModelPool, HandsOutAtMost512ModelsAndTakesThemBackTogether)
{
    RecordingModelHost host;
    V_EffectModelPool::SetHost(&host);
    V_EffectModelPool::Init();
    // A model that cannot be built goes back to the head of the free list.
    EXPECT_FALSE(V_EffectModelPool::AcquireModel(13));
    V_EffectModelNode* hFirst = V_EffectModelPool::AcquireModel(7);
    ASSERT_TRUE(hFirst);
    EXPECT_EQ(hFirst->m_Slot, 0u);
    EXPECT_EQ(V_EffectModelPool::GetModelID(hFirst), 7u);
    for (uint32_t i = 1; i < V_EffectModelPool::kNumModels; ++i)
        ASSERT_TRUE(V_EffectModelPool::AcquireModel(1000 + i));
    EXPECT_FALSE(V_EffectModelPool::AcquireModel(600));
    EXPECT_EQ(V_EffectModelPool::GetNumUsed(), 512u);
    EXPECT_EQ(V_EffectModelPool::GetNextNode(hFirst)->m_Slot, 1u);

    V_EffectModelPool::ReleaseModel(hFirst);
    EXPECT_EQ(V_EffectModelPool::GetModelID(hFirst), V_MAX_ULONG);
    EXPECT_EQ(host.resets[0], 1u);
    EXPECT_EQ(V_EffectModelPool::GetModelID(nullptr), V_MAX_ULONG);
    ASSERT_TRUE(V_EffectModelPool::AcquireModel(8));

    V_EffectModelPool::FlushDrawer();
    EXPECT_EQ(host.flushes, 1u);
    V_EffectModelPool::Kill();
    EXPECT_EQ(V_EffectModelPool::GetNumUsed(), 0u);
    EXPECT_EQ(host.resets[5], 1u);
    EXPECT_EQ(host.kills, 1u);
    V_EffectModelPool::SetHost(nullptr);
    // Without a host no model is built.
    V_EffectModelPool::Init();
    EXPECT_FALSE(V_EffectModelPool::AcquireModel(7));
    V_EffectModelPool::Kill();
}

TEST(V_EffectModelPool, KeyFramesHoldTheirModelUntilTheLastCopyGoes)
{
    RecordingModelHost host;
    V_EffectModelPool::SetHost(&host);
    V_EffectModelPool::Init();
    // A definition read again for every open of a level takes a model each time: the pool must not run dry.
    for (uint32_t read = 0; read < 2 * V_EffectModelPool::kNumModels; ++read)
    {
        V_ParticleDataKeyFrame keyFrame;
        keyFrame.SetEffectModel(V_EffectModelPool::AcquireModel(7));
        ASSERT_TRUE(keyFrame.m_hEffectModel) << read;
    }
    EXPECT_EQ(V_EffectModelPool::GetNumUsed(), 0u);

    V_EffectModelNode* hModel = nullptr;
    {
        auto* pOriginal = new V_ParticleDataKeyFrame;
        pOriginal->SetEffectModel(V_EffectModelPool::AcquireModel(9));
        hModel = pOriginal->m_hEffectModel;
        ASSERT_TRUE(hModel);
        V_ParticleDataKeyFrame copied(*pOriginal);
        V_ParticleDataKeyFrame assigned;
        assigned = copied;
        delete pOriginal;
        copied.Reset();
        EXPECT_EQ(V_EffectModelPool::GetModelID(hModel), 9u) << "one copy still holds it";
        EXPECT_EQ(assigned.m_hEffectModel, hModel);
        // Taking another model gives the first one back.
        assigned.SetEffectModel(V_EffectModelPool::AcquireModel(10));
        EXPECT_EQ(V_EffectModelPool::GetModelID(hModel), V_MAX_ULONG);
        EXPECT_EQ(V_EffectModelPool::GetNumUsed(), 1u);
    }
    EXPECT_EQ(V_EffectModelPool::GetNumUsed(), 0u);
    // Models the stop took back are not given back again by the key frames that held them.
    V_ParticleDataKeyFrame held;
    held.SetEffectModel(V_EffectModelPool::AcquireModel(11));
    V_EffectModelPool::Kill();
    V_EffectModelPool::Init();
    const uint32_t slot = held.m_hEffectModel->m_Slot;
    const uint32_t resetsBefore = host.resets[slot];
    held.Reset();
    EXPECT_EQ(host.resets[slot], resetsBefore);
    EXPECT_EQ(V_EffectModelPool::GetNumUsed(), 0u);
    V_EffectModelPool::Kill();
    V_EffectModelPool::SetHost(nullptr);
}
