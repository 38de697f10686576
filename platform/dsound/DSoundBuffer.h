/*
 * Puts COM-style DirectSound objects in front of the shared DSoundMixer. A secondary buffer owns
 * the voice the mixer reads; a primary buffer holds no samples, and the listener state it fronts
 * lives in the mixer. Each has a nested 3D interface that forwards its reference calls to the
 * outer object, so one count covers both and a pointer to either keeps the whole alive. The
 * output's thread reads voices and listener while callers change them, so both may be touched only
 * under the mixer's lock.
 */
#pragma once
// The sound buffers of a device. A secondary buffer is a ring of PCM the mixer plays as a voice; its 3D interface
// is part of the same object. Lock hands out regions of a copy of the ring, and Unlock puts them into the ring
// under the mixer's lock, so the writer never races the mixing thread. The primary buffer stands for the output
// itself: its format, its play state and the 3D listener.

#include "dsound/DSoundFaults.h"
#include "dsound/DSoundMixer.h"

#include <atomic>
#include <memory>

// The mixer keeps a bare pointer to each voice on its list. The voice inside this object must
// therefore stay at one address while listed, and has to be taken off the list before the object
// dies.
class DSoundSecondaryBuffer final : public IDirectSoundBuffer8
{
public:
    // Checks the description; null with the reason in result when it does not describe a buffer.
    static DSoundSecondaryBuffer* Create(const std::shared_ptr<DSoundMixer>& mixer, const DSBUFFERDESC& description,
                                         HRESULT& result);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT GetFrequency(DWORD* frequency) override;
    // A voice can stop without a call to Stop: MixVoice clears its playing flag when a voice that
    // does not loop runs out of frames, so the status can change between two calls.
    HRESULT GetStatus(DWORD* status) override;
    // In DirectSound a range that runs past the end of the ring comes back as two regions. Locking
    // 300 bytes at offset 900 of a 1000-byte ring gives 100 bytes at the end and 200 at the start.
    HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    // The position is in bytes, while the voice counts frames in the high half of a 64-bit value:
    // byte 400 of a ring with 4-byte frames is frame 100.
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    // Zero stands for the format's own rate; MixVoice falls back to nSamplesPerSec when the
    // voice's frequency is 0.
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) override;
    HRESULT Restore() override;

private:
    // Has no count of its own. It lives inside the buffer, so the bare reference to the owner
    // stays valid as long as this object exists.
    class Buffer3D final : public IDirectSound3DBuffer
    {
    public:
        explicit Buffer3D(DSoundSecondaryBuffer& owner) : m_Owner(owner) {}
        ULONG AddRef() override { return m_Owner.AddRef(); }
        ULONG Release() override { return m_Owner.Release(); }
        HRESULT QueryInterface(REFIID iid, void** object) override { return m_Owner.QueryInterface(iid, object); }
        HRESULT GetAllParameters(DS3DBUFFER* parameters) override;
        HRESULT GetConeAngles(DWORD* inside, DWORD* outside) override;
        HRESULT GetConeOrientation(D3DVECTOR* orientation) override;
        HRESULT GetConeOutsideVolume(LONG* volume) override;
        HRESULT GetMaxDistance(float* distance) override;
        HRESULT GetMinDistance(float* distance) override;
        HRESULT GetMode(DWORD* mode) override;
        HRESULT GetPosition(D3DVECTOR* position) override;
        HRESULT GetVelocity(D3DVECTOR* velocity) override;
        HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) override;
        HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) override;
        HRESULT SetConeOrientation(float x, float y, float z, DWORD apply) override;
        HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) override;
        HRESULT SetMaxDistance(float distance, DWORD apply) override;
        HRESULT SetMinDistance(float distance, DWORD apply) override;
        HRESULT SetMode(DWORD mode, DWORD apply) override;
        HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
        HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;

    private:
        // Common path of the setters. A deferred change belongs in the voice's deferred set, where
        // the mixer ignores it until CommitDeferred copies that set over the live parameters.
        template <typename Change> HRESULT Set(DWORD apply, Change change);
        template <typename Read> HRESULT Get(bool hasTarget, Read read);
        DSoundSecondaryBuffer& m_Owner;
    };

    DSoundSecondaryBuffer(const std::shared_ptr<DSoundMixer>& mixer, const DSBUFFERDESC& description);
    // Private, so a buffer cannot be put on the stack or deleted from outside; its life ends
    // through Release.
    ~DSoundSecondaryBuffer() override;
    // The call value is the key under which a test can have armed a forced failure.
    HRESULT Check(DSoundCall call, DWORD control) const;
    DWORD GetWriteCursor() const;

    // Starts at 1: that first reference belongs to whoever receives the new buffer.
    std::atomic<ULONG> m_RefCount{1};
    // Declared before the voice, so it is destroyed after it and the mixer is still there while
    // the voice goes.
    std::shared_ptr<DSoundMixer> m_pMixer;
    DSoundVoice m_Voice;
    std::vector<uint8_t> m_Staging;
    // The flag, offset and length describe the locked range between Lock and Unlock.
    bool m_IsLocked = false;
    DWORD m_LockOffset = 0;
    DWORD m_LockBytes = 0;
    Buffer3D m_3D{*this};
};

// Has neither a voice nor a ring, so nothing in it is mixed.
class DSoundPrimaryBuffer final : public IDirectSoundBuffer
{
public:
    DSoundPrimaryBuffer(const std::shared_ptr<DSoundMixer>& mixer, DWORD flags);

    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT QueryInterface(REFIID iid, void** object) override;
    HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) override;
    HRESULT GetVolume(LONG* volume) override;
    HRESULT GetPan(LONG* pan) override;
    HRESULT GetFrequency(DWORD* frequency) override;
    HRESULT GetStatus(DWORD* status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2, DWORD* bytes2,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(const WAVEFORMATEX* format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) override;
    HRESULT Restore() override;

private:
    // Forwards its reference calls just as Buffer3D does, so holding the listener also holds the
    // primary buffer.
    class Listener final : public IDirectSound3DListener
    {
    public:
        explicit Listener(DSoundPrimaryBuffer& owner) : m_Owner(owner) {}
        ULONG AddRef() override { return m_Owner.AddRef(); }
        ULONG Release() override { return m_Owner.Release(); }
        HRESULT QueryInterface(REFIID iid, void** object) override { return m_Owner.QueryInterface(iid, object); }
        HRESULT GetDistanceFactor(float* factor) override;
        HRESULT GetDopplerFactor(float* factor) override;
        HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) override;
        HRESULT GetPosition(D3DVECTOR* position) override;
        HRESULT GetRolloffFactor(float* factor) override;
        HRESULT GetVelocity(D3DVECTOR* velocity) override;
        HRESULT SetDistanceFactor(float factor, DWORD apply) override;
        HRESULT SetDopplerFactor(float factor, DWORD apply) override;
        HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                               DWORD apply) override;
        HRESULT SetPosition(float x, float y, float z, DWORD apply) override;
        HRESULT SetRolloffFactor(float factor, DWORD apply) override;
        HRESULT SetVelocity(float x, float y, float z, DWORD apply) override;
        // Reaches further than the listener: the mixer's CommitDeferred also applies the waiting
        // 3D changes of every listed voice, so a whole scene can move between two mixed blocks.
        HRESULT CommitDeferredSettings() override;

    private:
        template <typename Change> HRESULT Set(DWORD apply, Change change);
        template <typename Read> HRESULT Get(bool hasTarget, Read read);
        DSoundPrimaryBuffer& m_Owner;
    };

    ~DSoundPrimaryBuffer() override = default;

    std::atomic<ULONG> m_RefCount{1};
    std::shared_ptr<DSoundMixer> m_pMixer;
    DWORD m_Flags;
    // Atomic because it lies outside the state the mixer's lock guards. The mixer reads neither
    // this nor m_Format; its output stays 16-bit stereo at 44100 Hz.
    std::atomic<bool> m_IsPlaying{false};
    WAVEFORMATEX m_Format{};
    Listener m_Listener{*this};
};
