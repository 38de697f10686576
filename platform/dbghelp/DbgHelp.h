#pragma once
// The stack-walking and symbol calls the assertion report makes, over the ELF and DWARF data of the running
// process. Symbol names come back demangled; file and line where the binary carries debug information.

#include "win32/Win32Process.h"
#include "win32/Win32Types.h"

constexpr DWORD SYMOPT_LOAD_LINES = 0x00000010;
constexpr DWORD SYMOPT_FAIL_CRITICAL_ERRORS = 0x00000200;

struct SYMBOL_INFO
{
    ULONG SizeOfStruct;
    DWORD64 Address;
    ULONG NameLen;
    ULONG MaxNameLen;
    char Name[1]; // MaxNameLen characters follow, as on Windows
};

struct IMAGEHLP_LINE64
{
    DWORD SizeOfStruct;
    DWORD LineNumber;
    char FileName[MAX_PATH];
    DWORD64 Address;
};

struct IMAGEHLP_MODULE64
{
    DWORD SizeOfStruct;
    DWORD64 BaseOfImage;
    char ModuleName[32];
    char ImageName[MAX_PATH]; // Windows-shaped: '\' separators
};

DWORD SymGetOptions();
DWORD SymSetOptions(DWORD options);
BOOL SymInitialize(HANDLE process, const char* searchPath, BOOL invadeProcess);
BOOL SymCleanup(HANDLE process);
BOOL SymFromAddr(HANDLE process, DWORD64 address, DWORD64* displacement, SYMBOL_INFO* symbol);
BOOL SymGetLineFromAddr64(HANDLE process, DWORD64 address, DWORD* displacement, IMAGEHLP_LINE64* line);
BOOL SymGetModuleInfo64(HANDLE process, DWORD64 address, IMAGEHLP_MODULE64* module);

// Return addresses of the calling thread, innermost first, after skipping framesToSkip frames of the caller's own.
USHORT CaptureStackBackTrace(ULONG framesToSkip, ULONG framesToCapture, void** backTrace, ULONG* backTraceHash);
