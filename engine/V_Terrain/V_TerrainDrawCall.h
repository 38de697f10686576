#pragma once
// A draw-call record the terrain keeps a hundred of and only ever clears.

#include <cstdint>

inline constexpr uint32_t V_TERRAIN_NUM_DRAW_CALLS = 100;

class V_TerrainDrawCall
{
public:
    uint32_t m_First = 0;
    uint32_t m_Second = 0;
    uint8_t m_Block[640] = {};
    uint8_t m_Tail[40] = {};

    void Reset() { *this = V_TerrainDrawCall(); }
};
