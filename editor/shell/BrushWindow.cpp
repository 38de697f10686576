/*
 * Keeps the list of brushes, draws it as a grid of cells and copies the selected brush into the
 * document. Selection is held as a brush id rather than an index, so it survives the erase and
 * insert that follow an edit. Clicks, resets and edits all end in ApplyCurrentBrush, which looks
 * the id up, rebuilds the weights and hands the document its own copy. A change to a listed brush
 * therefore reaches the document at the next apply.
 */
#include "editor/shell/BrushWindow.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/MainFrame.h"

#include "V_Standard/system/V_Assert.h"

#include <algorithm>
#include <cstdio>

BEGIN_MESSAGE_MAP(CBrushWindow, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

namespace
{
struct DefaultBrushShape
{
    uint32_t m_Width;
    uint32_t m_Height;
};

// Ids 1 to 12 in order.
constexpr DefaultBrushShape kDefaultBrushes[] = {{2, 2},   {4, 4},   {8, 8},  {12, 12}, {16, 16}, {20, 20},
                                                 {24, 24}, {28, 28}, {3, 16}, {3, 28},  {16, 3},  {28, 3}};

} // namespace

CBrushWindow::CBrushWindow() = default;

CBrushWindow::~CBrushWindow() = default;

void CBrushWindow::BuildDefaultBrushes()
{
    uint32_t id = 0;
    for (const DefaultBrushShape& shape : kDefaultBrushes)
    {
        // Ids start at 1, so the initial m_CurrentBrushID of 0 matches none of these brushes. The
        // rising ids also give the list the order that OnCommand's binary search relies on.
        MedBrush brush(++id);
        brush.m_Width = shape.m_Width;
        brush.m_Height = shape.m_Height;
        if (shape.m_Width == shape.m_Height)
            brush.m_Name.Format(u"%d", static_cast<int>(shape.m_Width));
        else
            brush.m_Name.Format(u"%dx%d", static_cast<int>(shape.m_Width), static_cast<int>(shape.m_Height));
        brush.BuildWeights();
        m_Brushes.push_back(brush);
    }
    m_LastBrushID = id;
}

void CBrushWindow::ResetBrushes(uint32_t brushID, const V_String&)
{
    BuildDefaultBrushes();
    m_CurrentBrushID = brushID;
    m_PreviousBrushID = brushID;
    ApplyCurrentBrush();
}

// The pointer leads into m_Brushes, so it is good until the next push_back, insert or erase.
MedBrush* CBrushWindow::FindBrush(uint32_t brushID)
{
    const auto found =
        std::find_if(m_Brushes.begin(), m_Brushes.end(), [brushID](const MedBrush& b) { return b.m_ID == brushID; });
    return found != m_Brushes.end() ? &*found : nullptr;
}

void CBrushWindow::ApplyCurrentBrush()
{
    ApplyCurrentBrush(FindMainFrameDocument());
}

void CBrushWindow::ApplyCurrentBrush(CMedDoc* pDoc)
{
    MedBrush* pBrush = FindBrush(m_CurrentBrushID);
    if (pDoc == nullptr || pBrush == nullptr)
        return;
    // The weights are built before the copy is made, so the document's brush carries weights that
    // match the size, falloff and other values just edited.
    pBrush->BuildWeights();
    pDoc->m_CurrentBrush = *pBrush;
}

int32_t CBrushWindow::GetCellAt(CPoint point) const
{
    // Without the right-hand limit, a point beyond the fourth column would count as a cell of the
    // next row: with cells of 30, x = 125 gives column 4, which is the first cell one row down.
    if (m_CellSize <= 0 || point.x < 0 || point.y < 0 || point.x >= m_CellSize * BRUSHWINDOW_COLUMNS)
        return -1;
    // With cells of 30, the point (65, 40) is column 2 of row 1, so 2 + 1 * 4 = 6, the seventh
    // brush.
    const int32_t cell = point.x / m_CellSize + point.y / m_CellSize * BRUSHWINDOW_COLUMNS;
    return cell < static_cast<int32_t>(m_Brushes.size()) ? cell : -1;
}

bool CBrushWindow::SelectCell(CMedDoc* pDoc, CPoint point)
{
    const int32_t cell = GetCellAt(point);
    if (cell < 0)
        return false;
    // Clicking the brush that is already selected makes the previous and current ids equal.
    m_PreviousBrushID = m_CurrentBrushID;
    m_CurrentBrushID = m_Brushes[static_cast<size_t>(cell)].m_ID;
    ApplyCurrentBrush(pDoc);
    // The selection also works before the window exists; there is just nothing to repaint then.
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
    return true;
}

CRect CBrushWindow::GetCellRect(size_t n) const
{
    const int column = static_cast<int>(n) % BRUSHWINDOW_COLUMNS;
    const int row = static_cast<int>(n) / BRUSHWINDOW_COLUMNS;
    return CRect(column * m_CellSize, row * m_CellSize, (column + 1) * m_CellSize, (row + 1) * m_CellSize);
}

// True means that brush was filled, not that the user pressed OK: after Cancel the caller gets the
// unchanged copy. The list itself is left alone here; OnCommand stores the result.
bool CBrushWindow::EditBrushOptions(uint32_t brushID, MedBrush& brush)
{
    CMedDoc* pDoc = FindMainFrameDocument();
    if (pDoc == nullptr)
        return false;
    const MedBrush* pListed = FindBrush(brushID);
    if (pListed == nullptr)
    {
        V_Assert::RaiseAndBreak(u"Didn't find brush in List", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    brush = *pListed;
    m_OptionsDialog.m_Brush = brush;
    m_OptionsDialog.m_pDoc = pDoc;
    if (m_OptionsDialog.DoModal() == IDOK)
    {
        brush = m_OptionsDialog.m_Brush;
        // The brush id is also the tool id AddToolTips registered, which is how the new name finds
        // its cell.
        if (m_pToolTip != nullptr && m_pToolTip->GetSafeHwnd() != nullptr)
            m_pToolTip->UpdateTipText(brush.m_Name.GetBuffer(), this, brush.m_ID);
    }
    return true;
}

void CBrushWindow::AddToolTips(CToolTipCtrl* pToolTip)
{
    // Later calls return here, so the brushes have to be in the list by the first call; the cell
    // rectangles are also fixed at that point.
    if (m_pToolTip != nullptr || pToolTip == nullptr)
        return;
    m_pToolTip = pToolTip;
    for (size_t n = 0; n < m_Brushes.size(); ++n)
    {
        const CRect cell = GetCellRect(n);
        m_pToolTip->AddTool(this, m_Brushes[n].m_Name.GetBuffer(), &cell, m_Brushes[n].m_ID);
    }
}

void CBrushWindow::OnPaint()
{
    CPaintDC dc(this);
    CBrush black(RGB(0, 0, 0));
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (size_t n = 0; n < m_Brushes.size(); ++n)
    {
        const CRect cell = GetCellRect(n);
        dc.FillSolidRect(&cell, face);
        dc.FrameRect(&cell, &black);
        MedBrush& brush = m_Brushes[n];
        brush.DrawPreview(dc, cell, brush.m_ID == m_CurrentBrushID ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    CRect client;
    GetClientRect(&client);
    dc.FrameRect(&client, &black);
}

void CBrushWindow::OnLButtonDown(UINT, CPoint point)
{
    SelectCell(FindMainFrameDocument(), point);
}

// The click's position places the menu but selects nothing: the options apply to the brush already
// selected, whichever cell was clicked.
void CBrushWindow::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (m_ContextMenu.GetSafeHmenu() == nullptr)
        m_ContextMenu.LoadMenu(IDR_BRUSHMENU);
    CMenu* pPopup = m_ContextMenu.GetSubMenu(0);
    if (pPopup == nullptr)
        V_Assert::RaiseAndBreak(u"Get Menu failed to get a menu.", V_THIS_FILE, __LINE__, u"");
    else
    {
        CPoint screen = point;
        ClientToScreen(&screen);
        pPopup->TrackPopupMenu(TPM_LEFTALIGN | TPM_LEFTBUTTON, screen.x, screen.y, this);
    }
    ApplyCurrentBrush();
    Invalidate(FALSE);
    CStatic::OnRButtonDown(nFlags, point);
}

BOOL CBrushWindow::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == ID_BRUSH_OPTIONS)
    {
        MedBrush brush;
        if (EditBrushOptions(m_CurrentBrushID, brush))
        {
            // Put back in its id's place, so it keeps its cell.
            const auto found = std::find_if(m_Brushes.begin(), m_Brushes.end(),
                                            [&brush](const MedBrush& b) { return b.m_ID == brush.m_ID; });
            if (found == m_Brushes.end())
                V_Assert::RaiseAndBreak(u"Didn't find brush in List", V_THIS_FILE, __LINE__, u"");
            else
            {
                // Erasing makes the iterator invalid, so the place is searched again. With id 5
                // taken out, lower_bound stops at id 6 and the edited brush goes in before it,
                // which keeps the ids ascending.
                m_Brushes.erase(found);
                const auto at = std::lower_bound(m_Brushes.begin(), m_Brushes.end(), brush,
                                                 [](const MedBrush& a, const MedBrush& b) { return a.m_ID < b.m_ID; });
                m_Brushes.insert(at, brush);
                // The menu's command arrives after the menu's own apply: the edited brush reaches the document here.
                ApplyCurrentBrush();
            }
        }
    }
    Invalidate(FALSE);
    return CStatic::OnCommand(wParam, lParam);
}

void CBrushWindow::OnMouseMove(UINT nFlags, CPoint point)
{
    CStatic::OnMouseMove(nFlags, point);
    FocusToolWindow(GetParent());
}
