/*
 * Shows the document's markers, nexus grids and cylinders in a form and turns the user's choices
 * there into selection, placement mode, deletion and camera moves. OnInitialUpdate fills the
 * controls once; after that OnUpdate refreshes the part named by the hint code it receives. The
 * controls hold GUIDs, IDs or table rows as item data, never pointers, so handlers look the object
 * up again in the marker manager. The tree has one root per filled marker type, kept in
 * m_TypeRoots by type number. FillTypeRoots empties the tree and makes the roots, and
 * FillUsedMarkerTree only appends below them, so a rebuild needs both, in that order.
 */
#include "editor/markup/MarkerView.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MarkerManager.h"
#include "editor/markup/MarkupHints.h"
#include "editor/markup/RV_Markers.h"
#include "editor/resources/MarkerPanelResources.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_Assert.h"

#include <string>

namespace
{
// Compared with the virtual key codes that both the tree's key notification and the list boxes'
// key message deliver.
constexpr UINT kMarkerViewDeleteKey = 46;
// Matched by name against the type table when the combo is filled. If no filled row has this name,
// the combo starts without a choice and the manager keeps its current type.
constexpr char16_t kMarkerViewDefaultType[] = u"Script Waypoint";

// Numbers show in unsigned decimal.
std::u16string MarkerViewDecimal(uint32_t value)
{
    V_String text;
    text.AppendUnsigned(value);
    return text.GetBuffer();
}

// The line comes from the caller, so that the report points at the failed check and not at this
// helper.
void MarkerViewAssert(const char16_t* expression, int line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}
} // namespace

IMPLEMENT_DYNCREATE(CMarkerView, CFormView)

BEGIN_MESSAGE_MAP(CMarkerView, CFormView)
ON_CBN_SELCHANGE(IDC_MARKERTYPE, OnSelchangeMarkerType)
ON_NOTIFY(TVN_SELCHANGED, IDC_USEDMARKERS, OnSelchangedUsedMarkers)
ON_NOTIFY(NM_DBLCLK, IDC_USEDMARKERS, OnDblclkUsedMarkers)
ON_NOTIFY(TVN_KEYDOWN, IDC_USEDMARKERS, OnKeydownUsedMarkers)
ON_BN_CLICKED(IDC_PLACEGRID, OnPlaceGrid)
ON_LBN_SELCHANGE(IDC_GRIDLIST, OnSelchangeGridList)
ON_LBN_DBLCLK(IDC_GRIDLIST, OnDblclkGridList)
ON_BN_CLICKED(IDC_PLACECYLINDER, OnPlaceCylinder)
ON_LBN_SELCHANGE(IDC_CYLINDERLIST, OnSelchangeCylinderList)
ON_LBN_DBLCLK(IDC_CYLINDERLIST, OnDblclkCylinderList)
ON_WM_VKEYTOITEM()
ON_CBN_SELCHANGE(IDC_GRIDTYPE, OnSelchangeGridType)
ON_CBN_SELCHANGE(IDC_KORRINFALL, OnSelchangeKorrinFall)
END_MESSAGE_MAP()

CMarkerView::CMarkerView() : CFormView(IDD_MARKERVIEW) {}

// The selection belongs to the document's manager and would otherwise outlast the panel. The base
// view class detaches from the document only after this body has run, so the document can still be
// reached here.
CMarkerView::~CMarkerView()
{
    if (CMedDoc* pDoc = GetMedDocument())
        pDoc->m_MarkerManager.ClearSelection();
}

// Attaches the control members to their windows and transfers no values; the handlers read and
// write the controls directly.
void CMarkerView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MARKERTYPE, m_MarkerTypeCombo);
    DDX_Control(pDX, IDC_USEDMARKERS, m_UsedMarkerTree);
    DDX_Control(pDX, IDC_PLACEGRID, m_PlaceGridButton);
    DDX_Control(pDX, IDC_GRIDLIST, m_GridList);
    DDX_Control(pDX, IDC_GRIDTYPE, m_GridTypeCombo);
    DDX_Control(pDX, IDC_PLACECYLINDER, m_PlaceCylinderButton);
    DDX_Control(pDX, IDC_CYLINDERLIST, m_CylinderList);
    DDX_Control(pDX, IDC_KORRINFALL, m_KorrinFallCombo);
    DDX_Control(pDX, IDC_KORRINTHRESHOLD, m_KorrinThreshold);
    DDX_Control(pDX, IDC_KORRINCOUNTMINIMUM, m_KorrinCountMinimum);
    DDX_Control(pDX, IDC_KORRINCOUNTMAXIMUM, m_KorrinCountMaximum);
}

// Null when the view has no document or one of another class, which is why the callers test the
// result.
CMedDoc* CMarkerView::GetMedDocument() const
{
    return dynamic_cast<CMedDoc*>(GetDocument());
}

void CMarkerView::OnInitialUpdate()
{
    // The base call has to come first: it runs DoDataExchange, and before that the control members
    // have no window to fill.
    CFormView::OnInitialUpdate();
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    // This also makes the type roots, so it must precede FillUsedMarkerTree, which would find no
    // roots and add nothing.
    FillMarkerTypeCombo();
    FillUsedMarkerTree();
    FillGridList();
    FillCylinderList();
    ShowPlaceButtons();
    Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    markers.RefreshPlacementGrid();
    m_GridTypeCombo.ResetContent();
    const struct
    {
        const char16_t* name;
        int32_t type;
    } gridTypes[] = {{u"Normal", Editor_NexusGrid::GRID_TYPE_NORMAL}, {u"Expansion", Editor_NexusGrid::GRID_TYPE_EXPANSION}};
    for (const auto& gridType : gridTypes)
    {
        // The type goes into the item data, and the index is the one AddString returns, because a
        // sorting combo may place the line elsewhere than at the end.
        const int index = m_GridTypeCombo.AddString(gridType.name);
        m_GridTypeCombo.SetItemData(index, static_cast<DWORD_PTR>(gridType.type));
        if (gridType.type == markers.m_GridType)
            m_GridTypeCombo.SetCurSel(index);
    }
}

// The hint pointer is never dereferenced: its value itself is the code. Codes without a case here
// change nothing.
void CMarkerView::OnUpdate(CView*, LPARAM, CObject* pHint)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    switch (reinterpret_cast<uintptr_t>(pHint))
    {
    case MARKUP_CODE_MARKER_ADDED:
    {
        Editor_Marker* pMarker = markers.GetCurrentMarker();
        // Grids are shown in their own list and have no root in the tree.
        if (pMarker == nullptr || pMarker->GetPlaceableType() == PLACEABLE_OBJECT_TYPE_NEXUS_GRID)
            break;
        const HTREEITEM hRoot = TypeRoot(pMarker->GetMarkerType());
        if (hRoot == nullptr)
        {
            MarkerViewAssert(u"pMarkerTypeData", __LINE__);
            break;
        }
        // Drops the highlight of earlier items, so that the new marker ends up as the only one
        // chosen in this multiple-selection tree.
        m_UsedMarkerTree.SelectAll(FALSE);
        V_String name;
        pMarker->GetName(name);
        const HTREEITEM hItem = m_UsedMarkerTree.InsertItem(name.GetBuffer(), hRoot, TVI_LAST);
        // The GUID has to be on the item before it is selected, because MarkerOf reads it to find
        // the marker.
        m_UsedMarkerTree.SetItemData(hItem, pMarker->GetGUID());
        m_UsedMarkerTree.Expand(hRoot, TVE_EXPAND);
        m_UsedMarkerTree.EnsureVisible(hItem);
        m_UsedMarkerTree.SelectItem(hItem, TVIS_SELECTED, TVIS_SELECTED);
        // The root's text contains the number of markers, which has just grown.
        SetRootText(pMarker->GetMarkerType());
        break;
    }
    case MARKUP_CODE_MARKER_SELECTION:
        SyncTreeSelection();
        break;
    case MARKUP_CODE_MARKERS_REMOVED:
    case MARKUP_CODE_MARKER_CHANGED:
        // Both cases rebuild the whole tree, so a renamed marker is sorted anew and a removed one
        // disappears. Roots that the user had opened close again unless FillUsedMarkerTree expands
        // them.
        FillTypeRoots();
        FillUsedMarkerTree();
        break;
    case MARKUP_CODE_GRIDS_CHANGED:
        FillGridList();
        break;
    case MARKUP_CODE_CYLINDERS_CHANGED:
        FillCylinderList();
        break;
    default:
        break;
    }
}

// Null both for a number past the table and for a type whose row is not filled, so callers may
// pass a type they have not checked.
HTREEITEM CMarkerView::TypeRoot(uint32_t markerType) const
{
    return markerType < m_TypeRoots.size() ? m_TypeRoots[markerType] : nullptr;
}

// Rebuilds the root's whole text from the table name and the manager's present count: three
// markers of the type "Script Waypoint" give "Script Waypoint (3)". It has to run again whenever
// that count changes.
void CMarkerView::SetRootText(uint32_t markerType)
{
    CMedDoc* pDoc = GetMedDocument();
    const HTREEITEM hRoot = TypeRoot(markerType);
    if (pDoc == nullptr || hRoot == nullptr)
        return;
    Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    const EditorMarkerTypeData* pMarkerTypeData = markers.GetMarkerTypeData(markerType);
    if (pMarkerTypeData == nullptr)
    {
        MarkerViewAssert(u"pMarkerTypeData", __LINE__);
        return;
    }
    const std::u16string text = std::u16string(pMarkerTypeData->m_Name.GetBuffer()) + u" (" +
                                MarkerViewDecimal(markers.GetNumMarkersOfType(markerType)) + u")";
    m_UsedMarkerTree.SetItemText(hRoot, text.c_str());
}

// Null without an assertion for no item and for a root, whose item data is not a GUID. A child
// item whose GUID the manager does not know asserts and also gives null.
Editor_Marker* CMarkerView::MarkerOf(HTREEITEM hItem) const
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || hItem == nullptr || m_UsedMarkerTree.GetParentItem(hItem) == nullptr)
        return nullptr;
    Editor_Marker* pSelectedMarker =
        pDoc->m_MarkerManager.FindMarker(static_cast<uint32_t>(m_UsedMarkerTree.GetItemData(hItem)));
    if (pSelectedMarker == nullptr)
        MarkerViewAssert(u"pSelectedMarker", __LINE__);
    return pSelectedMarker;
}

// Fills the type combo, the tree's roots and the resource level combo. The tree is left without
// markers, so FillUsedMarkerTree has to follow.
void CMarkerView::FillMarkerTypeCombo()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    m_UsedMarkerTree.DeleteAllItems();
    m_MarkerTypeCombo.ResetContent();
    for (uint32_t type = 0; type < markers.GetNumMarkerTypes(); ++type)
    {
        const EditorMarkerTypeData* pMarkerTypeData = markers.GetMarkerTypeData(type);
        if (pMarkerTypeData == nullptr)
        {
            MarkerViewAssert(u"pMarkerTypeData", __LINE__);
            continue;
        }
        if (!pMarkerTypeData->m_IsValidEntry)
            continue;
        const int index = m_MarkerTypeCombo.AddString(pMarkerTypeData->m_Name.GetBuffer());
        // The row number is kept because unfilled rows are skipped and combo positions then differ
        // from rows: with row 1 unfilled, row 2 may stand at index 1.
        m_MarkerTypeCombo.SetItemData(index, type);
        if (pMarkerTypeData->m_Name == V_String(kMarkerViewDefaultType))
        {
            m_MarkerTypeCombo.SetCurSel(index);
            markers.m_CurrentMarkerType = type;
        }
    }
    FillTypeRoots();
    m_KorrinFallCombo.ResetContent();
    for (uint32_t row = 0; pDoc->m_pEditorResourceLevelData != nullptr && row < pDoc->m_NumEditorResourceLevelDatas;
         ++row)
    {
        const EditorResourceLevelData& level = pDoc->m_pEditorResourceLevelData[row];
        if (!level.m_IsValidEntry)
            continue;
        const int index = m_KorrinFallCombo.AddString(level.m_Name.GetBuffer());
        m_KorrinFallCombo.SetItemData(index, row);
        // A level that matches no filled row leaves the combo without a choice and the three
        // number fields as they were.
        if (static_cast<int32_t>(row) == pDoc->m_LevelSystem.m_ResourceLevel)
        {
            m_KorrinFallCombo.SetCurSel(index);
            ShowResourceLevel(row);
        }
    }
}

void CMarkerView::FillTypeRoots()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    m_UsedMarkerTree.DeleteAllItems();
    // Deleting the items ended the old handles, so the whole array is replaced. Unfilled rows keep
    // null, and the loops over the roots skip them.
    m_TypeRoots.assign(markers.GetNumMarkerTypes(), nullptr);
    for (uint32_t type = 0; type < markers.GetNumMarkerTypes(); ++type)
    {
        const EditorMarkerTypeData* pMarkerTypeData = markers.GetMarkerTypeData(type);
        if (pMarkerTypeData == nullptr)
        {
            MarkerViewAssert(u"pMarkerTypeData", __LINE__);
            continue;
        }
        if (!pMarkerTypeData->m_IsValidEntry)
            continue;
        // The handle is stored before the text is set, because SetRootText finds the root through
        // m_TypeRoots.
        m_TypeRoots[type] = m_UsedMarkerTree.InsertItem(u"", TVI_ROOT, TVI_LAST);
        SetRootText(type);
    }
}

// Appends every marker below its type's root without removing anything, so a second call without
// FillTypeRoots between would list each marker twice.
void CMarkerView::FillUsedMarkerTree()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    // Only the first selected item is highlighted again after a rebuild; SyncTreeSelection is the
    // method that mirrors a selection of several.
    const auto* pFirstNode = markers.GetSelectedItems().GetHeadNode();
    const Editor_Placeable* pFirstSelected = pFirstNode != nullptr ? pFirstNode->element : nullptr;
    for (uint32_t type = 0; type < m_TypeRoots.size(); ++type)
    {
        const HTREEITEM hRoot = m_TypeRoots[type];
        Editor_MarkerTypeManager* pTypeManager = hRoot != nullptr ? markers.GetMarkerTypeManager(type) : nullptr;
        if (pTypeManager == nullptr)
            continue;
        for (auto* node = pTypeManager->GetItems().GetHeadNode(); node; node = node->next)
        {
            const Editor_Placeable& marker = *node->element;
            V_String name;
            marker.GetName(name);
            const HTREEITEM hItem = m_UsedMarkerTree.InsertItem(name.GetBuffer(), hRoot, TVI_LAST);
            m_UsedMarkerTree.SetItemData(hItem, marker.GetGUID());
            // The kind is tested as well as the GUID, so a selected grid never highlights a marker
            // row, even if the two numbers are equal.
            if (pFirstSelected != nullptr && pFirstSelected->GetPlaceableType() != PLACEABLE_OBJECT_TYPE_NEXUS_GRID &&
                pFirstSelected->GetGUID() == marker.GetGUID())
            {
                m_UsedMarkerTree.SetItemState(hItem, TVIS_SELECTED, TVIS_SELECTED);
                m_UsedMarkerTree.Expand(hRoot, TVE_EXPAND);
            }
        }
        SetRootText(type);
        // Sorting happens only here. A marker added through the hint stands last under its root
        // until the next rebuild.
        m_UsedMarkerTree.SortChildren(hRoot);
    }
    // The rebuild closed all roots; opening this one lets the user go on in the group where a
    // marker was last removed. TypeRoot gives null if the stored number names no root.
    if (const HTREEITEM hLastRemoved = TypeRoot(markers.m_LastRemovedType))
        m_UsedMarkerTree.Expand(hLastRemoved, TVE_EXPAND);
}

// Carries the selection from the manager to the tree without rebuilding it, so open and closed
// roots are not reset. Each item is looked up by GUID in the manager of its own type, and an item
// no longer found there is left alone.
void CMarkerView::SyncTreeSelection()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    for (uint32_t type = 0; type < m_TypeRoots.size(); ++type)
    {
        if (m_TypeRoots[type] == nullptr)
            continue;
        Editor_MarkerTypeManager* pTypeManager = pDoc->m_MarkerManager.GetMarkerTypeManager(type);
        if (pTypeManager == nullptr)
            continue;
        for (HTREEITEM hItem = m_UsedMarkerTree.GetChildItem(m_TypeRoots[type]); hItem != nullptr;
             hItem = m_UsedMarkerTree.GetNextSiblingItem(hItem))
        {
            const Editor_Placeable* pMarker =
                pTypeManager->FindItem(static_cast<uint32_t>(m_UsedMarkerTree.GetItemData(hItem)));
            if (pMarker == nullptr)
                continue;
            // The mask limits the change to the selected bit: 0 clears it and the item's other
            // states survive.
            m_UsedMarkerTree.SetItemState(hItem, pMarker->IsSelected() ? TVIS_SELECTED : 0, TVIS_SELECTED);
            if (pMarker->IsSelected())
                m_UsedMarkerTree.EnsureVisible(hItem);
        }
    }
}

// Rebuilds the list from the manager's grids. SetCurSel sends no selection notification, so
// filling does not run OnSelchangeGridList. The list holds one choice, so of several selected
// grids the last one visited is shown.
void CMarkerView::FillGridList()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    m_GridList.ResetContent();
    for (auto* node = pDoc->m_MarkerManager.GetNexusGrids().GetHeadNode(); node; node = node->next)
    {
        const Editor_NexusGrid& grid = *node->element;
        V_String name;
        grid.GetName(name);
        const int index = m_GridList.AddString(name.GetBuffer());
        m_GridList.SetItemData(index, grid.GetGUID());
        if (grid.IsSelected())
            m_GridList.SetCurSel(index);
    }
}

void CMarkerView::FillCylinderList()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    const Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    m_CylinderList.ResetContent();
    for (auto* node = markers.GetCylinders().GetHeadNode(); node; node = node->next)
    {
        // The ID serves as both text and item data: 7 gives "Cylinder 7". The current line follows
        // the manager's current ID, as no selected flag is consulted for cylinders.
        const uint32_t cylinderID = node->element->m_CylinderID;
        const int index = m_CylinderList.AddString((u"Cylinder " + MarkerViewDecimal(cylinderID)).c_str());
        m_CylinderList.SetItemData(index, cylinderID);
        if (cylinderID == markers.GetCurrentCylinderID())
            m_CylinderList.SetCurSel(index);
    }
}

// Copies the two flags of the manager to the buttons. SetCheck sends no click notification, so
// this does not lead back into SetPlaceSwitch.
void CMarkerView::ShowPlaceButtons()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    m_PlaceGridButton.SetCheck(pDoc->m_MarkerManager.m_PlaceGrid ? BST_CHECKED : BST_UNCHECKED);
    m_PlaceCylinderButton.SetCheck(pDoc->m_MarkerManager.m_PlaceCylinder ? BST_CHECKED : BST_UNCHECKED);
}

// The row is an index into the level table, not a position in the combo, where unfilled rows are
// missing.
void CMarkerView::ShowResourceLevel(uint32_t row)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || pDoc->m_pEditorResourceLevelData == nullptr || row >= pDoc->m_NumEditorResourceLevelDatas)
        return;
    const EditorResourceLevelData& level = pDoc->m_pEditorResourceLevelData[row];
    m_KorrinThreshold.SetWindowText(MarkerViewDecimal(level.m_KorrinThreshold).c_str());
    m_KorrinCountMinimum.SetWindowText(MarkerViewDecimal(level.m_KorrinCountMinimum).c_str());
    m_KorrinCountMaximum.SetWindowText(MarkerViewDecimal(level.m_KorrinCountMaximum).c_str());
}

void CMarkerView::OnSelchangeMarkerType()
{
    CMedDoc* pDoc = GetMedDocument();
    const int index = m_MarkerTypeCombo.GetCurSel();
    if (pDoc == nullptr || index < 0)
        return;
    Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    markers.m_CurrentMarkerType = static_cast<uint32_t>(m_MarkerTypeCombo.GetItemData(index));
    // Choosing a marker type ends the placing of grids and cylinders; ShowPlaceButtons then
    // releases their buttons.
    markers.m_PlaceGrid = false;
    markers.m_PlaceCylinder = false;
    ShowPlaceButtons();
}

void CMarkerView::OnSelchangedUsedMarkers(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    const auto* pTreeView = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
    const HTREEITEM hOld = pTreeView->itemOld.hItem;
    const HTREEITEM hNew = pTreeView->itemNew.hItem;
    // The tree's own rebuilds drop the caret without an action; only the user's changes deselect.
    const bool deselectOld = hOld != nullptr && (hNew != nullptr ? hOld != hNew : pTreeView->action != 0);
    // With A as the old item and B as the new, A is deselected even if code moved the caret. With
    // no new item, it depends on the action: 0, as in a rebuild, skips MarkerOf, which would
    // assert if A's marker had already been removed.
    if (deselectOld)
        if (Editor_Marker* pMarker = MarkerOf(hOld))
            markers.DeselectItem(pMarker);
    // For a root MarkerOf gives null, so moving from a marker to a type heading deselects the
    // marker and selects nothing.
    if (hNew != nullptr && hNew != hOld)
        if (Editor_Marker* pMarker = MarkerOf(hNew))
            markers.SelectItem(pMarker);
    if (CRasterView* pView = pDoc->m_pRasterView)
        pView->RequestRedraw();
}

// Moves the camera to a point given in one of two ways. With pPosition its full position is used
// and x and y are ignored; without it the height is taken from the current terrain layer at x and
// y. Nothing moves without a 3D view or terrain.
void CMarkerView::VisitPoint(CMedDoc& doc, float x, float y, const V_Vector* pPosition)
{
    CRasterView* pView = doc.m_pRasterView;
    if (pView == nullptr || !doc.m_LevelSystem.DoesTerrainExist())
        return;
    const V_Vector target = pPosition != nullptr
                                ? *pPosition
                                : V_Vector(x, y, doc.m_TerrainManager.GetHeight(doc.m_CurrentTerrainLayer, x, y));
    pView->MoveCameraTarget(&doc, target);
}

void CMarkerView::OnDblclkUsedMarkers(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    CPoint point;
    ::GetCursorPos(&point);
    // The notification carries no position, so the cursor is read in screen coordinates and
    // converted for the hit test. A double click on empty space finds no item, and MarkerOf then
    // returns null.
    m_UsedMarkerTree.ScreenToClient(&point);
    if (const Editor_Marker* pMarker = MarkerOf(m_UsedMarkerTree.HitTest(point)))
        VisitPoint(*pDoc, pMarker->GetPosition().x, pMarker->GetPosition().y, nullptr);
}

void CMarkerView::OnKeydownUsedMarkers(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    if (reinterpret_cast<const NMTVKEYDOWN*>(pNMHDR)->wVKey != kMarkerViewDeleteKey)
        return;
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        MarkerViewAssert(u"pDoc", __LINE__);
        return;
    }
    // What is deleted follows the manager's selection, not the tree item that had the focus.
    RV_Markers::DeleteSelectedMarkers(*pDoc);
}

void CMarkerView::OnPlaceGrid()
{
    SetPlaceSwitch(m_PlaceGridButton, true);
}

void CMarkerView::OnPlaceCylinder()
{
    SetPlaceSwitch(m_PlaceCylinderButton, false);
}

// Serves both buttons: the flag picks which of the manager's two switches is the button's own and
// which is its rival. With grid placing on, checking the cylinder button sets m_PlaceCylinder,
// clears m_PlaceGrid and releases the grid button. Unchecking a button leaves the other switch as
// it was.
void CMarkerView::SetPlaceSwitch(CButton& button, bool grid)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        MarkerViewAssert(u"pDoc", __LINE__);
        return;
    }
    Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    bool& chosen = grid ? markers.m_PlaceGrid : markers.m_PlaceCylinder;
    bool& other = grid ? markers.m_PlaceCylinder : markers.m_PlaceGrid;
    chosen = button.GetCheck() == BST_CHECKED;
    // Grids and cylinders are never placed together.
    if (chosen)
        other = false;
    ShowPlaceButtons();
}

void CMarkerView::OnSelchangeGridList()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        MarkerViewAssert(u"pDoc", __LINE__);
        return;
    }
    const int index = m_GridList.GetCurSel();
    if (index < 0)
        return;
    Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    Editor_NexusGrid* pNexusGrid = markers.FindNexusGrid(static_cast<uint32_t>(m_GridList.GetItemData(index)));
    if (pNexusGrid == nullptr)
    {
        MarkerViewAssert(u"pNexusGrid", __LINE__);
        return;
    }
    // The order matters: the old selection, markers included, goes first, then the kind changes,
    // and only then does the grid join, so it is selected alone.
    markers.ClearSelection();
    markers.SetSelectionKind(PLACEABLE_OBJECT_TYPE_NEXUS_GRID);
    markers.SelectItem(pNexusGrid);
}

// Shared start of both double click handlers. It runs the list's single click handler first, so
// that the line is also chosen in the manager, then reads the line. The data is set only when the
// result is true; on false the document may be null.
bool CMarkerView::ChooseListLine(CListBox& list, void (CMarkerView::*onSelchange)(), CMedDoc*& pDoc, uint32_t& data)
{
    (this->*onSelchange)();
    pDoc = GetMedDocument();
    const int index = list.GetCurSel();
    if (pDoc == nullptr || index < 0)
        return false;
    data = static_cast<uint32_t>(list.GetItemData(index));
    return true;
}

void CMarkerView::OnDblclkGridList()
{
    CMedDoc* pDoc = nullptr;
    uint32_t gridID = 0;
    if (!ChooseListLine(m_GridList, &CMarkerView::OnSelchangeGridList, pDoc, gridID))
        return;
    // The grid's own position, height included, is the target, so the two zeros are never used.
    if (const Editor_NexusGrid* pNexusGrid = pDoc->m_MarkerManager.FindNexusGrid(gridID))
        VisitPoint(*pDoc, 0.0f, 0.0f, &pNexusGrid->GetPosition());
}

void CMarkerView::OnSelchangeCylinderList()
{
    CMedDoc* pDoc = GetMedDocument();
    const int index = m_CylinderList.GetCurSel();
    if (pDoc == nullptr || index < 0)
        return;
    Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    // Clears the selected items, since a cylinder is not added to them: it is chosen by the
    // current ID alone, which OnVKeyToItem checks before deleting. An ID the manager no longer
    // knows leaves the current one unchanged.
    markers.ClearSelection();
    const auto cylinderID = static_cast<uint32_t>(m_CylinderList.GetItemData(index));
    if (markers.GetCylinder(cylinderID) != nullptr)
        markers.SetCurrentCylinderID(cylinderID);
}

void CMarkerView::OnDblclkCylinderList()
{
    CMedDoc* pDoc = nullptr;
    uint32_t cylinderID = 0;
    if (!ChooseListLine(m_CylinderList, &CMarkerView::OnSelchangeCylinderList, pDoc, cylinderID))
        return;
    if (const TransLevelCylinderStruct* pCylinder = pDoc->m_MarkerManager.GetCylinder(cylinderID))
        VisitPoint(*pDoc, pCylinder->m_Position.x, pCylinder->m_Position.y, nullptr);
}

// The result tells the list box how to go on: -1 lets it handle the key in its default way, -2
// means the key is fully dealt with.
int CMarkerView::OnVKeyToItem(UINT nKey, CListBox* pListBox, UINT)
{
    CMedDoc* pDoc = GetMedDocument();
    if (nKey != kMarkerViewDeleteKey || pDoc == nullptr || pListBox == nullptr)
        return -1;
    // Window handles are compared, not object addresses, because the message identifies the list
    // box by its window.
    if (pListBox->m_hWnd == m_CylinderList.m_hWnd)
    {
        // V_MAX_ULONG means that no cylinder is current, so there is nothing to delete.
        if (pDoc->m_MarkerManager.GetCurrentCylinderID() == V_MAX_ULONG)
            return -1;
        RV_Markers::DeleteCurrentCylinder(*pDoc);
        FillCylinderList();
        if (CRasterView* pView = pDoc->m_pRasterView)
            pView->RequestRedraw();
        return -2;
    }
    if (pListBox->m_hWnd == m_GridList.m_hWnd)
        RV_Markers::DeleteSelectedNexusGrids(*pDoc);
    return -1;
}

void CMarkerView::OnSelchangeGridType()
{
    CMedDoc* pDoc = GetMedDocument();
    const int index = m_GridTypeCombo.GetCurSel();
    if (pDoc == nullptr || index < 0)
        return;
    Editor_MarkerManager& markers = pDoc->m_MarkerManager;
    const auto gridType = static_cast<int32_t>(m_GridTypeCombo.GetItemData(index));
    // Choosing the same type again does not rebuild the placement grid. On a real change the type
    // is stored first, before RefreshPlacementGrid runs.
    if (gridType == markers.m_GridType)
        return;
    markers.m_GridType = gridType;
    markers.RefreshPlacementGrid();
}

void CMarkerView::OnSelchangeKorrinFall()
{
    CMedDoc* pDoc = GetMedDocument();
    const int index = m_KorrinFallCombo.GetCurSel();
    if (pDoc == nullptr || index < 0)
        return;
    const auto row = static_cast<uint32_t>(m_KorrinFallCombo.GetItemData(index));
    // The document is marked as modified only when the level really changes; choosing the current
    // one again merely shows its numbers.
    if (pDoc->m_LevelSystem.m_ResourceLevel != static_cast<int32_t>(row))
    {
        pDoc->m_LevelSystem.m_ResourceLevel = static_cast<int32_t>(row);
        pDoc->SetModifiedFlag(TRUE);
    }
    ShowResourceLevel(row);
}
