#pragma once
// What the terrain's and the water's lit leaf-node drawers share: the application's three light callbacks, the
// frame's light combinations, the lights saved around a lit frame, and the search record through which the
// application says which lights reach a leaf node.

#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/lit/V_LightCombinationManager.h"
#include "V_Terrain/lit/V_LitLeafNodeBatch.h"

#include <cstdint>

// The leaf node's rectangle in world x and y (bottom is its first tile's row, top one leaf further) and its
// bounding sphere; the callback fills m_pLightIDList.
struct V_LeafNodeSearchStruct
{
    float m_Left = 0.0f;
    float m_Top = 0.0f;
    float m_Right = 0.0f;
    float m_Bottom = 0.0f;
    V_Vector m_SphereCenter;
    float m_SphereRadius = 0.0f;
    V_LightIDList* m_pLightIDList = nullptr;
};

// Empties the list and fills it, in ascending order, with at most the device's number of active lights (and at
// most 16); the return value is not used.
using V_FindLightsAffectingLeafNodeFunc = bool (*)(V_LeafNodeSearchStruct* pSearchStruct);
using V_DeactivateAllLightsFunc = void (*)();
// All lights off, then the listed ones on.
using V_ActivateLightsFunc = void (*)(V_LightIDList* pLightIDs);

class V_LitLeafNodeDrawer
{
public:
    V_LitLeafNodeDrawer();
    V_LitLeafNodeDrawer(const V_LitLeafNodeDrawer&) = delete;
    V_LitLeafNodeDrawer& operator=(const V_LitLeafNodeDrawer&) = delete;

    uint32_t GetMaxLightsPerLeafNode() const { return m_MaxLightsPerLeafNode; }
    void SetUseBatches(bool useBatches) { m_UseBatches = useBatches ? 1 : 0; }
    bool GetUseBatches() const { return m_UseBatches != 0; }
    V_LightCombinationManager& GetLightCombinationManager() { return m_LightCombinationManager; }

    V_LightCombinationManager m_LightCombinationManager;
    uint32_t m_MaxLightsPerLeafNode = 0;
    V_LightHandleList m_SavedActiveLights;
    V_FindLightsAffectingLeafNodeFunc m_pFindLightsAffectingLeafNodeFunc = nullptr;
    V_DeactivateAllLightsFunc m_pDeactivateAllLightsFunc = nullptr;
    V_ActivateLightsFunc m_pActivateLightsFunc = nullptr;
    uint8_t m_UseBatches = 1;

protected:
    // The device maximum, the callbacks and the class's light list; then the combination manager.
    bool InitLighting(uint32_t maxLights, V_FindLightsAffectingLeafNodeFunc pFindLightsAffectingLeafNodeFunc,
                      V_DeactivateAllLightsFunc pDeactivateAllLightsFunc, V_ActivateLightsFunc pActivateLightsFunc,
                      V_LightIDList& lightsAffectingLeafNodeList);
    void ShutdownLighting(V_LightIDList& lightsAffectingLeafNodeList);
    // Fills the record for one leaf, asks the application for its lights and gives the combination of them.
    V_LightCombinationHandle FindLeafLights(V_LeafNodeSearchStruct& searchStruct, float x, float y, float width,
                                            float depth, const V_Vector& sphereCenter, float sphereRadius,
                                            const char16_t* maxPerCombinationText);
    // The combination of the class's light list: none for an empty list. A list longer than the device maximum or
    // than 16 is a fault of the callback; it is cut to the smaller of the two.
    V_LightCombinationHandle FindLightCombination(V_LightIDList& lightsAffectingLeafNodeList,
                                                  const char16_t* maxPerCombinationText);
    // The unbatched path's light switch for one leaf: all off, then the leaf's own lights.
    void ActivateLeafLights(V_LightCombinationHandle hLightCombination, V_LightIDList& lightIDs);
    void DeactivateAllLights();
    void SaveActiveLights() { V_LightManager::GetActiveLights(m_SavedActiveLights); }
    void RestoreActiveLights() { V_LightManager::SetActiveLights(m_SavedActiveLights); }

private:
    V_LightCombinationData m_ScratchData;
};

// The start-up, shut-down and combination lookup both drawers have alike, for an owner (a terrain or a water), its
// leaf node type and its batch manager. Each instantiation keeps its own light list, shared by all drawers of it.
template <typename Owner, typename LeafNode, typename BatchManager>
class V_LitLeafNodeDrawerOf : public V_LitLeafNodeDrawer
{
public:
    V_LitLeafNodeDrawerOf() { m_LeafNodes.Init(LEAF_LIST_SIZE, LEAF_LIST_SIZE); }
    ~V_LitLeafNodeDrawerOf()
    {
        if (m_pOwner)
            Shutdown();
    }

    bool Init(Owner* pOwner, uint32_t maxLights, V_FindLightsAffectingLeafNodeFunc pFindLightsAffectingLeafNodeFunc,
              V_DeactivateAllLightsFunc pDeactivateAllLightsFunc, V_ActivateLightsFunc pActivateLightsFunc)
    {
        m_pOwner = pOwner;
        V_ASSERT(pOwner);
        if (!pOwner || !InitLighting(maxLights, pFindLightsAffectingLeafNodeFunc, pDeactivateAllLightsFunc,
                                     pActivateLightsFunc, m_LightsAffectingLeafNodeList))
            return false;
        return m_BatchManager.Init(this);
    }
    void Shutdown()
    {
        m_pOwner = nullptr;
        ShutdownLighting(m_LightsAffectingLeafNodeList);
        m_BatchManager.Clear();
        m_LeafNodes.RemoveAll();
    }
    void FindLightCombination(LeafNode* pLeafNode)
    {
        V_ASSERT(pLeafNode);
        if (pLeafNode)
            pLeafNode->m_hLightCombination =
                V_LitLeafNodeDrawer::FindLightCombination(m_LightsAffectingLeafNodeList, m_MaxPerCombinationText);
    }
    BatchManager& GetBatchManager() { return m_BatchManager; }

    BatchManager m_BatchManager;
    // The leaf nodes still to draw.
    V_PointerList<LeafNode> m_LeafNodes;
    static inline V_LightIDList m_LightsAffectingLeafNodeList;

protected:
    static constexpr uint32_t LEAF_LIST_SIZE = 128;

    // The leaf node's rectangle and sphere into the search record, and the combination of its lights into the leaf.
    void FindLeafLights(V_LeafNodeSearchStruct& searchStruct, LeafNode* pLeafNode, float x, float y, float width,
                        float depth)
    {
        V_Vector centre;
        float radius = 0.0f;
        if (pLeafNode->m_pSubQuadTree)
            pLeafNode->m_pSubQuadTree->GetLeafBoundingSphere(pLeafNode->m_TileOffsetX, pLeafNode->m_TileOffsetY,
                                                             centre, radius);
        pLeafNode->m_hLightCombination = V_LitLeafNodeDrawer::FindLeafLights(searchStruct, x, y, width, depth, centre,
                                                                             radius, m_MaxPerCombinationText);
    }
    void PrepareSearch(V_LeafNodeSearchStruct& searchStruct) const
    {
        searchStruct = V_LeafNodeSearchStruct();
        searchStruct.m_pLightIDList = &m_LightsAffectingLeafNodeList;
    }

    Owner* m_pOwner = nullptr;
    // The text of the assertion on the sixteen identifiers a combination holds, which names the owner's constant.
    const char16_t* m_MaxPerCombinationText = u"";
};
