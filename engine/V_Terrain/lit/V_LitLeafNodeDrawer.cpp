/*
 * Turns the application's answer about which lights reach a leaf node into a shared light
 * combination, and switches lights for leaves drawn one at a time. InitLighting stores the
 * callbacks and prepares the combination manager, so it has to succeed before any leaf is
 * searched. FindLeafLights then fills the search record, lets the callback fill the light list,
 * and passes that list to FindLightCombination, which returns a handle. ActivateLeafLights later
 * goes the other way, from the handle back to light IDs for the activation callback.
 */
#include "V_Terrain/lit/V_LitLeafNodeDrawer.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"

#include <algorithm>

namespace
{
constexpr uint32_t SAVED_LIGHTS_SIZE = 16;
constexpr uint32_t DRAWER_LIGHT_LIST_SIZE = 32;
} // namespace

V_LitLeafNodeDrawer::V_LitLeafNodeDrawer()
{
    m_SavedActiveLights.Init(SAVED_LIGHTS_SIZE, SAVED_LIGHTS_SIZE);
}

bool V_LitLeafNodeDrawer::InitLighting(uint32_t maxLights,
                                       V_FindLightsAffectingLeafNodeFunc pFindLightsAffectingLeafNodeFunc,
                                       V_DeactivateAllLightsFunc pDeactivateAllLightsFunc,
                                       V_ActivateLightsFunc pActivateLightsFunc,
                                       V_LightIDList& lightsAffectingLeafNodeList)
{
    // The limit comes from the rasterizer, so the rasterizer has to be started first.
    m_MaxLightsPerLeafNode = V_Rasterizer::GetMaxActiveLightsSupported();
    m_pFindLightsAffectingLeafNodeFunc = pFindLightsAffectingLeafNodeFunc;
    V_ASSERT(m_pFindLightsAffectingLeafNodeFunc);
    m_pDeactivateAllLightsFunc = pDeactivateAllLightsFunc;
    V_ASSERT(m_pDeactivateAllLightsFunc);
    m_pActivateLightsFunc = pActivateLightsFunc;
    V_ASSERT(m_pActivateLightsFunc);
    lightsAffectingLeafNodeList.Init(DRAWER_LIGHT_LIST_SIZE, DRAWER_LIGHT_LIST_SIZE);
    if (!m_pFindLightsAffectingLeafNodeFunc || !m_pDeactivateAllLightsFunc || !m_pActivateLightsFunc)
        return false;
    return m_LightCombinationManager.Init(maxLights);
}

// The class's light list is shared by every drawer of the class: it gives back its blocks but keeps its sizes, so
// that the drawers still running can use it.
void V_LitLeafNodeDrawer::ShutdownLighting(V_LightIDList& lightsAffectingLeafNodeList)
{
    m_pFindLightsAffectingLeafNodeFunc = nullptr;
    m_LightCombinationManager.Shutdown();
    lightsAffectingLeafNodeList.FreeAll();
}

V_LightCombinationHandle V_LitLeafNodeDrawer::FindLeafLights(V_LeafNodeSearchStruct& searchStruct, float x, float y,
                                                             float width, float depth, const V_Vector& sphereCenter,
                                                             float sphereRadius,
                                                             const char16_t* maxPerCombinationText)
{
    // The rectangle runs from the smaller to the larger coordinate: x 32, y 8, width 2 and depth 2
    // give left 32, right 34, bottom 8 and top 10.
    searchStruct.m_Left = x;
    searchStruct.m_Bottom = y;
    searchStruct.m_Right = x + width;
    searchStruct.m_Top = y + depth;
    searchStruct.m_SphereCenter = sphereCenter;
    searchStruct.m_SphereRadius = sphereRadius;
    if (m_pFindLightsAffectingLeafNodeFunc)
        m_pFindLightsAffectingLeafNodeFunc(&searchStruct);
    V_ASSERT(searchStruct.m_pLightIDList);
    // The callback has written through this same pointer, so the list now holds this leaf's
    // lights. Without a callback it is used as it stands.
    return searchStruct.m_pLightIDList ? FindLightCombination(*searchStruct.m_pLightIDList, maxPerCombinationText)
                                       : V_INVALID_HANDLE;
}

V_LightCombinationHandle V_LitLeafNodeDrawer::FindLightCombination(V_LightIDList& lightsAffectingLeafNodeList,
                                                                   const char16_t* maxPerCombinationText)
{
    const uint32_t n = lightsAffectingLeafNodeList.GetSize();
    if (n == 0)
        return V_INVALID_HANDLE;
    V_ASSERT_MSG(n <= m_MaxLightsPerLeafNode, u"m_LightsAffectingLeafNodeList.GetSize() <= m_MaxLightsPerLeafNode");
    V_ASSERT_MSG(n <= V_MAX_LIGHTS_PER_COMBINATION, maxPerCombinationText);
    // The record is reused for every leaf; the reset keeps the previous leaf's IDs out of the
    // slots this one does not fill.
    m_ScratchData = V_LightCombinationData();
    // The assertions above do not shorten the list; this does. With a device limit of 8, 10 lights
    // become 8; with a limit of 32, 20 lights become 16. The inner maximum keeps one light even
    // for a limit of 0, so a list that is not empty never gives an empty combination. Lights at
    // the tail are the ones lost.
    m_ScratchData.m_NumberOfLights = std::min({n, V_MAX_LIGHTS_PER_COMBINATION, std::max(m_MaxLightsPerLeafNode, 1u)});
    V_LightIDList::Node* hNode = nullptr;
    uint32_t i = 0;
    for (uint16_t* pID = lightsAffectingLeafNodeList.GetHead(hNode); pID && i < m_ScratchData.m_NumberOfLights;
         pID = lightsAffectingLeafNodeList.GetNextNode(hNode))
        m_ScratchData.m_LightIDs[i++] = *pID;
    const V_LightCombinationHandle hLightCombination = m_LightCombinationManager.FindOrCreateCombination(m_ScratchData);
    V_ASSERT_MSG(hLightCombination != V_INVALID_HANDLE, u"pLeafNode->m_hLightCombination != V_INVALID_HANDLE");
    return hLightCombination;
}

void V_LitLeafNodeDrawer::DeactivateAllLights()
{
    V_ASSERT(m_pDeactivateAllLightsFunc);
    if (m_pDeactivateAllLightsFunc)
        m_pDeactivateAllLightsFunc();
}

void V_LitLeafNodeDrawer::ActivateLeafLights(V_LightCombinationHandle hLightCombination, V_LightIDList& lightIDs)
{
    // This comes before the handle is checked, so that a leaf without lights is drawn with none
    // instead of those of the leaf before it.
    DeactivateAllLights();
    if (hLightCombination == V_INVALID_HANDLE)
        return;
    const V_LightCombination* pLightCombination = m_LightCombinationManager.GetCombination(hLightCombination);
    V_ASSERT(pLightCombination);
    if (!pLightCombination)
        return;
    // The caller's list is only scratch space here: its old contents are replaced by the
    // combination's lights.
    lightIDs.Clear();
    for (uint32_t i = 0; i < pLightCombination->GetNumLights(); ++i)
        lightIDs.AddTail(pLightCombination->GetLightID(i));
    if (m_pActivateLightsFunc)
        m_pActivateLightsFunc(&lightIDs);
}
