#pragma once
// Four per-joint values a model definition stores and copies for its tools; the model system does not interpret
// them. Each setter clamps to the value's range.

#include <cstdint>

class V_File;

class V_JointProperties
{
public:
    float GetParameter0() const { return m_Parameter0; }
    float GetParameter1() const { return m_Parameter1; }
    float GetParameter2() const { return m_Parameter2; }
    float GetParameter3() const { return m_Parameter3; }
    // -1 is kept as it is; anything else is clamped to 0 to 100.
    void SetParameter0(float value);
    void SetParameter1(float value);
    void SetParameter2(float value);
    void SetParameter3(float value);

    // The record: an f32 version 1.0, then the four values.
    bool Write(V_File& file) const;
    bool Read(V_File& file);

private:
    float m_Parameter0 = -1.0f;
    float m_Parameter1 = 0.0f;
    float m_Parameter2 = 0.0f;
    float m_Parameter3 = 1.0f;
};
