/*
 * Draws a water's visible leaf nodes under dynamic lights, grouped by batch or one leaf at a time,
 * depending on m_UseBatches. Both paths save the active lights, give each visible leaf node a
 * light combination, draw, and restore the lights. The batched path works on a copy of the water's
 * visible list, because the batch manager takes leaf nodes off the list it is given. Light IDs
 * pass through one static list, so two drawers must not draw at the same time.
 */
#include "V_Terrain/V_WaterLitLeafNodeDrawer.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Assert.h"
#include "V_Terrain/V_Water.h"

namespace
{
constexpr uint32_t LEAF_LIST_SIZE = 128;
constexpr const char16_t* MAX_PER_COMBINATION_TEXT =
    u"m_LightsAffectingLeafNodeList.GetSize() <= V_WATER_MAX_LIGHTS_PER_COMBINATION";

using LeafList = V_PointerList<V_WaterSubQuadTreeLeafNode>;

// Normal normalisation on and the world matrix at the water's origin for the draws between, restored after.
class WaterDrawScope
{
public:
    // The value the call returns is kept so that the destructor can hand it back.
    explicit WaterDrawScope(const V_Water& water) : m_WasNormalizing(V_Rasterizer::EnableNormalizingNormals(true))
    {
        V_Matrix world;
        world.SetTranslation(water.m_Origin.x, water.m_Origin.y, water.m_Origin.z);
        V_Rasterizer::SetWorldMatrix(world);
    }
    // Only the normalisation setting is put back; the world matrix stays at the water's origin
    // after the scope ends.
    ~WaterDrawScope() { V_Rasterizer::EnableNormalizingNormals(m_WasNormalizing); }
    WaterDrawScope(const WaterDrawScope&) = delete;
    WaterDrawScope& operator=(const WaterDrawScope&) = delete;

private:
    bool m_WasNormalizing;
};
} // namespace

V_LightIDList V_WaterLitLeafNodeDrawer::m_LightsAffectingLeafNodeList;

V_WaterLitLeafNodeDrawer* V_WaterLitLeafNodeBatchManager::GetDrawer() const
{
    // The cast relies on V_WaterLitLeafNodeDrawer::Init passing itself to the batch manager as the
    // parent.
    return static_cast<V_WaterLitLeafNodeDrawer*>(m_pParentDrawer);
}

// Goes through the batches in order and moves each batch's leaf nodes from the given list into a
// local one, which is drawn with that batch's lights. With leaf nodes A, B and C and a first batch
// that contains A and C, the second batch looks only at B, so a leaf node is drawn once even if
// several batches contain it.
void V_WaterLitLeafNodeBatchManager::Draw(LeafList* pLeafNodeList)
{
    if (!pLeafNodeList || pLeafNodeList->IsEmpty())
        return;
    V_WaterLitLeafNodeDrawer* pDrawer = GetDrawer();
    V_ASSERT_MSG(pDrawer, u"m_pParentDrawer");
    V_ASSERT_MSG(pDrawer && pDrawer->m_pWaterObject, u"m_pParentDrawer->m_pWaterObject");
    if (!pDrawer || !pDrawer->m_pWaterObject)
        return;
    V_Water& water = *pDrawer->m_pWaterObject;
    const WaterDrawScope scope(water);
    V_ASSERT_MSG(water.m_hWaterMaterial != V_INVALID_HANDLE, u"hWaterMaterial != V_INVALID_HANDLE");
    V_Rasterizer::SetMaterial(water.m_hWaterMaterial);
    LeafList batchLeaves;
    // Sized for the whole list, the most that a single batch can take.
    batchLeaves.Init(pLeafNodeList->GetSize(), pLeafNodeList->GetSize());
    V_LitLeafNodeBatchHandle hBatch = nullptr;
    for (V_LitLeafNodeBatch* pBatch = m_Batches.GetHead(hBatch); pBatch; pBatch = m_Batches.GetNextNode(hBatch))
    {
        pBatch->ActivateLights();
        batchLeaves.RemoveAll();
        LeafList::Node* hLeaf = nullptr;
        V_WaterSubQuadTreeLeafNode* pLeaf = pLeafNodeList->GetHead(hLeaf);
        while (pLeaf)
        {
            // The successor is fetched before the leaf node may be removed, because RemoveAt ends
            // the use of hLeaf as a place in the list.
            LeafList::Node* hNext = nullptr;
            V_WaterSubQuadTreeLeafNode* pNext = pLeafNodeList->GetNextNode(hLeaf, hNext);
            if (pBatch->ContainsLeafNode(pLeaf))
            {
                batchLeaves.AddTail(pLeaf);
                pLeafNodeList->RemoveAt(hLeaf);
            }
            pLeaf = pNext;
            hLeaf = hNext;
        }
        water.DrawLeafNodeList(&batchLeaves);
    }
    V_ASSERT_MSG(pDrawer->m_pDeactivateAllLightsFunc, u"m_pParentDrawer->m_pDeactivateAllLightsFunc");
    if (pDrawer->m_pDeactivateAllLightsFunc)
        pDrawer->m_pDeactivateAllLightsFunc();
    // What is left belongs to no batch, so it is drawn after the lights went off.
    water.DrawLeafNodeList(pLeafNodeList);
}

V_WaterLitLeafNodeDrawer::V_WaterLitLeafNodeDrawer()
{
    m_LeafNodes.Init(LEAF_LIST_SIZE, LEAF_LIST_SIZE);
}

V_WaterLitLeafNodeDrawer::~V_WaterLitLeafNodeDrawer()
{
    // A set m_pWaterObject marks a drawer that still has something to shut down; Shutdown clears
    // it, so an explicit call is not repeated here.
    if (m_pWaterObject)
        Shutdown();
}

bool V_WaterLitLeafNodeDrawer::Init(V_Water* pWaterObject, uint32_t maxLights,
                                    V_FindLightsAffectingLeafNodeFunc pFindLightsAffectingLeafNodeFunc,
                                    V_DeactivateAllLightsFunc pDeactivateAllLightsFunc,
                                    V_ActivateLightsFunc pActivateLightsFunc)
{
    // Stored before the lighting is set up, so that the destructor still runs Shutdown when a
    // later step of Init fails.
    m_pWaterObject = pWaterObject;
    V_ASSERT(pWaterObject);
    if (!pWaterObject)
        return false;
    if (!InitLighting(maxLights, pFindLightsAffectingLeafNodeFunc, pDeactivateAllLightsFunc, pActivateLightsFunc,
                      m_LightsAffectingLeafNodeList))
        return false;
    return m_BatchManager.Init(this);
}

void V_WaterLitLeafNodeDrawer::Shutdown()
{
    m_pWaterObject = nullptr;
    ShutdownLighting(m_LightsAffectingLeafNodeList);
    m_BatchManager.Clear();
    m_LeafNodes.RemoveAll();
}

// Works from the shared light list as it stands and does not fill it, so the list must already
// hold this leaf node's lights. The base class call is qualified because this method hides the one
// it needs.
void V_WaterLitLeafNodeDrawer::FindLightCombination(V_WaterSubQuadTreeLeafNode* pLeafNode)
{
    V_ASSERT(pLeafNode);
    if (pLeafNode)
        pLeafNode->m_hLightCombination =
            V_LitLeafNodeDrawer::FindLightCombination(m_LightsAffectingLeafNodeList, MAX_PER_COMBINATION_TEXT);
}

void V_WaterLitLeafNodeDrawer::FindVisibleLeafLights()
{
    V_Water& water = *m_pWaterObject;
    V_LeafNodeSearchStruct searchStruct;
    searchStruct.m_pLightIDList = &m_LightsAffectingLeafNodeList;
    const float width = static_cast<float>(water.m_NumTilesAcrossPerLeafNode) * water.m_GridResolution;
    const float depth = static_cast<float>(water.m_NumTilesDeepPerLeafNode) * water.m_GridResolution;
    // Last frame's combinations go before new ones are made. Leaf nodes that are not visible keep
    // their old handle, which must not be used until they are visible again.
    m_LightCombinationManager.Clear();
    LeafList::Node* hLeaf = nullptr;
    for (V_WaterSubQuadTreeLeafNode* pLeaf = water.m_VisibleLeafNodes.GetHead(hLeaf); pLeaf;
         pLeaf = water.m_VisibleLeafNodes.GetNextNode(hLeaf, hLeaf))
    {
        V_Vector centre;
        float radius = 0.0f;
        if (pLeaf->m_pSubQuadTree)
            pLeaf->m_pSubQuadTree->GetLeafBoundingSphere(pLeaf->m_TileOffsetX, pLeaf->m_TileOffsetY, centre, radius);
        float x = 0.0f;
        float y = 0.0f;
        water.GetTilePosition(pLeaf->GetTileX(), pLeaf->GetTileY(), x, y);
        pLeaf->m_hLightCombination =
            FindLeafLights(searchStruct, x, y, width, depth, centre, radius, MAX_PER_COMBINATION_TEXT);
    }
}

void V_WaterLitLeafNodeDrawer::Draw()
{
    V_ASSERT(m_pWaterObject);
    if (!m_pWaterObject || m_pWaterObject->m_VisibleLeafNodes.IsEmpty())
        return;
    if (!m_UseBatches)
    {
        DrawUnbatched();
        return;
    }
    SaveActiveLights();
    FindVisibleLeafLights();
    m_LightCombinationManager.BuildBatches(&m_BatchManager);
    // A copy, so that the water's own visible list is still whole after the batches have taken
    // their leaf nodes.
    m_LeafNodes.RemoveAll();
    LeafList::Node* hLeaf = nullptr;
    for (V_WaterSubQuadTreeLeafNode* pLeaf = m_pWaterObject->m_VisibleLeafNodes.GetHead(hLeaf); pLeaf;
         pLeaf = m_pWaterObject->m_VisibleLeafNodes.GetNextNode(hLeaf, hLeaf))
        m_LeafNodes.AddTail(pLeaf);
    m_BatchManager.Draw(&m_LeafNodes);
    RestoreActiveLights();
}

void V_WaterLitLeafNodeDrawer::DrawUnbatched()
{
    SaveActiveLights();
    FindVisibleLeafLights();
    {
        // The inner block ends the scope before the saved lights are restored.
        const WaterDrawScope scope(*m_pWaterObject);
        LeafList::Node* hLeaf = nullptr;
        for (V_WaterSubQuadTreeLeafNode* pLeaf = m_pWaterObject->m_VisibleLeafNodes.GetHead(hLeaf); pLeaf;
             pLeaf = m_pWaterObject->m_VisibleLeafNodes.GetNextNode(hLeaf, hLeaf))
        {
            ActivateLeafLights(pLeaf->m_hLightCombination, m_LightsAffectingLeafNodeList);
            m_pWaterObject->DrawLeafNode(pLeaf);
        }
    }
    RestoreActiveLights();
}
