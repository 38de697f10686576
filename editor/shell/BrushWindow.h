#pragma once
// The brush palette: every available brush as a square cell, four to a row, the selected one drawn white. A click
// selects a brush for every brush tool; the 3D view's '[' and ']' step through the same list. A right click offers
// "&Options", which edits the selected brush; each cell's tool tip is its brush's name.

#include "editor/document/MedBrush.h"
#include "editor/shell/BrushOptionsDialog.h"

#include "mfc/Mfc.h"

#include <cstdint>
#include <vector>

class CMedDoc;

class CBrushWindow : public CStatic
{
public:
    CBrushWindow();
    ~CBrushWindow() override;

    // Appends the twelve default brushes, each with its weights, and makes 12 the last id. The list is not emptied
    // first.
    void BuildDefaultBrushes();
    // The default list, with the brush of the id selected and applied. The brush file is named by the settings but
    // never read: the list is always the default one.
    void ResetBrushes(uint32_t brushID, const V_String& brushFile);
    // The selected brush, its weights built again, becomes the document's current brush; nothing without a
    // document or for an id not in the list.
    void ApplyCurrentBrush();
    void ApplyCurrentBrush(CMedDoc* pDoc);
    // The brush of the id, or null.
    MedBrush* FindBrush(uint32_t brushID);
    // The index of the cell at a client point, or -1 past the last brush.
    int32_t GetCellAt(CPoint point) const;
    // Selects the brush of a cell, as a click there does; false for a point past the last brush.
    bool SelectCell(CMedDoc* pDoc, CPoint point);
    // The cell of the n-th brush, in client pixels.
    CRect GetCellRect(size_t n) const;
    // The brush of the id through the options dialog: the edited copy on OK, the brush as it was on Cancel; false
    // without a document or for an id not in the list.
    bool EditBrushOptions(uint32_t brushID, MedBrush& brush);
    // One tool per brush, its cell and name; only the first control given is kept.
    void AddToolTips(CToolTipCtrl* pToolTip);

    void OnPaint();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // Owned by the brushes window.
    CToolTipCtrl* m_pToolTip = nullptr;
    // Ascending id order.
    std::vector<MedBrush> m_Brushes;
    CBrushOptionsDialog m_OptionsDialog;
    CMenu m_ContextMenu;
    int32_t m_CellSize = 30;
    int32_t m_PaletteWidth = 120;
    int32_t m_PaletteHeight = 90;
    uint32_t m_CurrentBrushID = 0;
    uint32_t m_PreviousBrushID = 0;
    uint32_t m_LastBrushID = 0;

    DECLARE_MESSAGE_MAP()
};

// The cells in a row of the palette.
inline constexpr int32_t BRUSHWINDOW_COLUMNS = 4;
