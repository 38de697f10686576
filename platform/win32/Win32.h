#pragma once
// The Win32 shapes the engine calls, in one include.

#include "win32/Win32Types.h"
#include "win32/Win32Clipboard.h"
#include "win32/Win32CodePage.h"
#include "win32/Win32Debug.h"
#include "win32/Win32Error.h"
#include "win32/Win32File.h"
#include "win32/Win32FileSystem.h"
#include "win32/Win32Find.h"
#include "win32/Win32Folders.h"
#include "win32/Win32Handle.h"
#include "win32/Win32Locale.h"
#include "win32/Win32MessageBox.h"
#include "win32/Win32MultimediaTimer.h"
#include "win32/Win32Path.h"
#include "win32/Win32Sync.h"
#include "win32/Win32Time.h"
