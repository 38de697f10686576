// The "MATL" file of a material: the engine file header, then one record whose layout depends on the version. The
// writer writes version 5; the reader takes versions 1 to 5.
#include "V_Rasterizer/materials/V_Material.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_SamplerRecord.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileHeader.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_Trace.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

namespace
{
// V_FileHeader carries this tag and the version ahead of the record; ReadRecord refuses a file
// whose tag differs before it looks at the version.
constexpr uint32_t kMaterialTag = V_MakeFileTag('M', 'A', 'T', 'L');
// The version travels as a float and ReadRecord compares it for exact equality, so it has to stay
// a whole number its loop from 1 to 5 covers.
constexpr float kWrittenVersion = 5.0f;

// Record sizes of versions 1 to 5.
constexpr uint32_t kRecordSizes[6] = {0, 516, 612, 2360, 2848, 2976};

// A stage record is 19 words, of which ReadStage and WriteStage use 17: the words at offsets 36
// and 68 are passed over.
constexpr uint32_t kStageRecord = 76;
constexpr uint32_t kSamplerRecord = V_SAMPLER_RECORD_SIZE;
// Eight records close the file record in each version: 2208 + 8 * 96 = 2976 for version 5, 2208 +
// 8 * 80 = 2848 for version 4 and 2200 + 8 * 20 = 2360 for version 3. These sums must keep
// matching kRecordSizes, since the readers index the buffer without a bounds check.
constexpr uint32_t kTexCoordRecord5 = 96;
constexpr uint32_t kTexCoordRecord4 = 80;
constexpr uint32_t kTexCoordRecord3 = 20;
// Versions 1 and 2 describe stages 0 to 3 in combined records and list the wrap of records 0 to 6.
constexpr uint32_t kCombinedRecords = 4;
// The wrap of the remaining record is not in these files and keeps the value SetDefaults gave it.
constexpr uint32_t kListedWraps = 7;

// Where each part of a record of versions 3 to 5 lies.
struct Layout
{
    uint32_t stages;
    uint32_t samplers;
    uint32_t texCoords;
};
// Sixteen stages of 76 bytes take 1216, which puts the samplers at 84 + 1216 = 1300; in version 3
// everything begins 4 bytes later, at 88, and the samplers at 1304. The coordinate records of
// versions 4 and 5 start on a multiple of 16 (138 * 16 = 2208), those of version 3 do not.
constexpr Layout kLayout5 = {84, 1300, 2208};
constexpr Layout kLayout3 = {88, 1304, 2200};

// Where the fields of a combined record lie in versions 2 and 1; 0 marks a field version 1 lacks.
struct Combined
{
    uint32_t size;
    uint32_t mipFilter;
    uint32_t lodBias;
    uint32_t maxMipLevel;
    uint32_t maxAnisotropy;
    uint32_t bump;
    uint32_t generation;
    uint32_t offsets;
};
constexpr Combined kCombined2 = {124, 72, 76, 80, 84, 88, 112, 116};
// Version 1 lacks the three mip words, so each later field lies 12 bytes lower than in version 2:
// anisotropy at 84 - 12 = 72, bump at 88 - 12 = 76, and the whole record is 124 - 12 = 112 bytes.
constexpr Combined kCombined1 = {112, 0, 0, 0, 72, 76, 100, 104};

float ReadF32(const uint8_t* p)
{
    // The word is assembled first and its bits reinterpreted afterwards, so the value passes
    // through unchanged and p is never dereferenced as a float.
    return std::bit_cast<float>(V_ReadU32(p));
}

void WriteF32(uint8_t* p, float value)
{
    V_WriteU32(p, std::bit_cast<uint32_t>(value));
}

V_ColorFloat ReadColour4(const uint8_t* p)
{
    return V_ColorFloat(ReadF32(p), ReadF32(p + 4), ReadF32(p + 8), ReadF32(p + 12));
}

void WriteColour4(uint8_t* p, const V_ColorFloat& c)
{
    WriteF32(p, c.r);
    WriteF32(p + 4, c.g);
    WriteF32(p + 8, c.b);
    WriteF32(p + 12, c.a);
}

// Splits a word with alpha in the top byte, then red, green and blue. 0x80FF0000 becomes red 1,
// green 0, blue 0 and alpha 128 / 255, about 0.502.
V_ColorFloat UnpackColour(uint32_t packed)
{
    return V_ColorFloat(static_cast<float>((packed >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((packed >> 8) & 0xFF) / 255.0f, static_cast<float>(packed & 0xFF) / 255.0f,
                        static_cast<float>(packed >> 24) / 255.0f);
}

// Truncated toward zero as the engine converts; values no count can hold end at the nearest bound.
DWORD CountFromFloat(float value)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, also gives
    // 0 along with zero and the negatives.
    if (!(value > 0.0f))
        return 0;
    // 4294967040 is the largest float below 2^32; the next one up is 2^32 itself, and converting a
    // float outside the range of the integer is undefined in C++. What remains for the cast is in
    // range, so 4.9 gives 4.
    if (value >= 4294967040.0f)
        return 0xFFFFFFFF;
    return static_cast<DWORD>(value);
}

HVTEXTURE LoadTextureByID(int32_t resourceID)
{
    // The ID is taken as signed: a stored 0xFFFFFFFF reads as -1 and means that the sampler has no
    // texture. Zero is a valid ID and is loaded.
    return resourceID < 0 ? nullptr : V_TextureManager::LoadTexture(static_cast<uint32_t>(resourceID));
}

void ReadStage(const uint8_t* p, V_MaterialStage& s)
{
    s.ColorOp = V_ReadU32(p + 0);
    s.AlphaOp = V_ReadU32(p + 4);
    s.ColorArg1 = V_ReadU32(p + 8);
    s.ColorArg2 = V_ReadU32(p + 12);
    s.ColorArg0 = V_ReadU32(p + 16);
    s.AlphaArg1 = V_ReadU32(p + 20);
    s.AlphaArg2 = V_ReadU32(p + 24);
    s.AlphaArg0 = V_ReadU32(p + 28);
    s.ResultArg = V_ReadU32(p + 32);
    s.TexCoordIndex = V_ReadU32(p + 40);
    s.BumpEnvLScale = ReadF32(p + 44);
    s.BumpEnvLOffset = ReadF32(p + 48);
    s.BumpEnvMat00 = ReadF32(p + 52);
    s.BumpEnvMat01 = ReadF32(p + 56);
    s.BumpEnvMat10 = ReadF32(p + 60);
    s.BumpEnvMat11 = ReadF32(p + 64);
    s.Constant = V_ReadU32(p + 72);
}

// Mirrors ReadStage offset for offset, so a field moved in one must move in the other. The two
// words it skips stay zero because Write hands it a zeroed buffer.
void WriteStage(uint8_t* p, const V_MaterialStage& s)
{
    V_WriteU32(p + 0, s.ColorOp);
    V_WriteU32(p + 4, s.AlphaOp);
    V_WriteU32(p + 8, s.ColorArg1);
    V_WriteU32(p + 12, s.ColorArg2);
    V_WriteU32(p + 16, s.ColorArg0);
    V_WriteU32(p + 20, s.AlphaArg1);
    V_WriteU32(p + 24, s.AlphaArg2);
    V_WriteU32(p + 28, s.AlphaArg0);
    V_WriteU32(p + 32, s.ResultArg);
    V_WriteU32(p + 40, s.TexCoordIndex);
    WriteF32(p + 44, s.BumpEnvLScale);
    WriteF32(p + 48, s.BumpEnvLOffset);
    WriteF32(p + 52, s.BumpEnvMat00);
    WriteF32(p + 56, s.BumpEnvMat01);
    WriteF32(p + 60, s.BumpEnvMat10);
    WriteF32(p + 64, s.BumpEnvMat11);
    V_WriteU32(p + 72, s.Constant);
}

void ReadSampler(const uint8_t* p, V_MaterialSampler& s)
{
    // Only the resource ID is stored, in the first word; the handle is made anew at each load.
    // V_ReadSamplerStates gets the same base pointer, so its offsets count from the ID too.
    s.Texture = LoadTextureByID(static_cast<int32_t>(V_ReadU32(p + 0)));
    V_ReadSamplerStates(p, s);
}

void ReadMatrix(const uint8_t* p, V_Matrix& matrix)
{
    for (int i = 0; i < 16; ++i)
        matrix.m[i] = ReadF32(p + 4 * i);
}

// Turns the two offsets of versions 1 to 3 into the matrix that later versions store. Direct3D
// extends a two-part coordinate with a 1 in third place, so the third row, elements 8 and 9,
// shifts u and v.
void SetPan(V_MaterialTexCoord& record, float u, float v)
{
    record.Transform.SetIdentity();
    record.Transform.m[8] = u;
    record.Transform.m[9] = v;
    // The kind is derived from the finished matrix, so this has to come after the last change to
    // it.
    record.TransformKind = V_Material::DeriveTransformKind(record.Transform);
}

// Stage, sampler and texture-coordinate record k of a version 1 or 2 file.
void ReadCombined(const uint8_t* p, const Combined& at, V_MaterialStage& stage, V_MaterialSampler& sampler,
                  V_MaterialTexCoord& record)
{
    sampler.Texture = LoadTextureByID(static_cast<int32_t>(V_ReadU32(p)));
    stage.ColorOp = V_ReadU32(p + 4);
    stage.AlphaOp = V_ReadU32(p + 8);
    stage.ColorArg1 = V_ReadU32(p + 12);
    stage.ColorArg2 = V_ReadU32(p + 16);
    stage.ColorArg0 = V_ReadU32(p + 20);
    stage.AlphaArg1 = V_ReadU32(p + 24);
    stage.AlphaArg2 = V_ReadU32(p + 28);
    stage.AlphaArg0 = V_ReadU32(p + 32);
    stage.ResultArg = V_ReadU32(p + 36);
    sampler.AddressU = V_ReadU32(p + 40);
    sampler.AddressV = V_ReadU32(p + 44);
    sampler.AddressW = V_ReadU32(p + 48);
    record.TransformFlags = V_ReadU32(p + 52);
    stage.TexCoordIndex = V_ReadU32(p + 56);
    sampler.BorderColor = V_ReadU32(p + 60);
    sampler.MagFilter = V_ReadU32(p + 64);
    sampler.MinFilter = V_ReadU32(p + 68);
    // Offset 0 holds the texture ID, so it can serve as the mark for a missing field. For version
    // 1 the sampler keeps the mip values SetDefaults gave it.
    if (at.mipFilter != 0)
    {
        sampler.MipFilter = V_ReadU32(p + at.mipFilter);
        sampler.MipMapLodBias = ReadF32(p + at.lodBias);
        sampler.MaxMipLevel = V_ReadU32(p + at.maxMipLevel);
    }
    // These versions store the anisotropy as a float, while the sampler holds a count.
    sampler.MaxAnisotropy = CountFromFloat(ReadF32(p + at.maxAnisotropy));
    stage.BumpEnvLScale = ReadF32(p + at.bump);
    stage.BumpEnvLOffset = ReadF32(p + at.bump + 4);
    stage.BumpEnvMat00 = ReadF32(p + at.bump + 8);
    stage.BumpEnvMat01 = ReadF32(p + at.bump + 12);
    stage.BumpEnvMat10 = ReadF32(p + at.bump + 16);
    stage.BumpEnvMat11 = ReadF32(p + at.bump + 20);
    record.TexCoordGeneration = V_ReadU32(p + at.generation);
    SetPan(record, ReadF32(p + at.offsets), ReadF32(p + at.offsets + 4));
}
} // namespace

// Builds the whole record in memory and writes it in one call after the header. The offsets used
// here are the ones ReadRecord uses for version 5, and the two must change together.
bool V_Material::Write(V_File& file) const
{
    V_FileHeader header;
    header.Set(kMaterialTag, kWrittenVersion);
    if (!header.WriteToFile(file))
        return false;
    // Zeroed so that the words no field fills, such as those at 12 and 84 to 95 of a coordinate
    // record, are the same in every file written.
    std::vector<uint8_t> record(kRecordSizes[5], 0);
    uint8_t* p = record.data();
    WriteColour4(p + 0, m_Diffuse);
    WriteColour4(p + 16, m_Specular);
    WriteColour4(p + 32, m_Ambient);
    WriteColour4(p + 48, m_Emissive);
    WriteF32(p + 64, m_Power);
    V_WriteU32(p + 68, m_DiffuseSource);
    V_WriteU32(p + 72, m_SpecularSource);
    V_WriteU32(p + 76, m_AmbientSource);
    V_WriteU32(p + 80, m_EmissiveSource);
    for (uint32_t i = 0; i < V_MATERIAL_STAGE_TOTAL; ++i)
        WriteStage(p + kLayout5.stages + i * kStageRecord, m_Stages[i]);
    // A texture is stored as its resource ID, since a handle means nothing in another run.
    for (uint32_t j = 0; j < V_SAMPLER_STAGE_TOTAL; ++j)
        V_WriteSamplerRecord(p + kLayout5.samplers + j * kSamplerRecord, m_Samplers[j], GetTextureResourceID(j));
    for (uint32_t n = 0; n < V_MATERIAL_TEXCOORD_TOTAL; ++n)
    {
        uint8_t* r = p + kLayout5.texCoords + n * kTexCoordRecord5;
        const V_MaterialTexCoord& record5 = m_TexCoords[n];
        V_WriteU32(r + 0, record5.Wrap);
        V_WriteU32(r + 4, record5.TexCoordGeneration);
        V_WriteU32(r + 8, record5.TransformFlags);
        for (int i = 0; i < 16; ++i)
            WriteF32(r + 16 + 4 * i, record5.Transform.m[i]);
        V_WriteU32(r + 80, record5.TransformKind);
    }
    return file.Write(record.data(), 1, static_cast<uint32_t>(record.size()));
}

bool V_Material::SaveToFile(const char16_t* path) const
{
    V_File file;
    if (!file.OpenForWrite(path))
        return false;
    // The result is kept so that the file is closed even after a failed write. A failure of the
    // close counts as a failed save as well.
    const bool written = Write(file);
    return file.Close() && written;
}

// The application-wide filter stands for a minification filter only; a file that gives it to magnification or mip
// levels is refused (the material is reset, its textures given back) rather than handed to the device.
bool V_Material::HasDeviceFilters()
{
    for (const V_MaterialSampler& sampler : m_Samplers)
        if (sampler.MagFilter == V_FILTER_TYPE_APPLICATION || sampler.MipFilter == V_FILTER_TYPE_APPLICATION)
        {
            SetDefaults();
            return false;
        }
    return true;
}

// The chain of stages ends at the first disabled one, and the device takes only so many: a chain that would end past
// them fails at every draw. It is cut at load instead, where the device's last stage ends it, and said once.
void V_Material::FitStagesToDevice(const V_File& file)
{
    // Without a rasterizer there is no device limit to ask for, and the material stays as the file
    // gave it.
    if (!V_Rasterizer::IsInitialized())
        return;
    // Bounded by the array as well, since the device may report more stages than m_Stages holds.
    const uint32_t stages = std::min<uint32_t>(V_Rasterizer::GetMaxTextureBlendStages(), V_MATERIAL_STAGE_TOTAL);
    // With a count of 0 the subtraction in stages - 1 would wrap round to 4294967295.
    if (stages == 0)
        return;
    // A disabled stage within the device's count already ends the chain in time, so there is
    // nothing to cut.
    for (uint32_t stage = 0; stage < stages; ++stage)
        if (m_Stages[stage].ColorOp == D3DTOP_DISABLE)
            return;
    DisableStage(stages - 1);
    V_String name;
    if (!file.GetFileName(name))
        name = u"(no name)";
    V_String message;
    message.Format(u"Material %s uses more texture stages than the device's %u: stages %u and later are not used.\n",
                   name.GetBuffer(), stages, stages);
    V_Trace::WriteString(message, u"V_Material::Read", V_THIS_FILE, __LINE__);
}

bool V_Material::Read(V_File& file)
{
    if (!ReadRecord(file))
        return false;
    // Runs only on a record that was read in full. Cutting the chain changes the material but does
    // not make the load fail.
    FitStagesToDevice(file);
    return true;
}

bool V_Material::ReadRecord(V_File& file)
{
    // Comes first so that textures held from before are given back, and so that fields an older
    // version lacks have a value. A file refused below leaves the material at these defaults.
    SetDefaults();
    V_FileHeader header;
    if (!header.ReadFromFile(file) || !header.IsType(kMaterialTag))
        return false;
    const float version = header.GetVersion();
    // Only the five versions written so far are known; any other is refused rather than taken for defaults.
    uint32_t known = 0;
    for (uint32_t v = 1; v <= 5; ++v)
    {
        // Whole numbers this small are exact as floats, so equality is enough; a version of 4.5
        // matches none and known stays 0.
        if (version == static_cast<float>(v))
            known = v;
    }
    if (known == 0)
        return false;
    // The record is read whole before any field is assigned, so a failed read cannot leave the
    // material half filled.
    std::vector<uint8_t> record(kRecordSizes[known]);
    if (!file.Read(record.data(), 1, kRecordSizes[known]))
        return false;
    const uint8_t* p = record.data();

    if (known == 1)
    {
        m_Diffuse = UnpackColour(V_ReadU32(p + 0));
        m_Specular = UnpackColour(V_ReadU32(p + 4));
        m_Ambient = UnpackColour(V_ReadU32(p + 8));
        m_Emissive = UnpackColour(V_ReadU32(p + 12));
        m_Power = ReadF32(p + 16);
    }
    else
    {
        m_Diffuse = ReadColour4(p + 0);
        m_Specular = ReadColour4(p + 16);
        m_Ambient = ReadColour4(p + 32);
        m_Emissive = ReadColour4(p + 48);
        m_Power = ReadF32(p + 64);
    }
    // Version 1 packs each colour in 4 bytes, which puts the power at 16 and the sources at 20.
    // With four floats to a colour they lie at 64 and 68.
    const uint32_t sources = known == 1 ? 20 : 68;
    m_DiffuseSource = V_ReadU32(p + sources);
    m_SpecularSource = V_ReadU32(p + sources + 4);
    m_AmbientSource = V_ReadU32(p + sources + 8);
    m_EmissiveSource = V_ReadU32(p + sources + 12);

    if (known <= 2)
    {
        const Combined& at = known == 2 ? kCombined2 : kCombined1;
        // The sources end at 84 in version 2 and at 36 in version 1; both leave one word unread
        // before the first combined record.
        const uint32_t first = known == 2 ? 88 : 40;
        for (uint32_t k = 0; k < kCombinedRecords; ++k)
            ReadCombined(p + first + k * at.size, at, m_Stages[k], m_Samplers[k], m_TexCoords[k]);
        // For version 2 this is 88 + 4 * 124 = 584, and seven wraps of 4 bytes end at 612; for
        // version 1 it is 40 + 4 * 112 = 488, ending at 516. Both ends are the record sizes.
        const uint32_t wraps = first + kCombinedRecords * at.size;
        for (uint32_t n = 0; n < kListedWraps; ++n)
            m_TexCoords[n].Wrap = V_ReadU32(p + wraps + 4 * n);
        return HasDeviceFilters();
    }

    // Versions 4 and 5 share their offsets and differ only in the length of a coordinate record.
    const Layout& at = known == 3 ? kLayout3 : kLayout5;
    for (uint32_t i = 0; i < V_MATERIAL_STAGE_TOTAL; ++i)
        ReadStage(p + at.stages + i * kStageRecord, m_Stages[i]);
    // Every sampler the file holds is read, the upper eight included.
    for (uint32_t j = 0; j < V_SAMPLER_STAGE_TOTAL; ++j)
        ReadSampler(p + at.samplers + j * kSamplerRecord, m_Samplers[j]);
    for (uint32_t n = 0; n < V_MATERIAL_TEXCOORD_TOTAL; ++n)
    {
        V_MaterialTexCoord& record = m_TexCoords[n];
        if (known == 3)
        {
            const uint8_t* r = p + at.texCoords + n * kTexCoordRecord3;
            record.Wrap = V_ReadU32(r + 0);
            record.TexCoordGeneration = V_ReadU32(r + 4);
            record.TransformFlags = V_ReadU32(r + 8);
            SetPan(record, ReadF32(r + 12), ReadF32(r + 16));
            continue;
        }
        // Record 3 lies at 2208 + 3 * 80 = 2448 in version 4 and at 2208 + 3 * 96 = 2496 in
        // version 5.
        const uint8_t* r = p + at.texCoords + n * (known == 4 ? kTexCoordRecord4 : kTexCoordRecord5);
        record.Wrap = V_ReadU32(r + 0);
        record.TexCoordGeneration = V_ReadU32(r + 4);
        record.TransformFlags = V_ReadU32(r + 8);
        ReadMatrix(r + 16, record.Transform);
        // Version 4 ends its record with the matrix, at byte 80, so the kind has to be worked out
        // from it.
        record.TransformKind = known == 5 ? V_ReadU32(r + 80) : DeriveTransformKind(record.Transform);
    }
    // Checked after all samplers are read, so that a refusal gives back every texture loaded on
    // the way.
    return HasDeviceFilters();
}

bool V_Material::LoadFromFile(const char16_t* path, V_ArkHandle hArchive)
{
    V_File file;
    // The archive is tried first when one is given, and the plain path is the fallback if the
    // archive cannot open the file. A null archive goes straight to the path.
    if ((hArchive == nullptr || !file.OpenForReadFrom(path, hArchive)) && !file.OpenForRead(path))
        return false;
    return Read(file);
}

bool V_Material::LoadFromArchive(uint32_t resourceID, V_ArkHandle hMaterialArchive)
{
    V_ASSERT(hMaterialArchive);
    // Tested again after the assertion, so that a null handle also ends as an ordinary failed
    // load.
    if (hMaterialArchive == nullptr)
        return false;
    V_File file;
    return file.OpenInArchive(resourceID, hMaterialArchive) && Read(file);
}
