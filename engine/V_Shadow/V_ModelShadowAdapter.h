#pragma once
// A shadow group as placed models use it: each shadow of a model's mesh keeps its built data and reads the model's
// pose clock and the mesh's current positions while the group updates. The light's owner makes one per group and
// hands it to the models (V_Model::SetShadowGroup).

#include "V_Shadow/V_ShadowGroup.h"

#include "v_modelsystem/instance/V_ModelShadowGroup.h"

class V_ModelShadowAdapter : public V_ModelShadowGroup
{
public:
    explicit V_ModelShadowAdapter(V_ShadowGroup& group) : m_Group(group) {}
    V_ModelShadowAdapter(const V_ModelShadowAdapter&) = delete;
    V_ModelShadowAdapter& operator=(const V_ModelShadowAdapter&) = delete;
    virtual ~V_ModelShadowAdapter() = default;

    V_ShadowGroup& GetGroup() { return m_Group; }
    // The group's shadow behind a model's shadow.
    static V_Shadow* GetShadow(const V_ModelShadow* pShadow);

    V_ModelShadow* AddShadow(V_Model& model, uint32_t meshIndex, const V_ModelShadow* pShareData) override;
    void RemoveShadow(V_ModelShadow* pShadow) override;
    void SetVisible(V_ModelShadow* pShadow, bool visible) override;
    bool IsVisible(const V_ModelShadow* pShadow) const override;
    void SetCast(V_ModelShadow* pShadow, bool cast) override;
    bool IsCast(const V_ModelShadow* pShadow) const override;
    void SetLength(V_ModelShadow* pShadow, float length) override;
    float GetLength(const V_ModelShadow* pShadow) const override;
    void SetScale(V_ModelShadow* pShadow, const V_Vector& scale) override;
    void SetPlacement(V_ModelShadow* pShadow, const V_Vector& position, const V_Quat& rotation) override;

private:
    V_ShadowGroup& m_Group;
};
