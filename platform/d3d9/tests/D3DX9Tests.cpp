/*
 * Builds small DDS and TGA files byte by byte in memory and checks what the parsers make of them,
 * from block counts and row order to the inputs they refuse. The pixel tests then take formats to
 * colours and back, and hold the direct byte resampler to the result of the slower route of
 * decoding, resampling and encoding. The last tests repeat the work through a real device, where
 * textures and surfaces are created from such bytes, locked, compared and saved to a temporary
 * folder. Those tests must unlock a surface before it is loaded from or saved, and they release
 * the interfaces they obtain.
 */
#include "D3D9TestDevice.h"

#include "Win32TestFolder.h"
#include "d3d9/D3DX9.h"
#include "d3d9/D3DX9Image.h"
#include "d3d9/D3DX9Pixels.h"

#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using D3D9Test::DeviceFixture;

namespace
{
// Writes the value lowest byte first, whatever the host's byte order: 124 becomes 7C 00 00 00. The
// vector must already reach at + 3, because nothing here grows it.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A DDS file: magic, header, then the given payload.
std::vector<uint8_t> DDSFile(uint32_t width, uint32_t height, uint32_t levels, uint32_t fourCC, uint32_t caps2,
                             size_t payload)
{
    // 128 is the four magic bytes plus the header of 124. The zero fill matters, since fields not
    // written below must read as zero.
    std::vector<uint8_t> bytes(128 + payload, 0);
    Put32(bytes, 0, MakeFourCC('D', 'D', 'S', ' '));
    // The header's own size, which leaves out the magic in front of it.
    Put32(bytes, 4, 124);
    Put32(bytes, 12, height);
    Put32(bytes, 16, width);
    Put32(bytes, 28, levels);
    Put32(bytes, 76, 32);
    Put32(bytes, 80, 0x4);
    Put32(bytes, 84, fourCC);
    Put32(bytes, 112, caps2);
    // The pattern gives neighbouring bytes different values, so a test can tell from one byte
    // where a level was read: payload byte 8 is 56 and byte 32 is 224. It repeats after 256 bytes.
    for (size_t i = 0; i < payload; ++i)
        bytes[128 + i] = static_cast<uint8_t>(i * 7);
    return bytes;
}

// A TGA header of the given type, size, depth and descriptor, then the pixel bytes.
std::vector<uint8_t> TGAFile(uint8_t type, uint16_t width, uint16_t height, uint8_t bits, uint8_t descriptor,
                             const std::vector<uint8_t>& pixels)
{
    // Fields left at zero mean no image identifier and no colour map, so the pixels follow the 18
    // bytes directly. A test that wants a map patches the header afterwards.
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = type;
    // Sizes are 16 bits, low byte first.
    bytes[12] = static_cast<uint8_t>(width);
    bytes[13] = static_cast<uint8_t>(width >> 8);
    bytes[14] = static_cast<uint8_t>(height);
    bytes[15] = static_cast<uint8_t>(height >> 8);
    bytes[16] = bits;
    bytes[17] = descriptor;
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    return bytes;
}

// Expects tightly packed rows of four-byte texels, with no pitch. On a little-endian machine the
// bytes blue, green, red, alpha read back as 0xAARRGGBB, and memcpy avoids any demand on
// alignment.
DWORD Texel(const std::vector<uint8_t>& surface, UINT width, UINT x, UINT y)
{
    DWORD value = 0;
    std::memcpy(&value, &surface[(y * width + x) * 4], 4);
    return value;
}
} // namespace

TEST(D3DXImage, DXT1FileOfFourLevelsCountsBlocksRoundingUp)
{
    // A 6 × 6 level has 2 × 2 blocks, 3 × 3 has 1 × 1 and so has 1 × 1.
    const std::vector<uint8_t> file = DDSFile(6, 6, 3, D3DFMT_DXT1, 0, 32 + 8 + 8);
    D3DXImage image;
    // The payload of 48 bytes is exactly what the three levels need at 8 bytes a block: 32, 8 and
    // 8.
    ASSERT_TRUE(D3DXParseDDS(file.data(), file.size(), image));
    EXPECT_EQ(image.format, D3DFMT_DXT1);
    ASSERT_EQ(image.levels, 3u);
    EXPECT_EQ(image.Surface(0, 0).size(), 32u);
    EXPECT_EQ(image.Surface(0, 2).size(), 8u);
    // Level 1 must begin straight after the 32 bytes of level 0; the pattern puts 224 there.
    EXPECT_EQ(image.Surface(0, 1)[0], file[128 + 32]);
}

TEST(D3DXImage, MalformedDDSFilesAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Starts from a file that would be complete and spoils just the last character of the magic.
    std::vector<uint8_t> badMagic = DDSFile(4, 4, 1, D3DFMT_DXT1, 0, 8);
    badMagic[3] = 'X';
    std::vector<uint8_t> shortHeader = DDSFile(4, 4, 1, D3DFMT_DXT1, 0, 8);
    // 100 bytes end inside the 128 of magic and header, so the parser has to check the length
    // before it reads the later fields.
    shortHeader.resize(100);
    // A 4 × 4 DXT1 level takes 8 bytes, so 7 is one short. The two cube cases carry enough bytes
    // for six faces (8 × 4 is two blocks, 16 bytes a face), which leaves the shape or the face
    // bits as the reason to refuse: 0x7E00 has one bit fewer than 0xFE00.
    const Case cases[] = {
        {"short level", DDSFile(4, 4, 1, D3DFMT_DXT1, 0, 7)},
        {"short header", shortHeader},
        {"wrong magic", badMagic},
        {"unknown four characters", DDSFile(4, 4, 1, MakeFourCC('A', 'T', 'I', '2'), 0, 16)},
        {"zero width", DDSFile(0, 4, 1, D3DFMT_DXT1, 0, 8)},
        {"side too large", DDSFile(1u << 20, 4, 1, D3DFMT_DXT1, 0, 8)},
        {"cube map that is not square", DDSFile(8, 4, 1, D3DFMT_DXT1, 0xFE00, 6 * 16)},
        {"cube map with a face missing", DDSFile(4, 4, 1, D3DFMT_DXT1, 0x7E00, 6 * 8)},
    };
    for (const Case& c : cases)
    {
        D3DXImage image;
        EXPECT_FALSE(D3DXParseDDS(c.bytes.data(), c.bytes.size(), image)) << c.name;
    }
}

TEST(D3DXImage, TGARowsEndTopFirstWhateverTheFileOrder)
{
    // Two rows of three pixels, blue-green-red; the file's first row is the image's bottom row.
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    D3DXImage bottomUp;
    const std::vector<uint8_t> file = TGAFile(2, 3, 2, 24, 0, pixels);
    ASSERT_TRUE(D3DXParseTGA(file.data(), file.size(), bottomUp));
    EXPECT_EQ(bottomUp.format, D3DFMT_X8R8G8B8);
    // The top left texel comes from the file's second row, whose first pixel is 10, 11, 12: blue
    // 0A, green 0B, red 0C. Alpha is filled with FF because 24-bit pixels carry none.
    EXPECT_EQ(Texel(bottomUp.surfaces[0], 3, 0, 0), 0xFF0C0B0Au);
    // The last pixel of the file's first row, 7, 8, 9, lands at the right end of the bottom row.
    EXPECT_EQ(Texel(bottomUp.surfaces[0], 3, 2, 1), 0xFF090807u);

    D3DXImage topDown;
    // The same pixels with descriptor bit 0x20 set, which says that the first row is the top one.
    // Now 1, 2, 3 stays at the top left.
    const std::vector<uint8_t> flipped = TGAFile(2, 3, 2, 24, 0x20, pixels);
    ASSERT_TRUE(D3DXParseTGA(flipped.data(), flipped.size(), topDown));
    EXPECT_EQ(Texel(topDown.surfaces[0], 3, 0, 0), 0xFF030201u);
}

TEST(D3DXImage, RunLengthTGAExpandsItsPackets)
{
    // A run of three copies of one pixel, then a raw packet of one.
    const std::vector<uint8_t> packets = {0x82, 10, 20, 30, 40, 0x00, 1, 2, 3, 4};
    // In a packet byte the high bit marks a run and the low seven bits hold the count less one, so
    // 0x82 is a run of three. In a 2 × 2 image that run fills the first row and crosses into the
    // second, which the decoder must allow.
    const std::vector<uint8_t> file = TGAFile(10, 2, 2, 32, 0x28, packets);
    D3DXImage image;
    ASSERT_TRUE(D3DXParseTGA(file.data(), file.size(), image));
    EXPECT_EQ(image.format, D3DFMT_A8R8G8B8);
    // The second copy of the run: 10, 20, 30, 40 are 0A, 14, 1E, 28 in hexadecimal, with alpha
    // highest.
    EXPECT_EQ(Texel(image.surfaces[0], 2, 1, 0), 0x281E140Au);
    EXPECT_EQ(Texel(image.surfaces[0], 2, 1, 1), 0x04030201u);
    // The same packets cut short.
    const std::vector<uint8_t> cut(file.begin(), file.end() - 2);
    // Two of the raw pixel's four bytes are gone. The image still holds the earlier result, so the
    // return value is what tells the failure.
    EXPECT_FALSE(D3DXParseTGA(cut.data(), cut.size(), image));
}

TEST(D3DXImage, TGAWithAColourMapSkipsItsEntries)
{
    std::vector<uint8_t> file = TGAFile(2, 1, 1, 24, 0, {0, 0, 0, 0, 0, 0, 9, 8, 7});
    // Two entries of 24 bits stand between the header and the pixel.
    file[1] = 1;
    // Bytes 5 and 7 give the number of entries and the bits in each: 2 × 24 bits is 6 bytes to
    // step over. A true-colour image makes no use of the map, yet its bytes still stand in the
    // way.
    file[5] = 2;
    file[7] = 24;
    D3DXImage image;
    ASSERT_TRUE(D3DXParseTGA(file.data(), file.size(), image));
    // A parser that forgot the map would read the zeros and give 0xFF000000.
    EXPECT_EQ(Texel(image.surfaces[0], 1, 0, 0), 0xFF070809u);
}

TEST(D3DXImage, DDSWrittenAndParsedKeepsEveryFaceAndLevel)
{
    D3DXImage cube;
    cube.format = D3DFMT_A8R8G8B8;
    cube.width = cube.height = 2;
    cube.levels = 2;
    cube.faces = 6;
    for (UINT face = 0; face < 6; ++face)
    {
        // Surfaces are listed face by face, larger level first. The fills 0 to 5 and 10 to 15 are
        // all different, so a swapped face or level shows in the comparison below. Sizes are 2 × 2
        // × 4 and 1 × 1 × 4 bytes.
        cube.surfaces.push_back(std::vector<uint8_t>(16, static_cast<uint8_t>(face)));
        cube.surfaces.push_back(std::vector<uint8_t>(4, static_cast<uint8_t>(face + 10)));
    }
    const std::vector<uint8_t> file = D3DXWriteDDS(cube);
    D3DXImage read;
    ASSERT_TRUE(D3DXParseDDS(file.data(), file.size(), read));
    EXPECT_EQ(read.format, D3DFMT_A8R8G8B8);
    EXPECT_EQ(read.faces, 6u);
    EXPECT_EQ(read.surfaces, cube.surfaces);
}

TEST(D3DXPixels, FormatsConvertThroughColoursAndBack)
{
    struct Case
    {
        D3DFORMAT format;
        std::vector<uint8_t> bytes;
        D3DXColour colour;
    };
    // Bytes stand in memory order, lowest first: 1F F8 is the word 0xF81F, full red and full blue
    // without green, and 00 80 is the lone alpha bit of 0x8000. 0x33 is 51, and 51 / 255 is 0.2.
    // The X8 format has to decode as opaque although its fourth byte is 0.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, {0x00, 0x80, 0xFF, 0x40}, {1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f}},
        {D3DFMT_X8R8G8B8, {0x00, 0x00, 0xFF, 0x00}, {1.0f, 0.0f, 0.0f, 1.0f}},
        {D3DFMT_R5G6B5, {0x1F, 0xF8}, {1.0f, 0.0f, 1.0f, 1.0f}},
        {D3DFMT_A1R5G5B5, {0x00, 0x80}, {0, 0, 0, 1}},
        {D3DFMT_L8, {0x33}, {0.2f, 0.2f, 0.2f, 1}},
        {D3DFMT_A8L8, {0x33, 0x66}, {0.2f, 0.2f, 0.2f, 0.4f}},
    };
    for (const Case& c : cases)
    {
        std::vector<D3DXColour> colours;
        ASSERT_TRUE(D3DXDecodePixels(c.format, c.bytes.data(), 4, 1, 1, colours)) << c.format;
        EXPECT_NEAR(colours[0].a, c.colour.a, 0.01f) << c.format;
        std::vector<uint8_t> back(c.bytes.size());
        ASSERT_TRUE(D3DXEncodePixels(c.format, colours, 1, 1, back.data(), 4));
        // The round trip must be exact to the byte, so the unused byte of X8R8G8B8 has to come
        // back as 0 and not as the opaque alpha it was decoded to.
        EXPECT_EQ(back, c.bytes) << c.format;
    }
}

// Formats whose channels lie alike are copied or shrunk on their bytes; every byte, padding included, is what the
// path through colours writes. Any other pair of formats or sizes is left to that path, nothing written.
TEST(D3DXPixels, TheBytePathWritesWhatThePathThroughColoursWrites)
{
    // The last field says whether the byte path is expected to take the case or to decline it.
    struct Case
    {
        const char* name;
        D3DFORMAT from, to;
        UINT width, height, targetWidth, targetHeight;
        DWORD filter;
        bool bytes;
    };
    // Whole factors may differ by axis: 6 × 6 to 3 × 2 shrinks by 2 and by 3, whereas 6 to 4 is no
    // whole factor. The point filter is accepted at equal size, where nothing is averaged, and
    // declined when shrinking.
    const Case cases[] = {
        {"shrunk by four", D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, 16, 8, 4, 2, D3DX_FILTER_TRIANGLE, true},
        {"copied, alpha made opaque", D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 5, 3, 5, 3, D3DX_FILTER_POINT, true},
        {"one axis shrunk", D3DFMT_A8B8G8R8, D3DFMT_A8B8G8R8, 8, 4, 2, 4, D3DX_FILTER_BOX, true},
        {"no alpha either side", D3DFMT_X8B8G8R8, D3DFMT_X8B8G8R8, 6, 6, 3, 2, D3DX_FILTER_LINEAR, true},
        {"channels swapped", D3DFMT_A8R8G8B8, D3DFMT_A8B8G8R8, 4, 4, 2, 2, D3DX_FILTER_BOX, false},
        {"another size of pixel", D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, 4, 4, 2, 2, D3DX_FILTER_BOX, false},
        {"not a whole factor", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 6, 6, 4, 4, D3DX_FILTER_BOX, false},
        {"point filter shrinking", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 8, 8, 4, 4, D3DX_FILTER_POINT, false},
        {"enlarged", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 2, 2, 4, 4, D3DX_FILTER_BOX, false},
    };
    // A fixed seed makes a failure repeatable. The sequence runs on from case to case, so adding
    // or reordering cases changes the bytes that later ones see.
    uint32_t seed = 12345;
    const auto next = [&seed]
    {
        seed = seed * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of a generator of this kind repeat after
        // short periods.
        return static_cast<uint8_t>(seed >> 24);
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Rows padded on both sides, so that the pitches count.
        const UINT pitch = c.width * 4 + 12;
        const UINT targetPitch = c.targetWidth * 4 + 8;
        std::vector<uint8_t> source(static_cast<size_t>(pitch) * c.height);
        for (uint8_t& byte : source)
            byte = next();
        // Both targets start with the same fill, row padding included. A path that wrote past the
        // end of a row would differ from the other in those bytes.
        std::vector<uint8_t> viaColours(static_cast<size_t>(targetPitch) * c.targetHeight, 0x5A);
        std::vector<uint8_t> viaBytes = viaColours;
        // The query and the call itself must give the same answer, so that a caller may rely on
        // either.
        EXPECT_EQ(D3DXCanResampleBytes(c.from, c.width, c.height, c.to, c.targetWidth, c.targetHeight, c.filter),
                  c.bytes);
        ASSERT_EQ(D3DXResampleBytes(c.from, source.data(), pitch, c.width, c.height, c.to, viaBytes.data(), targetPitch,
                                    c.targetWidth, c.targetHeight, c.filter),
                  c.bytes);
        if (!c.bytes)
        {
            EXPECT_EQ(viaBytes, viaColours) << "nothing written";
            continue;
        }
        // The reference result. Comparing whole buffers also holds the byte path to the same
        // rounding of averages.
        std::vector<D3DXColour> colours;
        ASSERT_TRUE(D3DXDecodePixels(c.from, source.data(), pitch, c.width, c.height, colours));
        ASSERT_TRUE(D3DXEncodePixels(c.to,
                                     D3DXResample(colours, c.width, c.height, c.targetWidth, c.targetHeight, c.filter),
                                     c.targetWidth, c.targetHeight, viaColours.data(), targetPitch));
        EXPECT_EQ(viaBytes, viaColours);
    }
}

TEST(D3DXPixels, DXT1BlockDecodesItsTwoEndsAndTransparency)
{
    // Red and blue ends with red below blue in value: three colours and transparent black.
    const uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0b11100100, 0, 0, 0};
    std::vector<D3DXColour> colours;
    // The ends are the words 0x001F, blue, and 0xF800, red. As the first is not greater than the
    // second, index 2 is their midpoint and index 3 is transparent. The index byte is read two
    // bits at a time from the low end, so the first row of texels takes 0, 1, 2, 3.
    ASSERT_TRUE(D3DXDecodePixels(D3DFMT_DXT1, block, 8, 4, 4, colours));
    EXPECT_FLOAT_EQ(colours[0].b, 1.0f);
    EXPECT_FLOAT_EQ(colours[1].r, 1.0f);
    EXPECT_FLOAT_EQ(colours[2].r, 0.5f);
    EXPECT_FLOAT_EQ(colours[3].a, 0.0f);
}

TEST_F(DeviceFixture, TextureFromMemoryKeepsDDSLevelsAndFillsTGAChains)
{
    // Levels of 4 × 4, 2 × 2 and 1 × 1 still take a whole block of 8 bytes each, hence 24.
    const std::vector<uint8_t> dds = DDSFile(4, 4, 3, D3DFMT_DXT1, 0, 24);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(m_pDevice, dds.data(), static_cast<UINT>(dds.size()), &texture),
              D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(1, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[0], dds[128 + 8]);
    texture->UnlockRect(1);
    texture->Release();

    // The file holds one level of 4 × 4 × 4 bytes. The loader has to make the 2 × 2 and 1 × 1
    // levels itself, and averaging an even fill must leave it at 0x80, give or take one for
    // rounding.
    const std::vector<uint8_t> tga = TGAFile(2, 4, 4, 32, 8, std::vector<uint8_t>(64, 0x80));
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(m_pDevice, tga.data(), static_cast<UINT>(tga.size()), &texture),
              D3D_OK);
    EXPECT_EQ(texture->GetLevelCount(), 3u);
    ASSERT_EQ(texture->LockRect(2, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_NEAR(static_cast<const uint8_t*>(locked.pBits)[0], 0x80, 1);
    texture->UnlockRect(2);
    texture->Release();

    const uint8_t junk[40] = {1, 2, 3};
    EXPECT_EQ(D3DXCreateTextureFromFileInMemory(m_pDevice, junk, sizeof(junk), &texture), D3DXERR_INVALIDDATA);
    // The variable still held the pointer released above, so this shows that a failed call clears
    // it.
    EXPECT_EQ(texture, nullptr);
}

TEST_F(DeviceFixture, LoadSurfaceConvertsFormatsAndShrinksByAveraging)
{
    IDirect3DSurface9* source = nullptr;
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(2, 2, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr),
              D3D_OK);
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(1, 1, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &target, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(source->LockRect(&locked, nullptr, 0), D3D_OK);
    const DWORD texels[2][2] = {{0xFFFF0000, 0xFFFF0000}, {0xFF000000, 0xFF000000}};
    // Copied row by row because the pitch may be larger than the 8 bytes of a row.
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, texels[y], 8);
    source->UnlockRect();

    ASSERT_EQ(D3DXLoadSurfaceFromSurface(target, nullptr, nullptr, source, nullptr, nullptr, D3DX_FILTER_BOX, 0),
              D3D_OK);
    ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const uint16_t pixel = static_cast<const uint16_t*>(locked.pBits)[0];
    target->UnlockRect();
    // Half red: 16 of 31 in the five red bits.
    EXPECT_EQ(pixel >> 11, 16);
    EXPECT_EQ(pixel & 0x7FF, 0);

    // One texel beyond the 2 × 2 source on both axes; it is refused, not clipped.
    const RECT outside = {0, 0, 3, 3};
    EXPECT_EQ(D3DXLoadSurfaceFromSurface(target, nullptr, nullptr, source, nullptr, &outside, D3DX_FILTER_BOX, 0),
              D3DERR_INVALIDCALL);
    source->Release();
    target->Release();
}

// A rectangle of the source shrunk into a rectangle of the target: the byte path (no colour key) and the path
// through colours (a key that matches no texel) leave the same target, outside the rectangle as inside.
TEST_F(DeviceFixture, LoadSurfaceGivesTheSameRectanglesWithAndWithoutTheBytePath)
{
    IDirect3DSurface9* source = nullptr;
    ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(source->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 8; ++y)
    {
        // Counts bytes, not texels: 8 texels of 4 bytes. Values wrap at 256.
        for (int x = 0; x < 32; ++x)
            static_cast<uint8_t*>(locked.pBits)[y * locked.Pitch + x] = static_cast<uint8_t>(x * 7 + y * 29);
    }
    source->UnlockRect();
    const RECT from = {2, 4, 6, 8};
    const RECT to = {1, 0, 3, 2};
    std::vector<uint32_t> results[2];
    // A key of 0 turns colour keying off. The two rectangles are 4 × 4 and 2 × 2, a whole factor
    // of 2, as the byte path requires.
    for (const D3DCOLOR key : {D3DCOLOR(0), D3DCOLOR(0x01020304)})
    {
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(m_pDevice->CreateOffscreenPlainSurface(4, 3, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &target, nullptr),
                  D3D_OK);
        ASSERT_EQ(target->LockRect(&locked, nullptr, 0), D3D_OK);
        // A known fill, so that texels outside the target rectangle can be seen to survive.
        for (int y = 0; y < 3; ++y)
            std::memset(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, 0x11, 16);
        target->UnlockRect();
        ASSERT_EQ(D3DXLoadSurfaceFromSurface(target, nullptr, &to, source, nullptr, &from, D3DX_FILTER_BOX, key),
                  D3D_OK);
        ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::vector<uint32_t>& pixels = results[key == 0 ? 0 : 1];
        for (int y = 0; y < 3; ++y)
        {
            const auto* row =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch);
            // Takes the four texels of the row and leaves out its padding, whose content is not
            // part of the result.
            pixels.insert(pixels.end(), row, row + 4);
        }
        target->UnlockRect();
        target->Release();
    }
    EXPECT_EQ(results[0], results[1]);
    // The first texel of the rectangle is the mean of source texels 2..3 of rows 4..5: blue 172, 200, 201 and 229.
    EXPECT_NEAR(static_cast<double>(results[0][1] & 0xFF), 200.5, 0.5);
    EXPECT_EQ(results[0][1] >> 24, 0u) << "no alpha in the target";
    // Index 8 is the start of row 2, below the rectangle, which covers rows 0 and 1.
    EXPECT_EQ(results[0][8], 0x11111111u);
    source->Release();
}

TEST_F(DeviceFixture, SavedDDSLoadsBackAndSavedBMPHasItsHeader)
{
    Win32TestFolder folder;
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(m_pDevice->CreateTexture(4, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    D3DLOCKED_RECT locked = {};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // The rows get different fills, 0x40 and 0x41, so that an upside-down result would be noticed.
    for (int y = 0; y < 2; ++y)
        std::memset(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch, 0x40 + y, 16);
    texture->UnlockRect(0);

    const std::u16string dds = folder.Path(u"saved.dds");
    ASSERT_EQ(D3DXSaveTextureToFileW(dds.c_str(), D3DXIFF_DDS, texture, nullptr), D3D_OK);
    // The save call takes the UTF-16 path and the stream takes the native one; both name the same
    // folder.
    std::ifstream in(folder.Native() + "/saved.dds", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    IDirect3DTexture9* loaded = nullptr;
    ASSERT_EQ(D3DXCreateTextureFromFileInMemory(m_pDevice, bytes.data(), static_cast<UINT>(bytes.size()), &loaded),
              D3D_OK);
    ASSERT_EQ(loaded->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[locked.Pitch], 0x41);
    loaded->UnlockRect(0);
    loaded->Release();

    IDirect3DSurface9* level = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &level), D3D_OK);
    ASSERT_EQ(D3DXSaveSurfaceToFileW(folder.Path(u"face.bmp").c_str(), D3DXIFF_BMP, level, nullptr, nullptr), D3D_OK);
    std::ifstream bmp(folder.Native() + "/face.bmp", std::ios::binary);
    const std::vector<uint8_t> header((std::istreambuf_iterator<char>(bmp)), std::istreambuf_iterator<char>());
    // 54 is the 14-byte file header plus the 40-byte info header. It is asserted first because the
    // next checks index into those bytes; byte 28 holds the bits per pixel.
    ASSERT_GE(header.size(), 54u);
    EXPECT_EQ(header[0], 'B');
    EXPECT_EQ(header[28], 32);
    EXPECT_EQ(header.size(), 54u + 4 * 2 * 4);
    // GetSurfaceLevel handed out a reference of its own, so the level is released as well as the
    // texture.
    level->Release();
    texture->Release();
}
