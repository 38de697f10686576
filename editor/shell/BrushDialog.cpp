/*
 * Runs the modeless brush palette window and carries its two sliders over to the brushes.
 * OnInitDialog attaches the controls, enlarges the window to fit the palette and takes the slider
 * positions from the document's brush. Afterwards slider messages go through OnHScroll to
 * ApplySlider, which writes the value to the document's brush and to the palette's brushes. The
 * handlers that need the document look it up again each time and allow for there being none.
 * Closing only hides the window.
 */
#include "editor/shell/BrushDialog.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/MainFrame.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CBrushDialog, CDialog)
ON_WM_HSCROLL()
ON_WM_CLOSE()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

namespace
{
// The palette's cells on the tool window, 4 by 3 of them.
constexpr int32_t kBrushDialogCellSize = 44;

} // namespace

CBrushDialog::CBrushDialog() : CDialog(IDD_BRUSHES) {}

BOOL CBrushDialog::CreateToolWindow()
{
    // OnInitDialog runs inside this call, so the controls are already attached when it returns
    // successfully.
    return Create(IDD_BRUSHES, nullptr);
}

BOOL CBrushDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_BrushWindow.SubclassDlgItem(IDC_BRUSHPALETTE, this);
    m_RateSlider.SubclassDlgItem(IDC_BRUSHRATE, this);
    m_SoftnessSlider.SubclassDlgItem(IDC_BRUSHSOFTNESS, this);
    CMedDoc* pDoc = FindMainFrameDocument();
    // Without a document the controls are attached but stay unfilled, m_pCurrentBrush stays null
    // and the tool tip window is not made.
    if (pDoc == nullptr)
        return TRUE;
    // This points into the document, so it must not be used after that document is gone.
    m_pCurrentBrush = &pDoc->m_CurrentBrush;
    m_BrushWindow.m_CellSize = kBrushDialogCellSize;
    m_BrushWindow.m_PaletteWidth = kBrushDialogCellSize * BRUSHWINDOW_COLUMNS;
    m_BrushWindow.m_PaletteHeight = kBrushDialogCellSize * 3;
    CRect laidOut;
    // The template's rectangle has to be read before the palette is moved: MakeRoomForPalette
    // measures the growth against it.
    m_BrushWindow.GetWindowRect(&laidOut);
    ScreenToClient(&laidOut);
    m_BrushWindow.MoveWindow(4, 4, m_BrushWindow.m_PaletteWidth + 4, m_BrushWindow.m_PaletteHeight + 4);
    MakeRoomForPalette(laidOut);
    // The 3D view may have filled the palette already, for its keys: the list starts again from the defaults.
    m_BrushWindow.m_Brushes.clear();
    m_BrushWindow.ResetBrushes(pDoc->m_CurrentBrush.m_ID, pDoc->m_BrushFileNames[BRUSH_HEIGHT]);
    m_ToolTip.Create(this);
    m_ToolTip.Activate(TRUE);
    m_BrushWindow.AddToolTips(&m_ToolTip);
    // The brush keeps fractions and the sliders show percents, so 0.25 becomes 25. The rate begins
    // at 1 and the softness at 0.
    m_RateSlider.SetRange(1, 100);
    m_RateSlider.SetPos(static_cast<int>(pDoc->m_CurrentBrush.m_Rate * 100.0f));
    m_SoftnessSlider.SetRange(0, 100);
    m_SoftnessSlider.SetPos(static_cast<int>(pDoc->m_CurrentBrush.m_Softness * 100.0f));
    return TRUE;
}

// Compares the palette's present rectangle with its old one, both in client coordinates. If the
// bottom went from 100 to 140, a control at 110 moves to 150 and the window becomes 40 taller. A
// palette that became smaller changes nothing, because the differences stop at 0.
void CBrushDialog::MakeRoomForPalette(const CRect& laidOut)
{
    CRect palette;
    m_BrushWindow.GetWindowRect(&palette);
    ScreenToClient(&palette);
    const int down = std::max(0, palette.bottom - laidOut.bottom);
    const int across = std::max(0, palette.right - laidOut.right);
    if (down == 0 && across == 0)
        return;
    for (CWnd* pChild = GetWindow(GW_CHILD); pChild != nullptr; pChild = pChild->GetNextWindow(GW_HWNDNEXT))
    {
        CRect rect;
        pChild->GetWindowRect(&rect);
        ScreenToClient(&rect);
        // Only controls that began below the old palette move. SWP_NOZORDER also keeps the sibling
        // order that this loop is walking through.
        if (pChild->m_hWnd != m_BrushWindow.m_hWnd && rect.top >= laidOut.bottom)
            pChild->SetWindowPos(nullptr, rect.left, rect.top + down, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    CRect window;
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.Width() + across, window.Height() + down,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CBrushDialog::PreTranslateMessage(MSG* pMsg)
{
    // A tool tip control learns of the mouse only from the messages relayed to it. It has no
    // window if there was no document in OnInitDialog.
    if (m_ToolTip.GetSafeHwnd() != nullptr)
        m_ToolTip.RelayEvent(pMsg);
    return CDialog::PreTranslateMessage(pMsg);
}

void CBrushDialog::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    else if (pScrollBar != nullptr)
    {
        const UINT slider = static_cast<UINT>(pScrollBar->GetDlgCtrlID());
        // Any control other than the rate slider gets the softness position here, which does no
        // harm: ApplySlider turns away unknown numbers.
        const int position = slider == IDC_BRUSHRATE ? m_RateSlider.GetPos() : m_SoftnessSlider.GetPos();
        ApplySlider(*pDoc, slider, nSBCode, position);
    }
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CBrushDialog::ApplySlider(CMedDoc& doc, UINT slider, UINT code, int position)
{
    // The weights are built once, when the scrolling ends, and not at each step of a drag.
    if (code == SB_ENDSCROLL)
    {
        doc.m_CurrentBrush.BuildWeights();
        return;
    }
    // The codes let through are 2 to 5: page up, page down, thumb position and thumb track.
    if (code < SB_PAGEUP || code > SB_THUMBTRACK || (slider != IDC_BRUSHRATE && slider != IDC_BRUSHSOFTNESS))
        return;
    // The member pointer lets both sliders share the code below. Position 35 is stored as 0.35.
    float MedBrush::*value = slider == IDC_BRUSHRATE ? &MedBrush::m_Rate : &MedBrush::m_Softness;
    const float v = static_cast<float>(position) * 0.01f;
    doc.m_CurrentBrush.*value = v;
    for (MedBrush& brush : m_BrushWindow.m_Brushes)
        brush.*value = v;
    if (GetSafeHwnd() != nullptr)
        Invalidate();
}

// The base class is not called and the window is not destroyed, so the palette and its brushes are
// still there when it is shown again. The document's flag and the menu's check mark are cleared
// together so that they agree.
void CBrushDialog::OnClose()
{
    CMedDoc* pDoc = FindMainFrameDocument();
    CMenu* pTempMenu = g_pMainFrame != nullptr ? g_pMainFrame->GetMenu() : nullptr;
    if (pDoc == nullptr || pTempMenu == nullptr)
        V_Assert::RaiseAndBreak(pDoc == nullptr ? u"pDoc" : u"pTempMenu", V_THIS_FILE, __LINE__, u"");
    else
    {
        pDoc->m_ShowBrushesWindow = false;
        pTempMenu->CheckMenuItem(ID_SHOW_BRUSHES, MF_BYCOMMAND | MF_UNCHECKED);
    }
    ShowWindow(SW_HIDE);
}

void CBrushDialog::OnMouseMove(UINT nFlags, CPoint point)
{
    CDialog::OnMouseMove(nFlags, point);
    FocusToolWindow(this);
}
