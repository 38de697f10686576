/*
 * Keeps a form panel, the document and the level's regions in step: a handler reads a control,
 * writes the choice into the document, then asks for a redraw or fills the tree again.
 * FillRegionTree writes a region's ID into its item's text and a group's ID into its folder's item
 * data, and the later actions read them back from there instead of holding pointers. A rebuild of
 * the regions therefore has to be followed by a new fill. Group edits travel the other way, from
 * the dialog or a drop into the region's m_RoadblockGroupID. Layer and category come from the
 * document at the moment of the call.
 */
#include "editor/markup/PathDataView.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/markup/PassabilityClearCmd.h"
#include "editor/resources/ControlDialogResources.h"
#include "editor/resources/PassabilityPanelResources.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "game/pathing/PathingData.h"
#include "game/pathing/Region.h"
#include "game/pathing/Regions.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <string>

namespace
{
// A view update carries plain numbers in both its hint and its object pointer. The codes below are
// cast to a pointer only for the journey and are compared as numbers on arrival, not followed.
constexpr LPARAM kPathDataRedrawHint = 8;
constexpr uintptr_t kPathDataRedrawCode = 3;
constexpr LPARAM kPathDataRegionsHint = 5;
constexpr uintptr_t kPathDataRegionsCode = 53;
constexpr uintptr_t kPathDataLevelLoadedCode = 54;
constexpr uintptr_t kPathDataLayerSwitchedCode = 72;
constexpr uintptr_t kPathDataCameraMovedCode = 63;
// The tree's pictures: the root and the folders, and the regions.
constexpr int kPathDataFolderImage = 1;
constexpr int kPathDataRegionImage = 2;
// Item data of the root and of region items, which carry no group ID of their own. Its bits are
// all ones at pointer width, whereas group IDs are widened from 32 unsigned bits.
constexpr DWORD_PTR kPathDataNoGroup = static_cast<DWORD_PTR>(-1);
constexpr char16_t kPathDataRegionPrefix[] = u"Region ";

// The line is a parameter so that the report points at the failed check and not at this helper.
void PathDataAssert(const char16_t* expression, int line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

// The result is copied into a string of its own, because the V_String and its buffer end with this
// function.
std::u16string PathDataDecimal(uint32_t value)
{
    V_String text;
    text.AppendUnsigned(value);
    return text.GetBuffer();
}

// Judges an item by its pictures: one that shows the folder picture both plain and selected, the
// root or a group, stays where it is. The view pointer is only tested for null.
bool CanDragRegion(HTREEITEM hItem, int image, int selectedImage, void* pView)
{
    return pView != nullptr && hItem != nullptr && !(image == kPathDataFolderImage && selectedImage == kPathDataFolderImage);
}

// No target is refused here. What a drop means is settled afterwards, by the folder an item then
// stands in.
bool CanDropOnAnyItem(CTreeCtrl*, HTREEITEM, void*)
{
    return true;
}

// The tree knows its owner only as an untyped pointer. OnInitialUpdate registers the view itself,
// so the cast gives back the type that went in.
void RegroupAfterDrop(void* pView)
{
    if (pView == nullptr)
    {
        PathDataAssert(u"pView", __LINE__);
        return;
    }
    static_cast<CPathDataView*>(pView)->RegroupRegionsAfterDrop();
}
} // namespace

IMPLEMENT_DYNCREATE(CPathDataView, CFormView)

BEGIN_MESSAGE_MAP(CPathDataView, CFormView)
ON_BN_CLICKED(IDC_DISPLAYUSERPASSABILITY, OnDisplayUserPassability)
ON_BN_CLICKED(IDC_PAINTIMPASSABILITY, OnPaintImpassability)
ON_BN_CLICKED(IDC_PAINTPASSABILITY, OnPaintPassability)
ON_BN_CLICKED(IDC_PAINTROADBLOCKS, OnPaintRoadblocks)
ON_BN_CLICKED(IDC_DISPLAYROADBLOCKS, OnDisplayRoadblocks)
ON_BN_CLICKED(IDC_CLEARUSERIMPASSABILITY, OnClearUserImpassability)
ON_BN_CLICKED(IDC_CLEARUSERPASSABILITY, OnClearUserPassability)
ON_CBN_SELCHANGE(IDC_PATHINGCATEGORY, OnSelchangePathingCategory)
ON_BN_CLICKED(IDC_GENERATEREGIONS, OnGenerateRegions)
ON_BN_CLICKED(IDC_CLEARALLROADBLOCKS, OnClearAllRoadblocks)
ON_NOTIFY(NM_DBLCLK, IDC_REGIONTREE, OnDblclkRegionTree)
ON_NOTIFY(NM_RCLICK, IDC_REGIONTREE, OnRclickRegionTree)
ON_NOTIFY(TVN_SELCHANGED, IDC_REGIONTREE, OnSelchangedRegionTree)
END_MESSAGE_MAP()

CPathDataView::CPathDataView() : CFormView(IDD_PATHDATAVIEW) {}

CPathDataView::~CPathDataView() = default;

// The control members are attached to their windows on the first exchange. After that only
// m_DisplayUserPassability really travels: UpdateData(TRUE) reads it from its box and
// UpdateData(FALSE) writes it back.
void CPathDataView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DISPLAYUSERPASSABILITY, m_DisplayUserPassabilityCheck);
    DDX_Control(pDX, IDC_PAINTIMPASSABILITY, m_PaintImpassabilityButton);
    DDX_Control(pDX, IDC_PAINTPASSABILITY, m_PaintPassabilityButton);
    DDX_Control(pDX, IDC_PATHINGCATEGORY, m_PathingCategoryCombo);
    DDX_Check(pDX, IDC_DISPLAYUSERPASSABILITY, m_DisplayUserPassability);
    DDX_Control(pDX, IDC_DISPLAYROADBLOCKS, m_DisplayRoadblocksCheck);
    DDX_Control(pDX, IDC_PAINTROADBLOCKS, m_PaintRoadblocksButton);
    DDX_Control(pDX, IDC_CLEARALLROADBLOCKS, m_ClearAllRoadblocksButton);
    DDX_Control(pDX, IDC_GENERATEREGIONS, m_GenerateRegionsButton);
    DDX_Control(pDX, IDC_REGIONTREE, m_RegionTree);
    DDX_Control(pDX, IDC_ROADBLOCKSGROUP, m_RoadblocksGroup);
}

// Null without a document or with one of another type, so callers test the result before using it.
CMedDoc* CPathDataView::GetMedDocument() const
{
    return dynamic_cast<CMedDoc*>(GetDocument());
}

// The button keeps only the bitmap's handle, so the picture lives in a member of the view for as
// long as the button shows it. A second call finds the bitmap loaded and reuses it.
void CPathDataView::LoadButtonPicture(CButton& button, CBitmap& bitmap, UINT bitmapID)
{
    if (bitmap.GetSafeHandle() == nullptr)
        bitmap.LoadBitmap(bitmapID);
    button.SetBitmap(bitmap);
}

// Brings the controls to the state the document holds, after checking that there is a document, a
// category table and a terrain. The combo, the image list and the tree are emptied before they are
// filled, so another call on the same window does not double their entries.
void CPathDataView::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
    {
        PathDataAssert(u"pDoc", __LINE__);
        return;
    }
    if (pDoc->m_pEditorPathingCategoryData == nullptr)
    {
        PathDataAssert(u"pDoc->m_pEditorPathingCategoryData", __LINE__);
        return;
    }
    if (!pDoc->m_LevelSystem.DoesTerrainExist())
    {
        PathDataAssert(u"pDoc->m_LevelSystem.DoesTerrainExist()", __LINE__);
        return;
    }
    CMedDoc& doc = *pDoc;
    LoadButtonPicture(m_PaintImpassabilityButton, m_PaintImpassabilityPicture, IDB_PAINTIMPASSABILITYU);
    LoadButtonPicture(m_PaintPassabilityButton, m_PaintPassabilityPicture, IDB_PAINTPASSABILITYU);
    LoadButtonPicture(m_PaintRoadblocksButton, m_PaintRoadblocksPicture, IDB_PAINTROADBLOCKSU);

    // The combo's entries stand in table order, so an entry's index is its category.
    m_PathingCategoryCombo.ResetContent();
    for (uint32_t category = 0; category < doc.m_NumEditorPathingCategoryDatas; ++category)
        m_PathingCategoryCombo.AddString(doc.m_pEditorPathingCategoryData[category].m_Name.GetBuffer());
    // V_MAX_ULONG means that no category has been chosen yet. The first one is taken then, so that
    // FillRegionTree below has a category to look up.
    if (doc.m_CurrentPathingCategory == V_MAX_ULONG)
    {
        m_PathingCategoryCombo.SetCurSel(0);
        doc.m_CurrentPathingCategory = 0;
    }
    else
        m_PathingCategoryCombo.SetCurSel(static_cast<int>(doc.m_CurrentPathingCategory));

    // Only the member changes here; UpdateData(FALSE) at the end carries it to the box, after the
    // tool branches have had their say.
    m_DisplayUserPassability = doc.m_DisplayUserPassability ? 1 : 0;
    // A tool left active brings its overlay back with it: 1 and 2 the painted passability maps, 4
    // the roadblocks. With another value no button is checked and the overlays stay as the
    // document has them.
    if (doc.m_PassabilityTool == 1 || doc.m_PassabilityTool == 2)
    {
        (doc.m_PassabilityTool == 1 ? m_PaintImpassabilityButton : m_PaintPassabilityButton).SetCheck(BST_CHECKED);
        m_DisplayUserPassability = 1;
        doc.m_DisplayUserPassability = true;
    }
    else if (doc.m_PassabilityTool == 4)
    {
        m_PaintRoadblocksButton.SetCheck(BST_CHECKED);
        doc.m_DisplayRoadblocks = true;
    }
    m_DisplayRoadblocksCheck.SetCheck(doc.m_DisplayRoadblocks ? BST_CHECKED : BST_UNCHECKED);

    doc.RebuildLayerPassability(doc.m_CurrentTerrainLayer);

    doc.m_SelectedRegion = V_MAX_ULONG;
    doc.m_SelectedRoadblockGroup = -1;
    // An image list can only be created in an object that holds none, so one from an earlier call
    // goes first. The strip is cut into pictures 17 pixels wide, with white as the transparent
    // colour.
    m_ImageList.DeleteImageList();
    m_ImageList.Create(IDB_RESOURCEFOLDERS, 17, 1, RGB(255, 255, 255));
    m_RegionTree.SetImageList(&m_ImageList, TVSIL_NORMAL);
    // The callbacks are plain functions, so each gets this view as its user data. The tree is a
    // member of the view and cannot outlast that pointer.
    m_RegionTree.m_pfnCanDrag = CanDragRegion;
    m_RegionTree.m_pCanDragUserData = this;
    m_RegionTree.m_pfnCanDrop = CanDropOnAnyItem;
    m_RegionTree.m_pCanDropUserData = this;
    m_RegionTree.m_pfnOnDrop = RegroupAfterDrop;
    m_RegionTree.m_pOnDropUserData = this;
    m_RegionTree.DeleteAllItems();
    FillRegionTree();
    // The flag is tested before Create, because the tooltip window must be made only once and a
    // second round would add the tools again.
    if (!m_ToolTipsAdded && m_ToolTip.Create(this))
    {
        m_ToolTip.AddTool(&m_PaintImpassabilityButton, u"Paint Impassability (I)");
        m_ToolTip.AddTool(&m_PaintPassabilityButton, u"Paint Passability (P)");
        m_ToolTip.AddTool(&m_PaintRoadblocksButton, u"Paint Roadblocks (R)");
        m_ToolTipsAdded = true;
    }
    UpdateData(FALSE);
}

// The framework's initial update also arrives here, with a null hint and before the panel is
// filled; it ends in the default case and does nothing.
void CPathDataView::OnUpdate(CView*, LPARAM, CObject* pHint)
{
    switch (reinterpret_cast<uintptr_t>(pHint))
    {
    case kPathDataRegionsCode:
    case kPathDataLevelLoadedCode:
    case kPathDataLayerSwitchedCode:
        // The item texts hold region IDs that may no longer be right after these events, so the
        // tree is built anew and not patched.
        FillRegionTree();
        break;
    case kPathDataCameraMovedCode:
        Invalidate(TRUE);
        break;
    default:
        break;
    }
}

// A tooltip control sees the mouse only through messages relayed to it before they are dispatched.
// Messages can come before OnInitialUpdate has made its window, hence the test of the handle.
BOOL CPathDataView::PreTranslateMessage(MSG* pMsg)
{
    if (m_ToolTip.GetSafeHwnd() != nullptr)
        m_ToolTip.RelayEvent(pMsg);
    return CFormView::PreTranslateMessage(pMsg);
}

// Naming this view as the sender makes UpdateAllViews leave it out, so the redraw does not come
// back to the panel that asked for it.
void CPathDataView::RedrawView(CMedDoc& doc)
{
    doc.UpdateAllViews(this, kPathDataRedrawHint, reinterpret_cast<CObject*>(kPathDataRedrawCode));
}

// Changes only the look of the buttons; the document's m_PassabilityTool stays as it is, and a
// caller that wants another tool sets it separately.
void CPathDataView::UncheckPaintButtons()
{
    m_PaintImpassabilityButton.SetCheck(BST_UNCHECKED);
    m_PaintPassabilityButton.SetCheck(BST_UNCHECKED);
    m_PaintRoadblocksButton.SetCheck(BST_UNCHECKED);
}

// Works on the button's state after the click: if that left it unchecked, the document's tool and
// overlays are not touched. The tool number is stored as given and also picks the overlay, 4 for
// roadblocks and otherwise the painted passability.
void CPathDataView::ChoosePaintTool(CButton& button, uint32_t tool)
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || button.GetCheck() != BST_CHECKED)
        return;
    pDoc->m_PassabilityTool = tool;
    // Each tool shows the map it paints.
    if (tool == 4)
    {
        pDoc->m_DisplayRoadblocks = true;
        m_DisplayRoadblocksCheck.SetCheck(BST_CHECKED);
    }
    else
    {
        pDoc->m_DisplayUserPassability = true;
        // The member is set along with the box, since a later UpdateData(FALSE) would write an old
        // value of the member over the check mark.
        m_DisplayUserPassability = 1;
        m_DisplayUserPassabilityCheck.SetCheck(BST_CHECKED);
    }
    RedrawView(*pDoc);
}

void CPathDataView::OnPaintImpassability()
{
    ChoosePaintTool(m_PaintImpassabilityButton, 1);
}

void CPathDataView::OnPaintPassability()
{
    ChoosePaintTool(m_PaintPassabilityButton, 2);
}

void CPathDataView::OnPaintRoadblocks()
{
    ChoosePaintTool(m_PaintRoadblocksButton, 4);
}

// The combo's category becomes the document's; without one the painted-map overlay goes off with its box.
int CPathDataView::TakeChosenCategory(CMedDoc& doc)
{
    // Comes first because it also loads the overlay box into its member, which
    // OnDisplayUserPassability reads after this call.
    UpdateData(TRUE);
    const int selection = m_PathingCategoryCombo.GetCurSel();
    // GetCurSel gives -1 with nothing chosen, which is stored as V_MAX_ULONG, the mark
    // OnInitialUpdate tests for. The third entry, index 2, is stored as category 2.
    doc.m_CurrentPathingCategory = selection < 0 ? V_MAX_ULONG : static_cast<uint32_t>(selection);
    if (selection < 0)
    {
        m_DisplayUserPassability = 0;
        doc.m_DisplayUserPassability = false;
        UpdateData(FALSE);
    }
    return selection;
}

// Needs a category: with none chosen TakeChosenCategory has already put the overlay off, and the
// value of the box no longer counts.
void CPathDataView::OnDisplayUserPassability()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || TakeChosenCategory(*pDoc) < 0)
        return;
    pDoc->m_DisplayUserPassability = m_DisplayUserPassability != 0;
    RedrawView(*pDoc);
}

// Needs no category, and asks the control itself for its state because this box has no member in
// the data exchange.
void CPathDataView::OnDisplayRoadblocks()
{
    if (CMedDoc* pDoc = GetMedDocument())
        pDoc->m_DisplayRoadblocks = m_DisplayRoadblocksCheck.GetCheck() == BST_CHECKED;
}

// The category has to be in the document before the rest runs, since the passability rebuild and
// the tree both take it from there.
void CPathDataView::OnSelchangePathingCategory()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || TakeChosenCategory(*pDoc) < 0)
        return;
    pDoc->RebuildPassability(pDoc->m_CurrentTerrainLayer, pDoc->m_CurrentPathingCategory);
    RedrawView(*pDoc);
    FillRegionTree();
}

// Both clear buttons share this body and differ only in the command type. Without a category it
// returns before a command is made, so the history gets no empty step. The command is handed to
// ExecuteCommand and is neither used nor freed here afterwards.
template <typename Command> void CPathDataView::ClearUserMap()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    UpdateData(TRUE);
    const int selection = m_PathingCategoryCombo.GetCurSel();
    if (selection < 0)
        return;
    auto* pCmd = V_NewObject<Command>(V_THIS_FILE, __LINE__);
    pCmd->Init(pDoc, selection);
    pDoc->ExecuteCommand(pCmd, false);
    RedrawView(*pDoc);
}

void CPathDataView::OnClearUserImpassability()
{
    ClearUserMap<ClearImpassabilityCmd>();
}

void CPathDataView::OnClearUserPassability()
{
    ClearUserMap<ClearPassabilityCmd>();
}

// Passability is rebuilt on all layers before the regions are built. The unused group ID is an
// argument, so it is settled before BuildRegions starts and not asked for while the groups change.
void CPathDataView::OnGenerateRegions()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    pDoc->RebuildAllPassability();
    pDoc->m_LevelSystem.BuildRegions(Editor_WaterManager::GetWaterDepthAt,
                                     pDoc->m_LevelSystem.GetUnusedRoadblockGroupID());
    // Calls the panel's own handler directly, so only this tree is filled again and no other view
    // is told.
    OnUpdate(nullptr, kPathDataRegionsHint, reinterpret_cast<CObject*>(kPathDataRegionsCode));
}

void CPathDataView::OnClearAllRoadblocks()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    if (AfxMessageBox(IDS_CLEAR_ALL_ROADBLOCKS, MB_OKCANCEL) == IDOK &&
        pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer) != nullptr)
    {
        if (V_BitArray* pRoadBlocks =
                pDoc->m_LevelSystem.GetRoadBlockMap(pDoc->m_CurrentTerrainLayer, pDoc->m_CurrentPathingCategory))
        {
            // A cleared bit is a roadblock, so setting them all opens every tile of this one layer
            // and category. The map is written directly and not through a command, so there is no
            // history step and the document is marked as modified here.
            pRoadBlocks->SetAll();
            pDoc->SetModifiedFlag(TRUE);
        }
    }
    OnGenerateRegions();
}

// Undoes the text FillRegionTree makes. The prefix is skipped when it is there, then digits are
// read up to the first other character: "Region 42" and "42" both give 42, and "Region" alone
// gives 0.
uint32_t CPathDataView::RegionIDFromText(const char16_t* text)
{
    if (text == nullptr)
        return 0;
    const std::u16string whole(text);
    const std::u16string prefix(kPathDataRegionPrefix);
    size_t at = whole.compare(0, prefix.size(), prefix) == 0 ? prefix.size() : 0;
    // Held in 64 bits so that the limit can be tested after the multiplication without an overflow
    // before it. A text such as 9999999999 gives V_MAX_ULONG.
    uint64_t value = 0;
    for (; at < whole.size() && whole[at] >= u'0' && whole[at] <= u'9'; ++at)
    {
        value = value * 10 + static_cast<uint64_t>(whole[at] - u'0');
        if (value > V_MAX_ULONG)
            return V_MAX_ULONG;
    }
    return static_cast<uint32_t>(value);
}

// Goes by depth, not by picture: a folder is a direct child of the root. The root itself fails, as
// its parent is null.
bool CPathDataView::IsFolderItem(HTREEITEM hItem) const
{
    const HTREEITEM hRoot = m_RegionTree.GetRootItem();
    return hItem != nullptr && hRoot != nullptr && m_RegionTree.GetParentItem(hItem) == hRoot;
}

// One level below the folders. For the root or a folder the parent is null or the root, and
// IsFolderItem refuses both.
bool CPathDataView::IsRegionItem(HTREEITEM hItem) const
{
    return hItem != nullptr && IsFolderItem(m_RegionTree.GetParentItem(hItem));
}

// Takes the ID the tree shows, not an index: with a start ID of 40, region 43 is entry 3 of the
// array. The region belongs to the level's Regions object, and callers use the pointer at once
// instead of keeping it.
Region* CPathDataView::FindRegion(CMedDoc& doc, uint32_t regionID) const
{
    const uint32_t layer = doc.m_CurrentTerrainLayer;
    const uint32_t category = doc.m_CurrentPathingCategory;
    PathingData* pPathData = doc.m_LevelSystem.GetPathingData(layer, category);
    if (pPathData == nullptr)
    {
        PathDataAssert(u"pPathData", __LINE__);
        return nullptr;
    }
    Regions* pRgns = pPathData->m_pRegions.get();
    if (pRgns == nullptr)
    {
        PathDataAssert(u"pRgns", __LINE__);
        return nullptr;
    }
    // Region IDs run on across layers and categories: the array starts at the layer and category's first ID.
    Region* pRegion = pRgns->GetRegion(regionID - doc.m_LevelSystem.GetStartRegionID(layer, category));
    if (pRegion == nullptr)
        PathDataAssert(u"pRegion", __LINE__);
    return pRegion;
}

void CPathDataView::FillRegionTree()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || m_RegionTree.GetSafeHwnd() == nullptr)
        return;
    CMedDoc& doc = *pDoc;
    m_RegionTree.DeleteAllItems();
    // The selected item went with the old tree, so the document's highlight is dropped too and the
    // 3D view is asked to draw without it.
    doc.m_SelectedRegion = V_MAX_ULONG;
    doc.m_SelectedRoadblockGroup = -1;
    if (doc.m_pRasterView != nullptr)
        doc.m_pRasterView->RequestRedraw();
    const HTREEITEM rootItem =
        m_RegionTree.InsertItem(u"Roadblock Groups", kPathDataFolderImage, kPathDataFolderImage, TVI_ROOT, TVI_LAST);
    if (rootItem == nullptr)
    {
        PathDataAssert(u"rootItem", __LINE__);
        return;
    }
    m_RegionTree.SetItemData(rootItem, kPathDataNoGroup);
    const uint32_t layer = doc.m_CurrentTerrainLayer;
    const PathingData* pPathData = doc.m_LevelSystem.GetPathingData(layer, doc.m_CurrentPathingCategory);
    if (doc.m_TerrainManager.GetEditorTerrain(layer) != nullptr && pPathData != nullptr &&
        pPathData->m_pRegions != nullptr)
    {
        const Regions& regions = *pPathData->m_pRegions;
        for (uint32_t index = 0; index < regions.GetNumRegions(); ++index)
        {
            const Region* pRegion = regions.GetRegion(index);
            if (pRegion == nullptr)
            {
                PathDataAssert(u"pRegion", __LINE__);
                continue;
            }
            // A group ID of -1 means the region is in no group, and it gets no item.
            if (pRegion->m_RoadblockGroupID == -1)
                continue;
            // Passing through uint32_t keeps a negative ID from being sign-extended to pointer
            // width. Casting the item data back to int32_t gives the original number again.
            const auto groupID = static_cast<DWORD_PTR>(static_cast<uint32_t>(pRegion->m_RoadblockGroupID));
            // The folders stand in ascending order of their group IDs.
            HTREEITEM hFolder = nullptr;
            // Stays at TVI_FIRST when no folder has a smaller ID. Otherwise the last smaller one
            // wins: with folders 2, 5 and 9, group 7 ends with hAfter on 5 and its folder goes in
            // before 9.
            HTREEITEM hAfter = TVI_FIRST;
            for (HTREEITEM hItem = m_RegionTree.GetChildItem(rootItem); hItem != nullptr;
                 hItem = m_RegionTree.GetNextSiblingItem(hItem))
            {
                const DWORD_PTR data = m_RegionTree.GetItemData(hItem);
                if (data == groupID)
                    hFolder = hItem;
                if (data < groupID)
                    hAfter = hItem;
            }
            if (hFolder == nullptr)
            {
                hFolder = m_RegionTree.InsertItem(
                    (u"Region Group " + PathDataDecimal(static_cast<uint32_t>(groupID))).c_str(), kPathDataFolderImage,
                    kPathDataFolderImage, rootItem, hAfter);
                // Later reads take the group from this value; the number in the folder's text is
                // only for display.
                m_RegionTree.SetItemData(hFolder, groupID);
            }
            // The ID in the text is the item's only link to its region, so its form has to stay
            // one that RegionIDFromText can read.
            const HTREEITEM hRegion =
                m_RegionTree.InsertItem((kPathDataRegionPrefix + PathDataDecimal(pRegion->m_RegionID)).c_str(),
                                        kPathDataRegionImage, kPathDataRegionImage, hFolder, TVI_LAST);
            // The group is held by the folder alone, which is why moving an item to another folder
            // is enough to regroup it.
            m_RegionTree.SetItemData(hRegion, kPathDataNoGroup);
            // A tree item without children cannot be expanded, so this follows the insertion, and
            // the root is expanded after its folders are in.
            m_RegionTree.Expand(hFolder, TVE_EXPAND);
        }
    }
    m_RegionTree.Expand(rootItem, TVE_EXPAND);
    m_RegionTree.Invalidate(TRUE);
}

// The highlight is a group or a region, not both: the two are cleared first and at most one is
// set. Selecting the root leaves both cleared.
void CPathDataView::OnSelchangedRegionTree(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    pDoc->m_SelectedRegion = V_MAX_ULONG;
    pDoc->m_SelectedRoadblockGroup = -1;
    // The document keeps a region as an index within its layer and category, while the text has
    // the running ID: region 57 with a start ID of 50 is stored as 7.
    const HTREEITEM hItem = m_RegionTree.GetSelectedItem();
    if (IsFolderItem(hItem))
        pDoc->m_SelectedRoadblockGroup = static_cast<int32_t>(m_RegionTree.GetItemData(hItem));
    else if (IsRegionItem(hItem))
        pDoc->m_SelectedRegion = RegionIDFromText(m_RegionTree.GetItemText(hItem).GetString()) -
                                 pDoc->m_LevelSystem.GetStartRegionID(pDoc->m_CurrentTerrainLayer,
                                                                      pDoc->m_CurrentPathingCategory);
    if (pDoc->m_pRasterView != nullptr)
        pDoc->m_pRasterView->RequestRedraw();
}

// Moves the 3D view's camera to the region. The first click of the pair has already selected the
// item, so the selection names it.
void CPathDataView::OnDblclkRegionTree(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || !pDoc->m_LevelSystem.DoesTerrainExist() || pDoc->m_pRasterView == nullptr)
        return;
    const HTREEITEM hItem = m_RegionTree.GetSelectedItem();
    if (!IsRegionItem(hItem))
        return;
    const Region* pRegion = FindRegion(*pDoc, RegionIDFromText(m_RegionTree.GetItemText(hItem).GetString()));
    if (pRegion == nullptr)
        return;
    Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
    {
        PathDataAssert(u"pEditorTerrain", __LINE__);
        return;
    }
    const V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
    {
        PathDataAssert(u"pTerrain", __LINE__);
        return;
    }
    const V_Vector& centre = pRegion->m_Center;
    // The height is read from the terrain at the centre, and the centre's own z is not used, so
    // the camera aims at the ground.
    const V_Vector target(centre.x, centre.y, pTerrain->GetHeightAt(centre.x, centre.y), centre.w);
    const V_Vector up(0.0f, 0.0f, 1.0f);
    pDoc->m_pRasterView->MoveCameraTarget(pDoc, target, &up);
}

// The new fill lets folders appear, merge or vanish with the groups. It deletes every item, so a
// handle taken before this call must not be used after it.
void CPathDataView::GroupsEdited(CMedDoc& doc)
{
    doc.SetModifiedFlag(TRUE);
    FillRegionTree();
}

// Changes the regions and leaves the tree alone, so the walk along the siblings is not disturbed;
// the caller fills the tree afterwards. It stops at the first region not found, and those before
// it already have the new group.
bool CPathDataView::SetFolderGroup(CMedDoc& doc, HTREEITEM hFolder, int32_t groupID)
{
    for (HTREEITEM hItem = m_RegionTree.GetChildItem(hFolder); hItem != nullptr;
         hItem = m_RegionTree.GetNextSiblingItem(hItem))
    {
        Region* pRegion = FindRegion(doc, RegionIDFromText(m_RegionTree.GetItemText(hItem).GetString()));
        if (pRegion == nullptr)
            return false;
        pRegion->m_RoadblockGroupID = groupID;
    }
    return true;
}

// Cancelling, or confirming the group the item already has, ends here without marking the document
// as modified. Changing 3 to 5 on a folder moves each region under it, on a region only that one.
void CPathDataView::OnRclickRegionTree(NMHDR*, LRESULT* pResult)
{
    *pResult = 0;
    CMedDoc* pDoc = GetMedDocument();
    const HTREEITEM hItem = m_RegionTree.GetSelectedItem();
    if (pDoc == nullptr || hItem == nullptr || hItem == m_RegionTree.GetRootItem())
        return;
    const bool folder = IsFolderItem(hItem);
    if (!folder && !IsRegionItem(hItem))
        return;
    // A region item has no group in its own data, so the dialog's starting value is taken from the
    // folder above it.
    const HTREEITEM hFolder = folder ? hItem : m_RegionTree.GetParentItem(hItem);
    const auto oldGroup = static_cast<int32_t>(m_RegionTree.GetItemData(hFolder));
    m_RoadblockRegionPropsDlg.m_GroupID = oldGroup;
    if (m_RoadblockRegionPropsDlg.DoModal() != IDOK || m_RoadblockRegionPropsDlg.m_GroupID == oldGroup)
        return;
    const int32_t newGroup = m_RoadblockRegionPropsDlg.m_GroupID;
    if (folder)
    {
        // Giving a folder another folder's ID merges the two groups.
        if (!SetFolderGroup(*pDoc, hFolder, newGroup))
            return;
    }
    else
    {
        Region* pRegion = FindRegion(*pDoc, RegionIDFromText(m_RegionTree.GetItemText(hItem).GetString()));
        if (pRegion == nullptr)
            return;
        pRegion->m_RoadblockGroupID = newGroup;
    }
    GroupsEdited(*pDoc);
}

// Here the tree is the source and the regions follow it. The callback is not told which item
// moved, so every folder is walked: a region dropped from group 3 into 5 gets 5, and the others
// are given their old value again.
void CPathDataView::RegroupRegionsAfterDrop()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    for (HTREEITEM hFolder = m_RegionTree.GetChildItem(m_RegionTree.GetRootItem()); hFolder != nullptr;
         hFolder = m_RegionTree.GetNextSiblingItem(hFolder))
    {
        const auto groupID = static_cast<int32_t>(m_RegionTree.GetItemData(hFolder));
        for (HTREEITEM hItem = m_RegionTree.GetChildItem(hFolder); hItem != nullptr;
             hItem = m_RegionTree.GetNextSiblingItem(hItem))
            if (Region* pRegion = FindRegion(*pDoc, RegionIDFromText(m_RegionTree.GetItemText(hItem).GetString())))
                pRegion->m_RoadblockGroupID = groupID;
    }
    pDoc->SetModifiedFlag(TRUE);
}
