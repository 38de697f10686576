#pragma once
// A travelling sine wave of a water surface: it advances its phase with the clock and adds its displacement to the
// heights of the water's visible vertices.

#include "V_Standard/files/V_File.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_Water;

class V_WaterWaveFunction
{
public:
    V_WaterWaveFunction();
    ~V_WaterWaveFunction() { Reset(); }

    void Reset();
    void Init(V_Water* pWater, const V_Vector& direction, float amplitude, float wavelength);

    // Only the horizontal part of the direction is kept, at unit length (a zero vector stays zero).
    void SetDirection(const V_Vector& direction);
    void SetAmplitude(float value);
    void SetWavelength(float value);
    void SetSpeed(float value);
    void SetWindAffected(bool on) { m_IsWindAffected = on; }
    void SetDepthLimited(bool on) { m_IsDepthLimited = on; }

    void AdvancePhase(uint32_t elapsedMs);
    void ApplyDisplacement();

    bool Save(V_File& file) const;
    bool Load(V_Water* pWater, V_File& file);

    V_Water* m_pWater;
    float m_Amplitude;
    bool m_IsWindAffected;
    bool m_IsDepthLimited;
    float m_Wavelength;
    V_Vector m_Direction;
    float m_Speed;
    float m_Phase;
};
