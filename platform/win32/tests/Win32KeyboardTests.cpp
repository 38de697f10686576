/*
 * Feeds key changes through Win32SetKeyState and checks what GetAsyncKeyState and GetKeyState
 * report, resetting the shared key states before and after each test.
 */
#include "win32/Win32Keyboard.h"

#include <gtest/gtest.h>

TEST(Win32Keyboard, AsyncStateReportsDownAndPressedSinceTheLastQuery)
{
    Win32ResetKeyStates();
    EXPECT_EQ(GetAsyncKeyState('X'), 0);
    Win32SetKeyState('X', true);
    // The high bit means down now, the low bit pressed since the last query; asking clears the low
    // bit, so the next call gives 0x8000.
    EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState('X')), 0x8001u);
    EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState('X')), 0x8000u);
    // A press and release between two queries still shows in the low bit.
    Win32SetKeyState('X', false);
    Win32SetKeyState('X', true);
    Win32SetKeyState('X', false);
    EXPECT_EQ(GetAsyncKeyState('X'), 1);
    EXPECT_EQ(GetAsyncKeyState('X'), 0);
    Win32ResetKeyStates();
}

TEST(Win32Keyboard, GenericModifierFollowsEitherSide)
{
    Win32ResetKeyStates();
    Win32SetKeyState(VK_RCONTROL, true);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    // Setting the generic code presses the left key, so releasing the right one leaves control
    // down.
    Win32SetKeyState(VK_CONTROL, true);
    Win32SetKeyState(VK_RCONTROL, false);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0) << "the left key is still down";
    Win32SetKeyState(VK_CONTROL, false);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    // Codes outside 0 to 255 read as up.
    EXPECT_EQ(GetAsyncKeyState(-1), 0);
    EXPECT_EQ(GetAsyncKeyState(256), 0);
    Win32ResetKeyStates();
}
