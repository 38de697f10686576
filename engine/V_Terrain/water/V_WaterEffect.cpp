/*
 * Holds the settings of one effect on a water surface and moves them to and from the level file.
 * Init or a successful header check in Load ties the effect to its water, which SetWaveIndex needs
 * for its range check. The float setters clamp each value on its own, and Save and Load share one
 * fixed field order.
 */
#include "V_Terrain/water/V_WaterEffect.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/water/V_Water.h"

#include <algorithm>

namespace
{
constexpr uint32_t EFFECT_VERSION = 100;
constexpr float MAX_ANGLE = 180.0f;
} // namespace

V_WaterEffect::V_WaterEffect() : m_pWater(nullptr), m_EffectID(-1), m_hEffect(nullptr)
{
    Reset();
}

void V_WaterEffect::Reset()
{
    m_pWater = nullptr;
    m_EffectID = -1;
    m_hEffect = nullptr;
    m_Density = 0.5f;
    m_Frequency = 0.5f;
    m_RangeMin = 0.0f;
    // With the zero minimum and the 0 to MAX_ANGLE window below, a reset effect spans the full
    // range the setters permit.
    m_RangeMax = V_MAX_FLOAT;
    m_MinNormalAngle = 0.0f;
    m_MaxNormalAngle = MAX_ANGLE;
    m_WaveIndex = V_MAX_ULONG;
    m_IsTiedToWavePeak = false;
    m_IsTiedToWaveTrough = false;
    m_OrientToWaveDirection = false;
    m_IsTiedToLightDirection = false;
    m_LightIndex = 0;
    m_ConeAngle = 30.0f;
}

void V_WaterEffect::Init(V_Water* pWater, int32_t effectID)
{
    // Reset puts the identifier back to -1 and clears the handle, so SetEffectID below merely
    // stores the new identifier.
    Reset();
    V_ASSERT(pWater);
    m_pWater = pWater;
    SetEffectID(effectID);
}

void V_WaterEffect::SetEffectID(int32_t effectID)
{
    // An identifier of -1 means none was set, so going from -1 to 5 keeps the handle, as does 5 to
    // 5; going from 5 to 7 clears it.
    if (m_EffectID != -1 && m_EffectID != effectID)
        m_hEffect = nullptr;
    m_EffectID = effectID;
}

void V_WaterEffect::SetDensity(float value)
{
    m_Density = std::clamp(value, 0.0f, 1.0f);
}

void V_WaterEffect::SetFrequency(float value)
{
    m_Frequency = std::clamp(value, 0.0f, 1.0f);
}

void V_WaterEffect::SetRangeMin(float value)
{
    m_RangeMin = std::clamp(value, 0.0f, V_MAX_FLOAT);
}

void V_WaterEffect::SetRangeMax(float value)
{
    m_RangeMax = std::clamp(value, 0.0f, V_MAX_FLOAT);
}

void V_WaterEffect::SetMinNormalAngle(float value)
{
    m_MinNormalAngle = std::clamp(value, 0.0f, MAX_ANGLE);
}

void V_WaterEffect::SetMaxNormalAngle(float value)
{
    m_MaxNormalAngle = std::clamp(value, 0.0f, MAX_ANGLE);
}

void V_WaterEffect::SetConeAngle(float value)
{
    m_ConeAngle = std::clamp(value, 0.0f, MAX_ANGLE);
}

void V_WaterEffect::SetTiedToWavePeak(bool on)
{
    m_IsTiedToWavePeak = on;
    if (on)
        m_IsTiedToWaveTrough = false;
}

void V_WaterEffect::SetTiedToWaveTrough(bool on)
{
    m_IsTiedToWaveTrough = on;
    if (on)
        m_IsTiedToWavePeak = false;
}

void V_WaterEffect::SetWaveIndex(uint32_t waveIndex)
{
    V_ASSERT(m_pWater);
    // The null test keeps this check from reading through a null water if execution goes on after
    // the assertion above.
    V_ASSERT(!m_pWater || waveIndex < m_pWater->GetNumWaveFunctions());
    m_WaveIndex = waveIndex;
}

bool V_WaterEffect::Save(V_File& file) const
{
    V_ASSERT(file.IsOpenWritable());
    if (!file.IsOpenWritable())
        return false;
    // The order is the file format and must match Load. A record takes 4 + 4 + 24 + 3 + 4 + 1 + 4
    // = 44 bytes, the figure the water reader uses as MIN_EFFECT_RECORD_SIZE, so a change of
    // fields touches that constant too. The chain stops at the first failed write, leaving a
    // partial record behind.
    return V_WriteU32(file, EFFECT_VERSION) && V_WriteI32(file, m_EffectID) && V_WriteF32(file, m_Density) &&
           V_WriteF32(file, m_Frequency) && V_WriteF32(file, m_RangeMin) && V_WriteF32(file, m_RangeMax) &&
           V_WriteF32(file, m_MinNormalAngle) && V_WriteF32(file, m_MaxNormalAngle) &&
           V_WriteU8(file, m_IsTiedToWavePeak) && V_WriteU8(file, m_IsTiedToWaveTrough) &&
           V_WriteU8(file, m_OrientToWaveDirection) && V_WriteU32(file, m_WaveIndex) &&
           V_WriteU8(file, m_IsTiedToLightDirection) && V_WriteF32(file, m_ConeAngle);
}

// The light index is not stored: a loaded effect follows light 0.
bool V_WaterEffect::Load(V_Water* pWater, V_File& file)
{
    V_ASSERT(pWater);
    V_ASSERT(file.IsOpen());
    uint32_t version = 0;
    int32_t effectID = -1;
    // These checks come before Init, so a null water, a closed file or a wrong version leaves the
    // effect as it was. A failure further down leaves it reset and partly filled.
    if (!pWater || !file.IsOpen() || !V_ReadU32(file, version) || version != EFFECT_VERSION ||
        !V_ReadI32(file, effectID))
        return false;
    Init(pWater, effectID);
    // Flags are stored as single bytes and read into locals first; a byte other than 0 counts as
    // true.
    uint8_t peak = 0, trough = 0, orient = 0, light = 0;
    if (!V_ReadF32(file, m_Density) || !V_ReadF32(file, m_Frequency) || !V_ReadF32(file, m_RangeMin) ||
        !V_ReadF32(file, m_RangeMax) || !V_ReadF32(file, m_MinNormalAngle) || !V_ReadF32(file, m_MaxNormalAngle) ||
        !V_ReadU8(file, peak) || !V_ReadU8(file, trough) || !V_ReadU8(file, orient) ||
        !V_ReadU32(file, m_WaveIndex) || !V_ReadU8(file, light) || !V_ReadF32(file, m_ConeAngle))
        return false;
    m_IsTiedToWavePeak = peak != 0;
    m_IsTiedToWaveTrough = trough != 0;
    m_OrientToWaveDirection = orient != 0;
    m_IsTiedToLightDirection = light != 0;
    return true;
}
