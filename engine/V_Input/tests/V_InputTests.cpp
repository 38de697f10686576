/*
 * Runs the input layer against simulated keys, cursor and joysticks and checks what reaches the
 * callbacks. A typical test sets a key state or passes in a window message, calls DispatchEvents,
 * and compares the recorded calls with the expected ones. The fixture starts the layer before a
 * test and shuts it down afterwards; the joystick test stands outside it because its controllers
 * are added before Init. Callbacks are plain function pointers, so they record into globals or
 * function statics rather than captured locals.
 */
#include "V_Input/V_Input.h"
#include "V_Input/V_InputJoystick.h"
#include "V_Input/V_InputKeyboard.h"
#include "V_Input/V_InputMouse.h"

#include "ScriptedMessageBoxes.h"
#include "dinput/DInputTesting.h"
#include "win32/Win32Cursor.h"
#include "win32/Win32Keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
HWND TestWindow()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7001));
}

HINSTANCE TestInstance()
{
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(0x400000));
}

// What the callbacks saw, as text: "press 30 12" (key, modifiers), "slot 12 30 down" …
std::vector<std::string> g_Calls;

// Numbers are written in decimal, so key 0x1E with left Ctrl and left Shift held appears as "press
// 30 5".
void OnPress(uint32_t key, uint8_t modifiers, uintptr_t)
{
    g_Calls.push_back("press " + std::to_string(key) + " " + std::to_string(modifiers));
}

// The user value carries the slot number computed at registration, so the text shows which table
// entry fired rather than which modifiers were passed.
void OnSlot(int32_t, uint32_t key, bool pressed, uint8_t, uintptr_t slot)
{
    g_Calls.push_back("slot " + std::to_string(slot) + " " + std::to_string(key) + (pressed ? " down" : " up"));
}

// The input layer started on a test window, every key up, no fake joysticks.
class V_InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Key states and layout live outside V_Input and survive a shutdown, so they are put into
        // a known state before Init.
        Win32ResetKeyStates();
        Win32SetKeyboardLayout(HKL_US_ENGLISH);
        g_Calls.clear();
        ASSERT_TRUE(V_Input::Init(TestInstance(), TestWindow(), 50));
        ASSERT_TRUE(V_Input::IsInputActive());
    }
    void TearDown() override
    {
        // A test may already have shut the layer down, as the misuse test does, so this can be the
        // second Shutdown in a row.
        V_Input::Shutdown();
        DInputTestClearJoysticks();
        Win32ResetKeyStates();
        Win32SetKeyboardLayout(HKL_US_ENGLISH);
    }

    // Every modifier combination's press and release slot of a key, each callback told its slot.
    static void RegisterAllSlots(uint32_t key)
    {
        // The eight combinations of Ctrl, Shift and Alt, written with the left-hand bits only. A
        // right-hand key lands in the same slots: registering 0x14 (left Shift, left Alt) also
        // serves left Shift with right Alt.
        for (uint8_t modifiers : {0x00, 0x01, 0x04, 0x10, 0x05, 0x11, 0x14, 0x15})
            for (bool pressed : {true, false})
                V_InputKeyboard::RegisterKeyPressEx(key, pressed, modifiers, &OnSlot,
                                                    V_InputKeyboard::GetModifierSlot(pressed, modifiers));
    }
};
} // namespace

// Callbacks must fire on changes of direction only, and the slot must follow the modifiers held at
// that moment. A is pressed with Shift alone (slot 20) and released after right Alt joins it, so
// the release arrives in slot 6, not in 22.
TEST_F(V_InputTest, KeyEdgesAndModifierSlots)
{
    // One key change and the exact calls its dispatch must produce; an empty list demands silence,
    // as for the repeated press of A.
    struct Step
    {
        int virtualKey;
        bool down;
        std::vector<std::string> calls;
    };
    // DirectInput key codes: A 30 (0x1E), left Ctrl 29, left Shift 42, right Alt 184.
    const std::vector<Step> steps = {
        {VK_CONTROL, true, {}},
        {VK_SHIFT, true, {}},
        {'A', true, {"press 30 5", "slot 12 30 down"}},
        {'A', true, {}},
        {'A', false, {"slot 14 30 up"}},
        {VK_CONTROL, false, {}},
        {'A', true, {"press 30 4", "slot 20 30 down"}},
        {VK_RMENU, true, {}},
        {'A', false, {"slot 6 30 up"}},
        {VK_SHIFT, false, {}},
        {VK_RMENU, false, {}},
        {'A', true, {"press 30 0", "slot 28 30 down"}},
    };
    // Key 30 gets a plain press callback as well as the slots. The expected lists put the plain
    // one first on a press, and a release reaches the slot callback alone.
    V_InputKeyboard::RegisterKeyPress(30, &OnPress, 0);
    RegisterAllSlots(30);
    for (const Step& step : steps)
    {
        // Emptied for each step, so the comparison sees the calls of this dispatch only.
        g_Calls.clear();
        Win32SetKeyState(step.virtualKey, step.down);
        ASSERT_TRUE(V_Input::DispatchEvents());
        EXPECT_EQ(g_Calls, step.calls) << step.virtualKey << (step.down ? " down" : " up");
    }
    EXPECT_EQ(V_InputKeyboard::GetKeyStateValue(30), V_KEY_STATE_DOWN);
}

// A release passes through an intermediate state: the dispatch that sees the key go up leaves it
// RELEASED, and a later poll turns that into UP.
TEST_F(V_InputTest, KeyStateMachineSettlesAReleaseOnTheNextPoll)
{
    V_InputKeyboard::RegisterKeyPress(0x1E, &OnPress, 0);
    Win32SetKeyState('A', true);
    ASSERT_TRUE(V_Input::DispatchEvents());
    Win32SetKeyState('A', false);
    ASSERT_TRUE(V_Input::DispatchEvents());
    EXPECT_EQ(V_InputKeyboard::GetKeyStateValue(0x1E), V_KEY_STATE_RELEASED);
    // A key the buffered records did not touch is taken from the immediate state: up, so the release settles.
    V_InputKeyboard::ClearTouchedKeys();
    ASSERT_TRUE(V_InputKeyboard::PollKeyboard());
    EXPECT_EQ(V_InputKeyboard::GetKeyStateValue(0x1E), V_KEY_STATE_UP);
    // Both outputs start with values opposite to the expected ones, which proves that the call
    // wrote them.
    bool down = true;
    uint8_t modifiers = 0xFF;
    ASSERT_TRUE(V_InputKeyboard::GetKeyState(0x1E, down, modifiers));
    EXPECT_FALSE(down);
    EXPECT_EQ(modifiers, 0);
}

// Slots go in steps of four from the fullest combination to none: 0 for Ctrl, Shift and Alt
// together, 28 for no modifier. Left, right or both keys of a pair count the same: 0x35 holds left
// Ctrl, left Shift and both Alts and gives 0, and 0x3C holds both Shifts and both Alts and gives
// 4.
TEST_F(V_InputTest, ModifierSlotsFollowTheTable)
{
    struct Case
    {
        uint8_t modifiers;
        uint32_t press;
    };
    for (const Case& c : {Case{0x35, 0}, Case{0x3C, 4}, Case{0x30 | 0x02, 8}, Case{0x01 | 0x08, 12}, Case{0x20, 16},
                          Case{0x08, 20}, Case{0x02, 24}, Case{0x00, 28}})
    {
        EXPECT_EQ(V_InputKeyboard::GetModifierSlot(true, c.modifiers), c.press) << int(c.modifiers);
        // The release slot lies two above the press slot, so the highest is 28 + 2 = 30.
        EXPECT_EQ(V_InputKeyboard::GetModifierSlot(false, c.modifiers), c.press + 2) << int(c.modifiers);
    }
}

TEST_F(V_InputTest, WindowMessagesBecomeMouseEventsOrAreLeftToTheWindow)
{
    // A result of 0 means the layer took the message, 1 that it is left to the window. A kind of
    // -1 means that no mouse event may follow, whichever the result.
    struct Case
    {
        UINT message;
        WPARAM wParam;
        LRESULT result;
        int32_t kind;
        int32_t button;
        int32_t notches;
    };
    // The wheel delta sits in the high word. The cast to 16 bits keeps the sign bits of a negative
    // delta out of the rest of the value: -240 becomes 0xFF10 and must come back as -2 notches of
    // 120, while 60 makes an event with 0 notches.
    const auto wheel = [](int delta) { return static_cast<WPARAM>(static_cast<uint16_t>(delta)) << 16; };
    const Case cases[] = {
        {V_WM_SYSCOMMAND, V_SC_KEYMENU, 0, -1, 0, 0},
        {V_WM_SYSCOMMAND, 0xF020, 1, -1, 0, 0},
        {0x0100, 0, 1, -1, 0, 0},
        {V_WM_MOUSEMOVE, 0, 0, V_MOUSE_EVENT_MOVE, -1, 0},
        {0x0204, 0, 0, V_MOUSE_EVENT_BUTTON_DOWN, V_MOUSE_BUTTON_RIGHT, 0},
        {0x0208, 0, 0, V_MOUSE_EVENT_BUTTON_UP, V_MOUSE_BUTTON_MIDDLE, 0},
        {0x0203, 0, 0, V_MOUSE_EVENT_DOUBLE_CLICK, V_MOUSE_BUTTON_LEFT, 0},
        {V_WM_MOUSEWHEEL, wheel(-240), 0, V_MOUSE_EVENT_WHEEL, -1, -2},
        {V_WM_MOUSEWHEEL, wheel(60), 0, V_MOUSE_EVENT_WHEEL, -1, 0},
    };
    // Static so that the callbacks below can reach it without a capture; cleared because it
    // outlives the test body.
    static std::vector<V_MouseEvent> seen;
    seen.clear();
    V_InputMouse::SetMoveCallback(
        [](int32_t x, int32_t y, uint8_t m, uintptr_t) {
            seen.push_back({V_MOUSE_EVENT_MOVE, -1, 0, x, y, m});
        },
        0);
    V_InputMouse::SetWheelCallback(
        [](int32_t n, int32_t x, int32_t y, uint8_t m, uintptr_t) {
            seen.push_back({V_MOUSE_EVENT_WHEEL, -1, n, x, y, m});
        },
        0);
    // The same function fills the nine button slots, so the recorded button and kind show which
    // slot was called.
    for (uint32_t button = 0; button < V_MOUSE_BUTTON_COUNT; ++button)
        for (int32_t kind = 0; kind < 3; ++kind)
            V_InputMouse::RegisterButtonCallback(
                button,
                [](int32_t b, int32_t k, int32_t x, int32_t y, uint8_t m, uintptr_t) {
                    seen.push_back({k, b, 0, x, y, m});
                },
                0, kind);
    // Client position (-3, 7) in the message's low and high words.
    const LPARAM position = static_cast<LPARAM>(static_cast<uint16_t>(-3) | (7 << 16));
    for (const Case& c : cases)
    {
        seen.clear();
        // The position goes in first, ahead of the message and wParam. The call only queues the
        // event; the callbacks run in DispatchEvents.
        EXPECT_EQ(V_Input::OnWindowMessage(position, c.message, c.wParam), c.result) << c.message;
        ASSERT_TRUE(V_Input::DispatchEvents());
        if (c.kind < 0)
        {
            EXPECT_TRUE(seen.empty()) << c.message;
            continue;
        }
        // Fatal on failure, because the checks below index seen[0].
        ASSERT_EQ(seen.size(), 1u) << c.message;
        EXPECT_EQ(seen[0].m_Kind, c.kind);
        EXPECT_EQ(seen[0].m_Button, c.button);
        EXPECT_EQ(seen[0].m_WheelNotches, c.notches);
        EXPECT_EQ(seen[0].m_X, -3);
        EXPECT_EQ(seen[0].m_Y, 7);
    }
    // Button 3 is the first invalid index: it must both raise the assertion and return false.
    VorneTest::ExpectAssertion(u"button < V_MOUSE_BUTTON_COUNT");
    EXPECT_EQ(V_InputMouse::RegisterButtonCallback(3, nullptr, 0, 0), false);
}

// The x of each move is its index, so the first x delivered tells how many old events were
// dropped. If the queue held 100 events, the first would be x = 200.
TEST_F(V_InputTest, QueuesKeepTheNewestEventsWhenNothingDispatches)
{
    for (int x = 0; x < 300; ++x)
        V_Input::OnWindowMessage(static_cast<LPARAM>(x), V_WM_MOUSEMOVE, 0);
    for (int c = 0; c < 300; ++c)
        V_Input::OnWindowMessage(0, V_WM_CHAR, 'a');
    EXPECT_EQ(V_Input::GetNumMouseEvents(), V_Input::kMostMouseEvents);
    EXPECT_EQ(V_Input::GetNumCharacters(), V_Input::kMostCharacters);
    // -1 marks "nothing seen yet"; the moves sent have x from 0 upwards, so it cannot be mistaken
    // for one of them.
    static int32_t firstX = -1;
    V_InputMouse::SetMoveCallback(
        [](int32_t x, int32_t, uint8_t, uintptr_t)
        {
            if (firstX < 0)
                firstX = x;
        },
        0);
    ASSERT_TRUE(V_Input::DispatchEvents());
    EXPECT_EQ(firstX, 300 - static_cast<int32_t>(V_Input::kMostMouseEvents));
    EXPECT_EQ(V_Input::GetNumMouseEvents(), 0u);
}

TEST_F(V_InputTest, TwoByteCharacterOfTheLayoutsCodePageIsOneUnit)
{
    static std::u16string typed;
    typed.clear();
    ASSERT_TRUE(V_Input::SetCharacterCallback([](char16_t c, uintptr_t) { typed += c; }, 0));
    // A Japanese layout: code page 932, in which 0x82 0xA0 is HIRAGANA LETTER A.
    Win32SetKeyboardLayout(reinterpret_cast<HKL>(static_cast<uintptr_t>(0x04110411)));
    // The message follows the layout change and makes the layer take up the new code page; the
    // result 1 still leaves it to the window.
    EXPECT_EQ(V_Input::OnWindowMessage(0, V_WM_INPUTLANGCHANGE, 0), 1);
    uint32_t codePage = 0;
    ASSERT_TRUE(V_InputKeyboard::GetCodePage(codePage));
    EXPECT_EQ(codePage, 932u);
    // A lead byte alone is no character yet, so the count must stay 0 until the second byte
    // arrives.
    V_Input::OnWindowMessage(0, V_WM_CHAR, 0x82);
    EXPECT_EQ(V_Input::GetNumCharacters(), 0u);
    V_Input::OnWindowMessage(0, V_WM_CHAR, 0xA0);
    V_Input::OnWindowMessage(0, V_WM_CHAR, 'k');
    // Here both bytes come in one message, lead byte in the high half: 0x82A2 is the letter
    // U+3044.
    V_Input::OnWindowMessage(0, V_WM_IME_CHAR, 0x82A2);
    ASSERT_TRUE(V_Input::DispatchEvents());
    EXPECT_EQ(typed, u"\u3042k\u3044");
}

TEST_F(V_InputTest, DeactivationStopsTheInputUntilActivation)
{
    EXPECT_EQ(V_Input::OnWindowMessage(0, V_WM_ACTIVATE, 0), 1);
    EXPECT_FALSE(V_Input::IsInputActive());
    // While inactive the move is answered with 0 yet not queued.
    EXPECT_EQ(V_Input::OnWindowMessage(0, V_WM_MOUSEMOVE, 0), 0);
    EXPECT_EQ(V_Input::GetNumMouseEvents(), 0u);
    EXPECT_FALSE(V_Input::DispatchEvents());
    // A key held when the window comes back is down from the start.
    Win32SetKeyState(VK_SHIFT, true);
    EXPECT_EQ(V_Input::OnWindowMessage(0, V_WM_ACTIVATE, 1), 1);
    EXPECT_TRUE(V_Input::IsInputActive());
    // GetModifierBits only returns the stored bits and nothing has been dispatched since Shift
    // went down, so the activation itself must have read the keys.
    EXPECT_EQ(V_InputKeyboard::GetModifierBits(), V_INPUT_MODIFIER_LEFT_SHIFT);
    // Input taken away: the read acquires again and reads once more.
    DInputTestLoseKeyboards();
    EXPECT_EQ(V_InputKeyboard::GetModifiers(), V_INPUT_MODIFIER_LEFT_SHIFT);
}

// An expected assertion is announced before the call that raises it, and the call must still
// return false. Key 256 is V_KEY_COUNT, the first index past the table.
TEST_F(V_InputTest, MisuseIsReportedWithItsText)
{
    VorneTest::ExpectAssertion(u"V_Input::Init() - Input system already initialized");
    EXPECT_FALSE(V_Input::Init(TestInstance(), TestWindow(), 50));
    VorneTest::ExpectAssertion(u"INPUT DEVICE : KEYBOARD - Invalid key parameter for RegisterKeyPress");
    EXPECT_FALSE(V_InputKeyboard::RegisterKeyPress(256, &OnPress, 0));
    VorneTest::ExpectAssertion(u"INPUT - Invalid key for GetKeyState.");
    bool down = false;
    uint8_t modifiers = 0;
    EXPECT_FALSE(V_InputKeyboard::GetKeyState(256, down, modifiers));
    V_Input::Shutdown();
    VorneTest::ExpectAssertion(u"V_Input::DispatchEvents() - Input system not initialized.");
    EXPECT_FALSE(V_Input::DispatchEvents());
    // After Shutdown a mouse move is left to the window (1), unlike in the merely inactive layer,
    // which answers 0.
    EXPECT_EQ(V_Input::OnWindowMessage(0, V_WM_MOUSEMOVE, 0), 1);
}

TEST_F(V_InputTest, CursorIsReadInTheWindowsClientCoordinates)
{
    Win32CursorServices services;
    services.getCursorPos = [](POINT& p)
    {
        p = {500, 300};
        return true;
    };
    // Succeeds for the test window only, so the test also shows that the handle given to Init
    // reached the mouse. The client position is (500 - 100, 300 - 50) = (400, 250).
    services.getClientOrigin = [](HWND window, POINT& origin)
    {
        origin = {100, 50};
        return window == TestWindow();
    };
    const Win32CursorServices previous = Win32SetCursorServices(services);
    int32_t x = 0;
    int32_t y = 0;
    EXPECT_TRUE(V_InputMouse::GetCursorPosition(x, y));
    EXPECT_EQ(x, 400);
    EXPECT_EQ(y, 250);
    Win32SetKeyState(VK_MBUTTON, true);
    bool left = true;
    bool middle = false;
    bool right = true;
    EXPECT_TRUE(V_InputMouse::GetButtons(left, middle, right));
    EXPECT_FALSE(left);
    EXPECT_TRUE(middle);
    EXPECT_FALSE(right);
    // The fixture does not restore the cursor services. The checks above do not end the test when
    // they fail, so this line is still reached.
    Win32SetCursorServices(previous);
}

TEST(V_InputJoystick, FourControllersAtMostAndTheirAxesAndButtons)
{
    Win32ResetKeyStates();
    // Five controllers, one more than the layer keeps; the first differs in axes and buttons so
    // that index 0 can be recognised.
    for (int i = 0; i < 5; ++i)
        DInputTestAddJoystick(i == 0 ? 2 : 6, i == 0 ? 12 : 4);
    ASSERT_TRUE(V_Input::Init(TestInstance(), TestWindow(), 50));
    EXPECT_EQ(V_InputJoystick::GetNumJoysticks(), V_InputJoystick::kMostJoysticks);
    EXPECT_EQ(V_InputJoystick::GetData(0).m_NumAxes, 2u);
    EXPECT_EQ(V_InputJoystick::GetData(0).m_NumButtons, 12u);

    // SDL's centre reads 128 in the range 0 to 255: an axis of 0.0; its ends -1.0 and 0.9921875.
    DInputTestSetJoystickAxis(0, 0, 0);
    DInputTestSetJoystickAxis(0, 1, -32768);
    DInputTestSetJoystickButton(0, 11, true);
    V_InputJoystick::Acquire(0);
    V_InputJoystick::Poll();
    EXPECT_EQ(V_InputJoystick::GetData(0).m_State.lX, 128);
    float axes[8];
    // Filled with a value no axis can have: entries past the controller's two axes must be
    // overwritten with 0.
    std::fill(std::begin(axes), std::end(axes), 9.0f);
    V_InputJoystick::GetAxes(8, 0, axes);
    EXPECT_EQ(axes[0], 0.0f);
    EXPECT_EQ(axes[1], -1.0f);
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(axes[i], 0.0f);
    DInputTestSetJoystickAxis(0, 0, 32767);
    V_InputJoystick::Poll();
    V_InputJoystick::GetAxes(1, 0, axes);
    // The upper end reads 255, which is 127 above the centre, and 127 / 128 = 0.9921875.
    EXPECT_EQ(axes[0], 0.9921875f);

    uint8_t buttons[40];
    std::fill(std::begin(buttons), std::end(buttons), 7);
    // Forty are asked for and the controller has 12: the count returned is 12 and the rest of the
    // buffer is zeroed.
    EXPECT_EQ(V_InputJoystick::GetButtons(40, 0, buttons), 12u);
    EXPECT_EQ(buttons[11], 1);
    EXPECT_EQ(buttons[0], 0);
    EXPECT_EQ(buttons[39], 0);
    // An index past the table leaves the output as it was.
    buttons[0] = 7;
    EXPECT_EQ(V_InputJoystick::GetButtons(40, 4, buttons), 0u);
    EXPECT_EQ(buttons[0], 7);

    // A controller that another program holds is asked a bounded number of times.
    DInputTestSetJoystickAcquireResult(1, DIERR_OTHERAPPHASPRIO);
    // Only the difference is checked, since earlier calls may have acquired the device already.
    const uint32_t before = DInputTestGetJoystickAcquisitions(1);
    V_InputJoystick::Acquire(1);
    EXPECT_EQ(DInputTestGetJoystickAcquisitions(1) - before, V_InputJoystick::kMostAcquireAttempts);
    V_Input::Shutdown();
    EXPECT_EQ(V_InputJoystick::GetNumJoysticks(), 0u);
    // There is no fixture to clean up here, so the controllers are removed by hand.
    DInputTestClearJoysticks();
}
