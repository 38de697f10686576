#pragma once
// The cursor position and the windows' client origins on the screen, as GetCursorPos, SetCursorPos, ScreenToClient
// and ClientToScreen report them. Only the window layer knows them: it either defines these four functions itself
// (its definitions take the place of the ones here, which are weak) or installs the services that answer. Without
// either, the cursor stays where it was last set and no window is known.

#include "win32/Win32Types.h"

#include <functional>

struct Win32CursorServices
{
    std::function<bool(POINT& screen)> getCursorPos;
    std::function<bool(int x, int y)> setCursorPos;
    // The screen position of a window's client area; false for a window it does not know.
    std::function<bool(HWND window, POINT& origin)> getClientOrigin;
};

// Installs the services for this process and returns the previous ones; empty services restore the default.
Win32CursorServices Win32SetCursorServices(Win32CursorServices services);

BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
