/*
 * Wraps the Win32 debugger calls; Break asks IsDebuggerAttached first, since an unhandled
 * DebugBreak exception would end the process.
 */
#include "V_Standard/V_Debug.h"

#include "win32/Win32.h"

#include <cstdio>

bool V_Debug::IsDebuggerAttached()
{
    return IsDebuggerPresent() != FALSE;
}

void V_Debug::Break(const char16_t* reason)
{
    if (IsDebuggerAttached())
    {
        DebugBreak();
        return;
    }
    // A null reason is printed as empty text.
    std::fprintf(stderr, "Break requested without a debugger; going on. %s\n",
                 Win32Utf16ToUtf8(reason ? reason : u"").c_str());
}

void V_Debug::OutputString(const char16_t* text)
{
    OutputDebugStringW(text);
}

void V_Debug::OutputString(const char* text)
{
    OutputDebugStringA(text);
}
