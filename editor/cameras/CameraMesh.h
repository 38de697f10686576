#pragma once
// The smoothed height surface the game camera glides over, one per terrain layer: a vertex on every second terrain
// vertex each way, and the camera planes the designer lays over the ground to lift it.

#include "V_Standard/math/V_Vector.h"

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
};

// A layer's mesh has a vertex on every second terrain vertex each way.
inline uint32_t CameraMeshVertexCount(uint32_t terrainVertexCount)
{
    return terrainVertexCount / 2 + 1;
}
