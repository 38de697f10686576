#include "editor/shell/BrushWindow.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/MainFrame.h"


#include <algorithm>
#include <cstdio>

BEGIN_MESSAGE_MAP(CBrushWindow, CStatic)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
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

// A colour between the button face (weight 0) and the full colour (weight 1).
COLORREF BrushWindowBlend(COLORREF colour, COLORREF face, float weight)
{
    const float w = std::clamp(weight, 0.0f, 1.0f);
    const auto mix = [w](uint32_t a, uint32_t b)
    { return static_cast<uint32_t>(static_cast<float>(a) * w + static_cast<float>(b) * (1.0f - w)); };
    return RGB(mix(GetRValue(colour), GetRValue(face)), mix(GetGValue(colour), GetGValue(face)),
               mix(GetBValue(colour), GetBValue(face)));
}

// The brush's weights one pixel each, centred in the cell.
void BrushWindowDrawPreview(CDC& dc, const CRect& cell, const MedBrush& brush, COLORREF colour)
{
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const int left = cell.left + (cell.Width() - static_cast<int>(brush.m_Width)) / 2;
    const int top = cell.top + (cell.Height() - static_cast<int>(brush.m_Height)) / 2;
    for (uint32_t row = 0; row < brush.m_Height; ++row)
        for (uint32_t column = 0; column < brush.m_Width; ++column)
        {
            const int x = left + static_cast<int>(column);
            const int y = top + static_cast<int>(row);
            if (cell.PtInRect(CPoint(x, y)))
                dc.SetPixel(x, y, BrushWindowBlend(colour, face, brush.GetWeight(column, row)));
        }
}
} // namespace

CBrushWindow::CBrushWindow() = default;

CBrushWindow::~CBrushWindow() = default;

void CBrushWindow::BuildDefaultBrushes()
{
    uint32_t id = 0;
    for (const DefaultBrushShape& shape : kDefaultBrushes)
    {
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
    pBrush->BuildWeights();
    pDoc->m_CurrentBrush = *pBrush;
}

int32_t CBrushWindow::GetCellAt(CPoint point) const
{
    if (m_CellSize <= 0 || point.x < 0 || point.y < 0 || point.x >= m_CellSize * BRUSHWINDOW_COLUMNS)
        return -1;
    const int32_t cell = point.x / m_CellSize + point.y / m_CellSize * BRUSHWINDOW_COLUMNS;
    return cell < static_cast<int32_t>(m_Brushes.size()) ? cell : -1;
}

bool CBrushWindow::SelectCell(CMedDoc* pDoc, CPoint point)
{
    const int32_t cell = GetCellAt(point);
    if (cell < 0)
        return false;
    m_PreviousBrushID = m_CurrentBrushID;
    m_CurrentBrushID = m_Brushes[static_cast<size_t>(cell)].m_ID;
    ApplyCurrentBrush(pDoc);
    if (GetSafeHwnd() != nullptr)
        Invalidate(FALSE);
    return true;
}

void CBrushWindow::OnPaint()
{
    CPaintDC dc(this);
    CBrush black(RGB(0, 0, 0));
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    for (size_t n = 0; n < m_Brushes.size(); ++n)
    {
        const int column = static_cast<int>(n) % BRUSHWINDOW_COLUMNS;
        const int row = static_cast<int>(n) / BRUSHWINDOW_COLUMNS;
        const CRect cell(column * m_CellSize, row * m_CellSize, (column + 1) * m_CellSize, (row + 1) * m_CellSize);
        dc.FillSolidRect(&cell, face);
        dc.FrameRect(&cell, &black);
        const MedBrush& brush = m_Brushes[n];
        BrushWindowDrawPreview(dc, cell, brush, brush.m_ID == m_CurrentBrushID ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
    CRect client;
    GetClientRect(&client);
    dc.FrameRect(&client, &black);
}

void CBrushWindow::OnLButtonDown(UINT, CPoint point)
{
    SelectCell(FindMainFrameDocument(), point);
}

void CBrushWindow::OnMouseMove(UINT nFlags, CPoint point)
{
    CStatic::OnMouseMove(nFlags, point);
    FocusToolWindow(GetParent());
}
