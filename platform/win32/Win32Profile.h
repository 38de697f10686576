#pragma once
// Profile settings. The registry key of an application becomes one INI file under the user's configuration folder:
// key "Vorne Entertainment\Ashen Crown" and application "ZYNEditor" give
// $XDG_CONFIG_HOME/Vorne Entertainment/Ashen Crown/ZYNEditor.ini. Sections and entries are found regardless of
// ASCII case; the file is UTF-8 and is saved whole on every write through Win32FileSave, so a crash never leaves
// half a file, a link to it stays a link and it keeps its mode and owner.
// The file is the user's to edit: a save writes back every line as it was read (a byte-order mark, comments, lines
// before the first section, the spacing around values, bytes that are not UTF-8) except the entries it changes, and
// a line that is not UTF-8 reads as Windows-1252. The file is read once and read again only when its bytes change;
// a file larger than WIN32_PROFILE_LARGEST_FILE, or one that cannot be read, reads as empty and is never written.
// Integers keep their sign, as registry DWORDs read back as signed values do.

#include "win32/Win32Types.h"

#include <cstdint>
#include <string>
#include <string_view>

constexpr uint64_t WIN32_PROFILE_LARGEST_FILE = 1u << 20;

enum class Win32ProfileState
{
    kUsable,     // read (or absent, and so empty) and writable as far as this layer knows
    kTooLarge,   // larger than WIN32_PROFILE_LARGEST_FILE: refused, left as it is
    kUnreadable, // there but not readable (a folder, no read permission): refused, left as it is
};
Win32ProfileState Win32GetProfileState(const std::u16string& fileName);

// The INI file (Windows-shaped path) that stands for registry key + application name; empty when no
// configuration folder can be found. Names that could leave the folder ("..", separators in the application
// name) are refused.
std::u16string Win32ProfileFileForRegistryKey(const std::u16string& registryKey, const std::u16string& appName);

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR entry, INT defaultValue, LPCWSTR fileName);
// Copies at most size - 1 characters and a zero; returns the characters copied.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName);
// A null value removes the entry, a null entry removes the whole section. Creates the file's folders. Writing the
// value an entry already holds changes nothing and saves nothing. FALSE when the file is refused, or its save failed
// (the file then keeps what it had), or the file would grow past WIN32_PROFILE_LARGEST_FILE.
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR entry, LPCWSTR value, LPCWSTR fileName);

// Lets go of what the layer holds of the files read (but not of changes an open batch has yet to save); the next
// read of each reads it again. For a process that frees what it read before it reads the next file (fuzz targets).
void Win32ForgetProfiles();

// The same, for callers that hold strings.
bool Win32ReadProfileString(std::u16string_view fileName, std::u16string_view section, std::u16string_view entry,
                            std::u16string& value);
UINT Win32ReadProfileInt(std::u16string_view fileName, std::u16string_view section, std::u16string_view entry,
                         INT defaultValue);
BOOL Win32WriteProfileString(std::u16string_view fileName, LPCWSTR section, LPCWSTR entry, LPCWSTR value);

// While one is open, each file is read once (later reads and writes take it as it was then), and profile writes
// change the files in memory only (reads see them); Commit, or the end of the last one open, saves each changed file
// once, as safely as a single write does. A start that reads seventy settings then reads the file once, and a close
// that writes fifty costs one save, not fifty.
class Win32ProfileBatch
{
public:
    Win32ProfileBatch();
    ~Win32ProfileBatch();
    Win32ProfileBatch(const Win32ProfileBatch&) = delete;
    Win32ProfileBatch& operator=(const Win32ProfileBatch&) = delete;

    // Ends this batch; when it was the last one open, saves the changed files. False when a save failed (the file
    // then keeps its earlier settings) or a write within the batches was refused.
    bool Commit();

private:
    bool m_Open = true;
};
