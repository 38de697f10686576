/*
 * Decides when a tool script event fires between two playback updates, and saves and loads the
 * event as a flat record led by a version word.
 */
#include "v_modelsystem/data/V_ToolScriptEvent.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
constexpr uint32_t kToolScriptEventVersion = 1;
}

bool V_ToolScriptEvent::IsTriggered(float currentAlpha, float previousAlpha, bool isForward, bool isLooping) const
{
    V_ASSERT(currentAlpha >= 0.0f && currentAlpha <= 1.0f);
    V_ASSERT(previousAlpha >= 0.0f && previousAlpha <= 1.0f);
    const float t = m_TriggerAlpha;
    const float c = currentAlpha;
    const float p = previousAlpha;
    if (isForward)
    {
        if (c >= p)
            return p <= t && t <= c;
        // The pass wrapped, so the covered range is two pieces: from 0.9 to 0.1, a trigger at 0.95
        // or 0.05 fires and one at 0.5 does not.
        return isLooping && (t >= p || t <= c);
    }
    if (c <= p)
        return c <= t && t <= p;
    return isLooping && (t >= c || t <= p);
}

// The field order is the file layout and must stay the same as in Read.
bool V_ToolScriptEvent::Write(V_File& file) const
{
    return V_WriteU32(file, kToolScriptEventVersion) && V_WriteI32(file, m_UserValue) && V_WriteF32(file, m_TriggerAlpha) &&
           V_WriteU32(file, m_Length) && V_WriteU32(file, m_Offset) && V_WriteU8(file, m_RaisesFlag) &&
           V_WriteU8(file, m_PassesFilter);
}

bool V_ToolScriptEvent::Read(V_File& file)
{
    // The version word is not checked: every version has this layout.
    uint32_t version = 0;
    if (!V_ReadU32(file, version) || !V_ReadI32(file, m_UserValue) || !V_ReadF32(file, m_TriggerAlpha) ||
        !V_ReadU32(file, m_Length) || !V_ReadU32(file, m_Offset) || !V_ReadU8(file, m_RaisesFlag) ||
        !V_ReadU8(file, m_PassesFilter))
        return false;
    // Runs only once every field is read; the callback gets the event itself and may change it.
    if (sm_ReadCallback)
        sm_ReadCallback(*this);
    return true;
}
