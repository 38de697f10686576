// Reads arbitrary bytes as a terrain-set file, from memory: every outcome must be a clean true or false.
#include "game/TerrainSet.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    FuzzStartEngine();
    // One set for every input: its 300-odd strings are made once, and a read only overwrites them.
    static TerrainSet set;
    set.Reset();
    V_File file;
    if (file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.tst"))
        set.Read(file);
    return 0;
}
