/*
 * Adds a light type, a loop flag and key frames to the shared object definition. Reset, copy and
 * comparison each run the base part first, then the light's own fields.
 */
#include "V_Effects/data/V_EffectLightData.h"

namespace
{
// The 32-bit layouts of the kind's own fields and of one key frame, for the memory reports.
constexpr uint32_t kLightDataBytes = 56;
constexpr uint32_t kLightKeyFrameBytes = 116;
constexpr int32_t kOrientAlongPath = 4;
} // namespace

void V_EffectLightData::Reset()
{
    V_EffectObjectData::Reset();
    m_LightType = 1;
    m_Loop = false;
    ResetKeyFrames();
}

void V_EffectLightData::CopyFrom(const V_EffectLightData& other)
{
    if (&other == this)
        return;
    V_EffectObjectData::CopyFrom(other);
    m_LightType = other.m_LightType;
    m_Loop = other.m_Loop;
    // Copies just the light's key frames; their flight-path twins already came across in the base
    // copy.
    CopyKeyFramesFrom(other);
}

bool V_EffectLightData::operator==(const V_EffectLightData& other) const
{
    return V_EffectObjectData::operator==(other) && m_LightType == other.m_LightType && m_Loop == other.m_Loop &&
           m_KeyFrames == other.m_KeyFrames;
}

uint32_t V_EffectLightData::GetMemorySize() const
{
    return kLightDataBytes + m_KeyFrames.GetMemorySize(kLightKeyFrameBytes);
}

bool V_EffectLightData::AddKeyFrame(float time)
{
    // Read before the add, since the count is at least 1 after a successful one.
    const bool wasEmpty = m_KeyFrames.GetCount() == 0;
    V_EffectLightDataKeyFrame* pAdded = AddOwnKeyFrame(time);
    if (pAdded && wasEmpty)
    {
        // Looks up the stored time, not the argument: adding at 1.25 stores 0.25, and the twin
        // sits there.
        if (V_EffectFlightPathKeyFrame* pTwin = m_FlightPathData.FindKeyFrame(pAdded->m_Time))
            pTwin->m_OrientationMode = kOrientAlongPath;
    }
    return pAdded != nullptr;
}
