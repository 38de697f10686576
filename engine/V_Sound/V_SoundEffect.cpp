/*
 * Resets an effect and finds where it is heard from, measuring a path against the current listener
 * anew on each call, so the result can move while the effect's properties stay unchanged.
 */
#include "V_Sound/V_SoundEffect.h"

#include "V_Sound/V_Sound.h"

void V_SoundEffect::Clear()
{
    *this = V_SoundEffect();
}

V_Vector V_SoundEffect::GetEffectivePosition() const
{
    const uint32_t count = m_Properties.m_NumPathPoints;
    const V_Vector* pPoints = m_Properties.m_pPathPoints;
    // A path of no points is no path.
    if (count == 0 || !pPoints)
        return m_Properties.m_Position;
    if (count == 1)
        return pPoints[0];
    const V_Vector& listener = V_Sound::Get3DListenerPosition();
    V_Vector nearest = pPoints[0];
    float nearestDistance = -1.0f;
    for (uint32_t i = 0; i + 1 < count; ++i)
    {
        const V_Vector& a = pPoints[i];
        const V_Vector segment = pPoints[i + 1] - a;
        const float lengthSquared = segment.MagnitudeSquared();
        // Projects the listener onto the segment: from x 0 to 10 with the listener at x 4, t is 40
        // / 100 = 0.4. Two equal points would divide by zero, so t is 0 there; the clamp below
        // keeps the point between the ends.
        float t = lengthSquared > 0.0f ? (listener - a).Dot(segment) / lengthSquared : 0.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        const V_Vector point = a + segment * t;
        const float distance = point.GetDistanceSquared(listener);
        // The first nearest point wins a tie.
        if (nearestDistance < 0.0f || distance < nearestDistance)
        {
            nearest = point;
            nearestDistance = distance;
        }
    }
    return nearest;
}
