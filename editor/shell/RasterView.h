#pragma once
// The 3D view's pane. Until the engine's view is in the tree it is an empty view of the desktop's dark grey, so the
// frame around it can be laid out, shown and closed.

#include "mfc/Mfc.h"

class CRasterView : public CView
{
    DECLARE_DYNCREATE(CRasterView)
public:
    void OnDraw(CDC* pDC) override;
};
