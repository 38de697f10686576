/*
 * Holds the shadows of one light, taken from a shared pool, and decides when their volumes are
 * rebuilt. A shadow is created before it joins the list and released before it goes back to the
 * pool. Update first checks whether the light moved, which invalidates every shadow, and then
 * updates those that are both enabled and visible.
 */
#include "V_Shadow/V_ShadowGroup.h"

#include "V_Shadow/V_ShadowSystem.h"
#include "V_Standard/system/V_Assert.h"

V_ShadowGroup::~V_ShadowGroup()
{
    // Clear hands the shadows back to the pool, which has to happen while the list still names
    // them.
    Clear();
    m_Shadows.FreeAll();
}

bool V_ShadowGroup::Init(uint32_t maximumShadows, V_LightHandle hLight)
{
    if (maximumShadows == 0)
        return false;
    m_hLight = hLight;
    m_MaximumShadows = maximumShadows;
    m_Shadows.Init(maximumShadows, maximumShadows);
    return true;
}

HVSHADOW V_ShadowGroup::AddShadow(HVSHADOWDATA hShadowData, V_ShadowCasterModel* pModel, V_ShadowCasterMesh* pMesh)
{
    if (!hShadowData || m_Shadows.GetSize() >= m_MaximumShadows)
        return nullptr;
    V_Shadow* pShadow = AllocateShadow();
    if (!pShadow)
        return nullptr;
    if (!pShadow->Create(hShadowData, pModel, pMesh))
    {
        // The shadow is not in the list yet, so a failed Create must return it to the pool here.
        FreeShadow(pShadow);
        return nullptr;
    }
    return m_Shadows.AddTail(pShadow);
}

void V_ShadowGroup::RemoveShadow(HVSHADOW hShadow)
{
    V_Shadow* pShadow = GetShadow(hShadow);
    V_ASSERT(pShadow);
    if (!pShadow)
        return;
    // Release frees the volume before the shadow is pooled again. The shadow data's reference
    // stays with the caller, since a shadow does not count it.
    pShadow->Release();
    FreeShadow(pShadow);
    m_Shadows.RemoveAt(hShadow);
}

void V_ShadowGroup::Clear()
{
    m_hLight = V_INVALID_HANDLE;
    // With a maximum of 0, AddShadow refuses everything until Init sets a new one.
    m_MaximumShadows = 0;
    m_LastLightPosition = V_Vector();
    m_LastLightDirection = V_Vector();
    m_ClearVisibilityAfterDrawing = false;
    while (V_Shadow* pShadow = m_Shadows.RemoveHead())
    {
        pShadow->Release();
        FreeShadow(pShadow);
    }
}

V_Light* V_ShadowGroup::GetLightObject() const
{
    V_Light* pLight = V_LightManager::GetLight(m_hLight);
    V_ASSERT(pLight);
    return pLight;
}

bool V_ShadowGroup::CastsShadows(const V_Light& light) const
{
    // The light's stored extra flag is its shadow-casting switch.
    return light.m_ExtraFlag && light.m_Type >= V_LIGHT_TYPE_POINT && light.m_Type <= V_LIGHT_TYPE_DIRECTIONAL;
}

void V_ShadowGroup::UpdateLight()
{
    V_Light* pLight = GetLightObject();
    if (!pLight || !CastsShadows(*pLight))
        return;
    const bool isDirectional = pLight->m_Type == V_LIGHT_TYPE_DIRECTIONAL;
    // Only the vector that matters for the light's kind is compared: a directional light that
    // changes position but keeps its direction leaves the volumes current.
    V_Vector& last = isDirectional ? m_LastLightDirection : m_LastLightPosition;
    const V_Vector& now = isDirectional ? pLight->m_Direction : pLight->m_Position;
    if (now == last)
        return;
    last = now;
    for (auto* node = m_Shadows.GetHeadNode(); node; node = node->next)
        node->element->Invalidate();
}

void V_ShadowGroup::Update()
{
    if (m_hLight == V_INVALID_HANDLE)
        return;
    V_Light* pLight = GetLightObject();
    if (!pLight || !CastsShadows(*pLight))
        return;
    // Runs before the loop so that a moved light is answered in this same call. Shadows skipped
    // below are marked as well and rebuild once they are shown.
    UpdateLight();
    const bool isDirectional = pLight->m_Type == V_LIGHT_TYPE_DIRECTIONAL;
    const V_Vector& lightVector = isDirectional ? pLight->m_Direction : pLight->m_Position;
    for (auto* node = m_Shadows.GetHeadNode(); node; node = node->next)
        if (node->element->m_IsEnabled && node->element->m_IsVisible)
            node->element->Update(lightVector, isDirectional);
}
