// List-box selections made the way a click and Shift-clicks make them, notification included, so that the
// window under test reacts as it does to the mouse.
#pragma once

#include "mfc/Mfc.h"

#include <vector>

namespace ShellDialog
{
inline void SelectListEntries(CWnd& owner, CListBox& list, int controlID, const std::vector<int>& entries)
{
    list.SetSel(-1, FALSE);
    for (int entry : entries)
        list.SetSel(entry, TRUE);
    owner.SendMessage(WM_COMMAND, MAKEWPARAM(controlID, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list.m_hWnd));
}
} // namespace ShellDialog
