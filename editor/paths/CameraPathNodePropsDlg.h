#pragma once
// "Control Point Properties" of a camera path node: the eye's and the target's tension, continuity and bias, and the
// camera's roll at the node. Modeless, kept by the 3D view; the camera panel attaches the node the designer picks.

#include "editor/paths/PathNodePropsDlg.h"

class Editor_CameraPath;
class Editor_CameraPathNode;

class CCameraPathNodePropsDlg : public CPathNodePropsDlg
{
    DECLARE_DYNAMIC(CCameraPathNodePropsDlg)
public:
    CCameraPathNodePropsDlg();

    float GetEyeTension() const { return GetSliderValue(m_Positions[0]); }
    float GetEyeContinuity() const { return GetSliderValue(m_Positions[1]); }
    float GetEyeBias() const { return GetSliderValue(m_Positions[2]); }
    float GetTargetTension() const { return GetSliderValue(m_Positions[3]); }
    float GetTargetContinuity() const { return GetSliderValue(m_Positions[4]); }
    float GetTargetBias() const { return GetSliderValue(m_Positions[5]); }
    void SetEyeTension(float value) { m_Positions[0] = GetSliderPosition(value); }
    void SetEyeContinuity(float value) { m_Positions[1] = GetSliderPosition(value); }
    void SetEyeBias(float value) { m_Positions[2] = GetSliderPosition(value); }
    void SetTargetTension(float value) { m_Positions[3] = GetSliderPosition(value); }
    void SetTargetContinuity(float value) { m_Positions[4] = GetSliderPosition(value); }
    void SetTargetBias(float value) { m_Positions[5] = GetSliderPosition(value); }
    // Stores the roll and shows it at 5 decimals when the window exists.
    void SetRoll(float roll);
    // The node's name, six values and roll, and the node and its path, then the controls.
    void Attach(Editor_CameraPath* pPath, Editor_CameraPathNode* pNode);
    // Lets go of the path and node (they were deleted).
    void Detach();
    void ForgetDeadNode() override;

    Editor_CameraPath* m_pCamPath = nullptr;
    Editor_CameraPathNode* m_pCamPathNode = nullptr;

protected:
    bool IsPathAttached() const override;
    bool CanShapeNode() const override;
    bool SetNodeValue(uint32_t slider, float value) override;
    void NodeShapeChanged() override;
    void NodeRollChanged(float roll) override;
};
