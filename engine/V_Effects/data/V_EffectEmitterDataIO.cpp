// The emitter, movement and flight-path records of the effect data file, with their key frames. Each record starts
// with its own version; older versions read by the fields they carry, and a version whose size is not known fails
// rather than leaving the file misread.

#include "V_Effects/data/V_EffectEmitterData.h"
#include "V_Effects/data/V_EffectFlightPathData.h"
#include "V_Effects/data/V_EffectKeyFramedMovement.h"
#include "V_Effects/data/V_EffectRecordIO.h"

#include "V_Standard/V_File.h"
#include "V_Standard/V_FileFields.h"

namespace
{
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
constexpr uint32_t kLeastFlightPathKeyFrame = 144;

bool ReadEmitterKeyFrame(V_File& file, V_EffectEmitterKeyFrame& k)
{
    uint8_t b[144] = {};
    if (!file.Read(b, 1, 140))
        return false;
    const float version = V_ReadF32(b);
    if (!(version >= 1.0f))
        return false;
    if (version >= 2.0f && !file.Read(b + 140, 1, 4))
        return false;
    k.m_EmissionOn = b[4] != 0;
    k.m_Interpolate = b[5] != 0;
    k.m_Time = V_ReadF32(b + 8);
    k.m_RandomIndices = b[12] != 0;
    k.m_Interval = V_ReadU32(b + 16);
    k.m_Speed = V_ReadF32(b + 20);
    k.m_SpeedSpread = V_ReadF32(b + 24);
    k.m_Shape = V_ReadI32(b + 28);
    k.m_Direction = V_ReadI32(b + 32);
    k.m_OnEdge = b[36] != 0;
    k.m_Even = b[37] != 0;
    k.m_LineLength = V_ReadF32(b + 40);
    k.m_Radius = V_ReadF32(b + 44);
    k.m_Height = V_ReadF32(b + 48);
    k.m_Size.Set(V_ReadF32(b + 52), V_ReadF32(b + 56), V_ReadF32(b + 60));
    k.m_ConeAngleZ = V_ReadF32(b + 64);
    k.m_ConeAngleX = V_ReadF32(b + 68);
    k.m_RingRadius = V_ReadF32(b + 72);
    k.m_DiscRadius = V_ReadF32(b + 76);
    k.m_DiscHeight = V_ReadF32(b + 80);
    k.m_EmitterIndex = V_ReadI32(b + 84);
    k.m_SpinRate = V_ReadF32(b + 88);
    k.m_SpinAxis.Set(V_ReadF32(b + 92), V_ReadF32(b + 96), V_ReadF32(b + 100));
    if (!V_ReadEffectIndexList(b + 104, k.m_Indices))
        return false;
    if (version >= 2.0f)
        k.m_Sound = V_ReadI32(b + 140);
    return true;
}

bool WriteEmitterKeyFrame(V_File& file, const V_EffectEmitterKeyFrame& k)
{
    uint8_t b[144] = {};
    V_WriteF32(b, kEmitterKeyFrameVersion);
    b[4] = k.m_EmissionOn;
    b[5] = k.m_Interpolate;
    V_WriteF32(b + 8, k.m_Time);
    b[12] = k.m_RandomIndices;
    V_WriteU32(b + 16, k.m_Interval);
    V_WriteF32(b + 20, k.m_Speed);
    V_WriteF32(b + 24, k.m_SpeedSpread);
    V_WriteI32(b + 28, k.m_Shape);
    V_WriteI32(b + 32, k.m_Direction);
    b[36] = k.m_OnEdge;
    b[37] = k.m_Even;
    V_WriteF32(b + 40, k.m_LineLength);
    V_WriteF32(b + 44, k.m_Radius);
    V_WriteF32(b + 48, k.m_Height);
    V_WriteF32(b + 52, k.m_Size.x);
    V_WriteF32(b + 56, k.m_Size.y);
    V_WriteF32(b + 60, k.m_Size.z);
    V_WriteF32(b + 64, k.m_ConeAngleZ);
    V_WriteF32(b + 68, k.m_ConeAngleX);
    V_WriteF32(b + 72, k.m_RingRadius);
    V_WriteF32(b + 76, k.m_DiscRadius);
    V_WriteF32(b + 80, k.m_DiscHeight);
    V_WriteI32(b + 84, k.m_EmitterIndex);
    V_WriteF32(b + 88, k.m_SpinRate);
    V_WriteF32(b + 92, k.m_SpinAxis.x);
    V_WriteF32(b + 96, k.m_SpinAxis.y);
    V_WriteF32(b + 100, k.m_SpinAxis.z);
    V_WriteEffectIndexList(b + 104, k.m_Indices);
    V_WriteI32(b + 140, k.m_Sound);
    return file.Write(b, 1, sizeof(b));
}

bool ReadMovementKeyFrame(V_File& file, V_EffectKeyFramedMovementKeyFrame& k)
{
    uint8_t b[40];
    if (!file.Read(b, 1, sizeof(b)) || !(V_ReadF32(b) >= 1.0f))
        return false;
    k.m_Interpolate = b[4] != 0;
    k.m_Time = V_ReadF32(b + 8);
    k.m_Position.Set(V_ReadF32(b + 12), V_ReadF32(b + 16), V_ReadF32(b + 20));
    k.m_Rotation.Set(V_ReadF32(b + 24), V_ReadF32(b + 28), V_ReadF32(b + 32), V_ReadF32(b + 36));
    return true;
}

bool WriteMovementKeyFrame(V_File& file, const V_EffectKeyFramedMovementKeyFrame& k)
{
    uint8_t b[40] = {};
    V_WriteF32(b, kMovementKeyFrameVersion);
    b[4] = k.m_Interpolate;
    V_WriteF32(b + 8, k.m_Time);
    V_WriteF32(b + 12, k.m_Position.x);
    V_WriteF32(b + 16, k.m_Position.y);
    V_WriteF32(b + 20, k.m_Position.z);
    V_WriteF32(b + 24, k.m_Rotation.w);
    V_WriteF32(b + 28, k.m_Rotation.x);
    V_WriteF32(b + 32, k.m_Rotation.y);
    V_WriteF32(b + 36, k.m_Rotation.z);
    return file.Write(b, 1, sizeof(b));
}

bool ReadFlightPathKeyFrame(V_File& file, V_EffectFlightPathKeyFrame& k)
{
    uint8_t b[165] = {};
    if (!file.Read(b, 1, 4))
        return false;
    const float version = V_ReadF32(b);
    // 1.0 stops before the jitter radius and period, 1.01 after them; no other version below 2.0 was written.
    uint32_t blockEnd = 0;
    if (version == 1.0f)
        blockEnd = 144;
    else if (version == 1.01f)
        blockEnd = 152;
    else if (version >= 2.0f)
        blockEnd = 155;
    else
        return false;
    if (version >= 3.0f)
        blockEnd = 156;
    if (version >= 4.0f)
        blockEnd = 161;
    if (version >= 5.0f)
        blockEnd = 165;
    if (!file.Read(b + 4, 1, blockEnd - 4))
        return false;
    k.m_Interpolate = b[4] != 0;
    k.m_Time = V_ReadF32(b + 8);
    k.m_SpinRate = V_ReadF32(b + 12);
    k.m_SpinRateSpread = V_ReadF32(b + 16);
    k.m_SpinAxisYaw = V_ReadF32(b + 20);
    k.m_SpinAxisYawSpread = V_ReadF32(b + 24);
    k.m_SpinAxisPitch = V_ReadF32(b + 28);
    k.m_SpinAxisPitchSpread = V_ReadF32(b + 32);
    k.m_GravityScale = V_ReadF32(b + 36);
    k.m_WindScale = V_ReadF32(b + 40);
    k.m_SecondForceScale = V_ReadF32(b + 44);
    k.m_LaunchAcceleration.Set(V_ReadF32(b + 48), V_ReadF32(b + 52), V_ReadF32(b + 56));
    k.m_Thrust = V_ReadF32(b + 60);
    k.m_Damping = V_ReadF32(b + 64);
    k.m_AlignToVelocity = b[68] != 0;
    k.m_HeadingYaw = V_ReadF32(b + 72);
    k.m_HeadingYawSpread = V_ReadF32(b + 76);
    k.m_HeadingPitch = V_ReadF32(b + 80);
    k.m_HeadingPitchSpread = V_ReadF32(b + 84);
    k.m_MotionRadius = V_ReadF32(b + 88);
    k.m_MotionRadiusSpread = V_ReadF32(b + 92);
    k.m_MotionFrequency = V_ReadF32(b + 96);
    k.m_MotionFrequencySpread = V_ReadF32(b + 100);
    k.m_Wavelength = V_ReadF32(b + 104);
    k.m_WavelengthSpread = V_ReadF32(b + 108);
    k.m_WaveAmplitude = V_ReadF32(b + 112);
    k.m_WaveAmplitudeSpread = V_ReadF32(b + 116);
    k.m_WavePlaneAngle = V_ReadF32(b + 120);
    k.m_WavePlaneAngleSpread = V_ReadF32(b + 124);
    k.m_HomingStrength = V_ReadF32(b + 128);
    k.m_ArrivalRadius = V_ReadF32(b + 132);
    k.m_HomingEmitterIndex = V_ReadI32(b + 136);
    k.m_OrientationMode = V_ReadI32(b + 140);
    if (blockEnd >= 152)
    {
        k.m_JitterRadius = V_ReadF32(b + 144);
        k.m_JitterPeriod = V_ReadU32(b + 148);
    }
    if (blockEnd >= 155)
    {
        k.m_JitterX = b[152] != 0;
        k.m_JitterY = b[153] != 0;
        k.m_JitterZ = b[154] != 0;
    }
    if (version >= 3.0f)
        k.m_LocalWind = b[155] != 0;
    if (version >= 4.0f)
    {
        k.m_AirResistance = b[156] != 0;
        k.m_DragCoefficient = V_ReadF32(b + 157);
    }
    if (version >= 5.0f)
        k.m_FlutterFollowRate = V_ReadF32(b + 161);
    return true;
}

bool WriteFlightPathKeyFrame(V_File& file, const V_EffectFlightPathKeyFrame& k)
{
    uint8_t b[165] = {};
    V_WriteF32(b, kFlightPathKeyFrameVersion);
    b[4] = k.m_Interpolate;
    V_WriteF32(b + 8, k.m_Time);
    V_WriteF32(b + 12, k.m_SpinRate);
    V_WriteF32(b + 16, k.m_SpinRateSpread);
    V_WriteF32(b + 20, k.m_SpinAxisYaw);
    V_WriteF32(b + 24, k.m_SpinAxisYawSpread);
    V_WriteF32(b + 28, k.m_SpinAxisPitch);
    V_WriteF32(b + 32, k.m_SpinAxisPitchSpread);
    V_WriteF32(b + 36, k.m_GravityScale);
    V_WriteF32(b + 40, k.m_WindScale);
    V_WriteF32(b + 44, k.m_SecondForceScale);
    V_WriteF32(b + 48, k.m_LaunchAcceleration.x);
    V_WriteF32(b + 52, k.m_LaunchAcceleration.y);
    V_WriteF32(b + 56, k.m_LaunchAcceleration.z);
    V_WriteF32(b + 60, k.m_Thrust);
    V_WriteF32(b + 64, k.m_Damping);
    b[68] = k.m_AlignToVelocity;
    V_WriteF32(b + 72, k.m_HeadingYaw);
    V_WriteF32(b + 76, k.m_HeadingYawSpread);
    V_WriteF32(b + 80, k.m_HeadingPitch);
    V_WriteF32(b + 84, k.m_HeadingPitchSpread);
    V_WriteF32(b + 88, k.m_MotionRadius);
    V_WriteF32(b + 92, k.m_MotionRadiusSpread);
    V_WriteF32(b + 96, k.m_MotionFrequency);
    V_WriteF32(b + 100, k.m_MotionFrequencySpread);
    V_WriteF32(b + 104, k.m_Wavelength);
    V_WriteF32(b + 108, k.m_WavelengthSpread);
    V_WriteF32(b + 112, k.m_WaveAmplitude);
    V_WriteF32(b + 116, k.m_WaveAmplitudeSpread);
    V_WriteF32(b + 120, k.m_WavePlaneAngle);
    V_WriteF32(b + 124, k.m_WavePlaneAngleSpread);
    V_WriteF32(b + 128, k.m_HomingStrength);
    V_WriteF32(b + 132, k.m_ArrivalRadius);
    V_WriteI32(b + 136, k.m_HomingEmitterIndex);
    V_WriteI32(b + 140, k.m_OrientationMode);
    V_WriteF32(b + 144, k.m_JitterRadius);
    V_WriteU32(b + 148, k.m_JitterPeriod);
    b[152] = k.m_JitterX;
    b[153] = k.m_JitterY;
    b[154] = k.m_JitterZ;
    b[155] = k.m_LocalWind;
    b[156] = k.m_AirResistance;
    V_WriteF32(b + 157, k.m_DragCoefficient);
    V_WriteF32(b + 161, k.m_FlutterFollowRate);
    return file.Write(b, 1, sizeof(b));
}
} // namespace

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
    return file.Write(b, 1, sizeof(b)) && V_WriteEffectKeyFrames(file, m_KeyFrames, WriteFlightPathKeyFrame) &&
           V_WriteU8(file, m_OwnCollisionSettings) && V_WriteU8(file, m_CollisionSwitch);
}

bool V_EffectKeyFramedMovement::Read(V_File& file)
{
    uint8_t b[8];
    if (!file.Read(b, 1, sizeof(b)) || !(V_ReadF32(b) >= 1.0f))
        return false;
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
    V_ReadEffectName(b + 4, m_Name);
    m_ObjectType = V_ReadI32(b + 68);
    // Stored as it stands: the key frames' looping is not touched by a read.
    m_EmissionMode = V_ReadI32(b + 72);
    m_Life = V_ReadU32(b + 76);
    m_LifeSpread = V_ReadU32(b + 80);
    m_MaxObjects = V_ReadI32(b + 84);
    m_LocalSpin = b[88] != 0;
    if (version > 1.0f)
        m_SecondObjectType = V_ReadI32(b + 96);
    if (version > 2.0f)
    {
        m_IntervalDetailFactor = V_ReadF32(b + 100);
        m_LifeDetailFactor = V_ReadF32(b + 104);
        m_SpeedDetailFactor = V_ReadF32(b + 108);
        m_MinDetailLevel = V_ReadF32(b + 112);
        m_MaxObjectsDetailFactor = V_ReadF32(b + 116);
    }
    return V_ReadEffectKeyFrames(file, m_KeyFrames, V_ReadU32(b + 92), kLeastEmitterKeyFrame, ReadEmitterKeyFrame);
}

bool V_EffectEmitterData::WriteEmitterRecord(V_File& file) const
{
    uint8_t b[120] = {};
    V_WriteF32(b, kEmitterVersion);
    V_WriteEffectName(b + 4, m_Name);
    V_WriteI32(b + 68, m_ObjectType);
    V_WriteI32(b + 72, m_EmissionMode);
    V_WriteU32(b + 76, m_Life);
    V_WriteU32(b + 80, m_LifeSpread);
    V_WriteI32(b + 84, m_MaxObjects);
    b[88] = m_LocalSpin;
    V_WriteU32(b + 92, m_KeyFrames.GetCount());
    V_WriteI32(b + 96, m_SecondObjectType);
    V_WriteF32(b + 100, m_IntervalDetailFactor);
    V_WriteF32(b + 104, m_LifeDetailFactor);
    V_WriteF32(b + 108, m_SpeedDetailFactor);
    V_WriteF32(b + 112, m_MinDetailLevel);
    V_WriteF32(b + 116, m_MaxObjectsDetailFactor);
    return file.Write(b, 1, sizeof(b)) && V_WriteEffectKeyFrames(file, m_KeyFrames, WriteEmitterKeyFrame);
}

bool V_EffectKeyFramedEmitterData::Read(V_File& file)
{
    uint8_t b[8];
    if (!file.Read(b, 1, sizeof(b)) || !(V_ReadF32(b) >= 1.0f))
        return false;
    m_SpinMode = V_ReadI32(b + 4);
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
    if (!V_ReadF32(file, version) || !(version >= 1.0f) || !ReadEmitterRecord(file) || !m_FlightPathData.Read(file))
        return false;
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
    m_Children.m_Count = count;
    return true;
}

bool V_EffectLaunchedEmitterData::Write(V_File& file) const
{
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
