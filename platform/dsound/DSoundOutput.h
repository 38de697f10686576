#pragma once
// Where the mixer's sound goes: SDL's audio device when one opens (SDL's dummy driver counts), else a silent
// output that mixes in real time and throws the result away, so cursors move and sounds end without a device.
// Tests may ask for a manual output that mixes only when they say (DSoundTesting.h).

#include "dsound/DSoundMixer.h"

#include <memory>

class DSoundOutput
{
public:
    virtual ~DSoundOutput() = default;
    virtual const char* GetName() const = 0;

    // The output that the next device gets, mixing from mixer.
    static std::unique_ptr<DSoundOutput> Open(const std::shared_ptr<DSoundMixer>& mixer);
    static void SetManualForTests(bool manual);
};
