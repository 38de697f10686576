#pragma once
// Writes asset archives in the engine's layout: common header "VARK", free text ending with 0x1A, the 40-byte
// archive header, the file table, the folder-name and file-name tables as compressed blocks, the folder parents and
// the entry data, raw or as compressed blocks; optionally with the data in "VAKS" sub-archives beside it.
// Tooling for tests and the sample data: the engine itself never writes archives.

#include <cstdint>
#include <string>
#include <vector>

// Where the parts of a built archive lie, so that tests can damage one field on purpose.
struct ArkLayout
{
    uint32_t m_ArchiveHeaderOffset = 0;
    uint32_t m_FileTableOffset = 0;
    uint32_t m_FolderNamesOffset = 0; // the twelve-byte block head
    uint32_t m_FileNamesOffset = 0;
    uint32_t m_FolderParentsOffset = 0;
    uint32_t m_DataOffset = 0;
};

class ArkWriter
{
public:
    static constexpr uint32_t ENTRY_SIZE = 40;
    static constexpr uint32_t HEADER_SIZE = 40;
    static constexpr uint32_t NO_INDEX = 0xFFFFFFFF;

    // Adds an entry under its full name (folders separated by '\', none for the top level); returns its index.
    // A compressed entry whose data does not shrink is still a compressed block, stored raw inside it.
    uint32_t AddFile(const std::u16string& fullName, const void* data, uint32_t size, bool compress);
    uint32_t AddFile(const std::u16string& fullName, const std::string& data, bool compress);
    // An entry without folder or name: readers treat it as absent.
    uint32_t AddEmptySlot();
    // A folder that holds no file of its own.
    void AddFolder(const std::u16string& folder);

    void SetText(const std::string& text) { m_Text = text; }
    void SetVersion(float version) { m_Version = version; }
    // 0 keeps the data in the archive file itself.
    void SetFilesPerSubArchive(uint32_t count) { m_FilesPerSubArchive = count; }

    uint32_t GetNumFiles() const { return static_cast<uint32_t>(m_Entries.size()); }
    uint32_t GetNumSubArchives() const;

    // The archive file's bytes and, with sub-archives, each sub-archive's bytes in order (_Sub0001 first).
    bool Build(std::vector<uint8_t>& archive, std::vector<std::vector<uint8_t>>& subArchives,
               ArkLayout* layout = nullptr) const;
    // Writes the archive and its sub-archives (named from the path as the reader expects).
    bool Write(const char16_t* path) const;
    // The sub-archive file name for sub-archive k counted from 0: Textures.Ark gives Textures_Sub0001.Ark for 0.
    static std::u16string SubArchivePath(const std::u16string& path, uint32_t k);

private:
    struct Entry
    {
        std::u16string m_Folder;
        std::u16string m_Name;
        std::vector<uint8_t> m_Data;
        bool m_Compress = false;
        bool m_Empty = false;
    };
    // An entry's data as it is stored: the raw bytes, or the block head and its stored bytes.
    struct Stored
    {
        std::vector<uint8_t> m_Bytes;
        uint32_t m_StoredSize = 0;
        uint32_t m_CRC = 0;
    };

    std::vector<Entry> m_Entries;
    std::vector<std::u16string> m_ExtraFolders;
    std::string m_Text = "Vorne asset archive\r\n";
    float m_Version = 1.0f;
    uint32_t m_FilesPerSubArchive = 0;
};
