#pragma once
// A set of lights the device can have active at once, with the light combinations it covers, and the list of a
// drawer's batches for one frame. The terrain and the water derive their batch managers' drawing from it.

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Terrain/lit/V_LightCombination.h"

#include <cstdint>

class V_LitLeafNodeDrawer;

using V_LightIDList = V_CopyList<uint16_t>;

class V_LitLeafNodeBatch
{
public:
    V_LitLeafNodeBatch();
    V_LitLeafNodeBatch(const V_LitLeafNodeBatch&) = delete;
    // Copies both lists into this batch's own blocks.
    V_LitLeafNodeBatch& operator=(const V_LitLeafNodeBatch& other);

    bool Init(V_LitLeafNodeDrawer* pParentDrawer);
    void Clear();
    void AddLight(uint16_t lightID);
    bool HasLight(uint16_t lightID) const;
    void AddLightCombination(V_LightCombinationHandle hLightCombination);
    bool HasLightCombination(V_LightCombinationHandle hLightCombination) const;
    // False for a leaf node without lights.
    template <typename LeafNode> bool ContainsLeafNode(const LeafNode* pLeafNode) const
    {
        if (!CheckLeafNode(pLeafNode != nullptr))
            return false;
        return pLeafNode->m_hLightCombination != V_INVALID_HANDLE &&
               HasLightCombination(pLeafNode->m_hLightCombination);
    }
    // Moves the leaf nodes the batch contains from one list to the tail of another (emptied first), in order.
    template <typename LeafNode>
    void TakeLeafNodes(V_PointerList<LeafNode>& leafNodes, V_PointerList<LeafNode>& batchLeafNodes) const
    {
        batchLeafNodes.RemoveAll();
        typename V_PointerList<LeafNode>::Node* hLeaf = nullptr;
        LeafNode* pLeaf = leafNodes.GetHead(hLeaf);
        while (pLeaf)
        {
            typename V_PointerList<LeafNode>::Node* hNext = nullptr;
            LeafNode* pNext = leafNodes.GetNextNode(hLeaf, hNext);
            if (ContainsLeafNode(pLeaf))
            {
                batchLeafNodes.AddTail(pLeaf);
                leafNodes.RemoveAt(hLeaf);
            }
            pLeaf = pNext;
            hLeaf = hNext;
        }
    }
    // All lights off, then the batch's lights on, through the drawer's callbacks.
    void ActivateLights();

    V_LitLeafNodeDrawer* m_pParentDrawer = nullptr;
    V_LightIDList m_LightIDs;
    V_CopyList<V_LightCombinationHandle> m_LightCombinations;

private:
    static bool CheckLeafNode(bool present);
};

using V_LitLeafNodeBatchHandle = V_CopyList<V_LitLeafNodeBatch>::Node*;

class V_LitLeafNodeBatchManager
{
public:
    V_LitLeafNodeBatchManager();
    V_LitLeafNodeBatchManager(const V_LitLeafNodeBatchManager&) = delete;
    V_LitLeafNodeBatchManager& operator=(const V_LitLeafNodeBatchManager&) = delete;

    bool Init(V_LitLeafNodeDrawer* pParentDrawer);
    void Shutdown();
    // The batches go; their lists keep their blocks for the next frame.
    void Clear();
    V_LitLeafNodeBatchHandle AddBatch();
    V_LitLeafNodeBatch* GetBatch(V_LitLeafNodeBatchHandle hBatch) const;
    uint32_t GetNumBatches() const { return m_Batches.GetSize(); }

    V_LitLeafNodeDrawer* m_pParentDrawer = nullptr;
    V_CopyList<V_LitLeafNodeBatch> m_Batches;
};

using V_TerrainLitLeafNodeBatch = V_LitLeafNodeBatch;
using V_WaterLitLeafNodeBatch = V_LitLeafNodeBatch;
