/*
 * Keeps a beam definition's settings consistent and handles its reset, copy, comparison and memory
 * report. Each of those four runs the shared object part through the base class, then deals with
 * the beam's own fields and its key frames. The facing setters work together on one rule: at most
 * one facing flag is on, and a ribbon that faces the viewer or the target has exactly two sides.
 * Values taken over from a file or from another definition bypass these setters.
 */
#include "V_Effects/data/V_BeamData.h"

namespace
{
// The 32-bit layouts of the kind's own fields and of one key frame, for the memory reports.
constexpr uint32_t kBeamDataBytes = 96;
constexpr uint32_t kBeamKeyFrameBytes = 264;
} // namespace

void V_BeamData::Reset()
{
    V_EffectObjectData::Reset();
    m_BeamMode = 0;
    m_NodeDirectionMode = 1;
    m_NumSides = 2;
    m_Continuous = m_TextureStretch = m_NodeOrientation = false;
    m_InterpolatedEnd = true;
    m_FaceViewer = m_FaceTarget = false;
    m_NoisePeriod = 200;
    m_NodesPerNoisePoint = 10;
    m_NoiseAmplitude = 0.25f;
    m_NoiseScrollPeriod = 200;
    m_NodeIntervalDetailFactor = 5.0f;
    ResetKeyFrames();
}

// The fields are copied directly and not through the setters, so the facing flags arrive exactly
// as the source holds them.
void V_BeamData::CopyFrom(const V_BeamData& other)
{
    if (&other == this)
        return;
    V_EffectObjectData::CopyFrom(other);
    m_BeamMode = other.m_BeamMode;
    m_NodeDirectionMode = other.m_NodeDirectionMode;
    m_NumSides = other.m_NumSides;
    m_Continuous = other.m_Continuous;
    m_TextureStretch = other.m_TextureStretch;
    m_NodeOrientation = other.m_NodeOrientation;
    m_InterpolatedEnd = other.m_InterpolatedEnd;
    m_FaceViewer = other.m_FaceViewer;
    m_FaceTarget = other.m_FaceTarget;
    m_NoisePeriod = other.m_NoisePeriod;
    m_NodesPerNoisePoint = other.m_NodesPerNoisePoint;
    m_NoiseAmplitude = other.m_NoiseAmplitude;
    m_NoiseScrollPeriod = other.m_NoiseScrollPeriod;
    m_NodeIntervalDetailFactor = other.m_NodeIntervalDetailFactor;
    CopyKeyFramesFrom(other);
}

bool V_BeamData::operator==(const V_BeamData& o) const
{
    return V_EffectObjectData::operator==(o) && m_BeamMode == o.m_BeamMode &&
           m_NodeDirectionMode == o.m_NodeDirectionMode && m_NumSides == o.m_NumSides &&
           m_Continuous == o.m_Continuous && m_TextureStretch == o.m_TextureStretch &&
           m_NodeOrientation == o.m_NodeOrientation && m_InterpolatedEnd == o.m_InterpolatedEnd &&
           m_FaceViewer == o.m_FaceViewer && m_FaceTarget == o.m_FaceTarget && m_NoisePeriod == o.m_NoisePeriod &&
           m_NodesPerNoisePoint == o.m_NodesPerNoisePoint && m_NoiseAmplitude == o.m_NoiseAmplitude &&
           m_NodeIntervalDetailFactor == o.m_NodeIntervalDetailFactor && m_KeyFrames == o.m_KeyFrames;
}

uint32_t V_BeamData::GetMemorySize() const
{
    return kBeamDataBytes + m_KeyFrames.GetMemorySize(kBeamKeyFrameBytes) + V_EffectObjectData::GetMemorySize();
}

bool V_BeamData::AddKeyFrame(float time)
{
    // Read before the insertion, because afterwards the count no longer tells whether this key
    // frame is the first.
    const bool wasEmpty = m_KeyFrames.GetCount() == 0;
    V_BeamDataKeyFrame* pAdded = AddOwnKeyFrame(time);
    if (pAdded && wasEmpty)
        pAdded->m_NodeIndices.Add(0);
    return pAdded != nullptr;
}

// A value outside 2 to 64 leaves the old count in place. Going from 2 to 3 sides clears both face
// flags, and going back to 2 does not restore them. Node orientation is kept, as it is allowed on
// a tube.
void V_BeamData::SetNumSides(int32_t sides)
{
    if (sides <= 1 || sides > V_BEAM_MAX_SIDES)
        return;
    m_NumSides = sides;
    if (sides > 2)
        m_FaceViewer = m_FaceTarget = false;
}

void V_BeamData::SetNodeOrientation(bool isOn)
{
    m_NodeOrientation = isOn;
    if (isOn)
        m_FaceViewer = m_FaceTarget = false;
}

void V_BeamData::SetFaceViewer(bool isOn)
{
    if (!isOn)
    {
        m_FaceViewer = false;
        return;
    }
    // On a tube the request is dropped without notice and the other flags stay as they were;
    // switching off works with any number of sides.
    if (m_NumSides != 2)
        return;
    m_FaceViewer = true;
    m_NodeOrientation = m_FaceTarget = false;
}

void V_BeamData::SetFaceTarget(bool isOn)
{
    if (!isOn)
    {
        m_FaceTarget = false;
        return;
    }
    if (m_NumSides != 2)
        return;
    m_FaceTarget = true;
    m_NodeOrientation = m_FaceViewer = false;
}

// Neither the range of the sides nor the exclusion of the flags is checked here.
void V_BeamData::SetFacingAsRead(int32_t sides, bool nodeOrientation, bool faceViewer, bool faceTarget)
{
    m_NumSides = sides;
    m_NodeOrientation = nodeOrientation;
    m_FaceViewer = faceViewer;
    m_FaceTarget = faceTarget;
}
