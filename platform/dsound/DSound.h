/*
 * Declares the constants, records and abstract interfaces through which game code drives the sound
 * layer. DirectSoundCreate8 yields an IDirectSound8, which makes buffers from a DSBUFFERDESC, and
 * QueryInterface on a buffer then leads to its 3D side or to the listener. Calls report through an
 * HRESULT and hand their results back through pointers. The capability flags given at creation
 * decide which controls a secondary buffer will accept later. 3D setters take an apply argument,
 * so that several changes can be held back and take effect together at CommitDeferredSettings.
 */
#pragma once
// The DirectSound 8 shape the sound system is written against: the device, sound buffers played as rings with a
// play and a write cursor, Lock with two regions, volume in hundredths of a decibel, pan, frequency, 3D buffers
// and the listener. Our own software mixer plays them through SDL's audio device, or through a silent output
// that keeps time when no audio device opens. Vectors are in the interface's own frame (x right, y up, z ahead).

#include "win32/Win32Com.h"
#include "win32/Win32WaveFormat.h"

constexpr HRESULT DS_OK = S_OK;
// Codes with a value of their own have the top bit set, so as a signed HRESULT they are negative
// and never zero; tests such as "if (HRESULT failed = ...)" depend on that. Others are aliases of
// general COM codes: DSERR_INVALIDPARAM equals E_INVALIDARG, so the two cannot be separate cases
// of one switch.
constexpr HRESULT DSERR_ALLOCATED = static_cast<HRESULT>(0x8878000Au);
constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
constexpr HRESULT DSERR_GENERIC = E_FAIL;
constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
constexpr HRESULT DSERR_UNSUPPORTED = E_NOTIMPL;
constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
constexpr HRESULT DSERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x88780082u);
constexpr HRESULT DSERR_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
constexpr HRESULT DSERR_OTHERAPPHASPRIO = static_cast<HRESULT>(0x887800A0u);
constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AAu);
constexpr HRESULT DSERR_NOINTERFACE = E_NOINTERFACE;

// The numeric order matters: the primary buffer's SetFormat compares the level with DSSCL_PRIORITY
// by "less than", so 1 is refused and 2 to 4 pass.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Bits of dwFlags, stored when a buffer is made and tested on later calls. DSBCAPS_CTRL3D opens a
// different interface on each kind: the 3D buffer on a secondary buffer, the listener on the
// primary.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCHARDWARE = 0x00000004;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRL3D = 0x00000010;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr DWORD DSBCAPS_CTRLFX = 0x00000200;
constexpr DWORD DSBCAPS_STICKYFOCUS = 0x00004000;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;
constexpr DWORD DSBCAPS_MUTE3DATMAXDISTANCE = 0x00020000;

// Play flags and status flags are separate sets: looping is bit 1 when passed to Play but bit 4
// when read from GetStatus, so one must not be tested against the other.
constexpr DWORD DSBPLAY_LOOPING = 0x00000001;
constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;
// The two lock flags may be combined: the lock then starts at the write cursor and spans the whole
// ring, usually in two regions.
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;

// Volume only attenuates: 0 is full level and -10000 is 100 dB below it.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
// Zero lies outside the MIN to MAX range on purpose: it asks for the rate of the buffer's own
// format and is tested apart from the range.
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

constexpr DWORD DS3D_IMMEDIATE = 0;
constexpr DWORD DS3D_DEFERRED = 1;
// The modes run from 0 without a gap, so a single check against DS3DMODE_DISABLE covers them.
constexpr DWORD DS3DMODE_NORMAL = 0;
constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
constexpr DWORD DS3DMODE_DISABLE = 2;
// The smallest normal and the largest finite float. A range test between them refuses zero,
// negatives, infinity and NaN at once.
constexpr float DS3D_MINDISTANCEFACTOR = 1.175494351e-38f;
constexpr float DS3D_MAXDISTANCEFACTOR = 3.402823466e+38f;
constexpr float DS3D_DEFAULTDISTANCEFACTOR = 1.0f;
constexpr float DS3D_MINROLLOFFFACTOR = 0.0f;
constexpr float DS3D_MAXROLLOFFFACTOR = 10.0f;
constexpr float DS3D_DEFAULTROLLOFFFACTOR = 1.0f;
constexpr float DS3D_MINDOPPLERFACTOR = 0.0f;
constexpr float DS3D_MAXDOPPLERFACTOR = 10.0f;
constexpr float DS3D_DEFAULTDOPPLERFACTOR = 1.0f;
constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;
constexpr DWORD DS3D_MINCONEANGLE = 0;
constexpr DWORD DS3D_MAXCONEANGLE = 360;
constexpr DWORD DS3D_DEFAULTCONEANGLE = 360;
constexpr LONG DS3D_DEFAULTCONEOUTSIDEVOLUME = DSBVOLUME_MAX;

constexpr DWORD KSPROPERTY_SUPPORT_GET = 0x00000001;
constexpr DWORD KSPROPERTY_SUPPORT_SET = 0x00000002;

// The record sizes callers put in dwSize: those of the 32-bit layouts the interface was defined with.
constexpr DWORD DSBUFFERDESC_SIZE = 36;
// 64 is 4 for dwSize, 36 for three vectors, and 24 for the six remaining 4-byte fields.
constexpr DWORD DS3DBUFFER_SIZE = 64;

struct D3DVECTOR
{
    float x;
    float y;
    float z;
};

// Describes a buffer to create. A secondary buffer copies the format out of lpwfxFormat while it
// is being made, so the caller's WAVEFORMATEX need not outlive the call.
struct DSBUFFERDESC
{
    // With 4-byte pointers the fields add up to 36. Where pointers take 8 bytes, sizeof gives a
    // larger number, so use DSBUFFERDESC_SIZE here instead of sizeof.
    DWORD dwSize;
    DWORD dwFlags;
    // Bytes, not frames. A secondary buffer rounds this down to whole frames, so its ring can be
    // slightly shorter than asked.
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
    GUID guid3DAlgorithm;
};

// Carries a complete 3D state in either direction. The caller fills in dwSize even before
// GetAllParameters, which refuses a record with another size.
struct DS3DBUFFER
{
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    DWORD dwInsideConeAngle;
    DWORD dwOutsideConeAngle;
    D3DVECTOR vConeOrientation;
    LONG lConeOutsideVolume;
    // Both distances must be finite and greater than zero, or the whole record is refused.
    float flMinDistance;
    float flMaxDistance;
    DWORD dwMode;
};

// Interface identifiers of this layer (values of our own).
inline constexpr GUID IID_IDirectSoundBuffer = {0x6f1c0a01, 0x5e1b, 0x4d0a, {0x9a, 0x10, 0, 0, 0, 0, 0, 0x01}};
// A secondary buffer answers to this identifier and to the plain buffer one with the same pointer;
// the primary buffer answers only to the plain one.
inline constexpr GUID IID_IDirectSoundBuffer8 = {0x6f1c0a01, 0x5e1b, 0x4d0a, {0x9a, 0x10, 0, 0, 0, 0, 0, 0x02}};
inline constexpr GUID IID_IDirectSound3DBuffer = {0x6f1c0a01, 0x5e1b, 0x4d0a, {0x9a, 0x10, 0, 0, 0, 0, 0, 0x03}};
inline constexpr GUID IID_IDirectSound3DListener = {0x6f1c0a01, 0x5e1b, 0x4d0a, {0x9a, 0x10, 0, 0, 0, 0, 0, 0x04}};
inline constexpr GUID IID_IKsPropertySet = {0x6f1c0a01, 0x5e1b, 0x4d0a, {0x9a, 0x10, 0, 0, 0, 0, 0, 0x05}};
inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr GUID DS3DALG_DEFAULT = GUID_NULL;

// A property set of a buffer (the reverb extensions use it). This layer offers none: asking a buffer for
// IID_IKsPropertySet answers E_NOINTERFACE.
struct IKsPropertySet : IUnknown
{
    virtual HRESULT Get(REFGUID set, ULONG id, void* instance, ULONG instanceBytes, void* data, ULONG dataBytes,
                        ULONG* returned) = 0;
    virtual HRESULT Set(REFGUID set, ULONG id, void* instance, ULONG instanceBytes, void* data, ULONG dataBytes) = 0;
    virtual HRESULT QuerySupport(REFGUID set, ULONG id, ULONG* support) = 0;
};

// Implemented by both secondary and primary buffers, but the primary refuses Lock and the volume,
// pan and frequency calls whatever its flags.
struct IDirectSoundBuffer : IUnknown
{
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    // Cursors are byte offsets into the ring, and either pointer may be null.
    virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // A range that runs past the ring's end comes back as two regions, the second starting at the
    // ring's first byte. Pass the same pointers to Unlock, with the byte counts really written.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** region1, DWORD* bytes1, void** region2, DWORD* bytes2,
                         DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(void* region1, DWORD bytes1, void* region2, DWORD bytes2) = 0;
    virtual HRESULT Restore() = 0;
};

// Adds no methods; it exists as a type of its own so that callers can ask for it by identifier.
struct IDirectSoundBuffer8 : IDirectSoundBuffer
{
};

// Each setter ends in an apply value: DS3D_IMMEDIATE changes the live state, DS3D_DEFERRED a
// pending copy. The getters report the live state only.
struct IDirectSound3DBuffer : IUnknown
{
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual HRESULT GetAllParameters(DS3DBUFFER* parameters) = 0;
    virtual HRESULT GetConeAngles(DWORD* inside, DWORD* outside) = 0;
    virtual HRESULT GetConeOrientation(D3DVECTOR* orientation) = 0;
    virtual HRESULT GetConeOutsideVolume(LONG* volume) = 0;
    virtual HRESULT GetMaxDistance(float* distance) = 0;
    virtual HRESULT GetMinDistance(float* distance) = 0;
    virtual HRESULT GetMode(DWORD* mode) = 0;
    virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
    virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
    virtual HRESULT SetAllParameters(const DS3DBUFFER* parameters, DWORD apply) = 0;
    virtual HRESULT SetConeAngles(DWORD inside, DWORD outside, DWORD apply) = 0;
    virtual HRESULT SetConeOrientation(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetConeOutsideVolume(LONG volume, DWORD apply) = 0;
    virtual HRESULT SetMaxDistance(float distance, DWORD apply) = 0;
    virtual HRESULT SetMinDistance(float distance, DWORD apply) = 0;
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;
};

// Reached by QueryInterface on a primary buffer made with DSBCAPS_CTRL3D; it has no creation call
// here.
struct IDirectSound3DListener : IUnknown
{
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    virtual HRESULT GetDistanceFactor(float* factor) = 0;
    virtual HRESULT GetDopplerFactor(float* factor) = 0;
    virtual HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top) = 0;
    virtual HRESULT GetPosition(D3DVECTOR* position) = 0;
    virtual HRESULT GetRolloffFactor(float* factor) = 0;
    virtual HRESULT GetVelocity(D3DVECTOR* velocity) = 0;
    virtual HRESULT SetDistanceFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetDopplerFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetOrientation(float frontX, float frontY, float frontZ, float topX, float topY, float topZ,
                                   DWORD apply) = 0;
    virtual HRESULT SetPosition(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT SetRolloffFactor(float factor, DWORD apply) = 0;
    virtual HRESULT SetVelocity(float x, float y, float z, DWORD apply) = 0;
    virtual HRESULT CommitDeferredSettings() = 0;
};

struct IDirectSound8 : IUnknown
{
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer,
                                      IUnknown* outer) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};

// A null device means the default output; no other device is offered (DSERR_NODRIVER).
HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** directSound, IUnknown* outer);
