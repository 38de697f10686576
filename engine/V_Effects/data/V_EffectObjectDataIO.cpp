// The object records of the effect data file: the part common to particles, beam nodes, beams and lights with its
// compositions and flight path, then each kind's own record and key frames. Particle and beam key frames embed a
// whole "UVAD" image.

#include "V_Effects/V_EffectModelPool.h"
#include "V_Effects/data/V_BeamData.h"
#include "V_Effects/data/V_BeamNodeData.h"
#include "V_Effects/data/V_EffectLightData.h"
#include "V_Effects/data/V_EffectObjectData.h"
#include "V_Effects/data/V_EffectRecordIO.h"
#include "V_Effects/data/V_ParticleData.h"

#include "V_Standard/V_File.h"
#include "V_Standard/V_FileFields.h"

namespace
{
constexpr float kObjectVersion = 4.0f;
constexpr float kParticleVersion = 3.01f;
constexpr float kParticleKeyFrameVersion = 2.0f;
constexpr float kBeamNodeVersion = 0.01f;
constexpr float kBeamNodeKeyFrameVersion = 0.01f;
constexpr float kBeamVersion = 5.0f;
constexpr float kBeamKeyFrameVersion = 6.0f;
constexpr float kLightVersion = 1.0f;
constexpr float kLightKeyFrameVersion = 2.0f;

constexpr uint32_t kObjectBlockSize = 148;
constexpr uint32_t kCompositionSize = 40;
// The fewest bytes a key frame of each kind takes in a file, so counts are checked before anything is allocated.
constexpr uint32_t kLeastParticleKeyFrame = 52;
constexpr uint32_t kLeastBeamNodeKeyFrame = 28;
constexpr uint32_t kLeastBeamKeyFrame = 64 + 12 + 80;
constexpr uint32_t kLeastLightKeyFrame = 80;

void ReadComposition(const uint8_t* b, V_CompositionData& c)
{
    c.m_CompositionIndex = V_ReadI32(b);
    c.m_EventAction = V_ReadI32(b + 4);
    c.m_HostHookID = V_ReadI32(b + 8);
    c.m_HookNormal = b[12] != 0;
    c.m_ZeroVelocity = b[13] != 0;
    c.m_NewSpin = b[14] != 0;
    c.m_TargetIndex = V_ReadI32(b + 16);
    c.m_CollisionMode = V_ReadI32(b + 20);
    c.m_BounceValue = V_ReadF32(b + 24);
    c.m_CollisionValue = V_ReadF32(b + 28);
    c.m_MaxBounces = V_ReadI32(b + 32);
    c.m_EventSound = V_ReadI32(b + 36);
}

void WriteComposition(uint8_t* b, const V_CompositionData& c)
{
    V_WriteI32(b, c.m_CompositionIndex);
    V_WriteI32(b + 4, c.m_EventAction);
    V_WriteI32(b + 8, c.m_HostHookID);
    b[12] = c.m_HookNormal;
    b[13] = c.m_ZeroVelocity;
    b[14] = c.m_NewSpin;
    b[15] = 0;
    V_WriteI32(b + 16, c.m_TargetIndex);
    V_WriteI32(b + 20, c.m_CollisionMode);
    V_WriteF32(b + 24, c.m_BounceValue);
    V_WriteF32(b + 28, c.m_CollisionValue);
    V_WriteI32(b + 32, c.m_MaxBounces);
    V_WriteI32(b + 36, c.m_EventSound);
}

V_Color ReadColor(const uint8_t* p)
{
    return V_Color(V_ReadU32(p));
}

bool ReadParticleKeyFrame(V_File& file, V_ParticleDataKeyFrame& k)
{
    uint8_t b[56] = {};
    if (!file.Read(b, 1, 52))
        return false;
    const float version = V_ReadF32(b);
    if (!(version >= 1.0f))
        return false;
    if (version > 1.0f && !file.Read(b + 52, 1, 4))
        return false;
    k.m_Reserved = b[4] != 0;
    k.m_Interpolate = b[5] != 0;
    k.m_Time = V_ReadF32(b + 8);
    k.m_RenderKind = V_ReadI32(b + 12);
    // The identifier is kept even when the effect model pool has no model to give, so a save keeps the model.
    k.m_EffectModelID = V_ReadI32(b + 16);
    k.m_hEffectModel =
        k.m_EffectModelID >= 0 ? V_EffectModelPool::AcquireModel(static_cast<uint32_t>(k.m_EffectModelID)) : nullptr;
    k.m_Size.Set(V_ReadF32(b + 20), V_ReadF32(b + 24), V_ReadF32(b + 28));
    k.m_SizeSpread.Set(V_ReadF32(b + 32), V_ReadF32(b + 36), V_ReadF32(b + 40));
    k.m_Color = ReadColor(b + 44);
    k.m_UseEffectColor = b[48] != 0;
    k.m_DrawingFlag = b[49] != 0;
    if (version > 1.0f)
        k.m_ModelAnimationState = V_ReadI32(b + 52);
    return k.m_RenderKind != V_PARTICLE_RENDER_SPRITE || k.m_UVAnimationData.ReadImage(file);
}

bool WriteParticleKeyFrame(V_File& file, const V_ParticleDataKeyFrame& k)
{
    uint8_t b[56] = {};
    V_WriteF32(b, kParticleKeyFrameVersion);
    b[4] = k.m_Reserved;
    b[5] = k.m_Interpolate;
    V_WriteF32(b + 8, k.m_Time);
    V_WriteI32(b + 12, k.m_RenderKind);
    V_WriteI32(b + 16, k.m_EffectModelID);
    V_WriteF32(b + 20, k.m_Size.x);
    V_WriteF32(b + 24, k.m_Size.y);
    V_WriteF32(b + 28, k.m_Size.z);
    V_WriteF32(b + 32, k.m_SizeSpread.x);
    V_WriteF32(b + 36, k.m_SizeSpread.y);
    V_WriteF32(b + 40, k.m_SizeSpread.z);
    V_WriteU32(b + 44, k.m_Color.GetPacked());
    b[48] = k.m_UseEffectColor;
    b[49] = k.m_DrawingFlag;
    V_WriteI32(b + 52, k.m_ModelAnimationState);
    return file.Write(b, 1, sizeof(b)) &&
           (k.m_RenderKind != V_PARTICLE_RENDER_SPRITE || k.m_UVAnimationData.WriteImage(file));
}

bool ReadBeamNodeKeyFrame(V_File& file, V_BeamNodeDataKeyFrame& k)
{
    uint8_t b[28];
    if (!file.Read(b, 1, sizeof(b)))
        return false;
    k.m_Interpolate = b[4] != 0;
    k.m_Time = V_ReadF32(b + 8);
    k.m_Width = V_ReadF32(b + 12);
    k.m_WidthSpread = V_ReadF32(b + 16);
    k.m_Color = ReadColor(b + 20);
    k.m_UseEffectColor = b[24] != 0;
    k.m_DrawingFlag = b[25] != 0;
    return true;
}

bool WriteBeamNodeKeyFrame(V_File& file, const V_BeamNodeDataKeyFrame& k)
{
    uint8_t b[28] = {};
    V_WriteF32(b, kBeamNodeKeyFrameVersion);
    b[4] = k.m_Interpolate;
    V_WriteF32(b + 8, k.m_Time);
    V_WriteF32(b + 12, k.m_Width);
    V_WriteF32(b + 16, k.m_WidthSpread);
    V_WriteU32(b + 20, k.m_Color.GetPacked());
    b[24] = k.m_UseEffectColor;
    b[25] = k.m_DrawingFlag;
    return file.Write(b, 1, sizeof(b));
}

bool ReadBeamKeyFrame(V_File& file, V_BeamDataKeyFrame& k)
{
    uint8_t b[137] = {};
    if (!file.Read(b, 1, 64))
        return false;
    const float version = V_ReadF32(b);
    uint32_t end = 64;
    if (version >= 2.0f)
        end = 68;
    if (version >= 3.0f)
        end = 128;
    if (version >= 4.0f)
        end = 132;
    if (version >= 5.0f)
        end = 133;
    if (version >= 6.0f)
        end = 137;
    if (!file.Read(b + 64, 1, end - 64))
        return false;
    k.m_Interpolate = b[4] != 0;
    k.m_Time = V_ReadF32(b + 8);
    k.m_RandomIndices = b[12] != 0;
    k.m_NodeInterval = V_ReadU32(b + 16);
    k.m_NodeSpeed = V_ReadF32(b + 20);
    k.m_NodeSpeedSpread = V_ReadF32(b + 24);
    if (!V_ReadEffectIndexList(b + 28, k.m_NodeIndices))
        return false;
    if (version >= 2.0f)
        k.m_NodeIntervalSpread = V_ReadI32(b + 64);
    if (version >= 3.0f)
    {
        if (!V_ReadEffectIndexList(b + 68, k.m_BranchEmitterIndices))
            return false;
        k.m_BranchYaw = V_ReadF32(b + 104);
        k.m_BranchYawSpread = V_ReadF32(b + 108);
        k.m_BranchPitch = V_ReadF32(b + 112);
        k.m_BranchPitchSpread = V_ReadF32(b + 116);
        k.m_BranchProbability = V_ReadF32(b + 120);
        k.m_MaxBranches = V_ReadI32(b + 124);
    }
    if (version >= 4.0f)
        k.m_NodeWidth = V_ReadF32(b + 128);
    if (version >= 5.0f)
        k.m_CurvedPlacement = b[132] != 0;
    if (version >= 6.0f)
        k.m_NodeColor = ReadColor(b + 133);
    return k.m_UVAnimationData.ReadImage(file);
}

bool WriteBeamKeyFrame(V_File& file, const V_BeamDataKeyFrame& k)
{
    uint8_t b[137] = {};
    V_WriteF32(b, kBeamKeyFrameVersion);
    b[4] = k.m_Interpolate;
    V_WriteF32(b + 8, k.m_Time);
    b[12] = k.m_RandomIndices;
    V_WriteU32(b + 16, k.m_NodeInterval);
    V_WriteF32(b + 20, k.m_NodeSpeed);
    V_WriteF32(b + 24, k.m_NodeSpeedSpread);
    V_WriteEffectIndexList(b + 28, k.m_NodeIndices);
    V_WriteI32(b + 64, k.m_NodeIntervalSpread);
    V_WriteEffectIndexList(b + 68, k.m_BranchEmitterIndices);
    V_WriteF32(b + 104, k.m_BranchYaw);
    V_WriteF32(b + 108, k.m_BranchYawSpread);
    V_WriteF32(b + 112, k.m_BranchPitch);
    V_WriteF32(b + 116, k.m_BranchPitchSpread);
    V_WriteF32(b + 120, k.m_BranchProbability);
    V_WriteI32(b + 124, k.m_MaxBranches);
    V_WriteF32(b + 128, k.m_NodeWidth);
    b[132] = k.m_CurvedPlacement;
    V_WriteU32(b + 133, k.m_NodeColor.GetPacked());
    return file.Write(b, 1, sizeof(b)) && k.m_UVAnimationData.WriteImage(file);
}

void ReadColor3(const uint8_t* p, V_ColorFloat& color)
{
    // The fourth channel is not stored.
    color.Set(V_ReadF32(p), V_ReadF32(p + 4), V_ReadF32(p + 8), 0.0f);
}

void WriteColor3(uint8_t* p, const V_ColorFloat& color)
{
    V_WriteF32(p, color.r);
    V_WriteF32(p + 4, color.g);
    V_WriteF32(p + 8, color.b);
}

bool ReadLightKeyFrame(V_File& file, V_EffectLightDataKeyFrame& k)
{
    uint8_t b[84] = {};
    if (!file.Read(b, 1, 80))
        return false;
    const float version = V_ReadF32(b);
    if (!(version >= 1.0f))
        return false;
    if (version > 1.0f && !file.Read(b + 80, 1, 4))
        return false;
    k.m_LightOn = b[4] != 0;
    k.m_Interpolate = b[5] != 0;
    k.m_Time = V_ReadF32(b + 8);
    k.m_Intensity = V_ReadF32(b + 12);
    ReadColor3(b + 16, k.m_Diffuse);
    ReadColor3(b + 28, k.m_Specular);
    ReadColor3(b + 40, k.m_Ambient);
    k.m_Range = V_ReadF32(b + 52);
    k.m_Attenuation0 = V_ReadF32(b + 56);
    k.m_Attenuation1 = V_ReadF32(b + 60);
    k.m_Attenuation2 = V_ReadF32(b + 64);
    k.m_InnerAngle = V_ReadF32(b + 68);
    k.m_OuterAngle = V_ReadF32(b + 72);
    k.m_Falloff = V_ReadF32(b + 76);
    if (version > 1.0f)
        k.m_LightValue = V_ReadU32(b + 80);
    return true;
}

bool WriteLightKeyFrame(V_File& file, const V_EffectLightDataKeyFrame& k)
{
    uint8_t b[84] = {};
    V_WriteF32(b, kLightKeyFrameVersion);
    b[4] = k.m_LightOn;
    b[5] = k.m_Interpolate;
    V_WriteF32(b + 8, k.m_Time);
    V_WriteF32(b + 12, k.m_Intensity);
    WriteColor3(b + 16, k.m_Diffuse);
    WriteColor3(b + 28, k.m_Specular);
    WriteColor3(b + 40, k.m_Ambient);
    V_WriteF32(b + 52, k.m_Range);
    V_WriteF32(b + 56, k.m_Attenuation0);
    V_WriteF32(b + 60, k.m_Attenuation1);
    V_WriteF32(b + 64, k.m_Attenuation2);
    V_WriteF32(b + 68, k.m_InnerAngle);
    V_WriteF32(b + 72, k.m_OuterAngle);
    V_WriteF32(b + 76, k.m_Falloff);
    V_WriteU32(b + 80, k.m_LightValue);
    return file.Write(b, 1, sizeof(b));
}
} // namespace

// Versions 1.0 and 2.0 kept one event per target index; they become compositions. A version of unknown size
// refuses the record, since what follows it could not be found.
bool V_EffectObjectData::ReadObjectRecord(V_File& file)
{
    uint8_t b[kObjectBlockSize];
    if (!file.Read(b, 1, sizeof(b)))
        return false;
    const float version = V_ReadF32(b);
    if (version != 1.0f && version != 2.0f && version != 3.0f && version != 4.0f)
        return false;
    V_ReadEffectName(b + 4, m_Name);
    m_Life = V_ReadU32(b + 68);
    m_LifeSpread = V_ReadU32(b + 72);
    for (uint32_t i = 0; i < kNumTargetIndices; ++i)
        m_TargetIndices[i] = V_ReadI32(b + 84 + 4 * i);
    m_EventAction = V_ReadI32(b + 76);
    m_ZeroVelocity = b[80] != 0;
    m_NewSpin = b[81] != 0;

    if (version >= 3.0f)
    {
        uint8_t groundCollision = 0;
        uint8_t composition[kCompositionSize];
        uint32_t count = 0;
        if (!V_ReadU8(file, groundCollision) || !file.Read(composition, 1, kCompositionSize) ||
            !V_ReadU32(file, count) || !V_HasRoomFor(file, count, kCompositionSize))
            return false;
        m_GroundCollision = groundCollision != 0;
        ReadComposition(composition, m_DefaultComposition);
        for (uint32_t i = 0; i < count; ++i)
        {
            V_CompositionData read;
            if (!file.Read(composition, 1, kCompositionSize))
                return false;
            ReadComposition(composition, read);
            // One record per composition index: a second one could never be found.
            if (!AppendComposition(read))
                return false;
        }
        if (!m_FlightPathData.Read(file))
            return false;
        return version < 4.0f || (V_ReadF32(file, m_LifeDetailFactor) && V_ReadF32(file, m_SizeDetailFactor));
    }

    int32_t hostHookID = -1;
    uint8_t hookNormal = 0;
    if (version == 2.0f && (!V_ReadI32(file, hostHookID) || !V_ReadU8(file, hookNormal)))
        return false;
    if (!m_FlightPathData.Read(file))
        return false;
    m_GroundCollision = m_EventAction > 0 || (version == 1.0f && m_FlightPathData.m_CollisionMode > 0);
    V_CompositionData converted;
    converted.m_EventAction = m_EventAction;
    converted.m_ZeroVelocity = m_ZeroVelocity;
    converted.m_NewSpin = m_NewSpin;
    converted.m_CollisionMode = m_FlightPathData.m_CollisionMode;
    converted.m_BounceValue = m_FlightPathData.m_BounceValue;
    converted.m_CollisionValue = m_FlightPathData.m_CollisionValue;
    converted.m_MaxBounces = m_FlightPathData.m_MaxBounces;
    if (version == 2.0f)
    {
        converted.m_HostHookID = hostHookID;
        converted.m_HookNormal = hookNormal != 0;
    }
    const int32_t eventSound = m_DefaultComposition.m_EventSound;
    m_DefaultComposition = converted;
    m_DefaultComposition.m_EventSound = eventSound;
    m_DefaultComposition.m_TargetIndex = m_TargetIndices[0];
    for (uint32_t i = 1; i < kNumTargetIndices; ++i)
    {
        if (m_TargetIndices[i] == -1)
            continue;
        converted.m_CompositionIndex = static_cast<int32_t>(i) - 1;
        converted.m_TargetIndex = m_TargetIndices[i];
        AppendComposition(converted);
    }
    return true;
}

bool V_EffectObjectData::WriteObjectRecord(V_File& file) const
{
    uint8_t b[kObjectBlockSize + 1 + kCompositionSize + 4] = {};
    V_WriteF32(b, kObjectVersion);
    V_WriteEffectName(b + 4, m_Name);
    V_WriteU32(b + 68, m_Life);
    V_WriteU32(b + 72, m_LifeSpread);
    // The event settings stored are the default composition's.
    V_WriteI32(b + 76, m_DefaultComposition.m_EventAction);
    b[80] = m_DefaultComposition.m_ZeroVelocity;
    b[81] = m_DefaultComposition.m_NewSpin;
    for (uint32_t i = 0; i < kNumTargetIndices; ++i)
        V_WriteI32(b + 84 + 4 * i, m_TargetIndices[i]);
    b[148] = m_GroundCollision;
    WriteComposition(b + 149, m_DefaultComposition);
    V_WriteU32(b + 189, m_Compositions.GetSize());
    if (!file.Write(b, 1, sizeof(b)))
        return false;
    V_PointerList<V_CompositionData>::Node* hNode = nullptr;
    for (const V_CompositionData* p = m_Compositions.GetHead(hNode); p; p = m_Compositions.GetNextNode(hNode, hNode))
    {
        uint8_t composition[kCompositionSize];
        WriteComposition(composition, *p);
        if (!file.Write(composition, 1, kCompositionSize))
            return false;
    }
    return m_FlightPathData.Write(file) && V_WriteF32(file, m_LifeDetailFactor) && V_WriteF32(file, m_SizeDetailFactor);
}

bool V_ParticleData::Read(V_File& file)
{
    uint8_t b[31] = {};
    if (!file.Read(b, 1, 8))
        return false;
    const float version = V_ReadF32(b);
    if (!(version >= 1.0f))
        return false;
    const uint32_t end = version >= 3.01f ? 31 : version >= 2.01f ? 11 : version >= 1.01f ? 9 : 8;
    if (!file.Read(b + 8, 1, end - 8))
        return false;
    m_Loops = end >= 9 && b[8] != 0;
    m_NewSpreadPerKeyFrame = end >= 11 && b[9] != 0;
    m_UniformSpread = end >= 11 && b[10] != 0;
    if (end == 31)
    {
        m_FadeOutTest = b[11] != 0;
        m_FadeDuration = V_ReadU32(b + 15);
        m_LightGlint = b[19] != 0;
        m_GlintStrength = V_ReadF32(b + 23);
        m_GlintColor = b[27] != 0;
    }
    return ReadObjectRecord(file) &&
           V_ReadEffectKeyFrames(file, m_KeyFrames, V_ReadU32(b + 4), kLeastParticleKeyFrame, ReadParticleKeyFrame);
}

bool V_ParticleData::Write(V_File& file) const
{
    uint8_t b[31] = {};
    V_WriteF32(b, kParticleVersion);
    V_WriteU32(b + 4, m_KeyFrames.GetCount());
    b[8] = m_Loops;
    b[9] = m_NewSpreadPerKeyFrame;
    b[10] = m_UniformSpread;
    b[11] = m_FadeOutTest;
    V_WriteU32(b + 15, m_FadeDuration);
    b[19] = m_LightGlint;
    V_WriteF32(b + 23, m_GlintStrength);
    b[27] = m_GlintColor;
    return file.Write(b, 1, sizeof(b)) && WriteObjectRecord(file) &&
           V_WriteEffectKeyFrames(file, m_KeyFrames, WriteParticleKeyFrame);
}

bool V_BeamNodeData::Read(V_File& file)
{
    uint8_t b[8];
    return file.Read(b, 1, sizeof(b)) && ReadObjectRecord(file) &&
           V_ReadEffectKeyFrames(file, m_KeyFrames, V_ReadU32(b + 4), kLeastBeamNodeKeyFrame, ReadBeamNodeKeyFrame);
}

bool V_BeamNodeData::Write(V_File& file) const
{
    uint8_t b[8];
    V_WriteF32(b, kBeamNodeVersion);
    V_WriteU32(b + 4, m_KeyFrames.GetCount());
    return file.Write(b, 1, sizeof(b)) && WriteObjectRecord(file) &&
           V_WriteEffectKeyFrames(file, m_KeyFrames, WriteBeamNodeKeyFrame);
}

// The facing flags came in one by one: 0.02 added node orientation, 0.03 the interpolated end, 2.0 both again with
// the two facings.
bool V_BeamData::Read(V_File& file)
{
    uint8_t b[52] = {};
    if (!file.Read(b, 1, 28))
        return false;
    const float version = V_ReadF32(b);
    const bool hasOrientation = version == 0.02f || version == 0.03f || version >= 2.0f;
    const bool hasInterpolatedEnd = version == 0.03f || version >= 2.0f;
    uint8_t nodeOrientation = 0;
    uint8_t interpolatedEnd = 1;
    uint8_t facings[2] = {};
    uint8_t noise[12];
    if ((hasOrientation && !V_ReadU8(file, nodeOrientation)) ||
        (hasInterpolatedEnd && !V_ReadU8(file, interpolatedEnd)) || (version >= 2.0f && !file.Read(facings, 1, 2)) ||
        (version >= 3.0f && !file.Read(noise, 1, 12)) || (version >= 4.0f && !V_ReadI32(file, m_NoiseScrollPeriod)) ||
        (version >= 5.0f && !V_ReadF32(file, m_NodeIntervalDetailFactor)))
        return false;
    const int32_t sides = V_ReadI32(b + 20);
    // A tube of more sides than this would not fit one segment in the drawer's buffers.
    if (sides < 2 || sides > V_BEAM_MAX_SIDES)
        return false;
    m_BeamMode = V_ReadI32(b + 8);
    m_NodeDirectionMode = V_ReadI32(b + 12);
    m_Continuous = b[16] != 0;
    m_TextureStretch = b[24] != 0;
    SetFacingAsRead(sides, nodeOrientation != 0, facings[0] != 0, facings[1] != 0);
    m_InterpolatedEnd = interpolatedEnd != 0;
    if (version >= 3.0f)
    {
        m_NoisePeriod = V_ReadI32(noise);
        m_NodesPerNoisePoint = V_ReadI32(noise + 4);
        m_NoiseAmplitude = V_ReadF32(noise + 8);
    }
    return ReadObjectRecord(file) &&
           V_ReadEffectKeyFrames(file, m_KeyFrames, V_ReadU32(b + 4), kLeastBeamKeyFrame, ReadBeamKeyFrame);
}

bool V_BeamData::Write(V_File& file) const
{
    uint8_t b[52] = {};
    V_WriteF32(b, kBeamVersion);
    V_WriteU32(b + 4, m_KeyFrames.GetCount());
    V_WriteI32(b + 8, m_BeamMode);
    V_WriteI32(b + 12, m_NodeDirectionMode);
    b[16] = m_Continuous;
    V_WriteI32(b + 20, m_NumSides);
    b[24] = m_TextureStretch;
    b[28] = m_NodeOrientation;
    b[29] = m_InterpolatedEnd;
    b[30] = m_FaceViewer;
    b[31] = m_FaceTarget;
    V_WriteI32(b + 32, m_NoisePeriod);
    V_WriteI32(b + 36, m_NodesPerNoisePoint);
    V_WriteF32(b + 40, m_NoiseAmplitude);
    V_WriteI32(b + 44, m_NoiseScrollPeriod);
    V_WriteF32(b + 48, m_NodeIntervalDetailFactor);
    return file.Write(b, 1, sizeof(b)) && WriteObjectRecord(file) &&
           V_WriteEffectKeyFrames(file, m_KeyFrames, WriteBeamKeyFrame);
}

bool V_EffectLightData::Read(V_File& file)
{
    uint8_t b[16];
    if (!file.Read(b, 1, sizeof(b)) || !(V_ReadF32(b) >= 1.0f))
        return false;
    m_LightType = V_ReadI32(b + 4);
    m_Loop = b[8] != 0;
    return ReadObjectRecord(file) &&
           V_ReadEffectKeyFrames(file, m_KeyFrames, V_ReadU32(b + 12), kLeastLightKeyFrame, ReadLightKeyFrame);
}

bool V_EffectLightData::Write(V_File& file) const
{
    uint8_t b[16] = {};
    V_WriteF32(b, kLightVersion);
    V_WriteI32(b + 4, m_LightType);
    b[8] = m_Loop;
    V_WriteU32(b + 12, m_KeyFrames.GetCount());
    return file.Write(b, 1, sizeof(b)) && WriteObjectRecord(file) &&
           V_WriteEffectKeyFrames(file, m_KeyFrames, WriteLightKeyFrame);
}
