#pragma once
// A placed unit, building or object of the level, as the object edit mode keeps it.

#include "V_Standard/V_Limits.h"
#include "V_Standard/V_String.h"

#include <cstdint>

class Editor_Object
{
public:
    virtual ~Editor_Object() = default;

    // The GUID of the object the jump link is connected to; -1 when the object is no jump link.
    uint32_t GetJumpLinkTarget() const { return m_JumpLinkTarget; }
    const V_String& GetName() const { return m_Name; }

    uint32_t m_GUID = V_MAX_ULONG;
    uint32_t m_PathingCategory = V_MAX_ULONG;
    uint32_t m_JumpLinkTarget = V_MAX_ULONG;
    bool m_IsJumpLink = false;
    V_String m_Name;
};
