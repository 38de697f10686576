/*
 * Declares the splitter window and the sizes it keeps for each row and column. The grid is fixed
 * by CreateStatic; after that the size setters store wishes, RecalcLayout turns them into actual
 * sizes, and the getters report those.
 */
#pragma once
// A static splitter: a grid of panes with bars between them that the user drags; panes are views made by class
// and can be deleted and replaced while the program runs.

#include "mfc/window/CWnd.h"

#include <vector>

struct CCreateContext;

class CSplitterWnd : public CWnd
{
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    virtual BOOL CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit,
                            CCreateContext* pContext);
    virtual void DeleteView(int row, int col);
    CWnd* GetPane(int row, int col) const;
    // One ID per cell, counted from AFX_IDW_PANE_FIRST with 16 places per row: row 1, column 2 is
    // offset 18. IsChildPane reverses it, so both must change together.
    int IdFromRowCol(int row, int col) const { return static_cast<int>(AFX_IDW_PANE_FIRST) + row * 16 + col; }
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    virtual void RecalcLayout();
    virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
    virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);

    void OnPaint();
    void OnSize(UINT nType, int cx, int cy);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);

    int m_cxSplitter = 7;
    int m_cySplitter = 7;

protected:
    // nIdealSize is what the caller or a drag asked for, nCurSize is what the last layout gave,
    // and nMinSize limits a drag only.
    struct RowColInfo
    {
        int nMinSize = 0;
        int nIdealSize = 0;
        int nCurSize = 0;
    };
    // The bar under a point: column bar index (>= 0) or -1.
    int HitColumnBar(CPoint point) const;
    int HitRowBar(CPoint point) const;
    int m_nRows = 0;
    int m_nCols = 0;
    std::vector<RowColInfo> m_Rows;
    std::vector<RowColInfo> m_Cols;
    // The bar being dragged, by the index of the column or row before it; -1 when there is none.
    int m_nTrackColumn = -1;
    int m_nTrackRow = -1;
    int m_nTrackOffset = 0;

    DECLARE_MESSAGE_MAP()
};
