#pragma once
// Asks for one line of text under a prompt the caller sets; after OK the text comes back trimmed of white space on
// both ends. Closing it any other way (its close box, Escape) leaves the caller's text as it was.

#include "V_Standard/text/V_String.h"

#include "mfc/Mfc.h"

class CEditTextDialog : public CDialog
{
    DECLARE_DYNAMIC(CEditTextDialog)
public:
    explicit CEditTextDialog(CWnd* pParent = nullptr);

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    // The entered text as OK keeps it: without the blanks, tabs and line breaks at either end.
    static V_String TrimmedEntry(const char16_t* entry);

    CEdit m_TextEdit;
    CStatic m_LabelStatic;
    // In: the initial text; out after OK: the entered text.
    V_String m_Text;
    // The prompt shown above the entry.
    V_String m_Label;

    DECLARE_MESSAGE_MAP()
};
