#pragma once
// The engine's read-only asset archive: many entries, raw or compressed blocks, named by folder and file name and
// numbered by index (the asset's resource identifier), optionally with their data in sub-archive files beside it.
// Loose files in an override folder and an override archive take precedence over the archive's own entries.
// Everything read from an archive file is checked against its tables and sizes; a bad archive does not open, and
// what opening one reserves stays within a small multiple of its file's size. One archive is used from one thread
// at a time; different archives may be read on different threads.

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Standard/files/V_StringTable.h"

#include <cstdint>

constexpr uint32_t V_ARK_NO_INDEX = 0xFFFFFFFF;

// The 40-byte header of an archive (format 8) or a sub-archive (format 2).
struct V_ArkHeader
{
    static constexpr uint32_t SIZE = 40;

    uint32_t m_FormatNumber = 0;
    uint32_t m_NumFiles = 0;
    uint32_t m_NumDataEntries = 0; // added to from the sub-archives; nothing else reads it
    uint64_t m_HeaderByteTotal = 0;
    uint64_t m_TotalSize = 0;
    bool m_HasSubArchives = false;
    uint32_t m_NumFilesPerSubArchive = 0;

    void ReadFromMemory(const uint8_t* bytes);
};

// One 40-byte entry of the file table.
struct V_ArkEntry
{
    static constexpr uint32_t SIZE = 40;

    bool m_Compressed = false;
    uint32_t m_FolderIndex = V_ARK_NO_INDEX;
    uint32_t m_FileNameIndex = V_ARK_NO_INDEX;
    uint32_t m_OriginalSize = 0;
    uint32_t m_StoredSize = 0;
    uint64_t m_Offset = 0;
    uint32_t m_Check = 0; // field 32: carried from the sub-archive's table, read by nothing

    void ReadFromMemory(const uint8_t* bytes);
    bool IsEmptySlot() const { return m_FolderIndex == V_ARK_NO_INDEX && m_FileNameIndex == V_ARK_NO_INDEX; }
};

// An open-file record: what a V_File of the archive type reads from.
struct V_ArkFile
{
    enum Kind : uint32_t
    {
        KIND_DISK = 0,     // a loose file
        KIND_OVERRIDE = 1, // a record of the override archive
        KIND_ENTRY = 2,    // a raw entry, read in place
        KIND_MEMORY = 3,   // an expanded entry, or a whole file named by the callback
    };

    uint32_t m_Kind = KIND_ENTRY;
    V_File* m_pOverDisk = nullptr;
    V_ArkFile* m_hOverArchive = nullptr;
    uint32_t m_EntryIndex = 0;
    uint32_t m_Position = 0;
    struct
    {
        uint8_t* m_pData = nullptr;
        uint32_t m_Size = 0;
    } Memory;
};

// Progress of V_Ark::ExpandArchive.
struct V_ArkProgress
{
    const char16_t* m_pText = nullptr;
    const char16_t* m_pCurrentFile = nullptr;
    uint32_t m_Phase = 0;
    uint32_t m_FilesDone = 0;
    uint64_t m_BytesDone = 0;
    uint32_t m_TotalFiles = 0;
    uint64_t m_TotalBytes = 0;
};

class V_Ark
{
public:
    // Names a file on disk for an entry index the table does not cover (or an empty slot).
    using NameCallback = bool (*)(uint32_t index, V_PathName& path, void* userData);
    using ProgressCallback = bool (*)(const V_ArkProgress& progress, void* userData);
    using FolderCallback = void (*)(const V_PathName& folder, void* userData);
    using FileCallback = void (*)(const V_PathName& name, void* userData);

    V_Ark();
    ~V_Ark();
    V_Ark(const V_Ark&) = delete;
    V_Ark& operator=(const V_Ark&) = delete;

    bool Open(const char16_t* path, bool flatLookup, bool newerOnly);
    void Close();
    bool IsOpen() const { return m_pHeader != nullptr; }

    // The loose-file folder: an existing folder, made absolute. Names that would leave it are never looked up there.
    bool SetOverrideFolder(const char16_t* path);
    void ClearOverrideFolder() { m_OverrideFolder.Clear(); }
    void SetNameCallback(NameCallback callback, void* userData);
    void ClearNameCallback() { SetNameCallback(nullptr, nullptr); }
    bool GetFlatLookup() const { return m_FlatLookup; }
    void SetFlatLookup(bool on) { m_FlatLookup = on; }
    bool GetNewerOnly() const { return m_NewerOnly; }

    // The index of a name in the archive's own table: by folder and file name, or by file name alone with flat
    // lookup; the first match in table order.
    bool Lookup(const char16_t* name, uint32_t& index) const;

    // Open-file records, after the override rules; null when absent.
    V_ArkFile* OpenFile(const char16_t* name);
    V_ArkFile* OpenFileByIndex(uint32_t index);
    // A whole entry of the archive's own table into a buffer of at least its original size.
    bool ReadEntry(uint32_t index, void* buffer, uint32_t bufferSize);

    bool FileRead(V_ArkFile* pFile, void* buffer, uint32_t elementSize, uint32_t count, uint32_t& bytesRead);
    bool FileSeek(V_ArkFile* pFile, uint32_t position);
    bool FileGetPosition(V_ArkFile* pFile, int64_t& position);
    bool FileGetSize(V_ArkFile* pFile, uint64_t& size);
    bool FileClose(V_ArkFile* pFile);

    bool FileExists(const char16_t* name);
    bool GetFileSize(const char16_t* name, uint32_t& size);
    bool EntryExists(uint32_t index);
    bool GetEntrySize(uint32_t index, uint32_t& size);
    // False when a loose file replaces the entry.
    bool GetEntryOffset(uint32_t index, uint64_t& offset);
    // Folder name, '\' and file name; for other indices the callback's file, when it exists.
    bool GetEntryName(uint32_t index, V_PathName& name);

    uint32_t GetNumFiles() const;
    uint64_t GetTotalSize() const;
    uint64_t GetHeaderByteTotal() const;
    uint32_t GetNumOpenFiles() const { return m_OpenFiles.GetSize(); }
    bool GetArchivePath(V_PathName& path) const;
    static uint32_t GetFormatNumber() { return 8; }
    static uint32_t GetPathBufferMemoryUsage();

    // Extraction. Targets are the caller's; ExpandArchive writes only inside its target folder.
    bool ExtractEntry(uint32_t index, const char16_t* targetPath);
    bool ExtractFile(const char16_t* name, const char16_t* targetPath);
    bool ExtractFileByIndex(uint32_t index, const char16_t* targetPath);
    // The bytes read, or 0.
    uint32_t ReadWholeFile(const char16_t* name, void* buffer, uint32_t bufferSize);
    uint32_t ReadWholeFileByIndex(uint32_t index, void* buffer, uint32_t bufferSize);
    static bool ExpandArchive(const char16_t* archivePath, const char16_t* targetFolder, ProgressCallback callback,
                              void* userData);

    // Browsing the archive's folders; the current folder starts at the top level.
    bool ChangeFolder(const char16_t* name);
    void GetCurrentFolderName(V_String& name) const;
    void ForEachFolder(FolderCallback callback, void* userData, bool all);
    void ForEachFile(FileCallback callback, void* userData, bool all);
    void FindFiles(const char16_t* pattern, FileCallback callback, void* userData);

    // An archive consulted before this one's table, opened with this archive's lookup flags; owned by this one.
    bool SetOverrideArchive(const char16_t* path);
    void RemoveOverrideArchive();

    // Records which entries were read; the report lists them for every open archive that tracks.
    void SetAccessTracking(bool on);
    bool GetAccessTracking() const { return m_TrackAccess; }
    bool WasAccessed(uint32_t index) const { return m_TrackAccess && m_AccessedEntries.IsBitSet(index); }
    // Writes the text report (extension "txt") and the binary report (extension "bar") beside the path.
    static bool WriteAccessReport(const char16_t* path);

    void CloseAllFiles();
    void CloseSubArchives();
    bool SkipFileTable();
    // Reads a compressed block's head and skips its stored bytes.
    static bool SkipBlock(V_File& file);

private:
    struct SubArchive
    {
        V_ArkHeader m_Header;
        V_File m_File;
    };

    bool ReadTables();
    bool ReadNameTable(V_StringTable& table);
    bool OpenSubArchives();
    bool OpenSubArchive(uint32_t k, SubArchive& sub);
    void AddSubArchive(SubArchive* pSub);
    bool CheckTables();
    static bool SkipText(V_File& file);
    void MarkAccessed(uint32_t index);
    void WriteReportSection(V_File& text, V_File& binary);

    // Where a loose file for a name would lie; false when there is none (no folder, an unsafe name, no file).
    bool BuildLoosePath(const char16_t* name);
    bool LooseFileApplies(const char16_t* name, uint64_t& size);
    bool LooseFileAppliesForIndex(uint32_t index, uint64_t& size);
    bool CallbackPath(uint32_t index, V_PathName& path, uint64_t& size);
    const V_String* EntryFileName(uint32_t index) const;
    bool FullEntryName(uint32_t index, V_String& name) const;
    bool IsOwnEntry(uint32_t index) const;
    V_File* DataFile(uint32_t index);
    V_ArkFile* OpenOwnEntry(uint32_t index);
    V_ArkFile* OpenDisk(const char16_t* path);
    V_ArkFile* WrapOverride(V_ArkFile* pOver);
    V_ArkFile* Track(V_ArkFile* pFile);
    // What a record of kind 0 or 1 reads from; null, after an assertion, when the record lacks it.
    V_File* OverDisk(V_ArkFile* pFile);
    V_Ark* OverArchive(V_ArkFile* pFile);
    // Kinds 0 and 1 hand each call on to the loose file or to the override archive's record.
    static bool IsForwarded(const V_ArkFile* pFile);
    template <class OnDisk, class OnOver> bool Forward(V_ArkFile* pFile, OnDisk onDisk, OnOver onOver);
    // The bytes a record of kind 2 or 3 can give.
    bool OwnSize(const V_ArkFile* pFile, uint32_t& size) const;

    // The loose-file path of the last lookup, shared by every archive read on the same thread.
    static thread_local V_PathName s_LoosePath;

    V_File m_File;
    V_PathName m_Path;
    V_ArkHeader* m_pHeader;
    V_ArkEntry* m_pFileTable;
    // Each sub-archive is allocated once it has opened and passed its checks, so a header that promises many
    // sub-archives reserves nothing for those that do not exist.
    uint32_t m_NumSubArchives;
    uint32_t m_SubArchiveCapacity;
    SubArchive** m_pSubArchives;
    V_StringTable m_FolderNames;
    V_StringTable m_FileNames;
    uint32_t m_NumFolderParents;
    uint32_t* m_pFolderParents;
    V_PathName m_OverrideFolder;
    V_Ark* m_pOverrideArchive;
    NameCallback m_pNameCallback;
    void* m_pNameCallbackData;
    bool m_FlatLookup;
    bool m_NewerOnly;
    int32_t m_CurrentFolder;
    V_PointerList<V_ArkFile> m_OpenFiles;
    bool m_TrackAccess;
    V_BitArray m_AccessedEntries;
};
