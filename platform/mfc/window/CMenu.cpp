/*
 * Carries the menu and accelerator calls over to wx menus, with each menu handle a number that
 * leads to a wxMenuBar or a wxMenu. Calls that address an item go through Locate, which turns a
 * position or a command number into the wx item, and commands pass through a two-way table because
 * wx has ids of its own. Popups found inside other menus get a handle when first asked for. An
 * ownership mark on each handle tells whether a frame or a parent menu will delete the wx object,
 * or whether the CMenu has to. Accelerators are kept apart from the menus: their tables are
 * matched against key messages and end in WM_COMMAND.
 */
#include "mfc/window/CMenu.h"

#include "mfc/window/AfxMenus.h"
#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include <wx/frame.h>

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>

namespace
{
// Exactly one of bar and menu is set. The code relies on this: once bar is found null, menu is
// used without a test.
struct MenuRecord
{
    wxMenuBar* bar = nullptr;
    wxMenu* menu = nullptr;
    // True while something else deletes the wx object: the frame for a bar, the menu above for a
    // popup.
    bool ownedByWindow = false;
};

std::unordered_map<HMENU, MenuRecord>& Menus()
{
    static std::unordered_map<HMENU, MenuRecord> menus;
    return menus;
}

// One wrapper for each handle, made by FromHandle and kept, so repeated calls give the same
// pointer. It lasts as long as the handle is known.
std::unordered_map<HMENU, std::unique_ptr<CMenu>>& TemporaryMenus()
{
    static std::unordered_map<HMENU, std::unique_ptr<CMenu>> temporaries;
    return temporaries;
}

uintptr_t s_NextMenu = 0x30000;

// The way back from the ids AfxWxIdOfCommand hands out, filled there and nowhere else.
std::map<int, UINT>& CommandsOfWxIds()
{
    static std::map<int, UINT> commands;
    return commands;
}
// When set, it picks the command of a popup in place of the user, and no menu is shown.
UINT (*s_PopupAnswer)(CMenu*) = nullptr;
HWND s_PopupOwner = nullptr;

HMENU Register(wxMenuBar* bar, wxMenu* menu)
{
    const HMENU handle = reinterpret_cast<HMENU>(s_NextMenu);
    s_NextMenu += 0x10;
    Menus()[handle] = {bar, menu, false};
    return handle;
}

MenuRecord* Find(HMENU menu)
{
    auto found = Menus().find(menu);
    return found == Menus().end() ? nullptr : &found->second;
}

// A command has 16 bits in WM_COMMAND, so higher bits are dropped: 0x12345 and 0x2345 give the
// same wx id.
int WxId(UINT id)
{
    return AfxWxIdOfCommand(id & 0xFFFF);
}

// The label without the accelerator text: keys are the frame's accelerator table's, never the desktop's, so a
// letter bound to a command still types into an edit box.
wxString Label(LPCTSTR text)
{
    std::u16string label = text != nullptr ? text : u"";
    // "&Open\tCtrl+O" becomes "&Open": the tab and what follows go, the mnemonic mark stays. A
    // null text gives an empty label.
    const size_t tab = label.find(u'\t');
    if (tab != std::u16string::npos)
        label.resize(tab);
    return AfxToWx(label);
}

// The item at a position or with a command number, with the menu that holds it and its position there.
struct ItemRef
{
    wxMenu* menu = nullptr;
    wxMenuItem* item = nullptr;
    size_t position = 0;
    // Set for an entry of a menu bar. Then menu and item are null and position counts the bar's
    // popups, so callers test this before they touch item.
    bool topLevel = false;
};

// Searches depth first in display order, and the first match wins when a command occurs twice. An
// item that opens a submenu is never a match itself, only its contents are. ref is left alone when
// nothing is found.
bool FindItemIn(wxMenu* menu, int wxId, ItemRef& ref)
{
    const size_t count = menu->GetMenuItemCount();
    for (size_t i = 0; i < count; ++i)
    {
        wxMenuItem* item = menu->FindItemByPosition(i);
        if (item->GetId() == wxId && !item->IsSubMenu())
        {
            ref = {menu, item, i, false};
            return true;
        }
        if (item->IsSubMenu() && FindItemIn(item->GetSubMenu(), wxId, ref))
            return true;
    }
    return false;
}

// With MF_BYPOSITION the number counts the direct entries of this menu only: on a bar with three
// popups, 0 to 2 are found and 3 fails. Without the flag it is a command number, looked for
// through all submenus, so the item found may lie in a deeper menu than the one the handle names.
bool Locate(HMENU handle, UINT position, UINT flags, ItemRef& ref)
{
    MenuRecord* record = Find(handle);
    if (record == nullptr)
        return false;
    if ((flags & MF_BYPOSITION) != 0)
    {
        if (record->bar != nullptr)
        {
            if (position >= record->bar->GetMenuCount())
                return false;
            ref = {nullptr, nullptr, position, true};
            return true;
        }
        if (position >= record->menu->GetMenuItemCount())
            return false;
        ref = {record->menu, record->menu->FindItemByPosition(position), position, false};
        return true;
    }
    const int id = WxId(position);
    if (record->bar != nullptr)
    {
        for (size_t i = 0; i < record->bar->GetMenuCount(); ++i)
            if (FindItemIn(record->bar->GetMenu(i), id, ref))
                return true;
        return false;
    }
    return FindItemIn(record->menu, id, ref);
}

// Any item can carry a check mark; wx needs a check item for that, so a plain item becomes one when first checked.
wxMenuItem* MakeCheckable(ItemRef& ref)
{
    if (ref.item->IsCheckable())
        return ref.item;
    // The properties are read first because Destroy deletes the item. The new one takes the same
    // position and id, and ref.item is replaced so that the caller does not go on with the deleted
    // pointer.
    const wxString label = ref.item->GetItemLabel();
    const wxString help = ref.item->GetHelp();
    const bool enabled = ref.item->IsEnabled();
    const int id = ref.item->GetId();
    ref.menu->Destroy(ref.item);
    ref.item = ref.menu->InsertCheckItem(ref.position, id, label, help);
    ref.item->Enable(enabled);
    return ref.item;
}

// The resource is a flat list in which depth gives the nesting. With depths 0, 1, 1, 0 the first
// entry opens a popup, the inner call takes the two entries at depth 1 and returns at the fourth,
// and the outer call goes on there because index is shared by reference. Either bar or menu is
// given, and the popups of a bar are filled by a call with menu set.
void AddItems(wxMenuBar* bar, wxMenu* menu, std::span<const AfxMenuItemResource> items, size_t& index, BYTE depth)
{
    while (index < items.size() && items[index].depth == depth)
    {
        const AfxMenuItemResource& item = items[index++];
        if ((item.flags & MF_POPUP) != 0)
        {
            auto* popup = new wxMenu();
            // Marked as owned from the start, since the bar or menu it is appended to will delete
            // it.
            Menus()[Register(nullptr, popup)].ownedByWindow = true;
            AddItems(nullptr, popup, items, index, static_cast<BYTE>(depth + 1));
            // A popup of a context-menu resource may have no title, which a bar does not take.
            const wxString title = Label(item.text);
            if (bar != nullptr)
                bar->Append(popup, title.empty() ? wxString(" ") : title);
            else
                menu->AppendSubMenu(popup, Label(item.text));
            continue;
        }
        // A bar holds popups only, so a plain item at the outermost level is passed over.
        if (menu == nullptr)
            continue;
        if ((item.flags & MF_SEPARATOR) != 0 || item.text == nullptr)
        {
            menu->AppendSeparator();
            continue;
        }
        wxMenuItem* added = (item.flags & MF_CHECKED) != 0 ? menu->AppendCheckItem(WxId(item.id), Label(item.text))
                                                          : menu->Append(WxId(item.id), Label(item.text));
        if ((item.flags & MF_CHECKED) != 0)
            added->Check(true);
        if ((item.flags & (MF_GRAYED | MF_DISABLED)) != 0)
            added->Enable(false);
    }
}
// A copy of a menu with the same item ids and states: a popup of a menu bar cannot be shown as a context menu.
std::unique_ptr<wxMenu> CopyMenu(const wxMenu& source)
{
    // The copy gets no handle and lives only while it is shown. Because the item ids are kept, a
    // choice made in it translates back to the same command.
    auto copy = std::make_unique<wxMenu>();
    for (const wxMenuItem* item : source.GetMenuItems())
    {
        if (item->IsSeparator())
            copy->AppendSeparator();
        else if (item->IsSubMenu())
            copy->AppendSubMenu(CopyMenu(*item->GetSubMenu()).release(), item->GetItemLabel());
        else
        {
            wxMenuItem* added = copy->Append(item->GetId(), item->GetItemLabel(), wxString(),
                                             item->IsCheckable() ? wxITEM_CHECK : wxITEM_NORMAL);
            // wx allows a check state only on check items, so plain items are left out.
            if (item->IsCheckable())
                added->Check(item->IsChecked());
            added->Enable(item->IsEnabled());
        }
    }
    return copy;
}
} // namespace

// Commands can be as large as 0xFFFF, past the 32767 that wx takes as an id, so they are numbered
// in the order they are first seen. The first command asked for gets wxID_HIGHEST + 1, the second
// the number after it, and asking again returns the stored number. Both directions are recorded
// together, which AfxCommandOfWxId depends on.
int AfxWxIdOfCommand(UINT command)
{
    static std::map<UINT, int> numbers;
    auto found = numbers.find(command);
    if (found != numbers.end())
        return found->second;
    static int next = wxID_HIGHEST + 1;
    const int number = next < 0x7FFE ? next++ : wxID_ANY;
    numbers[command] = number;
    CommandsOfWxIds()[number] = command;
    return number;
}

// Returns 0 for an id that was not handed out, which TrackPopupMenu treats as no choice.
UINT AfxCommandOfWxId(int wxId)
{
    auto found = CommandsOfWxIds().find(wxId);
    return found == CommandsOfWxIds().end() ? 0 : found->second;
}

wxMenuBar* AfxMenuBarOf(HMENU menu)
{
    MenuRecord* record = Find(menu);
    return record == nullptr ? nullptr : record->bar;
}

wxMenu* AfxMenuOf(HMENU menu)
{
    MenuRecord* record = Find(menu);
    return record == nullptr ? nullptr : record->menu;
}

// Searches for the popup so that it keeps one handle, and registers it if it has none. The null
// test inside the loop matters: the record of a bar has a null menu and would otherwise match a
// null argument. A handle made here starts without an owner.
HMENU AfxHandleOfMenu(wxMenu* menu)
{
    for (const auto& [handle, record] : Menus())
        if (record.menu == menu && menu != nullptr)
            return handle;
    return menu == nullptr ? nullptr : Register(nullptr, menu);
}

HMENU AfxHandleOfMenuBar(wxMenuBar* bar)
{
    for (const auto& [handle, record] : Menus())
        if (record.bar == bar && bar != nullptr)
            return handle;
    return bar == nullptr ? nullptr : Register(bar, nullptr);
}

void AfxSetMenuOwned(HMENU menu, bool ownedByWindow)
{
    if (MenuRecord* record = Find(menu))
        record->ownedByWindow = ownedByWindow;
}

// Works only for a window whose widget is a wxFrame, and only with a bar: the handle of a popup is
// refused. A null menu takes the present one away.
bool AfxSetWindowMenu(HWND window, HMENU menu)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    auto* frame = record != nullptr ? dynamic_cast<wxFrame*>(record->native) : nullptr;
    if (frame == nullptr)
        return false;
    wxMenuBar* bar = AfxMenuBarOf(menu);
    if (menu != nullptr && bar == nullptr)
        return false;
    // wx does not delete the bar it replaces. Without the mark, the old menu goes back to its
    // CMenu, whose destructor or DestroyMenu can then delete it.
    if (record->menu != nullptr && record->menu != menu)
        AfxSetMenuOwned(record->menu, false);
    frame->SetMenuBar(bar);
    record->menu = menu;
    if (menu != nullptr)
        AfxSetMenuOwned(menu, true);
    return true;
}

// Leaves the menu alone when a frame or parent menu will delete it, or when this is just a wrapper
// made by FromHandle.
CMenu::~CMenu()
{
    MenuRecord* record = Find(m_hMenu);
    if (record != nullptr && !record->ownedByWindow && !m_bTemporary)
        DestroyMenu();
}

// Drops the handles of a menu and of all popups below it without deleting any wx object. It walks
// the live wx menus, so it has to run before the frame that owns the bar is deleted, as
// AfxDestroyWindow does.
void AfxForgetMenu(HMENU menu)
{
    MenuRecord* record = Find(menu);
    if (record == nullptr)
        return;
    std::vector<wxMenu*> popups;
    if (record->bar != nullptr)
        for (size_t i = 0; i < record->bar->GetMenuCount(); ++i)
            popups.push_back(record->bar->GetMenu(i));
    else
        popups.push_back(record->menu);
    // Every popup below, however deep.
    for (size_t i = 0; i < popups.size(); ++i)
        for (size_t j = 0; j < popups[i]->GetMenuItemCount(); ++j)
            if (wxMenuItem* item = popups[i]->FindItemByPosition(j); item->IsSubMenu())
                popups.push_back(item->GetSubMenu());
    // The handles are gathered first and erased afterwards, since erasing inside the loop over
    // Menus() would break its iterator.
    std::vector<HMENU> gone = {menu};
    for (const auto& [handle, r] : Menus())
        if (r.menu != nullptr && std::find(popups.begin(), popups.end(), r.menu) != popups.end())
            gone.push_back(handle);
    for (HMENU handle : gone)
    {
        TemporaryMenus().erase(handle);
        Menus().erase(handle);
    }
}

CMenu* CMenu::FromHandle(HMENU hMenu)
{
    // Tested before the cache is touched, so an unknown or null handle gives null and leaves no
    // empty entry behind.
    if (Find(hMenu) == nullptr)
        return nullptr;
    auto& temporary = TemporaryMenus()[hMenu];
    if (temporary == nullptr)
    {
        temporary = std::make_unique<CMenu>();
        temporary->m_hMenu = hMenu;
        temporary->m_bTemporary = true;
    }
    return temporary.get();
}

BOOL CMenu::CreateMenu()
{
    // An object that already holds a menu keeps it, and the call fails. A menu made here belongs
    // to this object until a window takes it.
    if (m_hMenu != nullptr)
        return FALSE;
    m_hMenu = Register(new wxMenuBar(), nullptr);
    return TRUE;
}

BOOL CMenu::CreatePopupMenu()
{
    if (m_hMenu != nullptr)
        return FALSE;
    m_hMenu = Register(nullptr, new wxMenu());
    return TRUE;
}

BOOL CMenu::LoadMenu(UINT nIDResource)
{
    m_hMenu = ::LoadMenu(nullptr, MAKEINTRESOURCE(nIDResource));
    return m_hMenu != nullptr;
}

// Only numbered resources are known, so a name given as text fails. Each call builds a new bar,
// even from a resource meant as a context menu: its popups are then reached with GetSubMenu.
HMENU LoadMenu(HINSTANCE, LPCTSTR name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const AfxMenuResource* resource = AfxFindMenuResource(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
    if (resource == nullptr)
        return nullptr;
    auto* bar = new wxMenuBar();
    size_t index = 0;
    AddItems(bar, nullptr, resource->items, index, 0);
    return Register(bar, nullptr);
}

BOOL CMenu::DestroyMenu()
{
    MenuRecord* record = Find(m_hMenu);
    if (record == nullptr)
        return FALSE;
    // An owned menu loses only its handle here, as its frame or parent menu still uses the wx
    // object and deletes it later.
    if (!record->ownedByWindow)
    {
        delete record->bar;
        if (record->bar == nullptr)
            delete record->menu;
    }
    TemporaryMenus().erase(m_hMenu);
    Menus().erase(m_hMenu);
    m_hMenu = nullptr;
    return TRUE;
}

BOOL CMenu::Attach(HMENU hMenu)
{
    // Attaching needs an empty object and a handle that is still registered.
    if (m_hMenu != nullptr || Find(hMenu) == nullptr)
        return FALSE;
    m_hMenu = hMenu;
    return TRUE;
}

// The menu and its handle stay registered, and this object's destructor no longer deletes the
// menu.
HMENU CMenu::Detach()
{
    const HMENU handle = m_hMenu;
    m_hMenu = nullptr;
    return handle;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    MenuRecord* record = Find(m_hMenu);
    if (record == nullptr)
        return FALSE;
    const UINT position = static_cast<UINT>(GetMenuItemCount());
    // The count is the position just past the end: with four items, 4 inserts after the last one.
    // The flag is forced so that this number is not read as a command.
    return InsertMenu(position, nFlags | MF_BYPOSITION, nIDNewItem, lpszNewItem);
}

BOOL CMenu::InsertMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    MenuRecord* record = Find(m_hMenu);
    if (record == nullptr)
        return FALSE;
    size_t position = nPosition;
    if ((nFlags & MF_BYPOSITION) == 0)
    {
        ItemRef ref;
        // Locate also searches submenus, but the new item goes into this menu, so a command found
        // deeper down is refused. On a bar this always fails, since the found item lies in one of
        // its popups: bars are addressed by position.
        if (!Locate(m_hMenu, nPosition, nFlags, ref) || ref.menu != record->menu)
            return FALSE;
        position = ref.position;
    }
    if ((nFlags & MF_POPUP) != 0)
    {
        wxMenu* popup = AfxMenuOf(reinterpret_cast<HMENU>(nIDNewItem));
        if (popup == nullptr)
            return FALSE;
        // From now on the parent deletes the popup, so the CMenu that created it must not.
        AfxSetMenuOwned(reinterpret_cast<HMENU>(nIDNewItem), true);
        if (record->bar != nullptr)
            return record->bar->Insert(std::min(position, record->bar->GetMenuCount()), popup, Label(lpszNewItem));
        record->menu->Insert(std::min(position, record->menu->GetMenuItemCount()), wxID_ANY, Label(lpszNewItem),
                             popup);
        return TRUE;
    }
    // Only popups can be put on a bar, and those were dealt with above.
    if (record->menu == nullptr)
        return FALSE;
    // A position past the end appends: in a menu of four items, 0xFFFFFFFF becomes 4.
    position = std::min(position, record->menu->GetMenuItemCount());
    if ((nFlags & MF_SEPARATOR) != 0)
        record->menu->InsertSeparator(position);
    else
    {
        wxMenuItem* item = (nFlags & MF_CHECKED) != 0
                               ? record->menu->InsertCheckItem(position, WxId(static_cast<UINT>(nIDNewItem)),
                                                               Label(lpszNewItem))
                               : record->menu->Insert(position, WxId(static_cast<UINT>(nIDNewItem)),
                                                      Label(lpszNewItem));
        if ((nFlags & MF_CHECKED) != 0)
            item->Check(true);
        if ((nFlags & (MF_GRAYED | MF_DISABLED)) != 0)
            item->Enable(false);
    }
    return TRUE;
}

BOOL CMenu::ModifyMenu(UINT nPosition, UINT nFlags, UINT_PTR nIDNewItem, LPCTSTR lpszNewItem)
{
    ItemRef ref;
    if (!Locate(m_hMenu, nPosition, nFlags, ref))
        return FALSE;
    // For an entry of a bar only the title can change, and the flags and the new id are ignored.
    if (ref.topLevel)
    {
        AfxMenuBarOf(m_hMenu)->SetMenuLabel(ref.position, Label(lpszNewItem));
        return TRUE;
    }
    if ((nFlags & (MF_SEPARATOR | MF_POPUP)) != 0 || ref.item->IsSeparator())
        return FALSE;
    if (lpszNewItem != nullptr)
        ref.item->SetItemLabel(Label(lpszNewItem));
    // A different command means a new item in the same position. Label and check mark are read
    // before Destroy deletes the old item, and a check item stays a check item.
    if (static_cast<int>(WxId(static_cast<UINT>(nIDNewItem))) != ref.item->GetId())
    {
        const bool checkable = ref.item->IsCheckable();
        const bool checked = checkable && ref.item->IsChecked();
        const wxString label = ref.item->GetItemLabel();
        ref.menu->Destroy(ref.item);
        wxMenuItem* item = checkable ? ref.menu->InsertCheckItem(ref.position, WxId(static_cast<UINT>(nIDNewItem)), label)
                                     : ref.menu->Insert(ref.position, WxId(static_cast<UINT>(nIDNewItem)), label);
        if (checkable)
            item->Check(checked);
    }
    return TRUE;
}

BOOL CMenu::RemoveMenu(UINT nPosition, UINT nFlags)
{
    ItemRef ref;
    if (!Locate(m_hMenu, nPosition, nFlags, ref))
        return FALSE;
    if (ref.topLevel)
    {
        // wx hands the popup back without deleting it. Clearing the mark lets the program destroy
        // it through its handle or insert it elsewhere.
        wxMenu* removed = AfxMenuBarOf(m_hMenu)->Remove(ref.position);
        AfxSetMenuOwned(AfxHandleOfMenu(removed), false);
        return TRUE;
    }
    if (ref.item->IsSubMenu())
        AfxSetMenuOwned(AfxHandleOfMenu(ref.item->GetSubMenu()), false);
    delete ref.menu->Remove(ref.item);
    return TRUE;
}

BOOL CMenu::DeleteMenu(UINT nPosition, UINT nFlags)
{
    ItemRef ref;
    if (!Locate(m_hMenu, nPosition, nFlags, ref))
        return FALSE;
    if (ref.topLevel)
    {
        delete AfxMenuBarOf(m_hMenu)->Remove(ref.position);
        return TRUE;
    }
    ref.menu->Destroy(ref.item);
    return TRUE;
}

int CMenu::GetMenuItemCount() const
{
    return ::GetMenuItemCount(m_hMenu);
}

UINT CMenu::GetMenuItemID(int nPos) const
{
    return ::GetMenuItemID(m_hMenu, nPos);
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const
{
    return ::GetMenuState(m_hMenu, nID, nFlags);
}

// Returns the length of the label, and 0 with an empty string when the item is not found.
// Accelerator text is not part of the result, because Label cut it off when the item was made.
int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const
{
    rString.Empty();
    ItemRef ref;
    if (!Locate(m_hMenu, nIDItem, nFlags, ref))
        return 0;
    const wxString label = ref.topLevel ? AfxMenuBarOf(m_hMenu)->GetMenuLabel(ref.position) : ref.item->GetItemLabel();
    rString = AfxFromWx(label);
    return rString.GetLength();
}

CMenu* CMenu::GetSubMenu(int nPos) const
{
    // The wrapper belongs to the cache, so the caller must not delete it. An item without a
    // submenu gives null, which FromHandle passes on.
    return FromHandle(::GetSubMenu(m_hMenu, nPos));
}

UINT CMenu::CheckMenuItem(UINT nIDCheckItem, UINT nCheck)
{
    return ::CheckMenuItem(m_hMenu, nIDCheckItem, nCheck);
}

UINT CMenu::EnableMenuItem(UINT nIDEnableItem, UINT nEnable)
{
    return ::EnableMenuItem(m_hMenu, nIDEnableItem, nEnable);
}

BOOL CMenu::CheckMenuRadioItem(UINT nIDFirst, UINT nIDLast, UINT nIDItem, UINT nFlags)
{
    // With first 100, last 102 and item 101, the three end up clear, checked and clear. Numbers in
    // the range that have no item are passed over, as the failure of CheckMenuItem is ignored. The
    // items are drawn as check items, not with radio marks.
    for (UINT id = nIDFirst; id <= nIDLast; ++id)
        ::CheckMenuItem(m_hMenu, id, (nFlags & MF_BYPOSITION) | (id == nIDItem ? MF_CHECKED : MF_UNCHECKED));
    return TRUE;
}

// A menu bar cannot be tracked: its handle has no wxMenu, so the call fails. With TPM_RETURNCMD
// the chosen command is the result, 0 for none. Otherwise the result is TRUE even when the user
// picks nothing.
BOOL CMenu::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pWnd, LPCRECT)
{
    wxMenu* menu = AfxMenuOf(m_hMenu);
    wxWindow* native = pWnd != nullptr ? AfxNativeOf(pWnd->m_hWnd) : nullptr;
    if (menu == nullptr || native == nullptr)
        return FALSE;
    UINT chosen = 0;
    // Popups do not nest: a popup's own submenus open inside its loop.
    const HWND ownerBefore = s_PopupOwner;
    s_PopupOwner = pWnd->m_hWnd;
    if (s_PopupAnswer != nullptr)
        chosen = s_PopupAnswer(this);
    else
    {
        // A popup that hangs in a menu bar is shown as a copy, while a free one is shown itself.
        std::unique_ptr<wxMenu> copy = menu->IsAttached() ? CopyMenu(*menu) : nullptr;
        const int picked = native->GetPopupMenuSelectionFromUser(copy != nullptr ? *copy : *menu,
                                                                 native->ScreenToClient(wxPoint(x, y)));
        chosen = picked == wxID_NONE ? 0 : AfxCommandOfWxId(picked);
    }
    s_PopupOwner = ownerBefore;
    if ((nFlags & TPM_RETURNCMD) != 0)
        return static_cast<BOOL>(chosen);
    // Posted and not sent, so the command is handled after this call has returned and the popup's
    // loop is over.
    if (chosen != 0)
        ::PostMessage(pWnd->m_hWnd, WM_COMMAND, chosen, 0);
    return TRUE;
}

void AfxSetPopupMenuAnswer(UINT (*answer)(CMenu* menu))
{
    s_PopupAnswer = answer;
}

HWND AfxTrackedPopupOwner()
{
    return s_PopupOwner;
}

// The check argument carries both the way to find the item and the new state. The result is the
// earlier state, or 0xFFFFFFFF for an item that is missing or cannot be checked, such as a
// separator or a submenu.
UINT CheckMenuItem(HMENU menu, UINT id, UINT check)
{
    ItemRef ref;
    if (!Locate(menu, id, check, ref) || ref.topLevel || ref.item->IsSeparator() || ref.item->IsSubMenu())
        return 0xFFFFFFFF;
    // Read before MakeCheckable, which may replace the item. A plain item counts as unchecked.
    const UINT previous = ref.item->IsCheckable() && ref.item->IsChecked() ? MF_CHECKED : MF_UNCHECKED;
    // An item the program checks or unchecks is a check item: the desktop draws its box, empty while it is clear.
    MakeCheckable(ref)->Check((check & MF_CHECKED) != 0);
    return previous;
}

// Either MF_GRAYED or MF_DISABLED turns the item off, and wx has one disabled state for both. An
// entry of a bar is switched through the bar, as it has no wxMenuItem.
UINT EnableMenuItem(HMENU menu, UINT id, UINT enable)
{
    ItemRef ref;
    if (!Locate(menu, id, enable, ref))
        return 0xFFFFFFFF;
    const bool on = (enable & (MF_GRAYED | MF_DISABLED)) == 0;
    if (ref.topLevel)
    {
        wxMenuBar* bar = AfxMenuBarOf(menu);
        const UINT previous = bar->IsEnabledTop(ref.position) ? MF_ENABLED : MF_GRAYED;
        bar->EnableTop(ref.position, on);
        return previous;
    }
    const UINT previous = ref.item->IsEnabled() ? MF_ENABLED : MF_GRAYED;
    ref.item->Enable(on);
    return previous;
}

// A plain, enabled, unchecked item gives 0, since MF_ENABLED and MF_UNCHECKED are zero. Failure is
// therefore 0xFFFFFFFF and has to be tested before any bit is.
UINT GetMenuState(HMENU menu, UINT id, UINT flags)
{
    ItemRef ref;
    if (!Locate(menu, id, flags, ref))
        return 0xFFFFFFFF;
    if (ref.topLevel)
        return MF_POPUP | (AfxMenuBarOf(menu)->IsEnabledTop(ref.position) ? 0 : MF_GRAYED);
    UINT state = 0;
    if (ref.item->IsSeparator())
        state |= MF_SEPARATOR;
    if (ref.item->IsSubMenu())
        state |= MF_POPUP;
    if (ref.item->IsCheckable() && ref.item->IsChecked())
        state |= MF_CHECKED;
    if (!ref.item->IsEnabled())
        state |= MF_GRAYED;
    return state;
}

HMENU GetSubMenu(HMENU menu, int position)
{
    MenuRecord* record = Find(menu);
    if (record == nullptr || position < 0)
        return nullptr;
    if (record->bar != nullptr)
        return static_cast<size_t>(position) < record->bar->GetMenuCount()
                   ? AfxHandleOfMenu(record->bar->GetMenu(static_cast<size_t>(position)))
                   : nullptr;
    if (static_cast<size_t>(position) >= record->menu->GetMenuItemCount())
        return nullptr;
    wxMenuItem* item = record->menu->FindItemByPosition(static_cast<size_t>(position));
    // The same submenu gives the same handle each time, because AfxHandleOfMenu registers it only
    // once.
    return item->IsSubMenu() ? AfxHandleOfMenu(item->GetSubMenu()) : nullptr;
}

int GetMenuItemCount(HMENU menu)
{
    MenuRecord* record = Find(menu);
    if (record == nullptr)
        return -1;
    return static_cast<int>(record->bar != nullptr ? record->bar->GetMenuCount() : record->menu->GetMenuItemCount());
}

// Entries of a bar and items with a submenu have no command and give 0xFFFFFFFF, the same as a bad
// position. A separator gives 0.
UINT GetMenuItemID(HMENU menu, int position)
{
    MenuRecord* record = Find(menu);
    if (record == nullptr || record->bar != nullptr || position < 0 ||
        static_cast<size_t>(position) >= record->menu->GetMenuItemCount())
        return 0xFFFFFFFF;
    wxMenuItem* item = record->menu->FindItemByPosition(static_cast<size_t>(position));
    if (item->IsSubMenu())
        return 0xFFFFFFFF;
    if (item->IsSeparator())
        return 0;
    return AfxCommandOfWxId(item->GetId());
}

// Accelerators.

namespace
{
struct AcceleratorTable
{
    std::vector<ACCEL> entries;
};

std::map<HACCEL, AcceleratorTable>& Tables()
{
    static std::map<HACCEL, AcceleratorTable> tables;
    return tables;
}
} // namespace

HACCEL LoadAccelerators(HINSTANCE, LPCTSTR name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const AfxAcceleratorResource* resource =
        AfxFindAcceleratorResource(static_cast<UINT>(reinterpret_cast<uintptr_t>(name)));
    if (resource == nullptr)
        return nullptr;
    // The address of the resource serves as the handle, so loading the same table twice gives the
    // same handle. The entries are assigned and not appended, which keeps them from doubling.
    const HACCEL handle = reinterpret_cast<HACCEL>(const_cast<AfxAcceleratorResource*>(resource));
    Tables()[handle].entries.assign(resource->entries.begin(), resource->entries.end());
    return handle;
}

// Returns 1 when the message was turned into a command, so the caller should not pass it on as a
// key, and 0 when it is to be handled as usual.
int TranslateAccelerator(HWND window, HACCEL table, MSG* msg)
{
    auto found = Tables().find(table);
    if (found == Tables().end() || msg == nullptr || window == nullptr)
        return 0;
    const bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    const bool character = msg->message == WM_CHAR || msg->message == WM_SYSCHAR;
    if (!keyDown && !character)
        return 0;
    // GetKeyState is negative while a key is held. The bits are gathered in the form the table
    // entries use, so that the two can be compared directly.
    BYTE modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        modifiers |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        modifiers |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0)
        modifiers |= FALT;
    for (const ACCEL& entry : found->second.entries)
    {
        // An entry is either for a key, compared with key-down messages, or for a character,
        // compared with WM_CHAR and WM_SYSCHAR. For a key the modifiers must be the same exactly:
        // Ctrl+Shift+S does not set off an entry for Ctrl+S. For a character only Alt counts, told
        // by WM_SYSCHAR, because Shift and Ctrl have already shaped the character.
        const bool virtualKey = (entry.fVirt & FVIRTKEY) != 0;
        bool match = false;
        if (virtualKey && keyDown)
            match = entry.key == msg->wParam && (entry.fVirt & (FSHIFT | FCONTROL | FALT)) == modifiers;
        else if (!virtualKey && character)
            match = entry.key == msg->wParam && ((entry.fVirt & FALT) != 0) == (msg->message == WM_SYSCHAR);
        // The first matching entry wins. The 1 in the high word marks the command as coming from
        // an accelerator, and the command is sent, so it has been handled by the time this
        // returns.
        if (match)
        {
            ::SendMessage(window, WM_COMMAND, MAKEWPARAM(entry.cmd, 1), 0);
            return 1;
        }
    }
    return 0;
}
