#pragma once
// The sound system for tests: started on the layer's manual output (cursors move only when a test mixes), with the
// editor's buffer groups unless a test names its own, and stopped again after the test.

#include "V_Sound/V_Sound.h"
#include "V_Sound/V_SoundManager.h"
#include "dsound/DSoundTesting.h"
#include "win32/Win32MultimediaTimer.h"
#include "win32/Win32Time.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

struct SoundBufferGroup
{
    uint32_t type;
    uint32_t count;
};

// 3D mono × 20, mono × 4, stereo × 8, all 44100 Hz and 16 bits.
inline const std::vector<SoundBufferGroup> kEditorBufferGroups = {{0x1241, 20}, {0x241, 4}, {0x242, 8}};

class SoundSystemTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        V_SoundManager::Shutdown();
        V_Sound::Shutdown();
        DSoundTestClearFailures();
        DSoundTestUseManualOutput(false);
        Win32SetTestTicksFrozen(false);
        Win32SetTestTickOffset(0);
        Win32SetTestTimersHeld(false);
    }

    // Time stands still for the sound system's fades and updates and moves only when the test says.
    void FreezeTicks() { Win32SetTestTicksFrozen(true); }
    void AdvanceTicks(uint32_t milliseconds)
    {
        m_Ticks += milliseconds;
        Win32SetTestTickOffset(m_Ticks);
    }

    uint32_t m_Ticks = 0;

    // The sound manager's timer runs only when the test says, never between two of its steps.
    void HoldTimers() { Win32SetTestTimersHeld(true); }
    void RunHeldTimers() { Win32RunTestTimers(); }

    // manualOutput false plays through the real output (SDL's dummy driver in the tests' environment).
    bool StartSound(const std::vector<SoundBufferGroup>& groups = kEditorBufferGroups, bool withManager = true,
                    bool manualOutput = true)
    {
        DSoundTestUseManualOutput(manualOutput);
        m_Types.clear();
        m_Counts.clear();
        for (const SoundBufferGroup& group : groups)
        {
            m_Types.push_back(group.type);
            m_Counts.push_back(group.count);
        }
        m_Info.m_hWnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150));
        m_Info.m_TimerPeriod = 40;
        m_Info.m_TimerResolution = 5;
        m_Info.m_NumBufferTypes = static_cast<uint32_t>(groups.size());
        m_Info.m_pBufferType = m_Types.data();
        m_Info.m_pBufferCount = m_Counts.data();
        if (!V_Sound::Init(m_Info))
            return false;
        return !withManager || V_SoundManager::Init(m_Info);
    }

    V_SoundInitInfo m_Info;
    std::vector<uint32_t> m_Types;
    std::vector<uint32_t> m_Counts;
};

// Error reports show on the thread that started the sound layer (from another thread they wait for it). A test that
// reports without the layer running makes its own thread that one first, as a start of the layer does, so that it
// does not depend on which test started the layer last.
inline void ReportOnThisThread()
{
    DSoundTestUseManualOutput(true);
    V_SoundInitInfo info;
    info.m_hWnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150));
    info.m_TimerPeriod = 40;
    info.m_TimerResolution = 5;
    EXPECT_TRUE(V_Sound::Init(info));
    V_Sound::Shutdown();
    DSoundTestUseManualOutput(false);
}
