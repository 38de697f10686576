#pragma once
// Writes a first-generation hyper-terrain record (versions 100 and 101) of older level files from a plain
// description. Nothing in the editor writes one any more; the tests of its readers and the fuzz seeds build theirs
// here. The fields that follow from the shape are written consistent; tests that need them broken change the bytes
// at the offsets given below.

#include <cstdint>
#include <vector>

struct HyperTerrainRecordWriter
{
    uint32_t version = 101;
    uint32_t tilesAcross = 8;
    uint32_t tilesDeep = 8;
    uint32_t vertsPerTileEdge = 7;
    uint32_t tilesAcrossPerTextureTile = 2;
    uint32_t tilesDeepPerTextureTile = 2;
    float gridResolution = 1.0f;
    float minHeight = 0.0f;
    float maxHeight = 25.5f;
    float offset = 0.01f;
    uint32_t storedLevel = 3;
    uint32_t animationStepTime = 100;
    uint32_t lastAnimationTime = 0;
    uint32_t userValue = 77;
    uint8_t storedFlag = 1;
    std::vector<uint32_t> textureIDs = {0};
    // Per texture tile; missing ones take the first of textureIDs.
    std::vector<uint32_t> tileTextureIDs;
    // Target (also current and previous) level per vertex; missing ones are level 0.
    std::vector<uint8_t> levels;
    // Version 101: per texture tile; missing ones are 1.
    std::vector<uint8_t> visibility;

    uint32_t VertsAcross() const { return tilesAcross * (vertsPerTileEdge - 1) + 1; }
    uint32_t VertsDeep() const { return tilesDeep * (vertsPerTileEdge - 1) + 1; }
    uint32_t NumVertices() const { return VertsAcross() * VertsDeep(); }
    uint32_t NumTextureTiles() const
    {
        return (tilesAcross / tilesAcrossPerTextureTile) * (tilesDeep / tilesDeepPerTextureTile);
    }
    // Offsets of the tile fields (grid resolution first) and of the texture-tile size fields.
    uint32_t TileFieldsOffset() const { return 32 + 16 * NumVertices(); }
    uint32_t TextureFieldsOffset() const { return TileFieldsOffset() + 52 + 8 * NumTextureTiles(); }
    // The bytes a reader consumes: up to the stored flag, then the visibility bytes of version 101.
    uint32_t Size() const;

    std::vector<uint8_t> Build() const;
};
