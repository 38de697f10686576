/*
 * Turns the slider, button and roll input of a modeless dialog into changes of an attached path
 * node. Input handlers first call ForgetDeadNode, so that the attachment tests and node writes
 * after it don't work on a node that is gone. Values then go through the virtual hooks to the
 * derived dialog, while m_Positions, m_ScriptName and m_Roll hold what UpdateControls shows.
 */
#include "editor/paths/PathNodePropsDlg.h"

#include "editor/resources/PathResources.h"
#include "editor/shell/RasterView.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/text/V_String.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_DYNAMIC(CPathNodePropsDlg, CDialog)

BEGIN_MESSAGE_MAP(CPathNodePropsDlg, CDialog)
ON_WM_VSCROLL()
ON_EN_KILLFOCUS(IDC_NODEPROPS_ROLL, OnKillfocusRoll)
ON_BN_CLICKED(IDC_NODEPROPS_EYEDEFAULTS, OnEyeDefaults)
ON_BN_CLICKED(IDC_NODEPROPS_TARGETDEFAULTS, OnTargetDefaults)
END_MESSAGE_MAP()

CPathNodePropsDlg::CPathNodePropsDlg(UINT templateID, uint32_t numSliders)
    : m_TemplateID(templateID), m_NumSliders(std::min(numSliders, kMaxSliders))
{
}

float CPathNodePropsDlg::GetSliderValue(int position)
{
    // Position 25 gives -(25 - 50) * 0.02 = 0.5; the minus sign puts +1 at the top, where a
    // vertical slider has its lowest position.
    return std::clamp(static_cast<float>(-(position - kMiddle)) * 0.02f, -1.0f, 1.0f);
}

// Rounded to the nearest position, so that a value read from a position finds that position again.
int CPathNodePropsDlg::GetSliderPosition(float value)
{
    const float kept = std::clamp(value, -1.0f, 1.0f);
    // Counted from the bottom first: 0.5 gives 75, which the return turns into position 25.
    const int fromBottom = static_cast<int>(std::lround(50.0 * static_cast<double>(kept) + 50.0));
    return 100 - std::clamp(fromBottom, 0, 100);
}

BOOL CPathNodePropsDlg::CreateToolWindow()
{
    return Create(m_TemplateID, nullptr);
}

BOOL CPathNodePropsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (uint32_t i = 0; i < m_NumSliders; ++i)
    {
        // Slider i belongs to control ID IDC_NODEPROPS_EYETENSION + i, so the slider IDs must stay
        // consecutive; OnVScroll relies on the same rule.
        m_Sliders[i].SubclassDlgItem(static_cast<int>(IDC_NODEPROPS_EYETENSION + i), this);
        m_Sliders[i].SetRange(0, 100);
    }
    m_ScriptNameEdit.SubclassDlgItem(IDC_NODEPROPS_NAME, this);
    m_RollEdit.SubclassDlgItem(IDC_NODEPROPS_ROLL, this);
    m_ScriptNameEdit.EnableWindow(FALSE);
    // Must follow the subclassing, because UpdateControls skips controls that have no window yet.
    UpdateControls();
    return TRUE;
}

void CPathNodePropsDlg::UpdateControls()
{
    for (uint32_t i = 0; i < m_NumSliders; ++i)
    {
        m_Positions[i] = std::clamp(m_Positions[i], 0, 100);
        if (m_Sliders[i].GetSafeHwnd() != nullptr)
            m_Sliders[i].SetPos(m_Positions[i]);
    }
    if (m_ScriptNameEdit.GetSafeHwnd() != nullptr)
    {
        m_ScriptNameEdit.SetWindowText(u"");
        m_ScriptNameEdit.SetWindowText(m_ScriptName);
    }
    if (m_RollEdit.GetSafeHwnd() != nullptr)
    {
        V_String roll;
        roll.SetDouble(m_Roll, 5);
        m_RollEdit.SetWindowText(roll.GetBuffer());
    }
}

void CPathNodePropsDlg::RedrawView()
{
    if (m_pView != nullptr)
        m_pView->RequestRedraw();
}

void CPathNodePropsDlg::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    ForgetDeadNode();
    if (pScrollBar != nullptr && IsPathAttached() && CanShapeNode())
    {
        const int id = pScrollBar->GetDlgCtrlID();
        for (uint32_t i = 0; i < m_NumSliders; ++i)
        {
            if (id != static_cast<int>(IDC_NODEPROPS_EYETENSION + i) || m_Sliders[i].GetSafeHwnd() == nullptr)
                continue;
            // The position comes from the slider itself, since nPos carries one only for the thumb
            // scroll codes.
            const float value = GetSliderValue(m_Sliders[i].GetPos());
            m_Positions[i] = GetSliderPosition(value);
            SetNodeValue(i, GetSliderValue(m_Positions[i]));
            UpdateControls();
            NodeShapeChanged();
            RedrawView();
        }
    }
    CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}

void CPathNodePropsDlg::ResetGroup(uint32_t group)
{
    const uint32_t first = group * 3;
    // With three sliders, group 1 starts at 3 and 3 + 3 > 3, so the call does nothing.
    if (first + 3 > m_NumSliders)
        return;
    for (uint32_t i = first; i < first + 3; ++i)
        m_Positions[i] = kMiddle;
    ForgetDeadNode();
    if (!IsPathAttached())
        return;
    for (uint32_t i = first; i < first + 3; ++i)
        SetNodeValue(i, GetSliderValue(m_Positions[i]));
    UpdateControls();
    NodeShapeChanged();
    RedrawView();
}

void CPathNodePropsDlg::OnEyeDefaults()
{
    ResetGroup(0);
}

void CPathNodePropsDlg::OnTargetDefaults()
{
    ResetGroup(1);
}

void CPathNodePropsDlg::OnKillfocusRoll()
{
    CString text;
    m_RollEdit.GetWindowText(text);
    m_Roll = V_String(text.GetString()).ToFloat();
    ForgetDeadNode();
    // Runs when the edit loses focus, not at each keystroke; m_Roll keeps the number even if
    // ForgetDeadNode let the node go.
    NodeRollChanged(m_Roll);
}

void CPathNodePropsDlg::SetWindowPos(int x, int y)
{
    // The flags make the call ignore the null window and the zero size.
    CDialog::SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
