#pragma once
// The fixed pools of visible effect objects, one per kind, built when the effect system starts: emitters take
// objects from here and give them back when they die, and nothing is allocated while a frame runs.

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/containers/V_PoolStorage.h"

#include <cstdint>

class V_Beam;
class V_BeamNode;
class V_EffectLight;
class V_EffectObject;
class V_Particle;

class V_EffectObjectManager
{
public:
    static constexpr uint32_t kDefaultParticles = 2048;
    static constexpr uint32_t kDefaultBeamNodes = 2048;
    static constexpr uint32_t kDefaultBeams = 256;
    static constexpr uint32_t kDefaultEffectLights = 64;

    V_EffectObjectManager() = delete;

    // A capacity of 0 is raised to 1: each kind has at least one object.
    static void Init(uint32_t numParticles = kDefaultParticles, uint32_t numBeamNodes = kDefaultBeamNodes,
                     uint32_t numBeams = kDefaultBeams, uint32_t numEffectLights = kDefaultEffectLights);
    static void Reset();
    static void Kill();
    static V_Particle* GetParticle();
    static V_BeamNode* GetBeamNode();
    static V_Beam* GetBeam();
    static V_EffectLight* GetEffectLight();
    // Back to the free list of its kind; null and other kinds are ignored.
    static void ReleaseObject(V_EffectObject* pObject);
    static uint32_t GetNumParticles() { return m_Particles.m_Count; }
    static uint32_t GetNumFreeParticles() { return m_Particles.m_Free.GetSize(); }
    // Particles, beams and effect lights together: the most objects one manager draws in a frame.
    static uint32_t GetMaxDrawObjects() { return m_Particles.m_Count + m_Beams.m_Count + m_EffectLights.m_Count; }
    static uint32_t GetMemorySize();

private:
    // One kind's array and the free list over it.
    template <typename T> struct Pool
    {
        V_PoolStorage<T> m_Objects;
        uint32_t m_Count = 0;
        V_PointerList<T> m_Free;

        void Create(uint32_t count, const char16_t* name);
        void Refill();
        void Destroy();
        // The head of the free list, built when it is lent out for the first time.
        T* Take();
        uint32_t GetMemorySize(uint32_t perObject) const;
    };

    static Pool<V_Particle> m_Particles;
    static Pool<V_BeamNode> m_BeamNodes;
    static Pool<V_Beam> m_Beams;
    static Pool<V_EffectLight> m_EffectLights;
};
