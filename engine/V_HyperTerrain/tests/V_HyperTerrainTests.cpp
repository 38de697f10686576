#include "HyperTerrainFixture.h"
#include "PeakMemory.h"

#include "sampledata/terrain/HyperTerrainRecordWriter.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <vector>

using HyperTerrainTest::HyperTerrainFixture;

using V_HyperTerrainGrid = HyperTerrainFixture;
using V_HyperTerrainRecord = HyperTerrainFixture;

namespace
{
using Bytes = std::vector<uint8_t>;

// Reads the bytes, followed by a four-byte marker, with the reader given; unread gets what it left of them.
bool ReadFromBytes(const Bytes& bytes, const std::function<bool(V_File&)>& read, uint64_t& unread)
{
    Bytes marked = bytes;
    marked.insert(marked.end(), {0xAB, 0xCD, 0xEF, 0x01});
    V_File file;
    if (!file.OpenMemoryBytes(marked.data(), static_cast<uint32_t>(marked.size()), u"record.bin"))
        return false;
    const bool succeeded = read(file);
    V_GetRemainingBytes(file, unread);
    return succeeded;
}

bool ReadsCleanly(V_HyperTerrain& grid, const Bytes& bytes)
{
    uint64_t unread = 0;
    return ReadFromBytes(
               bytes, [&](V_File& file) { return grid.Read(file); }, unread) &&
           unread == 4;
}

bool SkipsCleanly(const Bytes& bytes)
{
    uint64_t unread = 0;
    return ReadFromBytes(
               bytes, [](V_File& file) { return V_HyperTerrain::SkipRecord(file); }, unread) &&
           unread == 4;
}

uint32_t IndexOf(const V_HyperTerrain& grid, uint32_t column, uint32_t row)
{
    return row * grid.GetNumVertsAcross() + column;
}
} // namespace

// ---- The grid ----------------------------------------------------------------------------------------------------

TEST_F(V_HyperTerrainGrid, CreationLaysTheGridOverTheTerrain)
{
    V_Terrain* pTerrain = FlatTerrain();
    ASSERT_TRUE(pTerrain);
    struct Case
    {
        uint32_t asked, used;
    };
    // Fewer than two vertices a tile edge would leave no cells, more than seven overflow the 16-bit indices.
    for (const Case c : {Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{7, 7}, Case{9, 7}})
    {
        SCOPED_TRACE(c.asked);
        V_HyperTerrain* pGrid = NewGrid(pTerrain, c.asked, 4);
        ASSERT_TRUE(pGrid);
        EXPECT_EQ(pGrid->GetVertsPerTileEdge(), c.used);
        EXPECT_EQ(pGrid->GetNumVertsAcross(), 64 * (c.used - 1) + 1);
        EXPECT_EQ(pGrid->GetNumVertices(), pGrid->GetNumVertsAcross() * pGrid->GetNumVertsDeep());
        EXPECT_FLOAT_EQ(pGrid->GetVertexSpacing(), 1.0f / static_cast<float>(c.used - 1));
        // Texture tiles are the terrain's 2 × 2-tile leaf nodes, all with the grass texture.
        ASSERT_EQ(pGrid->GetNumTextureTiles(), 32u * 32u);
        ASSERT_EQ(pGrid->GetNumTextures(), 1u);
        const HVHYPERTERRAINTEXTURE hGrass = pGrid->FindTexture(TerrainTest::GRASS_TEXTURE);
        ASSERT_TRUE(hGrass);
        EXPECT_EQ(pGrid->GetTextureTiles()[1023].m_hTexture, hGrass);
        const V_HyperTerrainVertex& last = pGrid->GetVertices()[pGrid->GetNumVertices() - 1];
        EXPECT_EQ(last.m_TargetLevel, 4);
        EXPECT_EQ(last.m_CurrentLevel, 4);
        EXPECT_EQ(last.m_PreviousLevel, 4);
        EXPECT_EQ(last.m_CreationMarker, 255);
        EXPECT_FLOAT_EQ(last.m_Offset, 0.01f);
        EXPECT_FLOAT_EQ(last.m_BaseHeight, pTerrain->GetHeightAt(64.0f, 64.0f));
        EXPECT_EQ(pGrid->GetUserValue(), 77u);
        EXPECT_EQ(pGrid->GetStoredLevel(), 3u);
        ASSERT_TRUE(V_HyperTerrainManager::Init()); // the next case from an empty pool
    }
}

TEST_F(V_HyperTerrainGrid, PositionsFindTheirVertexByTileAndFraction)
{
    V_HyperTerrain* pGrid = NewGrid(FlatTerrain());
    ASSERT_TRUE(pGrid);
    const uint32_t w = pGrid->GetNumVertsAcross(); // 385
    struct Case
    {
        float x, y;
        uint32_t index;
    };
    const Case cases[] = {
        {0.5f, 0.0f, 3},   // trunc(0.5 × 7)
        {0.999f, 0.0f, 6}, // the last step of a tile is the next tile's first column
        {1.0f, 0.0f, 6},   {2.0f, 1.5f, 12 + 9 * w}, {64.0f, 64.0f, pGrid->GetNumVertices() - 1},
        {64.5f, 0.0f, 0}, // past the last column: vertex 0, not a vertex of the next row
        {-0.5f, 3.0f, 0},  {3.0f, 1000.0f, 0},       {std::nanf(""), 1.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pGrid->GetVertexIndexAt(c.x, c.y), c.index) << c.x << ", " << c.y;

    V_Vector position, last;
    pGrid->GetVertexPosition(pGrid->GetNumVertices() + 5, position);
    pGrid->GetVertexPosition(pGrid->GetNumVertices() - 1, last);
    EXPECT_FLOAT_EQ(position.x, 64.0f);
    EXPECT_FLOAT_EQ(position.y, 64.0f);
    EXPECT_FLOAT_EQ(position.z, last.z);
}

TEST_F(V_HyperTerrainGrid, LevelsSpanTheHeightsAndAnimateInSteps)
{
    V_HyperTerrain* pGrid = NewGrid(FlatTerrain());
    ASSERT_TRUE(pGrid);
    EXPECT_NEAR(pGrid->GetHeightLevel(10), 1.0f, 1e-4f);
    EXPECT_NEAR(pGrid->GetHeightLevel(255), 25.5f, 1e-3f);

    V_HyperTerrainVertex* pVertices = pGrid->GetVertices();
    pVertices[0].m_CurrentLevel = 3;
    pVertices[0].m_TargetLevel = 5;
    pVertices[1].m_CurrentLevel = 10;
    pVertices[1].m_TargetLevel = 5;
    pGrid->ClearDirty();
    // Step time 100 (the time starts where the pool's object last animated): nothing 100 ms on, three steps 300 on.
    const uint32_t start = pGrid->GetLastAnimationTime();
    pGrid->AnimateHeights(start + 100);
    EXPECT_EQ(pVertices[0].m_CurrentLevel, 3);
    EXPECT_FALSE(pGrid->IsDirty());
    pGrid->AnimateHeights(start + 300);
    EXPECT_EQ(pVertices[0].m_CurrentLevel, 5);
    EXPECT_EQ(pVertices[1].m_CurrentLevel, 7);
    EXPECT_TRUE(pGrid->IsDirty());
    EXPECT_EQ(pGrid->GetLastAnimationTime(), start + 300);

    // A step time of 0 reaches every target at once.
    pGrid->SetAnimationStepTime(0);
    pVertices[2].m_TargetLevel = 250;
    pGrid->AnimateHeights(start + 301);
    EXPECT_EQ(pVertices[1].m_CurrentLevel, 5);
    EXPECT_EQ(pVertices[2].m_CurrentLevel, 250);
}

TEST_F(V_HyperTerrainGrid, NewHeightBoundsKeepTheTargetHeightsTheyCan)
{
    V_HyperTerrain* pGrid = NewGrid(FlatTerrain());
    ASSERT_TRUE(pGrid);
    V_HyperTerrainVertex* pVertices = pGrid->GetVertices();
    pVertices[0].m_TargetLevel = 10; // 1.0
    pVertices[1].m_TargetLevel = 200;

    pGrid->SetMaxHeight(25.5f);
    EXPECT_EQ(pVertices[0].m_TargetLevel, 10);
    EXPECT_EQ(pVertices[1].m_TargetLevel, 200);
    EXPECT_EQ(pVertices[1].m_CurrentLevel, 200);

    // Twice the range: level 5 is the first at 1.0 or above.
    pGrid->SetMaxHeight(51.0f);
    EXPECT_EQ(pVertices[0].m_TargetLevel, 5);
    EXPECT_EQ(pVertices[0].m_CurrentLevel, 5);

    // Every level at the highest height: every vertex goes to level 0.
    pGrid->SetMinHeight(51.0f);
    EXPECT_EQ(pVertices[0].m_TargetLevel, 0);
    EXPECT_EQ(pVertices[1].m_TargetLevel, 0);
    EXPECT_FLOAT_EQ(pGrid->GetHeightLevel(255), 51.0f);
}

TEST_F(V_HyperTerrainGrid, NormalsUseTheVertexItselfAtTheGridEdge)
{
    V_HyperTerrain* pGrid = NewGrid(FlatTerrain());
    ASSERT_TRUE(pGrid);
    pGrid->SetLOD(0);
    V_HyperTerrainVertex* pVertices = pGrid->GetVertices();
    // A step down to the east at the first column: its left neighbour is itself.
    pVertices[IndexOf(*pGrid, 0, 5)].m_Offset = 1.0f;
    V_Vector normal;
    pGrid->GetNormal(IndexOf(*pGrid, 0, 5), normal);
    const V_Vector expected = [&]
    {
        V_Vector v(1.0f - 0.01f, 0.0f, pGrid->GetNormalZ());
        v.Normalize();
        return v;
    }();
    EXPECT_NEAR(normal.x, expected.x, 0.01f);
    EXPECT_NEAR(normal.y, 0.0f, 1e-6f);
    EXPECT_NEAR(normal.z, expected.z, 0.01f);
    // A flat interior vertex points straight up.
    pGrid->GetCurrentNormal(IndexOf(*pGrid, 20, 20), normal);
    EXPECT_NEAR(normal.z, 1.0f, 0.01f);
}

TEST_F(V_HyperTerrainGrid, ATextureTileIsVisibleWhereAVertexStandsAboveItsBase)
{
    // Level 0 one unit under the base: nothing stands above it.
    V_HyperTerrain* pGrid = V_HyperTerrainManager::GetGrid(
        V_HyperTerrainManager::Create(FlatTerrain(), 7, 24.5f, -1.0f, 0, 0, 100, 0, TerrainTest::GRASS_TEXTURE));
    ASSERT_TRUE(pGrid);
    pGrid->UpdateTextureTileVisibility();
    EXPECT_FALSE(pGrid->IsTextureTileVisible(10.0f, 10.0f));
    // One vertex of the texture tile of tiles (10..11, 10..11) raised: that texture tile alone.
    pGrid->GetVertices()[pGrid->GetVertexIndexAt(11.5f, 10.5f)].m_TargetLevel = 100;
    pGrid->UpdateTextureTileVisibility();
    EXPECT_TRUE(pGrid->IsTextureTileVisible(10.0f, 10.0f));
    EXPECT_TRUE(pGrid->IsTextureTileVisible(11.9f, 11.9f));
    EXPECT_FALSE(pGrid->IsTextureTileVisible(12.0f, 10.0f));
    EXPECT_FALSE(pGrid->IsTextureTileVisible(10.0f, 8.0f));
    pGrid->SetTextureTileVisible(12.0f, 10.0f, 1);
    EXPECT_TRUE(pGrid->IsTextureTileVisible(13.0f, 11.0f));
}

TEST_F(V_HyperTerrainGrid, TexturesAreListedOnceAndGivenToTilesAndBlocks)
{
    V_HyperTerrain* pGrid = NewGrid(FlatTerrain());
    ASSERT_TRUE(pGrid);
    const HVHYPERTERRAINTEXTURE hGrass = pGrid->FindTexture(TerrainTest::GRASS_TEXTURE);
    const HVHYPERTERRAINTEXTURE hRock = pGrid->AddTextureByID(TerrainTest::ROCK_TEXTURE);
    ASSERT_TRUE(hRock);
    EXPECT_EQ(pGrid->AddTextureByID(TerrainTest::ROCK_TEXTURE), hRock);
    EXPECT_EQ(pGrid->AddTexture(V_TextureManager::LoadTexture(TerrainTest::ROCK_TEXTURE)), hRock);
    EXPECT_EQ(pGrid->GetNumTextures(), 2u);

    // World (5, 3) lies in texture tile 1 × 32 + 2.
    pGrid->SetTextureAt(5.0f, 3.0f, hRock);
    EXPECT_EQ(pGrid->GetTextureTiles()[34].m_hTexture, hRock);
    EXPECT_EQ(pGrid->GetTextureTiles()[34].m_ResourceID, uint32_t(TerrainTest::ROCK_TEXTURE));
    EXPECT_EQ(pGrid->GetTextureTiles()[35].m_hTexture, hGrass);

    // Eight blocks of 4 × 4 texture tiles a row: block 9 starts at texture tile 4 + 4 × 32.
    pGrid->SetTextureBlockAt(12.0f, 9.0f, hRock);
    for (uint32_t row = 0; row < 4; ++row)
    {
        EXPECT_EQ(pGrid->GetTextureTiles()[132 + 32 * row].m_hTexture, hRock) << row;
        EXPECT_EQ(pGrid->GetTextureTiles()[135 + 32 * row].m_hTexture, hRock) << row;
        EXPECT_EQ(pGrid->GetTextureTiles()[136 + 32 * row].m_hTexture, hGrass) << row;
    }
    EXPECT_EQ(pGrid->GetTextureTiles()[260].m_hTexture, hGrass);
    EXPECT_EQ(pGrid->GetTextureTileIndexAt(-1.0f, 5.0f), 0u);
    EXPECT_EQ(pGrid->GetTextureTileIndexAt(5.0f, 64.0f), 0u);
}

TEST_F(V_HyperTerrainGrid, ThePoolHoldsSixteenGrids)
{
    V_Terrain* pTerrain = FlatTerrain(32.0f, 32.0f);
    std::vector<HVHYPERTERRAINGRID> grids;
    for (uint32_t i = 0; i < V_HYPER_TERRAIN_NUM_GRIDS; ++i)
        grids.push_back(V_HyperTerrainManager::Create(pTerrain, 2, 1.0f, 0.0f, 0, 0, 10, i, 0));
    for (HVHYPERTERRAINGRID hGrid : grids)
        ASSERT_TRUE(hGrid);
    EXPECT_FALSE(V_HyperTerrainManager::Create(pTerrain, 2, 1.0f, 0.0f, 0, 0, 10, 0, 0));
    V_HyperTerrainManager::Destroy(grids[3]);
    V_HyperTerrainManager::Destroy(grids[3]); // no longer out: nothing
    EXPECT_EQ(V_HyperTerrainManager::GetNumGridsInUse(), 15u);
    EXPECT_TRUE(V_HyperTerrainManager::Create(pTerrain, 2, 1.0f, 0.0f, 0, 0, 10, 0, 0));
    V_HyperTerrainManager::HideAll();
    EXPECT_FALSE(V_HyperTerrainManager::GetGrid(grids[0])->IsShown());
    V_HyperTerrainManager::SetFirstLODLevel(4);
    EXPECT_EQ(V_HyperTerrainManager::GetGrid(grids[0])->GetFirstLODLevel(), V_HYPER_TERRAIN_COARSEST_LOD);
    // A second start begins from an empty pool.
    ASSERT_TRUE(V_HyperTerrainManager::Init());
    EXPECT_EQ(V_HyperTerrainManager::GetNumGridsInUse(), 0u);
}

// ---- The record of older level files -----------------------------------------------------------------------------

TEST_F(V_HyperTerrainRecord, BothVersionsReadToTheirLastByte)
{
    for (uint32_t version : {100u, 101u})
    {
        SCOPED_TRACE(version);
        HyperTerrainRecordWriter writer;
        writer.version = version;
        writer.textureIDs = {TerrainTest::ROCK_TEXTURE};
        writer.levels.assign(200, 10);
        writer.visibility.assign(16, 0);
        writer.visibility[5] = 1;
        const Bytes record = writer.Build();
        ASSERT_EQ(record.size(), writer.Size());
        V_HyperTerrain grid;
        ASSERT_TRUE(ReadsCleanly(grid, record));
        EXPECT_TRUE(SkipsCleanly(record));
        EXPECT_EQ(grid.GetNumVertices(), 49u * 49u);
        EXPECT_EQ(grid.GetNumTextureTiles(), 16u);
        EXPECT_EQ(grid.GetUserValue(), 77u);
        EXPECT_EQ(grid.GetStoredFlag(), 1u);
        EXPECT_EQ(grid.GetAnimationStepTime(), 100u);
        EXPECT_EQ(grid.GetVertices()[199].m_TargetLevel, 10);
        // The stored level table is ignored: the levels follow from the two heights.
        EXPECT_NEAR(grid.GetHeightLevel(10), 1.0f, 1e-4f);
        EXPECT_NEAR(grid.GetTargetHeightAt(0.0f, 0.0f), 1.01f, 1e-4f);
        // Version 100 has no visibility bytes: every texture tile is visible.
        EXPECT_TRUE(grid.IsTextureTileVisible(2.0f, 2.0f));
        EXPECT_EQ(grid.IsTextureTileVisible(0.0f, 0.0f), version == 100);
    }
}

TEST_F(V_HyperTerrainRecord, TexturesBindByTheirIdentifiers)
{
    HyperTerrainRecordWriter writer;
    writer.textureIDs = {TerrainTest::ROCK_TEXTURE, TerrainTest::ROCK_TEXTURE, TerrainTest::GRASS_TEXTURE};
    writer.tileTextureIDs = {TerrainTest::GRASS_TEXTURE, 55, TerrainTest::ROCK_TEXTURE};
    V_HyperTerrain grid;
    ASSERT_TRUE(ReadsCleanly(grid, writer.Build()));
    // One entry per texture: the second rock reference is given back.
    EXPECT_EQ(grid.GetNumTextures(), 2u);
    EXPECT_EQ(grid.GetTextureTiles()[0].m_hTexture, grid.FindTexture(TerrainTest::GRASS_TEXTURE));
    EXPECT_EQ(grid.GetTextureTiles()[1].m_hTexture, nullptr) << "no texture of ID 55 in the list";
    EXPECT_EQ(grid.GetTextureTiles()[1].m_ResourceID, 55u);
    EXPECT_EQ(grid.GetTextureTiles()[2].m_hTexture, grid.FindTexture(TerrainTest::ROCK_TEXTURE));
    EXPECT_EQ(grid.GetTextureTiles()[3].m_hTexture, grid.FindTexture(TerrainTest::ROCK_TEXTURE));
}

TEST_F(V_HyperTerrainRecord, CutOrInconsistentRecordsAreRefused)
{
    HyperTerrainRecordWriter writer;
    const Bytes record = writer.Build();
    for (size_t cut = 0; cut < record.size(); cut += (cut < 64 || record.size() - cut < 1200) ? 1 : 97)
    {
        const Bytes part(record.begin(), record.begin() + cut);
        V_HyperTerrain grid;
        V_File file;
        ASSERT_TRUE(file.OpenMemoryBytes(part.data(), static_cast<uint32_t>(part.size()), u"record.bin"));
        EXPECT_FALSE(grid.Read(file)) << cut;
        EXPECT_EQ(grid.GetNumVertices(), 0u) << cut;
        V_File again;
        ASSERT_TRUE(again.OpenMemoryBytes(part.data(), static_cast<uint32_t>(part.size()), u"record.bin"));
        EXPECT_FALSE(V_HyperTerrain::SkipRecord(again)) << cut;
    }

    // Fields that keep the layout but do not describe one grid: read past, never kept.
    const uint32_t p = writer.TileFieldsOffset(), q = writer.TextureFieldsOffset();
    struct Case
    {
        const char* name;
        uint32_t offset;
        uint32_t value;
        bool samePlace = true; // the visibility bytes, counted from the texture-tile size, stay as many
    };
    const Case cases[] = {
        {"vertices across", 20, 50},
        {"rows", 24, 48},
        {"zero grid resolution", p, 0},
        {"tile count", p + 4, 63},
        {"tiles across", p + 8, 9},
        {"vertices a tile", p + 16, 48},
        {"eight vertices a tile edge", p + 20, 8},
        {"one vertex a tile edge", p + 24, 1},
        {"tiles a texture tile", q, 5},
        {"three tiles across a texture tile", q + 4, 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes broken = record;
        V_WriteU32(broken.data() + c.offset, c.value);
        V_HyperTerrain grid;
        EXPECT_FALSE(ReadsCleanly(grid, broken));
        EXPECT_EQ(SkipsCleanly(broken), c.samePlace);
    }
    for (uint32_t version : {99u, 102u})
    {
        Bytes other = record;
        V_WriteU32(other.data(), version);
        V_HyperTerrain grid;
        EXPECT_FALSE(ReadsCleanly(grid, other)) << version;
        EXPECT_FALSE(SkipsCleanly(other)) << version;
    }
    // A count beyond the bytes left is refused before anything is allocated.
    Bytes huge = record;
    V_WriteU32(huge.data() + 16, 0x7FFFFFFFu);
    V_HyperTerrain grid;
    EXPECT_FALSE(ReadsCleanly(grid, huge));
    EXPECT_FALSE(SkipsCleanly(huge));
}

TEST_F(V_HyperTerrainRecord, AWorldSizeTheVisibilityBytesCannotHoldIsRefusedBeforeItIsAllocated)
{
    // The visibility flags are counted from the world size, two floats nothing else checks: 32,768 across and deep
    // claim 256 MiB of flags in a record of a few kilobytes.
    HyperTerrainRecordWriter writer;
    Bytes record = writer.Build();
    for (const uint32_t offset : {4u, 8u})
        V_WriteU32(record.data() + offset, std::bit_cast<uint32_t>(32768.0f));
    const VorneTest::PeakMemoryProbe memory;
    V_HyperTerrain grid;
    EXPECT_FALSE(ReadsCleanly(grid, record));
    EXPECT_FALSE(SkipsCleanly(record));
    EXPECT_LT(memory.GrowthBytes(), 32u << 20);
    EXPECT_EQ(grid.GetNumVertices(), 0u);
}

// Less than one texture tile across: no visibility bytes follow the flag. Such a record is read past, not kept.
TEST_F(V_HyperTerrainRecord, ANarrowGridHasNoVisibilityBytes)
{
    HyperTerrainRecordWriter writer;
    writer.tilesAcross = 1;
    const Bytes record = writer.Build();
    ASSERT_EQ(writer.NumTextureTiles(), 0u);
    EXPECT_TRUE(SkipsCleanly(record));
    V_HyperTerrain grid;
    EXPECT_FALSE(ReadsCleanly(grid, record));
}

TEST_F(V_HyperTerrainRecord, AGridFromAFileLiesOverATerrainOfItsTiles)
{
    HyperTerrainRecordWriter writer;
    writer.tilesAcross = writer.tilesDeep = 32;
    const Bytes record = writer.Build();
    V_Terrain* pTerrain = FlatTerrain(32.0f, 32.0f);
    V_File file;
    ASSERT_TRUE(file.OpenMemoryBytes(record.data(), static_cast<uint32_t>(record.size()), u"record.bin"));
    const HVHYPERTERRAINGRID hGrid = V_HyperTerrainManager::CreateFromFile(file, pTerrain);
    V_HyperTerrain* pGrid = V_HyperTerrainManager::GetGrid(hGrid);
    ASSERT_TRUE(pGrid);
    EXPECT_EQ(pGrid->GetTerrain(), pTerrain);
    EXPECT_NE(pGrid->GetPositionVertexBuffer(), V_INVALID_HANDLE);
    EXPECT_NE(pGrid->GetIndexBuffer(3), V_INVALID_HANDLE);
    EXPECT_NE(pGrid->GetMaterial(), V_INVALID_HANDLE);
    V_HyperTerrainManager::Destroy(hGrid);
    EXPECT_EQ(V_HyperTerrainManager::GetNumGridsInUse(), 0u);

    // Over a terrain of other tile counts the grid would be drawn out of its bounds: refused, the object given back.
    V_File other;
    ASSERT_TRUE(other.OpenMemoryBytes(record.data(), static_cast<uint32_t>(record.size()), u"record.bin"));
    EXPECT_FALSE(V_HyperTerrainManager::CreateFromFile(other, FlatTerrain(64.0f, 32.0f)));
    EXPECT_EQ(V_HyperTerrainManager::GetNumGridsInUse(), 0u);
}
