#pragma once
// One vertex or grid point under the brush, as the 3D view lays the footprint out for the brush tools; the document
// keeps the current footprint and each brush command a copy of it. Also the entry of the terrain vertex selection.

#include <cstdint>

struct BrushFootprintEntry
{
    // The brush's weight here, 0 to 1.
    float m_Weight;
    // row × vertices across + column, in the edited layer's grid.
    uint32_t m_VertexIndex;
    uint32_t m_Column;
    uint32_t m_Row;
    // 1 on the footprint's outline: the first and last entry of each row, every entry of the first row and the last
    // entry of each column; else 0. A word, so that the entry keeps the size the commands count.
    uint32_t m_Edge;
};
