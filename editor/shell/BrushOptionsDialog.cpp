/*
 * Lets the user edit m_Brush through edits and sliders that show the same values. A typed number
 * goes through UpdateSize or UpdatePercent and a slider move through OnHScroll; either way the
 * brush is set and the partner control follows. Writing an edit's text runs its update handler at
 * once, so code that fills several edits keeps the brush's values aside and restores them. Changes
 * to size or softness invalidate the dialog, and OnDrawItem paints the preview again. The name
 * reaches the brush only in OnOK.
 */
#include "editor/shell/BrushOptionsDialog.h"

#include "editor/document/CMedDoc.h"

#include "V_Standard/text/V_String.h"
#include "V_Standard/text/V_WideChar.h"

#include <algorithm>

// EN_UPDATE comes before the edit shows its new text, so a corrected number can replace the typed
// one before it is seen.
BEGIN_MESSAGE_MAP(CBrushOptionsDialog, CDialog)
ON_WM_HSCROLL()
ON_WM_VSCROLL()
ON_WM_DRAWITEM()
ON_WM_NCLBUTTONDBLCLK()
ON_BN_CLICKED(IDC_CONSTRAINPROPORTIONS, OnConstrainProportions)
ON_EN_UPDATE(IDC_BRUSHWIDTH, OnUpdateWidth)
ON_EN_UPDATE(IDC_BRUSHHEIGHT, OnUpdateHeight)
ON_EN_UPDATE(IDC_BRUSHSOFTNESSEDIT, OnUpdateSoftness)
ON_EN_UPDATE(IDC_BRUSHRATEEDIT, OnUpdateRate)
END_MESSAGE_MAP()

namespace
{
// CorrectSize holds typed widths and heights to these bounds; the upper one also ends both size
// sliders.
constexpr uint32_t kLeastSize = 1;
constexpr uint32_t kMostSize = 90;
// The sliders start at 2: a one-cell brush is typed.
constexpr int kLeastSliderSize = 2;
constexpr int kLeastSmoothingRate = 2;
constexpr int kMostSmoothingRate = 100;
// The lake tool that smooths the water's translucency.
constexpr uint32_t kLakeSmoothTool = 2;
// How much of a size edit is read.
constexpr int kSizeDigits = 10;
constexpr int kMostNameLength = 100;

// With a document, OnInitDialog enables either these controls or the rate controls, never both, so
// a new control of either kind belongs in its list.
constexpr UINT kSmoothingControls[] = {IDC_SMOOTHINGSLIDER, IDC_SMOOTHINGSLOWER, IDC_SMOOTHINGFASTER,
                                       IDC_SMOOTHINGGROUP};
constexpr UINT kRateControls[] = {IDC_BRUSHRATE,     IDC_BRUSHRATEEDIT,     IDC_BRUSHRATELABEL,
                                  IDC_BRUSHSOFTNESS, IDC_BRUSHSOFTNESSEDIT, IDC_BRUSHSOFTNESSLABEL};

int32_t ReadNumber(CEdit& edit, int digits)
{
    CString text;
    edit.GetWindowText(text);
    // Only the first characters count, up to the given number; a shorter text is taken whole.
    const std::u16string read(text.GetString(), static_cast<size_t>(std::min(text.GetLength(), digits)));
    return V_wcstol(read.c_str(), nullptr, 10);
}
} // namespace

CBrushOptionsDialog::CBrushOptionsDialog() : CDialog(IDD_BRUSHOPTIONS) {}

// Zero gives the least size, but a negative number gives the most: 0 becomes 1, -3 and 91 both
// become 90, and 45 stays.
uint32_t CBrushOptionsDialog::CorrectSize(int32_t typed)
{
    if (typed == 0)
        return kLeastSize;
    if (typed < 0 || typed > static_cast<int32_t>(kMostSize))
        return kMostSize;
    return static_cast<uint32_t>(typed);
}

// Turns a typed percent into a fraction and holds it in range: 35 gives 0.35, 150 gives 1 and -5
// gives 0.
float CBrushOptionsDialog::CorrectPercent(int32_t typed)
{
    return std::clamp(static_cast<float>(typed) * 0.01f, 0.0f, 1.0f);
}

// The cast cuts the fraction off, so the added half does the rounding: 0.354 becomes 35.9 and then
// 35, while 0.356 becomes 36.1 and then 36. This holds for values that are not negative.
int CBrushOptionsDialog::PercentOf(float value)
{
    // To the nearest percent, so that a value read from its edit shows the same number again.
    return static_cast<int>(value * 100.0f + 0.5f);
}

// A tool number counts only together with its own mode: the lake tool left over from earlier has
// no effect in terrain mode.
bool CBrushOptionsDialog::UsesSmoothingRate(uint32_t editMode, uint32_t terrainTool, uint32_t lakeTool)
{
    return (editMode == EDITMODE_TERRAIN && terrainTool == TERRAINTOOL_SMOOTH) ||
           (editMode == EDITMODE_LAKES && lakeTool == kLakeSmoothTool);
}

void CBrushOptionsDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // The first exchange, run by CDialog::OnInitDialog, attaches these members to the template's
    // controls. Until then they have no window.
    DDX_Control(pDX, static_cast<int>(IDC_BRUSHNAME), m_NameEdit);
    DDX_Control(pDX, static_cast<int>(IDC_CONSTRAINPROPORTIONS), m_ConstrainBox);
    DDX_Control(pDX, static_cast<int>(IDC_BRUSHWIDTH), m_WidthEdit);
    DDX_Control(pDX, static_cast<int>(IDC_BRUSHWIDTHSLIDER), m_WidthSlider);
    DDX_Control(pDX, static_cast<int>(IDC_BRUSHHEIGHT), m_HeightEdit);
    DDX_Control(pDX, static_cast<int>(IDC_BRUSHHEIGHTSLIDER), m_HeightSlider);
    DDX_Control(pDX, static_cast<int>(IDC_BRUSHRATEEDIT), m_RateEdit);
    DDX_Control(pDX, static_cast<int>(IDC_BRUSHRATE), m_RateSlider);
    DDX_Control(pDX, static_cast<int>(IDC_BRUSHSOFTNESSEDIT), m_SoftnessEdit);
    DDX_Control(pDX, static_cast<int>(IDC_BRUSHSOFTNESS), m_SoftnessSlider);
    DDX_Control(pDX, static_cast<int>(IDC_SMOOTHINGSLIDER), m_SmoothingSlider);
    DDX_Control(pDX, static_cast<int>(IDC_BRUSHFALLOFF), m_FalloffBox);
    DDX_Control(pDX, static_cast<int>(IDC_BRUSHPREVIEW), m_PreviewBox);
    DDX_Text(pDX, static_cast<int>(IDC_BRUSHNAME), m_BrushName);
    // The length check must directly follow the exchange of the same field, since it applies to
    // the control exchanged last. When saving, too long a name makes UpdateData fail, which OnOK
    // relies on.
    DDV_MaxChars(pDX, m_BrushName, kMostNameLength);
}

// The edit's update handler has run by the time this returns. A caller must expect m_Brush to have
// been written from the shown number.
void CBrushOptionsDialog::ShowNumber(CEdit& edit, int value)
{
    V_String text;
    text.Format(u"%d", value);
    edit.SetWindowText(text.GetBuffer());
}

BOOL CBrushOptionsDialog::OnInitDialog()
{
    // The controls come first: setting their texts below already runs the edits' handlers.
    CDialog::OnInitDialog();
    m_ConstrainBox.SetCheck(m_Brush.m_ConstrainProportions ? BST_CHECKED : BST_UNCHECKED);
    // The ranges come before the positions because a slider holds its position within its range. A
    // brush of width 1 leaves the slider at 2 while the edit shows 1.
    m_WidthSlider.SetRange(kLeastSliderSize, static_cast<int>(kMostSize));
    m_HeightSlider.SetRange(kLeastSliderSize, static_cast<int>(kMostSize));
    m_RateSlider.SetRange(1, 100);
    m_SmoothingSlider.SetRange(kLeastSmoothingRate, kMostSmoothingRate);
    // A brush that keeps its proportions but has unequal sides takes its width for both: 12 by 7
    // becomes 12 by 12. This comes before the copy below, so the restored brush has it too.
    if (m_Brush.m_ConstrainProportions)
        m_Brush.m_Height = m_Brush.m_Width;
    // The edits' handlers read back what is written here; the brush keeps its own values meanwhile.
    const MedBrush brush = m_Brush;
    m_WidthSlider.SetPos(static_cast<int>(brush.m_Width));
    m_HeightSlider.SetPos(static_cast<int>(brush.m_Height));
    m_SoftnessSlider.SetPos(PercentOf(brush.m_Softness));
    m_RateSlider.SetPos(PercentOf(brush.m_Rate));
    m_SmoothingSlider.SetPos(brush.m_SmoothingRate);
    ShowNumber(m_WidthEdit, static_cast<int>(brush.m_Width));
    ShowNumber(m_HeightEdit, static_cast<int>(brush.m_Height));
    ShowNumber(m_SoftnessEdit, PercentOf(brush.m_Softness));
    ShowNumber(m_RateEdit, PercentOf(brush.m_Rate));
    // The edits show whole percents, so reading them back would lose precision: a softness of
    // 0.333 shows as 33 and would return as 0.33.
    m_Brush = brush;

    // Both boxes square, as wide as laid out.
    for (CWnd* pBox : {static_cast<CWnd*>(&m_FalloffBox), static_cast<CWnd*>(&m_PreviewBox)})
    {
        CRect rect;
        pBox->GetWindowRect(&rect);
        ScreenToClient(&rect);
        pBox->MoveWindow(rect.left, rect.top, rect.Width(), rect.Width());
        pBox->ShowWindow(SW_SHOW);
    }
    // The falloff box gets the brush being edited here, not the document's current brush.
    m_FalloffBox.m_pCurrentBrush = &m_Brush;

    // Without a document the edit mode is unknown, and both sets of controls stay as the template
    // made them.
    if (m_pDoc != nullptr)
    {
        const bool smoothing = UsesSmoothingRate(m_pDoc->m_EditMode, m_pDoc->m_TerrainTool, m_pDoc->m_LakeTool);
        for (UINT id : kSmoothingControls)
            if (CWnd* pControl = GetDlgItem(static_cast<int>(id)))
                pControl->EnableWindow(smoothing);
        for (UINT id : kRateControls)
            if (CWnd* pControl = GetDlgItem(static_cast<int>(id)))
                pControl->EnableWindow(!smoothing);
    }

    CRect client;
    GetClientRect(&client);
    m_ClientWidth = client.Width();
    // OnNcLButtonDblClk needs this height to unroll the window to its full size.
    m_ClientHeight = client.Height();
    m_BrushName = m_Brush.m_Name.GetBuffer();
    // The exchange inside CDialog::OnInitDialog ran before the name was set above, so a second one
    // is needed to show it.
    UpdateData(FALSE);
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CBrushOptionsDialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    // Only page and thumb messages, codes 2 to 5, change the brush. A null pointer means the
    // message did not come from a slider control.
    if (nSBCode < SB_PAGEUP || nSBCode > SB_THUMBTRACK || pScrollBar == nullptr)
        return;
    switch (static_cast<UINT>(pScrollBar->GetDlgCtrlID()))
    {
    case IDC_BRUSHWIDTHSLIDER:
    case IDC_BRUSHHEIGHTSLIDER:
    {
        // The references pick the moved side and its partner, so one piece of code serves both
        // sliders. With proportions kept, moving the width slider to 20 sets the height and its
        // slider to 20 as well.
        const bool width = static_cast<UINT>(pScrollBar->GetDlgCtrlID()) == IDC_BRUSHWIDTHSLIDER;
        CSliderCtrl& slider = width ? m_WidthSlider : m_HeightSlider;
        CSliderCtrl& other = width ? m_HeightSlider : m_WidthSlider;
        uint32_t& size = width ? m_Brush.m_Width : m_Brush.m_Height;
        uint32_t& otherSize = width ? m_Brush.m_Height : m_Brush.m_Width;
        size = static_cast<uint32_t>(slider.GetPos());
        if (m_Brush.m_ConstrainProportions)
        {
            otherSize = size;
            other.SetPos(static_cast<int>(otherSize));
        }
        // Rewriting the edits runs their handlers, which must read the sizes set here.
        const uint32_t w = m_Brush.m_Width;
        const uint32_t h = m_Brush.m_Height;
        ShowNumber(m_WidthEdit, static_cast<int>(w));
        ShowNumber(m_HeightEdit, static_cast<int>(h));
        m_Brush.m_Width = w;
        m_Brush.m_Height = h;
        Invalidate(FALSE);
        break;
    }
    case IDC_BRUSHSOFTNESS:
        m_Brush.m_Softness = static_cast<float>(m_SoftnessSlider.GetPos()) * 0.01f;
        // The handler reads the number straight back, which gives the same value: position 35 is
        // stored as 0.35, shown as 35 and read as 0.35.
        ShowNumber(m_SoftnessEdit, PercentOf(m_Brush.m_Softness));
        Invalidate(FALSE);
        break;
    case IDC_BRUSHRATE:
        m_Brush.m_Rate = static_cast<float>(m_RateSlider.GetPos()) * 0.01f;
        ShowNumber(m_RateEdit, PercentOf(m_Brush.m_Rate));
        break;
    default:
        break;
    }
}

// A vertical slider reports through WM_VSCROLL, so the smoothing slider is served here and not in
// OnHScroll. Its rate is a whole number from 2 to 100 and has no edit to keep in step.
void CBrushOptionsDialog::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
    if (nSBCode >= SB_PAGEUP && nSBCode <= SB_THUMBTRACK && pScrollBar != nullptr &&
        static_cast<UINT>(pScrollBar->GetDlgCtrlID()) == IDC_SMOOTHINGSLIDER)
        m_Brush.m_SmoothingRate = m_SmoothingSlider.GetPos();
}

void CBrushOptionsDialog::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    if (static_cast<UINT>(nIDCtl) != IDC_BRUSHPREVIEW || lpDrawItemStruct == nullptr)
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const CRect box(lpDrawItemStruct->rcItem);
    // The dialog is invalidated without erasing its background, so the box must be filled here or
    // the previous preview would show through. The frame comes last to lie on top of the drawing.
    pDC->FillSolidRect(&box, ::GetSysColor(COLOR_BTNFACE));
    m_Brush.DrawPreview(*pDC, box, RGB(0, 0, 0));
    CBrush black(RGB(0, 0, 0));
    pDC->FrameRect(&box, &black);
}

// A double click on the window's frame or caption rolls the dialog up to its caption, and the next
// one rolls it down again. The width and place stay the same.
void CBrushOptionsDialog::OnNcLButtonDblClk(UINT nHitTest, CPoint point)
{
    CDialog::OnNcLButtonDblClk(nHitTest, point);
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    int height = 0;
    if (m_RolledUp)
    {
        // The window's height less its client height is what the frame takes. With a kept client
        // height of 300, a rolled-up window 26 high and a client height of 0, the result is 326.
        height = m_ClientHeight + window.Height() - client.Height();
        m_RolledUp = false;
    }
    else
    {
        height = ::GetSystemMetrics(SM_CYSMCAPTION) + 2 * ::GetSystemMetrics(SM_CYDLGFRAME);
        m_RolledUp = true;
    }
    SetWindowPos(nullptr, 0, 0, window.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Serves both size edits; the member pointers say which side was typed and which is its partner.
// With 120 typed as the width, the brush gets 90 and the edit is rewritten to 90. That runs this
// method again, but now the number needs no correction, so the nesting ends there.
void CBrushOptionsDialog::UpdateSize(CEdit& edit, CSliderCtrl& slider, uint32_t MedBrush::*size, CEdit& otherEdit,
                                     CSliderCtrl& otherSlider, uint32_t MedBrush::*otherSize)
{
    // An update can arrive before the exchange has attached the edit; there is nothing to read
    // yet.
    if (edit.GetSafeHwnd() == nullptr)
        return;
    const int32_t typed = ReadNumber(edit, kSizeDigits);
    const uint32_t value = CorrectSize(typed);
    m_Brush.*size = value;
    // The text is rewritten only if it was corrected. Writing it each time would call this handler
    // without end.
    if (static_cast<int32_t>(value) != typed)
        ShowNumber(edit, static_cast<int>(value));
    slider.SetPos(static_cast<int>(value));
    if (m_Brush.m_ConstrainProportions)
    {
        // The brush's other side follows even if the focus is elsewhere; only the other edit and
        // slider depend on the focus.
        m_Brush.*otherSize = value;
        // Only the edit the user types in updates the other: they would otherwise update each other back and forth.
        const CWnd* pFocus = CWnd::GetFocus();
        if (pFocus != nullptr && pFocus->m_hWnd == edit.m_hWnd)
        {
            // This runs the other edit's handler, which finds the focus elsewhere and does not
            // write back.
            ShowNumber(otherEdit, static_cast<int>(value));
            otherSlider.SetPos(static_cast<int>(value));
        }
    }
    Invalidate(FALSE);
}

void CBrushOptionsDialog::OnUpdateWidth()
{
    UpdateSize(m_WidthEdit, m_WidthSlider, &MedBrush::m_Width, m_HeightEdit, m_HeightSlider, &MedBrush::m_Height);
}

void CBrushOptionsDialog::OnUpdateHeight()
{
    UpdateSize(m_HeightEdit, m_HeightSlider, &MedBrush::m_Height, m_WidthEdit, m_WidthSlider, &MedBrush::m_Width);
}

// Works like UpdateSize for a fraction: 150 typed stores 1 and rewrites the edit to 100, which is
// in range and so is not rewritten again. A number from 0 to 100 leaves the text as typed.
void CBrushOptionsDialog::UpdatePercent(CEdit& edit, CSliderCtrl& slider, float MedBrush::*value)
{
    if (edit.GetSafeHwnd() == nullptr)
        return;
    const int32_t typed = ReadNumber(edit, kSizeDigits);
    m_Brush.*value = CorrectPercent(typed);
    if (typed > 100 || typed < 0)
        ShowNumber(edit, PercentOf(m_Brush.*value));
    slider.SetPos(PercentOf(m_Brush.*value));
}

void CBrushOptionsDialog::OnUpdateSoftness()
{
    UpdatePercent(m_SoftnessEdit, m_SoftnessSlider, &MedBrush::m_Softness);
    Invalidate(FALSE);
}

void CBrushOptionsDialog::OnUpdateRate()
{
    UpdatePercent(m_RateEdit, m_RateSlider, &MedBrush::m_Rate);
}

// Ticking the box does not change the sizes at once. The other side follows with the next change
// of width or height.
void CBrushOptionsDialog::OnConstrainProportions()
{
    m_Brush.m_ConstrainProportions = m_ConstrainBox.GetCheck() == BST_CHECKED;
    Invalidate(FALSE);
}

void CBrushOptionsDialog::OnOK()
{
    // If the name is longer than 100 characters the exchange fails, and the dialog stays open with
    // the brush's name unchanged.
    if (!UpdateData(TRUE))
        return;
    m_Brush.m_Name = m_BrushName.GetString();
    // The dialog is ended directly because CDialog::OnOK would run the exchange a second time.
    EndDialog(IDOK);
}
