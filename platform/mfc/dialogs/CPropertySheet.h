#pragma once
// Property sheets: pages made from dialog templates, shown one at a time under tabs, or as a wizard with Back,
// Next and Finish. A page may refuse to be left (OnKillActive) or to be shown (OnSetActive); the wizard's steps
// ask the page which page comes next.

#include "mfc/dialogs/CDialog.h"

#include <vector>

class CButton;

constexpr DWORD PSWIZB_BACK = 0x00000001;
constexpr DWORD PSWIZB_NEXT = 0x00000002;
constexpr DWORD PSWIZB_FINISH = 0x00000004;
constexpr DWORD PSWIZB_DISABLEDFINISH = 0x00000008;
constexpr UINT ID_APPLY_NOW = 0x3021;

class CPropertySheet;

class CPropertyPage : public CDialog
{
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);

    virtual BOOL OnSetActive();
    virtual BOOL OnKillActive();
    // 0: the next page in order; -1: stay; a template number: that page.
    virtual LRESULT OnWizardNext();
    virtual LRESULT OnWizardBack();
    virtual BOOL OnWizardFinish();
    virtual BOOL OnApply();
    virtual BOOL OnQueryCancel();
    void OnOK() override;
    void OnCancel() override;
    // Enter and Escape are the sheet's.
    BOOL PreTranslateMessage(MSG*) override { return FALSE; }
    void SetModified(BOOL bChanged = TRUE) { m_bModified = bChanged; }
    void CancelToClose() {}
    CPropertySheet* GetSheet() const { return m_pSheet; }
    CString GetCaption() const;

    // Internal: made the first time it is shown.
    BOOL CreatePage(CPropertySheet* sheet);

    CPropertySheet* m_pSheet = nullptr;
    BOOL m_bModified = FALSE;

protected:
    UINT m_nIDCaption;
    bool m_bFirstSetActive = true;
};

class CPropertySheet : public CWnd
{
    DECLARE_DYNAMIC(CPropertySheet)
public:
    using CWnd::Create;
    explicit CPropertySheet(LPCTSTR pszCaption = nullptr, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    explicit CPropertySheet(UINT nIDCaption, CWnd* pParentWnd = nullptr, UINT iSelectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* pPage);
    void RemovePage(int nPage);
    int GetPageCount() const { return static_cast<int>(m_Pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_nActive; }
    int GetPageIndex(CPropertyPage* pPage) const;
    BOOL SetActivePage(int nPage);
    BOOL SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }
    void SetWizardMode() { m_bWizard = true; }
    BOOL IsWizard() const { return m_bWizard; }
    void SetWizardButtons(DWORD dwFlags);
    void SetTitle(LPCTSTR lpszText);
    // Presses a button of the sheet as the user would (PSBTN_ numbers are the button ids here).
    BOOL PressButton(int nButton);
    void EndDialog(int nEndID);
    virtual INT_PTR DoModal();
    virtual BOOL OnInitDialog();
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CString m_strCaption;
    CWnd* m_pParentWnd;

protected:
    void Layout();
    void GoWizard(LRESULT next, int step);
    void DeleteOwnedButtons();
    std::vector<CPropertyPage*> m_Pages;
    int m_nActive = -1;
    UINT m_nStartPage;
    bool m_bWizard = false;
    int m_nResult = IDCANCEL;
    CRect m_PageArea;
    DWORD m_WizardButtons = PSWIZB_BACK | PSWIZB_NEXT;
    // Owned; plain pointers keep <memory> out of every file that includes the framework.
    std::vector<CButton*> m_OwnedButtons;

    DECLARE_MESSAGE_MAP()
};
