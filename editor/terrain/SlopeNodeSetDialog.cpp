/*
 * Carries one name through a dialog: m_Name fills the field on opening and is read back on OK
 * alone, so cancelling leaves it unchanged.
 */
#include "editor/terrain/SlopeNodeSetDialog.h"

#include "editor/resources/TerrainResources.h"

IMPLEMENT_DYNAMIC(CSlopeNodeSetDialog, CDialog)

CSlopeNodeSetDialog::CSlopeNodeSetDialog(CWnd* pParent) : CDialog(IDD_SLOPENODESET, pParent) {}

void CSlopeNodeSetDialog::SetName(const V_String& name)
{
    m_Name = name.GetBuffer();
}

BOOL CSlopeNodeSetDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    CenterWindow();
    ShowWindow(SW_SHOW);
    SetDlgItemText(static_cast<int>(IDC_SLOPENODESETNAME), m_Name);
    return TRUE;
}

void CSlopeNodeSetDialog::OnOK()
{
    // Read before the base call, which ends the dialog.
    GetDlgItemText(static_cast<int>(IDC_SLOPENODESETNAME), m_Name);
    CDialog::OnOK();
}
