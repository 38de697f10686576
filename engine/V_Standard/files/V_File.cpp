/*
 * Backs one file object by a disk handle, a memory block or an archive, and adds path-based
 * helpers for files and folders. Opening sets m_Type, and reads, writes, seeks and size queries
 * branch on it. Disk files may gather small writes or read ahead, so the handle can stand ahead of
 * or behind the caller's position; m_Pending, m_ReadNext, m_ReadFill and m_HandlePosition record
 * the gap. Overwriting an existing file goes through a replacement that takes its place in Close,
 * so a save is complete only when Close returns true. The folder helpers share the path-length
 * checks at the top, and folder searches run through WalkFolder.
 */
#include "V_Standard/files/V_File.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_DateTime.h"
#include "V_Standard/text/V_WideChar.h"
#include "win32/Win32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// ReadFile and WriteFile take a 32-bit byte count, so a longer request cannot be passed on in one
// call.
constexpr uint32_t kMaxBytesPerCall = 0xFFFFFFFFu;
// Characters without the terminator; GetCurrentFolder allocates one more for it.
constexpr uint32_t kCurrentFolderChars = 4096;
// Writes of a buffered file gather here; a write at least this large goes to the disk as it is.
constexpr uint32_t kWriteBufferBytes = 64 * 1024;
// The read-ahead buffer is this large and is allocated at the first read that needs it.
constexpr uint32_t kReadBufferBytes = 64 * 1024;

// Selects one of the three timestamps Windows keeps for a file. The methods take it as a plain
// int.
enum TimeKind
{
    kModified,
    kAccessed,
    kCreated,
};

// A path from raw text: the text constructors of the strings format, and a path may hold '%'.
V_PathName PathOf(const char16_t* text)
{
    V_PathName path;
    path = text;
    return path;
}

// Goes through PathOf for the same reason: a name such as "100%d" has to be appended as it stands.
void AppendText(V_PathName& path, const char16_t* text)
{
    path.Append(PathOf(text));
}

// A text longer than a path name would be cut, and the cut path names some other file: such a path is refused
// before anything is read, written, created or deleted for it.
bool FitsPathName(const char16_t* path)
{
    // The length is compared without the terminator, so a path of exactly V_PATHNAME_CAPACITY
    // characters still passes. Null is refused here too, which spares the callers a check of their
    // own.
    return path != nullptr && V_wcslen(path) <= V_PATHNAME_CAPACITY;
}

// The path of a folder entry; false when it does not fit a path name. A walk skips such entries rather than
// naming another file by a cut path, and a link that leads back up a tree ends there instead of looping.
bool EntryPath(const V_PathName& folder, const char16_t* name, V_PathName& path)
{
    // The extra character leaves room for the '\' that WalkFolder adds when the entry is a folder.
    // A folder text of 10 characters and a name of 5 need 16.
    if (folder.GetSize() + V_wcslen(name) + 1 > V_PATHNAME_CAPACITY)
        return false;
    path = folder;
    AppendText(path, name);
    return true;
}

// CreateFileW and FindFirstFileW report failure as INVALID_HANDLE_VALUE, not null, so a test for
// null alone would miss it.
bool IsValid(HANDLE handle)
{
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

// Covers the "." and ".." entries, which would make a recursive walk loop or climb, and also
// ordinary names such as ".cache".
bool BeginsWithDot(const char16_t* name)
{
    return name[0] == u'.';
}

bool IsFolderEntry(const WIN32_FIND_DATAW& entry)
{
    return (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The whole request in bytes; false when it does not fit one system call.
bool ByteCount(uint32_t elementSize, uint32_t count, uint32_t& bytes)
{
    // Widened before multiplying: 65536 elements of 65536 bytes are 2^32, which 32-bit arithmetic
    // would turn into 0 and let through.
    const uint64_t total = static_cast<uint64_t>(elementSize) * count;
    if (total > kMaxBytesPerCall)
        return false;
    bytes = static_cast<uint32_t>(total);
    return true;
}

// The folder part of a path, with its trailing '\'; empty when the path has no '\'.
V_PathName FolderOf(const char16_t* path)
{
    V_PathName name = PathOf(path);
    // Without this, "a\b\" would count as its own folder; with it, the result is "a\".
    name.RemoveTrailingBackslash();
    V_PathName folder;
    name.GetFolder(folder, true);
    return folder;
}

// The path made absolute; false when it, or the current folder in front of it, does not fit a path name.
bool AbsolutePath(const char16_t* path, V_PathName& absolute)
{
    if (!FitsPathName(path))
        return false;
    absolute = PathOf(path);
    // MakeAbsolute puts the current folder in front of a relative path, so both lengths together
    // have to fit before it is called.
    if (absolute.IsRelative())
    {
        V_PathName current;
        current.SetToCurrentFolder(true);
        if (current.GetSize() + absolute.GetSize() > V_PATHNAME_CAPACITY)
            return false;
    }
    absolute.MakeAbsolute();
    return true;
}

// The same without a trailing '\'.
bool AbsoluteWithoutSeparator(const char16_t* path, V_PathName& absolute)
{
    if (!AbsolutePath(path, absolute))
        return false;
    absolute.RemoveTrailingBackslash();
    return true;
}

// What is left of a root folder ("\" or "X:\") without its '\'.
bool IsBareRoot(const V_PathName& folder)
{
    // Removing the '\' turns "\" into an empty text and "C:\" into "C:", which are the two forms
    // tested here.
    return folder.IsEmpty() || (folder.GetSize() == 2 && folder[1] == u':');
}

// Every folder above the last one of a path without trailing '\', from the top down: the text before each '\'
// after the first character.
std::vector<V_PathName> FoldersAbove(const V_PathName& folder)
{
    std::vector<V_PathName> above;
    // Starting at 1 passes over the '\' that opens a rooted path. For "C:\a\b" the separators at 2
    // and 4 give "C:" and "C:\a"; the path itself is not in the list, so callers handle it
    // separately.
    for (uint32_t i = 1; i < folder.GetSize(); ++i)
        if (folder[i] == u'\\')
        {
            above.push_back(folder);
            above.back().Delete(i, folder.GetSize() - i);
        }
    return above;
}

// Reads size and times by name without opening the file, so a file that someone else holds
// exclusively can still be queried.
bool GetAttributeData(const char16_t* path, WIN32_FILE_ATTRIBUTE_DATA& data)
{
    return path != nullptr && GetFileAttributesExW(path, GetFileExInfoStandard, &data) != FALSE;
}

// Whether the current folder is the given absolute folder (no trailing '\') or lies inside it.
bool CurrentFolderIsWithin(const V_PathName& folder)
{
    V_PathName current;
    current.SetToCurrentFolder(false);
    const uint32_t n = folder.GetSize();
    // The character after the prefix decides. With the folder "C:\game" and the current folder
    // "C:\gamedata" the first 7 characters match, but the next one is 'd', so the current folder
    // is not inside. Case is ignored.
    return current.GetSize() >= n && V_wcsnicmp(current.GetBuffer(), folder.GetBuffer(), n) == 0 &&
           (current.GetSize() == n || current[n] == u'\\');
}

} // namespace

namespace
{
// Contents registered under a path. The list stores only the pointer, so whoever registers the
// bytes has to keep them in place as long as they are registered.
struct MemoryFile
{
    std::u16string m_Path;
    uint8_t* m_pData;
    uint32_t m_Size;
};

// The registered memory files of the whole process. m_Lock has to be held for any use of m_Files,
// including use of a pointer into it.
struct MemoryFiles
{
    std::mutex m_Lock;
    std::vector<MemoryFile> m_Files;
};

MemoryFiles& GetMemoryFiles()
{
    // Created at first use and not destroyed at exit, so files opened from the destructors of
    // other static objects still find a valid list.
    static MemoryFiles* s_pFiles = new MemoryFiles;
    return *s_pFiles;
}

// Callback for IsFolderEmpty: being called at all proves that there is an entry.
bool SetCalledFlag(const char16_t*, void* pParam, bool)
{
    V_ASSERT(pParam);
    if (pParam)
        *static_cast<bool*>(pParam) = true;
    return false; // one entry is enough
}
} // namespace

// The read and write buffers start as null and are allocated by the first read or write that needs
// them, so an object that uses neither costs no buffer memory.
V_File::V_File()
    : m_Type(V_FILE_TYPE_CLOSED), m_IsWriting(false), m_hFile(nullptr), m_hArchive(nullptr),
      m_pArchiveFile(nullptr), Memory{nullptr, 0, 0, false, 0}, m_SaveMode(SAVE_IN_PLACE), m_pSave(nullptr),
      m_WriteFailed(false), m_BuffersWrites(false), m_pWriteBuffer(nullptr), m_Pending(0), m_BuffersReads(false),
      m_pReadBuffer(nullptr), m_ReadFill(0), m_ReadNext(0), m_HandlePosition(0), m_SizeFixed(false), m_FixedSize(0)
{
}

V_File::~V_File()
{
    // The result of Close is lost here. Code that must know whether its writes arrived has to call
    // Close itself first.
    Close();
}

// Changes the object only on success, so after a failed open m_Type still says closed and Close
// has nothing to undo.
bool V_File::OpenDisk(const char16_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags)
{
    HANDLE handle = CreateFileW(path, access, share, nullptr, disposition, flags, nullptr);
    if (!IsValid(handle))
        return false;
    m_hFile = handle;
    m_Type = V_FILE_TYPE_DISK;
    return true;
}

// Registers data under a path, replacing an earlier registration whose path differs at most in
// case. Null data only removes the registration, while non-null data of size 0 registers an empty
// file.
void V_File::SetMemoryFile(const char16_t* path, const void* data, uint32_t size)
{
    if (path == nullptr)
        return;
    MemoryFiles& memory = GetMemoryFiles();
    std::lock_guard<std::mutex> guard(memory.m_Lock);
    auto& files = memory.m_Files;
    // Removing the old entry first keeps at most one entry for a path, so the order of the list
    // does not matter to a lookup.
    files.erase(std::remove_if(files.begin(), files.end(),
                               [&](const MemoryFile& file) { return V_wcsicmp(file.m_Path.c_str(), path) == 0; }),
                files.end());
    // Memory files are only ever read.
    if (data != nullptr)
        files.push_back({path, static_cast<uint8_t*>(const_cast<void*>(data)), size});
}

namespace
{
// The result points into the vector and goes stale when the list changes, so the caller has to
// hold the lock until it is done with it.
const MemoryFile* FindMemoryFile(const std::vector<MemoryFile>& files, const char16_t* path)
{
    for (const MemoryFile& file : files)
        if (V_wcsicmp(file.m_Path.c_str(), path) == 0)
            return &file;
    return nullptr;
}
} // namespace

bool V_File::OpenMemoryFile(const char16_t* path)
{
    MemoryFiles& memory = GetMemoryFiles();
    // Held until TakeMemory returns, so another thread cannot replace the entry between finding it
    // and using it.
    std::lock_guard<std::mutex> guard(memory.m_Lock);
    const MemoryFile* file = FindMemoryFile(memory.m_Files, path);
    return file != nullptr && TakeMemory(file->m_pData, file->m_Size, false);
}

bool V_File::IsMemoryFile(const char16_t* path)
{
    MemoryFiles& memory = GetMemoryFiles();
    std::lock_guard<std::mutex> guard(memory.m_Lock);
    return FindMemoryFile(memory.m_Files, path) != nullptr;
}

bool V_File::OpenForRead(const char16_t* path, bool readAhead)
{
    // A file already open is closed even when the new path is then refused.
    Close();
    if (!FitsPathName(path))
        return false;
    m_FileName = path;
    // A registered memory file hides a disk file of the same path, because the disk is tried only
    // when no memory file opens. FILE_SHARE_READ keeps others from opening the disk file for
    // writing meanwhile, which is what allows its size to be remembered.
    return OpenMemoryFile(path) || OpenDiskForReading(path, FILE_SHARE_READ, readAhead);
}

// For a file that another handle may be writing, such as a growing log. It does not read ahead,
// since buffered bytes and a remembered size could go out of date.
bool V_File::OpenForReadShared(const char16_t* path)
{
    Close();
    if (!FitsPathName(path))
        return false;
    m_FileName = path;
    return OpenMemoryFile(path) || OpenDiskForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE, false);
}

bool V_File::OpenDiskForReading(const char16_t* path, DWORD share, bool readAhead)
{
    if (IsFolder(path) || !OpenDisk(path, GENERIC_READ, share, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL))
        return false;
    LARGE_INTEGER size;
    // Reading ahead and a fixed size go together. If the size cannot be read, both stay off and
    // the file is read unbuffered instead of failing to open.
    m_BuffersReads = m_SizeFixed = readAhead && GetFileSizeEx(m_hFile, &size) != FALSE;
    m_FixedSize = m_SizeFixed ? static_cast<uint64_t>(size.QuadPart) : 0;
    // A new handle stands at the start of the file, and this counter has to follow it from there.
    m_HandlePosition = 0;
    return true;
}

// Starts from an empty file. When the path already exists, the old contents stay under that name
// until Close succeeds.
bool V_File::OpenForWrite(const char16_t* path, bool writeThrough, bool shareRead)
{
    return OpenForWriting(path, writeThrough, shareRead, true);
}

// Keeps the existing contents and starts at position 0, so a caller who wants to append has to
// seek to the end first.
bool V_File::OpenForUpdate(const char16_t* path, bool writeThrough, bool shareRead)
{
    return OpenForWriting(path, writeThrough, shareRead, false);
}

bool V_File::OpenForWriting(const char16_t* path, bool writeThrough, bool shareRead, bool truncate)
{
    Close();
    if (!FitsPathName(path))
        return false;
    m_FileName = path;
    const V_PathName folder = FolderOf(path);
    // Missing folders are created on the way. A failure here is not reported separately, since the
    // open below then fails.
    if (!folder.IsEmpty())
        CreateFolder(folder.GetBuffer());

    const DWORD share = shareRead ? FILE_SHARE_READ : 0;
    const DWORD flags = FILE_ATTRIBUTE_NORMAL | (writeThrough ? FILE_FLAG_WRITE_THROUGH : 0);
    bool opened = false;
    // Only overwriting an existing file needs a replacement. A new file has no old contents to
    // protect and can simply be deleted if writing fails.
    if (truncate && FileExists(path))
        opened = OpenReplacement(path, share, flags);
    else
    {
        opened = OpenDisk(path, GENERIC_WRITE, share, truncate ? CREATE_ALWAYS : OPEN_ALWAYS, flags);
        // On success, CREATE_ALWAYS and OPEN_ALWAYS set the last error to ERROR_ALREADY_EXISTS if
        // the file was there. It must be read before another system call changes it. Only a file
        // this call really created becomes SAVE_NEW_FILE, since that mode lets a failed save
        // delete it.
        m_SaveMode = opened && GetLastError() != ERROR_ALREADY_EXISTS ? SAVE_NEW_FILE : SAVE_IN_PLACE;
    }
    if (!opened)
        return false;
    m_IsWriting = true;
    // A file being replaced is seen by no one until Close, so its writes may wait; a file updated in place (a log)
    // and a file written through must have every write on disk at once.
    m_BuffersWrites = truncate && !writeThrough;
    return true;
}

// Opens a separate file for the new contents, which Commit later puts in place of the old one.
bool V_File::OpenReplacement(const char16_t* path, DWORD share, DWORD flags)
{
    auto save = std::make_unique<Win32FileSave>();
    // On failure the unique_ptr frees the save object, and this file stays closed.
    if (!save->Begin(path, share, flags))
        return false;
    m_hFile = save->GetHandle();
    m_Type = V_FILE_TYPE_DISK;
    m_SaveMode = SAVE_REPLACE;
    // Ownership passes to the file. Close deletes the object after FinishWriting has used it.
    m_pSave = save.release();
    return true;
}

// Puts what was written in its place and answers whether everything written arrived. The disk handle is open.
bool V_File::FinishWriting()
{
    const bool written = !m_WriteFailed;
    // The handle belongs to the save object in this mode, so it is not closed here. Abandon
    // returns nothing usable, and the comma expression turns that branch into false.
    if (m_SaveMode == SAVE_REPLACE)
        return written ? m_pSave->Commit() : (m_pSave->Abandon(), false);
    // Closed before the deletion below, because Windows refuses to delete a file that is open
    // without FILE_SHARE_DELETE.
    CloseHandle(m_hFile);
    // Removes only a file that this open created. A file updated in place keeps whatever reached
    // it, since deleting it would also lose its older contents.
    if (m_SaveMode == SAVE_NEW_FILE && !written)
        DeleteFileW(m_FileName.GetBuffer());
    return written;
}

// The caller owns the returned object and has to delete it. Null means that the open failed and
// nothing is left to free.
V_File* V_File::Create(const char16_t* path, bool truncate)
{
    V_File* file = new V_File;
    const bool opened = truncate ? file->OpenForWrite(path) : file->OpenForUpdate(path);
    if (!opened)
    {
        delete file;
        return nullptr;
    }
    return file;
}

bool V_File::OpenMemory(void* buffer, uint32_t bufferSize, const char16_t* path)
{
    return OpenMemoryFrom(buffer, bufferSize, path, nullptr);
}

// Finishes the file and resets the object for another open. Returns false when nothing was open or
// when something written did not arrive; the file name is kept.
bool V_File::Close()
{
    if (!IsOpen())
        return false;
    bool result = true;
    if (m_Type == V_FILE_TYPE_DISK)
    {
        // The last gathered bytes have to go out before FinishWriting commits the file. After a
        // failed or abandoned write they are dropped, as the result is discarded anyway.
        if (!m_WriteFailed)
            FlushWriteBuffer();
        delete[] m_pWriteBuffer;
        m_pWriteBuffer = nullptr;
        m_Pending = 0;
        m_BuffersWrites = false;
        delete[] m_pReadBuffer;
        m_pReadBuffer = nullptr;
        m_ReadFill = m_ReadNext = 0;
        m_BuffersReads = m_SizeFixed = false;
        m_HandlePosition = m_FixedSize = 0;
        // Must come before m_SaveMode and m_pSave are reset, since it uses both.
        result = FinishWriting();
        // Opening for reading does not set this mode. Left at SAVE_REPLACE, the next file opened
        // for reading would call Commit through a null m_pSave when it closes.
        m_SaveMode = SAVE_IN_PLACE;
        delete m_pSave;
        m_pSave = nullptr;
    }
    else if (m_Type == V_FILE_TYPE_MEMORY && Memory.m_OwnsData)
        delete[] Memory.m_pData;
    else if (m_Type == V_FILE_TYPE_ARCHIVE)
        ArchiveClose();
    m_Type = V_FILE_TYPE_CLOSED;
    m_IsWriting = false;
    m_WriteFailed = false;
    m_hFile = nullptr;
    Memory = {nullptr, 0, 0, false, 0};
    return result;
}

// Only sets the mark; the effect comes in Close, which then returns false. A replaced file keeps
// its old contents, a newly created one is deleted, and one updated in place keeps what was
// already written. Memory files are not affected.
void V_File::AbandonWriting()
{
    if (m_Type == V_FILE_TYPE_DISK)
        m_WriteFailed = true;
}

// The name is filled in even when the file is closed, since Close keeps it; the result only says
// whether the file is open.
bool V_File::GetFileName(V_String& name) const
{
    name = m_FileName;
    return IsOpen();
}

void V_File::SetFileName(const char16_t* name)
{
    m_FileName = name;
}

bool V_File::Read(void* buffer, uint32_t elementSize, uint32_t count)
{
    // The field readers' small reads of a file read ahead come straight from what is buffered: a level's records
    // are millions of them.
    if (m_Type == V_FILE_TYPE_DISK && elementSize == 1 && count != 0 && count <= m_ReadFill - m_ReadNext &&
        m_Pending == 0 && buffer)
    {
        // Both counters are 0 while nothing is buffered, and then no nonzero count passes the test
        // above. That is why m_pReadBuffer needs no null check here.
        std::memcpy(buffer, m_pReadBuffer + m_ReadNext, count);
        m_ReadNext += count;
        return true;
    }
    uint32_t bytesRead = 0;
    return ReadBytes(buffer, elementSize, count, bytesRead, false);
}

// Like Read, but bytesRead tells how far a failed disk read got: asking for 100 bytes with 40 left
// gives false and 40.
bool V_File::ReadEx(void* buffer, uint32_t elementSize, uint32_t count, uint32_t& bytesRead)
{
    return ReadBytes(buffer, elementSize, count, bytesRead, false);
}

// For a disk file, reaching the end early counts as success: asking for 100 bytes with 40 left
// gives true and 40.
bool V_File::ReadUpTo(void* buffer, uint32_t elementSize, uint32_t count, uint32_t& bytesRead)
{
    return ReadBytes(buffer, elementSize, count, bytesRead, true);
}

bool V_File::ReadBytes(void* buffer, uint32_t elementSize, uint32_t count, uint32_t& bytesRead, bool upTo)
{
    bytesRead = 0;
    uint32_t bytes = 0;
    if (!ByteCount(elementSize, count, bytes))
        return false;
    // An empty request succeeds before the buffer or the state of the file is looked at, so a null
    // buffer is allowed with it.
    if (bytes == 0)
        return true;
    if (!buffer)
        return false;
    if (m_Type == V_FILE_TYPE_DISK)
    {
        // Gathered writes belong before the current position, so they have to leave the buffer
        // before the handle is used for reading.
        if (!FlushWriteBuffer())
            return false;
        const bool ok = ReadDisk(static_cast<uint8_t*>(buffer), bytes, bytesRead);
        return ok && (upTo || bytesRead == bytes);
    }
    if (m_Type == V_FILE_TYPE_MEMORY)
    {
        // The sum is taken in 64 bits, because a position and a length that both fit 32 bits could
        // wrap to a small number and pass the check.
        if (static_cast<uint64_t>(Memory.m_Position) + bytes > Memory.m_Size)
            return false;
        std::memcpy(buffer, Memory.m_pData + Memory.m_Position, bytes);
        Memory.m_Position += bytes;
        bytesRead = bytes;
        return true;
    }
    if (m_Type == V_FILE_TYPE_ARCHIVE)
        return ArchiveRead(buffer, elementSize, count, bytesRead);
    return false;
}

bool V_File::ReadDisk(uint8_t* buffer, uint32_t bytes, uint32_t& bytesRead)
{
    DWORD got = 0;
    if (!m_BuffersReads)
    {
        const bool ok = ReadFile(m_hFile, buffer, bytes, &got, nullptr) != FALSE;
        bytesRead = got;
        return ok;
    }
    // What is already buffered comes first in the file, so it is used up before the handle is
    // asked for more.
    uint32_t done = std::min(bytes, m_ReadFill - m_ReadNext);
    // Until the first refill m_pReadBuffer is null, and memcpy must not be given a null pointer
    // even for zero bytes.
    if (done != 0)
        std::memcpy(buffer, m_pReadBuffer + m_ReadNext, done);
    m_ReadNext += done;
    bool ok = true;
    while (ok && done < bytes)
    {
        const uint32_t left = bytes - done;
        if (left >= kReadBufferBytes)
        {
            ok = ReadFile(m_hFile, buffer + done, left, &got, nullptr) != FALSE;
            done += got;
            m_HandlePosition += got;
            break;
        }
        if (!m_pReadBuffer)
            m_pReadBuffer = new uint8_t[kReadBufferBytes];
        ok = ReadFile(m_hFile, m_pReadBuffer, kReadBufferBytes, &got, nullptr) != FALSE;
        // A failed read counts as an empty buffer, so no leftover bytes can be taken for file
        // contents.
        m_ReadFill = ok ? got : 0;
        m_HandlePosition += m_ReadFill;
        // The caller gets what is still missing and the rest waits for later reads. With 10 bytes
        // left to deliver and 65536 read, m_ReadNext becomes 10 and 65526 bytes stay buffered.
        m_ReadNext = std::min(left, m_ReadFill);
        std::memcpy(buffer + done, m_pReadBuffer, m_ReadNext);
        done += m_ReadNext;
        // A refill shorter than the request does not end the loop; the next one returns 0 bytes at
        // the end of the file and stops it here.
        if (m_ReadFill == 0)
            break; // the end of the file
    }
    bytesRead = done;
    return ok;
}

// Empties the read buffer and moves the handle back over the bytes the caller has not received.
// With the handle at 65536, a full buffer and 100 bytes consumed, 65436 are unread and the handle
// returns to 100.
bool V_File::DropReadBuffer()
{
    const uint32_t unread = m_ReadFill - m_ReadNext;
    m_ReadFill = m_ReadNext = 0;
    // With nothing unread the handle already stands where the caller does. This also makes the
    // call harmless for files that do not read ahead.
    if (unread == 0)
        return true;
    m_HandlePosition -= unread;
    LARGE_INTEGER back;
    back.QuadPart = static_cast<int64_t>(m_HandlePosition);
    return SetFilePointerEx(m_hFile, back, nullptr, FILE_BEGIN) != FALSE;
}

bool V_File::Write(const void* buffer, uint32_t elementSize, uint32_t count, bool flush)
{
    // A memory file accepts writes only after OpenMemoryForWrite; one opened over existing data is
    // read-only.
    const bool toMemory = m_Type == V_FILE_TYPE_MEMORY && m_IsWriting;
    if (m_Type != V_FILE_TYPE_DISK && !toMemory)
        return false;
    uint32_t bytes = 0;
    if (!ByteCount(elementSize, count, bytes) || (bytes != 0 && !buffer))
    {
        // Marks the file as failed, so that Close does not put contents with a missing piece in
        // place.
        m_WriteFailed = true;
        return false;
    }
    if (toMemory)
        return WriteMemory(buffer, bytes);
    bool ok = WriteDisk(buffer, bytes);
    // Two steps are needed: the first hands the gathered bytes to the system, the second makes the
    // system put its own cache on the disk.
    if (ok && flush)
        ok = FlushWriteBuffer() && FlushFileBuffers(m_hFile) != FALSE;
    // The mark stays until Close. Later writes that succeed do not clear it, because the file
    // already lacks something.
    if (!ok)
        m_WriteFailed = true;
    return ok;
}

bool V_File::WriteDisk(const void* buffer, uint32_t bytes)
{
    if (bytes == 0)
        return true;
    if (m_BuffersWrites && bytes < kWriteBufferBytes)
    {
        // Flushes only when the new bytes do not fit: 65000 pending and 1000 new make 66000, more
        // than 65536. A write that gets here is smaller than the buffer, so it fits after the
        // flush.
        if (m_Pending + bytes > kWriteBufferBytes && !FlushWriteBuffer())
            return false;
        if (!m_pWriteBuffer)
            m_pWriteBuffer = new uint8_t[kWriteBufferBytes];
        std::memcpy(m_pWriteBuffer + m_Pending, buffer, bytes);
        m_Pending += bytes;
        return true;
    }
    // Earlier gathered bytes go first, or this larger write would land ahead of them in the file.
    if (!FlushWriteBuffer())
        return false;
    DWORD written = 0;
    // A short write counts as failure too, for example when the disk fills up partway.
    return WriteFile(m_hFile, buffer, bytes, &written, nullptr) != FALSE && written == bytes;
}

// Hands the gathered bytes to the system. It has to run before anything that moves the handle or
// writes through it directly, as the bytes belong at the handle's present position.
bool V_File::FlushWriteBuffer()
{
    if (m_Pending == 0)
        return true;
    DWORD written = 0;
    const bool ok = WriteFile(m_hFile, m_pWriteBuffer, m_Pending, &written, nullptr) != FALSE && written == m_Pending;
    // Cleared even after a failure, so the same bytes are not tried again at a wrong position;
    // m_WriteFailed remembers the loss.
    m_Pending = 0;
    if (!ok)
        m_WriteFailed = true;
    return ok;
}

// Lends the disk handle to code that calls the system itself. The file still owns it and closes it
// later, so the borrower must not. Null for memory and archive files.
HANDLE V_File::GetDiskHandle()
{
    if (m_Type != V_FILE_TYPE_DISK)
        return nullptr;
    FlushWriteBuffer();
    // Whoever holds the handle may move it: from now on the file reads and asks for its position unbuffered.
    DropReadBuffer();
    // Cleared after the buffer is dropped, so GetPosition now asks the handle, which stands at the
    // position the caller had reached.
    m_BuffersReads = false;
    return m_hFile;
}

bool V_File::OpenMemoryForWrite(const char16_t* name)
{
    Close();
    SetFileName(name ? name : u"");
    // Starts with no memory at all. WriteMemory allocates it, and the ownership flag makes Close
    // free it.
    Memory = {nullptr, 0, 0, true, 0};
    m_Type = V_FILE_TYPE_MEMORY;
    m_IsWriting = true;
    return true;
}

bool V_File::WriteMemory(const void* buffer, uint32_t bytes)
{
    const uint64_t end = static_cast<uint64_t>(Memory.m_Position) + bytes;
    // Position and size are 32-bit fields, so contents that would pass 4 GiB are refused before
    // anything changes.
    if (end > UINT32_MAX)
        return false;
    // The first small write allocates 4096 bytes. With 4096 in hand, a write ending at 5000
    // doubles to 8192, while one ending at 20000 allocates exactly 20000.
    if (end > Memory.m_Capacity)
    {
        // Doubling keeps the copies of a long series of small writes to about twice the contents.
        const uint64_t capacity = std::min<uint64_t>(std::max<uint64_t>({end, 2ull * Memory.m_Capacity, 4096}),
                                                     UINT32_MAX);
        uint8_t* grown = new uint8_t[capacity];
        // Only the bytes in use are copied. At the first write there are none and m_pData is null.
        if (Memory.m_Size != 0)
            std::memcpy(grown, Memory.m_pData, Memory.m_Size);
        delete[] Memory.m_pData;
        Memory.m_pData = grown;
        Memory.m_Capacity = static_cast<uint32_t>(capacity);
    }
    if (bytes != 0)
        std::memcpy(Memory.m_pData + Memory.m_Position, buffer, bytes);
    Memory.m_Position = static_cast<uint32_t>(end);
    // Overwriting in the middle does not shorten the contents: with size 100 and position 10,
    // writing 20 bytes leaves position 30 and size 100.
    Memory.m_Size = std::max(Memory.m_Size, Memory.m_Position);
    return true;
}

// Moves to a position counted from the start of the file. Negative positions are refused for every
// kind of file.
bool V_File::Seek(int64_t position)
{
    if (!IsOpen() || position < 0)
        return false;
    if (m_Type == V_FILE_TYPE_DISK)
    {
        // Pending bytes belong at the old position and would end up at the new one if the handle
        // moved first.
        if (!FlushWriteBuffer())
            return false;
        uint64_t size = 0;
        // A file being read cannot be positioned past its end, though exactly at the end is
        // allowed. A file being written may go beyond, and the next write extends it.
        if (!m_IsWriting && (!GetSize64(size) || static_cast<uint64_t>(position) > size))
            return false;
        const uint64_t bufferStart = m_HandlePosition - m_ReadFill;
        if (m_BuffersReads && static_cast<uint64_t>(position) >= bufferStart &&
            static_cast<uint64_t>(position) <= m_HandlePosition)
        {
            m_ReadNext = static_cast<uint32_t>(static_cast<uint64_t>(position) - bufferStart);
            return true;
        }
        LARGE_INTEGER distance;
        distance.QuadPart = position;
        LARGE_INTEGER reached;
        reached.QuadPart = -1;
        // The move counts only when the system reports the very position asked for.
        const bool moved =
            SetFilePointerEx(m_hFile, distance, &reached, FILE_BEGIN) != FALSE && reached.QuadPart == position;
        if (m_BuffersReads && moved)
        {
            // The buffered bytes belong to the old place, so they are forgotten and the counter
            // takes the handle's new position.
            m_ReadFill = m_ReadNext = 0;
            m_HandlePosition = static_cast<uint64_t>(position);
        }
        else if (m_BuffersReads)
            DropReadBuffer(); // the handle is put back where the reads had reached
        return moved;
    }
    if (m_Type == V_FILE_TYPE_MEMORY)
    {
        // Applies to writing as well: grown memory is not cleared, so a position beyond the size
        // would leave bytes without a value inside the contents.
        if (position > static_cast<int64_t>(Memory.m_Size))
            return false;
        Memory.m_Position = static_cast<uint32_t>(position);
        return true;
    }
    if (m_Type == V_FILE_TYPE_ARCHIVE)
        return ArchiveSeek(position);
    return false;
}

// Moves relative to the current position, backwards for a negative offset. A sum that overflows is
// caught here; a target before the start is caught by Seek, as with position 10 and offset -20.
bool V_File::Skip(int64_t offset)
{
    int64_t position = 0;
    int64_t target = 0;
    return GetPosition(position) && !__builtin_add_overflow(position, offset, &target) && Seek(target);
}

bool V_File::GetPosition(int64_t& position) const
{
    position = 0;
    if (m_Type == V_FILE_TYPE_DISK && m_BuffersReads)
    {
        // Bytes read ahead are not yet the caller's.
        position = static_cast<int64_t>(m_HandlePosition - (m_ReadFill - m_ReadNext));
        return true;
    }
    if (m_Type == V_FILE_TYPE_DISK)
    {
        // Moving by zero from the current position is how Windows reports the position of a
        // handle.
        LARGE_INTEGER zero;
        zero.QuadPart = 0;
        LARGE_INTEGER current;
        if (SetFilePointerEx(m_hFile, zero, &current, FILE_CURRENT) == FALSE)
            return false;
        // Gathered bytes count as written to the caller: a handle at 1000 with 24 bytes pending
        // gives 1024.
        position = current.QuadPart + m_Pending;
        return true;
    }
    if (m_Type == V_FILE_TYPE_MEMORY)
    {
        position = Memory.m_Position;
        return true;
    }
    if (m_Type == V_FILE_TYPE_ARCHIVE)
        return ArchiveGetPosition(position);
    return false;
}

bool V_File::GetSize(uint32_t& size) const
{
    size = 0;
    uint64_t size64 = 0;
    // A file of 4 GiB or more gives false and 0 here, not a size cut to 32 bits; such files need
    // GetSize64.
    if (!GetSize64(size64) || size64 > 0xFFFFFFFFu)
        return false;
    size = static_cast<uint32_t>(size64);
    return true;
}

bool V_File::GetSize64(uint64_t& size) const
{
    size = 0;
    if (m_Type == V_FILE_TYPE_DISK && m_SizeFixed)
    {
        // The size taken at opening, which saves a system call for each Seek and size query.
        size = m_FixedSize;
        return true;
    }
    if (m_Type == V_FILE_TYPE_DISK)
    {
        LARGE_INTEGER fileSize;
        if (GetFileSizeEx(m_hFile, &fileSize) == FALSE)
            return false;
        size = static_cast<uint64_t>(fileSize.QuadPart);
        if (m_Pending != 0)
        {
            // The buffered bytes go at the file's position, and may run past its end.
            int64_t position = 0;
            if (!GetPosition(position))
                return false;
            // A 1000-byte file with 24 bytes pending at its end reports 1024. If the same bytes
            // overwrite the start, the position is 24 and the size stays 1000.
            size = std::max(size, static_cast<uint64_t>(position));
        }
        return true;
    }
    if (m_Type == V_FILE_TYPE_MEMORY)
    {
        size = Memory.m_Size;
        return true;
    }
    if (m_Type == V_FILE_TYPE_ARCHIVE)
        return ArchiveGetSize(size);
    return false;
}

// Empties the file and returns to its start; it does not cut at the current position. Works only
// for disk files open for writing.
bool V_File::Truncate()
{
    // Pending bytes are written out first, or a later flush would put them into the emptied file.
    if (m_Type != V_FILE_TYPE_DISK || !m_IsWriting || !FlushWriteBuffer())
        return false;
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    // SetEndOfFile cuts where the handle stands, so the move to 0 has to come first.
    return SetFilePointerEx(m_hFile, zero, nullptr, FILE_BEGIN) != FALSE && SetEndOfFile(m_hFile) != FALSE;
}

// True for folders as well, since it only asks whether the name has attributes. Callers that need
// a real file also test IsFolder.
bool V_File::FileExists(const char16_t* path)
{
    return path && GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

bool V_File::IsFolder(const char16_t* path)
{
    V_PathName folder;
    if (!AbsoluteWithoutSeparator(path, folder))
        return false;
    // A root keeps its '\': without it, it would name no folder at all.
    if (IsBareRoot(folder))
        folder.AddTrailingBackslash();
    const DWORD attributes = GetFileAttributesW(folder.GetBuffer());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

uint32_t V_File::GetFileSize(const char16_t* path)
{
    return static_cast<uint32_t>(GetFileSize64(path));
}

// Gives 0 both for an empty file and for one that cannot be queried, so the result alone does not
// tell them apart.
uint64_t V_File::GetFileSize64(const char16_t* path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetAttributeData(path, data))
        return 0;
    // The system returns the size in two halves: high 1 and low 10 mean 4294967296 + 10 bytes.
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

bool V_File::GetUtcFileTime(const char16_t* path, int which, FILETIME& utc)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetAttributeData(path, data))
        return false;
    // Any value other than kModified and kAccessed selects the creation time.
    utc = which == kModified ? data.ftLastWriteTime : which == kAccessed ? data.ftLastAccessTime : data.ftCreationTime;
    return true;
}

// Returns the time as one 64-bit number, with 0 standing for failure; GetTime relies on that.
uint64_t V_File::GetLocalFileTime(const char16_t* path, int which)
{
    FILETIME utc, local;
    if (!GetUtcFileTime(path, which, utc) || FileTimeToLocalFileTime(&utc, &local) == FALSE)
        return 0;
    return Win32FileTimeToU64(local);
}

// Hands V_DateTime the time in UTC, whereas GetTime starts from the local time. On failure the
// text is cleared, so no older text is left to be shown.
bool V_File::FormatFileTime(const char16_t* path, int which, uint32_t mode, V_String& text, bool date)
{
    FILETIME utc;
    SYSTEMTIME time;
    if (!GetUtcFileTime(path, which, utc) || FileTimeToSystemTime(&utc, &time) == FALSE)
    {
        text.Clear();
        return false;
    }
    if (date)
        V_DateTime::FormatDate(text, mode, time);
    else
        V_DateTime::FormatTime(text, mode, time);
    return true;
}

bool V_File::GetTime(const char16_t* path, int which, SYSTEMTIME& time)
{
    const uint64_t local = GetLocalFileTime(path, which);
    const FILETIME fileTime = Win32FileTimeFromU64(local);
    // A failed query arrives as 0 and is refused here, because 0 would otherwise convert to a
    // valid date in 1601.
    return local != 0 && FileTimeToSystemTime(&fileTime, &time) != FALSE;
}

// Each use defines five methods for one timestamp: two that split it into fields, one that returns
// the number and two that format text. The fields start from a zeroed SYSTEMTIME, so they are all
// 0 when the file cannot be queried.
#define V_FILE_TIME_GETTERS(Name, Kind)                                                                                \
    bool V_File::Get##Name##Time(const char16_t* path, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,     \
                                 int32_t& minute, int32_t& second, int32_t& dayOfWeek, int32_t& milliseconds)          \
    {                                                                                                                  \
        SYSTEMTIME t{};                                                                                                \
        const bool ok = GetTime(path, Kind, t);                                                                        \
        year = t.wYear, month = t.wMonth, day = t.wDay, hour = t.wHour, minute = t.wMinute, second = t.wSecond;        \
        dayOfWeek = t.wDayOfWeek, milliseconds = t.wMilliseconds;                                                      \
        return ok;                                                                                                     \
    }                                                                                                                  \
    bool V_File::Get##Name##Time(const char16_t* path, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,     \
                                 int32_t& minute, int32_t& second)                                                     \
    {                                                                                                                  \
        int32_t dayOfWeek = 0, milliseconds = 0;                                                                       \
        return Get##Name##Time(path, year, month, day, hour, minute, second, dayOfWeek, milliseconds);                 \
    }                                                                                                                  \
    uint64_t V_File::Get##Name##FileTime(const char16_t* path)                                                         \
    {                                                                                                                  \
        return GetLocalFileTime(path, Kind);                                                                           \
    }                                                                                                                  \
    bool V_File::Get##Name##TimeString(const char16_t* path, uint32_t mode, V_String& text)                            \
    {                                                                                                                  \
        return FormatFileTime(path, Kind, mode, text, false);                                                          \
    }                                                                                                                  \
    bool V_File::Get##Name##DateString(const char16_t* path, uint32_t mode, V_String& text)                            \
    {                                                                                                                  \
        return FormatFileTime(path, Kind, mode, text, true);                                                           \
    }

V_FILE_TIME_GETTERS(Modified, kModified)
V_FILE_TIME_GETTERS(Accessed, kAccessed)
V_FILE_TIME_GETTERS(Created, kCreated)
#undef V_FILE_TIME_GETTERS

bool V_File::SetAttributes(uint32_t flags, const char16_t* path)
{
    if (!path)
        return false;
    DWORD attributes = 0;
    if ((flags & V_FILE_ATTRIBUTE_HIDDEN) != 0)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    if ((flags & V_FILE_ATTRIBUTE_READONLY) != 0)
        attributes |= FILE_ATTRIBUTE_READONLY;
    // The call replaces the settable attributes as a whole, so ones not passed, such as the
    // archive bit, are cleared. FILE_ATTRIBUTE_NORMAL is the value for having none and is valid
    // only alone.
    return SetFileAttributesW(path, attributes ? attributes : FILE_ATTRIBUTE_NORMAL) != FALSE;
}

bool V_File::GetAttributes(uint32_t& flags, const char16_t* path)
{
    // Zero can also come with a true result: a file whose only attribute is the archive bit sets
    // none of the three flags.
    flags = 0;
    if (!path)
        return false;
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) != 0)
        flags |= V_FILE_ATTRIBUTE_HIDDEN;
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        flags |= V_FILE_ATTRIBUTE_READONLY;
    if ((attributes & FILE_ATTRIBUTE_NORMAL) != 0)
        flags |= V_FILE_ATTRIBUTE_NORMAL;
    return true;
}

bool V_File::DeleteFile(const char16_t* path)
{
    if (!path)
        return false;
    // Windows refuses to delete a read-only file, so the attribute goes first. The result is
    // ignored because DeleteFileW gives the answer.
    SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path) != FALSE;
}

bool V_File::GetFileId(const char16_t* path, uint32_t& volume, uint64_t& index)
{
    if (!FitsPathName(path))
        return false;
    // Asks for no access and shares everything, so the file can be identified even while others
    // have it open for reading or writing.
    HANDLE probe = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!IsValid(probe))
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = GetFileInformationByHandle(probe, &information) != FALSE;
    CloseHandle(probe);
    // The structure starts zeroed, so both values are 0 when the query fails; the result tells
    // whether they mean anything.
    volume = information.dwVolumeSerialNumber;
    index = (uint64_t(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
    return known;
}

// Compares the files themselves, not the names, so a relative and an absolute path or two hard
// links to one file match. False when either file cannot be opened.
bool V_File::IsSameFile(const char16_t* path, const char16_t* otherPath)
{
    uint32_t volume = 0, otherVolume = 0;
    uint64_t index = 0, otherIndex = 0;
    return GetFileId(path, volume, index) && GetFileId(otherPath, otherVolume, otherIndex) && volume == otherVolume &&
           index == otherIndex;
}

// Hands out one unfinished save per call, so callers repeat it until it returns false. The list is
// shared by the process, and each entry goes to one caller only.
bool V_File::TakeUnfinishedSave(V_String& file, V_String& copy)
{
    static std::mutex s_Lock;
    static std::vector<Win32UnfinishedSave> s_Pending;
    std::lock_guard<std::mutex> guard(s_Lock);
    // The system layer is asked again only after the earlier batch has been handed out.
    if (s_Pending.empty())
    {
        s_Pending = Win32TakeUnfinishedSaves();
        // Entries are taken from the back, so reversing the batch delivers them in the order the
        // system layer gave.
        std::reverse(s_Pending.begin(), s_Pending.end());
    }
    if (s_Pending.empty())
        return false;
    file = s_Pending.back().m_File.c_str();
    copy = s_Pending.back().m_Copy.c_str();
    s_Pending.pop_back();
    return true;
}

bool V_File::MoveFile(const char16_t* source, const char16_t* target)
{
    // MoveFileW fails when the target already exists, so nothing is overwritten.
    return source && target && FileExists(source) && MoveFileW(source, target) != FALSE;
}

bool V_File::MoveFolder(const char16_t* source, const char16_t* target)
{
    return source && target && IsFolder(source) && !IsFolder(target) && MoveFileW(source, target) != FALSE;
}

bool V_File::CopyFile(const char16_t* source, const char16_t* target)
{
    // Copied beside the target first, so a failed copy never leaves the target half-written.
    V_FileCopy copy;
    // A failed Make removes its temporary file, and KeepAs ends the copy whether or not the rename
    // works, so no path leaves the temporary file in use.
    return copy.Make(source, target) && copy.KeepAs(target);
}

bool V_FileCopy::Make(const char16_t* source, const char16_t* target)
{
    Drop();
    if (!source || !FitsPathName(target) || !V_File::FileExists(source) || V_File::IsFolder(source))
        return false;
    const V_PathName folder = FolderOf(target);
    if (!folder.IsEmpty())
        V_File::CreateFolder(folder.GetBuffer());
    // The temporary file lies in the target's folder, so the later rename stays on one volume. The
    // handle remains open meanwhile, so its sharing has to allow CopyFileW to write and the file
    // to be renamed or deleted.
    HANDLE held = Win32CreateTemporaryFile(folder.IsEmpty() ? u"." : folder.GetBuffer(), 0,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           FILE_ATTRIBUTE_NORMAL, m_Temporary);
    if (!IsValid(held))
        return false;
    m_hHeld = held;
    // FALSE allows overwriting, which is needed because the temporary file already exists.
    if (CopyFileW(source, m_Temporary.c_str(), FALSE) != FALSE)
        return true;
    Drop();
    return false;
}

// Gives the copy its final name, replacing an existing target. The copy is over afterwards even
// when this fails, so another attempt has to start with Make.
bool V_FileCopy::KeepAs(const char16_t* target)
{
    if (!IsMade())
        return false;
    // The copy reaches the disk before it takes the name.
    const bool kept = target != nullptr && MoveFileExW(m_Temporary.c_str(), target,
                                                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    // The temporary name no longer refers to this copy, and an empty name tells Drop to close the
    // handle without deleting anything.
    if (kept)
        m_Temporary.clear();
    Drop();
    return kept;
}

void V_FileCopy::Drop()
{
    if (!IsMade())
        return;
    if (!m_Temporary.empty())
    {
        // The copy took the mode of its source, which may be read-only.
        SetFileAttributesW(m_Temporary.c_str(), FILE_ATTRIBUTE_NORMAL);
        // The handle shares deletion, so the file can be deleted while still held; it disappears
        // once the handle is closed below.
        DeleteFileW(m_Temporary.c_str());
    }
    CloseHandle(m_hHeld);
    m_hHeld = nullptr;
    m_Temporary.clear();
}

bool V_File::IsWritable(const char16_t* path)
{
    if (!path)
        return false;
    // A missing file counts as writable without a look at its folder; CanCreateFile is the test
    // for that.
    if (!FileExists(path))
        return true;
    // Opening for writing with OPEN_EXISTING changes nothing in the file. It also fails while
    // another handle denies sharing for writing, so the answer covers the present moment only.
    HANDLE handle =
        CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (!IsValid(handle))
        return false;
    CloseHandle(handle);
    return true;
}

// Finds out by creating the file and deleting it again. Missing folders are not created, so a path
// inside one gives false.
bool V_File::CanCreateFile(const char16_t* path)
{
    V_PathName file;
    if (!AbsolutePath(path, file))
        return false;
    if (FileExists(file.GetBuffer()))
        return true;
    // CREATE_NEW fails if the file has appeared since the check above, so the deletion below can
    // only hit the file created here.
    HANDLE handle =
        CreateFileW(file.GetBuffer(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (!IsValid(handle))
        return false;
    CloseHandle(handle);
    DeleteFileW(file.GetBuffer());
    return true;
}

bool V_File::CanCreateFolder(const char16_t* path)
{
    V_PathName folder;
    if (!AbsoluteWithoutSeparator(path, folder))
        return false;
    if (IsFolder(folder.GetBuffer()))
        return true;
    // Every folder the test creates is removed again, not only the last one.
    std::vector<V_PathName> missing;
    std::vector<V_PathName> chain = FoldersAbove(folder);
    chain.push_back(folder);
    // Has to run before CreateFolder, since afterwards it could no longer be told which folders
    // were there already.
    for (const V_PathName& step : chain)
        if (!IsFolder(step.GetBuffer()))
            missing.push_back(step);
    const bool created = CreateFolder(folder.GetBuffer());
    // Deepest first, because RemoveDirectoryW removes only empty folders. If only "C:\a" exists,
    // testing "C:\a\b\c" creates two folders and removes "C:\a\b\c" before "C:\a\b".
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        RemoveDirectoryW(it->GetBuffer());
    return created;
}

bool V_File::CreateFolder(const char16_t* path)
{
    if (!FitsPathName(path))
        return false;
    if (IsFolder(path))
        return true;
    V_PathName folder = PathOf(path);
    folder.RemoveTrailingBackslash();
    // CreateDirectoryW makes one level at a time, so the folders have to come from the top down.
    for (const V_PathName& above : FoldersAbove(folder))
        CreateDirectoryW(above.GetBuffer(), nullptr); // errors ignored: most of them exist
    CreateDirectoryW(folder.GetBuffer(), nullptr);
    // The outcome is judged by what is there now, so a folder that another process created in
    // between counts as success.
    return IsFolder(folder.GetBuffer());
}

bool V_File::DeleteFolder(const char16_t* path)
{
    V_PathName folder;
    if (!AbsoluteWithoutSeparator(path, folder))
        return false;
    // A whole drive is never wiped, and a file is no folder: it stays, and the answer says so.
    if (IsBareRoot(folder) || (FileExists(folder.GetBuffer()) && !IsFolder(folder.GetBuffer())))
        return false;

    // Windows cannot remove the current folder; Linux can, but would leave the process in a deleted folder.
    // Only then does the current folder move to the root, and it stays there as on Windows.
    V_PathName saved;
    // Saved before the move to the root, because the way back is not known afterwards.
    saved.SetToCurrentFolder(true);
    const bool moved = CurrentFolderIsWithin(folder);
    if (moved)
        SetCurrentDirectoryW(u"\\");

    // Exactly the one path named goes, never what its name would match as a pattern, and the names inside are
    // removed as they stand on disk: joined into paths, some of them would name files outside the folder.
    Win32RemoveTree(folder.GetBuffer());

    // Returns to the earlier folder if it survived a failed removal. If it is gone, this call
    // fails and the root stays current.
    if (moved)
        SetCurrentDirectoryW(saved.GetBuffer());
    // Judged by what is left, so a folder that did not exist in the first place also gives true.
    return !IsFolder(folder.GetBuffer());
}

bool V_File::IsFolderEmpty(const char16_t* path)
{
    V_PathName pattern;
    // The two extra characters are the '\' and the '*' added below. False can therefore also mean
    // that the path is no folder or is too long to search.
    if (!IsFolder(path) || !AbsolutePath(path, pattern) || pattern.GetSize() + 2 > V_PATHNAME_CAPACITY)
        return false;
    pattern.AddTrailingBackslash();
    pattern.Append(V_String(u'*'));
    bool called = false;
    // The flag holds the answer, since the return value does not tell a stopped walk from an
    // error. WalkFolder passes over names that begin with a dot, so a folder holding only such
    // names counts as empty.
    ForEachFile(pattern.GetBuffer(), &SetCalledFlag, &called, V_FOREACH_ABSOLUTE | V_FOREACH_FILES | V_FOREACH_FOLDERS);
    return !called;
}

bool V_File::ForEachFile(const char16_t* pattern, V_FileCallback callback, void* userData, uint32_t flags)
{
    // At least one of files and folders has to be asked for, or no entry could ever be reported.
    if (!FitsPathName(pattern) || !callback || (flags & (V_FOREACH_FILES | V_FOREACH_FOLDERS)) == 0)
        return false;
    const V_PathName path = PathOf(pattern);
    V_PathName folder;
    // Splits at the last '\': "data\*.txt" becomes the folder "data\" and the name pattern
    // "*.txt", and only the name part is matched.
    path.GetFolder(folder, true);
    V_PathName name;
    path.GetFileName(name, true);
    // A temporary copy supplies the input, because AbsolutePath writes its result into folder
    // while still working from the given text.
    if ((flags & V_FOREACH_ABSOLUTE) != 0 && !AbsolutePath(V_PathName(folder).GetBuffer(), folder))
        return false;
    return WalkFolder(name.GetBuffer(), folder.GetBuffer(), callback, userData, flags);
}

// Reports the matching entries of one folder, then calls itself for each subfolder when
// V_FOREACH_RECURSE is set. pPath has to be empty or end in '\', because names are appended to it
// directly. Returns false for bad arguments or when the callback ended the walk.
bool V_File::WalkFolder(const char16_t* pFileName, const char16_t* pPath, V_FileCallback pFunc, void* userData,
                        uint32_t flags)
{
    V_ASSERT(pFileName);
    V_ASSERT(pPath);
    V_ASSERT(pFunc);
    if (!pFileName || !pPath || !pFunc || !FitsPathName(pPath))
        return false;
    const V_PathName folder = PathOf(pPath);
    if (folder.GetSize() + V_wcslen(pFileName) > V_PATHNAME_CAPACITY)
        return false;

    V_PathName search(folder);
    AppendText(search, pFileName);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW(search.GetBuffer(), &entry);
    // No match is not an error: the subfolders below may still hold some.
    if (IsValid(find))
    {
        do
        {
            const bool isFolder = IsFolderEntry(entry);
            // In a do-while loop, continue goes to the condition, so the next entry is still
            // fetched.
            if (BeginsWithDot(entry.cFileName) || (isFolder && (flags & V_FOREACH_FOLDERS) == 0) ||
                (!isFolder && (flags & V_FOREACH_FILES) == 0))
                continue;
            V_PathName path;
            if (!EntryPath(folder, entry.cFileName, path))
                continue;
            // False from the callback ends the whole walk, not just this folder. The search handle
            // is closed first, and each outer level does the same as the false passes up.
            if (!pFunc(path.GetBuffer(), userData, isFolder))
            {
                FindClose(find);
                return false;
            }
        } while (FindNextFileW(find, &entry));
        FindClose(find);
    }

    if ((flags & V_FOREACH_RECURSE) == 0)
        return true;
    search = folder;
    // A second search with "*" is needed because a pattern such as "*.txt" would not match the
    // subfolders that have to be entered.
    search.Append(V_String(u'*'));
    find = FindFirstFileW(search.GetBuffer(), &entry);
    if (!IsValid(find))
        return true;
    do
    {
        if (!IsFolderEntry(entry) || BeginsWithDot(entry.cFileName))
            continue;
        V_PathName subFolder;
        if (!EntryPath(folder, entry.cFileName, subFolder))
            continue;
        subFolder.AddTrailingBackslash();
        if (!WalkFolder(pFileName, subFolder.GetBuffer(), pFunc, userData, flags))
        {
            FindClose(find);
            return false;
        }
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return true;
}

// Lists the current folder only, without descending. With absolute set, the callback receives full
// paths, which stay valid if it changes the current folder.
bool V_File::ForEachSubFolder(V_FileCallback callback, void* userData, bool absolute)
{
    return ForEachFile(u"*", callback, userData, V_FOREACH_FOLDERS | (absolute ? V_FOREACH_ABSOLUTE : 0));
}

bool V_File::ForEachFileHere(V_FileCallback callback, void* userData, bool absolute)
{
    return ForEachFile(u"*", callback, userData, V_FOREACH_FILES | (absolute ? V_FOREACH_ABSOLUTE : 0));
}

// The current folder belongs to the whole process, so this changes what relative paths mean on
// every thread.
bool V_File::SetCurrentFolder(const char16_t* path)
{
    return path && SetCurrentDirectoryW(path) != FALSE;
}

bool V_File::GetCurrentFolder(char16_t* buffer, uint32_t size)
{
    if (!buffer || size == 0)
        return false;
    std::vector<char16_t> current(kCurrentFolderChars + 1, 0);
    const DWORD length = GetCurrentDirectoryW(kCurrentFolderChars + 1, current.data());
    // On success the length excludes the terminator. When the buffer is too small the call returns
    // the size it needs, which is larger than kCurrentFolderChars, so the second test catches that
    // case.
    if (length == 0 || length > kCurrentFolderChars)
    {
        buffer[0] = 0;
        return false;
    }
    // The result carries no trailing '\', so the root of a drive comes back as "C:" and callers
    // add the separator themselves.
    if (current[length - 1] == u'\\')
        current[length - 1] = 0;
    return V_SafeStringCopy(size, buffer, current.data());
}

bool V_File::GetDiskSpace(uint64_t& freeBytes, uint64_t& totalBytes)
{
    ULARGE_INTEGER available, total, totalFree;
    freeBytes = totalBytes = 0;
    // The null path means the volume of the current folder. The first value is what this user may
    // still use, which a quota can make smaller than the volume's total free space.
    if (GetDiskFreeSpaceExW(nullptr, &available, &total, &totalFree) == FALSE)
        return false;
    freeBytes = available.QuadPart;
    totalBytes = total.QuadPart;
    return true;
}

// The same figures in units of 1048576 bytes: 3221225472 free bytes give 3072. Both are 0 when the
// query fails.
bool V_File::GetDiskFreeSpace(float& total, float& free)
{
    uint64_t freeBytes = 0, totalBytes = 0;
    const bool ok = GetDiskSpace(freeBytes, totalBytes);
    total = static_cast<float>(totalBytes / 1048576.0);
    free = static_cast<float>(freeBytes / 1048576.0);
    return ok;
}

// Returns size on success and 0 on failure, so for an empty buffer the two look the same.
uint32_t V_File::WriteFileFromBuffer(const char16_t* path, const void* buffer, uint32_t size)
{
    if (!path)
        return 0;
    V_File file;
    if (!file.OpenForWrite(path))
        return 0;
    // A failed write leaves an old file as it was, and Close removes a file this call created.
    const bool written = file.Write(buffer, size, 1);
    // Close has to be part of the answer, because only there does the new file take the place of
    // the old one. It is called first so that it runs even after a failed write.
    return file.Close() && written ? size : 0;
}

uint32_t V_File::ReadWholeFile(const char16_t* path, void* buffer, uint32_t bufferSize)
{
    return ReadWholeFileFrom(path, buffer, bufferSize, nullptr);
}
