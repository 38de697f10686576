/*
 * Runs the trap panel: radios choose the point kind and function mode, a list the trap type, a
 * combo the object to link, and a tree shows the traps with their points. The choices live in the
 * document's trap manager; handlers write there first and then redraw the controls from it.
 * Creating and linking go through document commands. The tree holds GUIDs as item data, and
 * m_TrapTreeItems, filled along with it, tells which type a GUID has. Picking a tree item changes
 * the manager's selection and the Properties bar.
 */
#include "editor/markup/TrapView.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/CreateTrapCommand.h"
#include "editor/markup/CreateTrapEntityCommand.h"
#include "editor/markup/Editor_TrapManager.h"
#include "editor/markup/TrapCmd.h"
#include "editor/objects/Editor_Object.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/resources/TrapPanelResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Limits.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <vector>

namespace
{
// The item data of the tree's folders; a GUID is never this wide.
constexpr DWORD_PTR kFolderItemData = static_cast<DWORD_PTR>(-1);
// Tags the traps in m_TrapTreeItems, beside the three point types, so the tree handlers can tell
// them apart.
constexpr int32_t kTrapItemType = PLACEABLE_OBJECT_TYPE_TRAP;

// The line is passed in so that the report names the failing caller and not this helper. Callers
// still leave or skip after it.
void TrapViewAssert(const char16_t* text, int line)
{
    V_Assert::RaiseAndBreak(text, V_THIS_FILE, line, u"");
}
} // namespace

// MFC creates the view from its runtime class, which needs the constructor without parameters.
IMPLEMENT_DYNCREATE(CTrapView, CFormView)

BEGIN_MESSAGE_MAP(CTrapView, CFormView)
ON_BN_CLICKED(IDC_TRAP_CREATE, OnCreateTrap)
ON_BN_CLICKED(IDC_TRAP_DISARM, OnDisarm)
ON_BN_CLICKED(IDC_TRAP_TRIGGER, OnTrigger)
ON_BN_CLICKED(IDC_TRAP_EFFECT, OnEffect)
ON_BN_CLICKED(IDC_TRAP_POINTRADIUS, OnPointRadius)
ON_BN_CLICKED(IDC_TRAP_BOUNDINGBOX, OnBoundingBox)
ON_BN_CLICKED(IDC_TRAP_OBJECTMODE, OnObjectMode)
ON_BN_CLICKED(IDC_TRAP_POINTORIENTATION, OnPointOrientation)
ON_CBN_SELCHANGE(IDC_TRAP_OBJECTS, OnSelchangeObjects)
ON_LBN_SELCHANGE(IDC_TRAP_TYPES, OnSelchangeTrapTypes)
ON_BN_CLICKED(IDC_TRAP_LINKOBJECT, OnLinkObjectToTrap)
ON_NOTIFY(TVN_SELCHANGED, IDC_TRAP_TREE, OnSelchangedTrapTree)
ON_NOTIFY(NM_DBLCLK, IDC_TRAP_TREE, OnDblclkTrapTree)
ON_NOTIFY(TVN_KEYDOWN, IDC_TRAP_TREE, OnKeydownTrapTree)
END_MESSAGE_MAP()

CTrapView::CTrapView() : CFormView(IDD_TRAPVIEW)
{
    // Must come before the first fill of the tree; the destructor's Destroy is its counterpart.
    m_TrapTreeItems.Init(10, 10);
}

CTrapView::~CTrapView()
{
    m_TrapTreeItems.Destroy();
}

void CTrapView::DoDataExchange(CDataExchange* pDX)
{
    // The first exchange attaches each member to its control's window. Until then the members have
    // no window to work on.
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_TRAP_CREATE, m_CreateTrapButton);
    DDX_Control(pDX, IDC_TRAP_DISARM, m_DisarmRadio);
    DDX_Control(pDX, IDC_TRAP_TRIGGER, m_TriggerRadio);
    DDX_Control(pDX, IDC_TRAP_EFFECT, m_EffectRadio);
    DDX_Control(pDX, IDC_TRAP_POINTRADIUS, m_PointRadiusRadio);
    DDX_Control(pDX, IDC_TRAP_POINTORIENTATION, m_PointOrientationRadio);
    DDX_Control(pDX, IDC_TRAP_BOUNDINGBOX, m_BoundingBoxRadio);
    DDX_Control(pDX, IDC_TRAP_OBJECTMODE, m_ObjectRadio);
    DDX_Control(pDX, IDC_TRAP_OBJECTS, m_ObjectCombo);
    DDX_Control(pDX, IDC_TRAP_LINKOBJECT, m_LinkObjectButton);
    DDX_Control(pDX, IDC_TRAP_TYPES, m_TrapTypeList);
    DDX_Control(pDX, IDC_TRAP_TREE, m_TrapTree);
}

CMedDoc* CTrapView::RequireDocument() const
{
    // Gives null both for no document and for one of another class, so each caller has to test the
    // result.
    auto* pDoc = dynamic_cast<CMedDoc*>(GetDocument());
    if (pDoc == nullptr)
        TrapViewAssert(u"pDoc", __LINE__);
    return pDoc;
}

void CTrapView::OnInitialUpdate()
{
    // The base call runs the first data exchange, so no control may be touched before it.
    CFormView::OnInitialUpdate();
    if (RequireDocument() == nullptr)
        return;
    // The entity radios come first because they can switch the function mode, which the next call
    // shows and FillObjectCombo reads.
    UpdateEntityRadios();
    UpdateFunctionModeRadios();
    FillTrapTypeList();
    FillObjectCombo();
    m_TrapTree.SetMultiSelect(FALSE);
    FillTrapTree();
}

void CTrapView::OnUpdate(CView*, LPARAM, CObject* pHint)
{
    // The hint is a number carried in a pointer: it is compared and never dereferenced. Updates
    // with another hint, such as the null one MFC sends at the start, leave the tree alone.
    if (GetDocument() != nullptr && reinterpret_cast<uintptr_t>(pHint) == TRAP_HINT_TREE)
        FillTrapTree();
}

void CTrapView::UpdateEntityRadios()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    // Cleared one by one before the switch, so a kind outside the three leaves no radio checked.
    m_DisarmRadio.SetCheck(BST_UNCHECKED);
    m_TriggerRadio.SetCheck(BST_UNCHECKED);
    m_EffectRadio.SetCheck(BST_UNCHECKED);
    switch (pDoc->m_TrapManager.m_CurrentEntityKind)
    {
    case TRAP_ENTITY_KIND_DISARM:
    case TRAP_ENTITY_KIND_TRIGGER:
        // Only effect points have an orientation.
        (pDoc->m_TrapManager.m_CurrentEntityKind == TRAP_ENTITY_KIND_DISARM ? m_DisarmRadio : m_TriggerRadio)
            .SetCheck(BST_CHECKED);
        m_PointOrientationRadio.EnableWindow(FALSE);
        // Otherwise the disabled orientation radio would stay the active mode. OnPointRadius
        // stores the new mode and redraws the mode radios; it does not come back here, so there is
        // no recursion.
        if (pDoc->m_TrapManager.m_CurrentFunctionMode == V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION)
            OnPointRadius();
        break;
    case TRAP_ENTITY_KIND_EFFECT:
        m_EffectRadio.SetCheck(BST_CHECKED);
        m_PointOrientationRadio.EnableWindow(TRUE);
        break;
    default:
        break;
    }
}

void CTrapView::UpdateFunctionModeRadios()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    m_PointRadiusRadio.SetCheck(BST_UNCHECKED);
    m_PointOrientationRadio.SetCheck(BST_UNCHECKED);
    m_BoundingBoxRadio.SetCheck(BST_UNCHECKED);
    m_ObjectRadio.SetCheck(BST_UNCHECKED);
    // The combo and the link button start disabled, and object mode alone turns them on again
    // below.
    m_ObjectCombo.EnableWindow(FALSE);
    m_LinkObjectButton.EnableWindow(FALSE);
    switch (pDoc->m_TrapManager.m_CurrentFunctionMode)
    {
    case V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS:
        m_PointRadiusRadio.SetCheck(BST_CHECKED);
        break;
    case V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX:
        m_BoundingBoxRadio.SetCheck(BST_CHECKED);
        break;
    case V_TRAP_ENTITY_FUNCTION_MODE_OBJECT:
        m_ObjectRadio.SetCheck(BST_CHECKED);
        m_ObjectCombo.EnableWindow(TRUE);
        m_LinkObjectButton.EnableWindow(TRUE);
        break;
    case V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION:
        m_PointOrientationRadio.SetCheck(BST_CHECKED);
        break;
    default:
        break;
    }
}

void CTrapView::FillTrapTypeList()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    m_TrapTypeList.ResetContent();
    const Editor_TrapManager& traps = pDoc->m_TrapManager;
    for (uint32_t row = 0; row < traps.GetNumTrapTypes(); ++row)
    {
        const EditorTrapData* pTrapData = traps.GetTrapData(row);
        // Skipped rows make list positions differ from type numbers, so the row is kept as item
        // data. With rows 0 and 2 filled, the second entry still yields type 2.
        if (pTrapData == nullptr || !pTrapData->m_IsFilled)
            continue;
        const int index = m_TrapTypeList.AddString(pTrapData->m_Name.GetBuffer());
        m_TrapTypeList.SetItemData(index, row);
        // Compared as signed, so a negative current type matches no row and nothing is selected.
        if (static_cast<int32_t>(row) == traps.m_CurrentTrapType)
            m_TrapTypeList.SetCurSel(index);
    }
}

void CTrapView::FillObjectCombo()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    // Emptied before the tests below, so outside object mode, or without a current trap, no old
    // object can be linked.
    m_ObjectCombo.ResetContent();
    const Editor_TrapManager& traps = pDoc->m_TrapManager;
    if (traps.m_CurrentFunctionMode != V_TRAP_ENTITY_FUNCTION_MODE_OBJECT)
        return;
    // The trap's type decides which objects are allowed, so a trap has to be current before the
    // combo can be filled.
    const auto* pTrapNode = traps.FindTrap(traps.m_CurrentTrapGUID);
    if (pTrapNode == nullptr)
        return;
    const uint32_t currentlySelectedTrapType = pTrapNode->element->GetTypeIndex();
    const EditorTrapData* pTrapData = traps.GetTrapData(currentlySelectedTrapType);
    if (pTrapData == nullptr)
    {
        TrapViewAssert(u"currentlySelectedTrapType < totalTrapDatas", __LINE__);
        return;
    }
    // The value -1 means no restriction, and it stays so for a kind outside the three.
    int32_t allowed = -1;
    switch (traps.m_CurrentEntityKind)
    {
    case TRAP_ENTITY_KIND_DISARM:
        allowed = pTrapData->m_AllowedDisarmObject;
        break;
    case TRAP_ENTITY_KIND_TRIGGER:
        allowed = pTrapData->m_AllowedTriggerObject;
        break;
    case TRAP_ENTITY_KIND_EFFECT:
        allowed = pTrapData->m_AllowedEffectObject;
        break;
    default:
        break;
    }
    const Editor_ObjectManager& objects = pDoc->m_EditorObjectManager.m_ObjectManager;
    // Adds the objects of one type and selects the last one added. When several groups follow each
    // other, the last group that is not empty wins: after groups of two, three and none, the fifth
    // object added is selected.
    const auto addGroup = [this](const V_PointerList<Editor_Object>& group)
    {
        int last = CB_ERR;
        for (auto* node = group.GetHeadNode(); node; node = node->next)
        {
            V_String name;
            node->element->GetName(name);
            // AddString returns the position the text took, which is where the GUID has to go.
            last = m_ObjectCombo.AddString(name.GetBuffer());
            m_ObjectCombo.SetItemData(last, node->element->GetGUID());
        }
        // An empty group leaves the selection of an earlier group in place.
        if (last != CB_ERR)
            m_ObjectCombo.SetCurSel(last);
    };
    // A restricted kind offers the objects of exactly one type, even if there are none.
    if (allowed != -1)
    {
        V_PointerList<Editor_Object> group;
        objects.GetObjectsOfType(static_cast<uint32_t>(allowed), group);
        addGroup(group);
        return;
    }
    // Any object of a trap type will do.
    for (uint32_t row = 0; row < objects.GetNumObjectDatas(); ++row)
    {
        const EditorObjectData* pObjectData = objects.GetObjectData(row);
        if (pObjectData == nullptr)
        {
            TrapViewAssert(u"pObjectData", __LINE__);
            // A row without data is reported but does not stop the search through the others.
            continue;
        }
        if (!pObjectData->m_IsPresent || !pObjectData->m_IsTrap)
            continue;
        V_PointerList<Editor_Object> group;
        objects.GetObjectsOfType(row, group);
        addGroup(group);
    }
}

void CTrapView::MarkSelected(HTREEITEM hItem)
{
    m_TrapTree.SelectItem(hItem, TVIS_SELECTED, TVIS_SELECTED);
    // Opens the parents and scrolls as needed, so an item in a closed folder comes into view.
    m_TrapTree.EnsureVisible(hItem);
}

// A template because the three point lists have different element types. The folder is added even
// for an empty list, so each trap shows the same three folders.
template <typename Point>
void CTrapView::AddEntityItems(HTREEITEM hTrap, const char16_t* folder, const V_PointerList<Point>& points,
                               int32_t type, uint32_t markedGUID)
{
    const HTREEITEM hFolder = m_TrapTree.InsertItem(folder, hTrap, TVI_LAST);
    // Marks the folder as having no GUID; the selection and double-click handlers turn it away by
    // this value.
    m_TrapTree.SetItemData(hFolder, kFolderItemData);
    for (auto* node = points.GetHeadNode(); node; node = node->next)
    {
        const Point& point = *node->element;
        V_String name;
        point.GetName(name);
        const HTREEITEM hItem = m_TrapTree.InsertItem(name.GetBuffer(), hFolder, TVI_LAST);
        // The item carries the GUID alone, and the type goes into m_TrapTreeItems below, where
        // FindTreeItem gets it back.
        m_TrapTree.SetItemData(hItem, point.GetGUID());
        if (point.GetGUID() == markedGUID)
            MarkSelected(hItem);
        m_TrapTreeItems.InsertSorted({point.GetGUID(), type}, true);
    }
}

void CTrapView::FillTrapTree()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr || m_TrapTree.GetSafeHwnd() == nullptr)
        return;
    Editor_TrapManager& traps = pDoc->m_TrapManager;
    const uint32_t currentTrapGUID = traps.m_CurrentTrapGUID;
    // The selection and the current trap are copied first because rebuilding the tree can disturb
    // both.
    std::vector<Editor_Placeable*> selection;
    for (auto* node = traps.GetSelectedItems().GetHeadNode(); node; node = node->next)
        selection.push_back(node->element);

    // Deleting items can send selection notifications to OnSelchangedTrapTree, which changes the
    // manager's state.
    m_TrapTree.DeleteAllItems();
    // The lookup list must be emptied with the tree, or it would keep entries for items that no
    // longer exist.
    m_TrapTreeItems.Clear();
    traps.ClearSelection();
    for (Editor_Placeable* pItem : selection)
        traps.SelectItem(pItem);
    // Written back after the deletion and the reselection, the steps that could have changed it.
    traps.m_CurrentTrapGUID = currentTrapGUID;
    if (traps.GetTraps().IsEmpty())
        return;

    // The tree is single-select, so only the first selected item is marked. With GUIDs 7 and 9
    // selected, 7 is marked while both stay selected in the manager.
    const uint32_t markedGUID = selection.empty() ? V_MAX_ULONG : selection.front()->GetGUID();
    for (auto* node = traps.GetTraps().GetHeadNode(); node; node = node->next)
    {
        const Editor_Trap& trap = *node->element;
        V_String name;
        trap.GetName(name);
        // The tree has three levels: trap, folder, point. OnSelchangedTrapTree counts on this when
        // it climbs two parents from a point to its trap.
        const HTREEITEM hTrap = m_TrapTree.InsertItem(name.GetBuffer(), TVI_ROOT, TVI_LAST);
        m_TrapTree.SetItemData(hTrap, trap.GetGUID());
        if (trap.GetGUID() == currentTrapGUID)
            MarkSelected(hTrap);
        m_TrapTreeItems.InsertSorted({trap.GetGUID(), kTrapItemType}, true);
        AddEntityItems(hTrap, u"Disarm Points", trap.GetDisarmPoints(), PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT,
                       markedGUID);
        AddEntityItems(hTrap, u"Trigger Points", trap.GetTriggerPoints(), PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT,
                       markedGUID);
        AddEntityItems(hTrap, u"Effect Points", trap.GetEffectPoints(), PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT,
                       markedGUID);
    }
}

void CTrapView::OnCreateTrap()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const Editor_TrapManager& traps = pDoc->m_TrapManager;
    // With five types, only 0 to 4 pass. The negative test stands before the cast, which would
    // turn -1 into a huge number.
    if (traps.GetNumTrapTypes() == 0 || traps.m_CurrentTrapType < 0 ||
        static_cast<uint32_t>(traps.m_CurrentTrapType) >= traps.GetNumTrapTypes())
        return;
    auto* pCreateTrapCommand = V_NewObject<CreateTrapCommand>(V_THIS_FILE, __LINE__);
    if (pCreateTrapCommand == nullptr)
    {
        TrapViewAssert(u"pCreateTrapCommand", __LINE__);
        return;
    }
    // The command is given the type chosen now, so a later change in the list does not alter what
    // it creates.
    pCreateTrapCommand->Init(pDoc, traps.m_CurrentTrapType);
    pDoc->ExecuteCommand(pCreateTrapCommand, false);
    // Both are read again from the manager, so the panel reflects what the command did.
    FillObjectCombo();
    FillTrapTree();
}

void CTrapView::OnDisarm()
{
    // The kind is stored before the redraw, which reads it from the manager.
    if (CMedDoc* pDoc = RequireDocument())
        pDoc->m_TrapManager.m_CurrentEntityKind = TRAP_ENTITY_KIND_DISARM;
    UpdateEntityRadios();
    // Follows UpdateEntityRadios because that call may change the mode. In object mode the new
    // kind can allow another object type, so the entries have to be built again.
    FillObjectCombo();
}

void CTrapView::OnTrigger()
{
    if (CMedDoc* pDoc = RequireDocument())
        pDoc->m_TrapManager.m_CurrentEntityKind = TRAP_ENTITY_KIND_TRIGGER;
    UpdateEntityRadios();
    FillObjectCombo();
}

void CTrapView::OnEffect()
{
    if (CMedDoc* pDoc = RequireDocument())
        pDoc->m_TrapManager.m_CurrentEntityKind = TRAP_ENTITY_KIND_EFFECT;
    // Also enables the orientation radio, which the other two kinds disable.
    UpdateEntityRadios();
    FillObjectCombo();
}

// Called for the radio and also by UpdateEntityRadios, when the orientation mode no longer fits
// the kind.
void CTrapView::OnPointRadius()
{
    if (CMedDoc* pDoc = RequireDocument())
        pDoc->m_TrapManager.m_CurrentFunctionMode = V_TRAP_ENTITY_FUNCTION_MODE_POINT_RADIUS;
    // Disables the combo without emptying it; OnObjectMode fills it afresh when the mode returns.
    UpdateFunctionModeRadios();
}

void CTrapView::OnBoundingBox()
{
    if (CMedDoc* pDoc = RequireDocument())
        pDoc->m_TrapManager.m_CurrentFunctionMode = V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX;
    UpdateFunctionModeRadios();
}

void CTrapView::OnPointOrientation()
{
    if (CMedDoc* pDoc = RequireDocument())
        pDoc->m_TrapManager.m_CurrentFunctionMode = V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION;
    UpdateFunctionModeRadios();
}

void CTrapView::OnObjectMode()
{
    if (CMedDoc* pDoc = RequireDocument())
        pDoc->m_TrapManager.m_CurrentFunctionMode = V_TRAP_ENTITY_FUNCTION_MODE_OBJECT;
    UpdateFunctionModeRadios();
    // Must come after the mode is stored, since FillObjectCombo adds nothing in another mode.
    FillObjectCombo();
}

void CTrapView::OnSelchangeTrapTypes()
{
    CMedDoc* pDoc = RequireDocument();
    const int index = m_TrapTypeList.GetCurSel();
    if (pDoc == nullptr || index == LB_ERR)
        return;
    // The item data is the type's row, not the list position. OnCreateTrap uses it at the next
    // click.
    pDoc->m_TrapManager.m_CurrentTrapType = static_cast<int32_t>(m_TrapTypeList.GetItemData(index));
}

void CTrapView::OnLinkObjectToTrap()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const Editor_TrapManager& traps = pDoc->m_TrapManager;
    if (traps.m_CurrentFunctionMode != V_TRAP_ENTITY_FUNCTION_MODE_OBJECT)
        return;
    const int index = m_ObjectCombo.GetCurSel();
    // GetItemData reports failure as CB_ERR, so that value is ruled out before it is cut down to a
    // 32-bit GUID.
    if (index == CB_ERR || m_ObjectCombo.GetItemData(index) == static_cast<DWORD_PTR>(CB_ERR))
        return;
    // The list is refilled only by the panel's own actions: an undo may have taken the trap away since.
    if (traps.FindTrap(traps.m_CurrentTrapGUID) == nullptr)
        return;
    const auto guid = static_cast<uint32_t>(m_ObjectCombo.GetItemData(index));
    // The combo keeps GUIDs, not pointers, so an object deleted since the fill is noticed here.
    Editor_Object* pObject = pDoc->m_EditorObjectManager.m_ObjectManager.FindObject(guid);
    if (pObject == nullptr)
    {
        TrapViewAssert(u"pObject", __LINE__);
        return;
    }
    // V_MAX_ULONG means the object has no trap point yet. Only a linked object asks, and any
    // answer but Yes leaves everything as it was, because no command exists so far.
    if (pObject->m_TrapEntityGUID != V_MAX_ULONG &&
        AfxMessageBox(u"This object is already linked to a trap.  Replace the previous linkage?", MB_YESNO) != IDYES)
        return;
    auto* pNewCreateTrapEntityCommand = V_NewObject<CreateTrapEntityCommand>(V_THIS_FILE, __LINE__);
    if (pNewCreateTrapEntityCommand == nullptr)
    {
        TrapViewAssert(u"pNewCreateTrapEntityCommand", __LINE__);
        return;
    }
    // Trap, mode and kind come from the manager at the time of the click, and the object goes in
    // by GUID.
    pNewCreateTrapEntityCommand->Init(pDoc, V_Vector(0.0f, 0.0f, 0.0f), traps.m_CurrentTrapGUID,
                                      traps.m_CurrentFunctionMode, traps.m_CurrentEntityKind, guid);
    pDoc->ExecuteCommand(pNewCreateTrapEntityCommand, false);
}

bool CTrapView::FindTreeItem(HTREEITEM hItem, TrapTreeItem& found) const
{
    V_CopyList<TrapTreeItem>::Node* hFoundStruct = nullptr;
    // The type is not known yet, so the key has 0 and the entry found supplies it. Callers must
    // turn folders away first: their item data would become GUID 0xFFFFFFFF here and raise the
    // assertion.
    const TrapTreeItem key = {static_cast<uint32_t>(m_TrapTree.GetItemData(hItem)), 0};
    if (!m_TrapTreeItems.FindSorted(key, true, hFoundStruct) || hFoundStruct == nullptr)
    {
        TrapViewAssert(u"hFoundStruct", __LINE__);
        return false;
    }
    found = hFoundStruct->element;
    return true;
}

// The type picks the one list to search. A trap's own type gives null, so callers handle traps
// before they come here.
Editor_TrapEntity* CTrapView::FindEntity(const CMedDoc& doc, int32_t type, uint32_t guid) const
{
    const Editor_TrapManager& traps = doc.m_TrapManager;
    switch (type)
    {
    case PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT:
        if (auto* node = traps.FindDisarmPoint(guid))
            return node->element;
        return nullptr;
    case PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT:
        return traps.GetTriggerPoint(guid);
    case PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT:
        return traps.GetEffectPoint(guid);
    default:
        return nullptr;
    }
}

void CTrapView::OnSelchangedTrapTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const HTREEITEM hItem = reinterpret_cast<const NMTREEVIEW*>(pNMHDR)->itemNew.hItem;
    // Clears the old marks even when a folder was picked. In that case the manager's selection and
    // the Properties bar stay as they were.
    m_TrapTree.SelectAll(FALSE);
    if (hItem == nullptr || m_TrapTree.GetItemData(hItem) == kFolderItemData)
        return;
    TrapTreeItem found;
    if (!FindTreeItem(hItem, found))
        return;
    MarkSelected(hItem);
    Editor_TrapManager& traps = pDoc->m_TrapManager;
    Editor_Placeable* pSelected = nullptr;
    if (found.m_Type == kTrapItemType)
    {
        // Stored before FillObjectCombo, which reads the current trap to find the allowed objects.
        traps.m_CurrentTrapGUID = found.m_GUID;
        FillObjectCombo();
        auto* pTrapNode = traps.FindTrap(found.m_GUID);
        if (pTrapNode == nullptr)
        {
            TrapViewAssert(u"pTrap", __LINE__);
            return;
        }
        pSelected = pTrapNode->element;
    }
    else
    {
        // First step up is the folder, second the trap. The second is taken only if the first
        // succeeded.
        const HTREEITEM hParentFolder = m_TrapTree.GetParentItem(hItem);
        const HTREEITEM hParentTrap = hParentFolder != nullptr ? m_TrapTree.GetParentItem(hParentFolder) : nullptr;
        if (hParentFolder == nullptr || hParentTrap == nullptr)
        {
            TrapViewAssert(hParentFolder == nullptr ? u"hParentFolder" : u"hParentTrap", __LINE__);
            return;
        }
        traps.m_CurrentTrapGUID = static_cast<uint32_t>(m_TrapTree.GetItemData(hParentTrap));
        // The owning trap is marked along with the point, and it becomes the current trap for
        // linking.
        MarkSelected(hParentTrap);
        pSelected = FindEntity(*pDoc, found.m_Type, found.m_GUID);
        if (pSelected == nullptr)
        {
            static constexpr const char16_t* kMissing[] = {u"pDisarmPoint", u"pTriggerPoint", u"pEffectPoint"};
            const int32_t kind = TrapCmd::KindOfPlaceableType(static_cast<uint32_t>(found.m_Type));
            // The kind indexes the table of names, so -1 gets a general text instead.
            TrapViewAssert(kind >= 0 ? kMissing[kind] : u"pItem", __LINE__);
            return;
        }
    }
    // Waits until the new item is known: a failed lookup returns above and leaves the old
    // selection in place.
    traps.ClearSelection();
    traps.SelectItem(pSelected);
    if (g_pMainFrame != nullptr)
        g_pMainFrame->m_PropertiesBar.ShowCurrentSelection(*pDoc);
}

void CTrapView::OnDblclkTrapTree(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    auto* pDoc = dynamic_cast<CMedDoc*>(GetDocument());
    // The double-click notification carries no position, so the cursor is read and converted from
    // screen to tree coordinates for the hit test.
    POINT cursor = {0, 0};
    ::GetCursorPos(&cursor);
    m_TrapTree.ScreenToClient(&cursor);
    const HTREEITEM hItem = m_TrapTree.HitTest(CPoint(cursor.x, cursor.y));
    // A double-click on empty space gives no item, which has to be ruled out before its data is
    // read.
    if (pDoc == nullptr || hItem == nullptr || m_TrapTree.GetItemData(hItem) == kFolderItemData)
        return;
    TrapTreeItem found;
    // Only points move the camera; a double-click on a trap goes no further.
    if (!FindTreeItem(hItem, found) || found.m_Type == kTrapItemType)
        return;
    Editor_TrapEntity* pItem = FindEntity(*pDoc, found.m_Type, found.m_GUID);
    if (pItem == nullptr)
    {
        TrapViewAssert(u"pItem", __LINE__);
        return;
    }
    // A document may have no 3D view at this moment, and then there is no camera to move.
    if (pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->MoveCameraTarget(pDoc, pItem->GetPosition());
}

void CTrapView::OnKeydownTrapTree(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    // This is a virtual key code, so 'C' matches the key with or without Shift. The bit 0x8000
    // tells that Ctrl is held down now.
    const WORD key = reinterpret_cast<const NMTVKEYDOWN*>(pNMHDR)->wVKey;
    if (key == VK_DELETE)
    {
        // Neither key uses the tree item itself: both requests carry no item and rely on the
        // selection that OnSelchangedTrapTree made.
        if (pDoc->m_pRasterView != nullptr)
            pDoc->m_pRasterView->DeleteSelectedTraps();
    }
    else if (key == 'C' && (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0)
        pDoc->CopySelection();
}
