#pragma once
// The lowest layer of the sound system, one per process: the DirectSound device, its primary buffer and 3D
// listener, the fixed pool of channels, the sound system's own random generator, and the numbered error reports.
// Engine vectors reach DirectSound as (x, z, y).

#include "V_Sound/V_SoundTypes.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/text/V_String.h"
#include "win32/Win32Types.h"

#include <cstdint>

class V_SoundChannel;

struct V_SoundInitInfo
{
    HWND m_hWnd = nullptr;
    uint32_t m_TimerPeriod = 0;
    uint32_t m_TimerResolution = 0;
    uint32_t m_NumBufferTypes = 0;
    const uint32_t* m_pBufferType = nullptr;
    const uint32_t* m_pBufferCount = nullptr;
    bool m_GlobalFocus = false;
    bool m_UseEAX = false;
};

constexpr int32_t V_SOUND_ERROR_FIRST = 0;
constexpr int32_t V_SOUND_ERROR_LAST = 43;

class V_Sound
{
public:
    static bool Init(const V_SoundInitInfo& info);
    static void Shutdown();
    static bool IsInitialized();

    // The listener. Values are kept even while the layer is down; they reach DirectSound while it runs with 3D
    // buffers. Deferred changes wait for CommitDeferredSettings.
    static void Set3DListenerPosition(const V_Vector& position, bool deferred);
    static void SetListenerOrientation(const V_Vector& front, const V_Vector& top, bool deferred);
    static void SetListenerVelocity(const V_Vector& velocity, bool deferred);
    static void SetDistanceFactor(float factor, bool deferred);
    static void SetDopplerFactor(float factor, bool deferred);
    static void SetRolloffFactor(float factor, bool deferred);
    static const V_Vector& Get3DListenerPosition();
    static void GetListenerOrientation(V_Vector& front, V_Vector& top);
    static const V_Vector& GetListenerVelocity();
    static float GetDistanceFactor();
    static float GetDopplerFactor();
    static float GetRolloffFactor();
    static void CommitDeferredSettings();

    // The first free channel of exactly this type, moved to the used channels; null when none is free.
    static V_SoundChannel* AcquireChannel(uint32_t type);
    static void ReleaseChannel(V_SoundChannel* pChannel);

    static void SetEnvironment(int32_t environment);
    static bool EnableEAX(bool enable);

    static uint32_t RandomInt(uint32_t range);
    static float RandomFloat(float low, float high);
    // Tests seed the generator to replay a sequence.
    static void SeedRandom(uint32_t seed);

    // Reports a failed DirectSound call in a "V_Sound Error" box. Reports from any thread but the one that started
    // the layer are logged and kept (one per code, counted) until ShowPendingErrors runs on that thread.
    static void ReportError(int32_t error, HRESULT result);
    static void ShowPendingErrors();
    // Says once per file, in a "V_Sound Error" box, that the mixer cannot play the named sound. The box waits for
    // ShowPendingErrors on the thread that started the layer, so it never opens while a sound lock is held.
    static void ReportUnplayableSound(const V_String& name);

    // The conversions the channels and nodes share: linear volume 0..1 and hundredths of a decibel, pan -1..1 and
    // DirectSound's -10000..10000, pitch and frequency.
    static int32_t VolumeToDecibels(float volume);
    static float DecibelsToVolume(int32_t hundredths);
    static int32_t PanToDirectSound(float pan);
    static float PanFromDirectSound(int32_t pan);
    static uint32_t PitchToFrequency(float pitch, uint32_t sampleRate);
    // x to the nearest integer, halves away from zero.
    static int32_t RoundToInt(double x);

private:
    // The window that owns error boxes; the calling thread becomes the one that shows them.
    static void SetErrorOwner(HWND owner);
};
