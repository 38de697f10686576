#include "editor/lights/Editor_ActualLightManager.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
constexpr uint32_t kVisibleLightsBlock = 32;
constexpr uint32_t kDirectionalLightsBlock = 4;
} // namespace

Editor_ActualLight* Editor_ActualLightManager::m_pLights = nullptr;
V_PointerList<Editor_ActualLight> Editor_ActualLightManager::m_VisibleLights;
V_PointerList<Editor_ActualLight> Editor_ActualLightManager::m_DirectionalLights;

bool Editor_ActualLightManager::Init()
{
    Shutdown();
    // The engine's manager hands out only the lights it is given from here on.
    V_LightManager::Init(false);
    m_pLights = V_NewArray<Editor_ActualLight>(kMaxLights, V_THIS_FILE, __LINE__);
    if (m_pLights == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pLights", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    for (uint32_t i = 0; i < kMaxLights; ++i)
    {
        m_pLights[i].SetLightID(static_cast<uint16_t>(i));
        V_LightManager::AddLight(&m_pLights[i]);
    }
    m_VisibleLights.Init(kVisibleLightsBlock, kVisibleLightsBlock);
    m_DirectionalLights.Init(kDirectionalLightsBlock, kDirectionalLightsBlock);
    return true;
}

void Editor_ActualLightManager::Shutdown()
{
    m_VisibleLights.FreeAll();
    m_DirectionalLights.FreeAll();
    if (m_pLights == nullptr)
        return;
    // The engine's manager lists the table's lights: it lets go of them before they are deleted.
    V_LightManager::Kill();
    V_DeleteArray(m_pLights);
    m_pLights = nullptr;
}

bool Editor_ActualLightManager::IsHandedOut(V_LightHandle hLight)
{
    if (hLight == V_INVALID_HANDLE || m_pLights == nullptr)
        return false;
    // A handle kept past a shutdown names no node any more: it is compared, never followed.
    for (auto* hNode = V_LightManager::GetUsedLights().GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        if (hNode == hLight)
            return true;
    }
    return false;
}

V_LightHandle Editor_ActualLightManager::CreateLight(V_LIGHT_TYPE type)
{
    // Without the table the engine's manager would hand out lights of its own.
    if (m_pLights == nullptr)
        return V_INVALID_HANDLE;
    const V_LightHandle hLight = V_LightManager::CreateLight(type);
    if (hLight == V_INVALID_HANDLE)
        return V_INVALID_HANDLE;
    if (type == V_LIGHT_TYPE_DIRECTIONAL)
    {
        auto* pLight = static_cast<Editor_ActualLight*>(hLight->element);
        V_ASSERT(pLight);
        m_DirectionalLights.AddTail(pLight);
    }
    return hLight;
}

void Editor_ActualLightManager::DestroyLight(V_LightHandle hLight)
{
    if (!IsHandedOut(hLight))
        return;
    const V_Light* pLight = hLight->element;
    if (pLight->m_Type == V_LIGHT_TYPE_DIRECTIONAL)
    {
        if (auto* hNode = m_DirectionalLights.FindPtr(static_cast<const Editor_ActualLight*>(pLight)))
            m_DirectionalLights.RemoveAt(hNode);
    }
    if (auto* hNode = m_VisibleLights.FindPtr(static_cast<const Editor_ActualLight*>(pLight)))
        m_VisibleLights.RemoveAt(hNode);
    if (V_Rasterizer::IsInitialized())
    {
        V_LightManager::DestroyLight(hLight);
        return;
    }
    // Without a device the engine's manager keeps its lights; the light goes back to the free lights all the same,
    // or the table would run dry. No device slot may go on naming it.
    V_Light* pFreed = hLight->element;
    if (pFreed->m_IsActive)
        V_LightManager::DeactivateAllLights();
    pFreed->SetDefaults();
    V_LightManager::GetUsedLights().RemoveAt(hLight);
    V_LightManager::GetAvailableLights().AddTail(pFreed);
}

Editor_ActualLight* Editor_ActualLightManager::GetLight(uint16_t lightID)
{
    Editor_ActualLight* pLight = GetLightByIndex(lightID);
    return pLight != nullptr && pLight->IsInUse() ? pLight : nullptr;
}

V_LightHandle Editor_ActualLightManager::GetLightHandle(uint16_t lightID)
{
    const Editor_ActualLight* pLight = GetLight(lightID);
    return pLight != nullptr ? V_LightManager::GetUsedLights().FindPtr(pLight) : V_INVALID_HANDLE;
}

Editor_ActualLight* Editor_ActualLightManager::GetLightByIndex(uint32_t index)
{
    if (m_pLights == nullptr || index >= kMaxLights)
    {
        V_Assert::RaiseAndBreak(m_pLights == nullptr ? u"m_pLights" : u"index < GetMaxLights()", V_THIS_FILE, __LINE__,
                                u"");
        return nullptr;
    }
    return &m_pLights[index];
}

bool Editor_ActualLightManager::ActivateList(V_PointerList<Editor_ActualLight>& lights)
{
    lights.Sort(false);
    V_PointerList<V_Light>& usedLights = V_LightManager::GetUsedLights();
    for (auto* hNode = lights.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        Editor_ActualLight* pLight = hNode->element;
        if (!pLight->m_IsEnabled)
            continue;
        if (!V_LightManager::ActivateLight(usedLights.FindPtr(pLight)))
            return false;
    }
    return true;
}

void Editor_ActualLightManager::ActivateLights()
{
    V_LightManager::DeactivateAllLights();
    if (ActivateList(m_DirectionalLights))
        ActivateList(m_VisibleLights);
}
