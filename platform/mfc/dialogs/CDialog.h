#pragma once
// Dialogs made from templates, modal (DoModal runs until EndDialog) or modeless (Create). OK validates the data
// exchange first and keeps the dialog open when it fails; Enter presses the default button and Escape cancels.

#include "mfc/window/CWnd.h"

class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)
public:
    using CWnd::Create;
    CDialog();
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL IsDialogMessage(MSG* pMsg);
    DWORD GetDefID() const;
    void SetDefID(UINT nID) { m_nDefID = nID; }
    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    UINT GetTemplateId() const { return m_nIDHelp; }

    LRESULT OnInitDialogMessage(WPARAM, LPARAM);

    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    // Makes the window and its controls from the template; the dialog is hidden until it is shown.
    BOOL CreateFromTemplate(UINT nIDTemplate, CWnd* pParentWnd, bool child);
    int m_nModalResult = -1;
    bool m_bModal = false;
    UINT m_nDefID = 0;

    DECLARE_MESSAGE_MAP()
};

// Internal to the layer: runs the waiting action for a dialog that just became modal.
void AfxModalStarted(CWnd* dialog);
