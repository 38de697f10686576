#pragma once
// An edit that lets only the characters of a number through as they are typed (digits, one leading '-', one '.',
// one exponent with its own '-'), with a callback when it loses the focus.

#include "mfc/Mfc.h"

class CFloatEdit : public CEdit
{
    DECLARE_DYNAMIC(CFloatEdit)
public:
    using DoneCallback = void (*)(void* pUser);

    CFloatEdit();

    void SetValue(double value);
    // Text that is no number reads as 0.
    double GetValue() const;
    // Whether the character typed at the caret (caret characters into the text) keeps the text a number.
    static bool AcceptsChar(char16_t c, const CString& text, int caret);

    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKillFocus(CWnd* pNewWnd);

    DoneCallback m_pfnDone = nullptr;
    void* m_pUser = nullptr;

    DECLARE_MESSAGE_MAP()
};
