// Reads arbitrary bytes as a level file, from memory, into a fresh level: every outcome must be a clean true or
// false, and whatever a failed read leaves must free cleanly with the level.
#include "game/Level.h"
#include "game/fuzz/GameFuzzStart.h"
#include "V_Standard/files/V_File.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    StartGameFuzzOnce();
    // A level per input: what one input allocates is all freed before the next, so no leak check is set off.
    std::unique_ptr<Level> level = std::make_unique<Level>();
    V_File file;
    if (file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.hvm"))
        level->LoadFromFile(file);
    return 0;
}
