/*
 * Groups lights that may be on together with the handles of the combinations they cover, so that a
 * drawer can switch lights once for many leaf nodes. Both lists of a batch stay sorted and free of
 * repeats, because membership is tested by a sorted search. The manager holds its batches by value
 * and hands each the parent drawer, through whose callbacks ActivateLights reaches the
 * application, so the manager's Init has to precede AddBatch.
 */
#include "V_Terrain/lit/V_LitLeafNodeBatch.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/lit/V_LitLeafNodeDrawer.h"

namespace
{
constexpr uint32_t LIGHT_LIST_SIZE = 4;
constexpr uint32_t COMBINATION_LIST_SIZE = 16;
constexpr uint32_t BATCH_LIST_SIZE = 16;

// The other list's elements in order, in this list's blocks.
template <typename T> void CopyElements(V_CopyList<T>& target, const V_CopyList<T>& source)
{
    // Elements go to the tail without a search, so a sorted source such as 2, 5, 9 arrives in that
    // order, as FindSorted needs. The const_cast serves only the walk; the source is not changed.
    target.Clear();
    auto& from = const_cast<V_CopyList<T>&>(source);
    typename V_CopyList<T>::Node* hNode = nullptr;
    for (T* pValue = from.GetHead(hNode); pValue; pValue = from.GetNextNode(hNode))
        target.AddTail(*pValue);
}
} // namespace

V_LitLeafNodeBatch::V_LitLeafNodeBatch()
{
    m_LightIDs.Init(LIGHT_LIST_SIZE, LIGHT_LIST_SIZE);
    m_LightCombinations.Init(COMBINATION_LIST_SIZE, COMBINATION_LIST_SIZE);
}

V_LitLeafNodeBatch& V_LitLeafNodeBatch::operator=(const V_LitLeafNodeBatch& other)
{
    // Self-assignment would lose both lists, since CopyElements empties its target before it reads
    // the source.
    if (&other == this)
        return *this;
    m_pParentDrawer = other.m_pParentDrawer;
    CopyElements(m_LightIDs, other.m_LightIDs);
    CopyElements(m_LightCombinations, other.m_LightCombinations);
    return *this;
}

bool V_LitLeafNodeBatch::Init(V_LitLeafNodeDrawer* pParentDrawer)
{
    Clear();
    V_ASSERT(pParentDrawer);
    m_pParentDrawer = pParentDrawer;
    return true;
}

void V_LitLeafNodeBatch::Clear()
{
    m_LightIDs.Clear();
    m_LightCombinations.Clear();
}

void V_LitLeafNodeBatch::AddLight(uint16_t lightID)
{
    // A repeated light is dropped: adding 3, 7, 3 leaves 3, 7.
    if (!HasLight(lightID))
        m_LightIDs.InsertSorted(lightID, true);
}

bool V_LitLeafNodeBatch::HasLight(uint16_t lightID) const
{
    V_LightIDList::Node* hFound = nullptr;
    return m_LightIDs.FindSorted(lightID, true, hFound);
}

void V_LitLeafNodeBatch::AddLightCombination(V_LightCombinationHandle hLightCombination)
{
    if (!HasLightCombination(hLightCombination))
        m_LightCombinations.InsertSorted(hLightCombination, true);
}

bool V_LitLeafNodeBatch::HasLightCombination(V_LightCombinationHandle hLightCombination) const
{
    V_CopyList<V_LightCombinationHandle>::Node* hFound = nullptr;
    return m_LightCombinations.FindSorted(hLightCombination, true, hFound);
}

bool V_LitLeafNodeBatch::CheckLeafNode(bool present)
{
    V_ASSERT_MSG(present, u"pLeafNode");
    return present;
}

void V_LitLeafNodeBatch::ActivateLights()
{
    V_ASSERT(m_pParentDrawer);
    if (!m_pParentDrawer)
        return;
    V_ASSERT(m_pParentDrawer->m_pDeactivateAllLightsFunc);
    if (m_pParentDrawer->m_pDeactivateAllLightsFunc)
        m_pParentDrawer->m_pDeactivateAllLightsFunc();
    V_ASSERT(m_pParentDrawer->m_pActivateLightsFunc);
    // The callback gets the batch's own list, not a copy, so a change it makes there stays in the
    // batch.
    if (m_pParentDrawer->m_pActivateLightsFunc)
        m_pParentDrawer->m_pActivateLightsFunc(&m_LightIDs);
}

V_LitLeafNodeBatchManager::V_LitLeafNodeBatchManager()
{
    m_Batches.Init(BATCH_LIST_SIZE, BATCH_LIST_SIZE);
    Clear();
}

bool V_LitLeafNodeBatchManager::Init(V_LitLeafNodeDrawer* pParentDrawer)
{
    Clear();
    V_ASSERT(pParentDrawer);
    m_pParentDrawer = pParentDrawer;
    m_Batches.Init(BATCH_LIST_SIZE, BATCH_LIST_SIZE);
    return true;
}

void V_LitLeafNodeBatchManager::Shutdown()
{
    Clear();
    m_Batches.FreeAll();
    m_pParentDrawer = nullptr;
}

void V_LitLeafNodeBatchManager::Clear()
{
    V_LitLeafNodeBatchHandle hBatch = nullptr;
    // The head is fetched afresh on each pass, so the handle of a removed batch is not used again.
    while (V_LitLeafNodeBatch* pBatch = m_Batches.GetHead(hBatch))
    {
        pBatch->Clear();
        m_Batches.Remove(hBatch);
    }
}

V_LitLeafNodeBatchHandle V_LitLeafNodeBatchManager::AddBatch()
{
    // The local batch ends with this call; what lasts is the element in m_Batches behind the
    // returned handle.
    V_LitLeafNodeBatch batch;
    if (!batch.Init(m_pParentDrawer))
        return V_INVALID_HANDLE;
    return m_Batches.AddTail(batch);
}

V_LitLeafNodeBatch* V_LitLeafNodeBatchManager::GetBatch(V_LitLeafNodeBatchHandle hBatch) const
{
    V_ASSERT(hBatch != V_INVALID_HANDLE);
    return m_Batches.GetElement(hBatch);
}
