/*
 * Draws the terrain's visible leaf nodes with the dynamic lights that affect them. The drawer
 * first finds the light combination of each leaf node, then either groups the combinations into
 * batches or switches lights for every leaf node. In the batched path it works through one
 * sub-quad-tree at a time, and the batch manager sorts the collected leaf nodes and hands them
 * back to the terrain to draw. Both paths save the active lights before they start and restore
 * them at the end, and both fill the shared stream set for a sub-quad-tree before drawing its leaf
 * nodes.
 */
#include "V_Terrain/V_TerrainLitLeafNodeDrawer.h"

#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainSubQuadTree.h"

namespace
{
constexpr uint32_t BATCH_LEAF_LIST_SIZE = 128;
constexpr const char16_t* MAX_PER_COMBINATION_TEXT =
    u"m_LightsAffectingLeafNodeList.GetSize() <= V_TERRAIN_MAX_LIGHTS_PER_COMBINATION";

// Orders by first index: 96 against 0 gives 1, 0 against 96 gives -1, and equal values give 0. A
// null pointer compares as equal, so it is not dereferenced.
int32_t CompareFirstIndex(const V_TerrainSubQuadTreeLeafNode* pLeaf1, const V_TerrainSubQuadTreeLeafNode* pLeaf2)
{
    V_ASSERT(pLeaf1);
    V_ASSERT(pLeaf2);
    if (!pLeaf1 || !pLeaf2)
        return 0;
    if (pLeaf1->m_FirstIndex > pLeaf2->m_FirstIndex)
        return 1;
    return pLeaf1->m_FirstIndex < pLeaf2->m_FirstIndex ? -1 : 0;
}

using LeafList = V_PointerList<V_TerrainSubQuadTreeLeafNode>;
} // namespace

V_TerrainLitLeafNodeBatchManager::V_TerrainLitLeafNodeBatchManager()
{
    m_BatchLeafNodes.Init(BATCH_LEAF_LIST_SIZE, BATCH_LEAF_LIST_SIZE);
    // DrawLeafNodes relies on this comparison when it sorts the list.
    m_BatchLeafNodes.SetCompareFunc(CompareFirstIndex);
}

V_TerrainLitLeafNodeDrawer* V_TerrainLitLeafNodeBatchManager::GetDrawer() const
{
    // The cast is unchecked, so this manager may only be attached to a V_TerrainLitLeafNodeDrawer.
    return static_cast<V_TerrainLitLeafNodeDrawer*>(m_pParentDrawer);
}

void V_TerrainLitLeafNodeBatchManager::Draw(LeafList* pLeafNodeList, V_StreamSet* pStreamSet)
{
    V_ASSERT(pStreamSet);
    V_ASSERT(pLeafNodeList);
    if (!pStreamSet || !pLeafNodeList || !m_pParentDrawer)
        return;
    V_LitLeafNodeBatchHandle hBatch = nullptr;
    for (V_LitLeafNodeBatch* pBatch = m_Batches.GetHead(hBatch); pBatch; pBatch = m_Batches.GetNextNode(hBatch))
    {
        // The batch's lights go on before its leaf nodes are drawn. Each batch removes its leaf
        // nodes from the caller's list, so what remains after the loop belongs to no batch.
        pBatch->ActivateLights();
        pBatch->TakeLeafNodes(*pLeafNodeList, m_BatchLeafNodes);
        DrawLeafNodes(pStreamSet);
    }
    V_ASSERT_MSG(m_pParentDrawer->m_pDeactivateAllLightsFunc, u"m_pParentDrawer->m_pDeactivateAllLightsFunc");
    if (m_pParentDrawer->m_pDeactivateAllLightsFunc)
        m_pParentDrawer->m_pDeactivateAllLightsFunc();
    // Empties the working list before the unlit leaf nodes go in; otherwise leaf nodes still held
    // from the last batch could be drawn a second time without lights.
    m_BatchLeafNodes.RemoveAll();
    LeafList::Node* hLeaf = nullptr;
    for (V_TerrainSubQuadTreeLeafNode* pLeaf = pLeafNodeList->GetHead(hLeaf); pLeaf;
         pLeaf = pLeafNodeList->GetNextNode(hLeaf, hLeaf))
        m_BatchLeafNodes.AddTail(pLeaf);
    DrawLeafNodes(pStreamSet);
}

// In ascending index order, so that the runs the terrain merges are as long as they can be.
void V_TerrainLitLeafNodeBatchManager::DrawLeafNodes(V_StreamSet* pStreamSet)
{
    V_ASSERT(pStreamSet);
    if (!pStreamSet || m_BatchLeafNodes.IsEmpty())
        return;
    V_TerrainLitLeafNodeDrawer* pDrawer = GetDrawer();
    V_Terrain* pTerrain = pDrawer ? pDrawer->GetTerrain() : nullptr;
    V_ASSERT(pTerrain);
    if (!pTerrain)
        return;
    // Sorted on every call, because the list is filled anew for each batch and its order is not
    // otherwise known to match the index buffer.
    m_BatchLeafNodes.Sort(true);
    pTerrain->DrawLeafNodeRuns(m_BatchLeafNodes);
}

V_TerrainLitLeafNodeDrawer::V_TerrainLitLeafNodeDrawer()
{
    m_MaxPerCombinationText = MAX_PER_COMBINATION_TEXT;
}

// Passes the leaf node's corner position and its size in world units to the search. With 16 tiles
// per leaf node at a resolution of 2, the extent is 16 * 2 = 32.
void V_TerrainLitLeafNodeDrawer::FindTerrainLeafLights(V_LeafNodeSearchStruct& searchStruct,
                                                       V_TerrainSubQuadTreeLeafNode* pLeafNode)
{
    const V_Terrain& terrain = *m_pOwner;
    float x = 0.0f;
    float y = 0.0f;
    terrain.GetTilePosition(pLeafNode->GetTileX(), pLeafNode->GetTileY(), x, y);
    FindLeafLights(searchStruct, pLeafNode, x, y,
                   static_cast<float>(terrain.GetNumTilesAcrossPerLeafNode()) * terrain.GetGridResolution(),
                   static_cast<float>(terrain.GetNumTilesDeepPerLeafNode()) * terrain.GetGridResolution());
}

void V_TerrainLitLeafNodeDrawer::Draw()
{
    V_ASSERT(m_pOwner);
    if (!m_pOwner || m_pOwner->GetVisibleSubQuadTrees().IsEmpty())
        return;
    // Branches off before the lights are saved, since DrawUnbatched does its own saving and
    // restoring.
    if (!m_UseBatches)
    {
        DrawUnbatched();
        return;
    }
    SaveActiveLights();
    V_LeafNodeSearchStruct searchStruct;
    PrepareSearch(searchStruct);
    V_ASSERT_MSG(V_MaterialManager::GetMaterial(m_pOwner->GetDrawPass(0)), u"pMaterial");
    V_StreamSet* pStreamSet = m_pOwner->GetStreamSet();
    V_ASSERT(pStreamSet);
    pStreamSet->m_hVertexDeclaration = m_pOwner->GetVertexDeclaration();
    V_PointerList<V_TerrainSubQuadTree>& visible = m_pOwner->GetVisibleSubQuadTrees();
    V_PointerList<V_TerrainSubQuadTree>::Node* hSub = nullptr;
    for (V_TerrainSubQuadTree* pSub = visible.GetHead(hSub); pSub; pSub = visible.GetNextNode(hSub, hSub))
    {
        // Combinations are gathered afresh for each sub-quad-tree, so that a batch holds only leaf
        // nodes whose data the stream set is about to be filled with.
        m_LightCombinationManager.Clear();
        LeafList& leaves = pSub->GetVisibleLeafNodes();
        LeafList::Node* hLeaf = nullptr;
        for (V_TerrainSubQuadTreeLeafNode* pLeaf = leaves.GetHead(hLeaf); pLeaf;
             pLeaf = leaves.GetNextNode(hLeaf, hLeaf))
            FindTerrainLeafLights(searchStruct, pLeaf);
        // Has to follow the light search for all leaf nodes of this sub-quad-tree, because the
        // batches are built from the combinations it found.
        m_LightCombinationManager.BuildBatches(&m_BatchManager);
        m_pOwner->FillStreamSet(pSub);
        // The batch manager takes leaf nodes off the list it is given, so it gets a copy and the
        // sub-quad-tree's visible list stays whole.
        m_LeafNodes.RemoveAll();
        for (V_TerrainSubQuadTreeLeafNode* pLeaf = leaves.GetHead(hLeaf); pLeaf;
             pLeaf = leaves.GetNextNode(hLeaf, hLeaf))
            m_LeafNodes.AddTail(pLeaf);
        m_BatchManager.Draw(&m_LeafNodes, pStreamSet);
    }
    RestoreActiveLights();
}

// Each leaf node with exactly its own lights, switched once per leaf node.
void V_TerrainLitLeafNodeDrawer::DrawUnbatched()
{
    SaveActiveLights();
    V_LeafNodeSearchStruct searchStruct;
    PrepareSearch(searchStruct);
    // Cleared once for the whole terrain, not per sub-quad-tree: the combinations found here are
    // still needed when the leaf nodes are drawn further down.
    m_LightCombinationManager.Clear();
    LeafList& visibleLeaves = m_pOwner->GetVisibleLeafNodes();
    LeafList::Node* hLeaf = nullptr;
    // The search runs over all visible leaf nodes before any drawing, so each one has its
    // m_hLightCombination by the time the second loop uses it.
    for (V_TerrainSubQuadTreeLeafNode* pLeaf = visibleLeaves.GetHead(hLeaf); pLeaf;
         pLeaf = visibleLeaves.GetNextNode(hLeaf, hLeaf))
        FindTerrainLeafLights(searchStruct, pLeaf);
    V_ASSERT_MSG(V_MaterialManager::GetMaterial(m_pOwner->GetDrawPass(0)), u"pMaterial");
    V_StreamSet* pStreamSet = m_pOwner->GetStreamSet();
    pStreamSet->m_hVertexDeclaration = m_pOwner->GetVertexDeclaration();
    V_PointerList<V_TerrainSubQuadTree>& visible = m_pOwner->GetVisibleSubQuadTrees();
    V_PointerList<V_TerrainSubQuadTree>::Node* hSub = nullptr;
    for (V_TerrainSubQuadTree* pSub = visible.GetHead(hSub); pSub; pSub = visible.GetNextNode(hSub, hSub))
    {
        m_pOwner->FillStreamSet(pSub);
        LeafList& leaves = pSub->GetVisibleLeafNodes();
        for (V_TerrainSubQuadTreeLeafNode* pLeaf = leaves.GetHead(hLeaf); pLeaf;
             pLeaf = leaves.GetNextNode(hLeaf, hLeaf))
        {
            // The lights must be switched before the passes of this leaf node are drawn, which is
            // why leaf nodes are not merged into runs here.
            ActivateLeafLights(pLeaf->m_hLightCombination, m_LightsAffectingLeafNodeList);
            m_pOwner->DrawLeafNodePasses(pLeaf);
        }
    }
    RestoreActiveLights();
}
