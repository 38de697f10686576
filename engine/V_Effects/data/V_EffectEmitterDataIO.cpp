// The emitter, movement and flight-path records of the effect data file, with their key frames. Each record starts
// with its own version; older versions read by the fields they carry, and a version whose size is not known fails
// rather than leaving the file misread.

#include "V_Effects/data/V_EffectEmitterData.h"
#include "V_Effects/data/V_EffectFlightPathData.h"
#include "V_Effects/data/V_EffectKeyFramedMovement.h"
#include "V_Effects/data/V_EffectRecordIO.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileFields.h"

namespace
{
// The versions the writers store. The readers branch on the version found in the file, so raising
// one of these means extending the matching field list, block size and reader together.
constexpr float kEmitterVersion = 3.0f;
constexpr float kEmitterKeyFrameVersion = 2.0f;
constexpr float kKeyFramedEmitterVersion = 1.0f;
constexpr float kLaunchedEmitterVersion = 2.0f;
constexpr float kMovementVersion = 1.0f;
constexpr float kMovementKeyFrameVersion = 1.0f;
constexpr float kFlightPathVersion = 3.0f;
constexpr float kFlightPathKeyFrameVersion = 5.0f;

// The fewest bytes a key frame of each kind takes in a file, so counts are checked before anything is allocated.
constexpr uint32_t kLeastEmitterKeyFrame = 140;
constexpr uint32_t kLeastMovementKeyFrame = 40;
// The size of a version 1.0 block, the shortest of the flight-path key frames; a count of 10
// therefore needs at least 1440 bytes.
constexpr uint32_t kLeastFlightPathKeyFrame = 144;

// One field list serves both reading and writing, with the block type deciding the direction, so
// the two cannot disagree on an offset. Bytes 0 to 3 belong to the version, and the unnamed bytes
// between fields are padding that the writer leaves zero.
template <typename Block, typename KeyFrame> void EmitterKeyFrameFields(Block& f, KeyFrame& k)
{
    f.Flag(4, k.m_EmissionOn);
    f.Flag(5, k.m_Interpolate);
    f.F32(8, k.m_Time);
    f.Flag(12, k.m_RandomIndices);
    f.U32(16, k.m_Interval);
    f.F32(20, k.m_Speed);
    f.F32(24, k.m_SpeedSpread);
    f.I32(28, k.m_Shape);
    f.I32(32, k.m_Direction);
    f.Flag(36, k.m_OnEdge);
    f.Flag(37, k.m_Even);
    f.F32(40, k.m_LineLength);
    f.F32(44, k.m_Radius);
    f.F32(48, k.m_Height);
    f.Vector3(52, k.m_Size);
    f.F32(64, k.m_ConeAngleZ);
    f.F32(68, k.m_ConeAngleX);
    f.F32(72, k.m_RingRadius);
    f.F32(76, k.m_DiscRadius);
    f.F32(80, k.m_DiscHeight);
    f.I32(84, k.m_EmitterIndex);
    f.F32(88, k.m_SpinRate);
    f.Vector3(92, k.m_SpinAxis);
    f.IndexList(104, k.m_Indices);
    // This test must match the one in ReadEmitterKeyFrame that fetches bytes 140 to 143; otherwise
    // the field would be taken from the zeroed buffer instead of the file.
    if (f.Version() >= 2.0f)
        f.I32(140, k.m_Sound);
}

bool ReadEmitterKeyFrame(V_File& file, V_EffectEmitterKeyFrame& k)
{
    uint8_t b[144] = {};
    if (!file.Read(b, 1, 140))
        return false;
    const float version = V_ReadF32(b);
    // Written as a negated comparison so that a NaN version fails along with those below 1.0.
    if (!(version >= 1.0f))
        return false;
    // A version 1 key frame ends at byte 140. Reading four more bytes for it would swallow the
    // start of whatever follows and misalign the rest of the file.
    if (version >= 2.0f && !file.Read(b + 140, 1, 4))
        return false;
    V_EffectBlockReader f(b, version);
    EmitterKeyFrameFields(f, k);
    // Of the three key-frame readers this is the one that asks the block reader for its verdict,
    // and its layout is the one with an index list.
    return f.IsValid();
}

bool WriteEmitterKeyFrame(V_File& file, const V_EffectEmitterKeyFrame& k)
{
    uint8_t b[144] = {};
    V_EffectBlockWriter f(b, kEmitterKeyFrameVersion);
    EmitterKeyFrameFields(f, k);
    return file.Write(b, 1, sizeof(b));
}

template <typename Block, typename KeyFrame> void MovementKeyFrameFields(Block& f, KeyFrame& k)
{
    f.Flag(4, k.m_Interpolate);
    f.F32(8, k.m_Time);
    f.Vector3(12, k.m_Position);
    f.Quat(24, k.m_Rotation);
}

// The layout has a single size: the rotation starts at byte 24 and its four floats end the block
// at 40. Any version from 1.0 up is read as these same 40 bytes.
bool ReadMovementKeyFrame(V_File& file, V_EffectKeyFramedMovementKeyFrame& k)
{
    uint8_t b[40];
    if (!file.Read(b, 1, sizeof(b)) || !(V_ReadF32(b) >= 1.0f))
        return false;
    V_EffectBlockReader f(b, kMovementKeyFrameVersion);
    MovementKeyFrameFields(f, k);
    return true;
}

bool WriteMovementKeyFrame(V_File& file, const V_EffectKeyFramedMovementKeyFrame& k)
{
    uint8_t b[40] = {};
    V_EffectBlockWriter f(b, kMovementKeyFrameVersion);
    MovementKeyFrameFields(f, k);
    return file.Write(b, 1, sizeof(b));
}

// The jitter settings came with 1.01 (radius and period) and 2.0 (axes); each version's block ends after the
// fields it carries, and the layout names a field only when the block holds it.
template <typename Block, typename KeyFrame> void FlightPathKeyFrameFields(Block& f, KeyFrame& k, uint32_t blockEnd)
{
    f.Flag(4, k.m_Interpolate);
    f.F32(8, k.m_Time);
    f.F32(12, k.m_SpinRate);
    f.F32(16, k.m_SpinRateSpread);
    f.F32(20, k.m_SpinAxisYaw);
    f.F32(24, k.m_SpinAxisYawSpread);
    f.F32(28, k.m_SpinAxisPitch);
    f.F32(32, k.m_SpinAxisPitchSpread);
    f.F32(36, k.m_GravityScale);
    f.F32(40, k.m_WindScale);
    f.F32(44, k.m_SecondForceScale);
    f.Vector3(48, k.m_LaunchAcceleration);
    f.F32(60, k.m_Thrust);
    f.F32(64, k.m_Damping);
    f.Flag(68, k.m_AlignToVelocity);
    f.F32(72, k.m_HeadingYaw);
    f.F32(76, k.m_HeadingYawSpread);
    f.F32(80, k.m_HeadingPitch);
    f.F32(84, k.m_HeadingPitchSpread);
    f.F32(88, k.m_MotionRadius);
    f.F32(92, k.m_MotionRadiusSpread);
    f.F32(96, k.m_MotionFrequency);
    f.F32(100, k.m_MotionFrequencySpread);
    f.F32(104, k.m_Wavelength);
    f.F32(108, k.m_WavelengthSpread);
    f.F32(112, k.m_WaveAmplitude);
    f.F32(116, k.m_WaveAmplitudeSpread);
    f.F32(120, k.m_WavePlaneAngle);
    f.F32(124, k.m_WavePlaneAngleSpread);
    f.F32(128, k.m_HomingStrength);
    f.F32(132, k.m_ArrivalRadius);
    f.I32(136, k.m_HomingEmitterIndex);
    f.I32(140, k.m_OrientationMode);
    // Each test compares against the block's end after its fields: 144 + 8 = 152, then three flags
    // to 155, one more to 156, a flag and a float to 161, and a last float to 165. A field the
    // block lacks keeps the value the key frame already had.
    if (blockEnd >= 152)
    {
        f.F32(144, k.m_JitterRadius);
        f.U32(148, k.m_JitterPeriod);
    }
    if (blockEnd >= 155)
    {
        f.Flag(152, k.m_JitterX);
        f.Flag(153, k.m_JitterY);
        f.Flag(154, k.m_JitterZ);
    }
    if (blockEnd >= 156)
        f.Flag(155, k.m_LocalWind);
    if (blockEnd >= 161)
    {
        f.Flag(156, k.m_AirResistance);
        // The fields from byte 152 on are packed without padding, so this float and the one at 161
        // are not aligned to four bytes. A plain struct laid over the block would not match.
        f.F32(157, k.m_DragCoefficient);
    }
    if (blockEnd >= 165)
        f.F32(161, k.m_FlutterFollowRate);
}

// The bytes a flight-path key frame of the version takes; 0 for a version never written.
uint32_t FlightPathKeyFrameSize(float version)
{
    // 1.0 stops before the jitter radius and period, 1.01 after them; no other version below 2.0 was written.
    if (version == 1.0f)
        return 144;
    // Exact comparison works because the file holds the same 32-bit float that this literal rounds
    // to.
    if (version == 1.01f)
        return 152;
    // Turns away NaN and in-between versions such as 1.5, for which no block size is defined.
    if (!(version >= 2.0f))
        return 0;
    // The highest threshold is tested first, so 4.0 gives 161 and 2.0 falls through to 155.
    return version >= 5.0f ? 165 : version >= 4.0f ? 161 : version >= 3.0f ? 156 : 155;
}

bool ReadFlightPathKeyFrame(V_File& file, V_EffectFlightPathKeyFrame& k)
{
    uint8_t b[165] = {};
    // The version is read on its own first, because the size of the rest depends on it.
    if (!file.Read(b, 1, 4))
        return false;
    const float version = V_ReadF32(b);
    const uint32_t blockEnd = FlightPathKeyFrameSize(version);
    // The zero test has to come first: 0 - 4 in unsigned arithmetic would ask for a huge read into
    // a 165-byte buffer.
    if (blockEnd == 0 || !file.Read(b + 4, 1, blockEnd - 4))
        return false;
    V_EffectBlockReader f(b, version);
    FlightPathKeyFrameFields(f, k, blockEnd);
    return true;
}

bool WriteFlightPathKeyFrame(V_File& file, const V_EffectFlightPathKeyFrame& k)
{
    // 165 is what FlightPathKeyFrameSize gives for the version written, so the whole buffer is the
    // record. A new version with more fields must enlarge this buffer and the reader's as well.
    uint8_t b[165] = {};
    V_EffectBlockWriter f(b, kFlightPathKeyFrameVersion);
    FlightPathKeyFrameFields(f, k, FlightPathKeyFrameSize(kFlightPathKeyFrameVersion));
    return file.Write(b, 1, sizeof(b));
}

// Fields shared by both directions. The key-frame count at byte 92 is left out because it comes
// from the list rather than from a field, so ReadEmitterRecord and WriteEmitterRecord handle it
// themselves.
template <typename Block, typename Emitter> void EmitterRecordFields(Block& f, Emitter& e)
{
    f.Name(4, e.m_Name);
    f.I32(68, e.m_ObjectType);
    // Stored as it stands: the key frames' looping is not touched by a read.
    f.I32(72, e.m_EmissionMode);
    f.U32(76, e.m_Life);
    f.U32(80, e.m_LifeSpread);
    f.I32(84, e.m_MaxObjects);
    f.Flag(88, e.m_LocalSpin);
    // Both tests are strict, matching the extra reads in ReadEmitterRecord: version 1.0 has 96
    // bytes, 2.0 has 100 and 3.0 has 120. Fields an older record lacks keep the values the
    // definition already had.
    if (f.Version() > 1.0f)
        f.I32(96, e.m_SecondObjectType);
    if (f.Version() > 2.0f)
    {
        f.F32(100, e.m_IntervalDetailFactor);
        f.F32(104, e.m_LifeDetailFactor);
        f.F32(108, e.m_SpeedDetailFactor);
        f.F32(112, e.m_MinDetailLevel);
        f.F32(116, e.m_MaxObjectsDetailFactor);
    }
}
} // namespace

// Reads the fixed 56 bytes, then the key frames, then one trailing byte from version 2 and a
// second from version 3. Without key frames the record thus takes 56, 57 or 58 bytes. A failure
// can leave the object partly filled; V_EffectData::ReadFromFile answers it by releasing its
// arrays.
bool V_EffectFlightPathData::Read(V_File& file)
{
    uint8_t b[56];
    if (!file.Read(b, 1, sizeof(b)))
        return false;
    const float version = V_ReadF32(b);
    if (!(version >= 1.0f))
        return false;
    // The first version always stored its own collision settings; they are marked so, or the next save would drop
    // them.
    if (version == 1.0f)
    {
        m_OwnCollisionSettings = true;
        m_CollisionMode = V_ReadI32(b + 16);
        m_BounceValue = V_ReadF32(b + 36);
        m_CollisionValue = V_ReadF32(b + 40);
        m_MaxBounces = V_ReadI32(b + 44);
        // Version 1 has no byte for the switch, so it is derived from the mode: 6 turns it on and
        // any other value turns it off.
        m_CollisionSwitch = m_CollisionMode == 6;
    }
    m_AttachMode = V_ReadI32(b + 4);
    m_RotationMode = V_ReadI32(b + 8);
    m_TargetMode = V_ReadI32(b + 12);
    m_StartYaw = V_ReadF32(b + 20);
    m_StartYawSpread = V_ReadF32(b + 24);
    m_StartPitch = V_ReadF32(b + 28);
    m_StartPitchSpread = V_ReadF32(b + 32);
    m_RandomStartPhase = b[48] != 0;
    m_InheritVelocity = b[49] != 0;
    if (!V_ReadEffectKeyFrames(file, m_KeyFrames, V_ReadU32(b + 52), kLeastFlightPathKeyFrame, ReadFlightPathKeyFrame))
        return false;
    // The flag that says whether the block's collision settings count comes after the key frames,
    // so the block has to be kept until here. When the flag is 0, the four stored values are
    // ignored and the members stay as they were.
    if (version >= 2.0f)
    {
        uint8_t own = 0;
        if (!V_ReadU8(file, own))
            return false;
        m_OwnCollisionSettings = own != 0;
        if (m_OwnCollisionSettings)
        {
            m_CollisionMode = V_ReadI32(b + 16);
            m_BounceValue = V_ReadF32(b + 36);
            m_CollisionValue = V_ReadF32(b + 40);
            m_MaxBounces = V_ReadI32(b + 44);
        }
    }
    // A version 2 record ends before this byte and leaves the switch unchanged.
    if (version >= 3.0f)
    {
        uint8_t collisionSwitch = 0;
        if (!V_ReadU8(file, collisionSwitch))
            return false;
        m_CollisionSwitch = collisionSwitch != 0;
    }
    return true;
}

bool V_EffectFlightPathData::Write(V_File& file) const
{
    uint8_t b[56] = {};
    V_WriteF32(b, kFlightPathVersion);
    V_WriteI32(b + 4, m_AttachMode);
    V_WriteI32(b + 8, m_RotationMode);
    V_WriteI32(b + 12, m_TargetMode);
    // The collision settings are written whether or not they are the definition's own; the flag
    // after the key frames tells the reader whether to use them.
    V_WriteI32(b + 16, m_CollisionMode);
    V_WriteF32(b + 20, m_StartYaw);
    V_WriteF32(b + 24, m_StartYawSpread);
    V_WriteF32(b + 28, m_StartPitch);
    V_WriteF32(b + 32, m_StartPitchSpread);
    V_WriteF32(b + 36, m_BounceValue);
    V_WriteF32(b + 40, m_CollisionValue);
    V_WriteI32(b + 44, m_MaxBounces);
    b[48] = m_RandomStartPhase;
    b[49] = m_InheritVelocity;
    V_WriteU32(b + 52, m_KeyFrames.GetCount());
    // The chain stops at the first failed write. The two flags must follow the key frames in this
    // order, because the reader takes them by position.
    return file.Write(b, 1, sizeof(b)) && V_WriteEffectKeyFrames(file, m_KeyFrames, WriteFlightPathKeyFrame) &&
           V_WriteU8(file, m_OwnCollisionSettings) && V_WriteU8(file, m_CollisionSwitch);
}

bool V_EffectKeyFramedMovement::Read(V_File& file)
{
    uint8_t b[8];
    if (!file.Read(b, 1, sizeof(b)) || !(V_ReadF32(b) >= 1.0f))
        return false;
    // The count in the block is passed with the least size of a key frame, so it can be checked
    // against the bytes left before memory is taken.
    return V_ReadEffectKeyFrames(file, m_KeyFrames, V_ReadU32(b + 4), kLeastMovementKeyFrame, ReadMovementKeyFrame);
}

bool V_EffectKeyFramedMovement::Write(V_File& file) const
{
    uint8_t b[8];
    V_WriteF32(b, kMovementVersion);
    V_WriteU32(b + 4, m_KeyFrames.GetCount());
    return file.Write(b, 1, sizeof(b)) && V_WriteEffectKeyFrames(file, m_KeyFrames, WriteMovementKeyFrame);
}

bool V_EffectEmitterData::ReadEmitterRecord(V_File& file)
{
    // Read in up to three pieces, 96 + 4 + 20 = 120 bytes, since the version in the first piece
    // decides how many more belong to the record.
    uint8_t b[120] = {};
    if (!file.Read(b, 1, 96))
        return false;
    const float version = V_ReadF32(b);
    if (!(version >= 1.0f))
        return false;
    if (version > 1.0f && !file.Read(b + 96, 1, 4))
        return false;
    if (version > 2.0f && !file.Read(b + 100, 1, 20))
        return false;
    V_EffectBlockReader f(b, version);
    EmitterRecordFields(f, *this);
    // The count lies within the first 96 bytes, so each version has it, while the key frames
    // themselves start after the version's last extra field.
    return V_ReadEffectKeyFrames(file, m_KeyFrames, V_ReadU32(b + 92), kLeastEmitterKeyFrame, ReadEmitterKeyFrame);
}

bool V_EffectEmitterData::WriteEmitterRecord(V_File& file) const
{
    uint8_t b[120] = {};
    V_EffectBlockWriter f(b, kEmitterVersion);
    EmitterRecordFields(f, *this);
    V_WriteU32(b + 92, m_KeyFrames.GetCount());
    return file.Write(b, 1, sizeof(b)) && V_WriteEffectKeyFrames(file, m_KeyFrames, WriteEmitterKeyFrame);
}

bool V_EffectKeyFramedEmitterData::Read(V_File& file)
{
    uint8_t b[8];
    if (!file.Read(b, 1, sizeof(b)) || !(V_ReadF32(b) >= 1.0f))
        return false;
    m_SpinMode = V_ReadI32(b + 4);
    // The order is that of the file: the emitter record with its key frames, then the movement.
    // The least total, 8 + 96 + 8 = 112 bytes, is what V_EffectData::ReadFromFile counts on for
    // each such emitter.
    return ReadEmitterRecord(file) && m_Movement.Read(file);
}

bool V_EffectKeyFramedEmitterData::Write(V_File& file) const
{
    uint8_t b[8];
    V_WriteF32(b, kKeyFramedEmitterVersion);
    V_WriteI32(b + 4, m_SpinMode);
    return file.Write(b, 1, sizeof(b)) && WriteEmitterRecord(file) && m_Movement.Write(file);
}

bool V_EffectLaunchedEmitterData::Read(V_File& file)
{
    float version = 0.0f;
    // This kind has no spin mode, so its own part is a bare four-byte version, followed by the
    // emitter record and the flight path.
    if (!V_ReadF32(file, version) || !(version >= 1.0f) || !ReadEmitterRecord(file) || !m_FlightPathData.Read(file))
        return false;
    // Version 1 ends with the flight path and stores no children; reading a count here would
    // consume the next record's bytes.
    if (version < 2.0f)
        return true;
    uint32_t count = 0;
    // A list holds eight children at most.
    if (!V_ReadU32(file, count) || count > V_EffectIndexList::kCapacity)
        return false;
    m_Children.Clear();
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!V_ReadI32(file, m_Children.m_Indices[i]))
            return false;
    }
    // Set last, once each index it covers has been read.
    m_Children.m_Count = count;
    return true;
}

bool V_EffectLaunchedEmitterData::Write(V_File& file) const
{
    // The children follow as a count and then their indices: three take 4 + 12 = 16 bytes, and an
    // empty list still writes its zero count, which the version 2 reader expects.
    if (!V_WriteF32(file, kLaunchedEmitterVersion) || !WriteEmitterRecord(file) || !m_FlightPathData.Write(file) ||
        !V_WriteU32(file, m_Children.m_Count))
        return false;
    for (uint32_t i = 0; i < m_Children.m_Count && i < V_EffectIndexList::kCapacity; ++i)
    {
        if (!V_WriteI32(file, m_Children.m_Indices[i]))
            return false;
    }
    return true;
}
