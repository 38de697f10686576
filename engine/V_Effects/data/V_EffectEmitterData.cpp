/*
 * Gives emitter definitions their defaults, copying, comparison, memory figures and the rules
 * their setters keep. Each kind's Reset, CopyFrom, comparison and size function calls the shared
 * one and adds the kind's own movement, or flight path and children. Those functions are not
 * virtual, so a call through the base class handles the shared fields alone. The life setters keep
 * the spread within twice the life, and the emission mode setter keeps the key frames' looping in
 * step.
 */
#include "V_Effects/data/V_EffectEmitterData.h"

namespace
{
// The 32-bit layouts of the definitions' own fields and of one emitter key frame, for the memory reports.
constexpr uint32_t kEmitterDataBytes = 144;
constexpr uint32_t kEmitterKeyFrameBytes = 160;
constexpr uint32_t kKeyFramedEmitterBytes = 8;
constexpr uint32_t kLaunchedEmitterBytes = 36;
} // namespace

// Runs the shared Reset alone; a kind's own members start from their own initialisers.
V_EffectEmitterData::V_EffectEmitterData()
{
    Reset();
}

V_EffectEmitterData::~V_EffectEmitterData()
{
    Reset();
}

// Does nothing here; both kinds override it and pass the time to their movement or flight path.
void V_EffectEmitterData::RemoveMotionKeyFrame(float) {}

void V_EffectEmitterData::Reset()
{
    m_Name.Clear();
    m_KeyFrames.Clear();
    m_ObjectType = m_SecondObjectType = V_EFFECT_OBJECT_NONE;
    m_EmissionMode = V_EMISSION_OVER_LIFE;
    m_Life = 1000;
    m_LifeSpread = 0;
    m_MaxObjects = 20;
    m_LocalSpin = false;
    m_IntervalDetailFactor = 5.0f;
    m_LifeDetailFactor = 1.0f;
    m_SpeedDetailFactor = 1.0f;
    m_MinDetailLevel = 0.0f;
    m_MaxObjectsDetailFactor = 0.25f;
}

void V_EffectEmitterData::CopyFrom(const V_EffectEmitterData& other)
{
    if (&other == this)
        return;
    m_Name = other.m_Name;
    m_ObjectType = other.m_ObjectType;
    // Kept too: the file stores it, and every add or removal of a definition copies all the others.
    m_SecondObjectType = other.m_SecondObjectType;
    // Assigned without SetEmissionMode, so the key frames' looping is left to the key frames' own
    // CopyFrom below.
    m_EmissionMode = other.m_EmissionMode;
    m_Life = other.m_Life;
    m_LifeSpread = other.m_LifeSpread;
    m_MaxObjects = other.m_MaxObjects;
    m_LocalSpin = other.m_LocalSpin;
    m_IntervalDetailFactor = other.m_IntervalDetailFactor;
    m_LifeDetailFactor = other.m_LifeDetailFactor;
    m_SpeedDetailFactor = other.m_SpeedDetailFactor;
    m_MinDetailLevel = other.m_MinDetailLevel;
    m_MaxObjectsDetailFactor = other.m_MaxObjectsDetailFactor;
    m_KeyFrames.CopyFrom(other.m_KeyFrames);
}

bool V_EffectEmitterData::operator==(const V_EffectEmitterData& o) const
{
    return m_Name.Compare(o.m_Name, true) == 0 && m_ObjectType == o.m_ObjectType && m_Life == o.m_Life &&
           m_LifeSpread == o.m_LifeSpread && m_MaxObjects == o.m_MaxObjects && m_LocalSpin == o.m_LocalSpin &&
           m_EmissionMode == o.m_EmissionMode && m_IntervalDetailFactor == o.m_IntervalDetailFactor &&
           m_LifeDetailFactor == o.m_LifeDetailFactor && m_SpeedDetailFactor == o.m_SpeedDetailFactor &&
           m_MinDetailLevel == o.m_MinDetailLevel && m_MaxObjectsDetailFactor == o.m_MaxObjectsDetailFactor &&
           m_KeyFrames == o.m_KeyFrames;
}

uint32_t V_EffectEmitterData::GetMemorySize() const
{
    return kEmitterDataBytes + m_KeyFrames.GetMemorySize(kEmitterKeyFrameBytes);
}

void V_EffectEmitterData::SetLife(uint32_t ms)
{
    m_Life = ms;
    // Doubled in 64 bits, because twice a life of 3,000,000,000 would wrap in 32. A spread of 2000
    // drops to 600 when the life becomes 300. The cast loses nothing, as it runs only when the
    // limit is below a 32-bit spread.
    const uint64_t most = uint64_t{2} * ms;
    if (m_LifeSpread > most)
        m_LifeSpread = static_cast<uint32_t>(most);
}

void V_EffectEmitterData::SetLifeSpread(uint32_t ms)
{
    const uint64_t most = uint64_t{2} * m_Life;
    m_LifeSpread = ms > most ? static_cast<uint32_t>(most) : ms;
}

void V_EffectEmitterData::SetEmissionMode(int32_t mode)
{
    m_EmissionMode = mode;
    // Keep-full emission does not loop the key frames, although IsContinuousOrKeepFull groups the
    // two modes.
    m_KeyFrames.SetLooping(mode == V_EMISSION_CONTINUOUS);
}

bool V_EffectEmitterData::AddKeyFrame(float time)
{
    // Must be taken before Add, which would make the count non-zero and leave the first key frame
    // without its index 0.
    const bool wasEmpty = m_KeyFrames.GetCount() == 0;
    V_EffectEmitterKeyFrame* pAdded = m_KeyFrames.Add(time);
    if (pAdded && wasEmpty)
        pAdded->m_Indices.Add(0);
    return pAdded != nullptr;
}

void V_EffectKeyFramedEmitterData::Reset()
{
    V_EffectEmitterData::Reset();
    m_SpinMode = 0;
    m_Movement.Clear();
}

void V_EffectKeyFramedEmitterData::CopyFrom(const V_EffectKeyFramedEmitterData& other)
{
    if (&other == this)
        return;
    V_EffectEmitterData::CopyFrom(other);
    m_SpinMode = other.m_SpinMode;
    m_Movement.CopyFrom(other.m_Movement);
}

bool V_EffectKeyFramedEmitterData::operator==(const V_EffectKeyFramedEmitterData& other) const
{
    return V_EffectEmitterData::operator==(other) && m_SpinMode == other.m_SpinMode && m_Movement == other.m_Movement;
}

uint32_t V_EffectKeyFramedEmitterData::GetMemorySize() const
{
    constexpr uint32_t kMovementKeyFrameBytes = 48;
    return kKeyFramedEmitterBytes + m_Movement.GetKeyFrames().GetMemorySize(kMovementKeyFrameBytes) +
           V_EffectEmitterData::GetMemorySize();
}

void V_EffectLaunchedEmitterData::Reset()
{
    V_EffectEmitterData::Reset();
    m_Children.Clear();
    m_FlightPathData.Reset();
}

void V_EffectLaunchedEmitterData::CopyFrom(const V_EffectLaunchedEmitterData& other)
{
    if (&other == this)
        return;
    V_EffectEmitterData::CopyFrom(other);
    m_FlightPathData.CopyFrom(other.m_FlightPathData);
    m_Children = other.m_Children;
}

bool V_EffectLaunchedEmitterData::operator==(const V_EffectLaunchedEmitterData& other) const
{
    return m_FlightPathData == other.m_FlightPathData && V_EffectEmitterData::operator==(other) &&
           m_Children == other.m_Children;
}

uint32_t V_EffectLaunchedEmitterData::GetMemorySize() const
{
    return kLaunchedEmitterBytes + m_FlightPathData.GetMemorySize() + V_EffectEmitterData::GetMemorySize();
}

uint32_t V_EffectEmitterData::GetMaxObjects(float detail) const
{
    if (m_MaxObjects <= 0)
        return 0;
    // The factor applies in full at detail 0 and not at all at detail 1. With a maximum of 20 and
    // a factor of 0.25, detail 0 gives 5, and detail 0.5 gives 0.625 * 20 = 12.5, which rounds to
    // 13.
    const float scaled = ((m_MaxObjectsDetailFactor - 1.0f) * (1.0f - detail) + 1.0f) * static_cast<float>(m_MaxObjects);
    // A negative product is caught before the cast, since converting it to an unsigned integer is
    // undefined; it ends as 1, like any result that rounds to 0.
    const uint32_t count = scaled <= 0.0f ? 0u : static_cast<uint32_t>(scaled + 0.5f);
    return count != 0 ? count : 1;
}
