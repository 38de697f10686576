/*
 * Limits four floats to their ranges as they are set, and stores them unscaled behind a version
 * that is itself a float.
 */
#include "v_modelsystem/data/V_JointProperties.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/math/V_Clamp.h"

namespace
{
constexpr float kJointPropertiesVersion = 1.0f;
} // namespace

// The -1 must match exactly to be kept: -0.5 becomes 0 and 250 becomes 100.
void V_JointProperties::SetParameter0(float value)
{
    m_Parameter0 = value == -1.0f ? value : V_Clamp(value, 0.0f, 100.0f);
}

void V_JointProperties::SetParameter1(float value)
{
    m_Parameter1 = V_Clamp(value, 0.0f, 100.0f);
}

void V_JointProperties::SetParameter2(float value)
{
    m_Parameter2 = V_Clamp(value, 0.0f, 1.0f);
}

// The lower bound keeps the value above zero: 0 becomes 0.1.
void V_JointProperties::SetParameter3(float value)
{
    m_Parameter3 = V_Clamp(value, 0.1f, 10.0f);
}

bool V_JointProperties::Write(V_File& file) const
{
    return V_WriteF32(file, kJointPropertiesVersion) && V_WriteF32(file, m_Parameter0) &&
           V_WriteF32(file, m_Parameter1) && V_WriteF32(file, m_Parameter2) && V_WriteF32(file, m_Parameter3);
}

bool V_JointProperties::Read(V_File& file)
{
    // Comparing floats with == works here because 1.0 has an exact binary form.
    float version = 0.0f;
    return V_ReadF32(file, version) && version == kJointPropertiesVersion && V_ReadF32(file, m_Parameter0) &&
           V_ReadF32(file, m_Parameter1) && V_ReadF32(file, m_Parameter2) && V_ReadF32(file, m_Parameter3);
}
