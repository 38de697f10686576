#pragma once
// The monster spawns mode's panel, a form view of dialog 429: a tree of the spawns with their triggers, groups and
// points, buttons that create spawns and groups, the choice of what the 3D view places next, and the settings of
// the selected spawn, group and entity. Edits of spawn data become modify commands; the visibility and tether boxes
// and the radius slider change the objects directly. The panel keeps no spawn data of its own.

#include "V_MFC/V_MFC_MultiTreeCtrl.h"

#include "V_Standard/containers/V_CopyList.h"
#include "V_Standard/text/V_String.h"

#include "mfc/Mfc.h"

#include <cstdint>
#include <span>

class CMedDoc;
class Editor_MonsterSpawnPoint;
struct MonsterSpawnEntityParameters;
struct MonsterSpawnGroupParameters;
struct MonsterSpawnPointParameters;

// What an item of the spawn tree stands for: the GUID (-1 for the root and the folders) and the kind, 0 root, 1
// spawn, 2 group, 3 triggers folder, 4 trigger, 5 spawn points folder, 6 spawn point, 7 guard points folder, 8
// guard point. Ordered by GUID as an unsigned number.
struct SpawnTreeItem
{
    uint32_t m_GUID = 0xFFFFFFFFu;
    uint32_t m_Kind = 0;

    bool operator==(const SpawnTreeItem& other) const { return m_GUID == other.m_GUID; }
    bool operator<(const SpawnTreeItem& other) const { return m_GUID < other.m_GUID; }
    bool operator>(const SpawnTreeItem& other) const { return m_GUID > other.m_GUID; }
};

class CMonsterSpawnView : public CFormView
{
    DECLARE_DYNCREATE(CMonsterSpawnView)
public:
    CMonsterSpawnView();
    ~CMonsterSpawnView() override;

    void OnInitialUpdate() override;
    // Hint 75 rebuilds the tree, 76 refreshes the property controls.
    void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint) override;

    void FillSpawnTree();
    void UpdatePropertyControls();

    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnCreateSpawn();
    void OnNewGroup();
    void OnPlaceTrigger();
    void OnPlaceSpawnPoint();
    void OnPlaceGuardPoint();
    void OnSelchangedSpawnTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDblclkSpawnTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnKeydownSpawnTree(NMHDR* pNMHDR, LRESULT* pResult);
    void OnSelchangeUnitType();
    void OnSelchangeObjectType();
    void OnSelchangePlayer();
    void OnSelchangeObjectDrop();
    void OnSelchangeOverrideParameters();
    void OnKillfocusStaggerOffset();
    void OnKillfocusScale();
    void OnKillfocusExperience();
    void OnKillfocusPriority();
    void OnKillfocusSpawnDelay();
    void OnKillfocusSpawnName();
    void OnKillfocusGroupName();
    void OnKillfocusEntityName();
    void OnKillfocusCharges();
    void OnSpawnCheck();
    void OnGroupCheck();
    void OnTether();

    V_MFC_MultiTreeCtrl m_SpawnTree;
    CSliderCtrl m_RadiusSlider;
    CComboBox m_ChargesCombo;
    CComboBox m_UnitTypeCombo;
    CComboBox m_ObjectTypeCombo;
    CComboBox m_PlayerCombo;
    CComboBox m_ObjectDropCombo;
    CComboBox m_OverrideCombo;
    V_CopyList<SpawnTreeItem> m_TreeItems;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    DECLARE_MESSAGE_MAP()

private:
    // The document, or null after the assertion "pDoc".
    CMedDoc* RequireDocument() const;
    // A tree item with its record; selected and brought into view when its GUID is the focus GUID.
    HTREEITEM AddTreeItem(const V_String& text, HTREEITEM hParent, uint32_t guid, uint32_t kind, uint32_t focusGUID);
    void FillCombos();
    void ShowControls(std::span<const UINT> ids, bool show);
    V_String ControlText(UINT id) const;
    void SetControlText(UINT id, const V_String& text);
    // The current entity as a spawn point; null when there is none, and after the assertion when it is another kind.
    Editor_MonsterSpawnPoint* CurrentSpawnPoint(CMedDoc& doc) const;
    // One field of the current spawn point's record changed through a command.
    template <typename Change> void ChangeSpawnPoint(Change&& change);
    void ChangeGroup(bool priority);
    void ChangeComboValue(CComboBox& combo, int32_t MonsterSpawnPointParameters::*field);
    // A new name is refused when another item holds it; the object's own name is accepted as it stands.
    bool AcceptName(CMedDoc& doc, UINT id, const V_String& currentName, V_String& text);
    void ModifySpawnPoint(CMedDoc& doc, const MonsterSpawnPointParameters& parameters);
    void ModifySpawnEntity(CMedDoc& doc, const MonsterSpawnEntityParameters& parameters);
    void ModifySpawnGroup(CMedDoc& doc, const MonsterSpawnGroupParameters& parameters);
    void SetPlacementKind(int32_t kind);
    void RedrawView(CMedDoc& doc) const;
};
