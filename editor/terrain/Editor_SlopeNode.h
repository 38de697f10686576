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

    // Into the in-view list of its layer's slope node manager.
    void AddToVisibleList() override;
    // Drops the model, the name, the width and the angle; the placeable data stays.
    void Reset() override;
    void SetModel(V_Model* pModel) override;
    void SetModelID(uint32_t modelID) override { m_ModelResourceID = modelID; }
    V_Model* GetModel() const override { return m_pModel; }
    uint32_t GetModelID() const override { return m_ModelResourceID; }
    void UpdateBounds() override;
    // The marker in the terrain mode, with the hover or selection sphere in its select sub-mode.
    void Draw() override;

    // A full copy of the node, GUID included, with a model of its own.
    void CopyFrom(const Editor_SlopeNode& source);

    float m_Width = V_MAX_FLOAT;
    float m_SlopeAngle = V_MAX_FLOAT;
    V_Model* m_pModel = nullptr;
    uint32_t m_ModelResourceID = SLOPE_NODE_MODEL_RESOURCE;
};
