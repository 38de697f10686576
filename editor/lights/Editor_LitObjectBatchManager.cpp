/*
 * Sorts the objects of a list into the batches in one pass, through a map from combination to
 * batch number, and then draws batch by batch. The two working containers are members so that
 * their storage serves the next call.
 */
#include "editor/lights/Editor_LitObjectBatchManager.h"

#include "editor/lights/Editor_LitObjectBatch.h"
#include "editor/objects/Editor_Object.h"

void Editor_LitObjectBatchManager::DrawBatches(V_PointerList<Editor_Object>& objects, CMedDoc* pDoc)
{
    // Each object is looked up once instead of once per batch.
    m_FirstBatch.clear();
    uint32_t batch = 0;
    // try_emplace leaves an existing entry alone, so a combination served by batches 1 and 3 stays
    // with 1.
    for (auto* hBatch = m_Batches.GetHeadNode(); hBatch != nullptr; hBatch = hBatch->next, ++batch)
        for (auto* hCombination = hBatch->element.m_LightCombinations.GetHeadNode(); hCombination != nullptr;
             hCombination = hCombination->next)
            m_FirstBatch.try_emplace(hCombination->element, batch);
    // The vector only grows; entries beyond the current batch count are neither cleared nor read.
    if (m_BatchNodes.size() < batch)
        m_BatchNodes.resize(batch);
    for (uint32_t i = 0; i < batch; ++i)
        m_BatchNodes[i].clear();
    for (auto* hNode = objects.GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        const V_LightCombinationHandle hCombination = hNode->element->GetLightCombination();
        if (hCombination == V_INVALID_HANDLE)
            continue;
        if (const auto found = m_FirstBatch.find(hCombination); found != m_FirstBatch.end())
            m_BatchNodes[found->second].push_back(hNode);
    }
    batch = 0;
    // Each node sits in one batch's vector at most, so a node removed by one batch is not met
    // again by a later one.
    for (auto* hBatch = m_Batches.GetHeadNode(); hBatch != nullptr; hBatch = hBatch->next, ++batch)
        Editor_LitObjectBatch(hBatch->element).DrawObjects(objects, m_BatchNodes[batch], pDoc);
}
