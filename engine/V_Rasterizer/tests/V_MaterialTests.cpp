/*
 * Checks the fixed-function material: its defaults, the limits its setters impose, equality, the
 * transform kind derived from a matrix, and reading files of versions 1 to 5. The tests of old and
 * damaged files build an image in memory with MaterialFile, set fields at raw offsets, and pass it
 * to ReadInto, which goes through a real file in a test folder. The version 5 round trip lets the
 * material write its own file instead. Record offsets are literal numbers, so a change to a layout
 * has to be carried into them by hand.
 */
#include "V_Rasterizer/materials/V_Material.h"

#include "Win32TestFolder.h"
#include "sampledata/common/LittleEndianBuffer.h"

#include <gtest/gtest.h>
#include <cmath>

namespace
{
// The twelve-byte header of a material file, then a record of the given size filled by the caller.
struct MaterialFile
{
    // The buffer starts zeroed, so a field that a test leaves alone is stored as 0, which is not
    // always the material's default. The size is the header plus the record, for example 12 + 516
    // = 528 bytes for version 1.
    MaterialFile(float version, uint32_t recordSize, uint32_t tag = 0x4C54414D) : m_Bytes(12 + recordSize, 0)
    {
        Put32(0, 0x4E524F56); // "VORN"
        Put32(4, tag);
        PutF32(8, version);
    }
    // Stores the low byte first whatever the host's byte order: 0x80FF0000 becomes the bytes 00 00
    // FF 80. The offset is not checked, so at + 3 must lie inside m_Bytes.
    void Put32(uint32_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_Bytes[at + static_cast<uint32_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
    }
    void PutF32(uint32_t at, float value) { Put32(at, std::bit_cast<uint32_t>(value)); }
    // Offsets into the record, after the header.
    void Record32(uint32_t at, uint32_t value) { Put32(12 + at, value); }
    void RecordF32(uint32_t at, float value) { PutF32(12 + at, value); }

    // Reads the bytes as a material from a file in the folder.
    bool ReadInto(V_Material& material, const Win32TestFolder& folder) const
    {
        // One fixed name is enough because each call writes the file again before opening it. A
        // false result can mean a failed write or open as well as a refused read.
        const std::u16string path = folder.Path(u"read.mat");
        if (!LittleEndianBuffer::WriteFile(path.c_str(), m_Bytes))
            return false;
        V_File file;
        return file.OpenForRead(path.c_str()) && material.Read(file);
    }

    std::vector<uint8_t> m_Bytes;
};

// The combined record fields of a version 1 or 2 file that the cases below set, at their version's offsets.
void FillCombined(MaterialFile& file, uint32_t first, uint32_t size, bool version2)
{
    for (uint32_t k = 0; k < 4; ++k)
    {
        // Version 1 places its records at 40, 152, 264 and 376, version 2 at 88, 212, 336 and 460.
        // The fourth record ends where the wrap words start: 40 + 4 * 112 = 488 and 88 + 4 * 124 =
        // 584.
        const uint32_t r = first + k * size;
        file.Record32(r + 0, 0xFFFFFFFF);
        file.Record32(r + 4, D3DTOP_MODULATE);
        // The coordinate indices run backwards (3, 2, 1, 0), so no stage gets its own number and a
        // reader that ignores the field is noticed.
        file.Record32(r + 56, 3 - k);
        file.Record32(r + 64, D3DTEXF_POINT);
        // These versions store the anisotropy as a float, and the reader must cut it to a whole
        // number: 2.9 has to give 2, where rounding would give 3.
        file.RecordF32(r + (version2 ? 84 : 72), 2.9f);
        // Only record 1 gets a pan, so coordinate set 1 must come out as a pan while set 0 stays
        // without a transform.
        file.RecordF32(r + (version2 ? 116 : 104), k == 1 ? 0.25f : 0.0f);
    }
}
} // namespace

TEST(V_Material, DefaultsAreTheDescribedOnes)
{
    const V_Material material;
    EXPECT_EQ(material.m_Diffuse, V_ColorFloat(1, 1, 1, 1));
    EXPECT_EQ(material.m_Specular, V_ColorFloat(0, 0, 0, 1));
    EXPECT_EQ(material.m_DiffuseSource, DWORD(D3DMCS_COLOR1));
    EXPECT_EQ(material.m_SpecularSource, DWORD(D3DMCS_COLOR2));
    for (uint32_t i = 0; i < V_MATERIAL_STAGE_TOTAL; ++i)
    {
        EXPECT_EQ(material.m_Stages[i].ColorOp, DWORD(D3DTOP_DISABLE));
        EXPECT_EQ(material.m_Stages[i].AlphaOp, DWORD(D3DTOP_SELECTARG1));
        EXPECT_EQ(material.m_Stages[i].BumpEnvMat11, 1.0f);
        // Direct3D 9 has eight texture coordinate sets, so stages from 8 on fall back to set 0
        // instead of their own number.
        EXPECT_EQ(material.m_Stages[i].TexCoordIndex, i < 8 ? i : 0u);
    }
    EXPECT_EQ(material.m_Samplers[15].BorderColor, V_COLOR_BLACK.GetPacked());
    EXPECT_EQ(material.m_Samplers[15].MipFilter, DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(material.m_Samplers[15].MaxAnisotropy, 1u);

    // Construction leaves the whole chain disabled; Initialize is the step that makes stage 0
    // modulate its texture. Stage 1 stays disabled, which ends the chain there.
    V_Material initialized;
    initialized.Initialize();
    EXPECT_EQ(initialized.m_Stages[0].ColorOp, DWORD(D3DTOP_MODULATE));
    EXPECT_EQ(initialized.m_Stages[0].ColorArg1, D3DTA_TEXTURE);
    EXPECT_EQ(initialized.m_Stages[1].ColorOp, DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(initialized.m_Stages[3].AlphaArg2, D3DTA_CURRENT);
    EXPECT_EQ(initialized.m_Stages[4].AlphaArg2, D3DTA_DIFFUSE);
}

TEST(V_Material, SettersKeepValuesTheDeviceCanTake)
{
    V_Material material;
    material.SetBumpEnvMat00(0, 9.0f);
    material.SetBumpEnvMat01(0, -9.0f);
    // A NaN fails every ordered comparison, so a careless clamp would let it through. The setter
    // must turn it into the lower bound, -8, just as it does for -9, while 9 comes down to 7.99.
    material.SetBumpEnvMat10(0, std::nanf(""));
    EXPECT_EQ(material.m_Stages[0].BumpEnvMat00, 7.99f);
    EXPECT_EQ(material.m_Stages[0].BumpEnvMat01, -8.0f);
    EXPECT_EQ(material.m_Stages[0].BumpEnvMat10, -8.0f);
    material.SetAlphaOp(2, D3DTOP_ADD);
    // Bump mapping is a colour operation, so the setter ignores it for alpha and the earlier
    // D3DTOP_ADD stays.
    material.SetAlphaOp(2, D3DTOP_BUMPENVMAP);
    EXPECT_EQ(material.GetAlphaOp(2), DWORD(D3DTOP_ADD));
    material.SetResultArg(1, D3DTA_TEMP);
    // Direct3D 9 lets a stage write its result only to the current or the temporary register, so a
    // texture is refused as a target and the old value stays.
    material.SetResultArg(1, D3DTA_TEXTURE);
    EXPECT_EQ(material.GetResultArg(1), D3DTA_TEMP);
    material.SetMaxAnisotropy(0, 0);
    EXPECT_EQ(material.m_Samplers[0].MaxAnisotropy, 1u);
}

TEST(V_Material, EqualityCoversEveryCopiedField)
{
    V_Material a;
    V_Material b;
    EXPECT_TRUE(a == b);
    // The last sampler and, further down, the last coordinate set are the ones changed, so a
    // comparison that stops short of the end of either array is noticed.
    b.SetSRGBTexture(15, true);
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a == b);
    b.SetTexturePan(7, 0.0f, 0.5f);
    EXPECT_FALSE(a == b);
    const V_Material copy(b);
    EXPECT_TRUE(copy == b);
}

TEST(V_Material, TransformKindIsDerivedFromTheMatrix)
{
    V_Matrix matrix;
    EXPECT_EQ(V_Material::DeriveTransformKind(matrix), V_TEXTURE_TRANSFORM_NONE);
    // Elements 8 and 9 hold the pan of a two-dimensional coordinate. A value there alone is a pan,
    // but a change in another element, such as 14 below, makes it a full matrix even though the
    // pan is still present.
    matrix.m[9] = 0.25f;
    EXPECT_EQ(V_Material::DeriveTransformKind(matrix), V_TEXTURE_TRANSFORM_PAN);
    matrix.m[14] = 1.0f;
    EXPECT_EQ(V_Material::DeriveTransformKind(matrix), V_TEXTURE_TRANSFORM_MATRIX);
    V_Material material;
    material.SetTextureRotation(2, 0.5f);
    EXPECT_EQ(material.m_TexCoords[2].TransformKind, V_TEXTURE_TRANSFORM_MATRIX);
}

TEST(V_MaterialFile, VersionFiveWrittenAndReadBackIsEqual)
{
    Win32TestFolder folder;
    V_Material written;
    written.Initialize();
    written.m_Diffuse = V_ColorFloat(0.25f, 0.5f, 0.75f, 1.0f);
    written.m_Power = 12.5f;
    written.m_EmissiveSource = D3DMCS_COLOR2;
    written.SetDetailTextures(nullptr, nullptr);
    written.SetBumpEnvMat01(1, 0.125f);
    written.SetConstant(15, 0x11223344);
    written.SetMipMapLodBias(3, -0.5f);
    // The upper samplers are in the file too.
    written.SetAddressU(9, D3DTADDRESS_CLAMP);
    written.SetMaxAnisotropy(12, 1);
    written.SetSRGBTexture(15, true);
    written.SetDMapOffset(14, 7);
    written.SetWrap(6, 3);
    written.SetTextureRotation(4, 1.0f);
    written.SetTexturePan(5, 0.5f, 0.25f);
    written.SetTextureTransformFlags(5, D3DTTFF_COUNT2);
    const std::u16string path = folder.Path(u"round.mat");
    ASSERT_TRUE(written.SaveToFile(path.c_str()));
    // The length is checked before the file is read back, because a writer and reader that agree
    // on a wrong layout would still pass the equality check.
    EXPECT_EQ(V_File::GetFileSize(path.c_str()), 12u + 2976u);

    V_Material read(false);
    ASSERT_TRUE(read.LoadFromFile(path.c_str()));
    EXPECT_TRUE(read == written);
}

TEST(V_MaterialFile, VersionOneUnpacksColoursAndCombinedRecords)
{
    Win32TestFolder folder;
    MaterialFile file(1.0f, 516);
    // The version 1 colour is packed as alpha, red, green, blue: 0x80 gives alpha 128 / 255 =
    // 0.502, 0xFF gives red 1, and green and blue are 0.
    file.Record32(0, 0x80FF0000);
    FillCombined(file, 40, 112, false);
    for (uint32_t n = 0; n < 7; ++n)
        file.Record32(488 + 4 * n, n + 1);
    V_Material material;
    ASSERT_TRUE(file.ReadInto(material, folder));
    EXPECT_FLOAT_EQ(material.m_Diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(material.m_Diffuse.g, 0.0f);
    EXPECT_NEAR(material.m_Diffuse.a, 0.502f, 0.001f);
    EXPECT_EQ(material.m_Samplers[0].MaxAnisotropy, 2u);
    EXPECT_EQ(material.m_Stages[2].TexCoordIndex, 1u);
    EXPECT_EQ(material.m_Samplers[3].MagFilter, DWORD(D3DTEXF_POINT));
    // Version 1 has no mip filter: the default stays.
    EXPECT_EQ(material.m_Samplers[0].MipFilter, DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(material.m_TexCoords[1].TransformKind, V_TEXTURE_TRANSFORM_PAN);
    EXPECT_EQ(material.m_TexCoords[0].TransformKind, V_TEXTURE_TRANSFORM_NONE);
    EXPECT_EQ(material.m_TexCoords[6].Wrap, 7u);
    // The file describes four stages, so the stages from 4 on must keep the disabled default.
    EXPECT_EQ(material.m_Stages[4].ColorOp, DWORD(D3DTOP_DISABLE));
}

TEST(V_MaterialFile, VersionTwoFillsSevenWrapsAndKeepsTheEighth)
{
    Win32TestFolder folder;
    MaterialFile file(2.0f, 612);
    file.RecordF32(0, 0.5f);
    FillCombined(file, 88, 124, true);
    for (uint32_t n = 0; n < 7; ++n)
        file.Record32(584 + 4 * n, 0xF);
    // FillCombined leaves the mip filter alone, as only version 2 has one. It is set here in the
    // first record, at 88 + 72 = 160.
    file.Record32(88 + 72, D3DTEXF_POINT);
    V_Material material;
    ASSERT_TRUE(file.ReadInto(material, folder));
    EXPECT_EQ(material.m_Diffuse.r, 0.5f);
    EXPECT_EQ(material.m_Samplers[0].MipFilter, DWORD(D3DTEXF_POINT));
    EXPECT_EQ(material.m_Samplers[1].MaxAnisotropy, 2u);
    EXPECT_EQ(material.m_TexCoords[6].Wrap, 0xFu);
    // The file ends after seven wrap words (584 + 7 * 4 = 612), so the eighth coordinate set keeps
    // its default of 0.
    EXPECT_EQ(material.m_TexCoords[7].Wrap, 0u);
}

TEST(V_MaterialFile, VersionsThreeAndFourDeriveTheTransformKind)
{
    Win32TestFolder folder;
    MaterialFile three(3.0f, 2360);
    // Version 3 keeps stages and samplers in separate arrays: 16 stages of 76 bytes from 88 end at
    // 1304, and 16 samplers of 56 bytes end at 2200, where the 20-byte coordinate records start.
    three.Record32(88 + 76 * 2, D3DTOP_ADD);
    // Sampler 10 of a version 3 file is read as well.
    three.Record32(1304 + 56 * 10 + 4, D3DTADDRESS_MIRROR);
    three.Record32(1304 + 56 * 10, 0xFFFFFFFF);
    three.RecordF32(2200 + 20 * 1 + 12, 0.5f);
    V_Material material;
    ASSERT_TRUE(three.ReadInto(material, folder));
    EXPECT_EQ(material.m_Stages[2].ColorOp, DWORD(D3DTOP_ADD));
    EXPECT_EQ(material.m_Samplers[10].AddressU, DWORD(D3DTADDRESS_MIRROR));
    EXPECT_EQ(material.m_TexCoords[1].TransformKind, V_TEXTURE_TRANSFORM_PAN);
    EXPECT_EQ(material.m_TexCoords[1].Transform.m[8], 0.5f);
    EXPECT_EQ(material.m_TexCoords[2].TransformKind, V_TEXTURE_TRANSFORM_NONE);

    MaterialFile four(4.0f, 2848);
    for (uint32_t n = 0; n < 8; ++n)
    {
        const uint32_t r = 2208 + 80 * n;
        // The matrix starts 16 bytes into the 80-byte record. Its diagonal elements lie 20 bytes
        // apart (four floats to a row, plus one), so this writes an identity; left zeroed, the
        // matrix would not count as having no transform.
        for (int i = 0; i < 4; ++i)
            four.RecordF32(r + 16 + 20 * static_cast<uint32_t>(i), 1.0f);
    }
    // This is element 1 of matrix 3, which lies off the diagonal and outside the pan, so the kind
    // must become a full matrix.
    four.RecordF32(2208 + 80 * 3 + 16 + 4, 0.5f);
    for (uint32_t j = 0; j < 16; ++j)
        four.Record32(1300 + 56 * j, 0xFFFFFFFF);
    ASSERT_TRUE(four.ReadInto(material, folder));
    EXPECT_EQ(material.m_TexCoords[3].TransformKind, V_TEXTURE_TRANSFORM_MATRIX);
    EXPECT_EQ(material.m_TexCoords[0].TransformKind, V_TEXTURE_TRANSFORM_NONE);
}

TEST(V_MaterialFile, UnknownVersionsOtherTagsAndShortRecordsAreRefused)
{
    Win32TestFolder folder;
    struct Case
    {
        const char* name;
        MaterialFile file;
    };
    MaterialFile truncated(5.0f, 2976);
    // One byte short of the full record is enough for a refusal. The other cut file ends after 8
    // bytes, before the version can be read.
    truncated.m_Bytes.resize(truncated.m_Bytes.size() - 1);
    MaterialFile noHeader(5.0f, 0);
    noHeader.m_Bytes.resize(8);
    // The application-wide filter is for minification only: given to magnification or mip levels, it would reach
    // the device as a filter it does not have.
    MaterialFile applicationMagnification(5.0f, 2976);
    applicationMagnification.Record32(1300 + 3 * 56 + 20, V_FILTER_TYPE_APPLICATION);
    MaterialFile applicationMipLevels(5.0f, 2976);
    applicationMipLevels.Record32(1300 + 15 * 56 + 28, V_FILTER_TYPE_APPLICATION);
    MaterialFile combinedApplicationMagnification(2.0f, 612);
    FillCombined(combinedApplicationMagnification, 88, 124, true);
    // This must follow FillCombined, which writes a point filter to the same word of record 1 and
    // would overwrite the value under test.
    combinedApplicationMagnification.Record32(88 + 124 + 64, V_FILTER_TYPE_APPLICATION);
    const Case cases[] = {
        {"version 6", MaterialFile(6.0f, 2976)},
        {"version 2.5", MaterialFile(2.5f, 2976)},
        {"version 0.5", MaterialFile(0.5f, 2976)},
        {"not a number", MaterialFile(std::nanf(""), 2976)},
        {"other tag", MaterialFile(5.0f, 2976, 0x4B524156)},
        {"truncated record", truncated},
        {"short header", noHeader},
        {"application magnification filter", applicationMagnification},
        {"application mip filter", applicationMipLevels},
        {"application magnification filter, version 2", combinedApplicationMagnification},
    };
    for (const Case& c : cases)
    {
        V_Material material;
        // A non-zero marker shows that a refused read resets the material, and does not merely
        // leave it untouched: the power must end at the default 0.
        material.m_Power = 3.0f;
        EXPECT_FALSE(c.file.ReadInto(material, folder)) << c.name;
        // A failed read leaves the defaults.
        EXPECT_EQ(material.m_Power, 0.0f) << c.name;
    }
}
