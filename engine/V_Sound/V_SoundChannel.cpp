/*
 * Init has to succeed before the other operations do anything useful: it creates the buffer and,
 * for a 3D type, takes the 3D interface and tests for the reverb property set; Release gives them
 * back. Write and FillSilence share WriteAtPosition, which locks, fills and unlocks at
 * m_WritePosition and then moves it on. Buffer operations go through CallBuffer and 3D ones
 * through Call3D, which turn a missing interface or failed call into false, so getters then answer
 * 0 or a default vector. Nothing here compares the write position with the play position, so the
 * caller has to space its writes.
 */
#include "V_Sound/V_SoundChannel.h"

#include "V_Sound/V_Sound.h"
#include "V_Standard/system/V_Assert.h"

#include <cstring>

namespace
{
// The reverb extension's listener property set and the properties the channel uses.
constexpr GUID kEAXListenerProperties = {0x0306A6A8, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
constexpr ULONG kEAXListenerAllParameters = 1;
constexpr ULONG kEAXListenerRoom = 2;
constexpr ULONG kEAXListenerEnvironment = 11;

// A deferred 3D change is held by DirectSound until the listener commits its deferred settings, so
// several changes can take effect together at the cost of one recalculation.
DWORD ApplyToChannel(bool deferred)
{
    return deferred ? DS3D_DEFERRED : DS3D_IMMEDIATE;
}

// DirectSound's y is the engine's z.
V_Vector FromDirectSound(const D3DVECTOR& v)
{
    return V_Vector(v.x, v.z, v.y);
}

// Swapping y and z is its own inverse: engine (1, 2, 3) goes out as (1, 3, 2) and FromDirectSound
// brings it back as (1, 2, 3). The setters that pass separate floats make the same swap by hand as
// v.x, v.z, v.y.
D3DVECTOR ToDirectSound(const V_Vector& v)
{
    return {v.x, v.z, v.y};
}

// A buffer whose memory was lost is restored and the call made once more.
template <typename Call> HRESULT RetryIfLost(IDirectSoundBuffer8& buffer, Call call)
{
    HRESULT hr = call();
    if (hr == DSERR_BUFFERLOST)
    {
        // Restore brings back the memory but not the samples that were in it. If Restore itself
        // fails, its result is returned and the call is not repeated; a second loss during the
        // repeat goes back to the caller as an ordinary failure.
        hr = buffer.Restore();
        if (SUCCEEDED(hr))
            hr = call();
    }
    return hr;
}
} // namespace

V_SoundChannel::~V_SoundChannel()
{
    Release();
}

// Rates are tested from low to high, so 11025 wins if several bits are set, and a type with no
// rate bit gets 44100. GetSampleRate answers 0 in both of those cases, so the two agree only when
// exactly one rate bit is set.
WAVEFORMATEX V_SoundChannel::GetFormatOfType(uint32_t type)
{
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = (type & V_SOUND_TYPE_CHANNELS_MONO) != 0 ? 1 : 2;
    if ((type & V_SOUND_TYPE_11025) != 0)
        format.nSamplesPerSec = 11025;
    else if ((type & V_SOUND_TYPE_22050) != 0)
        format.nSamplesPerSec = 22050;
    else
        format.nSamplesPerSec = 44100;
    format.wBitsPerSample = (type & V_SOUND_TYPE_8_BIT) != 0 ? 8 : 16;
    // The block is one sample for every channel: 16 bits in stereo give 16 * 2 / 8 = 4 bytes, and
    // at 44100 that makes 176400 bytes a second.
    format.nBlockAlign = static_cast<WORD>(format.wBitsPerSample * format.nChannels / 8);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    format.cbSize = 0;
    return format;
}

uint32_t V_SoundChannel::GetSampleRate() const
{
    switch (m_BufferType & V_SOUND_TYPE_SAMPLE_RATE_MASK)
    {
    case V_SOUND_TYPE_11025:
        return 11025;
    case V_SOUND_TYPE_22050:
        return 22050;
    case V_SOUND_TYPE_44100:
        return 44100;
    default:
        return 0;
    }
}

bool V_SoundChannel::Init(IDirectSound8* pDirectSound, uint32_t type, bool globalFocus, bool useEAX)
{
    V_ASSERT(pDirectSound);
    if (!pDirectSound)
        return false;
    // A second Init starts from nothing, so the old interfaces are not leaked. The type is stored
    // before anything can fail and stays set even when no buffer is made.
    Release();
    m_BufferType = type;
    m_Format = GetFormatOfType(type);
    m_WritePosition = 0;

    const bool is3D = (type & V_SOUND_TYPE_3D) != 0;
    DSBUFFERDESC description{};
    description.dwSize = DSBUFFERDESC_SIZE;
    // DirectSound does not allow pan control together with 3D control, so a buffer has one or the
    // other, and SetPan and GetPan are only for types without the 3D bit. Global focus keeps the
    // buffer audible when another window has the focus.
    description.dwFlags =
        is3D ? DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2 |
                   DSBCAPS_MUTE3DATMAXDISTANCE
             : DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;
    if (globalFocus)
        description.dwFlags |= DSBCAPS_GLOBALFOCUS;
    description.dwBufferBytes = m_BufferSize;
    description.lpwfxFormat = &m_Format;
    description.guid3DAlgorithm = DS3DALG_DEFAULT;

    IDirectSoundBuffer* pBuffer = nullptr;
    m_IsFirstAttempt = true;
    HRESULT hr = pDirectSound->CreateSoundBuffer(&description, &pBuffer, nullptr);
    if (FAILED(hr))
    {
        // The same description is tried once more, and only the second failure is reported. The
        // cleared flag remembers the retry and also rules out reverb below.
        m_IsFirstAttempt = false;
        hr = pDirectSound->CreateSoundBuffer(&description, &pBuffer, nullptr);
        if (FAILED(hr))
        {
            V_Sound::ReportError(14, hr);
            return false;
        }
    }
    void* pInterface = nullptr;
    hr = pBuffer->QueryInterface(IID_IDirectSoundBuffer8, &pInterface);
    // The queried interface holds a reference of its own, so the first pointer is given up whether
    // or not the query worked; after a failed query this frees the buffer.
    pBuffer->Release();
    if (FAILED(hr))
    {
        V_Sound::ReportError(15, hr);
        return false;
    }
    m_pDirectSoundBuffer = static_cast<IDirectSoundBuffer8*>(pInterface);
    if (!is3D)
        return true;

    hr = m_pDirectSoundBuffer->QueryInterface(IID_IDirectSound3DBuffer, &pInterface);
    if (FAILED(hr))
    {
        V_Sound::ReportError(16, hr);
        return false;
    }
    m_pDirectSound3DBuffer = static_cast<IDirectSound3DBuffer*>(pInterface);
    m_IsEAXEnabled = false;

    // Reverb only on a buffer the device made at once; without the property set the channel plays dry.
    if (m_IsFirstAttempt && useEAX &&
        SUCCEEDED(m_pDirectSound3DBuffer->QueryInterface(IID_IKsPropertySet, &pInterface)))
    {
        IKsPropertySet* pPropertySet = static_cast<IKsPropertySet*>(pInterface);
        ULONG support = 0;
        // Both the get and the set bit must be present; a driver that offers only one of them
        // leaves the reverb off.
        if (SUCCEEDED(pPropertySet->QuerySupport(kEAXListenerProperties, kEAXListenerAllParameters, &support)) &&
            (support & (KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET)) ==
                (KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET))
            m_IsEAXEnabled = true;
        // This reference served only for the test. EnableEAX asks for the interface again and
        // keeps it in m_pPropertySet.
        pPropertySet->Release();
    }
    return true;
}

// Each pointer is a separate COM reference and is set to null once given up, so calling this
// twice, or on a channel never initialized, does no harm. The type, format and write position are
// kept.
void V_SoundChannel::Release()
{
    if (m_pPropertySet)
        m_pPropertySet->Release();
    m_pPropertySet = nullptr;
    if (m_pDirectSoundBuffer)
    {
        m_pDirectSoundBuffer->Stop();
        m_pDirectSoundBuffer->Release();
    }
    m_pDirectSoundBuffer = nullptr;
    if (m_pDirectSound3DBuffer)
        m_pDirectSound3DBuffer->Release();
    m_pDirectSound3DBuffer = nullptr;
    m_IsEAXEnabled = false;
}

// Succeeds only if Init found the reverb usable. Enabling twice keeps the interface already held.
bool V_SoundChannel::EnableEAX(bool enable)
{
    if (!m_IsEAXEnabled)
        return false;
    if (enable)
    {
        if (!m_pPropertySet)
        {
            void* pInterface = nullptr;
            if (!m_pDirectSound3DBuffer ||
                FAILED(m_pDirectSound3DBuffer->QueryInterface(IID_IKsPropertySet, &pInterface)))
                return false;
            m_pPropertySet = static_cast<IKsPropertySet*>(pInterface);
        }
        return true;
    }
    if (m_pPropertySet)
    {
        // The reverb has to be silenced first, because SetEnvironment does nothing once the
        // property set is gone or m_IsEAXEnabled is false.
        SetEnvironment(-1);
        m_pPropertySet->Release();
        m_pPropertySet = nullptr;
    }
    // Off for good: the reverb is not offered again.
    m_IsEAXEnabled = false;
    return true;
}

void V_SoundChannel::SetEnvironment(int32_t environment)
{
    if (!m_IsEAXEnabled || !m_pPropertySet)
        return;
    V_ASSERT(m_pPropertySet);
    // For -1 the value -10000 goes to the room property; any other number goes unchanged to the
    // environment property. Both are 32-bit values, so one variable serves for either.
    int32_t value = environment == -1 ? -10000 : environment;
    m_pPropertySet->Set(kEAXListenerProperties, environment == -1 ? kEAXListenerRoom : kEAXListenerEnvironment, nullptr,
                        0, &value, sizeof(value));
}

// The range may run past the end of the ring, in which case DirectSound returns the rest as a
// second region starting at offset 0. A request larger than the whole buffer is refused without an
// error report.
bool V_SoundChannel::Lock(uint32_t offset, uint32_t bytes, void** ppBuffer1, DWORD* pSize1, void** ppBuffer2,
                          DWORD* pSize2)
{
    V_ASSERT(bytes <= m_BufferSize);
    if (bytes > m_BufferSize)
        return false;
    return CallBuffer(
        17, [&](IDirectSoundBuffer8& b)
        { return RetryIfLost(b, [&] { return b.Lock(offset, bytes, ppBuffer1, pSize1, ppBuffer2, pSize2, 0); }); });
}

// The error number names the operation in the report, so each caller passes its own. A channel
// without a buffer returns false and reports nothing.
template <typename Call> bool V_SoundChannel::CallBuffer(int32_t error, Call call)
{
    V_ASSERT(m_pDirectSoundBuffer);
    if (!m_pDirectSoundBuffer)
        return false;
    const HRESULT hr = call(*m_pDirectSoundBuffer);
    if (FAILED(hr))
    {
        V_Sound::ReportError(error, hr);
        return false;
    }
    return true;
}

// Every 3D call needs the 3D interface of a 3D channel.
template <typename Call> bool V_SoundChannel::Call3D(int32_t error, Call call)
{
    V_ASSERT(m_pDirectSound3DBuffer);
    V_ASSERT((m_BufferType & V_SOUND_TYPE_3D) != 0);
    if (!m_pDirectSound3DBuffer)
        return false;
    const HRESULT hr = call(*m_pDirectSound3DBuffer);
    if (FAILED(hr))
    {
        V_Sound::ReportError(error, hr);
        return false;
    }
    return true;
}

void V_SoundChannel::Unlock(void* pBuffer1, DWORD size1, void* pBuffer2, DWORD size2)
{
    // DirectSound needs the same pointers and sizes that Lock returned. There is no retry here,
    // since a restored buffer would have no matching lock.
    CallBuffer(18, [&](IDirectSoundBuffer8& b) { return b.Unlock(pBuffer1, size1, pBuffer2, size2); });
}

bool V_SoundChannel::Play()
{
    // Looping makes the buffer a ring: it repeats old samples until they are overwritten or Stop
    // is called.
    return CallBuffer(19, [](IDirectSoundBuffer8& b)
                      { return RetryIfLost(b, [&b] { return b.Play(0, 0, DSBPLAY_LOOPING); }); });
}

void V_SoundChannel::Stop()
{
    // The play position stays where it was, so a later Play goes on from there unless Reset is
    // called in between.
    CallBuffer(20, [](IDirectSoundBuffer8& b) { return b.Stop(); });
}

void V_SoundChannel::SetPlayPosition(uint32_t offset)
{
    CallBuffer(21, [offset](IDirectSoundBuffer8& b) { return b.SetCurrentPosition(offset); });
}

void V_SoundChannel::Reset()
{
    // Both positions have to go back together, or new data would land away from where playing
    // starts. This does not stop the buffer.
    SetPlayPosition(0);
    m_WritePosition = 0;
}

uint32_t V_SoundChannel::GetPlayPosition()
{
    DWORD play = 0;
    DWORD write = 0;
    // A failed call also gives 0, which the caller cannot tell from the start of the buffer.
    return CallBuffer(22, [&](IDirectSoundBuffer8& b) { return b.GetCurrentPosition(&play, &write); }) ? play : 0;
}

void V_SoundChannel::SetVolume(int32_t volume)
{
    V_ASSERT(volume >= DSBVOLUME_MIN && volume <= DSBVOLUME_MAX);
    CallBuffer(23, [volume](IDirectSoundBuffer8& b) { return b.SetVolume(volume); });
}

int32_t V_SoundChannel::GetVolume()
{
    LONG volume = 0;
    // The 0 returned on failure is also DSBVOLUME_MAX, which is full volume.
    return CallBuffer(24, [&](IDirectSoundBuffer8& b) { return b.GetVolume(&volume); }) ? volume : 0;
}

void V_SoundChannel::SetFrequency(uint32_t frequency)
{
    V_ASSERT(frequency == DSBFREQUENCY_ORIGINAL || (frequency >= DSBFREQUENCY_MIN && frequency <= DSBFREQUENCY_MAX));
    CallBuffer(25, [frequency](IDirectSoundBuffer8& b) { return b.SetFrequency(frequency); });
}

uint32_t V_SoundChannel::GetFrequency()
{
    DWORD frequency = 0;
    return CallBuffer(26, [&](IDirectSoundBuffer8& b) { return b.GetFrequency(&frequency); }) ? frequency : 0;
}

void V_SoundChannel::SetPan(int32_t pan)
{
    V_ASSERT((m_BufferType & V_SOUND_TYPE_3D) == 0);
    V_ASSERT(pan >= DSBPAN_LEFT && pan <= DSBPAN_RIGHT);
    CallBuffer(27, [pan](IDirectSoundBuffer8& b) { return b.SetPan(pan); });
}

int32_t V_SoundChannel::GetPan()
{
    V_ASSERT((m_BufferType & V_SOUND_TYPE_3D) == 0);
    LONG pan = 0;
    return CallBuffer(28, [&](IDirectSoundBuffer8& b) { return b.GetPan(&pan); }) ? pan : 0;
}

void V_SoundChannel::Set3DProperties(const V_SoundProperties& properties, bool deferred)
{
    DS3DBUFFER parameters{};
    parameters.dwSize = DS3DBUFFER_SIZE;
    parameters.vPosition = ToDirectSound(properties.m_Position);
    parameters.vVelocity = ToDirectSound(properties.m_Velocity);
    parameters.dwInsideConeAngle = properties.m_InsideConeAngle;
    parameters.dwOutsideConeAngle = properties.m_OutsideConeAngle;
    parameters.vConeOrientation = ToDirectSound(properties.m_ConeOrientation);
    // The properties hold this volume as a linear value, so it is converted here, whereas
    // Set3DConeOutsideVolume expects hundredths of a decibel already.
    parameters.lConeOutsideVolume = V_Sound::VolumeToDecibels(properties.m_ConeOutsideVolume);
    parameters.flMinDistance = properties.m_MinDistance;
    parameters.flMaxDistance = properties.m_MaxDistance;
    parameters.dwMode = DS3DMODE_NORMAL;
    Call3D(29, [&](IDirectSound3DBuffer& b) { return b.SetAllParameters(&parameters, ApplyToChannel(deferred)); });
}

void V_SoundChannel::Set3DPosition(const V_Vector& v, bool deferred)
{
    Call3D(30, [&](IDirectSound3DBuffer& b) { return b.SetPosition(v.x, v.z, v.y, ApplyToChannel(deferred)); });
}

V_Vector V_SoundChannel::Get3DPosition()
{
    D3DVECTOR v{};
    return Call3D(31, [&](IDirectSound3DBuffer& b) { return b.GetPosition(&v); }) ? FromDirectSound(v) : V_Vector();
}

void V_SoundChannel::Set3DVelocity(const V_Vector& v, bool deferred)
{
    Call3D(32, [&](IDirectSound3DBuffer& b) { return b.SetVelocity(v.x, v.z, v.y, ApplyToChannel(deferred)); });
}

V_Vector V_SoundChannel::Get3DVelocity()
{
    D3DVECTOR v{};
    return Call3D(33, [&](IDirectSound3DBuffer& b) { return b.GetVelocity(&v); }) ? FromDirectSound(v) : V_Vector();
}

void V_SoundChannel::Set3DMinDistance(float distance, bool deferred)
{
    V_ASSERT(distance > 0.0f);
    Call3D(34, [&](IDirectSound3DBuffer& b) { return b.SetMinDistance(distance, ApplyToChannel(deferred)); });
}

float V_SoundChannel::Get3DMinDistance()
{
    float distance = 0.0f;
    // Set3DMinDistance asserts a distance above 0, so 0 here points to a failed call.
    return Call3D(35, [&](IDirectSound3DBuffer& b) { return b.GetMinDistance(&distance); }) ? distance : 0.0f;
}

void V_SoundChannel::Set3DMaxDistance(float distance, bool deferred)
{
    V_ASSERT(distance >= 0.0f);
    Call3D(36, [&](IDirectSound3DBuffer& b) { return b.SetMaxDistance(distance, ApplyToChannel(deferred)); });
}

float V_SoundChannel::Get3DMaxDistance()
{
    float distance = 0.0f;
    return Call3D(37, [&](IDirectSound3DBuffer& b) { return b.GetMaxDistance(&distance); }) ? distance : 0.0f;
}

void V_SoundChannel::Set3DConeAngles(uint32_t inside, uint32_t outside, bool deferred)
{
    // Inside the inner angle the sound has its normal volume, beyond the outer one the outside
    // volume, and between them it changes gradually. Two angles of 360 make the sound equal in all
    // directions.
    V_ASSERT(inside <= outside);
    V_ASSERT(inside <= 360 && outside <= 360);
    Call3D(38, [&](IDirectSound3DBuffer& b) { return b.SetConeAngles(inside, outside, ApplyToChannel(deferred)); });
}

void V_SoundChannel::Get3DConeAngles(uint32_t& inside, uint32_t& outside)
{
    // DWORD and uint32_t are distinct types, so the call fills locals first. Both outputs are
    // written in every case, as 0 after a failure.
    DWORD in = 0;
    DWORD out = 0;
    const bool read = Call3D(39, [&](IDirectSound3DBuffer& b) { return b.GetConeAngles(&in, &out); });
    inside = read ? in : 0;
    outside = read ? out : 0;
}

void V_SoundChannel::Set3DConeOrientation(const V_Vector& v, bool deferred)
{
    Call3D(40, [&](IDirectSound3DBuffer& b) { return b.SetConeOrientation(v.x, v.z, v.y, ApplyToChannel(deferred)); });
}

V_Vector V_SoundChannel::Get3DConeOrientation()
{
    D3DVECTOR v{};
    return Call3D(41, [&](IDirectSound3DBuffer& b) { return b.GetConeOrientation(&v); }) ? FromDirectSound(v)
                                                                                         : V_Vector();
}

void V_SoundChannel::Set3DConeOutsideVolume(int32_t volume, bool deferred)
{
    V_ASSERT(volume >= DSBVOLUME_MIN && volume <= DSBVOLUME_MAX);
    Call3D(42, [&](IDirectSound3DBuffer& b) { return b.SetConeOutsideVolume(volume, ApplyToChannel(deferred)); });
}

int32_t V_SoundChannel::Get3DConeOutsideVolume()
{
    LONG volume = 0;
    return Call3D(43, [&](IDirectSound3DBuffer& b) { return b.GetConeOutsideVolume(&volume); }) ? volume : 0;
}

template <typename Fill> bool V_SoundChannel::WriteAtPosition(uint32_t bytes, Fill fill)
{
    V_ASSERT(bytes > 0);
    // An empty request is turned away before the lock, so it gives false without an error report.
    if (bytes == 0)
        return false;
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    if (!Lock(m_WritePosition, bytes, &p1, &n1, &p2, &n2))
        return false;
    V_ASSERT((n1 + n2) == bytes);
    // The regions never take more than was asked, whatever the lock gave.
    const uint32_t first = n1 < bytes ? n1 : bytes;
    // With the write position at 30000 and 4096 bytes to write, the first region takes 32768 -
    // 30000 = 2768 bytes and the second the remaining 1328, starting at offset 2768 of the data.
    fill(static_cast<uint8_t*>(p1), 0, first);
    if (p2)
        fill(static_cast<uint8_t*>(p2), first, n2 < bytes - first ? n2 : bytes - first);
    // The sizes go back as the lock gave them, not as limited above.
    Unlock(p1, n1, p2, n2);
    // The position stays below the buffer size: 30000 + 4096 = 34096 wraps to 1328. Writing
    // exactly one whole buffer leaves it where it was.
    m_WritePosition = (m_WritePosition + bytes) % m_BufferSize;
    return true;
}

bool V_SoundChannel::Write(const void* pBuffer, uint32_t bytes)
{
    V_ASSERT(pBuffer);
    if (!pBuffer)
        return false;
    const uint8_t* source = static_cast<const uint8_t*>(pBuffer);
    // The from offset lets the second region continue in the source where the first one ended;
    // pBuffer must hold at least bytes bytes.
    return WriteAtPosition(bytes, [source](uint8_t* region, uint32_t from, uint32_t count)
                           { std::memcpy(region, source + from, count); });
}

bool V_SoundChannel::FillSilence(uint32_t bytes)
{
    // 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is signed with its middle at
    // 0, so filling byte by byte suits both.
    const int silence = (m_BufferType & V_SOUND_TYPE_8_BIT) != 0 ? 0x80 : 0;
    return WriteAtPosition(bytes, [silence](uint8_t* region, uint32_t, uint32_t count)
                           { std::memset(region, silence, count); });
}
