#pragma once
// An object that receives commands through its message map: the application, documents, views and windows.

#include "mfc/core/AfxConstants.h"
#include "mfc/core/AfxMsgMap.h"
#include "mfc/core/CObject.h"

struct AFX_CMDHANDLERINFO
{
    CCmdTarget* pTarget;
};

// The notification record routed with a WM_NOTIFY command.
struct AFX_NOTIFY
{
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;

    // Routes a command (nCode CN_COMMAND or a control notification), a command update (CN_UPDATE_COMMAND_UI with
    // the CCmdUI as pExtra) or a notification (MAKELONG(code, WM_NOTIFY) with an AFX_NOTIFY) to this object's
    // handlers. With pHandlerInfo only asks whether a handler exists.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // The hourglass of long operations; the desktop shows a busy cursor.
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The first entry of this class's maps (most derived first) with the message, code and id, or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, int code, UINT id) const;

    friend class CWnd;
};

// The enabling, check and text of one menu item, tool-bar button or status pane, asked of the command handlers.
class CCmdUI
{
public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;
    class CMenu* m_pMenu = nullptr;
    class CMenu* m_pSubMenu = nullptr;
    class CWnd* m_pOther = nullptr;
    UINT m_nIndexMax = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;

    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetRadio(BOOL bOn = TRUE);
    virtual void SetText(LPCTSTR lpszText);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks pTarget's handlers; without one the item is disabled when bDisableIfNoHndler and no command handler
    // exists either. Returns whether a handler answered.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler);
};
