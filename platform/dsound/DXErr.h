#pragma once
// The DirectX error texts: the symbolic name and a short description of a result code, for error reports.
// Codes this layer does not know give "Unknown" and "n/a".

#include "win32/Win32Types.h"

const char16_t* DXGetErrorStringW(HRESULT result);
const char16_t* DXGetErrorDescriptionW(HRESULT result);
