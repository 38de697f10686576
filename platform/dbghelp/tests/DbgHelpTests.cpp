/*
 * Follows one address through the whole chain: a helper captures its own stack, and the test then
 * resolves the innermost frame to a function, a file with line, and a module. It needs a binary
 * built with debug information.
 */
#include "dbghelp/DbgHelp.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
DWORD g_CallLine = 0;

// Kept out of line, and kept from ending in a jump to the capture (which would leave its frame off the stack), at
// every optimisation level.
__attribute__((noinline)) USHORT CaptureHere(void** frames, ULONG count)
{
    // The capture must stay on the very next line, or the recorded number no longer matches.
    g_CallLine = __LINE__ + 1;
    const USHORT captured = CaptureStackBackTrace(0, count, frames, nullptr);
    asm volatile("" ::: "memory");
    return captured;
}
} // namespace

TEST(DbgHelp, CapturedFrameNamesItsFunctionFileAndLine)
{
    void* frames[8] = {};
    const USHORT n = CaptureHere(frames, 8);
    ASSERT_GE(n, 2);
    ASSERT_TRUE(SymInitialize(GetCurrentProcess(), nullptr, TRUE));

    // Name is declared with one character, so the extra 260 bytes hold the rest; alignas makes the
    // cast to SYMBOL_INFO properly aligned.
    alignas(SYMBOL_INFO) char storage[sizeof(SYMBOL_INFO) + 260] = {};
    auto* symbol = reinterpret_cast<SYMBOL_INFO*>(storage);
    symbol->SizeOfStruct = sizeof(SYMBOL_INFO);
    symbol->MaxNameLen = 260;
    DWORD64 displacement = 0;
    ASSERT_TRUE(SymFromAddr(GetCurrentProcess(), reinterpret_cast<DWORD64>(frames[0]), &displacement, symbol));
    // A substring search, because the demangled name also carries the namespace and parameter
    // types.
    EXPECT_NE(std::string(symbol->Name).find("CaptureHere"), std::string::npos) << symbol->Name;

    IMAGEHLP_LINE64 line = {};
    DWORD lineDisplacement = 0;
    ASSERT_TRUE(SymGetLineFromAddr64(GetCurrentProcess(), reinterpret_cast<DWORD64>(frames[0]), &lineDisplacement, &line));
    EXPECT_NE(std::string(line.FileName).find("DbgHelpTests.cpp"), std::string::npos) << line.FileName;
    EXPECT_EQ(line.LineNumber, g_CallLine);

    IMAGEHLP_MODULE64 module = {};
    ASSERT_TRUE(SymGetModuleInfo64(GetCurrentProcess(), reinterpret_cast<DWORD64>(frames[0]), &module));
    EXPECT_NE(std::string(module.ImageName).find("platform_dbghelp_tests"), std::string::npos);
}
