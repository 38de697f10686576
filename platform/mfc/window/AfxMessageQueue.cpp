/*
 * A Win32 message queue runs on top of the wx event loop. Posted messages and some input wait in
 * one queue and leave it in one of two ways: GetMessage or PeekMessage takes them, or a callback
 * scheduled with wx dispatches them once no such call is running. The loop depth decides between
 * the two, and leaving the outermost call schedules the callback for whatever remains. PumpOnce
 * keeps wx events flowing while a call waits.
 */
#include "mfc/window/AfxMessageQueue.h"

#include "mfc/window/AfxUser32.h"
#include "mfc/window/AfxWindowRecord.h"

#include "win32/Win32Time.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <cstdlib>
#include <deque>

namespace
{
std::deque<MSG>& Queue()
{
    static std::deque<MSG> queue;
    return queue;
}

// Counts GetMessage and PeekMessage calls in progress; it drops again between two calls of the
// same loop.
int s_LoopDepth = 0;
bool s_DrainScheduled = false;

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    // A null window accepts messages for every window, and two zero limits accept every message
    // number.
    if (window != nullptr && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

bool Take(MSG* out, HWND window, UINT filterMin, UINT filterMax, bool remove)
{
    // Searches from the oldest message. WM_QUIT passes whatever the filter, so a loop that waits
    // for one kind of message can still be ended.
    for (auto it = Queue().begin(); it != Queue().end(); ++it)
        if (it->message == WM_QUIT || Matches(*it, window, filterMin, filterMax))
        {
            *out = *it;
            if (remove)
                Queue().erase(it);
            return true;
        }
    return false;
}

// Posted messages that no loop of the code's own takes are dispatched when the event loop comes round.
void ScheduleDrain()
{
    // One pending callback is enough, since it empties the queue.
    if (s_DrainScheduled || wxTheApp == nullptr)
        return;
    s_DrainScheduled = true;
    wxTheApp->CallAfter(
        []
        {
            // Cleared before dispatching, so a handler that posts can schedule another callback if
            // this one stops early.
            s_DrainScheduled = false;
            // The depth is tested on each turn: when a GetMessage call is what let this callback
            // run, the messages are left for that call.
            while (s_LoopDepth == 0 && !Queue().empty())
            {
                // Copied and removed first, because the handler may itself change the queue.
                MSG msg = Queue().front();
                Queue().pop_front();
                // No loop is waiting for it here; PostQuitMessage has already asked wx to end its
                // main loop.
                if (msg.message == WM_QUIT)
                    continue;
                if (!AfxPreTranslateMessage(&msg))
                    AfxDispatchQueued(msg);
            }
        });
}

bool HasQueuedInput()
{
    for (const MSG& msg : Queue())
        if ((msg.message >= WM_KEYDOWN && msg.message <= WM_UNICHAR) ||
            (msg.message >= WM_MOUSEMOVE && msg.message <= WM_MOUSEWHEEL))
            return true;
    return false;
}

// Input that arrived while a loop of the code's own ran, and that the loop left, still reaches its window.
void LeaveLoop()
{
    --s_LoopDepth;
    if (s_LoopDepth == 0 && !Queue().empty())
        ScheduleDrain();
}

void PumpOnce(bool wait)
{
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (loop == nullptr)
    {
        // Without an active event loop, yielding is the way to let wx handle its events.
        if (wxTheApp != nullptr)
            wxTheApp->Yield(true);
        return;
    }
    // The wait is limited to 20 ms so that the caller looks at the queue again. Without waiting,
    // native events are handled only until one of them puts a message in the queue.
    if (wait)
        loop->DispatchTimeout(20);
    else
        while (loop->Pending() && Queue().empty())
            loop->Dispatch();
    // Runs callbacks set with CallAfter, which are pending events and not native ones.
    if (wxTheApp != nullptr)
        wxTheApp->ProcessPendingEvents();
}
} // namespace

bool AfxQueueIfLooping(const MSG& msg)
{
    // Outside a loop, input still queues behind input a loop left, so a release never overtakes the moves
    // before it.
    if (s_LoopDepth == 0 && !HasQueuedInput())
        return false;
    // True tells the caller that the message is queued and must not be delivered directly as well.
    Queue().push_back(msg);
    if (s_LoopDepth == 0)
        ScheduleDrain();
    return true;
}

void AfxPostToQueue(const MSG& msg)
{
    Queue().push_back(msg);
    ScheduleDrain();
}

BOOL GetMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax)
{
    ++s_LoopDepth;
    // Messages that do not match stay queued in their order.
    while (!Take(msg, window, filterMin, filterMax, true))
        PumpOnce(true);
    LeaveLoop();
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessage(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    ++s_LoopDepth;
    // The first look removes nothing and only decides whether to pump; the second fills the result
    // and removes the message if asked.
    if (!Take(msg, window, filterMin, filterMax, false))
        PumpOnce(false);
    const bool found = Take(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0);
    LeaveLoop();
    return found ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG* msg)
{
    if (msg == nullptr)
        return 0;
    // A timer set with a callback carries its address in lParam; the callback is run in place of
    // the window procedure.
    if (msg->message == WM_TIMER && msg->lParam != 0)
    {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    return AfxDispatchQueued(*msg);
}

BOOL TranslateMessage(const MSG*)
{
    // Characters come from the widgets' own character events.
    return FALSE;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null window is accepted and queues a message without a target; a handle with no record is
    // refused.
    if (window != nullptr && AfxFindRecord(window) == nullptr)
        return FALSE;
    MSG msg = {window, message, wParam, lParam, GetTickCount(), {0, 0}};
    AfxPostToQueue(msg);
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    // Queued without scheduling the callback, which would throw WM_QUIT away before a nested loop
    // could see it.
    MSG msg = {nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, GetTickCount(), {0, 0}};
    Queue().push_back(msg);
    if (wxTheApp != nullptr)
        wxTheApp->ExitMainLoop();
}

BOOL DragDetect(HWND window, POINT point)
{
    if (AfxFindRecord(window) == nullptr)
        return FALSE;
    const int dx = GetSystemMetrics(SM_CXDRAG);
    const int dy = GetSystemMetrics(SM_CYDRAG);
    ::SetCapture(window);
    BOOL dragged = FALSE;
    // Losing the capture also ends the wait, with no drag reported.
    for (MSG msg = {}; ::GetCapture() == window && GetMessage(&msg, nullptr, 0, 0);)
    {
        if (msg.message == WM_MOUSEMOVE && msg.hwnd == window)
        {
            // Mouse messages hold client coordinates while point is compared in screen
            // coordinates.
            POINT screen = {GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            ::ClientToScreen(window, &screen);
            // The distance must be exceeded: with a limit of 4, a move from 100 to 104 is no drag
            // and 105 is.
            if (std::abs(screen.x - point.x) > dx || std::abs(screen.y - point.y) > dy)
            {
                dragged = TRUE;
                break;
            }
            continue;
        }
        // The message that ends the wait has been taken from the queue and is not dispatched, so
        // the window does not get this button release or Escape.
        if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP ||
            (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
            break;
        if (msg.message == WM_QUIT)
        {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        DispatchMessage(&msg);
    }
    // Released only if still held, so a capture that another window took meanwhile is left alone.
    if (::GetCapture() == window)
        ::ReleaseCapture();
    return dragged;
}
