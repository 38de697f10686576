// Section 9 of the level file, the path data: per layer a block of pathing categories with their passability maps,
// user maps and regions. The category records belong to the pathing code, which plugs in here; until then a layer's
// block is written and read as "no path data".

#include "game/Level.h"
#include "game/LevelFileFields.h"

namespace
{
constexpr uint32_t kPathDataSubVersion = 2;

bool ReadLayerBlock(V_File& file)
{
    uint8_t hasPathData = 0;
    return V_ReadU8(file, hasPathData) && hasPathData == 0;
}
} // namespace

bool Level::SavePathData(V_File& file) const
{
    if (!V_WriteU32(file, kPathDataSubVersion) || !V_WriteU32(file, MAX_TERRAIN_LEVELS_PER_MAP))
        return false;
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        if (!V_WriteU8(file, 0))
            return false;
    return true;
}

bool Level::LoadPathData(V_File& file)
{
    uint32_t subVersion = 0;
    if (!V_ReadU32(file, subVersion) || subVersion == 0 || subVersion > kPathDataSubVersion)
        return false;
    if (subVersion == 1)
        return ReadLayerBlock(file);
    uint32_t count = 0;
    if (!V_ReadU32(file, count))
        return false;
    for (uint32_t layer = 0; layer < count && layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        if (!ReadLayerBlock(file))
            return false;
    return true;
}
