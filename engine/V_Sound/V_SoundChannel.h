#pragma once
// One DirectSound secondary buffer of 32,768 bytes for one sound type, made once when the sound system starts.
// The only code that talks to a secondary buffer: play and stop, volume, pan, frequency, the 3D parameters, and
// the locked writes through which a sound node streams into it as into a ring. A failing call is reported with
// its own error code and the operation returns.

#include "V_Sound/V_SoundProperties.h"
#include "dsound/DSound.h"

#include <cstdint>

class V_SoundChannel
{
public:
    V_SoundChannel() = default;
    ~V_SoundChannel();
    V_SoundChannel(const V_SoundChannel&) = delete;
    V_SoundChannel& operator=(const V_SoundChannel&) = delete;

    bool Init(IDirectSound8* pDirectSound, uint32_t type, bool globalFocus, bool useEAX);
    void Release();

    bool Lock(uint32_t offset, uint32_t bytes, void** ppBuffer1, DWORD* pSize1, void** ppBuffer2, DWORD* pSize2);
    void Unlock(void* pBuffer1, DWORD size1, void* pBuffer2, DWORD size2);
    bool Play();
    void Stop();
    void SetPlayPosition(uint32_t offset);
    // Play and write position back to 0.
    void Reset();
    uint32_t GetPlayPosition();

    void SetVolume(int32_t volume);
    int32_t GetVolume();
    // 0 restores the buffer's own rate.
    void SetFrequency(uint32_t frequency);
    uint32_t GetFrequency();
    void SetPan(int32_t pan);
    int32_t GetPan();

    void Set3DProperties(const V_SoundProperties& properties, bool deferred);
    void Set3DPosition(const V_Vector& position, bool deferred);
    V_Vector Get3DPosition();
    void Set3DVelocity(const V_Vector& velocity, bool deferred);
    V_Vector Get3DVelocity();
    void Set3DMinDistance(float distance, bool deferred);
    float Get3DMinDistance();
    void Set3DMaxDistance(float distance, bool deferred);
    float Get3DMaxDistance();
    void Set3DConeAngles(uint32_t inside, uint32_t outside, bool deferred);
    void Get3DConeAngles(uint32_t& inside, uint32_t& outside);
    void Set3DConeOrientation(const V_Vector& orientation, bool deferred);
    V_Vector Get3DConeOrientation();
    void Set3DConeOutsideVolume(int32_t volume, bool deferred);
    int32_t Get3DConeOutsideVolume();

    // Into the ring at the write position, which moves on by bytes; false (the position stays) when the lock fails.
    bool Write(const void* pBuffer, uint32_t bytes);
    bool FillSilence(uint32_t bytes);

    bool EnableEAX(bool enable);
    // An EAX environment number, or -1 for none.
    void SetEnvironment(int32_t environment);
    bool IsEAXSupported() const { return m_IsEAXEnabled; }

    uint32_t GetBufferType() const { return m_BufferType; }
    // For a channel whose type could not be given a buffer.
    void SetBufferType(uint32_t type) { m_BufferType = type; }
    uint32_t GetBufferSize() const { return m_BufferSize; }
    uint32_t GetWritePosition() const { return m_WritePosition; }
    const WAVEFORMATEX& GetFormat() const { return m_Format; }
    // From the type's rate bits: exactly one of them gives its rate, anything else 0.
    uint32_t GetSampleRate() const;
    bool WasCreatedOnFirstAttempt() const { return m_IsFirstAttempt; }

    // The PCM format a buffer of this type plays.
    static WAVEFORMATEX GetFormatOfType(uint32_t type);

private:
    // Runs one call on the buffer (or its 3D interface); a failure is reported under its error code. False when
    // the call failed or the channel has no such interface.
    template <typename Call> bool CallBuffer(int32_t error, Call call);
    template <typename Call> bool Call3D(int32_t error, Call call);
    // Locks bytes at the write position and lets fill write them (region, offset in the whole, count).
    template <typename Fill> bool WriteAtPosition(uint32_t bytes, Fill fill);

    IDirectSoundBuffer8* m_pDirectSoundBuffer = nullptr;
    IDirectSound3DBuffer* m_pDirectSound3DBuffer = nullptr;
    IKsPropertySet* m_pPropertySet = nullptr;
    uint32_t m_BufferSize = V_SOUND_SECONDARY_BUFFER_SIZE;
    uint32_t m_BufferType = 0;
    WAVEFORMATEX m_Format{};
    uint32_t m_WritePosition = 0;
    bool m_IsFirstAttempt = false;
    bool m_IsEAXEnabled = false;
};
