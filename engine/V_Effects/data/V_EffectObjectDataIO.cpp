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

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileFields.h"

namespace
{
// The versions the writers stamp. Where a layout template tests Version(), the constant also
// decides which fields are written, so a field added under a new version needs its constant raised
// and the byte buffers on both sides enlarged to hold it.
constexpr float kObjectVersion = 4.0f;
constexpr float kParticleVersion = 3.01f;
constexpr float kParticleKeyFrameVersion = 2.0f;
constexpr float kBeamNodeVersion = 0.01f;
constexpr float kBeamNodeKeyFrameVersion = 0.01f;
constexpr float kBeamVersion = 5.0f;
constexpr float kBeamKeyFrameVersion = 6.0f;
constexpr float kLightVersion = 1.0f;
constexpr float kLightKeyFrameVersion = 2.0f;

// The target indices start at byte 84 and run to the end of this block: 64 bytes, room for sixteen
// of four bytes each.
constexpr uint32_t kObjectBlockSize = 148;
constexpr uint32_t kCompositionSize = 40;
// The fewest bytes a key frame of each kind takes in a file, so counts are checked before anything is allocated.
constexpr uint32_t kLeastParticleKeyFrame = 52;
// None of these may exceed what the shortest accepted key frame takes. A figure too large would
// make V_HasRoomFor turn away a good file whose key frames are the last thing in it.
constexpr uint32_t kLeastBeamNodeKeyFrame = 28;
// The 64 is the part ReadBeamKeyFrame reads before it knows the version, which is the whole block
// of a key frame below version 2.0.
constexpr uint32_t kLeastBeamKeyFrame = 64 + 12 + 80;
constexpr uint32_t kLeastLightKeyFrame = 80;

// Composition is deduced as const when writing and as non-const when reading, so one list serves
// both. The last field starts at 36 and ends the block at 40, which is kCompositionSize; the block
// has no version word, so a new field here would have to be told apart by the object record's
// version.
template <typename Block, typename Composition> void CompositionFields(Block& f, Composition& c)
{
    f.I32(0, c.m_CompositionIndex);
    f.I32(4, c.m_EventAction);
    f.I32(8, c.m_HostHookID);
    f.Flag(12, c.m_HookNormal);
    f.Flag(13, c.m_ZeroVelocity);
    f.Flag(14, c.m_NewSpin);
    f.I32(16, c.m_TargetIndex);
    f.I32(20, c.m_CollisionMode);
    f.F32(24, c.m_BounceValue);
    f.F32(28, c.m_CollisionValue);
    f.I32(32, c.m_MaxBounces);
    f.I32(36, c.m_EventSound);
}

void ReadComposition(const uint8_t* b, V_CompositionData& c)
{
    V_EffectBlockReader f(b);
    CompositionFields(f, c);
}

void WriteComposition(uint8_t* b, const V_CompositionData& c)
{
    V_EffectBlockWriter f(b);
    CompositionFields(f, c);
    // No field covers byte 15, and the loop in WriteObjectRecord passes a buffer it has not
    // cleared, so without this line a stray stack byte would reach the file.
    b[15] = 0;
}

// Offset 0 is left to the version word. Bytes 6, 7, 50 and 51 belong to no field and are written
// as zero only because the writer clears its buffer first.
template <typename Block, typename KeyFrame> void ParticleKeyFrameFields(Block& f, KeyFrame& k)
{
    f.Flag(4, k.m_Reserved);
    f.Flag(5, k.m_Interpolate);
    f.F32(8, k.m_Time);
    f.I32(12, k.m_RenderKind);
    f.I32(16, k.m_EffectModelID);
    f.Vector3(20, k.m_Size);
    f.Vector3(32, k.m_SizeSpread);
    f.Color(44, k.m_Color);
    f.Flag(48, k.m_UseEffectColor);
    f.Flag(49, k.m_DrawingFlag);
    if (f.Version() > 1.0f)
        f.I32(52, k.m_ModelAnimationState);
}

bool ReadParticleKeyFrame(V_File& file, V_ParticleDataKeyFrame& k)
{
    uint8_t b[56] = {};
    // The first 52 bytes are common to the accepted versions and hold the version itself, so they
    // have to be read before it is known whether four more follow.
    if (!file.Read(b, 1, 52))
        return false;
    const float version = V_ReadF32(b);
    // Written as a negated comparison so that a NaN, which compares false with everything, is
    // refused along with versions below 1.0.
    if (!(version >= 1.0f))
        return false;
    if (version > 1.0f && !file.Read(b + 52, 1, 4))
        return false;
    // For version 1.0 the layout skips offset 52, so m_ModelAnimationState keeps the value the
    // fresh key frame had.
    V_EffectBlockReader f(b, version);
    ParticleKeyFrameFields(f, k);
    // The identifier is kept even when the effect model pool has no model to give, so a save keeps the model.
    k.SetEffectModel(k.m_EffectModelID >= 0 ? V_EffectModelPool::AcquireModel(static_cast<uint32_t>(k.m_EffectModelID))
                                            : nullptr);
    // An image follows only in sprite key frames; for other render kinds the record ends with the
    // block. WriteParticleKeyFrame makes the same test, and if the two differed the next key frame
    // would be read from the wrong place.
    return k.m_RenderKind != V_PARTICLE_RENDER_SPRITE || k.m_UVAnimationData.ReadImage(file);
}

bool WriteParticleKeyFrame(V_File& file, const V_ParticleDataKeyFrame& k)
{
    uint8_t b[56] = {};
    V_EffectBlockWriter f(b, kParticleKeyFrameVersion);
    ParticleKeyFrameFields(f, k);
    // The full 56 bytes go out, because the version stamped is 2.0 and the reader then expects the
    // four bytes at 52.
    return file.Write(b, 1, sizeof(b)) &&
           (k.m_RenderKind != V_PARTICLE_RENDER_SPRITE || k.m_UVAnimationData.WriteImage(file));
}

template <typename Block, typename KeyFrame> void BeamNodeKeyFrameFields(Block& f, KeyFrame& k)
{
    f.Flag(4, k.m_Interpolate);
    f.F32(8, k.m_Time);
    f.F32(12, k.m_Width);
    f.F32(16, k.m_WidthSpread);
    f.Color(20, k.m_Color);
    f.Flag(24, k.m_UseEffectColor);
    f.Flag(25, k.m_DrawingFlag);
}

bool ReadBeamNodeKeyFrame(V_File& file, V_BeamNodeDataKeyFrame& k)
{
    uint8_t b[28];
    if (!file.Read(b, 1, sizeof(b)))
        return false;
    // The version is handed on but decides nothing yet, since BeamNodeKeyFrameFields makes no
    // version test and the block is 28 bytes in each case.
    V_EffectBlockReader f(b, V_ReadF32(b));
    BeamNodeKeyFrameFields(f, k);
    return true;
}

bool WriteBeamNodeKeyFrame(V_File& file, const V_BeamNodeDataKeyFrame& k)
{
    uint8_t b[28] = {};
    V_EffectBlockWriter f(b, kBeamNodeKeyFrameVersion);
    BeamNodeKeyFrameFields(f, k);
    return file.Write(b, 1, sizeof(b));
}

// An index list takes 36 bytes, a count and eight slots of four bytes, so the one at 28 ends at 64
// and the one at 68 ends at 104. The colour at 133 follows its one-byte flag without padding,
// which is why the block ends at 137.
template <typename Block, typename KeyFrame> void BeamKeyFrameFields(Block& f, KeyFrame& k)
{
    f.Flag(4, k.m_Interpolate);
    f.F32(8, k.m_Time);
    f.Flag(12, k.m_RandomIndices);
    f.U32(16, k.m_NodeInterval);
    f.F32(20, k.m_NodeSpeed);
    f.F32(24, k.m_NodeSpeedSpread);
    f.IndexList(28, k.m_NodeIndices);
    if (f.Version() >= 2.0f)
        f.I32(64, k.m_NodeIntervalSpread);
    if (f.Version() >= 3.0f)
    {
        f.IndexList(68, k.m_BranchEmitterIndices);
        f.F32(104, k.m_BranchYaw);
        f.F32(108, k.m_BranchYawSpread);
        f.F32(112, k.m_BranchPitch);
        f.F32(116, k.m_BranchPitchSpread);
        f.F32(120, k.m_BranchProbability);
        f.I32(124, k.m_MaxBranches);
    }
    if (f.Version() >= 4.0f)
        f.F32(128, k.m_NodeWidth);
    if (f.Version() >= 5.0f)
        f.Flag(132, k.m_CurvedPlacement);
    if (f.Version() >= 6.0f)
        f.Color(133, k.m_NodeColor);
}

bool ReadBeamKeyFrame(V_File& file, V_BeamDataKeyFrame& k)
{
    uint8_t b[137] = {};
    if (!file.Read(b, 1, 64))
        return false;
    const float version = V_ReadF32(b);
    // Where the block ends for each version; the steps must match the version tests in
    // BeamKeyFrameFields. Version 3.0 ends at 128, so 64 bytes are read after the first 64, and a
    // version between two steps takes the lower one, as 4.5 takes 132. The image starts right
    // after, so a wrong end would misplace it.
    const uint32_t end = version >= 6.0f   ? 137
                         : version >= 5.0f ? 133
                         : version >= 4.0f ? 132
                         : version >= 3.0f ? 128
                         : version >= 2.0f ? 68
                                           : 64;
    if (!file.Read(b + 64, 1, end - 64))
        return false;
    V_EffectBlockReader f(b, version);
    BeamKeyFrameFields(f, k);
    // An index list with a count above eight clears IsValid, and the key frame is then refused
    // before its image is read.
    return f.IsValid() && k.m_UVAnimationData.ReadImage(file);
}

bool WriteBeamKeyFrame(V_File& file, const V_BeamDataKeyFrame& k)
{
    uint8_t b[137] = {};
    V_EffectBlockWriter f(b, kBeamKeyFrameVersion);
    BeamKeyFrameFields(f, k);
    return file.Write(b, 1, sizeof(b)) && k.m_UVAnimationData.WriteImage(file);
}

// Each Color3 is three floats, twelve bytes, so the colours at 16, 28 and 40 lead up to the range
// at 52. The value at 80 exists only after version 1.0; a 1.0 key frame leaves that field as it
// was.
template <typename Block, typename KeyFrame> void LightKeyFrameFields(Block& f, KeyFrame& k)
{
    f.Flag(4, k.m_LightOn);
    f.Flag(5, k.m_Interpolate);
    f.F32(8, k.m_Time);
    f.F32(12, k.m_Intensity);
    f.Color3(16, k.m_Diffuse);
    f.Color3(28, k.m_Specular);
    f.Color3(40, k.m_Ambient);
    f.F32(52, k.m_Range);
    f.F32(56, k.m_Attenuation0);
    f.F32(60, k.m_Attenuation1);
    f.F32(64, k.m_Attenuation2);
    f.F32(68, k.m_InnerAngle);
    f.F32(72, k.m_OuterAngle);
    f.F32(76, k.m_Falloff);
    if (f.Version() > 1.0f)
        f.U32(80, k.m_LightValue);
}

bool ReadLightKeyFrame(V_File& file, V_EffectLightDataKeyFrame& k)
{
    uint8_t b[84] = {};
    // As with particles, the 80 bytes common to the accepted versions come first and their version
    // word tells whether the last four follow.
    if (!file.Read(b, 1, 80))
        return false;
    const float version = V_ReadF32(b);
    if (!(version >= 1.0f))
        return false;
    if (version > 1.0f && !file.Read(b + 80, 1, 4))
        return false;
    V_EffectBlockReader f(b, version);
    LightKeyFrameFields(f, k);
    return true;
}

bool WriteLightKeyFrame(V_File& file, const V_EffectLightDataKeyFrame& k)
{
    uint8_t b[84] = {};
    V_EffectBlockWriter f(b, kLightKeyFrameVersion);
    LightKeyFrameFields(f, k);
    return file.Write(b, 1, sizeof(b));
}

// The key-frame count at offset 4 is left out because it is not a field of the particle; Read and
// Write handle it themselves. From 3.01 on each flag occupies four bytes with only the first used:
// the one at 11 is followed by 15, the one at 19 by 23, and the one at 27 ends the record at 31.
template <typename Block, typename Particle> void ParticleRecordFields(Block& f, Particle& p)
{
    if (f.Version() >= 1.01f)
        f.Flag(8, p.m_Loops);
    if (f.Version() >= 2.01f)
    {
        f.Flag(9, p.m_NewSpreadPerKeyFrame);
        f.Flag(10, p.m_UniformSpread);
    }
    // The float suffix matters: 3.01f lies slightly below the double 3.01, so a double literal
    // here would reject the very version that Write stamps.
    if (f.Version() >= 3.01f)
    {
        f.Flag(11, p.m_FadeOutTest);
        f.U32(15, p.m_FadeDuration);
        f.Flag(19, p.m_LightGlint);
        f.F32(23, p.m_GlintStrength);
        f.Flag(27, p.m_GlintColor);
    }
}

// As in the particle record, the key-frame count, here at offset 12, is left to Read and Write.
template <typename Block, typename Light> void LightRecordFields(Block& f, Light& l)
{
    f.I32(4, l.m_LightType);
    f.Flag(8, l.m_Loop);
}
} // namespace

// Versions 1.0 and 2.0 kept one event per target index; they become compositions. A version of unknown size
// refuses the record, since what follows it could not be found.
bool V_EffectObjectData::ReadObjectRecord(V_File& file)
{
    // These 148 bytes have the same layout in all four versions; only what follows them differs.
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
    // In versions 1.0 and 2.0 these are the record's only event settings and feed the conversion
    // below. From 3.0 on WriteObjectRecord fills the same bytes from the default composition,
    // which is also stored in full.
    m_EventAction = V_ReadI32(b + 76);
    m_ZeroVelocity = b[80] != 0;
    m_NewSpin = b[81] != 0;

    if (version >= 3.0f)
    {
        uint8_t groundCollision = 0;
        uint8_t composition[kCompositionSize];
        uint32_t count = 0;
        // The count is checked against the bytes left before the loop starts: a count of 3 needs
        // 120 more bytes, and a damaged huge count fails here at once.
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
        // The two detail factors came with 4.0 and stand after the flight path. A 3.0 record
        // leaves both members as they were.
        return version < 4.0f || (V_ReadF32(file, m_LifeDetailFactor) && V_ReadF32(file, m_SizeDetailFactor));
    }

    int32_t hostHookID = -1;
    uint8_t hookNormal = 0;
    // Version 2.0 stores these five bytes between the common block and the flight path, so they
    // must be consumed before the flight path is read.
    if (version == 2.0f && (!V_ReadI32(file, hostHookID) || !V_ReadU8(file, hookNormal)))
        return false;
    if (!m_FlightPathData.Read(file))
        return false;
    // Old records have no ground collision flag, so it is derived, and the flight path must
    // already be read for that. With an event action of 0 and a flight path collision mode of 1,
    // version 1.0 gives true and version 2.0 gives false.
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
    // Old records store no event sound, so the default composition's value is saved before the
    // whole structure is overwritten and then put back.
    const int32_t eventSound = m_DefaultComposition.m_EventSound;
    m_DefaultComposition = converted;
    m_DefaultComposition.m_EventSound = eventSound;
    m_DefaultComposition.m_TargetIndex = m_TargetIndices[0];
    // Target index 0 went to the default composition; each later one in use becomes composition i
    // - 1. Target indices 5, -1, 7 give a default with target 5 and one composition with index 1
    // and target 7. The -1 is skipped but still uses up its number.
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
    // The fixed part goes out in one write of 193 bytes: the common block, the ground collision
    // byte at 148, the default composition at 149 and the count at 189. Clearing the buffer sets
    // bytes 82 and 83, which hold no field, to zero.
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
    // The number of records written here has to equal the count stored above, because the reader
    // relies on it to find the flight path.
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
    // Must agree with the version tests in ParticleRecordFields. Version 2.01 ends at 11, so three
    // bytes follow the first eight; reading too many would eat into the object record.
    const uint32_t end = version >= 3.01f ? 31 : version >= 2.01f ? 11 : version >= 1.01f ? 9 : 8;
    if (!file.Read(b + 8, 1, end - 8))
        return false;
    // Flags a version lacks read as off.
    m_Loops = m_NewSpreadPerKeyFrame = m_UniformSpread = false;
    V_EffectBlockReader f(b, version);
    // The fade and glint fields are not cleared beforehand: a record older than 3.01 leaves them
    // as they stood, which after Reset means no fade test and no glint.
    ParticleRecordFields(f, *this);
    // The key-frame count was read with the first eight bytes, but the key frames themselves lie
    // behind the object record, so the order of these two calls is the file's order.
    return ReadObjectRecord(file) &&
           V_ReadEffectKeyFrames(file, m_KeyFrames, V_ReadU32(b + 4), kLeastParticleKeyFrame, ReadParticleKeyFrame);
}

bool V_ParticleData::Write(V_File& file) const
{
    uint8_t b[31] = {};
    V_EffectBlockWriter f(b, kParticleVersion);
    ParticleRecordFields(f, *this);
    // The block writer has already put the version at offset 0, and the layout leaves offset 4
    // free for this count.
    V_WriteU32(b + 4, m_KeyFrames.GetCount());
    return file.Write(b, 1, sizeof(b)) && WriteObjectRecord(file) &&
           V_WriteEffectKeyFrames(file, m_KeyFrames, WriteParticleKeyFrame);
}

bool V_BeamNodeData::Read(V_File& file)
{
    uint8_t b[8];
    // Only the count is taken from the eight bytes; the version word in front of it is not looked
    // at.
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
    // The early versions are tested for equality because 1.0 is greater than 0.03 yet has neither
    // byte. The float literals match exactly only if the file was written from the same float
    // values.
    const bool hasOrientation = version == 0.02f || version == 0.03f || version >= 2.0f;
    const bool hasInterpolatedEnd = version == 0.03f || version >= 2.0f;
    uint8_t nodeOrientation = 0;
    // Stays on for versions without the byte, so old beams read with an interpolated end.
    uint8_t interpolatedEnd = 1;
    uint8_t facings[2] = {};
    uint8_t noise[12];
    // The conditions run in file order, each field read only if its version has it, and stop at
    // the first failed read. Members a version lacks keep their values.
    if ((hasOrientation && !V_ReadU8(file, nodeOrientation)) ||
        (hasInterpolatedEnd && !V_ReadU8(file, interpolatedEnd)) || (version >= 2.0f && !file.Read(facings, 1, 2)) ||
        (version >= 3.0f && !file.Read(noise, 1, 12)) || (version >= 4.0f && !V_ReadI32(file, m_NoiseScrollPeriod)) ||
        (version >= 5.0f && !V_ReadF32(file, m_NodeIntervalDetailFactor)))
        return false;
    // Checked before the beam's modes and facing are set and before the object record is read, so
    // a bad count stops the load early. Fewer than two sides are refused as well.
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
    // The local noise bytes are filled only under this same version test, so they must not be used
    // outside it.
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
    // Version 5.0 is one run of 52 bytes. Bytes 28 to 51 have to keep the order in which Read
    // takes them one by one: orientation, interpolated end, two facings, three noise values,
    // scroll period, detail factor.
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
    // The negated test also refuses a NaN version.
    if (!file.Read(b, 1, sizeof(b)) || !(V_ReadF32(b) >= 1.0f))
        return false;
    V_EffectBlockReader f(b, V_ReadF32(b));
    LightRecordFields(f, *this);
    return ReadObjectRecord(file) &&
           V_ReadEffectKeyFrames(file, m_KeyFrames, V_ReadU32(b + 12), kLeastLightKeyFrame, ReadLightKeyFrame);
}

bool V_EffectLightData::Write(V_File& file) const
{
    uint8_t b[16] = {};
    V_EffectBlockWriter f(b, kLightVersion);
    LightRecordFields(f, *this);
    // Stored at 12, behind the light's own fields, unlike the other kinds, which keep the count at
    // 4.
    V_WriteU32(b + 12, m_KeyFrames.GetCount());
    return file.Write(b, 1, sizeof(b)) && WriteObjectRecord(file) &&
           V_WriteEffectKeyFrames(file, m_KeyFrames, WriteLightKeyFrame);
}
