#pragma once
// The models that model particles show: 512 model instances built, animated and drawn with an effect model manager
// of their own, one per slot of the effect model pool. The 3D view's start-up initialises the manager with its
// archives and installs the host; until then the pool builds no model.

#include "V_Effects/V_EffectModelPool.h"

#include "v_modelsystem/instance/V_ModelManager.h"

#include <cstdint>

class V_Model;

class V_EffectModels : public V_EffectModelHost
{
public:
    V_EffectModels();
    ~V_EffectModels() override;
    V_EffectModels(const V_EffectModels&) = delete;
    V_EffectModels& operator=(const V_EffectModels&) = delete;

    // Starts the effect model manager with the effect random generator; false leaves it reset.
    bool InitModelManager(const V_ArkHandle (&archives)[V_MODEL_ARCHIVE_TOTAL], DWORD fvfFlags,
                          uint32_t verticesPerMesh, uint32_t drawRecords);
    // Installs this host in the pool (and Uninstall takes it out again, when it is the pool's).
    void Install();
    void Uninstall();

    V_ModelManager& GetModelManager() { return m_Manager; }
    // The model of a slot; null beyond the pool.
    V_Model* GetModel(uint32_t slot) const;

    bool BuildModel(uint32_t slot, uint32_t modelDataID) override;
    void ResetModel(uint32_t slot) override;
    void SetColor(uint32_t slot, const V_ColorFloat& color) override;
    int32_t GetFirstAnimationState(uint32_t slot) override;
    void SetAnimationState(uint32_t slot, int32_t state, uint32_t time) override;
    void Update(uint32_t slot, uint32_t time, const V_Matrix& transform) override;
    void Draw(uint32_t slot) override;
    V_Vector GetBoxHalfSizes(uint32_t slot) override;
    void FlushDrawer() override;
    void KillModelManager() override;

private:
    V_ModelManager m_Manager;
    V_Model* m_pModels;
};
