#pragma once
// The multimedia timer: each event runs its callback on a thread of its own, every period (TIME_PERIODIC) or once
// (TIME_ONESHOT). timeKillEvent waits for a running callback, and no callback starts after it returns; called from
// the event's own callback it stops the event without waiting. Periods are kept on a steady clock; a late tick is
// not made up by a burst of calls. The period and resolution ranges reported are 1 to 1,000,000 ms; the resolution
// and timeBeginPeriod are accepted without effect (Linux timers are already fine-grained).

#include "win32/Win32Types.h"

using MMRESULT = UINT;
using LPTIMECALLBACK = void (*)(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);

constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;

constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr UINT TIME_CALLBACK_FUNCTION = 0x0000;
constexpr UINT TIME_KILL_SYNCHRONOUS = 0x0100;

struct TIMECAPS
{
    UINT wPeriodMin;
    UINT wPeriodMax;
};

MMRESULT timeGetDevCaps(TIMECAPS* caps, UINT capsBytes);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);

// Returns the event's identifier, never 0; 0 for a delay outside the range, a null callback or a callback kind
// other than TIME_CALLBACK_FUNCTION.
MMRESULT timeSetEvent(UINT delay, UINT resolution, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags);
MMRESULT timeKillEvent(UINT timerId);

// Test seam: while held, the events' own threads skip their callbacks; Win32RunTestTimers runs every live event's
// callback once on the calling thread. Tests whose time only moves when they say (Win32SetTestTicksFrozen) hold the
// timers too, so a callback cannot land between two steps of the test at a moment the scheduler picks.
void Win32SetTestTimersHeld(bool held);
void Win32RunTestTimers();
