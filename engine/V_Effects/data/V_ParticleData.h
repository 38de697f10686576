#pragma once
// The definition of a particle: a sprite or an effect model that lives, moves along its flight path and changes
// size and colour by its key frames.

#include "V_Effects/data/V_EffectKeyFrameRecords.h"
#include "V_Effects/data/V_EffectObjectData.h"

#include <cstdint>

class V_ParticleData : public V_EffectObjectKeyFrameData<V_ParticleDataKeyFrame>
{
public:
    V_ParticleData() { Reset(); }
    ~V_ParticleData() { Reset(); }

    void Reset();
    void CopyFrom(const V_ParticleData& other);
    // Of its own fields only the loops and the two spread flags take part.
    bool operator==(const V_ParticleData& other) const;
    uint32_t GetMemorySize() const;
    // The kind's record of the effect data file, with its key frames.
    bool Read(V_File& file);
    bool Write(V_File& file) const;

    bool m_Loops = false;
    bool m_NewSpreadPerKeyFrame = false;
    bool m_UniformSpread = false;
    // Fade while the host's fade test holds.
    bool m_FadeOutTest = false;
    uint32_t m_FadeDuration = 1000;
    bool m_LightGlint = false;
    float m_GlintStrength = 1.0f;
    // The glint takes the light's colour, else scales the alpha.
    bool m_GlintColor = true;
};
