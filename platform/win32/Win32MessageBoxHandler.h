#pragma once
// The handler every message box goes through, apart from the box constants so that their many users need not read
// <functional>.

#include "win32/Win32Types.h"

#include <functional>
#include <string>

// Receives (owner, text, caption, flags) and returns the button pressed, or 0 when no box could be shown.
using MessageBoxHandler = std::function<int(HWND, const std::u16string& text, const std::u16string& caption, UINT flags)>;

// Installs the handler for this process and returns the previous one. An empty handler restores the default.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
