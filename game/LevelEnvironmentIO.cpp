// The environment sections of the level file: 19 (environment per layer), 14 (time of day per layer) and 16 (grass
// settings per layer), each opened by its own sub-version. Readers take every older sub-version they know; a count
// that the level cannot hold, or a short read, fails the section.

#include "game/GameConstants.h"
#include "game/Level.h"

#include "V_Standard/files/V_FileFields.h"

#include <algorithm>

namespace
{
// Saving always writes these newest layouts, while the loaders accept 1 up to the constant. A
// field added to a row needs the constant raised and a matching gate in the reader, or files
// already written would be read out of step.
constexpr uint32_t kEnvironmentSubVersion = 8;
constexpr uint32_t kTimeOfDaySubVersion = 2;
constexpr uint32_t kGrassSubVersion = 3;

// A colour takes four bytes in the file as its packed 32-bit value, and ReadColor is the exact
// inverse.
bool WriteColor(V_File& file, V_Color color)
{
    return V_WriteU32(file, color.GetPacked());
}

// The colour is set only after the whole value has arrived, so a short read leaves it as it was.
bool ReadColor(V_File& file, V_Color& color)
{
    uint32_t packed = 0;
    if (!V_ReadU32(file, packed))
        return false;
    color.SetPacked(packed);
    return true;
}

// The order of the chain is the file layout, so ReadEnvironment has to take the fields in the same
// order. The && chain stops at the first failed write. The current wind speed and direction, the
// last update time and the update interval are not stored, so a load leaves them untouched.
bool WriteEnvironment(V_File& file, const EnvironmentObjectStruct& e)
{
    bool ok = V_WriteU8(file, e.m_UseSkyBox) && WriteColor(file, e.m_SkyColor) && V_WriteF32(file, e.m_SkyDomeWrapU) &&
              V_WriteF32(file, e.m_SkyDomeWrapV) && V_WriteF32(file, e.m_SkyBoxWrapU) &&
              V_WriteF32(file, e.m_SkyBoxWrapV) && V_WriteF32(file, e.m_SkyBoxOffsetU) &&
              V_WriteF32(file, e.m_SkyBoxOffsetV) && V_WriteVector(file, e.m_SkyBoxOffsetPercent) &&
              V_WriteVector(file, e.m_SkyBoxScale) && V_WriteQuat(file, e.m_SkyBoxRotation) &&
              V_WriteU32(file, e.m_SkyID) && V_WriteU32(file, e.m_PrecipitationType) &&
              V_WriteU32(file, e.m_WindType) && V_WriteF32(file, e.m_MinHumidity) &&
              V_WriteF32(file, e.m_MaxHumidity) && V_WriteF32(file, e.m_Humidity) &&
              V_WriteF32(file, e.m_MinWindSpeed) && V_WriteF32(file, e.m_MaxWindSpeed) &&
              V_WriteF32(file, e.m_WindSpeed) && V_WriteVector(file, e.m_WindDirection) &&
              V_WriteF32(file, e.m_WindVariance) && WriteColor(file, e.m_FogOfWarColor) &&
              V_WriteF32(file, e.m_FogOfWarValue) && V_WriteU32(file, e.m_EnvironmentMapID) &&
              V_WriteU32(file, e.m_AudioPresetID) && V_WriteU32(file, e.m_EnvironmentIDList.GetSize());
    auto& ids = const_cast<V_CopyList<uint32_t>&>(e.m_EnvironmentIDList);
    // The size written just before tells the reader how many identifiers to take, so the walk must
    // write exactly that many. A failed write ends it through ok.
    for (const uint32_t* id = ids.GetFirst(); ok && id; id = ids.GetNext())
        ok = V_WriteU32(file, *id);
    return ok && V_WriteU32(file, e.m_EnvironmentValue);
}

// Rows an older sub-version lacks keep what the member held, but the identifier list is the file's alone: a level
// read into a level object that held another keeps none of the other's.
bool ReadEnvironment(V_File& file, uint32_t subVersion, EnvironmentObjectStruct& e)
{
    e.m_EnvironmentIDList.FreeAll();
    if (!V_ReadU8(file, e.m_UseSkyBox) || !ReadColor(file, e.m_SkyColor) || !V_ReadF32(file, e.m_SkyDomeWrapU) ||
        !V_ReadF32(file, e.m_SkyDomeWrapV))
        return false;
    // The gates follow the position of the fields in the row, not the order of their numbers: the
    // sky box block of sub-version 6 sits ahead of the sky identifier that each sub-version has. A
    // file of sub-version 5, for example, skips this block, then reads the sky identifier, the
    // weather block, the environment map and the audio preset, and ends there.
    if (subVersion >= 6 &&
        (!V_ReadF32(file, e.m_SkyBoxWrapU) || !V_ReadF32(file, e.m_SkyBoxWrapV) ||
         !V_ReadF32(file, e.m_SkyBoxOffsetU) || !V_ReadF32(file, e.m_SkyBoxOffsetV) ||
         !V_ReadVector(file, e.m_SkyBoxOffsetPercent) || !V_ReadVector(file, e.m_SkyBoxScale) ||
         !V_ReadQuat(file, e.m_SkyBoxRotation)))
        return false;
    if (!V_ReadU32(file, e.m_SkyID))
        return false;
    if (subVersion >= 3 &&
        (!V_ReadU32(file, e.m_PrecipitationType) || !V_ReadU32(file, e.m_WindType) ||
         !V_ReadF32(file, e.m_MinHumidity) || !V_ReadF32(file, e.m_MaxHumidity) || !V_ReadF32(file, e.m_Humidity) ||
         !V_ReadF32(file, e.m_MinWindSpeed) || !V_ReadF32(file, e.m_MaxWindSpeed) ||
         !V_ReadF32(file, e.m_WindSpeed) || !V_ReadVector(file, e.m_WindDirection) ||
         !V_ReadF32(file, e.m_WindVariance) || !ReadColor(file, e.m_FogOfWarColor) ||
         !V_ReadF32(file, e.m_FogOfWarValue)))
        return false;
    if (subVersion >= 4 && !V_ReadU32(file, e.m_EnvironmentMapID))
        return false;
    if (subVersion >= 5 && !V_ReadU32(file, e.m_AudioPresetID))
        return false;
    if (subVersion >= 7)
    {
        uint32_t count = 0;
        // The 4 is the size in bytes of one stored identifier.
        if (!V_ReadCount(file, 4, count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            uint32_t id = 0;
            if (!V_ReadU32(file, id))
                return false;
            e.m_EnvironmentIDList.AddTail(id);
        }
    }
    // For sub-versions below 8 this succeeds without touching the file, since their row has
    // already ended.
    return subVersion < 8 || V_ReadU32(file, e.m_EnvironmentValue);
}

// The number of key frames goes out in the middle of the row, ahead of the vectors and extra
// colours, while the key frames themselves come last. m_NumberOfKeyFrames is not what is written.
bool WriteTimeOfDay(V_File& file, const TimeOfDayData& t)
{
    bool ok = V_WriteU8(file, t.m_TimeOfDayFlag) && WriteColor(file, t.m_Color) && V_WriteF32(file, t.m_Intensity) &&
              V_WriteF32(file, t.m_DawnTimeAlpha) && V_WriteF32(file, t.m_DayDuration) &&
              V_WriteF32(file, t.m_DuskTimeAlpha) && V_WriteF32(file, t.m_InitialDayTimeAlpha) &&
              V_WriteF32(file, t.m_NoonSunHeightAlpha) && V_WriteU32(file, t.m_KeyFrameList.GetSize()) &&
              V_WriteVector(file, t.m_PositionVector) && V_WriteVector(file, t.m_SecondVector) &&
              WriteColor(file, t.m_ExtraColor1) && V_WriteF32(file, t.m_ExtraValue) &&
              WriteColor(file, t.m_ExtraColor2);
    // The file carries the list's own count, so the records and the count never disagree.
    auto& keys = const_cast<V_CopyList<LightKeyFrameData>&>(t.m_KeyFrameList);
    for (const LightKeyFrameData* key = keys.GetFirst(); ok && key; key = keys.GetNext())
        ok = key->Write(file, false);
    return ok;
}

bool ReadTimeOfDay(V_File& file, uint32_t subVersion, TimeOfDayData& t)
{
    // The key frame count is read here but used only after the fields of sub-version 2, because
    // the records stand at the end of the row.
    if (!V_ReadU8(file, t.m_TimeOfDayFlag) || !ReadColor(file, t.m_Color) || !V_ReadF32(file, t.m_Intensity) ||
        !V_ReadF32(file, t.m_DawnTimeAlpha) || !V_ReadF32(file, t.m_DayDuration) ||
        !V_ReadF32(file, t.m_DuskTimeAlpha) || !V_ReadF32(file, t.m_InitialDayTimeAlpha) ||
        !V_ReadF32(file, t.m_NoonSunHeightAlpha) || !V_ReadU32(file, t.m_NumberOfKeyFrames))
        return false;
    if (subVersion >= 2)
    {
        if (!V_ReadVector(file, t.m_PositionVector) || !V_ReadVector(file, t.m_SecondVector) ||
            !ReadColor(file, t.m_ExtraColor1) || !V_ReadF32(file, t.m_ExtraValue) || !ReadColor(file, t.m_ExtraColor2))
            return false;
    }
    else
    {
        // Sub-version 1 has no such fields, so fixed values stand in for them and nothing is read
        // from the file.
        t.m_PositionVector = V_Vector(64.0f, 0.0f, 128.0f, 0.0f);
        t.m_ExtraColor1 = V_Color(DEFAULT_RIM_COLOR);
        t.m_ExtraValue = 1.0f;
        t.m_ExtraColor2 = V_Color(0x88000000u);
    }
    // The records are appended below, so key frames from an earlier load would otherwise stay in
    // front of the new ones.
    t.m_KeyFrameList.FreeAll();
    uint64_t remaining = 0;
    // The count is checked against the bytes left before any record is read. Dividing rather than
    // multiplying cannot overflow, however large the count: if a record took 40 bytes and 100 were
    // left, 100 / 40 gives 2, so a count of 2 passes and 3 fails.
    if (!V_GetRemainingBytes(file, remaining) ||
        remaining / LightKeyFrameData::FileSize(false) < t.m_NumberOfKeyFrames)
        return false;
    for (uint32_t i = 0; i < t.m_NumberOfKeyFrames; ++i)
    {
        // Read, Write and FileSize must all be given the same false, or the size check and the
        // records would follow different layouts.
        LightKeyFrameData key;
        if (!key.Read(file, false))
            return false;
        t.m_KeyFrameList.AddTail(key);
    }
    return true;
}

// The row is the same in each sub-version, so ReadGrass needs no gates; LoadGrassSettings handles
// the differences around it.
bool WriteGrass(V_File& file, const GrassSettingsStruct& g)
{
    return V_WriteU32(file, g.m_UVAnimationID) && V_WriteU32(file, g.m_Density) && V_WriteF32(file, g.m_Springiness) &&
           V_WriteF32(file, g.m_MotionResistance) && V_WriteF32(file, g.m_WindResponse) &&
           V_WriteF32(file, g.m_ObjectResponse) && V_WriteF32(file, g.m_Height) && WriteColor(file, g.m_Tint) &&
           V_WriteU8(file, g.m_UseGrass);
}

bool ReadGrass(V_File& file, GrassSettingsStruct& g)
{
    return V_ReadU32(file, g.m_UVAnimationID) && V_ReadU32(file, g.m_Density) && V_ReadF32(file, g.m_Springiness) &&
           V_ReadF32(file, g.m_MotionResistance) && V_ReadF32(file, g.m_WindResponse) &&
           V_ReadF32(file, g.m_ObjectResponse) && V_ReadF32(file, g.m_Height) && ReadColor(file, g.m_Tint) &&
           V_ReadU8(file, g.m_UseGrass);
}
} // namespace

// No layer count is written. LoadEnvironment reads the top layer and then the bottom one, so the
// array must hold exactly these two in that order.
bool Level::SaveEnvironment(V_File& file) const
{
    if (!V_WriteU32(file, kEnvironmentSubVersion))
        return false;
    for (const EnvironmentObjectStruct& environment : m_EnvironmentObjects)
        if (!WriteEnvironment(file, environment))
            return false;
    return true;
}

bool Level::LoadEnvironment(V_File& file)
{
    uint32_t subVersion = 0;
    // Zero and numbers above the newest are refused, as their layout is unknown here.
    if (!V_ReadU32(file, subVersion) || subVersion == 0 || subVersion > kEnvironmentSubVersion)
        return false;
    if (!ReadEnvironment(file, subVersion, m_EnvironmentObjects[V_TERRAIN_LAYER_TOP]))
        return false;
    if (subVersion >= 2)
        return ReadEnvironment(file, subVersion, m_EnvironmentObjects[V_TERRAIN_LAYER_BOTTOM]);
    // The first sub-version kept the top layer only; the bottom layer takes its sky.
    const EnvironmentObjectStruct& top = m_EnvironmentObjects[V_TERRAIN_LAYER_TOP];
    EnvironmentObjectStruct& bottom = m_EnvironmentObjects[V_TERRAIN_LAYER_BOTTOM];
    // These five members are exactly what ReadEnvironment takes from a row of sub-version 1. The
    // bottom layer's other values stay as they were.
    bottom.m_UseSkyBox = top.m_UseSkyBox;
    bottom.m_SkyColor = top.m_SkyColor;
    bottom.m_SkyDomeWrapU = top.m_SkyDomeWrapU;
    bottom.m_SkyDomeWrapV = top.m_SkyDomeWrapV;
    bottom.m_SkyID = top.m_SkyID;
    return true;
}

bool Level::SaveTimeOfDay(V_File& file) const
{
    if (!V_WriteU32(file, kTimeOfDaySubVersion) || !V_WriteU32(file, m_NumTimeOfDayDatas))
        return false;
    for (uint32_t i = 0; i < m_NumTimeOfDayDatas && i < MAX_TERRAIN_LEVELS_PER_MAP; ++i)
        if (!WriteTimeOfDay(file, m_TimeOfDayData[i]))
            return false;
    return true;
}

bool Level::LoadTimeOfDay(V_File& file)
{
    uint32_t subVersion = 0;
    if (!V_ReadU32(file, subVersion) || subVersion == 0 || subVersion > kTimeOfDaySubVersion)
        return false;
    // Sub-version 1 stores no count and holds a single record.
    uint32_t count = 1;
    // The level holds one record per terrain layer; more would be read into memory past them.
    if (subVersion >= 2 && (!V_ReadU32(file, count) || count > MAX_TERRAIN_LEVELS_PER_MAP))
        return false;
    // A count of zero is accepted: no record is read and the load succeeds.
    m_NumTimeOfDayDatas = count;
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadTimeOfDay(file, subVersion, m_TimeOfDayData[i]))
            return false;
    return true;
}

bool Level::SaveGrassSettings(V_File& file) const
{
    if (!V_WriteU32(file, kGrassSubVersion) || !V_WriteU32(file, MAX_TERRAIN_LEVELS_PER_MAP))
        return false;
    // The count written above is the constant, so the array must have that many elements for the
    // records to match it.
    for (const GrassSettingsStruct& grass : m_GrassSettings)
        if (!WriteGrass(file, grass))
            return false;
    return true;
}

bool Level::LoadGrassSettings(V_File& file)
{
    uint32_t subVersion = 0;
    if (!V_ReadU32(file, subVersion) || subVersion == 0 || subVersion > kGrassSubVersion)
        return false;
    uint32_t count = 1;
    // Zero is refused here, unlike in LoadTimeOfDay, because the first record is the source for
    // the layers the file lacks. Sub-versions 1 and 2 have no count and hold one record.
    if (subVersion >= 3 && (!V_ReadU32(file, count) || count == 0 || count > MAX_TERRAIN_LEVELS_PER_MAP))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!ReadGrass(file, m_GrassSettings[i]))
            return false;
        // The grass manager's pattern table and thinning masks hold densities 1 to 8.
        m_GrassSettings[i].m_Density = std::clamp<uint32_t>(m_GrassSettings[i].m_Density, 1, 8);
    }
    // Layers beyond the file's count copy the top layer. This runs after the loop above, so the
    // copied density is already within 1 to 8.
    for (uint32_t i = count; i < MAX_TERRAIN_LEVELS_PER_MAP; ++i)
        m_GrassSettings[i] = m_GrassSettings[V_TERRAIN_LAYER_TOP];
    // The identifier in a file of sub-version 1 is still read, to keep the following fields in
    // step, but is then replaced in all layers, the copied ones included.
    if (subVersion < 2)
        for (GrassSettingsStruct& grass : m_GrassSettings)
            grass.m_UVAnimationID = kDefaultGrassUVAnimation;
    return true;
}
