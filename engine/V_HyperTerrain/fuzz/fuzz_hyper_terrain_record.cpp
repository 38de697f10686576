// Reads arbitrary bytes, from memory, as a first-generation hyper-terrain record: kept (then asked for heights,
// normals and visibility) and read past. A record that is kept must also read past, to the same byte.
#include "V_HyperTerrain/V_HyperTerrain.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
uint64_t Remaining(V_File& file)
{
    uint64_t remaining = 0;
    V_GetRemainingBytes(file, remaining);
    return remaining;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    // No texture manager runs: the record's textures load as none, the way a missing texture does in the editor but
    // without its report. Reading builds no buffers, so no rasterizer is needed either.
    FuzzStartEngine();
    V_File kept, skipped;
    if (!kept.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"record.bin") ||
        !skipped.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"record.bin"))
        return 0;
    V_HyperTerrain grid;
    const bool read = grid.Read(kept);
    const bool readPast = V_HyperTerrain::SkipRecord(skipped);
    if (read && (!readPast || Remaining(kept) != Remaining(skipped)))
        abort();
    if (read)
    {
        V_Vector normal;
        grid.GetNormalAt(1.5f, 1.5f, normal);
        grid.GetHeightAt(2.25f, 0.5f);
        grid.GetEdgeFactor(grid.GetNumVertices() / 2);
        grid.UpdateTextureTileVisibility();
        grid.IsTextureTileVisible(0.0f, 0.0f);
    }
    return 0;
}
