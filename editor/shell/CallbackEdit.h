#pragma once
// The Properties bar's text editor: the kit's edit with a callback when it loses the focus, which ends the edit.

#include "mfc/Mfc.h"
#include "mfc/docking/COXEdit.h"

class CCallbackEdit : public COXEdit
{
    DECLARE_DYNAMIC(CCallbackEdit)
public:
    using DoneCallback = void (*)(void* pUser);

    CCallbackEdit();

    void OnKillFocus(CWnd* pNewWnd);

    DoneCallback m_pfnDone = nullptr;
    void* m_pUser = nullptr;

    DECLARE_MESSAGE_MAP()
};
