/*
 * Feeds hand-built TGA and DDS files to the texture loaders and reads the texels back through
 * locks, then covers creation, locking, copying, device resets and saving. Most load tests follow
 * one path: build the bytes, write them into the test folder, open them as a V_File, load, lock,
 * compare and release. Refused files must give a null handle and leave no pool slot in use.
 * Expected values are worked out from the bytes in the file, so row order, pitch and block layout
 * are all checked. Where the number of device calls matters, the call counter is reset just before
 * the step under test.
 */
#include "V_TextureTestData.h"

#include "ScriptedMessageBoxes.h"
#include "V_Rasterizer/textures/V_TextureDDS.h"
#include "V_Rasterizer/textures/V_TextureTGA.h"

#include <gtest/gtest.h>
#include <cstring>

using V_TextureTest::Dxt1;
using V_TextureTest::TextureFixture;
using V_TextureTest::ThreeByTwo;

namespace
{
// Reads one texel of a locked level. It steps four bytes per texel, so it suits 32-bit formats
// only. The bytes are taken lowest first: blue, green, red, alpha in memory come out as
// 0xAARRGGBB. Rows are found by the pitch, which may be larger than the width times four.
DWORD Texel(const V_LockedTexture& locked, uint32_t x, uint32_t y)
{
    DWORD value = 0;
    std::memcpy(&value, static_cast<const uint8_t*>(locked.m_pPixels) + y * locked.m_Pitch + x * 4, 4);
    return value;
}
} // namespace

TEST_F(TextureFixture, ThreeByTwoTgaBecomesXRGBWithTheLastFileRowFirst)
{
    V_File file;
    ASSERT_TRUE(OpenFile(file, u"three.tga", ThreeByTwo().Build()));
    HVTEXTURE hTexture = V_TextureManager::LoadTGA(file);
    V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetFormat(), D3DFMT_X8R8G8B8);
    EXPECT_EQ(texture->GetWidth(), 3u);
    // Counts the bytes read from the file, 3 × 2 texels of 3 bytes, not the 24 bytes the same
    // texels take in the 32-bit format.
    EXPECT_EQ(texture->GetMemorySize(), 18u);
    V_LockedTexture locked;
    ASSERT_TRUE(texture->Lock(locked, true, 0));
    // The lock's rows are wider than three texels: every row is placed by the pitch.
    EXPECT_GT(locked.m_Pitch, 12);
    // The second row in the file starts with 11, 12, 13, which is blue 0x0B, green 0x0C, red 0x0D,
    // and the unused top byte is 0. Texel 2 of that row is 17, 18, 19, and the file's first row,
    // 1, 2, 3, ends up below it.
    EXPECT_EQ(Texel(locked, 0, 0), 0x000D0C0Bu);
    EXPECT_EQ(Texel(locked, 2, 0), 0x00131211u);
    EXPECT_EQ(Texel(locked, 0, 1), 0x00030201u);
    texture->Unlock();
    V_TextureManager::ReleaseTexture(hTexture);
}

TEST_F(TextureFixture, ThirtyTwoBitTgaTakesAlphaFromTheDescriptor)
{
    // The low bits of the descriptor give the number of alpha bits. With 0 the fourth byte is
    // padding and the format has no alpha; with 8 it is alpha. The pixel bytes are the same in
    // both runs.
    for (uint8_t alphaBits : {uint8_t(0), uint8_t(8)})
    {
        TgaFile tga;
        tga.m_Width = 1;
        tga.m_Height = 1;
        tga.m_Bits = 32;
        tga.m_Descriptor = alphaBits;
        tga.m_Body = {1, 2, 3, 4};
        V_File file;
        ASSERT_TRUE(OpenFile(file, u"alpha.tga", tga.Build()));
        HVTEXTURE hTexture = V_TextureManager::LoadTGA(file);
        ASSERT_NE(hTexture, nullptr);
        EXPECT_EQ(V_TextureManager::GetTexture(hTexture)->GetFormat(),
                  alphaBits == 8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8);
        V_TextureManager::ReleaseTexture(hTexture);
    }
}

TEST_F(TextureFixture, TgaWithAColourMapSkipsItBeforeThePixels)
{
    TgaFile tga;
    tga.m_ColourMapType = 1;
    tga.m_ColourMapLength = 3;
    tga.m_ColourMapEntryBits = 15;
    tga.m_Width = 1;
    tga.m_Height = 1;
    tga.m_Bits = 16;
    // Three colour map entries of 15 bits take two bytes each, so the six nines are the map and
    // the pixel is the last two bytes.
    tga.m_Body = {9, 9, 9, 9, 9, 9, 0x34, 0x12};
    V_File file;
    ASSERT_TRUE(OpenFile(file, u"mapped.tga", tga.Build()));
    HVTEXTURE hTexture = V_TextureManager::LoadTGA(file);
    V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    ASSERT_NE(texture, nullptr);
    V_LockedTexture locked;
    ASSERT_TRUE(texture->Lock(locked, true, 0));
    // A loader that ignored the map, or counted its entries by bits without rounding up to whole
    // bytes, would read a 9 here.
    EXPECT_EQ(static_cast<const uint8_t*>(locked.m_pPixels)[0], 0x34);
    texture->Unlock();
    V_TextureManager::ReleaseTexture(hTexture);
}

TEST_F(TextureFixture, MalformedTgaHeadersAreRefusedAndReturnTheTexture)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(TgaFile&);
    };
    // Each case spoils one property of an image that otherwise loads, so a refusal can only come
    // from that property. Dropping one byte leaves 17 of the 18 needed, and an identifier length
    // of 200 moves the start of the pixels beyond the end of the file.
    const Case cases[] = {
        {"run-length encoded", [](TgaFile& t) { t.m_ImageType = 10; }},
        {"colour mapped", [](TgaFile& t) { t.m_ImageType = 1; }},
        {"top to bottom", [](TgaFile& t) { t.m_Descriptor = 0x20; }},
        {"right to left", [](TgaFile& t) { t.m_Descriptor = 0x10; }},
        {"zero width", [](TgaFile& t) { t.m_Width = 0; }},
        {"negative height", [](TgaFile& t) { t.m_Height = -2; }},
        {"wider than 4096", [](TgaFile& t) { t.m_Width = 4097; }},
        {"eight bits", [](TgaFile& t) { t.m_Bits = 8; }},
        {"pixels cut short", [](TgaFile& t) { t.m_Body.pop_back(); }},
        {"identifier past the end", [](TgaFile& t) { t.m_IdLength = 200; }},
    };
    for (const Case& c : cases)
    {
        // A fresh image for each case keeps one change from carrying over into the next.
        TgaFile tga = ThreeByTwo();
        c.change(tga);
        V_File file;
        ASSERT_TRUE(OpenFile(file, u"bad.tga", tga.Build()));
        EXPECT_EQ(V_TextureManager::LoadTGA(file), nullptr) << c.name;
        // There are ten cases and only six pool slots: if refused loads kept theirs, later cases
        // would return null because the pool was full and not because of the header.
        EXPECT_EQ(V_TextureManager::GetNumUsed(), 0u) << c.name;
    }
}

TEST_F(TextureFixture, Dxt1DdsLoadsEveryLevelByItsBlocks)
{
    const DdsFile dds = Dxt1(4, 4, 3);
    V_File file;
    ASSERT_TRUE(OpenFile(file, u"block.dds", dds.Build()));
    HVTEXTURE hTexture = V_TextureManager::LoadDDS(file);
    V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetFormat(), D3DFMT_DXT1);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    // The levels are 4 × 4, 2 × 2 and 1 × 1. A block is the smallest unit, so each takes one block
    // of 8 bytes, 24 in all.
    EXPECT_EQ(texture->GetMemorySize(), 24u);
    for (uint32_t level = 0; level < 3; ++level)
    {
        V_LockedTexture locked;
        ASSERT_TRUE(texture->Lock(locked, true, level));
        // Levels follow each other in the file without gaps, so level 2 starts at byte 16.
        EXPECT_EQ(std::memcmp(locked.m_pPixels, &dds.m_Data[level * 8], 8), 0) << level;
        texture->Unlock();
    }
    V_TextureManager::ReleaseTexture(hTexture);
}

TEST_F(TextureFixture, DdsLevelsOfSidesNotAMultipleOfFourCountWholeBlocks)
{
    // 6 × 6 holds 2 × 2 blocks, 3 × 3 and 1 × 1 one block each.
    const DdsFile dds = Dxt1(6, 6, 3);
    // Six blocks of 8 bytes. Level 0 takes the first 32 bytes as two rows of 16, level 1 starts at
    // 32 and level 2 at 40. Rounding 6 / 4 down instead of up would shift the start of each later
    // level.
    ASSERT_EQ(dds.m_Data.size(), 48u);
    V_File file;
    ASSERT_TRUE(OpenFile(file, u"odd.dds", dds.Build()));
    HVTEXTURE hTexture = V_TextureManager::LoadDDS(file);
    V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    ASSERT_NE(texture, nullptr);
    V_LockedTexture locked;
    ASSERT_TRUE(texture->Lock(locked, true, 0));
    // The second row of blocks lies a pitch further on.
    EXPECT_EQ(std::memcmp(static_cast<const uint8_t*>(locked.m_pPixels) + locked.m_Pitch, &dds.m_Data[16], 16), 0);
    texture->Unlock();
    ASSERT_TRUE(texture->Lock(locked, true, 2));
    EXPECT_EQ(std::memcmp(locked.m_pPixels, &dds.m_Data[40], 8), 0);
    texture->Unlock();
    V_TextureManager::ReleaseTexture(hTexture);
}

TEST_F(TextureFixture, CubeMapDdsFillsSixFacesAndMustBeSquare)
{
    // One level of one block per face gives 48 bytes of data, with the faces stored one after
    // another.
    const DdsFile cube = Dxt1(4, 4, 1, 6);
    V_File file;
    ASSERT_TRUE(OpenFile(file, u"cube.dds", cube.Build()));
    HVTEXTURE hTexture = V_TextureManager::LoadDDS(file);
    V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetType(), V_TEXTURE_TYPE_CUBE_MAP);
    V_LockedTexture locked;
    // Negative Z is the last of the six faces, index 5, so its block starts at byte 40. Checking
    // the last face shows that the reader moved on correctly through all the earlier ones.
    ASSERT_TRUE(texture->Lock(locked, D3DCUBEMAP_FACE_NEGATIVE_Z, true, 0));
    EXPECT_EQ(std::memcmp(locked.m_pPixels, &cube.m_Data[5 * 8], 8), 0);
    texture->Unlock(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    V_TextureManager::ReleaseTexture(hTexture);

    // The data is complete for 8 × 4 faces, which leaves the unequal sides as the only reason to
    // refuse it.
    DdsFile wide = Dxt1(8, 4, 1, 6);
    V_File wideFile;
    ASSERT_TRUE(OpenFile(wideFile, u"wide.dds", wide.Build()));
    EXPECT_EQ(V_TextureManager::LoadDDS(wideFile), nullptr);
}

TEST_F(TextureFixture, MalformedDdsHeadersAreRefused)
{
    struct Case
    {
        const char* name;
        // Holds finished bytes and not a DdsFile, because three of the cases damage the file after
        // it has been built.
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> badMagic = Dxt1(4, 4, 1).Build();
    badMagic[0] = 'X';
    std::vector<uint8_t> shortHeader = Dxt1(4, 4, 1).Build();
    // A DDS header with its magic takes 128 bytes, so the file ends in the middle of the header.
    shortHeader.resize(60);
    std::vector<uint8_t> shortLevel = Dxt1(4, 4, 3).Build();
    // Only the last byte of the smallest level is missing; the first two levels could be read in
    // full.
    shortLevel.resize(shortLevel.size() - 1);
    DdsFile unknown = Dxt1(4, 4, 1);
    unknown.m_FourCC = DdsFile::FourCC('A', 'T', 'I', '1');
    DdsFile noWidth = Dxt1(4, 4, 1);
    noWidth.m_Width = 0;
    DdsFile hugeHeight = Dxt1(4, 4, 1);
    // Adding 3 to round up to whole blocks gives exactly 2^32, which is 0 in 32 bits. Such a level
    // would seem to need hardly any data and pass a length check.
    hugeHeight.m_Height = 0xFFFFFFFDu;
    DdsFile hugeSides = Dxt1(4, 4, 1);
    // DXT5 has 16-byte blocks. Each side is 2^30 blocks when rounded up without wrapping, so the
    // level needs 2^60 × 16 = 2^64 bytes, which is 0 in 64 bits. With 8-byte blocks the product
    // would still fit.
    hugeSides.m_FourCC = DdsFile::FourCC('D', 'X', 'T', '5');
    hugeSides.m_Width = 0xFFFFFFFFu;
    hugeSides.m_Height = 0xFFFFFFFFu;
    const Case cases[] = {{"wrong magic", badMagic},
                          {"short header", shortHeader},
                          {"short level", shortLevel},
                          {"unknown four characters", unknown.Build()},
                          {"zero width", noWidth.Build()},
                          {"height that wraps its block count", hugeHeight.Build()},
                          {"sides whose byte count wraps 64 bits", hugeSides.Build()}};
    for (const Case& c : cases)
    {
        V_File file;
        // Each case overwrites the same file, which also needs the previous V_File to have let go
        // of it at the end of its loop pass.
        ASSERT_TRUE(OpenFile(file, u"bad.dds", c.bytes));
        EXPECT_EQ(V_TextureManager::LoadDDS(file), nullptr) << c.name;
        EXPECT_EQ(V_TextureManager::GetNumUsed(), 0u) << c.name;
    }
}

TEST_F(TextureFixture, UncompressedDdsLoadsThroughTheUtilityLibrary)
{
    DdsFile dds;
    dds.m_Width = 2;
    dds.m_Height = 1;
    dds.m_Bits = 32;
    // The masks put alpha in the top byte, then red, green and blue, which is the layout of
    // A8R8G8B8, so the texels arrive with their bits unchanged.
    dds.m_RedMask = 0xFF0000;
    dds.m_GreenMask = 0xFF00;
    dds.m_BlueMask = 0xFF;
    dds.m_AlphaMask = 0xFF000000;
    dds.m_Data = {1, 2, 3, 4, 5, 6, 7, 8};
    V_File file;
    ASSERT_TRUE(OpenFile(file, u"plain.dds", dds.Build()));
    HVTEXTURE hTexture = V_TextureManager::LoadDDS(file);
    V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetFormat(), D3DFMT_A8R8G8B8);
    V_LockedTexture locked;
    ASSERT_TRUE(texture->Lock(locked, true, 0));
    // The second texel is the bytes 5, 6, 7, 8, read lowest byte first.
    EXPECT_EQ(Texel(locked, 1, 0), 0x08070605u);
    texture->Unlock();
    V_TextureManager::ReleaseTexture(hTexture);
}

TEST_F(TextureFixture, FileLoadsPickTheReaderByExtensionInAnyCase)
{
    // The same valid TGA bytes go under every name, so the extension alone decides the result:
    // "image.png" and "none" are refused although their contents would load.
    const std::vector<uint8_t> tga = ThreeByTwo().Build();
    for (const char16_t* name : {u"upper.TGA", u"lower.tga", u"image.png", u"none"})
    {
        const std::u16string path = m_Folder.Path(name);
        ASSERT_TRUE(LittleEndianBuffer::WriteFile(path.c_str(), tga));
        HVTEXTURE hTexture = V_TextureManager::LoadTextureFromFile(path.c_str());
        // The search is case-sensitive, so both spellings are looked for.
        const bool isTga = std::u16string(name).find(u"tga") != std::u16string::npos ||
                           std::u16string(name).find(u"TGA") != std::u16string::npos;
        EXPECT_EQ(hTexture != nullptr, isTga);
        // For the two refused names this passes a null handle, which ReleaseTexture has to accept.
        V_TextureManager::ReleaseTexture(hTexture);
    }
}

TEST_F(TextureFixture, CreationWithoutFormatOrLevelsNeverReachesTheDevice)
{
    // Clears the calls made while the fixture started, so the zero below speaks for these two
    // requests alone.
    m_pCalls->Reset();
    EXPECT_EQ(V_TextureManager::CreateTexture(4, 4, D3DFMT_UNKNOWN, false, 1), nullptr);
    EXPECT_EQ(V_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false, 0), nullptr);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_CreateTexture), 0u);
}

TEST_F(TextureFixture, LocksAreRefusedTwiceAndForRenderTargets)
{
    HVTEXTURE hPlain = V_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, false, 1);
    HVTEXTURE hTarget = V_TextureManager::CreateTexture(4, 4, D3DFMT_A8R8G8B8, true, 1);
    V_Texture* plain = V_TextureManager::GetTexture(hPlain);
    V_Texture* target = V_TextureManager::GetTexture(hTarget);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(target, nullptr);
    V_LockedTexture locked;
    ASSERT_TRUE(plain->Lock(locked, false, 0));
    // The first lock is still held, so a second one fails and must not disturb it.
    EXPECT_FALSE(plain->Lock(locked, false, 0));
    plain->Unlock();
    // One Unlock too many is tolerated, and the Lock that follows shows that the texture can still
    // be locked afterwards.
    plain->Unlock();
    EXPECT_TRUE(plain->Lock(locked, true, 0));
    plain->Unlock();
    // The fourth argument of CreateTexture made this one a render target, which cannot be locked
    // even when no lock is held.
    EXPECT_FALSE(target->Lock(locked, true, 0));
    V_TextureManager::ReleaseTexture(hPlain);
    V_TextureManager::ReleaseTexture(hTarget);
}

TEST_F(TextureFixture, CopyBetweenTexturesOfDifferentSizesDoesNothing)
{
    HVTEXTURE hSource = V_TextureManager::CreateDynamicTexture(4, 4, D3DFMT_A8R8G8B8, 1);
    HVTEXTURE hTarget = V_TextureManager::CreateDynamicTexture(8, 8, D3DFMT_A8R8G8B8, 1);
    ASSERT_NE(hSource, nullptr);
    ASSERT_NE(hTarget, nullptr);
    m_pCalls->Reset();
    // The sizes are compared before the device is involved: 4 × 4 into 8 × 8 makes no
    // UpdateSurface call, while the equal-sized pair below, with one level each, makes exactly
    // one.
    V_TextureManager::GetTexture(hTarget)->Copy(hSource);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_UpdateSurface), 0u);
    HVTEXTURE hSame = V_TextureManager::CreateDynamicTexture(4, 4, D3DFMT_A8R8G8B8, 1);
    V_TextureManager::GetTexture(hSame)->Copy(hSource);
    EXPECT_EQ(m_pCalls->Calls(D3D9CALL_UpdateSurface), 1u);
    V_TextureManager::ReleaseTexture(hSource);
    V_TextureManager::ReleaseTexture(hTarget);
    V_TextureManager::ReleaseTexture(hSame);
}

TEST_F(TextureFixture, DynamicTextureComesBackWithOneLevelAfterAReset)
{
    HVTEXTURE hTexture = V_TextureManager::CreateDynamicTexture(64, 64, D3DFMT_A8R8G8B8, 4);
    V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetLevelCount(), 4u);
    // Taken before the device is lost, to show that rebuilding the texture neither counts it twice
    // nor drops it from the total.
    const uint32_t total = V_Texture::GetMemoryTotal();
    D3D9ForceDeviceLost(m_pDevice, 0);
    // Two frames are needed to get through the loss and the reset. The handle and the V_Texture
    // pointer stay in use across it; only the device texture behind them is replaced.
    V_Rasterizer::PresentScene();
    V_Rasterizer::PresentScene();
    EXPECT_EQ(texture->GetLevelCount(), 1u);
    EXPECT_EQ(texture->GetWidth(), 64u);
    EXPECT_TRUE(texture->IsDynamic());
    EXPECT_EQ(V_Texture::GetMemoryTotal(), total);
    V_TextureManager::ReleaseTexture(hTexture);
}

TEST_F(TextureFixture, TgaWriterKeepsTheTexelsAndRefusesOtherFormats)
{
    HVTEXTURE hTexture = V_TextureManager::CreateDynamicTexture(2, 2, D3DFMT_X8R8G8B8, 1);
    V_Texture* texture = V_TextureManager::GetTexture(hTexture);
    ASSERT_NE(texture, nullptr);
    V_LockedTexture locked;
    ASSERT_TRUE(texture->Lock(locked, false, 0));
    const DWORD texels[4] = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C};
    // Each row is two texels, 8 bytes, and is placed by the pitch because locked rows may be wider
    // than that.
    for (uint32_t y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.m_pPixels) + y * locked.m_Pitch, &texels[y * 2], 8);
    texture->Unlock();
    const std::u16string path = m_Folder.Path(u"shot.bmp");
    ASSERT_TRUE(texture->SaveToFile(path.c_str(), false));
    // The extension is replaced; the written file reads back as the same texels.
    V_File file;
    ASSERT_TRUE(file.OpenForRead(m_Folder.Path(u"shot.tga").c_str()));
    HVTEXTURE hRead = V_TextureManager::LoadTGA(file);
    ASSERT_NE(hRead, nullptr);
    ASSERT_TRUE(V_TextureManager::GetTexture(hRead)->Lock(locked, true, 0));
    // The top byte is masked off since the format gives it no meaning. Opposite corners are
    // checked because TGA rows are stored bottom first: a writer that did not turn them over would
    // swap the two rows on reading back.
    EXPECT_EQ(Texel(locked, 1, 1) & 0xFFFFFF, 0x0A0B0Cu);
    EXPECT_EQ(Texel(locked, 0, 0) & 0xFFFFFF, 0x010203u);
    V_TextureManager::GetTexture(hRead)->Unlock();

    HVTEXTURE h565 = V_TextureManager::CreateDynamicTexture(2, 2, D3DFMT_R5G6B5, 1);
    const std::u16string other = m_Folder.Path(u"other.tga");
    // A 16-bit format is refused without leaving an empty or partial file behind.
    EXPECT_FALSE(V_TextureManager::GetTexture(h565)->SaveToFile(other.c_str(), false));
    EXPECT_FALSE(V_File::FileExists(other.c_str()));
    V_TextureManager::ReleaseTexture(h565);
    V_TextureManager::ReleaseTexture(hRead);
    V_TextureManager::ReleaseTexture(hTexture);
}

TEST_F(TextureFixture, ScreenShotIsATgaOfTheFrameBuffer)
{
    // A colour with three different channel values is used, so that swapped red and blue would
    // show.
    V_Rasterizer::SetClearColor(V_Color(0xFF336699u));
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET);
    const std::u16string path = m_Folder.Path(u"screen.png");
    // As with saved textures, the extension given is replaced, so the shot is found under
    // "screen.tga".
    ASSERT_TRUE(V_Rasterizer::SaveScreenShot(path.c_str()));
    V_File file;
    ASSERT_TRUE(file.OpenForRead(m_Folder.Path(u"screen.tga").c_str()));
    HVTEXTURE hRead = V_TextureManager::LoadTGA(file);
    V_Texture* read = V_TextureManager::GetTexture(hRead);
    ASSERT_NE(read, nullptr);
    // The image has the width of the test's frame buffer.
    EXPECT_EQ(read->GetWidth(), 640u);
    V_LockedTexture locked;
    ASSERT_TRUE(read->Lock(locked, true, 0));
    // The frame was only cleared, so any texel will do. Alpha is masked off, leaving the clear
    // colour's 0x336699.
    EXPECT_EQ(Texel(locked, 10, 10) & 0xFFFFFF, 0x336699u);
    read->Unlock();
    V_TextureManager::ReleaseTexture(hRead);
}
