#pragma once
// The definition of an effect light: an engine light of a type whose colours, range, attenuation and cone follow
// key frames over its life.

#include "V_Effects/data/V_EffectKeyFrameRecords.h"
#include "V_Effects/data/V_EffectObjectData.h"

#include <cstdint>

class V_EffectLightData : public V_EffectObjectKeyFrameData<V_EffectLightDataKeyFrame>
{
public:
    V_EffectLightData() { Reset(); }
    ~V_EffectLightData() { Reset(); }

    void Reset();
    void CopyFrom(const V_EffectLightData& other);
    bool operator==(const V_EffectLightData& other) const;
    // Its own fields, list and key frames, without the shared part.
    uint32_t GetMemorySize() const;
    // The kind's record of the effect data file, with its key frames.
    bool Read(V_File& file);
    bool Write(V_File& file) const;

    // The first key frame's flight-path twin orients the light along its path.
    bool AddKeyFrame(float time);

    // The engine light's type: 1 point, 2 spot, 3 directional.
    int32_t m_LightType = 1;
    // In a looping effect the light starts a new life instead of dying.
    bool m_Loop = false;
};
