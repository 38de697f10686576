/*
 * Forwards to the platform critical section; every Enter, and every TryEnter that returns true,
 * needs its own Leave on the same thread.
 */
#include "V_Standard/system/V_CriticalSection.h"

V_CriticalSection::V_CriticalSection()
{
    InitializeCriticalSection(&m_Section);
}

V_CriticalSection::~V_CriticalSection()
{
    DeleteCriticalSection(&m_Section);
}

void V_CriticalSection::Enter()
{
    EnterCriticalSection(&m_Section);
}

void V_CriticalSection::Leave()
{
    LeaveCriticalSection(&m_Section);
}

bool V_CriticalSection::TryEnter()
{
    return TryEnterCriticalSection(&m_Section) != FALSE;
}
