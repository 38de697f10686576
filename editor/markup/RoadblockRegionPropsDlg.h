#pragma once
// Asks for the roadblock group ID of a region or of a whole group; a text that is not an integer is refused before
// OK closes it.

#include "mfc/Mfc.h"

class CRoadblockRegionPropsDlg : public CDialog
{
    DECLARE_DYNAMIC(CRoadblockRegionPropsDlg)
public:
    explicit CRoadblockRegionPropsDlg(CWnd* pParent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    int m_GroupID = 0;

    DECLARE_MESSAGE_MAP()
};
