#include "editor/CMedDoc.h"

#include <cfloat>

// Units, buildings and objects between the editor and the level's object records.

V_Vector CMedDoc::RestoreObjectScale(const ObjectData& record, const V_Vector& defaultScale)
{
    V_Vector scale = record.m_Scale;
    const V_Vector& base = record.m_BaseScale;
    // Records of older sub-versions stored the scale with the model's default scale in it; newer ones store the
    // default the object was saved with, so a model whose default has changed since keeps its size in the world.
    const bool isOldRecord = base.x == FLT_MAX && base.y == FLT_MAX && base.z == FLT_MAX;
    float* components[3] = {&scale.x, &scale.y, &scale.z};
    const float bases[3] = {base.x, base.y, base.z};
    const float defaults[3] = {defaultScale.x, defaultScale.y, defaultScale.z};
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        // A model without a default scale on an axis gives nothing to divide by: the stored value stands.
        if (defaults[axis] == 0.0f)
            continue;
        if (isOldRecord)
            *components[axis] /= defaults[axis];
        else if (record.m_HasBaseScale && !(base == defaultScale))
            *components[axis] = *components[axis] * bases[axis] / defaults[axis];
    }
    return scale;
}
