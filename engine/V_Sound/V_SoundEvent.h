#pragma once
// One playing instance of a sound event: it holds a reference to the event's data, picks one of its sounds at
// random by weight, rolls the chance to play, draws volume and pitch from their ranges and plays the sound as a
// sound effect; a repeating event then waits a random delay after each sound and plays another until stopped.

#include "V_Sound/V_SoundEventDataManager.h"
#include "V_Sound/V_SoundProperties.h"

#include <cstdint>

class V_SoundEvent;

// May refuse a picked sound: (event, entry, archive index, filter data) -> whether it may play.
using V_SoundEventFilterCallback = bool (*)(V_SoundEvent* pEvent, int32_t entry, int32_t archiveIndex,
                                            uintptr_t filterData);

class V_SoundEvent
{
public:
    V_SoundEvent() = default;
    V_SoundEvent(const V_SoundEvent&) = delete;
    V_SoundEvent& operator=(const V_SoundEvent&) = delete;

    // Releases the data reference and clears every field.
    void Reset();
    // Takes over the data reference (released when the event ends); false for no data.
    bool Bind(V_SoundEventDataHandle hData);
    // Plays the next sound of the event (the first, or the next repeat); false when it cannot.
    bool PlayNext();
    // The per-frame step; false ends the event.
    bool Update();

    void SetVolume(float volume, float fade);
    void SetPitch(float pitch);
    void SetPosition(const V_Vector& position);
    bool GetEffectivePosition(V_Vector& position) const;
    // Picks one of the data's sounds at random by weight, asking the filter; its index, or -1 when every
    // candidate was refused.
    int32_t PickSound();

    uint32_t GetHandle() const { return m_Handle; }
    uint32_t GetEffect() const { return m_hEffect; }
    int32_t GetEventID() const { return m_EventID; }
    int32_t GetCurrentEntry() const { return m_CurrentEntry; }
    int32_t GetCurrentArchiveIndex() const { return m_CurrentArchiveIndex; }
    bool IsStopped() const { return m_IsStopped; }
    const V_SoundEventData* GetData() const { return m_pSoundEventData; }
    const V_SoundProperties& GetProperties() const { return m_Properties; }
    uint32_t GetRepeatDelay() const { return m_RepeatDelay; }
    uint32_t GetRepeatStart() const { return m_RepeatStart; }

    V_SoundEventDataHandle m_hData = nullptr;
    V_SoundEventData* m_pSoundEventData = nullptr;
    uint32_t m_Handle = 0;
    uint32_t m_hEffect = 0;
    int32_t m_CurrentEntry = -1;
    int32_t m_CurrentArchiveIndex = -1;
    int32_t m_EventID = -1;
    bool m_IsPositional = false;
    bool m_IsStopped = false;
    uint32_t m_RepeatStart = 0;
    uint32_t m_RepeatDelay = 0;
    float m_FadeIn = 0.0f;
    float m_VolumeOverride = -1.0f;
    float m_PitchOverride = -1.0f;
    float m_ChanceOverride = -1.0f;
    V_SoundProperties m_Properties;
    V_SoundEventFilterCallback m_pFilterCallback = nullptr;
    uintptr_t m_FilterData = 0;
    uintptr_t m_OwnerValue = 0;

private:
    float Draw(float override, float minimum, float maximum) const;
};
