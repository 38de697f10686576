#pragma once
// The Win32 shapes the engine calls, in one include.

#include "win32/Win32Types.h"
#include "win32/Win32Clipboard.h"
#include "win32/Win32CodePage.h"
#include "win32/Win32Debug.h"
#include "win32/Win32MessageBox.h"
#include "win32/Win32Sync.h"
