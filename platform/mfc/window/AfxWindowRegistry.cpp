// The registry of live windows, their creation and their destruction.

#include "mfc/window/AfxWindowRecord.h"

#include "mfc/window/AfxMenus.h"
#include "mfc/window/AfxUser32.h"

#include <wx/app.h>

#include <unordered_map>
#include <vector>

namespace
{
// The map owns the records through unique_ptr, so a record keeps its address when the map
// rehashes. References and raw pointers to a record stay good until its entry is erased.
std::unordered_map<HWND, std::unique_ptr<AfxWindowRecord>>& Records()
{
    static std::unordered_map<HWND, std::unique_ptr<AfxWindowRecord>> records;
    return records;
}

// Holds just the outer widget of each window. An inner widget of a composite control has no entry
// and is resolved through its parents by AfxRecordFromNative.
std::unordered_map<const wxWindow*, HWND>& NativeToHandle()
{
    static std::unordered_map<const wxWindow*, HWND> map;
    return map;
}

std::vector<AfxWindowRecord*>& TopLevelRecords()
{
    static std::vector<AfxWindowRecord*> records;
    return records;
}

// Handles are numbers that are never reused, so a stale handle finds no window instead of a newer one.
uintptr_t s_NextHandle = 0x10010;

// For a child window the second erase removes nothing, as AfxCreateWindow lists only top-level
// windows.
void Unregister(AfxWindowRecord& record)
{
    NativeToHandle().erase(record.native);
    std::erase(TopLevelRecords(), &record);
}
} // namespace

std::vector<wxWindow*> AfxWindowBehaviour::InputWidgets(AfxWindowRecord& record)
{
    return {record.native};
}

const std::vector<AfxWindowRecord*>& AfxTopLevelRecords()
{
    return TopLevelRecords();
}

AfxWindowRecord* AfxFindRecord(HWND window)
{
    auto found = Records().find(window);
    return found == Records().end() ? nullptr : found->second.get();
}

AfxWindowRecord* AfxRecordFromNative(const wxWindow* native)
{
    for (const wxWindow* w = native; w != nullptr; w = w->GetParent())
    {
        auto found = NativeToHandle().find(w);
        if (found != NativeToHandle().end())
            return AfxFindRecord(found->second);
        // A dialog may have a frame as its wx parent without being part of the frame's content, so
        // the climb ends at the first top-level widget.
        if (w->IsTopLevel())
            break;
    }
    return nullptr;
}

wxWindow* AfxNativeOf(HWND window)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    return record == nullptr ? nullptr : record->native;
}

HWND AfxHandleOf(const wxWindow* native)
{
    AfxWindowRecord* record = AfxRecordFromNative(native);
    return record == nullptr ? nullptr : record->handle;
}

// Any call that can run a message handler may destroy the window being made. From WM_CREATE on,
// the code therefore goes by the handle and looks it up again, and the caller gets null when the
// window did not survive its own creation.
HWND AfxCreateWindow(CWnd* object, std::unique_ptr<AfxWindowBehaviour> behaviour, CREATESTRUCT& cs)
{
    if (wxTheApp == nullptr || behaviour == nullptr)
        return nullptr;
    auto owned = std::make_unique<AfxWindowRecord>();
    AfxWindowRecord& record = *owned;
    record.handle = reinterpret_cast<HWND>(s_NextHandle);
    s_NextHandle += 0x10;
    record.behaviour = std::move(behaviour);
    record.style = static_cast<DWORD>(cs.style);
    record.exStyle = cs.dwExStyle;
    record.text = cs.lpszName != nullptr && !IS_INTRESOURCE(cs.lpszName) ? cs.lpszName : u"";
    record.topLevel = (cs.style & WS_CHILD) == 0;
    if (record.topLevel)
        record.owner = cs.hwndParent;
    else
    {
        record.parent = cs.hwndParent;
        // The hMenu member has two meanings: the control id for a child, and a menu for a
        // top-level window, which is attached further down once the widget exists.
        record.id = static_cast<UINT>(reinterpret_cast<uintptr_t>(cs.hMenu));
    }
    AfxWindowRecord* parentRecord = AfxFindRecord(cs.hwndParent);
    if (!record.topLevel && parentRecord == nullptr)
        return nullptr;

    if (object == nullptr)
    {
        record.defaultObject = record.behaviour->MakeDefaultObject();
        object = record.defaultObject.get();
    }
    record.wnd = object;
    object->m_hWnd = record.handle;
    const HWND handle = record.handle;
    // Registered before the widget is made, so that a lookup by handle works while CreateNative
    // runs. The move leaves the reference to the record valid, as only the owning pointer changes
    // place.
    Records()[handle] = std::move(owned);

    wxWindow* parentNative = parentRecord != nullptr ? parentRecord->native : nullptr;
    record.native = record.behaviour->CreateNative(record, parentNative, cs);
    if (record.native == nullptr)
    {
        // The object lets go of the handle before the erase, because a default object is owned by
        // the record and dies with it.
        object->m_hWnd = nullptr;
        Records().erase(handle);
        return nullptr;
    }
    NativeToHandle()[record.native] = handle;
    if (record.topLevel)
        TopLevelRecords().push_back(&record);
    // wx makes child widgets shown and top-level ones hidden, so only a child without WS_VISIBLE
    // has to be hidden here.
    if (!record.topLevel && (cs.style & WS_VISIBLE) == 0)
        record.native->Hide();
    if (parentRecord != nullptr)
        parentRecord->children.push_back(handle);
    if (record.topLevel && cs.hMenu != nullptr)
        AfxSetWindowMenu(handle, cs.hMenu);
    record.behaviour->Attached(record);
    AfxBindWindowEvents(record);
    if ((cs.style & WS_DISABLED) != 0)
        record.native->Enable(false);

    if (AfxCallWindowProc(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
    {
        AfxDestroyWindow(handle);
        return nullptr;
    }
    // The handler may have destroyed the window and still returned success, in which case the
    // record reference no longer refers to anything.
    if (AfxFindRecord(handle) == nullptr)
        return nullptr;
    AfxSendSize(handle);
    if ((cs.style & WS_VISIBLE) != 0 && AfxFindRecord(handle) != nullptr)
        ::ShowWindow(handle, SW_SHOW);
    return AfxFindRecord(handle) != nullptr ? handle : nullptr;
}

namespace
{
void SendDestroy(HWND window)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr)
        return;
    AfxCallWindowProc(window, WM_DESTROY, 0, 0);
    // The WM_DESTROY handler may have removed the record, so the pointer from before the call is
    // not used again.
    record = AfxFindRecord(window);
    if (record == nullptr)
        return;
    // A copy, since handlers may add or remove children during the walk. The destroying mark keeps
    // a child that is already being torn down from getting a second WM_DESTROY.
    const std::vector<HWND> children = record->children;
    for (HWND child : children)
        if (AfxWindowRecord* c = AfxFindRecord(child); c != nullptr && !c->destroying)
        {
            c->destroying = true;
            SendDestroy(child);
        }
}

// Children first; each window's object lets go of the handle and runs PostNcDestroy (views and frames delete
// themselves there).
void SendNcDestroy(HWND window)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr)
        return;
    // Each child erases itself from this record's list in its own call, so the loop needs a copy.
    const std::vector<HWND> children = record->children;
    for (HWND child : children)
        SendNcDestroy(child);
    record = AfxFindRecord(window);
    if (record == nullptr)
        return;
    AfxCallWindowProc(window, WM_NCDESTROY, 0, 0);
    record->timers.clear();
    if (AfxWindowRecord* parent = AfxFindRecord(record->parent))
        std::erase(parent->children, window);
    Unregister(*record);
    // The entry leaves the map before PostNcDestroy runs, so code called from there finds no
    // window for the handle. The local pointer keeps the default object alive until the end of the
    // function.
    std::unique_ptr<AfxWindowRecord> owned = std::move(Records()[window]);
    Records().erase(window);
    CWnd* object = owned->wnd;
    if (object != nullptr && object->m_hWnd == window)
    {
        object->m_hWnd = nullptr;
        object->PostNcDestroy();
    }
    // The default object may be referred to by a subclassing object's earlier GetDlgItem; it dies with the record.
}
} // namespace

bool AfxDestroyWindow(HWND window)
{
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr)
        return false;
    // This is the state AfxForgetNative sets up: a handler that destroys the window during that
    // teardown is turned away.
    if (record->destroying && record->native == nullptr)
        return false;
    record->destroying = true;
    if (::GetCapture() == window)
        ::ReleaseCapture();
    // Copied now because the record is gone after SendNcDestroy, while the widget is still to be
    // destroyed.
    wxWindow* native = record->native;
    const bool topLevel = record->topLevel;
    const HMENU menu = record->menu;
    SendDestroy(window);
    if (menu != nullptr)
        AfxForgetMenu(menu);
    // Forget every native of the subtree before wx deletes them, so their last events find no window.
    SendNcDestroy(window);
    if (native != nullptr)
    {
        if (topLevel)
        {
            // wx puts off deleting a top-level window until idle time, so hiding it takes it off
            // the screen at once.
            native->Hide();
            native->Destroy();
        }
        else
        {
            native->Destroy();
        }
    }
    return true;
}

void AfxForgetNative(const wxWindow* native)
{
    // Only an exact match counts, without climbing to the parents: losing an inner widget must not
    // tear down the window around it.
    auto found = NativeToHandle().find(native);
    if (found == NativeToHandle().end())
        return;
    const HWND window = found->second;
    AfxWindowRecord* record = AfxFindRecord(window);
    if (record == nullptr || record->destroying)
        return;
    // wx destroyed the widget by itself (a parent it belonged to went away): tear the records down without it.
    record->destroying = true;
    // From here AfxNativeOf answers null for the window, so handlers of the last messages do not
    // reach the dying widget.
    record->native = nullptr;
    SendDestroy(window);
    SendNcDestroy(window);
}
