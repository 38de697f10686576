#pragma once
// The engine's path type: a fixed string of 260 characters that takes a Windows path ('\' separators) apart and puts
// it together. '/' means nothing here; the platform layer turns Linux paths into '\'-rooted ones.

#include "V_Standard/text/V_StringFixed.h"

#include <cstdint>

constexpr uint32_t V_PATHNAME_CAPACITY = 260;

class V_PathName : public V_FixedString<V_PATHNAME_CAPACITY + 1>
{
public:
    using V_FixedString<V_PATHNAME_CAPACITY + 1>::V_FixedString;
    using V_FixedString<V_PATHNAME_CAPACITY + 1>::operator=;
    // clang 14 never emits a static path object built through the inherited C-variadic constructor or through a
    // forwarding template (the object is referenced but not defined, and the link fails): a plain text has its own
    // constructors.
    V_PathName(const char16_t* text) : V_FixedString<V_PATHNAME_CAPACITY + 1>(text) {}
    V_PathName(const char* text) : V_FixedString<V_PATHNAME_CAPACITY + 1>(text) {}

    // Absolute: begins with '\' or with a drive letter, ':' and '\'. The empty path is relative.
    bool IsAbsolute() const;
    bool IsRelative() const { return !IsAbsolute(); }

    void AddTrailingBackslash();
    void RemoveTrailingBackslash();
    // A relative path gets the current folder and '\' in front.
    void MakeAbsolute();

    // X: or \\server, with the following '\' when asked; empty for a relative path or a plain '\'-rooted one.
    void GetDrive(V_String& string, bool withSeparator) const;
    void GetFolder(V_String& string, bool withSeparator) const;
    void GetFileName(V_String& string, bool withExtension) const;
    bool HasExtension() const;
    void GetExtension(V_String& string) const;
    void RemoveExtension();
    // Only for a path without an extension; a dangling '.' is replaced.
    void AddExtension(const V_String& extension);

    // A shell folder by its CSIDL value; the path is unchanged when the shell has none.
    bool SetToSpecialFolder(int folder);
    void SetToCurrentFolder(bool withSeparator);
    void SetToCurrentDrive(bool withSeparator);
    void SetToStartFolder();
    void SetToProgramPath();

    // The start folder (the current folder when the process started, or when last refreshed; no trailing '\') and
    // the program file's full path, recorded when the engine's static data is built.
    static const char16_t* GetStartFolder();
    static const char16_t* GetProgramPath();
    // Sets the process's current folder, then records it as the start folder.
    static bool SetCurrentFolder(const char16_t* path);
    static void RefreshStartFolder();

    bool FileExists() const;
    bool IsFolder() const;

private:
    // Index of the last '\', or V_STRING_NOT_FOUND.
    uint32_t LastSeparator() const;
    // Index of the '.' that starts the extension when it lies after the last '\', or V_STRING_NOT_FOUND.
    uint32_t ExtensionDot() const;
    void CopyPart(V_String& string, uint32_t first, uint32_t count) const;
};
