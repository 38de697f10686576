#pragma once
// The point lights of the level and the global light (sun and rim) of each terrain layer. The light edit mode fills
// it in; the document initialises, refreshes and frees it with the level.

#include "editor/lights/Editor_GlobalLight.h"
#include "editor/lights/Editor_Light.h"
#include "editor/lights/Editor_LitObjectDrawer.h"
#include "editor/placeables/Editor_PlaceableManager.h"

#include <cstdint>

// At most this many point lights on a map, both layers together.
inline constexpr uint32_t MAX_LIGHTS_PER_MAP = 512;

class Editor_LightManager : public Editor_PlaceableManager
{
public:
    Editor_LightManager();
    // Every layer's global light starts afresh.
    void Init();
    // Deletes every point light; the global lights give their engine lights back.
    void Free();
    // Gives the sun and rim lights of every layer their values, enabled on the current layer only.
    void ApplyGlobalLights();
    // Applies every layer's global light, enables the point lights of the current layer only and puts the enabled
    // lights on the device.
    void RefreshAllLights();
    Editor_GlobalLight* GetGlobalLight(uint32_t terrainLayer);
    // The point lights of the layer take their colour, range and attenuations at the time of day.
    void UpdateLayerLights(uint32_t terrainLayer, float time);
    // A point light without an engine light gets one, set for its layer's time of day; false when none is free
    // or the engine's lights are not there yet.
    bool GiveEngineLight(Editor_Light& light);
    // The engine's lights in use, highest priority first.
    static void SortEngineLights();
    // 1 when A's priority is higher, -1 when lower, 0 when equal.
    static int32_t CompareLightPriority(const V_Light* pLightA, const V_Light* pLightB);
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

