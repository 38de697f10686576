/*
 * Implements the secondary and primary buffers as reference-counted objects over one shared mixer.
 * A secondary buffer owns a voice that is registered with the mixer from construction to
 * destruction, and its calls read or change that voice under the mixer's lock. Sound data goes
 * from Lock through a staging copy to the ring at Unlock, so the caller never writes into memory
 * being mixed. 3D and listener setters change a copy, check it, and store it as live or deferred
 * state. The primary buffer holds no sound, only a recorded format, a playing flag and the way to
 * the listener, whose parameters live in the mixer. Many calls first ask DSoundTakeForcedFailure,
 * whose non-zero answer is returned before any state changes.
 */
#include "dsound/DSoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// How far ahead of the play cursor the mixer may already have read: the write cursor's lead.
constexpr DWORD kWriteLeadFrames = 441;

// Accepts 8 or 16-bit PCM in mono or stereo whose derived fields agree with the basic ones: 16-bit
// stereo at 22050 needs a block of 2 * 16 / 8 = 4 bytes and 88200 bytes per second. A format that
// passes has a block of 1, 2 or 4 bytes, so later divisions by nBlockAlign cannot be by zero.
bool IsPlayableFormat(const WAVEFORMATEX& f)
{
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= DSBFREQUENCY_MIN &&
           f.nSamplesPerSec <= DSBFREQUENCY_MAX && f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

bool IsFinite(const D3DVECTOR& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Checks a complete set after a change, so the setters need no range tests of their own. Each rule
// looks at one field alone. NaN distances already fail the "greater than zero" test, but infinity
// passes it, hence the isfinite calls. Angles and mode are unsigned and need only an upper bound.
bool AreValid(const DSound3DParameters& p)
{
    return IsFinite(p.position) && IsFinite(p.velocity) && IsFinite(p.coneOrientation) &&
           p.insideConeAngle <= DS3D_MAXCONEANGLE && p.outsideConeAngle <= DS3D_MAXCONEANGLE &&
           p.coneOutsideVolume >= DSBVOLUME_MIN && p.coneOutsideVolume <= DSBVOLUME_MAX && p.minDistance > 0.0f &&
           p.maxDistance > 0.0f && std::isfinite(p.minDistance) && std::isfinite(p.maxDistance) &&
           p.mode <= DS3DMODE_DISABLE;
}

// Any other value is an error; it does not fall back to immediate.
bool IsApply(DWORD apply)
{
    return apply == DS3D_IMMEDIATE || apply == DS3D_DEFERRED;
}
} // namespace

// Secondary buffers.

DSoundSecondaryBuffer* DSoundSecondaryBuffer::Create(const std::shared_ptr<DSoundMixer>& mixer,
                                                     const DSBUFFERDESC& description, HRESULT& result)
{
    // Preset for the plain early returns below; only a bad format and success replace it.
    result = DSERR_INVALIDPARAM;
    const DWORD flags = description.dwFlags;
    // The null test must come before the format is dereferenced. The lower limit of 4 bytes equals
    // the largest accepted block, so after rounding to whole frames the ring still holds at least
    // one and its size can serve as a divisor.
    if (description.lpwfxFormat == nullptr || description.dwBufferBytes < DSBSIZE_MIN ||
        description.dwBufferBytes > DSBSIZE_MAX)
        return nullptr;
    const WAVEFORMATEX& format = *description.lpwfxFormat;
    // Has to pass before the constructor runs, because that divides by nBlockAlign unchecked.
    if (!IsPlayableFormat(format))
    {
        result = DSERR_BADFORMAT;
        return nullptr;
    }
    // A 3D buffer is placed by the listener, not panned, and holds one channel.
    if ((flags & DSBCAPS_CTRL3D) != 0 && ((flags & DSBCAPS_CTRLPAN) != 0 || format.nChannels != 1))
        return nullptr;
    result = DS_OK;
    return new DSoundSecondaryBuffer(mixer, description);
}

DSoundSecondaryBuffer::DSoundSecondaryBuffer(const std::shared_ptr<DSoundMixer>& mixer, const DSBUFFERDESC& description)
    : m_pMixer(mixer)
{
    m_Voice.format = *description.lpwfxFormat;
    // Only the fixed part of the format was copied, so no extra bytes may be announced after it.
    m_Voice.format.cbSize = 0;
    m_Voice.flags = description.dwFlags;
    // Whole frames only: the cursors move frame by frame.
    const DWORD bytes = description.dwBufferBytes - description.dwBufferBytes % m_Voice.format.nBlockAlign;
    // Fills the ring with silence: 8-bit PCM is unsigned with its midpoint at 0x80, 16-bit PCM is
    // signed around 0. Asked for 1003 bytes of 16-bit stereo, the block of 4 leaves a remainder of
    // 3 and the ring gets 1000.
    m_Voice.ring.assign(bytes, m_Voice.format.wBitsPerSample == 8 ? 0x80 : 0);
    // Staging has the ring's size, so one offset is valid in both.
    m_Staging = m_Voice.ring;
    // The voice is registered last, once its ring and format are complete, because from then on
    // the mixer can reach it. The mixer is given its address, so this object must stay where it
    // is.
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    m_pMixer->AddVoice(&m_Voice);
}

DSoundSecondaryBuffer::~DSoundSecondaryBuffer()
{
    // Unregistering under the lock keeps the mixer from using the voice while it goes away. The
    // guard is released when this body ends, before the members are destroyed, so the mutex still
    // exists at that point.
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    m_pMixer->RemoveVoice(&m_Voice);
}

ULONG DSoundSecondaryBuffer::AddRef()
{
    return ++m_RefCount;
}

ULONG DSoundSecondaryBuffer::Release()
{
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const ULONG left = --m_RefCount;
    if (left == 0)
        delete this;
    return left;
}

// Clears the output before anything can fail, so a refused caller holds null and not a stale
// pointer. The 3D interface is given out only if the buffer was made with DSBCAPS_CTRL3D.
HRESULT DSoundSecondaryBuffer::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (HRESULT forced = DSoundTakeForcedFailure(DSoundCall::QueryInterface))
        return forced;
    // The casts matter: a void pointer must hold the address of the exact interface asked for, as
    // the caller will cast it straight back.
    if (IsEqualGUID(iid, IID_IDirectSoundBuffer) || IsEqualGUID(iid, IID_IDirectSoundBuffer8))
        *object = static_cast<IDirectSoundBuffer8*>(this);
    else if (IsEqualGUID(iid, IID_IDirectSound3DBuffer) && (m_Voice.flags & DSBCAPS_CTRL3D) != 0)
        *object = static_cast<IDirectSound3DBuffer*>(&m_3D);
    else
        return E_NOINTERFACE;
    // The reference is counted on the buffer for the 3D interface too, since m_3D is a member and
    // lives only as long as the buffer.
    AddRef();
    return S_OK;
}

// Common gate of the buffer calls: a forced failure wins, then each bit in control must be among
// the creation flags. With flags 0xA0 (volume and frequency), asking for pan, 0x40, gives
// DSERR_CONTROLUNAVAIL. A control of 0 asks for nothing and passes.
HRESULT DSoundSecondaryBuffer::Check(DSoundCall call, DWORD control) const
{
    if (HRESULT forced = DSoundTakeForcedFailure(call))
        return forced;
    return (m_Voice.flags & control) == control ? DS_OK : DSERR_CONTROLUNAVAIL;
}

// Call with the mixer's lock held; it does not take the lock itself, because a std::mutex must not
// be locked twice by one thread.
DWORD DSoundSecondaryBuffer::GetWriteCursor() const
{
    const DWORD play = m_Voice.GetPlayCursor();
    // While stopped nothing is being read ahead, so writing may start at the play cursor.
    if (!m_Voice.playing)
        return play;
    // For 16-bit stereo the lead is 441 * 4 = 1764 bytes. In a ring of 8000 bytes with the play
    // cursor at 7000, the write cursor is 8764 % 8000 = 764.
    return (play + kWriteLeadFrames * m_Voice.format.nBlockAlign) % static_cast<DWORD>(m_Voice.ring.size());
}

HRESULT DSoundSecondaryBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor)
{
    if (HRESULT failed = Check(DSoundCall::GetCurrentPosition, 0))
        return failed;
    // One lock spans both reads, so the two cursors belong to the same moment.
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    if (playCursor)
        *playCursor = m_Voice.GetPlayCursor();
    if (writeCursor)
        *writeCursor = GetWriteCursor();
    return DS_OK;
}

HRESULT DSoundSecondaryBuffer::GetVolume(LONG* volume)
{
    // The control flag is tested before the pointer, so a buffer without volume control answers
    // DSERR_CONTROLUNAVAIL even for a null pointer.
    if (HRESULT failed = Check(DSoundCall::GetVolume, DSBCAPS_CTRLVOLUME))
        return failed;
    if (volume == nullptr)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    *volume = m_Voice.volume;
    return DS_OK;
}

HRESULT DSoundSecondaryBuffer::GetPan(LONG* pan)
{
    if (HRESULT failed = Check(DSoundCall::GetPan, DSBCAPS_CTRLPAN))
        return failed;
    if (pan == nullptr)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    *pan = m_Voice.pan;
    return DS_OK;
}

HRESULT DSoundSecondaryBuffer::GetFrequency(DWORD* frequency)
{
    if (HRESULT failed = Check(DSoundCall::GetFrequency, DSBCAPS_CTRLFREQUENCY))
        return failed;
    if (frequency == nullptr)
        return DSERR_INVALIDPARAM;
    // A stored 0 means the format's own rate and is translated on reading: after
    // SetFrequency(DSBFREQUENCY_ORIGINAL) on a 22050 Hz buffer the caller reads 22050.
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    *frequency = m_Voice.frequency != 0 ? m_Voice.frequency : m_Voice.format.nSamplesPerSec;
    return DS_OK;
}

HRESULT DSoundSecondaryBuffer::GetStatus(DWORD* status)
{
    if (status == nullptr)
        return DSERR_INVALIDPARAM;
    // Looping is reported only together with playing: a looping buffer gives 1 | 4 = 5 while it
    // plays and 0 once stopped, although the voice still remembers the loop flag.
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    *status = (m_Voice.playing ? DSBSTATUS_PLAYING : 0) | (m_Voice.playing && m_Voice.looping ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

// Hands out pointers into the staging copy instead of the ring. The mixer's lock is released on
// return, so the caller can take its time writing while the old sound stays in the ring until
// Unlock.
HRESULT DSoundSecondaryBuffer::Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2,
                                    DWORD* bytes2, DWORD flags)
{
    if (HRESULT failed = Check(DSoundCall::Lock, 0))
        return failed;
    if (region1 == nullptr || bytes1 == nullptr)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    const DWORD size = static_cast<DWORD>(m_Voice.ring.size());
    // The flags override the caller's offset and length. The write cursor has to be read under the
    // same lock that covers the rest of this call.
    if ((flags & DSBLOCK_FROMWRITECURSOR) != 0)
        offset = GetWriteCursor();
    if ((flags & DSBLOCK_ENTIREBUFFER) != 0)
        bytes = size;
    // Only one lock can be open at a time. The bounds also protect the arithmetic below: offset <
    // size keeps size - offset from wrapping around, and bytes <= size keeps the two regions from
    // overlapping.
    if (m_IsLocked || offset >= size || bytes == 0 || bytes > size)
        return DSERR_INVALIDPARAM;
    // Splits the range at the ring's end: with size 1000, offset 900 and 300 bytes, the first
    // region has 100 bytes at 900 and the second 200 bytes at 0.
    const DWORD first = std::min(bytes, size - offset);
    const DWORD second = bytes - first;
    // A range that wraps needs somewhere to report its second part. This is refused before the
    // lock state changes, so the caller can simply call again.
    if (second != 0 && (region2 == nullptr || bytes2 == nullptr))
        return DSERR_INVALIDPARAM;
    // Loads the current sound into staging, so bytes the caller leaves alone go back unchanged at
    // Unlock. Without a wrap the second copy has length 0.
    std::memcpy(m_Staging.data() + offset, m_Voice.ring.data() + offset, first);
    std::memcpy(m_Staging.data(), m_Voice.ring.data(), second);
    *region1 = m_Staging.data() + offset;
    *bytes1 = first;
    if (region2 != nullptr)
        *region2 = second != 0 ? m_Staging.data() : nullptr;
    if (bytes2 != nullptr)
        *bytes2 = second;
    // Unlock compares its arguments with this record, and a further Lock is refused until the flag
    // is cleared.
    m_IsLocked = true;
    m_LockOffset = offset;
    m_LockBytes = bytes;
    return DS_OK;
}

// Copies what the caller wrote from staging into the ring, in one step under the mixer's lock. The
// byte counts may be smaller than those locked, and then only that much is copied.
HRESULT DSoundSecondaryBuffer::Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2)
{
    if (HRESULT failed = Check(DSoundCall::Unlock, 0))
        return failed;
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    const DWORD size = static_cast<DWORD>(m_Voice.ring.size());
    // Repeats the split made in Lock, since only the offset and the total length were stored.
    const DWORD first = std::min(m_LockBytes, size - m_LockOffset);
    const DWORD second = m_LockBytes - first;
    // The pointers must be the ones Lock gave out and the counts must not exceed their regions. On
    // a mismatch the buffer stays locked, so a correct Unlock can still follow. A null region2
    // means that nothing was written after the wrap, and bytes2 is then ignored.
    if (!m_IsLocked || region1 != m_Staging.data() + m_LockOffset || bytes1 > first ||
        (region2 != nullptr && (region2 != m_Staging.data() || bytes2 > second)))
        return DSERR_INVALIDPARAM;
    std::memcpy(m_Voice.ring.data() + m_LockOffset, region1, bytes1);
    if (region2 != nullptr)
        std::memcpy(m_Voice.ring.data(), region2, bytes2);
    m_IsLocked = false;
    return DS_OK;
}

// Starts from the current position without rewinding, so Stop followed by Play resumes. On a
// buffer that is already playing it only updates the loop flag. The two unnamed arguments are
// ignored.
HRESULT DSoundSecondaryBuffer::Play(DWORD, DWORD, DWORD flags)
{
    if (HRESULT failed = Check(DSoundCall::Play, 0))
        return failed;
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    m_Voice.playing = true;
    m_Voice.looping = (flags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT DSoundSecondaryBuffer::Stop()
{
    if (HRESULT failed = Check(DSoundCall::Stop, 0))
        return failed;
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    // The position is left alone; use SetCurrentPosition to return to the start.
    m_Voice.playing = false;
    return DS_OK;
}

HRESULT DSoundSecondaryBuffer::Restore()
{
    // The ring is ordinary memory owned by the voice, so there is nothing to bring back; only a
    // forced failure makes this fail.
    return Check(DSoundCall::Restore, 0);
}

HRESULT DSoundSecondaryBuffer::SetCurrentPosition(DWORD position)
{
    if (HRESULT failed = Check(DSoundCall::SetCurrentPosition, 0))
        return failed;
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    // Compared with the rounded ring size, which can be below the dwBufferBytes the caller asked
    // for.
    if (position >= m_Voice.ring.size())
        return DSERR_INVALIDPARAM;
    // The frame number goes in the upper 32 bits of the position and the lower half is cleared.
    // Offset 1003 with 4-byte frames becomes frame 250, which is byte 1000. Widening to 64 bits
    // must come before the shift, as shifting a 32-bit value by 32 is undefined.
    m_Voice.position = static_cast<uint64_t>(position / m_Voice.format.nBlockAlign) << 32;
    return DS_OK;
}

HRESULT DSoundSecondaryBuffer::SetFormat(const WAVEFORMATEX*)
{
    // A secondary buffer keeps the format it was made with.
    return DSERR_INVALIDCALL;
}

HRESULT DSoundSecondaryBuffer::SetVolume(LONG volume)
{
    if (HRESULT failed = Check(DSoundCall::SetVolume, DSBCAPS_CTRLVOLUME))
        return failed;
    // Values out of range are refused, not clamped, and the old volume stays.
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    m_Voice.volume = volume;
    return DS_OK;
}

// Never succeeds on a 3D buffer, because Create refuses 3D and pan control together.
HRESULT DSoundSecondaryBuffer::SetPan(LONG pan)
{
    if (HRESULT failed = Check(DSoundCall::SetPan, DSBCAPS_CTRLPAN))
        return failed;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    m_Voice.pan = pan;
    return DS_OK;
}

HRESULT DSoundSecondaryBuffer::SetFrequency(DWORD frequency)
{
    if (HRESULT failed = Check(DSoundCall::SetFrequency, DSBCAPS_CTRLFREQUENCY))
        return failed;
    // Zero is let through apart from the range and stored as it is; GetFrequency turns it back
    // into the format's rate.
    if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_pMixer->GetLock());
    m_Voice.frequency = frequency;
    return DS_OK;
}

// 3D interface of a secondary buffer.

template <typename Change> HRESULT DSoundSecondaryBuffer::Buffer3D::Set(DWORD apply, Change change)
{
    // Common path of the 3D setters: change edits a set of parameters in place and may run twice,
    // once on a copy and once on the deferred set, so it must give the same result each time.
    if (HRESULT forced = DSoundTakeForcedFailure(DSoundCall::Set3DParameter))
        return forced;
    if (!IsApply(apply))
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_Owner.m_pMixer->GetLock());
    DSoundVoice& voice = m_Owner.m_Voice;
    // Works on a copy. A deferred call continues from the pending set if there is one, so a
    // deferred SetPosition followed by a deferred SetVelocity keeps both; starting from the live
    // set would lose the position.
    DSound3DParameters changed = apply == DS3D_DEFERRED && voice.hasDeferred ? voice.deferred : voice.parameters;
    change(changed);
    // Only the copy has been touched so far, so a refused value leaves the live and pending sets
    // as they were.
    if (!AreValid(changed))
        return DSERR_INVALIDPARAM;
    if (apply == DS3D_DEFERRED)
    {
        voice.deferred = changed;
        voice.hasDeferred = true;
        return DS_OK;
    }
    // Suppose a deferred position is waiting and the minimum distance is now set to 5 at once: 5
    // goes into the live set and the pending one, or the commit would bring the old distance back.
    // The pending set needs no second check, as AreValid judges each field alone and this value
    // has just passed.
    voice.parameters = changed;
    // A deferred set waiting for its commit keeps this change too.
    if (voice.hasDeferred)
        change(voice.deferred);
    return DS_OK;
}

template <typename Read> HRESULT DSoundSecondaryBuffer::Buffer3D::Get(bool hasTarget, Read read)
{
    // Common path of the 3D getters. The caller says whether its output pointers are usable,
    // because read writes through them without looking. Only the live set is read, so deferred
    // values stay invisible until they are committed.
    if (HRESULT forced = DSoundTakeForcedFailure(DSoundCall::Get3DParameter))
        return forced;
    if (!hasTarget)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_Owner.m_pMixer->GetLock());
    read(m_Owner.m_Voice.parameters);
    return DS_OK;
}

HRESULT DSoundSecondaryBuffer::Buffer3D::GetAllParameters(DS3DBUFFER* out)
{
    // The caller sets dwSize before the call, and it is not written back. A null pointer passes
    // this test and is refused in Get, after the forced failure has had its turn.
    if (out != nullptr && out->dwSize != DS3DBUFFER_SIZE)
        return DSERR_INVALIDPARAM;
    return Get(out != nullptr,
               [out](const DSound3DParameters& p)
               {
                   out->vPosition = p.position;
                   out->vVelocity = p.velocity;
                   out->dwInsideConeAngle = p.insideConeAngle;
                   out->dwOutsideConeAngle = p.outsideConeAngle;
                   out->vConeOrientation = p.coneOrientation;
                   out->lConeOutsideVolume = p.coneOutsideVolume;
                   out->flMinDistance = p.minDistance;
                   out->flMaxDistance = p.maxDistance;
                   out->dwMode = p.mode;
               });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::GetConeAngles(DWORD* inside, DWORD* outside)
{
    // Both outputs are required here, unlike GetCurrentPosition, which skips a null one.
    return Get(inside != nullptr && outside != nullptr,
               [=](const DSound3DParameters& p)
               {
                   *inside = p.insideConeAngle;
                   *outside = p.outsideConeAngle;
               });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::GetConeOrientation(D3DVECTOR* v)
{
    return Get(v != nullptr, [v](const DSound3DParameters& p) { *v = p.coneOrientation; });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::GetConeOutsideVolume(LONG* volume)
{
    return Get(volume != nullptr, [volume](const DSound3DParameters& p) { *volume = p.coneOutsideVolume; });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::GetMaxDistance(float* d)
{
    return Get(d != nullptr, [d](const DSound3DParameters& p) { *d = p.maxDistance; });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::GetMinDistance(float* d)
{
    return Get(d != nullptr, [d](const DSound3DParameters& p) { *d = p.minDistance; });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::GetMode(DWORD* mode)
{
    return Get(mode != nullptr, [mode](const DSound3DParameters& p) { *mode = p.mode; });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::GetPosition(D3DVECTOR* v)
{
    return Get(v != nullptr, [v](const DSound3DParameters& p) { *v = p.position; });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::GetVelocity(D3DVECTOR* v)
{
    return Get(v != nullptr, [v](const DSound3DParameters& p) { *v = p.velocity; });
}

// All or nothing: one bad field refuses the whole record. An immediate call also overwrites these
// fields in a waiting deferred set, so earlier deferred changes to them are replaced.
HRESULT DSoundSecondaryBuffer::Buffer3D::SetAllParameters(const DS3DBUFFER* in, DWORD apply)
{
    if (in == nullptr || in->dwSize != DS3DBUFFER_SIZE)
        return DSERR_INVALIDPARAM;
    return Set(apply,
               [in](DSound3DParameters& p)
               {
                   p.position = in->vPosition;
                   p.velocity = in->vVelocity;
                   p.insideConeAngle = in->dwInsideConeAngle;
                   p.outsideConeAngle = in->dwOutsideConeAngle;
                   p.coneOrientation = in->vConeOrientation;
                   p.coneOutsideVolume = in->lConeOutsideVolume;
                   p.minDistance = in->flMinDistance;
                   p.maxDistance = in->flMaxDistance;
                   p.mode = in->dwMode;
               });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::SetConeAngles(DWORD inside, DWORD outside, DWORD apply)
{
    // Both angles change in one step under the lock, so no new inside angle is ever paired with an
    // old outside one.
    return Set(apply,
               [=](DSound3DParameters& p)
               {
                   p.insideConeAngle = inside;
                   p.outsideConeAngle = outside;
               });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::SetConeOrientation(float x, float y, float z, DWORD apply)
{
    // The vector is stored at the length given; Set only checks that its parts are finite.
    return Set(apply, [=](DSound3DParameters& p) { p.coneOrientation = {x, y, z}; });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::SetConeOutsideVolume(LONG volume, DWORD apply)
{
    return Set(apply, [=](DSound3DParameters& p) { p.coneOutsideVolume = volume; });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::SetMaxDistance(float distance, DWORD apply)
{
    return Set(apply, [=](DSound3DParameters& p) { p.maxDistance = distance; });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::SetMinDistance(float distance, DWORD apply)
{
    return Set(apply, [=](DSound3DParameters& p) { p.minDistance = distance; });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::SetMode(DWORD mode, DWORD apply)
{
    return Set(apply, [=](DSound3DParameters& p) { p.mode = mode; });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::SetPosition(float x, float y, float z, DWORD apply)
{
    return Set(apply, [=](DSound3DParameters& p) { p.position = {x, y, z}; });
}

HRESULT DSoundSecondaryBuffer::Buffer3D::SetVelocity(float x, float y, float z, DWORD apply)
{
    return Set(apply, [=](DSound3DParameters& p) { p.velocity = {x, y, z}; });
}

// The primary buffer.

DSoundPrimaryBuffer::DSoundPrimaryBuffer(const std::shared_ptr<DSoundMixer>& mixer, DWORD flags)
    : m_pMixer(mixer), m_Flags(flags)
{
    // The default is 16-bit stereo at the mixer's output rate. The 4s follow from 2 channels * 16
    // bits / 8, and the bytes per second are the rate times that block, so the record would pass
    // IsPlayableFormat.
    m_Format = {WAVE_FORMAT_PCM, 2, DSoundMixer::kOutputRate, DSoundMixer::kOutputRate * 4, 4, 16, 0};
}

ULONG DSoundPrimaryBuffer::AddRef()
{
    return ++m_RefCount;
}

ULONG DSoundPrimaryBuffer::Release()
{
    const ULONG left = --m_RefCount;
    if (left == 0)
        delete this;
    return left;
}

// Offers the plain buffer interface, and the listener if the buffer was made with DSBCAPS_CTRL3D.
// IID_IDirectSoundBuffer8 is refused with E_NOINTERFACE.
HRESULT DSoundPrimaryBuffer::QueryInterface(REFIID iid, void** object)
{
    if (object == nullptr)
        return E_POINTER;
    *object = nullptr;
    if (HRESULT forced = DSoundTakeForcedFailure(DSoundCall::QueryInterface))
        return forced;
    if (IsEqualGUID(iid, IID_IDirectSoundBuffer))
        *object = static_cast<IDirectSoundBuffer*>(this);
    else if (IsEqualGUID(iid, IID_IDirectSound3DListener) && (m_Flags & DSBCAPS_CTRL3D) != 0)
        *object = static_cast<IDirectSound3DListener*>(&m_Listener);
    else
        return E_NOINTERFACE;
    // Counted on the primary buffer for the listener as well, because m_Listener is a member of
    // it.
    AddRef();
    return S_OK;
}

// There is no ring behind this buffer, so both cursors stay at 0, yet the call succeeds for
// callers that poll it.
HRESULT DSoundPrimaryBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor)
{
    if (playCursor)
        *playCursor = 0;
    if (writeCursor)
        *writeCursor = 0;
    return DS_OK;
}

// Volume, pan and frequency are refused on the primary buffer whatever flags it was made with, and
// the getters leave the output untouched.
HRESULT DSoundPrimaryBuffer::GetVolume(LONG*)
{
    return DSERR_CONTROLUNAVAIL;
}

HRESULT DSoundPrimaryBuffer::GetPan(LONG*)
{
    return DSERR_CONTROLUNAVAIL;
}

HRESULT DSoundPrimaryBuffer::GetFrequency(DWORD*)
{
    return DSERR_CONTROLUNAVAIL;
}

// Playing and looping appear together, 1 | 4 = 5, as Play accepts nothing but looping.
HRESULT DSoundPrimaryBuffer::GetStatus(DWORD* status)
{
    if (status == nullptr)
        return DSERR_INVALIDPARAM;
    *status = m_IsPlaying ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
    return DS_OK;
}

HRESULT DSoundPrimaryBuffer::Lock(DWORD, DWORD, void**, DWORD*, void**, DWORD*, DWORD)
{
    // Writing the primary buffer directly is not offered; secondary buffers carry all sound.
    return DSERR_PRIOLEVELNEEDED;
}

// Lock never succeeds on this buffer, so there is never a region to give back.
HRESULT DSoundPrimaryBuffer::Unlock(void*, DWORD, void*, DWORD)
{
    return DSERR_INVALIDCALL;
}

HRESULT DSoundPrimaryBuffer::Play(DWORD, DWORD, DWORD flags)
{
    if (HRESULT forced = DSoundTakeForcedFailure(DSoundCall::Play))
        return forced;
    // The primary buffer always plays looping.
    if ((flags & DSBPLAY_LOOPING) == 0)
        return DSERR_INVALIDPARAM;
    // Only a flag changes. The mixer is not told, so this call neither starts nor restarts any
    // secondary buffer.
    m_IsPlaying = true;
    return DS_OK;
}

HRESULT DSoundPrimaryBuffer::Stop()
{
    if (HRESULT forced = DSoundTakeForcedFailure(DSoundCall::Stop))
        return forced;
    // Likewise only the flag: secondary buffers that are playing are not stopped from here.
    m_IsPlaying = false;
    return DS_OK;
}

HRESULT DSoundPrimaryBuffer::Restore()
{
    // Zero from the hook means that no failure was forced, and it equals DS_OK, so it can be
    // returned directly.
    return DSoundTakeForcedFailure(DSoundCall::Restore);
}

HRESULT DSoundPrimaryBuffer::SetCurrentPosition(DWORD)
{
    return DSERR_INVALIDCALL;
}

HRESULT DSoundPrimaryBuffer::SetFormat(const WAVEFORMATEX* format)
{
    if (HRESULT forced = DSoundTakeForcedFailure(DSoundCall::SetFormat))
        return forced;
    // The level is checked before the format, so a caller at DSSCL_NORMAL gets
    // DSERR_PRIOLEVELNEEDED even for a bad format.
    if (m_pMixer->m_CooperativeLevel < DSSCL_PRIORITY)
        return DSERR_PRIOLEVELNEEDED;
    // A null pointer counts as a bad format here, and the short circuit keeps it from being
    // dereferenced.
    if (format == nullptr || !IsPlayableFormat(*format))
        return DSERR_BADFORMAT;
    // The mixer's output keeps its own rate; the format is recorded for what the caller asked.
    m_Format = *format;
    return DS_OK;
}

HRESULT DSoundPrimaryBuffer::SetVolume(LONG)
{
    return DSERR_CONTROLUNAVAIL;
}

HRESULT DSoundPrimaryBuffer::SetPan(LONG)
{
    return DSERR_CONTROLUNAVAIL;
}

HRESULT DSoundPrimaryBuffer::SetFrequency(DWORD)
{
    return DSERR_CONTROLUNAVAIL;
}

// The listener of the primary buffer.

template <typename Change> HRESULT DSoundPrimaryBuffer::Listener::Set(DWORD apply, Change change)
{
    // Common path of the listener setters. Unlike the buffer version, change both writes the value
    // and returns whether it is acceptable, so each setter carries its own range test.
    if (HRESULT forced = DSoundTakeForcedFailure(DSoundCall::SetListenerParameter))
        return forced;
    if (!IsApply(apply))
        return DSERR_INVALIDPARAM;
    DSoundMixer& mixer = *m_Owner.m_pMixer;
    std::lock_guard<std::mutex> guard(mixer.GetLock());
    const bool waiting = mixer.HasDeferredListener();
    // Builds on the pending set for a deferred call when one is waiting, so successive deferred
    // changes add up.
    DSoundListenerParameters changed = apply == DS3D_DEFERRED && waiting ? mixer.DeferredListener() : mixer.Listener();
    // The value is written before it is judged, which does no harm on a copy: a refusal just drops
    // it.
    if (!change(changed))
        return DSERR_INVALIDPARAM;
    if (apply == DS3D_DEFERRED)
    {
        mixer.DeferredListener() = changed;
        return DS_OK;
    }
    // The pending set is updated below without looking at change's answer, because the same value
    // was accepted a moment ago.
    mixer.Listener() = changed;
    // A deferred set waiting for its commit keeps this change too.
    if (waiting)
        change(mixer.DeferredListener());
    return DS_OK;
}

template <typename Read> HRESULT DSoundPrimaryBuffer::Listener::Get(bool hasTarget, Read read)
{
    // Reads the live listener only. The listener getters do not ask for a forced failure, unlike
    // those of the 3D buffer.
    if (!hasTarget)
        return DSERR_INVALIDPARAM;
    DSoundMixer& mixer = *m_Owner.m_pMixer;
    std::lock_guard<std::mutex> guard(mixer.GetLock());
    read(mixer.Listener());
    return DS_OK;
}

HRESULT DSoundPrimaryBuffer::Listener::GetDistanceFactor(float* f)
{
    return Get(f != nullptr, [f](const DSoundListenerParameters& p) { *f = p.distanceFactor; });
}

HRESULT DSoundPrimaryBuffer::Listener::GetDopplerFactor(float* f)
{
    return Get(f != nullptr, [f](const DSoundListenerParameters& p) { *f = p.dopplerFactor; });
}

HRESULT DSoundPrimaryBuffer::Listener::GetOrientation(D3DVECTOR* front, D3DVECTOR* top)
{
    // Front and top are copied under one lock, so they always belong to the same orientation.
    return Get(front != nullptr && top != nullptr,
               [=](const DSoundListenerParameters& p)
               {
                   *front = p.front;
                   *top = p.top;
               });
}

HRESULT DSoundPrimaryBuffer::Listener::GetPosition(D3DVECTOR* v)
{
    return Get(v != nullptr, [v](const DSoundListenerParameters& p) { *v = p.position; });
}

HRESULT DSoundPrimaryBuffer::Listener::GetRolloffFactor(float* f)
{
    return Get(f != nullptr, [f](const DSoundListenerParameters& p) { *f = p.rolloffFactor; });
}

HRESULT DSoundPrimaryBuffer::Listener::GetVelocity(D3DVECTOR* v)
{
    return Get(v != nullptr, [v](const DSoundListenerParameters& p) { *v = p.velocity; });
}

HRESULT DSoundPrimaryBuffer::Listener::SetDistanceFactor(float factor, DWORD apply)
{
    return Set(apply,
               [=](DSoundListenerParameters& p)
               {
                   p.distanceFactor = factor;
                   // NaN fails both comparisons, zero and negatives the first and infinity the
                   // second, so this factor is always a positive finite number.
                   return factor >= DS3D_MINDISTANCEFACTOR && factor <= DS3D_MAXDISTANCEFACTOR;
               });
}

HRESULT DSoundPrimaryBuffer::Listener::SetDopplerFactor(float factor, DWORD apply)
{
    return Set(apply,
               [=](DSoundListenerParameters& p)
               {
                   p.dopplerFactor = factor;
                   // Zero is allowed here, unlike for the distance factor; the range is 0 to 10
                   // with both ends included.
                   return factor >= DS3D_MINDOPPLERFACTOR && factor <= DS3D_MAXDOPPLERFACTOR;
               });
}

HRESULT DSoundPrimaryBuffer::Listener::SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz,
                                                      DWORD apply)
{
    // Both vectors are set together and stored at the lengths given. One part that is not finite
    // refuses the pair.
    return Set(apply,
               [=](DSoundListenerParameters& p)
               {
                   p.front = {fx, fy, fz};
                   p.top = {tx, ty, tz};
                   return IsFinite(p.front) && IsFinite(p.top);
               });
}

HRESULT DSoundPrimaryBuffer::Listener::SetPosition(float x, float y, float z, DWORD apply)
{
    return Set(apply,
               [=](DSoundListenerParameters& p)
               {
                   p.position = {x, y, z};
                   return IsFinite(p.position);
               });
}

HRESULT DSoundPrimaryBuffer::Listener::SetRolloffFactor(float factor, DWORD apply)
{
    return Set(apply,
               [=](DSoundListenerParameters& p)
               {
                   p.rolloffFactor = factor;
                   return factor >= DS3D_MINROLLOFFFACTOR && factor <= DS3D_MAXROLLOFFFACTOR;
               });
}

HRESULT DSoundPrimaryBuffer::Listener::SetVelocity(float x, float y, float z, DWORD apply)
{
    // Velocity is separate state: SetPosition does not derive it from movement, so the caller has
    // to supply it.
    return Set(apply,
               [=](DSoundListenerParameters& p)
               {
                   p.velocity = {x, y, z};
                   return IsFinite(p.velocity);
               });
}

HRESULT DSoundPrimaryBuffer::Listener::CommitDeferredSettings()
{
    // On a forced failure the pending settings are not committed and remain for a later call.
    if (HRESULT forced = DSoundTakeForcedFailure(DSoundCall::CommitDeferredSettings))
        return forced;
    DSoundMixer& mixer = *m_Owner.m_pMixer;
    // The commit runs under the mixer's lock, so code holding the same lock sees either none or
    // all of the deferred changes.
    std::lock_guard<std::mutex> guard(mixer.GetLock());
    mixer.CommitDeferred();
    return DS_OK;
}
