/*
 * Lays out a grid of child windows with draggable bars between them. CreateStatic fixes the grid's
 * size and makes the window, then CreateView fills the cells one by one. RecalcLayout turns ideal
 * sizes into current sizes and moves the panes; creating a pane, resizing the window and dragging
 * a bar all end in it, while painting and hit testing read the current sizes it left. Panes are
 * not kept in a table: they are found by control ID among the window's children.
 */
#include "mfc/app/CSplitterWnd.h"

#include <algorithm>

#include "mfc/app/CDocTemplate.h"
#include "mfc/app/CFrameWnd.h"
#include "mfc/app/CView.h"
#include "mfc/gdi/CDC.h"
#include "mfc/window/AfxUser32.h"

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CSplitterWnd::CSplitterWnd() = default;
CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    // Sixteen is the stride of the pane IDs: IdFromRowCol gives row * 16 + col, so a column index
    // of 16 would share its ID with column 0 of the next row.
    if (nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16)
        return FALSE;
    m_nRows = nRows;
    m_nCols = nCols;
    // The tables are sized before the window exists, so a size message during creation already
    // finds one entry per row and column.
    m_Rows.assign(static_cast<size_t>(nRows), RowColInfo());
    m_Cols.assign(static_cast<size_t>(nCols), RowColInfo());
    return CWnd::CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS), nullptr, dwStyle | WS_CHILD, CRect(0, 0, 0, 0),
                          pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit,
                              CCreateContext* pContext)
{
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || GetPane(row, col) != nullptr)
        return FALSE;
    // The size belongs to the whole column and row, so the pane created last decides: widths of
    // 200 for (0, 1) and then 150 for (1, 1) leave column 1 with an ideal width of 150.
    m_Cols[static_cast<size_t>(col)].nIdealSize = sizeInit.cx;
    m_Rows[static_cast<size_t>(row)].nIdealSize = sizeInit.cy;
    CObject* object = pViewClass != nullptr ? pViewClass->CreateObject() : nullptr;
    auto* wnd = dynamic_cast<CWnd*>(object);
    if (wnd == nullptr)
    {
        delete object;
        return FALSE;
    }
    const CRect rect(0, 0, sizeInit.cx, sizeInit.cy);
    if (!wnd->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, this, static_cast<UINT>(IdFromRowCol(row, col)),
                     pContext))
        return FALSE;
    RecalcLayout();
    return TRUE;
}

void CSplitterWnd::DeleteView(int row, int col)
{
    CWnd* pane = GetPane(row, col);
    if (pane == nullptr)
        return;
    // The frame must let go of the view before its window is destroyed, or it would keep a pointer
    // to a view that deletes itself in PostNcDestroy.
    if (CFrameWnd* frame = GetParentFrame(); frame != nullptr && frame->GetActiveView() == pane)
        frame->SetActiveView(nullptr, FALSE);
    pane->DestroyWindow();
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    return GetDlgItem(IdFromRowCol(row, col));
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol)
{
    if (pWnd == nullptr || pWnd->GetParent() != this)
        return FALSE;
    // The inverse of IdFromRowCol: an offset of 35 is row 2, column 3. Negative offsets are
    // refused first, because -5 / 16 rounds to 0 and would pass as row 0.
    const int id = pWnd->GetDlgCtrlID() - static_cast<int>(AFX_IDW_PANE_FIRST);
    if (id < 0 || id / 16 >= m_nRows || id % 16 >= m_nCols)
        return FALSE;
    if (pRow != nullptr)
        *pRow = id / 16;
    if (pCol != nullptr)
        *pCol = id % 16;
    return TRUE;
}

// Only stores the sizes; the panes move at the next RecalcLayout.
void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    if (col < 0 || col >= m_nCols)
        return;
    m_Cols[static_cast<size_t>(col)].nIdealSize = cxIdeal;
    m_Cols[static_cast<size_t>(col)].nMinSize = cxMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    cxCur = cxMin = 0;
    if (col < 0 || col >= m_nCols)
        return;
    cxCur = m_Cols[static_cast<size_t>(col)].nCurSize;
    cxMin = m_Cols[static_cast<size_t>(col)].nMinSize;
}

void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    if (row < 0 || row >= m_nRows)
        return;
    m_Rows[static_cast<size_t>(row)].nIdealSize = cyIdeal;
    m_Rows[static_cast<size_t>(row)].nMinSize = cyMin;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    cyCur = cyMin = 0;
    if (row < 0 || row >= m_nRows)
        return;
    cyCur = m_Rows[static_cast<size_t>(row)].nCurSize;
    cyMin = m_Rows[static_cast<size_t>(row)].nMinSize;
}

namespace
{
// Every pane but the last gets its ideal size (at least 0, and none beyond what is left); the last takes the rest.
void Layout(std::vector<int>& current, const std::vector<int>& ideal, int total, int bar)
{
    int left = total;
    for (size_t i = 0; i < current.size(); ++i)
    {
        if (i + 1 == current.size())
        {
            current[i] = std::max(left, 0);
            break;
        }
        // For two panes, a total of 300 and a bar of 7, an ideal of 100 leaves 193 for the last
        // pane; an ideal of 400 is cut to 293 and leaves 0. The inner max keeps the upper bound
        // from going below 0, which std::clamp does not allow.
        current[i] = std::clamp(ideal[i], 0, std::max(left - bar, 0));
        left -= current[i] + bar;
    }
}
} // namespace

void CSplitterWnd::RecalcLayout()
{
    if (m_hWnd == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    std::vector<int> widths(static_cast<size_t>(m_nCols)), heights(static_cast<size_t>(m_nRows));
    std::vector<int> idealWidths, idealHeights;
    for (const RowColInfo& c : m_Cols)
        idealWidths.push_back(c.nIdealSize);
    for (const RowColInfo& r : m_Rows)
        idealHeights.push_back(r.nIdealSize);
    Layout(widths, idealWidths, client.Width(), m_cxSplitter);
    Layout(heights, idealHeights, client.Height(), m_cySplitter);
    int y = 0;
    for (int row = 0; row < m_nRows; ++row)
    {
        m_Rows[static_cast<size_t>(row)].nCurSize = heights[static_cast<size_t>(row)];
        int x = 0;
        for (int col = 0; col < m_nCols; ++col)
        {
            m_Cols[static_cast<size_t>(col)].nCurSize = widths[static_cast<size_t>(col)];
            if (CWnd* pane = GetPane(row, col))
                pane->MoveWindow(x, y, widths[static_cast<size_t>(col)], heights[static_cast<size_t>(row)], TRUE);
            x += widths[static_cast<size_t>(col)] + m_cxSplitter;
        }
        y += heights[static_cast<size_t>(row)] + m_cySplitter;
    }
    Invalidate(TRUE);
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd)
{
    CWnd* pane = pWnd != nullptr ? pWnd : GetPane(row, col);
    if (pane == nullptr)
        return;
    CFrameWnd* frame = GetParentFrame();
    // A view is made active through the frame, which tracks the active view; another kind of
    // window just gets the focus.
    if (frame != nullptr && pane->IsKindOf(RUNTIME_CLASS(CView)))
        frame->SetActiveView(static_cast<CView*>(pane));
    else
        pane->SetFocus();
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    CFrameWnd* frame = GetParentFrame();
    CWnd* view = frame != nullptr ? frame->GetActiveView() : nullptr;
    // The frame's active view may lie outside this splitter or deeper inside a pane; only a direct
    // child counts.
    if (view == nullptr || !IsChildPane(view, pRow, pCol))
        return nullptr;
    return view;
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    int x = 0;
    for (int col = 0; col + 1 < m_nCols; ++col)
    {
        x += m_Cols[static_cast<size_t>(col)].nCurSize;
        CRect bar(x, 0, x + m_cxSplitter, client.bottom);
        dc.FillSolidRect(&bar, ::GetSysColor(COLOR_BTNFACE));
        dc.Draw3dRect(&bar, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
        x += m_cxSplitter;
    }
    int y = 0;
    // Row bars are drawn second and so cover the column bars where they cross.
    for (int row = 0; row + 1 < m_nRows; ++row)
    {
        y += m_Rows[static_cast<size_t>(row)].nCurSize;
        CRect bar(0, y, client.right, y + m_cySplitter);
        dc.FillSolidRect(&bar, ::GetSysColor(COLOR_BTNFACE));
        dc.Draw3dRect(&bar, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
        y += m_cySplitter;
    }
}

void CSplitterWnd::OnSize(UINT, int, int)
{
    RecalcLayout();
}

int CSplitterWnd::HitColumnBar(CPoint point) const
{
    int x = 0;
    for (int col = 0; col + 1 < m_nCols; ++col)
    {
        x += m_Cols[static_cast<size_t>(col)].nCurSize;
        // The right edge is excluded, as in the painted rectangle: after a first column of 100, x
        // from 100 to 106 hits the bar and 107 belongs to the next pane.
        if (point.x >= x && point.x < x + m_cxSplitter)
            return col;
        x += m_cxSplitter;
    }
    return -1;
}

int CSplitterWnd::HitRowBar(CPoint point) const
{
    int y = 0;
    for (int row = 0; row + 1 < m_nRows; ++row)
    {
        y += m_Rows[static_cast<size_t>(row)].nCurSize;
        if (point.y >= y && point.y < y + m_cySplitter)
            return row;
        y += m_cySplitter;
    }
    return -1;
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    m_nTrackColumn = HitColumnBar(point);
    // Where two bars cross, the column bar wins, and at most one of the two indices is set.
    m_nTrackRow = m_nTrackColumn < 0 ? HitRowBar(point) : -1;
    if (m_nTrackColumn < 0 && m_nTrackRow < 0)
        return;
    int start = 0;
    if (m_nTrackColumn >= 0)
    {
        for (int col = 0; col < m_nTrackColumn; ++col)
            start += m_Cols[static_cast<size_t>(col)].nCurSize + m_cxSplitter;
        // How far into the bar it was gripped: a press at x = 103 on a bar that starts at 100
        // gives 3. OnMouseMove subtracts it, so the bar does not jump to the pointer.
        m_nTrackOffset = point.x - start - m_Cols[static_cast<size_t>(m_nTrackColumn)].nCurSize;
    }
    else
    {
        for (int row = 0; row < m_nTrackRow; ++row)
            start += m_Rows[static_cast<size_t>(row)].nCurSize + m_cySplitter;
        m_nTrackOffset = point.y - start - m_Rows[static_cast<size_t>(m_nTrackRow)].nCurSize;
    }
    SetCapture();
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (GetCapture() != this)
        return;
    if (m_nTrackColumn >= 0)
    {
        int start = 0;
        for (int col = 0; col < m_nTrackColumn; ++col)
            start += m_Cols[static_cast<size_t>(col)].nCurSize + m_cxSplitter;
        RowColInfo& info = m_Cols[static_cast<size_t>(m_nTrackColumn)];
        // Dragged on to x = 150 with a grip of 3, the first column's ideal becomes 147, or its
        // minimum if that is larger. The minimum is applied here and not in Layout, so a small
        // window can still squeeze a column below it.
        info.nIdealSize = std::max(point.x - start - m_nTrackOffset, info.nMinSize);
        RecalcLayout();
    }
    else if (m_nTrackRow >= 0)
    {
        int start = 0;
        for (int row = 0; row < m_nTrackRow; ++row)
            start += m_Rows[static_cast<size_t>(row)].nCurSize + m_cySplitter;
        RowColInfo& info = m_Rows[static_cast<size_t>(m_nTrackRow)];
        info.nIdealSize = std::max(point.y - start - m_nTrackOffset, info.nMinSize);
        RecalcLayout();
    }
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    if (GetCapture() == this)
        ReleaseCapture();
    m_nTrackColumn = m_nTrackRow = -1;
}

BOOL CSplitterWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return FALSE;
}
