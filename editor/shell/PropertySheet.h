#pragma once
// The Properties bar: a docking bar titled "Properties" on the frame's right side. It holds the property grid and
// every in-place editor the grid's rows use, created once with the bar, and shows the selection of the current
// edit mode as the grid's rows. The rows of a mode (its template) are built only when the mode of the shown
// selection changes; a new selection of the same mode only rewrites values and adds or removes optional rows. It
// also reports its own hiding and showing into the document's view flag and the check of "Show Properties...".

#include "editor/shell/PropertyControl.h"

#include "mfc/Mfc.h"

#include "V_Standard/containers/V_OwnedPtr.h"
#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

class CMedDoc;
class Editor_CameraPoint;
class Editor_Light;
class Editor_Marker;
class Editor_NexusGrid;
class Editor_Placeable;
class Editor_SlopeNode;
class Editor_Sound;
class Editor_Trap;
class Editor_TrapEntity;

class CPropertiesSheet : public COXSizeControlBar
{
public:
    CPropertiesSheet();
    ~CPropertiesSheet() override;

    // The grid follows the selection of the current edit mode (the selected list of its manager).
    void ShowProperties(V_PointerList<Editor_Placeable>& selection);
    // The same for the current mode's own selected list (the camera points selected in the Cameras mode); an empty
    // grid for a mode whose selection has no rows.
    void ShowCurrentSelection(CMedDoc& doc);
    // After a switch of edit mode: nothing of the mode before stays, and the new mode's selection is shown.
    void ShowModeSelection(CMedDoc& doc);
    // The grid's rows become the mode's template.
    void BuildModeRows(uint32_t mode);
    int32_t GetTemplateMode() const { return m_TemplateMode; }

    void ShowItemProperties(Editor_Placeable& item);
    void ShowMultipleItemProperties(V_PointerList<Editor_Placeable>& selection);
    void ShowLightProperties(Editor_Light& light);
    void ShowMultipleLightProperties();
    void ShowMarkerProperties(Editor_Marker& marker);
    void ShowMultipleMarkerProperties();
    void ShowNexusGridProperties(Editor_NexusGrid& grid);
    void ShowSoundProperties(Editor_Sound& sound);
    void ShowMultipleSoundProperties();
    // A trap or one of its points; the trap builders rebuild every row and leave the template mark at none.
    void ShowTrapProperties(Editor_Placeable& item);
    void ShowTrapParameters(Editor_Trap& trap);
    void ShowTrapEntityProperties(Editor_TrapEntity& point);
    void ShowSlopeNodeProperties(Editor_SlopeNode& node);
    // The Name row only.
    void ShowCameraProperties(Editor_CameraPoint& point);

    CPropertyControl& GetGrid() { return m_Grid; }
    // The editor window of the slot's rows; null for a slot without one.
    CWnd* GetEditor(PropertySlot slot) const;
    // Every editor calls this with the grid when it loses the focus (list editors also on a pick).
    static void EditorDoneCallback(void* pControl);

    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    void OnSize(UINT nType, int cx, int cy);
    void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    void OnSetFocus(CWnd* pOldWnd);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);

    DECLARE_MESSAGE_MAP()

private:
    // The title and, when the mark names another mode, the mode's template.
    void UseMode(const char16_t* title, uint32_t mode);
    // An optional row of the slot, made with its own editor when missing.
    HPROPERTY EnsureRow(PropertySlot slot, const char16_t* label, const char16_t* initial, const char16_t* description,
                        const char16_t* category);
    // The list editor of the slot offers the choices.
    void SetChoices(PropertySlot slot, const V_String* choices, int count);
    // RotX, RotY and RotZ as the template has them, where missing.
    void EnsureRotationRows() { EnsureTemplateRows(PROPERTY_ROT_X, PROPERTY_ROT_Z); }
    // The template's rows of the slots first to last, where missing.
    void EnsureTemplateRows(PropertySlot first, PropertySlot last);
    // The mode's template rows show their initial texts again.
    void ShowTemplateTexts(uint32_t mode);
    void SetPosition(const Editor_Placeable& item);
    void SetRotation(const Editor_Placeable& item);

    CPropertyControl m_Grid;
    V_OwnedPtr<CWnd> m_Editors[PROPERTY_SLOT_COUNT];
    int32_t m_TemplateMode = -1;
};
