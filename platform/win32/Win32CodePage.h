#pragma once
// Code-page conversion. The ANSI code page (CP_ACP) is Windows-1252; UTF-8 is offered for the Linux side
// (file names, the terminal, the window framework).

#include "win32/Win32Types.h"

#include <string>

constexpr UINT CP_ACP = 0;
constexpr UINT CP_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;

// Windows semantics: a source length of -1 converts up to and including the terminating zero; a destination size
// of 0 asks for the size needed. Returns the number of units written (or needed), 0 on failure.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR dest, int destChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR dest, int destBytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);

std::u16string Win32AnsiToUtf16(const std::string& ansi);
std::string Win32Utf16ToAnsi(const std::u16string& text);
std::u16string Win32Utf8ToUtf16(const std::string& utf8);
std::string Win32Utf16ToUtf8(const std::u16string& text);
