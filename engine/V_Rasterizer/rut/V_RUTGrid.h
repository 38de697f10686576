#pragma once
// Grids in the z = 0 plane: lit textured cells and lines centred on the origin, and points from the origin.

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Rasterizer/rut/V_RUT.h"

class V_RUTGrid
{
public:
    V_RUTGrid() = delete;
    // Two triangles per cell facing +z, each cell textured from u 0 to 1 along x and v 1 to 0 along y; columns and
    // rows are kept to 1..64. The material is made current first.
    static void DrawSolid(uint32_t columns, uint32_t rows, float cellSize, const V_Color& color, HVMATERIAL hMaterial);
    // rows + 1 lines along x, then columns + 1 along y, drawn in lists of at most 512 lines.
    static void DrawLines(uint32_t columns, uint32_t rows, float cellSize, const V_Color& color);
    // (columns + 1) x (rows + 1) points, rows outermost, in lists of at most 1024 points.
    static void DrawPoints(uint32_t columns, uint32_t rows, float spacing, const V_Color& color);
};
