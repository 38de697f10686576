/*
 * Shows one lake's settings on a property page and writes the user's changes straight into the
 * live Editor_Water. FindPageLake looks the lake up afresh from m_pDoc and m_LakeID for each
 * handler, so both must be set before the page opens, and no handler keeps a lake pointer between
 * messages. UpdateControls carries values from the lake to the controls when the dialog starts;
 * the message handlers carry them back with the opposite scaling. Setting a trackbar or check box
 * from code sends no scroll or click message, so filling the page does not write to the lake.
 */
#include "editor/lakes/LakePropsGeneral.h"

#include "editor/document/CMedDoc.h"
#include "editor/lakes/EditLakeView.h"
#include "editor/lakes/Editor_WaterManager.h"
#include "editor/resources/LakePanelResources.h"
#include "editor/shell/MainFrame.h"
#include "editor/shell/OpenResourceDialog.h"
#include "editor/shell/RasterView.h"

#include "V_Resource/V_ToolResource.h"
#include "V_Standard/system/V_Assert.h"
#include "win32/Win32Time.h"

#include <algorithm>

namespace
{
// The dampening's 0.001 .. 0.5 spread over the trackbar's 0 .. 1000.
constexpr float kLakeDampeningMin = 0.001f;
// 0.001 + 0.499 gives the upper end, 0.5. UpdateControls multiplies by 2.004008, which is 1 /
// 0.499, so a change here needs that number changed too.
constexpr float kLakeDampeningSpan = 0.499f;

// Each row reaches its trackbar through a pointer to member, so OnInitDialog can set them all up
// in one loop. rangeMin stands last with a default, so rows that start at 0 can leave it out.
struct LakePageTrackbar
{
    CSliderCtrl CLakePropsGeneral::*member;
    int rangeMax;
    int pageSize;
    int position;
    int rangeMin = 0;
};

// The positions are starting values only: once a lake is found, UpdateControls replaces them, and
// it gives the four range trackbars new limits as well. The last row alone sets a minimum, so its
// trackbar cannot go below 33.
const LakePageTrackbar kLakePageTrackbars[] = {
    {&CLakePropsGeneral::m_BottomStartRange, 100, 10, 50}, {&CLakePropsGeneral::m_BottomEndRange, 100, 10, 50},
    {&CLakePropsGeneral::m_FogStartRange, 100, 10, 50},    {&CLakePropsGeneral::m_FogEndRange, 100, 10, 50},
    {&CLakePropsGeneral::m_FogStartAlpha, 100, 10, 100},   {&CLakePropsGeneral::m_FogEndAlpha, 100, 10, 0},
    {&CLakePropsGeneral::m_Reflectivity, 100, 10, 50},     {&CLakePropsGeneral::m_Viscosity, 100, 10, 0},
    {&CLakePropsGeneral::m_Dampening, 1000, 10, 50},       {&CLakePropsGeneral::m_UpdateInterval, 1000, 96, 107, 33},
};

void LakePageAssert(const char16_t* expression, int line)
{
    V_Assert::RaiseAndBreak(expression, V_THIS_FILE, line, u"");
}

void ShowLakePageInteger(CEdit& edit, int32_t value)
{
    V_String text;
    text.SetLong(value);
    edit.SetWindowText(text.GetBuffer());
}

// A range trackbar reaches the lake's depth, or the range when it lies deeper.
void SetLakeRangeTrackbar(CSliderCtrl& trackbar, float maxRange, float range)
{
    // The limits go first, since a trackbar clamps a position to those it has. With a depth of
    // 30.6 and a range of 12.5 it runs from 0 to 30 and stands at 12; a range of 45.9 would
    // stretch it to 45.
    trackbar.SetRange(0, static_cast<int>(std::max(maxRange, range)), TRUE);
    trackbar.SetPos(static_cast<int>(range));
}

} // namespace

IMPLEMENT_DYNCREATE(CLakePropsGeneral, CPropertyPage)

BEGIN_MESSAGE_MAP(CLakePropsGeneral, CPropertyPage)
ON_BN_CLICKED(IDC_LAKEPROPS_BROWSETEXTUREANIMATION, OnBrowseSurfaceTextureAnimation)
ON_WM_HSCROLL()
ON_EN_KILLFOCUS(IDC_LAKEPROPS_NAME, OnKillfocusScriptName)
ON_STN_CLICKED(IDC_LAKEPROPS_SURFACECOLOR, OnSurfaceColor)
ON_STN_CLICKED(IDC_LAKEPROPS_BOTTOMSTARTCOLOR, OnBottomStartColor)
ON_STN_CLICKED(IDC_LAKEPROPS_BOTTOMENDCOLOR, OnBottomEndColor)
ON_STN_CLICKED(IDC_LAKEPROPS_FOGSTARTCOLOR, OnFogStartColor)
ON_STN_CLICKED(IDC_LAKEPROPS_FOGENDCOLOR, OnFogEndColor)
ON_BN_CLICKED(IDC_LAKEPROPS_BROWSEBUMPANIMATION, OnBrowseBumpUVAnimation)
ON_BN_CLICKED(IDC_LAKEPROPS_RIPPLES, OnRipplesEnabled)
ON_BN_CLICKED(IDC_LAKEPROPS_RANDOMRIPPLES, OnRandomRipples)
ON_NOTIFY(UDN_DELTAPOS, IDC_LAKEPROPS_SCALEFACTORSPIN, OnDeltaposScaleFactor)
END_MESSAGE_MAP()

CLakePropsGeneral::CLakePropsGeneral() : CPropertyPage(IDD_LAKEPROPSGENERAL) {}

void CLakePropsGeneral::DoDataExchange(CDataExchange* pDX)
{
    CPropertyPage::DoDataExchange(pDX);
    // DDX_Control attaches the member to its window on the first exchange, so no control member
    // can be used before this has run.
    DDX_Control(pDX, IDC_LAKEPROPS_NAME, m_NameEdit);
    DDX_Control(pDX, IDC_LAKEPROPS_TEXTUREANIMATION, m_TextureAnimationEdit);
    DDX_Control(pDX, IDC_LAKEPROPS_SURFACECOLOR, m_SurfaceColor);
    DDX_Control(pDX, IDC_LAKEPROPS_BOTTOMSTARTCOLOR, m_BottomStartColor);
    DDX_Control(pDX, IDC_LAKEPROPS_BOTTOMENDCOLOR, m_BottomEndColor);
    DDX_Control(pDX, IDC_LAKEPROPS_BOTTOMSTARTRANGE, m_BottomStartRange);
    DDX_Control(pDX, IDC_LAKEPROPS_BOTTOMENDRANGE, m_BottomEndRange);
    DDX_Control(pDX, IDC_LAKEPROPS_FOGSTARTCOLOR, m_FogStartColor);
    DDX_Control(pDX, IDC_LAKEPROPS_FOGENDCOLOR, m_FogEndColor);
    DDX_Control(pDX, IDC_LAKEPROPS_FOGSTARTRANGE, m_FogStartRange);
    DDX_Control(pDX, IDC_LAKEPROPS_FOGENDRANGE, m_FogEndRange);
    DDX_Control(pDX, IDC_LAKEPROPS_FOGSTARTALPHA, m_FogStartAlpha);
    DDX_Control(pDX, IDC_LAKEPROPS_FOGENDALPHA, m_FogEndAlpha);
    DDX_Control(pDX, IDC_LAKEPROPS_BUMPANIMATION, m_BumpAnimationEdit);
    DDX_Control(pDX, IDC_LAKEPROPS_REFLECTIVITY, m_Reflectivity);
    DDX_Control(pDX, IDC_LAKEPROPS_RIPPLES, m_RipplesCheck);
    DDX_Control(pDX, IDC_LAKEPROPS_DAMPENING, m_Dampening);
    DDX_Control(pDX, IDC_LAKEPROPS_UPDATEINTERVAL, m_UpdateInterval);
    DDX_Control(pDX, IDC_LAKEPROPS_RANDOMRIPPLES, m_RandomRipplesCheck);
    DDX_Control(pDX, IDC_LAKEPROPS_VISCOSITY, m_Viscosity);
    DDX_Control(pDX, IDC_LAKEPROPS_SCALEFACTOR, m_ScaleFactorEdit);
    DDX_Control(pDX, IDC_LAKEPROPS_SCALEFACTORSPIN, m_ScaleFactorSpin);
}

BOOL CLakePropsGeneral::OnInitDialog()
{
    // Must come first: the base class runs DoDataExchange, which attaches the control members used
    // below.
    CPropertyPage::OnInitDialog();
    m_NameEdit.SetWindowText(u"");
    m_TextureAnimationEdit.SetWindowText(u"");
    m_ScaleFactorEdit.SetWindowText(u"");
    // Range before position again: a new trackbar ends at 100 and would cut the update interval's
    // 107.
    for (const LakePageTrackbar& row : kLakePageTrackbars)
    {
        CSliderCtrl& trackbar = this->*row.member;
        trackbar.SetRange(row.rangeMin, row.rangeMax, TRUE);
        trackbar.SetPageSize(row.pageSize);
        trackbar.SetPos(row.position);
    }
    // Comes after the table's defaults so that the lake's values win; without a lake the defaults
    // stay.
    UpdateControls();
    CenterWindow();
    ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

Editor_Water* CLakePropsGeneral::FindPageLake() const
{
    if (m_pDoc == nullptr)
    {
        LakePageAssert(u"m_pDoc", __LINE__);
        return nullptr;
    }
    // An unset ID is only reported; the look-up still runs, and its result decides what the caller
    // gets.
    if (m_LakeID == V_MAX_ULONG)
        LakePageAssert(u"m_LakeID != V_MAX_ULONG", __LINE__);
    Editor_Water* pWater = m_pDoc->m_WaterManager.FindLake(m_LakeID);
    if (pWater == nullptr)
        LakePageAssert(u"pWater", __LINE__);
    return pWater;
}

// A missing document or view is passed over without an assertion, so handlers can call this
// unconditionally after a change.
void CLakePropsGeneral::RedrawView() const
{
    if (m_pDoc != nullptr && m_pDoc->m_pRasterView != nullptr)
    {
        m_pDoc->m_pRasterView->RequestRedraw();
        m_pDoc->m_pRasterView->Invalidate(TRUE);
    }
}

void CLakePropsGeneral::UpdateControls()
{
    const Editor_Water* pWater = FindPageLake();
    if (pWater == nullptr)
        return;
    // Read before the range trackbars are set below, as they take their upper end from it.
    m_MaxRange = pWater->GetMaxDepth();
    m_RipplesCheck.SetCheck(pWater->m_RipplesEnabled ? BST_CHECKED : BST_UNCHECKED);
    m_RandomRipplesCheck.SetCheck(pWater->m_RandomRipples ? BST_CHECKED : BST_UNCHECKED);
    m_NameEdit.SetWindowText(pWater->m_Name.GetBuffer());
    ShowResourceName(m_TextureAnimationEdit, pWater->m_TextureAnimationID, m_pDoc->m_pEditorTextureAnimData,
                     m_pDoc->m_NumEditorTextureAnimDatas,
                     u"textureAnimResourceID < m_pDoc->m_NumEditorTextureAnimDatas",
                     u"m_pDoc->m_pEditorTextureAnimData[textureAnimResourceID].m_IsValidEntry");
    ShowResourceName(m_BumpAnimationEdit, pWater->m_BumpAnimationID, m_pDoc->m_pEditorUVAData,
                     m_pDoc->m_NumEditorUVADatas, u"bumpUVAResourceID < m_pDoc->m_NumEditorUVADatas",
                     u"m_pDoc->m_pEditorUVAData[bumpUVAResourceID].m_IsValidEntry");
    m_SurfaceColor.SetColor(pWater->m_SurfaceColor);
    m_BottomStartColor.SetColor(pWater->m_BottomStartColor);
    m_BottomEndColor.SetColor(pWater->m_BottomEndColor);
    m_FogStartColor.SetColor(pWater->m_FogStartColor);
    m_FogEndColor.SetColor(pWater->m_FogEndColor);
    // Fractions are shown as percent, 0.75 as 75; the cast drops whatever lies between two steps.
    m_Reflectivity.SetPos(static_cast<int>(pWater->m_Reflectivity * 100.0f));
    m_Viscosity.SetPos(static_cast<int>(pWater->m_Viscosity * 100.0f));
    SetLakeRangeTrackbar(m_BottomStartRange, m_MaxRange, pWater->m_BottomStartRange);
    SetLakeRangeTrackbar(m_BottomEndRange, m_MaxRange, pWater->m_BottomEndRange);
    SetLakeRangeTrackbar(m_FogStartRange, m_MaxRange, pWater->m_FogStartRange);
    SetLakeRangeTrackbar(m_FogEndRange, m_MaxRange, pWater->m_FogEndRange);
    // An alpha of 0 to 255 becomes percent: 128 * 100 / 255 gives 50. TakeFogColor and OnHScroll
    // write it back as a fraction, 50 as 0.5.
    m_FogStartAlpha.SetPos(static_cast<int>(pWater->m_FogStartColor.GetAlpha() * 100 / 255));
    m_FogEndAlpha.SetPos(static_cast<int>(pWater->m_FogEndColor.GetAlpha() * 100 / 255));
    // The inverse of the formula in OnHScroll, up to rounding: a dampening of 0.2505 lies 0.2495
    // above the minimum, which is half the span, so the trackbar stands at about 500.
    m_Dampening.SetPos(static_cast<int>((pWater->m_RippleDampening - kLakeDampeningMin) * 2.004008f * 1000.0f));
    m_UpdateInterval.SetPos(static_cast<int>(pWater->m_RippleUpdateInterval));
    // One edit stands for both factors, which OnDeltaposScaleFactor sets equal. Unequal ones are
    // reported and the X factor is shown.
    if (pWater->m_ScaleFactorX != pWater->m_ScaleFactorY)
        LakePageAssert(u"curScaleFactorX == curScaleFactorY", __LINE__);
    ShowLakePageInteger(m_ScaleFactorEdit, static_cast<int32_t>(pWater->m_ScaleFactorX));
}

void CLakePropsGeneral::RefuseName(const char16_t* message)
{
    AfxMessageBox(message);
    // The focus is set after the message box has closed, since the box takes it while it is open.
    m_NameEdit.SetFocus();
    m_NameEdit.SetSel(0, -1);
}

void CLakePropsGeneral::OnKillfocusScriptName()
{
    CString text;
    m_NameEdit.GetWindowText(text);
    const V_String name(text.GetString());
    if (m_pDoc == nullptr)
    {
        LakePageAssert(u"m_pDoc", __LINE__);
        return;
    }
    // The page's own lake is left out by its ID; otherwise leaving the edit with the name
    // unchanged would be refused as a duplicate.
    for (auto* hNode = m_pDoc->m_WaterManager.GetUsedList().GetHeadNode(); hNode != nullptr; hNode = hNode->next)
        if (hNode->element->GetLakeID() != m_LakeID && hNode->element->m_Name == name)
        {
            RefuseName(u"A lake exists with this name.  Please choose again.");
            return;
        }
    if (name.IsEmpty())
    {
        RefuseName(u"A lake MUST have a name.");
        return;
    }
    Editor_Water* pWater = FindPageLake();
    if (pWater == nullptr || pWater->m_Name == name)
        return;
    pWater->m_Name = name;
    if (g_pMainFrame != nullptr)
        CEditLakeView::ShowLakeName(m_LakeID, name, true);
}

// The chooser is modal and runs first; the lake is looked up only after it closes, so no lake
// pointer is held while the dialog handles messages. A choice of no row arrives as -1, which goes
// to the lake like any other row and shows as an empty edit.
void CLakePropsGeneral::OnBrowseSurfaceTextureAnimation()
{
    int32_t row = -1;
    if (!ChooseResource(u"TextureAnimations", row))
        return;
    Editor_Water* pWater = FindPageLake();
    if (pWater == nullptr)
        return;
    pWater->SetTextureAnimation(row);
    pWater->Animate(GetTickCount());
    ShowResourceName(m_TextureAnimationEdit, row, m_pDoc->m_pEditorTextureAnimData, m_pDoc->m_NumEditorTextureAnimDatas,
                     u"newTextureAnimResourceID < m_pDoc->m_NumEditorTextureAnimDatas",
                     u"m_pDoc->m_pEditorTextureAnimData[newTextureAnimResourceID].m_IsValidEntry");
    RedrawView();
    Invalidate(TRUE);
}

// Takes the same steps as OnBrowseSurfaceTextureAnimation, but on the UVA table and the lake's
// bump animation.
void CLakePropsGeneral::OnBrowseBumpUVAnimation()
{
    int32_t row = -1;
    if (!ChooseResource(u"UVAs", row))
        return;
    Editor_Water* pWater = FindPageLake();
    if (pWater == nullptr)
        return;
    pWater->SetBumpAnimation(row);
    pWater->Animate(GetTickCount());
    ShowResourceName(m_BumpAnimationEdit, row, m_pDoc->m_pEditorUVAData, m_pDoc->m_NumEditorUVADatas,
                     u"newUVAnimResourceID < m_pDoc->m_NumEditorUVADatas",
                     u"m_pDoc->m_pEditorUVAData[newUVAnimResourceID].m_IsValidEntry");
    RedrawView();
    Invalidate(TRUE);
}

void CLakePropsGeneral::OnSurfaceColor()
{
    Editor_Water* pWater = FindPageLake();
    if (pWater == nullptr)
        return;
    const V_Color color = m_SurfaceColor.GetColor();
    if (color == pWater->m_SurfaceColor)
        return;
    pWater->SetSurfaceColor(color);
    RedrawView();
}

void CLakePropsGeneral::OnBottomStartColor()
{
    TakeBottomColor(m_BottomStartColor, &Editor_Water::m_BottomStartColor);
}

void CLakePropsGeneral::OnBottomEndColor()
{
    TakeBottomColor(m_BottomEndColor, &Editor_Water::m_BottomEndColor);
}

// The pointer to member selects which of the two bed colours is written. ColorLakeBottom must
// follow the write, as it is handed only the document and works from the lake's own fields. It
// also changes colours on the terrain, which is why LakePropertiesEdit keeps the bed's vertex
// colours and not just the lake.
void CLakePropsGeneral::TakeBottomColor(const CColorStatic& swatch, V_Color Editor_Water::*pColor)
{
    Editor_Water* pWater = FindPageLake();
    if (pWater == nullptr)
        return;
    const V_Color color = swatch.GetColor();
    // Choosing the same colour again would otherwise recolour the whole bed for nothing.
    if (color == pWater->*pColor)
        return;
    pWater->*pColor = color;
    pWater->ColorLakeBottom(m_pDoc);
    RedrawView();
}

void CLakePropsGeneral::OnFogStartColor()
{
    TakeFogColor(m_FogStartColor, m_FogStartAlpha, &Editor_Water::m_FogStartColor);
}

void CLakePropsGeneral::OnFogEndColor()
{
    TakeFogColor(m_FogEndColor, m_FogEndAlpha, &Editor_Water::m_FogEndColor);
}

void CLakePropsGeneral::TakeFogColor(const CColorStatic& swatch, const CSliderCtrl& alpha,
                                     V_Color Editor_Water::*pColor)
{
    if (Editor_Water* pWater = FindPageLake())
    {
        // The swatch's colour replaces the whole value, alpha included, so the trackbar's alpha
        // has to be set after it. Position 75 gives 0.75.
        pWater->*pColor = swatch.GetColor();
        (pWater->*pColor).SetAlpha(static_cast<float>(alpha.GetPos()) * 0.01f);
    }
}

// One handler serves all the page's trackbars. It does not ask which one moved but reads every
// position, so the start ranges are corrected first, before any range is written to the lake.
void CLakePropsGeneral::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    Editor_Water* pWater = FindPageLake();
    if (pWater != nullptr)
    {
        // The start of a range never lies below its end.
        for (CSliderCtrl* pPair : {&m_BottomStartRange, &m_FogStartRange})
        {
            CSliderCtrl& start = *pPair;
            CSliderCtrl& end = pPair == &m_BottomStartRange ? m_BottomEndRange : m_FogEndRange;
            // The end wins: with the start at 60 and the end at 40 the start goes to 40, whichever
            // of the two was dragged.
            if (end.GetPos() < start.GetPos())
            {
                start.SetPos(end.GetPos());
                Invalidate(TRUE);
            }
        }
        bool recolour = false;
        // Compared as whole numbers, the way the trackbar was set: a range of 12.7 shown at 12
        // stays 12.7 while other trackbars move, instead of being cut to 12.
        for (const auto& [pTrackbar, pRange] : {std::pair{&m_BottomStartRange, &pWater->m_BottomStartRange},
                                                std::pair{&m_BottomEndRange, &pWater->m_BottomEndRange}})
            if (pTrackbar->GetPos() != static_cast<int>(*pRange))
            {
                *pRange = static_cast<float>(pTrackbar->GetPos());
                recolour = true;
            }
        // The bed is coloured once even if both ranges changed, and not at all when some other
        // trackbar moved.
        if (recolour)
        {
            pWater->ColorLakeBottom(m_pDoc);
            RedrawView();
        }
        // The same whole-number test keeps fractions in the fog ranges; these do not enter the
        // bed's colours, so nothing is recoloured.
        for (const auto& [pTrackbar, pRange] :
             {std::pair{&m_FogStartRange, &pWater->m_FogStartRange}, std::pair{&m_FogEndRange, &pWater->m_FogEndRange}})
            if (pTrackbar->GetPos() != static_cast<int>(*pRange))
                *pRange = static_cast<float>(pTrackbar->GetPos());
        // From here on the values are written at every scroll message, moved or not. Percent
        // positions go back to fractions, 0 to 100 becoming 0 to 1.
        pWater->m_FogStartColor.SetAlpha(static_cast<float>(m_FogStartAlpha.GetPos()) * 0.01f);
        pWater->m_FogEndColor.SetAlpha(static_cast<float>(m_FogEndAlpha.GetPos()) * 0.01f);
        pWater->SetReflectivity(static_cast<float>(m_Reflectivity.GetPos()) * 0.01f);
        pWater->SetViscosity(static_cast<float>(m_Viscosity.GetPos()) * 0.01f);
        // Position 0 gives 0.001, 500 gives 0.5 * 0.499 + 0.001 = 0.2505, and 1000 gives 0.5.
        pWater->SetRippleDampening(static_cast<float>(m_Dampening.GetPos()) * 0.001f * kLakeDampeningSpan +
                                   kLakeDampeningMin);
        pWater->SetRippleUpdateInterval(static_cast<uint32_t>(m_UpdateInterval.GetPos()));
    }
    // Reached without a lake too, so the base class still handles the message.
    CPropertyPage::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CLakePropsGeneral::OnRipplesEnabled()
{
    if (Editor_Water* pWater = FindPageLake())
        pWater->SetRipplesEnabled(m_RipplesCheck.GetCheck() == BST_CHECKED);
}

void CLakePropsGeneral::OnRandomRipples()
{
    if (Editor_Water* pWater = FindPageLake())
        pWater->SetRandomRipples(m_RandomRipplesCheck.GetCheck() == BST_CHECKED);
}

void CLakePropsGeneral::OnDeltaposScaleFactor(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    Editor_Water* pWater = FindPageLake();
    if (pWater == nullptr)
        return;
    // The arrow up gives a negative change and a larger factor; an accelerated change still stops at the ends.
    const int64_t wanted = int64_t{pWater->m_ScaleFactorX} - reinterpret_cast<const NMUPDOWN*>(pNMHDR)->iDelta;
    // The sum is signed and 64 bits wide so that it cannot wrap: a factor of 1 with a change of 3
    // gives -2, which the clamp lifts to the minimum before the cast to unsigned.
    const auto factor =
        static_cast<uint32_t>(std::clamp<int64_t>(wanted, LAKE_SCALE_FACTOR_MIN, LAKE_SCALE_FACTOR_MAX));
    // Both factors are set together, keeping the equality that UpdateControls asserts.
    pWater->m_ScaleFactorX = pWater->m_ScaleFactorY = factor;
    ShowLakePageInteger(m_ScaleFactorEdit, static_cast<int32_t>(factor));
}

void CLakePropsGeneral::ShowResourceName(CEdit& edit, int32_t row, const EditorFileResourceData* pRows,
                                         uint32_t numRows, const char16_t* rowAssertion, const char16_t* validAssertion)
{
    // Emptied first, so each early return below leaves no name of an earlier row standing.
    edit.SetWindowText(u"");
    if (row == -1)
        return;
    // The negative test comes before the cast to unsigned. The table is read only after this
    // check, so -1 or an empty table never touches pRows.
    if (row < 0 || static_cast<uint32_t>(row) >= numRows)
    {
        LakePageAssert(rowAssertion, __LINE__);
        return;
    }
    if (!pRows[row].m_IsValidEntry)
    {
        LakePageAssert(validAssertion, __LINE__);
        return;
    }
    edit.SetWindowText(pRows[row].m_EnumName.GetBuffer());
}

bool CLakePropsGeneral::ChooseResource(const char16_t* tableName, int32_t& row)
{
    // A missing resource system is only reported; the dialog is still opened.
    if (!V_ToolResource::IsInitialized())
        LakePageAssert(u"V_ToolResource::IsInitialized()", __LINE__);
    COpenResourceDialog dialog;
    dialog.m_TableName = tableName;
    if (dialog.DoModal() != IDOK)
        return false;
    // Written only after OK, so on Cancel the caller's value stays as it was.
    row = dialog.m_SelectedResource;
    return true;
}
