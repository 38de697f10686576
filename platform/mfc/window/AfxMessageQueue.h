#pragma once
// Internal to the window layer: the thread's message queue. Widget events are dispatched as they come, except while
// code runs its own loop with GetMessage or PeekMessage (a tracked drag, a rubber band): then input and timer
// messages wait in the queue for that loop. Posted messages always go through the queue.

#include "mfc/core/AfxTypes.h"

// True when the message was queued: a loop of the code's own is running, or input it left still waits.
bool AfxQueueIfLooping(const MSG& msg);
void AfxPostToQueue(const MSG& msg);
LRESULT AfxDispatchQueued(const MSG& msg);
