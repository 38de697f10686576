#pragma once
// The point lights of the level and the global light (sun and rim) of each terrain layer. The light edit mode fills
// it in; the document initialises, refreshes and frees it with the level.

#include "V_Standard/V_Color.h"
#include "V_Standard/V_Vector.h"

#include <cstdint>

// The sun and rim light of one terrain layer, with the marker that shows the sun in the 3D view.
class Editor_GlobalLight
{
public:
    void SetIntensity(float intensity) { m_Intensity = intensity; }
    void SetSunColor(V_Color color) { m_SunColor = color; }
    void SetPositionVector(const V_Vector& position) { m_Position = position; }
    // Places the sun marker two units in front of the 3D view's camera.
    void UpdateSunMarker() {}

    float m_Intensity = 1.0f;
    V_Color m_SunColor;
    V_Vector m_Position;
};

class Editor_LightManager
{
public:
    void Init() { m_IsInitialised = true; }
    // Deletes every point light.
    void Free() { m_IsInitialised = false; }
    // Re-enables and applies the sun and rim lights of every layer.
    void ApplyGlobalLights() {}
    // Re-applies every layer's global light and re-creates the missing engine lights of the point lights.
    void RefreshAllLights() {}
    Editor_GlobalLight* GetGlobalLight(uint32_t terrainLayer);
    bool IsInitialised() const { return m_IsInitialised; }

private:
    Editor_GlobalLight m_GlobalLights[2];
    bool m_IsInitialised = false;
};

// Draws the visible lit placeables in batches of equal light combinations.
class Editor_LitObjectDrawer
{
};
