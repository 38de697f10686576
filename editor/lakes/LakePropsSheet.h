#pragma once
// The lake property sheet: its General page edits one lake of the document in place while it runs modally.

#include "editor/lakes/LakePropsGeneral.h"
#include "mfc/Mfc.h"

#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class CMedDoc;

class CLakePropsSheet : public CPropertySheet
{
    DECLARE_DYNAMIC(CLakePropsSheet)
public:
    CLakePropsSheet(LPCTSTR pszCaption, CWnd* pParentWnd, CMedDoc* pDoc);

    // Moving the sheet uncovers the 3D view, which draws again.
    void OnMove(int x, int y);

    CLakePropsGeneral m_General;
    CMedDoc* m_pDoc = nullptr;
    uint32_t m_LakeID = V_MAX_ULONG;

protected:
    DECLARE_MESSAGE_MAP()
};
