/*
 * Stores and loads one light key frame as a flat run of fields, so the two methods must name the
 * fields in the same order.
 */
#include "game/LightKeyFrameData.h"

#include "V_Standard/files/V_FileFields.h"

bool LightKeyFrameData::Write(V_File& file, bool withFlag) const
{
    return V_WriteF32(file, m_Time) && V_WriteU32(file, m_Color.GetPacked()) && V_WriteF32(file, m_Radius) &&
           V_WriteF32(file, m_Intensity) && V_WriteU8(file, m_IsEnabled) && V_WriteF32(file, m_ConstantAttenuation) &&
           V_WriteF32(file, m_LinearAttenuation) && V_WriteF32(file, m_QuadraticAttenuation) &&
           (!withFlag || V_WriteU8(file, m_KeyFrameFlag));
}

bool LightKeyFrameData::Read(V_File& file, bool withFlag)
{
    // The colour is read into a local first, so a failed read leaves m_Color alone, though fields
    // read before the failure may already be overwritten.
    uint32_t color = 0;
    if (!V_ReadF32(file, m_Time) || !V_ReadU32(file, color) || !V_ReadF32(file, m_Radius) ||
        !V_ReadF32(file, m_Intensity) || !V_ReadU8(file, m_IsEnabled) || !V_ReadF32(file, m_ConstantAttenuation) ||
        !V_ReadF32(file, m_LinearAttenuation) || !V_ReadF32(file, m_QuadraticAttenuation))
        return false;
    m_Color.SetPacked(color);
    return !withFlag || V_ReadU8(file, m_KeyFrameFlag);
}
