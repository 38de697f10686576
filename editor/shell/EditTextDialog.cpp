/*
 * A modal prompt that copies the caller's label and text into its controls on opening and writes
 * the text back only on OK.
 */
#include "editor/shell/EditTextDialog.h"

#include "editor/resources/ControlDialogResources.h"

IMPLEMENT_DYNAMIC(CEditTextDialog, CDialog)

BEGIN_MESSAGE_MAP(CEditTextDialog, CDialog)
END_MESSAGE_MAP()

CEditTextDialog::CEditTextDialog(CWnd* pParent) : CDialog(IDD_EDITTEXT, pParent) {}

void CEditTextDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EDITTEXT_TEXT, m_TextEdit);
    DDX_Control(pDX, IDC_EDITTEXT_LABEL, m_LabelStatic);
}

BOOL CEditTextDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_LabelStatic.SetWindowText(m_Label.GetBuffer());
    m_TextEdit.SetWindowText(m_Text.GetBuffer());
    m_TextEdit.SetFocus();
    CenterWindow();
    ShowWindow(SW_SHOW);
    // FALSE tells the dialog manager to keep the focus set above.
    return FALSE;
}

V_String CEditTextDialog::TrimmedEntry(const char16_t* entry)
{
    V_String text;
    text = entry;
    // Only the ends are cut: "  north gate\t" becomes "north gate".
    text.Trim(V_String(u" \t\n\f\r"));
    return text;
}

void CEditTextDialog::OnOK()
{
    CString entry;
    m_TextEdit.GetWindowText(entry);
    m_Text = TrimmedEntry(entry.GetString());
    CDialog::OnOK();
}
