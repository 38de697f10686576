#pragma once
// The point lights of the level and the global light (sun and rim) of each terrain layer. The light edit mode fills
// it in; the document initialises, refreshes and frees it with the level. In the light mode it also marks which
// lights reach the lit object chosen with the cursor, and which objects the selected lights reach.

#include "editor/lights/Editor_GlobalLight.h"
#include "editor/lights/Editor_Light.h"
#include "editor/lights/Editor_LitObjectDrawer.h"
#include "editor/placeables/Editor_PlaceableManager.h"

#include "V_Standard/system/V_Limits.h"
#include "win32/Win32Types.h"

#include <cstdint>

// At most this many point lights on a map, both layers together.
inline constexpr uint32_t MAX_LIGHTS_PER_MAP = 512;
// The history icon of the light commands.
inline constexpr int32_t LIGHT_COMMAND_ICON = 16;
// What the light mode tells the views, with the edit (5) or view (9) hint.
inline constexpr uintptr_t LIGHT_CODE_DELETE_SELECTED = 40;
inline constexpr uintptr_t LIGHT_CODE_PLACED = 41;
inline constexpr uintptr_t LIGHT_CODE_SELECTION = 42;
inline constexpr uintptr_t LIGHT_CODE_DELETED = 43;
inline constexpr uintptr_t LIGHT_CODE_CHANGED = 44;
// A pasted or placed light stands this far above the ground.
inline constexpr float LIGHT_PLACE_HEIGHT = 2.0f;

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
    // Null for a layer without a global light.
    Editor_GlobalLight* GetGlobalLight(uint32_t terrainLayer);
    // The layer's global light starts afresh, its engine lights given back first (a layer made again).
    void CreateGlobalLight(uint32_t terrainLayer);
    // The layer has no global light any more: its engine lights go back to the free lights.
    void DestroyGlobalLight(uint32_t terrainLayer);
    // The time of day at which the layer's lights are shown: its global light's; 0 without one.
    float GetLayerTime(uint32_t terrainLayer);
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
    // Releases the light's name and engine light and deletes it.
    void DeleteItem(Editor_Placeable* pItem) override;
    // Every point light goes, its engine light back to the free lights; each sun keeps one white key frame at 0.
    void RemoveAll() override;

    // A light of the GUID on the layer with its marker model and the first free "Point Light <n>" name, in the
    // list; null (after "Sorry, the model did not load.") when the model does not load. Its engine light shows the
    // key frame nearest the layer's time of day.
    Editor_Light* CreatePointLight(uint32_t guid, uint32_t terrainLayer);
    // Every point light of a removed layer is deleted, without the history, and so is the layer's global light.
    void DeleteLayerLights(uint32_t terrainLayer);
    // The copied lights around the 3D view's pick point as they lay around their centre, clamped to the current
    // layer's ground, as one history step; they become the selection.
    void PasteLights();
    // The light moves to the position; one that does not follow the ground keeps its new height above it.
    void MoveLightTo(Editor_Light& light, const V_Vector& position);

    // A click in the light mode (toggle with Shift, add with Ctrl): a light hit lets go of the chosen object.
    bool SelectAt(const V_Vector& start, const V_Vector& end, bool toggle, bool add);
    // The rubber band: a selection that is not empty lets go of the chosen object.
    void SelectInFrustum(const RECT& rect);
    // The lit object under the cursor ray becomes the hovered one (none when the ray meets none).
    void PickObject(const V_Vector& start, const V_Vector& direction);
    // The hovered object becomes the chosen one, shown selected; false, with nothing chosen, without one.
    bool ChooseHoveredObject();
    // With Show Colliding Objects, the units, objects and buildings in view that a selected light reaches are
    // marked; without it every mark is cleared.
    void MarkObjectsLitBySelection();
    // With Show Colliding Lights, the lights in view that reach the chosen object are marked; without it, or
    // without a chosen object, every mark is cleared.
    void MarkLightsOfChosenObject();

    // Kept by GUID: an object deleted elsewhere is simply no longer there.
    Editor_Placeable* GetChosenLitObject() const;
    Editor_Placeable* GetHoveredLitObject() const;

private:
    // The object of the hub with the GUID; null for none.
    Editor_Placeable* FindLitObject(uint32_t guid) const;
    // The chosen object is deselected and let go.
    void ForgetChosenObject();

    Editor_GlobalLight m_GlobalLights[2];
    bool m_HasGlobalLight[2] = {true, true};
    bool m_IsInitialised = false;
    uint32_t m_ChosenLitObjectGUID = V_MAX_ULONG;
    uint32_t m_HoveredLitObjectGUID = V_MAX_ULONG;
};
