/*
 * Generates flat grids in the z = 0 plane anew on each call. The solid form writes unindexed
 * triangles straight into a locked buffer and draws them itself, while lines and points are handed
 * vertex by vertex to a V_RUTColorBatch on one shared buffer. The solid and line forms are centred
 * by starting at minus half the total size; the points start at the origin.
 */
#include "V_Rasterizer/rut/V_RUTGrid.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>

namespace
{
// D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1.
struct TexturedVertex
{
    float x, y, z;
    float nx, ny, nz;
    DWORD color;
    float u, v;
};

// The shared buffer holds six vertices for each of 64 × 64 cells.
constexpr uint32_t kMaxSolidCells = 64;
} // namespace

void V_RUTGrid::DrawSolid(uint32_t columns, uint32_t rows, float cellSize, const V_Color& color, HVMATERIAL hMaterial)
{
    // Clamping comes before the extents are worked out, so a reduced grid is still centred and
    // keeps its cell size. A count of 0 becomes one cell.
    columns = std::clamp<uint32_t>(columns, 1, kMaxSolidCells);
    rows = std::clamp<uint32_t>(rows, 1, kMaxSolidCells);
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetRUTVertexBuffer(V_RUT_VB_SOLID_GRID);
    V_ASSERT(pVertexBuffer);
    if (pVertexBuffer == nullptr)
        return;
    V_Rasterizer::SetMaterial(hMaterial);
    auto* pVerts = V_RUT::LockVertices<TexturedVertex>(pVertexBuffer);
    if (pVerts == nullptr)
        return;
    // With 3 columns of size 2, left is -3 and the cells start at x = -3, -1 and 1.
    const float left = -static_cast<float>(columns) * cellSize / 2.0f;
    const float bottom = -static_cast<float>(rows) * cellSize / 2.0f;
    const DWORD packed = color.GetPacked();
    TexturedVertex* pCurVert = pVerts;
    for (uint32_t row = 0; row < rows; ++row)
    {
        const float y0 = bottom + static_cast<float>(row) * cellSize;
        const float y1 = y0 + cellSize;
        for (uint32_t column = 0; column < columns; ++column)
        {
            const float x0 = left + static_cast<float>(column) * cellSize;
            const float x1 = x0 + cellSize;
            // Both triangles run counter-clockwise seen from +z. Without an index buffer the two
            // corners on the shared diagonal are written twice, making six vertices per cell.
            const TexturedVertex cell[6] = {
                {x0, y0, 0, 0, 0, 1, packed, 0, 1}, {x1, y0, 0, 0, 0, 1, packed, 1, 1},
                {x0, y1, 0, 0, 0, 1, packed, 0, 0}, {x1, y0, 0, 0, 0, 1, packed, 1, 1},
                {x1, y1, 0, 0, 0, 1, packed, 1, 0}, {x0, y1, 0, 0, 0, 1, packed, 0, 0}};
            pCurVert = std::copy(cell, cell + 6, pCurVert);
        }
    }
    pVertexBuffer->Unlock();
    V_Rasterizer::DrawTriangleList(pVertexBuffer, 2 * columns * rows);
}

void V_RUTGrid::DrawLines(uint32_t columns, uint32_t rows, float cellSize, const V_Color& color)
{
    const float left = -static_cast<float>(columns) * cellSize / 2.0f;
    const float bottom = -static_cast<float>(rows) * cellSize / 2.0f;
    const DWORD packed = color.GetPacked();
    V_RUTColorBatch lines(V_RUT_VB_GRID, D3DPT_LINELIST);
    for (uint32_t row = 0; row <= rows; ++row)
    {
        const float y = bottom + static_cast<float>(row) * cellSize;
        lines.Add(V_Vector(left, y, 0.0f), packed);
        // The grid is symmetric about the origin, so negating left gives the right edge, as
        // negating bottom gives the top one below.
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
    // Both bounds are inclusive because points sit on cell corners: 3 columns at spacing 2 give x
    // = 0, 2, 4 and 6.
    for (uint32_t row = 0; row <= rows; ++row)
    {
        for (uint32_t column = 0; column <= columns; ++column)
            points.Add(V_Vector(static_cast<float>(column) * spacing, static_cast<float>(row) * spacing, 0.0f),
                       packed);
    }
}
