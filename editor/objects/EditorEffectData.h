#pragma once
// The type record of effects: one per row of the Effects table, indexed by row ID, which is also the ID of the
// row's effect data.

#include "V_Standard/text/V_String.h"

struct EditorEffectData
{
    V_String m_Name;
    bool m_IsPresent = false;
    V_String m_EnumName;
    V_String m_FileName;
    // The objects panel offers only the rows that have it.
    bool m_IsEditorPlaceable = false;
    bool m_IsMature = false;
    float m_ScaleMin = 0.0f;
    float m_ScaleMax = 0.0f;
};
