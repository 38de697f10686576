/*
 * Carries one particle from Start through repeated Update calls to Stop, and turns it into a quad,
 * a triangle or a model transform. Start draws the life and first size and sets up the flight
 * path; Update blends the key frames around the elapsed fraction and moves the path. At the end of
 * the life or on an impact, the data's event action may restart this object as another particle or
 * launch an emitter from its place. The drawing methods read the size, colour and path that Update
 * left, so they come after it.
 */
#include "V_Effects/V_Particle.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectDrawingData.h"
#include "V_Effects/V_EffectEmitterManager.h"
#include "V_Effects/V_EffectHost.h"
#include "V_Effects/V_EffectLaunchedEmitter.h"
#include "V_Effects/V_EffectManager.h"
#include "V_Effects/V_EffectModelPool.h"
#include "V_Effects/V_EffectRandom.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cmath>

namespace
{
uint8_t ChannelOf(uint32_t argb, int shift)
{
    return static_cast<uint8_t>((argb >> shift) & 0xFFu);
}

// Per channel, clamped to 0..1 of the byte range.
V_Color BlendParticleColor(V_Color a, V_Color b, float alpha)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const float ca = ChannelOf(a.GetPacked(), shift) / 255.0f;
        const float cb = ChannelOf(b.GetPacked(), shift) / 255.0f;
        const float c = std::clamp(ca + alpha * (cb - ca), 0.0f, 1.0f);
        // Adding 0.5 rounds to the nearest byte: 100 and 200 blended at 0.5 give 150.
        out |= static_cast<uint32_t>(c * 255.0f + 0.5f) << shift;
    }
    return V_Color(out);
}

V_Color WithAlpha(V_Color color, uint32_t alpha)
{
    // The cap matters because an alpha of 256 shifted by 24 would drop out of the 32 bits and
    // leave 0, fully transparent.
    return V_Color((color.GetPacked() & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24));
}

void RowsToMatrix(V_Vector x, V_Vector y, V_Vector z, V_Matrix& m)
{
    // Rows of unit length keep the matrix free of scale; the callers apply the size themselves.
    x.Normalize();
    y.Normalize();
    z.Normalize();
    m.SetIdentity();
    m.SetAxes(x, y, z);
}

void HeadingPitchMatrix(const V_Vector& d, bool isUnsigned, V_Matrix& m)
{
    float heading = 0.0f;
    float pitch = 0.0f;
    V_Vector::GetHeadingAndPitch(d, heading, pitch);
    // The unsigned form, used by UpwardRule, drops the signs: a heading of -0.5 is used as 0.5.
    if (isUnsigned)
    {
        heading = std::fabs(heading);
        pitch = std::fabs(pitch);
    }
    V_Quat q;
    q.SetHeadingPitch(heading, pitch);
    m.SetRotation(q);
}
} // namespace

void V_Particle::Reset()
{
    ResetObject();
    m_pData = nullptr;
    m_UVAnimation.Reset();
    m_Color = V_Color(0xFFFFFFFFu);
    m_RenderKind = 0;
    m_OrientationType = 0;
    // A null model and a state of -1 let the first Update that meets a key frame with a model see
    // a change and set the model up.
    m_hModel = nullptr;
    m_ModelAnimationState = -1;
    m_FadeStartTime = 0;
    m_PreviousDirection = V_VECTOR_Y_AXIS;
    m_FacingDirection = V_VECTOR_Y_AXIS;
    m_Size.Clear();
    m_CurrentMarker = 0.0f;
    m_CurrentSpread.Clear();
    m_NextMarker = 0.0f;
    m_NextSpread.Clear();
}

V_Vector V_Particle::DrawSizeSpread(const V_ParticleDataKeyFrame& k) const
{
    // All three axes are drawn before y may be replaced, so m_UniformSpread does not alter how
    // many numbers are taken from the shared generator.
    V_Vector spread(V_EffectRandom::GetSpread(k.m_SizeSpread.x), V_EffectRandom::GetSpread(k.m_SizeSpread.y),
                    V_EffectRandom::GetSpread(k.m_SizeSpread.z));
    if (m_pData && m_pData->m_UniformSpread)
        spread.y = spread.x;
    return spread;
}

V_Color V_Particle::KeyFrameColor(const V_ParticleDataKeyFrame& k) const
{
    if (!k.m_UseEffectColor || !m_pParentEffect)
        return k.m_Color;
    // The effect supplies red, green and blue, while the key frame keeps its own alpha, so fades
    // set up in the key frames still work.
    return WithAlpha(m_pParentEffect->m_Color, ChannelOf(k.m_Color.GetPacked(), 24));
}

void V_Particle::LoadUVAnimation(V_ParticleDataKeyFrame& keyFrame, uint32_t time)
{
    // The animation receives the address of the key frame's data, not a copy.
    m_UVAnimation.SetDataPointer(&keyFrame.m_UVAnimationData);
    m_UVAnimation.Start(time);
}

void V_Particle::SetFirstFrame(uint32_t frame)
{
    m_UVAnimation.SetFrame(frame);
}

void V_Particle::Start(V_Effect* pEffect, V_ParticleData* pData, uint32_t time, V_EffectEmitter* pEmitter,
                       int32_t flag)
{
    V_ASSERT_MSG(pData, u"pParticleData");
    V_ASSERT_MSG(pEffect, u"pParentEffect");
    // Nothing has been written yet, so a refused Start leaves the particle as it was.
    if (!pData || !pEffect)
        return;
    m_pData = pData;
    m_StartTime = m_LastUpdateTime = time;
    m_pParentEffect = pEffect;
    m_pParentEmitter = pEmitter;
    m_IsDead = false;
    m_PreviousDirection = V_VECTOR_Y_AXIS;
    // The life has to be known before the flight path starts, because the path is given the same
    // life.
    m_Life = V_EffectScaledLife(*pEffect, pData->GetLife(), pData->GetLifeSpread(), pData->m_LifeDetailFactor);

    V_EffectFlightPathData& pathData = pData->GetFlightPathData();
    m_FlightPath.Start(&pathData, m_Life, time, false, flag != 0);
    m_FlightPath.m_pParentEffect = pEffect;

    V_ParticleDataKeyFrame* pFirst = nullptr;
    V_ParticleDataKeyFrame* pNext = nullptr;
    pData->GetKeyFramesAndAlpha(0.0f, &pFirst, &pNext);
    V_ASSERT_MSG(pFirst, u"pKeyFrame");
    V_EffectFlightPathKeyFrame* pPathFrame = pathData.GetKeyFrame(0.0f);
    V_ASSERT_MSG(pPathFrame, u"pFlightPathKeyFrame");
    if (!pFirst)
        return;
    LoadUVAnimation(*pFirst, time);
    m_CurrentMarker = 0.0f;
    m_CurrentSpread = DrawSizeSpread(*pFirst);
    // With a new spread per key frame, the next one is drawn ahead so that Update can blend
    // towards it, and m_NextMarker records the key frame it belongs to. Otherwise one spread
    // serves the whole life and both fields hold it.
    if (pData->m_NewSpreadPerKeyFrame)
    {
        m_NextMarker = pNext ? pNext->m_Time : 0.0f;
        m_NextSpread = pNext ? DrawSizeSpread(*pNext) : V_Vector();
    }
    else
        m_NextSpread = m_CurrentSpread;
    // Size, colour and render kind are filled in here, so they already fit the new data before the
    // first Update.
    m_Size = pFirst->m_Size + m_CurrentSpread;
    m_Color = KeyFrameColor(*pFirst);
    m_RenderKind = pFirst->m_RenderKind;

    if (!pPathFrame)
        return;
    m_OrientationType = pPathFrame->m_OrientationMode;
    // Sets the starting angles that a mode needs; the modes not listed take their direction from
    // GetOrientationMatrix alone.
    switch (pPathFrame->m_OrientationMode)
    {
    // Modes 0 and 1 face the camera, so a starting yaw can show only as a spin: the configured
    // angle with its spread, or any angle of a full turn.
    case 0:
        m_FlightPath.m_SpinAngle = pathData.GetStartYaw() + V_EffectRandom::GetSpread(pathData.GetStartYawSpread());
        break;
    case 1:
        m_FlightPath.m_SpinAngle = V_EffectRandom::GetRandom(V_TWO_PI);
        break;
    case 4:
    case 5:
    {
        const bool isRandom = pPathFrame->m_OrientationMode == 5;
        const float yaw = isRandom ? V_EffectRandom::GetRandom(V_TWO_PI)
                                   : pathData.GetStartYaw() + V_EffectRandom::GetSpread(pathData.GetStartYawSpread());
        const float pitch = isRandom
                                ? V_EffectRandom::GetRandom(V_TWO_PI)
                                : pathData.GetStartPitch() + V_EffectRandom::GetSpread(pathData.GetStartPitchSpread());
        V_Quat turn;
        turn.SetAxisAngle(V_VECTOR_Z_AXIS, yaw);
        V_Quat::RotateAboutAxis(turn, V_VECTOR_X_AXIS, pitch);
        // Turns the direction the field already holds: the Y axis after Reset, or the earlier
        // particle's facing when Become restarts this object.
        turn.RotateVector(m_FacingDirection);
        break;
    }
    case 7:
        if (m_FlightPath.m_FollowsSurface)
        {
            V_Vector up = V_VECTOR_Y_AXIS;
            pEffect->m_Orientation.RotateVector(up);
            float heading = 0.0f;
            float pitch = 0.0f;
            V_Vector::GetHeadingAndPitch(up, heading, pitch);
            // The effect's heading is taken the other way round: a heading of 0.5 gives a spin of
            // about 5.78.
            m_FlightPath.m_SpinAngle = V_TWO_PI - heading;
        }
        break;
    default:
        break;
    }
}

void V_Particle::Update(uint32_t time)
{
    if (m_IsDead)
        return;
    // Times are unsigned, so at 990 a particle started at 1000 would have an age of 4294967286.
    // Such a particle dies here, as does one of age 0, unless it loops and is exactly at its
    // start.
    if (time <= m_StartTime && !(m_pData && m_pData->m_Loops && m_StartTime == time))
    {
        m_IsDead = true;
        return;
    }
    V_ASSERT_MSG(m_pData, u"m_pData");
    if (!m_pData || !m_pParentEffect)
        return;
    V_Effect& effect = *m_pParentEffect;
    if (time - m_StartTime >= m_Life)
    {
        if (!m_pData->m_Loops)
        {
            // The event time is the end of the life and not the time of this update: started at
            // 1000 with a life of 500 and updated at 1530, the particle hands over at 1500.
            Stop(time, m_StartTime + m_Life, -1, 1);
            return;
        }
        // A loop that overran by up to one life keeps its phase: from 1000 with a life of 500, an
        // update at 1700 moves the start to 1500. After a longer gap, say at 2600, it begins again
        // with the start at 2599.
        if (time - m_StartTime <= 2 * m_Life)
            m_StartTime += m_Life;
        else
            m_StartTime = time - 1;
        // Key frames of the UV animation are followed from the last update, which must not lie
        // before the new round.
        m_LastUpdateTime = m_StartTime;
    }

    const float f = V_EffectFraction(time, m_StartTime, m_Life);
    // The key frame's animation is chosen first, so that the update below advances the right one.
    V_EffectFollowUVKeyFrames(*m_pData, m_UVAnimation, time, m_LastUpdateTime, m_StartTime, m_Life);
    m_UVAnimation.Update(time);

    V_ParticleDataKeyFrame* pCurrent = nullptr;
    V_ParticleDataKeyFrame* pNext = nullptr;
    const float alpha = m_pData->GetKeyFramesAndAlpha(f, &pCurrent, &pNext);
    V_ASSERT_MSG(pCurrent, u"pCurrentFrame");
    V_EffectFlightPathKeyFrame* pPathFrame = m_pData->GetFlightPathData().GetKeyFrame(f);
    V_ASSERT_MSG(pPathFrame, u"pFlightPathKeyFrame");
    if (!pCurrent)
        return;
    const V_ParticleDataKeyFrame& c = *pCurrent;
    if (c.m_Interpolate && pNext)
    {
        // The marker is the time of the key frame whose spread is in use. It is a copy of m_Time,
        // so the exact float comparison is reliable.
        if (c.m_Time != m_CurrentMarker)
        {
            m_CurrentMarker = c.m_Time;
            if (c.m_Time == m_NextMarker)
            {
                // The key frame blended towards has been reached: its spread moves over unchanged,
                // so the size does not jump, and only the following one is drawn.
                m_CurrentSpread = m_NextSpread;
                if (m_pData->m_NewSpreadPerKeyFrame)
                    m_NextSpread = DrawSizeSpread(*pNext);
            }
            else if (m_pData->m_NewSpreadPerKeyFrame)
            {
                // Another key frame than the expected one, as after a skip or a new loop, so
                // neither stored spread fits and both are drawn again.
                m_CurrentSpread = DrawSizeSpread(c);
                m_NextSpread = DrawSizeSpread(*pNext);
            }
            m_NextMarker = pNext->m_Time;
        }
        const V_Vector from = c.m_Size + m_CurrentSpread;
        const V_Vector to = pNext->m_Size + m_NextSpread;
        // Sizes 2 and 4 at alpha 0.25 give 2.5; at alpha 1 the size equals the next key frame's
        // start.
        m_Size = from + (to - from) * alpha;
        m_Color = BlendParticleColor(KeyFrameColor(c), KeyFrameColor(*pNext), alpha);
    }
    else
    {
        // Without interpolation the values hold until the next key frame, so one spread is enough.
        if (c.m_Time != m_CurrentMarker)
        {
            if (m_pData->m_NewSpreadPerKeyFrame)
                m_CurrentSpread = DrawSizeSpread(c);
            m_CurrentMarker = c.m_Time;
        }
        m_Size = c.m_Size + m_CurrentSpread;
        m_Color = KeyFrameColor(c);
    }
    // Render kind and orientation are set before the model block, whose GetModelTransform chooses
    // its rule by them.
    m_RenderKind = c.m_RenderKind;
    if (pPathFrame)
        m_OrientationType = pPathFrame->m_OrientationMode;

    if (c.m_ModelAnimationState != m_ModelAnimationState || c.m_hEffectModel != m_hModel)
    {
        m_ModelAnimationState = c.m_ModelAnimationState;
        V_EffectModelHost* pHost = V_EffectModelPool::GetHost();
        if (c.m_hEffectModel && pHost)
        {
            const uint32_t slot = c.m_hEffectModel->m_Slot;
            // A state of -1 in the key frame stands for the model's first animation state.
            if (m_ModelAnimationState == -1)
                m_ModelAnimationState = pHost->GetFirstAnimationState(slot);
            V_ASSERT_MSG(m_ModelAnimationState != -1, u"m_AnimationState != V_MAX_ULONG");
            pHost->SetAnimationState(slot, m_ModelAnimationState, effect.m_StartModelsAtZero ? 0 : time);
            m_hModel = c.m_hEffectModel;
            V_Matrix transform;
            GetModelTransform(transform);
            pHost->Update(slot, time, transform);
        }
        // Also stored when there is no model or no host, so the field follows the key frame in
        // those cases too.
        m_hModel = c.m_hEffectModel;
    }

    // Comes after the size and render kind, since the collision radius is worked out from them.
    m_FlightPath.Update(time, GetCollisionRadius(), m_FacingDirection, this, nullptr);

    if (m_pData->m_FadeOutTest && V_EffectHost::s_pFadeTest)
    {
        if (V_EffectHost::s_pFadeTest(m_FlightPath.GetPosition()))
        {
            // A start time of 0 means that no fade is running. The fade runs from the first update
            // that passes the test and is cancelled by the first that fails it.
            if (m_FadeStartTime == 0)
                m_FadeStartTime = time;
            const float duration = static_cast<float>(V_EffectClampLife(m_pData->m_FadeDuration));
            const float fade = std::clamp(static_cast<float>(time - m_FadeStartTime) / duration, 0.0f, 1.0f);
            // The colour was computed afresh from the key frames above, so the fade does not build
            // up over updates. An alpha of 200, 100 ms into a fade of 400 ms, becomes 150.
            m_Color = WithAlpha(m_Color, static_cast<uint32_t>(ChannelOf(m_Color.GetPacked(), 24) * (1.0f - fade)));
        }
        else
            m_FadeStartTime = 0;
    }
    if (m_pData->m_LightGlint && V_EffectHost::s_pGlintLight)
    {
        V_Vector lightDirection;
        V_Color lightColor;
        V_EffectHost::s_pGlintLight(lightDirection, lightColor);
        lightDirection.Normalize();
        V_Vector normal = V_VECTOR_Y_AXIS;
        m_FlightPath.GetFinalOrientation().RotateVector(normal);
        V_Vector view = (effect.m_pManager ? effect.m_pManager->GetEyePosition() : V_Vector()) - m_FlightPath.GetPosition();
        view.Normalize();
        // Mirrors the light direction at the particle's plane; the glint is strongest where the
        // mirrored ray points at the eye.
        V_Vector reflected = lightDirection - normal * (2.0f * lightDirection.Dot(normal));
        reflected.Normalize();
        const float g = std::clamp(reflected.Dot(view), 0.0f, 1.0f);
        // Squaring narrows the highlight: a match of 0.5 at strength 2 gives 0.25 * 2 = 0.5, an
        // alpha of 127.
        const float glint = g * g * m_pData->m_GlintStrength;
        const uint32_t glintAlpha = static_cast<uint32_t>(std::clamp(glint, 0.0f, 1.0f) * 255.0f);
        // The glint either shows as the light's colour with its strength as alpha, or dims the
        // particle's own alpha.
        if (m_pData->m_GlintColor)
            m_Color = WithAlpha(lightColor, glintAlpha);
        else
            m_Color = WithAlpha(m_Color, static_cast<uint32_t>(ChannelOf(m_Color.GetPacked(), 24) * std::clamp(glint, 0.0f, 1.0f)));
    }
    m_LastUpdateTime = time;
}

float V_Particle::GetCollisionRadius()
{
    if (m_RenderKind == V_PARTICLE_RENDER_MODEL)
    {
        V_EffectModelHost* pHost = V_EffectModelPool::GetHost();
        // With no model or no host there is no box to measure, and the flight path gets a radius
        // of 0.
        if (!m_hModel || !pHost)
            return 0.0f;
        const V_Vector half = pHost->GetBoxHalfSizes(m_hModel->m_Slot);
        return 0.5f * std::max({half.x, half.y, half.z});
    }
    // Half the longer side: a sprite of 4 by 2 has a radius of 2.
    return 0.5f * std::max(m_Size.x, m_Size.y);
}

void V_Particle::ShiftTime(uint32_t delta)
{
    V_EffectObject::ShiftTime(delta);
    // The UV animation keeps times of its own and would jump if they were not moved along with the
    // particle's.
    m_UVAnimation.ShiftTime(delta);
}


void V_Particle::OnEmitterStopped(uint32_t time)
{
    // A looping particle does not end by age, so it stops with its emitter, and the 0 suppresses
    // the end action. Others live out their life.
    if (m_pData && m_pData->m_Loops)
        Stop(time, time, -1, 0);
}

bool V_Particle::Become(int32_t targetIndex, uint32_t eventTime, bool keepSpin)
{
    V_EffectData* pEffectData = m_pParentEffect ? m_pParentEffect->GetData() : nullptr;
    V_ParticleData* pTarget =
        pEffectData && targetIndex >= 0 ? pEffectData->GetParticleData(static_cast<uint32_t>(targetIndex)) : nullptr;
    // A negative index, a missing effect or missing data leaves the particle unchanged, and the
    // caller learns that nothing was started.
    if (!pTarget)
        return false;
    // Saved now because Start sets up the path anew and replaces m_pData; m_ZeroVelocity is a
    // setting of the old data.
    const V_Vector spinAxis = m_FlightPath.m_SpinAxis;
    const float spinAngle = m_FlightPath.m_SpinAngle;
    const bool zeroVelocity = m_pData->m_ZeroVelocity;
    // The same object is used again, so no pool is asked for another, and Start clears the dead
    // mark that Stop has set.
    Start(m_pParentEffect, pTarget, eventTime, m_pParentEmitter, 0);
    if (zeroVelocity)
        m_FlightPath.m_Velocity.Clear();
    if (keepSpin)
    {
        m_FlightPath.m_SpinAxis = spinAxis;
        m_FlightPath.m_SpinAngle = spinAngle;
    }
    return true;
}

void V_Particle::LaunchEmitter(int32_t targetIndex, uint32_t eventTime, uint32_t time, uint32_t maxEmitters)
{
    V_Effect* pEffect = m_pParentEffect;
    V_EffectData* pEffectData = pEffect ? pEffect->GetData() : nullptr;
    // The limit is tested before an emitter is taken, so none has to be handed back.
    if (!pEffectData || targetIndex < 0 || pEffect->m_Emitters.GetSize() >= maxEmitters)
        return;
    V_EffectLaunchedEmitterData* pEmitterData = pEffectData->GetLaunchedEmitterData(static_cast<uint32_t>(targetIndex));
    if (!pEmitterData)
        return;
    V_EffectLaunchedEmitter* pEmitter = V_EffectEmitterManager::GetLaunchedEmitter();
    if (!pEmitter)
        return;
    pEmitter->Launch(pEmitterData, eventTime, pEffect);
    pEffect->m_Emitters.AddTail(pEmitter);
    V_EffectFlightPath& to = pEmitter->m_FlightPath;
    // The path state is copied after Launch, so that Launch cannot overwrite it, and before Start
    // and Update put it to use.
    to.m_Velocity = m_FlightPath.m_Velocity;
    to.m_SpinAxis = m_FlightPath.m_SpinAxis;
    to.m_LocalPosition = m_FlightPath.m_LocalPosition;
    to.m_BasePosition = m_FlightPath.m_BasePosition;
    to.m_CurrentPosition = m_FlightPath.m_CurrentPosition;
    to.m_Orientation = m_FlightPath.m_Orientation;
    to.m_FinalOrientation = m_FlightPath.m_FinalOrientation;
    to.m_StartOrientation = m_FlightPath.m_StartOrientation;
    // Cleared after the copy, so the emitter can still inherit the speed of a particle that itself
    // comes to rest.
    if (m_pData->m_ZeroVelocity)
        m_FlightPath.m_Velocity.Clear();
    if (!pEmitterData->GetFlightPathData().m_InheritVelocity)
        to.m_Velocity.Clear();
    if (m_pData->m_NewSpin)
    {
        m_FlightPath.m_SpinAngle = 0.0f;
        m_FlightPath.m_SpinAxis = V_VECTOR_Z_AXIS;
    }
    pEmitter->Start(eventTime);
    // Starting at the event time and updating at once lets the emitter catch up with the current
    // frame.
    pEmitter->Update(time);
}

void V_Particle::Stop(uint32_t time, uint32_t eventTime, int32_t compositionKey, int32_t runEndAction)
{
    SetComposition(compositionKey);
    // Must come before the event: Become revives the particle, and marking it dead afterwards
    // would kill the successor.
    m_IsDead = true;
    if (!m_pData || m_pData->m_EventAction == V_EVENT_NONE || !runEndAction)
        return;
    // A successor starting at the current time would be dropped by the age test in Update, so an
    // event at 1530 in an update at 1530 is moved to 1529.
    if (eventTime > time - 1)
        eventTime = time - 1;
    const int32_t target = m_pData->GetEventIndex();
    switch (m_pData->m_EventAction)
    {
    case V_EVENT_BECOME_AT_DEATH:
        // The successor is brought up to the present at once. If its own life is over by then,
        // Update calls Stop again, and a chain of short particles can run through in one call.
        if (Become(target, eventTime, !m_pData->m_NewSpin))
            Update(time);
        break;
    case V_EVENT_LAUNCH_AT_DEATH:
        LaunchEmitter(target, eventTime, time, V_EFFECT_MAX_EMITTERS);
        break;
    default:
        break;
    }
}

void V_Particle::OnImpact(uint32_t time, uint32_t eventTime, int32_t)
{
    if (!m_pData)
        return;
    // The sound does not depend on the event action, so it comes before the choice below.
    StartEventSound();
    const int32_t target = m_pData->GetEventIndex();
    switch (m_pData->m_EventAction)
    {
    case V_EVENT_BECOME_ON_IMPACT:
        // No Update follows, unlike in Stop; the next regular one carries on from the event time.
        Become(target, eventTime, !m_pData->m_NewSpin);
        break;
    case V_EVENT_LAUNCH_ON_IMPACT:
        LaunchEmitter(target, eventTime, time, V_EFFECT_MAX_EMITTERS);
        break;
    case V_EVENT_HOOK_ON_IMPACT:
        if (V_EffectHost::s_pImpact && m_pData->m_HostHookID != -1)
        {
            // The Z axis is the normal the host gets unless the data asks for the surface's own
            // and the host can supply it.
            V_Vector normal = V_VECTOR_Z_AXIS;
            if (m_pData->m_HookNormal && V_EffectHost::s_pSurfaceNormal)
                V_EffectHost::s_pSurfaceNormal(m_FlightPath.GetPosition(), normal,
                                               m_pParentEffect ? m_pParentEffect->m_HostGroup : 0);
            V_EffectHost::s_pImpact(m_pData->m_HostHookID, m_FlightPath.GetPosition(), normal,
                                    m_pParentEffect ? m_pParentEffect->m_HostGroup : 0);
        }
        break;
    default:
        break;
    }
}

void V_Particle::GetDrawKey(uint32_t time, V_EffectDrawingData& key)
{
    V_ASSERT_MSG(m_pData, u"m_pData");
    V_ASSERT_MSG(m_Life, u"m_Life");
    V_ASSERT_MSG(m_StartTime <= time, u"m_StartTime <= visualTime");
    // The updater reuses one key for all its objects, so fields left from the previous one have to
    // be cleared, even on an early return.
    key = V_EffectDrawingData();
    if (!m_pData || !m_pParentEffect)
        return;
    const V_ParticleDataKeyFrame* pKeyFrame = m_pData->GetKeyFrame(V_EffectFraction(time, m_StartTime, m_Life));
    V_ASSERT_MSG(pKeyFrame, u"pKeyFrame");
    if (!pKeyFrame)
        return;
    key.m_IsModel = pKeyFrame->m_RenderKind == V_PARTICLE_RENDER_MODEL;
    key.m_ColorKey = m_pParentEffect->m_SecondColor;
    key.m_IsAdditive = pKeyFrame->m_DrawingFlag;
    if (key.m_IsModel)
    {
        key.m_hModel = m_hModel;
        key.m_ModelColor = m_Color;
        const float scale =
            m_pParentEffect->GetDetailFactor(m_pData->m_SizeDetailFactor) * m_pParentEffect->m_SizeScale * m_Size.z;
        // Scaling the transform stretches normals too, but a small deviation is accepted: 1.05
        // does not set the flag, 1.2 does.
        key.m_NormalizeNormals = std::fabs(scale - 1.0f) >= 0.1f;
        return;
    }
    if (const V_UVAnimationData* pUVs = m_UVAnimation.GetData())
    {
        key.m_hTexture = pUVs->GetTexture();
        key.m_MirrorMode = static_cast<uint32_t>(pUVs->GetMirror());
    }
}

uint32_t V_Particle::GetVertexCount() const
{
    return m_UVAnimation.GetVerticesPerSprite();
}

uint32_t V_Particle::GetIndexCount() const
{
    return m_UVAnimation.GetIndicesPerSprite();
}

uint32_t V_Particle::GetTriangleCount() const
{
    return m_UVAnimation.GetTrianglesPerSprite();
}

void V_Particle::FaceViewerAbout(const V_Vector& axis, V_Matrix& m) const
{
    const V_Vector eye = m_pParentEffect && m_pParentEffect->m_pManager ? m_pParentEffect->m_pManager->GetEyePosition()
                                                                        : V_Vector();
    V_Vector view = eye - m_FlightPath.GetPosition();
    view.Normalize();
    // At right angles to both the axis and the line of sight, this becomes the sprite's width. The
    // axis itself is the height, so the sprite turns about it towards the viewer without tilting.
    const V_Vector first = V_Cross(axis, view);
    RowsToMatrix(first, V_Cross(first, axis), axis, m);
}

void V_Particle::DirectionRule(const V_Vector& direction, V_Matrix& m) const
{
    if (m_RenderKind == V_PARTICLE_RENDER_MODEL)
    {
        float heading = 0.0f;
        float pitch = 0.0f;
        V_Vector::GetHeadingAndPitch(direction, heading, pitch);
        // Where the pitch and the sign of z disagree about the half of the circle, the pitch is
        // mirrored: 1.0 with a negative z becomes about 5.28.
        if ((pitch > V_PI * 0.5f) != (direction.z < 0.0f))
            pitch = V_TWO_PI - pitch;
        V_Quat q;
        q.SetHeadingPitch(heading, pitch);
        m.SetRotation(q);
        return;
    }
    V_Vector d = direction;
    d.Normalize();
    const V_Vector second = V_Cross(V_VECTOR_X_AXIS, d);
    // Crossing twice leaves the part of the X axis at right angles to d, which serves as the
    // width, with d as the height. It is negated when d points downwards.
    V_Vector first = V_Cross(d, second);
    if (d.Dot(V_VECTOR_Y_AXIS) < 0.0f)
        first = -first;
    RowsToMatrix(first, second, d, m);
}

void V_Particle::UpwardRule(const V_Vector& direction, V_Matrix& m)
{
    V_Vector d = direction;
    // Downward directions are turned over, so (0, -1, 0) gives the same matrix as (0, 1, 0).
    if (d.Dot(V_VECTOR_Y_AXIS) < 0.0f)
        d = -d;
    HeadingPitchMatrix(d, true, m);
}

void V_Particle::GetOrientationMatrix(V_Matrix& m)
{
    m.SetIdentity();
    V_Effect* pEffect = m_pParentEffect;
    V_Quat effectOrientation;
    if (pEffect)
        effectOrientation = pEffect->m_Orientation;
    auto effectAxis = [&](const V_Vector& axis) {
        V_Vector out = axis;
        effectOrientation.RotateVector(out);
        return out;
    };
    // A zero direction falls back on the last one; a new one becomes the last.
    auto travel = [&](V_Vector d) {
        if (d.IsZero())
            return m_PreviousDirection;
        d.Normalize();
        m_PreviousDirection = d;
        return d;
    };
    // Following a surface overrides the orientation mode: the facing direction alone decides.
    if (m_FlightPath.m_FollowsSurface)
    {
        if (m_RenderKind == V_PARTICLE_RENDER_MODEL)
            DirectionRule(m_FacingDirection, m);
        else
            UpwardRule(m_FacingDirection, m);
    }
    else
    {
        switch (m_OrientationType)
        {
        case 0:
        case 1:
        {
            // The camera's own axes are used and not the line to the particle, so sprites in these
            // modes lie parallel to the screen wherever they are.
            V_Vector right;
            V_Vector up;
            V_Vector direction;
            V_Rasterizer::GetCameraRight(right);
            V_Rasterizer::GetCameraUp(up);
            V_Rasterizer::GetCameraDirection(direction);
            RowsToMatrix(right, -direction, up, m);
            break;
        }
        case 2:
            FaceViewerAbout(travel(m_FlightPath.GetVelocity()), m);
            break;
        case 3:
            FaceViewerAbout(effectAxis(V_VECTOR_Y_AXIS), m);
            break;
        case 4:
        case 5:
            HeadingPitchMatrix(m_FacingDirection, false, m);
            // The effect's turn is multiplied on after the particle's own, so an attached sprite
            // keeps its tilt relative to the effect.
            if (m_pData && m_pData->GetFlightPathData().m_AttachMode == 2)
            {
                V_Matrix turn(effectOrientation);
                m *= turn;
            }
            break;
        case 6:
            DirectionRule(travel(m_FlightPath.GetVelocity()), m);
            break;
        case 7:
            DirectionRule(effectAxis(V_VECTOR_Y_AXIS), m);
            break;
        case 8:
            // The direction leads from the effect's position outwards; exactly at the centre it is
            // zero and the last direction is kept.
            UpwardRule(travel(m_FlightPath.GetPosition() - (pEffect ? pEffect->m_Position : V_Vector())), m);
            break;
        case 9:
            FaceViewerAbout(effectAxis(V_VECTOR_X_AXIS), m);
            break;
        case 10:
            FaceViewerAbout(effectAxis(V_VECTOR_Y_AXIS), m);
            break;
        case 11:
            FaceViewerAbout(effectAxis(V_VECTOR_Z_AXIS), m);
            break;
        default:
            break;
        }
    }
    // The spin is added last, on top of whichever rule was used.
    if (m_FlightPath.GetSpinAngle() != 0.0f)
        m.Rotate(m_FlightPath.GetSpinAxis(), m_FlightPath.GetSpinAngle());
}

void V_Particle::BuildGeometry(V_EffectVertex* pVertices, uint16_t* pIndices, uint32_t baseIndex)
{
    V_ASSERT_MSG(pVertices, u"pVerts");
    V_ASSERT_MSG(pIndices, u"pIndices");
    V_ASSERT_MSG(m_pData && m_Life && m_pParentEffect, u"m_pData");
    const V_UV* pUVs = m_UVAnimation.GetUVs();
    V_ASSERT_MSG(pUVs, u"pUVs");
    if (!pVertices || !pIndices || !m_pData || !m_pParentEffect)
        return;
    const V_Effect& effect = *m_pParentEffect;
    // Halved because the corners lie on both sides of the centre: a width of 4 at scale 1 reaches
    // from -2 to 2.
    const float scale = effect.GetDetailFactor(m_pData->m_SizeDetailFactor) * effect.m_SizeScale * 0.5f;
    const float hx = m_Size.x * scale;
    const float hy = m_Size.y * scale;
    // Opacity scales alpha alone: 200 at an opacity of 0.5 gives 100.
    const uint32_t alpha = static_cast<uint32_t>(ChannelOf(m_Color.GetPacked(), 24) / 255.0f * effect.m_Opacity * 255.0f + 0.5f);
    const uint32_t diffuse = WithAlpha(m_Color, alpha).GetPacked();
    const uint32_t specular = effect.m_SecondColor.GetPacked();
    V_Matrix m;
    GetOrientationMatrix(m);
    const V_Vector& position = m_FlightPath.GetPosition();
    const bool isQuad = GetVertexCount() == 4;
    // The sprite lies in the plane of X and Z, in the order low left, low right, high left, high
    // right. A triangle takes the middle of the upper edge as its third corner and leaves out the
    // fourth.
    const V_Vector corners[4] = {V_Vector(-hx, 0.0f, -hy), V_Vector(hx, 0.0f, -hy),
                                 m_UVAnimation.GetShape() == V_UVA_SHAPE_TRIANGLE ? V_Vector(0.0f, 0.0f, hy)
                                                                                  : V_Vector(-hx, 0.0f, hy),
                                 V_Vector(hx, 0.0f, hy)};
    const uint32_t count = isQuad ? 4 : 3;
    for (uint32_t i = 0; i < count; ++i)
    {
        V_Vector p = corners[i];
        // Corners are rotated about the sprite's centre first and moved to the particle's position
        // afterwards.
        p.TransformNormal(m);
        p += position;
        V_EffectVertex& v = pVertices[i];
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        v.m_Diffuse = diffuse;
        v.m_Specular = specular;
        v.u = pUVs[i].u;
        v.v = pUVs[i].v;
    }
    // Indices have 16 bits, so baseIndex plus the corner number has to stay below 65536.
    const uint16_t b = static_cast<uint16_t>(baseIndex);
    pIndices[0] = b;
    pIndices[1] = static_cast<uint16_t>(b + 1);
    pIndices[2] = static_cast<uint16_t>(b + 2);
    if (isQuad)
    {
        // The second triangle shares the diagonal and winds the same way: from base 8 the quad is
        // 8, 9, 10 and 9, 11, 10.
        pIndices[3] = static_cast<uint16_t>(b + 1);
        pIndices[4] = static_cast<uint16_t>(b + 3);
        pIndices[5] = static_cast<uint16_t>(b + 2);
    }
}

void V_Particle::GetModelTransform(V_Matrix& transform)
{
    V_ASSERT_MSG(m_pParentEffect, u"m_pParentEffect");
    GetOrientationMatrix(transform);
    if (!m_pParentEffect || !m_pData)
        return;
    // A model takes its scale from the z size, where a sprite uses x and y, and without the
    // halving.
    const float k = m_pParentEffect->GetDetailFactor(m_pData->m_SizeDetailFactor) * m_pParentEffect->m_SizeScale *
                    m_Size.z;
    transform.Scale(k, k, k);
    // Set after the scaling, so the position itself is not scaled.
    transform.SetTranslation(m_FlightPath.GetPosition());
}
