#pragma once
// The reference-counted base of the component interfaces the engine holds (Direct3D, DirectSound, DirectInput):
// an object lives while its count is above zero, and Release returns the count left. Interfaces that offer
// further interfaces of the same object add their own QueryInterface.

#include "win32/Win32Types.h"

using REFIID = const GUID&;
using REFGUID = const GUID&;

constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);

struct IUnknown
{
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

inline bool IsEqualGUID(REFGUID a, REFGUID b)
{
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}

// The component library's start-up on the calling thread, counted per thread: the first call gives S_OK, later
// ones S_FALSE, and each must be paired with CoUninitialize. Nothing here needs more than the count.
HRESULT CoInitialize(void* reserved);
void CoUninitialize();
