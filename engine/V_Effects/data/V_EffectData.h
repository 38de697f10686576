#pragma once
// The shared definition of one effect: its life and loop flag and six arrays of definitions (key-framed emitters,
// launched emitters, particles, beam nodes, beams, lights) that refer to one another by index. A
// reference-counted resource stored one per "EFTD" file; running effects hold one and never change it.

#include "V_Effects/data/V_BeamData.h"
#include "V_Effects/data/V_BeamNodeData.h"
#include "V_Effects/data/V_EffectEmitterData.h"
#include "V_Effects/data/V_EffectLightData.h"
#include "V_Effects/data/V_ParticleData.h"
#include "V_Standard/containers/V_Resource.h"
#include "V_Standard/containers/V_ResourceManager.h"
#include "V_Standard/files/V_FileHeader.h"

#include <cstdint>

class V_File;

constexpr uint32_t V_EFFECT_DATA_TAG = V_MakeFileTag('E', 'F', 'T', 'D');
constexpr float V_EFFECT_DATA_VERSION = 1.0f;
constexpr uint32_t V_EFFECT_BLOCK_SIZE = 40;
// A running effect keeps at most this many emitters, so a definition holds no more of both kinds together.
constexpr uint32_t V_EFFECT_MAX_EMITTERS = 64;

class V_EffectData : public V_Resource
{
public:
    V_EffectData() = default;
    ~V_EffectData() override;

    void Reset() override;
    void ReleaseBuffer() override;
    bool LoadFromFile(const V_String& fileName) override;
    bool LoadFromArchive(uint32_t resourceID, V_Ark* pArchive) override;
    bool SaveToFile(const V_String& fileName) override;
    void CopyFrom(const V_EffectData& source);

    // The whole "EFTD" file on an open file. A failed read releases every array it made.
    bool ReadFromFile(V_File& file);
    bool WriteToFile(V_File& file) const;

    void SetLife(uint32_t ms);
    void SetLifeSpread(uint32_t ms);
    uint32_t GetLife() const { return m_Life; }
    uint32_t GetLifeSpread() const { return m_LifeSpread; }
    // The key-framed emitters' movements loop exactly when the effect does.
    void SetLooping(bool isLooping);
    bool IsLooping() const { return m_IsLooping; }

    uint32_t GetNumKeyFramedEmitterDatas() const { return m_NumKeyFramedEmitterDatas; }
    uint32_t GetNumLaunchedEmitterDatas() const { return m_NumLaunchedEmitterDatas; }
    uint32_t GetNumParticleDatas() const { return m_NumParticleDatas; }
    uint32_t GetNumBeamNodeDatas() const { return m_NumBeamNodeDatas; }
    uint32_t GetNumBeamDatas() const { return m_NumBeamDatas; }
    uint32_t GetNumLightDatas() const { return m_NumLightDatas; }
    V_EffectKeyFramedEmitterData* GetKeyFramedEmitterData(uint32_t index) const;
    V_EffectLaunchedEmitterData* GetLaunchedEmitterData(uint32_t index) const;
    V_ParticleData* GetParticleData(uint32_t index) const;
    V_BeamNodeData* GetBeamNodeData(uint32_t index) const;
    V_BeamData* GetBeamData(uint32_t index) const;
    V_EffectLightData* GetLightData(uint32_t index) const;

    // Emitters by the kind of object they emit, counted by their own type or by their second type.
    uint32_t CountKeyFramedEmitters(int32_t objectType) const;
    uint32_t CountKeyFramedEmittersBySecondType(int32_t objectType) const;
    uint32_t CountLaunchedEmitters(int32_t objectType) const;

    // Each appends a copy; the emitter kinds refuse a 65th emitter.
    void AddKeyFramedEmitterData(const V_EffectKeyFramedEmitterData& data);
    void AddLaunchedEmitterData(const V_EffectLaunchedEmitterData& data);
    void AddParticleData(const V_ParticleData& data);
    void AddBeamNodeData(const V_BeamNodeData& data);
    void AddBeamData(const V_BeamData& data);
    void AddLightData(const V_EffectLightData& data);
    // Each removes the definition at an index below its kind's count and renumbers every reference to the ones
    // after it; another index changes nothing.
    void RemoveKeyFramedEmitterData(uint32_t index);
    void RemoveLaunchedEmitterData(uint32_t index);
    void RemoveParticleData(uint32_t index);
    void RemoveBeamNodeData(uint32_t index);
    void RemoveBeamData(uint32_t index);
    void RemoveLightData(uint32_t index);

    bool operator==(const V_EffectData& other) const;
    uint32_t GetMemorySize() const;

private:
    void ResetFields();
    bool ReadDefinitions(V_File& file);
    // Indices of key-framed emitters that name none read as -1.
    void DropDanglingEmitterIndices();
    template <typename Visit> void ForEachEmitter(Visit visit);
    template <typename Visit> void ForEachFlightPath(Visit visit);

    uint32_t m_Life = 1000;
    uint32_t m_LifeSpread = 0;
    bool m_IsLooping = false;
    uint32_t m_NumKeyFramedEmitterDatas = 0;
    uint32_t m_NumLaunchedEmitterDatas = 0;
    uint32_t m_NumParticleDatas = 0;
    uint32_t m_NumBeamNodeDatas = 0;
    uint32_t m_NumBeamDatas = 0;
    uint32_t m_NumLightDatas = 0;
    V_EffectKeyFramedEmitterData* m_pKeyFramedEmitterData = nullptr;
    V_EffectLaunchedEmitterData* m_pLaunchedEmitterData = nullptr;
    V_ParticleData* m_pParticleData = nullptr;
    V_BeamNodeData* m_pBeamNodeData = nullptr;
    V_BeamData* m_pBeamData = nullptr;
    V_EffectLightData* m_pLightData = nullptr;
};

// The store of effect definitions by the row IDs of the game database's Effects table.
using V_EffectDataManager = V_ResourceManager<V_EffectData>;
using V_EffectDataHandle = V_EffectDataManager::Handle;
