#pragma once
// Grids in the z = 0 plane: lines centred on the origin, and points from the origin.

#include "V_Rasterizer/V_RUT.h"

class V_RUTGrid
{
public:
    V_RUTGrid() = delete;
    // rows + 1 lines along x, then columns + 1 along y, drawn in lists of at most 512 lines.
    static void DrawLines(uint32_t columns, uint32_t rows, float cellSize, const V_Color& color);
    // (columns + 1) x (rows + 1) points, rows outermost, in lists of at most 1024 points.
    static void DrawPoints(uint32_t columns, uint32_t rows, float spacing, const V_Color& color);
};
