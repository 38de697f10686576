/*
 * Builds terrain set files in memory with a writer, reads them back and checks what arrives.
 * DistinctSet supplies one set whose values can be told apart, and ReadBytes feeds its bytes,
 * whole or cut short, through an in-memory file. Later tests load the same set from an archive and
 * from disk. The texture tests need a running rasterizer and texture manager, so they share a
 * fixture that starts both and writes sets with chosen images.
 */
#include "game/TerrainSet.h"

#include "ScriptedMessageBoxes.h"
#include "Win32TestFolder.h"
#include "sampledata/TerrainSetWriter.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/textures/TextureFileWriter.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "StringText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using VorneTest::Text;

namespace
{
using Bytes = std::vector<uint8_t>;

// A set whose every field differs from its neighbours, so a field read into another's place shows.
TerrainSetWriter DistinctSet()
{
    TerrainSetWriter set(u"Highlands");
    // The stored counts, 17 here and 5 for the groups, disagree with the 16 tiles and 4 groups
    // filled below, so a reader that looped by them would misplace what follows.
    set.m_NumTiles = 17;
    set.m_HeaderValue1 = 0xA1;
    set.m_NumGroups = 5;
    set.m_HeaderValue2 = 0xA2;
    for (uint32_t i = 0; i < 16; ++i)
    {
        // Each number field has a range of its own: tile 3 holds 1003, 2003, 3003 and 4003, so a
        // wrong value tells both the field and the tile it came from.
        TerrainSetFileTile& tile = set.m_Tiles[i];
        tile.m_Name = u"Tile " + std::u16string(1, static_cast<char16_t>(u'a' + i));
        tile.m_Value = 1000 + i;
        tile.m_IsUsed = static_cast<uint8_t>(i % 2);
        // U is positive and V negative, 2.5 and -2.5 for tile 2. These values are exact in a
        // float, so the read test can compare them with EXPECT_EQ.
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
        // Two slots are filled, one near the start and one at high indices. A reader that swapped
        // the two dimensions would put the names elsewhere.
        group.m_TextureNames[15][3] = u"last " + std::u16string(1, static_cast<char16_t>(u'0' + g));
        group.m_TextureNames[0][1] = u"second";
    }
    // These bytes are not images, which a plain read never notices. ShortFilesFail counts on their
    // sizes, 4 and 2, when it works out where the groups end.
    set.m_BaseTexture = {1, 2, 3, 4};
    set.m_AlphaTexture = {5, 6};
    return set;
}

// Offers just the first size bytes as the file, so a smaller size stands for a truncated one.
// False means that either the open or the read failed. The file works on the caller's bytes, which
// have to live until the call returns.
bool ReadBytes(TerrainSet& set, const Bytes& bytes, size_t size)
{
    V_File file;
    return file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(size), u"set.tst") && set.Read(file);
}
} // namespace

TEST(TerrainSet, ResetLaysTheTilesOutOnAFourByFourGrid)
{
    TerrainSet set;
    // Values are planted before Reset to show what it touches: the name survives, the amount
    // returns to 100 and the texture name is cleared.
    set.m_Name = u"kept";
    set.m_Tiles[5].m_Amount = 7;
    set.m_Groups[3].m_TextureNames[2][2] = u"gone";
    set.Reset();
    EXPECT_EQ(Text(set.m_Name), u"kept");
    EXPECT_EQ(set.m_NumTiles, 16u);
    EXPECT_EQ(set.m_NumGroups, 4u);
    // Tile i sits in column i % 4 and row i / 4, in steps of a quarter. Tile 6 is column 2, row 1,
    // giving (0.5, 0.25); unlike tiles 5 and 15 it would show U and V exchanged.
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
        // The slot beside a filled one stays empty, so a name shifted by one place would show.
        EXPECT_TRUE(group.m_TextureNames[15][2].IsEmpty());
    }
}

TEST(TerrainSet, ShortFilesFail)
{
    TerrainSetWriter threeGroups = DistinctSet();
    threeGroups.m_Groups.pop_back();
    // An empty texture still leaves a four-byte word in the file, so the two together make up the
    // 8 bytes cut off below.
    threeGroups.m_BaseTexture.clear();
    threeGroups.m_AlphaTexture.clear();
    Bytes bytes = threeGroups.Build();
    // Without the textures' skipped words, the file ends after the third group.
    bytes.resize(bytes.size() - 8);
    TerrainSet set;
    EXPECT_FALSE(ReadBytes(set, bytes, bytes.size()));
    // A failed read does not roll back: the groups read before the end of the data stay in the
    // set.
    EXPECT_EQ(Text(set.m_Groups[2].m_Name), u"Group 2");

    // Every cut before the end of the fourth group fails; the textures after it are not read.
    const Bytes whole = DistinctSet().Build();
    // Takes off the texture part: a four-byte word and 4 bytes of base, then a four-byte word and
    // 2 bytes of alpha, 14 bytes in all.
    const size_t groupsEnd = whole.size() - 4 - 4 - 4 - 2;
    // Steps of 7 sample the cuts, starting from an empty file. As 7 is odd, the cuts fall at
    // changing offsets within a four-byte field: 0, 3, 2, 1 and round again.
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
    // With an archive handle the name is looked up in the archive; with a null handle, as further
    // down, it is a path on disk.
    EXPECT_TRUE(set.Load(u"Highlands.tst", archive));
    EXPECT_EQ(Text(set.m_Groups[3].m_Name), u"Group 3");
    EXPECT_FALSE(set.Load(u"Missing.tst", archive));
    // The archive is closed only after the last load that uses its handle.
    V_File::CloseArchive(archive);

    V_File::WriteFileFromBuffer(folder.Path(u"Loose.tst").c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    TerrainSet loose;
    EXPECT_TRUE(loose.Load(folder.Path(u"Loose.tst").c_str(), nullptr));
    EXPECT_EQ(Text(loose.m_Name), u"Highlands");
}

namespace
{
// A 24-bit TGA image of width x 1 texels.
Bytes TgaRow(int16_t width)
{
    TgaFile tga;
    tga.m_Width = width;
    tga.m_Height = 1;
    // Three bytes a texel: a width of 4 needs 12.
    tga.m_Body.assign(static_cast<size_t>(width) * 3, 0x40);
    return tga.Build();
}

// A one-level DXT1 image of 8 x 4 texels.
Bytes Dxt1Image()
{
    DdsFile dds;
    dds.m_Width = 8;
    dds.m_Height = 4;
    dds.m_MipMapCount = 1;
    dds.m_FourCC = DdsFile::FourCC('D', 'X', 'T', '1');
    // DXT1 stores a block of 4 x 4 texels in 8 bytes, so 8 x 4 texels are two blocks, 16 bytes.
    dds.m_Data.assign(16, 0x5A);
    return dds.Build();
}

// The headless rasterizer and a texture manager without an archive, as the editor has them once its view runs.
class TerrainSetTextures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // X11 and Wayland clients find their display through these variables, so they have to go
        // before the rasterizer starts. The change holds for the whole process.
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        V_RasterizerInitParams params;
        params.m_Resolution = 2;
        params.m_IsWindowed = true;
        ASSERT_TRUE(V_Rasterizer::Init(params, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150))));
        ASSERT_TRUE(V_TextureManager::Init(8, 8, nullptr));
    }
    void TearDown() override
    {
        // The reverse of the order in SetUp: the textures go while the rasterizer still exists.
        V_TextureManager::Kill();
        V_Rasterizer::Kill();
    }

    // Writes DistinctSet with the given images in its texture places and returns the path. The
    // file name is the same for every call, so an earlier path then leads to the newest set.
    std::u16string WriteSet(const Bytes& base, const Bytes& alpha)
    {
        TerrainSetWriter set = DistinctSet();
        set.m_BaseTexture = base;
        set.m_AlphaTexture = alpha;
        const Bytes bytes = set.Build();
        const std::u16string path = m_Folder.Path(u"Textured.tst");
        V_File::WriteFileFromBuffer(path.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
        return path;
    }

    Win32TestFolder m_Folder;
};

// Gives 0 when the handle has no texture, so a failed load shows up as a wrong width instead of a
// null access.
uint32_t Width(HVTEXTURE hTexture)
{
    const V_Texture* pTexture = V_TextureManager::GetTexture(hTexture);
    return pTexture ? pTexture->GetWidth() : 0;
}
} // namespace

TEST_F(TerrainSetTextures, BaseAndAlphaTexturesFollowTheGroupsAndLeaveTheSetAlone)
{
    // Either image form, in either place; the one after the first starts where the first ends.
    const struct
    {
        Bytes base;
        Bytes alpha;
        // The two widths differ within each case, so handles returned the wrong way round would
        // fail.
        uint32_t baseWidth;
        uint32_t alphaWidth;
    } cases[] = {
        {TgaRow(4), TgaRow(2), 4, 2},
        {Dxt1Image(), TgaRow(2), 8, 2},
        {TgaRow(4), Dxt1Image(), 4, 8},
    };
    for (const auto& c : cases)
    {
        const std::u16string path = WriteSet(c.base, c.alpha);
        TerrainSet set;
        HVTEXTURE hBase = V_INVALID_HANDLE;
        HVTEXTURE hAlpha = V_INVALID_HANDLE;
        ASSERT_TRUE(TerrainSet::LoadBaseTextures(path.c_str(), nullptr, hBase, hAlpha));
        EXPECT_EQ(Width(hBase), c.baseWidth);
        EXPECT_EQ(Width(hAlpha), c.alphaWidth);
        // A new set has an empty name and the grid offset 0.25 for tile 5; the file would have
        // given Highlands and 5.5.
        EXPECT_TRUE(Text(set.m_Name).empty());
        EXPECT_EQ(set.m_Tiles[5].m_OffsetU, 0.25f);

        // The textures are not read by a plain load.
        ASSERT_TRUE(set.Load(path.c_str(), nullptr));
        EXPECT_EQ(Text(set.m_Name), u"Highlands");
        // The handles belong to the caller, so each case gives its two back before the next
        // begins.
        V_TextureManager::ReleaseTexture(hBase);
        V_TextureManager::ReleaseTexture(hAlpha);
    }
}

TEST_F(TerrainSetTextures, ABrokenTextureRaisesItsAssertionAndFails)
{
    const struct
    {
        Bytes base;
        Bytes alpha;
        const char16_t* assertion;
        // Whether a base texture exists after the failure. Three stray bytes stop the load at the
        // base, so the good alpha image behind them yields no handle either; with an empty alpha
        // the base has already been made.
        bool baseMade;
    } cases[] = {
        {Bytes{1, 2, 3}, TgaRow(2), u"hBaseTexture != V_INVALID_HANDLE", false},
        {TgaRow(4), Bytes{}, u"hAlphaTexture != V_INVALID_HANDLE", true},
    };
    for (const auto& c : cases)
    {
        const std::u16string path = WriteSet(c.base, c.alpha);
        HVTEXTURE hBase = V_INVALID_HANDLE;
        HVTEXTURE hAlpha = V_INVALID_HANDLE;
        // The assertion has to be announced before the call that raises it.
        VorneTest::ExpectAssertion(c.assertion);
        EXPECT_FALSE(TerrainSet::LoadBaseTextures(path.c_str(), nullptr, hBase, hAlpha));
        // A base texture made before a failing alpha texture is the caller's to release.
        EXPECT_EQ(hBase != V_INVALID_HANDLE, c.baseMade);
        EXPECT_EQ(hAlpha, V_INVALID_HANDLE);
        V_TextureManager::ReleaseTexture(hBase);
    }
    HVTEXTURE hBase = V_INVALID_HANDLE;
    HVTEXTURE hAlpha = V_INVALID_HANDLE;
    // Nothing is announced here: a file that cannot be found just makes the call return false.
    EXPECT_FALSE(TerrainSet::LoadBaseTextures(m_Folder.Path(u"Missing.tst").c_str(), nullptr, hBase, hAlpha));
}
