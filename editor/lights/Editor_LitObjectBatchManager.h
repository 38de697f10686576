#pragma once
// The lit-object drawer's batches, in the order they were made, in a pool of blocks of sixteen that is kept from
// frame to frame: freeing all batches keeps their storage (and their lists' blocks), and the batch freed last is
// the first made again. The light-combination manager fills it for every list the drawer draws.

#include "V_Standard/containers/V_PointerList.h"
#include "V_Terrain/lit/V_LitLeafNodeBatch.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class CMedDoc;
class Editor_Object;

using Editor_LitObjectBatchHandle = V_LitLeafNodeBatchHandle;

class Editor_LitObjectBatchManager : public V_LitLeafNodeBatchManager
{
public:
    // A new empty batch after the last; its lights are switched through the drawer given to Init.
    Editor_LitObjectBatchHandle CreateBatch() { return AddBatch(); }
    void FreeAllBatches() { Clear(); }
    // Batch by batch from the first, each drawing the objects of the list it contains and taking them off it, so
    // an object is drawn by the first batch that serves its combination; those no batch serves stay.
    void DrawBatches(V_PointerList<Editor_Object>& objects, CMedDoc* pDoc);

private:
    // Per combination, the first batch that serves it; per batch, the nodes of the objects it draws.
    std::unordered_map<V_LightCombinationHandle, uint32_t> m_FirstBatch;
    std::vector<std::vector<V_PointerList<Editor_Object>::Node*>> m_BatchNodes;
};
