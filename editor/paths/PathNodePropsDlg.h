#pragma once
// What the camera and unit path node dialogs share: tension, continuity and bias sliders from +1 at the top to -1 at
// the bottom, their Defaults buttons, the node's name shown and a roll in degrees. A slider move or Defaults
// changes the attached node at once, without undo; with no node attached only the dialog's positions change.

#include "mfc/Mfc.h"

#include <cstdint>

class CRasterView;

class CPathNodePropsDlg : public CDialog
{
    DECLARE_DYNAMIC(CPathNodePropsDlg)
public:
    static constexpr uint32_t kMaxSliders = 6;
    static constexpr int kMiddle = 50;

    CPathNodePropsDlg(UINT templateID, uint32_t numSliders);

    // A slider position (0 at the top to 100 at the bottom) and its value (+1 to -1); each is the other's inverse
    // on the 101 positions.
    static float GetSliderValue(int position);
    static int GetSliderPosition(float value);

    BOOL CreateToolWindow();
    BOOL OnInitDialog() override;
    // The stored positions, name and roll shown.
    void UpdateControls();
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnKillfocusRoll();
    // The three sliders of a group (0 the first, 1 the second) to the middle, and the node's three values to 0.
    void ResetGroup(uint32_t group);
    void OnEyeDefaults();
    void OnTargetDefaults();
    // Lets go of the attached path and node when the level no longer holds them (deleted, or a new level).
    virtual void ForgetDeadNode() = 0;
    // Moves the window's top-left corner to the screen position, keeping its size.
    void SetWindowPos(int x, int y);
    using CDialog::SetWindowPos;

    CSliderCtrl m_Sliders[kMaxSliders];
    CEdit m_ScriptNameEdit;
    CEdit m_RollEdit;
    CString m_ScriptName;
    // By slider, from the first (tension of the first group) on.
    int32_t m_Positions[kMaxSliders] = {kMiddle, kMiddle, kMiddle, kMiddle, kMiddle, kMiddle};
    float m_Roll = 0.0f;
    // The 3D view to redraw after a change.
    CRasterView* m_pView = nullptr;

protected:
    // Whether a path is attached, and whether its node may be shaped (the path has more than one node).
    virtual bool IsPathAttached() const = 0;
    virtual bool CanShapeNode() const = 0;
    // The attached node's value of a slider; false without a node.
    virtual bool SetNodeValue(uint32_t slider, float value) = 0;
    // After a change of the node's shape: the path's splines again, without their tables, and the path marked.
    virtual void NodeShapeChanged() = 0;
    virtual void NodeRollChanged(float roll) = 0;
    void RedrawView();

private:
    UINT m_TemplateID;
    uint32_t m_NumSliders;

    DECLARE_MESSAGE_MAP()
};
