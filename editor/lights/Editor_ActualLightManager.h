#pragma once
// The editor's table of engine lights. The engine's light manager hands out only these, so every light the scene
// is lit with (point lights, the suns and rim lights of the layers, the lights of effects) has a 16-bit light ID,
// its index here, by which lit objects and light combinations name it. Each frame the device's slots go to the
// enabled directional lights and then to the lights in view, highest priority first.

#include "editor/lights/Editor_ActualLight.h"

#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

class Editor_ActualLightManager
{
public:
    Editor_ActualLightManager() = delete;

    // Builds the table and gives it to the engine's light manager; false when it cannot be had.
    static bool Init();
    // The engine's light manager lets go of the table, which is deleted; both lists are emptied.
    static void Shutdown();
    static bool IsInitialized() { return m_pLights != nullptr; }
    // A free light of the type (point, spot or directional) in use; null when none is free or the type is refused.
    static V_LightHandle CreateLight(V_LIGHT_TYPE type);
    // Whether the handle is a light of the table now in use.
    static bool IsHandedOut(V_LightHandle hLight);
    // Back to the free lights; a directional light also leaves the directional list. Nothing for a handle not
    // handed out.
    static void DestroyLight(V_LightHandle hLight);
    // Null for a light not in use.
    static Editor_ActualLight* GetLight(uint16_t lightID);
    // The light's node in the engine's used list; null for a light not in use.
    static V_LightHandle GetLightHandle(uint16_t lightID);
    // The table entry, in use or not.
    static Editor_ActualLight* GetLightByIndex(uint32_t index);
    static uint32_t GetMaxLights() { return kMaxLights; }
    // The directional lights, then the lights in view, each by falling priority, into the device's slots until one
    // is refused.
    static void ActivateLights();

    // The point and spot lights the culler found in view this frame; the view empties it before culling.
    static V_PointerList<Editor_ActualLight> m_VisibleLights;
    // The directional lights handed out; whoever gives one back takes it off.
    static V_PointerList<Editor_ActualLight> m_DirectionalLights;

private:
    static constexpr uint32_t kMaxLights = 256;

    // Activates the list's enabled lights, highest priority first; false when the device refused one.
    static bool ActivateList(V_PointerList<Editor_ActualLight>& lights);

    static Editor_ActualLight* m_pLights;
};
