// The "UVAD" file of a UV animation definition: the engine header, then one record of 80 bytes (1.0) or 84 bytes
// (2.0 and 3.0). Effect data files embed the same image in their particle and beam key frames.

#include "V_Effects/data/V_UVAnimationData.h"

#include "V_Rasterizer/textures/V_Texture.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Effects/data/V_EffectFileIO.h"
#include "V_Effects/data/V_EffectRecordIO.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"

namespace
{
bool IsIn(int32_t value, int32_t total)
{
    return value >= 0 && value < total;
}

enum class VersionRule
{
    // A stand-alone file of a later version loads as success without a record.
    AcceptLater,
    // Inside another file a record of unknown size cannot be stepped over.
    RefuseLater,
};

bool IsKnownVersion(float version)
{
    return version == 1.0f || version == 2.0f || version == 3.0f;
}
} // namespace

// Read into locals first: a record that fails leaves the definition as it was. Values go through the setters'
// rules, so a frame count or frames-across of 0 becomes 1 and nothing later divides by it; an enumeration outside
// its range refuses the record rather than asserting on outside input.
static bool ReadImageFrom(V_UVAnimationData& data, V_File& file, VersionRule rule)
{
    V_FileHeader header;
    if (!header.ReadFromFile(file) || !header.IsType(V_UV_ANIMATION_DATA_TAG))
        return false;
    const float version = header.GetVersion();
    if (!(version >= 1.0f))
        return false;
    if (!IsKnownVersion(version))
        return rule == VersionRule::AcceptLater;

    uint8_t record[V_UV_ANIMATION_RECORD_SIZE] = {};
    const uint32_t size = version == 1.0f ? V_UV_ANIMATION_RECORD_SIZE_1 : V_UV_ANIMATION_RECORD_SIZE;
    if (!file.Read(record, 1, size))
        return false;
    const int32_t firstFrame = V_ReadI32(record + 52);
    const int32_t rotation = V_ReadI32(record + 56);
    const int32_t wrap = V_ReadI32(record + 60);
    const int32_t flip = V_ReadI32(record + 64);
    const int32_t mirror = V_ReadI32(record + 68);
    const int32_t randomTurn = V_ReadI32(record + 72);
    const int32_t shape = V_ReadI32(record + 76);
    if (!IsIn(firstFrame, V_UVA_FIRST_FRAME_TOTAL) || !IsIn(rotation, V_UVA_ROTATION_TOTAL) ||
        !IsIn(wrap, V_UVA_WRAP_TOTAL) || !IsIn(flip, V_UVA_FLIP_TOTAL) || !IsIn(mirror, V_UVA_MIRROR_TOTAL) ||
        !IsIn(randomTurn, V_UVA_RANDOM_TURN_TOTAL) || !IsIn(shape, V_UVA_SHAPE_TOTAL))
        return false;

    // A texture the manager cannot give leaves the definition without one; a file is no reason for a report.
    data.ReleaseBuffer();
    data.SetTexture(nullptr);
    const int32_t textureID = V_ReadI32(record);
    if (textureID != -1)
    {
        if (const HVTEXTURE hTexture = V_TextureManager::LoadTexture(static_cast<uint32_t>(textureID)))
        {
            data.SetTexture(hTexture);
            data.AdoptTextureID(textureID);
        }
    }
    data.SetTotalFrames(V_ReadU32(record + 4));
    data.SetNumFramesAcross(V_ReadU32(record + 8));
    data.SetFrameTime(V_ReadU32(record + 12));
    data.SetFrameTimeSpread(V_ReadU32(record + 16));
    data.SetOrigin(V_ReadF32(record + 20), V_ReadF32(record + 24));
    data.SetFrameSize(V_ReadF32(record + 28), V_ReadF32(record + 32));
    data.SetScrollSpeed(V_ReadF32(record + 36), V_ReadF32(record + 40));
    data.SetScrollSpeedSpread(V_ReadF32(record + 44), V_ReadF32(record + 48));
    data.SetFirstFrameType(firstFrame);
    data.SetRotation(rotation);
    data.SetWrap(wrap);
    data.SetFlip(flip);
    data.SetMirror(mirror);
    data.SetRandomTurn(randomTurn);
    data.SetShape(shape);
    data.SetDataFlag(version == 1.0f || record[80] != 0);
    data.SetTexelGap(version == 3.0f && record[81] != 0);
    return true;
}

bool V_UVAnimationData::ReadImage(V_File& file)
{
    return ReadImageFrom(*this, file, VersionRule::RefuseLater);
}

bool V_UVAnimationData::ReadFromFile(V_File& file)
{
    return ReadImageFrom(*this, file, VersionRule::AcceptLater);
}

bool V_UVAnimationData::WriteImage(V_File& file) const
{
    V_FileHeader header;
    header.Set(V_UV_ANIMATION_DATA_TAG, V_UV_ANIMATION_DATA_VERSION);
    if (!header.WriteToFile(file))
        return false;
    uint8_t record[V_UV_ANIMATION_RECORD_SIZE] = {};
    // The identifier of the texture object itself, so a texture set by handle is stored when it has one.
    const V_Texture* pTexture = m_hTexture ? V_TextureManager::GetTexture(m_hTexture) : nullptr;
    V_WriteI32(record, pTexture ? static_cast<int32_t>(pTexture->GetResourceID()) : -1);
    V_WriteU32(record + 4, m_TotalFrames);
    V_WriteU32(record + 8, m_NumFramesAcross);
    V_WriteU32(record + 12, m_FrameTime);
    V_WriteU32(record + 16, m_FrameTimeSpread);
    V_WriteF32(record + 20, m_OriginU);
    V_WriteF32(record + 24, m_OriginV);
    V_WriteF32(record + 28, m_FrameWidth);
    V_WriteF32(record + 32, m_FrameHeight);
    V_WriteF32(record + 36, m_ScrollSpeedU);
    V_WriteF32(record + 40, m_ScrollSpeedV);
    V_WriteF32(record + 44, m_ScrollSpeedSpreadU);
    V_WriteF32(record + 48, m_ScrollSpeedSpreadV);
    V_WriteI32(record + 52, m_FirstFrameType);
    V_WriteI32(record + 56, m_Rotation);
    V_WriteI32(record + 60, m_Wrap);
    V_WriteI32(record + 64, m_Flip);
    V_WriteI32(record + 68, m_Mirror);
    V_WriteI32(record + 72, m_RandomTurn);
    V_WriteI32(record + 76, m_Shape);
    record[80] = m_DataFlag ? 1 : 0;
    record[81] = m_TexelGap ? 1 : 0;
    return file.Write(record, 1, V_UV_ANIMATION_RECORD_SIZE);
}

bool V_UVAnimationData::WriteToFile(V_File& file) const
{
    return WriteImage(file);
}

bool V_UVAnimationData::LoadFromFile(const V_String& fileName)
{
    return V_ReadEffectFile(fileName, [this](V_File& file) { return ReadFromFile(file); });
}

bool V_UVAnimationData::LoadFromArchive(uint32_t resourceID, V_Ark* pArchive)
{
    if (!pArchive)
    {
        V_Assert::RaiseAndBreak(u"hUVAnimationDataArchive", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (!V_ReadEffectArchiveEntry(resourceID, pArchive, [this](V_File& file) { return ReadFromFile(file); }))
        return false;
    m_ResourceID = resourceID;
    return true;
}

bool V_UVAnimationData::SaveToFile(const V_String& fileName)
{
    return V_WriteEffectFile(fileName, [this](V_File& file) { return WriteToFile(file); });
}
