#include "game/TerrainSet.h"

#include "Win32TestFolder.h"
#include "sampledata/TerrainSetWriter.h"
#include "sampledata/ark/ArkWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

std::u16string Text(const V_String& text)
{
    return std::u16string(text.GetBuffer(), text.GetSize());
}

// A set whose every field differs from its neighbours, so a field read into another's place shows.
TerrainSetWriter DistinctSet()
{
    TerrainSetWriter set(u"Highlands");
    set.m_NumTiles = 17;
    set.m_HeaderValue1 = 0xA1;
    set.m_NumGroups = 5;
    set.m_HeaderValue2 = 0xA2;
    for (uint32_t i = 0; i < 16; ++i)
    {
        TerrainSetFileTile& tile = set.m_Tiles[i];
        tile.m_Name = u"Tile " + std::u16string(1, static_cast<char16_t>(u'a' + i));
        tile.m_Value = 1000 + i;
        tile.m_IsUsed = static_cast<uint8_t>(i % 2);
        tile.m_OffsetU = 0.5f + static_cast<float>(i);
        tile.m_OffsetV = -0.5f - static_cast<float>(i);
        tile.m_Amount = 2000 + i;
        tile.m_Index = 3000 + i;
        tile.m_ExtraValue = 4000 + i;
    }
    for (uint32_t g = 0; g < 4; ++g)
    {
        TerrainSetFileGroup& group = set.m_Groups[g];
        group.m_Name = u"Group " + std::u16string(1, static_cast<char16_t>(u'0' + g));
        group.m_IsUsed = static_cast<uint8_t>(g == 2);
        group.m_Index = 50 + g;
        group.m_TextureNames[15][3] = u"last " + std::u16string(1, static_cast<char16_t>(u'0' + g));
        group.m_TextureNames[0][1] = u"second";
    }
    set.m_BaseTexture = {1, 2, 3, 4};
    set.m_AlphaTexture = {5, 6};
    return set;
}

bool ReadBytes(TerrainSet& set, const Bytes& bytes, size_t size)
{
    V_File file;
    return file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(size), u"set.tst") && set.Read(file);
}
} // namespace

TEST(TerrainSet, ResetLaysTheTilesOutOnAFourByFourGrid)
{
    TerrainSet set;
    set.m_Name = u"kept";
    set.m_Tiles[5].m_Amount = 7;
    set.m_Groups[3].m_TextureNames[2][2] = u"gone";
    set.Reset();
    EXPECT_EQ(Text(set.m_Name), u"kept");
    EXPECT_EQ(set.m_NumTiles, 16u);
    EXPECT_EQ(set.m_NumGroups, 4u);
    EXPECT_EQ(set.m_Tiles[5].m_OffsetU, 0.25f);
    EXPECT_EQ(set.m_Tiles[5].m_OffsetV, 0.25f);
    EXPECT_EQ(set.m_Tiles[15].m_OffsetU, 0.75f);
    EXPECT_EQ(set.m_Tiles[15].m_OffsetV, 0.75f);
    EXPECT_EQ(set.m_Tiles[6].m_OffsetU, 0.5f);
    EXPECT_EQ(set.m_Tiles[6].m_OffsetV, 0.25f);
    EXPECT_EQ(set.m_Tiles[5].m_Amount, 100u);
    EXPECT_EQ(set.m_Tiles[5].m_Index, 5u);
    EXPECT_EQ(set.m_Groups[3].m_Index, 3u);
    EXPECT_TRUE(set.m_Groups[3].m_TextureNames[2][2].IsEmpty());
}

TEST(TerrainSet, ReadsEveryFieldInItsPlace)
{
    TerrainSet set;
    ASSERT_TRUE(ReadBytes(set, DistinctSet().Build(), DistinctSet().Build().size()));
    EXPECT_EQ(Text(set.m_Name), u"Highlands");
    // The stored counts are kept; the set still has 16 tiles and 4 groups.
    EXPECT_EQ(set.m_NumTiles, 17u);
    EXPECT_EQ(set.m_HeaderValue1, 0xA1u);
    EXPECT_EQ(set.m_NumGroups, 5u);
    EXPECT_EQ(set.m_HeaderValue2, 0xA2u);
    for (uint32_t i = 0; i < 16; ++i)
    {
        const TerrainSetTile& tile = set.m_Tiles[i];
        EXPECT_EQ(Text(tile.m_Name), u"Tile " + std::u16string(1, static_cast<char16_t>(u'a' + i)));
        EXPECT_EQ(tile.m_Value, 1000 + i);
        EXPECT_EQ(tile.m_IsUsed, i % 2);
        EXPECT_EQ(tile.m_OffsetU, 0.5f + static_cast<float>(i));
        EXPECT_EQ(tile.m_OffsetV, -0.5f - static_cast<float>(i));
        EXPECT_EQ(tile.m_Amount, 2000 + i);
        EXPECT_EQ(tile.m_Index, 3000 + i);
        EXPECT_EQ(tile.m_ExtraValue, 4000 + i);
    }
    for (uint32_t g = 0; g < 4; ++g)
    {
        const TerrainSetGroup& group = set.m_Groups[g];
        EXPECT_EQ(Text(group.m_Name), u"Group " + std::u16string(1, static_cast<char16_t>(u'0' + g)));
        EXPECT_EQ(group.m_IsUsed, g == 2 ? 1 : 0);
        EXPECT_EQ(group.m_Index, 50 + g);
        EXPECT_EQ(Text(group.m_TextureNames[0][1]), u"second");
        EXPECT_EQ(Text(group.m_TextureNames[15][3]), u"last " + std::u16string(1, static_cast<char16_t>(u'0' + g)));
        EXPECT_TRUE(group.m_TextureNames[15][2].IsEmpty());
    }
}

TEST(TerrainSet, ShortFilesFail)
{
    TerrainSetWriter threeGroups = DistinctSet();
    threeGroups.m_Groups.pop_back();
    threeGroups.m_BaseTexture.clear();
    threeGroups.m_AlphaTexture.clear();
    Bytes bytes = threeGroups.Build();
    // Without the textures' skipped words, the file ends after the third group.
    bytes.resize(bytes.size() - 8);
    TerrainSet set;
    EXPECT_FALSE(ReadBytes(set, bytes, bytes.size()));
    EXPECT_EQ(Text(set.m_Groups[2].m_Name), u"Group 2");

    // Every cut before the end of the fourth group fails; the textures after it are not read.
    const Bytes whole = DistinctSet().Build();
    const size_t groupsEnd = whole.size() - 4 - 4 - 4 - 2;
    for (size_t size = 0; size < groupsEnd; size += 7)
    {
        TerrainSet cut;
        EXPECT_FALSE(ReadBytes(cut, whole, size)) << size;
    }
    TerrainSet complete;
    EXPECT_TRUE(ReadBytes(complete, whole, groupsEnd));
}

TEST(TerrainSet, LoadsFromTheArchiveOrALooseFile)
{
    Win32TestFolder folder;
    const Bytes bytes = DistinctSet().Build();
    ArkWriter writer;
    writer.AddFile(u"Highlands.tst", bytes.data(), static_cast<uint32_t>(bytes.size()), true);
    ASSERT_TRUE(writer.Write(folder.Path(u"TerrainSets.Ark").c_str()));
    const V_ArkHandle archive = V_File::OpenArchive(folder.Path(u"TerrainSets.Ark").c_str(), true, true);
    ASSERT_NE(archive, nullptr);

    TerrainSet set;
    EXPECT_TRUE(set.Load(u"Highlands.tst", archive));
    EXPECT_EQ(Text(set.m_Groups[3].m_Name), u"Group 3");
    EXPECT_FALSE(set.Load(u"Missing.tst", archive));
    V_File::CloseArchive(archive);

    V_File::WriteFileFromBuffer(folder.Path(u"Loose.tst").c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    TerrainSet loose;
    EXPECT_TRUE(loose.Load(folder.Path(u"Loose.tst").c_str(), nullptr));
    EXPECT_EQ(Text(loose.m_Name), u"Highlands");
}
