#pragma once
// The reference-counted base of the component interfaces the engine holds (Direct3D, DirectSound, DirectInput):
// an object lives while its count is above zero, and Release returns the count left.

#include "win32/Win32Types.h"

struct IUnknown
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};
