/*
 * Wraps the debugger calls and reports floating-point signals. It depends on V_Assert both ways:
 * assertions end in Break, and the failures here are raised as assertions.
 */
#include "V_Standard/system/V_Debug.h"

#include "V_Standard/system/V_Assert.h"
#include "crt/Crt.h"
#include "win32/Win32.h"

#include <cstdio>
#include <cstdlib>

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

void V_Debug::InstallFloatingPointHandler()
{
    if (CrtSetFloatingPointHandler(&V_Debug::HandleFloatingPointException))
        return;
    V_Assert::RaiseAndBreak(u"Error installing floating-point exception handler", u"V_Debug", 154, u"");
    // The assertion may return, so the process is ended explicitly here.
    std::exit(3);
}

void V_Debug::HandleFloatingPointException(int)
{
    V_Assert::RaiseAndBreak(u"Floating Point Exception occured.", u"V_Debug", 128, u"");
    // Runs after the report, so the program goes on with a reset unit and no pending exception
    // flags.
    _fpreset();
    _clearfp();
}
