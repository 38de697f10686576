/*
 * Decides what drives DSoundMixer::Mix. Open prefers an SDL audio device and falls back to a
 * thread that mixes at real pace, so voices advance and end even without sound hardware; in manual
 * mode nothing here mixes and the test hook does it. The SDL and silent outputs hold a share of
 * the mixer, and their destructors wait for the callback or thread to finish.
 */
#include "dsound/DSoundOutput.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace
{
// Read only when an output is opened, so a change leaves open outputs as they are.
std::atomic<bool> g_Manual{false};

class SdlOutput : public DSoundOutput
{
public:
    explicit SdlOutput(std::shared_ptr<DSoundMixer> mixer) : m_pMixer(std::move(mixer)) {}
    ~SdlOutput() override
    {
        // The device closes before its subsystem. m_Started is separate because the subsystem may
        // be up although no device opened.
        if (m_Device != 0)
            SDL_CloseAudioDevice(m_Device); // waits for a running callback
        if (m_Started)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    bool Open()
    {
        // The program's termination signals are its own, not SDL's to catch and ignore.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        m_Started = true;
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(DSoundMixer::kOutputRate);
        wanted.format = AUDIO_S16SYS;
        wanted.channels = static_cast<Uint8>(DSoundMixer::kOutputChannels);
        wanted.samples = 1024;
        wanted.callback = &SdlOutput::Callback;
        // A bare pointer is enough: m_pMixer is released only after the destructor's body has
        // closed the device.
        wanted.userdata = m_pMixer.get();
        SDL_AudioSpec obtained{};
        // Allows no changes to the format, so SDL converts where the hardware differs and the
        // callback can count on 16-bit stereo.
        m_Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (m_Device == 0)
            return false;
        // SDL opens devices paused; this starts the callbacks.
        SDL_PauseAudioDevice(m_Device, 0);
        return true;
    }

    const char* GetName() const override { return "sdl"; }

private:
    static void Callback(void* userData, Uint8* stream, int bytes)
    {
        // Four bytes per stereo frame: 4096 bytes are 1024 frames.
        const uint32_t frames = static_cast<uint32_t>(bytes) / (2 * DSoundMixer::kOutputChannels);
        static_cast<DSoundMixer*>(userData)->Mix(reinterpret_cast<int16_t*>(stream), frames);
    }

    std::shared_ptr<DSoundMixer> m_pMixer;
    SDL_AudioDeviceID m_Device = 0;
    bool m_Started = false;
};

// Mixes on its own thread at the output rate and discards the result.
class SilentOutput : public DSoundOutput
{
public:
    explicit SilentOutput(std::shared_ptr<DSoundMixer> mixer) : m_pMixer(std::move(mixer))
    {
        // Started in the body, when all members Run uses are constructed.
        m_Thread = std::thread([this] { Run(); });
    }
    ~SilentOutput() override
    {
        {
            std::lock_guard<std::mutex> guard(m_StopLock);
            // Set under the lock, so the thread cannot miss it between testing the flag and going
            // to sleep.
            m_Stop = true;
        }
        m_Wake.notify_all();
        m_Thread.join();
    }

    const char* GetName() const override { return "silent"; }

private:
    void Run()
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        uint64_t mixed = 0;
        std::vector<int16_t> discard;
        std::unique_lock<std::mutex> lock(m_StopLock);
        while (!m_Wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_Stop; }))
        {
            const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
            // Counted from the start, so rounding and late wakes do not add up; 10 ms make 441
            // frames.
            const uint64_t due = static_cast<uint64_t>(elapsed.count()) * DSoundMixer::kOutputRate / 1000000;
            // Mixes at most one second at once; after a longer stall the rest is dropped, since
            // mixed jumps to due.
            const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(due - mixed, DSoundMixer::kOutputRate));
            mixed = due;
            if (frames == 0)
                continue;
            discard.resize(static_cast<size_t>(frames) * DSoundMixer::kOutputChannels);
            // Released while mixing, so the destructor can set the flag without waiting for the
            // mixer.
            lock.unlock();
            m_pMixer->Mix(discard.data(), frames);
            lock.lock();
        }
    }

    std::shared_ptr<DSoundMixer> m_pMixer;
    std::mutex m_StopLock;
    std::condition_variable m_Wake;
    bool m_Stop = false;
    std::thread m_Thread;
};

class ManualOutput : public DSoundOutput
{
public:
    const char* GetName() const override { return "manual"; }
};
} // namespace

std::unique_ptr<DSoundOutput> DSoundOutput::Open(const std::shared_ptr<DSoundMixer>& mixer)
{
    if (g_Manual)
        return std::make_unique<ManualOutput>();
    auto sdl = std::make_unique<SdlOutput>(mixer);
    if (sdl->Open())
        return sdl;
    // Shuts SDL's audio down again before the silent thread takes over.
    sdl.reset();
    return std::make_unique<SilentOutput>(mixer);
}

void DSoundOutput::SetManualForTests(bool manual)
{
    g_Manual = manual;
}
