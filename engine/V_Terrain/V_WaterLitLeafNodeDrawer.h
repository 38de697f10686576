#pragma once
// A water surface's drawing with dynamic lights: once per frame every visible leaf node is given the combination of
// lights the application says reach it, the combinations are grouped into batches the device can light at once, and
// each batch's leaf nodes are drawn through the water's own leaf-list draw with its lights on.

#include "V_Standard/V_PointerList.h"
#include "V_Terrain/V_LitLeafNodeDrawer.h"
#include "V_Terrain/V_WaterSubQuadTreeLeafNode.h"

#include <cstdint>

class V_Water;
class V_WaterLitLeafNodeDrawer;

class V_WaterLitLeafNodeBatchManager : public V_LitLeafNodeBatchManager
{
public:
    // The leaf nodes batch by batch, then those without lights with all lights off; the leaf nodes drawn are taken
    // off the list.
    void Draw(V_PointerList<V_WaterSubQuadTreeLeafNode>* pLeafNodeList);

private:
    V_WaterLitLeafNodeDrawer* GetDrawer() const;
};

class V_WaterLitLeafNodeDrawer : public V_LitLeafNodeDrawer
{
public:
    V_WaterLitLeafNodeDrawer();
    ~V_WaterLitLeafNodeDrawer();

    bool Init(V_Water* pWaterObject, uint32_t maxLights,
              V_FindLightsAffectingLeafNodeFunc pFindLightsAffectingLeafNodeFunc,
              V_DeactivateAllLightsFunc pDeactivateAllLightsFunc, V_ActivateLightsFunc pActivateLightsFunc);
    void Shutdown();
    void Draw();
    void FindLightCombination(V_WaterSubQuadTreeLeafNode* pLeafNode);

    V_Water* GetWaterObject() const { return m_pWaterObject; }
    V_WaterLitLeafNodeBatchManager& GetBatchManager() { return m_BatchManager; }

    V_Water* m_pWaterObject = nullptr;
    V_WaterLitLeafNodeBatchManager m_BatchManager;
    V_PointerList<V_WaterSubQuadTreeLeafNode> m_LeafNodes;

    // Shared by every water's drawer; used only while one draws.
    static V_LightIDList m_LightsAffectingLeafNodeList;

private:
    void DrawUnbatched();
    // Every visible leaf node's combination, once for the frame.
    void FindVisibleLeafLights();
};
