/*
 * Edits a path's name, total time, eye color and velocity curve in a dialog whose members are
 * filled before it opens and read back after OK. DoDataExchange moves the values both ways, and
 * OnOK can hold the dialog open while the typed name is already in the name pool.
 */
#include "editor/paths/PathPropsDlg.h"

#include "editor/paths/Editor_SplinePath.h"
#include "editor/resources/PathResources.h"
#include "editor/resources/SpawnPanelResources.h"

#include "V_Standard/system/V_Assert.h"

#include <string>

IMPLEMENT_DYNAMIC(CPathPropsDlg, CDialog)

BEGIN_MESSAGE_MAP(CPathPropsDlg, CDialog)
ON_BN_CLICKED(IDC_PATHPROPS_DEFAULTVELOCITY, OnDefaultVelocity)
ON_WM_PAINT()
END_MESSAGE_MAP()

CPathPropsDlg::CPathPropsDlg(UINT templateID, CWnd* pParent) : CDialog(templateID, pParent) {}

void CPathPropsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_PATHPROPS_VELOCITY, m_VelocityCtrl);
    DDX_Control(pDX, IDC_PATHPROPS_EYECOLOR, m_EyeColorSwatch);
    DDX_Text(pDX, IDC_PATHPROPS_NAME, m_ScriptName);
    DDX_Text(pDX, IDC_PATHPROPS_TOTALTIME, m_TotalTime);
    // The splines take no time of 0: it is 1 ms, as everywhere else a path's time comes in.
    if (pDX->m_bSaveAndValidate && !pDX->m_bFailed)
    {
        // A typed 0 or negative time becomes 1.
        if (m_TotalTime < 1)
            m_TotalTime = 1;
        m_EyeColor = m_EyeColorSwatch.GetColor();
    }
}

BOOL CPathPropsDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which binds the swatch and velocity control; the steps
    // below need their windows.
    CDialog::OnInitDialog();
    // Kept because OnOK decides by the name at opening, not by the typed one, whether to check the
    // pool.
    m_OpenedName = m_ScriptName;
    V_ASSERT(GetPath());
    m_EyeColorSwatch.SetColor(m_EyeColor);
    CRect client;
    m_VelocityCtrl.GetClientRect(&client);
    m_VelocityCtrl.m_pPathSpline = GetReferenceSpline();
    m_VelocityCtrl.m_Width = static_cast<uint32_t>(client.Width());
    m_VelocityCtrl.m_Height = static_cast<uint32_t>(client.Height());
    SetFocus();
    CenterWindow();
    ShowWindow(SW_SHOW);
    return TRUE;
}

void CPathPropsDlg::OnDefaultVelocity()
{
    Editor_SplinePath* pPath = GetPath();
    V_ASSERT(pPath);
    if (pPath == nullptr)
        return;
    pPath->SetDefaultVelocity();
    // The control draws from its own member, so it is given the path's spline again after the
    // reset.
    m_VelocityCtrl.m_VelocitySpline = pPath->m_VelocitySpline;
    Invalidate(TRUE);
    m_VelocityCtrl.Invalidate(TRUE);
}

void CPathPropsDlg::OnOK()
{
    if (m_pNamePool == nullptr || m_OpenedName.IsEmpty())
    {
        CDialog::OnOK();
        return;
    }
    // Brings the typed name into m_ScriptName before the lookup.
    if (!UpdateData(TRUE))
        return;
    const V_String typed(m_ScriptName.GetString());
    uint32_t index = 0;
    if (m_pNamePool->Find(typed, index))
    {
        std::u16string inUse;
        AfxLoadString(IDS_NAME_IN_USE, inUse);
        AfxMessageBox((std::u16string(m_ScriptName.GetString()) + inUse).c_str(), MB_OK);
        return;
    }
    m_pNamePool->Add(typed, false);
    // Cleared so that another OnOK would take the first branch instead of finding the name just
    // added.
    m_pNamePool = nullptr;
    CDialog::OnOK();
}

void CPathPropsDlg::OnPaint()
{
    // Constructing the CPaintDC validates the update region; without it Windows would keep sending
    // WM_PAINT.
    CPaintDC dc(this);
}
