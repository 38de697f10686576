// What the panel tests read from and do to list boxes and combo boxes.
#pragma once

#include "mfc/Mfc.h"

#include <string>
#include <vector>

namespace ShellDialog
{
inline std::vector<std::u16string> ComboTexts(CComboBox& combo)
{
    std::vector<std::u16string> texts;
    for (int i = 0; i < combo.GetCount(); ++i)
    {
        CString text;
        combo.GetLBText(i, text);
        texts.emplace_back(text.GetString());
    }
    return texts;
}

inline std::vector<std::u16string> ListTexts(CListBox& list)
{
    std::vector<std::u16string> texts;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CString text;
        list.GetText(i, text);
        texts.emplace_back(text.GetString());
    }
    return texts;
}

// Selections made the way a click and Shift-clicks make them, notification included, so that the window under
// test reacts as it does to the mouse.
inline void SelectListEntries(CWnd& owner, CListBox& list, int controlID, const std::vector<int>& entries)
{
    list.SetSel(-1, FALSE);
    for (int entry : entries)
        list.SetSel(entry, TRUE);
    owner.SendMessage(WM_COMMAND, MAKEWPARAM(controlID, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list.m_hWnd));
}
} // namespace ShellDialog
