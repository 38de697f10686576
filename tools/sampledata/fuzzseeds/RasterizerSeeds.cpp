// Seeds of the rasterizer's fuzz targets: TGA and DDS files for the engine's readers and for the utility library's
// texture creation, the first byte choosing the reader (0 TGA, 1 DDS, 2 utility library); a meta-material; and
// material files of the stage set-ups the engine makes, written by the material's own writer.
#include "FuzzSeedSet.h"

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/files/V_File.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "sampledata/textures/TextureFileWriter.h"

#include <functional>

namespace
{
// Byte i is i * 5 + 1 modulo 256: 1, 6, 11 and so on. As 5 is odd, a value returns only after 256
// bytes, so a pixel read from a wrong nearby offset shows up as a different value.
std::vector<uint8_t> Counting(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i * 5 + 1);
    return bytes;
}

// The body holds tightly packed pixels, so 3 by 2 at 24 bits gives 18 bytes. Callers may change
// fields of the returned file afterwards, and then have to adjust the body themselves where the
// layout changes.
TgaFile Tga(int16_t width, int16_t height, uint8_t bits, uint8_t descriptor)
{
    TgaFile tga;
    tga.m_Width = width;
    tga.m_Height = height;
    tga.m_Bits = bits;
    tga.m_Descriptor = descriptor;
    tga.m_Body = Counting(static_cast<size_t>(width) * height * bits / 8);
    return tga;
}

// A meta-material file: one empty texture slot, one constant colour, one level with one method of one pass of two
// stages, two samplers and one texture-coordinate record.
std::vector<uint8_t> MetaMaterial()
{
    // The fields have no tags or offsets here: each is known by its position alone. A value added,
    // dropped or resized shifts everything behind it, and the counts written before the lists have
    // to match the loops that follow.
    LittleEndianBuffer b;
    b.AppendU32(100);
    for (int i = 0; i < 16; ++i)
        b.AppendF32(i % 4 == 3 ? 1.0f : 0.5f);
    b.AppendF32(4.0f);
    for (uint32_t source : {1u, 2u, 0u, 0u})
        b.AppendU32(source);
    b.AppendU32(1);
    b.AppendI32(-1);
    b.AppendString(u"Invalid Texture");
    b.AppendU32(1);
    b.AppendU32(0xFF000000);
    b.AppendString(u"Default Black");
    b.AppendU32(1);
    b.AppendU32(1);
    b.AppendU32(1);
    b.AppendU32(2);
    for (uint32_t stage = 0; stage < 2; ++stage)
    {
        // The two stages differ in the first two words, 4 and 4 against 1 and 1, and in the index
        // after the eleven words, -1 against 0.
        const uint32_t op = stage == 0 ? 4 : 1;
        for (uint32_t word : {op, op, 2u, 0u, 0u, 2u, 0u, 0u, 1u, 0u, 0u})
            b.AppendU32(word);
        b.AppendI32(stage == 1 ? 0 : -1);
    }
    b.AppendU32(2);
    for (uint32_t sampler = 0; sampler < 2; ++sampler)
    {
        b.AppendI32(sampler == 0 ? 0 : -1);
        for (uint32_t word : {1u, 1u, 1u, 0xFF000000u, 2u, 2u, 2u})
            b.AppendU32(word);
        b.AppendF32(0.0f);
        b.AppendU32(0);
        b.AppendU32(1);
        b.AppendZeros(4);
        b.AppendU32(0);
        b.AppendU32(0);
    }
    b.AppendU32(1);
    b.AppendU32(0);
    b.AppendU32(0);
    b.AppendU8(0);
    for (int i = 0; i < 3; ++i)
        b.AppendI32(-1);
    return b.TakeBytes();
}

// Applies setUp to a fresh material, then has the material write itself into a memory file. If
// opening, writing or sizing fails the result is an empty vector, which the caller still adds as a
// seed.
std::vector<uint8_t> MaterialFile(const std::function<void(V_Material&)>& setUp)
{
    V_Material material;
    setUp(material);
    V_File file;
    uint32_t size = 0;
    if (!file.OpenMemoryForWrite(u"material.bin") || !material.Write(file) || !file.GetSize(size))
        return {};
    // The bytes are copied out while the file still exists, as the local file object ends with
    // this function.
    return std::vector<uint8_t>(file.GetMemoryData(), file.GetMemoryData() + size);
}

// The caller gives the byte count because it depends on the format, the mip levels and the faces.
// A block covers 4 by 4 pixels and takes 8 bytes in DXT1 and 16 in DXT5, and a smaller level still
// takes a whole block.
DdsFile Blocks(uint32_t fourCC, uint32_t width, uint32_t height, uint32_t levels, uint32_t bytes, uint32_t caps2 = 0)
{
    DdsFile dds;
    dds.m_Width = width;
    dds.m_Height = height;
    dds.m_MipMapCount = levels;
    dds.m_FourCC = fourCC;
    dds.m_Caps2 = caps2;
    dds.m_Data = Counting(bytes);
    return dds;
}
} // namespace

void AddRasterizerSeeds(FuzzSeedSet& seeds)
{
    const char* target = "fuzz_texture_readers";
    const uint32_t dxt1 = DdsFile::FourCC('D', 'X', 'T', '1');
    const uint32_t dxt5 = DdsFile::FourCC('D', 'X', 'T', '5');
    seeds.AddWithSelector(target, 0, Tga(3, 2, 24, 0).Build());
    seeds.AddWithSelector(target, 0, Tga(2, 2, 32, 8).Build());
    seeds.AddWithSelector(target, 0, Tga(4, 1, 16, 0).Build());
    TgaFile mapped = Tga(1, 1, 24, 0);
    mapped.m_ColourMapType = 1;
    mapped.m_ColourMapLength = 2;
    mapped.m_ColourMapEntryBits = 24;
    // Two map entries of 24 bits are 6 bytes, and a TGA file stores its colour map ahead of the
    // pixels, so they go in at the front of the body.
    mapped.m_Body.insert(mapped.m_Body.begin(), 6, 0x7F);
    seeds.AddWithSelector(target, 0, mapped.Build());

    seeds.AddWithSelector(target, 1, Blocks(dxt1, 4, 4, 3, 24).Build());
    // 6 by 6 needs 2 by 2 blocks, 32 bytes; the levels of 3 by 3 and 1 by 1 take one block of 8
    // each, 48 in all.
    seeds.AddWithSelector(target, 1, Blocks(dxt1, 6, 6, 3, 48).Build());
    // 8 by 8 is four blocks of 16 bytes, then the levels of 4, 2 and 1 pixels take one block each:
    // 64 + 48 = 112.
    seeds.AddWithSelector(target, 1, Blocks(dxt5, 8, 8, 4, 16 * 4 + 16 * 3).Build());
    // One 8-byte block for each of the six cube faces gives 48.
    seeds.AddWithSelector(target, 1, Blocks(dxt1, 4, 4, 1, 48, DdsFile::kCubeMapCaps2).Build());
    DdsFile plain;
    plain.m_Width = 2;
    plain.m_Height = 2;
    plain.m_Bits = 32;
    plain.m_RedMask = 0xFF0000;
    plain.m_GreenMask = 0xFF00;
    plain.m_BlueMask = 0xFF;
    plain.m_AlphaMask = 0xFF000000;
    plain.m_Data = Counting(16);
    seeds.AddWithSelector(target, 1, plain.Build());

    TgaFile encoded = Tga(2, 2, 32, 0x28);
    encoded.m_ImageType = 10;
    // Run-length packets: 0x82 has the run bit set and a count of 2 + 1, so the pixel 1, 2, 3, 4
    // stands three times; 0x00 announces one literal pixel, 5, 6, 7, 8. Together they fill the 2
    // by 2 image exactly.
    encoded.m_Body = {0x82, 1, 2, 3, 4, 0x00, 5, 6, 7, 8};
    seeds.AddWithSelector(target, 2, encoded.Build());
    TgaFile grey = Tga(2, 2, 8, 0);
    grey.m_ImageType = 3;
    seeds.AddWithSelector(target, 2, grey.Build());
    seeds.AddWithSelector(target, 2, plain.Build());
    seeds.AddWithSelector(target, 2, Blocks(dxt5, 4, 4, 3, 48).Build());

    seeds.Add("fuzz_meta_material", MetaMaterial());

    const char* materials = "fuzz_material_file";
    seeds.Add(materials, MaterialFile([](V_Material&) {}));
    seeds.Add(materials, MaterialFile([](V_Material& m) { m.SetVertexColorOnly(); }));
    seeds.Add(materials, MaterialFile([](V_Material& m) { m.SetDetailTextures(nullptr, nullptr); }));
    seeds.Add(materials, MaterialFile(
                             [](V_Material& m)
                             {
                                 m.SetDotProductBumpTextures(nullptr, nullptr);
                                 m.SetTextureRotation(1, 0.5f);
                                 m.SetConstant(2, 0x80402010u);
                             }));
}
