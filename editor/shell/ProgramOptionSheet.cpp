#include "editor/shell/ProgramOptionSheet.h"

namespace
{
// The framework's Apply button.
constexpr UINT kApplyNow = 12321;
} // namespace

BEGIN_MESSAGE_MAP(CProgramOptionSheet, CPropertySheet)
ON_COMMAND(kApplyNow, OnApplyNow)
END_MESSAGE_MAP()

CProgramOptionSheet::CProgramOptionSheet(LPCTSTR caption, CWnd* pParentWnd, CMedDoc* pDoc, UINT selectPage)
    : CPropertySheet(caption, pParentWnd, selectPage)
{
    AddPage(&m_ViewOptions);
    m_ViewOptions.m_pDoc = pDoc;
}

void CProgramOptionSheet::OnApplyNow()
{
    // Every change has taken effect already.
}
