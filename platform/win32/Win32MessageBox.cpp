/*
 * Routes message boxes to one process-wide handler, or answers them itself when none is installed.
 * MessageBoxA converts its strings and forwards to MessageBoxW, the single place where the handler
 * is looked up and called. The fallback works out the answer from the flags and prints it with the
 * text.
 */
#include "win32/Win32MessageBox.h"
#include "win32/Win32MessageBoxHandler.h"

#include "win32/Win32CodePage.h"

#include <cstdio>
#include <mutex>
#include <thread>

namespace
{
std::mutex g_HandlerLock;
MessageBoxHandler g_MessageBoxHandler;

std::u16string MessageTextOrEmpty(LPCWSTR text)
{
    // A std::u16string must not be built from a null pointer.
    return text ? std::u16string(text) : std::u16string();
}
} // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(g_HandlerLock);
    MessageBoxHandler previous = std::move(g_MessageBoxHandler);
    g_MessageBoxHandler = std::move(handler);
    return previous;
}

int GetDefaultMessageBoxAnswer(UINT flags)
{
    const UINT buttons = flags & 0xF;
    const UINT defaultIndex = (flags & 0xF00) >> 8;
    // Rows follow the button set in the low four bits, columns the default button. MB_YESNO with
    // MB_DEFBUTTON2 is 0x104: row 4, column 1, so IDNO. Sets with fewer than three buttons repeat
    // their last one.
    static const int table[][3] = {
        {IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},      {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    if (buttons >= sizeof(table) / sizeof(table[0]) || defaultIndex > 2)
        return IDOK;
    return table[buttons][defaultIndex];
}

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT flags)
{
    MessageBoxHandler handler;
    {
        // Copied so that the lock is free while the box is up; the handler may open another box or
        // install a new handler.
        std::lock_guard<std::mutex> lock(g_HandlerLock);
        handler = g_MessageBoxHandler;
    }
    const std::u16string t = MessageTextOrEmpty(text);
    const std::u16string c = MessageTextOrEmpty(caption);
    if (handler)
        return handler(owner, t, c, flags);

    const int answer = GetDefaultMessageBoxAnswer(flags);
    std::fprintf(stderr, "[%s] %s\n(answered %d)\n", Win32Utf16ToUtf8(c).c_str(), Win32Utf16ToUtf8(t).c_str(),
                 answer);
    return answer;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT flags)
{
    return MessageBoxW(owner, Win32AnsiToUtf16(text ? text : "").c_str(),
                       Win32AnsiToUtf16(caption ? caption : "").c_str(), flags);
}
