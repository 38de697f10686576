/*
 * Runs the DirectSound device, a fixed pool of sound channels and the 3D listener, and converts
 * volume, pan and pitch to DirectSound units. All functions work on one shared SoundState. Init
 * opens the device, creates the channels and puts them in the free list; AcquireChannel and
 * ReleaseChannel then move them between the free and used lists until Shutdown. Listener setters
 * store their value first and pass it to the device only when a 3D listener is live, so the
 * getters work without a device.
 */
#include "V_Sound/V_Sound.h"

#include "V_Sound/V_SoundChannel.h"
#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Random.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "dsound/DSound.h"
#include "win32/Win32Time.h"

#include <cmath>

namespace
{
// m_pChannels owns the channels; both lists and m_pEAXChannel only point into that array, so they
// are void once it is freed. The default listener looks along +y with +z up.
struct SoundState
{
    IDirectSound8* m_pDirectSound = nullptr;
    IDirectSoundBuffer* m_pPrimarySoundBuffer = nullptr;
    IDirectSound3DListener* m_p3DListener = nullptr;
    bool m_Using3DSubsystem = false;
    bool m_IsInitialized = false;
    bool m_ComStarted = false;
    V_SoundChannel* m_pChannels = nullptr;
    uint32_t m_NumChannels = 0;
    V_PointerList<V_SoundChannel> m_FreeChannels;
    V_PointerList<V_SoundChannel> m_UsedChannels;
    V_SoundChannel* m_pEAXChannel = nullptr;
    V_Vector m_ListenerPosition{0.0f, 0.0f, 0.0f};
    V_Vector m_ListenerFront{0.0f, 1.0f, 0.0f};
    V_Vector m_ListenerTop{0.0f, 0.0f, 1.0f};
    V_Vector m_ListenerVelocity{0.0f, 0.0f, 0.0f};
    float m_DistanceFactor = 1.0f;
    float m_DopplerFactor = 1.0f;
    float m_RolloffFactor = 1.0f;
    V_Random m_Random;
};

// Built once and never destroyed: channels and lists must not be torn down by the order of exit.
SoundState& SoundDeviceState()
{
    static SoundState* state = new SoundState;
    return *state;
}

// A deferred change waits in DirectSound until CommitDeferredSettings, so that several changes can
// take effect together.
DWORD Apply(bool deferred)
{
    return deferred ? DS3D_DEFERRED : DS3D_IMMEDIATE;
}

// False as well when the device runs but no 3D buffer type was asked for, as there is no listener
// then.
bool ListenerIsLive()
{
    const SoundState& s = SoundDeviceState();
    return s.m_IsInitialized && s.m_Using3DSubsystem && s.m_p3DListener != nullptr;
}

// Takes the pointer by reference and clears it, so a second clean-up finds nothing left to
// release.
template <typename T> void ReleaseInterface(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// Everything Init made, in reverse; also the clean-up of a failed Init.
void ReleaseDevice()
{
    SoundState& s = SoundDeviceState();
    // Cleared first because it points into the channel array freed below.
    s.m_pEAXChannel = nullptr;
    // The channels go before the device, since they were set up with its interface.
    for (uint32_t i = 0; i < s.m_NumChannels; ++i)
        s.m_pChannels[i].Release();
    V_DeleteArray(s.m_pChannels);
    s.m_pChannels = nullptr;
    s.m_NumChannels = 0;
    s.m_FreeChannels.RemoveAll();
    s.m_UsedChannels.RemoveAll();
    ReleaseInterface(s.m_p3DListener);
    s.m_Using3DSubsystem = false;
    if (s.m_pPrimarySoundBuffer)
        s.m_pPrimarySoundBuffer->Stop();
    ReleaseInterface(s.m_pPrimarySoundBuffer);
    ReleaseInterface(s.m_pDirectSound);
    // CoUninitialize must match a successful CoInitialize, and comes after the last interface is
    // released.
    if (s.m_ComStarted)
        CoUninitialize();
    s.m_ComStarted = false;
}

// Lets Init report, clean up and return false in one statement. The error number tells which step
// failed.
bool Fail(int32_t error, HRESULT result)
{
    V_Sound::ReportError(error, result);
    ReleaseDevice();
    return false;
}
} // namespace

// A second call while running returns false and leaves the device as it is. Bad arguments are
// turned down before anything is created, so those exits need no clean-up; from CoInitialize on,
// each failure goes through Fail.
bool V_Sound::Init(const V_SoundInitInfo& info)
{
    SoundState& s = SoundDeviceState();
    if (s.m_IsInitialized)
        return false;
    V_ASSERT(info.m_hWnd);
    V_ASSERT(info.m_TimerPeriod > 0);
    V_ASSERT(info.m_TimerResolution > 0);
    if (!info.m_hWnd || info.m_TimerPeriod == 0 || info.m_TimerResolution == 0)
        return false;
    if (info.m_NumBufferTypes != 0)
    {
        V_ASSERT(info.m_pBufferCount);
        V_ASSERT(info.m_pBufferType);
        if (!info.m_pBufferCount || !info.m_pBufferType)
            return false;
    }
    // Set ahead of the first step that can report an error.
    SetErrorOwner(info.m_hWnd);

    HRESULT hr = CoInitialize(nullptr);
    // CoInitialize also succeeds when COM is already running on this thread, and that call needs
    // its own CoUninitialize too. It fails if the thread uses another threading model, and then
    // there is nothing to undo.
    s.m_ComStarted = SUCCEEDED(hr);
    if (SUCCEEDED(hr))
        hr = DirectSoundCreate8(nullptr, &s.m_pDirectSound, nullptr);
    if (FAILED(hr))
        return Fail(0, hr);
    // The priority level is needed for the SetFormat call on the primary buffer below.
    hr = s.m_pDirectSound->SetCooperativeLevel(info.m_hWnd, DSSCL_PRIORITY);
    if (FAILED(hr))
        return Fail(1, hr);

    // Has to be known before the primary buffer is made: DirectSound gives a 3D listener only from
    // a primary buffer created with DSBCAPS_CTRL3D.
    s.m_Using3DSubsystem = false;
    for (uint32_t i = 0; i < info.m_NumBufferTypes; ++i)
        if ((info.m_pBufferType[i] & V_SOUND_TYPE_3D) != 0)
            s.m_Using3DSubsystem = true;

    // Zeroing leaves the buffer size 0 and the format null, as DirectSound demands for a primary
    // buffer; the format is set separately.
    DSBUFFERDESC description{};
    description.dwSize = DSBUFFERDESC_SIZE;
    description.dwFlags = DSBCAPS_PRIMARYBUFFER | (s.m_Using3DSubsystem ? DSBCAPS_CTRL3D : 0);
    hr = s.m_pDirectSound->CreateSoundBuffer(&description, &s.m_pPrimarySoundBuffer, nullptr);
    if (FAILED(hr))
        return Fail(2, hr);
    // 16-bit stereo PCM at 44100 Hz: 2 channels of 2 bytes make 4 bytes a frame, and 44100 * 4 =
    // 176400 bytes a second.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    hr = s.m_pPrimarySoundBuffer->SetFormat(&format);
    if (FAILED(hr))
        return Fail(5, hr);
    // Keeps the mixer running through silence, so it need not stop and restart between sounds. A
    // primary buffer can only be played looping.
    hr = s.m_pPrimarySoundBuffer->Play(0, 0, DSBPLAY_LOOPING);
    if (FAILED(hr))
        return Fail(6, hr);

    // Groups are laid out one after another: counts of 8 and 4 give 12 channels, 0 to 7 of the
    // first type and 8 to 11 of the second.
    uint32_t total = 0;
    for (uint32_t i = 0; i < info.m_NumBufferTypes; ++i)
        total += info.m_pBufferCount[i];
    s.m_NumChannels = total;
    s.m_pChannels = total ? V_NewArray<V_SoundChannel>(total, V_THIS_FILE, __LINE__) : nullptr;
    uint32_t next = 0;
    for (uint32_t group = 0; group < info.m_NumBufferTypes; ++group)
    {
        const uint32_t type = info.m_pBufferType[group];
        for (uint32_t k = 0; k < info.m_pBufferCount[group]; ++k)
        {
            // The index moves on before the type is checked, so a channel with a bad type still
            // takes its slot and the groups after it keep theirs.
            V_SoundChannel& channel = s.m_pChannels[next++];
            V_ASSERT_MSG(V_IsSoundTypeComplete(type), u"Incomplete sound type specified.");
            V_ASSERT_MSG(V_IsSoundType3DMono(type), u"3D sound buffers must use mono channels.");
            if (!V_IsSoundTypeComplete(type) || !V_IsSoundType3DMono(type))
            {
                // The channel keeps the type, so the node built over it matches, but it has no buffer to play.
                channel.SetBufferType(type);
                continue;
            }
            channel.Init(s.m_pDirectSound, type, info.m_GlobalFocus, info.m_UseEAX);
            if (info.m_UseEAX && !s.m_pEAXChannel && channel.IsEAXSupported())
            {
                // The first channel that supports EAX is kept for all later EAX calls. It must be
                // stored before EnableEAX, which reads it from the state.
                s.m_pEAXChannel = &channel;
                EnableEAX(true);
            }
        }
    }
    s.m_FreeChannels.Init(total, 1);
    s.m_UsedChannels.Init(total, 1);
    for (uint32_t i = 0; i < total; ++i)
        s.m_FreeChannels.AddTail(&s.m_pChannels[i]);

    if (s.m_Using3DSubsystem)
    {
        void* listener = nullptr;
        // The listener is an interface of the primary buffer, not an object of its own. A failure
        // here also releases the channels made above.
        hr = s.m_pPrimarySoundBuffer->QueryInterface(IID_IDirectSound3DListener, &listener);
        if (FAILED(hr))
            return Fail(3, hr);
        s.m_p3DListener = static_cast<IDirectSound3DListener*>(listener);
    }

    // The tick count makes the sequence differ from run to run; SeedRandom can set a repeatable
    // one afterwards.
    s.m_Random.Seed(GetTickCount());
    // Set last, so a failed Init leaves it false and the listener setters don't reach a half-built
    // device.
    s.m_IsInitialized = true;
    return true;
}

// Does nothing without a successful Init, so it can be called twice. Stored listener values
// outlive it.
void V_Sound::Shutdown()
{
    SoundState& s = SoundDeviceState();
    if (!s.m_IsInitialized)
        return;
    V_ASSERT(s.m_pDirectSound);
    V_ASSERT(s.m_pPrimarySoundBuffer);
    if (s.m_Using3DSubsystem)
        V_ASSERT(s.m_p3DListener);
    ReleaseDevice();
    s.m_IsInitialized = false;
}

bool V_Sound::IsInitialized()
{
    return SoundDeviceState().m_IsInitialized;
}

void V_Sound::Set3DListenerPosition(const V_Vector& position, bool deferred)
{
    SoundState& s = SoundDeviceState();
    s.m_ListenerPosition = position;
    if (!ListenerIsLive())
        return;
    // The listener's up axis is z here and y in DirectSound, so y and z change places: (1, 2, 3)
    // is sent as (1, 3, 2). The swap also turns the right-handed axes into DirectSound's
    // left-handed ones.
    const HRESULT hr = s.m_p3DListener->SetPosition(position.x, position.z, position.y, Apply(deferred));
    if (FAILED(hr))
        ReportError(7, hr);
}

void V_Sound::SetListenerOrientation(const V_Vector& front, const V_Vector& top, bool deferred)
{
    SoundState& s = SoundDeviceState();
    s.m_ListenerFront = front;
    s.m_ListenerTop = top;
    if (!ListenerIsLive())
        return;
    // Both vectors get the same swap as the position. The default front (0, 1, 0) becomes (0, 0,
    // 1) and the default top (0, 0, 1) becomes (0, 1, 0).
    const HRESULT hr = s.m_p3DListener->SetOrientation(front.x, front.z, front.y, top.x, top.z, top.y, Apply(deferred));
    if (FAILED(hr))
        ReportError(8, hr);
}

// Velocity only feeds the Doppler effect; DirectSound doesn't move the listener by it, so the
// position must still be set.
void V_Sound::SetListenerVelocity(const V_Vector& velocity, bool deferred)
{
    SoundState& s = SoundDeviceState();
    s.m_ListenerVelocity = velocity;
    if (!ListenerIsLive())
        return;
    const HRESULT hr = s.m_p3DListener->SetVelocity(velocity.x, velocity.z, velocity.y, Apply(deferred));
    if (FAILED(hr))
        ReportError(9, hr);
}

// The factor is the number of metres in one unit of the vectors: 0.01 fits positions given in
// centimetres.
void V_Sound::SetDistanceFactor(float factor, bool deferred)
{
    V_ASSERT(factor >= DS3D_MINDISTANCEFACTOR && factor <= DS3D_MAXDISTANCEFACTOR);
    SoundState& s = SoundDeviceState();
    s.m_DistanceFactor = factor;
    if (!ListenerIsLive())
        return;
    const HRESULT hr = s.m_p3DListener->SetDistanceFactor(factor, Apply(deferred));
    if (FAILED(hr))
        ReportError(10, hr);
}

// 0 turns the Doppler effect off, 1 is the natural strength, and larger values exaggerate it.
void V_Sound::SetDopplerFactor(float factor, bool deferred)
{
    V_ASSERT(factor >= DS3D_MINDOPPLERFACTOR && factor <= DS3D_MAXDOPPLERFACTOR);
    SoundState& s = SoundDeviceState();
    s.m_DopplerFactor = factor;
    if (!ListenerIsLive())
        return;
    const HRESULT hr = s.m_p3DListener->SetDopplerFactor(factor, Apply(deferred));
    if (FAILED(hr))
        ReportError(11, hr);
}

// 0 means no fading with distance, 1 the natural fading, and larger values fade faster.
void V_Sound::SetRolloffFactor(float factor, bool deferred)
{
    V_ASSERT(factor >= DS3D_MINROLLOFFFACTOR && factor <= DS3D_MAXROLLOFFFACTOR);
    SoundState& s = SoundDeviceState();
    s.m_RolloffFactor = factor;
    if (!ListenerIsLive())
        return;
    const HRESULT hr = s.m_p3DListener->SetRolloffFactor(factor, Apply(deferred));
    if (FAILED(hr))
        ReportError(12, hr);
}

// Gives the last value set, not one read from the device, so a deferred position shows here before
// it is committed. The reference follows later changes; copy it to keep the old value.
const V_Vector& V_Sound::Get3DListenerPosition()
{
    return SoundDeviceState().m_ListenerPosition;
}

void V_Sound::GetListenerOrientation(V_Vector& front, V_Vector& top)
{
    front = SoundDeviceState().m_ListenerFront;
    top = SoundDeviceState().m_ListenerTop;
}

const V_Vector& V_Sound::GetListenerVelocity()
{
    return SoundDeviceState().m_ListenerVelocity;
}

float V_Sound::GetDistanceFactor()
{
    return SoundDeviceState().m_DistanceFactor;
}

float V_Sound::GetDopplerFactor()
{
    return SoundDeviceState().m_DopplerFactor;
}

float V_Sound::GetRolloffFactor()
{
    return SoundDeviceState().m_RolloffFactor;
}

// Calls before Init return quietly, whereas calling this on a device without 3D buffers breaks the
// asserted precondition.
void V_Sound::CommitDeferredSettings()
{
    SoundState& s = SoundDeviceState();
    if (!s.m_IsInitialized)
        return;
    V_ASSERT(s.m_Using3DSubsystem);
    V_ASSERT(s.m_p3DListener);
    if (!s.m_p3DListener)
        return;
    const HRESULT hr = s.m_p3DListener->CommitDeferredSettings();
    if (FAILED(hr))
        ReportError(13, hr);
}

// Needs an exact match of the type bits and returns null when every channel of that type is in
// use; it never takes one from another user.
V_SoundChannel* V_Sound::AcquireChannel(uint32_t type)
{
    SoundState& s = SoundDeviceState();
    V_PointerList<V_SoundChannel>::Node* hNode = nullptr;
    for (V_SoundChannel* pChannel = s.m_FreeChannels.GetHead(hNode); pChannel;
         pChannel = s.m_FreeChannels.GetNextNode(hNode, hNode))
    {
        if (pChannel->GetBufferType() == type)
        {
            // Removing the current node is fine only because the loop is left at once and never
            // steps on from it.
            s.m_FreeChannels.RemoveAt(hNode);
            s.m_UsedChannels.AddHead(pChannel);
            return pChannel;
        }
    }
    return nullptr;
}

// Must be called once for each acquired channel, because the channel joins the free list whether
// or not it was found in the used one. Going in at the head, it is the first of its type to be
// given out again.
void V_Sound::ReleaseChannel(V_SoundChannel* pChannel)
{
    V_ASSERT(pChannel);
    if (!pChannel)
        return;
    SoundState& s = SoundDeviceState();
    s.m_UsedChannels.RemovePtr(pChannel);
    s.m_FreeChannels.AddHead(pChannel);
}

void V_Sound::SetEnvironment(int32_t environment)
{
    if (V_SoundChannel* pChannel = SoundDeviceState().m_pEAXChannel)
        pChannel->SetEnvironment(environment);
}

// False also when there is no EAX channel, whatever was asked for.
bool V_Sound::EnableEAX(bool enable)
{
    V_SoundChannel* pChannel = SoundDeviceState().m_pEAXChannel;
    return pChannel ? pChannel->EnableEAX(enable) : false;
}

uint32_t V_Sound::RandomInt(uint32_t range)
{
    return SoundDeviceState().m_Random.GetInteger(range);
}

float V_Sound::RandomFloat(float low, float high)
{
    return SoundDeviceState().m_Random.GetFloat(low, high);
}

void V_Sound::SeedRandom(uint32_t seed)
{
    SoundDeviceState().m_Random.Seed(seed);
}

// The cast cuts towards zero, so half is added away from zero first: 2.5 gives 3 and -2.5 gives
// -3.
int32_t V_Sound::RoundToInt(double x)
{
    return static_cast<int32_t>(x < 0.0 ? x - 0.5 : x + 0.5);
}

int32_t V_Sound::VolumeToDecibels(float volume)
{
    if (volume <= 0.0f)
        return DSBVOLUME_MIN;
    if (volume >= 1.0f)
        return DSBVOLUME_MAX;
    // 3321.928 is 1000 / log10(2), so each halving of the volume costs 1000 hundredths, or 10 dB:
    // 0.5 gives -1000 and 0.25 gives -2000. Volumes under about 1/1024 end at the minimum. Zero
    // was handled above, as it has no logarithm.
    const int32_t hundredths = RoundToInt(3321.928 * std::log10(static_cast<double>(volume)));
    return hundredths < DSBVOLUME_MIN ? DSBVOLUME_MIN : (hundredths > DSBVOLUME_MAX ? DSBVOLUME_MAX : hundredths);
}

float V_Sound::DecibelsToVolume(int32_t hundredths)
{
    // The lowest level means silence and gives exactly 0, where the formula would leave about
    // 0.001.
    if (hundredths < -9999)
        return 0.0f;
    if (hundredths >= 0)
        return 1.0f;
    // The inverse of VolumeToDecibels: 0.00030103 is log10(2) / 1000, so -1000 gives 0.5.
    const float volume = static_cast<float>(std::pow(10.0, hundredths * 0.00030103));
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

// Linear, with -1 full left and 1 full right: 0.25 gives 2500.
int32_t V_Sound::PanToDirectSound(float pan)
{
    if (pan <= -1.0f)
        return DSBPAN_LEFT;
    if (pan >= 1.0f)
        return DSBPAN_RIGHT;
    const int32_t value = RoundToInt(pan * 10000.0);
    return value < DSBPAN_LEFT ? DSBPAN_LEFT : (value > DSBPAN_RIGHT ? DSBPAN_RIGHT : value);
}

// The inverse of PanToDirectSound: -2500 gives -0.25, and the two ends give exactly -1 and 1.
float V_Sound::PanFromDirectSound(int32_t pan)
{
    if (pan < -9999)
        return -1.0f;
    if (pan > 9999)
        return 1.0f;
    return static_cast<float>(pan) * 0.0001f;
}

uint32_t V_Sound::PitchToFrequency(float pitch, uint32_t sampleRate)
{
    // Normal pitch returns the sample rate untouched, without the limits below.
    if (pitch == 1.0f)
        return sampleRate;
    // The added 0.5 makes the final cast round to nearest: 1.5 at 22050 Hz gives 33075. The limits
    // are checked while the value is still a double, so a negative or huge result never reaches
    // the cast.
    const double frequency = static_cast<double>(pitch) * sampleRate + 0.5;
    if (frequency < DSBFREQUENCY_MIN)
        return DSBFREQUENCY_MIN;
    if (frequency > DSBFREQUENCY_MAX)
        return DSBFREQUENCY_MAX;
    return static_cast<uint32_t>(frequency);
}
