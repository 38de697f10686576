/*
 * Drives one engine light from an effect's key frames. Start draws a life, starts the flight path
 * and creates the engine light; each Update then moves the path, blends the key frames at the
 * elapsed fraction, scales the result by the effect and writes it to the light. A looping light
 * restarts its life while the effect runs, and otherwise Stop destroys the engine light and marks
 * the object dead, after which Update does nothing until the next Start.
 */
#include "V_Effects/V_EffectLight.h"

#include "V_Effects/V_Effect.h"
#include "V_Effects/V_EffectDrawingData.h"
#include "V_Effects/V_EffectHost.h"
#include "V_Effects/V_EffectRandom.h"
#include "V_Standard/math/V_Math.h"
#include "V_Standard/system/V_Assert.h"

V_EffectLight::~V_EffectLight()
{
    DestroyLight();
}

// Clearing the handle makes a repeated call harmless, which matters because Start, Stop and the
// destructor all come through here.
void V_EffectLight::DestroyLight()
{
    if (m_hLight)
        V_LightManager::DestroyLight(m_hLight);
    m_hLight = nullptr;
}

void V_EffectLight::Start(V_EffectLightData* pData, uint32_t time, V_Effect* pEffect, V_EffectEmitter* pEmitter,
                          int32_t flag)
{
    V_ASSERT_MSG(pData, u"pEffectLightData");
    V_ASSERT_MSG(pEffect, u"pParentEffect");
    // The old engine light goes before the null checks, so a start that is refused still leaves no
    // light behind.
    DestroyLight();
    if (!pData || !pEffect)
        return;
    ResetObject();
    m_pParentEffect = pEffect;
    m_pData = pData;
    m_pParentEmitter = pEmitter;
    m_StartTime = m_LastUpdateTime = time;
    m_IsDead = false;
    // Lights keep their full life at every detail level.
    const uint32_t drawn = pData->GetLife() + V_EffectRandom::GetRandomInt(pData->GetLifeSpread());
    // The effect scales the drawn life: 1000 plus 200 from the spread, at a life scale of 0.5,
    // gives 600 ms. The clamped result is shared by the path, the loop test and the key-frame
    // fraction.
    m_Life = V_EffectRoundMs(pEffect->m_LifeScale * static_cast<float>(drawn));
    V_ASSERT(m_Life > 0);
    m_Life = V_EffectClampLife(m_Life);
    V_EffectFlightPathData& pathData = pData->GetFlightPathData();
    m_FlightPath.Start(&pathData, m_Life, time, false, flag != 0);
    m_FlightPath.m_pParentEffect = pEffect;

    // The definition's type number is cast straight across, so its numbering has to match
    // V_LIGHT_TYPE.
    m_hLight = V_LightManager::CreateLight(static_cast<V_LIGHT_TYPE>(pData->m_LightType));
    if (V_EffectHost::s_pLight)
        V_EffectHost::s_pLight(pEffect->m_HostGroup, m_hLight);

    V_EffectFlightPathKeyFrame* pKeyFrame = pathData.GetKeyFrame(0.0f);
    V_ASSERT_MSG(pKeyFrame, u"pFlightPathKeyFrame");
    V_Quat& start = m_FlightPath.m_StartOrientation;
    if (pKeyFrame && pKeyFrame->m_OrientationMode == 4)
    {
        // Yaw and pitch are taken from a full turn, which reverses their sense compared with a
        // launched emitter: a start yaw of a quarter turn without spread becomes three quarters.
        // The pitch turns about the X axis already swung by the yaw, so the yaw has to be set
        // first.
        start.SetAxisAngle(V_VECTOR_Z_AXIS,
                           V_TWO_PI - pathData.GetStartYaw() + V_EffectRandom::GetSpread(pathData.GetStartYawSpread()));
        V_Quat::RotateAboutLocalAxis(V_VECTOR_X_AXIS, start,
                                     V_TWO_PI - pathData.GetStartPitch() +
                                         V_EffectRandom::GetSpread(pathData.GetStartPitchSpread()));
    }
    else if (pKeyFrame && pKeyFrame->m_OrientationMode == 5)
    {
        start.SetAxisAngle(V_VECTOR_Z_AXIS, V_EffectRandom::GetRandom(V_TWO_PI));
        V_Quat::RotateAboutLocalAxis(V_VECTOR_X_AXIS, start, V_EffectRandom::GetRandom(V_TWO_PI));
    }
}

void V_EffectLight::Update(uint32_t time)
{
    // Returning at or before the start also keeps the unsigned time differences below from
    // wrapping.
    if (time <= m_StartTime || m_IsDead)
        return;
    V_ASSERT_MSG(m_pData, u"m_pData");
    V_ASSERT_MSG(m_pParentEmitter, u"m_pParentEmitter");
    if (!m_pData || !m_pParentEffect)
        return;
    V_Effect& effect = *m_pParentEffect;
    if (time - m_StartTime >= m_Life)
    {
        if (m_pData->m_Loop && effect.IsRunning())
        {
            // Less than one life late, the start moves by a whole life so the loop keeps its
            // phase; later than that, it restarts now. With start 1000 and life 500, an update at
            // 1700 moves the start to 1500 and resumes 200 ms in, while one at 2300 moves it to
            // 2300.
            if (time < m_StartTime + 2 * m_Life)
                m_StartTime += m_Life;
            else
                m_StartTime = time;
        }
        else
        {
            Stop(time, m_StartTime + m_Life, -1, 1);
            return;
        }
    }

    V_Vector normal;
    // The path moves before the light is written, since position, orientation and spin are read
    // from it below. The light counts as a point of radius 0.1, and the normal that comes back is
    // not used.
    m_FlightPath.Update(time, 0.1f, normal, this, nullptr);

    V_EffectLightDataKeyFrame* pCurrent = nullptr;
    V_EffectLightDataKeyFrame* pNext = nullptr;
    const float alpha = m_pData->GetKeyFramesAndAlpha(V_EffectFraction(time, m_StartTime, m_Life), &pCurrent, &pNext);
    V_ASSERT_MSG(pCurrent, u"pCurrentFrame");
    if (!pCurrent)
        return;
    // Starting from a copy means a key frame that does not interpolate holds its values until the
    // next one takes over.
    V_EffectLightDataKeyFrame values = *pCurrent;
    if (pCurrent->m_Interpolate && pNext)
    {
        auto blend = [alpha](float a, float b) { return a + alpha * (b - a); };
        auto blendColor = [&](V_ColorFloat& out, const V_ColorFloat& a, const V_ColorFloat& b) {
            out.r = blend(a.r, b.r);
            out.g = blend(a.g, b.g);
            out.b = blend(a.b, b.b);
            out.a = blend(a.a, b.a);
        };
        blendColor(values.m_Diffuse, pCurrent->m_Diffuse, pNext->m_Diffuse);
        blendColor(values.m_Specular, pCurrent->m_Specular, pNext->m_Specular);
        blendColor(values.m_Ambient, pCurrent->m_Ambient, pNext->m_Ambient);
        values.m_Intensity = blend(pCurrent->m_Intensity, pNext->m_Intensity);
        values.m_Range = blend(pCurrent->m_Range, pNext->m_Range);
        values.m_Attenuation0 = blend(pCurrent->m_Attenuation0, pNext->m_Attenuation0);
        values.m_Attenuation1 = blend(pCurrent->m_Attenuation1, pNext->m_Attenuation1);
        values.m_Attenuation2 = blend(pCurrent->m_Attenuation2, pNext->m_Attenuation2);
        values.m_InnerAngle = blend(pCurrent->m_InnerAngle, pNext->m_InnerAngle);
        values.m_OuterAngle = blend(pCurrent->m_OuterAngle, pNext->m_OuterAngle);
        values.m_Falloff = blend(pCurrent->m_Falloff, pNext->m_Falloff);
        // The whole-number value is blended as a float and then rounded: 10 and 20 at alpha 0.5
        // give 15.
        values.m_LightValue = V_EffectRoundMs(blend(static_cast<float>(pCurrent->m_LightValue),
                                                    static_cast<float>(pNext->m_LightValue)));
    }
    // The effect's scales apply after blending, to the local copy, so the shared key frames stay
    // unchanged. An intensity of 2 at opacity 0.5 is written as 1.
    values.m_Intensity *= effect.m_Opacity;
    values.m_Range *= effect.m_SizeScale;

    // The host hears of the same handle at creation and again at each update that gets this far,
    // so its hook must accept repeats.
    if (V_EffectHost::s_pLight)
        V_EffectHost::s_pLight(effect.m_HostGroup, m_hLight);
    if (V_Light* pLight = V_LightManager::GetLight(m_hLight))
    {
        // On and off are not blended: the current key frame decides until the next takes over.
        // While off, the light keeps its last written values and is just disabled.
        if (pCurrent->m_LightOn)
        {
            pLight->SetDiffuse(values.m_Diffuse.r, values.m_Diffuse.g, values.m_Diffuse.b);
            pLight->SetSpecular(values.m_Specular.r, values.m_Specular.g, values.m_Specular.b);
            pLight->SetAmbient(values.m_Ambient.r, values.m_Ambient.g, values.m_Ambient.b);
            pLight->SetIntensity(values.m_Intensity);
            pLight->SetRange(values.m_Range);
            pLight->SetAttenuation0(values.m_Attenuation0);
            pLight->SetAttenuation1(values.m_Attenuation1);
            pLight->SetAttenuation2(values.m_Attenuation2);
            pLight->SetInnerAngle(values.m_InnerAngle);
            pLight->SetOuterAngle(values.m_OuterAngle);
            pLight->SetFalloff(values.m_Falloff);
            pLight->SetPosition(m_FlightPath.GetPosition());
            pLight->m_ExtraValue = values.m_LightValue;
            V_Quat orientation = m_FlightPath.GetFinalOrientation();
            // Spin is added in the path's local frame before the direction is taken. The light
            // shines along local Y, so an identity orientation with no spin points it down the
            // world Y axis.
            V_Quat::RotateAboutLocalAxis(m_FlightPath.GetSpinAxis(), orientation, m_FlightPath.GetSpinAngle());
            V_Vector direction = V_VECTOR_Y_AXIS;
            orientation.RotateVector(direction);
            pLight->SetDirection(direction);
            pLight->m_IsEnabled = true;
        }
        else
            pLight->m_IsEnabled = false;
    }
    m_LastUpdateTime = time;
}

// Gives the key-framed range without the effect's size scale, which Update applies separately.
// Ranges 4 and 8 at alpha 0.5 give 6; a time before the start, or no key frame, gives 0.
float V_EffectLight::GetRangeAt(uint32_t time)
{
    if (!m_pData || time < m_StartTime)
        return 0.0f;
    V_EffectLightDataKeyFrame* pCurrent = nullptr;
    V_EffectLightDataKeyFrame* pNext = nullptr;
    const float alpha = m_pData->GetKeyFramesAndAlpha(V_EffectFraction(time, m_StartTime, m_Life), &pCurrent, &pNext);
    if (!pCurrent)
        return 0.0f;
    if (pCurrent->m_Interpolate && pNext)
        return pCurrent->m_Range + alpha * (pNext->m_Range - pCurrent->m_Range);
    return pCurrent->m_Range;
}

// The light ends at once whatever the arguments say, with no fade or impact step.
void V_EffectLight::Stop(uint32_t, uint32_t, int32_t, int32_t)
{
    m_IsDead = true;
    DestroyLight();
}

void V_EffectLight::OnEmitterStopped(uint32_t time)
{
    // A looping light would otherwise keep renewing its life while the effect runs; one that does
    // not loop is left to live out its life.
    if (m_pData && m_pData->m_Loop)
        Stop(time, time, -1, 0);
}


void V_EffectLight::GetDrawKey(uint32_t, V_EffectDrawingData& key)
{
    V_ASSERT_MSG(m_pData, u"m_pData");
    V_ASSERT_MSG(m_Life, u"m_Life");
    // Each light returns the same default key, because its output goes to the engine light and not
    // into a draw.
    key = V_EffectDrawingData();
}
