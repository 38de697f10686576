/*
 * Resets, copies, compares and measures a particle definition, each time leaving the shared part
 * to V_EffectObjectData and handling the key frames apart. The constructor and the destructor both
 * go through Reset.
 */
#include "V_Effects/data/V_ParticleData.h"

namespace
{
// The 32-bit layouts of the kind's own fields and of one key frame, for the memory reports.
constexpr uint32_t kParticleDataBytes = 68;
constexpr uint32_t kParticleKeyFrameBytes = 208;
} // namespace

void V_ParticleData::Reset()
{
    V_EffectObjectData::Reset();
    m_Loops = m_NewSpreadPerKeyFrame = m_UniformSpread = m_FadeOutTest = false;
    // The fade and glint values set here also stand in for those a file record older than 3.01
    // does not store.
    m_FadeDuration = 1000;
    m_LightGlint = false;
    m_GlintStrength = 1.0f;
    m_GlintColor = true;
    ResetKeyFrames();
}

void V_ParticleData::CopyFrom(const V_ParticleData& other)
{
    if (&other == this)
        return;
    V_EffectObjectData::CopyFrom(other);
    m_Loops = other.m_Loops;
    m_NewSpreadPerKeyFrame = other.m_NewSpreadPerKeyFrame;
    m_UniformSpread = other.m_UniformSpread;
    m_FadeOutTest = other.m_FadeOutTest;
    m_FadeDuration = other.m_FadeDuration;
    m_LightGlint = other.m_LightGlint;
    m_GlintStrength = other.m_GlintStrength;
    m_GlintColor = other.m_GlintColor;
    CopyKeyFramesFrom(other);
}

bool V_ParticleData::operator==(const V_ParticleData& other) const
{
    return V_EffectObjectData::operator==(other) && m_Loops == other.m_Loops &&
           m_NewSpreadPerKeyFrame == other.m_NewSpreadPerKeyFrame && m_UniformSpread == other.m_UniformSpread &&
           m_KeyFrames == other.m_KeyFrames;
}

uint32_t V_ParticleData::GetMemorySize() const
{
    // The two constants are used instead of sizeof, so these inputs do not change with the pointer
    // size of the build.
    return kParticleDataBytes + m_KeyFrames.GetMemorySize(kParticleKeyFrameBytes) + V_EffectObjectData::GetMemorySize();
}
