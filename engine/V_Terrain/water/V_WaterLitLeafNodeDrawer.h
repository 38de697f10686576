#pragma once
// A water surface's drawing with dynamic lights: once per frame every visible leaf node is given the combination of
// lights the application says reach it, the combinations are grouped into batches the device can light at once, and
// each batch's leaf nodes are drawn through the water's own leaf-list draw with its lights on.

#include "V_Standard/containers/V_PointerList.h"
#include "V_Terrain/lit/V_LitLeafNodeDrawer.h"
#include "V_Terrain/water/V_WaterSubQuadTreeLeafNode.h"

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

class V_WaterLitLeafNodeDrawer
    : public V_LitLeafNodeDrawerOf<V_Water, V_WaterSubQuadTreeLeafNode, V_WaterLitLeafNodeBatchManager>
{
public:
    V_WaterLitLeafNodeDrawer();

    void Draw();
    V_Water* GetWaterObject() const { return m_pOwner; }

private:
    void DrawUnbatched();
    // Every visible leaf node's combination, once for the frame.
    void FindVisibleLeafLights();
};
