/*
 * Runs one link of a beam's chain: how it joins its neighbours, moves and ages, and how the
 * segment between it and its older neighbour becomes triangles. Start puts a node between the
 * newest node and the head. Each Update takes width and color from the key frames, adjusts the
 * flight path to the beam, moves the node and then turns it. BuildGeometry later reads that state
 * from both ends of a segment, so a node's position, orientation and links must be current before
 * drawing. A node whose life ends or that reaches the target goes through Stop, which can restart
 * it from other node data in the same place in the chain.
 */
#include "V_Effects/V_BeamNode.h"

#include "V_Effects/V_Beam.h"
#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectDrawingData.h"
#include "V_Effects/V_EffectEmitter.h"
#include "V_Effects/V_EffectManager.h"
#include "V_Effects/V_EffectRandom.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/math/V_Trig.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
uint32_t NodeChannel(uint32_t argb, int shift)
{
    return (argb >> shift) & 0xFFu;
}

// Per channel (a x b + 255) / 256.
uint32_t ModulateNodeColor(uint32_t a, uint32_t b)
{
    // Adding 255 before the division makes white neutral: 128 x 255 + 255 = 32895, and 32895 / 256
    // gives 128 again. Black gives 255 / 256 = 0, so no channel can spill into the next.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((NodeChannel(a, shift) * NodeChannel(b, shift) + 255) / 256) << shift;
    return out;
}

// Blends each channel, alpha included, and rounds to nearest: 10 towards 20 at 0.25 is 12.5,
// stored as 13. The clamp keeps a blend factor outside 0 to 1 from carrying into the neighbouring
// channel.
uint32_t BlendNodeColor(uint32_t a, uint32_t b, float alpha)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float ca = static_cast<float>(NodeChannel(a, shift));
        const float cb = static_cast<float>(NodeChannel(b, shift));
        out |= static_cast<uint32_t>(std::clamp(ca + alpha * (cb - ca), 0.0f, 255.0f) + 0.5f) << shift;
    }
    return out;
}

// With m_UseEffectColor the effect supplies red, green and blue, but the alpha still comes from
// the key frame, so fades set in the node data keep working.
uint32_t NodeKeyFrameColor(const V_BeamNodeDataKeyFrame& k, const V_Effect* pEffect)
{
    if (!k.m_UseEffectColor || !pEffect)
        return k.m_Color.GetPacked();
    return (pEffect->m_Color.GetPacked() & 0x00FFFFFFu) | (k.m_Color.GetPacked() & 0xFF000000u);
}

} // namespace

// Clears the links without touching the neighbours, so a node still in a chain has to go through
// Unlink first. Start does not set m_BeamColor, m_BeamWidth, m_Fade or m_Spin; whatever is
// assigned to them after Reset survives it.
void V_BeamNode::Reset()
{
    ResetObject();
    m_pData = nullptr;
    m_pPrevNode = nullptr;
    m_pNextNode = nullptr;
    m_pParentBeam = nullptr;
    m_SideDirection = V_VECTOR_Y_AXIS;
    m_NodeColor = V_Color(0xFFFFFFFFu);
    m_BeamColor = V_Color(0xFFFFFFFFu);
    m_BeamWidth = 1.0f;
    m_WidthScale = 1.0f;
    m_Fade = 0.0f;
    m_NodeOrientation.SetIdentity();
    m_Spin.SetIdentity();
    m_CurrentMarker = m_NextMarker = 0.0f;
    m_CurrentWidthSpread = m_NextWidthSpread = 0.0f;
}

// Gives the node its data, chain links, life, flight path and first key frame values. m_BeamColor
// is already used for the first color here, so it has to be set beforehand. If an argument is
// null, the node is left as it was.
void V_BeamNode::Start(V_Beam* pBeam, V_BeamNodeData* pData, uint32_t time, V_Effect* pEffect, int32_t flag)
{
    V_ASSERT_MSG(pData, u"pBeamNodeData");
    V_ASSERT_MSG(pEffect, u"pParentEffect");
    V_ASSERT_MSG(pBeam, u"pParentBeam");
    if (!pData || !pEffect || !pBeam)
        return;
    m_pData = pData;
    m_StartTime = m_LastUpdateTime = time;
    m_pParentEffect = pEffect;
    m_pParentBeam = pBeam;
    m_pParentEmitter = pBeam->m_pParentEmitter;
    m_IsDead = false;

    // Linked after the newest node of the beam; every node but the head sits before the head. The tail is linked
    // by the beam, before the oldest node.
    m_pPrevNode = nullptr;
    m_pNextNode = nullptr;
    if (this != pBeam->GetTail())
    {
        V_PointerList<V_BeamNode>& nodes = pBeam->GetNodes();
        // GetTailNode is the last entry of the list, the newest node, and not the beam's tail.
        // With A, B and head H in the chain, starting C gives A, B, C, H. If this node is already
        // the last entry, it must not become its own neighbour.
        m_pPrevNode = nodes.GetTailNode() ? nodes.GetTailNode()->element : nullptr;
        if (m_pPrevNode == this)
            m_pPrevNode = nullptr;
        if (m_pPrevNode)
            m_pPrevNode->m_pNextNode = this;
        if (V_BeamNode* pHead = pBeam->GetHead(); pHead && pHead != this)
        {
            m_pNextNode = pHead;
            pHead->m_pPrevNode = this;
        }
    }
    m_SideDirection = V_VECTOR_Y_AXIS;
    // Nodes take no detail factor for their lives.
    m_Life = V_EffectScaledLife(*pEffect, pData->GetLife(), pData->GetLifeSpread(), 1.0f);
    m_FlightPath.Start(&pData->GetFlightPathData(), m_Life, time, false, flag != 0);
    m_FlightPath.m_pParentEffect = pEffect;
    const V_EffectFlightPathData* pBeamPath = pBeam->m_pData ? &pBeam->m_pData->GetFlightPathData() : nullptr;
    // An orbiting beam or an attach mode in the node's own data ties the path to the emitter;
    // otherwise the pointer is not set here.
    if ((pBeamPath && pBeamPath->m_RotationMode == 3) || pData->GetFlightPathData().m_AttachMode > 0)
        m_FlightPath.m_pAttachedToThis = m_pParentEmitter;

    V_BeamNodeDataKeyFrame* pFirst = nullptr;
    V_BeamNodeDataKeyFrame* pNext = nullptr;
    pData->GetKeyFramesAndAlpha(0.0f, &pFirst, &pNext);
    V_ASSERT_MSG(pFirst, u"pKeyFrame");
    m_CurrentMarker = 0.0f;
    // The random spread is drawn once per key frame and kept with that frame's time as a marker.
    // Drawing it on every update would make the width flicker.
    m_CurrentWidthSpread = pFirst ? V_EffectRandom::GetSpread(pFirst->m_WidthSpread) : 0.0f;
    m_NextMarker = pNext ? pNext->m_Time : 0.0f;
    m_NextWidthSpread = pNext ? V_EffectRandom::GetSpread(pNext->m_WidthSpread) : 0.0f;
    if (pFirst)
    {
        m_WidthScale = pFirst->m_Width + m_CurrentWidthSpread;
        m_NodeColor = V_Color(ModulateNodeColor(NodeKeyFrameColor(*pFirst, pEffect), m_BeamColor.GetPacked()));
    }
}

// Joins the two neighbours to each other and forgets them, so a second call does nothing. The
// node's entry in the beam's list and its memory are not touched.
void V_BeamNode::Unlink()
{
    if (m_pPrevNode)
        m_pPrevNode->m_pNextNode = m_pNextNode;
    if (m_pNextNode)
        m_pNextNode->m_pPrevNode = m_pPrevNode;
    m_pPrevNode = nullptr;
    m_pNextNode = nullptr;
}

// The steps depend on each other: life before key frames, beam adjustments before the flight path
// moves, and placement before Orient, which measures directions between positions.
void V_BeamNode::Update(uint32_t time)
{
    if (m_IsDead)
        return;
    // The first update must come later than the start time; one at the same millisecond ends the
    // node. Stop relies on this when it picks a restart time.
    if (m_StartTime >= time)
    {
        m_IsDead = true;
        return;
    }
    V_ASSERT_MSG(m_pData && m_pParentBeam, u"m_pParentBeam");
    if (!m_pData || !m_pParentBeam || !m_pParentEffect)
        return;
    V_Beam& beam = *m_pParentBeam;
    const bool isTargetMode = beam.IsTargetMode();
    if (isTargetMode)
    {
        // The node lives as long as it takes to reach the target at its speed.
        const float speed = std::max(m_FlightPath.GetVelocity().Magnitude(), 0.01f);
        // Recomputed on every update because beam and target can move: 10 units at 5 units per
        // second give 2000 ms. The key frames stretch with it. The floor of 0.01 on the speed
        // prevents a division by zero.
        m_Life = V_EffectClampLife(
            V_EffectRoundMs(beam.GetPosition().Distance(m_pParentEffect->m_TargetPosition) / speed * 1000.0f));
        m_FlightPath.m_Life = m_Life;
    }
    else if (time - m_StartTime >= m_Life)
    {
        // The path is advanced only to the exact end of life, not to the current time. A node
        // started at 1000 with a life of 500 and updated at 1530 is placed as of 1500, and a
        // successor also starts from 1500.
        V_Vector normal;
        m_FlightPath.Update(m_StartTime + m_Life, 0.0f, normal, this, nullptr);
        TrailBeam();
        Stop(time, m_StartTime + m_Life, -1, 1);
        return;
    }

    V_BeamNodeDataKeyFrame* pCurrent = nullptr;
    V_BeamNodeDataKeyFrame* pNext = nullptr;
    const float alpha = m_pData->GetKeyFramesAndAlpha(V_EffectFraction(time, m_StartTime, m_Life), &pCurrent, &pNext);
    V_ASSERT_MSG(pCurrent, u"pCurrentFrame");
    if (pCurrent)
    {
        if (pCurrent->m_Time != m_CurrentMarker)
        {
            // When the next key frame becomes the current one, its spread is carried over. The
            // width was already blending towards that value, so a fresh draw would make it jump. A
            // new spread is drawn only if the frame is not the one expected.
            m_CurrentWidthSpread = pCurrent->m_Time == m_NextMarker
                                       ? m_NextWidthSpread
                                       : V_EffectRandom::GetSpread(pCurrent->m_WidthSpread);
            m_CurrentMarker = pCurrent->m_Time;
            m_NextMarker = pNext ? pNext->m_Time : 0.0f;
            m_NextWidthSpread = pNext ? V_EffectRandom::GetSpread(pNext->m_WidthSpread) : 0.0f;
        }
        const float width = pCurrent->m_Width + m_CurrentWidthSpread;
        uint32_t color = NodeKeyFrameColor(*pCurrent, m_pParentEffect);
        if (pCurrent->m_Interpolate && pNext)
        {
            // The spread of the next frame is part of the goal: from 1.0 to 2.0 with a spread of
            // 0.4, an alpha of 0.5 gives 1.7.
            m_WidthScale = width + alpha * (pNext->m_Width + m_NextWidthSpread - width);
            color = BlendNodeColor(color, NodeKeyFrameColor(*pNext, m_pParentEffect), alpha);
        }
        else
            m_WidthScale = width;
        m_NodeColor = V_Color(ModulateNodeColor(color, m_BeamColor.GetPacked()));
    }

    const int32_t directionMode = beam.m_pData ? beam.m_pData->m_NodeDirectionMode : 0;
    if (directionMode == 2)
    {
        // The node flies opposite to the beam's motion but keeps its own speed, and its base
        // follows the beam on every update.
        V_Vector against = -beam.m_FlightPath.GetVelocity();
        against.SetMagnitude(m_FlightPath.m_Velocity.Magnitude());
        m_FlightPath.m_Velocity = against;
        m_FlightPath.m_BasePosition = beam.GetPosition();
    }
    else if (directionMode == 3)
    {
        m_FlightPath.m_BasePosition = beam.GetPosition();
        m_FlightPath.m_Orientation = beam.m_FlightPath.GetFinalOrientation();
    }
    if (isTargetMode)
        Rebase();
    V_Vector normal;
    m_FlightPath.Update(time, 0.0f, normal, this, nullptr);
    // If the node is dead after the move, orienting it is skipped and m_LastUpdateTime keeps its
    // old value.
    if (m_IsDead)
        return;
    if (isTargetMode)
    {
        // Distance travelled is compared with the distance from source to target, both squared to
        // save the roots. The emitter's position is used as the source when there is one, else the
        // beam's.
        V_Vector source = beam.GetPosition();
        if (beam.m_pParentEmitter)
            beam.m_pParentEmitter->GetPosition(source);
        const V_Vector offset = m_FlightPath.m_LocalPosition + m_FlightPath.m_MotionOffset;
        if (offset.MagnitudeSquared() > source.GetDistanceSquared(m_pParentEffect->m_TargetPosition))
        {
            // Arrived: it ends where the beam ends.
            m_FlightPath.m_CurrentPosition = beam.m_EndPoint;
            Stop(time, time, -1, 1);
            return;
        }
    }
    TrailBeam();
    Orient();
    m_LastUpdateTime = time;
}

// Acts only in direction mode 3, where it overrides the position the flight path has just
// computed: the node's own offset is turned to the beam's heading and pitch and added to the
// beam's position. It therefore has to run after the path update.
void V_BeamNode::TrailBeam()
{
    const V_Beam& beam = *m_pParentBeam;
    if (!beam.m_pData || beam.m_pData->m_NodeDirectionMode != 3)
        return;
    V_Vector offset = m_FlightPath.m_LocalPosition + m_FlightPath.m_MotionOffset;
    V_BeamHeadingPitch(beam.m_FlightPath.GetVelocity()).RotateVector(offset);
    m_FlightPath.m_CurrentPosition = beam.GetPosition() + offset;
}

// Swings the distance already covered and the velocity along with the beam, so that a turning beam
// carries its nodes with it. The turn has to be taken before m_Orientation is overwritten, since
// afterwards there would be no difference left to measure.
void V_BeamNode::Rebase()
{
    const V_Beam& beam = *m_pParentBeam;
    V_Quat turn;
    V_Quat::GetRotationBetween(m_FlightPath.m_Orientation, beam.m_FlightPath.m_Orientation, turn);
    turn.RotateVector(m_FlightPath.m_LocalPosition);
    turn.RotateVector(m_FlightPath.m_Velocity);
    m_FlightPath.m_Orientation = beam.m_FlightPath.m_Orientation;
    m_FlightPath.m_BasePosition = beam.GetPosition();
}

// Sets m_NodeOrientation, the frame of the node's ring, and m_SideDirection, the chain's direction
// at this node, which BuildGeometry needs to face a ribbon to the viewer or target.
void V_BeamNode::Orient()
{
    const V_Beam& beam = *m_pParentBeam;
    if (beam.m_pData && beam.m_pData->GetNodeOrientation())
    {
        V_Quat::Multiply(m_Spin, beam.m_FlightPath.GetFinalOrientation(), m_NodeOrientation);
        m_SideDirection = V_VECTOR_Y_AXIS;
        m_NodeOrientation.RotateVector(m_SideDirection);
        return;
    }
    // The newer neighbour gives the direction. Without one, the target does in target modes, and
    // the beam's velocity otherwise.
    V_Vector toward;
    if (m_pNextNode)
        toward = m_pNextNode->GetPosition() - GetPosition();
    else if (beam.IsTargetMode())
        toward = m_pParentEffect->m_TargetPosition - GetPosition();
    else
        toward = beam.m_FlightPath.GetVelocity();
    // Coinciding nodes or a resting beam give no direction; Y stands in so that Normalize never
    // gets a zero vector.
    if (toward.IsZero())
        toward = V_VECTOR_Y_AXIS;
    toward.Normalize();
    m_SideDirection = toward;
    V_Quat::Multiply(V_BeamHeadingPitch(toward), m_Spin, m_NodeOrientation);
    V_Quat::RotateAboutAxis(m_NodeOrientation, toward, m_FlightPath.GetSpinAngle());
}

// Both offsets are cleared so that the base alone gives the position and old travel is not added
// again. The velocity stays.
void V_BeamNode::PlaceAt(const V_Vector& position)
{
    V_EffectFlightPath& path = m_FlightPath;
    path.m_BasePosition = position;
    path.m_LocalPosition.Clear();
    path.m_MotionOffset.Clear();
    path.m_CurrentPosition = position;
}

// The node's distance from the beam as a fraction of the way to the target: 3 units out of 12 give
// 0.25. It is not clamped, so a node beyond the target returns more than 1.
float V_BeamNode::GetReach() const
{
    const V_Beam& beam = *m_pParentBeam;
    const float span = std::max(beam.GetPosition().Distance(m_pParentEffect->m_TargetPosition), 0.01f);
    return GetPosition().Distance(beam.GetPosition()) / span;
}

// Restarts the node from another node data entry at the event time. False means the index, effect
// data or beam is missing and nothing has changed. m_pData must be set, which Stop and OnImpact
// check before calling.
bool V_BeamNode::BecomeNode(int32_t targetIndex, uint32_t eventTime)
{
    V_EffectData* pEffectData = m_pParentEffect ? m_pParentEffect->GetData() : nullptr;
    V_BeamNodeData* pTarget =
        pEffectData && targetIndex >= 0 ? pEffectData->GetBeamNodeData(static_cast<uint32_t>(targetIndex)) : nullptr;
    if (!pTarget || !m_pParentBeam)
        return false;
    // Restarted in place: its links in the chain stay as they are.
    V_BeamNode* pPrev = m_pPrevNode;
    V_BeamNode* pNext = m_pNextNode;
    // Read before m_pData is replaced: the old data decides whether the successor starts at rest.
    const bool zeroVelocity = m_pData->m_ZeroVelocity;
    m_pData = pTarget;
    m_StartTime = m_LastUpdateTime = eventTime;
    m_IsDead = false;
    m_Life = V_EffectScaledLife(*m_pParentEffect, pTarget->GetLife(), pTarget->GetLifeSpread(), 1.0f);
    m_FlightPath.Start(&pTarget->GetFlightPathData(), m_Life, eventTime, false, false);
    if (zeroVelocity)
        m_FlightPath.m_Velocity.Clear();
    m_pPrevNode = pPrev;
    m_pNextNode = pNext;
    return true;
}

// Marks the node dead first; a successful BecomeNode revives it, and the Update that follows
// catches up from the event time to now. If the new life is already over as well, that Update
// calls Stop again. A runEndAction of 0 ends the node without a successor.
void V_BeamNode::Stop(uint32_t time, uint32_t eventTime, int32_t compositionKey, int32_t runEndAction)
{
    SetComposition(compositionKey);
    m_IsDead = true;
    if (!m_pData || !runEndAction || m_pData->m_EventAction != V_EVENT_BECOME_AT_DEATH)
        return;
    // The restart must lie before the current time, or Update would end the node at once: an event
    // at 100 during an update at 100 is moved to 99.
    if (eventTime > time - 1)
        eventTime = time - 1;
    if (BecomeNode(m_pData->GetEventIndex(), eventTime))
        Update(time);
}

// The sound is started whatever the event action is. Unlike in Stop, no catch-up Update follows,
// so the restarted node first moves on its next regular update.
void V_BeamNode::OnImpact(uint32_t, uint32_t eventTime, int32_t)
{
    if (!m_pData)
        return;
    StartEventSound();
    if (m_pData->m_EventAction == V_EVENT_BECOME_ON_IMPACT)
        BecomeNode(m_pData->GetEventIndex(), eventTime);
}

void V_BeamNode::GetDrawKey(uint32_t time, V_EffectDrawingData& key)
{
    V_ASSERT_MSG(m_pData && m_pParentBeam && m_Life, u"m_pParentBeam");
    key = V_EffectDrawingData();
    if (!m_pData || !m_pParentBeam || !m_pParentEffect)
        return;
    const V_BeamNodeDataKeyFrame* pKeyFrame = m_pData->GetKeyFrame(V_EffectFraction(time, m_StartTime, m_Life));
    V_ASSERT_MSG(pKeyFrame, u"pKeyFrame");
    key.m_ColorKey = m_pParentEffect->m_SecondColor;
    key.m_IsAdditive = pKeyFrame && pKeyFrame->m_DrawingFlag;
    // Tubes, with more than two sides, write depth; flat ribbons do not.
    key.m_WritesZ = m_pParentBeam->GetNumSides() > 2;
    if (const V_UVAnimationData* pUVs = m_pParentBeam->GetUVAnimation().GetData())
    {
        key.m_hTexture = pUVs->GetTexture();
        key.m_MirrorMode = static_cast<uint32_t>(pUVs->GetMirror());
    }
}

// A tube needs one extra vertex per ring to close the texture, so six sides take 2 x 7 = 14.
uint32_t V_BeamNode::GetVertexCount() const
{
    const uint32_t n = m_pParentBeam ? m_pParentBeam->GetNumSides() : 2;
    return 2 * n + 2;
}

// Six indices per quad: a ribbon has one quad, a tube one per side, so six sides take 36.
// GetTriangleCount has to stay a third of this.
uint32_t V_BeamNode::GetIndexCount() const
{
    const uint32_t n = m_pParentBeam ? m_pParentBeam->GetNumSides() : 2;
    return n == 2 ? 6 : 6 * n;
}

uint32_t V_BeamNode::GetTriangleCount() const
{
    const uint32_t n = m_pParentBeam ? m_pParentBeam->GetNumSides() : 2;
    return n == 2 ? 2 : 2 * n;
}

// Writes the cross-section at one node. The circle lies in the local XZ plane, across the Y axis
// that runs along the chain, and is then turned by the frame and moved to the node.
void V_BeamNode::WriteRing(V_EffectVertex* pVertices, const V_BeamNode& node, bool isOwn, float v, uint32_t sides,
                           const V_Quat& frame) const
{
    float uStart = 0.0f;
    float uEnd = 1.0f;
    float vStart = 0.0f;
    float vEnd = 1.0f;
    m_pParentBeam->GetTextureRange(uStart, uEnd, vStart, vEnd);
    const float radius = node.m_WidthScale * node.m_BeamWidth;
    uint32_t alpha = NodeChannel(node.m_NodeColor.GetPacked(), 24);
    if (isOwn)
        alpha = static_cast<uint32_t>(static_cast<float>(alpha) / 255.0f * m_pParentEffect->m_Opacity * 255.0f + 0.5f);
    const uint32_t diffuse = (node.m_NodeColor.GetPacked() & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
    const float uStep = sides == 2 ? (uEnd - uStart) : (uEnd - uStart) / static_cast<float>(sides);
    // A tube repeats its first point at the end with uEnd: four sides give five vertices, the last
    // at the angle of the first. Sharing a single vertex would run the texture backwards across
    // the last side.
    const uint32_t count = sides == 2 ? 2 : sides + 1;
    for (uint32_t k = 0; k < count; ++k)
    {
        const uint32_t side = k % sides;
        // A ribbon gets the angles 0 and pi, so its two points lie at plus and minus the radius on
        // X and its full breadth is twice the radius.
        const float angle = static_cast<float>(side) * V_TWO_PI / static_cast<float>(sides);
        V_Vector p(V_Trig::Cos(angle) * radius, 0.0f, V_Trig::Sin(angle) * radius);
        frame.RotateVector(p);
        p += node.GetPosition();
        V_EffectVertex& out = pVertices[k];
        out.x = p.x;
        out.y = p.y;
        out.z = p.z;
        out.m_Diffuse = diffuse;
        out.m_Specular = m_pParentEffect->m_SecondColor.GetPacked();
        out.u = k == sides ? uEnd : uStart + uStep * static_cast<float>(k);
        out.v = v;
    }
}

// Writes this node's ring, then the older neighbour's, and joins them with quads. A node without
// an older neighbour writes nothing. The buffers must hold the counts reported above, and
// baseIndex is the index of the first vertex written here.
void V_BeamNode::BuildGeometry(V_EffectVertex* pVertices, uint16_t* pIndices, uint32_t baseIndex)
{
    V_ASSERT_MSG(pVertices, u"pVerts");
    V_ASSERT_MSG(pIndices, u"pIndices");
    V_ASSERT_MSG(m_pData && m_Life && m_pParentEffect && m_pParentBeam, u"m_pParentBeam");
    if (!pVertices || !pIndices || !m_pPrevNode || !m_pParentBeam || !m_pParentEffect)
        return;
    const V_Beam& beam = *m_pParentBeam;
    const uint32_t sides = beam.GetNumSides();
    float uStart = 0.0f;
    float uEnd = 1.0f;
    float vStart = 0.0f;
    float vEnd = 1.0f;
    beam.GetTextureRange(uStart, uEnd, vStart, vEnd);
    // Where a node falls in the texture's height: by reach in target modes, otherwise by age, so
    // 300 ms of a 1200 ms life is a quarter of the way. The tail is pinned to vEnd, whatever its
    // age.
    auto ringV = [&](const V_BeamNode& node)
    {
        if (&node == beam.GetTail())
            return vEnd;
        if (beam.IsTargetMode())
            return vStart + node.GetReach() * (vEnd - vStart);
        const float age = static_cast<float>(node.m_LastUpdateTime - node.m_StartTime);
        return vStart + age / static_cast<float>(V_EffectClampLife(node.m_Life)) * (vEnd - vStart);
    };
    float ownV = ringV(*this);
    float prevV = ringV(*m_pPrevNode);
    if (beam.m_pData && beam.m_pData->m_TextureStretch)
    {
        // The growing head and the shrinking tail show the part of the texture their length covers.
        ownV = this == beam.GetHead() ? vStart + m_Fade * (vEnd - vStart) : vStart;
        prevV = m_pPrevNode == beam.GetTail() ? vStart + (1.0f - m_pPrevNode->m_Fade) * (vEnd - vStart) : vEnd;
    }
    // The frame depends on the given node alone, not on which segment asks. A node's ring is
    // written twice, by its own segment and by the newer neighbour's, and both must land on the
    // same points or the beam would show gaps.
    auto frameOf = [&](const V_BeamNode& node)
    {
        if (beam.m_pData && (beam.m_pData->GetFaceViewer() || beam.m_pData->GetFaceTarget()))
        {
            const V_Vector look = beam.m_pData->GetFaceViewer() && m_pParentEffect->m_pManager
                                      ? m_pParentEffect->m_pManager->GetEyePosition()
                                      : m_pParentEffect->m_TargetPosition;
            // Perpendicular to both the chain and the line of sight, which is the way a ribbon's
            // breadth must point to show its flat side. Looking straight along the chain leaves no
            // such direction, so the node's own orientation is used.
            V_Vector side = V_Cross(node.m_SideDirection, look - node.GetPosition());
            if (side.IsZero())
                return node.m_NodeOrientation;
            side.Normalize();
            V_Quat q;
            V_Quat::SetRotationArc(side, V_VECTOR_X_AXIS, q);
            return q;
        }
        if (beam.m_pData && beam.m_pData->GetFlightPathData().m_RotationMode == 3)
        {
            // An orbiting beam's rings take the heading and pitch of the node before, without its roll.
            const V_BeamNode& before = node.m_pPrevNode ? *node.m_pPrevNode : node;
            float heading = 0.0f;
            float pitch = 0.0f;
            before.m_NodeOrientation.GetHeadingAndPitch(heading, pitch);
            V_Quat q;
            q.SetHeadingPitch(heading, pitch);
            return q;
        }
        return node.m_NodeOrientation;
    };
    // Must match the vertex count WriteRing uses, since the second ring starts right after the
    // first.
    const uint32_t ring = sides == 2 ? 2 : sides + 1;
    WriteRing(pVertices, *this, true, ownV, sides, frameOf(*this));
    WriteRing(pVertices + ring, *m_pPrevNode, false, prevV, sides, frameOf(*m_pPrevNode));
    const uint32_t pairs = sides == 2 ? 1 : sides;
    for (uint32_t k = 0; k < pairs; ++k)
    {
        uint16_t* p = pIndices + 6 * k;
        // Two triangles per side. A ribbon at base 0 gives 0, 1, 2 and 1, 3, 2. The last side of a
        // tube needs no wrap-around because k + 1 reaches the repeated closing vertex.
        p[0] = static_cast<uint16_t>(baseIndex + k);
        p[1] = static_cast<uint16_t>(baseIndex + k + 1);
        p[2] = static_cast<uint16_t>(baseIndex + ring + k);
        p[3] = static_cast<uint16_t>(baseIndex + k + 1);
        p[4] = static_cast<uint16_t>(baseIndex + ring + k + 1);
        p[5] = static_cast<uint16_t>(baseIndex + ring + k);
    }
}
