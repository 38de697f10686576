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
    // Copied with the entry; the view's own word.
    uint32_t m_Spare;
};
