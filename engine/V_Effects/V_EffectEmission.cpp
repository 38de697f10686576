// Where each emission of an emitter is placed and how fast it leaves: spawn shapes, launch directions, and the
// placement of new objects and launched emitters.

#include "V_Effects/V_Beam.h"
#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectEmitter.h"
#include "V_Effects/V_EffectEmitterManager.h"
#include "V_Effects/V_EffectLaunchedEmitter.h"
#include "V_Effects/V_EffectLight.h"
#include "V_Effects/V_EffectObject.h"
#include "V_Effects/V_EffectObjectManager.h"
#include "V_Effects/V_EffectRandom.h"
#include "V_Effects/V_EffectTime.h"
#include "V_Effects/V_Particle.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_Assert.h"

#include <cmath>

namespace
{
// Turning about Y leaves the height alone, so the ring and cylinder shapes can start from a point
// on the Z axis and set any height separately.
V_Vector TurnedAboutY(const V_Vector& v, float radians)
{
    V_Quat turn;
    turn.SetAxisAngle(V_VECTOR_Y_AXIS, radians);
    V_Vector out = v;
    turn.RotateVector(out);
    return out;
}

// A value of the key frame, blended toward the next one when both share the shape (or direction) that uses it.
float EmissionValue(float current, float next, bool blends, float alpha)
{
    // With blends false, next is not read, which lets callers pass 0 when there is no next key
    // frame. For example, current 2, next 6 and alpha 0.25 give 3.
    return blends ? current + alpha * (next - current) : current;
}

// The coordinate pushed onto the face it is nearest by sign.
float PushedToFace(float value, float size)
{
    // A value of exactly 0 goes to the negative face. With size 4, 0.3 becomes 2 and -0.3 becomes
    // -2.
    return value > 0.0f ? size * 0.5f : -size * 0.5f;
}

// Children of a launched emitter stop one short of the effect's emitter limit.
constexpr uint32_t kMaxEmittersForChildren = 63;
} // namespace

// Picks the spawn point relative to the emitter, before any orientation is applied; EmitObject and
// PlaceLaunchedEmitter turn the result afterwards. Even spacing advances m_EvenSpacingCounter, so
// an extra call for the same emission would leave a gap in the pattern.
V_Vector V_EffectEmitter::GetEmissionOffset(uint32_t time)
{
    V_Vector offset;
    V_EffectEmitterData* pData = GetData();
    if (!pData || !m_pParentEffect)
        return offset;
    V_EffectEmitterKeyFrame* pCurrent = nullptr;
    V_EffectEmitterKeyFrame* pNext = nullptr;
    const float alpha =
        pData->GetKeyFrames().GetKeyFramesAndAlpha(V_EffectFraction(time, m_StartTime, m_Life), &pCurrent, &pNext);
    if (!pCurrent)
        return offset;
    const V_EffectEmitterKeyFrame& k = *pCurrent;
    const bool interpolates = k.m_Interpolate && pNext;
    // Shape values blend toward the next key frame only when it has the same shape; otherwise the
    // current value holds until that key frame is reached.
    const bool sameShape = interpolates && pNext->m_Shape == k.m_Shape;
    const float size = m_pParentEffect->m_SizeScale;
    const uint32_t maxObjects = GetMaxObjects();

    // A point on a ring of radius r about Y, evenly spaced by the object count or at random.
    auto ring = [&](float r) {
        if (k.m_OnEdge)
        {
            const V_Vector point(0.0f, 0.0f, r);
            if (!k.m_Even)
                return TurnedAboutY(point, V_EffectRandom::GetRandom(V_TWO_PI));
            V_ASSERT_MSG(maxObjects, u"maxObjects");
            if (maxObjects == 0)
                return point;
            // The circle is divided by the object limit: with a limit of 8 and the counter at 2,
            // the point is turned by 2 / 8 of a circle, or 90 degrees. The counter returns to 0 at
            // the limit, so the next 8 objects repeat the same places.
            const float turn = static_cast<float>(m_EvenSpacingCounter) / static_cast<float>(maxObjects) * V_TWO_PI;
            if (++m_EvenSpacingCounter >= maxObjects)
                m_EvenSpacingCounter = 0;
            return TurnedAboutY(point, turn);
        }
        // Off the edge, distance and angle are drawn independently, without weighting by area, and
        // m_Even has no effect.
        return TurnedAboutY(V_Vector(0.0f, 0.0f, V_EffectRandom::GetRandom(r)), V_EffectRandom::GetRandom(V_TWO_PI));
    };

    // The disc direction takes precedence over the shape: objects start on a ring sized by
    // m_RingRadius, and m_Shape does not choose the spawn point.
    if (k.m_Direction == V_EMITTER_DIRECTION_DISC)
    {
        const bool sameDirection = interpolates && pNext->m_Direction == k.m_Direction;
        return ring(EmissionValue(k.m_RingRadius, pNext ? pNext->m_RingRadius : 0.0f, sameDirection, alpha) * size);
    }
    switch (k.m_Shape)
    {
    case V_EMITTER_SHAPE_LINE:
    {
        const float length = EmissionValue(k.m_LineLength, pNext ? pNext->m_LineLength : 0.0f, sameShape, alpha) * size;
        // Dividing by one less than the limit puts the first and last objects on the two ends:
        // length 10 and 5 objects give x values of -5, -2.5, 0, 2.5 and 5. A limit of 1 would
        // divide by zero, so it takes the random branch.
        if (k.m_Even && maxObjects > 1)
        {
            offset.x = length * static_cast<float>(m_EvenSpacingCounter) / static_cast<float>(maxObjects - 1) -
                       length * 0.5f;
            if (++m_EvenSpacingCounter >= maxObjects)
                m_EvenSpacingCounter = 0;
        }
        else
            offset.x = V_EffectRandom::GetSpread(length);
        return offset;
    }
    case V_EMITTER_SHAPE_CIRCLE:
        return ring(EmissionValue(k.m_Radius, pNext ? pNext->m_Radius : 0.0f, sameShape, alpha) * size);
    case V_EMITTER_SHAPE_RECTANGLE:
    {
        const float width = EmissionValue(k.m_Size.x, pNext ? pNext->m_Size.x : 0.0f, sameShape, alpha) * size;
        const float depth = EmissionValue(k.m_Size.z, pNext ? pNext->m_Size.z : 0.0f, sameShape, alpha) * size;
        offset.x = V_EffectRandom::GetSpread(width);
        offset.z = V_EffectRandom::GetSpread(depth);
        // One coordinate is moved to its side while the other keeps its random value, so the point
        // lands on the outline. The axis is chosen without regard to the side lengths.
        if (k.m_OnEdge)
        {
            if (V_EffectRandom::GetRandom(1.0f) < 0.5f)
                offset.x = PushedToFace(offset.x, width);
            else
                offset.z = PushedToFace(offset.z, depth);
        }
        return offset;
    }
    case V_EMITTER_SHAPE_SPHERE:
    {
        const float radius = EmissionValue(k.m_Radius, pNext ? pNext->m_Radius : 0.0f, sameShape, alpha) * size;
        // A random point in a cube is normalised into a direction, then scaled by the whole radius
        // for the surface or by a random part of it for the volume.
        offset.Set(V_EffectRandom::GetSpread(2.0f), V_EffectRandom::GetSpread(2.0f), V_EffectRandom::GetSpread(2.0f));
        offset.Normalize();
        return offset * (k.m_OnEdge ? radius : V_EffectRandom::GetRandom(radius));
    }
    case V_EMITTER_SHAPE_BOX:
    {
        V_Vector box;
        if (sameShape)
            V_Vector::Lerp(k.m_Size, pNext->m_Size, alpha, box);
        else
            box = k.m_Size;
        box *= size;
        offset.Set(V_EffectRandom::GetSpread(box.x), V_EffectRandom::GetSpread(box.y), V_EffectRandom::GetSpread(box.z));
        if (k.m_OnEdge)
        {
            // One draw picks the axis to push, about a third each, with z taking everything from
            // 0.66 up. The other two coordinates stay random, which spreads the points over that
            // face.
            const float face = V_EffectRandom::GetRandom(1.0f);
            if (face < 0.33f)
                offset.x = PushedToFace(offset.x, box.x);
            else if (face < 0.66f)
                offset.y = PushedToFace(offset.y, box.y);
            else
                offset.z = PushedToFace(offset.z, box.z);
        }
        return offset;
    }
    case V_EMITTER_SHAPE_CYLINDER:
    {
        const float radius = EmissionValue(k.m_Radius, pNext ? pNext->m_Radius : 0.0f, sameShape, alpha) * size;
        const float height = EmissionValue(k.m_Height, pNext ? pNext->m_Height : 0.0f, sameShape, alpha) * size;
        // The point is turned at height 0 and gets its random height afterwards. With m_OnEdge set
        // it lies on the curved wall; the end caps are not treated as edges.
        offset = TurnedAboutY(V_Vector(0.0f, 0.0f, k.m_OnEdge ? radius : V_EffectRandom::GetRandom(radius)),
                              V_EffectRandom::GetRandom(V_TWO_PI));
        offset.y = V_EffectRandom::GetSpread(height);
        return offset;
    }
    default:
        return offset;
    }
}

// Builds the launch velocity from a direction, a speed and, for cones, the emitter's own motion.
// It reads m_LocalPosition, m_BasePosition and m_Orientation from the flight path, so the caller
// must fill those in first.
V_Vector V_EffectEmitter::GetEmissionVelocity(uint32_t time, const V_EffectFlightPath& flightPath)
{
    V_Vector direction = V_VECTOR_Y_AXIS;
    V_EffectEmitterData* pData = GetData();
    if (!pData || !m_pParentEffect)
        return V_Vector();
    V_EffectEmitterKeyFrame* pCurrent = nullptr;
    V_EffectEmitterKeyFrame* pNext = nullptr;
    const float alpha =
        pData->GetKeyFrames().GetKeyFramesAndAlpha(V_EffectFraction(time, m_StartTime, m_Life), &pCurrent, &pNext);
    if (!pCurrent)
        return V_Vector();
    const V_EffectEmitterKeyFrame& k = *pCurrent;
    const bool interpolates = k.m_Interpolate && pNext;
    const bool sameDirection = interpolates && pNext->m_Direction == k.m_Direction;
    const V_Vector& spawnOffset = flightPath.m_LocalPosition;
    switch (k.m_Direction)
    {
    case V_EMITTER_DIRECTION_CONE:
    {
        const float coneZ = EmissionValue(k.m_ConeAngleZ, pNext ? pNext->m_ConeAngleZ : 0.0f, sameDirection, alpha);
        const float coneX = EmissionValue(k.m_ConeAngleX, pNext ? pNext->m_ConeAngleX : 0.0f, sameDirection, alpha);
        // The Y axis is tilted about Z and then about X by two random amounts. The result is still
        // relative to the emitter; it is turned by the path orientation once the speed is applied.
        V_Quat cone;
        cone.SetAxisAngle(V_VECTOR_Z_AXIS, V_EffectRandom::GetSpread(coneZ));
        V_Quat::RotateAboutAxis(cone, V_VECTOR_X_AXIS, V_EffectRandom::GetSpread(coneX));
        cone.RotateVector(direction);
        break;
    }
    case V_EMITTER_DIRECTION_DISC:
    {
        const float radius = EmissionValue(k.m_DiscRadius, pNext ? pNext->m_DiscRadius : 0.0f, sameDirection, alpha);
        const float height = EmissionValue(k.m_DiscHeight, pNext ? pNext->m_DiscHeight : 0.0f, sameDirection, alpha);
        // The aim is a point on a disc at the given height. It is normalised while y is 0, so the
        // random distance is measured in the plane of the disc, and the height is set afterwards.
        // Subtracting the spawn offset makes the object fly from its place on the ring toward that
        // point.
        V_Vector point(V_EffectRandom::GetSpread(2.0f), 0.0f, V_EffectRandom::GetSpread(2.0f));
        point.Normalize();
        point *= V_EffectRandom::GetRandom(radius);
        point.y = height;
        flightPath.m_Orientation.RotateVector(point);
        direction = point - spawnOffset;
        direction.Normalize();
        break;
    }
    case V_EMITTER_DIRECTION_OUTWARD:
    case V_EMITTER_DIRECTION_INWARD:
        // An object at the emitter's centre has no outward direction, so it uses the Y axis
        // instead of normalising a zero vector. An inward one at the centre therefore leaves along
        // -Y.
        direction = spawnOffset.IsZero() ? V_VECTOR_Y_AXIS : spawnOffset;
        direction.Normalize();
        if (k.m_Direction == V_EMITTER_DIRECTION_INWARD)
            direction = -direction;
        break;
    case V_EMITTER_DIRECTION_EMITTER:
    {
        const V_Vector base = spawnOffset + flightPath.m_BasePosition;
        V_Vector target;
        if (k.m_EmitterIndex >= 0)
        {
            V_EffectData* pEffectData = m_pParentEffect->GetData();
            V_ASSERT_MSG(pEffectData, u"pEffectData");
            V_EffectKeyFramedEmitterData* pTarget =
                pEffectData ? pEffectData->GetKeyFramedEmitterData(static_cast<uint32_t>(k.m_EmitterIndex)) : nullptr;
            if (pTarget)
            {
                // The target's place is worked out from its data, by the effect's age as a
                // fraction of the target's life, so no running emitter has to be looked up.
                V_Quat rotation;
                pTarget->GetMovement().GetPlacement(
                    V_EffectFraction(time, m_pParentEffect->m_StartTime, pTarget->GetLife()), target, rotation);
            }
        }
        direction = target - base;
        direction.Normalize();
        break;
    }
    default:
        break;
    }

    const float factor = m_pParentEffect->GetDetailFactor(pData->m_SpeedDetailFactor);
    float speed = 0.0f;
    if (interpolates)
        speed = k.m_Speed + alpha * (pNext->m_Speed - k.m_Speed) +
                factor * V_EffectRandom::GetSpread(k.m_SpeedSpread + alpha * (pNext->m_SpeedSpread - k.m_SpeedSpread));
    else
        speed = factor * (k.m_Speed + V_EffectRandom::GetSpread(k.m_SpeedSpread));
    V_Vector velocity = direction * speed;
    if (k.m_Direction == V_EMITTER_DIRECTION_CONE)
    {
        // The cone was built around the fixed Y axis and has to be turned to the emission
        // orientation; the other directions are used as they came out of the switch. A launched
        // emitter also passes on its own velocity unless the object's path data turns that off.
        flightPath.m_Orientation.RotateVector(velocity);
        const V_EffectFlightPathData* pPathData = flightPath.GetData();
        if (IsLaunched() && (!pPathData || pPathData->m_InheritVelocity))
        {
            V_Vector own;
            GetVelocity(own);
            velocity += own;
        }
    }
    return velocity;
}

// Works in a fixed order: the emitter's orientation at this time, the optional blend from the
// previous emission, the spin, then the effect's orientation. With blend set it also stores state
// for the next emission, so launched emitters pass false to leave that state alone.
// m_pParentEffect must not be null.
V_Quat V_EffectEmitter::BuildEmissionOrientation(uint32_t time, bool blend, float fraction)
{
    V_Quat q;
    GetOrientationAt(time, q);
    if (blend)
    {
        // Reset leaves an all-zero quaternion as the mark for no previous emission, so the first
        // one uses its own orientation without a Slerp.
        const bool hasPrevious = m_PreviousEmissionOrientation.MagnitudeSquared() != 0.0f;
        if (q.MagnitudeSquared() != 0.0f && hasPrevious)
        {
            V_Quat blended;
            V_Quat::Slerp(m_PreviousEmissionOrientation, q, fraction, blended);
            q = blended;
        }
        // Stored before the spin and the effect's orientation are added; storing the finished
        // value would carry both into the next blend and apply them twice.
        m_PreviousEmissionOrientation = q;
    }
    V_Vector axis = V_VECTOR_Z_AXIS;
    const float angle = GetSpin(time, m_SpinAngle, axis);
    const V_EffectEmitterData* pData = GetData();
    if (pData && pData->m_LocalSpin)
        V_Quat::RotateAboutLocalAxis(axis, q, angle);
    else
        V_Quat::RotateAboutAxis(q, axis, angle);
    V_Vector effectAxis;
    float effectAngle = 0.0f;
    m_pParentEffect->m_Orientation.GetAxisAngle(effectAxis, effectAngle);
    V_Quat::RotateAboutLocalAxis(effectAxis, q, effectAngle);
    return q;
}

// Gets an object from the manager and starts it, but leaves placing it to EmitObject. A returned
// object is not yet in m_Objects, so the caller must either list it or release it. m_pParentEffect
// must be set.
V_EffectObject* V_EffectEmitter::StartObject(uint32_t time, int32_t index, uint32_t slot)
{
    V_EffectData* pEffectData = m_pParentEffect->GetData();
    if (!pEffectData || index < 0)
        return nullptr;
    const uint32_t at = static_cast<uint32_t>(index);
    switch (GetObjectType())
    {
    case V_EFFECT_OBJECT_PARTICLE:
    {
        V_ParticleData* pParticleData = pEffectData->GetParticleData(at);
        // A looping particle would outlive an emitter that no longer runs.
        if (!pParticleData || (pParticleData->m_Loops && !m_IsRunning))
            return nullptr;
        V_Particle* pParticle = V_EffectObjectManager::GetParticle();
        if (!pParticle)
            return nullptr;
        pParticle->Reset();
        pParticle->Start(m_pParentEffect, pParticleData, time, this, 1);
        const V_ParticleDataKeyFrame* pFirst = pParticleData->GetKeyFrame(0.0f);
        if (pFirst && pFirst->m_UVAnimationData.GetFirstFrameType() == V_UVA_FIRST_FRAME_START && slot < kNumFrameCounters)
        {
            // Each index slot has its own counter, so successive particles of a slot begin on
            // successive frames: with 4 frames they start at 0, 1, 2, 3 and 0 again. The test
            // comes before use because another key frame can put data with fewer frames in the
            // same slot.
            if (m_FrameCounters[slot] >= pFirst->m_UVAnimationData.GetTotalFrames())
                m_FrameCounters[slot] = 0;
            pParticle->SetFirstFrame(m_FrameCounters[slot]++);
        }
        return pParticle;
    }
    case V_EFFECT_OBJECT_BEAM:
    {
        V_BeamData* pBeamData = pEffectData->GetBeamData(at);
        if (!pBeamData)
            return nullptr;
        V_Beam* pBeam = V_EffectObjectManager::GetBeam();
        if (!pBeam)
            return nullptr;
        pBeam->Reset();
        pBeam->Start(pBeamData, time, m_pParentEffect, this, 1);
        return pBeam;
    }
    case V_EFFECT_OBJECT_LIGHT:
    {
        V_EffectLightData* pLightData = pEffectData->GetLightData(at);
        if (!pLightData)
            return nullptr;
        V_EffectLight* pLight = V_EffectObjectManager::GetEffectLight();
        if (!pLight)
            return nullptr;
        pLight->Start(pLightData, time, m_pParentEffect, this, 1);
        return pLight;
    }
    default:
        return nullptr;
    }
}

// Creates one object, places it and adds it to m_Objects. The fraction says how far between the
// previous and the current update the emission falls, so a batch is spread along the path instead
// of starting at one point.
void V_EffectEmitter::EmitObject(uint32_t time, float fraction)
{
    if (GetObjectType() == V_EFFECT_OBJECT_LAUNCHED_EMITTER)
    {
        EmitEmitter(time);
        return;
    }
    V_EffectEmitterData* pData = GetData();
    V_ASSERT_MSG(pData, u"pEmitterData");
    if (!pData || !m_pParentEffect || m_Objects.GetSize() >= GetMaxObjects())
        return;
    uint32_t slot = 0;
    const int32_t index = ChooseIndex(time, slot);
    if (index < 0)
        return;
    V_EffectObject* pObject = StartObject(time, index, slot);
    if (!pObject)
        return;
    // A catch-up emission whose object would already be dead is dropped at once.
    if (time + pObject->m_Life <= m_LastUpdateTime)
    {
        // The object has not joined m_Objects yet, so it must be released here. The last argument
        // is the end action choice that Kill passes on from its caller.
        pObject->Stop(time, time, -1, 0);
        V_EffectObjectManager::ReleaseObject(pObject);
        return;
    }

    V_Effect& effect = *m_pParentEffect;
    V_EffectFlightPath& path = pObject->m_FlightPath;
    // Taken after the test above, so a dropped emission does not use up a place in an evenly
    // spaced pattern.
    V_Vector offset = GetEmissionOffset(time);
    V_Vector p;
    GetPositionAt(time, p);
    const V_EffectFlightPathData* pPathData = path.GetData();
    const int32_t attachMode = pPathData ? pPathData->m_AttachMode : 0;
    if (attachMode != 0)
    {
        path.m_pAttachedToThis = this;
        path.m_BasePosition.Clear();
    }
    else
    {
        // A zero vector means there is no previous position. The stored value is taken before the
        // effect's orientation is applied, so the next blend compares positions in the same space.
        if (!m_PreviousEmissionPosition.IsZero())
            p = m_PreviousEmissionPosition + (p - m_PreviousEmissionPosition) * fraction;
        m_PreviousEmissionPosition = p;
        effect.m_Orientation.RotateVector(p);
        V_Vector e = effect.m_Position;
        // With the effect moving from x = 10 to x = 20 and four emissions in the update, fractions
        // of 0.25, 0.5, 0.75 and 1 give 12.5, 15, 17.5 and 20.
        if (!effect.m_PreviousPosition.IsZero())
            e = effect.m_PreviousPosition + (effect.m_Position - effect.m_PreviousPosition) * fraction;
        path.m_BasePosition = e + p;
    }
    V_Quat q;
    if (attachMode != 2)
    {
        q = BuildEmissionOrientation(time, true, fraction);
        q.RotateVector(offset);
        V_Quat start;
        V_Quat::Multiply(path.m_StartOrientation, m_KeyFramedRotation, start);
        path.m_StartOrientation = start;
    }
    else
        path.m_StartOrientation.SetIdentity();
    path.m_LocalPosition = offset;
    path.m_Orientation = q;
    path.m_pParentEffect = &effect;
    if (pPathData)
        path.Start(path.GetData(), pObject->m_Life, time, false, false);
    // Has to follow the placement above, because the velocity depends on the path's local
    // position, base position and orientation.
    path.m_Velocity = GetEmissionVelocity(time, path);
    pObject->OnLaunched(time);
    m_Objects.AddTail(pObject);
}

// Expects a child that has been through Launch but not yet through Start. The cast is unchecked,
// so the argument must really be a V_EffectLaunchedEmitter, and m_pParentEffect must be set.
void V_EffectEmitter::PlaceLaunchedEmitter(V_EffectEmitter& emitter, uint32_t time, const V_Vector& spawnOffset,
                                           bool giveVelocity)
{
    V_EffectLaunchedEmitter& child = static_cast<V_EffectLaunchedEmitter&>(emitter);
    V_EffectFlightPath& path = child.m_FlightPath;
    V_EffectFlightPathData* pPathData = child.m_pData ? &child.m_pData->GetFlightPathData() : nullptr;
    const int32_t attachMode = pPathData ? pPathData->m_AttachMode : 0;
    V_Vector offset = spawnOffset;
    path.m_pParentEffect = m_pParentEffect;
    if (attachMode != 0)
        path.m_pAttachedToThis = this;
    else
    {
        V_Vector p;
        GetPositionAt(time, p);
        path.m_BasePosition = p + m_pParentEffect->m_Position;
    }
    if (attachMode != 2)
    {
        const V_Quat q = BuildEmissionOrientation(time, false, 1.0f);
        q.RotateVector(offset);
        path.m_Orientation = q;
        V_Quat start;
        V_Quat::Multiply(path.m_StartOrientation, m_KeyFramedRotation, start);
        path.m_StartOrientation = start;
    }
    path.m_LocalPosition = offset;
    if (pPathData)
        path.Start(pPathData, child.m_Life, time, true, false);
    if (giveVelocity)
        path.m_Velocity = GetEmissionVelocity(time, path);
}

// Counterpart of EmitObject for emitters that launch emitters. The child joins the effect's list
// rather than m_Objects, so its number is limited through m_NumLaunched, which Start sets back to
// 0.
void V_EffectEmitter::EmitEmitter(uint32_t time)
{
    V_Effect* pEffect = m_pParentEffect;
    V_EffectData* pEffectData = pEffect ? pEffect->GetData() : nullptr;
    if (!pEffectData || pEffect->m_Emitters.GetSize() >= V_EFFECT_MAX_EMITTERS || m_NumLaunched >= GetMaxObjects())
        return;
    uint32_t slot = 0;
    const int32_t index = ChooseIndex(time, slot);
    if (index < 0)
        return;
    V_EffectLaunchedEmitterData* pChildData = pEffectData->GetLaunchedEmitterData(static_cast<uint32_t>(index));
    if (!pChildData)
        return;
    V_EffectLaunchedEmitter* pChild = V_EffectEmitterManager::GetLaunchedEmitter();
    if (!pChild)
        return;
    pChild->Launch(pChildData, time, pEffect);
    pEffect->m_Emitters.AddTail(pChild);
    PlaceLaunchedEmitter(*pChild, time, GetEmissionOffset(time), true);
    pChild->Start(time);
    ++m_NumLaunched;
}

// Starts the listed children together, where EmitEmitter picks one index per emission. This object
// must itself be a launched emitter, as the cast is unchecked.
void V_EffectEmitter::LaunchChildren(uint32_t time)
{
    V_EffectLaunchedEmitter* pSelf = static_cast<V_EffectLaunchedEmitter*>(this);
    V_Effect* pEffect = m_pParentEffect;
    V_EffectData* pEffectData = pEffect ? pEffect->GetData() : nullptr;
    if (!pSelf->m_pData || !pEffectData)
        return;
    const V_EffectIndexList& children = pSelf->m_pData->GetChildren();
    for (uint32_t i = 0; i < children.m_Count && i < V_EffectIndexList::kCapacity; ++i)
    {
        // An index of -1 ends the list; entries after it are not tried.
        if (pEffect->m_Emitters.GetSize() >= kMaxEmittersForChildren || children.m_Indices[i] == -1)
            break;
        V_EffectLaunchedEmitterData* pChildData =
            pEffectData->GetLaunchedEmitterData(static_cast<uint32_t>(children.m_Indices[i]));
        if (!pChildData)
            break;
        V_EffectLaunchedEmitter* pChild = V_EffectEmitterManager::GetLaunchedEmitter();
        if (!pChild)
            break;
        pChild->Launch(pChildData, time, pEffect);
        pEffect->m_Emitters.AddTail(pChild);
        // Children get a position and orientation from this emitter but no launch velocity.
        PlaceLaunchedEmitter(*pChild, time, GetEmissionOffset(time), false);
        pChild->Start(time);
    }
}
