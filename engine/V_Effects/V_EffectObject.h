#pragma once
// The base of the visible effect objects (particles, beam nodes, beams, effect lights): the links to the effect and
// the emitter that made it, the flight path that moves it, its life and the viewer distance it is drawn by.

#include "V_Effects/V_EffectFlightPath.h"
#include "V_Effects/V_EffectTime.h"
#include "V_Effects/V_UVAnimation.h"
#include "V_Standard/system/V_Assert.h"

#include <cstdint>

class V_Effect;
class V_EffectEmitter;
struct V_EffectDrawingData;
struct V_EffectVertex;
class V_Matrix;
class V_EffectObjectData;

enum V_EffectObjectKind : int32_t
{
    V_EFFECT_KIND_PARTICLE = 2,
    V_EFFECT_KIND_BEAM_NODE = 3,
    V_EFFECT_KIND_BEAM = 4,
    V_EFFECT_KIND_LIGHT = 5,
};

class V_EffectObject
{
public:
    V_EffectObject();
    virtual ~V_EffectObject();
    V_EffectObject(const V_EffectObject&) = delete;
    V_EffectObject& operator=(const V_EffectObject&) = delete;

    virtual int32_t GetType() const = 0;
    virtual void Update(uint32_t time) = 0;
    virtual void ShiftTime(uint32_t delta);
    // compositionKey -1 is the definition's default composition; runEndAction lets the kind run its end events.
    virtual void Stop(uint32_t time, uint32_t eventTime, int32_t compositionKey, int32_t runEndAction);
    // Copies the composition entry of the key into the kind's definition (nothing for a kind without one).
    virtual void SetComposition(int32_t compositionKey);
    virtual void OnImpact(uint32_t time, uint32_t eventTime, int32_t value)
    {
        (void)time;
        (void)eventTime;
        (void)value;
    }
    virtual bool CollidesWithGround() const { return false; }
    virtual void GetDrawKey(uint32_t time, V_EffectDrawingData& key) = 0;
    virtual void BuildGeometry(V_EffectVertex* pVertices, uint16_t* pIndices, uint32_t baseIndex) = 0;
    virtual void GetModelTransform(V_Matrix& transform) { (void)transform; }
    virtual uint32_t GetVertexCount() const = 0;
    virtual uint32_t GetIndexCount() const = 0;
    virtual uint32_t GetTriangleCount() const = 0;
    // Its emitter stopped: looping kinds stop with it.
    virtual void OnEmitterStopped(uint32_t time) { (void)time; }
    // Placed and launched by its emitter.
    virtual void OnLaunched(uint32_t time) { (void)time; }

    // The kind's definition, null for none.
    virtual V_EffectObjectData* GetObjectData() const { return nullptr; }
    // The definition's event sound at the object's position, when it has one.
    void StartEventSound() const;

    // The construction state: no links, dead, no times, the flight path reset.
    void ResetObject();
    bool IsDead() const { return m_IsDead; }
    V_EffectFlightPath& GetFlightPath() { return m_FlightPath; }
    const V_EffectFlightPath& GetFlightPath() const { return m_FlightPath; }

    V_Effect* m_pParentEffect = nullptr;
    V_EffectEmitter* m_pParentEmitter = nullptr;
    V_EffectFlightPath m_FlightPath;
    bool m_IsDead = true;
    uint32_t m_Life = 0;
    uint32_t m_StartTime = 0;
    // 0 means none yet.
    uint32_t m_LastUpdateTime = 0;
    float m_DistanceSquared = 0.0f;
};

// The life of a new object or emitter: (life + random spread) scaled by the detail's life factor, rounded, then by
// the effect's life scale, rounded; 0 counts as 1 ms.
uint32_t V_EffectScaledLife(const V_Effect& effect, uint32_t life, uint32_t lifeSpread, float lifeDetailFactor);

// Takes the event and collision settings of a surface's composition (-1 the default) into an object definition
// and its flight path, so the next events and bounces follow that surface.
void V_EffectApplyComposition(V_EffectObjectData& data, int32_t compositionKey);

// When the key frame at the time names another texture animation than the key frame of the last update, the
// animation restarts from the new one at the moment its key frame began.
template <typename TKeyFramedData>
void V_EffectFollowUVKeyFrames(TKeyFramedData& data, V_UVAnimation& animation, uint32_t time, uint32_t lastUpdate,
                               uint32_t start, uint32_t life)
{
    auto* pAt = data.GetKeyFrame(V_EffectFraction(time, start, life));
    auto* pBefore = data.GetKeyFrame(V_EffectFraction(lastUpdate, start, life));
    V_ASSERT_MSG(pAt, u"pCurUVAnimationData");
    V_ASSERT_MSG(pBefore, u"pLastUVAnimationData");
    if (!pAt || !pBefore || pAt == pBefore || pAt->m_UVAnimationData == pBefore->m_UVAnimationData)
        return;
    animation.SetDataPointer(&pAt->m_UVAnimationData);
    animation.Start(start + V_EffectRoundMs(static_cast<float>(V_EffectClampLife(life)) * pAt->m_Time));
}
