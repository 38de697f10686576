#pragma once
// Menus and accelerator tables. A menu bar and its popups are the frame's wx menus; items keep the command numbers
// of the resource, and any item can be checked, enabled or renamed by number or by position.

#include "mfc/core/CObject.h"
#include "mfc/window/AfxResources.h"

class CWnd;

class CMenu : public CObject
{
public:
    HMENU m_hMenu = nullptr;

    CMenu() = default;
    ~CMenu() override;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }
    static CMenu* FromHandle(HMENU hMenu);

    BOOL CreateMenu();
    BOOL CreatePopupMenu();
    BOOL LoadMenu(UINT nIDResource);
    BOOL DestroyMenu();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
    BOOL RemoveMenu(UINT nPosition, UINT nFlags);
    BOOL DeleteMenu(UINT nPosition, UINT nFlags);

    int GetMenuItemCount() const;
    // The command of the item; -1 (as UINT) for a popup, 0 for a separator.
    UINT GetMenuItemID(int nPos) const;
    // MF_CHECKED, MF_GRAYED, MF_POPUP, MF_SEPARATOR bits; 0xFFFFFFFF when there is no such item.
    UINT GetMenuState(UINT nID, UINT nFlags) const;
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    CMenu* GetSubMenu(int nPos) const;
    // Both return the previous state, or 0xFFFFFFFF when there is no such item.
    UINT CheckMenuItem(UINT nIDCheckItem, UINT nCheck);
    UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
    BOOL CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags);
    // Shows the popup at a screen point; with TPM_RETURNCMD answers the chosen command instead of sending it.
    BOOL TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT lpRect = nullptr);

private:
    // A stand-in from FromHandle: it never destroys the menu it names.
    bool m_bTemporary = false;
};

HMENU LoadMenu(HINSTANCE instance, LPCTSTR name);
HACCEL LoadAccelerators(HINSTANCE instance, LPCTSTR name);
// A key message that matches an entry of the table becomes WM_COMMAND to window; TRUE when it did.
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg);
UINT CheckMenuItem(HMENU menu, UINT id, UINT check);
UINT EnableMenuItem(HMENU menu, UINT id, UINT enable);
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);

// Tests answer a popup menu: the command the next TrackPopupMenu picks (0 cancels). Empty: show it.
void AfxSetPopupMenuAnswer(UINT (*answer)(CMenu* menu));
// The window that owns the popup menu TrackPopupMenu shows at the moment; null between popups. The menu's
// WM_INITMENUPOPUP goes to it, as the system sends it to a popup's owner: a frame must not decide which of a
// view's own commands are enabled.
HWND AfxTrackedPopupOwner();
