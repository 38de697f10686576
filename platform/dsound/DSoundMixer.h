#pragma once
// The software mixer behind the DirectSound layer: every playing buffer (a voice) is resampled to the output rate
// by linear interpolation, scaled by its volume, pan or 3D placement and summed into 16-bit stereo. A voice at
// full volume, centred and at the output rate passes its samples through unchanged. One lock guards every voice
// and the listener; the buffers' calls and the output's thread take it.

#include "dsound/DSound.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

struct DSound3DParameters
{
    D3DVECTOR position{0.0f, 0.0f, 0.0f};
    D3DVECTOR velocity{0.0f, 0.0f, 0.0f};
    DWORD insideConeAngle = DS3D_DEFAULTCONEANGLE;
    DWORD outsideConeAngle = DS3D_DEFAULTCONEANGLE;
    D3DVECTOR coneOrientation{0.0f, 0.0f, 1.0f};
    LONG coneOutsideVolume = DS3D_DEFAULTCONEOUTSIDEVOLUME;
    float minDistance = DS3D_DEFAULTMINDISTANCE;
    float maxDistance = DS3D_DEFAULTMAXDISTANCE;
    DWORD mode = DS3DMODE_NORMAL;
};

struct DSoundListenerParameters
{
    D3DVECTOR position{0.0f, 0.0f, 0.0f};
    D3DVECTOR velocity{0.0f, 0.0f, 0.0f};
    D3DVECTOR front{0.0f, 0.0f, 1.0f};
    D3DVECTOR top{0.0f, 1.0f, 0.0f};
    float distanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
    float dopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
    float rolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
};

// A secondary buffer as the mixer sees it. Guarded by the mixer's lock.
struct DSoundVoice
{
    WAVEFORMATEX format{};
    DWORD flags = 0;
    std::vector<uint8_t> ring;
    bool playing = false;
    bool looping = false;
    // Frame index in the high 32 bits, the fraction of a frame in the low 32.
    uint64_t position = 0;
    DWORD frequency = 0;
    LONG volume = DSBVOLUME_MAX;
    LONG pan = DSBPAN_CENTER;
    DSound3DParameters parameters;
    // Deferred 3D changes wait here until the listener commits them.
    DSound3DParameters deferred;
    bool hasDeferred = false;

    uint32_t GetFrameCount() const
    {
        return format.nBlockAlign ? static_cast<uint32_t>(ring.size()) / format.nBlockAlign : 0;
    }
    DWORD GetPlayCursor() const { return static_cast<DWORD>(position >> 32) * format.nBlockAlign; }
};

class DSoundMixer
{
public:
    static constexpr uint32_t kOutputRate = 44100;
    static constexpr uint32_t kOutputChannels = 2;

    std::mutex& GetLock() { return m_Lock; }

    // The device's cooperative level, which its buffers check (0 until it is set).
    std::atomic<DWORD> m_CooperativeLevel{0};

    // Under the lock.
    void AddVoice(DSoundVoice* voice);
    void RemoveVoice(DSoundVoice* voice);
    DSoundListenerParameters& Listener() { return m_Listener; }
    // The listener's deferred changes; the first call starts them from the current values.
    DSoundListenerParameters& DeferredListener();
    bool HasDeferredListener() const { return m_HasDeferredListener; }
    void CommitDeferred();

    // Mixes frames of 16-bit stereo into out and moves every playing voice on; takes the lock.
    void Mix(int16_t* out, uint32_t frames);

private:
    struct Gains
    {
        float left;
        float right;
    };
    Gains GetGains(const DSoundVoice& voice) const;
    void MixVoice(DSoundVoice& voice, uint32_t frames);

    std::mutex m_Lock;
    std::vector<DSoundVoice*> m_Voices;
    std::vector<float> m_Sum;
    DSoundListenerParameters m_Listener;
    DSoundListenerParameters m_DeferredListener;
    bool m_HasDeferredListener = false;
};
