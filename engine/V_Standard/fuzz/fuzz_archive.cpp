// Opens arbitrary bytes as a compressed block and as archives, and reads everything an open archive offers through
// the archive and through V_File. The first byte chooses, by its remainder of 5 (its fifth picks the flat lookup
// or the shared table, and V_File's read paths):
//   0 a compressed block (head and stored bytes);
//   1 a whole archive file;
//   2 an archive whose header and name tables are sound and whose file table and data are the input, so that entry
//     checks and reads are reached without first guessing CRCs;
//   3 a valid archive from the archive writer, damaged where the input says (mostly in its entries' data);
//   4 the same with its entries in sub-archives, any of which the input may damage or cut short.
// Archives are fed from memory; no input may crash, raise an assertion or allocate beyond the run's memory limit.
#include "V_Standard/files/V_Ark.h"
#include "V_Standard/files/V_Compress.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/files/V_StringTable.h"
#include "V_Standard/fuzz/FuzzEngine.h"
#include "sampledata/ark/ArkWriter.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
constexpr const char16_t* ARCHIVE = u"\\fuzz\\Damaged.ark";
constexpr uint32_t MAX_SUB_ARCHIVES = 4;

void FuzzBlock(const uint8_t* data, size_t size)
{
    if (size < V_COMPRESS_HEADER_SIZE)
        return;
    V_CompressHeader head;
    head.ReadFromMemory(data);
    const uint8_t* stored = data + V_COMPRESS_HEADER_SIZE;
    const uint32_t available = static_cast<uint32_t>(size - V_COMPRESS_HEADER_SIZE);
    static std::vector<uint8_t> output(1u << 20);
    const uint32_t capacity = head.m_OriginalSize < output.size() ? head.m_OriginalSize : uint32_t(output.size());
    const uint32_t result = V_Compress::Decompress(stored, available, output.data(), capacity, head);
    if (result != 0 && result != head.m_OriginalSize)
        std::abort();
    V_Compress::DecompressRaw(stored, available, output.data(), uint32_t(output.size()));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t bytes[4];
    V_WriteU32(bytes, value);
    out.insert(out.end(), bytes, bytes + 4);
}

// A string table of the given names (in ascending order) as a compressed block.
struct NameList
{
    std::vector<V_String> names;
    size_t at = 0;
    const V_String* GetFirst() { return (at = 0) < names.size() ? &names[at] : nullptr; }
    const V_String* GetNext() { return ++at < names.size() ? &names[at] : nullptr; }
};

void PutNames(std::vector<uint8_t>& out, std::initializer_list<const char16_t*> names)
{
    NameList list;
    for (const char16_t* name : names)
        list.names.emplace_back(name);
    V_StringTable strings;
    strings.SetFromList(list);
    std::vector<uint8_t> table(strings.GetSerializedSize());
    strings.WriteToMemory(table.data(), uint32_t(table.size()));
    std::vector<uint8_t> stored(table.size());
    V_CompressHeader head;
    const uint32_t storedSize =
        V_Compress::Compress(table.data(), uint32_t(table.size()), stored.data(), uint32_t(stored.size()), head);
    uint8_t headBytes[V_COMPRESS_HEADER_SIZE];
    head.WriteToMemory(headBytes);
    out.insert(out.end(), headBytes, headBytes + V_COMPRESS_HEADER_SIZE);
    out.insert(out.end(), stored.begin(), stored.begin() + storedSize);
}

std::vector<uint8_t> SoundFrame(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out = {'V', 'O', 'R', 'N', 'V', 'A', 'R', 'K', 0, 0, 0x80, 0x3F, 'x', 0x1A};
    const uint32_t numFiles = size == 0 ? 0 : data[0] % 8;
    ++data, size = size == 0 ? 0 : size - 1;
    PutU32(out, 8);
    PutU32(out, numFiles);
    out.resize(out.size() + 32, 0);
    const size_t table = numFiles * 40u;
    std::vector<uint8_t> entries(table, 0);
    for (size_t i = 0; i < table && i < size; ++i)
        entries[i] = data[i];
    out.insert(out.end(), entries.begin(), entries.end());
    PutNames(out, {u"Props", u"Units", u"Units\\Tanks"});
    PutNames(out, {u"a.dds", u"b.mdl", u"c.txt"});
    PutU32(out, 3);
    PutU32(out, 0xFFFFFFFF);
    PutU32(out, 0xFFFFFFFF);
    PutU32(out, 1);
    if (size > table)
        out.insert(out.end(), data + table, data + size);
    return out;
}

// A valid archive as the writer builds it, with or without sub-archives: its files in order (the archive first)
// and where its entry data begins.
struct ValidArchive
{
    std::vector<std::vector<uint8_t>> m_Files;
    uint32_t m_DataOffset = 0;
};

ValidArchive BuildValid(uint32_t filesPerSubArchive)
{
    ArkWriter writer;
    std::string repetitive, noisy;
    for (uint32_t i = 0; i < 600; ++i)
    {
        repetitive += "model effect texture "[i % 21];
        noisy += static_cast<char>(i * 2654435761u >> 24);
    }
    writer.AddFile(u"Units\\a.dds", repetitive, true);
    writer.AddFile(u"Props\\a.dds", noisy.substr(0, 200), false);
    writer.AddFile(u"Units\\Tanks\\tank.mdl", repetitive + repetitive, true);
    writer.AddEmptySlot();
    writer.AddFile(u"readme.txt", "top level", false);
    writer.AddFile(u"Props\\Trees\\oak.mdl", noisy.substr(0, 300), true);
    writer.AddFile(u"Units\\Tanks\\tank.mtl", "", false);
    writer.AddFile(u"Effects\\fire.fx", repetitive.substr(0, 400), true);
    writer.AddFolder(u"Sounds\\Empty");
    writer.SetFilesPerSubArchive(filesPerSubArchive);
    ValidArchive valid;
    std::vector<uint8_t> archive;
    std::vector<std::vector<uint8_t>> subs;
    ArkLayout layout;
    if (!writer.Build(archive, subs, &layout) || subs.size() > MAX_SUB_ARCHIVES)
        std::abort();
    valid.m_Files.push_back(archive);
    valid.m_Files.insert(valid.m_Files.end(), subs.begin(), subs.end());
    valid.m_DataOffset = layout.m_DataOffset;
    return valid;
}

// Damage from the input in records of six bytes: which file, where (below the data offset only when the offset's
// top bit is set), and the bits to flip; flipping none cuts the file there instead.
std::vector<std::vector<uint8_t>> Damage(const ValidArchive& valid, const uint8_t* data, size_t size)
{
    std::vector<std::vector<uint8_t>> files = valid.m_Files;
    for (; size >= 6; data += 6, size -= 6)
    {
        std::vector<uint8_t>& file = files[data[0] % files.size()];
        if (file.empty())
            continue;
        const uint32_t offset = V_ReadU32(data + 1);
        const bool inData = (offset & 0x80000000u) == 0 && &file == &files[0] && valid.m_DataOffset < file.size();
        const size_t at = inData ? valid.m_DataOffset + offset % (file.size() - valid.m_DataOffset)
                                 : (offset & 0x7FFFFFFFu) % file.size();
        if (data[5] == 0)
            file.resize(at);
        else
            file[at] ^= data[5];
    }
    return files;
}

void Collect(const V_PathName& name, void* userData)
{
    *static_cast<uint32_t*>(userData) += name.GetSize();
}

// Every entry is read once through the archive's records; the lookups and the browsing cost little.
void ReadThroughArchive(V_Ark& ark, bool readEntries)
{
    static std::vector<uint8_t> buffer;
    for (uint32_t i = 0; i < ark.GetNumFiles() && i < 64; ++i)
    {
        V_ArkFile* pFile = readEntries ? ark.OpenFileByIndex(i) : nullptr;
        uint64_t size = 0;
        if (pFile != nullptr && ark.FileGetSize(pFile, size))
        {
            buffer.resize(size + 1);
            uint32_t got = 0;
            if (ark.FileRead(pFile, buffer.data(), 1, uint32_t(size), got) && got != size)
                std::abort();
        }
        ark.FileClose(pFile);
        V_PathName name;
        if (ark.GetEntryName(i, name))
        {
            uint32_t index = 0;
            ark.Lookup(name.GetBuffer(), index);
        }
    }
    uint32_t total = 0;
    ark.ForEachFolder(Collect, &total, true);
    ark.ForEachFile(Collect, &total, true);
    ark.FindFiles(u"*.dds", Collect, &total);
    for (const char16_t* folder : {u"Units\\Tanks", u"..", u"..", u"Props", u""})
        ark.ChangeFolder(folder);
    if (ark.GetNumOpenFiles() != 0)
        std::abort();
}

// Each entry once more through one of V_File's read paths, a different one for each entry and each input.
void ReadThroughFiles(V_ArkHandle hArchive, uint32_t choice)
{
    static std::vector<uint8_t> buffer;
    V_Ark& ark = *V_File::GetArchive(hArchive);
    for (uint32_t i = 0; i < ark.GetNumFiles() && i < 64; ++i)
    {
        uint32_t size = 0;
        if (!V_File::GetFileSizeInArchive(size, i, hArchive))
            continue;
        buffer.resize(size_t(size) + 1);
        V_File file;
        V_PathName name;
        uint32_t crc = 0;
        switch ((i + choice) % 6)
        {
        case 0:
            if (file.OpenInArchive(i, hArchive))
                file.Read(buffer.data(), size, 1);
            break;
        case 1:
            if (ark.GetEntryName(i, name) && file.OpenForReadFrom(name.GetBuffer(), hArchive))
                file.Read(buffer.data(), size, 1);
            break;
        case 2:
            if (file.OpenMemoryInArchive(nullptr, 0, i, hArchive))
                file.Read(buffer.data(), size, 1);
            break;
        case 3:
            V_File::ReadWholeFileInArchive(i, buffer.data(), size + 1, hArchive);
            break;
        case 4:
            V_File::ComputeFileCRCInArchive(crc, i, hArchive);
            break;
        default:
            ark.ReadEntry(i, buffer.data(), size);
            break;
        }
    }
    if (ark.GetNumOpenFiles() != 0)
        std::abort();
}

void FuzzArchive(const std::vector<std::vector<uint8_t>>& files, uint32_t choice)
{
    const std::u16string path = ARCHIVE;
    V_File::SetMemoryFile(path.c_str(), files[0].data(), uint32_t(files[0].size()));
    for (uint32_t k = 0; k < MAX_SUB_ARCHIVES; ++k)
    {
        const std::u16string subPath = ArkWriter::SubArchivePath(path, k);
        if (k + 1 < files.size())
            V_File::SetMemoryFile(subPath.c_str(), files[k + 1].data(), uint32_t(files[k + 1].size()));
        else
            V_File::SetMemoryFile(subPath.c_str(), nullptr, 0);
    }
    // One opening per input: the flat lookup's, or the shared table's with every read path.
    if (choice % 2 == 0)
    {
        V_Ark ark;
        if (ark.Open(path.c_str(), true, false))
            ReadThroughArchive(ark, false);
        ark.Close();
    }
    else if (V_ArkHandle hArchive = V_File::OpenArchive(path.c_str(), false, false))
    {
        ReadThroughArchive(*V_File::GetArchive(hArchive), true);
        ReadThroughFiles(hArchive, choice / 2);
        V_File::CloseArchive(hArchive);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    FuzzStartEngine();
    static const ValidArchive s_Single = BuildValid(0);
    static const ValidArchive s_Split = BuildValid(3);
    const uint32_t choice = data[0] / 5;
    switch (data[0] % 5)
    {
    case 0:
        FuzzBlock(data + 1, size - 1);
        break;
    case 1:
        FuzzArchive({std::vector<uint8_t>(data + 1, data + size)}, choice);
        break;
    case 2:
        FuzzArchive({SoundFrame(data + 1, size - 1)}, choice);
        break;
    case 3:
        FuzzArchive(Damage(s_Single, data + 1, size - 1), choice);
        break;
    default:
        FuzzArchive(Damage(s_Split, data + 1, size - 1), choice);
        break;
    }
    return 0;
}
