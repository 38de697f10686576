#pragma once
// One sound event of the game: a weighted list of sound files (entries of a sound archive) to choose from at random,
// and the rules for playing them (loop, repeat after a random delay, priority, chance, volume and pitch ranges, a
// limit on simultaneous plays). A shared, reference-counted resource, stored one per "SNEV" file.

#include "V_Standard/containers/V_Resource.h"
#include "V_Standard/files/V_FileHeader.h"

#include <cstdint>

constexpr uint32_t V_SOUND_EVENT_DATA_TAG = V_MakeFileTag('S', 'N', 'E', 'V');
constexpr float V_SOUND_EVENT_DATA_VERSION = 1.0f;
// The file: header, count, 12 bytes per sound, then the 40-byte settings block.
constexpr uint32_t V_SOUND_EVENT_SOUND_SIZE = 12;
constexpr uint32_t V_SOUND_EVENT_SETTINGS_SIZE = 40;

// One sound to choose from; two are the same sound when entry and archive index agree (the weight is not compared).
struct V_SoundEventSound
{
    int32_t m_Entry = -1;
    // Index in the sound event manager's archive list.
    int32_t m_ArchiveIndex = -1;
    float m_Weight = 1.0f;

    bool operator==(const V_SoundEventSound& other) const
    {
        return m_Entry == other.m_Entry && m_ArchiveIndex == other.m_ArchiveIndex;
    }
};

class V_SoundEventData : public V_Resource
{
public:
    V_SoundEventData() = default;
    V_SoundEventData(const V_SoundEventData& other);
    V_SoundEventData& operator=(const V_SoundEventData& other);
    ~V_SoundEventData() override;

    void Reset() override;
    void ReleaseBuffer() override;
    bool LoadFromFile(const V_String& fileName) override;
    bool LoadFromArchive(uint32_t resourceID, V_Ark* pArchive) override;
    bool SaveToFile(const V_String& fileName) override;
    // For the resource manager's copies.
    void CopyFrom(const V_SoundEventData& source) { *this = source; }

    // The whole "SNEV" file: read from bytes (false on a wrong header or version, or bytes too few for what the
    // file says it holds; what was read before stays), and written into a buffer of GetFileSize bytes.
    bool ReadFromMemory(const uint8_t* pBytes, uint32_t size);
    uint32_t GetFileSize() const { return 56 + V_SOUND_EVENT_SOUND_SIZE * m_SoundTotal; }
    void WriteToMemory(uint8_t* pBytes) const;

    uint32_t GetSoundTotal() const { return m_SoundTotal; }
    const V_SoundEventSound* GetSound(uint32_t index) const;
    const V_SoundEventSound* FindSound(const V_SoundEventSound& sound) const;
    void AddSound(const V_SoundEventSound& sound);
    // Removes the first equal sound; a sound not in the list changes nothing.
    void RemoveSound(const V_SoundEventSound& sound);
    // Loads every sound into the sound effect manager's cache ahead of its first play.
    bool PrepareSounds() const;

    bool m_Loop = false;
    bool m_Repeat = false;
    uint32_t m_Priority = 50;
    float m_ChanceToPlay = 1.0f;
    float m_MinVolume = 1.0f;
    float m_MaxVolume = 1.0f;
    float m_MinPitch = 1.0f;
    float m_MaxPitch = 1.0f;
    float m_MinDelay = 0.0f;
    float m_MaxDelay = 0.0f;
    uint32_t m_MaxSimultaneous = 0;

private:
    void ResetSettings();
    void FreeSounds();

    uint32_t m_SoundTotal = 0;
    V_SoundEventSound* m_pSoundArray = nullptr;
};
