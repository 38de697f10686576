#pragma once
// What a shadow reads of the model instance and the mesh that cast it: the model's pose clock and the mesh's
// current positions. The model system's instances implement them; the shadow system does not depend on them.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_ShadowCasterModel
{
public:
    // The pose changed since the model's last update (set by the model).
    virtual bool IsPoseChanged() const = 0;
    virtual float GetCurrentAnimationTime() const = 0;
    virtual int32_t GetCurrentAnimationState() const = 0;

protected:
    ~V_ShadowCasterModel() = default;
};

class V_ShadowCasterMesh
{
public:
    // The current position of every position-pool entry (base or vertex-animated, then skinned); the buffer holds
    // bufferSize entries, at least the position pool.
    virtual void GetAnimatedPositions(uint32_t bufferSize, V_Vector* pBuffer) = 0;

protected:
    ~V_ShadowCasterMesh() = default;
};
