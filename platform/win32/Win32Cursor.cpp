/*
 * Answers cursor and client-origin queries through installable callbacks, falling back to a stored
 * position when no cursor callback is set. One mutex guards both the callbacks and that position.
 */
#include "win32/Win32Cursor.h"

#include <mutex>

namespace
{
std::mutex s_CursorLock;
Win32CursorServices s_Services;
POINT s_Cursor = {0, 0};

// Hands out a copy so that the callbacks run with the lock released; one that calls back into
// these functions would otherwise deadlock on the mutex.
Win32CursorServices Services()
{
    std::lock_guard<std::mutex> lock(s_CursorLock);
    return s_Services;
}

// False both without an installed service and for a window it does not know, so the coordinate
// conversions then fail and leave the point unchanged.
bool ClientOrigin(HWND window, POINT& origin)
{
    const Win32CursorServices services = Services();
    return services.getClientOrigin && services.getClientOrigin(window, origin);
}
} // namespace

Win32CursorServices Win32SetCursorServices(Win32CursorServices services)
{
    std::lock_guard<std::mutex> lock(s_CursorLock);
    Win32CursorServices previous = std::move(s_Services);
    s_Services = std::move(services);
    return previous;
}

__attribute__((weak)) BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    const Win32CursorServices services = Services();
    if (services.getCursorPos)
        return services.getCursorPos(*point) ? TRUE : FALSE;
    std::lock_guard<std::mutex> lock(s_CursorLock);
    *point = s_Cursor;
    return TRUE;
}

__attribute__((weak)) BOOL SetCursorPos(int x, int y)
{
    const Win32CursorServices services = Services();
    if (services.setCursorPos)
        return services.setCursorPos(x, y) ? TRUE : FALSE;
    std::lock_guard<std::mutex> lock(s_CursorLock);
    s_Cursor = {x, y};
    return TRUE;
}

__attribute__((weak)) BOOL ScreenToClient(HWND window, POINT* point)
{
    POINT origin{};
    if (!point || !ClientOrigin(window, origin))
        return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

__attribute__((weak)) BOOL ClientToScreen(HWND window, POINT* point)
{
    POINT origin{};
    if (!point || !ClientOrigin(window, origin))
        return FALSE;
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}
