/*
 * Produces a terrain record whose counts, spacings and buffer sizes are worked out from a few
 * shape values, so that they agree with each other. Build writes the head, the vertices, the tile
 * fields, the texture tiles and the settings in one pass. Size and the offset helpers compute the
 * same layout by arithmetic, so a field added to or removed from Build must be changed there too.
 */
#include "sampledata/terrain/HyperTerrainRecordWriter.h"

#include "sampledata/common/LittleEndianBuffer.h"

uint32_t HyperTerrainRecordWriter::Size() const
{
    // The 1076 bytes run from the texture-tile size fields through the texture ID count: 12 + 1024
    // for the level table + 20 + 16 + 4. The 5 are the user value and the stored flag.
    const uint32_t flags = version == 101 ? NumTextureTiles() : 0;
    return TextureFieldsOffset() + 1076 + 4 * static_cast<uint32_t>(textureIDs.size()) + 5 + flags;
}

std::vector<uint8_t> HyperTerrainRecordWriter::Build() const
{
    LittleEndianBuffer out;
    // Must be at least 2, because the vertex spacing divides by a - 1.
    const uint32_t a = vertsPerTileEdge;
    out.AppendU32(version);
    out.AppendF32(static_cast<float>(tilesAcross) * gridResolution);
    out.AppendF32(static_cast<float>(tilesDeep) * gridResolution);
    out.AppendU32((tilesAcross + 1) * (tilesDeep + 1));
    // Neighbouring tiles share their edge vertices: 8 tiles of 7 vertices per edge make 8 * 6 + 1
    // = 49 across, and 49 * 49 = 2401 in all.
    out.AppendU32(NumVertices());
    out.AppendU32(VertsAcross());
    out.AppendU32(VertsDeep());
    out.AppendF32(gridResolution / static_cast<float>(a - 1));
    for (uint32_t i = 0; i < NumVertices(); ++i)
    {
        const uint8_t level = i < levels.size() ? levels[i] : 0;
        out.AppendF32(0.0f);
        out.AppendF32(offset);
        for (uint8_t byte : {level, level, level, uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0)})
            out.AppendU8(byte);
    }
    out.AppendF32(gridResolution);
    out.AppendU32(tilesAcross * tilesDeep);
    out.AppendU32(tilesAcross);
    out.AppendU32(tilesDeep);
    out.AppendU32(a * a);
    out.AppendU32(a);
    out.AppendU32(a);
    out.AppendU32(0); // level of detail
    out.AppendF32(gridResolution / static_cast<float>(a - 1));
    out.AppendU32(a * a);
    out.AppendU32(a);
    out.AppendU32(a);
    out.AppendU32(NumTextureTiles());
    for (uint32_t i = 0; i < NumTextureTiles(); ++i)
    {
        out.AppendU32(0xDEADBEEFu); // a run-time handle, meaningless in a file
        // A tile without an entry takes the first texture ID, or 0 when there is none.
        out.AppendU32(i < tileTextureIDs.size() ? tileTextureIDs[i] : (textureIDs.empty() ? 0u : textureIDs[0]));
    }
    out.AppendU32(tilesAcrossPerTextureTile * tilesDeepPerTextureTile);
    out.AppendU32(tilesAcrossPerTextureTile);
    out.AppendU32(tilesDeepPerTextureTile);
    // A stored level table that readers ignore.
    for (uint32_t level = 0; level < 256; ++level)
        out.AppendF32(-1000.0f);
    out.AppendF32(minHeight);
    out.AppendF32(maxHeight);
    out.AppendU32(storedLevel);
    out.AppendU32(animationStepTime);
    out.AppendU32(lastAnimationTime);
    // With 7 vertices per edge this is 7 + 2 * 7 * 6 = 91, and the index total below becomes 91 *
    // 1280 + 2 = 116482.
    const uint32_t indicesPerTile = a + 2 * a * (a - 1);
    out.AppendU32(a * a * 1280);
    out.AppendU32(indicesPerTile * 1280 + 2);
    out.AppendU32(indicesPerTile);
    out.AppendU32(indicesPerTile);
    out.AppendU32(static_cast<uint32_t>(textureIDs.size()));
    for (uint32_t id : textureIDs)
        out.AppendU32(id);
    out.AppendU32(userValue);
    out.AppendU8(storedFlag);
    // Version 100 ends at the stored flag; these bytes are the part that Size adds for 101.
    if (version == 101)
        for (uint32_t i = 0; i < NumTextureTiles(); ++i)
            out.AppendU8(i < visibility.size() ? visibility[i] : 1);
    return out.TakeBytes();
}
