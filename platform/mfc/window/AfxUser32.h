#pragma once
// The window functions of the system that the editor calls by handle: messages and the message loop, focus,
// capture, the cursor, timers, painting requests, system colours and metrics, and the shell.

#include "mfc/core/AfxConstants.h"
#include "mfc/core/AfxTypes.h"

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Holds the mouse until it moves past the drag distance from the point (screen coordinates) with the left
// button down (TRUE) or the button goes up or Escape is pressed (FALSE).
BOOL DragDetect(HWND window, POINT point);
void PostQuitMessage(int exitCode);

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
// The thread's messages: input and timers of every window while somebody runs a loop with these, and posted
// messages. GetMessage waits for one; it answers FALSE for WM_QUIT.
BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
LRESULT DispatchMessage(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);

BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL ShowWindow(HWND window, int command);
BOOL DestroyWindow(HWND window);
HWND GetParent(HWND window);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND window);
BOOL SetWindowText(HWND window, LPCTSTR text);
int GetWindowText(HWND window, LPTSTR buffer, int maxCount);
int GetWindowTextLength(HWND window);
// Top-level windows only, by class name (ignored) and exact title; message boxes that are up count too.
HWND FindWindow(LPCTSTR className, LPCTSTR windowName);

HWND GetFocus();
HWND SetFocus(HWND window);
HWND GetCapture();
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
HWND GetActiveWindow();
HWND GetForegroundWindow();

BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL GetWindowRect(HWND window, RECT* rect);
HWND WindowFromPoint(POINT point);

// The system's cursors; the shape set stays until another is set (there is no class cursor to fall back to).
inline const LPCTSTR IDC_ARROW = MAKEINTRESOURCE(32512);
inline const LPCTSTR IDC_NO = MAKEINTRESOURCE(32648);
HCURSOR LoadCursor(HINSTANCE instance, LPCTSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// Periods below 10 ms are raised to 10 ms, as the system does. With a callback the timer calls it instead of
// sending WM_TIMER.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC callback);
BOOL KillTimer(HWND window, UINT_PTR id);

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);

DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);
int GetSystemMetrics(int index);
// The work area of the primary screen (without panels), in screen coordinates.
BOOL GetWorkArea(RECT* rect);
UINT GetDoubleClickTime();

void InitCommonControls();
void MessageBeep(UINT type);

// Opens a file with the desktop's program for it (the "open" verb), without a shell; above 32 on success.
HINSTANCE ShellExecute(HWND owner, LPCTSTR operation, LPCTSTR file, LPCTSTR parameters, LPCTSTR directory,
                       int showCommand);

UINT DragQueryFile(HDROP drop, UINT index, LPTSTR buffer, UINT size);
void DragFinish(HDROP drop);
