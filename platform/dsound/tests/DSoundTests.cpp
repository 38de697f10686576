/*
 * Drives the sound layer through its public interfaces and checks result codes, cursors and the
 * mixed samples. The fixture puts its device on the manual output, so playback advances only by
 * the frames a test asks for and each expected sample can be worked out by hand. A typical test
 * fills a buffer through Lock and Unlock, plays it, mixes and compares. Mixed samples are
 * interleaved, left at the even index and right at the odd one. The output choice and the forced
 * failures outlive a device, so they are reset when a test ends.
 */
#include "dsound/DSound.h"
#include "dsound/DSoundTesting.h"
#include "dsound/DXErr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The handle only has to be non-null, since SetCooperativeLevel refuses null; the tests create no
// window for it.
HWND TestWindow()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
}

// Derives the two dependent fields so that they agree with the rest: 2 channels of 16 bits give 4
// bytes a frame, and at 44100 frames a second that makes 176400 bytes a second.
WAVEFORMATEX Format(WORD channels, DWORD rate, WORD bits)
{
    const WORD align = static_cast<WORD>(channels * bits / 8);
    return {WAVE_FORMAT_PCM, channels, rate, rate * align, align, bits, 0};
}

// A device on the manual output, released at the end of the test.
class DSoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manual output has to be chosen before the device is created, because the choice
        // counts for devices created afterwards. The cooperative level must be set before a test
        // makes buffers, or CreateSoundBuffer answers DSERR_UNINITIALIZED.
        DSoundTestUseManualOutput(true);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &m_pDevice, nullptr), DS_OK);
        ASSERT_EQ(m_pDevice->SetCooperativeLevel(TestWindow(), DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override
    {
        // Failures a test armed but did not use up would otherwise hit the next test. Buffers and
        // interfaces are released before the device that made them.
        DSoundTestClearFailures();
        for (IUnknown* p : m_Held)
            p->Release();
        // TearDown also runs after a failed ASSERT in SetUp, when there may be no device.
        if (m_pDevice)
            m_pDevice->Release();
        DSoundTestUseManualOutput(false);
    }

    // Makes a secondary buffer and checks the result code, which lets a test ask for a refusal
    // through expected. The fixture keeps the reference, so callers must not release the buffer;
    // after a refusal they get null. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    IDirectSoundBuffer* MakeBuffer(WAVEFORMATEX format, DWORD bytes, DWORD flags, HRESULT expected = DS_OK)
    {
        DSBUFFERDESC description{DSBUFFERDESC_SIZE, flags, bytes, 0, &format, DS3DALG_DEFAULT};
        IDirectSoundBuffer* pBuffer = nullptr;
        EXPECT_EQ(m_pDevice->CreateSoundBuffer(&description, &pBuffer, nullptr), expected);
        if (pBuffer)
            m_Held.push_back(pBuffer);
        return pBuffer;
    }

    // Writes bytes at offset, following the split that Lock reports: the first n1 bytes go to the
    // first region and the rest to the start of the buffer. An ASSERT that fails here leaves only
    // this helper, not the calling test.
    static void Fill(IDirectSoundBuffer* pBuffer, DWORD offset, const std::vector<uint8_t>& bytes)
    {
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0;
        DWORD n2 = 0;
        ASSERT_EQ(pBuffer->Lock(offset, static_cast<DWORD>(bytes.size()), &p1, &n1, &p2, &n2, 0), DS_OK);
        std::memcpy(p1, bytes.data(), n1);
        if (p2)
            std::memcpy(p2, bytes.data() + n1, n2);
        ASSERT_EQ(pBuffer->Unlock(p1, n1, p2, n2), DS_OK);
    }

    IDirectSound8* m_pDevice = nullptr;
    // Holds one reference per entry, for buffers and for interfaces got through QueryInterface
    // alike; each is released once in TearDown.
    std::vector<IUnknown*> m_Held;
};

// Gives 16-bit samples, low byte first, that differ from their neighbours, so a shifted or swapped
// sample shows. Sample 0 is -3000 and sample 1999 is 1999 * 7 - 3000 = 10993, still within 16
// bits.
std::vector<uint8_t> Ramp16(uint32_t samples)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < samples; ++i)
    {
        const int16_t v = static_cast<int16_t>(i * 7 - 3000);
        bytes.push_back(static_cast<uint8_t>(v));
        bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
    }
    return bytes;
}
} // namespace

TEST_F(DSoundTest, LockAcrossTheEndGivesTwoRegions)
{
    IDirectSoundBuffer* pBuffer = MakeBuffer(Format(2, 44100, 16), 32768, DSBCAPS_CTRLVOLUME);
    ASSERT_NE(pBuffer, nullptr);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    // The range ends at 32718 + 100 = 32818, which is 50 bytes past the 32768 of the buffer, so 50
    // bytes lie at the end and 50 at the start.
    ASSERT_EQ(pBuffer->Lock(32718, 100, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 50u);
    EXPECT_EQ(n2, 50u);
    EXPECT_NE(p2, nullptr);
    // A second lock before the unlock, or an unlock of other regions, is refused.
    EXPECT_EQ(pBuffer->Lock(0, 4, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    // The refused Lock was given the same variables, so this line and the next also depend on a
    // failed Lock leaving its out values alone.
    EXPECT_EQ(pBuffer->Unlock(p2, n2, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(pBuffer->Unlock(p1, n1, p2, n2), DS_OK);
    // One byte more than the buffer holds is refused, not shortened.
    EXPECT_EQ(pBuffer->Lock(0, 32769, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, CentredFullVolumeAtTheOutputRatePassesSamplesThrough)
{
    // 4000 bytes at 4 bytes a frame are 1000 frames, or 2000 samples, which is what the ramp
    // supplies.
    IDirectSoundBuffer* pBuffer = MakeBuffer(Format(2, 44100, 16), 4000, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
    ASSERT_NE(pBuffer, nullptr);
    const std::vector<uint8_t> ramp = Ramp16(2000);
    Fill(pBuffer, 0, ramp);
    ASSERT_EQ(pBuffer->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out;
    ASSERT_TRUE(DSoundTestMix(1200, &out));
    // 1000 frames of the buffer, then silence: a buffer that does not loop stops at its end.
    ASSERT_EQ(out.size(), 2400u);
    // Puts each sample together from its two bytes and asks for exact equality: with no gain, pan
    // or rate change the mixer may not alter a single bit.
    for (size_t i = 0; i < 2000; ++i)
        ASSERT_EQ(out[i], static_cast<int16_t>(ramp[2 * i] | (ramp[2 * i + 1] << 8))) << i;
    for (size_t i = 2000; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
    // Nobody called Stop; mixing past the last frame is what clears the playing flag.
    DWORD status = 0;
    ASSERT_EQ(pBuffer->GetStatus(&status), DS_OK);
    EXPECT_EQ(status & DSBSTATUS_PLAYING, 0u);
}

TEST_F(DSoundTest, LoopingBufferWrapsAndItsCursorFollowsTheMix)
{
    // 200 bytes of 16-bit mono are 100 frames. Each frame holds its own index, so an output sample
    // tells which frame it came from.
    IDirectSoundBuffer* pBuffer = MakeBuffer(Format(1, 44100, 16), 200, DSBCAPS_GETCURRENTPOSITION2);
    ASSERT_NE(pBuffer, nullptr);
    std::vector<uint8_t> ones;
    for (int i = 0; i < 100; ++i)
    {
        ones.push_back(static_cast<uint8_t>(i));
        ones.push_back(0);
    }
    Fill(pBuffer, 0, ones);
    ASSERT_EQ(pBuffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<int16_t> out;
    ASSERT_TRUE(DSoundTestMix(130, &out));
    // Frame 99 is the last of the first pass and frame 100 starts again at 0. Frame 129 is read on
    // the right side, which shows that a mono buffer feeds both sides: 129 - 100 = 29.
    EXPECT_EQ(out[2 * 99], 99);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_EQ(out[2 * 129 + 1], 29);
    DWORD play = 0;
    DWORD write = 0;
    ASSERT_EQ(pBuffer->GetCurrentPosition(&play, &write), DS_OK);
    // The cursor counts bytes, not frames: 130 frames mixed less 100 for the wrap leave 30, at 2
    // bytes each.
    EXPECT_EQ(play, 60u);
}

TEST_F(DSoundTest, VolumeAndPanScaleTheSides)
{
    // The settings are in hundredths of a decibel and the expected sides are linear factors. A
    // volume of -2000 is -20 dB, so 10^(-20/20) = 0.1. A pan of -1000 takes 10 dB off the right
    // side, 10^(-10/20) = 0.316228, and a positive pan lowers the left side instead. At -10000 the
    // result is taken as silence.
    struct Case
    {
        LONG volume;
        LONG pan;
        float left;
        float right;
    };
    const Case cases[] = {
        {0, 0, 1.0f, 1.0f},          {-2000, 0, 0.1f, 0.1f},  {0, 2000, 0.1f, 1.0f},
        {0, -1000, 1.0f, 0.316228f}, {-10000, 0, 0.0f, 0.0f}, {0, 10000, 0.0f, 1.0f},
    };
    IDirectSoundBuffer* pBuffer = MakeBuffer(Format(1, 44100, 16), 400, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN);
    ASSERT_NE(pBuffer, nullptr);
    std::vector<uint8_t> level;
    for (int i = 0; i < 200; ++i)
    {
        level.push_back(0x10);
        level.push_back(0x27); // 10000
    }
    Fill(pBuffer, 0, level);
    for (const Case& c : cases)
    {
        ASSERT_EQ(pBuffer->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(pBuffer->SetPan(c.pan), DS_OK);
        // The buffer still loops from the case before, so the cursor is set back to the start.
        ASSERT_EQ(pBuffer->SetCurrentPosition(0), DS_OK);
        ASSERT_EQ(pBuffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        // A new vector for each case, because DSoundTestMix appends and the checks read the first
        // frame.
        std::vector<int16_t> out;
        ASSERT_TRUE(DSoundTestMix(4, &out));
        // The tolerance leaves room for rounding, as with 10000 * 0.316228 = 3162.28.
        EXPECT_NEAR(out[0], 10000 * c.left, 2.0) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[1], 10000 * c.right, 2.0) << c.volume << " " << c.pan;
    }
    // Volume can only lower the level, so anything above 0 is out of range; pan ends at 10000 on
    // either side.
    EXPECT_EQ(pBuffer->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(pBuffer->SetPan(-10001), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, HalfTheOutputRateInterpolatesBetweenSamples)
{
    // At 22050 against an output of 44100 each output frame moves half a source frame. Output
    // frame 1 reads position 0.5, between 0 and 100, and gives 50; frame 3 reads 1.5 and gives
    // 150.
    IDirectSoundBuffer* pBuffer = MakeBuffer(Format(1, 22050, 16), 8, DSBCAPS_CTRLFREQUENCY);
    ASSERT_NE(pBuffer, nullptr);
    Fill(pBuffer, 0, {0x00, 0x00, 0x64, 0x00, 0xC8, 0x00, 0x2C, 0x01}); // 0, 100, 200, 300
    ASSERT_EQ(pBuffer->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out;
    ASSERT_TRUE(DSoundTestMix(4, &out));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 50);
    EXPECT_EQ(out[4], 100);
    EXPECT_EQ(out[6], 150);

    DWORD frequency = 0;
    ASSERT_EQ(pBuffer->SetFrequency(44100), DS_OK);
    ASSERT_EQ(pBuffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 44100u);
    // DSBFREQUENCY_ORIGINAL is a request to return to the rate of the buffer's format, so reading
    // back gives 22050 and not the constant.
    ASSERT_EQ(pBuffer->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    ASSERT_EQ(pBuffer->GetFrequency(&frequency), DS_OK);
    EXPECT_EQ(frequency, 22050u);
    EXPECT_EQ(pBuffer->SetFrequency(99), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, ControlsAndInterfacesFollowTheBufferFlags)
{
    // A 3D buffer is mono and has no pan; the property set of the reverb extensions is absent.
    MakeBuffer(Format(2, 44100, 16), 1024, DSBCAPS_CTRL3D, DSERR_INVALIDPARAM);
    MakeBuffer(Format(1, 44100, 16), 1024, DSBCAPS_CTRL3D | DSBCAPS_CTRLPAN, DSERR_INVALIDPARAM);
    // A sample size that the layer does not mix has its own code, apart from the one for flags
    // that contradict each other.
    MakeBuffer(Format(1, 48000, 24), 1024, 0, DSERR_BADFORMAT);
    IDirectSoundBuffer* p3D = MakeBuffer(Format(1, 44100, 16), 1024, DSBCAPS_CTRL3D | DSBCAPS_CTRLVOLUME);
    IDirectSoundBuffer* p2D = MakeBuffer(Format(2, 44100, 16), 1024, DSBCAPS_CTRLVOLUME);
    ASSERT_NE(p3D, nullptr);
    ASSERT_NE(p2D, nullptr);
    // Controls are fixed when the buffer is made. Even a pan of 0, which would change nothing, is
    // refused without the flag, and the same goes for the frequency of the other buffer.
    EXPECT_EQ(p3D->SetPan(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(p2D->SetFrequency(22050), DSERR_CONTROLUNAVAIL);

    void* p = nullptr;
    EXPECT_EQ(p2D->QueryInterface(IID_IDirectSound3DBuffer, &p), E_NOINTERFACE);
    ASSERT_EQ(p3D->QueryInterface(IID_IDirectSound3DBuffer, &p), S_OK);
    auto* p3DBuffer = static_cast<IDirectSound3DBuffer*>(p);
    void* properties = nullptr;
    EXPECT_EQ(p3DBuffer->QueryInterface(IID_IKsPropertySet, &properties), E_NOINTERFACE);
    EXPECT_EQ(properties, nullptr);
    // QueryInterface added a reference of its own, given back here because this pointer is not put
    // into m_Held.
    p3DBuffer->Release();
}

TEST_F(DSoundTest, DeferredChangesWaitForTheCommit)
{
    // A primary buffer is described without size or format. It needs the 3D flag here, since the
    // listener is reached through it.
    DSBUFFERDESC primary{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, DS3DALG_DEFAULT};
    IDirectSoundBuffer* pPrimary = nullptr;
    ASSERT_EQ(m_pDevice->CreateSoundBuffer(&primary, &pPrimary, nullptr), DS_OK);
    m_Held.push_back(pPrimary);
    void* p = nullptr;
    ASSERT_EQ(pPrimary->QueryInterface(IID_IDirectSound3DListener, &p), S_OK);
    auto* pListener = static_cast<IDirectSound3DListener*>(p);
    m_Held.push_back(pListener);

    IDirectSoundBuffer* pBuffer = MakeBuffer(Format(1, 44100, 16), 1024, DSBCAPS_CTRL3D);
    ASSERT_EQ(pBuffer->QueryInterface(IID_IDirectSound3DBuffer, &p), S_OK);
    auto* p3D = static_cast<IDirectSound3DBuffer*>(p);
    m_Held.push_back(p3D);

    ASSERT_EQ(pListener->SetPosition(1, 2, 3, DS3D_DEFERRED), DS_OK);
    ASSERT_EQ(p3D->SetPosition(4, 5, 6, DS3D_DEFERRED), DS_OK);
    ASSERT_EQ(p3D->SetMinDistance(2, DS3D_IMMEDIATE), DS_OK);
    D3DVECTOR v{};
    // Reading back gives the applied values, not the waiting ones, so both positions still show
    // the default 0.
    ASSERT_EQ(pListener->GetPosition(&v), DS_OK);
    EXPECT_EQ(v.x, 0.0f);
    ASSERT_EQ(p3D->GetPosition(&v), DS_OK);
    EXPECT_EQ(v.x, 0.0f);

    // One commit on the listener applies the waiting changes of the buffers as well as its own.
    ASSERT_EQ(pListener->CommitDeferredSettings(), DS_OK);
    ASSERT_EQ(pListener->GetPosition(&v), DS_OK);
    EXPECT_EQ(v.z, 3.0f);
    ASSERT_EQ(p3D->GetPosition(&v), DS_OK);
    EXPECT_EQ(v.y, 5.0f);
    // The immediate change made while the deferred one waited survives the commit.
    float distance = 0.0f;
    ASSERT_EQ(p3D->GetMinDistance(&distance), DS_OK);
    EXPECT_EQ(distance, 2.0f);
    // A minimum distance must be above zero, and DirectSound's rolloff factor ends at 10.
    EXPECT_EQ(p3D->SetMinDistance(0.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    EXPECT_EQ(pListener->SetRolloffFactor(11.0f, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
}

TEST_F(DSoundTest, ThreeDimensionalVoiceIsAttenuatedAndPlacedAcrossTheEars)
{
    // The test makes no change to the listener, so the positions below are relative to the default
    // one: at the origin, looking along +z, with +x to its right.
    DSBUFFERDESC primary{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D, 0, 0, nullptr, DS3DALG_DEFAULT};
    IDirectSoundBuffer* pPrimary = nullptr;
    ASSERT_EQ(m_pDevice->CreateSoundBuffer(&primary, &pPrimary, nullptr), DS_OK);
    m_Held.push_back(pPrimary);
    IDirectSoundBuffer* pBuffer = MakeBuffer(Format(1, 44100, 16), 400, DSBCAPS_CTRL3D);
    std::vector<uint8_t> level;
    for (int i = 0; i < 200; ++i)
    {
        level.push_back(0x10);
        level.push_back(0x27);
    }
    Fill(pBuffer, 0, level);
    void* p = nullptr;
    ASSERT_EQ(pBuffer->QueryInterface(IID_IDirectSound3DBuffer, &p), S_OK);
    auto* p3D = static_cast<IDirectSound3DBuffer*>(p);
    m_Held.push_back(p3D);
    ASSERT_EQ(pBuffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);

    // Straight ahead at twice the minimum distance with the default rolloff: half the level on both sides.
    ASSERT_EQ(p3D->SetPosition(0, 0, 2, DS3D_IMMEDIATE), DS_OK);
    std::vector<int16_t> out;
    ASSERT_TRUE(DSoundTestMix(1, &out));
    // The gain is the minimum distance over the real one, 1 / 2, so 10000 becomes 5000; straight
    // ahead favours neither ear.
    EXPECT_NEAR(out[0], 5000, 2);
    EXPECT_NEAR(out[1], 5000, 2);
    // Hard right at the minimum distance: the left side falls silent.
    out.clear();
    // The distance is now 1, equal to the minimum, so only the placement changes the level and the
    // right side keeps all of its 10000.
    ASSERT_EQ(p3D->SetPosition(1, 0, 0, DS3D_IMMEDIATE), DS_OK);
    ASSERT_TRUE(DSoundTestMix(1, &out));
    EXPECT_NEAR(out[0], 0, 2);
    EXPECT_NEAR(out[1], 10000, 2);
}

TEST_F(DSoundTest, ForcedFailuresTakeTheirTurn)
{
    IDirectSoundBuffer* pBuffer = MakeBuffer(Format(1, 44100, 16), 64, 0);
    // Arms one failure, for Lock alone, so the Restore further down is not touched by it.
    DSoundTestFailNextCall(DSoundCall::Lock, DSERR_BUFFERLOST);
    void* p1 = nullptr;
    DWORD n1 = 0;
    EXPECT_EQ(pBuffer->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(pBuffer->Restore(), DS_OK);
    // Success here shows that the failure was used up and that the refused call left no lock open,
    // since a second lock would be turned down. The second region may be null because the range
    // does not wrap.
    EXPECT_EQ(pBuffer->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DS_OK);
    EXPECT_EQ(pBuffer->Unlock(p1, n1, nullptr, 0), DS_OK);
    DSoundTestFailNextCall(DSoundCall::CreateSoundBuffer, E_OUTOFMEMORY);
    MakeBuffer(Format(1, 44100, 16), 64, 0, E_OUTOFMEMORY);
    MakeBuffer(Format(1, 44100, 16), 64, 0, DS_OK);
}

// Stands outside the fixture because it needs a device whose cooperative level has not been set
// yet.
TEST(DSound, DeviceNeedsACooperativeLevelAndTheDefaultDriver)
{
    DSoundTestUseManualOutput(true);
    const GUID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    IDirectSound8* pDevice = nullptr;
    EXPECT_EQ(DirectSoundCreate8(&other, &pDevice, nullptr), DSERR_NODRIVER);
    ASSERT_EQ(DirectSoundCreate8(nullptr, &pDevice, nullptr), DS_OK);
    WAVEFORMATEX format = Format(1, 44100, 16);
    DSBUFFERDESC description{DSBUFFERDESC_SIZE, 0, 64, 0, &format, DS3DALG_DEFAULT};
    IDirectSoundBuffer* pBuffer = nullptr;
    EXPECT_EQ(pDevice->CreateSoundBuffer(&description, &pBuffer, nullptr), DSERR_UNINITIALIZED);
    EXPECT_EQ(pDevice->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_INVALIDPARAM);
    ASSERT_EQ(pDevice->SetCooperativeLevel(TestWindow(), DSSCL_NORMAL), DS_OK);
    DSBUFFERDESC primary{DSBUFFERDESC_SIZE, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr, DS3DALG_DEFAULT};
    ASSERT_EQ(pDevice->CreateSoundBuffer(&primary, &pBuffer, nullptr), DS_OK);
    WAVEFORMATEX output = Format(2, 44100, 16);
    // DSSCL_NORMAL is enough to create a primary buffer but not to change its format, which takes
    // DSSCL_PRIORITY.
    EXPECT_EQ(pBuffer->SetFormat(&output), DSERR_PRIOLEVELNEEDED);
    void* p = nullptr;
    // This primary buffer was made without DSBCAPS_CTRL3D, so it offers no listener.
    EXPECT_EQ(pBuffer->QueryInterface(IID_IDirectSound3DListener, &p), E_NOINTERFACE);
    pBuffer->Release();
    pDevice->Release();
    DSoundTestUseManualOutput(false);
}

TEST(DSound, OutputIsTheAudioDeviceOrASilentClock)
{
    // The test environment asks SDL for its dummy driver; a driver that does not exist leaves the silent output.
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied at once, because setenv may invalidate the text that getenv points to. Afterwards
    // driver only serves to tell whether the variable was set.
    const std::string saved = driver ? driver : "";
    struct Case
    {
        const char* driver;
        const char* output;
    };
    for (const Case& c : {Case{"dummy", "sdl"}, Case{"no-such-driver", "silent"}})
    {
        // The variable must be in place before the device is created, since that is when its
        // output is opened.
        setenv("SDL_AUDIODRIVER", c.driver, 1);
        IDirectSound8* pDevice = nullptr;
        ASSERT_EQ(DirectSoundCreate8(nullptr, &pDevice, nullptr), DS_OK);
        EXPECT_STREQ(DSoundTestGetOutputName(), c.output);
        pDevice->Release();
    }
    // A variable that was not set is removed again, which is not the same to its readers as
    // leaving it empty.
    if (driver)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
    EXPECT_EQ(DSoundTestGetOutputName(), nullptr);
}

TEST(DSound, ErrorTextsNameKnownCodes)
{
    // Wrapped in strings so that the characters are compared and not the addresses of two
    // literals.
    EXPECT_EQ(std::u16string(DXGetErrorStringW(DSERR_BUFFERLOST)), u"DSERR_BUFFERLOST");
    EXPECT_EQ(std::u16string(DXGetErrorStringW(0x12345)), u"Unknown");
    EXPECT_EQ(std::u16string(DXGetErrorDescriptionW(0x12345)), u"n/a");
}
