#pragma once
// The kit's edit controls: a plain edit, and an edit with a drop-down list of fixed choices that calls its owner
// back (with the owner's pointer) when a choice is picked and when it loses the focus.

#include "mfc/controls/CComboBox.h"
#include "mfc/controls/CEdit.h"

class COXEdit : public CEdit
{
    DECLARE_DYNAMIC(COXEdit)
};

using OXLISTEDIT_CALLBACK = void (*)(void* pUserData);

class COXListEdit : public CComboBox
{
    DECLARE_DYNAMIC(COXListEdit)
public:
    using CComboBox::Create;
    BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Called when the edit part loses the focus.
    void SetEditCallback(OXLISTEDIT_CALLBACK pfn, void* pUserData) { m_pfnEdit = pfn, m_pEditData = pUserData; }
    // Called when a choice of the list is picked.
    void SetListCallback(OXLISTEDIT_CALLBACK pfn, void* pUserData) { m_pfnList = pfn, m_pListData = pUserData; }
    void SetChoices(const CString* choices, int count);

    BOOL OnSelect();
    void OnKillFocus(CWnd* pNewWnd);

protected:
    OXLISTEDIT_CALLBACK m_pfnEdit = nullptr;
    void* m_pEditData = nullptr;
    OXLISTEDIT_CALLBACK m_pfnList = nullptr;
    void* m_pListData = nullptr;

    DECLARE_MESSAGE_MAP()
};
