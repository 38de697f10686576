/*
 * Runs a beam: a chain of nodes trailing a moving object, or stretched toward the parent effect's
 * target when IsTargetMode() holds. Start binds the data and Launch opens emission. Update then
 * steers the beam, and UpdateNodes ages the chain, emits the nodes that are due and refreshes the
 * two anchors. m_Nodes runs from oldest to newest; m_pHead stands at the beam as the newest end,
 * and m_pTail closes the oldest end, both outside the list. Target beams run their nodes on the
 * look-ahead time from Ahead(), while their flight path stays on the time passed to Update. Noise
 * and spiral offsets are added last, on top of positions already computed.
 */
#include "V_Effects/V_Beam.h"

#include "V_Effects/V_BeamNode.h"
#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectEmitterManager.h"
#include "V_Effects/V_EffectLaunchedEmitter.h"
#include "V_Effects/V_EffectManager.h"
#include "V_Effects/V_EffectObjectManager.h"
#include "V_Effects/V_EffectRandom.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/math/V_Random.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

// Turns a direction into an orientation by heading and pitch; a zero direction returns the default
// quaternion, because no angles can be taken from it.
V_Quat V_BeamHeadingPitch(const V_Vector& direction)
{
    V_Quat q;
    if (direction.IsZero())
        return q;
    float heading = 0.0f;
    float pitch = 0.0f;
    V_Vector::GetHeadingAndPitch(direction, heading, pitch);
    // Straight down has no heading to tell it from straight up.
    if ((pitch > V_PI * 0.5f) != (direction.z < 0.0f))
        pitch = V_TWO_PI - pitch;
    q.SetHeadingPitch(heading, pitch);
    return q;
}

V_Beam::V_Beam()
{
    m_Nodes.Init(256, 256);
    Reset();
}

V_Beam::~V_Beam()
{
    // The nodes go back to the object manager before the list's own storage is freed; the other
    // way round there would be no list left to find them through.
    Reset();
    m_Nodes.FreeAll();
}

// Returns the beam to its blank state for reuse. Chain and anchors are released first, while the
// pointers to them are still held, and m_IsNoiseEpoch is set so that the next ApplyNoise builds
// both of its splines afresh.
void V_Beam::Reset()
{
    while (V_BeamNode* pNode = m_Nodes.RemoveHead())
        FreeNode(pNode);
    FreeNode(m_pHead);
    FreeNode(m_pTail);
    ResetObject();
    for (V_Vector& p : m_PreviousPositions)
        p.Clear();
    m_PreviousOrientation.SetIdentity();
    m_EndPoint.Clear();
    m_NumUpdates = 0;
    m_pData = nullptr;
    m_IsEmitting = false;
    m_UVAnimation.Reset();
    m_StopTime = m_NextNodeTime = m_LastNodeUpdateTime = 0;
    m_OrientationType = 0;
    m_EndFadeTime = 0;
    m_NumBranches = 0;
    m_NodeRoundRobin = 0;
    m_NoiseSwitchTime = 0;
    m_NoiseScrollTime = 0;
    m_IsNoiseEpoch = true;
    m_NoiseOld.Reset();
    m_NoiseNew.Reset();
    m_NoiseBlend.Reset();
    m_PlacementCurve.Reset();
}

// Gives a node back to the object manager and nulls the caller's pointer, so a second call on the
// same pointer does nothing. It does not touch m_Nodes: a listed node must be taken off the list
// by the caller.
void V_Beam::FreeNode(V_BeamNode*& pNode)
{
    if (!pNode)
        return;
    // Unlinking comes first so that the neighbours stop pointing at a node that is about to be
    // handed back.
    pNode->Unlink();
    pNode->Reset();
    V_EffectObjectManager::ReleaseObject(pNode);
    pNode = nullptr;
}

// Never returns less than 2: missing data, zero and negative counts all give 2, which also keeps
// the cast to unsigned from wrapping.
uint32_t V_Beam::GetNumSides() const
{
    const int32_t sides = m_pData ? m_pData->GetNumSides() : 2;
    return sides < 2 ? 2u : static_cast<uint32_t>(sides);
}

void V_Beam::GetTextureRange(float& uStart, float& uEnd, float& vStart, float& vEnd) const
{
    uStart = vStart = 0.0f;
    uEnd = vEnd = 1.0f;
    if (!m_UVAnimation.GetData())
        return;
    // Two opposite corners are enough to describe the rectangle: entry 1 supplies uStart and vEnd,
    // entry 2 supplies uEnd and vStart. Without animation data the full 0 to 1 range stands.
    const V_UV* pUVs = m_UVAnimation.GetUVs();
    uStart = pUVs[1].u;
    vEnd = pUVs[1].v;
    uEnd = pUVs[2].u;
    vStart = pUVs[2].v;
}

// Binds the beam to its data and parent, draws its life and starts the flight path and texture
// animation. It neither begins emission nor clears the chain; Launch does the former. OnImpact
// relies on this to swap the data of a running beam while its nodes live on.
void V_Beam::Start(V_BeamData* pData, uint32_t time, V_Effect* pEffect, V_EffectEmitter* pEmitter, int32_t flag)
{
    V_ASSERT_MSG(pData, u"pBeamData");
    V_ASSERT_MSG(pEffect, u"pParentEffect");
    if (!pData || !pEffect)
        return;
    m_NodeRoundRobin = 0;
    m_pParentEffect = pEffect;
    m_pData = pData;
    m_pParentEmitter = pEmitter;
    m_StartTime = m_LastUpdateTime = m_LastNodeUpdateTime = time;
    m_IsDead = false;
    // Beams take no detail factor for their lives.
    m_Life = V_EffectScaledLife(*pEffect, pData->GetLife(), pData->GetLifeSpread(), 1.0f);
    m_FlightPath.Start(&pData->GetFlightPathData(), m_Life, time, false, flag != 0);
    m_FlightPath.m_pParentEffect = pEffect;
    V_BeamDataKeyFrame* pFirst = pData->GetKeyFrame(0.0f);
    V_ASSERT_MSG(pFirst, u"pKeyFrame");
    if (pFirst)
    {
        m_UVAnimation.SetDataPointer(&pFirst->m_UVAnimationData);
        m_UVAnimation.Start(time);
    }
}

// Fetches a node and starts it from the effect's node data. The result is null for a negative
// index, for absent data or when the manager has no node to give, so callers must check. The node
// is not yet in m_Nodes; until the caller adds it, the caller has to free it.
V_BeamNode* V_Beam::StartNode(int32_t index, uint32_t time, int32_t flag)
{
    V_EffectData* pEffectData = m_pParentEffect ? m_pParentEffect->GetData() : nullptr;
    V_BeamNodeData* pNodeData =
        pEffectData && index >= 0 ? pEffectData->GetBeamNodeData(static_cast<uint32_t>(index)) : nullptr;
    if (!pNodeData)
        return nullptr;
    V_BeamNode* pNode = V_EffectObjectManager::GetBeamNode();
    if (!pNode)
        return nullptr;
    pNode->Reset();
    pNode->Start(this, pNodeData, time, m_pParentEffect, flag);
    return pNode;
}

// Opens emission and creates both anchors. Update calls it again on each update in which the beam
// is emitting and the parent's m_IsUpdatedThisFrame is still false, so it must be repeatable: old
// anchors are freed before new ones are made.
void V_Beam::Launch(uint32_t time)
{
    V_ASSERT_MSG(m_pData && m_pParentEffect, u"m_pData");
    if (!m_pData || !m_pParentEffect)
        return;
    m_NodeRoundRobin = 0;
    m_NumBranches = 0;
    m_IsEmitting = true;
    m_IsDead = false;
    m_StartTime = m_LastUpdateTime = time;
    const uint32_t ahead = Ahead(time);
    V_BeamDataKeyFrame* pFirst = m_pData->GetKeyFrame(0.0f);
    if (IsTargetMode() && pFirst && pFirst->m_NodeSpeed > 0.0f)
    {
        // Here a beam's life is the time a node needs to reach the target: 500 units at speed 250
        // give 2000 ms. A distance that rounds to zero is raised to 1, since the life serves as a
        // divisor elsewhere.
        const float distance = GetPosition().Distance(m_pParentEffect->m_TargetPosition);
        m_Life = V_EffectRoundMs(distance / pFirst->m_NodeSpeed * 1000.0f);
        if (m_Life == 0)
            m_Life = 1;
        // The start is set back so that the beam is already one step short of its full life: with
        // ahead at 62000 and a life of 2000 it starts at 60001. The test keeps the unsigned
        // subtraction from wrapping.
        m_StartTime = m_LastUpdateTime = ahead > m_Life ? ahead - m_Life + 1 : 0;
        // The path keeps the visual time it is advanced by; in the look-ahead time it would stand still a minute.
        m_FlightPath.Start(&m_pData->GetFlightPathData(), m_Life, time, false, false);
    }
    // Emission begins at the first key frame's own time, stored as a fraction of the life: 0.25 of
    // 2000 ms puts the first node 500 ms after the start.
    m_NextNodeTime = m_StartTime + V_EffectRoundMs((pFirst ? pFirst->m_Time : 0.0f) * static_cast<float>(m_Life));
    FreeNode(m_pHead);
    FreeNode(m_pTail);
    if (pFirst && pFirst->m_NodeIndices.m_Count != 0)
    {
        StartAnchor(m_pHead, pFirst->m_NodeIndices.m_Indices[0], m_StartTime);
        StartAnchor(m_pTail, pFirst->m_NodeIndices.m_Indices[0], ahead);
    }
}

// Creates one anchor. The caller must have checked m_pParentEffect and freed the old anchor,
// because pAnchor is left untouched when there is no node data. A beam may run without anchors;
// UpdateHead and UpdateTail then return at once.
void V_Beam::StartAnchor(V_BeamNode*& pAnchor, int32_t index, uint32_t time)
{
    V_EffectData* pEffectData = m_pParentEffect->GetData();
    V_BeamNodeData* pNodeData =
        pEffectData && index >= 0 ? pEffectData->GetBeamNodeData(static_cast<uint32_t>(index)) : nullptr;
    if (!pNodeData)
        return;
    pAnchor = V_EffectObjectManager::GetBeamNode();
    if (!pAnchor)
        return;
    pAnchor->Reset();
    pAnchor->Start(this, pNodeData, time, m_pParentEffect, 1);
}

// Closes emission. A target beam ends on the spot with its whole chain, whereas a free trail keeps
// its nodes and lets them live out in UpdateNodes, which compares its previous update time with
// m_StopTime.
void V_Beam::StopEmission(uint32_t time)
{
    m_IsEmitting = false;
    m_StopTime = time;
    if (IsTargetMode())
    {
        Stop(time + kTargetTimeOffset, time + kTargetTimeOffset, -1, 0);
        return;
    }
    // The head has been carried by the beam so far. It now gets a base position and a velocity of
    // its own, because UpdateNodes may turn it into an ordinary node that has to fly by itself.
    if (m_pHead && m_pHead->m_pPrevNode)
    {
        const int32_t directionMode = m_pData ? m_pData->m_NodeDirectionMode : 0;
        m_pHead->m_FlightPath.m_BasePosition = directionMode <= 1 ? GetPosition() : m_FlightPath.m_BasePosition;
        m_pHead->m_FlightPath.m_LocalPosition.Clear();
        m_pHead->m_FlightPath.m_Velocity = GetNodeVelocity(*m_pHead);
    }
}

// Modes 1 and 3 are left out, so such a beam goes on emitting after its emitter has stopped.
// Missing data counts as mode 0 and stops.
void V_Beam::OnEmitterStopped(uint32_t time)
{
    const int32_t mode = m_pData ? m_pData->m_BeamMode : 0;
    if (mode == 0 || mode == 2 || mode == 4 || mode == 5 || mode == 6)
        StopEmission(time);
}

// Ends the beam at once, nodes and anchors included; the arguments have no influence. Callers that
// go on afterwards must test m_IsDead, since m_pHead and m_pTail are null from here on.
void V_Beam::Stop(uint32_t, uint32_t, int32_t, int32_t)
{
    while (V_BeamNode* pNode = m_Nodes.RemoveHead())
        FreeNode(pNode);
    FreeNode(m_pHead);
    FreeNode(m_pTail);
    m_IsDead = true;
}

// Plays the event sound and, if the data asks for it, turns the beam into another beam of the same
// effect. Without a valid target index the beam carries on unchanged.
void V_Beam::OnImpact(uint32_t, uint32_t eventTime, int32_t)
{
    if (!m_pData)
        return;
    StartEventSound();
    if (m_pData->m_EventAction != V_EVENT_BECOME_ON_IMPACT || !m_pParentEffect || !m_pParentEffect->GetData())
        return;
    const int32_t target = m_pData->GetEventIndex();
    V_BeamData* pTarget =
        target >= 0 ? m_pParentEffect->GetData()->GetBeamData(static_cast<uint32_t>(target)) : nullptr;
    if (!pTarget)
        return;
    // What the old data and flight path still have to say is copied out before Start, which
    // replaces m_pData and restarts the path.
    const bool zeroVelocity = m_pData->m_ZeroVelocity;
    const V_Vector spinAxis = m_FlightPath.m_SpinAxis;
    const float spinAngle = m_FlightPath.m_SpinAngle;
    const bool keepSpin = !m_pData->m_NewSpin;
    Start(pTarget, eventTime, m_pParentEffect, m_pParentEmitter, 0);
    if (zeroVelocity)
        m_FlightPath.m_Velocity.Clear();
    if (keepSpin)
    {
        m_FlightPath.m_SpinAxis = spinAxis;
        m_FlightPath.m_SpinAngle = spinAngle;
    }
}

// Moves the beam's clocks by delta, along with those of the nodes in the list. The anchors need no
// shift, because UpdateHead and UpdateTail stamp their times anew. Target beams ignore the call.
void V_Beam::ShiftTime(uint32_t delta)
{
    if (IsTargetMode())
        return;
    V_EffectObject::ShiftTime(delta);
    m_NextNodeTime += delta;
    m_LastNodeUpdateTime += delta;
    m_UVAnimation.ShiftTime(delta);
    V_PointerList<V_BeamNode>::Node* hNode = nullptr;
    for (V_BeamNode* pNode = m_Nodes.GetHead(hNode); pNode; pNode = m_Nodes.GetNextNode(hNode, hNode))
        pNode->ShiftTime(delta);
}

// Computes the launch velocity for a node: a direction chosen by the direction mode, times the
// key-framed speed, plus the beam's own velocity where the node inherits it. m_pData must be set,
// and a target beam also needs its parent effect.
V_Vector V_Beam::GetNodeVelocity(const V_BeamNode& node) const
{
    V_Vector direction;
    const int32_t directionMode = m_pData ? m_pData->m_NodeDirectionMode : 0;
    switch (directionMode)
    {
    case 0:
        if (IsTargetMode())
            direction = m_pParentEffect->m_TargetPosition - GetPosition();
        else
        {
            // Without a target the node leaves along the beam's local Y axis, so the axis is
            // turned by the beam's orientation and its spin.
            direction = V_VECTOR_Y_AXIS;
            V_Quat turned = m_FlightPath.GetFinalOrientation();
            V_Quat::RotateAboutLocalAxis(m_FlightPath.GetSpinAxis(), turned, m_FlightPath.GetSpinAngle());
            turned.RotateVector(direction);
        }
        break;
    case 1:
    case 2:
        // Modes 1 and 2 send the node backwards along the beam's travel.
        direction = -m_FlightPath.GetVelocity();
        break;
    default:
        direction = -V_VECTOR_Y_AXIS;
        break;
    }
    direction.Normalize();
    V_BeamDataKeyFrame* pCurrent = nullptr;
    V_BeamDataKeyFrame* pNext = nullptr;
    const float alpha =
        m_pData->GetKeyFramesAndAlpha(V_EffectFraction(m_LastUpdateTime, m_StartTime, m_Life), &pCurrent, &pNext);
    float speed = 0.0f;
    if (pCurrent)
    {
        // The random spread comes from the current frame and is not blended; the base speed is.
        // Going from 100 to 200 at alpha 0.25 gives 125 plus that spread. The key frame is picked
        // by m_LastUpdateTime, so nodes emitted in one update share it.
        speed = pCurrent->m_NodeSpeed + V_EffectRandom::GetSpread(pCurrent->m_NodeSpeedSpread);
        if (pCurrent->m_Interpolate && pNext)
            speed += alpha * (pNext->m_NodeSpeed - pCurrent->m_NodeSpeed);
    }
    V_Vector velocity = direction * speed;
    const V_EffectFlightPathData* pNodePath = node.m_pData ? &node.m_pData->GetFlightPathData() : nullptr;
    // A node without data inherits the velocity as well, the same as one whose flag is set.
    if (!pNodePath || pNodePath->m_InheritVelocity)
        velocity += m_FlightPath.GetVelocity();
    return velocity;
}

// Gives the time between two nodes. The detail factor scales interval and spread, the emission
// scale the interval alone. Each call draws the spread again, and the result may be 0, which
// AdvanceNodeTime and BackDate each handle.
uint32_t V_Beam::GetNodeInterval(float interval, float spread) const
{
    const float k = m_pParentEffect->GetDetailFactor(m_pData->m_NodeIntervalDetailFactor);
    return V_EffectRandom::GetSpreadInt(V_EffectRoundMs(spread * k)) +
           V_EffectRoundMs(interval * m_pParentEffect->m_EmissionScale * k);
}

// Moves time on to the next node's due time, blending interval and spread between key frames: 100
// and 50 at alpha 0.5 give 75.
void V_Beam::AdvanceNodeTime(uint32_t& time)
{
    V_BeamDataKeyFrame* pCurrent = nullptr;
    V_BeamDataKeyFrame* pNext = nullptr;
    const float alpha = m_pData->GetKeyFramesAndAlpha(V_EffectFraction(time, m_StartTime, m_Life), &pCurrent, &pNext);
    uint32_t step = 1;
    if (pCurrent)
    {
        float interval = static_cast<float>(pCurrent->m_NodeInterval);
        float spread = static_cast<float>(pCurrent->m_NodeIntervalSpread);
        if (pCurrent->m_Interpolate && pNext)
        {
            interval += alpha * (static_cast<float>(pNext->m_NodeInterval) - interval);
            spread += alpha * (static_cast<float>(pNext->m_NodeIntervalSpread) - spread);
        }
        step = GetNodeInterval(interval, spread);
    }
    // At least one step is taken, otherwise the emission loop in UpdateNodes would never reach the
    // end of its window.
    time += step != 0 ? step : 1;
}

// Sets the next node time of a target beam back far enough that the coming emission loop fills the
// chain up to the target. It returns false solely when no key frame exists at the next node time,
// and UpdateNodes then ends its update early.
bool V_Beam::BackDate(uint32_t windowEnd)
{
    const V_BeamDataKeyFrame* pFirst = m_pData->GetKeyFrame(0.0f);
    if (!pFirst || pFirst->m_NodeSpeed <= 0.0f)
        return true;
    const V_BeamDataKeyFrame* pAt = m_pData->GetKeyFrame(V_EffectFraction(m_NextNodeTime, m_StartTime, m_Life));
    if (!pAt)
        return false;
    const uint64_t interval =
        GetNodeInterval(static_cast<float>(pAt->m_NodeInterval), static_cast<float>(pAt->m_NodeIntervalSpread));
    if (interval == 0)
        return true;
    const uint64_t travel =
        V_EffectRoundMs(GetPosition().Distance(m_pParentEffect->m_TargetPosition) / pFirst->m_NodeSpeed * 1000.0f);
    // The nodes this update emits anyway count as present, or every update longer than an interval would push
    // the whole chain ahead again.
    uint64_t present = m_Nodes.GetSize();
    // Rounded up, since a node due at the window's start counts in full. With 5 nodes in the
    // chain, 60 ms of window left and an interval of 100, (60 + 99) / 100 = 1 is added, making 6
    // present.
    if (m_NextNodeTime < windowEnd)
        present += (windowEnd - m_NextNodeTime + interval - 1) / interval;
    if (travel <= interval * present)
        return true;
    // A crawling node speed asks for more nodes than a chain holds.
    const uint64_t room = kMaxNodes > present ? kMaxNodes - present : 0;
    // With a travel time of 2000, an interval of 100 and 6 present, (2000 - 600) / 100 = 14 nodes
    // are missing and the shift is 1400. The arithmetic is 64-bit, and the shift is capped before
    // it is narrowed.
    const uint64_t missing = std::min((travel - interval * present) / interval, room);
    const uint32_t shift = static_cast<uint32_t>(std::min<uint64_t>(missing * interval, UINT32_MAX));
    if (shift == 0)
        return true;
    const uint32_t from = std::min(m_NextNodeTime, windowEnd);
    m_NextNodeTime = from > shift ? from - shift : 0;
    // Existing nodes get an older last update time, so their next update covers the shift as extra
    // travel and they keep their lead over the nodes inserted behind them. Times stop at 0 instead
    // of wrapping.
    auto moveBack = [shift](uint32_t& time) { time = time > shift ? time - shift : 0; };
    V_PointerList<V_BeamNode>::Node* hNode = nullptr;
    for (V_BeamNode* pNode = m_Nodes.GetHead(hNode); pNode; pNode = m_Nodes.GetNextNode(hNode, hNode))
        moveBack(pNode->m_FlightPath.m_LastUpdateTime);
    moveBack(m_FlightPath.m_StartTime);
    return true;
}

// Hands a node to the manager for drawing. A node without a predecessor is skipped, having nothing
// to span to, and so is everything under a fully transparent effect.
void V_Beam::QueueNode(V_BeamNode* pNode)
{
    if (!pNode || !pNode->m_pPrevNode || !m_pParentEffect || !m_pParentEffect->m_pManager ||
        m_pParentEffect->m_Opacity <= 0.0f)
        return;
    V_EffectManager& manager = *m_pParentEffect->m_pManager;
    pNode->m_DistanceSquared = pNode->GetPosition().GetDistanceSquared(manager.GetEyePosition());
    manager.AddDrawObject(pNode);
}

// Finds where the beam was at a given time. The plain answer is its current placement; the curved
// one needs more than two finished updates, so that the position history holds real points, and a
// non-empty time span to divide by.
void V_Beam::GetPlacement(uint32_t time, bool isCurved, V_Vector& position, V_Quat& orientation)
{
    position = GetPosition();
    orientation = m_FlightPath.GetFinalOrientation();
    if (!isCurved || m_NumUpdates <= 2 || m_LastUpdateTime <= m_LastNodeUpdateTime)
        return;
    // With the last node at 1000, the update at 1040 and time 1010, the fraction is 0.25 and the
    // curve is read at parameter 1.25.
    const float fraction =
        static_cast<float>(time - m_LastNodeUpdateTime) / static_cast<float>(m_LastUpdateTime - m_LastNodeUpdateTime);
    // The middle span of the curve, between the positions of the last two updates, has a neighbour on both sides
    // to shape it.
    m_PlacementCurve.Reset();
    // The history keeps the latest position in slot 0, so it is read backwards to put the control
    // points in order of time.
    for (int i = 2; i >= 0; --i)
        m_PlacementCurve.AddControlPoint(m_PreviousPositions[i]);
    m_PlacementCurve.AddControlPoint(GetPosition());
    m_PlacementCurve.ComputeTangents(false);
    m_PlacementCurve.GetPoint(1.0f + fraction, position);
    V_Quat::Slerp(m_PreviousOrientation, m_FlightPath.GetFinalOrientation(), fraction, orientation);
}

// Creates the node due at time and brings it forward to updateTime. It picks the node data, blends
// width and colour from the key frames, starts the node's path, appends it to the chain and queues
// it. A full chain or a frame without node indices emits nothing.
void V_Beam::EmitNode(uint32_t time, uint32_t updateTime)
{
    if (m_Nodes.GetSize() >= kMaxNodes)
        return;
    V_BeamDataKeyFrame* pCurrent = nullptr;
    V_BeamDataKeyFrame* pNext = nullptr;
    const float alpha = m_pData->GetKeyFramesAndAlpha(V_EffectFraction(time, m_StartTime, m_Life), &pCurrent, &pNext);
    V_ASSERT_MSG(pCurrent, u"pCurrentFrame");
    if (!pCurrent || pCurrent->m_NodeIndices.m_Count == 0)
        return;
    const V_EffectIndexList& indices = pCurrent->m_NodeIndices;
    const uint32_t count = std::min(indices.m_Count, V_EffectIndexList::kCapacity);
    uint32_t slot = 0;
    if (count > 1)
    {
        if (pCurrent->m_RandomIndices)
            slot = V_EffectRandom::GetRandomInt(count - 1);
        else
        {
            // The counter persists between nodes and key frames, so it is checked against the
            // current count before use: three indices are taken as 0, 1, 2, 0, and a frame with a
            // shorter list starts over.
            if (m_NodeRoundRobin >= count)
                m_NodeRoundRobin = 0;
            slot = m_NodeRoundRobin++;
        }
    }
    V_ASSERT_MSG(indices.m_Indices[slot] != -1, u"objectIndex != -1");

    // Free trails with nodes along the travel place them between the last and the current placement.
    const int32_t directionMode = m_pData->m_NodeDirectionMode;
    const bool placesAlong = !IsTargetMode() && directionMode <= 1;
    V_Vector position;
    V_Quat orientation;
    if (placesAlong)
        GetPlacement(time, pCurrent->m_CurvedPlacement, position, orientation);

    V_BeamNode* pNode = StartNode(indices.m_Indices[slot], time, 1);
    if (!pNode)
        return;
    pNode->m_BeamWidth = pCurrent->m_NodeWidth;
    uint32_t color = pCurrent->m_NodeColor.GetPacked();
    if (pCurrent->m_Interpolate && pNext)
    {
        pNode->m_BeamWidth += alpha * (pNext->m_NodeWidth - pCurrent->m_NodeWidth);
        uint32_t blended = 0;
        // Each 8-bit channel is blended separately so that none spills into its neighbour; adding
        // 0.5 rounds to nearest. A channel going from 100 to 201 at alpha 0.25 yields 125.25, plus
        // 0.5, stored as 125.
        for (int shift = 0; shift < 32; shift += 8)
        {
            const float a = static_cast<float>((color >> shift) & 0xFFu);
            const float b = static_cast<float>((pNext->m_NodeColor.GetPacked() >> shift) & 0xFFu);
            blended |= static_cast<uint32_t>(a + alpha * (b - a) + 0.5f) << shift;
        }
        color = blended;
    }
    pNode->m_BeamColor = V_Color(color);
    // Nodes of a target beam live exactly as long as the beam, which Launch matched to the travel
    // time when it had a node speed.
    if (IsTargetMode())
        pNode->m_Life = pNode->m_FlightPath.m_Life = m_Life;
    else if (time + pNode->m_Life <= m_LastUpdateTime)
    {
        FreeNode(pNode);
        return;
    }

    // A target-mode node starts in the frame its velocity is drawn in, the beam's, and follows it from there.
    V_Quat nodeOrientation = IsTargetMode() ? m_FlightPath.m_Orientation : V_Quat();
    if (!IsTargetMode())
    {
        // The orientation comes from the placement if the data asks for it, otherwise in mode 1
        // from the direction of travel plus spin. A beam at rest has no such direction and falls
        // through to its own final orientation.
        if (placesAlong && m_pData->GetNodeOrientation())
            nodeOrientation = orientation;
        else if (directionMode == 1 && !m_FlightPath.GetVelocity().IsZero())
        {
            nodeOrientation = V_BeamHeadingPitch(m_FlightPath.GetVelocity());
            V_Quat::RotateAboutLocalAxis(m_FlightPath.GetSpinAxis(), nodeOrientation, m_FlightPath.GetSpinAngle());
        }
        else
            nodeOrientation = m_FlightPath.GetFinalOrientation();
    }
    V_EffectFlightPath& path = pNode->m_FlightPath;
    path.m_BasePosition = position;
    path.m_StartOrientation.SetIdentity();
    path.m_Orientation = nodeOrientation;
    path.Start(&pNode->m_pData->GetFlightPathData(), pNode->m_Life, time, false, false);
    pNode->m_Spin.SetAxisAngle(m_FlightPath.GetSpinAxis(), m_FlightPath.GetSpinAngle());
    // GetNodeVelocity reads the node's data for the inherit flag, so the node has to be started by
    // now.
    path.m_Velocity = GetNodeVelocity(*pNode);
    // The node is listed before its first update because RemoveDeadNode works on its list entry,
    // and the tail entry is then known to be this node.
    m_Nodes.AddTail(pNode);
    pNode->Update(updateTime);
    if (pNode->IsDead())
    {
        // Emitted so far back that it has already arrived.
        RemoveDeadNode(m_Nodes.GetTailNode(), updateTime);
        return;
    }
    QueueNode(pNode);
    if (m_pData->m_BeamMode == 3)
        Branch(*pNode, updateTime);
}

// Keeps the head anchor joined to the newest node, dressed like it and standing on the beam. It
// does nothing once the head has been released or moved into the chain.
void V_Beam::UpdateHead(uint32_t time)
{
    if (!m_pHead)
        return;
    V_BeamNode* pNewest = m_Nodes.GetTailNode() ? m_Nodes.GetTailNode()->element : nullptr;
    // The link is rebuilt when the newest node has changed; the old one is cut first so that the
    // former neighbour no longer points at the head.
    if (pNewest && m_pHead->m_pPrevNode != pNewest)
    {
        m_pHead->Unlink();
        m_pHead->m_pPrevNode = pNewest;
        pNewest->m_pNextNode = m_pHead;
    }
    if (pNewest)
    {
        m_pHead->m_pData = pNewest->m_pData;
        m_pHead->m_NodeColor = pNewest->m_NodeColor;
        m_pHead->m_BeamColor = pNewest->m_BeamColor;
        m_pHead->m_BeamWidth = pNewest->m_BeamWidth;
        m_pHead->m_WidthScale = pNewest->m_WidthScale;
        // The fade falls from 1 to 0 as the next node comes due. With the newest node born at
        // 1000, the next due at 1100 and the time at 1025, it is 75 / 100 = 0.75. The span of 1
        // guards the division.
        const uint32_t span = m_NextNodeTime > pNewest->m_StartTime ? m_NextNodeTime - pNewest->m_StartTime : 1;
        m_pHead->m_Fade =
            m_NextNodeTime > time ? static_cast<float>(m_NextNodeTime - time) / static_cast<float>(span) : 0.0f;
    }
    // The head is restamped on each update as one step old, so it does not age while it is an
    // anchor.
    m_pHead->m_StartTime = time - 1;
    m_pHead->m_LastUpdateTime = time;
    m_pHead->m_Life = m_Life;
    V_EffectFlightPath& path = m_pHead->m_FlightPath;
    path.m_Life = m_Life;
    path.m_StartTime = path.m_LastUpdateTime = time - 1;
    if (m_pData->GetFlightPathData().m_RotationMode == 3)
    {
        // Attached to the beam's emitter, the head stands at the beam's offset from it and moves with it.
        path.m_pAttachedToThis = m_pParentEmitter;
        path.m_BasePosition = m_FlightPath.m_BasePosition;
        path.m_LocalPosition = m_FlightPath.m_LocalPosition;
        path.m_MotionOffset.Clear();
        path.Place();
    }
    else
    {
        // The head sits on the beam, so the chain always reaches its source.
        m_pHead->PlaceAt(GetPosition());
    }
    m_pHead->Orient();
    QueueNode(m_pHead);
}

// Joins the tail to the given node, or detaches it when that node is null, is the head, or still
// has another predecessor. RemoveDeadNode therefore has to release the dead node before it passes
// on the successor.
void V_Beam::LinkTail(V_BeamNode* pOldest)
{
    if (!m_pTail)
        return;
    // The tail never leads to the head: a chain that starts again must not find a stale link.
    if (pOldest == m_pHead || (pOldest && pOldest->m_pPrevNode && pOldest->m_pPrevNode != m_pTail))
        pOldest = nullptr;
    if (m_pTail->m_pNextNode == pOldest)
        return;
    m_pTail->Unlink();
    if (pOldest)
    {
        m_pTail->m_pNextNode = pOldest;
        pOldest->m_pPrevNode = m_pTail;
    }
}

// Places the tail at the end point and dresses it like the oldest node. A target beam refreshes
// the link here; a free trail gets it from RemoveDeadNode, when an end node has gone.
void V_Beam::UpdateTail(uint32_t time)
{
    if (!m_pTail)
        return;
    V_BeamNode* pOldest = m_Nodes.GetHeadNode() ? m_Nodes.GetHeadNode()->element : nullptr;
    if (IsTargetMode())
        LinkTail(pOldest);
    V_BeamNode& tail = *m_pTail;
    float fade = 0.0f;
    if (pOldest)
    {
        tail.m_pData = pOldest->m_pData;
        tail.m_NodeColor = pOldest->m_NodeColor;
        tail.m_BeamColor = pOldest->m_BeamColor;
        tail.m_BeamWidth = pOldest->m_BeamWidth;
        tail.m_WidthScale = pOldest->m_WidthScale;
        if (IsTargetMode())
        {
            const float span =
                pOldest->m_pNextNode ? pOldest->GetPosition().Distance(pOldest->m_pNextNode->GetPosition()) : 0.0f;
            // The fade measures how far the oldest node has closed in on the target relative to
            // the gap behind it: a distance of 10 with a gap of 50 gives 1 - 0.2 = 0.8.
            if (span > 0.0f)
                fade = 1.0f - pOldest->GetPosition().Distance(m_pParentEffect->m_TargetPosition) / span;
        }
        else if (m_EndFadeTime != 0)
        {
            // Here the fade follows the oldest node's remaining life. With m_EndFadeTime at 200
            // and 50 left, it is 1 - 50 / 200 = 0.75, reaching 1 as the node expires.
            const uint32_t end = pOldest->m_StartTime + pOldest->m_Life;
            const uint32_t remaining = end > time ? end - time : 0;
            fade = 1.0f - static_cast<float>(remaining) / static_cast<float>(m_EndFadeTime);
        }
    }
    tail.m_Fade = std::clamp(fade, 0.0f, 1.0f);
    tail.m_Life = V_EffectClampLife(tail.m_pData ? tail.m_pData->GetLife() : 1);
    // The tail is held one step before the end of its life, whatever that life is, so it stays at
    // its final age without running out.
    tail.m_StartTime = time - tail.m_Life + 1;
    tail.m_LastUpdateTime = time;
    V_Vector position = m_EndPoint;
    // The end slides from the last node's resting place toward the oldest node as the fade rises,
    // so it is already there when that node dies and becomes the new end point.
    if (pOldest && m_pData->m_InterpolatedEnd)
        V_Vector::Lerp(m_EndPoint, pOldest->GetPosition(), tail.m_Fade, position);
    tail.PlaceAt(position);
    tail.Orient();
}

// Winds the nodes around the line to the target. Each full group of nodesPerPoint nodes makes one
// turn, and the phase rotates the whole figure once per period. The anchors are not in m_Nodes and
// so stay on the line.
void V_Beam::ApplySpiral(uint32_t time)
{
    const uint32_t nodesPerPoint =
        m_pData->m_NodesPerNoisePoint > 0 ? static_cast<uint32_t>(m_pData->m_NodesPerNoisePoint) : 1;
    const uint32_t period = m_pData->m_NoisePeriod > 0 ? static_cast<uint32_t>(m_pData->m_NoisePeriod) : 1;
    const uint32_t count = m_Nodes.GetSize();
    if (count < nodesPerPoint)
        return;
    V_Vector axis = m_pParentEffect->m_TargetPosition - GetPosition();
    axis.Normalize();
    const float phase = static_cast<float>((time - m_NoiseSwitchTime) % period) / static_cast<float>(period);
    const uint32_t rest = count % nodesPerPoint;
    const uint32_t full = count - rest;
    uint32_t i = 0;
    V_PointerList<V_BeamNode>::Node* hNode = nullptr;
    for (V_BeamNode* pNode = m_Nodes.GetHead(hNode); pNode; pNode = m_Nodes.GetNextNode(hNode, hNode), ++i)
    {
        const float u = i < full ? static_cast<float>(i % nodesPerPoint) / static_cast<float>(nodesPerPoint)
                                 : static_cast<float>(full + i) / static_cast<float>(rest);
        V_Quat turn;
        // With 8 nodes per turn, node 2 has u = 0.25; at phase 0.5 it stands at 0.75 of a turn, or
        // 270 degrees. The offset begins along Z and is turned about the beam's axis.
        turn.SetAxisAngle(axis, (u + phase) * V_TWO_PI);
        V_Vector offset(0.0f, 0.0f, m_pParentEffect->m_BeamFactor * m_pData->m_NoiseAmplitude);
        turn.RotateVector(offset);
        pNode->m_FlightPath.m_CurrentPosition += offset;
    }
    if (time > m_NoiseSwitchTime + period)
        m_NoiseSwitchTime = time;
}

// Takes a dead node out of the list and frees it, which also destroys its list entry: a loop must
// have read the next entry beforehand. If the node was the oldest end, the tail is moved on to its
// successor.
void V_Beam::RemoveDeadNode(V_PointerList<V_BeamNode>::Node* hNode, uint32_t time)
{
    V_BeamNode* pNode = hNode->element;
    // The end of the chain moves on to its successor; the tail follows and fades in over its life.
    const bool isEnd = !pNode->m_pPrevNode || pNode->m_pPrevNode == m_pTail;
    V_BeamNode* pSuccessor = pNode->m_pNextNode;
    if (isEnd && IsTargetMode())
    {
        m_EndPoint = m_pParentEffect->m_TargetPosition;
        m_EndFadeTime = 0;
    }
    else if (isEnd)
    {
        m_EndPoint = pNode->GetPosition();
        // The successor's remaining life becomes the length of the tail's fade: born at 1000 with
        // a life of 500, at time 1450 it leaves 50. Position and successor are read before the
        // node is freed.
        m_EndFadeTime = pSuccessor && pSuccessor->m_StartTime + pSuccessor->m_Life > time
                            ? pSuccessor->m_StartTime + pSuccessor->m_Life - time
                            : 0;
    }
    m_Nodes.RemoveAt(hNode);
    FreeNode(pNode);
    // This has to follow FreeNode, because LinkTail refuses a node whose predecessor is still
    // something other than the tail.
    if (isEnd)
        LinkTail(pSuccessor);
}

// Advances the chain to time in a fixed order: age the existing nodes, determine how far emission
// may run, emit what is due, then refresh the anchors and add spiral or noise. Needs m_pData and
// m_pParentEffect.
void V_Beam::UpdateNodes(uint32_t time)
{
    V_ASSERT_MSG(m_pData && m_pParentEffect, u"m_pData");
    // The previous time is kept for the stop test below, while m_LastUpdateTime changes right away
    // because GetNodeVelocity, GetPlacement and EmitNode read it.
    const uint32_t previous = m_LastUpdateTime;
    m_LastUpdateTime = time;
    if (m_StartTime >= time)
        return;
    if (IsTargetMode())
        m_EndPoint = m_pParentEffect->m_TargetPosition;

    V_PointerList<V_BeamNode>::Node* hNode = m_Nodes.GetHeadNode();
    while (hNode)
    {
        // The next entry is read first, since RemoveDeadNode may delete the current one.
        V_PointerList<V_BeamNode>::Node* hNext = hNode->next;
        V_BeamNode* pNode = hNode->element;
        pNode->Update(time);
        if (pNode->IsDead())
            RemoveDeadNode(hNode, time);
        else if (!(IsTargetMode() && hNode == m_Nodes.GetHeadNode() && m_Nodes.GetSize() >= 2))
            QueueNode(pNode);
        hNode = hNext;
    }

    uint32_t windowEnd = time;
    // Emission ends with the beam's life: start 1000 and life 500 close the window at 1500. If the
    // update falls exactly on 1500, window and time agree and the stop follows on the next update.
    if (m_IsEmitting && !m_pData->m_Continuous && time - m_StartTime >= m_Life)
        windowEnd = m_StartTime + m_Life;
    else if (m_IsEmitting && m_pData->m_Continuous && m_NextNodeTime + m_Life < time)
    {
        m_NextNodeTime = time - m_Life;
        AdvanceNodeTime(m_NextNodeTime);
    }
    else if (!m_IsEmitting)
    {
        // The stop was already handled by an earlier update, so nothing more is emitted. The
        // remaining nodes run out, and the beam dies with the last of them.
        if (previous >= m_StopTime)
        {
            if (m_Nodes.IsEmpty())
            {
                FreeNode(m_pHead);
                FreeNode(m_pTail);
                m_IsDead = true;
            }
            else
            {
                UpdateHead(time);
                UpdateTail(time);
            }
            return;
        }
        // The first update after a stop still emits the nodes that were due before it, up to the
        // stop or the end of the life.
        windowEnd = time - m_StartTime >= m_Life ? m_StartTime + m_Life : m_StopTime;
    }

    if (IsTargetMode() && !BackDate(windowEnd))
        return;
    while (m_NextNodeTime < windowEnd)
    {
        const uint32_t at = m_NextNodeTime;
        // Free trails move the beam on to each node's time, so the nodes of one update leave it where it was then
        // (a no-op when the path already stands at the update's time). A target beam's path keeps the visual time.
        if (!IsTargetMode())
        {
            V_Vector normal;
            m_FlightPath.Update(at, 0.0f, normal, this, nullptr);
        }
        EmitNode(at, time);
        // Set after EmitNode, because GetPlacement measures its fraction from the preceding node's
        // time.
        m_LastNodeUpdateTime = at;
        AdvanceNodeTime(m_NextNodeTime);
    }
    // The window closed before this update, so emission is over. StopEmission sets m_StopTime to
    // this time, which sends the next update into the run-out branch above.
    if (windowEnd != time)
    {
        StopEmission(time);
        if (m_pHead && !m_IsDead)
        {
            // The head joins the chain as its newest node and lives out its life there.
            V_BeamNode* pHead = m_pHead;
            // Ownership passes to the list. Clearing m_pHead keeps UpdateHead from restamping the
            // node and keeps Stop from freeing it twice.
            m_pHead = nullptr;
            m_Nodes.AddTail(pHead);
            pHead->m_StartTime = time - 1;
            pHead->m_Life = V_EffectClampLife(pHead->m_pData ? pHead->m_pData->GetLife() : 1);
            pHead->m_FlightPath.Start(&pHead->m_pData->GetFlightPathData(), pHead->m_Life, time - 1, false, false);
            pHead->Update(time);
            QueueNode(pHead);
        }
    }
    // For a target beam StopEmission has freed the whole chain, so there are no anchors left to
    // place.
    if (m_IsDead)
        return;
    UpdateHead(time);
    UpdateTail(time);
    if (m_pData->m_BeamMode == 5)
        ApplySpiral(time);
    else if (m_pData->m_BeamMode == 4 || m_pData->m_BeamMode == 6)
        ApplyNoise(time);
}

// Appends control points for one spline: a default vector at the first and last node, and a random
// offset at each inner node whose index is a multiple of nodesPerPoint. Ten nodes with 4 per point
// give two points at node 0, one each at 4 and 8, and one at 9.
void V_Beam::WalkNoise(V_VectorSpline& spline, V_Random& generator, V_Vector& lastDrawn, uint32_t walks)
{
    const uint32_t nodesPerPoint = static_cast<uint32_t>(std::max(m_pData->m_NodesPerNoisePoint, 1));
    const uint32_t count = m_Nodes.GetSize();
    const float length = m_pParentEffect->m_BeamFactor * m_pData->m_NoiseAmplitude;
    for (uint32_t walk = 0; walk < walks; ++walk)
        for (uint32_t i = 0; i < count; ++i)
        {
            const bool isEnd = i == 0 || i + 1 == count;
            if (isEnd)
                spline.AddControlPoint(V_Vector());
            if (i % nodesPerPoint != 0)
                continue;
            if (!isEnd)
            {
                lastDrawn.Set(generator.GetFloat(-1.0f, 1.0f), generator.GetFloat(-1.0f, 1.0f),
                              generator.GetFloat(-1.0f, 1.0f));
                lastDrawn.SetMagnitude(V_EffectRandom::GetRandom(length));
            }
            // On an end node this repeats the last drawn offset instead of drawing another.
            // lastDrawn belongs to the caller, so a further walk picks up where the previous one
            // stopped.
            spline.AddControlPoint(lastDrawn);
        }
    spline.ComputeTangents(false);
}

// Displaces the nodes by a random curve that changes smoothly: two splines are blended by the
// phase within the period, and the nodes read the blend. Mode 6 also scrolls along it. Chains with
// fewer nodes than one noise point spans are left alone.
void V_Beam::ApplyNoise(uint32_t time)
{
    const uint32_t nodesPerPoint = static_cast<uint32_t>(std::max(m_pData->m_NodesPerNoisePoint, 1));
    const uint32_t period = static_cast<uint32_t>(std::max(m_pData->m_NoisePeriod, 1));
    const uint32_t count = m_Nodes.GetSize();
    if (count < nodesPerPoint)
        return;
    const bool isScrolling = m_pData->m_BeamMode == 6;
    const uint32_t walks = isScrolling ? 2 : 1;
    V_Random generator;
    generator.Seed(time);
    V_Vector lastDrawn;
    if (m_IsNoiseEpoch)
    {
        m_NoiseOld.Reset();
        WalkNoise(m_NoiseOld, generator, lastDrawn, walks);
        m_NoiseNew.Reset();
        WalkNoise(m_NoiseNew, generator, lastDrawn, walks);
        m_IsNoiseEpoch = false;
        m_NoiseSwitchTime = time;
        if (isScrolling)
            m_NoiseScrollTime = time;
    }
    else if (time - m_NoiseSwitchTime > period)
    {
        // The former goal becomes the starting curve and a new goal is drawn, so the shape carries
        // on from where the last blend was heading.
        m_NoiseOld = m_NoiseNew;
        m_NoiseNew.Reset();
        WalkNoise(m_NoiseNew, generator, lastDrawn, walks);
        m_NoiseSwitchTime = time;
    }

    // Parameters beyond the last point give the last point.
    auto pointAt = [](const V_VectorSpline& spline, float u)
    {
        V_Vector out;
        const uint32_t points = spline.GetNumControlPoints();
        if (points == 0)
            return out;
        const float last = static_cast<float>(points - 1);
        // A spline of one point has no span to evaluate, so the point itself is read; the same
        // path serves when GetPoint fails.
        if (points == 1 || !spline.GetPoint(std::clamp(u, 0.0f, last), out))
        {
            V_VectorSpline::Handle h = spline.GetControlPoint(points - 1);
            if (const V_VectorSplineControlPoint* pPoint = spline.GetControlPointData(h))
                out = pPoint->m_Position;
        }
        return out;
    };
    const float phase = static_cast<float>((time - m_NoiseSwitchTime) % period) / static_cast<float>(period);
    m_NoiseBlend.Reset();
    // The count comes from the old spline, but the new one may differ in length if the chain has
    // grown or shrunk; pointAt holds the last point for whichever is shorter.
    const uint32_t blendPoints = m_NoiseOld.GetNumControlPoints() * (isScrolling ? 2 : 1);
    for (uint32_t k = 0; k < blendPoints; ++k)
    {
        V_Vector blended;
        V_Vector::Lerp(pointAt(m_NoiseOld, static_cast<float>(k)), pointAt(m_NoiseNew, static_cast<float>(k)), phase,
                       blended);
        m_NoiseBlend.AddControlPoint(blended);
    }
    m_NoiseBlend.ComputeTangents(false);

    const uint32_t points = m_NoiseBlend.GetNumControlPoints();
    const float lastBase = static_cast<float>(points) - 3.0f;
    const uint32_t rest = count % nodesPerPoint;
    const uint32_t full = count - rest;
    float scroll = 0.0f;
    if (isScrolling)
    {
        const uint32_t scrollPeriod = static_cast<uint32_t>(std::max(m_pData->m_NoiseScrollPeriod, 1));
        // The scroll advances one control point per scroll period and starts over once its rounded
        // value exceeds a quarter of the points. The current update still uses the value computed
        // before the restart.
        scroll = static_cast<float>(time - m_NoiseScrollTime) / static_cast<float>(scrollPeriod);
        if (std::round(scroll) > static_cast<float>(points) / 4.0f)
            m_NoiseScrollTime = time;
    }
    float base = 0.0f;
    uint32_t i = 0;
    V_PointerList<V_BeamNode>::Node* hNode = nullptr;
    for (V_BeamNode* pNode = m_Nodes.GetHead(hNode); pNode; pNode = m_Nodes.GetNextNode(hNode, hNode), ++i)
    {
        const float u = i < full ? static_cast<float>(i % nodesPerPoint) / static_cast<float>(nodesPerPoint)
                                 : static_cast<float>(full + i) / static_cast<float>(std::max(rest, 1u));
        // Each full group moves on by one control point. With 4 nodes per point, nodes 0 to 3 read
        // 1, 1.25, 1.5 and 1.75, and node 4 reads 2. Past lastBase the walk returns to 2.
        if (i < full && i % nodesPerPoint == 0)
        {
            base += 1.0f;
            if (!isScrolling && base > lastBase)
                base = 2.0f;
            if (isScrolling && scroll + u + base > lastBase)
                base = 2.0f;
        }
        pNode->m_FlightPath.m_CurrentPosition += pointAt(m_NoiseBlend, (isScrolling ? scroll : 0.0f) + u + base);
    }
}

// Launches side emitters from a freshly emitted node. Rounds repeat while a random draw stays
// within the branch probability and m_NumBranches, counted since Launch, is below the key frame's
// limit; a negative limit counts as none.
void V_Beam::Branch(const V_BeamNode& node, uint32_t time)
{
    V_BeamDataKeyFrame* pKeyFrame = m_pData->GetKeyFrame(V_EffectFraction(time, m_StartTime, m_Life));
    V_EffectData* pEffectData = m_pParentEffect->GetData();
    if (!pKeyFrame || !pEffectData)
        return;
    V_Random generator;
    generator.Seed(time);
    const uint32_t maxBranches = static_cast<uint32_t>(std::max(pKeyFrame->m_MaxBranches, 0));
    while (m_NumBranches < maxBranches && generator.GetFloat(0.0f, 1.0f) <= pKeyFrame->m_BranchProbability)
    {
        const V_EffectIndexList& branches = pKeyFrame->m_BranchEmitterIndices;
        for (uint32_t k = 0; k < std::min(branches.m_Count, V_EffectIndexList::kCapacity); ++k)
        {
            const int32_t index = branches.m_Indices[k];
            // The effect holds at most 64 emitters as far as this loop is concerned; reaching
            // that, or an index outside the data, ends the round.
            if (m_pParentEffect->m_Emitters.GetSize() > 63 || index < 0 ||
                static_cast<uint32_t>(index) >= pEffectData->GetNumLaunchedEmitterDatas())
                break;
            V_EffectLaunchedEmitter* pEmitter = V_EffectEmitterManager::GetLaunchedEmitter();
            if (!pEmitter)
                break;
            pEmitter->Launch(pEffectData->GetLaunchedEmitterData(static_cast<uint32_t>(index)), time, m_pParentEffect);
            m_pParentEffect->m_Emitters.AddTail(pEmitter);
            // The emitter takes over the node's place with its own heading and no velocity. This
            // is done between Launch and Start, and the update one step later sets it going
            // immediately.
            V_EffectFlightPath& path = pEmitter->m_FlightPath;
            path.m_Orientation.SetHeadingPitch(
                pKeyFrame->m_BranchYaw + V_EffectRandom::GetSpread(pKeyFrame->m_BranchYawSpread),
                pKeyFrame->m_BranchPitch + V_EffectRandom::GetSpread(pKeyFrame->m_BranchPitchSpread));
            path.m_LocalPosition = node.m_FlightPath.m_LocalPosition;
            path.m_BasePosition = node.m_FlightPath.m_BasePosition;
            path.m_CurrentPosition = node.GetPosition();
            path.m_StartOrientation = node.m_FlightPath.m_StartOrientation;
            path.m_Velocity.Clear();
            pEmitter->Start(time);
            pEmitter->Update(time + 1);
        }
        // The round is counted even if no emitter came of it, so the loop stays bounded by the
        // limit.
        ++m_NumBranches;
    }
}

// Advances the beam by one frame. An update that is not later than the start time ends the beam.
// Otherwise it aims or moves the path, runs UpdateNodes, follows the texture and path key frames,
// and records the placement for the next frame.
void V_Beam::Update(uint32_t time)
{
    if (m_IsDead)
        return;
    uint32_t ahead = Ahead(time);
    if (m_StartTime >= ahead)
    {
        Stop(ahead, ahead, -1, 0);
        return;
    }
    V_ASSERT_MSG(m_pData, u"m_pData");
    if (!m_pData || !m_pParentEffect)
        return;
    if (m_IsEmitting && !m_pParentEffect->m_IsUpdatedThisFrame)
        Launch(time);
    const uint32_t previousUpdate = m_LastUpdateTime;
    // On the first update the position history is filled with the present position, as there is no
    // earlier one, and the time is raised to at least one step past the path's start.
    if (m_NumUpdates == 0)
    {
        for (V_Vector& p : m_PreviousPositions)
            p = GetPosition();
        m_PreviousOrientation = m_FlightPath.GetFinalOrientation();
        ahead = m_FlightPath.m_StartTime + 1 > ahead ? m_FlightPath.m_StartTime + 1 : ahead;
    }
    const int32_t directionMode = m_pData->m_NodeDirectionMode;
    V_Vector normal;
    // A target beam is turned toward the target before its nodes are emitted, because they copy
    // this orientation. In modes 0 and 1 the path moves first, so that nodes can be placed along
    // the stretch just travelled.
    if (IsTargetMode())
        m_FlightPath.m_Orientation = V_BeamHeadingPitch(m_pParentEffect->m_TargetPosition - GetPosition());
    else if (directionMode <= 1)
        m_FlightPath.Update(ahead, 0.0f, normal, this, nullptr);

    UpdateNodes(ahead);
    if (m_IsDead)
        return;
    ++m_NumUpdates;
    V_EffectFollowUVKeyFrames(*m_pData, m_UVAnimation, ahead, previousUpdate, m_StartTime, m_Life);
    m_UVAnimation.Update(ahead);
    if (V_EffectFlightPathKeyFrame* pPathFrame =
            m_pData->GetFlightPathData().GetKeyFrame(V_EffectFraction(ahead, m_StartTime, m_Life)))
        m_OrientationType = pPathFrame->m_OrientationMode;

    if (IsTargetMode())
    {
        // The path update may write its own orientation, so the aim at the target is put back
        // afterwards.
        const V_Quat kept = m_FlightPath.m_Orientation;
        m_FlightPath.Update(time, 0.0f, normal, this, nullptr);
        m_FlightPath.m_Orientation = kept;
    }
    else if (directionMode >= 2)
        m_FlightPath.Update(time, 0.0f, normal, this, nullptr);
    // The history shifts from the oldest slot, otherwise a position would be overwritten before it
    // was passed on. GetPlacement builds its curve from these three points and the current
    // position.
    m_PreviousPositions[2] = m_PreviousPositions[1];
    m_PreviousPositions[1] = m_PreviousPositions[0];
    m_PreviousPositions[0] = GetPosition();
    m_PreviousOrientation = m_FlightPath.GetFinalOrientation();
}
