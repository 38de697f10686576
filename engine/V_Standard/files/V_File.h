#pragma once
// The engine's one file object: the same calls read a disk file or a block of memory and write disk files, moving
// raw little-endian bytes as element size times count. Also the static file and folder operations on
// Windows-shaped paths. Failures answer false, 0 or null and never show a message.

#include "V_Standard/files/V_PathName.h"
#include "win32/Win32Types.h"

#include <cstdint>
#include <string>

constexpr uint32_t V_FILE_TYPE_CLOSED = 0;
constexpr uint32_t V_FILE_TYPE_DISK = 1;
constexpr uint32_t V_FILE_TYPE_ARCHIVE = 2;
constexpr uint32_t V_FILE_TYPE_MEMORY = 3;

constexpr uint32_t V_FILE_ATTRIBUTE_NORMAL = 0x10;
constexpr uint32_t V_FILE_ATTRIBUTE_HIDDEN = 0x20;
constexpr uint32_t V_FILE_ATTRIBUTE_READONLY = 0x40;

constexpr uint32_t V_FOREACH_RECURSE = 1;
constexpr uint32_t V_FOREACH_ABSOLUTE = 2;
constexpr uint32_t V_FOREACH_FILES = 4;
constexpr uint32_t V_FOREACH_FOLDERS = 8;

class V_Ark;
struct V_ArkFile;
class Win32FileSave;
template <typename E> struct V_ListNode;

// An element of the table of open archives (a V_PointerList); the archive handle is its list node, and
// V_INVALID_HANDLE (null) means no archive.
struct V_ArkNode
{
    V_Ark* m_pArchive;
    uint32_t m_RefCount;
    // The file the archive was opened from (its volume and index), which identifies it whatever the spelling of
    // its path; an archive read from memory has none and is known by its path.
    bool m_HasFileId = false;
    uint32_t m_Volume = 0;
    uint64_t m_FileIndex = 0;
};
using V_ArkHandle = V_ListNode<V_ArkNode*>*;

// Called with the entry's full path; returning false ends the whole walk.
using V_FileCallback = bool (*)(const char16_t* path, void* userData, bool isFolder);

class V_File
{
public:
    V_File();
    ~V_File();
    V_File(const V_File&) = delete;
    V_File& operator=(const V_File&) = delete;

    // Opening and closing. Every open closes first and records the path; the object stays closed on failure.
    // A disk file opened to read ahead reads through a buffer of its own (small reads are served from it, a read of
    // at least its size goes straight into the caller's memory) and keeps the size it had when opened, so that
    // readers of many small fields make few calls to the system.
    bool OpenForRead(const char16_t* path, bool readAhead = false);
    bool OpenForReadShared(const char16_t* path);
    // Creates the missing folders and a new, empty file. Over an existing file the new contents are saved through
    // Win32FileSave: they wait in a temporary file and reach the old file's place (its link, hard links, mode and
    // owner kept) only on Close, complete and synced, so a failed write, a crash or a kill leaves the old file or
    // the new one. A path longer than a V_PathName holds is refused. Unless written through, small writes are
    // gathered in a buffer of the file's own and reach the disk in large blocks; a failure of such a block makes
    // the next write and Close fail.
    bool OpenForWrite(const char16_t* path, bool writeThrough = false, bool shareRead = false);
    // Opens an existing file in place, or creates it, positioned at 0. Every write reaches the disk at once (logs
    // are opened so, to outlive a crash).
    bool OpenForUpdate(const char16_t* path, bool writeThrough = false, bool shareRead = false);
    // A new V_File opened with OpenForWrite (truncate) or OpenForUpdate; null on failure. Free it with delete.
    static V_File* Create(const char16_t* path, bool truncate);
    // Reads a whole, non-empty disk file into memory: into the caller's buffer when it is large enough, else into
    // a block the file owns (buffer null). The memory file's size is the file's size.
    bool OpenMemory(void* buffer, uint32_t bufferSize, const char16_t* path);
    // Memory files that OpenForRead and OpenForReadShared find by path (any case) before the disk, so that readers
    // which open their files by name (archives with their sub-archives, the game database) can be fed from memory,
    // as the fuzz targets feed them. The bytes stay the caller's and must outlive every file opened over them; null
    // data takes the path away again.
    static void SetMemoryFile(const char16_t* path, const void* data, uint32_t size);
    // Archive entries: by name with the archive's override rules (a null handle opens a disk file), or by entry
    // index (the resource identifier), named by the entry's full name. The archive must stay open meanwhile.
    bool OpenForReadFrom(const char16_t* path, V_ArkHandle hArchive);
    bool OpenInArchive(uint32_t index, V_ArkHandle hArchive);
    bool OpenMemoryFrom(void* buffer, uint32_t bufferSize, const char16_t* path, V_ArkHandle hArchive);
    bool OpenMemoryInArchive(void* buffer, uint32_t bufferSize, uint32_t index, V_ArkHandle hArchive);
    // Reads bytes the caller holds in place under the given name, without copying them; they must outlive the
    // file's use.
    bool OpenMemoryBytes(const void* data, uint32_t size, const char16_t* name);
    // Collects what is written in a growing block of memory the file owns, so that a writer can put the whole
    // contents on disk in one write; GetMemoryData and GetSize give them until Close.
    bool OpenMemoryForWrite(const char16_t* name);
    const uint8_t* GetMemoryData() const { return m_Type == V_FILE_TYPE_MEMORY ? Memory.m_pData : nullptr; }
    // Makes Close drop what was written, as after a failed write: the old file stays as it was.
    void AbandonWriting();
    // False when the file was not open, when a write failed (a file the open created is then removed), or when the
    // new contents of OpenForWrite could not replace the old file.
    bool Close();

    bool IsOpen() const { return m_Type != V_FILE_TYPE_CLOSED; }
    bool IsOpenWritable() const { return m_Type == V_FILE_TYPE_DISK || m_IsWriting; }
    uint32_t GetType() const { return m_Type; }
    bool GetFileName(V_String& name) const;
    void SetFileName(const char16_t* name);
    // The buffered writes reach the handle first, and its position is the file's (not past the buffered reads);
    // later reads are no longer buffered, so the handle's holder may move it.
    HANDLE GetDiskHandle();
    V_ArkHandle GetArchiveHandle() const { return m_Type == V_FILE_TYPE_ARCHIVE ? m_hArchive : nullptr; }

    // Reading, writing and positioning.
    bool Read(void* buffer, uint32_t elementSize, uint32_t count);
    bool ReadEx(void* buffer, uint32_t elementSize, uint32_t count, uint32_t& bytesRead);
    // A disk read that ends early at the file's end still succeeds.
    bool ReadUpTo(void* buffer, uint32_t elementSize, uint32_t count, uint32_t& bytesRead);
    bool Write(const void* buffer, uint32_t elementSize, uint32_t count, bool flush = false);
    bool Seek(int64_t position);
    bool Skip(int64_t offset);
    bool GetPosition(int64_t& position) const;
    // Fails for a disk file of 4 GiB or more.
    bool GetSize(uint32_t& size) const;
    bool GetSize64(uint64_t& size) const;
    bool Truncate();

    // Paths and their status.
    static bool FileExists(const char16_t* path);
    static bool IsFolder(const char16_t* path);
    static uint32_t GetFileSize(const char16_t* path);
    static uint64_t GetFileSize64(const char16_t* path);
    // Local time of the last write, access or creation.
    static bool GetModifiedTime(const char16_t* path, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                                int32_t& minute, int32_t& second, int32_t& dayOfWeek, int32_t& milliseconds);
    static bool GetModifiedTime(const char16_t* path, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                                int32_t& minute, int32_t& second);
    static bool GetAccessedTime(const char16_t* path, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                                int32_t& minute, int32_t& second, int32_t& dayOfWeek, int32_t& milliseconds);
    static bool GetAccessedTime(const char16_t* path, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                                int32_t& minute, int32_t& second);
    static bool GetCreatedTime(const char16_t* path, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                               int32_t& minute, int32_t& second, int32_t& dayOfWeek, int32_t& milliseconds);
    static bool GetCreatedTime(const char16_t* path, int32_t& year, int32_t& month, int32_t& day, int32_t& hour,
                               int32_t& minute, int32_t& second);
    // Local file times (100 ns since 1601); 0 on failure.
    static uint64_t GetModifiedFileTime(const char16_t* path);
    static uint64_t GetAccessedFileTime(const char16_t* path);
    static uint64_t GetCreatedFileTime(const char16_t* path);
    // The local time or date in a V_DateTime time or date mode; false and the empty text when the path has none.
    static bool GetModifiedTimeString(const char16_t* path, uint32_t mode, V_String& text);
    static bool GetAccessedTimeString(const char16_t* path, uint32_t mode, V_String& text);
    static bool GetCreatedTimeString(const char16_t* path, uint32_t mode, V_String& text);
    static bool GetModifiedDateString(const char16_t* path, uint32_t mode, V_String& text);
    static bool GetAccessedDateString(const char16_t* path, uint32_t mode, V_String& text);
    static bool GetCreatedDateString(const char16_t* path, uint32_t mode, V_String& text);
    static bool SetAttributes(uint32_t flags, const char16_t* path);
    static bool GetAttributes(uint32_t& flags, const char16_t* path);

    // Files and folders.
    static bool DeleteFile(const char16_t* path);
    // Whether both paths name one file on disk (through links, hard links or another case alike).
    static bool IsSameFile(const char16_t* path, const char16_t* otherPath);
    // The volume and index that identify the file a path names, whatever the path's spelling.
    static bool GetFileId(const char16_t* path, uint32_t& volume, uint64_t& index);
    // One save in place of an earlier run that did not finish: the file it was writing and the copy of that file
    // as it was before the save (Win32TakeUnfinishedSaves). Each is given once; false when there are no more.
    static bool TakeUnfinishedSave(V_String& file, V_String& copy);
    static bool MoveFile(const char16_t* source, const char16_t* target);
    static bool MoveFolder(const char16_t* source, const char16_t* target);
    // Creates the target's folders; an existing target is replaced only once the copy is complete and synced.
    static bool CopyFile(const char16_t* source, const char16_t* target);
    static bool IsWritable(const char16_t* path);
    static bool CanCreateFile(const char16_t* path);
    static bool CanCreateFolder(const char16_t* path);
    // Creates the folder with every missing folder above it.
    static bool CreateFolder(const char16_t* path);
    // Removes the folder with everything in it; true when no folder of that name is left. A path that names a file
    // answers false and removes nothing.
    static bool DeleteFolder(const char16_t* path);
    static bool IsFolderEmpty(const char16_t* path);
    // Walks the entries matching the pattern's file-name part ('*' and '?', any case) in its folder; names that
    // begin with '.' are never reported.
    static bool ForEachFile(const char16_t* pattern, V_FileCallback callback, void* userData, uint32_t flags);
    static bool WalkFolder(const char16_t* namePattern, const char16_t* folder, V_FileCallback callback, void* userData,
                           uint32_t flags);
    static bool ForEachSubFolder(V_FileCallback callback, void* userData, bool absolute);
    static bool ForEachFileHere(V_FileCallback callback, void* userData, bool absolute);
    static bool SetCurrentFolder(const char16_t* path);
    // Without a trailing '\' (the root folder gives the empty text).
    static bool GetCurrentFolder(char16_t* buffer, uint32_t size);
    static bool GetDiskSpace(uint64_t& freeBytes, uint64_t& totalBytes);
    // Megabytes.
    static bool GetDiskFreeSpace(float& total, float& free);

    // Whole files.
    static uint32_t WriteFileFromBuffer(const char16_t* path, const void* buffer, uint32_t size);
    static uint32_t ReadWholeFile(const char16_t* path, void* buffer, uint32_t bufferSize);
    static uint32_t ReadWholeFileFrom(const char16_t* path, void* buffer, uint32_t bufferSize, V_ArkHandle hArchive);
    static uint32_t ReadWholeFileInArchive(uint32_t index, void* buffer, uint32_t bufferSize, V_ArkHandle hArchive);
    static bool GetFileSizeFrom(uint32_t& size, const char16_t* path, V_ArkHandle hArchive);
    static bool GetFileSize64From(uint64_t& size, const char16_t* path, V_ArkHandle hArchive);
    static bool GetFileSizeInArchive(uint32_t& size, uint32_t index, V_ArkHandle hArchive);
    static bool GetFileSize64InArchive(uint64_t& size, uint32_t index, V_ArkHandle hArchive);
    static bool FileExistsFrom(const char16_t* path, V_ArkHandle hArchive);
    static bool FileExistsInArchive(uint32_t index, V_ArkHandle hArchive);
    static bool ComputeFileCRC(uint32_t& crc, const char16_t* path);
    static bool ComputeFileCRCInArchive(uint32_t& crc, uint32_t index, V_ArkHandle hArchive);

    // The table of open archives, shared by the file an archive's path resolves to: an open of an archive already
    // in the table adds a reference (its lookup flags stay those of the first open). Safe to call from any thread.
    static V_ArkHandle OpenArchive(const char16_t* path, bool flatLookup, bool newerOnly);
    static void CloseArchive(V_ArkHandle hArchive);
    static V_Ark* GetArchive(V_ArkHandle hArchive);
    // The table's handle of an open archive; null for one that is not in the table.
    static V_ArkHandle FindArchive(const V_Ark* pArchive);
    static V_Ark* GetFirstArchive(V_ArkHandle& hNode);
    static V_Ark* GetNextArchive(V_ArkHandle& hNode);
    static void ShutdownArchives();
    static uint32_t GetArchiveListMemoryUsage();

private:
    bool OpenDisk(const char16_t* path, DWORD access, DWORD share, DWORD disposition, DWORD flags);
    bool OpenMemoryFile(const char16_t* path);
    static bool IsMemoryFile(const char16_t* path);
    bool OpenForWriting(const char16_t* path, bool writeThrough, bool shareRead, bool truncate);
    bool OpenReplacement(const char16_t* path, DWORD share, DWORD flags);
    bool FinishWriting();
    bool ReadBytes(void* buffer, uint32_t elementSize, uint32_t count, uint32_t& bytesRead, bool upTo);
    bool WriteMemory(const void* buffer, uint32_t bytes);
    bool WriteDisk(const void* buffer, uint32_t bytes);
    bool ReadDisk(uint8_t* buffer, uint32_t bytes, uint32_t& bytesRead);
    // Puts the handle back at the file's position, behind the bytes read so far, and empties the read buffer.
    bool DropReadBuffer();
    bool OpenDiskForReading(const char16_t* path, DWORD share, bool readAhead);
    // Puts the buffered writes on disk; false (and the write failed) when they did not all arrive.
    bool FlushWriteBuffer();
    static bool GetTime(const char16_t* path, int which, SYSTEMTIME& time);
    static bool GetUtcFileTime(const char16_t* path, int which, FILETIME& utc);
    static uint64_t GetLocalFileTime(const char16_t* path, int which);
    static bool FormatFileTime(const char16_t* path, int which, uint32_t mode, V_String& text, bool date);
    // The archive variant (V_FileArchive.cpp).
    bool OpenArchiveRecord(V_ArkFile* pRecord, V_ArkHandle hArchive);
    bool TakeMemory(uint8_t* data, uint32_t size, bool owns);
    bool ArchiveRead(void* buffer, uint32_t elementSize, uint32_t count, uint32_t& bytesRead);
    bool ArchiveSeek(int64_t position);
    bool ArchiveGetPosition(int64_t& position) const;
    bool ArchiveGetSize(uint64_t& size) const;
    void ArchiveClose();

    uint32_t m_Type;
    bool m_IsWriting;
    V_PathName m_FileName;
    HANDLE m_hFile;
    V_ArkHandle m_hArchive;
    V_ArkFile* m_pArchiveFile;
    struct
    {
        uint8_t* m_pData;
        uint32_t m_Size;
        uint32_t m_Position;
        bool m_OwnsData;
        uint32_t m_Capacity; // of a memory file being written
    } Memory;
    // How the contents written reach m_FileName on Close.
    enum SaveMode : uint32_t
    {
        SAVE_IN_PLACE, // an existing file opened for update
        SAVE_NEW_FILE, // a file the open created: removed again when a write failed
        SAVE_REPLACE,  // an existing file: m_pSave's new contents (m_hFile is its handle) take its place
    };
    SaveMode m_SaveMode;
    Win32FileSave* m_pSave;
    bool m_WriteFailed;
    // The gathered writes of a buffered disk file, m_Pending bytes of them not yet on disk.
    bool m_BuffersWrites;
    uint8_t* m_pWriteBuffer;
    uint32_t m_Pending;
    // The buffered reads of a disk file opened to read ahead: m_ReadFill bytes read ahead, the next at m_ReadNext;
    // the handle's position, kept here so that positions cost no call to the system; the size taken at the open.
    bool m_BuffersReads;
    uint8_t* m_pReadBuffer;
    uint32_t m_ReadFill;
    uint32_t m_ReadNext;
    uint64_t m_HandlePosition;
    bool m_SizeFixed;
    uint64_t m_FixedSize;
};

// A copy of a file that waits under a hidden temporary name, held (so that no clean-up of stale temporaries takes
// it), until it is given a name of its own or dropped. A save's backup waits so: no file of the user's is touched
// before the save is good, and a run that ends meanwhile leaves only a temporary, which the next save into that
// folder removes.
class V_FileCopy
{
public:
    V_FileCopy() = default;
    ~V_FileCopy() { Drop(); }
    V_FileCopy(const V_FileCopy&) = delete;
    V_FileCopy& operator=(const V_FileCopy&) = delete;

    // Copies the file source into the folder that target lies in (made when missing). False, leaving nothing
    // behind, when source is not a file or the copy cannot be made.
    bool Make(const char16_t* source, const char16_t* target);
    bool IsMade() const { return m_hHeld != nullptr; }
    // Gives the copy the name target, in place of what had it; the copy ends either way.
    bool KeepAs(const char16_t* target);
    void Drop();

private:
    std::u16string m_Temporary;
    HANDLE m_hHeld = nullptr;
};
