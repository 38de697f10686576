#include "editor/shell/RasterView.h"

IMPLEMENT_DYNCREATE(CRasterView, CView)

CRasterView::CRasterView()
{
    m_TouchedLakeIDs.Init(128, 128);
}

void CRasterView::OnDraw(CDC* pDC)
{
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(64, 64, 64));
}
