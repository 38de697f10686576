/*
 * Gives game controller input one interface over two origins: real controllers read through SDL,
 * and fakes whose values tests set by hand. A caller lists the controllers, then opens an entry of
 * that list into a source object that reports counts and values. SDL's joystick support is started
 * and stopped by a count, and its controllers are listed only while it runs. That count and the
 * fakes live in one process-wide record behind one mutex.
 */
#include "dinput/DInputJoystickSource.h"

#include "dinput/DInputTesting.h"
#include "win32/Win32CodePage.h"

#include <SDL.h>

#include <mutex>

namespace
{
// Shared between the list and each open source, so a source opened earlier still reads valid
// memory after DInputTestClearJoysticks empties the list.
struct FakeJoystick
{
    uint32_t axes = 0;
    uint32_t buttons = 0;
    int32_t axisValues[8] = {};
    bool buttonValues[32] = {};
    HRESULT acquireResult = S_OK;
    uint32_t acquisitions = 0;
};

struct Joysticks
{
    // Guards the fields below and the fakes' changing values. It is not recursive, so code that
    // holds it must not call a function that locks it again.
    std::mutex lock;
    std::vector<std::shared_ptr<FakeJoystick>> fakes;
    int sdlStarts = 0;
    bool sdlRunning = false;
};

Joysticks& State()
{
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static Joysticks* state = new Joysticks;
    return *state;
}

class SdlJoystick : public DInputJoystickSource
{
public:
    explicit SdlJoystick(SDL_Joystick* joystick) : m_pJoystick(joystick) {}
    ~SdlJoystick() override { SDL_JoystickClose(m_pJoystick); }
    uint32_t GetNumAxes() const override { return static_cast<uint32_t>(SDL_JoystickNumAxes(m_pJoystick)); }
    uint32_t GetNumButtons() const override { return static_cast<uint32_t>(SDL_JoystickNumButtons(m_pJoystick)); }
    bool Update() override
    {
        // SDL refreshes its open joysticks here; GetAxis and GetButton only return what the last
        // refresh stored.
        SDL_JoystickUpdate();
        return SDL_JoystickGetAttached(m_pJoystick) == SDL_TRUE;
    }
    int32_t GetAxis(uint32_t axis) const override { return SDL_JoystickGetAxis(m_pJoystick, static_cast<int>(axis)); }
    bool GetButton(uint32_t button) const override
    {
        return SDL_JoystickGetButton(m_pJoystick, static_cast<int>(button)) != 0;
    }

private:
    SDL_Joystick* m_pJoystick;
};

class FakeSource : public DInputJoystickSource
{
public:
    explicit FakeSource(std::shared_ptr<FakeJoystick> fake) : m_pFake(std::move(fake)) {}
    // Read without the lock: both counts are set before the fake enters the list and are not
    // written afterwards.
    uint32_t GetNumAxes() const override { return m_pFake->axes; }
    uint32_t GetNumButtons() const override { return m_pFake->buttons; }
    bool Update() override { return true; }
    int32_t GetAxis(uint32_t axis) const override
    {
        std::lock_guard<std::mutex> guard(State().lock);
        // A test may ask for more axes than the array holds; those beyond it read 0, the centre of
        // the scale.
        return axis < 8 ? m_pFake->axisValues[axis] : 0;
    }
    bool GetButton(uint32_t button) const override
    {
        std::lock_guard<std::mutex> guard(State().lock);
        return button < 32 && m_pFake->buttonValues[button];
    }
    HRESULT Acquire() override
    {
        std::lock_guard<std::mutex> guard(State().lock);
        ++m_pFake->acquisitions;
        return m_pFake->acquireResult;
    }

private:
    std::shared_ptr<FakeJoystick> m_pFake;
};

// The caller must hold the lock. An index past the end gives null.
FakeJoystick* Fake(uint32_t joystick)
{
    Joysticks& s = State();
    return joystick < s.fakes.size() ? s.fakes[joystick].get() : nullptr;
}
} // namespace

bool DInputStartJoysticks()
{
    Joysticks& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // The count rises even when SDL fails to start, so each call needs its own
    // DInputStopJoysticks. Only the step from 0 to 1 tries SDL; later calls return that first
    // result.
    if (s.sdlStarts++ == 0)
    {
        // The program's termination signals are its own, not SDL's to catch and ignore.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        s.sdlRunning = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    }
    return s.sdlRunning;
}

void DInputStopJoysticks()
{
    Joysticks& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // A stop without a start is ignored, so the count cannot wrap below zero. After two starts,
    // the first stop leaves 1 and returns; the second reaches 0 and shuts SDL down.
    if (s.sdlStarts == 0 || --s.sdlStarts != 0)
        return;
    if (s.sdlRunning)
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    s.sdlRunning = false;
}

std::vector<DInputJoystickInfo> DInputListJoysticks()
{
    Joysticks& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    std::vector<DInputJoystickInfo> list;
    const int count = s.sdlRunning ? SDL_NumJoysticks() : 0;
    for (int i = 0; i < count; ++i)
    {
        const char* name = SDL_JoystickNameForIndex(i);
        list.push_back({Win32Utf8ToUtf16(name ? name : "Joystick"), i, false});
    }
    for (size_t i = 0; i < s.fakes.size(); ++i)
        list.push_back({u"Test joystick", static_cast<int>(i), true});
    return list;
}

std::unique_ptr<DInputJoystickSource> DInputOpenJoystick(const DInputJoystickInfo& info)
{
    if (info.isFake)
    {
        std::lock_guard<std::mutex> guard(State().lock);
        FakeJoystick* fake = Fake(static_cast<uint32_t>(info.index));
        return fake ? std::make_unique<FakeSource>(State().fakes[static_cast<size_t>(info.index)]) : nullptr;
    }
    SDL_Joystick* joystick = SDL_JoystickOpen(info.index);
    return joystick ? std::make_unique<SdlJoystick>(joystick) : nullptr;
}

uint32_t DInputTestAddJoystick(uint32_t axes, uint32_t buttons)
{
    std::lock_guard<std::mutex> guard(State().lock);
    auto fake = std::make_shared<FakeJoystick>();
    fake->axes = axes;
    fake->buttons = buttons;
    State().fakes.push_back(fake);
    return static_cast<uint32_t>(State().fakes.size() - 1);
}

void DInputTestSetJoystickAxis(uint32_t joystick, uint32_t axis, int32_t value)
{
    std::lock_guard<std::mutex> guard(State().lock);
    if (FakeJoystick* fake = Fake(joystick); fake && axis < 8)
        fake->axisValues[axis] = value;
}

void DInputTestSetJoystickButton(uint32_t joystick, uint32_t button, bool down)
{
    std::lock_guard<std::mutex> guard(State().lock);
    if (FakeJoystick* fake = Fake(joystick); fake && button < 32)
        fake->buttonValues[button] = down;
}

void DInputTestSetJoystickAcquireResult(uint32_t joystick, HRESULT result)
{
    std::lock_guard<std::mutex> guard(State().lock);
    if (FakeJoystick* fake = Fake(joystick))
        fake->acquireResult = result;
}

uint32_t DInputTestGetJoystickAcquisitions(uint32_t joystick)
{
    std::lock_guard<std::mutex> guard(State().lock);
    FakeJoystick* fake = Fake(joystick);
    return fake ? fake->acquisitions : 0;
}

void DInputTestClearJoysticks()
{
    std::lock_guard<std::mutex> guard(State().lock);
    State().fakes.clear();
}
