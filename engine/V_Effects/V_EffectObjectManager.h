#pragma once
// The fixed pools of visible effect objects, one per kind, built when the effect system starts: emitters take
// objects from here and give them back when they die, and nothing is allocated while a frame runs.

#include "V_Standard/V_PointerList.h"

#include <cstdint>

class V_EffectLight;
class V_EffectObject;

class V_EffectObjectManager
{
public:
    static constexpr uint32_t kDefaultEffectLights = 64;

    V_EffectObjectManager() = delete;

    // A capacity of 0 is raised to 1: each kind has at least one object.
    static void Init(uint32_t numEffectLights = kDefaultEffectLights);
    static void Reset();
    static void Kill();
    static V_EffectLight* GetEffectLight();
    // Back to the free list of its kind; null and other kinds are ignored.
    static void ReleaseObject(V_EffectObject* pObject);
    static uint32_t GetNumEffectLights() { return m_NumEffectLights; }
    // Particles, beams and effect lights together: the most objects one manager draws in a frame.
    static uint32_t GetMaxDrawObjects() { return m_NumEffectLights; }
    static uint32_t GetMemorySize();

private:
    static V_EffectLight* m_pEffectLights;
    static uint32_t m_NumEffectLights;
    static V_PointerList<V_EffectLight> m_FreeEffectLights;
};
