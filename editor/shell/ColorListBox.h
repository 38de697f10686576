#pragma once
// The history window's list: one line per history entry with its command's icon. Done entries are drawn on the
// face colours, the current one highlighted, and the undone ones after it greyed with faded icons.

#include "mfc/Mfc.h"

class CMedDoc;

class CColorListBox : public CListBox
{
public:
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

    // The 3D view's history icons, by a command's icon index; none draws no icons.
    CImageList* m_pImageList = nullptr;
    CMedDoc* m_pDoc = nullptr;
};
