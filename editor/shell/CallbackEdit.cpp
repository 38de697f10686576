/*
 * Lets the base edit finish its focus handling, then calls the stored callback with its user
 * pointer.
 */
#include "editor/shell/CallbackEdit.h"

IMPLEMENT_DYNAMIC(CCallbackEdit, COXEdit)

BEGIN_MESSAGE_MAP(CCallbackEdit, COXEdit)
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CCallbackEdit::CCallbackEdit() = default;

void CCallbackEdit::OnKillFocus(CWnd* pNewWnd)
{
    COXEdit::OnKillFocus(pNewWnd);
    if (m_pfnDone != nullptr)
        m_pfnDone(m_pUser);
}
