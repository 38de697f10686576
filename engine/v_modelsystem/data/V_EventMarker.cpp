/*
 * Writes and reads a marker as three consecutive fields; a read that fails on the last may already
 * have replaced the identifier.
 */
#include "v_modelsystem/data/V_EventMarker.h"

#include "V_Standard/files/V_FileFields.h"

namespace
{
constexpr uint32_t kEventMarkerVersion = 100;
}

bool V_EventMarker::Write(V_File& file) const
{
    return V_WriteU32(file, kEventMarkerVersion) && V_WriteU32(file, m_EventID) && V_WriteF32(file, m_Value);
}

bool V_EventMarker::Read(V_File& file)
{
    return V_ReadExpectedU32(file, kEventMarkerVersion) && V_ReadU32(file, m_EventID) && V_ReadF32(file, m_Value);
}
