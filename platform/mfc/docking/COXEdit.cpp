/*
 * Lets a combo box act as an edit with a list of choices and report to its owner through two
 * callbacks. A pick runs OnSelect and then the list callback; losing the focus runs OnKillFocus
 * and then the edit callback.
 */
#include "mfc/docking/COXEdit.h"

#include "mfc/window/AfxUser32.h"

IMPLEMENT_DYNAMIC(COXEdit, CEdit)
IMPLEMENT_DYNAMIC(COXListEdit, CComboBox)

BEGIN_MESSAGE_MAP(COXListEdit, CComboBox)
    ON_CONTROL_REFLECT_EX(CBN_SELENDOK, OnSelect)
    ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

BOOL COXListEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The low two bits hold the combo type, so a caller's CBS_SIMPLE or CBS_DROPDOWNLIST gives way
    // to CBS_DROPDOWN.
    return CComboBox::Create((dwStyle & ~0x3u) | CBS_DROPDOWN | CBS_AUTOHSCROLL, rect, pParentWnd, nID);
}

void COXListEdit::SetChoices(const CString* choices, int count)
{
    ResetContent();
    for (int i = 0; i < count; ++i)
        AddString(choices[i]);
}

BOOL COXListEdit::OnSelect()
{
    // The pick shows in the edit part before the owner hears of it.
    const int index = GetCurSel();
    if (index >= 0)
    {
        CString text;
        GetLBText(index, text);
        SetWindowText(text);
    }
    if (m_pfnList != nullptr)
        m_pfnList(m_pListData);
    // FALSE lets the parent's own handler see the notification too.
    return FALSE;
}

void COXListEdit::OnKillFocus(CWnd* pNewWnd)
{
    Default();
    // Moving into its own list is not leaving.
    if (pNewWnd != nullptr && (pNewWnd == this || IsChild(pNewWnd)))
        return;
    if (m_pfnEdit != nullptr)
        m_pfnEdit(m_pEditData);
}
