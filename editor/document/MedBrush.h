#pragma once
// The brush shape of the brush tools: its id, name and weight grid. The brushes window edits it.

#include "V_Standard/text/V_String.h"

#include <cstdint>

class MedBrush
{
public:
    explicit MedBrush(uint32_t id) : m_ID(id) {}

    uint32_t m_ID;
    V_String m_Name;
};
