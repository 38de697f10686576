#pragma once
// The clipboard and the movable global memory blocks handed to it. The text itself goes through an installable
// handler (the editor installs the window framework's clipboard); without one the clipboard lives in the process.

#include "win32/Win32Types.h"

#include <functional>
#include <optional>
#include <string>

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);

BOOL OpenClipboard(HWND owner);
BOOL CloseClipboard();
BOOL EmptyClipboard();
// Takes ownership of the block on success.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The block stays the clipboard's.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);

// Where CF_TEXT bytes (ANSI, without the terminating zero) really go.
struct ClipboardHandler
{
    std::function<bool(const std::string& ansiText)> setText;
    std::function<std::optional<std::string>()> getText;
};
ClipboardHandler SetClipboardHandler(ClipboardHandler handler);
