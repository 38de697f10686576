/*
 * Tests of how a terrain is stored as a binary section and read back. One test writes a varied
 * terrain, reads it into a second one, compares the two and writes that one again to compare the
 * bytes. The others build sections by hand: with TerrainSectionWriter for the older versions and
 * for sections with one fault each, and byte by byte for a header that claims a huge grid.
 * Together they fix which versions load, what older ones get by default, that a refused read
 * leaves the terrain usable, and that a false size is refused before much memory is taken.
 */
#include "PeakMemory.h"
#include "ScriptedMessageBoxes.h"
#include "TerrainDeviceFixture.h"
#include "sampledata/terrain/TerrainSectionWriter.h"

#include "V_Terrain/V_TerrainTextureChannel.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

using TerrainTest::ReadsExactly;
using TerrainTest::TerrainDeviceFixture;
using VorneTest::ReadRecord;
using VorneTest::Record;

namespace
{
class V_TerrainSection : public TerrainDeviceFixture
{
protected:
    // A terrain with something in every stored part: heights, colours and flags, textures by identifier,
    // coordinates and offsets, composition keys, three passes with their materials, and leaves that draw fewer
    // passes than the terrain.
    V_Terrain* MakeVariedTerrain()
    {
        V_Terrain* pTerrain = CreateTerrain(64.0f, 32.0f);
        if (!pTerrain)
            return nullptr;
        for (uint32_t i = 0; i < pTerrain->GetNumVertsAcross() * pTerrain->GetNumVertsDeep(); ++i)
        {
            V_TerrainVertex* pVertex = pTerrain->GetVertex(i);
            pVertex->m_Height = std::sin(static_cast<float>(i) * 0.37f) * 6.0f;
            // The multiplication comes first, then the shift, then the or: the product wraps at 32
            // bits, the shift leaves its top 24 bits as colour, and the alpha stays 0xFF.
            pVertex->m_DiffuseColor = V_Color(0xFF000000u | i * 2654435761u >> 8);
            pVertex->m_SpecularColor = V_Color(i * 40503u);
            // Bits 16 to 21 hold a value that runs from 0 to 63, and bit 0 is set on every seventh
            // vertex, so both halves of the word vary.
            pVertex->m_Flags = (i % 64) << 16 | (i % 7 == 0 ? 1 : 0);
            pVertex->m_ApplicationFlags = i * 31u;
        }
        // The heights were written through vertex pointers, so the normals and planes are made
        // from them here. The round trip compares the normals exactly.
        pTerrain->RebuildSurface();
        pTerrain->SetChannelTextureID(1, TerrainTest::ROCK_TEXTURE);
        pTerrain->SetChannelTextureIDAt(0, 4, 6, TerrainTest::GRASS_TEXTURE);
        pTerrain->SetChannelTextureIDAt(2, 63, 31, TerrainTest::ROCK_TEXTURE);
        pTerrain->SetTextureCoordinateRange(9, 0.1f, 0.2f, 0.7f, 0.9f);
        pTerrain->SetChannelEnabled(2, false);
        // Positions are given as the corner (-16, 8) plus an offset in tiles. The keys 3 and 200
        // are looked up as types 300 and 2000 after reading.
        pTerrain->SetCompositionAt(-16.0f + 10.0f, 8.0f + 10.0f, 3);
        pTerrain->SetCompositionAt(-16.0f + 40.0f, 8.0f + 20.0f, 200);
        pTerrain->SetNumDrawPasses(3);
        // Indexed by pass, then stage; each pair is a texture channel and a coordinate set. All
        // six sets differ, so a swapped pass or stage shows up in the comparison.
        const uint32_t stages[3][2][2] = {{{0, 0}, {1, 8}}, {{2, 1}, {0, 9}}, {{0, 2}, {1, 10}}};
        for (uint32_t pass = 0; pass < 3; ++pass)
        {
            pTerrain->SetNumStages(pass, 2);
            for (uint32_t stage = 0; stage < 2; ++stage)
            {
                pTerrain->SetStageTextureChannel(pass, stage, stages[pass][stage][0]);
                pTerrain->SetStageTexCoordSet(pass, stage, stages[pass][stage][1]);
            }
        }
        // New passes stream their coordinate sets as the buffers are made again.
        pTerrain->CreateBuffers();
        V_MaterialManager::GetMaterial(pTerrain->GetDrawPass(1))->m_Diffuse.Set(0.5f, 0.25f, 1.0f, 1.0f);
        // Gives the live material a texture handle, which means nothing in another run. The round
        // trip checks that this handle stays out of the file.
        V_MaterialManager::GetMaterial(pTerrain->GetDrawPass(0))->SetTexture(0, pTerrain->GetChannelTextureAt(1, 0, 0));
        pTerrain->SetTextureOffsets(0, 6, 6, 0.25f, 0.5f);
        // The whole tree is set to 3 first and one of its leaves lowered afterwards; in the other
        // order the loop would overwrite the 2.
        for (uint32_t leaf = 0; leaf < pTerrain->GetSubQuadTree(0, 0)->GetNumLeafNodesAssigned(); ++leaf)
            pTerrain->GetSubQuadTree(0, 0)->GetLeafNode(leaf)->m_NumPassesToDraw = 3;
        pTerrain->GetLeafNodeAt(10, 12)->m_NumPassesToDraw = 2;
        pTerrain->GetLeafNodeAt(40, 2)->m_NumPassesToDraw = 1;
        // These bounds visit only tree (1, 0). Leaf (40, 2) was already given 1 above, so the loop
        // has to pass over it.
        for (uint32_t j = 0; j < 1; ++j)
            for (uint32_t i = 1; i < 2; ++i)
                for (uint32_t leaf = 0; leaf < pTerrain->GetSubQuadTree(i, j)->GetNumLeafNodesAssigned(); ++leaf)
                    if (pTerrain->GetSubQuadTree(i, j)->GetLeafNode(leaf) != pTerrain->GetLeafNodeAt(40, 2))
                        pTerrain->GetSubQuadTree(i, j)->GetLeafNode(leaf)->m_NumPassesToDraw = 3;
        return pTerrain;
    }

    // The bytes come from the material's own Write, so the hand-built sections hold a material
    // record in the format the reader expects.
    static std::vector<uint8_t> DefaultMaterialRecord()
    {
        V_Material material;
        return Record([&](V_File& file) { return material.Write(file); });
    }
};
} // namespace

TEST_F(V_TerrainSection, WriteThenReadGivesAnEqualTerrain)
{
    V_Terrain* pWritten = MakeVariedTerrain();
    ASSERT_NE(pWritten, nullptr);
    const std::vector<uint8_t> section = Record([&](V_File& file) { return pWritten->WriteToFile(file); });
    ASSERT_GT(section.size(), 100u);
    EXPECT_EQ(V_ReadU32(section.data()), 105u);
    // The live material keeps its texture; the file keeps none.
    EXPECT_NE(V_MaterialManager::GetMaterial(pWritten->GetDrawPass(0))->GetTexture(0), V_INVALID_HANDLE);

    V_Terrain* pRead = V_TerrainManager::GetTerrainObject(V_TerrainManager::NewTerrain());
    ASSERT_NE(pRead, nullptr);
    ASSERT_TRUE(ReadsExactly(section, [&](V_File& file) { return pRead->ReadFromFile(file); }));

    EXPECT_EQ(pRead->GetGridResolution(), 1.0f);
    EXPECT_EQ(pRead->GetNumTilesAcross(), 64u);
    EXPECT_EQ(pRead->GetNumTilesDeep(), 32u);
    EXPECT_EQ(pRead->GetOrigin(), pWritten->GetOrigin());
    EXPECT_EQ(pRead->GetTerrainSetName(), pWritten->GetTerrainSetName());
    EXPECT_EQ(pRead->GetTerrainSetID(), pWritten->GetTerrainSetID());
    // 65 × 33 = 2145 vertices are compared with ASSERT, so a wrong block stops at its first bad
    // vertex instead of reporting thousands.
    for (uint32_t i = 0; i < pWritten->GetNumVertsAcross() * pWritten->GetNumVertsDeep(); ++i)
    {
        const V_TerrainVertex& a = *pWritten->GetVertex(i);
        const V_TerrainVertex& b = *pRead->GetVertex(i);
        ASSERT_EQ(a.m_Height, b.m_Height) << i;
        ASSERT_EQ(a.m_DiffuseColor, b.m_DiffuseColor) << i;
        ASSERT_EQ(a.m_SpecularColor, b.m_SpecularColor) << i;
        ASSERT_EQ(a.m_Flags, b.m_Flags) << i;
        ASSERT_EQ(a.m_ApplicationFlags, b.m_ApplicationFlags) << i;
        ASSERT_EQ(a.m_Normal, b.m_Normal) << i;
    }
    // The texture was set at tile (4, 6) and is read at (5, 7): both lie in the same cell, so the
    // cell layout has to survive as well as the identifier.
    EXPECT_EQ(pRead->GetChannelTextureIDAt(0, 5, 7), TerrainTest::GRASS_TEXTURE);
    EXPECT_EQ(pRead->GetChannelTextureAt(0, 5, 7), pWritten->GetChannelTextureAt(0, 5, 7));
    EXPECT_EQ(pRead->GetChannelTextureIDAt(1, 30, 30), TerrainTest::ROCK_TEXTURE);
    EXPECT_FALSE(pRead->GetTextureChannel(2)->IsEnabled());
    EXPECT_TRUE(pRead->IsChannelCommonToEntireTerrain(1));
    EXPECT_EQ(pRead->GetTexCoordSetTilesAcross(8), 64u);
    EXPECT_FLOAT_EQ(pRead->GetTexCoordU(0, 0, 9), 0.1f);
    float u = 0, v = 0;
    pRead->GetTextureOffsets(0, 6, 6, u, v);
    EXPECT_EQ(u, 0.25f);
    EXPECT_EQ(v, 0.5f);
    EXPECT_EQ(pRead->GetCompositionTypeValueAt(-16.0f + 10.0f, 8.0f + 10.0f), 300u);
    EXPECT_EQ(pRead->GetCompositionTypeValueAt(-16.0f + 40.0f, 8.0f + 20.0f), 2000u);
    ASSERT_EQ(pRead->GetNumDrawPasses(), 3u);
    for (uint32_t pass = 0; pass < 3; ++pass)
        for (uint32_t stage = 0; stage < 2; ++stage)
        {
            EXPECT_EQ(pRead->GetStageTextureChannel(pass, stage), pWritten->GetStageTextureChannel(pass, stage));
            EXPECT_EQ(pRead->GetStageTexCoordSet(pass, stage), pWritten->GetStageTexCoordSet(pass, stage));
        }
    EXPECT_EQ(V_MaterialManager::GetMaterial(pRead->GetDrawPass(1))->m_Diffuse,
              V_MaterialManager::GetMaterial(pWritten->GetDrawPass(1))->m_Diffuse);
    EXPECT_EQ(V_MaterialManager::GetMaterial(pRead->GetDrawPass(0))->GetTexture(0), V_INVALID_HANDLE);
    // With leaves 2 tiles wide, the loops further down step by 2 and visit each of the 32 × 16
    // leaves once.
    EXPECT_EQ(pRead->GetNumTilesAcrossPerLeafNode(), 2u);
    EXPECT_EQ(pRead->GetLeafNodeAt(10, 12)->m_NumPassesToDraw, 2u);
    EXPECT_EQ(pRead->GetLeafNodeAt(40, 2)->m_NumPassesToDraw, 1u);
    EXPECT_EQ(pRead->GetLeafNodeAt(0, 0)->m_NumPassesToDraw, 3u);
    // Every leaf has the textures of its cell in each stage that names a channel.
    for (uint32_t y = 0; y < 32; y += 2)
        for (uint32_t x = 0; x < 64; x += 2)
            for (uint32_t pass = 0; pass < 3; ++pass)
                for (uint32_t stage = 0; stage < 2; ++stage)
                {
                    const uint32_t channel = pRead->GetStageTextureChannel(pass, stage);
                    EXPECT_EQ(pRead->GetLeafNodeAt(x, y)->GetTexture(pass, stage),
                              channel == V_MAX_ULONG ? V_INVALID_HANDLE : pRead->GetChannelTextureAt(channel, x, y))
                        << x << ", " << y << " pass " << pass << " stage " << stage;
                }
    EXPECT_EQ(pRead->GetNumActiveTextureCoordinateSets(), 3u);

    // Written again, the read terrain gives the same bytes: the empty extension record and the pass marks included.
    const std::vector<uint8_t> again = Record([&](V_File& file) { return pRead->WriteToFile(file); });
    // Equal sizes are required first, because the comparison below walks both buffers by the
    // length of one.
    ASSERT_EQ(again.size(), section.size());
    const auto difference = std::mismatch(again.begin(), again.end(), section.begin());
    // The message is evaluated only on failure. On success difference.first is the end iterator
    // and must not be dereferenced.
    EXPECT_EQ(difference.first, again.end())
        << "first difference at byte " << (difference.first - again.begin()) << " of " << again.size() << ": "
        << int(*difference.first) << " vs " << int(*difference.second);
}

TEST_F(V_TerrainSection, OlderVersionsLoadWithTheirDefaults)
{
    const std::vector<uint8_t> material = DefaultMaterialRecord();
    struct Case
    {
        uint32_t version;
        uint32_t channelVersion;
        uint32_t setVersion;
        uint32_t compositionVersion;
    };
    for (const Case& k : {Case{104, 100, 100, 100}, Case{103, 101, 101, 101}, Case{102, 100, 0, 101},
                          Case{101, 101, 0, 101}, Case{100, 100, 0, 100}})
    {
        // The terrain and its section are made afresh for each version, so a value left over from
        // an earlier case cannot pass for a default.
        TerrainSectionWriter section;
        section.m_Version = k.version;
        section.m_WorldWidth = 16.0f;
        section.m_WorldDepth = 8.0f;
        section.m_TerrainSetID = TerrainTest::TERRAIN_SET;
        section.m_ShadowColor = 0xFF102030u;
        section.m_Vertices.resize(17 * 9);
        // With 17 vertices per row, vertex 20 is column 3 of row 1. A reader that takes the wrong
        // record size or row length would not find the height there.
        section.m_Vertices[20].height = 2.5f;
        section.m_Vertices[20].applicationFlags = 0x70010;
        section.m_CompositionVersion = k.compositionVersion;
        section.m_CompositionKeys = {3, 0, 200};
        section.m_OldRecordBits = {40, 0};
        section.m_LegacyMaterial = material;
        // From version 103 on, the coordinate sets and draw passes are stored in the section.
        // Before that it has four channel records and one material, and the reader supplies the
        // sets and stages itself.
        if (k.version >= 103)
        {
            section.m_Channels = {{k.channelVersion, 4, 4, false, true, 2, {TerrainTest::GRASS_TEXTURE}},
                                  {k.channelVersion, 16, 8, true, true, 1, {TerrainTest::ROCK_TEXTURE}}};
            section.m_CoordinateSets = {{k.setVersion, 4, 4, 0, {0.0f, 1.0f, 0.25f, 1.0f}, true, {0.5f}, {0.75f}}};
            section.m_Passes = {{{{0, 0}, {1, 0}}, material}};
        }
        else
        {
            // Records 0, 1 and 3 fill the three channels; record 2 is read past.
            section.m_Channels = {{k.channelVersion, 4, 4, false, true, 2, {TerrainTest::GRASS_TEXTURE}},
                                  {k.channelVersion, 64, 64, true, true, 2, {TerrainTest::ROCK_TEXTURE}},
                                  {k.channelVersion, 8, 8, false, true, 1, {}},
                                  {k.channelVersion, 4, 4, false, true, 2, {-1, TerrainTest::ROCK_TEXTURE}}};
        }
        const std::vector<uint8_t> bytes = section.Build();
        V_Terrain terrain;
        V_Terrain* pTerrain = &terrain;
        ASSERT_TRUE(ReadsExactly(bytes, [&](V_File& file) { return pTerrain->ReadFromFile(file); })) << k.version;

        EXPECT_EQ(pTerrain->GetNumTilesAcross(), 16u);
        EXPECT_EQ(pTerrain->GetVertexHeight(20u), 2.5f);
        EXPECT_EQ(pTerrain->GetVertex(20)->m_ApplicationFlags, 0x70010u);
        EXPECT_EQ(pTerrain->GetNumActiveTextureCoordinateSets(), 0u);
        // The shadow colour is taken from the section from version 102 on; versions 100 and 101
        // get the default 0xFF404040.
        EXPECT_EQ(pTerrain->GetShadowColor().GetPacked(), k.version >= 102 ? 0xFF102030u : 0xFF404040u) << k.version;
        // The composition types come from the terrain set.
        EXPECT_EQ(pTerrain->GetCompositionTypeValueAt(0.5f, 0.5f), 300u) << k.version;
        EXPECT_EQ(pTerrain->GetChannelTextureIDAt(0, 0, 0), TerrainTest::GRASS_TEXTURE);
        EXPECT_NE(pTerrain->GetChannelTextureAt(0, 0, 0), V_INVALID_HANDLE);
        EXPECT_EQ(pTerrain->GetChannelTextureIDAt(1, 0, 0), TerrainTest::ROCK_TEXTURE);
        EXPECT_EQ(pTerrain->GetNumDrawPasses(), 1u);
        EXPECT_EQ(pTerrain->GetStageTextureChannel(0, 1), 1u);
        // The older versions end up with three channels and two coordinate sets, and the second
        // stage uses set 1, which is 64 tiles across although the terrain has only 16.
        if (k.version <= 102)
        {
            EXPECT_EQ(pTerrain->GetNumTextureChannels(), 3u);
            // Cells of this channel are 4 tiles wide, so tile (4, 0) is in the second cell, the
            // one given the rock texture; the first cell has -1. This also shows that record 3,
            // not record 2, became channel 2.
            EXPECT_EQ(pTerrain->GetChannelTextureIDAt(2, 4, 0), TerrainTest::ROCK_TEXTURE) << k.version;
            EXPECT_EQ(pTerrain->GetNumTextureCoordinateSets(), 2u);
            EXPECT_EQ(pTerrain->GetTexCoordSetTilesAcross(1), 64u);
            EXPECT_EQ(pTerrain->GetStageTexCoordSet(0, 1), 1u);
        }
        else
        {
            float u = 0, v = 0;
            pTerrain->GetTextureOffsets(0, 0, 0, u, v);
            // Offsets are read only from sets of version 101. The section of version 104 holds
            // sets of version 100, so the 0.5 given to the writer is not seen and the offset is 0.
            EXPECT_EQ(u, k.setVersion == 101 ? 0.5f : 0.0f);
            EXPECT_FLOAT_EQ(pTerrain->GetTexCoordU(1, 0, 0), 0.25f);
        }
    }
}

TEST_F(V_TerrainSection, TruncatedAndCorruptSectionsAreRefused)
{
    // A small section that loads as it stands. Each bad one below is derived from it, so its
    // refusal comes from the one change made; the last line of the test confirms that the base is
    // valid.
    TerrainSectionWriter section;
    section.m_WorldWidth = 16.0f;
    section.m_WorldDepth = 16.0f;
    section.m_Channels = {{102, 4, 4, false, true, 2, {TerrainTest::GRASS_TEXTURE}}};
    section.m_CoordinateSets = {{101, 4, 4, 0, {}, true, {}, {}}};
    section.m_Passes = {{{{0, 0}}, DefaultMaterialRecord()}};
    section.m_CompositionTypes = {{3, 30}};
    const std::vector<uint8_t> valid = section.Build();

    std::vector<std::vector<uint8_t>> bad;
    // The step gives at most 40 prefixes whatever the size: for 1000 bytes it is 26, and the cuts
    // fall at 1, 27, 53 and so on. The section short of just its last byte is added separately, as
    // the steps may miss it.
    for (size_t cut = 1; cut < valid.size(); cut += valid.size() / 40 + 1)
        bad.emplace_back(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut));
    bad.emplace_back(valid.begin(), valid.end() - 1);
    // The nearest versions outside 100 to 105, one on each side.
    for (uint32_t version : {99u, 106u})
    {
        TerrainSectionWriter other = section;
        other.m_Version = version;
        bad.push_back(other.Build());
    }
    // Takes a fresh copy of the valid section for each change, so faults do not add up and hide
    // one another.
    const auto variant = [&](auto change)
    {
        TerrainSectionWriter other = section;
        change(other);
        bad.push_back(other.Build());
    };
    // A grid of no tiles, a pass more than the terrain keeps, a stage naming no channel, a layout the trees
    // cannot hold, a non-common channel with cells that are not square.
    variant([](TerrainSectionWriter& s) { s.m_GridResolution = 0.0f; });
    variant([](TerrainSectionWriter& s) { s.m_Passes.resize(11, s.m_Passes[0]); });
    variant([](TerrainSectionWriter& s) { s.m_Passes[0].stages.resize(17, {0, 0}); });
    // The section has a single channel, numbered 0, so channel 1 is the first that does not exist.
    variant([](TerrainSectionWriter& s) { s.m_Passes[0].stages[0] = {1, 0}; });
    variant([](TerrainSectionWriter& s) { s.m_TilesPerSubQuadTree = 12; });
    variant([](TerrainSectionWriter& s) { s.m_Channels[0].deep = 8; });
    // A vertex block that does not expand to every vertex's five words.
    std::vector<uint8_t> shortBlock = valid;
    // Eight words (version, resolution, width, depth and four of origin), then a byte and a length
    // word, a name of ten two-byte characters, and the words for the terrain set and shadow
    // colour: 32 + 5 + 20 + 8 = 65. If the header changes, this sum has to follow, or the test
    // alters some other field.
    const size_t blockOffset = 4 * 8 + 5 + 2 * 10 + 4 + 4;
    // The block starts with its stored size, its expanded size and a CRC. Taking 20 bytes off the
    // second makes it one vertex record short.
    V_WriteU32(shortBlock.data() + blockOffset + 4, V_ReadU32(shortBlock.data() + blockOffset + 4) - 20);
    bad.push_back(shortBlock);

    // One terrain takes all the bad sections in turn and then the valid one, so a read that fails
    // halfway must not leave anything that spoils the next.
    V_Terrain terrain;
    for (size_t i = 0; i < bad.size(); ++i)
        EXPECT_FALSE(ReadRecord(bad[i], [&](V_File& file) { return terrain.ReadFromFile(file); })) << i;
    EXPECT_TRUE(ReadsExactly(valid, [&](V_File& file) { return terrain.ReadFromFile(file); }));
}

TEST_F(V_TerrainSection, AGridItsVertexBlockDoesNotFillIsRefusedBeforeItsVerticesAreMade)
{
    // 2,048 tiles square claims 84 MB of records and, as vertices, 537 MB more. The block's stored size is the least
    // that could expand to the records, but its bytes are no compressed data.
    const uint32_t tiles = 2048;
    const uint32_t records = (tiles + 1) * (tiles + 1) * 20;
    // 2049 * 2049 * 20 = 83,968,020 bytes of records; divided by 256 and with one added, that is
    // 328,001 stored bytes. The sum still fits in 32 bits.
    const uint32_t stored = records / 256 + 1;
    std::vector<uint8_t> section;
    const auto put = [&](uint32_t value)
    {
        uint8_t bytes[4];
        V_WriteU32(bytes, value);
        section.insert(section.end(), bytes, bytes + 4);
    };
    // The order of these calls is the file's header order. Floats go in as their bit patterns, so
    // the resolution is 1 and each side 2048 units long.
    put(105);
    put(std::bit_cast<uint32_t>(1.0f));
    put(std::bit_cast<uint32_t>(static_cast<float>(tiles)));
    put(std::bit_cast<uint32_t>(static_cast<float>(tiles)));
    for (int i = 0; i < 4; ++i)
        put(0); // origin
    section.push_back(0);
    put(0); // no terrain-set name
    put(0xFFFFFFFFu);
    put(0xFF404040u);
    put(stored);
    put(records);
    put(0); // CRC
    section.insert(section.end(), stored, 0x5A);

    // Made after the section's bytes and before the terrain, so the growth covers the terrain and
    // the read but not the input.
    const VorneTest::PeakMemoryProbe memory;
    V_Terrain terrain;
    EXPECT_FALSE(ReadRecord(section, [&](V_File& file) { return terrain.ReadFromFile(file); }));
    // 48 MiB is less than the 84 MB of expanded records alone, so the limit fails if room for
    // either the records or the vertices is taken and used before the block is found to be bad.
    EXPECT_LT(memory.GrowthBytes(), 48u << 20);
}
