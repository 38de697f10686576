#pragma once
// The colour record of one mesh of a placed model: the material colours and their sources, the tint handed to the
// mesh drawer, and the colours the key frames modulate them by.

#include "V_Standard/math/V_Color.h"

#include <cstdint>

struct V_ModelColorData
{
    V_ColorFloat m_Diffuse = V_ColorFloat(V_COLOR_WHITE);
    V_ColorFloat m_Ambient = V_ColorFloat(V_COLOR_WHITE);
    V_ColorFloat m_Specular = V_ColorFloat(V_COLOR_WHITE);
    V_ColorFloat m_Emissive = V_ColorFloat(V_COLOR_WHITE);
    V_Color m_TintColor = V_COLOR_WHITE;
    float m_Power = 0.0f;
    // 0 the material, 1 the vertex diffuse colour, 2 the vertex specular colour.
    uint32_t m_DiffuseSource = 0;
    uint32_t m_AmbientSource = 0;
    uint32_t m_SpecularSource = 0;
    uint32_t m_EmissiveSource = 0;
    // Diffuse, ambient, specular, emissive and tint, as the key frames set them.
    V_Color m_KeyFrameColors[5] = {V_COLOR_WHITE, V_COLOR_WHITE, V_COLOR_WHITE, V_COLOR_WHITE, V_COLOR_WHITE};
    float m_KeyFrameScale = 1.0f;
};
