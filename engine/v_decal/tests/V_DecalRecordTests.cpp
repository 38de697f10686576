#include "RecordFile.h"

#include "v_decal/V_Decal.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LittleEndian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// A decal whose every record field holds a value of its own, so that a field written in the wrong place shows.
void FillEveryRecordField(V_Decal& d)
{
    float f = 1.25f;
    const auto next = [&f] { return f += 0.5f; };
    uint32_t u = 100;
    d.m_Scale = V_Vector(next(), next(), next(), next());
    d.m_LastScale = V_Vector(next(), next(), next(), next());
    d.m_Position = V_Vector(next(), next(), next(), next());
    d.m_LastPosition = V_Vector(next(), next(), next(), next());
    d.m_Rotation = 0.75f;
    d.m_LastRotation = next();
    d.m_CurrentAlpha = next();
    d.m_Alpha = next();
    for (float* pair : {d.m_Size, d.m_LastSize, d.m_StartSize, d.m_EndSize})
        pair[0] = next(), pair[1] = next();
    for (uint32_t* time : {&d.m_StartTime, &d.m_FadeInDelay, &d.m_FadeInDuration, &d.m_FadeOutStart,
                           &d.m_FadeOutDuration, &d.m_SizeChangeDelay, &d.m_SizeChangeDuration})
        *time = u += 7;
    d.m_DiffuseColor = V_Color(0x80402010u);
    d.m_SpecularColor = V_Color(0x01020304u);
    d.m_DrawOrder = -5;
    d.m_Priority = 42;
    // Flags the other way round from their defaults.
    d.m_IsAlwaysDrawn = false;
    d.m_SpareFlag = true;
    d.m_IsExpired = true;
    d.m_FadeOutNow = true;
    d.m_BlendsWithTerrainDiffuse = false;
    d.m_MayLieOverWater = true;
    d.m_IsOnWaterSurface = true;
    d.m_IsMature = true;
    d.m_HasNoHeightLimit = true;
    d.m_BlendsWithTerrainSpecular = false;
    d.m_IsChanged = false;
    d.m_IsValid = false;
    for (uint32_t* tile :
         {&d.m_TileStartX, &d.m_TileStartY, &d.m_ClipOffsetX, &d.m_ClipOffsetY, &d.m_TileCountAcross, &d.m_TileCountUp,
          &d.m_DrawStartX, &d.m_DrawStartY, &d.m_DrawOffsetX, &d.m_DrawOffsetY, &d.m_DrawCountAcross, &d.m_DrawCountUp})
        *tile = u += 3;
    for (float* factor : {&d.m_UScale, &d.m_VScale, &d.m_UOffset, &d.m_VOffset, &d.m_UPerTile, &d.m_VPerTile})
        *factor = next();
    d.m_BoundingBox.m_HalfDims = V_Vector(next(), next(), next(), next());
    d.m_BoundingBox.m_Centre = V_Vector(next(), next(), next(), next());
    d.m_HalfHeight = next();
    d.m_IsUpdating = false;
    d.m_IsVisible = false;
    d.m_IsDrawnThisFrame = true;
    d.m_IsAdditive = true;
}

std::vector<uint8_t> RecordOf(const V_Decal& decal)
{
    return VorneTest::Record([&](V_File& file) { return decal.Write(file); });
}

bool ReadInto(V_Decal& decal, const std::vector<uint8_t>& bytes)
{
    V_File file;
    return file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), u"decal") && decal.Read(file);
}

// The record of an older version: the version word, and the bytes of the fields that version lacks taken out.
std::vector<uint8_t> OlderRecord(std::vector<uint8_t> bytes, uint32_t version)
{
    if (version < 3)
        bytes.erase(bytes.begin() + 169);
    if (version < 2)
        bytes.erase(bytes.begin() + 168);
    V_WriteU32(bytes.data(), version);
    return bytes;
}
} // namespace

TEST(V_DecalRecord, VersionThreeRoundTripsEveryField)
{
    V_Decal source;
    FillEveryRecordField(source);
    const std::vector<uint8_t> bytes = RecordOf(source);
    ASSERT_EQ(bytes.size(), 284u);
    EXPECT_EQ(V_ReadU32(bytes.data()), 3u);
    // Spot checks of the layout: the colour after the two flags at 144, the tile block at 172, additive last.
    EXPECT_EQ(V_ReadU32(bytes.data() + 146), 0x80402010u);
    EXPECT_EQ(V_ReadU32(bytes.data() + 172), source.m_TileStartX);
    EXPECT_EQ(bytes[283], 1u);

    V_Decal copy;
    ASSERT_TRUE(ReadInto(copy, bytes));
    EXPECT_EQ(RecordOf(copy), bytes);
    // The rotation matrix is rebuilt from the rotation read.
    EXPECT_NEAR(copy.m_RotationMatrix[0], std::cos(0.75f), 1e-3f);
    EXPECT_NEAR(copy.m_RotationMatrix[1], std::sin(0.75f), 1e-3f);
    EXPECT_EQ(copy.m_RotationMatrix[2], -copy.m_RotationMatrix[1]);
}

// Versions 1 and 2 lack the newer flags, which keep their defaults; every other field reads in place.
TEST(V_DecalRecord, OlderVersionsReadWithDefaults)
{
    V_Decal source;
    FillEveryRecordField(source);
    const std::vector<uint8_t> current = RecordOf(source);
    struct Case
    {
        uint32_t version;
        size_t size;
        bool noHeightLimit;
    };
    for (const Case& c : {Case{1, 282, false}, Case{2, 283, true}})
    {
        SCOPED_TRACE(c.version);
        const std::vector<uint8_t> older = OlderRecord(current, c.version);
        ASSERT_EQ(older.size(), c.size);
        V_Decal decal;
        ASSERT_TRUE(ReadInto(decal, older));
        EXPECT_EQ(decal.m_HasNoHeightLimit, c.noHeightLimit);
        EXPECT_TRUE(decal.m_BlendsWithTerrainSpecular);
        // Written back at version 3 with the defaults in place, it is the source's record but for those bytes.
        std::vector<uint8_t> expected = current;
        expected[168] = c.noHeightLimit ? 1 : 0;
        expected[169] = 1;
        EXPECT_EQ(RecordOf(decal), expected);
    }
}

TEST(V_DecalRecord, UnknownVersionsAndCutRecordsFail)
{
    V_Decal source;
    FillEveryRecordField(source);
    const std::vector<uint8_t> bytes = RecordOf(source);
    for (uint32_t version : {0u, 4u, 0xFFFFFFFFu})
    {
        std::vector<uint8_t> other = bytes;
        V_WriteU32(other.data(), version);
        V_Decal decal;
        EXPECT_FALSE(ReadInto(decal, other)) << version;
    }
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        V_Decal decal;
        EXPECT_FALSE(ReadInto(decal, std::vector<uint8_t>(bytes.begin(), bytes.begin() + length))) << length;
    }
}

// Reading starts from a reset decal: what the record does not hold (callbacks, terrain) is gone.
TEST(V_DecalRecord, ReadingResetsTheDecalFirst)
{
    V_Decal source;
    const std::vector<uint8_t> bytes = RecordOf(source);
    V_Decal decal;
    FillEveryRecordField(decal);
    decal.m_pPreBuildCallback = [](V_Decal*, uintptr_t) {};
    decal.m_pTerrain = reinterpret_cast<V_Terrain*>(&decal);
    ASSERT_TRUE(ReadInto(decal, bytes));
    EXPECT_EQ(decal.m_pPreBuildCallback, nullptr);
    EXPECT_EQ(decal.m_pTerrain, nullptr);
    EXPECT_EQ(RecordOf(decal), bytes);
}
