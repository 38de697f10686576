/*
 * Puts a vertex into its default state: level with the base height, white diffuse colour, upright
 * normal and planes, flags cleared.
 */
#include "V_Terrain/V_TerrainVertex.h"

void V_TerrainVertex::Reset()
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
