#pragma once
// What places a view: the viewport it draws into, the projection it sees through, and the eye, target and up it
// looks with. Cameras carry them and the rasterizer applies them.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

// The layout of D3DVIEWPORT9.
struct V_Viewport
{
    V_Viewport() = default;
    // Min and max z of this form are both 0.
    V_Viewport(uint32_t x, uint32_t y, uint32_t width, uint32_t height)
        : m_X(x), m_Y(y), m_Width(width), m_Height(height), m_MinZ(0.0f), m_MaxZ(0.0f)
    {
    }

    uint32_t m_X = 0;
    uint32_t m_Y = 0;
    uint32_t m_Width = 800;
    uint32_t m_Height = 600;
    float m_MinZ = 0.0f;
    float m_MaxZ = 1.0f;
};

struct V_ProjectionParameters
{
    // Horizontal, radians.
    float m_FieldOfView = 1.5707964f;
    // Width / height; never 0.
    float m_AspectRatio = 4.0f / 3.0f;
    float m_Near = 1.0f;
    float m_Far = 1000.0f;
    // The orthographic view volume.
    float m_Width = 0.0f;
    float m_Height = 0.0f;
};

struct V_ViewingParameters
{
    V_Vector m_Eye;
    V_Vector m_Target;
    V_Vector m_Up;
    V_ProjectionParameters m_Projection;
    V_Viewport m_Viewport;
};
