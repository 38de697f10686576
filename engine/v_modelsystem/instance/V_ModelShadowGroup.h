#pragma once
// What a model needs of a shadow group (the stencil shadows one light casts): a shadow per mesh, built from the
// mesh's data and reading the model's pose while the group updates, and the flags and placement of each. The shadow
// library implements it over its groups, so the model system does not depend on that library.

#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_Model;

// One shadow of the group, owned by it.
struct V_ModelShadow;

class V_ModelShadowGroup
{
public:
    // A shadow of the model's mesh; with pShareData, sharing that shadow's built data. Null when the mesh casts no
    // shadow that can be built or the group is full.
    virtual V_ModelShadow* AddShadow(V_Model& model, uint32_t meshIndex, const V_ModelShadow* pShareData) = 0;
    virtual void RemoveShadow(V_ModelShadow* pShadow) = 0;
    // The two switches the group draws a shadow by: visible (the mesh is shown) and cast (the caller's; the group
    // may clear it after drawing).
    virtual void SetVisible(V_ModelShadow* pShadow, bool visible) = 0;
    virtual bool IsVisible(const V_ModelShadow* pShadow) const = 0;
    virtual void SetCast(V_ModelShadow* pShadow, bool cast) = 0;
    virtual bool IsCast(const V_ModelShadow* pShadow) const = 0;
    virtual void SetLength(V_ModelShadow* pShadow, float length) = 0;
    virtual float GetLength(const V_ModelShadow* pShadow) const = 0;
    // Each marks the shadow for rebuilding only when the value changes.
    virtual void SetScale(V_ModelShadow* pShadow, const V_Vector& scale) = 0;
    virtual void SetPlacement(V_ModelShadow* pShadow, const V_Vector& position, const V_Quat& rotation) = 0;

protected:
    ~V_ModelShadowGroup() = default;
};
