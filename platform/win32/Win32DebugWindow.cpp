#include "win32/Win32DebugWindow.h"

#include "win32/Win32CodePage.h"
#include "win32/Win32Debug.h"

#include <cerrno>
#include <poll.h>
#include <string>
#include <unistd.h>

BOOL Win32SendToDebugWindow(LPCWSTR text)
{
    if (text == nullptr || !IsDebugOutputToStderr())
        return FALSE;
    const std::string line = Win32Utf16ToUtf8(text);
    if (line.empty())
        return TRUE;
    pollfd target{STDERR_FILENO, POLLOUT, 0};
    if (::poll(&target, 1, 0) != 1 || (target.revents & POLLOUT) == 0)
        return FALSE;
    // One attempt: a pipe with room for the line takes it whole (lines stay below PIPE_BUF); anything else is
    // better lost than waited for.
    ssize_t written;
    do
        written = ::write(STDERR_FILENO, line.data(), line.size());
    while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(line.size()) ? TRUE : FALSE;
}
