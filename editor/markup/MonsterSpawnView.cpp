/*
 * Runs the unit spawn panel: a tree of spawns, groups and points beside controls for the selected
 * ones. The selection is kept as GUIDs in the document's spawn manager, where a tree click writes
 * it and the handlers look it up again. Text and combo edits become commands built from the
 * object's current values with one replaced, while the check boxes, the radius slider and the
 * placement kind write the model directly. The panel is refreshed through view hints: OnUpdate
 * rebuilds the tree or refills the controls. OnInitialUpdate has to bind the controls and fill the
 * combos before either can show anything.
 */
#include "editor/markup/MonsterSpawnView.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/CreateMonsterSpawnCommand.h"
#include "editor/markup/CreateMonsterSpawnGroupCommand.h"
#include "editor/markup/DeleteMonsterSpawnCommand.h"
#include "editor/markup/DeleteMonsterSpawnEntityCommand.h"
#include "editor/markup/DeleteMonsterSpawnGroupCommand.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/markup/Editor_MonsterSpawnPoint.h"
#include "editor/markup/ModifyMonsterSpawnCommand.h"
#include "editor/markup/ModifyMonsterSpawnEntityCommand.h"
#include "editor/markup/ModifyMonsterSpawnGroupCommand.h"
#include "editor/markup/ModifyMonsterSpawnPointCommand.h"
#include "editor/markup/MonsterSpawnCmd.h"
#include "editor/markup/SpawnPanelValues.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/resources/SpawnPanelResources.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// Means "nothing selected" in the manager's selection GUIDs, and marks tree items that stand for
// no object, which are the root and the folders.
constexpr uint32_t kNoGUID = 0xFFFFFFFFu;
// Closes the type, drop and override combos with item data -1, so "no row" can be chosen like any
// other entry.
constexpr const char16_t* kNoneEntry = u"_None_";

// The tree's item kinds besides the placed ones (MonsterSpawnTreeItem).
constexpr uint32_t kRootKind = 0;
constexpr uint32_t kTriggersFolderKind = 3;
constexpr uint32_t kSpawnPointsFolderKind = 5;
constexpr uint32_t kGuardPointsFolderKind = 7;

// Shown for triggers and guard points, which have a radius; UpdatePropertyControls shows either
// this set or the next one, or hides both when no entity is selected.
constexpr UINT kRadiusControls[] = {IDC_SPAWN_RADIUSLABEL, IDC_SPAWN_RADIUS, IDC_SPAWN_RADIUSTEXT};
constexpr UINT kSpawnPointControls[] = {
    IDC_SPAWN_SCALELABEL,        IDC_SPAWN_SCALEUNIT,         IDC_SPAWN_SCALE,        IDC_SPAWN_PLAYERLABEL,
    IDC_SPAWN_PLAYER,            IDC_SPAWN_UNITTYPELABEL,     IDC_SPAWN_UNITTYPE,     IDC_SPAWN_OBJECTTYPELABEL,
    IDC_SPAWN_OBJECTTYPE,        IDC_SPAWN_STAGGERLABEL,      IDC_SPAWN_STAGGER,      IDC_SPAWN_STAGGERUNIT,
    IDC_SPAWN_DROPLABEL,         IDC_SPAWN_DROP,              IDC_SPAWN_EXPERIENCELABEL, IDC_SPAWN_EXPERIENCE,
    IDC_SPAWN_EXPERIENCEUNIT,    IDC_SPAWN_OVERRIDELABEL,     IDC_SPAWN_OVERRIDE,
};

// The box's tick into the item's flag (a "shown" box stands for a clear hidden flag); false, and the box unticked
// again, when there is no item for it to stand for.
template <typename Item, typename Flag>
bool SpawnViewBoxIntoFlag(CWnd& panel, UINT box, Item* pItem, Flag Item::*pFlag, bool tickMeansClear)
{
    // The false result also keeps the callers from marking the document as modified when nothing
    // was written.
    if (pItem == nullptr)
    {
        panel.CheckDlgButton(static_cast<int>(box), BST_UNCHECKED);
        return false;
    }
    const bool ticked = panel.IsDlgButtonChecked(static_cast<int>(box)) == BST_CHECKED;
    // With tickMeansClear a ticked box gives 0 and an empty one 1, as for m_IsHidden; without it a
    // ticked box gives 1, as for m_IsTethered.
    pItem->*pFlag = ticked != tickMeansClear ? 1 : 0;
    return true;
}

// The line is a parameter so that the assertion reports the place of the failed check and not this
// helper.
void SpawnViewAssert(const char16_t* text, int line)
{
    V_Assert::RaiseAndBreak(text, V_THIS_FILE, line, u"");
}

void AddEntry(CComboBox& combo, const V_String& text, int32_t data)
{
    // AddString returns where the entry landed, which in a sorted combo need not be the end, so
    // the data is attached by that index.
    const int index = combo.AddString(text.GetBuffer());
    // Going through uint32_t keeps the upper half of a 64-bit item data clear: -1 is stored as
    // 0xFFFFFFFF, and the readers narrow it to 32 bits and get -1 back.
    combo.SetItemData(index, static_cast<DWORD_PTR>(static_cast<uint32_t>(data)));
}

// The first entry whose item data is the value; the selection stays as it was without one.
void SelectByData(CComboBox& combo, int32_t value)
{
    // Narrowed the same way as AddEntry widened it, so a value of -1 finds the _None_ entry.
    for (int i = 0; i < combo.GetCount(); ++i)
        if (static_cast<int32_t>(static_cast<uint32_t>(combo.GetItemData(i))) == value)
        {
            combo.SetCurSel(i);
            return;
        }
}

// A command that changes nothing is no history step; one whose run fails is dropped by the document.
template <typename Command> void RunIfChanged(CMedDoc& doc, Command* pCommand)
{
    if (!pCommand->ChangesAnything())
    {
        // The document never received this command, so it has to be deleted here; past this branch
        // it is the document's and must not be touched again.
        V_DeleteObject(pCommand);
        return;
    }
    doc.ExecuteCommand(pCommand, false);
}

// Serves the commands whose Init takes a whole parameter record. Init has to come before
// RunIfChanged, because it reads the object's old state, against which ChangesAnything compares
// the new record.
template <typename Command, typename Parameters> void Modify(CMedDoc& doc, const Parameters& parameters)
{
    auto* pNewCommand = V_NewObject<Command>(V_THIS_FILE, __LINE__);
    if (pNewCommand == nullptr)
    {
        SpawnViewAssert(u"pNewCommand", __LINE__);
        return;
    }
    pNewCommand->Init(&doc, parameters);
    RunIfChanged(doc, pNewCommand);
}

// Spawns have no parameter record here: the command takes the name and the charges together, so a
// caller changing one passes the spawn's current value for the other.
void ModifySpawn(CMedDoc& doc, const Editor_MonsterSpawn& spawn, const V_String& name, uint32_t charges)
{
    auto* pNewCommand = V_NewObject<ModifyMonsterSpawnCommand>(V_THIS_FILE, __LINE__);
    if (pNewCommand == nullptr)
    {
        SpawnViewAssert(u"pNewCommand", __LINE__);
        return;
    }
    pNewCommand->Init(&doc, spawn.GetGUID(), name, charges);
    RunIfChanged(doc, pNewCommand);
}

// There is no ChangesAnything test as in Modify; the command goes straight to the document.
// Callers deleting a trigger, spawn point or guard point name Editor_MonsterSpawnEntity as Object,
// so that Init receives the pointer as one to the base class.
template <typename Command, typename Object> void Delete(CMedDoc& doc, const Object* pObject)
{
    auto* pNewCommand = V_NewObject<Command>(V_THIS_FILE, __LINE__);
    if (pNewCommand == nullptr)
    {
        SpawnViewAssert(u"pNewCommand", __LINE__);
        return;
    }
    pNewCommand->Init(&doc, pObject);
    doc.ExecuteCommand(pNewCommand, false);
}

// Turns GetName's output parameter into a return value, so that a name can be used inside an
// expression.
V_String NameOf(const Editor_Placeable& item)
{
    V_String name;
    item.GetName(name);
    return name;
}
} // namespace

// Lets MFC create the view from its runtime class, which is why the constructor takes no
// arguments.
IMPLEMENT_DYNCREATE(CMonsterSpawnView, CFormView)

BEGIN_MESSAGE_MAP(CMonsterSpawnView, CFormView)
ON_WM_HSCROLL()
ON_BN_CLICKED(IDC_SPAWN_CREATE, OnCreateSpawn)
ON_BN_CLICKED(IDC_SPAWN_NEWGROUP, OnNewGroup)
ON_BN_CLICKED(IDC_SPAWN_PLACETRIGGER, OnPlaceTrigger)
ON_BN_CLICKED(IDC_SPAWN_PLACESPAWNPOINT, OnPlaceSpawnPoint)
ON_BN_CLICKED(IDC_SPAWN_PLACEGUARDPOINT, OnPlaceGuardPoint)
ON_NOTIFY(TVN_SELCHANGED, IDC_SPAWN_TREE, OnSelchangedSpawnTree)
ON_NOTIFY(NM_DBLCLK, IDC_SPAWN_TREE, OnDblclkSpawnTree)
ON_NOTIFY(TVN_KEYDOWN, IDC_SPAWN_TREE, OnKeydownSpawnTree)
ON_CBN_SELCHANGE(IDC_SPAWN_UNITTYPE, OnSelchangeUnitType)
ON_CBN_SELCHANGE(IDC_SPAWN_OBJECTTYPE, OnSelchangeObjectType)
ON_CBN_SELCHANGE(IDC_SPAWN_PLAYER, OnSelchangePlayer)
ON_CBN_SELCHANGE(IDC_SPAWN_DROP, OnSelchangeObjectDrop)
ON_CBN_SELCHANGE(IDC_SPAWN_OVERRIDE, OnSelchangeOverrideParameters)
ON_EN_KILLFOCUS(IDC_SPAWN_STAGGER, OnKillfocusStaggerOffset)
ON_EN_KILLFOCUS(IDC_SPAWN_SCALE, OnKillfocusScale)
ON_EN_KILLFOCUS(IDC_SPAWN_EXPERIENCE, OnKillfocusExperience)
ON_EN_KILLFOCUS(IDC_SPAWN_PRIORITY, OnKillfocusPriority)
ON_EN_KILLFOCUS(IDC_SPAWN_DELAY, OnKillfocusSpawnDelay)
ON_EN_KILLFOCUS(IDC_SPAWN_GROUPNAME, OnKillfocusGroupName)
ON_EN_KILLFOCUS(IDC_SPAWN_NAME, OnKillfocusSpawnName)
ON_EN_KILLFOCUS(IDC_SPAWN_ENTITYNAME, OnKillfocusEntityName)
ON_BN_CLICKED(IDC_SPAWN_SHOWN, OnSpawnCheck)
ON_BN_CLICKED(IDC_SPAWN_GROUPSHOWN, OnGroupCheck)
ON_BN_CLICKED(IDC_SPAWN_TETHER, OnTether)
ON_CBN_KILLFOCUS(IDC_SPAWN_CHARGES, OnKillfocusCharges)
END_MESSAGE_MAP()

CMonsterSpawnView::CMonsterSpawnView() : CFormView(IDD_MONSTERSPAWNVIEW)
{
    // The list must be set up before AddTreeItem first inserts into it. Its nodes are what the
    // tree's item data points to.
    m_TreeItems.Init(128, 128);
}

CMonsterSpawnView::~CMonsterSpawnView()
{
    m_TreeItems.Destroy();
}

// Only binds the control members to their windows. No values are exchanged here:
// UpdatePropertyControls writes them and each handler reads its own control.
void CMonsterSpawnView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_SPAWN_TREE, m_SpawnTree);
    DDX_Control(pDX, IDC_SPAWN_RADIUS, m_RadiusSlider);
    DDX_Control(pDX, IDC_SPAWN_CHARGES, m_ChargesCombo);
    DDX_Control(pDX, IDC_SPAWN_UNITTYPE, m_UnitTypeCombo);
    DDX_Control(pDX, IDC_SPAWN_OBJECTTYPE, m_ObjectTypeCombo);
    DDX_Control(pDX, IDC_SPAWN_PLAYER, m_PlayerCombo);
    DDX_Control(pDX, IDC_SPAWN_DROP, m_ObjectDropCombo);
    DDX_Control(pDX, IDC_SPAWN_OVERRIDE, m_OverrideCombo);
}

// Asserts when the view has no document or one of another class, and returns null; the callers
// then leave without doing anything.
CMedDoc* CMonsterSpawnView::RequireDocument() const
{
    auto* pDoc = dynamic_cast<CMedDoc*>(GetDocument());
    if (pDoc == nullptr)
        SpawnViewAssert(u"pDoc", __LINE__);
    return pDoc;
}

void CMonsterSpawnView::OnInitialUpdate()
{
    // The base call runs the first data exchange, which gives the control members their windows;
    // the calls below need those.
    CFormView::OnInitialUpdate();
    if (RequireDocument() == nullptr)
        return;
    m_SpawnTree.SetMultiSelect(FALSE);
    // The tree and the combos are filled before UpdatePropertyControls, because SelectByData can
    // only pick entries that already exist. FillCombos does not empty the combos first, so a
    // second call would add every entry twice.
    FillSpawnTree();
    m_RadiusSlider.SetRange(1, 50);
    FillCombos();
    UpdatePropertyControls();
}

// The hint pointer carries a number, not an object, and must never be dereferenced: 75 rebuilds
// the tree and 76 refreshes the properties. Other hints are ignored, including the null one that
// MFC sends with the initial update.
void CMonsterSpawnView::OnUpdate(CView*, LPARAM, CObject* pHint)
{
    // Tested directly, so a view without a document stays quiet here where RequireDocument would
    // assert.
    if (GetDocument() == nullptr)
        return;
    const auto hint = reinterpret_cast<uintptr_t>(pHint);
    if (hint == SPAWN_HINT_TREE)
        FillSpawnTree();
    else if (hint == SPAWN_HINT_PROPERTIES)
        UpdatePropertyControls();
}

// Each entry's item data is the player number or the table row, not the position in the list. If
// row 1 of a table is absent, the entries for rows 0 and 2 still carry 0 and 2, and those are the
// values a spawn point stores.
void CMonsterSpawnView::FillCombos()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    // Ten entries, 0 to 9, without a _None_ entry, unlike the other four combos.
    for (int32_t player = 0; player <= 9; ++player)
        AddEntry(m_PlayerCombo, V_String(u"%d", player), player);
    const auto addTypes = [](CComboBox& combo, const Editor_ObjectManager& manager)
    {
        // Rows that are missing or not marked present get no entry, but the row number keeps
        // counting.
        for (uint32_t row = 0; row < manager.GetNumObjectDatas(); ++row)
            if (const EditorObjectData* pRow = manager.GetObjectData(row); pRow != nullptr && pRow->m_IsPresent)
                AddEntry(combo, pRow->m_Name, static_cast<int32_t>(row));
        AddEntry(combo, V_String(kNoneEntry), -1);
    };
    addTypes(m_UnitTypeCombo, pDoc->m_EditorObjectManager.m_UnitManager);
    addTypes(m_ObjectTypeCombo, pDoc->m_EditorObjectManager.m_ObjectManager);
    const auto addRows = [](CComboBox& combo, const EditorNameFirstRowData* pRows, uint32_t count)
    {
        // A null table is caught by the loop condition, so its combo still receives the _None_
        // entry below.
        for (uint32_t row = 0; pRows != nullptr && row < count; ++row)
            if (pRows[row].m_IsValidEntry)
                AddEntry(combo, pRows[row].m_Name, static_cast<int32_t>(row));
        AddEntry(combo, V_String(kNoneEntry), -1);
    };
    addRows(m_ObjectDropCombo, pDoc->m_pEditorUnitObjectDropData, pDoc->m_NumEditorUnitObjectDropDatas);
    addRows(m_OverrideCombo, pDoc->m_pEditorUnitOverrideParameterData, pDoc->m_NumEditorUnitOverrideParameterDatas);
}

// Adds one item and remembers what it stands for. The item data is a pointer to a node of
// m_TreeItems holding the GUID and kind, so a node has to live as long as its tree item.
HTREEITEM CMonsterSpawnView::AddTreeItem(const V_String& text, HTREEITEM hParent, uint32_t guid, uint32_t kind,
                                         uint32_t focusGUID)
{
    auto* pNode = m_TreeItems.InsertSorted({guid, kind}, true);
    const HTREEITEM hItem = m_SpawnTree.InsertItem(text.GetBuffer(), hParent, TVI_LAST);
    m_SpawnTree.SetItemData(hItem, reinterpret_cast<DWORD_PTR>(pNode));
    // The first test matters when nothing is selected: focusGUID is then kNoGUID, which the root
    // and all folders carry too, and each of them would be selected in turn.
    if (guid != kNoGUID && guid == focusGUID)
    {
        m_SpawnTree.SelectItem(hItem, TVIS_SELECTED, TVIS_SELECTED);
        m_SpawnTree.EnsureVisible(hItem);
    }
    return hItem;
}

// Rebuilds the whole tree from the manager: under the root the spawns, under each spawn a Triggers
// folder followed by its groups, and under each group a folder of spawn points and one of guard
// points. The folders are added even when empty.
void CMonsterSpawnView::FillSpawnTree()
{
    CMedDoc* pDoc = RequireDocument();
    // The tree has no window until the first data exchange, and a hint may arrive before that.
    if (pDoc == nullptr || m_SpawnTree.GetSafeHwnd() == nullptr)
        return;
    // The items go before the nodes, because their data points into the list that Clear empties.
    m_SpawnTree.DeleteAllItems();
    m_TreeItems.Clear();
    const Editor_MonsterSpawnManager& spawns = pDoc->m_MonsterSpawnManager;
    // The narrowest selection gets the focus: the entity, else the group, else the spawn. With a
    // spawn and one of its groups selected but no entity, the group's item is selected.
    uint32_t focusGUID = spawns.m_SelectedEntityGUID;
    if (focusGUID == kNoGUID)
        focusGUID = spawns.m_SelectedGroupGUID != kNoGUID ? spawns.m_SelectedGroupGUID : spawns.m_SelectedSpawnGUID;

    const HTREEITEM hRoot = AddTreeItem(V_String(u"Spawns"), TVI_ROOT, kNoGUID, kRootKind, focusGUID);
    for (auto* spawnNode = spawns.GetSpawns().GetHeadNode(); spawnNode; spawnNode = spawnNode->next)
    {
        const Editor_MonsterSpawn& spawn = *spawnNode->element;
        const HTREEITEM hSpawn = AddTreeItem(NameOf(spawn), hRoot, spawn.GetGUID(), SPAWN_TREE_ITEM_SPAWN, focusGUID);
        const HTREEITEM hTriggers = AddTreeItem(V_String(u"Triggers"), hSpawn, kNoGUID, kTriggersFolderKind, focusGUID);
        for (auto* node = spawn.GetTriggers().GetHeadNode(); node; node = node->next)
            AddTreeItem(NameOf(*node->element), hTriggers, node->element->GetGUID(), SPAWN_TREE_ITEM_TRIGGER,
                        focusGUID);
        for (auto* groupNode = spawn.GetGroups().GetHeadNode(); groupNode; groupNode = groupNode->next)
        {
            const Editor_MonsterSpawnGroup& group = *groupNode->element;
            const HTREEITEM hGroup = AddTreeItem(NameOf(group), hSpawn, group.GetGUID(), SPAWN_TREE_ITEM_GROUP,
                                                 focusGUID);
            const HTREEITEM hPoints =
                AddTreeItem(V_String(u"Spawn Points"), hGroup, kNoGUID, kSpawnPointsFolderKind, focusGUID);
            for (auto* node = group.GetSpawnPoints().GetHeadNode(); node; node = node->next)
                AddTreeItem(NameOf(*node->element), hPoints, node->element->GetGUID(), SPAWN_TREE_ITEM_SPAWN_POINT,
                            focusGUID);
            const HTREEITEM hGuards =
                AddTreeItem(V_String(u"Guard Points"), hGroup, kNoGUID, kGuardPointsFolderKind, focusGUID);
            for (auto* node = group.GetGuardPoints().GetHeadNode(); node; node = node->next)
                AddTreeItem(NameOf(*node->element), hGuards, node->element->GetGUID(), SPAWN_TREE_ITEM_GUARD_POINT,
                            focusGUID);
        }
    }
    if (focusGUID != kNoGUID)
        if (HTREEITEM hFirst = m_SpawnTree.GetFirstSelectedItem())
            m_SpawnTree.EnsureVisible(hFirst);
}

// Ids without a control in the dialog are passed over.
void CMonsterSpawnView::ShowControls(std::span<const UINT> ids, bool show)
{
    for (UINT id : ids)
        if (CWnd* pControl = GetDlgItem(static_cast<int>(id)))
            pControl->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Reads through a CString because that is what MFC fills, then copies the text into the editor's
// own string type.
V_String CMonsterSpawnView::ControlText(UINT id) const
{
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    V_String value;
    value = text.GetString();
    return value;
}

void CMonsterSpawnView::SetControlText(UINT id, const V_String& text)
{
    SetDlgItemText(static_cast<int>(id), text.GetBuffer());
}

// Copies the manager's selection into the controls. Spawn, group and entity are looked up
// separately, so a selected spawn shows its values even when no group or entity is selected.
void CMonsterSpawnView::UpdatePropertyControls()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr || m_ChargesCombo.GetSafeHwnd() == nullptr)
        return;
    const Editor_MonsterSpawnManager& spawns = pDoc->m_MonsterSpawnManager;
    // Boxes and charges are reset first, so that nothing stays from an earlier selection. Setting
    // controls from code sends none of the click, selection or focus notifications handled here,
    // so a refresh does not start new commands.
    CheckDlgButton(IDC_SPAWN_SHOWN, BST_UNCHECKED);
    CheckDlgButton(IDC_SPAWN_GROUPSHOWN, BST_UNCHECKED);
    m_ChargesCombo.ResetContent();
    V_String spawnName;
    V_String groupName;
    V_String entityName;

    if (const Editor_MonsterSpawn* pSpawn = spawns.GetSpawn(spawns.m_SelectedSpawnGUID))
    {
        spawnName = NameOf(*pSpawn);
        // The box says "shown" while the model stores "hidden", so 0 gives a tick.
        CheckDlgButton(IDC_SPAWN_SHOWN, pSpawn->m_IsHidden == 0 ? BST_CHECKED : BST_UNCHECKED);
        // The list holds "Infinite" and, for a limited spawn, its present count: with 3 charges
        // the entries are "Infinite" and "3", and "3" is selected.
        const int infinite = m_ChargesCombo.AddString(u"Infinite");
        if (pSpawn->m_Charges == Editor_MonsterSpawn::kInfiniteCharges)
            m_ChargesCombo.SetCurSel(infinite);
        else
            m_ChargesCombo.SetCurSel(m_ChargesCombo.AddString(V_String(u"%u", pSpawn->m_Charges).GetBuffer()));
    }
    if (const Editor_MonsterSpawnGroup* pGroup = spawns.FindGroup(spawns.m_SelectedGroupGUID))
    {
        groupName = NameOf(*pGroup);
        SetControlText(IDC_SPAWN_PRIORITY, V_String(u"%u", pGroup->m_Priority));
        // The stored delay is a thousand times the displayed one: 2500 appears as 2.5.
        SetControlText(IDC_SPAWN_DELAY, SpawnPanelValues::FormatDecimal(pGroup->m_SpawnDelay * 0.001));
        CheckDlgButton(IDC_SPAWN_GROUPSHOWN, pGroup->m_IsHidden == 0 ? BST_CHECKED : BST_UNCHECKED);
        // A value other than 0 or 1 leaves the box as it is.
        if (pGroup->m_IsTethered <= 1)
            CheckDlgButton(IDC_SPAWN_TETHER, pGroup->m_IsTethered == 1 ? BST_CHECKED : BST_UNCHECKED);
    }
    if (spawns.m_SelectedEntityGUID == kNoGUID)
    {
        ShowControls(kRadiusControls, false);
        ShowControls(kSpawnPointControls, false);
    }
    else if (const Editor_MonsterSpawnEntity* pEntity = spawns.GetSelectedEntity())
    {
        entityName = NameOf(*pEntity);
        // The type decides which control set is shown and whether the cast to
        // Editor_MonsterSpawnPoint below is valid.
        const bool isSpawnPoint = pEntity->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT;
        ShowControls(kRadiusControls, !isSpawnPoint);
        ShowControls(kSpawnPointControls, isSpawnPoint);
        if (isSpawnPoint)
        {
            const auto& point = static_cast<const Editor_MonsterSpawnPoint&>(*pEntity);
            // Only the x component of the scale is shown, as a percentage.
            SetControlText(IDC_SPAWN_SCALE, V_String(u"%u", SpawnPanelValues::ScaleToPercent(point.m_Scale.x)));
            // SelectByData leaves a combo's selection unchanged when no entry carries the value.
            SelectByData(m_PlayerCombo, point.m_Player);
            SelectByData(m_UnitTypeCombo, point.m_UnitType);
            SelectByData(m_ObjectTypeCombo, point.m_ObjectType);
            SelectByData(m_ObjectDropCombo, point.m_ObjectDrop);
            SelectByData(m_OverrideCombo, point.m_UnitOverrideParameters);
            // Scaled like the group's delay: a stored 1500 appears as 1.5.
            SetControlText(IDC_SPAWN_STAGGER, SpawnPanelValues::FormatDecimal(point.m_StaggerOffset * 0.001));
            SetControlText(IDC_SPAWN_EXPERIENCE, SpawnPanelValues::FormatExperience(point.m_Experience));
        }
        else
        {
            // The slider takes whole numbers and drops the fraction, while the text beside it
            // comes from the full radius: for 12.7 the position is 12.
            m_RadiusSlider.SetPos(static_cast<int>(pEntity->GetRadius()));
            SetControlText(IDC_SPAWN_RADIUSTEXT, SpawnPanelValues::FormatDecimal(pEntity->GetRadius()));
        }
    }
    // Written in every case: the strings are still empty for whatever is not selected, which
    // clears those boxes.
    SetControlText(IDC_SPAWN_NAME, spawnName);
    SetControlText(IDC_SPAWN_GROUPNAME, groupName);
    SetControlText(IDC_SPAWN_ENTITYNAME, entityName);

    const struct
    {
        UINT id;
        int32_t kind;
    } radios[] = {{IDC_SPAWN_PLACETRIGGER, SPAWN_PLACE_TRIGGER},
                  {IDC_SPAWN_PLACESPAWNPOINT, SPAWN_PLACE_SPAWN_POINT},
                  {IDC_SPAWN_PLACEGUARDPOINT, SPAWN_PLACE_GUARD_POINT}};
    // The radio buttons follow m_PlacementKind and not the click itself, so at most one is
    // checked, and none when the kind matches no button.
    for (const auto& radio : radios)
        CheckDlgButton(radio.id, spawns.m_PlacementKind == radio.kind ? BST_CHECKED : BST_UNCHECKED);
}

// Needs no selection, unlike OnNewGroup, which has to know the spawn that will own the group.
void CMonsterSpawnView::OnCreateSpawn()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    auto* pCreateSpawnCommand = V_NewObject<CreateMonsterSpawnCommand>(V_THIS_FILE, __LINE__);
    if (pCreateSpawnCommand == nullptr)
    {
        SpawnViewAssert(u"pCreateSpawnCommand", __LINE__);
        return;
    }
    pCreateSpawnCommand->Init(pDoc);
    pDoc->ExecuteCommand(pCreateSpawnCommand, false);
}

void CMonsterSpawnView::OnNewGroup()
{
    CMedDoc* pDoc = RequireDocument();
    // Without a selected spawn the button does nothing, and no assertion is raised.
    if (pDoc == nullptr || pDoc->m_MonsterSpawnManager.m_SelectedSpawnGUID == kNoGUID)
        return;
    auto* pCreateSpawnGroupCommand = V_NewObject<CreateMonsterSpawnGroupCommand>(V_THIS_FILE, __LINE__);
    if (pCreateSpawnGroupCommand == nullptr)
    {
        SpawnViewAssert(u"pCreateSpawnGroupCommand", __LINE__);
        return;
    }
    pCreateSpawnGroupCommand->Init(pDoc, pDoc->m_MonsterSpawnManager.m_SelectedSpawnGUID);
    pDoc->ExecuteCommand(pCreateSpawnGroupCommand, false);
}

// Stores what is to be placed next. This is panel state, not document content: no command is made,
// undo does not affect it and the document is not marked as modified.
void CMonsterSpawnView::SetPlacementKind(int32_t kind)
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    pDoc->m_MonsterSpawnManager.m_PlacementKind = kind;
    // The first argument of UpdateAllViews is the view to leave out, so the 3D view is skipped
    // while this panel receives the hint and sets its radio buttons.
    pDoc->UpdateAllViews(pDoc->m_pRasterView, RASTERVIEW_HINT_EDIT, reinterpret_cast<CObject*>(SPAWN_HINT_PROPERTIES));
}

void CMonsterSpawnView::OnPlaceTrigger() { SetPlacementKind(SPAWN_PLACE_TRIGGER); }
void CMonsterSpawnView::OnPlaceSpawnPoint() { SetPlacementKind(SPAWN_PLACE_SPAWN_POINT); }
void CMonsterSpawnView::OnPlaceGuardPoint() { SetPlacementKind(SPAWN_PLACE_GUARD_POINT); }

// Passes the clicked item's GUID and kind to the manager, which makes it the selection for all
// other handlers, then has the property controls refreshed and the 3D view redrawn.
void CMonsterSpawnView::OnSelchangedSpawnTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const HTREEITEM hItem = reinterpret_cast<const NMTREEVIEW*>(pNMHDR)->itemNew.hItem;
    m_SpawnTree.SelectAll(FALSE);
    // With no new item the manager's selection stays as it was, so FillSpawnTree can find the
    // focused item again after emptying the tree.
    if (hItem == nullptr)
        return;
    // The data is null for an item that AddTreeItem has inserted but not yet given its node; such
    // an item does not reach the manager.
    if (const auto* pNode = reinterpret_cast<const V_CopyList<SpawnTreeItem>::Node*>(m_SpawnTree.GetItemData(hItem)))
    {
        // The kind goes along because the root and the folders share kNoGUID and could not be told
        // apart by GUID.
        pDoc->m_MonsterSpawnManager.SelectTreeItem(pNode->element.m_GUID, pNode->element.m_Kind);
        pDoc->UpdateAllViews(pDoc->m_pRasterView, RASTERVIEW_HINT_EDIT,
                             reinterpret_cast<CObject*>(SPAWN_HINT_PROPERTIES));
    }
    // SelectAll above cleared the highlight of every item, so the new one has to be highlighted
    // again.
    m_SpawnTree.SelectItem(hItem, TVIS_SELECTED, TVIS_SELECTED);
    m_SpawnTree.EnsureVisible(hItem);
    // The 3D view was left out of the notification above and needs its own request to draw the
    // changed selection.
    RedrawView(*pDoc);
}

void CMonsterSpawnView::OnDblclkSpawnTree(NMHDR*, LRESULT* pResult)
{
    // The tree's own expanding and collapsing takes place.
    *pResult = 0;
}

void CMonsterSpawnView::OnKeydownSpawnTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    // Virtual-key codes of letters equal the capital letters, so the comparisons with 'C', 'Z' and
    // 'Y' hold with or without Shift.
    const WORD key = reinterpret_cast<const NMTVKEYDOWN*>(pNMHDR)->wVKey;
    // Held now, not only pressed at some time since the last reading.
    const bool ctrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
    if (key == VK_DELETE)
    {
        const Editor_MonsterSpawnManager& spawns = pDoc->m_MonsterSpawnManager;
        // The same order as the focus in FillSpawnTree, so Delete removes the narrowest selected
        // object. With an entity selected, its group and spawn stay.
        uint32_t guid = spawns.m_SelectedEntityGUID;
        if (guid == kNoGUID)
            guid = spawns.m_SelectedGroupGUID != kNoGUID ? spawns.m_SelectedGroupGUID : spawns.m_SelectedSpawnGUID;
        // GUIDs are unique over every placed thing: the first kind that knows it is the target.
        if (const Editor_MonsterSpawn* pSpawn = spawns.GetSpawn(guid))
            Delete<DeleteMonsterSpawnCommand>(*pDoc, pSpawn);
        else if (const Editor_MonsterSpawnGroup* pGroup = spawns.FindGroup(guid))
            Delete<DeleteMonsterSpawnGroupCommand>(*pDoc, pGroup);
        else if (const Editor_MonsterSpawnTrigger* pTrigger = spawns.FindTrigger(guid))
            Delete<DeleteMonsterSpawnTriggerCommand, Editor_MonsterSpawnEntity>(*pDoc, pTrigger);
        else if (const Editor_MonsterSpawnPoint* pPoint = spawns.FindSpawnPoint(guid))
            Delete<DeleteMonsterSpawnPointCommand, Editor_MonsterSpawnEntity>(*pDoc, pPoint);
        else if (const Editor_MonsterSpawnGuardPoint* pGuard = spawns.FindGuardPoint(guid))
            Delete<DeleteMonsterSpawnGuardPointCommand, Editor_MonsterSpawnEntity>(*pDoc, pGuard);
    }
    else if (key == 'C' && ctrl)
        pDoc->CopySelection();
    else if (key == 'Z' && ctrl)
        pDoc->Undo();
    else if (key == 'Y' && ctrl)
        pDoc->Redo();
}

// Null without an assertion when no entity is selected, but with one when the entity is of another
// type: the controls that lead here are shown only for spawn points.
Editor_MonsterSpawnPoint* CMonsterSpawnView::CurrentSpawnPoint(CMedDoc& doc) const
{
    Editor_MonsterSpawnEntity* pSpawnEntity = doc.m_MonsterSpawnManager.GetSelectedEntity();
    if (pSpawnEntity == nullptr)
        return nullptr;
    if (pSpawnEntity->GetPlaceableType() != PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT)
    {
        SpawnViewAssert(u"pSpawnEntity->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT", __LINE__);
        return nullptr;
    }
    return static_cast<Editor_MonsterSpawnPoint*>(pSpawnEntity);
}

// Reads the point's whole record, lets the callback alter it and hands the result to a command.
// The untouched fields keep the point's own values, so the command carries only the callback's
// change.
template <typename Change> void CMonsterSpawnView::ChangeSpawnPoint(Change&& change)
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const Editor_MonsterSpawnPoint* pPoint = CurrentSpawnPoint(*pDoc);
    if (pPoint == nullptr)
        return;
    MonsterSpawnPointParameters parameters;
    parameters.m_UseSavedTransform = 0;
    pPoint->GetParameters(parameters);
    change(parameters);
    ModifySpawnPoint(*pDoc, parameters);
}

// The member pointer names the field to set, so one function serves all five combos.
void CMonsterSpawnView::ChangeComboValue(CComboBox& combo, int32_t MonsterSpawnPointParameters::*field)
{
    const int index = combo.GetCurSel();
    // No selection gives -1, the same value as the _None_ entry; otherwise the value is the table
    // row or player number from FillCombos, not the list position.
    const int32_t value = index == CB_ERR ? -1 : static_cast<int32_t>(static_cast<uint32_t>(combo.GetItemData(index)));
    // Capturing by reference is fine because ChangeSpawnPoint calls the lambda before it returns.
    ChangeSpawnPoint([&](MonsterSpawnPointParameters& parameters) { parameters.*field = value; });
}

void CMonsterSpawnView::OnSelchangeUnitType()
{
    ChangeComboValue(m_UnitTypeCombo, &MonsterSpawnPointParameters::m_UnitType);
}
void CMonsterSpawnView::OnSelchangeObjectType()
{
    ChangeComboValue(m_ObjectTypeCombo, &MonsterSpawnPointParameters::m_ObjectType);
}
void CMonsterSpawnView::OnSelchangePlayer()
{
    ChangeComboValue(m_PlayerCombo, &MonsterSpawnPointParameters::m_Player);
}
void CMonsterSpawnView::OnSelchangeObjectDrop()
{
    ChangeComboValue(m_ObjectDropCombo, &MonsterSpawnPointParameters::m_ObjectDrop);
}
void CMonsterSpawnView::OnSelchangeOverrideParameters()
{
    ChangeComboValue(m_OverrideCombo, &MonsterSpawnPointParameters::m_UnitOverrideParameters);
}

// Runs whenever the focus leaves the box, edited or not; RunIfChanged drops the command if the
// value turns out the same. The other text boxes work alike.
void CMonsterSpawnView::OnKillfocusStaggerOffset()
{
    // The text is read before the command is made, since running one refreshes the panel and
    // overwrites the boxes.
    const V_String text = ControlText(IDC_SPAWN_STAGGER);
    ChangeSpawnPoint([&](MonsterSpawnPointParameters& parameters)
                     { parameters.m_StaggerOffset = static_cast<float>(SpawnPanelValues::ParseReal(text)); });
}

void CMonsterSpawnView::OnKillfocusScale()
{
    const V_String text = ControlText(IDC_SPAWN_SCALE);
    // The record holds the scale as a percentage, as the box does, whereas the point itself keeps
    // a factor.
    ChangeSpawnPoint([&](MonsterSpawnPointParameters& parameters)
                     { parameters.m_ScalePercent = SpawnPanelValues::ParseScalePercent(text); });
}

void CMonsterSpawnView::OnKillfocusExperience()
{
    const V_String text = ControlText(IDC_SPAWN_EXPERIENCE);
    ChangeSpawnPoint([&](MonsterSpawnPointParameters& parameters)
                     { parameters.m_Experience = SpawnPanelValues::ParseExperience(text); });
}

// Shared by the priority and delay boxes. Only the box that lost the focus is parsed; the other
// value comes from the group's record, so unfinished text elsewhere is not picked up.
void CMonsterSpawnView::ChangeGroup(bool priority)
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const Editor_MonsterSpawnGroup* pGroup =
        pDoc->m_MonsterSpawnManager.FindGroup(pDoc->m_MonsterSpawnManager.m_SelectedGroupGUID);
    // FindGroup gives null when no group is selected, and the typed text is then ignored.
    if (pGroup == nullptr)
        return;
    MonsterSpawnGroupParameters parameters;
    pGroup->GetParameters(parameters);
    if (priority)
        parameters.m_Priority = SpawnPanelValues::ParseUnsigned(ControlText(IDC_SPAWN_PRIORITY));
    else
        parameters.m_SpawnDelay = static_cast<float>(SpawnPanelValues::ParseReal(ControlText(IDC_SPAWN_DELAY)));
    ModifySpawnGroup(*pDoc, parameters);
}

void CMonsterSpawnView::OnKillfocusPriority() { ChangeGroup(true); }
void CMonsterSpawnView::OnKillfocusSpawnDelay() { ChangeGroup(false); }

// True only for a changed name that is not in the pool, which is left in text for the caller.
// Otherwise the caller has nothing to do.
bool CMonsterSpawnView::AcceptName(CMedDoc& doc, UINT id, const V_String& currentName, V_String& text)
{
    text = ControlText(id);
    // Has to come before the pool search: the object's own name is in the pool, so leaving the box
    // unedited would be reported as a name in use.
    if (text == currentName)
        return false;
    uint32_t index = 0;
    if (!doc.m_UsedNames.Find(text, index))
        return true;
    CString inUse;
    inUse.LoadString(IDS_NAME_IN_USE);
    // The message is the rejected name followed directly by the resource text.
    AfxMessageBox((std::u16string(text.GetBuffer()) + inUse.GetString()).c_str(), MB_OK);
    // Puts the object's name back in place of the rejected text.
    SetControlText(id, currentName);
    return false;
}

void CMonsterSpawnView::OnKillfocusSpawnName()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const Editor_MonsterSpawnManager& spawns = pDoc->m_MonsterSpawnManager;
    const Editor_MonsterSpawn* pSpawn = spawns.GetSpawn(spawns.m_SelectedSpawnGUID);
    V_String text;
    // With no spawn selected there is nothing to rename, so whatever was typed is cleared. The
    // group and entity names are treated the same way.
    if (pSpawn == nullptr)
        SetControlText(IDC_SPAWN_NAME, V_String());
    else if (AcceptName(*pDoc, IDC_SPAWN_NAME, NameOf(*pSpawn), text))
        ModifySpawn(*pDoc, *pSpawn, text, pSpawn->m_Charges);
}

void CMonsterSpawnView::OnKillfocusGroupName()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const Editor_MonsterSpawnManager& spawns = pDoc->m_MonsterSpawnManager;
    const Editor_MonsterSpawnGroup* pGroup = spawns.FindGroup(spawns.m_SelectedGroupGUID);
    V_String text;
    if (pGroup == nullptr)
        SetControlText(IDC_SPAWN_GROUPNAME, V_String());
    else if (AcceptName(*pDoc, IDC_SPAWN_GROUPNAME, NameOf(*pGroup), text))
    {
        // The record is filled from the group first, so that priority and delay go into the
        // command unchanged.
        MonsterSpawnGroupParameters parameters;
        pGroup->GetParameters(parameters);
        parameters.m_Name = text;
        ModifySpawnGroup(*pDoc, parameters);
    }
}

// Renames the selected entity. Spawn points have their own record and command; triggers and guard
// points share the entity ones, so the type is tested before a record is made.
void CMonsterSpawnView::OnKillfocusEntityName()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const Editor_MonsterSpawnEntity* pEntity = pDoc->m_MonsterSpawnManager.GetSelectedEntity();
    V_String text;
    if (pEntity == nullptr)
        SetControlText(IDC_SPAWN_ENTITYNAME, V_String());
    else if (!AcceptName(*pDoc, IDC_SPAWN_ENTITYNAME, NameOf(*pEntity), text))
        return;
    else if (pEntity->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT)
    {
        MonsterSpawnPointParameters parameters;
        parameters.m_UseSavedTransform = 0;
        // The cast picks the spawn point's own GetParameters, which fills the larger record; the
        // type test above makes it valid.
        static_cast<const Editor_MonsterSpawnPoint*>(pEntity)->GetParameters(parameters);
        parameters.m_Name = text;
        ModifySpawnPoint(*pDoc, parameters);
    }
    else
    {
        MonsterSpawnEntityParameters parameters;
        parameters.m_UseSavedTransform = 0;
        pEntity->GetParameters(parameters);
        parameters.m_Name = text;
        ModifySpawnEntity(*pDoc, parameters);
    }
}

// Changes the selected spawn's charges and passes its present name along, since the command sets
// both.
void CMonsterSpawnView::OnKillfocusCharges()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const Editor_MonsterSpawnManager& spawns = pDoc->m_MonsterSpawnManager;
    const Editor_MonsterSpawn* pSpawn = spawns.GetSpawn(spawns.m_SelectedSpawnGUID);
    if (pSpawn == nullptr)
        return;
    CString text;
    // The combo's text is read and not its selection, so a number typed by hand counts as well as
    // a listed entry.
    m_ChargesCombo.GetWindowText(text);
    V_String charges;
    charges = text.GetString();
    ModifySpawn(*pDoc, *pSpawn, NameOf(*pSpawn), SpawnPanelValues::ParseCharges(charges));
}

// Writes the flag straight into the spawn. No command is made, so undo does not bring the old
// state back and the document has to be marked as modified by hand.
void CMonsterSpawnView::OnSpawnCheck()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    Editor_MonsterSpawnManager& spawns = pDoc->m_MonsterSpawnManager;
    if (!SpawnViewBoxIntoFlag(*this, IDC_SPAWN_SHOWN, spawns.GetSpawn(spawns.m_SelectedSpawnGUID),
                              &Editor_MonsterSpawn::m_IsHidden, true))
        return;
    pDoc->SetModifiedFlag(TRUE);
    RedrawView(*pDoc);
}

// As for the spawn's box, ticking sets the group's m_IsHidden to 0 and unticking sets it to 1,
// outside the undo history.
void CMonsterSpawnView::OnGroupCheck()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    Editor_MonsterSpawnManager& spawns = pDoc->m_MonsterSpawnManager;
    if (!SpawnViewBoxIntoFlag(*this, IDC_SPAWN_GROUPSHOWN, spawns.FindGroup(spawns.m_SelectedGroupGUID),
                              &Editor_MonsterSpawnGroup::m_IsHidden, true))
        return;
    pDoc->SetModifiedFlag(TRUE);
    RedrawView(*pDoc);
}

void CMonsterSpawnView::OnTether()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    Editor_MonsterSpawnManager& spawns = pDoc->m_MonsterSpawnManager;
    // Here a tick sets the flag instead of clearing it. No redraw is requested, unlike for the two
    // shown boxes.
    if (SpawnViewBoxIntoFlag(*this, IDC_SPAWN_TETHER, spawns.FindGroup(spawns.m_SelectedGroupGUID),
                             &Editor_MonsterSpawnGroup::m_IsTethered, false))
        pDoc->SetModifiedFlag(TRUE);
}

// Receives the radius slider's messages as well as the form's own scrolling; the control id tells
// them apart, and the pointer is null for the window's own scroll bar.
void CMonsterSpawnView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc != nullptr && pScrollBar != nullptr && pScrollBar->GetDlgCtrlID() == static_cast<int>(IDC_SPAWN_RADIUS))
    {
        Editor_MonsterSpawnEntity* pEntity = pDoc->m_MonsterSpawnManager.GetSelectedEntity();
        if (pEntity != nullptr && pEntity->GetPlaceableType() != PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT)
        {
            // The position is asked from the slider because nPos carries it only for the thumb
            // codes, not for arrow keys or clicks on the track. The radius changes at every step
            // of a drag, without a command.
            pEntity->SetRadius(static_cast<float>(m_RadiusSlider.GetPos()));
            // Read back from the entity, so the text shows the radius it now reports.
            SetControlText(IDC_SPAWN_RADIUSTEXT, SpawnPanelValues::FormatDecimal(pEntity->GetRadius()));
            pDoc->SetModifiedFlag(TRUE);
        }
        RedrawView(*pDoc);
    }
    // Called in every case, since the form's own scrolling depends on it.
    CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
}

// This and the next two functions tie each record type to its command; all go through Modify, so a
// record equal to the object's state leaves no history step.
void CMonsterSpawnView::ModifySpawnPoint(CMedDoc& doc, const MonsterSpawnPointParameters& parameters)
{
    Modify<ModifyMonsterSpawnPointCommand>(doc, parameters);
}

void CMonsterSpawnView::ModifySpawnEntity(CMedDoc& doc, const MonsterSpawnEntityParameters& parameters)
{
    Modify<ModifyMonsterSpawnEntityCommand>(doc, parameters);
}

void CMonsterSpawnView::ModifySpawnGroup(CMedDoc& doc, const MonsterSpawnGroupParameters& parameters)
{
    Modify<ModifyMonsterSpawnGroupCommand>(doc, parameters);
}

// Asks only the 3D view to draw again, and does nothing when the document has none.
void CMonsterSpawnView::RedrawView(CMedDoc& doc) const
{
    if (doc.m_pRasterView != nullptr)
        doc.m_pRasterView->RequestRedraw();
}
