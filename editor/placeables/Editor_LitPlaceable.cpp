/*
 * Keeps the IDs of the lights that reach a lit placeable, capped at a limit, and turns them into
 * the handle of one combination. ClearLights comes first, then AddLight for each candidate, then
 * UpdateLightCombination; adding a light does not refresh the handle, so it stays invalid until
 * that last step. While the list has room an ID goes straight in; once it is full, CompareLights
 * decides which light gives way. Lights are looked up through one installed provider that all lit
 * placeables share.
 */
#include "editor/placeables/Editor_LitPlaceable.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/scene/V_Light.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <algorithm>

namespace
{
constexpr uint32_t kLitPlaceableListBlockSize = 8;
} // namespace

Editor_LitPlaceableLights* Editor_LitPlaceable::s_pLights = nullptr;

uint32_t Editor_LitPlaceableLights::GetMaxActiveLights()
{
    return V_Rasterizer::GetMaxActiveLights();
}

void Editor_LitPlaceableLights::GetDirectionalLightIDs(V_CopyList<uint16_t>& lightIDs)
{
    lightIDs.Clear();
}

V_LightHandle Editor_LitPlaceableLights::GetLightHandle(uint16_t lightID)
{
    const V_Light* pLight = GetLight(lightID);
    return pLight != nullptr ? V_LightManager::GetUsedLights().FindPtr(pLight) : V_INVALID_HANDLE;
}

Editor_LitPlaceable::Editor_LitPlaceable()
{
    m_LightIDs.Init(kLitPlaceableListBlockSize, kLitPlaceableListBlockSize);
}

Editor_LitPlaceable::~Editor_LitPlaceable()
{
    m_LightIDs.FreeAll();
}

void Editor_LitPlaceable::Reset()
{
    m_hLightCombination = V_INVALID_HANDLE;
    ClearLights();
}

void Editor_LitPlaceable::ClearLights()
{
    m_hLightCombination = V_INVALID_HANDLE;
    // The list never holds more than the limit, so its one block is sized for it and it never grows.
    const uint32_t blockSize = std::max(1u, GetLightLimit());
    // A list already laid out for this limit is just emptied. It is laid out anew when the limit
    // has changed, or the first time, when the constructor's grow size of 8 is still in place.
    if (m_LightIDs.GetInitialSize() == blockSize && m_LightIDs.GetGrowSize() == 0)
        m_LightIDs.Clear();
    else
        m_LightIDs.Init(blockSize, 0);
}

uint32_t Editor_LitPlaceable::GetLightLimit()
{
    const uint32_t deviceLimit = s_pLights != nullptr ? s_pLights->GetMaxActiveLights()
                                                      : static_cast<uint32_t>(V_Rasterizer::GetMaxActiveLights());
    // A device that lights more than one combination can hold is used for as many as a combination holds.
    return std::min(deviceLimit, MAX_LIGHTS_PER_COMBINATION);
}

V_Light* Editor_LitPlaceable::FindLight(uint16_t lightID)
{
    return s_pLights != nullptr ? s_pLights->GetLight(lightID) : nullptr;
}

int32_t Editor_LitPlaceable::CompareLights(const V_Light* pLightA, const V_Light* pLightB)
{
    if (pLightA == nullptr)
        V_Assert::RaiseAndBreak(u"pLightA", V_THIS_FILE, __LINE__, u"");
    if (pLightB == nullptr)
        V_Assert::RaiseAndBreak(u"pLightB", V_THIS_FILE, __LINE__, u"");
    // Reached with a null when the assertion above returns: a missing light ranks below a real
    // one, and two missing ones tie.
    if (pLightA == nullptr || pLightB == nullptr)
        return pLightA != nullptr ? 1 : (pLightB != nullptr ? -1 : 0);
    const bool aIsDirectional = pLightA->m_Type == V_LIGHT_TYPE_DIRECTIONAL;
    const bool bIsDirectional = pLightB->m_Type == V_LIGHT_TYPE_DIRECTIONAL;
    if (aIsDirectional && !bIsDirectional)
        return 1;
    if (bIsDirectional && !aIsDirectional)
        return -1;
    if (*pLightA == *pLightB)
        return 0;
    return *pLightA > *pLightB ? 1 : -1;
}

void Editor_LitPlaceable::AddLight(uint16_t lightID)
{
    InsertLight(m_LightIDs, lightID, GetLightLimit());
}

void Editor_LitPlaceable::InsertLight(V_CopyList<uint16_t>& lightIDs, uint16_t lightID, uint32_t limit)
{
    // With room left the ID goes in without a lookup, so an ID without a light can be listed; the
    // search below then evicts it first.
    if (lightIDs.GetSize() < limit)
    {
        lightIDs.InsertSorted(lightID, true);
        return;
    }
    V_Light* pLightToAdd = FindLight(lightID);
    if (pLightToAdd == nullptr)
    {
        // A light that does not exist lights nothing: it is not kept.
        V_Assert::RaiseAndBreak(u"pLightToAdd", V_THIS_FILE, __LINE__, u"");
        return;
    }
    using Node = V_CopyList<uint16_t>::Node;
    Node* pWeakest = nullptr;
    V_Light* pWeakestLight = nullptr;
    for (Node* node = lightIDs.GetHeadNode(); node; node = node->next)
    {
        V_Light* pLightToCheck = FindLight(node->element);
        if (pLightToCheck == nullptr)
        {
            // A listed light that has gone is the first to make room.
            V_Assert::RaiseAndBreak(u"pLightToCheck", V_THIS_FILE, __LINE__, u"");
            // The search must stop here, because pWeakestLight does not belong to this node and
            // later comparisons would use it.
            pWeakest = node;
            break;
        }
        // The first candidate must rank below the new light, later ones below the candidate so
        // far. With a new light of rank 5 and listed ranks 7, 3, 4, 1, the 7 is passed over, 3 is
        // taken, 4 is ignored and 1 replaces 3.
        if (pWeakest == nullptr ? CompareLights(pLightToAdd, pLightToCheck) == 1
                                : CompareLights(pLightToCheck, pWeakestLight) == -1)
        {
            pWeakest = node;
            pWeakestLight = pLightToCheck;
        }
    }
    // No listed light ranks below the new one: on a tie the listed light stays. A limit of 0 also
    // ends here, with nothing to evict.
    if (pWeakest == nullptr)
        return;
    // Removing before inserting keeps the list within its limit, which a block that cannot grow
    // relies on.
    lightIDs.Remove(pWeakest);
    lightIDs.InsertSorted(lightID, true);
}

bool Editor_LitPlaceable::UpdateLightCombination()
{
    const uint32_t numLights = m_LightIDs.GetSize();
    if (numLights == 0)
    {
        m_hLightCombination = V_INVALID_HANDLE;
        return true;
    }
    V_LightCombinationData comboData;
    comboData.m_NumberOfLights = numLights;
    if (comboData.m_NumberOfLights > MAX_LIGHTS_PER_COMBINATION)
    {
        V_Assert::RaiseAndBreak(u"comboData.m_NumberOfLights <= MAX_LIGHTS_PER_COMBINATION", V_THIS_FILE, __LINE__,
                                u"");
        comboData.m_NumberOfLights = MAX_LIGHTS_PER_COMBINATION;
    }
    uint32_t index = 0;
    // The IDs are copied in list order, which is ascending, so the same set of lights gives the
    // same IDs in the same places whatever order they were added in.
    for (auto* node = m_LightIDs.GetHeadNode(); node && index < comboData.m_NumberOfLights; node = node->next)
        comboData.m_LightIDs[index++] = node->element;
    m_hLightCombination = s_pLights != nullptr ? s_pLights->AddLightCombination(comboData) : V_INVALID_HANDLE;
    if (m_hLightCombination == V_INVALID_HANDLE)
        V_Assert::RaiseAndBreak(u"m_hLightCombination != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
    return m_hLightCombination != V_INVALID_HANDLE;
}
