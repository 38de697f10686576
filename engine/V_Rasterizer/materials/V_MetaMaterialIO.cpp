// The meta-material file: a u32 version (100), no common header, then the colour block, the texture pool by
// resource identifier, the constant-colour pool and the tree of levels, methods and passes, little-endian.
#include "V_Rasterizer/materials/V_MetaMaterial.h"

#include "V_Rasterizer/materials/V_SamplerRecord.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"

#include <vector>

namespace
{
// Write emits this word itself, but Read expects it to be consumed already: LoadFromFile and
// LoadFromArchive check it and then hand over a file positioned at the colour block.
constexpr uint32_t kMetaMaterialVersion = 100;
// Twelve 32-bit words for each stage. WritePass and ReadPass both step by this size, so a new
// stage field changes the format and needs a new version.
constexpr uint32_t kMetaStageRecord = 48;
// Two words: Wrap, then TexCoordGeneration.
constexpr uint32_t kTexCoordRecord = 8;
// The smallest records the counts can stand for: an identifier or colour with an empty name (a 5-byte string
// record), a count, and a pass with empty arrays and its reserved bytes.
constexpr uint32_t kSmallestPoolItem = 4 + 5;
// A level or a method takes at least its own count word, even with nothing below it.
constexpr uint32_t kSmallestCount = 4;
// Three zero array counts and the 13 reserved bytes make 25 bytes, the least a pass can occupy.
constexpr uint32_t kSmallestPass = 4 + 4 + 4 + 1 + 12;
// One zero byte followed by twelve 0xFF bytes; the reader skips them without checking their
// values.
constexpr uint32_t kReservedBytes = 13;

bool WriteColour4(V_File& file, const V_ColorFloat& c)
{
    return V_WriteVector4(file, c.r, c.g, c.b, c.a);
}

// Reads into a local array first, so a short file leaves the colour as it was.
bool ReadColour4(V_File& file, V_ColorFloat& c)
{
    float values[4];
    if (!V_ReadF32s(file, values, 4))
        return false;
    c = V_ColorFloat(values[0], values[1], values[2], values[3]);
    return true;
}

// A count followed by records of recordSize bytes, read in one go; false past limit or past the file's end.
bool ReadRecords(V_File& file, uint32_t recordSize, uint32_t limit, std::vector<uint8_t>& bytes, uint32_t& count)
{
    // The limit is checked before the buffer is sized, so a bad count cannot ask for a huge
    // allocation.
    if (!V_ReadCount(file, recordSize, count) || count > limit)
        return false;
    bytes.resize(static_cast<size_t>(count) * recordSize);
    // An empty array is valid and has no bytes after its count, so the read is skipped.
    return count == 0 || file.Read(bytes.data(), 1, static_cast<uint32_t>(bytes.size()));
}

// Packs each array into a byte buffer and writes it behind its count. The order of stages,
// samplers, texture coordinates and reserved bytes is the one ReadPass expects.
bool WritePass(V_File& file, const V_MetaMaterialPass& pass)
{
    std::vector<uint8_t> stages(static_cast<size_t>(pass.GetNumStages()) * kMetaStageRecord);
    for (uint32_t i = 0; i < pass.GetNumStages(); ++i)
    {
        const V_MetaMaterialStage& s = pass.GetStages()[i];
        // The position in this list is the position in the file: ResultArg is word 8, at byte 32
        // of the record, and ConstantColorIndex is word 11, at byte 44. A colour index of -1 is
        // stored as 0xFFFFFFFF and becomes -1 again through the cast in ReadPass.
        const uint32_t words[12] = {s.ColorOp,       s.AlphaOp,        s.ColorArg1,
                                    s.ColorArg2,     s.ColorArg0,      s.AlphaArg1,
                                    s.AlphaArg2,     s.AlphaArg0,      s.ResultArg,
                                    s.TexCoordIndex, s.TransformFlags, static_cast<uint32_t>(s.ConstantColorIndex)};
        for (uint32_t w = 0; w < 12; ++w)
            V_WriteU32(&stages[i * kMetaStageRecord + 4 * w], words[w]);
    }
    std::vector<uint8_t> samplers(static_cast<size_t>(pass.GetNumSamplers()) * V_SAMPLER_RECORD_SIZE);
    for (uint32_t i = 0; i < pass.GetNumSamplers(); ++i)
    {
        const V_MetaMaterialSampler& s = pass.GetSamplers()[i];
        // The pool index goes into the record as it is; the pool itself, written earlier in the
        // file, ties it to a texture resource.
        V_WriteSamplerRecord(&samplers[i * V_SAMPLER_RECORD_SIZE], s, s.TextureIndex);
    }
    std::vector<uint8_t> records(static_cast<size_t>(pass.GetNumTexCoords()) * kTexCoordRecord);
    for (uint32_t i = 0; i < pass.GetNumTexCoords(); ++i)
    {
        V_WriteU32(&records[i * kTexCoordRecord], pass.GetTexCoords()[i].Wrap);
        V_WriteU32(&records[i * kTexCoordRecord + 4], pass.GetTexCoords()[i].TexCoordGeneration);
    }
    uint8_t reserved[kReservedBytes];
    reserved[0] = 0;
    for (uint32_t i = 1; i < kReservedBytes; ++i)
        reserved[i] = 0xFF;
    // The count is written even for an empty array, because the reader always expects one; only
    // the record bytes are left out.
    const auto writeArray = [&file](uint32_t count, const std::vector<uint8_t>& bytes)
    {
        return V_WriteU32(file, count) &&
               (bytes.empty() || file.Write(bytes.data(), 1, static_cast<uint32_t>(bytes.size())));
    };
    return writeArray(pass.GetNumStages(), stages) && writeArray(pass.GetNumSamplers(), samplers) &&
           writeArray(pass.GetNumTexCoords(), records) && file.Write(reserved, 1, kReservedBytes);
}

// Each array in the file replaces the default one the new pass was built with, even when its count
// is zero. On failure the pass may be half filled, which does no harm because Read discards the
// whole temporary meta-material.
bool ReadPass(V_File& file, V_MetaMaterialPass& pass)
{
    std::vector<uint8_t> bytes;
    uint32_t count = 0;
    if (!ReadRecords(file, kMetaStageRecord, V_META_MATERIAL_MAX_STAGES, bytes, count))
        return false;
    std::vector<V_MetaMaterialStage> stages(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* p = &bytes[i * kMetaStageRecord];
        V_MetaMaterialStage& s = stages[i];
        s = {V_ReadU32(p),      V_ReadU32(p + 4),  V_ReadU32(p + 8),  V_ReadU32(p + 12),
             V_ReadU32(p + 16), V_ReadU32(p + 20), V_ReadU32(p + 24), V_ReadU32(p + 28),
             V_ReadU32(p + 32), V_ReadU32(p + 36), V_ReadU32(p + 40), static_cast<int32_t>(V_ReadU32(p + 44))};
    }
    // The pass takes its own copy, since the vector ends with this function.
    pass.SetStages(stages.data(), count);

    // The byte buffer and the count are reused from here on, so the stages must already have been
    // handed over.
    if (!ReadRecords(file, V_SAMPLER_RECORD_SIZE, V_META_MATERIAL_MAX_SAMPLERS, bytes, count))
        return false;
    std::vector<V_MetaMaterialSampler> samplers(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* p = &bytes[i * V_SAMPLER_RECORD_SIZE];
        // The pool index is the first word of the record; the sampler states are decoded from the
        // same record by the shared helper.
        samplers[i].TextureIndex = static_cast<int32_t>(V_ReadU32(p));
        V_ReadSamplerStates(p, samplers[i]);
    }
    pass.SetSamplers(samplers.data(), count);

    if (!ReadRecords(file, kTexCoordRecord, V_META_MATERIAL_MAX_TEXCOORDS, bytes, count))
        return false;
    std::vector<V_MetaMaterialTexCoord> records(count);
    for (uint32_t i = 0; i < count; ++i)
        records[i] = {V_ReadU32(&bytes[i * kTexCoordRecord]), V_ReadU32(&bytes[i * kTexCoordRecord + 4])};
    pass.SetTexCoords(records.data(), count);

    // The values are dropped, but the bytes must be consumed or the next pass would start 13 bytes
    // too early.
    uint8_t reserved[kReservedBytes];
    return file.Read(reserved, 1, kReservedBytes);
}
} // namespace

// Writes in exactly the order ReadBody reads. The version, four colours of 16 bytes, the power and
// four source words come to 4 + 64 + 4 + 16 = 88 bytes before the texture count. The first failing
// write ends it, leaving whatever was already written.
bool V_MetaMaterial::Write(V_File& file) const
{
    if (!V_WriteU32(file, kMetaMaterialVersion) || !WriteColour4(file, m_Diffuse) || !WriteColour4(file, m_Specular) ||
        !WriteColour4(file, m_Ambient) || !WriteColour4(file, m_Emissive) || !V_WriteF32(file, m_Power) ||
        !V_WriteU32(file, m_DiffuseSource) || !V_WriteU32(file, m_SpecularSource) ||
        !V_WriteU32(file, m_AmbientSource) || !V_WriteU32(file, m_EmissiveSource))
        return false;
    if (!V_WriteU32(file, m_NumTextures))
        return false;
    for (uint32_t i = 0; i < m_NumTextures; ++i)
    {
        // An empty slot is written as -1 and keeps its place, so the samplers' pool indices still
        // fit after loading.
        if (!V_WriteI32(file, GetTextureResourceID(i)) || !m_pTexturePool[i].Name.WriteToFile(file))
            return false;
    }
    if (!V_WriteU32(file, m_NumConstantColors))
        return false;
    for (uint32_t i = 0; i < m_NumConstantColors; ++i)
    {
        const V_MetaMaterialConstantColorPoolItem& item = m_pConstantColorPool[i];
        if (!V_WriteU32(file, item.Color.GetPacked()) || !item.Name.WriteToFile(file))
            return false;
    }
    if (!V_WriteU32(file, m_NumLODs))
        return false;
    for (uint32_t l = 0; l < m_NumLODs; ++l)
    {
        const V_MetaMaterialLOD& lod = m_pLODs[l];
        if (!V_WriteU32(file, lod.GetNumMethods()))
            return false;
        for (uint32_t m = 0; m < lod.GetNumMethods(); ++m)
        {
            const V_MetaMaterialMethod& method = *lod.GetMethod(m);
            if (!V_WriteU32(file, method.GetNumPasses()))
                return false;
            for (uint32_t p = 0; p < method.GetNumPasses(); ++p)
            {
                if (!WritePass(file, *method.GetPass(p)))
                    return false;
            }
        }
    }
    return true;
}

bool V_MetaMaterial::SaveToFile(const char16_t* path) const
{
    V_File file;
    if (!file.OpenForWrite(path))
        return false;
    const bool written = Write(file);
    // Close comes first in the condition so that the file is closed even after a failed write, and
    // a failing close also counts as a failed save.
    return file.Close() && written;
}

// Fills this object directly and can stop half way, so it is meant for the fresh local object in
// Read. The pool must start empty: AddTexture appends, and naming slot i is right only when the
// first texture read landed in slot 0.
bool V_MetaMaterial::ReadBody(V_File& file)
{
    if (!ReadColour4(file, m_Diffuse) || !ReadColour4(file, m_Specular) || !ReadColour4(file, m_Ambient) ||
        !ReadColour4(file, m_Emissive) || !V_ReadF32(file, m_Power) || !V_ReadU32(file, m_DiffuseSource) ||
        !V_ReadU32(file, m_SpecularSource) || !V_ReadU32(file, m_AmbientSource) || !V_ReadU32(file, m_EmissiveSource))
        return false;

    uint32_t count = 0;
    if (!V_ReadCount(file, kSmallestPoolItem, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        // A negative identifier stands for an empty slot and adds a null texture instead of
        // loading one.
        int32_t resourceID = -1;
        V_String name;
        if (!V_ReadI32(file, resourceID))
            return false;
        // The slot holds the reference at once, so that a failure further on gives it back.
        AddTexture(resourceID < 0 ? nullptr : V_TextureManager::LoadTexture(static_cast<uint32_t>(resourceID)),
                   V_String());
        if (!V_ReadStringRecord(file, name))
            return false;
        SetTextureName(i, name);
    }

    // A packed colour and a name need the same nine bytes at least as a texture item.
    if (!V_ReadCount(file, kSmallestPoolItem, count))
        return false;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t packed = 0;
        V_String name;
        // Colour and name are both read before the item is added; unlike a texture, a colour holds
        // no reference to give back on failure.
        if (!V_ReadU32(file, packed) || !V_ReadStringRecord(file, name))
            return false;
        AddConstantColor(V_Color(packed), name);
    }

    uint32_t lodCount = 0;
    if (!V_ReadCount(file, kSmallestCount, lodCount))
        return false;
    // Each new level arrives with one default method of one default pass; SetNumMethods and
    // SetNumPasses below throw those away and create as many as the file states.
    V_MetaMaterialResize(m_pLODs, m_NumLODs, lodCount, u"V_MetaMaterialIO", __LINE__);
    for (uint32_t l = 0; l < lodCount; ++l)
    {
        uint32_t methodCount = 0;
        if (!V_ReadCount(file, kSmallestCount, methodCount))
            return false;
        m_pLODs[l].SetNumMethods(methodCount);
        for (uint32_t m = 0; m < methodCount; ++m)
        {
            V_MetaMaterialMethod& method = *m_pLODs[l].GetMethod(m);
            uint32_t passCount = 0;
            if (!V_ReadCount(file, kSmallestPass, passCount))
                return false;
            method.SetNumPasses(passCount);
            for (uint32_t p = 0; p < passCount; ++p)
            {
                if (!ReadPass(file, *method.GetPass(p)))
                    return false;
            }
        }
    }
    return true;
}

// Reads into a local object and copies it over this one only after the whole body has succeeded,
// so a failure changes nothing here. ReleaseTextures runs on the failure path alone; after success
// the copied pool refers to the textures just loaded.
bool V_MetaMaterial::Read(V_File& file)
{
    V_MetaMaterial read;
    if (!read.ReadBody(file))
    {
        read.ReleaseTextures();
        return false;
    }
    *this = read;
    return true;
}

bool V_MetaMaterial::LoadFromFile(const char16_t* path, V_ArkHandle hArchive)
{
    V_File file;
    // With an archive handle the archive is tried first, and the plain path is the fallback;
    // without one the path is opened at once.
    if ((hArchive == nullptr || !file.OpenForReadFrom(path, hArchive)) && !file.OpenForRead(path))
        return false;
    return V_ReadExpectedU32(file, kMetaMaterialVersion) && Read(file);
}

// Unlike LoadFromFile this has no fallback to disk: a null archive or an identifier that cannot be
// opened gives false.
bool V_MetaMaterial::LoadFromArchive(uint32_t resourceID, V_ArkHandle hMetaMaterialArchive)
{
    V_ASSERT(hMetaMaterialArchive);
    if (hMetaMaterialArchive == nullptr)
        return false;
    V_File file;
    return file.OpenInArchive(resourceID, hMetaMaterialArchive) && V_ReadExpectedU32(file, kMetaMaterialVersion) && Read(file);
}
