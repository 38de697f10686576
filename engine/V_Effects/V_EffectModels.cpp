/*
 * Implements the pool's host on an array of model instances indexed directly by slot, all sharing
 * one model manager. Installing the host is not enough: BuildModel fails until InitModelManager
 * has given the manager its archives. Starting or stopping the effect system kills the pool, which
 * resets this manager through KillModelManager when the host is installed, so InitModelManager has
 * to come after the effect system's start.
 */
#include "V_Effects/V_EffectModels.h"

#include "V_Effects/V_EffectRandom.h"

#include "v_modelsystem/data/V_BBoxLayerSet.h"
#include "v_modelsystem/data/V_ModelData.h"
#include "v_modelsystem/instance/V_Model.h"

#include "V_Standard/system/V_Limits.h"

V_EffectModels::V_EffectModels() : m_pModels(new V_Model[V_EffectModelPool::kNumModels])
{
}

V_EffectModels::~V_EffectModels()
{
    // Taken out of the pool first, so that the pool cannot call a host whose models are being
    // deleted.
    Uninstall();
    // The models release their shared data before the manager that holds it goes.
    delete[] m_pModels;
    m_Manager.Reset();
}

bool V_EffectModels::InitModelManager(const V_ArkHandle (&archives)[V_MODEL_ARCHIVE_TOTAL], DWORD fvfFlags,
                                      uint32_t verticesPerMesh, uint32_t drawRecords)
{
    V_Random& random = V_EffectRandom::GetGenerator();
    return m_Manager.Init(&random, &random, false, archives, fvfFlags, verticesPerMesh, drawRecords);
}

void V_EffectModels::Install()
{
    V_EffectModelPool::SetHost(this);
}

void V_EffectModels::Uninstall()
{
    // Clears the pool's host only if it is this one, so destroying one instance leaves another
    // that was installed later in place.
    if (V_EffectModelPool::GetHost() == this)
        V_EffectModelPool::SetHost(nullptr);
}

// The null for a slot out of range is what turns the calls below into no-ops, or into false, -1 or
// a zero size.
V_Model* V_EffectModels::GetModel(uint32_t slot) const
{
    return slot < V_EffectModelPool::kNumModels ? &m_pModels[slot] : nullptr;
}

bool V_EffectModels::BuildModel(uint32_t slot, uint32_t modelDataID)
{
    V_Model* pModel = GetModel(slot);
    // A manager without its models archive (not started, or reset) has nothing to build from.
    if (!pModel || m_Manager.GetArchive(V_MODEL_ARCHIVE_MODELS) == nullptr ||
        !pModel->Init(modelDataID, &m_Manager, 0, true, nullptr, nullptr, 0, 0, 0))
        return false;
    // Everything of the caller's layer on, down the tree.
    pModel->SetAllModelAttachmentsEnabled(true, true, true);
    pModel->SetEffectAttachmentsEnabled(true, true);
    pModel->SetAllMeshesEnabled(true, true, true);
    pModel->SetClothAttachmentsEnabled(true, true);
    return true;
}

void V_EffectModels::ResetModel(uint32_t slot)
{
    if (V_Model* pModel = GetModel(slot))
        pModel->Reset();
}

void V_EffectModels::SetColor(uint32_t slot, const V_ColorFloat& color)
{
    if (V_Model* pModel = GetModel(slot); pModel && pModel->GetModelData())
        pModel->SetColor(0, color, true);
}

// The -1 can be passed straight to SetAnimationState, which ignores negative states.
int32_t V_EffectModels::GetFirstAnimationState(uint32_t slot)
{
    const V_Model* pModel = GetModel(slot);
    const uint32_t state =
        pModel && pModel->GetModelData() ? pModel->GetModelData()->GetFirstAnimationStateID() : V_MAX_ULONG;
    return state == V_MAX_ULONG ? -1 : static_cast<int32_t>(state);
}

// The sign is tested before the cast, as -1 would otherwise become 4294967295. A state the model
// lacks is skipped without notice and the current one stays.
void V_EffectModels::SetAnimationState(uint32_t slot, int32_t state, uint32_t time)
{
    V_Model* pModel = GetModel(slot);
    // A model whose file holds no animation lookup table has no state to set, whatever the effect asks for.
    if (pModel && state >= 0 && pModel->GetModelData() && pModel->GetModelData()->GetAnimationLookupTableSize() > 0 &&
        pModel->HasAnimationState(static_cast<uint32_t>(state)))
        pModel->SetAnimationState(state, 0, time, false, false, true, false);
}

void V_EffectModels::Update(uint32_t slot, uint32_t time, const V_Matrix& transform)
{
    if (V_Model* pModel = GetModel(slot))
        pModel->Update(time, transform);
}

void V_EffectModels::Draw(uint32_t slot)
{
    if (V_Model* pModel = GetModel(slot))
        pModel->Draw();
}

// Layers are counted before the boxes of layer 0 are asked for. A model without data or boxes
// gives zero sizes, so callers must cope with a zero extent.
V_Vector V_EffectModels::GetBoxHalfSizes(uint32_t slot)
{
    const V_Model* pModel = GetModel(slot);
    const V_ModelData* pData = pModel ? pModel->GetModelData() : nullptr;
    if (!pData || pData->GetBoxLayerSet().GetLayerCount() == 0 || pData->GetBoxLayerSet().GetBoxCount(0) == 0)
        return V_Vector(0.0f, 0.0f, 0.0f);
    return pData->GetBoxLayerSet().GetBox(0, 0).m_Box.m_HalfDims;
}

void V_EffectModels::FlushDrawer()
{
    m_Manager.FlushDrawer();
}

// Resets every instance, used or not, before the manager they draw their shared data from. The
// array itself stays, so the host can serve again after another InitModelManager.
void V_EffectModels::KillModelManager()
{
    for (uint32_t slot = 0; slot < V_EffectModelPool::kNumModels; ++slot)
        m_pModels[slot].Reset();
    m_Manager.Reset();
}
