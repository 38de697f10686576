/*
 * Turns clicks, typed numbers and slider moves into terrain settings on the CMedDoc and shows
 * those settings back in the controls. The first showing reads the document into the controls, and
 * later document updates arrive in OnUpdate as small numeric codes that choose what is refilled.
 * Choosing a tool goes through one path: the old tool's button and special controls are released,
 * the document gets the new tool, then the new tool's controls are enabled. Handlers look the
 * document up each time and give up quietly when there is none. Number parsing, limits and tool
 * tables come from TerrainPanelRules.
 */
#include "editor/terrain/TerrainPanel.h"

#include "editor/document/CMedDoc.h"
#include "editor/resources/EditorResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/RasterView.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/DeleteSlopeNodeSetCmd.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/RenameSlopeNodeSetCmd.h"
#include "editor/terrain/TerrainLayerControls.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// The controls that only some tools use; choosing another tool disables them.
constexpr UINT kToolOnlyControls[] = {
    IDC_HYPERCONSTRAINHEIGHT, IDC_HYPERCONSTRAIN,     IDC_HYPERCONSTRAINELEVATION,
    IDC_SLOPEANGLESLIDER,     IDC_SLOPEDIRECTION,     IDC_SLOPEANGLE,
    IDC_ADVANCEDSLOPE,        IDC_INSERTAFTER,        IDC_INSERTAPPEND,
    IDC_INSERTBEFORE,         IDC_DELETESLOPENODESET, IDC_EDITSLOPENODESET,
    IDC_GENERATESLOPE,        IDC_NEWSLOPENODESET,    IDC_SLOPENODESET,
    IDC_SLOPEWIDTH,           IDC_CONSTRAINHEIGHTON,
};

// The advanced slope mode's controls.
constexpr UINT kAdvancedSlopeControls[] = {
    IDC_INSERTAFTER, IDC_INSERTAPPEND,     IDC_INSERTBEFORE,       IDC_NEWSLOPENODESET, IDC_SLOPENODESET,
    IDC_SLOPEWIDTH,  IDC_EDITSLOPENODESET, IDC_DELETESLOPENODESET, IDC_GENERATESLOPE,
};

// Enabled and disabled as one group by RefreshHyperTerrainControls, following the document's
// m_ShowHyperTerrain.
constexpr UINT kHyperTerrainToolButtons[] = {IDC_HYPERRAISE, IDC_HYPERLOWER, IDC_HYPERSMOOTH, IDC_HYPERROUGHEN,
                                             IDC_HYPERFLATTEN};

// Update codes as they reach OnUpdate, where the hint pointer's value is the number itself.
constexpr uintptr_t kLevelLoadedCode = 54;
constexpr uintptr_t kTileSetSwitchedCode = 65;
constexpr uintptr_t kPaintColorPickedCode = 68;
constexpr uintptr_t kTerrainLayerSwitchedCode = 72;

// Asked before the two deletions that go through TerrainLayerControls, because undo cannot bring
// their result back.
const char16_t* const kCannotBeUndone = u"This cannot be undone.  Are you sure?";
} // namespace

// The framework creates the view from its runtime class, so the constructor must stay callable
// without arguments.
IMPLEMENT_DYNCREATE(CTerrainPanel, CFormView)

BEGIN_MESSAGE_MAP(CTerrainPanel, CFormView)
ON_BN_CLICKED(IDC_ADVANCEDSLOPE, OnAdvancedSlope)
ON_BN_CLICKED(IDC_CONSTRAINHEIGHTON, OnConstrainHeightOn)
ON_EN_KILLFOCUS(IDC_CONSTRAINHEIGHT, OnKillfocusConstrainHeight)
ON_EN_KILLFOCUS(IDC_SLOPEANGLE, OnKillfocusSlopeAngle)
ON_EN_KILLFOCUS(IDC_SLOPEWIDTH, OnKillfocusSlopeWidth)
ON_WM_HSCROLL()
ON_CBN_SELCHANGE(IDC_SLOPENODESET, OnSelchangeSlopeNodeSet)
ON_BN_CLICKED(IDC_INSERTAPPEND, OnInsertAppend)
ON_BN_CLICKED(IDC_INSERTBEFORE, OnInsertBefore)
ON_BN_CLICKED(IDC_INSERTAFTER, OnInsertAfter)
ON_BN_CLICKED(IDC_NEWSLOPENODESET, OnNewSlopeNodeSet)
ON_BN_CLICKED(IDC_EDITSLOPENODESET, OnEditSlopeNodeSet)
ON_BN_CLICKED(IDC_DELETESLOPENODESET, OnDeleteSlopeNodeSet)
ON_BN_CLICKED(IDC_GENERATESLOPE, OnGenerateSlope)
ON_STN_CLICKED(IDC_PAINTCOLORSWATCH, OnPaintColorSwatch)
ON_BN_CLICKED(IDC_TOGGLEHYPERTERRAIN, OnToggleHyperTerrain)
ON_CBN_SELCHANGE(IDC_COMPOSITION, OnSelchangeComposition)
ON_EN_KILLFOCUS(IDC_HYPERCONSTRAIN, OnKillfocusHyperConstrain)
ON_BN_CLICKED(IDC_HYPERCONSTRAINHEIGHT, OnHyperConstrainHeight)
ON_BN_CLICKED(IDC_HYPERCONSTRAINELEVATION, OnHyperConstrainElevation)
ON_BN_CLICKED(IDC_CONFORMBELOWTERRAIN, OnConformBelowTerrain)
ON_BN_CLICKED(IDC_DELETEALLHYPERTERRAIN, OnDeleteAllHyperTerrain)
ON_BN_CLICKED(IDC_NEWBELOW, OnNewBelow)
ON_BN_CLICKED(IDC_DELETEBELOW, OnDeleteBelow)
ON_BN_CLICKED(IDC_ADJUSTHEIGHT, OnAdjustHeight)
// Ranges of tool buttons only: a click's code is a menu command's, and the frame's commands pass the panel first.
ON_CONTROL_RANGE(BN_CLICKED, IDC_RAISEHEIGHT, IDC_RAISEHEIGHT, OnToolButton)
ON_CONTROL_RANGE(BN_CLICKED, IDC_SMOOTHHEIGHT, IDC_MOW, OnToolButton)
ON_CONTROL_RANGE(BN_CLICKED, IDC_PUSHPULLHEIGHT, IDC_PUSHPULLHEIGHT, OnToolButton)
ON_CONTROL_RANGE(BN_CLICKED, IDC_HYPERRAISE, IDC_HYPERFLATTEN, OnToolButton)
END_MESSAGE_MAP()

CTerrainPanel::CTerrainPanel() : CFormView(IDD_TERRAINPANEL)
{
    // RefreshTextureSlots reaches the slot controls through these pointers, so they must be set
    // before the first refresh.
    for (uint32_t i = 0; i < TERRAINPANEL_TEXTURE_SLOTS; ++i)
        m_pTextureSlots[i] = &m_TextureSlots[i];
}

// Attaches the member controls to the dialog's windows. Until this has run they have no window
// handle, which is why RefreshTextureSlots tests for one.
void CTerrainPanel::DoDataExchange(CDataExchange* pDX)
{
    CFormView::DoDataExchange(pDX);
    // The slots' control IDs must be consecutive from IDC_FIRSTTEXTURESLOT: slot 3 is bound to
    // IDC_FIRSTTEXTURESLOT + 3.
    for (uint32_t i = 0; i < TERRAINPANEL_TEXTURE_SLOTS; ++i)
        DDX_Control(pDX, static_cast<int>(IDC_FIRSTTEXTURESLOT + i), m_TextureSlots[i]);
    DDX_Control(pDX, IDC_PAINTCOLORSWATCH, m_PaintColorSwatch);
    DDX_Control(pDX, IDC_SLOPEDIRECTION, m_SlopeDirectionDial);
    DDX_Control(pDX, IDC_CONSTRAINHEIGHTSLIDER, m_ConstrainHeightSlider);
    DDX_Control(pDX, IDC_SLOPEANGLESLIDER, m_SlopeAngleSlider);
    DDX_Control(pDX, IDC_SLOPENODESET, m_SlopeNodeSetList);
    DDX_Control(pDX, IDC_COMPOSITION, m_CompositionList);
}

// Null when the view has no document or the document is of another type. Callers for which that is
// an ordinary case use this directly; the others go through RequireDocument.
CMedDoc* CTerrainPanel::GetMedDocument() const
{
    return dynamic_cast<CMedDoc*>(GetDocument());
}

// Still returns null after raising, so each caller has to test the result as well.
CMedDoc* CTerrainPanel::RequireDocument() const
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    return pDoc;
}

// An ID without a control in the dialog is passed over, so the ID tables may name controls the
// dialog lacks.
void CTerrainPanel::EnableItem(UINT id, bool enable)
{
    if (CWnd* pItem = GetDlgItem(static_cast<int>(id)))
        pItem->EnableWindow(enable ? TRUE : FALSE);
}

// A missing control counts as disabled.
bool CTerrainPanel::IsItemEnabled(UINT id) const
{
    const CWnd* pItem = GetDlgItem(static_cast<int>(id));
    return pItem != nullptr && pItem->IsWindowEnabled();
}

void CTerrainPanel::EnableItems(std::initializer_list<UINT> ids, bool enable)
{
    for (UINT id : ids)
        EnableItem(id, enable);
}

void CTerrainPanel::SetChecked(UINT id, bool checked)
{
    CheckDlgButton(static_cast<int>(id), checked ? BST_CHECKED : BST_UNCHECKED);
}

// Returns the text by value. Handlers pass its buffer straight on to a parser, which works because
// the temporary lives until the end of the full expression; keeping that pointer for a later
// statement would leave it dangling.
V_String CTerrainPanel::ItemText(UINT id) const
{
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    V_String result;
    result = text.GetString();
    return result;
}

void CTerrainPanel::SetItemNumber(UINT id, double value)
{
    SetDlgItemText(static_cast<int>(id), TerrainPanelRules::FormatNumber(value).GetBuffer());
}

// The mode is stored first, so the raster view rebuilds the footprint with the new one at the last
// picked point. Without a raster view only the mode is stored.
void CTerrainPanel::UpdateFootprint(CMedDoc& doc, uint32_t mode)
{
    doc.m_BrushFootprintMode = mode;
    if (CRasterView* pView = doc.m_pRasterView)
        pView->UpdateBrushFootprint(&doc, pView->m_LastPickPoint);
}

// Fills the controls from the document. The order matters: ranges come before positions, the
// general disabling comes before the current tool's controls are enabled, and the constrain box
// gets its check before EnableToolControls reads it.
void CTerrainPanel::OnInitialUpdate()
{
    CFormView::OnInitialUpdate();
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    // A slider holds its position within its range, so the range has to be set before SetPos
    // further down.
    m_ConstrainHeightSlider.SetRange(static_cast<int>(TerrainPanelRules::kConstrainHeightMin),
                                     static_cast<int>(TerrainPanelRules::kConstrainHeightMax));
    m_SlopeDirectionDial.EnableWindow(FALSE);
    m_SlopeAngleSlider.EnableWindow(FALSE);
    m_SlopeAngleSlider.SetRange(static_cast<int>(TerrainPanelRules::kSlopeAngleMin),
                                static_cast<int>(TerrainPanelRules::kSlopeAngleMax));
    // The document keeps the slope angle in radians, while the edit box and the slider work in
    // degrees.
    const float degrees = pDoc->m_SlopeAngle * TerrainPanelRules::kRadiansToDegrees;
    SetItemNumber(IDC_SLOPEANGLE, degrees);
    m_SlopeAngleSlider.SetPos(TerrainPanelRules::SliderPosition(degrees));
    m_SlopeDirectionDial.SetRange(0, 360);
    m_SlopeDirectionDial.SetPos(TerrainPanelRules::RoundSliderPosition(pDoc->m_SlopeDirection));
    // A plain function pointer without a context argument, so the callback finds its panel through
    // the slider's parent window.
    m_SlopeDirectionDial.m_pfnOnChange = SetSlopeDirection;
    SetItemNumber(IDC_SLOPEWIDTH, pDoc->m_SlopeWidth);
    SetItemNumber(IDC_CONSTRAINHEIGHT, pDoc->m_ConstrainHeight);
    m_ConstrainHeightSlider.SetPos(TerrainPanelRules::SliderPosition(pDoc->m_ConstrainHeight));
    SetChecked(IDC_CONSTRAINHEIGHTON, pDoc->m_ConstrainHeightOn);

    LoadToolPictures();
    // Has to come before RefreshTextureSlots, which gives the slots their tips only when the
    // tooltip window exists.
    AddToolTips();
    RefreshTextureSlots();
    // An RGB COLORREF has a zero top byte, so only the low 24 bits are passed on: 0xFF102030
    // becomes 0x00102030.
    m_PaintColorSwatch.SetColor(static_cast<COLORREF>(pDoc->m_PaintColor & 0x00FFFFFFu));
    // The custom colours are static, shared by all CColorStatic controls, so the document's set
    // replaces whatever was there. OnPaintColorSwatch copies them back.
    for (uint32_t i = 0; i < 16; ++i)
        CColorStatic::s_CustomColors[i] = pDoc->m_CustomColors[i];
    RefreshHyperTerrainControls();
    RefreshSlopeNodeSetList();

    // Start with the optional controls off; EnableToolControls below turns on those the opening
    // tool needs.
    EnableItems({IDC_CONSTRAINHEIGHTSLIDER, IDC_CONSTRAINHEIGHT, IDC_CONSTRAINHEIGHTON, IDC_ADVANCEDSLOPE,
                 IDC_INSERTAFTER, IDC_INSERTAPPEND, IDC_INSERTBEFORE, IDC_DELETESLOPENODESET, IDC_EDITSLOPENODESET,
                 IDC_GENERATESLOPE, IDC_NEWSLOPENODESET, IDC_SLOPENODESET, IDC_SLOPEWIDTH, IDC_SELECTVERTICES},
                false);

    // The document may hold a tool the panel does not open with, so the result is written back to
    // keep the document and the checked button in agreement.
    pDoc->m_TerrainTool = TerrainPanelRules::OpeningTool(pDoc->m_TerrainTool);
    if (const UINT button = TerrainPanelRules::ButtonOfTool(pDoc->m_TerrainTool); button != 0)
        SetChecked(button, true);
    // Both slope tools share the advanced box: checked means TERRAINTOOL_SLOPENODES, unchecked
    // means TERRAINTOOL_SLOPE. For other tools the box is left alone.
    if (pDoc->m_TerrainTool == TERRAINTOOL_SLOPE || pDoc->m_TerrainTool == TERRAINTOOL_SLOPENODES)
        SetChecked(IDC_ADVANCEDSLOPE, pDoc->m_TerrainTool == TERRAINTOOL_SLOPENODES);
    EnableToolControls(pDoc->m_TerrainTool);

    // The array index is the insert mode: 0 appends, 1 inserts before, 2 inserts after. With mode
    // 1 only IDC_INSERTBEFORE ends up checked; a stored mode of 3 or more leaves the three buttons
    // untouched.
    const UINT insertButtons[] = {IDC_INSERTAPPEND, IDC_INSERTBEFORE, IDC_INSERTAFTER};
    if (pDoc->m_SlopeNodeInsertMode < 3)
        for (uint32_t mode = 0; mode < 3; ++mode)
            SetChecked(insertButtons[mode], mode == pDoc->m_SlopeNodeInsertMode);

    // There is at most one bottom layer, so exactly one of the two buttons is enabled. OnNewBelow
    // and OnDeleteBelow keep it that way.
    const bool hasBottom = pDoc->m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_BOTTOM) != nullptr;
    EnableItem(IDC_DELETEBELOW, hasBottom);
    EnableItem(IDC_NEWBELOW, !hasBottom);
    // Its document operation moves only what is placed on the layer, never the ground.
    EnableItem(IDC_ADJUSTHEIGHT, false);
    UpdateData(FALSE);
}

// Mostly just enables; turning off what the previous tool used is ReleaseToolButton's work and has
// to happen first. Tools without extra controls fall through to the default.
void CTerrainPanel::EnableToolControls(uint32_t tool)
{
    switch (tool)
    {
    case TERRAINTOOL_FLATTEN:
        EnableItem(IDC_CONSTRAINHEIGHTON, true);
        // The height slider and edit box can be used only while the constraint is checked, so they
        // follow the box and not the tool alone.
        EnableItems({IDC_CONSTRAINHEIGHTSLIDER, IDC_CONSTRAINHEIGHT}, IsChecked(IDC_CONSTRAINHEIGHTON));
        break;
    case TERRAINTOOL_SLOPE:
    case TERRAINTOOL_SLOPENODES:
        EnableItems({IDC_SLOPEANGLESLIDER, IDC_SLOPEDIRECTION, IDC_SLOPEANGLE, IDC_ADVANCEDSLOPE}, true);
        // Runs for plain slope too, where it disables the node set controls and leaves only angle,
        // direction and the advanced box.
        for (UINT id : kAdvancedSlopeControls)
            EnableItem(id, tool == TERRAINTOOL_SLOPENODES);
        break;
    case TERRAINTOOL_HYPER_FLATTEN:
        EnableItems({IDC_HYPERCONSTRAINHEIGHT, IDC_HYPERCONSTRAIN, IDC_HYPERCONSTRAINELEVATION}, true);
        break;
    default:
        break;
    }
}

// The hint is a number carried in a pointer and must never be dereferenced. A new paint colour
// touches only the swatch; a changed layer refills the hyper-terrain controls, the texture slots
// and the slope node sets; the remaining accepted codes refill the texture slots.
void CTerrainPanel::OnUpdate(CView*, LPARAM, CObject* pHint)
{
    const auto code = reinterpret_cast<uintptr_t>(pHint);
    if (!TerrainPanelRules::ActsOnUpdateCode(code))
        return;
    if (code == kPaintColorPickedCode)
    {
        if (CMedDoc* pDoc = GetMedDocument())
            m_PaintColorSwatch.SetColor(static_cast<COLORREF>(pDoc->m_PaintColor & 0x00FFFFFFu));
        return;
    }
    if (code == kTerrainLayerSwitchedCode)
        RefreshHyperTerrainControls();
    RefreshTextureSlots();
    if (code == kTerrainLayerSwitchedCode)
        RefreshSlopeNodeSetList();
    Invalidate(TRUE);
}

// The tooltip control sees the mouse messages of the child controls only if they are relayed here
// before dispatch. Messages can arrive before AddToolTips has made its window, hence the test.
BOOL CTerrainPanel::PreTranslateMessage(MSG* pMsg)
{
    if (m_ToolTips.GetSafeHwnd() != nullptr)
        m_ToolTips.RelayEvent(pMsg);
    return CFormView::PreTranslateMessage(pMsg);
}

// Runs once per panel: creating the same tooltip control a second time would fail on a window that
// is already attached.
void CTerrainPanel::AddToolTips()
{
    if (m_ToolTipsAdded)
        return;
    m_ToolTipsAdded = true;
    m_ToolTips.Create(this);
    m_ToolTips.Activate(TRUE);
    for (const TerrainPanelRules::ToolButton& button : TerrainPanelRules::ToolButtons())
        if (CWnd* pButton = GetDlgItem(static_cast<int>(button.m_ButtonId)))
            m_ToolTips.AddTool(pButton, button.m_Tip);
}

void CTerrainPanel::LoadToolPictures()
{
    const std::span<const TerrainPanelRules::ToolButton> buttons = TerrainPanelRules::ToolButtons();
    // Bounded by both the table and the array, so a table longer than m_ToolPictures leaves the
    // extra buttons without a picture instead of writing past the end.
    for (size_t i = 0; i < buttons.size() && i < std::size(m_ToolPictures); ++i)
    {
        CBitmap& bitmap = m_ToolPictures[i];
        // Skips entries without a picture and those whose bitmap fails to load. A bitmap that is
        // already loaded is used again, so calling this twice is harmless.
        if (buttons[i].m_Picture == 0 || (bitmap.GetSafeHandle() == nullptr && !bitmap.LoadBitmap(buttons[i].m_Picture)))
            continue;
        // The button only borrows the bitmap handle, so the CBitmap member must outlive the
        // button's use of it.
        if (CWnd* pButton = GetDlgItem(static_cast<int>(buttons[i].m_ButtonId)))
            pButton->SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap.GetSafeHandle()));
    }
}

void CTerrainPanel::ReleaseAllToolButtons()
{
    for (const TerrainPanelRules::ToolButton& button : TerrainPanelRules::ToolButtons())
        SetChecked(button.m_ButtonId, false);
}

// Called with the old tool before the document is given the new one.
void CTerrainPanel::ReleaseToolButton(uint32_t tool)
{
    if (const UINT button = TerrainPanelRules::ButtonOfTool(tool); button != 0)
        SetChecked(button, false);
    // Read before the loop, which disables this very box. An enabled box shows that the height
    // constraint was in use, and its slider and edit box are not in kToolOnlyControls, so they are
    // disabled separately below.
    const bool constraintWasEnabled = IsItemEnabled(IDC_CONSTRAINHEIGHTON);
    for (UINT id : kToolOnlyControls)
        EnableItem(id, false);
    if (constraintWasEnabled)
        EnableItems({IDC_CONSTRAINHEIGHTSLIDER, IDC_CONSTRAINHEIGHT}, false);
}

// Finds the tool by its button ID and makes it the document's tool. It acts only when the button
// is checked, so code that calls it or sends its command has to check the button first.
void CTerrainPanel::OnToolButton(UINT id)
{
    const TerrainPanelRules::ToolButton* pButton = nullptr;
    for (const TerrainPanelRules::ToolButton& button : TerrainPanelRules::ToolButtons())
        if (button.m_ButtonId == id)
            pButton = &button;
    if (pButton == nullptr)
        return;
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr || !IsChecked(id))
        return;
    uint32_t tool = pButton->m_Tool;
    // One button serves both slope tools; the advanced box decides which of them is meant.
    if (tool == TERRAINTOOL_SLOPE && IsChecked(IDC_ADVANCEDSLOPE))
        tool = TERRAINTOOL_SLOPENODES;
    if (TerrainPanelRules::IsHyperTerrainTool(tool))
    {
        // Hyper-terrain tools cannot be chosen while hyper-terrain is hidden. The button is
        // released again and the document's tool stays as it was.
        if (!pDoc->m_ShowHyperTerrain)
        {
            SetChecked(id, false);
            return;
        }
        // Needs the old tool, so it comes before the document is given the new one.
        ReleaseToolButton(pDoc->m_TerrainTool);
        pDoc->m_TerrainTool = tool;
        UpdateFootprint(*pDoc, 1);
    }
    else
    {
        UpdateFootprint(*pDoc, TerrainPanelRules::FootprintModeOf(tool, pDoc->m_ShowHyperTerrain));
        ReleaseToolButton(pDoc->m_TerrainTool);
        pDoc->m_TerrainTool = tool;
    }
    // Choosing the tool that was already chosen released its own button above.
    SetChecked(id, true);
    // Must follow ReleaseToolButton, which has just disabled the controls that this tool may need.
    EnableToolControls(tool);
}

// Switches between the two slope tools without going through OnToolButton. The advanced box is not
// in kAdvancedSlopeControls, so it stays enabled and the user can switch back.
void CTerrainPanel::OnAdvancedSlope()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const bool advanced = IsChecked(IDC_ADVANCEDSLOPE);
    pDoc->m_TerrainTool = advanced ? TERRAINTOOL_SLOPENODES : TERRAINTOOL_SLOPE;
    for (UINT id : kAdvancedSlopeControls)
        EnableItem(id, advanced);
}

void CTerrainPanel::OnConstrainHeightOn()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const bool on = IsChecked(IDC_CONSTRAINHEIGHTON);
    EnableItems({IDC_CONSTRAINHEIGHTSLIDER, IDC_CONSTRAINHEIGHT}, on);
    // Turning the constraint on takes the number that is in the edit box. Turning it off leaves
    // the last height in the document.
    if (on)
        pDoc->m_ConstrainHeight =
            static_cast<float>(TerrainPanelRules::ReadNumber(ItemText(IDC_CONSTRAINHEIGHT).GetBuffer()));
    pDoc->m_ConstrainHeightOn = on;
}

// The typed number is clamped, then written to the document, the edit box and the slider, so all
// three agree. Text beyond a limit is replaced by that limit.
void CTerrainPanel::OnKillfocusConstrainHeight()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const float height = TerrainPanelRules::ClampToRange(
        static_cast<float>(TerrainPanelRules::ReadNumber(ItemText(IDC_CONSTRAINHEIGHT).GetBuffer())),
        TerrainPanelRules::kConstrainHeightMin, TerrainPanelRules::kConstrainHeightMax);
    pDoc->m_ConstrainHeight = height;
    SetItemNumber(IDC_CONSTRAINHEIGHT, height);
    m_ConstrainHeightSlider.SetPos(TerrainPanelRules::SliderPosition(height));
}

// Clamps in degrees and stores radians: an accepted 45 is stored as about 0.785, while the edit
// box and the slider show 45.
void CTerrainPanel::OnKillfocusSlopeAngle()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const float degrees = TerrainPanelRules::ClampToRange(
        static_cast<float>(TerrainPanelRules::ReadNumber(ItemText(IDC_SLOPEANGLE).GetBuffer())),
        TerrainPanelRules::kSlopeAngleMin, TerrainPanelRules::kSlopeAngleMax);
    pDoc->m_SlopeAngle = degrees * TerrainPanelRules::kDegreesToRadians;
    SetItemNumber(IDC_SLOPEANGLE, degrees);
    m_SlopeAngleSlider.SetPos(TerrainPanelRules::SliderPosition(degrees));
}

// The edit box is rewritten with the width that was accepted, so it shows what the document holds
// even when the text was not usable as typed.
void CTerrainPanel::OnKillfocusSlopeWidth()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const float width = TerrainPanelRules::SlopeWidthFromText(ItemText(IDC_SLOPEWIDTH).GetBuffer());
    SetItemNumber(IDC_SLOPEWIDTH, width);
    pDoc->m_SlopeWidth = width;
}

// Horizontal slider moves arrive here whichever slider sent them, so both positions are compared
// with the document and only a differing value is written. Positions are whole numbers, so
// dragging gives whole heights and whole degrees.
void CTerrainPanel::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    if (CMedDoc* pDoc = GetMedDocument())
    {
        const auto height = static_cast<float>(m_ConstrainHeightSlider.GetPos());
        if (height != pDoc->m_ConstrainHeight)
        {
            pDoc->m_ConstrainHeight = height;
            SetItemNumber(IDC_CONSTRAINHEIGHT, height);
        }
        const float angle = static_cast<float>(m_SlopeAngleSlider.GetPos()) * TerrainPanelRules::kDegreesToRadians;
        if (angle != pDoc->m_SlopeAngle)
        {
            pDoc->m_SlopeAngle = angle;
            SetItemNumber(IDC_SLOPEANGLE, angle * TerrainPanelRules::kRadiansToDegrees);
        }
    }
    // The base class still needs the message for scrolling the form itself.
    CFormView::OnHScroll(nSBCode, nPos, pScrollBar);
}

// Does nothing when the slider, its parent panel or the document is missing, since the callback
// has no way to report a failure.
void CTerrainPanel::SetSlopeDirection(V_MFC_CircleSlider* pSlider)
{
    auto* pPanel = pSlider != nullptr ? dynamic_cast<CTerrainPanel*>(pSlider->GetParent()) : nullptr;
    CMedDoc* pDoc = pPanel != nullptr ? pPanel->GetMedDocument() : nullptr;
    if (pDoc == nullptr)
        return;
    pDoc->m_SlopeDirection = TerrainPanelRules::SlopeDirectionOfPosition(pSlider->GetPos());
}

// Like RequireDocument, it still returns null after raising, and callers test for it.
Editor_Terrain* CTerrainPanel::RequireEditorTerrain(CMedDoc& doc)
{
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
    return pEditorTerrain;
}

void CTerrainPanel::RefreshSlopeNodeSetList()
{
    CMedDoc* pDoc = RequireDocument();
    Editor_Terrain* pEditorTerrain = pDoc != nullptr ? RequireEditorTerrain(*pDoc) : nullptr;
    if (pEditorTerrain == nullptr)
        return;
    // Emptying the list also drops its selection, so nothing is chosen when no set bears the
    // document's current name.
    m_SlopeNodeSetList.ResetContent();
    for (auto* node = pEditorTerrain->GetSlopeNodeManager().GetSlopeNodeSets().GetHeadNode(); node != nullptr;
         node = node->next)
    {
        const int item = m_SlopeNodeSetList.AddString(node->element->m_Name.GetBuffer());
        if (node->element->m_Name.IsEqual(pDoc->m_CurrentSlopeNodeSetName))
            m_SlopeNodeSetList.SetCurSel(item);
    }
}

// Refills the list, selects its first item and makes that item's name the current one. With an
// empty list SetCurSel(0) selects nothing, the text stays empty and the document's name is
// cleared.
void CTerrainPanel::ResetSlopeNodeSetList()
{
    RefreshSlopeNodeSetList();
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    m_SlopeNodeSetList.SetCurSel(0);
    CString text;
    if (m_SlopeNodeSetList.GetCurSel() != CB_ERR)
        m_SlopeNodeSetList.GetLBText(m_SlopeNodeSetList.GetCurSel(), text);
    pDoc->m_CurrentSlopeNodeSetName = text.GetString();
}

// Static, so that code without a panel at hand can call it. It looks for the panel in the main
// frame's first splitter pane, and only in terrain mode.
void CTerrainPanel::ResetSlopeNodeSets(CMedDoc& doc)
{
    // The splitter must have a window before GetPane is asked for a pane. The pane may also hold
    // another view, which the cast below turns into null.
    CWnd* pPane = doc.m_EditMode == EDITMODE_TERRAIN && g_pMainFrame != nullptr &&
                          g_pMainFrame->m_Splitter.GetSafeHwnd() != nullptr
                      ? g_pMainFrame->m_Splitter.GetPane(0, 0)
                      : nullptr;
    if (auto* pPanel = dynamic_cast<CTerrainPanel*>(pPane))
    {
        pPanel->ResetSlopeNodeSetList();
        return;
    }
    // Uses the lookup that does not raise: a missing layer is an ordinary case here and simply
    // clears the name.
    Editor_Terrain* pEditorTerrain = doc.m_TerrainManager.GetEditorTerrain(doc.m_CurrentTerrainLayer);
    const auto* hFirst =
        pEditorTerrain != nullptr ? pEditorTerrain->GetSlopeNodeManager().GetSlopeNodeSets().GetHeadNode() : nullptr;
    if (hFirst != nullptr)
        doc.m_CurrentSlopeNodeSetName = hFirst->element->m_Name;
    else
        doc.m_CurrentSlopeNodeSetName.Clear();
}

void CTerrainPanel::OnSelchangeSlopeNodeSet()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    CString text;
    if (m_SlopeNodeSetList.GetCurSel() != CB_ERR)
        m_SlopeNodeSetList.GetLBText(m_SlopeNodeSetList.GetCurSel(), text);
    pDoc->m_CurrentSlopeNodeSetName = text.GetString();
    // Another set starts in append mode. SetInsertMode writes only the document, so the three
    // buttons are set by hand to match.
    SetInsertMode(0);
    SetChecked(IDC_INSERTAPPEND, true);
    SetChecked(IDC_INSERTBEFORE, false);
    SetChecked(IDC_INSERTAFTER, false);
}

void CTerrainPanel::SetInsertMode(uint32_t mode)
{
    if (CMedDoc* pDoc = RequireDocument())
        pDoc->m_SlopeNodeInsertMode = mode;
}

void CTerrainPanel::OnNewSlopeNodeSet()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    // The dialog object is a member and keeps its last text, so it is emptied before each use.
    m_SlopeNodeSetDialog.m_Name = u"";
    if (m_SlopeNodeSetDialog.DoModal() != IDOK)
        return;
    Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
        return;
    V_String name;
    name = m_SlopeNodeSetDialog.m_Name.GetString();
    // The result tells what happened: 2 means added, 0 means no name was given, 1 means the name
    // is taken. The list and the current name change only on 2.
    switch (pEditorTerrain->AddSlopeNodeSet(name))
    {
    case 2:
        // AddString returns the position the item really got, so the right item is selected
        // wherever the list puts it.
        m_SlopeNodeSetList.SetCurSel(m_SlopeNodeSetList.AddString(name.GetBuffer()));
        pDoc->m_CurrentSlopeNodeSetName = name;
        break;
    case 0:
        AfxMessageBox(u"Please enter a name for the new slope node set.", MB_ICONSTOP);
        break;
    case 1:
        AfxMessageBox(u"This name is already in use, please try again.", MB_ICONSTOP);
        break;
    default:
        AfxMessageBox(u"Error!", MB_ICONSTOP);
        break;
    }
}

// Opens the dialog with the current name and renames through a command. An unchanged name ends
// here, so no empty step is executed.
void CTerrainPanel::OnEditSlopeNodeSet()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    m_SlopeNodeSetDialog.m_Name = pDoc->m_CurrentSlopeNodeSetName.GetBuffer();
    if (m_SlopeNodeSetDialog.DoModal() != IDOK)
        return;
    V_String name;
    name = m_SlopeNodeSetDialog.m_Name.GetString();
    if (name.IsEqual(pDoc->m_CurrentSlopeNodeSetName))
        return;
    auto* pCommand = V_NewObject<RenameSlopeNodeSetCmd>(V_THIS_FILE, __LINE__);
    pCommand->Init(pDoc, pDoc->m_CurrentTerrainLayer, pDoc->m_CurrentSlopeNodeSetName, name);
    // The command is handed over and not used or freed here afterwards, even when it is refused.
    if (!pDoc->ExecuteCommand(pCommand, false))
        AfxMessageBox(u"Invalid name or name already taken.", MB_ICONSTOP);
}

void CTerrainPanel::OnDeleteSlopeNodeSet()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || pDoc->m_CurrentSlopeNodeSetName.IsEmpty())
        return;
    Editor_Terrain* pEditorTerrain = RequireEditorTerrain(*pDoc);
    if (pEditorTerrain == nullptr)
        return;
    // Looked up by name first, so a command is made only for a set that exists on the current
    // layer.
    const SlopeNodeSet* pSet = pEditorTerrain->GetSlopeNodeManager().FindSlopeNodeSet(pDoc->m_CurrentSlopeNodeSetName);
    if (pSet == nullptr)
        return;
    auto* pCommand = V_NewObject<DeleteSlopeNodeSetCmd>(V_THIS_FILE, __LINE__);
    pCommand->Init(pDoc, pSet);
    pDoc->ExecuteCommand(pCommand, false);
}

// A missing document leaves the terrain null too, so the chained test covers both cases.
void CTerrainPanel::OnGenerateSlope()
{
    CMedDoc* pDoc = RequireDocument();
    if (Editor_Terrain* pEditorTerrain = pDoc != nullptr ? RequireEditorTerrain(*pDoc) : nullptr)
        pEditorTerrain->GenerateAdvancedSlope(pDoc);
}

// Shows one used texture of the current layer's terrain set in each slot. A missing terrain is
// passed over quietly, but a terrain without a terrain set raises.
void CTerrainPanel::RefreshTextureSlots()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(pDoc->m_CurrentTerrainLayer);
    if (pEditorTerrain == nullptr)
        return;
    const TerrainSet* pTerrainSet = pEditorTerrain->GetTerrainSet();
    if (pTerrainSet == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrainSet", V_THIS_FILE, __LINE__, u"");
        return;
    }
    bool used[MAX_TEXTURES] = {};
    for (uint32_t entry = 0; entry < MAX_TEXTURES; ++entry)
        used[entry] = pTerrainSet->m_Tiles[entry].m_IsUsed != 0;
    // The position in this list is the slot, the value is the texture entry. If it holds 0, 2 and
    // 5, slot 1 shows entry 2, and the slots from 3 on are hidden and disabled.
    const std::vector<uint32_t> entries = TerrainPanelRules::TextureSlotEntries(used);
    for (uint32_t slot = 0; slot < TERRAINPANEL_TEXTURE_SLOTS; ++slot)
    {
        CTileControl& control = *m_pTextureSlots[slot];
        if (control.GetSafeHwnd() == nullptr)
            continue;
        const bool shown = slot < entries.size();
        control.ShowWindow(shown ? SW_SHOW : SW_HIDE);
        control.EnableWindow(shown ? TRUE : FALSE);
        if (!shown)
            continue;
        control.SetTile(pDoc, static_cast<int32_t>(entries[slot]));
        if (m_ToolTips.GetSafeHwnd() != nullptr)
            m_ToolTips.AddTool(&control, control.m_TileName.GetBuffer());
        control.Invalidate(FALSE);
    }
}

// Takes the colour and the custom colours from the swatch into the document, then tells the other
// views. The panel passes itself as the sender, so it is not updated in turn.
void CTerrainPanel::OnPaintColorSwatch()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    // Told once per choice, not on every paint of the panel.
    pDoc->m_PaintColor = m_PaintColorSwatch.m_Color;
    for (uint32_t i = 0; i < 16; ++i)
        pDoc->m_CustomColors[i] = CColorStatic::s_CustomColors[i];
    pDoc->UpdateAllViews(this, 0, nullptr);
}

// Refills the composition list with the valid types, then enables or disables the hyper-terrain
// controls by whether hyper-terrain is shown.
void CTerrainPanel::RefreshHyperTerrainControls()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr)
        return;
    m_CompositionList.ResetContent();
    int lastAdded = CB_ERR;
    for (uint32_t row = 0; row < pDoc->m_NumEditorHyperTerrainTypeDatas; ++row)
    {
        const EditorHyperTerrainTypeData& type = pDoc->m_pEditorHyperTerrainTypeData[row];
        if (!type.m_IsValidEntry)
            continue;
        lastAdded = m_CompositionList.AddString(type.m_Name.GetBuffer());
        // The item data is the type's row in the document's table. Rows that are not valid are
        // skipped, so list positions and rows differ and only the data may be used to get back to
        // a type.
        m_CompositionList.SetItemData(lastAdded, row);
        if (static_cast<int32_t>(row) == pDoc->m_CurrentHyperTerrainType)
            m_CompositionList.SetCurSel(lastAdded);
    }
    // Positions move as the sorted list grows: the last row added is found again by its data.
    const auto positionOfLast = [this, lastAdded, pDoc]
    {
        if (lastAdded == CB_ERR)
            return CB_ERR;
        // With rows 0 and 2 valid and row 1 not, this ends at 2, and the search below returns the
        // position of the item whose data is 2.
        uint32_t lastRow = 0;
        for (uint32_t row = 0; row < pDoc->m_NumEditorHyperTerrainTypeDatas; ++row)
            if (pDoc->m_pEditorHyperTerrainTypeData[row].m_IsValidEntry)
                lastRow = row;
        for (int item = 0; item < m_CompositionList.GetCount(); ++item)
            if (m_CompositionList.GetItemData(item) == lastRow)
                return item;
        return CB_ERR;
    };
    // A type of -1 means none is chosen yet. SetCurSel sends no selection message, so the handler
    // is called by hand to store the new choice in the document.
    if (pDoc->m_CurrentHyperTerrainType == -1)
    {
        m_CompositionList.SetCurSel(positionOfLast());
        OnSelchangeComposition();
    }
    if (pDoc->m_ShowHyperTerrain)
    {
        for (UINT id : kHyperTerrainToolButtons)
            EnableItem(id, true);
        EnableItem(IDC_COMPOSITION, true);
        // The constraint controls belong to the flatten tool only, so the other hyper-terrain
        // tools leave them as they are.
        if (pDoc->m_TerrainTool == TERRAINTOOL_HYPER_FLATTEN)
            EnableItems({IDC_HYPERCONSTRAIN, IDC_HYPERCONSTRAINELEVATION, IDC_HYPERCONSTRAINHEIGHT}, true);
        return;
    }
    // Changes only what the disabled list displays. The document keeps its type, and the next
    // refresh with hyper-terrain shown selects that type again.
    m_CompositionList.SetCurSel(positionOfLast());
    for (UINT id : kHyperTerrainToolButtons)
        EnableItem(id, false);
    EnableItems({IDC_HYPERCONSTRAINHEIGHT, IDC_HYPERCONSTRAIN, IDC_HYPERCONSTRAINELEVATION, IDC_COMPOSITION}, false);
    if (TerrainPanelRules::IsHyperTerrainTool(pDoc->m_TerrainTool))
        OnToolButton(IDC_PAINTTEXTURES);
}

// Without a selection the document gets -1, which makes the next RefreshHyperTerrainControls pick
// a type.
void CTerrainPanel::OnSelchangeComposition()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr)
        return;
    const int item = m_CompositionList.GetCurSel();
    pDoc->m_CurrentHyperTerrainType = item == CB_ERR ? -1 : static_cast<int32_t>(m_CompositionList.GetItemData(item));
}

void CTerrainPanel::OnToggleHyperTerrain()
{
    if (RequireDocument() == nullptr)
        return;
    // The frame's command does the switching. SendMessage returns only after it has been handled,
    // so the refresh below sees the new state; a posted message would leave it with the old one.
    if (g_pMainFrame != nullptr)
        g_pMainFrame->SendMessage(WM_COMMAND, ID_SHOW_HYPERTERRAIN, 0);
    RefreshHyperTerrainControls();
}

// Stores the number as read, with no limit applied and without rewriting the edit box.
void CTerrainPanel::OnKillfocusHyperConstrain()
{
    if (CMedDoc* pDoc = GetMedDocument())
        pDoc->m_HyperTerrainConstrainValue =
            static_cast<float>(TerrainPanelRules::ReadNumber(ItemText(IDC_HYPERCONSTRAIN).GetBuffer()));
}

void CTerrainPanel::OnHyperConstrainHeight()
{
    if (CMedDoc* pDoc = GetMedDocument())
        TakeHyperConstraint(IDC_HYPERCONSTRAINHEIGHT, pDoc->m_HyperTerrainConstrainToHeight,
                            IDC_HYPERCONSTRAINELEVATION, pDoc->m_HyperTerrainConstrainToElevation);
}

void CTerrainPanel::OnHyperConstrainElevation()
{
    if (CMedDoc* pDoc = RequireDocument())
        TakeHyperConstraint(IDC_HYPERCONSTRAINELEVATION, pDoc->m_HyperTerrainConstrainToElevation,
                            IDC_HYPERCONSTRAINHEIGHT, pDoc->m_HyperTerrainConstrainToHeight);
}

// The references are fields of the document, so assigning them changes the setting directly.
// Checking one constraint clears the other in both the document and the dialog; unchecking one
// leaves the other alone, so both can be off.
void CTerrainPanel::TakeHyperConstraint(UINT id, bool& on, UINT otherId, bool& otherOn)
{
    // The two constraints exclude each other.
    on = IsChecked(id);
    if (on)
    {
        otherOn = false;
        SetChecked(otherId, false);
    }
}

// The result is ignored: without a selected patch the click simply has no effect.
void CTerrainPanel::OnConformBelowTerrain()
{
    if (CMedDoc* pDoc = GetMedDocument())
        TerrainLayerControls::ConformSelectedPatchBelowTerrain(*pDoc);
}

void CTerrainPanel::OnDeleteAllHyperTerrain()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || AfxMessageBox(kCannotBeUndone, MB_YESNO) != IDYES)
        return;
    TerrainLayerControls::DeleteAllHyperTerrain(*pDoc);
}

void CTerrainPanel::OnNewBelow()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr || m_NewBottomTerrainLayerDialog.DoModal() != IDOK)
        return;
    // The buttons swap only after the layer was really made. A cancelled dialog or a failure
    // leaves New enabled for another try.
    if (!TerrainLayerControls::NewBottomLayer(
            *pDoc, static_cast<uint32_t>(m_NewBottomTerrainLayerDialog.m_ChosenBottomTerrainSetID),
            static_cast<uint32_t>(m_NewBottomTerrainLayerDialog.m_ChosenBottomDefaultCellIndex),
            m_NewBottomTerrainLayerDialog.m_ChosenBottomHeight))
        return;
    EnableItem(IDC_NEWBELOW, false);
    EnableItem(IDC_DELETEBELOW, true);
}

void CTerrainPanel::OnDeleteBelow()
{
    CMedDoc* pDoc = RequireDocument();
    if (pDoc == nullptr || AfxMessageBox(kCannotBeUndone, MB_YESNO) != IDYES)
        return;
    TerrainLayerControls::DeleteBottomLayer(*pDoc);
    // With the bottom layer gone, only making a new one is on offer.
    EnableItem(IDC_DELETEBELOW, false);
    EnableItem(IDC_NEWBELOW, true);
}

// Works on the current layer, whichever is being edited, and does nothing when the dialog is
// cancelled.
void CTerrainPanel::OnAdjustHeight()
{
    CMedDoc* pDoc = GetMedDocument();
    if (pDoc == nullptr || m_AdjustTerrainHeightDialog.DoModal() != IDOK)
        return;
    pDoc->OffsetLayerHeight(pDoc->m_CurrentTerrainLayer, static_cast<float>(m_AdjustTerrainHeightDialog.m_Height));
}
