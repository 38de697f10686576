/*
 * Implements events as handle objects, each with a flag guarded by its own mutex and a condition
 * variable for the waiters. The exported functions resolve the handle, fail when it is not an
 * event, and pass the call on.
 */
#include "win32/Win32Event.h"

#include "win32/Win32Handle.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace
{
class Win32EventObject : public Win32HandleObject
{
public:
    Win32EventObject(bool manualReset, bool signalled, std::u16string name)
        : m_IsManualReset(manualReset), m_IsSignalled(signalled), m_Name(std::move(name))
    {
    }

    void Set()
    {
        {
            std::lock_guard<std::mutex> guard(m_Lock);
            m_IsSignalled = true;
        }
        // Wakes every waiter, which suits manual reset; with auto reset the first one to get the
        // lock clears the flag and the others go back to sleep.
        m_Changed.notify_all();
    }

    void Reset()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        m_IsSignalled = false;
    }

    bool Wait(DWORD milliseconds)
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        // Checked before sleeping and after each wake-up, so an earlier Set is not missed and
        // spurious wake-ups do no harm.
        const auto signalled = [this] { return m_IsSignalled; };
        // INFINITE is a marker, not a duration. A timeout of 0 merely tests the flag.
        if (milliseconds == INFINITE)
            m_Changed.wait(lock, signalled);
        else if (!m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled))
            return false;
        // Still under the lock, so one signal releases exactly one waiter.
        if (!m_IsManualReset)
            m_IsSignalled = false;
        return true;
    }

private:
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    bool m_IsManualReset;
    bool m_IsSignalled;
    std::u16string m_Name;
};
} // namespace

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, LPCWSTR name)
{
    return Win32CreateHandle(
        std::make_unique<Win32EventObject>(manualReset != FALSE, initialState != FALSE, name ? name : u""));
}

BOOL SetEvent(HANDLE event)
{
    Win32EventObject* object = Win32GetHandleObjectAs<Win32EventObject>(event);
    if (!object)
        return FALSE;
    object->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    Win32EventObject* object = Win32GetHandleObjectAs<Win32EventObject>(event);
    if (!object)
        return FALSE;
    object->Reset();
    return TRUE;
}

DWORD WaitForSingleObject(HANDLE event, DWORD milliseconds)
{
    Win32EventObject* object = Win32GetHandleObjectAs<Win32EventObject>(event);
    if (!object)
        return WAIT_FAILED;
    return object->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
