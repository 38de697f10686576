#pragma once
// The objects behind HANDLE values. Every layer object handed out as a HANDLE (open files, searches) derives from
// Win32HandleObject and is registered here, so a stale or foreign handle is refused with ERROR_INVALID_HANDLE
// instead of being dereferenced.

#include "win32/Win32Types.h"

#include <memory>

class Win32HandleObject
{
public:
    virtual ~Win32HandleObject() = default;
};

// Takes ownership and returns the object's handle.
HANDLE Win32CreateHandle(std::unique_ptr<Win32HandleObject> object);

// The object behind a live handle of the asked type, or null (with ERROR_INVALID_HANDLE).
Win32HandleObject* Win32GetHandleObject(HANDLE handle);
template <class T> T* Win32GetHandleObjectAs(HANDLE handle);

// Unregisters the handle and hands its object back (null, with ERROR_INVALID_HANDLE, for a handle that is not live
// or is of another type).
template <class T> std::unique_ptr<T> Win32ReleaseHandle(HANDLE handle);
std::unique_ptr<Win32HandleObject> Win32ReleaseHandleObject(HANDLE handle, bool (*isType)(Win32HandleObject*));

// Closes a handle of any kind.
BOOL CloseHandle(HANDLE handle);

// Sets ERROR_INVALID_HANDLE; for the templates below.
void Win32SetInvalidHandleError();

template <class T> T* Win32GetHandleObjectAs(HANDLE handle)
{
    Win32HandleObject* object = Win32GetHandleObject(handle);
    T* typed = dynamic_cast<T*>(object);
    if (object != nullptr && typed == nullptr)
        Win32SetInvalidHandleError();
    return typed;
}

template <class T> std::unique_ptr<T> Win32ReleaseHandle(HANDLE handle)
{
    std::unique_ptr<Win32HandleObject> object =
        Win32ReleaseHandleObject(handle, [](Win32HandleObject* o) { return dynamic_cast<T*>(o) != nullptr; });
    return std::unique_ptr<T>(static_cast<T*>(object.release()));
}
