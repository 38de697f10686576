/*
 * Draws a water's visible leaf nodes under dynamic lights, batch by batch or leaf by leaf. Both
 * paths save the active lights, give each visible leaf a light combination, draw inside a scope
 * that sets up the world matrix and normal normalisation, and put the lights back last.
 * Combinations have to be found first, since both the batches and the per-leaf activation are
 * built from them. The batched path fills its own leaf list, because drawing by batch takes leaves
 * off the list it is given.
 */
#include "V_Terrain/water/V_WaterLitLeafNodeDrawer.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/water/V_Water.h"

namespace
{
constexpr const char16_t* WATER_MAX_PER_COMBINATION_TEXT =
    u"m_LightsAffectingLeafNodeList.GetSize() <= V_WATER_MAX_LIGHTS_PER_COMBINATION";

using WaterLeafList = V_PointerList<V_WaterSubQuadTreeLeafNode>;

// Normal normalisation on and the world matrix at the water's origin for the draws between, restored after.
class WaterDrawScope
{
public:
    explicit WaterDrawScope(const V_Water& water) : m_WasNormalizing(V_Rasterizer::EnableNormalizingNormals(true))
    {
        V_Matrix world;
        world.SetTranslation(water.m_Origin.x, water.m_Origin.y, water.m_Origin.z);
        V_Rasterizer::SetWorldMatrix(world);
    }
    // Only the normalisation switch is put back; the world matrix stays at the water's origin.
    ~WaterDrawScope() { V_Rasterizer::EnableNormalizingNormals(m_WasNormalizing); }
    WaterDrawScope(const WaterDrawScope&) = delete;
    WaterDrawScope& operator=(const WaterDrawScope&) = delete;

private:
    bool m_WasNormalizing;
};
} // namespace

V_WaterLitLeafNodeDrawer* V_WaterLitLeafNodeBatchManager::GetDrawer() const
{
    return static_cast<V_WaterLitLeafNodeDrawer*>(m_pParentDrawer);
}

void V_WaterLitLeafNodeBatchManager::Draw(WaterLeafList* pLeafNodeList)
{
    if (!pLeafNodeList || pLeafNodeList->IsEmpty())
        return;
    V_WaterLitLeafNodeDrawer* pDrawer = GetDrawer();
    V_ASSERT_MSG(pDrawer, u"m_pParentDrawer");
    V_ASSERT_MSG(pDrawer && pDrawer->GetWaterObject(), u"m_pParentDrawer->m_pWaterObject");
    if (!pDrawer || !pDrawer->GetWaterObject())
        return;
    V_Water& water = *pDrawer->GetWaterObject();
    const WaterDrawScope scope(water);
    V_ASSERT_MSG(water.m_hWaterMaterial != V_INVALID_HANDLE, u"hWaterMaterial != V_INVALID_HANDLE");
    V_Rasterizer::SetMaterial(water.m_hWaterMaterial);
    WaterLeafList batchLeaves;
    // Sized for the whole list, since one batch may take every leaf.
    batchLeaves.Init(pLeafNodeList->GetSize(), pLeafNodeList->GetSize());
    V_LitLeafNodeBatchHandle hBatch = nullptr;
    for (V_LitLeafNodeBatch* pBatch = m_Batches.GetHead(hBatch); pBatch; pBatch = m_Batches.GetNextNode(hBatch))
    {
        pBatch->ActivateLights();
        pBatch->TakeLeafNodes(*pLeafNodeList, batchLeaves);
        water.DrawLeafNodeList(&batchLeaves);
    }
    // Leaves still on the list belong to no batch. The lights go off before they are drawn, or the
    // last batch's lights would fall on them.
    V_ASSERT_MSG(pDrawer->m_pDeactivateAllLightsFunc, u"m_pParentDrawer->m_pDeactivateAllLightsFunc");
    if (pDrawer->m_pDeactivateAllLightsFunc)
        pDrawer->m_pDeactivateAllLightsFunc();
    water.DrawLeafNodeList(pLeafNodeList);
}

V_WaterLitLeafNodeDrawer::V_WaterLitLeafNodeDrawer()
{
    m_MaxPerCombinationText = WATER_MAX_PER_COMBINATION_TEXT;
}

// Relies on the owner having been checked in Draw.
void V_WaterLitLeafNodeDrawer::FindVisibleLeafLights()
{
    V_Water& water = *m_pOwner;
    V_LeafNodeSearchStruct searchStruct;
    PrepareSearch(searchStruct);
    // Every leaf covers the same area, so its size is worked out once: 16 tiles at a resolution of
    // 2 give 32 units.
    const float width = static_cast<float>(water.m_NumTilesAcrossPerLeafNode) * water.m_GridResolution;
    const float depth = static_cast<float>(water.m_NumTilesDeepPerLeafNode) * water.m_GridResolution;
    // Last frame's combinations go before any leaf is given a new one.
    m_LightCombinationManager.Clear();
    WaterLeafList::Node* hLeaf = nullptr;
    for (V_WaterSubQuadTreeLeafNode* pLeaf = water.m_VisibleLeafNodes.GetHead(hLeaf); pLeaf;
         pLeaf = water.m_VisibleLeafNodes.GetNextNode(hLeaf, hLeaf))
    {
        float x = 0.0f;
        float y = 0.0f;
        water.GetTilePosition(pLeaf->GetTileX(), pLeaf->GetTileY(), x, y);
        FindLeafLights(searchStruct, pLeaf, x, y, width, depth);
    }
}

void V_WaterLitLeafNodeDrawer::Draw()
{
    V_ASSERT(m_pOwner);
    // Leaves before the lights are saved, so there is nothing to restore on this path.
    if (!m_pOwner || m_pOwner->m_VisibleLeafNodes.IsEmpty())
        return;
    if (!m_UseBatches)
    {
        DrawUnbatched();
        return;
    }
    SaveActiveLights();
    FindVisibleLeafLights();
    m_LightCombinationManager.BuildBatches(&m_BatchManager);
    // Refilled from the water's visible list each frame; the batch manager empties this list and
    // leaves the water's own intact.
    m_LeafNodes.RemoveAll();
    WaterLeafList::Node* hLeaf = nullptr;
    for (V_WaterSubQuadTreeLeafNode* pLeaf = m_pOwner->m_VisibleLeafNodes.GetHead(hLeaf); pLeaf;
         pLeaf = m_pOwner->m_VisibleLeafNodes.GetNextNode(hLeaf, hLeaf))
        m_LeafNodes.AddTail(pLeaf);
    m_BatchManager.Draw(&m_LeafNodes);
    RestoreActiveLights();
}

void V_WaterLitLeafNodeDrawer::DrawUnbatched()
{
    SaveActiveLights();
    FindVisibleLeafLights();
    {
        const WaterDrawScope scope(*m_pOwner);
        WaterLeafList::Node* hLeaf = nullptr;
        for (V_WaterSubQuadTreeLeafNode* pLeaf = m_pOwner->m_VisibleLeafNodes.GetHead(hLeaf); pLeaf;
             pLeaf = m_pOwner->m_VisibleLeafNodes.GetNextNode(hLeaf, hLeaf))
        {
            // Uses the handle that FindVisibleLeafLights stored on the leaf this frame.
            ActivateLeafLights(pLeaf->m_hLightCombination, m_LightsAffectingLeafNodeList);
            m_pOwner->DrawLeafNode(pLeaf);
        }
    }
    RestoreActiveLights();
}
