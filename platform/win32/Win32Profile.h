#pragma once
// Profile settings. The registry key of an application becomes one INI file under the user's configuration folder:
// key "Vorne Entertainment\Ashen Crown" and application "ZYNEditor" give
// $XDG_CONFIG_HOME/Vorne Entertainment/Ashen Crown/ZYNEditor.ini. Sections and entries are found regardless of
// ASCII case; the file is UTF-8 and is saved whole on every write through Win32FileSave, so a crash never leaves
// half a file, a link to it stays a link and it keeps its mode and owner.
// Integers keep their sign, as registry DWORDs read back as signed values do.

#include "win32/Win32Types.h"

#include <string>

// The INI file (Windows-shaped path) that stands for registry key + application name; empty when no
// configuration folder can be found. Names that could leave the folder ("..", separators in the application
// name) are refused.
std::u16string Win32ProfileFileForRegistryKey(const std::u16string& registryKey, const std::u16string& appName);

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR entry, INT defaultValue, LPCWSTR fileName);
// Copies at most size - 1 characters and a zero; returns the characters copied.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName);
// A null value removes the entry, a null entry removes the whole section. Creates the file's folders.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR entry, LPCWSTR value, LPCWSTR fileName);

// The same, for callers that hold strings.
bool Win32ReadProfileString(const std::u16string& fileName, const std::u16string& section,
                            const std::u16string& entry, std::u16string& value);

// While one is open, profile writes change the files in memory only (reads see them); Commit, or the end of the
// last one open, saves each changed file once, as safely as a single write does. A close that writes fifty settings
// then costs one save, not fifty.
class Win32ProfileBatch
{
public:
    Win32ProfileBatch();
    ~Win32ProfileBatch();
    Win32ProfileBatch(const Win32ProfileBatch&) = delete;
    Win32ProfileBatch& operator=(const Win32ProfileBatch&) = delete;

    // Ends this batch; when it was the last one open, saves the changed files. False when a save failed (the file
    // then keeps its earlier settings).
    bool Commit();

private:
    bool m_Open = true;
};
