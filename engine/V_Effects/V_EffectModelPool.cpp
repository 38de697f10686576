/*
 * Hands out model slots by counting holders, with the nodes in a static array that is never
 * reallocated. After Init a node is either in the free list or in the used list, which is chained
 * through the nodes themselves, and m_ModelDataID tells which: V_MAX_ULONG means free. Init must
 * run before AcquireModel can succeed, and the installed host does the work on the model behind
 * each slot.
 */
#include "V_Effects/V_EffectModelPool.h"

#include "V_Standard/system/V_Limits.h"

V_EffectModelNode V_EffectModelPool::m_Models[kNumModels];
V_PointerList<V_EffectModelNode> V_EffectModelPool::m_FreeModels;
V_EffectModelNode* V_EffectModelPool::m_pUsedHead = nullptr;
V_EffectModelNode* V_EffectModelPool::m_pUsedTail = nullptr;
uint32_t V_EffectModelPool::m_NumUsed = 0;
V_EffectModelHost* V_EffectModelPool::m_pHost = nullptr;

bool V_EffectModelPool::Init()
{
    // Models still in use are reset through the host first, because the loop below overwrites the
    // nodes and their links.
    ReleaseAll();
    m_FreeModels.Reset(kNumModels, kNumModels);
    for (uint32_t i = 0; i < kNumModels; ++i)
    {
        m_Models[i] = V_EffectModelNode();
        m_Models[i].m_Slot = i;
        m_FreeModels.AddTail(&m_Models[i]);
    }
    return true;
}

void V_EffectModelPool::Kill()
{
    ReleaseAll();
    m_FreeModels.FreeAll();
    if (m_pHost)
        m_pHost->KillModelManager();
}

V_EffectModelNode* V_EffectModelPool::AcquireModel(uint32_t modelDataID)
{
    if (!m_pHost)
        return nullptr;
    V_EffectModelNode* hModel = m_FreeModels.RemoveHead();
    if (!hModel)
        return nullptr;
    if (!m_pHost->BuildModel(hModel->m_Slot, modelDataID))
    {
        m_FreeModels.AddHead(hModel);
        return nullptr;
    }
    // From here the node counts as used, so the ID must not be V_MAX_ULONG: HoldModel and
    // ReleaseModel would take the node for a free one.
    hModel->m_ModelDataID = modelDataID;
    hModel->m_Holders = 1;
    hModel->m_pPrevUsed = m_pUsedTail;
    hModel->m_pNextUsed = nullptr;
    if (m_pUsedTail)
        m_pUsedTail->m_pNextUsed = hModel;
    else
        m_pUsedHead = hModel;
    m_pUsedTail = hModel;
    ++m_NumUsed;
    return hModel;
}

void V_EffectModelPool::Unlink(V_EffectModelNode* hModel)
{
    if (hModel->m_pPrevUsed)
        hModel->m_pPrevUsed->m_pNextUsed = hModel->m_pNextUsed;
    else
        m_pUsedHead = hModel->m_pNextUsed;
    if (hModel->m_pNextUsed)
        hModel->m_pNextUsed->m_pPrevUsed = hModel->m_pPrevUsed;
    else
        m_pUsedTail = hModel->m_pPrevUsed;
    hModel->m_pPrevUsed = hModel->m_pNextUsed = nullptr;
    --m_NumUsed;
}

void V_EffectModelPool::HoldModel(V_EffectModelNode* hModel)
{
    if (hModel && hModel->m_ModelDataID != V_MAX_ULONG)
        ++hModel->m_Holders;
}

void V_EffectModelPool::ReleaseModel(V_EffectModelNode* hModel)
{
    if (!hModel || hModel->m_ModelDataID == V_MAX_ULONG)
        return;
    // With two holders the first release only lowers the count to 1; the second resets the model
    // and frees the slot.
    if (hModel->m_Holders > 1)
    {
        --hModel->m_Holders;
        return;
    }
    hModel->m_Holders = 0;
    if (m_pHost)
        m_pHost->ResetModel(hModel->m_Slot);
    hModel->m_ModelDataID = V_MAX_ULONG;
    Unlink(hModel);
    m_FreeModels.AddTail(hModel);
}

void V_EffectModelPool::ReleaseAll()
{
    // Holder counts are ignored here. The links are cleared in a second loop because this one
    // still walks along them. The free list ends up empty as well, so AcquireModel returns null
    // until Init fills it again.
    for (V_EffectModelNode* hModel = m_pUsedHead; hModel; hModel = hModel->m_pNextUsed)
    {
        if (m_pHost)
            m_pHost->ResetModel(hModel->m_Slot);
        hModel->m_ModelDataID = V_MAX_ULONG;
        hModel->m_Holders = 0;
    }
    for (V_EffectModelNode& model : m_Models)
        model.m_pPrevUsed = model.m_pNextUsed = nullptr;
    m_pUsedHead = m_pUsedTail = nullptr;
    m_NumUsed = 0;
    m_FreeModels.RemoveAll();
}

uint32_t V_EffectModelPool::GetModelID(const V_EffectModelNode* hModel)
{
    return hModel ? hModel->m_ModelDataID : V_MAX_ULONG;
}

// When releasing models during a walk, fetch the next node first, since Unlink clears the links of
// the released one.
V_EffectModelNode* V_EffectModelPool::GetNextNode(const V_EffectModelNode* hModel)
{
    return hModel ? hModel->m_pNextUsed : nullptr;
}

void V_EffectModelPool::FlushDrawer()
{
    if (m_pHost)
        m_pHost->FlushDrawer();
}

uint32_t V_EffectModelPool::GetMemorySize()
{
    return m_FreeModels.GetMemoryUsage() + V_LIST_OBJECT_SIZE + 1050048;
}
