/*
 * Creates devices and their buffers and serves the test hooks. A new device makes a mixer, opens
 * an output that drives it and joins the list of live devices; the buffers it creates share that
 * mixer. Callers must set a cooperative level before they create buffers. The hooks work on the
 * newest device and hold the list's lock throughout, which makes a device's destructor wait until
 * they are done.
 */
#include "dsound/DSoundDevice.h"

#include "dsound/DSoundFaults.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
// Live devices, newest last, for the test hooks.
std::mutex g_DevicesLock;
std::vector<DSoundDevice*>& Devices()
{
    // Never freed, so a device destroyed while the program exits still finds the list.
    static std::vector<DSoundDevice*>* devices = new std::vector<DSoundDevice*>;
    return *devices;
}
} // namespace

// The mixer is declared before the output and so exists when Open receives it.
DSoundDevice::DSoundDevice() : m_pMixer(std::make_shared<DSoundMixer>()), m_pOutput(DSoundOutput::Open(m_pMixer))
{
    std::lock_guard<std::mutex> guard(g_DevicesLock);
    Devices().push_back(this);
}

DSoundDevice::~DSoundDevice()
{
    {
        // Leaves the list first, so no hook can pick a device whose output is closing.
        std::lock_guard<std::mutex> guard(g_DevicesLock);
        Devices().erase(std::remove(Devices().begin(), Devices().end(), this), Devices().end());
    }
    m_pOutput.reset();
}

ULONG DSoundDevice::AddRef()
{
    return ++m_RefCount;
}

ULONG DSoundDevice::Release()
{
    // Keeps the decremented value, because the object may be gone by the return.
    const ULONG left = --m_RefCount;
    if (left == 0)
        delete this;
    return left;
}

HRESULT DSoundDevice::SetCooperativeLevel(HWND window, DWORD level)
{
    // Taken before the arguments are checked, so even a bad call uses up a forced failure.
    // CreateSoundBuffer checks its arguments first.
    if (HRESULT forced = DSoundTakeForcedFailure(DSoundCall::SetCooperativeLevel))
        return forced;
    if (window == nullptr || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return DSERR_INVALIDPARAM;
    m_pMixer->m_CooperativeLevel = level;
    return DS_OK;
}

HRESULT DSoundDevice::CreateSoundBuffer(const DSBUFFERDESC* description, IDirectSoundBuffer** buffer, IUnknown* outer)
{
    if (buffer == nullptr || description == nullptr || description->dwSize != DSBUFFERDESC_SIZE)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (outer != nullptr)
        return DSERR_NOAGGREGATION;
    if (HRESULT forced = DSoundTakeForcedFailure(DSoundCall::CreateSoundBuffer))
        return forced;
    if (m_pMixer->m_CooperativeLevel == 0)
        return DSERR_UNINITIALIZED;
    if ((description->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0)
    {
        // A primary buffer takes no size or format from its description; the format is set later
        // through SetFormat.
        if (description->dwBufferBytes != 0 || description->lpwfxFormat != nullptr)
            return DSERR_INVALIDPARAM;
        *buffer = new DSoundPrimaryBuffer(m_pMixer, description->dwFlags);
        return DS_OK;
    }
    HRESULT result = DS_OK;
    *buffer = DSoundSecondaryBuffer::Create(m_pMixer, *description, result);
    return result;
}

HRESULT DirectSoundCreate8(const GUID* device, IDirectSound8** directSound, IUnknown* outer)
{
    if (directSound == nullptr)
        return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (outer != nullptr)
        return DSERR_NOAGGREGATION;
    if (HRESULT forced = DSoundTakeForcedFailure(DSoundCall::Create))
        return forced;
    // Only the default device exists, asked for by null or GUID_NULL.
    if (device != nullptr && !IsEqualGUID(*device, GUID_NULL))
        return DSERR_NODRIVER;
    *directSound = new DSoundDevice;
    return DS_OK;
}

void DSoundTestUseManualOutput(bool manual)
{
    DSoundOutput::SetManualForTests(manual);
}

// Appends to out rather than replacing it: 2 frames add 4 samples. With a null out the voices
// still move on.
bool DSoundTestMix(uint32_t frames, std::vector<int16_t>* out)
{
    std::lock_guard<std::mutex> guard(g_DevicesLock);
    if (Devices().empty())
        return false;
    std::vector<int16_t> mixed(static_cast<size_t>(frames) * DSoundMixer::kOutputChannels);
    Devices().back()->GetMixer().Mix(mixed.data(), frames);
    if (out != nullptr)
        out->insert(out->end(), mixed.begin(), mixed.end());
    return true;
}

const char* DSoundTestGetOutputName()
{
    std::lock_guard<std::mutex> guard(g_DevicesLock);
    return Devices().empty() ? nullptr : Devices().back()->GetOutputName();
}

bool DSoundTestGetListenerPosition(D3DVECTOR* position)
{
    std::lock_guard<std::mutex> guard(g_DevicesLock);
    if (Devices().empty() || position == nullptr)
        return false;
    DSoundMixer& mixer = Devices().back()->GetMixer();
    // Takes the list's lock first and the mixer's second, as DSoundTestMix does; the opposite
    // order elsewhere could deadlock.
    std::lock_guard<std::mutex> mixing(mixer.GetLock());
    *position = mixer.Listener().position;
    return true;
}
