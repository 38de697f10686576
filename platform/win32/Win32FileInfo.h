#pragma once
// What the layer's file calls report of a Linux file: Windows attributes, times and size from one status read.

#include "win32/Win32Types.h"

#include <string>

struct Win32FileInfo
{
    DWORD attributes = 0;
    FILETIME creationTime{};
    FILETIME lastAccessTime{};
    FILETIME lastWriteTime{};
    uint64_t size = 0;
};

// Follows symbolic links; false (with the last error set) when the path has no status.
bool Win32GetFileInfo(const std::string& nativePath, Win32FileInfo* info);
// The same for an open descriptor; the name decides the hidden attribute.
bool Win32GetFileInfo(int fd, const std::string& nativePath, Win32FileInfo* info);
