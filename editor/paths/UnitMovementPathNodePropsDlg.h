#pragma once
// "Control Point Properties" of a unit movement path node: its tension, continuity and bias. Modeless, kept by the
// 3D view; the unit path panel attaches the node the designer picks. Its roll is the dialog's own: unit path
// nodes have none.

#include "editor/paths/PathNodePropsDlg.h"

class Editor_UnitMovementPath;
class Editor_UnitMovementPathNode;

class CUnitMovementPathNodePropsDlg : public CPathNodePropsDlg
{
    DECLARE_DYNAMIC(CUnitMovementPathNodePropsDlg)
public:
    CUnitMovementPathNodePropsDlg();

    float GetTension() const { return GetSliderValue(m_Positions[0]); }
    float GetContinuity() const { return GetSliderValue(m_Positions[1]); }
    float GetBias() const { return GetSliderValue(m_Positions[2]); }
    void SetTension(float value) { m_Positions[0] = GetSliderPosition(value); }
    void SetContinuity(float value) { m_Positions[1] = GetSliderPosition(value); }
    void SetBias(float value) { m_Positions[2] = GetSliderPosition(value); }
    void OnDefaults() { OnEyeDefaults(); }
    // The node's name and three values, and the node and its path, then the controls.
    void Attach(Editor_UnitMovementPath* pPath, Editor_UnitMovementPathNode* pNode);
    // Lets go of the path and node (they were deleted).
    void Detach();
    void ForgetDeadNode() override;

    Editor_UnitMovementPath* m_pPath = nullptr;
    Editor_UnitMovementPathNode* m_pPathNode = nullptr;

protected:
    bool IsPathAttached() const override;
    bool CanShapeNode() const override;
    bool SetNodeValue(uint32_t slider, float value) override;
    void NodeShapeChanged() override;
    void NodeRollChanged(float) override {}
};
