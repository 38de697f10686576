#pragma once
// The "Program Options" sheet, run modally from the Map menu, with its one page "View".

#include "editor/shell/ViewOptions.h"

#include "mfc/Mfc.h"

class CMedDoc;

// The "Program Options" sheet with its one page.
class CProgramOptionSheet : public CPropertySheet
{
public:
    CProgramOptionSheet(LPCTSTR caption, CWnd* pParentWnd, CMedDoc* pDoc, UINT selectPage = 0);
    void OnApplyNow();

    CViewOptions m_ViewOptions;

    DECLARE_MESSAGE_MAP()
};
