#include "mfc/core/CCmdTarget.h"

#include "mfc/window/CMenu.h"
#include "mfc/window/CWnd.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, int code, UINT id) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap == nullptr ? nullptr : map->pfnGetBaseMap())
    {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->thunk != nullptr; ++entry)
            if (entry->message == message && entry->code == code && id >= entry->id && id <= entry->lastId)
                return entry;
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT message = WM_COMMAND;
    int code = nCode;
    if (nCode != CN_UPDATE_COMMAND_UI && HIWORD(static_cast<uintptr_t>(static_cast<UINT>(nCode))) == WM_NOTIFY)
    {
        message = WM_NOTIFY;
        code = LOWORD(static_cast<uintptr_t>(static_cast<UINT>(nCode)));
    }
    // Walk every matching entry, so that an _EX handler that declines passes the command on.
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap == nullptr ? nullptr : map->pfnGetBaseMap())
    {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->thunk != nullptr; ++entry)
        {
            const int entryCode = message == WM_NOTIFY ? LOWORD(static_cast<UINT>(entry->code)) : entry->code;
            if (entry->message != message || entryCode != code || nID < entry->id || nID > entry->lastId)
                continue;
            if (pHandlerInfo != nullptr)
            {
                pHandlerInfo->pTarget = this;
                return TRUE;
            }
            AfxMsgCall call;
            call.message = message;
            call.cmdId = nID;
            call.cmdCode = nCode;
            call.pExtra = pExtra;
            if (message == WM_NOTIFY)
            {
                const AFX_NOTIFY* notify = static_cast<const AFX_NOTIFY*>(pExtra);
                call.lParam = reinterpret_cast<LPARAM>(notify->pNMHDR);
                call.result = *notify->pResult;
                entry->thunk(this, call);
                *notify->pResult = call.result;
            }
            else
            {
                entry->thunk(this, call);
            }
            if (nCode == CN_UPDATE_COMMAND_UI)
            {
                CCmdUI* ui = static_cast<CCmdUI*>(pExtra);
                if (ui->m_bContinueRouting)
                {
                    ui->m_bContinueRouting = FALSE;
                    return FALSE;
                }
            }
            if (call.handled)
                return TRUE;
        }
    }
    return FALSE;
}

void CCmdTarget::BeginWaitCursor()
{
    AfxSetWaitCursor(true);
}

void CCmdTarget::EndWaitCursor()
{
    AfxSetWaitCursor(false);
}

void CCmdTarget::RestoreWaitCursor()
{
    AfxSetWaitCursor(true);
}

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu != nullptr)
    {
        if (m_pSubMenu == nullptr)
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (bOn ? MF_ENABLED : MF_GRAYED));
    }
    else if (m_pOther != nullptr)
    {
        m_pOther->EnableWindow(bOn);
    }
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu != nullptr)
    {
        if (m_pSubMenu == nullptr)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    }
    else if (m_pOther != nullptr)
    {
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck));
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCTSTR lpszText)
{
    if (m_pMenu != nullptr)
    {
        if (m_pSubMenu == nullptr)
            m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING, m_nID, lpszText);
    }
    else if (m_pOther != nullptr)
    {
        m_pOther->SetWindowText(lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;
    m_bEnableChanged = FALSE;
    const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!handled)
    {
        // A command that somebody would carry out stays enabled; one that nobody handles is greyed.
        if (bDisableIfNoHndler && !m_bEnableChanged)
        {
            AFX_CMDHANDLERINFO info = {nullptr};
            Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
        }
    }
    return handled;
}
