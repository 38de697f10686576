#pragma once
// The engine's lights and the device's eight fixed-function light slots: lights are handed out as handles, a light
// is activated by giving it a free slot, and the set of active lights can be saved, replaced and restored around
// the drawing of lit objects and put back after a device reset.

#include "V_Rasterizer/scene/V_Light.h"
#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/containers/V_PoolList.h"

#include <cstdint>

// The node of a light on the manager's used list.
using V_LightHandle = V_PointerList<V_Light>::Node*;
using V_LightHandleList = V_CopyList<V_LightHandle>;

constexpr uint32_t V_MAX_DEVICE_LIGHTS = 8;

// One device light: its Direct3D index and the light in it (none when free).
struct V_LightSlot
{
    uint32_t m_Index = 0;
    V_LightHandle m_hLight = V_INVALID_HANDLE;
};

class V_LightManager
{
public:
    V_LightManager() = delete;

    // With ownsLights the manager makes its own lights; without, the owner adds them with AddLight.
    static void Init(bool ownsLights);
    static void Kill();
    static bool AddLight(V_Light* pLight);
    static uint32_t GetMemorySize();

    static V_LightHandle CreateLight(V_LIGHT_TYPE type);
    static void DestroyLight(V_LightHandle hLight);
    static V_Light* GetLight(V_LightHandle hLight) { return hLight != V_INVALID_HANDLE ? hLight->element : nullptr; }
    static void SetPrimaryLight(V_LightHandle hLight);
    static V_LightHandle GetPrimaryLight();
    static void SortLights(V_CompareFunc<V_Light> compare, bool isAscending);
    static void SortLights(bool isAscending);
    static V_PointerList<V_Light>& GetUsedLights() { return m_UsedLights; }
    static V_PointerList<V_Light>& GetAvailableLights() { return m_AvailableLights; }

    static bool ActivateLight(V_LightHandle hLight);
    static void DeactivateLight(V_LightHandle hLight);
    static void DeactivateAllLights();
    static void UpdateLight(V_LightHandle hLight, bool notify);
    static void SetActiveLights(V_LightHandleList& lights);
    static void GetActiveLights(V_LightHandleList& lights);
    static void ActivateEnabledLights();
    // Around a device reset: the device lights go off and come back without the slots forgetting their lights.
    static void DisableDeviceLights();
    static void RestoreLights();
    // Device lights mirrored in the rasterizer's reflection plane; returns the former setting.
    static bool SetLightReflection(bool reflect);
    static bool IsLightReflectionEnabled() { return m_ReflectLights; }
    // The device slots in use, in their list order (the shader lights are packed from them).
    static V_PoolList<V_LightSlot>& GetDeviceSlots() { return m_Slots; }

private:
    static V_LightSlot* FindSlot(V_LightHandle hLight, V_PoolList<V_LightSlot>::Node*& hSlot);
    // Each reports a failed device call with the rasterizer error given.
    static bool SetDeviceLight(const V_LightSlot& slot, int32_t error);
    static bool EnableDeviceLight(const V_LightSlot& slot, bool enable, int32_t error);
    static void LightsChanged();

    static bool m_OwnsLights;
    static uint32_t m_MaxLights;
    static V_PointerList<V_Light> m_UsedLights;
    static V_PointerList<V_Light> m_AvailableLights;
    static V_Light* m_pOwnedLights;
    static V_PoolList<V_LightSlot> m_Slots;
    static V_LightSlot m_SlotStore[V_MAX_DEVICE_LIGHTS];
    static bool m_ReflectLights;
};
