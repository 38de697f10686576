/*
 * Writes layers of raised patches to memory and reads them back, checking the bytes, the reader's
 * end position and the patch that results. WriteLayer and ReadLayer do the file work for the
 * tests. RawPatchRecord builds an older, uncompressed record by hand, since the writer gives only
 * compressed ones here. The last test cuts and alters a good block; it depends on refused loads
 * returning their layer to the manager's small pool, which the fixture sets up and shuts down
 * around each test.
 */
#include "HyperTerrainFixture.h"

#include "sampledata/common/LittleEndianBuffer.h"

#include <gtest/gtest.h>

#include <vector>

using HyperTerrainTest::HyperTerrainFixture;

namespace
{
using Bytes = std::vector<uint8_t>;

// The bytes are copied into the vector before the file is abandoned and closed, because
// GetMemoryData points into memory that belongs to the file.
Bytes WriteLayer(V_HyperTerrain2Layer& layer)
{
    V_File file;
    EXPECT_TRUE(file.OpenMemoryForWrite(u"layer"));
    EXPECT_TRUE(layer.Write(file));
    uint32_t size = 0;
    file.GetSize(size);
    Bytes bytes(file.GetMemoryData(), file.GetMemoryData() + size);
    file.AbandonWriting();
    file.Close();
    return bytes;
}

// The loaded layer (null when the block is refused) and where the reader stopped.
V_HyperTerrain2Layer* ReadLayer(const Bytes& bytes, V_Terrain* pTerrain, int64_t* pEnd = nullptr)
{
    V_File file;
    EXPECT_TRUE(file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"layer"));
    V_HyperTerrain2Layer* pLayer = V_HyperTerrain2Manager::GetLayer(V_HyperTerrain2Manager::LoadLayer(file, pTerrain));
    // The position is taken after a refusal too, so a caller that passes pEnd must check the layer
    // before trusting where the reader stopped.
    if (pEnd)
        file.GetPosition(*pEnd);
    return pLayer;
}

// A version-1.0 patch record of size 2 at (x0, y0): 289 raw vertices whose animated and current heights differ from
// the target.
Bytes RawPatchRecord(float x0, float y0)
{
    // The fields up to the vertex count take 72 bytes: the size sits at offset 12, the width at
    // 16, the vertices across at 60 and the count at 68. The refusal cases below patch these same
    // offsets.
    LittleEndianBuffer out;
    for (float value : {1.0f, x0, y0})
        out.AppendF32(value);
    out.AppendI32(2);
    for (float value : {2.0f, 2.0f, x0, y0 + 2.0f, x0 + 2.0f, y0, x0 + 1.0f, y0 + 1.0f, 0.5f, 7.0f, 3.0f})
        out.AppendF32(value);
    out.AppendU32(17);
    out.AppendU32(17);
    out.AppendU32(289);
    for (uint32_t i = 0; i < 289; ++i)
    {
        out.AppendF32(1.0f);
        out.AppendF32(0.75f);
        out.AppendF32(0.5f);
        out.AppendF32(0.0f);
        // The index is added to the colour, so a test can tell which vertex it got: index 1 reads
        // 0xFF102031.
        out.AppendU32(0xFF102030u + i);
    }
    out.AppendU32(V_HYPER_TERRAIN_NO_TEXTURE);
    out.AppendI32(4);
    out.AppendU32(50);
    out.AppendF32(9.0f);
    out.AppendF32(123.0f);
    return out.GetBytes();
}
} // namespace

using V_HyperTerrain2Block = HyperTerrainFixture;

TEST_F(V_HyperTerrain2Block, RaisedPatchesRoundTripAtVersionTwo)
{
    V_Terrain* pTerrain = FlatTerrain();
    V_HyperTerrain2Layer* pLayer = NewLayer(pTerrain);
    // An empty layer is eight bytes: the float 1.0 in little-endian order, then a patch count of
    // zero.
    EXPECT_EQ(WriteLayer(*pLayer), Bytes({0, 0, 0x80, 0x3F, 0, 0, 0, 0}));

    V_HyperTerrain2* pRaised = pLayer->CreatePatch(8.0f, 8.0f, 2, 0.0f, 5, 30, TerrainTest::GRASS_TEXTURE)->element;
    pLayer->CreatePatch(24.0f, 8.0f, 8, 0.0f, 6, 30, TerrainTest::ROCK_TEXTURE); // flat: not written
    pRaised->AdjustHeight(9.0f, 9.0f, 2.0f);
    pRaised->SetVertexColor(9.5f, 9.0f, 0x80112233u);
    pRaised->SetTexturePan(0.5f, 0.25f);
    const Bytes block = WriteLayer(*pLayer);
    // One record of size 2: the head (72 bytes), a compressed block of 289 × 12 bytes, the tail (20 bytes).
    ASSERT_GT(block.size(), 8u + 72u + 12u + 20u);
    EXPECT_EQ(block[4], 1u);
    const uint8_t* pHeader = block.data() + 8 + 72;
    // Bytes 4 to 7 of the 12-byte compression header hold the unpacked length, low byte first: 289
    // × 12 = 3468.
    EXPECT_EQ(pHeader[4] | pHeader[5] << 8 | pHeader[6] << 16 | pHeader[7] << 24, 3468);

    int64_t end = 0;
    V_HyperTerrain2Layer* pLoaded = ReadLayer(block, pTerrain, &end);
    ASSERT_TRUE(pLoaded);
    EXPECT_EQ(end, static_cast<int64_t>(block.size()));
    ASSERT_EQ(pLoaded->GetNumPatches(), 1u);
    const V_HyperTerrain2* pCopy = pLoaded->GetPatchAt(9.0f, 9.0f);
    ASSERT_TRUE(pCopy);
    EXPECT_EQ(pCopy->GetType(), 5);
    EXPECT_EQ(pCopy->GetTextureID(), static_cast<uint32_t>(TerrainTest::GRASS_TEXTURE));
    EXPECT_NE(pCopy->GetTexture(), V_INVALID_HANDLE);
    EXPECT_EQ(pCopy->GetVertexColor(9.5f, 9.0f), 0x80112233u);
    // Twelve bytes a vertex cannot hold the three separate heights and the colour of a raw vertex,
    // so the copy's animated and current heights are both compared with the original's target.
    EXPECT_FLOAT_EQ(pCopy->GetAnimatedHeight(9.0f, 9.0f), pRaised->GetTargetHeight(9.0f, 9.0f));
    EXPECT_FLOAT_EQ(pCopy->GetCurrentHeight(9.0f, 9.0f), pRaised->GetTargetHeight(9.0f, 9.0f));
    EXPECT_FALSE(pCopy->IsVisible());
    // Writing the loaded layer again must give identical bytes, which catches a field that is read
    // but lost, or changed on the way.
    EXPECT_EQ(WriteLayer(*pLoaded), block);
}

TEST_F(V_HyperTerrain2Block, ARawVersionOneRecordKeepsItsStoredHeights)
{
    V_Terrain* pTerrain = FlatTerrain();
    LittleEndianBuffer out;
    out.AppendF32(1.0f);
    out.AppendU32(1);
    const Bytes record = RawPatchRecord(16.0f, 8.0f);
    out.AppendBytes(record.data(), record.size());
    out.AppendU32(0xDEADBEEFu); // what follows the block in a level file
    int64_t end = 0;
    V_HyperTerrain2Layer* pLayer = ReadLayer(out.GetBytes(), pTerrain, &end);
    ASSERT_TRUE(pLayer);
    // The reader must stop right before the four marker bytes, or whatever follows the block in a
    // level would be read from the wrong place.
    EXPECT_EQ(end, static_cast<int64_t>(out.GetBytes().size() - 4));
    const V_HyperTerrain2* pPatch = pLayer->GetPatchAt(16.0f, 8.0f);
    ASSERT_TRUE(pPatch);
    EXPECT_FLOAT_EQ(pPatch->GetTargetHeight(16.0f, 8.0f), 1.0f);
    EXPECT_FLOAT_EQ(pPatch->GetAnimatedHeight(16.0f, 8.0f), 0.75f);
    EXPECT_FLOAT_EQ(pPatch->GetCurrentHeight(16.0f, 8.0f), 0.5f);
    EXPECT_EQ(pPatch->GetVertexColor(16.125f, 8.0f), 0xFF102031u);
    // The stored centre and radius stay; the normal's z comes from the terrain.
    EXPECT_FLOAT_EQ(pPatch->GetRadius(), 3.0f);
    EXPECT_FLOAT_EQ(pPatch->GetCenter().z, 0.5f);
    EXPECT_FLOAT_EQ(pPatch->GetNormalZ(), 0.75f);
    EXPECT_FLOAT_EQ(pPatch->GetReserved(), 9.0f);
}

TEST_F(V_HyperTerrain2Block, CutOrInconsistentBlocksAreRefused)
{
    V_Terrain* pTerrain = FlatTerrain();
    V_HyperTerrain2Layer* pLayer = NewLayer(pTerrain);
    pLayer->CreatePatch(8.0f, 8.0f, 2, 1.0f, 5, 30, V_HYPER_TERRAIN_NO_TEXTURE);
    pLayer->CreatePatch(16.0f, 8.0f, 2, 1.0f, 5, 30, V_HYPER_TERRAIN_NO_TEXTURE);
    const Bytes block = WriteLayer(*pLayer);
    // Empties the pool so that the count checked after each cut starts from zero; pLayer must not
    // be used from here on.
    V_HyperTerrain2Manager::ResetAll();
    // Cuts at every length, including inside the second record, where the first patch has already
    // been read and must go away with its layer.
    for (size_t cut = 0; cut < block.size(); ++cut)
    {
        EXPECT_EQ(ReadLayer(Bytes(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(cut)), pTerrain), nullptr)
            << cut;
        ASSERT_EQ(V_HyperTerrain2Manager::GetNumLayersInUse(), 0u) << cut;
    }

    struct Case
    {
        const char* name;
        size_t offset; // into the first record
        uint32_t value;
    };
    // Each case changes one field and leaves the rest consistent. Vertices lie 0.125 apart, so
    // size 2 needs 17 across and size 3 would need 25; 46 is the largest size.
    const Case cases[] = {
        {"size 3 for a 17 × 17 grid", 12, 3},
        {"size 0", 12, 0},
        {"size past the largest", 12, 47},
        {"vertices across", 60, 16},
        {"vertex count", 68, 288},
        {"origin off the terrain", 4, 0x43800000u}, // 256.0
        {"width", 16, 0x40400000u},                 // 3.0
    };
    for (const Case& c : cases)
    {
        Bytes bad = block;
        for (int i = 0; i < 4; ++i)
            bad[8 + c.offset + i] = static_cast<uint8_t>(c.value >> (8 * i));
        EXPECT_EQ(ReadLayer(bad, pTerrain), nullptr) << c.name;
    }
    // The count claims three patches while the block holds two, so reading the third runs into the
    // end.
    Bytes tooMany = block;
    tooMany[4] = 3;
    EXPECT_EQ(ReadLayer(tooMany, pTerrain), nullptr);
    // More blocks were refused above than the manager has layers, so this load also fails if
    // refusals keep theirs.
    EXPECT_NE(ReadLayer(block, pTerrain), nullptr);
}
