#pragma once
// An effect resource placed on a water surface: its density, frequency, ranges, normal-angle window and its coupling
// to a wave or a light. The water keeps, stores and answers these values; it never plays the effect.

#include "V_Standard/files/V_File.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class V_Water;

class V_WaterEffect
{
public:
    V_WaterEffect();
    ~V_WaterEffect() { Reset(); }

    void Reset();
    void Init(V_Water* pWater, int32_t effectID);

    // Another identifier drops the run-time handle of the old one.
    void SetEffectID(int32_t effectID);
    void SetDensity(float value);
    void SetFrequency(float value);
    void SetRangeMin(float value);
    void SetRangeMax(float value);
    void SetMinNormalAngle(float value);
    void SetMaxNormalAngle(float value);
    void SetConeAngle(float value);
    // At most one of peak and trough is set: setting one clears the other.
    void SetTiedToWavePeak(bool on);
    void SetTiedToWaveTrough(bool on);
    void SetOrientToWaveDirection(bool on) { m_OrientToWaveDirection = on; }
    void SetTiedToLightDirection(bool on) { m_IsTiedToLightDirection = on; }
    void SetLightIndex(uint32_t index) { m_LightIndex = index; }
    void SetWaveIndex(uint32_t waveIndex);

    bool Save(V_File& file) const;
    bool Load(V_Water* pWater, V_File& file);

    V_Water* m_pWater;
    int32_t m_EffectID;
    void* m_hEffect;
    float m_Density;
    float m_Frequency;
    float m_RangeMin;
    float m_RangeMax;
    float m_MinNormalAngle;
    float m_MaxNormalAngle;
    uint32_t m_WaveIndex;
    bool m_IsTiedToWavePeak;
    bool m_IsTiedToWaveTrough;
    bool m_OrientToWaveDirection;
    bool m_IsTiedToLightDirection;
    uint32_t m_LightIndex;
    float m_ConeAngle;
};
