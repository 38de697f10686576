#pragma once
// Writes the terrain section of a level file, of any version from 100 to 105, from a plain description. The
// engine writes only the newest version; tests of the older ones and the fuzz seeds build theirs here.

#include <cstdint>
#include <string>
#include <vector>

class TerrainSectionWriter
{
public:
    struct Vertex
    {
        float height = 0.0f;
        uint32_t diffuse = 0xFFFFFFFFu;
        uint32_t specular = 0xFF000000u;
        uint32_t flags = 0;
        uint32_t applicationFlags = 0;
    };
    // A texture channel record (versions 100 to 102; 100 and 101 carry a block of unused coordinates) or, in the
    // sections of versions 100 to 102, a legacy texture record (version 100 or 101).
    struct Channel
    {
        uint32_t version = 102;
        uint32_t across = 4;
        uint32_t deep = 4;
        bool common = false;
        bool enabled = true;
        uint32_t coordinatesPerVertex = 2;
        // One per cell; missing cells are -1.
        std::vector<int32_t> textureIDs;
    };
    struct CoordinateSet
    {
        uint32_t version = 101;
        uint32_t across = 4;
        uint32_t deep = 4;
        uint32_t streamIndex = 0;
        // (u, v) per vertex; missing ones are (0, 0).
        std::vector<float> coordinates;
        bool offsets = false;
        // U offsets then V offsets, one each per patch when offsets is set.
        std::vector<float> uOffsets;
        std::vector<float> vOffsets;
    };
    struct Pass
    {
        // (channel, coordinate set) per stage.
        std::vector<std::pair<uint32_t, uint32_t>> stages;
        std::vector<uint8_t> material;
    };

    uint32_t m_Version = 105;
    float m_GridResolution = 1.0f;
    float m_WorldWidth = 8.0f;
    float m_WorldDepth = 8.0f;
    float m_Origin[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::u16string m_TerrainSetName = u"Grassland";
    uint32_t m_TerrainSetID = 0xFFFFFFFFu;
    uint32_t m_ShadowColor = 0xFF404040u;
    // Row by row; missing ones are default vertices.
    std::vector<Vertex> m_Vertices;
    std::vector<Channel> m_Channels;
    std::vector<CoordinateSet> m_CoordinateSets;
    uint32_t m_CompositionVersion = 101;
    uint32_t m_CompositionCellSize = 2;
    // Row by row over the composition grid; missing keys are 0.
    std::vector<uint8_t> m_CompositionKeys;
    uint32_t m_ActiveCoordinateSets = 1;
    uint32_t m_TilesPerSubQuadTree = 8;
    uint32_t m_TilesPerLeafNode = 2;
    uint32_t m_MaxTilesPerLeafNode = 0xFFFFFFFFu;
    std::vector<Pass> m_Passes;
    std::vector<std::pair<uint8_t, uint32_t>> m_CompositionTypes;
    // Versions 101 and 102: the old records read past, each with a bit array of this many bits.
    std::vector<uint32_t> m_OldRecordBits;
    // Versions 100 to 102: the one material of pass 0.
    std::vector<uint8_t> m_LegacyMaterial;

    std::vector<uint8_t> Build() const;

    uint32_t TilesAcross() const;
    uint32_t TilesDeep() const;
};
