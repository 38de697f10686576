/*
 * Keeps a store of lights and gives the active ones the device's eight light slots. CreateLight
 * moves a light from the available list to the used list, and its node there is the handle the
 * other methods take; DestroyLight moves it back. ActivateLight pairs a handle with a free slot
 * and sends the light to the device under the slot's index, and UpdateLight sends later changes of
 * an active light. Init has to run first, as it sizes the lists and fills the slot pool.
 * LightsChanged tells the shader-effect manager about changes to the device lights.
 */
#include "V_Rasterizer/scene/V_LightManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
// Sizes of the 32-bit layouts the memory reports count: one light, and the manager's own static members.
constexpr uint32_t kLightBytes = 160;
constexpr uint32_t kManagerBytes = 464;

using SlotNode = V_PoolList<V_LightSlot>::Node;
} // namespace

// Decides who frees the lights: when true they are the elements of m_pOwnedLights, when false they
// came through AddLight and stay the property of their owner.
bool V_LightManager::m_OwnsLights = true;
uint32_t V_LightManager::m_MaxLights = 256;
V_PointerList<V_Light> V_LightManager::m_UsedLights;
V_PointerList<V_Light> V_LightManager::m_AvailableLights;
V_Light* V_LightManager::m_pOwnedLights = nullptr;
V_PoolList<V_LightSlot> V_LightManager::m_Slots;
V_LightSlot V_LightManager::m_SlotStore[V_MAX_DEVICE_LIGHTS];
bool V_LightManager::m_ReflectLights = false;

void V_LightManager::Init(bool ownsLights)
{
    Kill();
    // Set after Kill, which puts the flag back to true.
    m_OwnsLights = ownsLights;
    m_UsedLights.Init(m_MaxLights, m_MaxLights);
    m_AvailableLights.Init(m_MaxLights, m_MaxLights);
    if (m_OwnsLights)
    {
        m_pOwnedLights = V_NewArray<V_Light>(m_MaxLights, V_THIS_FILE, __LINE__);
        for (uint32_t i = 0; i < m_MaxLights; ++i)
            m_AvailableLights.AddTail(&m_pOwnedLights[i]);
    }
    m_Slots.Init(V_MAX_DEVICE_LIGHTS);
    for (uint32_t i = 0; i < V_MAX_DEVICE_LIGHTS; ++i)
    {
        // The index is fixed here and activation later changes only the handle, so slot i stands
        // for device light i, 0 to 7, until the next Init.
        m_SlotStore[i] = {i, V_INVALID_HANDLE};
        m_Slots.AddToPool(&m_SlotStore[i]);
    }
}

// The slots hold handles, which are nodes of m_UsedLights, so they are emptied before that list is
// freed. Lights still in use get their defaults back, so those from AddLight return to their owner
// in that state. m_MaxLights and m_ReflectLights keep their values.
void V_LightManager::Kill()
{
    DeactivateAllLights();
    m_Slots.Destroy();
    for (V_Light* pLight = m_UsedLights.GetFirst(); pLight != nullptr; pLight = m_UsedLights.GetNext())
        pLight->SetDefaults();
    m_UsedLights.FreeAll();
    m_AvailableLights.FreeAll();
    if (m_pOwnedLights != nullptr)
        V_DeleteArray(m_pOwnedLights);
    m_pOwnedLights = nullptr;
    m_OwnsLights = true;
}

// Works only after Init(false); in the owning mode, which is also the state after Kill, each light
// is refused.
bool V_LightManager::AddLight(V_Light* pLight)
{
    if (m_OwnsLights || pLight == nullptr)
        return false;
    return m_AvailableLights.AddTail(pLight) != nullptr;
}

// A manager that is not started holds nothing worth reporting.
uint32_t V_LightManager::GetMemorySize()
{
    if (m_Slots.GetPoolSize() == 0)
        return 0;
    uint32_t size = kManagerBytes + m_UsedLights.GetMemoryUsage() + m_AvailableLights.GetMemoryUsage() +
                    m_Slots.GetPoolSize() * V_POOL_LIST_NODE_SIZE;
    // With m_MaxLights at 256 this adds 256 * 160 = 40,960 bytes. Lights from AddLight belong to
    // someone else and are not counted.
    if (m_OwnsLights && m_pOwnedLights != nullptr)
        size += m_MaxLights * kLightBytes;
    return size;
}

// Returns V_INVALID_HANDLE when no light is left or the type is refused. SetType runs before the
// light changes lists, so a refused type leaves it available. The handle returned is the new node
// on the used list, not the node the light had on the available one.
V_LightHandle V_LightManager::CreateLight(V_LIGHT_TYPE type)
{
    V_LightHandle hAvailable = V_INVALID_HANDLE;
    V_Light* pLight = m_AvailableLights.GetHead(hAvailable);
    if (pLight == nullptr)
        return V_INVALID_HANDLE;
    V_Rasterizer::WaitForDeviceReset();
    if (!pLight->SetType(type))
        return V_INVALID_HANDLE;
    m_AvailableLights.RemoveAt(hAvailable);
    return m_UsedLights.AddTail(pLight);
}

// Deactivation comes first because the slot is found by this handle, and the light is read from
// the node before RemoveAt takes the node away. After the call the handle must not be used again;
// the light itself waits at the tail of the available list.
void V_LightManager::DestroyLight(V_LightHandle hLight)
{
    if (hLight == V_INVALID_HANDLE || !V_Rasterizer::IsInitialized())
        return;
    DeactivateLight(hLight);
    V_Light* pLight = hLight->element;
    pLight->SetDefaults();
    m_UsedLights.RemoveAt(hLight);
    m_AvailableLights.AddTail(pLight);
}

void V_LightManager::SetPrimaryLight(V_LightHandle hLight)
{
    V_Light* pLight = GetLight(hLight);
    V_ASSERT(pLight);
    if (pLight == nullptr || pLight->m_IsPrimary)
        return;
    // Clearing the flag on all used lights first keeps at most one of them primary, which lets
    // GetPrimaryLight stop at the first it finds.
    for (V_Light* pUsed = m_UsedLights.GetFirst(); pUsed != nullptr; pUsed = m_UsedLights.GetNext())
        pUsed->m_IsPrimary = false;
    pLight->m_IsPrimary = true;
}

V_LightHandle V_LightManager::GetPrimaryLight()
{
    V_LightHandle hLight = V_INVALID_HANDLE;
    for (V_Light* pLight = m_UsedLights.GetHead(hLight); pLight != nullptr;
         pLight = m_UsedLights.GetNextNode(hLight, hLight))
    {
        if (pLight->m_IsPrimary)
            return hLight;
    }
    return V_INVALID_HANDLE;
}

// The comparison is set for this one sort and cleared again, so it does not carry over to the
// overload without one.
void V_LightManager::SortLights(V_CompareFunc<V_Light> compare, bool isAscending)
{
    m_UsedLights.SetCompareFunc(compare);
    m_UsedLights.Sort(isAscending);
    m_UsedLights.ClearCompareFunc();
}

void V_LightManager::SortLights(bool isAscending)
{
    m_UsedLights.Sort(isAscending);
}

// hSlot is both the cursor of the walk and a result: on success it is the node to pass to Release,
// on a miss it is null.
V_LightSlot* V_LightManager::FindSlot(V_LightHandle hLight, SlotNode*& hSlot)
{
    for (V_LightSlot* pSlot = m_Slots.GetHead(hSlot); pSlot != nullptr; pSlot = m_Slots.GetNextNode(hSlot, hSlot))
    {
        if (pSlot->m_hLight == hLight)
            return pSlot;
    }
    hSlot = nullptr;
    return nullptr;
}

// The slot must already hold a light, as its handle is followed without a check.
bool V_LightManager::SetDeviceLight(const V_LightSlot& slot, int32_t error)
{
    D3DLIGHT9 light;
    slot.m_hLight->element->FillDirect3DLight(light);
    const HRESULT result = V_Rasterizer::GetDirect3DDevice()->SetLight(slot.m_Index, &light);
    if (FAILED(result))
        V_Rasterizer::ReportError(error, result);
    return SUCCEEDED(result);
}

// Changes the device only. The slot's handle and the light's m_IsActive are left to the caller,
// which is what lets DisableDeviceLights switch lights off without losing them.
bool V_LightManager::EnableDeviceLight(const V_LightSlot& slot, bool enable, int32_t error)
{
    const HRESULT result = V_Rasterizer::GetDirect3DDevice()->LightEnable(slot.m_Index, enable ? TRUE : FALSE);
    if (FAILED(result))
        V_Rasterizer::ReportError(error, result);
    return SUCCEEDED(result);
}

// Effects see the device's lights through the shader-effect manager.
void V_LightManager::LightsChanged()
{
    V_ShaderEffectManager::LightsChanged();
}

// Returns true if the light ends up in a slot. One that is already active keeps its slot and is
// just sent again, without notifying the effects. False means no device, no light, no free slot or
// a failed device call.
bool V_LightManager::ActivateLight(V_LightHandle hLight)
{
    V_Light* pLight = GetLight(hLight);
    if (V_Rasterizer::GetDirect3DDevice() == nullptr || pLight == nullptr)
        return false;
    if (pLight->m_IsActive)
    {
        UpdateLight(hLight, false);
        return true;
    }
    SlotNode* hSlot = nullptr;
    V_LightSlot* pSlot = m_Slots.Acquire(hSlot);
    if (pSlot == nullptr)
        return false;
    pSlot->m_hLight = hLight;
    if (!SetDeviceLight(*pSlot, 97) || !EnableDeviceLight(*pSlot, true, 98))
    {
        // Undo the pairing, so that a failed activation does not use up one of the eight slots.
        pSlot->m_hLight = V_INVALID_HANDLE;
        m_Slots.Release(hSlot);
        return false;
    }
    pLight->m_IsActive = true;
    LightsChanged();
    return true;
}

// The device is switched off before the records change: if that call fails, the light stays marked
// active and keeps its slot.
void V_LightManager::DeactivateLight(V_LightHandle hLight)
{
    V_Light* pLight = GetLight(hLight);
    if (V_Rasterizer::GetDirect3DDevice() == nullptr || pLight == nullptr || !pLight->m_IsActive)
        return;
    SlotNode* hSlot = nullptr;
    V_LightSlot* pSlot = FindSlot(hLight, hSlot);
    if (pSlot == nullptr || !EnableDeviceLight(*pSlot, false, 99))
        return;
    pLight->m_IsActive = false;
    pSlot->m_hLight = V_INVALID_HANDLE;
    m_Slots.Release(hSlot);
    LightsChanged();
}

void V_LightManager::DeactivateAllLights()
{
    // Without a device (a manager never started, or one outliving the rasterizer) there is nothing to switch off.
    const bool hasDevice = V_Rasterizer::GetDirect3DDevice() != nullptr;
    SlotNode* hSlot = nullptr;
    V_LightSlot* pSlot = m_Slots.GetHead(hSlot);
    while (pSlot != nullptr)
    {
        // Read before Release, which takes the node out of the list being walked.
        SlotNode* hNext = hSlot->next;
        if (hasDevice && !EnableDeviceLight(*pSlot, false, 100))
            return;
        if (V_Light* pLight = GetLight(pSlot->m_hLight))
            pLight->m_IsActive = false;
        pSlot->m_hLight = V_INVALID_HANDLE;
        m_Slots.Release(hSlot);
        hSlot = hNext;
        pSlot = V_PoolList<V_LightSlot>::GetElement(hSlot);
    }
    LightsChanged();
}

// Does nothing for a light that is not active; its values are sent when it is activated. Pass
// notify as false to send the light without telling the effects.
void V_LightManager::UpdateLight(V_LightHandle hLight, bool notify)
{
    V_Light* pLight = GetLight(hLight);
    if (V_Rasterizer::GetDirect3DDevice() == nullptr || pLight == nullptr || !pLight->m_IsActive)
        return;
    SlotNode* hSlot = nullptr;
    V_LightSlot* pSlot = FindSlot(hLight, hSlot);
    if (pSlot == nullptr)
        return;
    V_Rasterizer::WaitForDeviceReset();
    SetDeviceLight(*pSlot, 101);
    if (notify)
        LightsChanged();
}

// Puts back a set saved earlier with GetActiveLights. Slots are handed out anew in list order, so
// a light may get another device index than before. A handle listed twice takes one slot, and
// handles that find no free slot are passed over.
void V_LightManager::SetActiveLights(V_LightHandleList& lights)
{
    DeactivateAllLights();
    for (V_LightHandle* phLight = lights.GetFirst(); phLight != nullptr; phLight = lights.GetNext())
        ActivateLight(*phLight);
}

void V_LightManager::GetActiveLights(V_LightHandleList& lights)
{
    lights.Clear();
    SlotNode* hSlot = nullptr;
    for (V_LightSlot* pSlot = m_Slots.GetHead(hSlot); pSlot != nullptr; pSlot = m_Slots.GetNextNode(hSlot, hSlot))
        lights.AddTail(pSlot->m_hLight);
}

// Walks the used list in its order and ends at the first light that cannot be activated. With no
// light active and ten enabled, the first eight get slots and the ninth ends the walk, so the list
// order decides who is lit.
void V_LightManager::ActivateEnabledLights()
{
    V_LightHandle hLight = V_INVALID_HANDLE;
    for (V_Light* pLight = m_UsedLights.GetHead(hLight); pLight != nullptr;
         pLight = m_UsedLights.GetNextNode(hLight, hLight))
    {
        if (pLight->m_IsEnabled && !ActivateLight(hLight))
            return;
    }
}

void V_LightManager::DisableDeviceLights()
{
    if (V_Rasterizer::GetDirect3DDevice() == nullptr)
        return;
    SlotNode* hSlot = nullptr;
    for (V_LightSlot* pSlot = m_Slots.GetHead(hSlot); pSlot != nullptr; pSlot = m_Slots.GetNextNode(hSlot, hSlot))
    {
        if (!EnableDeviceLight(*pSlot, false, 99))
            return;
    }
    LightsChanged();
}

// Sends each light to the index it had before: the light in slot 3 becomes device light 3 again,
// as DisableDeviceLights left the handles in place.
void V_LightManager::RestoreLights()
{
    if (V_Rasterizer::GetDirect3DDevice() == nullptr)
        return;
    SlotNode* hSlot = nullptr;
    for (V_LightSlot* pSlot = m_Slots.GetHead(hSlot); pSlot != nullptr; pSlot = m_Slots.GetNextNode(hSlot, hSlot))
    {
        V_Light* pLight = GetLight(pSlot->m_hLight);
        V_ASSERT(pLight);
        if (pLight == nullptr || !SetDeviceLight(*pSlot, 97) || !EnableDeviceLight(*pSlot, true, 98))
            return;
    }
    LightsChanged();
}

bool V_LightManager::SetLightReflection(bool reflect)
{
    const bool previous = m_ReflectLights;
    if (reflect == previous)
        return previous;
    // Set before the loop, so that IsLightReflectionEnabled gives the new value while the lights
    // are filled again. Each light updated notifies the effects, so three active lights give three
    // notifications.
    m_ReflectLights = reflect;
    SlotNode* hSlot = nullptr;
    for (V_LightSlot* pSlot = m_Slots.GetHead(hSlot); pSlot != nullptr; pSlot = m_Slots.GetNextNode(hSlot, hSlot))
        UpdateLight(pSlot->m_hLight, true);
    return previous;
}
