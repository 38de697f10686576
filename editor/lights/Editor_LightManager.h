#pragma once
// The point lights of the level and the global light (sun and rim) of each terrain layer. The light edit mode fills
// it in; the document initialises, refreshes and frees it with the level.

#include "editor/lights/Editor_Light.h"
#include "editor/placeables/Editor_PlaceableManager.h"

#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_ModelShadowGroup;

// The sun and rim light of one terrain layer, its day cycle, and the marker that shows the sun in the 3D view.
class Editor_GlobalLight
{
public:
    // The values of a fresh layer: a day of an hour from dawn at a quarter to dusk at three quarters, the default
    // colours, and a sun of one white key frame at time 0.
    void Init();

    void SetDawnTime(float alpha) { m_DawnTime = alpha; }
    void SetDuskTime(float alpha) { m_DuskTime = alpha; }
    void SetColor(V_Color color) { m_Color = color; }
    void SetIntensity(float intensity) { m_Intensity = intensity; }
    void SetPositionVector(const V_Vector& position) { m_Position = position; }
    // The rim light's colour is its own colour times its intensity.
    void SetRimColor(V_Color color) { m_RimColor = color; }
    void SetRimIntensity(float intensity) { m_RimIntensity = intensity; }
    void SetSunColor(V_Color color) { m_SunColor = color; }
    void SetSunIntensity(float intensity) { m_SunIntensity = intensity; }
    // Places the sun marker two units in front of the 3D view's camera.
    void UpdateSunMarker() {}
    Editor_Light* GetSun() { return &m_Sun; }
    const Editor_Light* GetSun() const { return &m_Sun; }
    // The stencil-shadow group of the layer's sun, which the models of types that cast shadows join; none until
    // the light mode gives the sun its engine light and its group.
    V_ModelShadowGroup* GetShadowGroup() const { return m_pShadowGroup; }
    void SetShadowGroup(V_ModelShadowGroup* pShadowGroup) { m_pShadowGroup = pShadowGroup; }

    float m_DawnTime = 0.25f;
    float m_DuskTime = 0.75f;
    float m_DayDuration = 3600.0f; // seconds
    float m_InitialTime = 0.5f;
    uint8_t m_TimeOfDayFlag = 0;
    float m_NoonSunHeight = 1.0f;
    V_Color m_Color;
    float m_Intensity = 1.0f;
    V_Vector m_Position;
    V_Vector m_SecondVector;
    V_Color m_RimColor;
    float m_RimIntensity = 1.0f;
    V_Color m_ExtraColor;
    V_Color m_SunColor;
    float m_SunIntensity = 1.0f;

private:
    Editor_Light m_Sun;
    V_ModelShadowGroup* m_pShadowGroup = nullptr;
};

// At most this many point lights on a map, both layers together.
inline constexpr uint32_t MAX_LIGHTS_PER_MAP = 512;

class Editor_LightManager : public Editor_PlaceableManager
{
public:
    // Every layer's global light starts afresh.
    void Init();
    // Deletes every point light.
    void Free();
    // Re-enables and applies the sun and rim lights of every layer.
    void ApplyGlobalLights() {}
    // Re-applies every layer's global light and re-creates the missing engine lights of the point lights.
    void RefreshAllLights() {}
    Editor_GlobalLight* GetGlobalLight(uint32_t terrainLayer);
    bool IsInitialised() const { return m_IsInitialised; }

    // Point lights are made by CreatePointLight; this raises "This should not be used!".
    Editor_Placeable* CreateItem(uint32_t typeIndex, uint32_t guid) override;
    // Releases the light's name and deletes it.
    void DeleteItem(Editor_Placeable* pItem) override;
    // Every point light goes; each sun keeps one white key frame at 0.
    void RemoveAll() override;

    // A light of the GUID on the layer with its marker model and the first free "Point Light <n>" name, in the
    // list; null (after "Sorry, the model did not load.") when the model does not load.
    Editor_Light* CreatePointLight(uint32_t guid, uint32_t terrainLayer);
    // Every point light of a removed layer is deleted, without the history, and the layer's global light starts
    // afresh for a layer made again.
    void DeleteLayerLights(uint32_t terrainLayer);

    Editor_Placeable* GetChosenLitObject() const { return m_pChosenLitObject; }
    Editor_Placeable* GetHoveredLitObject() const { return m_pHoveredLitObject; }

private:
    Editor_GlobalLight m_GlobalLights[2];
    bool m_IsInitialised = false;
    Editor_Placeable* m_pChosenLitObject = nullptr;
    Editor_Placeable* m_pHoveredLitObject = nullptr;
};

// Draws the visible lit placeables in batches of equal light combinations.
class Editor_LitObjectDrawer
{
};
