// The placed-content sections of the level file: objects (6), effects (7), sounds (8), lakes (10), lights (15) and
// decals (17). Each is a list section; each record reader takes the section's sub-version and gives the fields an
// older layout lacks their fixed values.

#include "game/Level.h"
#include "game/LevelFileFields.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Trace.h"
#include "V_Terrain/water/V_WaterManager.h"

#include <cfloat>

namespace
{
// Stores the things placed on a map as lists of records and reads them back. A Save method passes
// its array, the newest sub-version and a record writer to LevelFile::SaveList; the matching Load
// method reads the list's head, then has LoadListRecords call a record reader for each entry.
// Writers know the newest layout alone, while readers take the fields all layouts share, set
// defaults, then read what the sub-version adds. A new field therefore needs a higher sub-version,
// a write, a default and a guarded read, in the same place on both sides. Lakes with water also
// depend on the water manager.
constexpr uint32_t kObjectSubVersion = 10;
constexpr uint32_t kEffectSubVersion = 3;
constexpr uint32_t kSoundSubVersion = 6;
constexpr uint32_t kLakeSubVersion = 2;
constexpr uint32_t kLightSubVersion = 4;
constexpr uint32_t kDecalSubVersion = 3;

// The fewest bytes a record of any sub-version takes, so that a count is checked against the file.
constexpr uint32_t kMinObjectBytes = 95;
// In the file a vector takes 16 bytes and a set of angles 12, so the first effect layout is 4 + 4
// + 16 + 16 + 12 + 4 + 12 + 4 + 1 = 73.
constexpr uint32_t kMinEffectBytes = 73;
// Nine fields of 4 bytes that each readable layout has, the node count among them; the nodes
// themselves are not counted.
constexpr uint32_t kMinSoundBytes = 36;
constexpr uint32_t kSoundNodeBytes = 24;
constexpr uint32_t kMinLakeBytes = 83;
// Position, name, height offset and key-frame count: 16 + 4 + 4 + 4 = 28, for a light of the first
// layout without key frames.
constexpr uint32_t kMinLightBytes = 28;
constexpr uint32_t kMinDecalBytes = 63;
// A joint is an index and a script name, 4 bytes each.
constexpr uint32_t kJointBytes = 8;

bool WriteAngles(V_File& file, const float angles[3])
{
    // Angles are three bare floats, 12 bytes, whereas V_WriteVector puts out 16, so one cannot
    // stand in for the other.
    return V_WriteF32s(file, angles, 3);
}

bool ReadAngles(V_File& file, float angles[3])
{
    return V_ReadF32s(file, angles, 3);
}

bool WriteEffect(V_File& file, const EffectData& e)
{
    // The layer and GUID came with sub-version 2 and the room GUID with sub-version 3. They stay
    // at the end in that order, so an older record is simply a shorter one.
    return V_WriteU32(file, e.m_TypeIndex) && V_WriteU32(file, e.m_NameID) && V_WriteVector(file, e.m_Position) &&
           V_WriteVector(file, e.m_Scale) && WriteAngles(file, e.m_RotationAngles) &&
           V_WriteU32(file, e.m_EffectDataID) && LevelFile::WriteU32s(file, e.m_EffectValues, 3) &&
           V_WriteF32(file, e.m_HeightOffset) && V_WriteU8(file, e.m_IsLocked) && V_WriteU32(file, e.m_TerrainLayer) &&
           V_WriteU32(file, e.m_GUID) && V_WriteU32(file, e.m_RoomGUID);
}

bool ReadEffect(V_File& file, uint32_t subVersion, EffectData& e)
{
    if (!V_ReadU32(file, e.m_TypeIndex) || !V_ReadU32(file, e.m_NameID) || !V_ReadVector(file, e.m_Position) ||
        !V_ReadVector(file, e.m_Scale) || !ReadAngles(file, e.m_RotationAngles) ||
        !V_ReadU32(file, e.m_EffectDataID) || !LevelFile::ReadU32s(file, e.m_EffectValues, 3) ||
        !V_ReadF32(file, e.m_HeightOffset) || !V_ReadU8(file, e.m_IsLocked))
        return false;
    // The defaults are set before the guarded reads, so an older layout keeps them: layer 0, and
    // V_MAX_ULONG for the two GUIDs.
    e.m_TerrainLayer = 0;
    e.m_GUID = V_MAX_ULONG;
    e.m_RoomGUID = V_MAX_ULONG;
    // Each guard is true for a layout that ends earlier and so skips the read. A record takes 73
    // bytes in sub-version 1, 81 in sub-version 2 and 85 in sub-version 3.
    return (subVersion < 2 || (V_ReadU32(file, e.m_TerrainLayer) && V_ReadU32(file, e.m_GUID))) &&
           (subVersion < 3 || V_ReadU32(file, e.m_RoomGUID));
}

bool WriteDecal(V_File& file, const DecalData& d)
{
    // The name comes before the type here, the other way round from an effect.
    return V_WriteU32(file, d.m_NameID) && V_WriteU32(file, d.m_TypeIndex) && V_WriteVector(file, d.m_Position) &&
           V_WriteVector(file, d.m_Scale) && WriteAngles(file, d.m_RotationAngles) &&
           V_WriteU32(file, d.m_DecalValue) && V_WriteF32(file, d.m_Opacity) && V_WriteU8(file, d.m_Priority) &&
           V_WriteU8(file, d.m_DecalFlag) && V_WriteU8(file, d.m_IsLocked) && V_WriteU32(file, d.m_TerrainLayer) &&
           V_WriteU32(file, d.m_GUID) && V_WriteU32(file, d.m_RoomGUID);
}

bool ReadDecal(V_File& file, uint32_t subVersion, DecalData& d)
{
    if (!V_ReadU32(file, d.m_NameID) || !V_ReadU32(file, d.m_TypeIndex) || !V_ReadVector(file, d.m_Position) ||
        !V_ReadVector(file, d.m_Scale) || !ReadAngles(file, d.m_RotationAngles) || !V_ReadU32(file, d.m_DecalValue) ||
        !V_ReadF32(file, d.m_Opacity) || !V_ReadU8(file, d.m_Priority) || !V_ReadU8(file, d.m_DecalFlag) ||
        !V_ReadU8(file, d.m_IsLocked))
        return false;
    d.m_TerrainLayer = 0;
    d.m_GUID = V_MAX_ULONG;
    d.m_RoomGUID = V_MAX_ULONG;
    // The tail grows as it does for effects: 63 bytes, then 71 with the layer and GUID, then 75
    // with the room GUID.
    return (subVersion < 2 || (V_ReadU32(file, d.m_TerrainLayer) && V_ReadU32(file, d.m_GUID))) &&
           (subVersion < 3 || V_ReadU32(file, d.m_RoomGUID));
}

bool WriteSound(V_File& file, const SoundData& s)
{
    // A sound without a node array is written with a count of 0 whatever m_NumSoundNodes says, so
    // the count in the file matches the nodes that follow.
    const uint32_t numNodes = s.m_pSoundNodes ? s.m_NumSoundNodes : 0;
    if (!V_WriteU32(file, s.m_NameID) || !V_WriteU32(file, s.m_SoundEventIndex) || !V_WriteU32(file, s.m_SoundValue) ||
        !V_WriteF32(file, s.m_Volume) || !V_WriteF32(file, s.m_SoundValue1) || !V_WriteF32(file, s.m_SoundValue2) ||
        !V_WriteF32(file, s.m_HeightOffset) || !V_WriteU32(file, s.m_TerrainLayer) || !V_WriteU32(file, s.m_GUID) ||
        !V_WriteU32(file, numNodes))
        return false;
    for (uint32_t i = 0; i < numNodes; ++i)
    {
        const SoundNodeData& node = s.m_pSoundNodes[i];
        if (!V_WriteU32(file, node.m_GUID) || !V_WriteVector(file, node.m_Position) ||
            !V_WriteU32(file, node.m_NodeFlag))
            return false;
    }
    // These two follow the nodes, so their place in the record depends on the node count and a
    // reader has to go through the nodes to reach them.
    return V_WriteU32(file, s.m_RoomGUID) && V_WriteU8(file, s.m_SoundFlag);
}

bool ReadSound(V_File& file, uint32_t subVersion, SoundData& s)
{
    // These three fields are missing from some layouts, so they get their values before anything
    // is read.
    s.m_SoundValue2 = 0.0f;
    s.m_RoomGUID = V_MAX_ULONG;
    s.m_SoundFlag = 0;
    // Sub-version 4 alone lacks the far range.
    if (!V_ReadU32(file, s.m_NameID) || !V_ReadU32(file, s.m_SoundEventIndex) || !V_ReadU32(file, s.m_SoundValue) ||
        !V_ReadF32(file, s.m_Volume) || !V_ReadF32(file, s.m_SoundValue1) ||
        (subVersion != 4 && !V_ReadF32(file, s.m_SoundValue2)) || !V_ReadF32(file, s.m_HeightOffset) ||
        !V_ReadU32(file, s.m_TerrainLayer) || !V_ReadU32(file, s.m_GUID))
        return false;
    uint32_t numNodes = 0;
    if (!V_ReadCount(file, kSoundNodeBytes, numNodes))
        return false;
    // The record may already own nodes, so the old array is released before the pointer is
    // replaced. With no nodes the pointer is null, and the count is set together with it, so the
    // two agree even if a node read fails below.
    V_DeleteArray(s.m_pSoundNodes);
    s.m_pSoundNodes = numNodes ? V_NewArray<SoundNodeData>(numNodes, V_THIS_FILE, __LINE__) : nullptr;
    s.m_NumSoundNodes = numNodes;
    for (uint32_t i = 0; i < numNodes; ++i)
    {
        SoundNodeData& node = s.m_pSoundNodes[i];
        if (!V_ReadU32(file, node.m_GUID) || !V_ReadVector(file, node.m_Position) || !V_ReadU32(file, node.m_NodeFlag))
            return false;
    }
    // Sub-version 2 ends with its nodes, 3 to 5 add the room GUID, and 6 adds a flag byte. A
    // sub-version 5 sound with two nodes takes 40 + 48 + 4 = 92 bytes.
    return (subVersion < 3 || V_ReadU32(file, s.m_RoomGUID)) && (subVersion < 6 || V_ReadU8(file, s.m_SoundFlag));
}

bool WriteLight(V_File& file, const LightData& l)
{
    // A light is expected to have at least one key frame. The check only reports; if the program
    // carries on, a count of 0 is written.
    if (l.m_KeyFrameList.GetSize() == 0)
        V_Assert::RaiseAndBreak(u"pKeyFrame", V_THIS_FILE, __LINE__, u"");
    // The count comes from the list itself and not from m_NumKeyFrames, so it matches the key
    // frames written after it. The true passed to Write has to match the one in ReadLight's calls
    // to Read and FileSize, or the sizes would differ.
    return V_WriteVector(file, l.m_Position) && V_WriteU32(file, l.m_NameID) && V_WriteF32(file, l.m_HeightOffset) &&
           V_WriteU32(file, l.m_KeyFrameList.GetSize()) &&
           LevelFile::ForEach(l.m_KeyFrameList, [&](const LightKeyFrameData& key) { return key.Write(file, true); }) &&
           V_WriteU32(file, l.m_TerrainLayer) && V_WriteU32(file, l.m_GUID) && V_WriteU32(file, l.m_RoomGUID) &&
           V_WriteU8(file, l.m_LightFlag);
}

bool ReadLight(V_File& file, uint32_t subVersion, LightData& l)
{
    uint32_t numKeyFrames = 0;
    if (!V_ReadVector(file, l.m_Position) || !V_ReadU32(file, l.m_NameID) || !V_ReadF32(file, l.m_HeightOffset) ||
        !V_ReadCount(file, LightKeyFrameData::FileSize(true), numKeyFrames))
        return false;
    // Clearing the list first keeps key frames that the record held before from mixing with those
    // of the file.
    l.m_KeyFrameList.FreeAll();
    l.m_NumKeyFrames = numKeyFrames;
    for (uint32_t i = 0; i < numKeyFrames; ++i)
    {
        LightKeyFrameData key;
        if (!key.Read(file, true))
            return false;
        // The list holds the key frames in the reverse of the file's order, as the editor's export builds it.
        l.m_KeyFrameList.AddHead(key);
    }
    // The key frames lie between the fixed start and these later fields, so the defaults can wait
    // until here. They stand wherever a guard below skips its read.
    l.m_TerrainLayer = 0;
    l.m_GUID = V_MAX_ULONG;
    l.m_RoomGUID = V_MAX_ULONG;
    l.m_LightFlag = 0;
    return (subVersion < 2 || (V_ReadU32(file, l.m_TerrainLayer) && V_ReadU32(file, l.m_GUID))) &&
           (subVersion < 3 || V_ReadU32(file, l.m_RoomGUID)) && (subVersion < 4 || V_ReadU8(file, l.m_LightFlag));
}

// The lake's water surface travels as the water library's record; a lake read back takes a water from the water
// manager, which must be running, and names it with the lake's identifier.
bool WriteLakeWater(V_File& file, const LakeData& lake)
{
    // The lake must have a water object; WriteLake tests for one before it calls this.
    return lake.m_hWaterObject->Save(file);
}

bool ReadLakeWater(V_File& file, LakeData& lake)
{
    const HVWATER hWater = V_WaterManager::NewWater();
    V_Water* pWater = V_WaterManager::GetWaterObject(hWater);
    // Without a water object there is nothing to load into, and the water record's bytes would
    // stay in the stream ahead of the next lake, so the whole load fails.
    if (!pWater)
        return false;
    // The lake does not point to the new water yet, so a failed load has to give it back to the
    // manager here, or nothing would refer to it any more.
    if (!pWater->Load(file))
    {
        V_WaterManager::DestroyWater(hWater);
        return false;
    }
    // m_LakeID is already known, because ReadLake reads it as the first field of the record. The
    // lake is given the pointer once the water has loaded in full, so m_hWaterObject is not left
    // on a half-read water.
    pWater->SetUserID(lake.m_LakeID);
    lake.m_hWaterObject = pWater;
    return true;
}

bool WriteLake(V_File& file, const LakeData& lake)
{
    // One byte tells the reader whether a water record follows. The water stands last, so a lake
    // without it just ends at that byte.
    const bool hasWater = lake.m_hWaterObject != nullptr;
    return V_WriteU32(file, lake.m_LakeID) && V_WriteU32(file, lake.m_LakeValue) &&
           LevelFile::WriteString(file, lake.m_Name) && V_WriteF32(file, lake.m_LakeFloat) &&
           V_WriteU32(file, lake.m_SurfaceAnimationID) && V_WriteU32(file, lake.m_BumpAnimationID) &&
           LevelFile::WriteColor(file, lake.m_Color) && V_WriteF32(file, lake.m_Angle) &&
           V_WriteF32(file, lake.m_LakeFloat2) && V_WriteF32(file, lake.m_Fraction) && V_WriteU8(file, lake.m_LakeFlag) &&
           LevelFile::WriteU32s(file, lake.m_LakeValues, NUM_LAKE_VALUES) && V_WriteU8(file, hasWater ? 1 : 0) &&
           (!hasWater || WriteLakeWater(file, lake));
}

bool ReadLake(V_File& file, uint32_t subVersion, LakeData& lake)
{
    // Sub-version 1 lacks this value and keeps the 0. The fraction and the flag below are read in
    // both layouts, so their defaults last only if the record breaks off before them.
    lake.m_LakeValue = 0;
    lake.m_Fraction = 0.5f;
    lake.m_LakeFlag = 1;
    // Cleared because a lake whose water byte is 0 does not reach ReadLakeWater, the one place
    // here that sets it. The runtime words are not in the file and start at zero.
    lake.m_hWaterObject = nullptr;
    for (uint32_t& word : lake.m_RuntimeWords)
        word = 0;
    uint8_t hasWater = 0;
    // The field that sub-version 2 brought is the second in the record and not the last, so a
    // wrong guard here would shift the name and all that follows. A water byte other than 0 counts
    // as water.
    return V_ReadU32(file, lake.m_LakeID) && (subVersion < 2 || V_ReadU32(file, lake.m_LakeValue)) &&
           LevelFile::ReadString(file, lake.m_Name) && V_ReadF32(file, lake.m_LakeFloat) &&
           V_ReadU32(file, lake.m_SurfaceAnimationID) && V_ReadU32(file, lake.m_BumpAnimationID) &&
           LevelFile::ReadColor(file, lake.m_Color) && V_ReadF32(file, lake.m_Angle) &&
           V_ReadF32(file, lake.m_LakeFloat2) && V_ReadF32(file, lake.m_Fraction) && V_ReadU8(file, lake.m_LakeFlag) &&
           LevelFile::ReadU32s(file, lake.m_LakeValues, NUM_LAKE_VALUES) && V_ReadU8(file, hasWater) &&
           (!hasWater || ReadLakeWater(file, lake));
}
} // namespace

bool Level::WriteObjectRecord(V_File& file, const ObjectData& o)
{
    // A joint needs its entry in both arrays, so if either is missing the object is written with
    // no joints and the loop below does not touch them.
    const uint32_t numJoints = o.m_JointIndices && o.m_ScriptNameIDs ? o.m_NumJoints : 0;
    if (!V_WriteU32(file, o.m_NameID) || !V_WriteU32(file, o.m_PlaceableType) || !V_WriteU32(file, o.m_TypeIndex) ||
        !V_WriteU32(file, o.m_ModelVariant) || !V_WriteVector(file, o.m_Position) || !V_WriteVector(file, o.m_Scale) ||
        !WriteAngles(file, o.m_RotationAngles) || !LevelFile::WriteU32s(file, o.m_ObjectValues, 3) ||
        !V_WriteU32(file, o.m_Player) || !V_WriteU32(file, numJoints) || !V_WriteF32(file, o.m_HeightOffset) ||
        !V_WriteU32(file, o.m_Hitpoints) || !V_WriteU8(file, o.m_IsPositionLocked) ||
        !V_WriteU8(file, o.m_IsGroupMaster) || !V_WriteU32(file, o.m_GroupMasterGUID) || !V_WriteU8(file, o.m_IsLocked))
        return false;
    // Index and script name alternate, pair by pair, as the reader expects; they are not two
    // arrays one after the other.
    for (uint32_t i = 0; i < numJoints; ++i)
        if (!V_WriteU32(file, o.m_JointIndices[i]) || !V_WriteU32(file, o.m_ScriptNameIDs[i]))
            return false;
    // The tail runs in the order in which sub-versions 2 to 10 brought the fields, so
    // ReadObjectRecord can stop at any of them. An object without joints takes 95 bytes in
    // sub-version 1 and 95 + 64 = 159 in sub-version 10.
    return V_WriteU32(file, o.m_TerrainLayer) && V_WriteQuat(file, o.m_Rotation) &&
           V_WriteU8(file, o.m_HasQuaternion) && V_WriteU32(file, o.m_GUID) && V_WriteU32(file, o.m_ExtraID) &&
           V_WriteU32(file, o.m_JumpLinkTargetGUID) && V_WriteU32(file, o.m_ExtraValue1) &&
           V_WriteVector(file, o.m_BaseScale) && V_WriteU8(file, o.m_HasBaseScale) &&
           V_WriteU32(file, o.m_ExtraValue2) && V_WriteU8(file, o.m_ExtraFlag1) && V_WriteU8(file, o.m_ExtraFlag2) &&
           V_WriteU32(file, o.m_ExtraValue3);
}

// Fields an older layout lacks are set here, except the rotation, the jump-link target and the trap point, which
// keep what the record held before: the constructed values in section 6, zeros in nexus grids and dungeons.
bool Level::ReadObjectRecord(V_File& file, uint32_t subVersion, ObjectData& o)
{
    // The sub-version comes from the caller. A layout above 10 could have fields this function
    // does not know, and the next record would then be read from the wrong place.
    if (subVersion == 0 || subVersion > kObjectSubVersion)
        return false;
    uint32_t numJoints = 0;
    if (!V_ReadU32(file, o.m_NameID) || !V_ReadU32(file, o.m_PlaceableType) || !V_ReadU32(file, o.m_TypeIndex) ||
        !V_ReadU32(file, o.m_ModelVariant) || !V_ReadVector(file, o.m_Position) || !V_ReadVector(file, o.m_Scale) ||
        !ReadAngles(file, o.m_RotationAngles) || !LevelFile::ReadU32s(file, o.m_ObjectValues, 3) ||
        !V_ReadU32(file, o.m_Player) || !V_ReadU32(file, numJoints) || !V_ReadF32(file, o.m_HeightOffset) ||
        !V_ReadU32(file, o.m_Hitpoints) || !V_ReadU8(file, o.m_IsPositionLocked) || !V_ReadU8(file, o.m_IsGroupMaster) ||
        !V_ReadU32(file, o.m_GroupMasterGUID) || !V_ReadU8(file, o.m_IsLocked))
        return false;
    // The joint count stands 15 bytes ahead of the joints, so it is checked here, where the stream
    // has reached them and before memory is taken. The product is made in 64 bits: 536870912
    // joints of 8 bytes would wrap to 0 in 32 bits and pass.
    uint64_t remaining = 0;
    if (!V_GetRemainingBytes(file, remaining) || static_cast<uint64_t>(numJoints) * kJointBytes > remaining)
        return false;
    // Both joint arrays must have room for numJoints entries before the loop fills them by index.
    o.AllocateJoints(numJoints);
    for (uint32_t i = 0; i < numJoints; ++i)
        if (!V_ReadU32(file, o.m_JointIndices[i]) || !V_ReadU32(file, o.m_ScriptNameIDs[i]))
            return false;
    if (subVersion >= 2)
    {
        if (!V_ReadU32(file, o.m_TerrainLayer) || !V_ReadQuat(file, o.m_Rotation) || !V_ReadU8(file, o.m_HasQuaternion))
            return false;
    }
    else
    {
        o.m_TerrainLayer = 0;
        o.m_HasQuaternion = 0;
    }
    // Both are set before the chain below, which leaves them alone for sub-versions too old to
    // hold them.
    o.m_GUID = V_MAX_ULONG;
    o.m_ExtraID = V_MAX_ULONG;
    // Each guard opens one more field, in file order: sub-version 5 reads the GUID, the extra
    // identifier and the jump-link target, then stops short of m_ExtraValue1.
    if ((subVersion >= 3 && !V_ReadU32(file, o.m_GUID)) || (subVersion >= 4 && !V_ReadU32(file, o.m_ExtraID)) ||
        (subVersion >= 5 && !V_ReadU32(file, o.m_JumpLinkTargetGUID)) ||
        (subVersion >= 6 && !V_ReadU32(file, o.m_ExtraValue1)))
        return false;
    // The third object value was read above in every layout, since its bytes are there, but below
    // sub-version 7 what the file held is replaced.
    if (subVersion >= 7)
    {
        if (!V_ReadVector(file, o.m_BaseScale) || !V_ReadU8(file, o.m_HasBaseScale))
            return false;
    }
    else
    {
        // The import knows an older object by this base scale and takes the model's own.
        o.m_ObjectValues[2] = V_MAX_ULONG;
        o.m_BaseScale.x = o.m_BaseScale.y = o.m_BaseScale.z = FLT_MAX;
        o.m_HasBaseScale = 0;
    }
    o.m_ExtraValue2 = V_MAX_ULONG;
    o.m_ExtraFlag1 = 0;
    o.m_ExtraFlag2 = 0;
    o.m_ExtraValue3 = V_MAX_ULONG;
    // A sub-version 8 record ends after the first flag, 9 adds one byte and 10 another four; the
    // defaults above stand for whatever is skipped.
    return (subVersion < 8 || (V_ReadU32(file, o.m_ExtraValue2) && V_ReadU8(file, o.m_ExtraFlag1))) &&
           (subVersion < 9 || V_ReadU8(file, o.m_ExtraFlag2)) && (subVersion < 10 || V_ReadU32(file, o.m_ExtraValue3));
}

bool Level::SaveObjects(V_File& file) const
{
    return LevelFile::SaveList(file, kObjectSubVersion, m_pObjectData, m_NumObjects,
                               [&](const ObjectData& object) { return WriteObjectRecord(file, object); });
}

bool Level::LoadObjects(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, kObjectSubVersion, subVersion, present))
        return false;
    // An absent list succeeds without touching the object array. Otherwise the lambda carries the
    // section's sub-version to each record, because the records do not store it.
    return !present ||
           LevelFile::LoadListRecords(file, kMinObjectBytes, m_pObjectData, m_NumObjects, V_THIS_FILE, __LINE__,
                                      [&](ObjectData& object) { return ReadObjectRecord(file, subVersion, object); });
}

bool Level::SaveEffects(V_File& file) const
{
    return LevelFile::SaveList(file, kEffectSubVersion, m_pEffectData, m_NumEffects,
                               [&](const EffectData& effect) { return WriteEffect(file, effect); });
}

bool Level::LoadEffects(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, kEffectSubVersion, subVersion, present))
        return false;
    // The minimum size is that of the first layout, so it holds for the longer records of
    // sub-versions 2 and 3 as well.
    return !present ||
           LevelFile::LoadListRecords(file, kMinEffectBytes, m_pEffectData, m_NumEffects, V_THIS_FILE, __LINE__,
                                      [&](EffectData& effect) { return ReadEffect(file, subVersion, effect); });
}

bool Level::SaveDecals(V_File& file) const
{
    return LevelFile::SaveList(file, kDecalSubVersion, m_pDecalData, m_NumDecals,
                               [&](const DecalData& decal) { return WriteDecal(file, decal); });
}

bool Level::LoadDecals(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, kDecalSubVersion, subVersion, present))
        return false;
    return !present ||
           LevelFile::LoadListRecords(file, kMinDecalBytes, m_pDecalData, m_NumDecals, V_THIS_FILE, __LINE__,
                                      [&](DecalData& decal) { return ReadDecal(file, subVersion, decal); });
}

bool Level::SaveSounds(V_File& file) const
{
    return LevelFile::SaveList(file, kSoundSubVersion, m_pSoundData, m_NumSounds,
                               [&](const SoundData& sound) { return WriteSound(file, sound); });
}

bool Level::LoadSounds(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    // The upper limit is tested here, ahead of present, so a section newer than sub-version 6
    // fails even when it has no sounds.
    if (!LevelFile::ReadListHead(file, subVersion, present) || subVersion > kSoundSubVersion)
        return false;
    if (!present)
        return true;
    // This comes after the test for an absent list: an old file without sounds has nothing that
    // would need reading, and its load goes on.
    if (subVersion <= 1)
    {
        // The sounds of such a file are still in the stream: the sections after them cannot be read. A file is no
        // reason for an assertion: the load fails, with the reason as a trace line.
        V_Trace::Write(u"This map too old to load\n", u"Level::LoadSounds", V_THIS_FILE, __LINE__);
        return false;
    }
    return LevelFile::LoadListRecords(file, kMinSoundBytes, m_pSoundData, m_NumSounds, V_THIS_FILE, __LINE__,
                                      [&](SoundData& sound) { return ReadSound(file, subVersion, sound); });
}

bool Level::SaveLights(V_File& file) const
{
    return LevelFile::SaveList(file, kLightSubVersion, m_pLightData, m_NumLights,
                               [&](const LightData& light) { return WriteLight(file, light); });
}

bool Level::LoadLights(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, kLightSubVersion, subVersion, present))
        return false;
    // A light's key frames make its length vary, so 28 bytes is a floor for the record and not its
    // size.
    return !present ||
           LevelFile::LoadListRecords(file, kMinLightBytes, m_pLightData, m_NumLights, V_THIS_FILE, __LINE__,
                                      [&](LightData& light) { return ReadLight(file, subVersion, light); });
}

bool Level::SaveLakes(V_File& file) const
{
    // The section value is written only behind a list that has lakes, because LoadLakes reads it
    // only when the list is present. This test has to agree with the mark that SaveList writes, or
    // the next section would be read 4 bytes off.
    const bool present = m_pLakeData && m_NumLakeStructs > 0;
    return LevelFile::SaveList(file, kLakeSubVersion, m_pLakeData, m_NumLakeStructs,
                               [&](const LakeData& lake) { return WriteLake(file, lake); }) &&
           (!present || V_WriteU32(file, m_LakeSectionValue));
}

bool Level::LoadLakes(V_File& file)
{
    // Set before anything is read, so a map without lakes does not keep the value of one loaded
    // earlier.
    m_LakeSectionValue = V_MAX_ULONG;
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, kLakeSubVersion, subVersion, present))
        return false;
    // The section value lies behind the last lake and its water, so it can be read only after the
    // records have gone through without a failure.
    return !present ||
           (LevelFile::LoadListRecords(file, kMinLakeBytes, m_pLakeData, m_NumLakeStructs, V_THIS_FILE, __LINE__,
                                       [&](LakeData& lake) { return ReadLake(file, subVersion, lake); }) &&
            V_ReadU32(file, m_LakeSectionValue));
}
