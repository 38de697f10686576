#pragma once
// World offsets to grid indices, shared by the terrain and the coarser grids that ride on its tiles. Every
// conversion truncates toward zero, as the engine's casts do.

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

// A negative value wraps as an unsigned index, so the bound checks of the grid refuse it; a value past the 32-bit
// range (or NaN) gives V_MAX_ULONG, which no grid reaches.
inline uint32_t V_TruncateToIndex(float value)
{
    if (!(value > -2147483648.0f && value < 4294967296.0f))
        return V_MAX_ULONG;
    return static_cast<uint32_t>(static_cast<int64_t>(value));
}

// For lookups that then clamp to the last row or column: a point before the origin is clamped to 0 instead of
// wrapping round to the far edge.
inline uint32_t V_ClampedTileIndex(float value)
{
    return value > 0.0f ? V_TruncateToIndex(value) : 0;
}

// The cell that holds a tile, in a row-major grid of cells of a few tiles each; a tile past the grid is in its
// last row or column.
inline uint32_t V_TerrainCellIndex(uint32_t tileX, uint32_t tileY, uint32_t tilesPerCellAcross,
                                   uint32_t tilesPerCellDeep, uint32_t cellsAcross, uint32_t cellsDeep)
{
    const uint32_t column = tileX / tilesPerCellAcross, row = tileY / tilesPerCellDeep;
    return (row < cellsDeep ? row : cellsDeep - 1) * cellsAcross + (column < cellsAcross ? column : cellsAcross - 1);
}

// The passes over a grid that run side by side (V_ParallelFor) give each thread at least this many vertices: a
// smaller grid is done on the caller's thread, where starting threads would cost more than they save.
inline constexpr uint32_t V_GRID_VERTS_PER_THREAD = 16384;
// The sphere refreshes of a brush step's trees, which read about a vertex for each one the step moved, give each
// thread at least this many.
inline constexpr uint32_t V_SPHERE_VERTS_PER_THREAD = 2048;
// The rewrites of a brush step's leaves in the trees' position streams, a 16-byte store a vertex, give each thread at
// least this many.
inline constexpr uint32_t V_SHAPE_VERTS_PER_THREAD = 4096;

// ⌈count / size⌉ for a size above 0.
inline uint32_t V_CeilDivide(uint32_t count, uint32_t size)
{
    return count / size + (count % size != 0 ? 1 : 0);
}

// A rectangle of grid vertices, both ends included; empty while first > last.
struct V_TerrainVertexRect
{
    uint32_t x0 = V_MAX_ULONG, y0 = V_MAX_ULONG, x1 = 0, y1 = 0;
    bool IsEmpty() const { return x0 > x1 || y0 > y1; }
    // Stores only what grows: a brush notes every vertex it writes, and a rectangle stored whole on each note (as
    // one wide store) stalls the next note's reads of its ends.
    void Add(uint32_t ax0, uint32_t ay0, uint32_t ax1, uint32_t ay1)
    {
        if (ax0 < x0)
            x0 = ax0;
        if (ay0 < y0)
            y0 = ay0;
        if (ax1 > x1)
            x1 = ax1;
        if (ay1 > y1)
            y1 = ay1;
    }
    void Clear() { *this = V_TerrainVertexRect(); }
};
