/*
 * Carries one integer between m_GroupID and its edit box, so the caller sets the member before
 * opening and reads it after OK.
 */
#include "editor/markup/RoadblockRegionPropsDlg.h"

#include "editor/resources/PassabilityPanelResources.h"

IMPLEMENT_DYNAMIC(CRoadblockRegionPropsDlg, CDialog)

BEGIN_MESSAGE_MAP(CRoadblockRegionPropsDlg, CDialog)
END_MESSAGE_MAP()

CRoadblockRegionPropsDlg::CRoadblockRegionPropsDlg(CWnd* pParent) : CDialog(IDD_ROADBLOCKREGIONPROPS, pParent) {}

void CRoadblockRegionPropsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_ROADBLOCKGROUPID, m_GroupID);
}

BOOL CRoadblockRegionPropsDlg::OnInitDialog()
{
    // The base call fills the box through DoDataExchange.
    CDialog::OnInitDialog();
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}
