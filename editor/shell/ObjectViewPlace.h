#pragma once
// The objects panel: the left pane after start-up, a form view of dialog 320. The "Available objects" tree lists
// the types to place by their hierarchies and makes the chosen one the hub's temporary object; the "Used objects"
// tree lists what is placed under a root per kind and keeps its selection in step with the hub's selected list in
// both directions. Every placement option it shows lives in the document or the hub.

#include "editor/placeables/Editor_Placeable.h"
#include "editor/terrain/SlopeNodeSetDialog.h"

#include "V_MFC/V_MFC_MultiTreeCtrl.h"
#include "mfc/Mfc.h"

#include <cstdint>

class CMedDoc;
struct EditorObjectData;

class CObjectViewPlace : public CFormView
{
    DECLARE_DYNCREATE(CObjectViewPlace)
public:
    CObjectViewPlace();
    ~CObjectViewPlace() override;

    void OnInitialUpdate() override;
    // Reacts to the objects mode's update codes (the hint object): a level loaded, placements and removals rebuild
    // the used tree, renames refill it, a selection change brings its selection in step.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    void FillAvailableTree();
    // The roots of the kinds with a count of 0 ("Buildings (0)", …, "Dungeons" with "Entrances (0)" and
    // "Rooms (0)" under it), and nothing else.
    void ResetUsedTree();
    // Every placed item under its kind's root (name as text, GUID as data, selected with its placeable), the root
    // showing the kind's count.
    void FillUsedTree();
    // Each tree item selected exactly when its placeable is, the selected ones scrolled into view.
    void SyncUsedTreeSelection();
    void RebuildUsedTree();

    // The option controls that only some kinds use go grey; the bounding-box switch stays.
    void DisablePlacementOptions();
    // The axis lists back at "Follow terrain", "Z-Axis" and "X-Y-Z-Axis", both trees emptied and the kinds'
    // controls enabled for the temporary object.
    void ResetPlacementOptions();

    // The 3D view's Alt+X flips the lock box first, then calls this; the box's click does the same.
    void OnLockSelectionOfItems();

    void OnSelchangedAvailableTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelchangedUsedTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkUsedTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnKeydownUsedTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSetfocusUsedTree(NMHDR*, LRESULT* pResult) { *pResult = 0; }
    // A mouse over the panel hands the keyboard to the 3D view, whose keys are the tools' shortcuts.
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnDeltaposModelVariant(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelchangeTranslation();
    void OnSelchangeRotation();
    void OnSelchangeScaling();
    void OnSelchangePlayerID();
    void OnRandomRotation();
    void OnRandomScale() {}
    void OnIgnoreBoundingBoxes();
    void OnDisableRoomSelection();
    void OnDrawRoomWalls();
    void OnDrawRoomRoofs();
    void OnShowCollidingObjects();
    void OnShowCollidingLights();
    void OnIdentifyLockedItems();
    // "Join Object": the join dialog on the one selected object.
    void OnJoinObject();

    // Dungeons (ObjectViewPlaceDungeons.cpp): the combo lists their names sorted and makes the first current.
    void FillDungeonCombo();
    void OnSelchangeDungeon();
    void OnNewDungeon();
    void OnEditDungeon();
    void OnDeleteDungeon();

    CTreeCtrl m_AvailableTree;
    // Any number of placed items selected at once: Shift ranges, Ctrl toggles, a band over empty space, the arrow
    // keys; collapsing a root deselects what it holds.
    V_MFC_MultiTreeCtrl m_UsedTree;
    CEdit m_ModelVariantEdit;
    CSpinButtonCtrl m_ModelVariantSpin;
    CComboBox m_PlayerCombo;
    CComboBox m_TranslationCombo;
    CComboBox m_RotationCombo;
    CComboBox m_ScalingCombo;
    CComboBox m_DungeonCombo;
    // Asks for a dungeon's name.
    CSlopeNodeSetDialog m_NameDialog;
    // The used tree's root of each placeable type; null for a type without one.
    HTREEITEM m_UsedRoots[PLACEABLE_OBJECT_TYPE_TOTAL] = {};

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    CMedDoc* GetMedDocument() const;
    // The placeable a used-tree item names; null for a root or a GUID nothing has.
    Editor_Placeable* PlaceableOf(HTREEITEM hItem) const;
    void SetRootText(uint32_t type);
    bool IsChecked(UINT id) const { return IsDlgButtonChecked(static_cast<int>(id)) == BST_CHECKED; }
    void Enable(UINT id, bool enable);
    // The model-variant edit and up-down show the variant.
    void ShowModelVariant(int32_t variant);
    // The variant, random-variant and random-scale controls for objects, the random rotation for all but effects.
    void EnableForTempObject(const Editor_Placeable& temp);
    // The temporary object turned and sized afresh as the random boxes ask, from its type record.
    void RandomiseTempObject(Editor_Placeable& temp, const EditorObjectData& type);
    // After a placement the next item to place looks different again.
    void RenewTempObject();
    // The lock box shows the selection's common lock state, indeterminate for a mixed one; then the combos and
    // join button follow the selection.
    void ShowSelectionState();
    void EnableForSelection();
    void RedrawRasterView();
    void ShowLockState(CMedDoc& doc);
    void FillPlayerList();
    // After a placement the kind placed shows its items.
    void RevealCurrentKind();
    // The kind's root opened, and the group it stands in; nothing for a kind without a root.
    void ExpandKind(uint32_t kind);
    // The place sub-mode starts with nothing selected and the options of the temporary object.
    void OnSubModeChanged(CMedDoc& doc);
    // The preview window's caption, ranges and background for objects.
    void SetUpPreview(CMedDoc& doc);
    // The temporary object's model plays its attached effects while the panel shows it placing.
    void SwitchTempAttachments(CMedDoc& doc, bool enabled);
    // The document flag a switch of the panel writes; null (after the assertion "pDoc") without a document.
    bool* SwitchFlag(UINT id);
    void StoreSwitch(UINT id);
    // The dungeon the combo names becomes the current one; false when no dungeon has that name.
    bool MakeNamedDungeonCurrent(const char16_t* assertion);

    bool m_IsInitialised = false;
};
