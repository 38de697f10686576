// Opens arbitrary bytes as a level through the document, as File > Open does once the 3D view runs: the level file is
// read, then every record kind is imported into its manager (objects, effects, decals, markers, camera meshes, paths,
// scenes, waypoints and boundaries, sounds, time of day, lights, slope nodes, dungeons, nexus grids, trans-level
// cylinders, traps, unit paths, monster spawns, lakes), the passability and regions are rebuilt and the grass starts.
// No input may crash, raise a report or ask for a gigabyte: a file that cannot be read is refused with the
// document's message, and a record that cannot be imported is kept as read or skipped, with a message. The document
// is cleared after each input.
#include "FuzzOpenDocument.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheFuzzOpenDocument();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzOpenDocument& open = TheFuzzOpenDocument();
    if (size > 4u << 20)
        return 0;
    static const std::u16string s_Path = FuzzSampleDataFolder() + u"\\Levels\\fuzz.hvm";
    V_File::SetMemoryFile(s_Path.c_str(), data, static_cast<uint32_t>(size));
    {
        const FuzzInDataFolder inDataFolder;
        open.pDocument->OnOpenDocument(s_Path.c_str());
        // What the open made goes before the input ends, so the fuzzer's leak check finds nothing held over.
        open.pDocument->ClearDocument();
    }
    V_File::SetMemoryFile(s_Path.c_str(), nullptr, 0);
    return 0;
}
