// The 3D view's tool windows: modeless windows without a parent, made once at the view's first update and placed
// where the settings last saw them.

#include "editor/shell/RasterView.h"

#include "editor/document/CMedDoc.h"

void CRasterView::CreateToolWindows(CMedDoc& doc)
{
    // The brush keys step through the palette whether or not its window is made.
    CBrushWindow& palette = m_BrushDialog.m_BrushWindow;
    if (palette.m_Brushes.empty())
    {
        palette.ResetBrushes(doc.m_CurrentBrush.m_ID, doc.m_BrushFileNames[BRUSH_HEIGHT]);
        palette.ApplyCurrentBrush(&doc);
    }
}
