/*
 * Keeps a process-wide set of live objects whose addresses serve as their HANDLE values. Creation
 * moves ownership into the set, lookup lends a raw pointer, and release takes the object out
 * again; one mutex guards all three. A handle is only compared as an address until the set
 * confirms it.
 */
#include "win32/Win32Handle.h"

#include "win32/Win32Error.h"

#include <mutex>
#include <unordered_set>

namespace
{
struct HandleTable
{
    std::mutex lock;
    std::unordered_set<Win32HandleObject*> live;
};

// Never destroyed, so handles closed from exit handlers still find it.
HandleTable& Table()
{
    static HandleTable* table = new HandleTable;
    return *table;
}
} // namespace

void Win32SetInvalidHandleError()
{
    SetLastError(ERROR_INVALID_HANDLE);
}

HANDLE Win32CreateHandle(std::unique_ptr<Win32HandleObject> object)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    Win32HandleObject* raw = object.release();
    table.live.insert(raw);
    return raw;
}

Win32HandleObject* Win32GetHandleObject(HANDLE handle)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.live.find(static_cast<Win32HandleObject*>(handle));
    if (it == table.live.end())
    {
        Win32SetInvalidHandleError();
        return nullptr;
    }
    return *it;
}

std::unique_ptr<Win32HandleObject> Win32ReleaseHandleObject(HANDLE handle, bool (*isType)(Win32HandleObject*))
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.live.find(static_cast<Win32HandleObject*>(handle));
    // The type test runs only on a pointer found in the set, and a mismatch leaves the handle
    // registered. A null isType accepts any object.
    if (it == table.live.end() || (isType != nullptr && !isType(*it)))
    {
        Win32SetInvalidHandleError();
        return nullptr;
    }
    std::unique_ptr<Win32HandleObject> object(*it);
    table.live.erase(it);
    return object;
}

BOOL CloseHandle(HANDLE handle)
{
    // The object is destroyed on return, after the table lock is gone, so its destructor may close
    // other handles.
    std::unique_ptr<Win32HandleObject> object = Win32ReleaseHandleObject(handle, nullptr);
    return object != nullptr ? TRUE : FALSE;
}
