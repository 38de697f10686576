// Reads arbitrary bytes as a side file of the kind the first byte picks (its remainder of the four kinds): markers,
// camera paths with camera points, sounds or camera boundaries. The reader must answer every input with its result
// and no crash, report or allocation of a gigabyte, and what it took must hand over to a level and free cleanly.
#include "editor/document/MedSideFile.h"

#include "V_Standard/fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStartEngine();
    if (size < 1 || size > 1u << 20)
        return 0;
    const auto kind = static_cast<MedSideFileKind>(data[0] % SIDE_FILE_KINDS);
    V_File file;
    if (!file.OpenMemoryBytes(data + 1, static_cast<uint32_t>(size - 1), u"side.bin"))
        return 0;
    Level storage;
    V_StringTable names;
    if (MedSideFile::Read(file, kind, storage, names))
    {
        Level level;
        MedSideFile::MoveStorage(kind, storage, level);
    }
    return 0;
}
