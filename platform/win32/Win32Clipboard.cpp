/*
 * Provides the Win32 global memory and clipboard calls for plain text, on malloc and process
 * state. Text goes to an installed handler, or to a local string where the handler lacks the
 * function. Callers open the clipboard before emptying, setting or getting, and close it
 * afterwards; one lock guards the shared state.
 */
#include "win32/Win32Clipboard.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// A global block: its size in front of the bytes, so GlobalSize and GlobalFree need no table.
struct BlockHeader
{
    // Size the caller asked for, without the header.
    size_t size;
    // Makes the header two words long, which keeps the bytes after it aligned as malloc aligned
    // the block.
    size_t pad;
};

// Recursive because the handler is called with the lock held and may itself call clipboard
// functions on that thread.
std::recursive_mutex g_Lock;
bool g_IsOpen = false;
ClipboardHandler g_Handler;
std::optional<std::string> g_LocalText; // used when no handler is installed
HGLOBAL g_LastData = nullptr;           // the block GetClipboardData handed out last

BlockHeader* HeaderOf(HGLOBAL block)
{
    return static_cast<BlockHeader*>(block) - 1;
}

// Frees the block handed out before, so a pointer from GetClipboardData lasts until the next
// successful call and must not be freed by the caller.
void SetLastData(HGLOBAL block)
{
    if (g_LastData)
        GlobalFree(g_LastData);
    g_LastData = block;
}
} // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes)
{
    // At least one byte follows the header, though GlobalSize still reports 0 for an empty block.
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (bytes ? bytes : 1)));
    if (!header)
        return nullptr;
    header->size = bytes;
    if (flags & GMEM_ZEROINIT)
        std::memset(header + 1, 0, bytes);
    return header + 1;
}

void* GlobalLock(HGLOBAL block)
{
    return block;
}

BOOL GlobalUnlock(HGLOBAL block)
{
    return block != nullptr ? FALSE : FALSE; // FALSE: the lock count reached zero
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (block)
        std::free(HeaderOf(block));
    return nullptr;
}

size_t GlobalSize(HGLOBAL block)
{
    return block ? HeaderOf(block)->size : 0;
}

ClipboardHandler SetClipboardHandler(ClipboardHandler handler)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    ClipboardHandler previous = std::move(g_Handler);
    g_Handler = std::move(handler);
    return previous;
}

BOOL OpenClipboard(HWND)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    // A second open fails even on the same thread until the clipboard is closed.
    if (g_IsOpen)
        return FALSE;
    g_IsOpen = true;
    return TRUE;
}

BOOL CloseClipboard()
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (!g_IsOpen)
        return FALSE;
    g_IsOpen = false;
    return TRUE;
}

BOOL EmptyClipboard()
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (!g_IsOpen)
        return FALSE;
    if (g_Handler.setText)
        g_Handler.setText(std::string());
    else
        g_LocalText.reset();
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (!g_IsOpen || format != CF_TEXT || !data)
        return nullptr;
    const char* bytes = static_cast<const char*>(data);
    // Stops at the first zero byte or at the block's end, so unterminated text is not read past
    // its block.
    const std::string text(bytes, strnlen(bytes, GlobalSize(data)));
    bool ok = true;
    if (g_Handler.setText)
        ok = g_Handler.setText(text);
    else
        g_LocalText = text;
    // After a failure the caller still owns the block.
    if (!ok)
        return nullptr;
    GlobalFree(data); // the clipboard owns the block now and keeps only its text
    return data;
}

HANDLE GetClipboardData(UINT format)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (!g_IsOpen || format != CF_TEXT)
        return nullptr;
    std::optional<std::string> text = g_Handler.getText ? g_Handler.getText() : g_LocalText;
    if (!text)
        return nullptr;
    // The extra zeroed byte terminates the text.
    HGLOBAL block = GlobalAlloc(GMEM_ZEROINIT, text->size() + 1);
    if (!block)
        return nullptr;
    std::memcpy(block, text->data(), text->size());
    SetLastData(block);
    return block;
}

// Works without opening the clipboard first.
BOOL IsClipboardFormatAvailable(UINT format)
{
    std::lock_guard<std::recursive_mutex> lock(g_Lock);
    if (format != CF_TEXT)
        return FALSE;
    if (g_Handler.getText)
        return g_Handler.getText().has_value() ? TRUE : FALSE;
    return g_LocalText.has_value() ? TRUE : FALSE;
}
