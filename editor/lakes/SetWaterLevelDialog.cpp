/*
 * Keeps m_WaterLevel and the text of the edit box in step. The number is written to the box when
 * the dialog opens and after each arrow step, and the text is read back when the box loses focus.
 */
#include "editor/lakes/SetWaterLevelDialog.h"

#include "editor/resources/LakePanelResources.h"

#include "V_Standard/text/V_String.h"
#include "V_Standard/text/V_WideChar.h"

namespace
{
constexpr float kWaterLevelStep = 0.1f;
constexpr int kWaterLevelDecimals = 5;
} // namespace

IMPLEMENT_DYNAMIC(CSetWaterLevelDialog, CDialog)

BEGIN_MESSAGE_MAP(CSetWaterLevelDialog, CDialog)
ON_NOTIFY(UDN_DELTAPOS, IDC_WATERLEVELSPIN, OnDeltaposWaterLevel)
ON_EN_KILLFOCUS(IDC_WATERLEVEL, OnKillfocusWaterLevel)
END_MESSAGE_MAP()

CSetWaterLevelDialog::CSetWaterLevelDialog(CWnd* pParent) : CDialog(IDD_SETWATERLEVEL, pParent) {}

// Only the control is bound here. The number itself does not pass through the data exchange;
// ShowWaterLevel and OnKillfocusWaterLevel carry it.
void CSetWaterLevelDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_WATERLEVEL, m_WaterLevelEdit);
}

BOOL CSetWaterLevelDialog::OnInitDialog()
{
    // The base call runs the data exchange that attaches m_WaterLevelEdit, so ShowWaterLevel has
    // to come after it.
    CDialog::OnInitDialog();
    ShowWaterLevel();
    CenterWindow();
    ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

void CSetWaterLevelDialog::ShowWaterLevel()
{
    V_String text;
    text.SetDouble(m_WaterLevel, kWaterLevelDecimals);
    m_WaterLevelEdit.SetWindowText(text.GetBuffer());
}

void CSetWaterLevelDialog::OnDeltaposWaterLevel(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    // The arrow up gives a negative change.
    m_WaterLevel += reinterpret_cast<const NMUPDOWN*>(pNMHDR)->iDelta < 0 ? kWaterLevelStep : -kWaterLevelStep;
    ShowWaterLevel();
}

void CSetWaterLevelDialog::OnKillfocusWaterLevel()
{
    CString text;
    m_WaterLevelEdit.GetWindowText(text);
    m_WaterLevel = static_cast<float>(V_wcstod(text.GetString(), nullptr));
}
