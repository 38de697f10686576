#include "V_Effects/data/V_BeamNodeData.h"

namespace
{
// The 32-bit layouts of the kind's own fields and of one key frame, for the memory reports.
constexpr uint32_t kBeamNodeDataBytes = 48;
constexpr uint32_t kBeamNodeKeyFrameBytes = 24;
} // namespace

void V_BeamNodeData::Reset()
{
    V_EffectObjectData::Reset();
    ResetKeyFrames();
    m_FlightPathData.m_InheritVelocity = false;
}

void V_BeamNodeData::CopyFrom(const V_BeamNodeData& other)
{
    if (&other == this)
        return;
    V_EffectObjectData::CopyFrom(other);
    CopyKeyFramesFrom(other);
}

bool V_BeamNodeData::operator==(const V_BeamNodeData& other) const
{
    return V_EffectObjectData::operator==(other) && m_KeyFrames == other.m_KeyFrames;
}

uint32_t V_BeamNodeData::GetMemorySize() const
{
    return kBeamNodeDataBytes + m_KeyFrames.GetMemorySize(kBeamNodeKeyFrameBytes) + V_EffectObjectData::GetMemorySize();
}
