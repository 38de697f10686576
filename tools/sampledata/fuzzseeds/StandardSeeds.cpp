// Seeds of the engine core library's fuzz targets: records written by the library's own writers.
#include "FuzzSeedSet.h"

#include "sampledata/ark/ArkWriter.h"
#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/files/V_Compress.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/geometry/V_QuatSpline.h"
#include "V_Standard/files/V_StringTable.h"
#include "V_Standard/geometry/V_VectorSpline.h"
#include "win32/Win32Path.h"

#include <string>
#include <unistd.h>

namespace
{
// The compressor fills in the header while it works, so the header is serialized after the call
// and put in front. Only storedSize bytes of the output buffer follow it, not the slack.
std::vector<uint8_t> CompressedBlock(const std::string& text)
{
    std::vector<uint8_t> stored(text.size() + 64);
    V_CompressHeader head;
    const uint32_t storedSize =
        V_Compress::Compress(text.data(), uint32_t(text.size()), stored.data(), uint32_t(stored.size()), head);
    std::vector<uint8_t> block(V_COMPRESS_HEADER_SIZE);
    head.WriteToMemory(block.data());
    block.insert(block.end(), stored.begin(), stored.begin() + storedSize);
    return block;
}

std::vector<uint8_t> Archive(bool compress)
{
    ArkWriter writer;
    // 300 equal letters shrink strongly, while the short text below has one repeat. The readme is
    // stored plain in both variants, so the compressed archive holds entries of both kinds; the
    // empty slot and the empty folder add entries without data.
    writer.AddFile(u"Textures\\grass.tga", std::string(300, 'g'), compress);
    writer.AddFile(u"Textures\\Rock\\rock.dds", "DDS rock texture bytes, DDS rock texture bytes", compress);
    writer.AddFile(u"readme.txt", "an entry at the top level", false);
    writer.AddEmptySlot();
    writer.AddFolder(u"Empty");
    std::vector<uint8_t> archive;
    std::vector<std::vector<uint8_t>> subArchives;
    writer.Build(archive, subArchives);
    return archive;
}

// Writes a record through V_File (disk files only) and reads its bytes back.
template <class Record> std::vector<uint8_t> RecordBytes(const Record& record)
{
    // The process identifier keeps two runs at the same time from sharing the file. Within one run
    // the name is reused, so calls must follow one another.
    const std::string native = "/tmp/fuzzseeds_record_" + std::to_string(getpid());
    const std::u16string path = Win32FromNativePath(native);
    std::vector<uint8_t> bytes;
    V_File file;
    // The file is closed before it is read back, so that everything written has reached it. If any
    // of the three steps fails the result is empty, and the file is removed either way.
    if (file.OpenForWrite(path.c_str()) && record.WriteToFile(file) && file.Close())
    {
        // Reads into 64 KiB of room, then shrinks the vector to the length the read returned.
        bytes.resize(1 << 16);
        bytes.resize(V_File::ReadWholeFile(path.c_str(), bytes.data(), uint32_t(bytes.size())));
    }
    unlink(native.c_str());
    return bytes;
}

// The minimal list that SetFromList can walk: GetFirst, then GetNext until null. The pointers lead
// into the vector, so names must not grow during a walk.
struct NameList
{
    std::vector<V_String> names;
    size_t at = 0;
    // Puts the cursor back to the start, so the list can be walked again; an empty list gives null
    // at once.
    const V_String* GetFirst() { return (at = 0) < names.size() ? &names[at] : nullptr; }
    const V_String* GetNext() { return ++at < names.size() ? &names[at] : nullptr; }
};
} // namespace

void AddStandardSeeds(FuzzSeedSet& seeds)
{
    // 5 bits end inside a byte, 33 go one bit past 32, and 200 fill 25 whole bytes. With every
    // third bit set, the first array has bits 0 and 3 on.
    for (uint32_t numBits : {5u, 33u, 200u})
    {
        V_BitArray bits;
        bits.Create(numBits);
        for (uint32_t i = 0; i < numBits; i += 3)
            bits.SetBit(i, true);
        std::vector<uint8_t> record(bits.GetRecordSize());
        uint32_t written = 0;
        if (bits.WriteToMemory(record.data(), uint32_t(record.size()), written))
            seeds.Add("fuzz_V_BitArray", record);
    }

    NameList list;
    for (const char16_t* name : {u"Archives", u"Grassland", u"MATERIAL_TERRAIN_DEFAULT", u"Textures"})
        list.names.emplace_back(name);
    V_StringTable table;
    table.SetFromList(list);
    std::vector<uint8_t> tableBytes(table.GetSerializedSize());
    if (table.WriteToMemory(tableBytes.data(), uint32_t(tableBytes.size())))
        seeds.Add("fuzz_V_StringTable", tableBytes);

    seeds.AddWithSelector("fuzz_archive", 0, CompressedBlock(std::string(200, 'a') + "tail of the block"));
    // 1: through the flat lookup, 6: through the shared table and V_File's read paths.
    for (uint8_t selector : {1, 6})
    {
        seeds.AddWithSelector("fuzz_archive", selector, Archive(false));
        seeds.AddWithSelector("fuzz_archive", selector, Archive(true));
    }

    for (int32_t type = 0; type < 3; ++type)
    {
        V_VectorSpline spline;
        spline.SetSplineType(type);
        spline.SetTotalTime(2000);
        spline.AddControlPoint(V_Vector(0, 0, 0));
        spline.AddControlPoint(V_Vector(10, 5, 0));
        spline.AddControlPoint(V_Vector(20, 0, 3));
        // Type 1 alone gets arc length and passes true to ComputeTangents. The tangents are
        // computed last, when all control points are in.
        spline.SetArcLength(type == 1);
        spline.ComputeTangents(type == 1);
        seeds.Add("fuzz_spline_records", RecordBytes(spline));
    }
    V_QuatSpline rotations;
    rotations.AddKey(V_Quat());
    rotations.AddKey(V_Quat(0.0f, 0.0f, 1.0f, 1.0f));
    rotations.AddKey(V_Quat(1.0f, 0.0f, 0.0f, 0.5f));
    seeds.Add("fuzz_spline_records", RecordBytes(rotations));
}
