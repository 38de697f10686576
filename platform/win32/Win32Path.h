#pragma once
// The one place where the system's Windows-shaped paths meet Linux paths. Inside, paths use '\' and may begin with
// a drive ("C:"), which has no meaning here and is dropped; a Linux path /home/a/x.hvm is \home\a\x.hvm inside.
// Game data written on Windows names its files in any case, so every component that does not exist as written is
// looked up case-insensitively (ASCII letters) in its folder: a\B\C\FILE.DAT opens a/b/c/file.dat.

#include "win32/Win32Types.h"

#include <string>

// The Linux path for a system path ('\' and '/' both separate; "." and ".." are resolved by the text, as Windows
// does). Components after the first one that cannot be found are kept as written, so the result also names files
// and folders about to be created. A relative path stays relative to the current folder. Null gives the empty path.
std::string Win32ToNativePath(LPCWSTR path);
std::string Win32ToNativePath(const std::u16string& path);

// The system path for a Linux path: '/' becomes '\', UTF-8 becomes UTF-16.
std::u16string Win32FromNativePath(const std::string& nativePath);

// A system path as a person on this desktop writes it (the Linux path, in UTF-16), for messages, menus and the
// settings file. Win32FromDisplayPath takes either form back: a settings file written before may hold '\'.
std::u16string Win32ToDisplayPath(const std::u16string& path);
std::u16string Win32FromDisplayPath(const std::u16string& path);

// ASCII case-insensitive equality of two UTF-8 names, the rule the lookup above uses.
bool Win32NativeNamesEqualNoCase(const std::string& a, const std::string& b);

// Whether a Linux file name can stand as one component of a system path: not "." or "..", no '\' (a separator
// here), and UTF-8 that comes back unchanged through UTF-16. Joined into a path, any other name would name some
// other file ("..\x" climbs out of its folder), so listings leave such names out.
bool Win32IsAddressableName(const std::string& nativeName);
