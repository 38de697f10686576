#pragma once
// The effects as the model system sees them: the effect data manager as the source of model definitions' effect
// data, and one effect manager as the manager a model manager plays its models' effects in. The 3D view installs
// them at start-up (V_ModelData::SetEffectDataSource, V_ModelManager::SetEffectManager).

#include "V_Effects/V_EffectManager.h"
#include "v_modelsystem/V_ModelEffectServices.h"

// Stateless: the effect data manager is process-wide. Definitions give their data back when they are destroyed,
// so the model data managers go before the effect data manager is killed.
class V_ModelEffectDataAdapter : public V_ModelEffectDataSource
{
public:
    static V_ModelEffectDataAdapter& Get();

    V_ModelEffectDataHandle AcquireEffectData(uint32_t resourceID) override;
    V_ModelEffectDataHandle AcquireEffectData(const V_PathName& fileName) override;
    void ReleaseEffectData(V_ModelEffectDataHandle hEffectData) override;
};

class V_ModelEffectManagerAdapter : public V_ModelEffectManager
{
public:
    explicit V_ModelEffectManagerAdapter(V_EffectManager& manager) : m_Manager(manager) {}

    V_ModelEffectHandle AddEffect(V_ModelEffectDataHandle hEffectData, bool isAttached) override;
    void RemoveEffect(V_ModelEffectHandle hEffect) override;
    void RemoveAll() override;
    bool IsEffectDead(V_ModelEffectHandle hEffect) const override;
    void StartEffect(V_ModelEffectHandle hEffect, uint32_t time) override;
    void StopEffect(V_ModelEffectHandle hEffect) override;
    void StopEffectAt(V_ModelEffectHandle hEffect, uint32_t time) override;
    bool IsEffectRunning(V_ModelEffectHandle hEffect) const override;
    void SetEffectPosition(V_ModelEffectHandle hEffect, const V_Vector& position) override;
    void SetEffectOrientation(V_ModelEffectHandle hEffect, const V_Quat& orientation) override;
    void SetEffectTargetPosition(V_ModelEffectHandle hEffect, const V_Vector& position) override;
    void SetEffectScales(V_ModelEffectHandle hEffect, float lifeScale, float sizeScale) override;
    V_Color GetEffectColor(V_ModelEffectHandle hEffect, V_ModelEffectColorChannel channel) const override;
    void SetEffectColor(V_ModelEffectHandle hEffect, V_ModelEffectColorChannel channel, V_Color color) override;
    void SetEffectIntensity(V_ModelEffectHandle hEffect, float intensity) override;

private:
    V_EffectManager& m_Manager;
};
