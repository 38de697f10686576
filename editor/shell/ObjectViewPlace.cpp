/*
 * Fills and drives the two trees of the objects panel and keeps the used tree in step with the
 * hub's selection. Tree items hold only a key: an available-tree type item points to its manager's
 * record, while a used-tree item carries the placeable's GUID, which is looked up again on each
 * use. Changes arrive in OnUpdate as codes, and most of those about placed items empty the used
 * tree and build it afresh instead of patching it. A click in the used tree goes the other way,
 * through OnSelchangedUsedTree into the hub, then on to the Properties bar and the 3D view.
 * ResetUsedTree must run before FillUsedTree, because the fill only adds items under roots already
 * stored in m_UsedRoots.
 */
#include "editor/shell/ObjectViewPlace.h"

#include "V_Effects/V_EffectManager.h"
#include "editor/document/CMedDoc.h"
#include "editor/dungeons/DungeonCmd.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/objects/ObjectPanelRules.h"
#include "editor/resources/EditorResources.h"
#include "editor/resources/ObjectPanelResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"
#include "v_decal/V_DecalManager.h"

#include "V_Standard/system/V_Assert.h"

#include <iterator>

namespace
{
// The used tree's kinds with their root text, in the order the roots stand.
struct UsedRoot
{
    uint32_t type;
    const char16_t* name;
};
// Each type here also serves as an index into m_UsedRoots, so it must stay below
// PLACEABLE_OBJECT_TYPE_TOTAL.
constexpr UsedRoot kTopRoots[] = {
    {PLACEABLE_OBJECT_TYPE_BUILDING, u"Buildings"}, {PLACEABLE_OBJECT_TYPE_OBJECT, u"Objects"},
    {PLACEABLE_OBJECT_TYPE_UNIT, u"Units"},         {PLACEABLE_OBJECT_TYPE_EFFECT, u"Effects"},
    {PLACEABLE_OBJECT_TYPE_DECAL, u"Decals"},
};
// These two stand one level deeper, under the "Dungeons" item, so code that tells roots from items
// by a missing parent has to name them separately.
constexpr UsedRoot kDungeonRoots[] = {
    {PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE, u"Entrances"},
    {PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM, u"Rooms"},
};

// Searches both tables, as the caller does not know whether a kind stands at the top or under
// "Dungeons". The calls made from ResetUsedTree and FillUsedTree pass only kinds that have a root
// of their own.
const char16_t* KindName(uint32_t type)
{
    for (const UsedRoot& root : kTopRoots)
        if (root.type == type)
            return root.name;
    for (const UsedRoot& root : kDungeonRoots)
        if (root.type == type)
            return root.name;
    return u"";
}

// Calls the visit with every placed item of the kind, the dungeon pieces from the dungeon manager.
template <typename Visit> void ForEachPlaced(Editor_PlaceableObjectsManager& hub, uint32_t type, Visit&& visit)
{
    // Each loop reads node->next after the visit returns, so a visit must not remove the visited
    // item from its list.
    if (type == PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE)
    {
        for (auto* node = hub.m_DungeonManager.GetAllEntrances().GetHeadNode(); node; node = node->next)
            visit(*node->element);
        return;
    }
    if (type == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM)
    {
        for (auto* node = hub.m_DungeonManager.GetAllRooms().GetHeadNode(); node; node = node->next)
            visit(*node->element);
        return;
    }
    // A kind without a list gives null here and is passed over without a visit.
    if (const V_PointerList<Editor_Placeable>* pItems = hub.GetItemList(type))
        for (auto* node = pItems->GetHeadNode(); node; node = node->next)
            visit(*node->element);
}

// The items of a kind's part of the available tree under the parent; a type item carries its tree-item record.
void InsertAvailable(CTreeCtrl& tree, HTREEITEM hParent, const ObjectPanelRules::AvailableItem& item,
                     const Editor_ObjectManager& manager)
{
    // TVI_LAST keeps the children in the order in which the rules built them; the recursion then
    // adds each child below the item just made.
    const HTREEITEM hItem = tree.InsertItem(item.m_Name.GetBuffer(), hParent, TVI_LAST);
    // A negative row marks a grouping item. It gets no data, which FindAvailableItem reads as a
    // null key and skips. For a type only the pointer is stored, so the manager's record has to
    // outlive the tree item.
    if (item.m_TypeRow >= 0)
        tree.SetItemData(hItem, reinterpret_cast<DWORD_PTR>(manager.GetTreeItem(static_cast<uint32_t>(item.m_TypeRow))));
    for (const ObjectPanelRules::AvailableItem& child : item.m_Children)
        InsertAvailable(tree, hItem, child, manager);
}
// The item of the available tree that names the type row; null when none does.
HTREEITEM FindAvailableItem(CTreeCtrl& tree, HTREEITEM hParent, uint32_t type, uint32_t row)
{
    // Walks depth first: an item is tested, then everything below it, then its next sibling.
    // TVI_ROOT is no real item, so the top level starts from GetRootItem instead of GetChildItem.
    for (HTREEITEM hItem = hParent == TVI_ROOT ? tree.GetRootItem() : tree.GetChildItem(hParent); hItem != nullptr;
         hItem = tree.GetNextSiblingItem(hItem))
    {
        // Every record stored as item data in this tree must be readable as an EditorObjectKey,
        // whichever manager it came from.
        const auto* pKey = reinterpret_cast<const EditorObjectKey*>(tree.GetItemData(hItem));
        // Both parts are needed because rows are counted per kind: row 3 of the buildings and row
        // 3 of the units differ only in m_PlaceableType.
        if (pKey != nullptr && pKey->m_PlaceableType == type && pKey->m_TypeIndex == row)
            return hItem;
        if (const HTREEITEM hFound = FindAvailableItem(tree, hItem, type, row))
            return hFound;
    }
    return nullptr;
}
} // namespace

// Lets MFC create the view from its runtime class, which needs the constructor without arguments.
IMPLEMENT_DYNCREATE(CObjectViewPlace, CFormView)

BEGIN_MESSAGE_MAP(CObjectViewPlace, CFormView)
ON_NOTIFY(TVN_SELCHANGED, IDC_AVAILABLETREE, OnSelchangedAvailableTree)
ON_NOTIFY(TVN_SELCHANGED, IDC_USEDTREE, OnSelchangedUsedTree)
ON_NOTIFY(NM_DBLCLK, IDC_USEDTREE, OnDblclkUsedTree)
ON_NOTIFY(TVN_KEYDOWN, IDC_USEDTREE, OnKeydownUsedTree)
ON_NOTIFY(NM_SETFOCUS, IDC_USEDTREE, OnSetfocusUsedTree)
ON_WM_MOUSEMOVE()
ON_NOTIFY(UDN_DELTAPOS, IDC_MODELVARIANTSPIN, OnDeltaposModelVariant)
ON_CBN_SELCHANGE(IDC_TRANSLATION, OnSelchangeTranslation)
ON_CBN_SELCHANGE(IDC_ROTATION, OnSelchangeRotation)
ON_CBN_SELCHANGE(IDC_SCALING, OnSelchangeScaling)
ON_CBN_SELCHANGE(IDC_PLAYERID, OnSelchangePlayerID)
ON_BN_CLICKED(IDC_RANDOMROTATION, OnRandomRotation)
ON_BN_CLICKED(IDC_RANDOMSCALE, OnRandomScale)
ON_BN_CLICKED(IDC_IGNOREBOUNDINGBOXES, OnIgnoreBoundingBoxes)
ON_BN_CLICKED(IDC_DISABLEROOMSELECTION, OnDisableRoomSelection)
ON_BN_CLICKED(IDC_DRAWROOMWALLS, OnDrawRoomWalls)
ON_BN_CLICKED(IDC_DRAWROOMROOFS, OnDrawRoomRoofs)
ON_BN_CLICKED(IDC_SHOWCOLLIDINGOBJECTS, OnShowCollidingObjects)
ON_BN_CLICKED(IDC_SHOWCOLLIDINGLIGHTS, OnShowCollidingLights)
ON_BN_CLICKED(IDC_LOCKSELECTION, OnLockSelectionOfItems)
ON_BN_CLICKED(IDC_IDENTIFYLOCKED, OnIdentifyLockedItems)
ON_BN_CLICKED(IDC_JOINOBJECT, OnJoinObject)
ON_BN_CLICKED(IDC_NEWDUNGEON, OnNewDungeon)
ON_BN_CLICKED(IDC_EDITDUNGEON, OnEditDungeon)
ON_BN_CLICKED(IDC_DELETEDUNGEON, OnDeleteDungeon)
ON_CBN_SELCHANGE(IDC_DUNGEONS, OnSelchangeDungeon)
END_MESSAGE_MAP()

CObjectViewPlace::CObjectViewPlace() : CFormView(IDD_OBJECTVIEWPLACE) {}

// The CView base detaches from the document only in its own destructor, which runs after this one,
// so the document can still be reached here. The hub outlives the panel and would otherwise keep
// the selection made while the panel was open.
CObjectViewPlace::~CObjectViewPlace()
{
    m_IsInitialised = false;
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
    hub.ClearSelection();
    // Undoes the switch to true made in OnInitialUpdate.
    SwitchTempAttachments(*pDoc, false);
}

// The first exchange attaches the members to the dialog's controls. Before it they have no window,
// which is why the tree methods test GetSafeHwnd before touching a tree.
void CObjectViewPlace::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_AVAILABLETREE, m_AvailableTree);
    DDX_Control(pDX, IDC_USEDTREE, m_UsedTree);
    DDX_Control(pDX, IDC_MODELVARIANT, m_ModelVariantEdit);
    DDX_Control(pDX, IDC_MODELVARIANTSPIN, m_ModelVariantSpin);
    DDX_Control(pDX, IDC_PLAYERID, m_PlayerCombo);
    DDX_Control(pDX, IDC_TRANSLATION, m_TranslationCombo);
    DDX_Control(pDX, IDC_ROTATION, m_RotationCombo);
    DDX_Control(pDX, IDC_SCALING, m_ScalingCombo);
    DDX_Control(pDX, IDC_DUNGEONS, m_DungeonCombo);
}

// Gives null both when no document is attached and when it is of another class, so callers test
// the result before use.
CMedDoc* CObjectViewPlace::GetMedDocument() const
{
    return dynamic_cast<CMedDoc*>(GetDocument());
}

// The base call comes first because it runs the data exchange that attaches the controls used
// below.
void CObjectViewPlace::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Goes on before the fill, which can mark several items as selected at once.
    m_UsedTree.SetMultiSelect(TRUE);
    FillPlayerList();
    ResetPlacementOptions();
    FillUsedTree();
    SetUpPreview(*pDoc);
    if (g_pMainFrame != nullptr && g_pMainFrame->m_PropertiesBar.GetSafeHwnd() != nullptr)
    {
        // An edit still open in the grid is ended before the grid's contents are replaced.
        g_pMainFrame->m_PropertiesBar.GetGrid().EndEdit();
        g_pMainFrame->m_PropertiesBar.ShowCurrentSelection(*pDoc);
    }
    SwitchTempAttachments(*pDoc, true);
    // The player number is used directly as the list row, so the player list must keep each player
    // at the row of its number.
    m_PlayerCombo.SetCurSel(pDoc->m_PlacementPlayer);
    // Random rotation starts checked each time the panel is made, whereas the wall and roof boxes
    // take their state from the document.
    CheckDlgButton(static_cast<int>(IDC_RANDOMROTATION), BST_CHECKED);
    CheckDlgButton(static_cast<int>(IDC_DRAWROOMWALLS), pDoc->m_DrawRoomWalls ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(static_cast<int>(IDC_DRAWROOMROOFS), pDoc->m_DrawRoomRoofs ? BST_CHECKED : BST_UNCHECKED);
    FillDungeonCombo();
    // Set last, so the flag is true only once the trees, boxes and lists have been filled.
    m_IsInitialised = true;
}

void CObjectViewPlace::OnUpdate(CView*, LPARAM, CObject* pHint)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    // The hint is a number carried in a pointer, not an object, and must not be dereferenced.
    const uintptr_t code = reinterpret_cast<uintptr_t>(pHint);
    switch (code)
    {
    case PLACEABLE_CODE_OBJECT_ADDED:
    case PLACEABLE_CODE_ITEM_ADDED:
        // The rebuild leaves new, collapsed roots, so the kind can be opened only afterwards. The
        // temporary object is renewed last, for the next placement.
        RebuildUsedTree();
        RevealCurrentKind();
        RenewTempObject();
        break;
    // A level opened or made new holds other items than the panel shows.
    case MEDDOC_VIEW_CODE_LEVEL_LOADED:
    case PLACEABLE_CODE_OBJECT_REMOVED:
    case PLACEABLE_CODE_ITEM_REMOVED:
        pDoc->m_EditorObjectManager.m_DecalManager.BuildVisibleList();
        RebuildUsedTree();
        // Removals share this path, but only a newly loaded level needs the dungeon list read
        // again here.
        if (code == MEDDOC_VIEW_CODE_LEVEL_LOADED)
            FillDungeonCombo();
        break;
    case PLACEABLE_CODE_OBJECT_RENAMED:
    case PLACEABLE_CODE_ITEM_RENAMED:
        // No call to SyncUsedTreeSelection is needed: the fill already marks selected items and
        // sorts them by their new names. Leaving it out also means that the tree is not scrolled
        // to the selection.
        ResetUsedTree();
        FillUsedTree();
        break;
    case PLACEABLE_CODE_VARIANT_CHANGED:
        // The temporary object is the source here: its variant goes into the document first and
        // then into the edit and up-down. Without such an object both keep their values.
        if (const Editor_Placeable* pTemp = pDoc->m_EditorObjectManager.GetTempObject())
        {
            pDoc->m_ModelVariant = static_cast<int32_t>(pTemp->GetVariant());
            ShowModelVariant(pDoc->m_ModelVariant);
        }
        break;
    case PLACEABLE_CODE_LOCKED_SHOWN:
        CheckDlgButton(static_cast<int>(IDC_IDENTIFYLOCKED), pDoc->m_ShowLockedItems ? BST_CHECKED : BST_UNCHECKED);
        break;
    case PLACEABLE_CODE_SUBMODE_CHANGED:
        // The mode change can alter the selection, so the lock box and the dependent controls are
        // brought up to date after it.
        OnSubModeChanged(*pDoc);
        ShowSelectionState();
        break;
    case PLACEABLE_CODE_SELECTION_CHANGED:
        ShowSelectionState();
        break;
    case PLACEABLE_CODE_RENEW_TEMP_OBJECT:
    {
        Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
        // V_MAX_ULONG stands for no chosen kind, and the short-circuit keeps it from reaching
        // SetTempObject. The view is redrawn from here only when no temporary object was set.
        if (hub.m_CurrentType == V_MAX_ULONG ||
            !hub.SetTempObject(hub.m_CurrentType, hub.m_CurrentTypeIndex, V_MAX_ULONG))
            RedrawRasterView();
        break;
    }
    case DUNGEON_CODE_CHANGED:
        FillDungeonCombo();
        break;
    default:
        break;
    }
}

void CObjectViewPlace::FillAvailableTree()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || m_AvailableTree.GetSafeHwnd() == nullptr)
        return;
    Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
    m_AvailableTree.DeleteAllItems();
    const struct
    {
        const char16_t* name;
        const Editor_ObjectManager* pManager;
    } objectKinds[] = {
        {u"Buildings", &hub.m_BuildingManager},
        {u"Objects", &hub.m_ObjectManager},
        {u"Units", &hub.m_UnitManager},
    };
    // These three kinds have hierarchies, so their trees are first built as plain data by the
    // rules and then inserted recursively. Effects and decals below are flat lists.
    for (const auto& kind : objectKinds)
    {
        const ObjectPanelRules::AvailableItem root = ObjectPanelRules::BuildKindTree(
            V_String(kind.name), kind.pManager->GetHierarchyRows(), kind.pManager->GetTypeRows());
        InsertAvailable(m_AvailableTree, TVI_ROOT, root, *kind.pManager);
    }
    const HTREEITEM hEffects = m_AvailableTree.InsertItem(u"Effects", TVI_ROOT, TVI_LAST);
    // The row stays the table row even when others are skipped. With rows 0, 1 and 2 and row 1 not
    // placeable, the tree gets two items, and the second carries the record of row 2. The later
    // sort moves the items but not their data.
    for (uint32_t row = 0; row < hub.m_EffectManager.GetNumEffectDatas(); ++row)
    {
        const EditorEffectData* pData = hub.m_EffectManager.GetEffectData(row);
        if (pData == nullptr || !pData->m_IsPresent || !pData->m_IsEditorPlaceable)
            continue;
        const HTREEITEM hItem = m_AvailableTree.InsertItem(pData->m_Name.GetBuffer(), hEffects, TVI_LAST);
        m_AvailableTree.SetItemData(hItem, reinterpret_cast<DWORD_PTR>(hub.m_EffectManager.GetTreeItem(row)));
    }
    m_AvailableTree.SortChildren(hEffects);
    const HTREEITEM hDecals = m_AvailableTree.InsertItem(u"Decals", TVI_ROOT, TVI_LAST);
    for (uint32_t row = 0; row < hub.m_DecalManager.GetNumDecalDatas(); ++row)
    {
        const EditorDecalData* pData = hub.m_DecalManager.FindDecalData(row);
        if (pData == nullptr || !pData->m_IsEditorPlaceable)
            continue;
        const HTREEITEM hItem = m_AvailableTree.InsertItem(pData->m_Name.GetBuffer(), hDecals, TVI_LAST);
        m_AvailableTree.SetItemData(hItem, reinterpret_cast<DWORD_PTR>(hub.m_DecalManager.GetTreeItem(row)));
    }
    m_AvailableTree.SortChildren(hDecals);
    // Entrances and rooms share this one parent and are left unsorted, entrances first. Only the
    // record attached to an item tells which of the two kinds it is.
    const HTREEITEM hDungeons = m_AvailableTree.InsertItem(u"Dungeons", TVI_ROOT, TVI_LAST);
    const Editor_DungeonManager& dungeons = hub.m_DungeonManager;
    for (uint32_t row = 0; row < dungeons.GetNumEntranceRows(); ++row)
        if (dungeons.IsEntranceOffered(row))
            m_AvailableTree.SetItemData(
                m_AvailableTree.InsertItem(dungeons.GetEntranceRow(row)->m_Name.GetBuffer(), hDungeons, TVI_LAST),
                reinterpret_cast<DWORD_PTR>(dungeons.GetEntranceTreeItem(row)));
    for (uint32_t row = 0; row < dungeons.GetTotalDungeonRoomObjectsDatas(); ++row)
        if (dungeons.IsRoomOffered(row))
            m_AvailableTree.SetItemData(
                m_AvailableTree.InsertItem(dungeons.GetRoomObjectRow(row)->m_Name.GetBuffer(), hDungeons, TVI_LAST),
                reinterpret_cast<DWORD_PTR>(dungeons.GetRoomTreeItem(row)));

    // The type chosen before the panel was made is chosen again, which builds its temporary object anew; a
    // dungeon piece is not.
    if (hub.m_CurrentType == PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE ||
        hub.m_CurrentType == PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM)
        return;
    // Selecting the item raises TVN_SELCHANGED, which the message map sends to
    // OnSelchangedAvailableTree just as a click would. When nothing matches, no item is selected.
    if (const HTREEITEM hCurrent =
            FindAvailableItem(m_AvailableTree, TVI_ROOT, hub.m_CurrentType, hub.m_CurrentTypeIndex))
        m_AvailableTree.SelectItem(hCurrent);
}

void CObjectViewPlace::ResetUsedTree()
{
    // The handles are dropped before the window test, so none of them can outlast the items they
    // named, even when the tree has no window.
    std::fill(std::begin(m_UsedRoots), std::end(m_UsedRoots), nullptr);
    if (m_UsedTree.GetSafeHwnd() == nullptr)
        return;
    m_UsedTree.DeleteAllItems();
    // A Shift range starts afresh: the anchor was an item of the tree just emptied.
    m_UsedTree.m_hSelect = nullptr;
    for (const UsedRoot& root : kTopRoots)
    {
        // The handle is stored before the text is set, because SetRootText finds the root through
        // m_UsedRoots.
        m_UsedRoots[root.type] = m_UsedTree.InsertItem(u"", TVI_ROOT, TVI_LAST);
        SetRootText(root.type);
    }
    const HTREEITEM hDungeons = m_UsedTree.InsertItem(u"Dungeons", TVI_ROOT, TVI_LAST);
    // The "Dungeons" group borrows the slot of a type that has no root of its own here. Loops that
    // treat the slots as kinds must therefore skip this one, while PlaceableOf uses it to
    // recognise the group as a root.
    m_UsedRoots[PLACEABLE_OBJECT_TYPE_SLOPE_NODE] = hDungeons;
    for (const UsedRoot& root : kDungeonRoots)
    {
        m_UsedRoots[root.type] = m_UsedTree.InsertItem(u"", hDungeons, TVI_LAST);
        SetRootText(root.type);
    }
}

void CObjectViewPlace::SetRootText(uint32_t type)
{
    CMedDoc* pDoc = GetMedDocument();
    // The range test comes before the array access, so an out-of-range type is ignored.
    if (pDoc == nullptr || type >= PLACEABLE_OBJECT_TYPE_TOTAL || m_UsedRoots[type] == nullptr)
        return;
    V_String text;
    // The number is the hub's count and not the number of tree children; twelve buildings give
    // "Buildings (12)".
    text.Format(u"%s (%u)", KindName(type), pDoc->m_EditorObjectManager.GetItemCount(type));
    m_UsedTree.SetItemText(m_UsedRoots[type], text.GetBuffer());
}

// Only adds items and never removes old ones, so a second call without ResetUsedTree in between
// would list everything twice.
void CObjectViewPlace::FillUsedTree()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || m_UsedTree.GetSafeHwnd() == nullptr)
        return;
    Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
    for (uint32_t type = 0; type < PLACEABLE_OBJECT_TYPE_TOTAL; ++type)
    {
        const HTREEITEM hRoot = m_UsedRoots[type];
        // The slope-node slot holds the "Dungeons" group, which has no placed items of its own.
        if (hRoot == nullptr || type == PLACEABLE_OBJECT_TYPE_SLOPE_NODE)
            continue;
        ForEachPlaced(hub, type,
                      [&](Editor_Placeable& item)
                      {
                          V_String name;
                          item.GetName(name);
                          const HTREEITEM hItem = m_UsedTree.InsertItem(name.GetBuffer(), hRoot, TVI_LAST);
                          // A GUID is stored instead of a pointer, so an item left in the tree
                          // after its placeable is gone leads to a failed lookup and not to a
                          // dangling pointer.
                          m_UsedTree.SetItemData(hItem, item.GetGUID());
                          if (item.IsSelected())
                              m_UsedTree.SetItemState(hItem, TVIS_SELECTED, TVIS_SELECTED);
                      });
        SetRootText(type);
        // Sorted once per kind after all of its items are in, since they are appended in the hub's
        // order.
        m_UsedTree.SortChildren(hRoot);
    }
    // After a removal the new roots are collapsed; this reopens the kind the user was working in.
    // ExpandKind ignores a value that is no kind.
    ExpandKind(hub.m_LastRemovedKind);
}

void CObjectViewPlace::ExpandKind(uint32_t kind)
{
    // Also catches V_MAX_ULONG, which the hub's current type holds while nothing is chosen.
    if (kind >= PLACEABLE_OBJECT_TYPE_TOTAL || m_UsedRoots[kind] == nullptr)
        return;
    // Entrances and rooms stand under "Dungeons": their items show only with it open.
    if (const HTREEITEM hGroup = m_UsedTree.GetParentItem(m_UsedRoots[kind]))
        m_UsedTree.Expand(hGroup, TVE_EXPAND);
    m_UsedTree.Expand(m_UsedRoots[kind], TVE_EXPAND);
}

Editor_Placeable* CObjectViewPlace::PlaceableOf(HTREEITEM hItem) const
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || hItem == nullptr)
        return nullptr;
    // Roots are recognised by handle, because they carry no GUID that could be looked up. The
    // comparison covers the "Dungeons" group too, through its borrowed slot.
    for (HTREEITEM hRoot : m_UsedRoots)
        if (hRoot == hItem)
            return nullptr;
    return pDoc->m_EditorObjectManager.FindItem(static_cast<uint32_t>(m_UsedTree.GetItemData(hItem)));
}

// Carries the selection from the hub to the tree only. Placed items are direct children of their
// kind's root, so one level of siblings reaches them all.
void CObjectViewPlace::SyncUsedTreeSelection()
{
    if (GetMedDocument() == nullptr || m_UsedTree.GetSafeHwnd() == nullptr)
        return;
    for (uint32_t type = 0; type < PLACEABLE_OBJECT_TYPE_TOTAL; ++type)
    {
        if (m_UsedRoots[type] == nullptr || type == PLACEABLE_OBJECT_TYPE_SLOPE_NODE)
            continue;
        for (HTREEITEM hItem = m_UsedTree.GetChildItem(m_UsedRoots[type]); hItem != nullptr;
             hItem = m_UsedTree.GetNextSiblingItem(hItem))
        {
            const Editor_Placeable* pItem = PlaceableOf(hItem);
            const bool selected = pItem != nullptr && pItem->IsSelected();
            // The mask limits the change to the selected bit, and items no longer selected in the
            // hub are cleared in the same pass.
            m_UsedTree.SetItemState(hItem, selected ? TVIS_SELECTED : 0, TVIS_SELECTED);
            if (selected)
                m_UsedTree.EnsureVisible(hItem);
        }
    }
}

// The order matters: roots first, then items, then the pass that scrolls the selected ones into
// view.
void CObjectViewPlace::RebuildUsedTree()
{
    ResetUsedTree();
    FillUsedTree();
    SyncUsedTreeSelection();
}

void CObjectViewPlace::OnSelchangedUsedTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    const auto* pTreeView = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    const HTREEITEM hOld = pTreeView->itemOld.hItem;
    const HTREEITEM hNew = pTreeView->itemNew.hItem;
    // The same item on both sides means that the selection did not move; going on would deselect
    // it and select it again.
    if (hOld != nullptr && hOld == hNew)
        return;
    // Losing a selection without an action is the tree's own bookkeeping.
    if (hNew == nullptr && pTreeView->action == TVC_UNKNOWN)
        return;
    Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
    // Handles one side of the change, so a null or a root on either side is simply passed over.
    // Moving from the "Buildings" root to a building skips the first call and selects the building
    // in the second.
    const auto take = [&](HTREEITEM hItem, bool select)
    {
        // A kind's root names no placeable and is no selection of one.
        if (hItem == nullptr || m_UsedTree.GetParentItem(hItem) == nullptr ||
            hItem == m_UsedRoots[PLACEABLE_OBJECT_TYPE_DUNGEON_ENTRANCE] ||
            hItem == m_UsedRoots[PLACEABLE_OBJECT_TYPE_DUNGEON_ROOM])
            return;
        Editor_Placeable* pItem = PlaceableOf(hItem);
        if (pItem == nullptr)
        {
            // An item below a root whose GUID finds no placeable means that the tree and the hub
            // are out of step.
            V_Assert::RaiseAndBreak(u"pSelectedObject", V_THIS_FILE, __LINE__, u"");
            return;
        }
        if (select)
            hub.SelectItem(pItem);
        else
            hub.DeselectItem(pItem);
    };
    // The old item is released before the new one is taken.
    take(hOld, false);
    take(hNew, true);
    // The hub's selection shows in the Properties bar as a selection in the 3D view does.
    if (g_pMainFrame != nullptr && g_pMainFrame->m_PropertiesBar.GetSafeHwnd() != nullptr)
    {
        g_pMainFrame->m_PropertiesBar.GetGrid().EndEdit();
        g_pMainFrame->m_PropertiesBar.ShowCurrentSelection(*pDoc);
    }
    // The lock box, the dependent controls and the view all read the hub's selection, so they
    // follow once both changes are made.
    ShowLockState(*pDoc);
    EnableForSelection();
    RedrawRasterView();
}

void CObjectViewPlace::OnMouseMove(UINT, CPoint)
{
    CMedDoc* pDoc = GetMedDocument();
    CRasterView* pView = pDoc != nullptr ? pDoc->m_pRasterView : nullptr;
    // The focus test keeps repeated moves from setting the focus again and again. The
    // m_IsAppActive test is needed as well, because GetFocus gives null while another application
    // has the keyboard, and the mouse merely passing over the panel should not move the focus
    // then.
    if (pView != nullptr && pView->GetSafeHwnd() != nullptr && ::GetFocus() != pView->GetSafeHwnd() &&
        pDoc->m_IsAppActive)
        pView->SetFocus();
}

void CObjectViewPlace::RevealCurrentKind()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    // Called after the rebuild that follows a placement, when the hub's current type is taken as
    // the kind just placed.
    ExpandKind(pDoc->m_EditorObjectManager.m_CurrentType);
}
