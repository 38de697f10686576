#pragma once
// Hooks for tests of the layer and of the sound system above it: a manual output that mixes only when the test
// says (and hands back what it mixed), and forced failures of single calls. Nothing in the product calls them.

#include "dsound/DSound.h"

#include <cstdint>
#include <vector>

enum class DSoundCall
{
    Create,
    SetCooperativeLevel,
    CreateSoundBuffer,
    QueryInterface,
    Lock,
    Unlock,
    Play,
    Stop,
    Restore,
    SetCurrentPosition,
    GetCurrentPosition,
    SetVolume,
    GetVolume,
    SetFrequency,
    GetFrequency,
    SetPan,
    GetPan,
    SetFormat,
    Set3DParameter,
    Get3DParameter,
    SetListenerParameter,
    CommitDeferredSettings,
    Count
};

// Devices created from now on mix only through DSoundTestMix (true), or open their real output (false).
void DSoundTestUseManualOutput(bool manual);
// Mixes frames of the newest live device's output and appends the 16-bit stereo samples to out (when given).
// False when no device lives.
bool DSoundTestMix(uint32_t frames, std::vector<int16_t>* out = nullptr);
// The applied listener position of the newest live device; false when none lives.
bool DSoundTestGetListenerPosition(D3DVECTOR* position);
// "sdl", "silent" or "manual" for the newest live device; null when none lives.
const char* DSoundTestGetOutputName();

// The next times calls of that kind (on any object) fail with result and change nothing.
void DSoundTestFailNextCall(DSoundCall call, HRESULT result, uint32_t times = 1);
void DSoundTestClearFailures();
