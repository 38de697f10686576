/*
 * Routes commands, command updates and control notifications to handlers listed in message maps. A
 * map is a table of entries plus a function for the base class's map, so a search runs from the
 * most derived class to the root. OnCmdMsg finds the matching entries and calls their thunks, with
 * a per-thread table of remembered answers in front of the search. CCmdUI uses the same route:
 * DoUpdate sends the item itself as the extra argument, and the handlers answer by calling its
 * Enable, SetCheck, SetRadio or SetText.
 */
#include "mfc/core/CCmdTarget.h"

#include "mfc/window/CMenu.h"
#include "mfc/window/CWnd.h"

#include <array>
#include <cstdint>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The loops over entries have no count and stop at a null thunk, so every table needs this
    // closing entry. The null base function in the map ends the walk from class to class.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

namespace
{
// A notification's entry names its code in the low word.
bool EntryMatches(const AFX_MSGMAP_ENTRY& entry, UINT message, int code, UINT id)
{
    // A notification arrives here already cut to 16 bits, so the entry is cut the same way: an
    // entry code of -2 becomes 0xFFFE and equals 65534. Other messages compare the whole code. The
    // id range includes both ends.
    const int entryCode = message == WM_NOTIFY ? LOWORD(static_cast<UINT>(entry.code)) : entry.code;
    return entry.message == message && entryCode == code && id >= entry.id && id <= entry.lastId;
}

// The first entry of the map or its bases for the message. Maps never change, and every tick of the frame's timer
// routes each tool bar button's state through several of them: answers are kept in a small table by their question.
const AFX_MSGMAP_ENTRY* FirstMatchingEntry(const AFX_MSGMAP* first, UINT message, int code, UINT id)
{
    struct Answer
    {
        // A null map marks an unused slot, which therefore cannot pass for the answer of a real
        // map. A null entry beside a real map is an answer too: no handler exists.
        const AFX_MSGMAP* map = nullptr;
        UINT message = 0;
        int code = 0;
        UINT id = 0;
        const AFX_MSGMAP_ENTRY* entry = nullptr;
    };
    constexpr size_t kSlots = 1024;
    // One table per thread, so no lock is needed. The slots keep bare pointers to maps and
    // entries, which must therefore live as long as the thread, as static tables do.
    thread_local std::array<Answer, kSlots> answers;
    const size_t hash = (reinterpret_cast<uintptr_t>(first) >> 4) * 31u + message * 131u +
                        static_cast<UINT>(code) * 17u + id;
    // Different questions can share a slot: hashes 6 and 1030 both give slot 6. The comparison of
    // all four parts below tells them apart, and the newer answer simply replaces the older.
    Answer& slot = answers[hash % kSlots];
    if (slot.map == first && slot.message == message && slot.code == code && slot.id == id)
        return slot.entry;
    const AFX_MSGMAP_ENTRY* match = nullptr;
    // Stops at the first match, so an entry of a derived class hides one of its base for the same
    // question.
    for (const AFX_MSGMAP* map = first; map != nullptr && match == nullptr;
         map = map->pfnGetBaseMap == nullptr ? nullptr : map->pfnGetBaseMap())
    {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->thunk != nullptr; ++entry)
            if (EntryMatches(*entry, message, code, id))
            {
                match = entry;
                break;
            }
    }
    slot = {first, message, code, id, match};
    return match;
}
} // namespace

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, int code, UINT id) const
{
    return FirstMatchingEntry(GetMessageMap(), message, code, id);
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT message = WM_COMMAND;
    int code = nCode;
    // Splits MAKELONG(code, WM_NOTIFY): 0x004EFFFE has WM_NOTIFY (0x4E) in the high word and gives
    // code 0xFFFE. The update code is ruled out first, so that it stays a WM_COMMAND whatever its
    // high word holds.
    if (nCode != CN_UPDATE_COMMAND_UI && HIWORD(static_cast<uintptr_t>(static_cast<UINT>(nCode))) == WM_NOTIFY)
    {
        message = WM_NOTIFY;
        code = LOWORD(static_cast<uintptr_t>(static_cast<UINT>(nCode)));
    }
    const AFX_MSGMAP* first = GetMessageMap();
    if (FirstMatchingEntry(first, message, code, nID) == nullptr)
        return FALSE;
    // Walk every matching entry, so that an _EX handler that declines passes the command on.
    for (const AFX_MSGMAP* map = first; map != nullptr;
         map = map->pfnGetBaseMap == nullptr ? nullptr : map->pfnGetBaseMap())
    {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->thunk != nullptr; ++entry)
        {
            if (!EntryMatches(*entry, message, code, nID))
                continue;
            // A query ends here: the target is reported and no handler runs.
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
                // For a notification pExtra must be an AFX_NOTIFY with a valid pResult, which is
                // read before the thunk and written after it. The handler thus starts from the
                // current result.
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
                // The update handler asked for the routing to go on. FALSE tells the caller to try
                // elsewhere, and the flag is cleared so that the same CCmdUI can be sent to
                // another target.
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

// Makes the same call as BeginWaitCursor; this class keeps no count of nested waits.
void CCmdTarget::RestoreWaitCursor()
{
    AfxSetWaitCursor(true);
}

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu != nullptr)
    {
        // With m_pSubMenu set the item is left as it is, but the change is still noted below,
        // which keeps DoUpdate from applying its own default.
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
        // The button gets the number itself, so 2 can show the third state, while a menu item
        // above is just checked for any non-zero value.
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
    // Separators have id 0, and 0xFFFF is the id of items without a command. They count as
    // answered, so nothing greys them.
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;
    // Cleared for this round, so that afterwards it tells whether a handler called Enable, even
    // one that then let the routing continue.
    m_bEnableChanged = FALSE;
    const BOOL handled = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (!handled)
    {
        // A command that somebody would carry out stays enabled; one that nobody handles is greyed.
        if (bDisableIfNoHndler && !m_bEnableChanged)
        {
            // A non-null info turns the second call into a query, so the command is looked up
            // without being carried out.
            AFX_CMDHANDLERINFO info = {nullptr};
            Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
        }
    }
    return handled;
}
