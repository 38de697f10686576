#pragma once
// The smoothed height surface the game camera glides over, one per terrain layer: a vertex on every second terrain
// vertex each way, and the camera planes the designer lays over the ground to lift it.

#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

struct CameraMeshVertex
{
    // Relative to the terrain's base height, as the terrain's own vertex heights are.
    float m_Height = 0.0f;
    V_Vector m_Normal;
    // The two triangles of the cell whose first corner the vertex is: A = (i, j), (i + 1, j), (i, j + 1) and
    // B = (i + 1, j), (i + 1, j + 1), (i, j + 1); each a unit normal and a distance.
    V_Vector m_PlaneNormals[2];
    float m_PlaneDistances[2] = {};
};

// A rectangle of terrain vertices (first column and row included, last ones not) whose camera height runs across
// its columns from the first height to the second.
struct CameraPlane
{
    uint32_t m_TerrainLayer = 0;
    float m_FirstColumn = 0.0f, m_LastColumn = 0.0f;
    float m_FirstRow = 0.0f, m_LastRow = 0.0f;
    float m_Heights[2] = {};
    // The camera panel's list shows planes by name and highlights the chosen ones.
    V_String m_Name;
    bool m_IsHighlighted = false;
};

// A rectangle of mesh vertices, first and last columns and rows included; empty until a vertex is added.
struct CameraMeshArea
{
    void Add(uint32_t column, uint32_t row)
    {
        m_FirstColumn = column < m_FirstColumn ? column : m_FirstColumn;
        m_LastColumn = column > m_LastColumn ? column : m_LastColumn;
        m_FirstRow = row < m_FirstRow ? row : m_FirstRow;
        m_LastRow = row > m_LastRow ? row : m_LastRow;
    }
    void Add(const CameraMeshArea& other)
    {
        if (other.IsEmpty())
            return;
        Add(other.m_FirstColumn, other.m_FirstRow);
        Add(other.m_LastColumn, other.m_LastRow);
    }
    bool IsEmpty() const { return m_FirstColumn > m_LastColumn || m_FirstRow > m_LastRow; }

    uint32_t m_FirstColumn = 0xFFFFFFFFu;
    uint32_t m_FirstRow = 0xFFFFFFFFu;
    uint32_t m_LastColumn = 0;
    uint32_t m_LastRow = 0;
};

// A layer's mesh has a vertex on every second terrain vertex each way.
inline uint32_t CameraMeshVertexCount(uint32_t terrainVertexCount)
{
    return terrainVertexCount / 2 + 1;
}
