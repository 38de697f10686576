#pragma once
// The start-up and shutdown of the effect system (its pools of effects, emitters, objects and models, and its
// drawer), and the effect manager, one per owner (the document's level, a preview), which holds the owner's
// effects, runs them every frame and collects the objects to draw.

#include "V_Effects/data/V_EffectData.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_Effect;
class V_EffectObject;

class V_EffectManager
{
public:
    using EffectNode = V_PointerList<V_Effect>::Node*;

    static constexpr uint32_t kMaxEffects = 1024;

    // Process-wide: the pools and the drawer.
    static bool Init();
    static void Kill();
    static V_Effect* AcquireEffect(V_EffectDataHandle hEffectData, bool isAttached);
    static void ReleaseEffect(V_Effect* pEffect);
    static uint32_t GetSystemMemorySize();
    // Objects one manager may draw in a frame: particles, beams and effect lights together.
    static uint32_t GetMaxDrawObjects();

    V_EffectManager();
    ~V_EffectManager();
    V_EffectManager(const V_EffectManager&) = delete;
    V_EffectManager& operator=(const V_EffectManager&) = delete;

    // The effect is bound but not started; null when the pool is empty.
    EffectNode AddEffect(V_EffectDataHandle hEffectData, bool isAttached);
    EffectNode AddEffectByID(uint32_t resourceID, bool isAttached);
    void RemoveEffect(EffectNode hNode);
    void RemoveAll();
    void Update(uint32_t time);
    void ActivateEffect(V_Effect* pEffect);
    void DeactivateEffect(EffectNode hNode);
    void AddDrawObject(V_EffectObject* pObject);
    uint32_t CountEnabledEffects();
    // Debug drawing of every effect's emitter and light markers.
    void DrawDebug(uint32_t time);
    void OffsetTime(uint32_t delta);
    uint32_t GetMemorySize() const;

    const V_Vector& GetEyePosition() const { return m_EyePosition; }
    void SetEyePosition(const V_Vector& eye) { m_EyePosition = eye; }
    V_PointerList<V_Effect>& GetAllEffects() { return m_AllEffects; }
    V_PointerList<V_Effect>& GetLiveEffects() { return m_LiveEffects; }
    V_PointerList<V_EffectObject>& GetDrawObjects() { return m_DrawObjects; }
    uint32_t GetNumEffectsUpdated() const { return m_NumEffectsUpdated; }

    V_Vector m_EyePosition;
    bool m_IsInitialized = false;
    uint32_t m_NumTrianglesDrawn = 0;
    uint32_t m_NumObjectsDrawn = 0;
    uint32_t m_NumEffectsUpdated = 0;

private:
    void SizeLists();

    V_PointerList<V_Effect> m_AllEffects;
    V_PointerList<V_Effect> m_LiveEffects;
    V_PointerList<V_EffectObject> m_DrawObjects;

    static V_Effect* m_pEffects;
    static uint32_t m_NumEffects;
    static V_PointerList<V_Effect> m_FreeEffects;
};
