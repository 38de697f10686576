#pragma once
// Fixtures for the tests of running effects: a probe object that records what its flight path tells it, a flat
// ground at z = 0 as the host's hooks, and the effect system's pools started with randomness off.

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectDrawingData.h"
#include "V_Effects/V_EffectHost.h"
#include "V_Effects/V_EffectManager.h"
#include "V_Effects/V_EffectObject.h"
#include "V_Effects/V_EffectRandom.h"
#include "V_Effects/data/V_EffectData.h"

#include <gtest/gtest.h>

#include <vector>

class ProbeObject : public V_EffectObject
{
public:
    int32_t GetType() const override { return 2; }
    void Update(uint32_t) override {}
    void GetDrawKey(uint32_t, V_EffectDrawingData&) override {}
    void BuildGeometry(V_EffectVertex*, uint16_t*, uint32_t) override {}
    uint32_t GetVertexCount() const override { return 0; }
    uint32_t GetIndexCount() const override { return 0; }
    uint32_t GetTriangleCount() const override { return 0; }
    bool CollidesWithGround() const override { return m_Collides; }
    void Stop(uint32_t time, uint32_t eventTime, int32_t, int32_t) override
    {
        m_Stops.push_back({time, eventTime});
        m_IsDead = true;
    }
    void OnImpact(uint32_t, uint32_t eventTime, int32_t) override { m_Impacts.push_back(eventTime); }

    bool m_Collides = false;
    std::vector<std::pair<uint32_t, uint32_t>> m_Stops;
    std::vector<uint32_t> m_Impacts;
};

// The ground is the plane z = 0 everywhere.
struct FlatGround
{
    static float Clearance(const V_Vector& p, float radius, uint32_t) { return p.z - radius; }
    static void Normal(const V_Vector&, V_Vector& normal, uint32_t) { normal = V_VECTOR_Z_AXIS; }
    static bool Collide(V_EffectCollisionTest& test)
    {
        const float z0 = test.m_PreviousPosition.z;
        const float z1 = test.m_NewPosition.z;
        if (!(z1 < 0.0f && z0 >= 0.0f))
            return false;
        test.m_HitFraction = z0 / (z0 - z1);
        V_Vector::Lerp(test.m_PreviousPosition, test.m_NewPosition, test.m_HitFraction, test.m_HitPoint);
        test.m_HitPoint.z = 0.0f;
        test.m_Normal = V_VECTOR_Z_AXIS;
        return true;
    }

    FlatGround()
    {
        V_EffectHost::s_pClearance = Clearance;
        V_EffectHost::s_pSurfaceNormal = Normal;
        V_EffectHost::s_pCollision = Collide;
    }
    ~FlatGround() { V_EffectHost::ClearAll(); }
};

// A definition of one white sprite, size units wide, that comes out in a single burst and stays where it came out.
inline V_EffectDataHandle MakeStillSprite(float size)
{
    V_EffectDataHandle hData = V_EffectDataManager::Create();
    V_EffectData& data = *hData->element;
    data.SetLife(5000);
    V_ParticleData particle;
    particle.SetLife(4000);
    particle.AddKeyFrame(0.0f);
    V_ParticleDataKeyFrame* pKeyFrame = particle.FindKeyFrame(0.0f);
    pKeyFrame->m_Size.Set(size, size, 1.0f);
    pKeyFrame->m_Color = V_Color(0xFFFFFFFFu);
    data.AddParticleData(particle);
    V_EffectKeyFramedEmitterData emitter;
    emitter.m_ObjectType = V_EFFECT_OBJECT_PARTICLE;
    emitter.SetEmissionMode(V_EMISSION_SINGLE_BURST);
    emitter.m_MaxObjects = 1;
    emitter.AddKeyFrame(0.0f);
    emitter.GetKeyFrames().GetAt(0)->SetSpeed(0.0f);
    data.AddKeyFramedEmitterData(emitter);
    return hData;
}

// The effect system started, randomness off, and an effect-data manager for definitions built in code.
class EffectSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        V_EffectRandom::SetRandomnessEnabled(false);
        V_EffectHost::ClearAll();
        V_EffectManager::Init();
        V_EffectDataManager::Initialize(8, 8, nullptr);
    }
    void TearDown() override
    {
        V_EffectManager::Kill();
        V_EffectDataManager::Kill();
        V_EffectRandom::SetRandomnessEnabled(true);
        V_EffectHost::ClearAll();
    }
    // A definition of the given life with one key-framed emitter of the given kind and emission mode.
    V_EffectDataHandle MakeEffect(uint32_t life, bool isLooping, int32_t objectType, int32_t mode)
    {
        V_EffectDataHandle hData = V_EffectDataManager::Create();
        V_EffectData& data = *hData->element;
        data.SetLife(life);
        V_EffectKeyFramedEmitterData emitter;
        emitter.m_ObjectType = objectType;
        emitter.SetEmissionMode(mode);
        emitter.SetLife(life);
        emitter.AddKeyFrame(0.0f);
        data.AddKeyFramedEmitterData(emitter);
        data.SetLooping(isLooping);
        return hData;
    }
};
