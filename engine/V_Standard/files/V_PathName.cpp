/*
 * Splits Windows paths into drive, folder, name and extension by finding the last '\' and the last
 * '.', and puts them together in place. The queries share two index helpers and hand their results
 * out through CopyPart, which limits each copy to the path and the buffer. A record shared by the
 * whole process holds the start folder and the program path; it is filled on first use, and only
 * its start folder is rewritten later, through RefreshStartFolder.
 */
#include "V_Standard/files/V_PathName.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/system/V_Assert.h"
#include "win32/Win32.h"

namespace
{
// 260 characters and the terminating zero.
constexpr uint32_t kBufferSize = V_PATHNAME_CAPACITY + 1;

struct PathRecord
{
    char16_t startFolder[kBufferSize];
    char16_t programPath[kBufferSize];
};

// Built on first use, so no other file's static data has to run before it.
PathRecord& GetPathRecord()
{
    // The record is never deleted, so pointers from GetStartFolder and GetProgramPath stay valid
    // until the process ends, even while other static objects are destroyed.
    static PathRecord* record = []
    {
        PathRecord* r = new PathRecord{};
        V_File::GetCurrentFolder(r->startFolder, kBufferSize);
        const DWORD length = GetModuleFileNameW(nullptr, r->programPath, kBufferSize);
        // GetModuleFileNameW returns the buffer size when the path was cut, so 261 becomes index
        // 260, the last element. A failure returns 0 and leaves an empty path.
        r->programPath[length < kBufferSize ? length : kBufferSize - 1] = 0;
        return r;
    }();
    return *record;
}

// The record is taken while the process's static data is built, before anything can change the current folder.
const bool g_PathRecordTaken = (GetPathRecord(), true);
} // namespace

uint32_t V_PathName::LastSeparator() const
{
    return FindFromRight(u'\\');
}

uint32_t V_PathName::ExtensionDot() const
{
    const uint32_t dot = FindFromRight(u'.');
    const uint32_t separator = LastSeparator();
    // A dot in a folder name is no extension: in "C:\v1.2\readme" the dot is at 5 and the last
    // separator at 7.
    if (dot == V_STRING_NOT_FOUND || (separator != V_STRING_NOT_FOUND && dot < separator))
        return V_STRING_NOT_FOUND;
    return dot;
}

// Through a copy, so that the source may be the target.
void V_PathName::CopyPart(V_String& string, uint32_t first, uint32_t count) const
{
    char16_t part[kBufferSize];
    uint32_t n = 0;
    // A count reaching past the end is cut there, and n stops at 260 at the latest, which leaves
    // room for the zero.
    for (; n < count && first + n < m_Size && n < V_PATHNAME_CAPACITY; ++n)
        part[n] = m_pData[first + n];
    part[n] = 0;
    string = part;
}

bool V_PathName::IsAbsolute() const
{
    if (m_Size >= 1 && m_pData[0] == u'\\')
        return true;
    // The third character matters: "C:" and "C:file" count as relative.
    return m_Size >= 3 && m_pData[1] == u':' && m_pData[2] == u'\\';
}

void V_PathName::AddTrailingBackslash()
{
    // An empty path becomes "\", which IsAbsolute then accepts.
    if (m_Size == 0 || m_pData[m_Size - 1] != u'\\')
        Append(V_String(u'\\'));
}

void V_PathName::RemoveTrailingBackslash()
{
    // Takes off one '\' only. "C:\" becomes "C:", which is no longer absolute.
    if (m_Size > 0 && m_pData[m_Size - 1] == u'\\')
        Delete(m_Size - 1, 1);
}

void V_PathName::MakeAbsolute()
{
    if (IsAbsolute())
        return;
    V_PathName folder;
    // Fetched with its trailing '\', so that inserting it in front joins the two: "C:\game\" and
    // "a.txt" give "C:\game\a.txt".
    folder.SetToCurrentFolder(true);
    Insert(0, folder);
}

void V_PathName::GetDrive(V_String& string, bool withSeparator) const
{
    V_ASSERT(static_cast<V_PathName*>(&string) != this);
    if (IsRelative())
    {
        string.Clear();
        return;
    }
    if (m_Size >= 2 && m_pData[1] == u':')
    {
        CopyPart(string, 0, withSeparator ? 3 : 2);
        return;
    }
    // The server form. The search starts at 3 because index 2 is already known not to be a
    // separator. In "\\srv\share" it finds 5, so 5 characters give "\\srv" and 6 add the '\'.
    if (m_Size >= 2 && m_pData[0] == u'\\' && m_pData[1] == u'\\' && (m_Size < 3 || m_pData[2] != u'\\'))
    {
        const uint32_t end = m_Size > 3 ? FindFromLeft(u'\\', 3) : V_STRING_NOT_FOUND;
        if (end == V_STRING_NOT_FOUND)
        {
            // No '\' follows the server name, so the whole path is the drive and the separator has
            // to be appended.
            CopyPart(string, 0, m_Size);
            if (withSeparator)
                string.Append(V_String(u'\\'));
        }
        else
            CopyPart(string, 0, withSeparator ? end + 1 : end);
        return;
    }
    string.Clear();
}

void V_PathName::GetFolder(V_String& string, bool withSeparator) const
{
    V_ASSERT(static_cast<V_PathName*>(&string) != this);
    const uint32_t separator = LastSeparator();
    // A separator at 0 is the root, which stays "\" even without the separator asked for; an empty
    // result would turn it into a relative path.
    if (separator == V_STRING_NOT_FOUND)
        string.Clear();
    else if (separator == 0)
        CopyPart(string, 0, 1);
    else
        CopyPart(string, 0, withSeparator ? separator + 1 : separator);
}

void V_PathName::GetFileName(V_String& string, bool withExtension) const
{
    V_ASSERT(static_cast<V_PathName*>(&string) != this);
    const uint32_t separator = LastSeparator();
    const uint32_t first = separator == V_STRING_NOT_FOUND ? 0 : separator + 1;
    uint32_t end = m_Size;
    if (!withExtension)
    {
        // ExtensionDot only reports a dot after the last separator, so end is never below first
        // and the count cannot wrap. ".cfg" gives an empty name.
        const uint32_t dot = ExtensionDot();
        if (dot != V_STRING_NOT_FOUND)
            end = dot;
    }
    CopyPart(string, first, end - first);
}

bool V_PathName::HasExtension() const
{
    const uint32_t dot = ExtensionDot();
    // A dangling dot does not count: "file." has its dot at 4 and size 5.
    return dot != V_STRING_NOT_FOUND && dot + 1 < m_Size;
}

void V_PathName::GetExtension(V_String& string) const
{
    V_ASSERT(static_cast<V_PathName*>(&string) != this);
    if (HasExtension())
    {
        const uint32_t dot = ExtensionDot();
        // Only the last part counts: "a.tar.gz" has its dot at 5 and size 8, which leaves the 2
        // characters "gz".
        CopyPart(string, dot + 1, m_Size - dot - 1);
    }
    else
        string.Clear();
}

void V_PathName::RemoveExtension()
{
    // Asks for the dot and not HasExtension, so "file." loses its dangling dot too.
    const uint32_t dot = ExtensionDot();
    if (dot != V_STRING_NOT_FOUND)
        Delete(dot, m_Size - dot);
}

void V_PathName::AddExtension(const V_String& extension)
{
    V_ASSERT(static_cast<const V_PathName*>(&extension) != this);
    if (HasExtension())
        return;
    const V_PathName added(extension); // extension may be this path
    if (m_Size > 0 && m_pData[m_Size - 1] == u'.')
        Delete(m_Size - 1, 1);
    // The extension may come with or without its dot. IsEmpty is tested first, so added[0] is not
    // read from an empty one, which adds just a '.'.
    if (added.IsEmpty() || added[0] != u'.')
        Append(V_String(u'.'));
    Append(added);
}

bool V_PathName::SetToSpecialFolder(int folder)
{
    // SHGetFolderPathW takes no buffer size and expects room for MAX_PATH characters.
    char16_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path)))
        return false;
    *this = path;
    return true;
}

void V_PathName::SetToCurrentFolder(bool withSeparator)
{
    char16_t folder[kBufferSize] = {};
    V_File::GetCurrentFolder(folder, kBufferSize);
    *this = folder;
    if (withSeparator)
        AddTrailingBackslash();
}

void V_PathName::SetToCurrentDrive(bool withSeparator)
{
    // A separate object is needed, since GetDrive asserts that its target is not its source.
    V_PathName folder;
    folder.SetToCurrentFolder(false);
    folder.GetDrive(*this, withSeparator);
}

void V_PathName::SetToStartFolder()
{
    *this = GetPathRecord().startFolder;
}

void V_PathName::SetToProgramPath()
{
    *this = GetPathRecord().programPath;
}

const char16_t* V_PathName::GetStartFolder()
{
    // Points into the shared record: a later refresh changes the text behind it, so copy it to
    // keep the old folder.
    return GetPathRecord().startFolder;
}

const char16_t* V_PathName::GetProgramPath()
{
    return GetPathRecord().programPath;
}

bool V_PathName::SetCurrentFolder(const char16_t* path)
{
    const bool result = V_File::SetCurrentFolder(path);
    // Runs even after a failure. The folder is read back and not taken from path, so the record
    // holds what GetCurrentFolder reports.
    RefreshStartFolder();
    return result;
}

void V_PathName::RefreshStartFolder()
{
    V_File::GetCurrentFolder(GetPathRecord().startFolder, kBufferSize);
}

bool V_PathName::FileExists() const
{
    return V_File::FileExists(GetBuffer());
}

bool V_PathName::IsFolder() const
{
    return V_File::IsFolder(GetBuffer());
}
