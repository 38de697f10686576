// The "EFTD" file of an effect definition: the engine header, the 40-byte effect block with the six counts, then
// the particle, beam node, beam and light records, the key-framed emitter records and the launched emitter records,
// each in array order.

#include "V_Effects/data/V_EffectData.h"

#include "V_Effects/data/V_EffectFileIO.h"
#include "V_Effects/data/V_EffectRecordIO.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// The fewest bytes each kind's record takes: its own fixed part, an object record (148 bytes and a flight-path
// record of 56), or an emitter record (96) with a movement (8) or a flight path (56).
constexpr uint64_t kLeastObject = 148 + 56;
constexpr uint64_t kLeastParticle = 8 + kLeastObject;
constexpr uint64_t kLeastBeamNode = 8 + kLeastObject;
constexpr uint64_t kLeastBeam = 28 + kLeastObject;
constexpr uint64_t kLeastLight = 16 + kLeastObject;
constexpr uint64_t kLeastKeyFramedEmitter = 8 + 96 + 8;
constexpr uint64_t kLeastLaunchedEmitter = 4 + 96 + 56;

// A fresh array of count definitions, each read in turn.
template <typename T> bool ReadArray(V_File& file, T*& pArray, uint32_t count)
{
    if (count == 0)
        return true;
    pArray = V_NewArray<T>(count, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!pArray[i].Read(file))
            return false;
    }
    return true;
}

template <typename T> bool WriteArray(V_File& file, const T* pArray, uint32_t count)
{
    for (uint32_t i = 0; pArray && i < count; ++i)
    {
        if (!pArray[i].Write(file))
            return false;
    }
    return true;
}
} // namespace

bool V_EffectData::ReadFromFile(V_File& file)
{
    ReleaseBuffer();
    V_FileHeader header;
    uint8_t block[V_EFFECT_BLOCK_SIZE];
    if (!header.ReadFromFile(file) || !header.IsType(V_EFFECT_DATA_TAG) || !(header.GetVersion() >= 1.0f) ||
        !file.Read(block, 1, sizeof(block)))
        return false;
    const uint32_t keyFramed = V_ReadU32(block + 12);
    const uint32_t launched = V_ReadU32(block + 16);
    const uint32_t particles = V_ReadU32(block + 20);
    const uint32_t beamNodes = V_ReadU32(block + 24);
    const uint32_t beams = V_ReadU32(block + 28);
    const uint32_t lights = V_ReadU32(block + 32);
    // The counts must fit the bytes there are before any array is made for them, and a running effect keeps no
    // more than its emitter limit.
    uint64_t remaining = 0;
    const uint64_t least = particles * kLeastParticle + beamNodes * kLeastBeamNode + beams * kLeastBeam +
                           lights * kLeastLight + keyFramed * kLeastKeyFramedEmitter + launched * kLeastLaunchedEmitter;
    if (!V_GetRemainingBytes(file, remaining) || least > remaining ||
        uint64_t{keyFramed} + launched > V_EFFECT_MAX_EMITTERS)
        return false;
    m_Life = V_ReadU32(block);
    m_LifeSpread = V_ReadU32(block + 4);
    // Stored as it stands: the movements read keep their looping off.
    m_IsLooping = block[8] != 0;
    m_NumParticleDatas = particles;
    m_NumBeamNodeDatas = beamNodes;
    m_NumBeamDatas = beams;
    m_NumLightDatas = lights;
    m_NumKeyFramedEmitterDatas = keyFramed;
    m_NumLaunchedEmitterDatas = launched;
    if (!ReadArray(file, m_pParticleData, particles) || !ReadArray(file, m_pBeamNodeData, beamNodes) ||
        !ReadArray(file, m_pBeamData, beams) || !ReadArray(file, m_pLightData, lights) ||
        !ReadArray(file, m_pKeyFramedEmitterData, keyFramed) || !ReadArray(file, m_pLaunchedEmitterData, launched))
    {
        ReleaseBuffer();
        return false;
    }
    DropDanglingEmitterIndices();
    return true;
}

bool V_EffectData::WriteToFile(V_File& file) const
{
    V_FileHeader header;
    header.Set(V_EFFECT_DATA_TAG, V_EFFECT_DATA_VERSION);
    uint8_t block[V_EFFECT_BLOCK_SIZE] = {};
    V_WriteU32(block, m_Life);
    V_WriteU32(block + 4, m_LifeSpread);
    block[8] = m_IsLooping;
    V_WriteU32(block + 12, m_pKeyFramedEmitterData ? m_NumKeyFramedEmitterDatas : 0);
    V_WriteU32(block + 16, m_pLaunchedEmitterData ? m_NumLaunchedEmitterDatas : 0);
    V_WriteU32(block + 20, m_pParticleData ? m_NumParticleDatas : 0);
    V_WriteU32(block + 24, m_pBeamNodeData ? m_NumBeamNodeDatas : 0);
    V_WriteU32(block + 28, m_pBeamData ? m_NumBeamDatas : 0);
    V_WriteU32(block + 32, m_pLightData ? m_NumLightDatas : 0);
    return header.WriteToFile(file) && file.Write(block, 1, sizeof(block)) &&
           WriteArray(file, m_pParticleData, m_NumParticleDatas) &&
           WriteArray(file, m_pBeamNodeData, m_NumBeamNodeDatas) && WriteArray(file, m_pBeamData, m_NumBeamDatas) &&
           WriteArray(file, m_pLightData, m_NumLightDatas) &&
           WriteArray(file, m_pKeyFramedEmitterData, m_NumKeyFramedEmitterDatas) &&
           WriteArray(file, m_pLaunchedEmitterData, m_NumLaunchedEmitterDatas);
}

bool V_EffectData::LoadFromFile(const V_String& fileName)
{
    return V_ReadEffectFile(fileName, [this](V_File& file) { return ReadFromFile(file); });
}

bool V_EffectData::LoadFromArchive(uint32_t resourceID, V_Ark* pArchive)
{
    if (!pArchive)
    {
        V_Assert::RaiseAndBreak(u"hEffectDataArchive", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (!V_ReadEffectArchiveEntry(resourceID, pArchive, [this](V_File& file) { return ReadFromFile(file); }))
        return false;
    m_ResourceID = resourceID;
    return true;
}

bool V_EffectData::SaveToFile(const V_String& fileName)
{
    return V_WriteEffectFile(fileName, [this](V_File& file) { return WriteToFile(file); });
}
