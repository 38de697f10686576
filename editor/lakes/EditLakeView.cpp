/*
 * Drives the lake panel: a list of the lakes, a tool choice with sliders whose values go straight
 * to the document, and a popup menu of actions on the selected lake. The selection lives in the
 * water manager's m_CurrentLakeID, which the list handlers set and the menu handlers read, so the
 * two must be kept in step. Colouring the bottom and setting the water level run as commands
 * through the document, while tool settings, the cubemap and the translucency reset are applied
 * directly. Commands elsewhere reach the list through the static ShowLakeName, and view updates
 * with a lake code refill it.
 */
#include "editor/lakes/EditLakeView.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/ColorLakeBottomCmd.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/lakes/LakePropertiesEdit.h"
#include "editor/lakes/LakePropsGeneral.h"
#include "editor/lakes/LakePropsSheet.h"
#include "editor/lakes/SetWaterLevelCmd.h"
#include "editor/lakes/SetWaterLevelDialog.h"
#include "editor/resources/LakePanelResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <vector>

namespace
{
// The view codes of lakes made by Paint Lakes or restored, and of lakes merged.
constexpr uintptr_t kLakePanelCreatedCode = Editor_WaterManager::kLakesChangedHint;
constexpr uintptr_t kLakePanelMergedCode = 67;

// The order matters: a name's row in the combo box is also the index into kLakeToolControls and
// the number stored in the document's m_LakeTool. A new tool needs its name and its table row at
// the same position.
const char16_t* const kLakeToolNames[] = {u"Paint Water", u"Paint Surface Alpha", u"Smooth Surface Alpha",
                                          u"Roughen Surface Alpha"};

// Which of the controls that share the tool's place each tool shows; the rest are hidden.
struct LakeToolControls
{
    // fixedValue, roughenRange and maxDepth each govern a slider together with its label.
    bool useFixedValue, fixedValue, roughenRange, maxDepth;
};
const LakeToolControls kLakeToolControls[] = {
    {false, false, false, true},  // paint water
    {true, true, false, false},   // paint surface alpha
    {false, false, false, false}, // smooth surface alpha
    {false, false, true, false},  // roughen surface alpha
};

// Callers pass their own __LINE__, so the report points at the failed check and not at this
// helper.
void LakePanelAssert(const char16_t* expression, int line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

void ShowLakeControl(CWnd& control, bool shown)
{
    control.ShowWindow(shown ? SW_SHOW : SW_HIDE);
}

// A command of the lake made, set up, run and recorded as a step of its own.
template <typename Command, typename... Args> void RecordLakeCommand(CMedDoc& doc, uint32_t lakeID, Args... args)
{
    // The command is handed to the document and not touched here again, whatever the result. Init
    // receives the document and the lake's ID first, then any extra arguments, such as the new
    // level for SetWaterLevelCmd.
    auto* pCmd = V_NewObject<Command>(V_THIS_FILE, __LINE__);
    pCmd->Init(&doc, lakeID, args...);
    if (!doc.ExecuteCommand(pCmd, false))
        LakePanelAssert(u"success", __LINE__);
}
} // namespace

// Lets the framework create the view from its runtime class, which needs the constructor without
// arguments.
IMPLEMENT_DYNCREATE(CEditLakeView, CFormView)

BEGIN_MESSAGE_MAP(CEditLakeView, CFormView)
ON_WM_HSCROLL()
ON_WM_CONTEXTMENU()
ON_LBN_SELCHANGE(IDC_LAKE_LIST, OnSelchangeLakeList)
ON_LBN_DBLCLK(IDC_LAKE_LIST, OnDblclkLakeList)
ON_CBN_CLOSEUP(IDC_LAKE_TOOL, OnCloseupToolCombo)
ON_BN_CLICKED(IDC_LAKE_USEFIXEDVALUE, OnUseFixedValue)
ON_BN_CLICKED(IDC_LAKE_RESETTRANSLUCENCY, OnResetWaterTranslucency)
ON_BN_CLICKED(IDC_LAKE_BROWSECUBEMAP, OnBrowseCubemapTexture)
ON_COMMAND(ID_LAKE_COPYDATA, OnCopyData)
ON_COMMAND(ID_LAKE_PASTEDATA, OnPasteData)
ON_COMMAND(ID_LAKE_PASTEDATATOALL, OnPasteDataToAll)
ON_COMMAND(ID_LAKE_COLORLAKEBOTTOM, OnColorLakeBottom)
ON_COMMAND(ID_LAKE_SETWATERPLANEHEIGHT, OnSetWaterPlaneHeight)
ON_COMMAND(ID_LAKE_PROPERTIES, OnLakeProperties)
END_MESSAGE_MAP()

CEditLakeView::CEditLakeView() : CFormView(IDD_EDITLAKEVIEW)
{
    // Loaded once for the life of the view; OnContextMenu shows its first submenu.
    m_PopupMenu.LoadMenu(IDR_LAKEPOPUP);
}

CEditLakeView::~CEditLakeView()
{
    m_PopupMenu.DestroyMenu();
}

void CEditLakeView::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    // The first exchange attaches each member to its control's window; before that the members
    // have no window handle, which is why OnUpdate and ShowLakeName test for one. No values are
    // exchanged here, so the handlers read and set the controls themselves.
    DDX_Control(pDX, IDC_LAKE_LIST, m_LakeList);
    DDX_Control(pDX, IDC_LAKE_TOOL, m_ToolCombo);
    DDX_Control(pDX, IDC_LAKE_USEFIXEDVALUE, m_UseFixedValueCheck);
    DDX_Control(pDX, IDC_LAKE_FIXEDVALUE, m_FixedValueSlider);
    DDX_Control(pDX, IDC_LAKE_MAXDEPTH, m_MaxDepthSlider);
    DDX_Control(pDX, IDC_LAKE_RESETTRANSLUCENCY, m_ResetTranslucencyButton);
    DDX_Control(pDX, IDC_LAKE_POINTDENSITY, m_PointDensitySlider);
    DDX_Control(pDX, IDC_LAKE_MAXDEPTHLABEL, m_MaxDepthLabel);
    DDX_Control(pDX, IDC_LAKE_FIXEDVALUELABEL, m_FixedValueLabel);
    DDX_Control(pDX, IDC_LAKE_ROUGHENRANGE, m_RoughenRangeSlider);
    DDX_Control(pDX, IDC_LAKE_ROUGHENRANGELABEL, m_RoughenRangeLabel);
    DDX_Control(pDX, IDC_LAKE_CUBEMAP, m_CubemapEdit);
}

CMedDoc* CEditLakeView::GetMedDocument() const
{
    // Gives null both when no document is attached and when it is of another class.
    return dynamic_cast<CMedDoc*>(GetDocument());
}

void CEditLakeView::RedrawView() const
{
    CMedDoc* pDoc = GetMedDocument();
    // Does nothing while the document has no raster view, so handlers can call this without a test
    // of their own.
    if (pDoc != nullptr && pDoc->m_pRasterView != nullptr)
    {
        pDoc->m_pRasterView->RequestRedraw();
        pDoc->m_pRasterView->Invalidate(TRUE);
    }
}

// For handlers that cannot work without a document. It still returns null after the assertion, so
// each caller must test the result and leave.
CMedDoc* CEditLakeView::RequireDocument() const
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        LakePanelAssert(u"pDoc", __LINE__);
    return pDoc;
}

uint32_t CEditLakeView::SelectedLakeID() const
{
    CMedDoc* pDoc = GetMedDocument();
    // The manager marks no selection with -1, which becomes 4294967295 as an unsigned ID; callers
    // test for it as V_MAX_ULONG. A missing document counts as no selection too.
    return pDoc != nullptr ? static_cast<uint32_t>(pDoc->m_WaterManager.m_CurrentLakeID) : V_MAX_ULONG;
}

void CEditLakeView::OnInitialUpdate()
{
    // Must come first: the form view's own initial update runs the exchange that attaches the
    // controls used below.
    CFormView::OnInitialUpdate();
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    m_LakeList.ResetContent();
    pDoc->m_WaterManager.m_CurrentLakeID = -1;
    RefreshLakeList();
    m_ToolCombo.ResetContent();
    for (const char16_t* name : kLakeToolNames)
        m_ToolCombo.AddString(name);
    m_ToolCombo.SetCurSel(static_cast<int>(pDoc->m_LakeTool));
    m_UseFixedValueCheck.SetCheck(pDoc->m_UseFixedLakeAlpha ? BST_CHECKED : BST_UNCHECKED);
    // The four sliders share the range 0 to 100. Fixed alpha and roughen range are scaled by 100
    // on the way in, so an alpha of 0.75 stands at 75, while depth and point density are shown
    // unscaled. OnHScroll does the reverse and must keep the same scales.
    for (CSliderCtrl* pSlider : {&m_FixedValueSlider, &m_MaxDepthSlider, &m_RoughenRangeSlider, &m_PointDensitySlider})
    {
        pSlider->SetRange(0, 100);
        pSlider->SetTicFreq(20);
    }
    m_FixedValueSlider.SetPos(static_cast<int>(pDoc->m_FixedLakeAlpha * 100.0f));
    m_MaxDepthSlider.SetPos(static_cast<int>(pDoc->m_MaxLakeDepth));
    m_RoughenRangeSlider.SetPos(static_cast<int>(pDoc->m_LakeRoughenRange * 100.0f));
    m_PointDensitySlider.SetPos(pDoc->m_WaterPointDensity);
    CLakePropsGeneral::ShowResourceName(m_CubemapEdit, pDoc->m_WaterManager.m_CubemapTexture,
                                        pDoc->m_pEditorTextureData, pDoc->m_NumEditorTextureDatas,
                                        u"cubemapTextureID < pDoc->m_NumEditorTextureDatas",
                                        u"pDoc->m_pEditorTextureData[cubemapTextureID].m_IsValidEntry");
    // Comes after the tool and the check box are set, because it reads both from the controls and
    // not from the document.
    UpdateToolControls();
    UpdateData(FALSE);
}

void CEditLakeView::OnUpdate(CView*, LPARAM, CObject* pHint)
{
    // The hint pointer carries a plain number here, so it is compared as an integer and never
    // dereferenced. An update may also arrive before the list has a window, hence the handle test
    // below.
    const auto code = reinterpret_cast<uintptr_t>(pHint);
    if (GetMedDocument() != nullptr && m_LakeList.GetSafeHwnd() != nullptr &&
        (code == kLakePanelCreatedCode || code == kLakePanelMergedCode))
        RefreshLakeList();
}

BOOL CEditLakeView::PreTranslateMessage(MSG* pMsg)
{
    return CFormView::PreTranslateMessage(pMsg);
}

void CEditLakeView::RefreshLakeList()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    m_LakeList.ResetContent();
    for (auto* hNode = pDoc->m_WaterManager.GetUsedList().GetHeadNode(); hNode != nullptr; hNode = hNode->next)
    {
        // AddString returns the place the entry landed at, which in a sorted list need not be the
        // end, so the ID must be attached to that index. Later lookups go by this ID, since
        // positions shift as lakes are renamed.
        const int entry = m_LakeList.AddString(hNode->element->m_Name.GetBuffer());
        m_LakeList.SetItemData(entry, hNode->element->GetLakeID());
    }
    m_LakeList.Invalidate(TRUE);
    // Emptying the list dropped its selection, so the manager's is dropped with it; otherwise menu
    // actions would work on a lake the list no longer marks.
    pDoc->m_WaterManager.m_CurrentLakeID = -1;
    RedrawView();
}

void CEditLakeView::UpdateToolControls()
{
    // The combo box gives -1 when nothing is chosen; the controls then stay as they are.
    const int tool = m_ToolCombo.GetCurSel();
    if (tool < 0 || tool >= static_cast<int>(std::size(kLakeToolControls)))
        return;
    const LakeToolControls& shown = kLakeToolControls[tool];
    ShowLakeControl(m_UseFixedValueCheck, shown.useFixedValue);
    ShowLakeControl(m_FixedValueSlider, shown.fixedValue);
    ShowLakeControl(m_FixedValueLabel, shown.fixedValue);
    ShowLakeControl(m_RoughenRangeSlider, shown.roughenRange);
    ShowLakeControl(m_RoughenRangeLabel, shown.roughenRange);
    ShowLakeControl(m_MaxDepthSlider, shown.maxDepth);
    ShowLakeControl(m_MaxDepthLabel, shown.maxDepth);
    // The translucency tools may all reset the translucency.
    ShowLakeControl(m_ResetTranslucencyButton, tool != 0);
    // With Paint Surface Alpha chosen and the check box clear, the slider and its label are
    // visible but disabled.
    if (shown.fixedValue)
    {
        const BOOL fixed = m_UseFixedValueCheck.GetCheck() == BST_CHECKED;
        m_FixedValueSlider.EnableWindow(fixed);
        m_FixedValueLabel.EnableWindow(fixed);
    }
}

// Runs when the drop-down list closes, even if the same tool was kept, so it must be harmless to
// repeat. With no row chosen the document keeps its tool.
void CEditLakeView::OnCloseupToolCombo()
{
    UpdateToolControls();
    CMedDoc* pDoc = GetMedDocument();
    const int tool = m_ToolCombo.GetCurSel();
    if (pDoc != nullptr && tool >= 0)
        pDoc->m_LakeTool = static_cast<uint32_t>(tool);
}

void CEditLakeView::OnUseFixedValue()
{
    if (CMedDoc* pDoc = GetMedDocument())
        pDoc->m_UseFixedLakeAlpha = m_UseFixedValueCheck.GetCheck() == BST_CHECKED;
    // Needed after the check box changes, since the fixed value slider is enabled or disabled by
    // it.
    UpdateToolControls();
}

void CEditLakeView::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    UpdateData(TRUE);
    if (CMedDoc* pDoc = GetMedDocument())
    {
        // All four positions are read back whichever slider moved, so the handler need not tell
        // the sliders apart. A position of 75 becomes a fixed alpha of 0.75 or a depth of 75.
        pDoc->m_FixedLakeAlpha = static_cast<float>(m_FixedValueSlider.GetPos()) * 0.01f;
        pDoc->m_MaxLakeDepth = static_cast<float>(m_MaxDepthSlider.GetPos());
        pDoc->m_LakeRoughenRange = static_cast<float>(m_RoughenRangeSlider.GetPos()) * 0.01f;
        pDoc->m_WaterPointDensity = m_PointDensitySlider.GetPos();
    }
    CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CEditLakeView::OnSelchangeLakeList()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const int entry = m_LakeList.GetCurSel();
    // An empty selection is stored as -1, the mark that SelectedLakeID turns into V_MAX_ULONG.
    pDoc->m_WaterManager.m_CurrentLakeID = entry < 0 ? -1 : static_cast<int32_t>(m_LakeList.GetItemData(entry));
    RedrawView();
}

void CEditLakeView::OnDblclkLakeList()
{
    CMedDoc* pDoc = GetMedDocument();
    const int entry = m_LakeList.GetCurSel();
    if (pDoc == nullptr || entry < 0 || pDoc->m_pRasterView == nullptr)
        return;
    // Found through the entry's own ID, not the current selection. A lake that is gone is ignored
    // without an assertion.
    const Editor_Water* pLake = pDoc->m_WaterManager.FindLake(static_cast<uint32_t>(m_LakeList.GetItemData(entry)));
    if (pLake == nullptr)
        return;
    pDoc->m_pRasterView->MoveCameraTarget(pDoc, pLake->GetCenter(pDoc));
}

void CEditLakeView::OnContextMenu(CWnd*, CPoint point)
{
    // The point arrives in screen coordinates, so the list's rectangle is moved to the screen for
    // the first test, and the point into the list for the search by entry.
    CRect listRect;
    m_LakeList.GetClientRect(&listRect);
    m_LakeList.ClientToScreen(&listRect);
    if (!listRect.PtInRect(point))
        return;
    CPoint inList = point;
    m_LakeList.ScreenToClient(&inList);
    BOOL outside = TRUE;
    // The list reports the nearest entry even for a point beside or below the entries, so the flag
    // decides whether one was really hit. The count test also turns away an empty list, where
    // index 0 is not valid.
    const UINT entry = m_LakeList.ItemFromPoint(inList, outside);
    if (outside || static_cast<int>(entry) >= m_LakeList.GetCount())
        return;
    m_LakeList.SetCurSel(static_cast<int>(entry));
    // Setting the selection from code sends no change notification, so the handler is called
    // directly. Without this the menu's actions would work on the previously selected lake.
    OnSelchangeLakeList();
    if (CMenu* pPopup = m_PopupMenu.GetSubMenu(0))
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, point.x, point.y, this);
}

void CEditLakeView::OnCopyData()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const Editor_Water* pWater = pDoc->m_WaterManager.FindLake(SelectedLakeID());
    if (pWater == nullptr)
    {
        LakePanelAssert(u"pWater", __LINE__);
        return;
    }
    m_CopyBuffer.CopyFrom(*pWater);
}

void CEditLakeView::OnPasteData()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    // Checked before pasting, as the menu can be used before anything was copied or while no lake
    // is selected.
    if (!m_CopyBuffer.m_HoldsData || SelectedLakeID() == V_MAX_ULONG)
        return;
    m_CopyBuffer.Paste(*pDoc, SelectedLakeID(), m_ScratchLake, false);
    // Follows the paste so that the lakes are rebuilt with the pasted settings before the view is
    // redrawn.
    pDoc->m_WaterManager.RebuildAllLakes();
    RedrawView();
}

void CEditLakeView::OnPasteDataToAll()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    if (!m_CopyBuffer.m_HoldsData)
        return;
    // The IDs are gathered before any lake changes: renaming a lake through ShowLakeName removes
    // and adds its entry, which would upset a walk by position.
    std::vector<uint32_t> lakeIDs;
    for (int entry = 0; entry < m_LakeList.GetCount(); ++entry)
        lakeIDs.push_back(static_cast<uint32_t>(m_LakeList.GetItemData(entry)));
    m_CopyBuffer.PasteToAll(*pDoc, lakeIDs, m_ScratchLake);
    RedrawView();
}

void CEditLakeView::OnColorLakeBottom()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    if (SelectedLakeID() == V_MAX_ULONG)
        return;
    RecordLakeCommand<ColorLakeBottomCmd>(*pDoc, SelectedLakeID());
    RedrawView();
}

void CEditLakeView::OnSetWaterPlaneHeight()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const uint32_t lakeID = SelectedLakeID();
    if (lakeID == V_MAX_ULONG)
        return;
    const Editor_Water* pLake = pDoc->m_WaterManager.FindLake(lakeID);
    if (pLake == nullptr)
    {
        LakePanelAssert(u"pLake", __LINE__);
        return;
    }
    CSetWaterLevelDialog dialog(this);
    // The dialog opens at the lake's present level, and leaving it without OK records no command.
    dialog.m_WaterLevel = pLake->m_WaterLevel;
    if (dialog.DoModal() != IDOK)
        return;
    RecordLakeCommand<SetWaterLevelCmd>(*pDoc, lakeID, dialog.m_WaterLevel);
    RedrawView();
}

void CEditLakeView::OnLakeProperties()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const uint32_t lakeID = SelectedLakeID();
    LakePropertiesEdit edit;
    // The ID is tested first, so Begin is not called without a selection. Begin, the dialog,
    // Restore and Commit must run in this order.
    if (lakeID == V_MAX_ULONG || !edit.Begin(*pDoc, lakeID))
        return;
    CLakePropsSheet sheet(u"Lake Properties", this, pDoc);
    sheet.m_LakeID = lakeID;
    sheet.m_General.m_LakeID = lakeID;
    const bool accepted = sheet.DoModal() == IDOK;
    // Done even when the dialog was accepted: ChangeLakePropsCmd takes the lake's settings at its
    // Init as the old ones, so the lake must hold them again before the change is recorded.
    edit.Restore(*pDoc);
    // The page renamed the entry as soon as it took a new name; the entry shows the old one again, and the change
    // command renames it when it runs.
    if (edit.m_NewLake.m_Name != edit.m_OldLake.m_Name)
        ShowLakeName(lakeID, edit.m_OldLake.m_Name, false);
    edit.Commit(*pDoc, accepted);
}

void CEditLakeView::OnResetWaterTranslucency()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    // Asked beforehand because no command is recorded, so undo cannot bring the old translucency
    // back.
    if (AfxMessageBox(IDS_RESET_WATER_TRANSLUCENCY, MB_YESNO) != IDYES)
        return;
    if (Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer))
        pEditorTerrain->ResetWaterTranslucency();
    // Runs after the reset and for every lake in use, not just those on the current terrain layer.
    for (auto* hNode = pDoc->m_WaterManager.GetUsedList().GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        hNode->element->UpdateSurfaceAlpha(pDoc);
    // Level data changed outside the history.
    pDoc->SetModifiedFlag(TRUE);
}

void CEditLakeView::OnBrowseCubemapTexture()
{
    CMedDoc* pDoc = GetMedDocument();
    int32_t row = -1;
    // Nothing is set or redrawn when no texture was chosen. The cubemap belongs to the water
    // manager, not to one lake, so no lake needs to be selected.
    if (pDoc == nullptr || !CLakePropsGeneral::ChooseResource(u"Textures", row))
        return;
    pDoc->m_WaterManager.SetCubemapTexture(row);
    CLakePropsGeneral::ShowResourceName(m_CubemapEdit, row, pDoc->m_pEditorTextureData, pDoc->m_NumEditorTextureDatas,
                                        u"newTextureAnimResourceID < pDoc->m_NumEditorTextureDatas",
                                        u"pDoc->m_pEditorTextureData[newTextureAnimResourceID].m_IsValidEntry");
    RedrawView();
}

void CEditLakeView::ShowLakeName(uint32_t lakeID, const V_String& name, bool select)
{
    CWnd* pLeftPane = g_pMainFrame != nullptr && g_pMainFrame->m_Splitter.GetSafeHwnd() != nullptr
                          ? g_pMainFrame->m_Splitter.GetPane(0, 0)
                          : nullptr;
    // The left pane can hold another panel or none; the cast then gives null and the assertion is
    // raised instead of a list being changed.
    auto* pLakeView = dynamic_cast<CEditLakeView*>(pLeftPane);
    if (pLakeView == nullptr || pLakeView->m_LakeList.GetSafeHwnd() == nullptr)
    {
        LakePanelAssert(u"pLakeView", __LINE__);
        return;
    }
    CListBox& list = pLakeView->m_LakeList;
    // The search goes by ID because the entry may still carry the old name. A list box entry
    // cannot be renamed in place, so it is deleted and added again, which also gives it its new
    // sorted position.
    int lakeIndex = LB_ERR;
    for (int entry = 0; entry < list.GetCount() && lakeIndex == LB_ERR; ++entry)
        if (list.GetItemData(entry) == lakeID)
            lakeIndex = entry;
    if (lakeIndex == LB_ERR)
        LakePanelAssert(u"lakeIndex != LB_ERR", __LINE__);
    else
        list.DeleteString(static_cast<UINT>(lakeIndex));
    const int entry = list.AddString(name.GetBuffer());
    list.SetItemData(entry, lakeID);
    // Deleting a selected entry clears the list's selection, so the caller says whether the new
    // entry takes it. The manager's current lake is not changed here either way.
    if (select)
        list.SetCurSel(entry);
}
