#pragma once
// One grid vertex of a terrain (the water surface keeps the same record): its height above the base height, its two
// colours, its normal, the planes of the two triangles of the tile it is the first corner of, and two flag words.
// Of these the level file keeps height, colours and flags; normal and planes are rebuilt from the heights.

#include "V_Standard/geometry/V_Plane.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

// Bits 16 to 21 of the flags word: the vertex's shadow value, 0 (lit) to 63 (full shadow).
inline constexpr uint32_t V_TERRAIN_SHADOW_SHIFT = 16;
inline constexpr uint32_t V_TERRAIN_SHADOW_MASK = 0x3Fu << V_TERRAIN_SHADOW_SHIFT;
inline constexpr uint32_t V_TERRAIN_MAX_SHADOW_VALUE = 63;

class V_TerrainVertex
{
public:
    float m_Height;
    V_Color m_DiffuseColor;
    V_Color m_SpecularColor;
    V_Vector m_Normal;
    // The tile's two triangles, split along its P10–P01 diagonal: the plane through P11 and the one through P00.
    V_Plane m_UpperRightPlane;
    V_Plane m_LowerLeftPlane;
    uint32_t m_Flags;
    // Not read by the engine; the editor keeps a lake ID in the upper 16 bits and a grass mark in bit 4.
    uint32_t m_ApplicationFlags;

    // In line: a level's grid constructs hundreds of thousands at a time.
    V_TerrainVertex() { Reset(); }
    void Reset()
    {
        m_Height = 0.0f;
        m_DiffuseColor = V_Color(0xFFFFFFFFu);
        m_SpecularColor = V_Color(0xFF000000u);
        m_Normal = V_VECTOR_Z_AXIS;
        m_UpperRightPlane.m_Normal = V_VECTOR_Z_AXIS;
        m_UpperRightPlane.d = 0.0f;
        m_LowerLeftPlane.m_Normal = V_VECTOR_Z_AXIS;
        m_LowerLeftPlane.d = 0.0f;
        m_Flags = 0;
        m_ApplicationFlags = 0;
    }
    uint32_t GetShadowValue() const { return (m_Flags & V_TERRAIN_SHADOW_MASK) >> V_TERRAIN_SHADOW_SHIFT; }
};

static_assert(sizeof(V_TerrainVertex) == 112);

// What the position stream takes of a vertex besides x and y, in its order: the height, then the normal. The terrain
// keeps one beside each record, so that refreshing the stream after an edit reads 16 bytes a vertex, not 112.
struct V_TerrainVertexShape
{
    float m_Height = 0.0f;
    float m_Normal[3] = {};
};
