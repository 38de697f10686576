/*
 * Plays an effect definition over time: a random life is drawn, key-framed emitters are taken from
 * the emitter pool, updated, and given back once they die. The usual path is SetData, which resets
 * the effect, then placement and scales, then Start, then repeated Update. A looping effect is
 * relaunched when its life runs out; any other lingers until its last emitter is gone and is then
 * marked dead. Start, Relaunch, IsFinished and OffsetTime share the timing in m_StartTime and
 * m_Life. The remaining functions orient the effect, count its objects and draw debug markers.
 */
#include "V_Effects/V_Effect.h"

#include "V_Effects/V_EffectEmitter.h"
#include "V_Effects/V_EffectEmitterManager.h"
#include "V_Effects/V_EffectKeyFramedEmitter.h"
#include "V_Effects/V_EffectLight.h"
#include "V_Effects/V_EffectManager.h"
#include "V_Effects/V_EffectObject.h"
#include "V_Effects/V_EffectRandom.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTSphere.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

V_EffectSoundHooks::StartHook V_EffectSoundHooks::s_pStart = nullptr;
V_EffectSoundHooks::IsLoopingHook V_EffectSoundHooks::s_pIsLooping = nullptr;
V_EffectSoundHooks::MoveHook V_EffectSoundHooks::s_pMove = nullptr;
V_EffectSoundHooks::StopHook V_EffectSoundHooks::s_pStop = nullptr;

V_Effect::V_Effect()
{
    m_Position.Clear();
    m_Orientation.SetIdentity();
    m_PreviousPosition.Clear();
    m_PreviousOrientation.SetIdentity();
    m_WindOffset.Clear();
    m_TargetPosition.Clear();
    m_Emitters.Init(V_EFFECT_MAX_EMITTERS, V_EFFECT_MAX_EMITTERS);
    // Reset asserts that the effect is dead, so the flag is set before the call.
    m_IsDead = true;
    m_pManager = nullptr;
    m_hLiveNode = nullptr;
    Reset();
}

V_Effect::~V_Effect()
{
    m_IsDead = true;
    m_Emitters.FreeAll();
}

void V_Effect::ClearMembers()
{
    m_hEffectData = nullptr;
    m_EffectDataResourceID = -1;
    m_LoadedDataID = -1;
    m_IsAttached = false;
    m_IsDead = true;
    m_IsRunning = false;
    m_IsEnabled = true;
    m_IsUpdatedThisFrame = true;
    m_StartModelsAtZero = false;
    m_IsPaused = false;
    m_Life = 0;
    m_LifeScale = 1.0f;
    m_SizeScale = 1.0f;
    m_EmissionScale = 1.0f;
    m_StartTime = 0;
    m_Color = V_Color(0xFFFFFFFFu);
    m_SecondColor = V_Color(0xFF000000u);
    m_Position.Clear();
    m_Orientation.SetIdentity();
    m_PreviousPosition.Clear();
    m_PreviousOrientation.SetIdentity();
    m_WindOffset.Clear();
    m_TargetPosition.Clear();
    m_TargetRadius = 0.1f;
    m_Opacity = 1.0f;
    m_BeamFactor = 1.0f;
    m_DetailLevel = 1.0f;
    m_HostGroup = 0;
    m_pManager = nullptr;
    m_hLiveNode = nullptr;
}

// An emitter is unlinked before it is killed and released, so the list does not hold one that is
// already back in the pool. The loop ends when the empty list yields null.
void V_Effect::KillEmitters(uint32_t time)
{
    while (V_EffectEmitter* pEmitter = m_Emitters.RemoveHead())
    {
        pEmitter->Kill(time, 0);
        V_EffectEmitterManager::ReleaseEmitter(pEmitter);
    }
}

void V_Effect::Reset()
{
    V_ASSERT(m_IsDead);
    // Must run before ClearMembers, which zeroes m_StartTime and m_Life: the emitters are killed
    // as of the effect's planned end, for instance 1000 + 300 = 1300.
    KillEmitters(m_StartTime + m_Life);
    ClearMembers();
    m_Emitters.RemoveAll();
}

void V_Effect::Kill()
{
    if (m_pManager && !m_IsDead)
        m_pManager->DeactivateEffect(m_hLiveNode);
    m_hLiveNode = nullptr;
    m_IsDead = true;
    Reset();
}

// Binding data begins with Kill, which wipes position, scales, colours and m_pManager too, so set
// those after this call. A null handle returns false and leaves the effect reset. A handle whose
// element is null is accepted, and the resource ID stays at -1.
bool V_Effect::SetData(V_EffectDataHandle hEffectData, bool isAttached)
{
    Kill();
    if (!hEffectData)
        return false;
    m_hEffectData = hEffectData;
    m_IsAttached = isAttached;
    if (V_EffectData* pData = GetData())
        m_EffectDataResourceID = static_cast<int32_t>(pData->GetResourceID());
    return true;
}

uint32_t V_Effect::StartSound(int32_t soundNumber, const V_Vector& position)
{
    return V_EffectSoundHooks::s_pStart ? V_EffectSoundHooks::s_pStart(soundNumber, position) : 0;
}

void V_Effect::Start(uint32_t time)
{
    if (m_IsRunning)
        return;
    // Stopped but not yet dead: the effect is deactivated and its leftover emitters killed, so
    // that the new run starts with an empty list and a single activation.
    if (!m_IsDead)
    {
        if (m_pManager)
            m_pManager->DeactivateEffect(m_hLiveNode);
        m_hLiveNode = nullptr;
        KillEmitters(time);
    }
    V_EffectData* pData = GetData();
    if (!pData)
        return;
    m_IsDead = false;
    m_IsRunning = true;
    m_StartTime = time;
    // The spread is drawn once per Start; the rounds of a loop reuse the same m_Life.
    m_Life = pData->GetLife() + V_EffectRandom::GetRandomInt(pData->GetLifeSpread());
    V_ASSERT(m_Life > 0);
    if (m_pManager)
        m_pManager->ActivateEffect(this);
    m_PreviousPosition = m_Position;
    m_PreviousOrientation = m_Orientation;
    StartEmitters(time, false, time);
}

// One key-framed emitter per definition, each bound and started at the time; a relaunch skips definitions whose
// continuous emitter still runs and brings the new emitters up to the update time.
void V_Effect::StartEmitters(uint32_t time, bool isRelaunch, uint32_t updateTime)
{
    V_EffectData* pData = GetData();
    for (uint32_t i = 0; i < pData->GetNumKeyFramedEmitterDatas(); ++i)
    {
        // On a relaunch the list still holds emitters of earlier rounds, so the cap can be reached
        // before the definitions run out. The remaining definitions then sit out this round.
        if (m_Emitters.GetSize() >= V_EFFECT_MAX_EMITTERS)
            break;
        V_EffectKeyFramedEmitterData* pEmitterData = pData->GetKeyFramedEmitterData(i);
        V_ASSERT_MSG(pEmitterData, u"pKeyFramedEmitterData");
        if (!pEmitterData)
            continue;
        // Emission mode 0 is the continuous one. An emitter is matched by its definition pointer,
        // and one that no longer runs does not block a new one.
        if (isRelaunch && pEmitterData->GetEmissionMode() == 0)
        {
            bool isStillRunning = false;
            V_PointerList<V_EffectEmitter>::Node* hNode = nullptr;
            for (V_EffectEmitter* pEmitter = m_Emitters.GetHead(hNode); pEmitter;
                 pEmitter = m_Emitters.GetNextNode(hNode, hNode))
                if (pEmitter->GetData() == pEmitterData && pEmitter->IsRunning())
                    isStillRunning = true;
            if (isStillRunning)
                continue;
        }
        V_EffectKeyFramedEmitter* pEmitter = V_EffectEmitterManager::GetKeyFramedEmitter();
        if (!pEmitter)
            continue;
        pEmitter->Init(pEmitterData, time, this);
        pEmitter->Start(time);
        m_Emitters.AddTail(pEmitter);
        // The new emitter was started at the round's start, which lies in the past; this update
        // covers the time from there to now.
        if (isRelaunch)
            pEmitter->Update(updateTime);
    }
}

// Each emitter stops at its own last update time, not at a time it has not reached yet. The effect
// is not dead at this point: Update goes on running the emitters until the list is empty.
void V_Effect::Stop()
{
    if (!m_IsRunning)
        return;
    m_IsRunning = false;
    V_PointerList<V_EffectEmitter>::Node* hNode = nullptr;
    for (V_EffectEmitter* pEmitter = m_Emitters.GetHead(hNode); pEmitter; pEmitter = m_Emitters.GetNextNode(hNode, hNode))
        pEmitter->Stop(pEmitter->m_LastUpdateTime);
}

void V_Effect::StopAt(uint32_t time)
{
    if (!m_IsRunning)
        return;
    m_IsRunning = false;
    V_PointerList<V_EffectEmitter>::Node* hNode = nullptr;
    for (V_EffectEmitter* pEmitter = m_Emitters.GetHead(hNode); pEmitter; pEmitter = m_Emitters.GetNextNode(hNode, hNode))
        pEmitter->Stop(time);
}

// Also true for an effect that was stopped or has no data, while a running loop never finishes by
// time. The age is an unsigned difference, so the time must not lie before m_StartTime. With start
// 1000 and life 300, a single run is finished from 1300 on.
bool V_Effect::IsFinished(uint32_t time) const
{
    const V_EffectData* pData = GetData();
    if (!m_IsRunning || !pData)
        return true;
    return !pData->IsLooping() && time - m_StartTime >= m_Life;
}

// Moves m_StartTime forward by whole lives without replaying the rounds in between, so the loop
// keeps its rhythm after a long gap. With start 1000, life 300 and time 1950, 950 / 300 gives 3,
// the new start is 1900 and the new emitters are brought up to 1950.
void V_Effect::Relaunch(uint32_t time)
{
    V_ASSERT_MSG(time > m_StartTime + m_Life, u"visualTime > m_StartTime + m_Life");
    if (!GetData())
        return;
    // A life of 0 is counted as 1 ms so that the loop still advances.
    const uint32_t life = V_EffectClampLife(m_Life);
    if (m_StartTime + life < time)
        m_StartTime += life * ((time - m_StartTime) / life);
    StartEmitters(m_StartTime, true, time);
}

void V_Effect::Update(uint32_t time)
{
    V_EffectData* pData = GetData();
    if (m_IsDead || !pData)
        return;
    if (m_IsRunning && pData->IsLooping() && time > m_StartTime + m_Life)
        Relaunch(time);

    V_PointerList<V_EffectEmitter>::Node* hNode = m_Emitters.GetHeadNode();
    while (hNode)
    {
        // The next node is read first, because this one may be removed from the list below.
        V_PointerList<V_EffectEmitter>::Node* hNext = hNode->next;
        V_EffectEmitter* pEmitter = hNode->element;
        pEmitter->Update(time);
        if (pEmitter->IsDead())
        {
            m_Emitters.RemoveAt(hNode);
            V_EffectEmitterManager::ReleaseEmitter(pEmitter);
        }
        hNode = hNext;
    }

    // An effect that was stopped or has outlived its life stays alive while emitters remain, so
    // they can play out. It dies in the update that finds the list empty.
    if (m_IsRunning && !IsFinished(time))
    {
        if (pData->IsLooping() && time > m_StartTime + m_Life)
            Relaunch(time);
    }
    else if (m_Emitters.IsEmpty())
        m_IsDead = true;
    // Stored after the emitter loop: while the emitters update, the previous pair still holds the
    // transform of the last update.
    m_PreviousPosition = m_Position;
    m_PreviousOrientation = m_Orientation;
}

// Shifts the effect and its emitters by the same amount, which keeps their ages unchanged. A
// paused effect is left as it is.
void V_Effect::OffsetTime(uint32_t delta)
{
    if (m_IsPaused)
        return;
    m_StartTime += delta;
    V_PointerList<V_EffectEmitter>::Node* hNode = nullptr;
    for (V_EffectEmitter* pEmitter = m_Emitters.GetHead(hNode); pEmitter; pEmitter = m_Emitters.GetNextNode(hNode, hNode))
        pEmitter->ShiftTime(delta);
}

void V_Effect::SetOrientation(const V_Quat& orientation)
{
    if (UsesFixedOrientation())
        m_Orientation.SetIdentity();
    else
        m_Orientation = orientation;
}

// Looks at the emitters that exist now, so the answer is false until Start has created them, and
// SetOrientation then takes the rotation as given. One beam emitter whose chosen data is in a
// target mode is enough to fix the orientation.
bool V_Effect::UsesFixedOrientation()
{
    bool isFixed = false;
    V_PointerList<V_EffectEmitter>::Node* hNode = nullptr;
    for (V_EffectEmitter* pEmitter = m_Emitters.GetHead(hNode); pEmitter; pEmitter = m_Emitters.GetNextNode(hNode, hNode))
    {
        if (pEmitter->GetObjectType() != V_EFFECT_OBJECT_BEAM)
            continue;
        V_BeamData* pBeamData = pEmitter->ChooseBeamData(m_StartTime);
        if (pBeamData && V_BeamData::IsTargetMode(pBeamData->m_BeamMode))
            isFixed = true;
    }
    return isFixed;
}

void V_Effect::SetTransform(const V_Matrix& transform)
{
    m_Position.Set(transform(3, 0), transform(3, 1), transform(3, 2));
    V_Quat rotation;
    rotation.SetFromMatrix(transform);
    SetOrientation(rotation);
}

// Turns the Y axis onto the direction. For (2, 0, 0) the normalized dot product with Y is 0, which
// gives a quarter turn about the Z line. A zero direction has no heading and leaves the
// orientation unchanged.
void V_Effect::SetDirection(const V_Vector& direction)
{
    if (direction.IsZero())
        return;
    V_Vector d = direction;
    d.Normalize();
    const V_Vector axis = V_Cross(V_VECTOR_Y_AXIS, d);
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN.
    const float cosine = std::fmax(-1.0f, std::fmin(1.0f, V_VECTOR_Y_AXIS.Dot(d)));
    m_Orientation.SetAxisAngle(axis, std::acos(cosine));
}

uint32_t V_Effect::CountObjects(int32_t objectType)
{
    uint32_t count = 0;
    V_PointerList<V_EffectEmitter>::Node* hNode = nullptr;
    for (V_EffectEmitter* pEmitter = m_Emitters.GetHead(hNode); pEmitter; pEmitter = m_Emitters.GetNextNode(hNode, hNode))
        count += pEmitter->CountObjects(objectType);
    return count;
}

namespace
{
constexpr float kEffectMarkerRadius = 0.1f;

void DrawEffectMarker(const V_Vector& position, float radius, uint32_t segments, const V_Color& color)
{
    V_Matrix world;
    world.SetTranslation(position);
    V_Rasterizer::SetWorldMatrix(world);
    V_RUTSphere::DrawWire(radius, color, 8, 8, segments);
}
} // namespace

void V_Effect::DrawEmitterMarkers()
{
    const bool previousLighting = V_Rasterizer::EnableLighting(false);
    V_Rasterizer::SetDefaultMaterial();
    V_PointerList<V_EffectEmitter>::Node* hNode = nullptr;
    for (V_EffectEmitter* pEmitter = m_Emitters.GetHead(hNode); pEmitter; pEmitter = m_Emitters.GetNextNode(hNode, hNode))
    {
        if (!pEmitter->IsLaunched())
            continue;
        V_Vector position;
        pEmitter->GetPosition(position);
        DrawEffectMarker(position, kEffectMarkerRadius, 12, V_Color(0xFFFFFF00u));
    }
    V_Rasterizer::EnableLighting(previousLighting);
}

void V_Effect::DrawLightMarkers(uint32_t time)
{
    const bool previousLighting = V_Rasterizer::EnableLighting(false);
    V_Rasterizer::SetDefaultMaterial();
    V_PointerList<V_EffectEmitter>::Node* hNode = nullptr;
    for (V_EffectEmitter* pEmitter = m_Emitters.GetHead(hNode); pEmitter; pEmitter = m_Emitters.GetNextNode(hNode, hNode))
    {
        V_PointerList<V_EffectObject>::Node* hObject = nullptr;
        V_PointerList<V_EffectObject>& objects = pEmitter->GetObjects();
        for (V_EffectObject* pObject = objects.GetHead(hObject); pObject; pObject = objects.GetNextNode(hObject, hObject))
        {
            if (pObject->GetType() != V_EFFECT_KIND_LIGHT)
                continue;
            // The light's position is taken in the effect's own space: it is rotated first and
            // then moved, since the other order would rotate the effect's position as well.
            V_Vector position = pObject->m_FlightPath.GetPosition();
            m_Orientation.RotateVector(position);
            position += m_Position;
            DrawEffectMarker(position, kEffectMarkerRadius, 12, V_Color(0xFFFFFFFFu));
            const float range = static_cast<V_EffectLight*>(pObject)->GetRangeAt(time);
            // Larger spheres get more segments: a range of 5 gives 15, while 0.4 gives 1 and is
            // raised to the minimum of 3.
            const uint32_t segments = std::max(3u, static_cast<uint32_t>(3.0f * range));
            DrawEffectMarker(position, range, segments, V_Color(0xFF808080u));
        }
    }
    V_Rasterizer::EnableLighting(previousLighting);
}

uint32_t V_Effect::CountLiveObjects()
{
    uint32_t count = 0;
    V_PointerList<V_EffectEmitter>::Node* hNode = nullptr;
    for (V_EffectEmitter* pEmitter = m_Emitters.GetHead(hNode); pEmitter; pEmitter = m_Emitters.GetNextNode(hNode, hNode))
        count += pEmitter->GetObjects().GetSize();
    return count;
}
