// Opens arbitrary bytes as a compressed block and as an archive, and reads everything an open archive offers.
// The first byte chooses: 0 a compressed block (head and stored bytes); 1 a whole archive file; 2 an archive whose
// header and name tables are sound and whose file table and data are the input, so that entry checks and reads
// are reached without first guessing CRCs.
#include "V_Standard/V_Ark.h"
#include "V_Standard/V_Compress.h"
#include "V_Standard/V_LittleEndian.h"
#include "V_Standard/V_StringTable.h"
#include "win32/Win32Path.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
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

void Collect(const V_PathName& name, void* userData)
{
    *static_cast<uint32_t*>(userData) += name.GetSize();
}

void ReadAll(V_Ark& ark)
{
    static std::vector<uint8_t> buffer;
    for (uint32_t i = 0; i < ark.GetNumFiles() && i < 64; ++i)
    {
        V_ArkFile* pFile = ark.OpenFileByIndex(i);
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

// The archive is read from a file of this process's own, removed when the run ends.
const std::string& ArchiveFile()
{
    static const std::string native = "/tmp/fuzz_archive_" + std::to_string(getpid()) + ".ark";
    static const bool removeAtExit = std::atexit([] { std::remove(ArchiveFile().c_str()); }) == 0;
    (void)removeAtExit;
    return native;
}

void FuzzArchive(const std::vector<uint8_t>& bytes)
{
    const std::string& native = ArchiveFile();
    {
        std::ofstream out(native, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    const std::u16string path = Win32FromNativePath(native);
    V_Ark ark;
    for (bool flat : {false, true})
        if (ark.Open(path.c_str(), flat, false))
            ReadAll(ark);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    switch (data[0] % 3)
    {
    case 0:
        FuzzBlock(data + 1, size - 1);
        break;
    case 1:
        FuzzArchive(std::vector<uint8_t>(data + 1, data + size));
        break;
    default:
        FuzzArchive(SoundFrame(data + 1, size - 1));
        break;
    }
    return 0;
}
