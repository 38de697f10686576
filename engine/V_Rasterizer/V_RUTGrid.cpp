/*
 * Feeds grid vertices to a colour batch on the shared grid buffer, in pairs for lines or singly
 * for points. No world matrix is set here, so the caller's current one places the grid.
 */
#include "V_Rasterizer/V_RUTGrid.h"

void V_RUTGrid::DrawLines(uint32_t columns, uint32_t rows, float cellSize, const V_Color& color)
{
    // Four columns of size 2 give left = -4, and -left = 4 is the other end.
    const float left = -static_cast<float>(columns) * cellSize / 2.0f;
    const float bottom = -static_cast<float>(rows) * cellSize / 2.0f;
    const DWORD packed = color.GetPacked();
    V_RUTColorBatch lines(V_RUT_VB_GRID, D3DPT_LINELIST);
    for (uint32_t row = 0; row <= rows; ++row)
    {
        const float y = bottom + static_cast<float>(row) * cellSize;
        lines.Add(V_Vector(left, y, 0.0f), packed);
        lines.Add(V_Vector(-left, y, 0.0f), packed);
    }
    for (uint32_t column = 0; column <= columns; ++column)
    {
        const float x = left + static_cast<float>(column) * cellSize;
        lines.Add(V_Vector(x, bottom, 0.0f), packed);
        lines.Add(V_Vector(x, -bottom, 0.0f), packed);
    }
}

void V_RUTGrid::DrawPoints(uint32_t columns, uint32_t rows, float spacing, const V_Color& color)
{
    const DWORD packed = color.GetPacked();
    V_RUTColorBatch points(V_RUT_VB_GRID, D3DPT_POINTLIST);
    // Both loops include their upper bound: 2 columns and 1 row give 3 x 2 = 6 points.
    for (uint32_t row = 0; row <= rows; ++row)
    {
        for (uint32_t column = 0; column <= columns; ++column)
            points.Add(V_Vector(static_cast<float>(column) * spacing, static_cast<float>(row) * spacing, 0.0f),
                       packed);
    }
}
