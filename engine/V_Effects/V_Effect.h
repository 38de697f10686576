#pragma once
// One playing effect: a shared definition played at a position and orientation from a start time, for a life, once
// or in a loop. It owns the key-framed emitters of its definition, which launch further emitters and the visible
// objects. Effects come from the effect system's pool through an effect manager; callers never allocate them.

#include "V_Effects/data/V_EffectData.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_EffectEmitter;
class V_EffectManager;
class V_Matrix;

// The sound events effects start, installed by the host; without them effects play no sounds. Sounds are named
// by the host's handles, 0 for none.
struct V_EffectSoundHooks
{
    using StartHook = uint32_t (*)(int32_t soundNumber, const V_Vector& position);
    // False for a sound that no longer exists.
    using IsLoopingHook = bool (*)(uint32_t hSound);
    using MoveHook = bool (*)(uint32_t hSound, const V_Vector& position);
    // Stops at once, with no fade.
    using StopHook = void (*)(uint32_t hSound);

    static StartHook s_pStart;
    static IsLoopingHook s_pIsLooping;
    static MoveHook s_pMove;
    static StopHook s_pStop;
};

class V_Effect
{
public:
    V_Effect();
    ~V_Effect();
    V_Effect(const V_Effect&) = delete;
    V_Effect& operator=(const V_Effect&) = delete;

    void Reset();
    void Kill();
    bool SetData(V_EffectDataHandle hEffectData, bool isAttached);
    V_EffectData* GetData() const { return m_hEffectData ? m_hEffectData->element : nullptr; }
    V_EffectDataHandle GetDataHandle() const { return m_hEffectData; }

    void Start(uint32_t time);
    void Stop();
    void StopAt(uint32_t time);
    bool IsFinished(uint32_t time) const;
    void Update(uint32_t time);
    void OffsetTime(uint32_t delta);

    void SetOrientation(const V_Quat& orientation);
    bool UsesFixedOrientation();
    void SetTransform(const V_Matrix& transform);
    void SetDirection(const V_Vector& direction);
    void SetPosition(const V_Vector& position) { m_Position = position; }
    // Opacity of the objects (and intensity of the lights), clamped to 0..1; the scales are kept only when positive.
    void SetOpacity(float opacity) { m_Opacity = opacity < 0.0f ? 0.0f : (opacity > 1.0f ? 1.0f : opacity); }
    void SetLifeScale(float scale)
    {
        if (scale > 0.0f)
            m_LifeScale = scale;
    }
    void SetSizeScale(float scale)
    {
        if (scale > 0.0f)
            m_SizeScale = scale;
    }

    // 1 + (k - 1)(1 - detail): a reduced-detail factor k applies fully at detail 0 and not at all at detail 1.
    float GetDetailFactor(float factor) const { return 1.0f + (factor - 1.0f) * (1.0f - m_DetailLevel); }
    // The sound hook's sound, or 0 when no hook is installed.
    static uint32_t StartSound(int32_t soundNumber, const V_Vector& position);

    // Debug drawing: a small wire sphere at every launched emitter; at every effect light a small one and one of its
    // current range.
    void DrawEmitterMarkers();
    void DrawLightMarkers(uint32_t time);

    // Counts over the emitters and their objects.
    uint32_t CountObjects(int32_t objectType);
    uint32_t CountEffectLights() { return CountObjects(5); }
    uint32_t CountLiveObjects();
    uint32_t GetNumEmitters() const { return m_Emitters.GetSize(); }
    uint32_t GetMemorySize() const { return m_Emitters.GetMemoryUsage() + 126; }
    V_PointerList<V_EffectEmitter>& GetEmitters() { return m_Emitters; }

    bool IsDead() const { return m_IsDead; }
    bool IsRunning() const { return m_IsRunning; }

    V_EffectDataHandle m_hEffectData;
    int32_t m_EffectDataResourceID;
    int32_t m_LoadedDataID;
    bool m_IsAttached;
    bool m_IsDead;
    bool m_IsRunning;
    bool m_IsEnabled;
    bool m_IsUpdatedThisFrame;
    bool m_StartModelsAtZero;
    bool m_IsPaused;
    uint32_t m_Life;
    float m_LifeScale;
    float m_SizeScale;
    float m_EmissionScale;
    uint32_t m_StartTime;
    V_Color m_Color;
    V_Color m_SecondColor;
    V_Vector m_Position;
    V_Quat m_Orientation;
    V_Vector m_PreviousPosition;
    V_Quat m_PreviousOrientation;
    V_Vector m_WindOffset;
    V_Vector m_TargetPosition;
    float m_TargetRadius;
    float m_Opacity;
    float m_BeamFactor;
    float m_DetailLevel;
    uint32_t m_HostGroup;
    V_PointerList<V_EffectEmitter> m_Emitters;
    V_EffectManager* m_pManager;
    V_PointerList<V_Effect>::Node* m_hLiveNode;

private:
    void Relaunch(uint32_t time);
    void StartEmitters(uint32_t time, bool isRelaunch, uint32_t updateTime);
    // Every emitter killed at the time, returned to its pool and unlinked.
    void KillEmitters(uint32_t time);
    void ClearMembers();
};
