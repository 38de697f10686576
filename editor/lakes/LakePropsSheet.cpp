/*
 * Ties the General page to a document and redraws the document's view whenever the sheet moves.
 * The constructor passes on the document but no lake ID, which the page needs before it opens.
 */
#include "editor/lakes/LakePropsSheet.h"

#include "editor/document/CMedDoc.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"

IMPLEMENT_DYNAMIC(CLakePropsSheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CLakePropsSheet, CPropertySheet)
ON_WM_MOVE()
END_MESSAGE_MAP()

CLakePropsSheet::CLakePropsSheet(LPCTSTR pszCaption, CWnd* pParentWnd, CMedDoc* pDoc)
    : CPropertySheet(pszCaption, pParentWnd)
{
    if (pDoc == nullptr)
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
    m_pDoc = pDoc;
    // AddPage keeps a pointer, so the page is a member and lives as long as the sheet.
    AddPage(&m_General);
    m_General.m_pDoc = pDoc;
}

void CLakePropsSheet::OnMove(int x, int y)
{
    CPropertySheet::OnMove(x, y);
    if (m_pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pDoc", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (m_pDoc->m_pRasterView != nullptr)
    {
        m_pDoc->m_pRasterView->RequestRedraw();
        m_pDoc->m_pRasterView->Invalidate(TRUE);
    }
}
