#pragma once
// One slope node: a placeable with a marker model from which a ramp of its width and slope angle starts towards the
// next node of its set.

#include "editor/placeables/Editor_Placeable.h"

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class V_Model;

// Every slope node shows the same marker model.
inline constexpr uint32_t SLOPE_NODE_MODEL_RESOURCE = 80;

class Editor_SlopeNode : public Editor_Placeable
{
public:
    Editor_SlopeNode();
    // Frees the marker model.
    ~Editor_SlopeNode() override;

    float m_Width = V_MAX_FLOAT;
    float m_SlopeAngle = V_MAX_FLOAT;
    V_Model* m_pModel = nullptr;
    uint32_t m_ModelResourceID = SLOPE_NODE_MODEL_RESOURCE;
};
