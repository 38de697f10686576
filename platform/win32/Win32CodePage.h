#pragma once
// Code-page conversion. The ANSI code page (CP_ACP) is Windows-1252; UTF-8 is offered for the Linux side
// (file names, the terminal, the window framework). Text in the other Windows code pages of keyboard layouts
// (the double-byte 932, 936, 949 and 950 among them) converts to UTF-16 through the C library's converters.

#include "win32/Win32Types.h"

#include <string>
#include <string_view>

constexpr UINT CP_ACP = 0;
constexpr UINT CP_1252 = 1252;
constexpr UINT CP_UTF8 = 65001;

// Windows semantics: a source length of -1 converts up to and including the terminating zero; a destination size
// of 0 asks for the size needed. Returns the number of units written (or needed), 0 on failure.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceBytes, LPWSTR dest, int destChars);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceChars, LPSTR dest, int destBytes,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);

// Whether the byte begins a two-byte character of a double-byte code page (932, 936, 949, 950).
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE testChar);

std::u16string Win32AnsiToUtf16(const std::string& ansi);
std::string Win32Utf16ToAnsi(const std::u16string& text);
// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF): exactly
// the text that converts to UTF-16 and back unchanged.
bool Win32IsUtf8(std::string_view bytes);
std::u16string Win32Utf8ToUtf16(const std::string& utf8);
std::string Win32Utf16ToUtf8(std::u16string_view text);
