#pragma once
// The platform critical section as an object: created with it, deleted with it; re-entrant for its owner.

#include "win32/Win32Sync.h"

class V_CriticalSection
{
public:
    V_CriticalSection();
    ~V_CriticalSection();
    V_CriticalSection(const V_CriticalSection&) = delete;
    V_CriticalSection& operator=(const V_CriticalSection&) = delete;

    void Enter();
    void Leave();
    bool TryEnter();
    CRITICAL_SECTION& GetSection() { return m_Section; }

private:
    CRITICAL_SECTION m_Section;
};

// Holds a critical section for the life of a scope.
class V_CriticalSectionLock
{
public:
    explicit V_CriticalSectionLock(V_CriticalSection& section) : m_Section(section) { m_Section.Enter(); }
    ~V_CriticalSectionLock() { m_Section.Leave(); }
    V_CriticalSectionLock(const V_CriticalSectionLock&) = delete;
    V_CriticalSectionLock& operator=(const V_CriticalSectionLock&) = delete;

private:
    V_CriticalSection& m_Section;
};
