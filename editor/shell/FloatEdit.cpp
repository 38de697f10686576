/*
 * Turns an edit control into a number field whose value lives only in the window text. Typed
 * characters reach the base class only if AcceptsChar agrees, SetValue and GetValue convert
 * between text and double, and losing the focus calls m_pfnDone if one is set.
 */
#include "editor/shell/FloatEdit.h"

#include "V_Standard/text/V_String.h"
#include "V_Standard/text/V_WideChar.h"

#include <algorithm>
#include <string_view>

IMPLEMENT_DYNAMIC(CFloatEdit, CEdit)

BEGIN_MESSAGE_MAP(CFloatEdit, CEdit)
ON_WM_CHAR()
ON_WM_KILLFOCUS()
END_MESSAGE_MAP()

CFloatEdit::CFloatEdit() = default;

void CFloatEdit::SetValue(double value)
{
    V_String text;
    // %G keeps six significant digits, so 0.1234567 reads back as 0.123457.
    text.Format(u"%G", value);
    SetWindowText(text.GetBuffer());
    Invalidate(TRUE);
}

double CFloatEdit::GetValue() const
{
    CString text;
    GetWindowText(text);
    return V_wcstod(text.GetString(), nullptr);
}

bool CFloatEdit::AcceptsChar(char16_t c, const CString& text, int caret)
{
    const std::u16string_view t(text.GetString(), static_cast<size_t>(text.GetLength()));
    const bool leadingMinus = !t.empty() && t[0] == u'-';
    const bool hasExponent = t.find_first_of(u"eE") != std::u16string_view::npos;
    const char16_t before = caret > 0 && caret <= static_cast<int>(t.size()) ? t[static_cast<size_t>(caret - 1)] : 0;
    const bool exponentBeforeCaret = t.substr(0, static_cast<size_t>(std::max(caret, 0))).find_first_of(u"eE") !=
                                     std::u16string_view::npos;
    if (c == u'\b' || (c >= u'0' && c <= u'9'))
        return true;
    // A minus may open the text or directly follow the exponent letter, as in "1.5e-3".
    if (c == u'-')
        return (caret == 0 && !leadingMinus) || before == u'e' || before == u'E';
    if (c == u'.')
        return t.find(u'.') == std::u16string_view::npos && !exponentBeforeCaret;
    // Something other than a lone minus must precede the exponent: in "-" with the caret at 1 it
    // is refused.
    if (c == u'e' || c == u'E')
        return caret != 0 && !(caret == 1 && leadingMinus) && !hasExponent;
    return false;
}

void CFloatEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    CString text;
    GetWindowText(text);
    int start = 0;
    int end = 0;
    GetSel(start, end);
    if (AcceptsChar(static_cast<char16_t>(nChar), text, start))
        CEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CFloatEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    if (m_pfnDone != nullptr)
        m_pfnDone(m_pUser);
}
