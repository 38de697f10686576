#pragma once
// The shadows cast by one light: brought up to date together and drawn into the stencil buffer in one batched
// pass (depth-fail counting; two-sided stencil when the device has it, two one-sided passes otherwise). The
// caller clears the stencil buffer before and darkens with a not-equal test after.

#include "V_Shadow/V_Shadow.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

using HVSHADOW = V_PointerList<V_Shadow>::Node*;

inline constexpr uint32_t V_SHADOW_GROUP_DEFAULT_MAXIMUM = 64;

class V_ShadowGroup
{
public:
    V_ShadowGroup() { Init(V_SHADOW_GROUP_DEFAULT_MAXIMUM, V_INVALID_HANDLE); }
    V_ShadowGroup(const V_ShadowGroup&) = delete;
    V_ShadowGroup& operator=(const V_ShadowGroup&) = delete;
    ~V_ShadowGroup();

    bool Init(uint32_t maximumShadows, V_LightHandle hLight);
    // A shadow from the system's pool created for the caster; null without data, at the group's maximum or when
    // the pool is empty.
    HVSHADOW AddShadow(HVSHADOWDATA hShadowData, V_ShadowCasterModel* pModel, V_ShadowCasterMesh* pMesh);
    void RemoveShadow(HVSHADOW hShadow);
    // No light, no shadows, maximum 0.
    void Clear();

    // A moved light (position for point and spot lights, direction for directional ones) marks every shadow for
    // rebuilding.
    void UpdateLight();
    void Update();
    void Draw();

    V_LightHandle GetLight() const { return m_hLight; }
    uint32_t GetShadowCount() const { return m_Shadows.GetSize(); }
    uint32_t GetMaximumShadows() const { return m_MaximumShadows; }
    V_PointerList<V_Shadow>& GetShadows() { return m_Shadows; }
    static V_Shadow* GetShadow(HVSHADOW hShadow) { return hShadow ? hShadow->element : nullptr; }

    // Shadows must be marked visible again for every frame once this is on.
    bool m_ClearVisibilityAfterDrawing = false;

private:
    V_Light* GetLightObject() const;
    // Whether the light is of a kind that casts shadows and is set to cast them.
    bool CastsShadows(const V_Light& light) const;

    V_LightHandle m_hLight = V_INVALID_HANDLE;
    uint32_t m_MaximumShadows = 0;
    V_PointerList<V_Shadow> m_Shadows;
    V_Vector m_LastLightPosition;
    V_Vector m_LastLightDirection;
};
