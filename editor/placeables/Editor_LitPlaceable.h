#pragma once
// A placeable that point lights shine on (objects, buildings, units, dungeon rooms and caps). Each frame the
// lit-object drawer clears its light list, offers it the lights that reach it and asks it for its light
// combination: the shared, sorted set of light IDs it is drawn under. A full list keeps the most important lights.

#include "editor/placeables/Editor_Placeable.h"

#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Terrain/lit/V_LightCombination.h"

#include <cstdint>

class V_Light;

// The most lights one combination holds.
inline constexpr uint32_t MAX_LIGHTS_PER_COMBINATION = V_MAX_LIGHTS_PER_COMBINATION;

// What lit placeables and the terrain's lit leaves ask of the light edit mode: the engine light behind a light ID,
// the directional lights, the shared combination of a set of IDs and how many lights the device lights at once.
// The light mode installs the document's answers.
class Editor_LitPlaceableLights
{
public:
    virtual ~Editor_LitPlaceableLights() = default;
    // Null when no light in use has the ID.
    virtual V_Light* GetLight(uint16_t lightID) = 0;
    // The combination equal to the data, made on first request.
    virtual V_LightCombinationHandle AddLightCombination(const V_LightCombinationData& data) = 0;
    // The device's limit of lights enabled at once.
    virtual uint32_t GetMaxActiveLights();
    // The IDs of the directional lights handed out, in the order they are kept; none until the light mode says.
    virtual void GetDirectionalLightIDs(V_CopyList<uint16_t>& lightIDs);
    // The light's node in the engine's list of lights in use, which switching it on takes; null when none.
    V_LightHandle GetLightHandle(uint16_t lightID);
};

class Editor_LitPlaceable : public Editor_Placeable
{
public:
    Editor_LitPlaceable();
    ~Editor_LitPlaceable() override;

    // Clears the light list and the combination; the kinds' own resets also reset the placeable.
    void Reset() override;
    // No lights and no combination; the list is sized for the device's limit.
    void ClearLights();
    // Inserts the ID in ascending order; a full list takes it only in place of a less important light.
    void AddLight(uint16_t lightID);
    // The same for any ascending list of at most limit light IDs.
    static void InsertLight(V_CopyList<uint16_t>& lightIDs, uint16_t lightID, uint32_t limit);
    // The combination of the list, or none for an empty list (true then); false when none could be had.
    bool UpdateLightCombination();
    // 1 when A is the more important light, -1 when B is, 0 when they rank equal; directional lights outrank the
    // rest.
    static int32_t CompareLights(const V_Light* pLightA, const V_Light* pLightB);

    V_LightCombinationHandle GetLightCombination() const { return m_hLightCombination; }
    const V_CopyList<uint16_t>& GetLightIDs() const { return m_LightIDs; }
    bool HasLight(uint16_t lightID) const { return m_LightIDs.Find(lightID) != nullptr; }

    // The lights and combinations every lit placeable uses; null until the light mode installs them.
    static void SetLights(Editor_LitPlaceableLights* pLights) { s_pLights = pLights; }
    static Editor_LitPlaceableLights* GetLights() { return s_pLights; }
    // The most lights a list keeps: the device's limit, never above what one combination holds.
    static uint32_t GetLightLimit();

protected:
    V_LightCombinationHandle m_hLightCombination = V_INVALID_HANDLE;
    V_CopyList<uint16_t> m_LightIDs;

private:
    static V_Light* FindLight(uint16_t lightID);

    static Editor_LitPlaceableLights* s_pLights;
};
