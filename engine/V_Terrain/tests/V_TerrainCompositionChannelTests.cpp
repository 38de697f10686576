/*
 * Checks how two per-cell terrain layers, composition keys and extension model IDs, map tiles and
 * world positions to cells, and how they survive being written to a record and read back. Tests on
 * the shared fixture start from a 256 × 256 grid with its origin at (-50, 20), and the channels
 * take a pointer to that terrain when they are initialised or read. Writers capture a channel's
 * bytes in a vector, and readers are fed those bytes or hand-built words, so the tests pin the
 * stored layout as well as the in-memory behaviour. One test needs no terrain and covers only the
 * rule for duplicate keys.
 */
#include "RecordFile.h"
#include "ScriptedMessageBoxes.h"
#include "TerrainTestBuilders.h"

#include "V_Terrain/V_Terrain.h"
#include "V_Terrain/V_TerrainCompositionChannel.h"
#include "V_Terrain/V_TerrainExtensionChannel.h"
#include "V_Terrain/V_TerrainInitParams.h"

#include <gtest/gtest.h>

#include <vector>

using TerrainTest::MakeGrid;
using TerrainTest::ReadsExactly;
using TerrainTest::Words;
using VorneTest::ReadRecord;
using VorneTest::Record;

namespace
{
class V_TerrainCompositionChannelTest : public ::testing::Test
{
protected:
    // The offset origin makes a lookup that forgets to subtract it land in the wrong cell. A fatal
    // failure here makes GoogleTest skip the test body, so no test runs on a half-built grid.
    void SetUp() override { ASSERT_TRUE(MakeGrid(m_Terrain, 256, 256, 1.0f, V_Vector(-50, 20, 0))); }
    V_Terrain m_Terrain;
};
} // namespace

TEST_F(V_TerrainCompositionChannelTest, CellsAreSizedFromTheVertexCounts)
{
    V_TerrainCompositionChannel channel;
    ASSERT_TRUE(channel.Init(&m_Terrain, 1.0f, 256.0f, 256.0f, 2, 2));
    // 256 tiles have 257 vertices a side; at 2 tiles per cell that needs 129 cells, the last one
    // starting at tile 256.
    EXPECT_EQ(channel.GetNumCompositionsAcross(), 129u);
    EXPECT_EQ(channel.GetNumCompositionsDeep(), 129u);
    // Tile 256 is cell 128, the last one, and tiles far beyond the grid are held to it. Tile 255
    // still falls in cell 127, which was never set and so reads 0.
    channel.SetCompositionAtTile(256, 256, 7);
    EXPECT_EQ(channel.GetCompositionAtTile(5000, 9000), 7);
    EXPECT_EQ(channel.GetCompositionAtTile(255, 255), 0);
    channel.SetCompositionAtTile(1, 1, 3);
    EXPECT_EQ(channel.GetCompositionAtTile(0, 0), 3);
    // World positions: the far edge is the last cell; a point before the origin is the first, not the last.
    EXPECT_EQ(channel.GetCompositionAt(-50.0f + 256.0f, 20.0f + 256.0f), 7);
    EXPECT_EQ(channel.GetCompositionAt(-60.0f, 5.0f), 3);
    // World x -47.5 is 2.5 tiles from the origin, so this sets cell (1, 0), the one tile (2, 0)
    // belongs to.
    channel.SetCompositionAt(-48.0f + 0.5f, 20.5f, 9);
    EXPECT_EQ(channel.GetCompositionAtTile(2, 0), 9);

    // The quad packs the keys of cells (c, r + 1), (c + 1, r + 1), (c, r) and (c + 1, r), high byte first.
    channel.SetCompositionAtTile(0, 2, 0x11);
    channel.SetCompositionAtTile(2, 2, 0x22);
    // Cells (0, 1), (1, 1), (0, 0) and (1, 0) hold 0x11, 0x22, 3 and 9 from the calls above.
    EXPECT_EQ(channel.GetCompositionQuad(0, 0), 0x11220309u);
    // At the far corner the quad starts from cell (127, 127), not (128, 128), so that its
    // neighbours exist. The 7 in the last cell is therefore the second byte, and the other three
    // cells are unset.
    EXPECT_EQ(channel.GetCompositionQuad(256, 256), 0x00070000u);
}

TEST_F(V_TerrainCompositionChannelTest, RecordRoundTripsAndKeepsItsLength)
{
    V_TerrainCompositionChannel channel;
    ASSERT_TRUE(channel.Init(&m_Terrain, 1.0f, 256.0f, 256.0f, 2, 2));
    // Gives each of the 129 columns one key from 1 to 129, on scattered rows, so that swapped axes
    // or a wrong row length would show up in the comparison.
    for (uint32_t i = 0; i < 129; ++i)
        channel.SetCompositionAtTile(i * 2, (i * 7) % 256, static_cast<uint8_t>(i + 1));
    const std::vector<uint8_t> record = Record([&](V_File& file) { return channel.WriteToFile(file); });
    // Three 32-bit header words, then one byte for each of the 129 × 129 cells.
    ASSERT_EQ(record.size(), 12u + 16641u);
    EXPECT_EQ(V_ReadU32(record.data()), 101u);

    V_TerrainCompositionChannel read;
    ASSERT_TRUE(ReadsExactly(record, [&](V_File& file) { return read.ReadFromFile(&m_Terrain, file); }));
    EXPECT_EQ(read.GetNumTilesAcrossPerComposition(), 2u);
    // Steps of 2 up to tile 256 visit each cell once, including the last row and column.
    for (uint32_t y = 0; y < 258; y += 2)
        for (uint32_t x = 0; x < 258; x += 2)
            ASSERT_EQ(read.GetCompositionAtTile(x, y), channel.GetCompositionAtTile(x, y)) << x << ", " << y;
}

// The first version kept one key less each way: it fills the first 128 cells of the first 128 rows.
TEST_F(V_TerrainCompositionChannelTest, Version100FillsAllButTheLastRowAndColumn)
{
    std::vector<uint8_t> record = Words({100, 2, 2});
    // Keys run from 1 to 251 and are never 0, so a filled cell can't be mistaken for an untouched
    // one. Since 251 is not a multiple of the row length, neighbouring rows differ too.
    for (uint32_t i = 0; i < 128 * 128; ++i)
        record.push_back(static_cast<uint8_t>(i % 251 + 1));
    V_TerrainCompositionChannel channel;
    ASSERT_TRUE(ReadsExactly(record, [&](V_File& file) { return channel.ReadFromFile(&m_Terrain, file); }));
    EXPECT_EQ(channel.GetCompositionAtTile(0, 0), 1);
    EXPECT_EQ(channel.GetCompositionAtTile(2, 0), 2);
    // Key 128 of the record opens the second row, which shows that rows are 128 keys long in the
    // record although the channel has 129 columns.
    EXPECT_EQ(channel.GetCompositionAtTile(0, 2), 128 % 251 + 1);
    EXPECT_EQ(channel.GetCompositionAtTile(254, 254), (128 * 128 - 1) % 251 + 1);
    EXPECT_EQ(channel.GetCompositionAtTile(256, 0), 0);
    EXPECT_EQ(channel.GetCompositionAtTile(0, 256), 0);
}

TEST_F(V_TerrainCompositionChannelTest, BadRecordsAreRefused)
{
    const std::vector<uint8_t> valid = Record(
        [&](V_File& file)
        {
            V_TerrainCompositionChannel channel;
            return channel.Init(&m_Terrain, 1.0f, 256.0f, 256.0f, 4, 4) && channel.WriteToFile(file);
        });
    // Versions on either side of 100 and 101, a cell size of zero in each direction, and a header
    // that ends after two words.
    std::vector<std::vector<uint8_t>> bad = {Words({102, 2, 2}), Words({99, 2, 2}), Words({101, 0, 2}),
                                             Words({101, 2, 0}), Words({101, 2})};
    // A good header with the last key missing: a short read must fail rather than leave the cell
    // at a default.
    bad.emplace_back(valid.begin(), valid.end() - 1);
    for (size_t i = 0; i < bad.size(); ++i)
    {
        V_TerrainCompositionChannel channel;
        EXPECT_FALSE(ReadRecord(bad[i], [&](V_File& file) { return channel.ReadFromFile(&m_Terrain, file); })) << i;
    }
}

TEST_F(V_TerrainCompositionChannelTest, TypeValuesByKeyAtAPosition)
{
    V_TerrainInitParams params;
    params.AddCompositionType(3, 300);
    params.AddCompositionType(200, 2000);
    params.m_TerrainSetID = 12;
    m_Terrain.SetTerrainSet(params);
    ASSERT_TRUE(m_Terrain.GetCompositionChannel().Init(&m_Terrain, 1.0f, 256.0f, 256.0f, 2, 2));
    m_Terrain.SetComposition(10, 10, 3);
    // Offsets 20.5 and 10.5 fall in cell (10, 5), next to nothing set by the previous line, which
    // wrote cell (5, 5). The lookups below use other points of the same two cells.
    m_Terrain.SetCompositionAt(-50.0f + 20.5f, 20.0f + 10.5f, 200);
    EXPECT_EQ(m_Terrain.GetTerrainSetID(), 12u);
    EXPECT_EQ(m_Terrain.GetCompositionTypeValueAt(-50.0f + 11.0f, 20.0f + 11.0f), 300u);
    EXPECT_EQ(m_Terrain.GetCompositionTypeValueAt(-50.0f + 21.0f, 20.0f + 11.0f), 2000u);
    // A key the terrain set does not define answers 0.
    m_Terrain.SetComposition(40, 40, 77);
    EXPECT_EQ(m_Terrain.GetCompositionTypeValueAt(-50.0f + 40.0f, 20.0f + 40.0f), 0u);
    EXPECT_EQ(m_Terrain.GetNumTilesAcrossPerComposition(), 2u);
}

TEST(V_TerrainInitParams, CompositionKeysAreUnique)
{
    V_TerrainInitParams params;
    params.AddCompositionType(5, 1);
    // The expected text has to be registered before the call that raises the assertion.
    VorneTest::ExpectAssertion(u"pCompositionType->m_CompositionKey != compositionTypeKey");
    params.AddCompositionType(5, 2);
    // The assertion reports the duplicate but does not reject it: once it is passed, the second
    // entry is still appended.
    EXPECT_EQ(params.m_CompositionTypes.GetSize(), 2u);
}

TEST_F(V_TerrainCompositionChannelTest, ExtensionRecords)
{
    // The empty record that terrains write, and that a reader takes without touching its channel.
    V_TerrainExtensionChannel empty;
    const std::vector<uint8_t> emptyRecord = Record([&](V_File& file) { return empty.WriteToFile(file); });
    EXPECT_EQ(emptyRecord, Words({100, 0, 0}));
    V_TerrainExtensionChannel read;
    ASSERT_TRUE(ReadsExactly(emptyRecord, [&](V_File& file) { return read.ReadFromFile(&m_Terrain, file); }));
    // The channel was never initialised, and a record with zero cell sizes leaves it with no
    // cells.
    EXPECT_EQ(read.GetNumExtensionsAcross(), 0u);

    // 4 × 4 cells over 256 tiles: 64 × 64 model IDs.
    V_TerrainExtensionChannel channel;
    ASSERT_TRUE(channel.Init(&m_Terrain, 1.0f, 256.0f, 256.0f, 4, 4));
    EXPECT_EQ(channel.GetNumExtensionsAcross(), 64u);
    // Unset cells hold the largest unsigned value, not 0.
    EXPECT_EQ(channel.GetExtensionModelIDAtTile(0, 0), V_MAX_ULONG);
    // With 4 tiles per cell, tile (5, 9) lies in cell (1, 2), whose first tile is (4, 8).
    channel.SetExtensionModelIDAtTile(5, 9, 42);
    // An x offset of 300 is past the 256-tile edge and is held to the last column; 255 is in the
    // last row anyway, so this sets cell (63, 63).
    channel.SetExtensionModelIDAt(-50.0f + 300.0f, 20.0f + 255.0f, 43);
    channel.SetExtensionCharAtTile(5, 9, 'k');
    EXPECT_EQ(channel.GetExtensionModelIDAtTile(4, 8), 42u);
    EXPECT_EQ(channel.GetExtensionModelIDAtTile(252, 252), 43u);
    EXPECT_EQ(channel.GetExtensionCharAt(-50.0f + 6.0f, 20.0f + 10.0f), 'k');
    const std::vector<uint8_t> record = Record([&](V_File& file) { return channel.WriteToFile(file); });
    // The same 12-byte header, then 64 × 64 model IDs of 4 bytes each.
    ASSERT_EQ(record.size(), 12u + 16384u);
    ASSERT_TRUE(ReadsExactly(record, [&](V_File& file) { return read.ReadFromFile(&m_Terrain, file); }));
    EXPECT_EQ(read.GetExtensionModelIDAtTile(4, 8), 42u);
    EXPECT_EQ(read.GetExtensionModelIDAtTile(255, 255), 43u);
    EXPECT_EQ(read.GetExtensionModelIDAtTile(0, 0), V_MAX_ULONG);
    // Characters are not stored.
    EXPECT_EQ(read.GetExtensionCharAtTile(5, 9), 0);

    V_TerrainExtensionChannel refused;
    // Dropping two bytes cuts the last model ID in half.
    EXPECT_FALSE(ReadRecord(std::vector<uint8_t>(record.begin(), record.end() - 2),
                            [&](V_File& file) { return refused.ReadFromFile(&m_Terrain, file); }));
    // Version 101 is valid for composition records but not for extension records, which number
    // their versions separately.
    EXPECT_FALSE(ReadRecord(Words({101, 0, 0}), [&](V_File& file) { return refused.ReadFromFile(&m_Terrain, file); }));
}
