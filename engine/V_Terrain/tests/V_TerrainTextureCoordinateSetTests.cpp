/*
 * Tests a texture coordinate set: the per-vertex coordinates of one patch, the offsets kept for
 * each patch laid over the terrain, the tables that turn a coordinate into an 8-bit index, and the
 * binary record. Init or ReadFromFile comes first, because the patch size they set decides the
 * vertex count and, with the fixture's terrain size, the patch count. Lookup tables are built by a
 * separate call afterwards and have to be rebuilt after reading.
 */
#include "ScriptedMessageBoxes.h"
#include "TerrainTestBuilders.h"

#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainTextureCoordinateSet.h"

#include <gtest/gtest.h>

#include <vector>

using TerrainTest::AppendFloats;
using TerrainTest::MakeGrid;
using TerrainTest::ReadsExactly;
using TerrainTest::Words;
using VorneTest::ReadRecord;
using VorneTest::Record;

namespace
{
// 20 × 12 tiles from (-10, 30).
class V_TerrainTextureCoordinateSetTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(MakeGrid(m_Terrain, 20, 12, 1.0f, V_Vector(-10, 30, 0))); }
    V_Terrain m_Terrain;
};

// Both axes get the same values, so the U and V tables match. Leaving cells at 0 turns the
// division into cells off.
V_TerrainCoordinateLookupData Lookups(uint32_t tiles, uint32_t cells = 0, uint32_t textureSize = 0)
{
    V_TerrainCoordinateLookupData data;
    data.m_NumTilesAcrossTotalTexture = data.m_NumTilesDeepTotalTexture = tiles;
    data.m_UsesCells = cells != 0;
    data.m_NumCellsAcross = data.m_NumCellsDeep = cells;
    data.m_TextureWidth = data.m_TextureHeight = textureSize;
    return data;
}
} // namespace

TEST_F(V_TerrainTextureCoordinateSetTest, DefaultCoordinatesAndRanges)
{
    V_TerrainTextureCoordinateSet set;
    ASSERT_TRUE(set.Init(&m_Terrain, 4, 4, 2, false));
    EXPECT_EQ(set.GetNumVertsTotal(), 25u);
    EXPECT_EQ(set.GetCoordinate(7, 0), 0.0f);
    set.SetDefaultCoordinates();
    const float u[5] = {0, 0.25f, 0.5f, 0.75f, 1};
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 5; ++x)
        {
            EXPECT_FLOAT_EQ(set.GetCoordinate(y * 5 + x, 0), u[x]);
            // V runs against the rows: row 0 gets 1 and row 4 gets 0.
            EXPECT_FLOAT_EQ(set.GetCoordinate(y * 5 + x, 1), 1.0f - u[y]);
        }
    // The first column gets startU, the last endU; the first row endV, the last startV.
    set.SetCoordinateRange(0.2f, 0.1f, 0.6f, 0.9f);
    EXPECT_FLOAT_EQ(set.GetCoordinate(0, 0), 0.2f);
    EXPECT_FLOAT_EQ(set.GetCoordinate(4, 0), 0.6f);
    EXPECT_FLOAT_EQ(set.GetCoordinate(0, 1), 0.9f);
    EXPECT_FLOAT_EQ(set.GetCoordinate(20, 1), 0.1f);
    // Vertex 12 is the middle of the 5 × 5 grid: 0.2 + (0.6 - 0.2) * 2 / 4 = 0.4.
    EXPECT_FLOAT_EQ(set.GetCoordinate(12, 0), 0.4f);

    // A new patch size gets default coordinates.
    set.SetNumTiles(2, 8);
    // 3 × 9 vertices: index 2 ends the first row and index 26 the last.
    EXPECT_EQ(set.GetNumVertsTotal(), 27u);
    EXPECT_FLOAT_EQ(set.GetCoordinate(2, 0), 1.0f);
    EXPECT_FLOAT_EQ(set.GetCoordinate(26, 1), 0.0f);

    VorneTest::ExpectAssertion(u"numTilesAcross > 0");
    EXPECT_FALSE(set.Init(&m_Terrain, 0, 4, 2, false));
    VorneTest::ExpectAssertion(u"(numTextureCoordinates >= 1) && (numTextureCoordinates <= 4)");
    EXPECT_FALSE(set.Init(&m_Terrain, 4, 4, 5, false));
}

// Patches of 8 × 5 tiles over 20 × 12 tiles: 3 × 3 patches, the last ones partial.
TEST_F(V_TerrainTextureCoordinateSetTest, OffsetsPerPatch)
{
    V_TerrainTextureCoordinateSet set;
    ASSERT_TRUE(set.Init(&m_Terrain, 8, 5, 2, true));
    EXPECT_EQ(set.GetNumSetsAcross(), 3u);
    EXPECT_EQ(set.GetNumSetsDeep(), 3u);
    // Tile (17, 6) is in patch column 17 / 8 = 2 and row 6 / 5 = 1, index 5. Tile 23 lies past the
    // terrain's 20 tiles and 500 far past them; both still answer from the last column.
    set.SetOffsetsAt(17, 6, 0.5f, 0.25f);
    EXPECT_EQ(set.GetUOffset(2 + 3 * 1), 0.5f);
    EXPECT_EQ(set.GetVOffsetAt(23, 9), 0.25f);
    EXPECT_EQ(set.GetUOffsetAt(500, 6), 0.5f);
    // A position before the origin is in the first patch, not the last.
    set.SetOffsetsAtPosition(-12.0f, 28.0f, 0.75f, 0.125f);
    EXPECT_EQ(set.GetUOffset(0), 0.75f);
    // Tile (7, 4) is the far corner of the first patch, so it shares the offsets written from
    // before the origin.
    EXPECT_EQ(set.GetVOffsetAtPosition(-10.0f + 7.5f, 30.0f + 4.5f), 0.125f);
    set.ClearOffsets();
    EXPECT_EQ(set.GetUOffset(5), 0.0f);
}

TEST_F(V_TerrainTextureCoordinateSetTest, LookupTables)
{
    V_TerrainTextureCoordinateSet set;
    ASSERT_TRUE(set.Init(&m_Terrain, 32, 32, 2, false));
    // 77 is a marker: a search without tables returns false and leaves the output alone.
    uint8_t index = 77;
    EXPECT_FALSE(set.FindULookupIndex(0.5f, index));
    EXPECT_EQ(index, 77);

    // 32 tiles in 4 cells of a 1024-texel texture: 9 entries per cell, inset four texels from the cell's edges.
    set.InitCoordinateLookups(Lookups(32, 4, 1024));
    ASSERT_TRUE(set.UsesCoordinateLookups());
    EXPECT_EQ(set.GetLookupSizeU(), 36u);
    EXPECT_FLOAT_EQ(set.GetULookupValue(0), 4.0f / 1024.0f);
    // Entries 8 and 9 both stand for the cell border at 0.25, one on either side: about 0.2461
    // ends the first cell and 0.2539 starts the second.
    EXPECT_FLOAT_EQ(set.GetULookupValue(8), 0.25f - 4.0f / 1024.0f);
    EXPECT_FLOAT_EQ(set.GetULookupValue(9), 0.25f + 4.0f / 1024.0f);
    EXPECT_FLOAT_EQ(set.GetVLookupValue(35), 1.0f - 4.0f / 1024.0f);

    // 64 tiles without cells: 65 entries from 0 to 1.
    set.InitCoordinateLookups(Lookups(64));
    EXPECT_EQ(set.GetLookupSizeU(), 65u);
    EXPECT_EQ(set.GetULookupValue(0), 0.0f);
    EXPECT_NEAR(set.GetULookupValue(64), 1.0f, 1e-6f);
    struct Case
    {
        float u;
        uint8_t index;
    };
    // Clamped to [0, 1]; a value halfway between two entries answers the upper one.
    for (const Case& k : {Case{-3.0f, 0}, Case{0.0f, 0}, Case{2.0f, 64}, Case{1.0f, 64}, Case{0.5f, 32},
                          Case{1.5f / 64.0f, 2}, Case{0.26f / 64.0f, 0}, Case{10.7f / 64.0f, 11}})
    {
        // Entries are 1/64 apart: 10.7 steps go to 11, 0.26 to 0 and 1.5 up to 2, while -3 and 2
        // clamp to the ends.
        ASSERT_TRUE(set.FindULookupIndex(k.u, index));
        EXPECT_EQ(index, k.index) << k.u;
        ASSERT_TRUE(set.FindVLookupIndex(k.u, index));
        EXPECT_EQ(index, k.index) << k.u;
    }

    // Two entries answer the nearer one; a single entry answers 0 rather than searching forever.
    set.InitCoordinateLookups(Lookups(1));
    ASSERT_TRUE(set.FindULookupIndex(0.4f, index));
    EXPECT_EQ(index, 0);
    ASSERT_TRUE(set.FindULookupIndex(0.6f, index));
    EXPECT_EQ(index, 1);
    set.InitCoordinateLookups(Lookups(0));
    ASSERT_TRUE(set.FindULookupIndex(0.9f, index));
    EXPECT_EQ(index, 0);

    // 255 tiles would need 256 entries, more than an 8-bit index reaches.
    VorneTest::ExpectAssertion(u"m_LookupSizeU < 256");
    VorneTest::ExpectAssertion(u"m_LookupSizeV < 256");
    // The set still had the single-entry tables from above; a refused build leaves it with none,
    // so searches fail again.
    set.InitCoordinateLookups(Lookups(255));
    EXPECT_FALSE(set.UsesCoordinateLookups());
    EXPECT_FALSE(set.FindULookupIndex(0.5f, index));
}

TEST_F(V_TerrainTextureCoordinateSetTest, RecordRoundTrips)
{
    V_TerrainTextureCoordinateSet set;
    ASSERT_TRUE(set.Init(&m_Terrain, 8, 5, 2, true));
    set.SetCoordinateRange(0.1f, 0.2f, 0.7f, 0.9f);
    set.SetCoordinate(13, 1, -4.5f);
    set.SetOffsetsAt(9, 7, 0.5f, 0.75f);
    set.SetStreamIndex(2);
    set.InitCoordinateLookups(Lookups(8));
    const std::vector<uint8_t> record = Record([&](V_File& file) { return set.WriteToFile(file); });
    // 20 bytes of header, 9 × 6 vertices of two floats, one flag byte, then two floats for each of
    // the 3 × 3 patches: 525 bytes.
    ASSERT_EQ(record.size(), 20u + 54u * 8u + 1u + 9u * 8u);

    V_TerrainTextureCoordinateSet read;
    ASSERT_TRUE(ReadsExactly(record, [&](V_File& file) { return read.ReadFromFile(&m_Terrain, file); }));
    EXPECT_EQ(read.GetNumTilesAcross(), 8u);
    EXPECT_EQ(read.GetNumTilesDeep(), 5u);
    EXPECT_EQ(read.GetStreamIndex(), 2u);
    EXPECT_TRUE(read.UsesOffsets());
    for (uint32_t i = 0; i < 54; ++i)
    {
        EXPECT_EQ(read.GetCoordinate(i, 0), set.GetCoordinate(i, 0)) << i;
        EXPECT_EQ(read.GetCoordinate(i, 1), set.GetCoordinate(i, 1)) << i;
    }
    EXPECT_EQ(read.GetUOffsetAt(9, 7), 0.5f);
    EXPECT_EQ(read.GetVOffsetAt(9, 7), 0.75f);
    // The lookup tables are not stored.
    EXPECT_FALSE(read.UsesCoordinateLookups());

    // Without offsets only the flag follows the coordinates.
    V_TerrainTextureCoordinateSet plain;
    ASSERT_TRUE(plain.Init(&m_Terrain, 2, 2, 2, false));
    EXPECT_EQ(Record([&](V_File& file) { return plain.WriteToFile(file); }).size(), 20u + 9u * 8u + 1u);
}

// The first version has no offsets: it ends with the coordinates.
TEST_F(V_TerrainTextureCoordinateSetTest, Version100)
{
    // The header words are version, tiles across, tiles deep, coordinates per vertex and stream
    // index. One tile has 4 vertices, so 8 floats follow.
    std::vector<uint8_t> record = Words({100, 1, 1, 2, 3});
    AppendFloats(record, {0, 1, 1, 1, 0, 0, 1, 0.5f});
    V_TerrainTextureCoordinateSet set;
    ASSERT_TRUE(ReadsExactly(record, [&](V_File& file) { return set.ReadFromFile(&m_Terrain, file); }));
    EXPECT_FALSE(set.UsesOffsets());
    EXPECT_EQ(set.GetStreamIndex(), 3u);
    EXPECT_EQ(set.GetCoordinate(3, 1), 0.5f);
    EXPECT_EQ(set.GetUOffsetAt(0, 0), 0.0f);
}

TEST_F(V_TerrainTextureCoordinateSetTest, BadRecordsAreRefused)
{
    V_TerrainTextureCoordinateSet source;
    ASSERT_TRUE(source.Init(&m_Terrain, 4, 4, 2, true));
    const std::vector<uint8_t> valid = Record([&](V_File& file) { return source.WriteToFile(file); });
    // Versions above and below the accepted 100 and 101, no tiles across, a size whose vertex
    // count per side, 0xFFFFFFFF + 1, wraps to 0 in 32 bits, and a good header with no coordinates
    // after it.
    std::vector<std::vector<uint8_t>> bad = {Words({102, 1, 1, 2, 0}), Words({99, 1, 1, 2, 0}),
                                             Words({101, 0, 1, 2, 0}), Words({101, 0xFFFFFFFFu, 0xFFFFFFFFu, 2, 0}),
                                             Words({101, 1, 1, 2, 0})};
    // Cuts inside the version, one byte short of a full header, within the coordinates, and one
    // byte short of the last offset.
    for (size_t cut : {size_t(3), size_t(19), size_t(60), valid.size() - 1})
        bad.emplace_back(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(cut));
    for (size_t i = 0; i < bad.size(); ++i)
    {
        // A fresh set each time keeps one read from affecting the next. In a failure message, i
        // from 0 to 4 is a header and 5 to 8 a cut.
        V_TerrainTextureCoordinateSet set;
        EXPECT_FALSE(ReadRecord(bad[i], [&](V_File& file) { return set.ReadFromFile(&m_Terrain, file); })) << i;
    }
}
