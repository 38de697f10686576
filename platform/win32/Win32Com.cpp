/*
 * Counts component start-ups per thread; a surplus CoUninitialize leaves the count at zero.
 */
#include "win32/Win32Com.h"

namespace
{
thread_local int t_ComStarts = 0;
}

HRESULT CoInitialize(void*)
{
    return t_ComStarts++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize()
{
    if (t_ComStarts > 0)
        --t_ComStarts;
}
