/*
 * Tests the input layer through its public interfaces, with keys fed by Win32SetKeyState and
 * controllers made by the test hooks. The keyboard tests share a fixture that hands them an
 * acquired device with room for four records, and they check records, overflow, loss and the
 * notification event. The controller test follows one fake from enumeration through creation and
 * range setting to a mapped axis value. Key states and fakes are shared by the whole process, so
 * the tests clear them around their work.
 */
#include "dinput/DInput.h"
#include "dinput/DInputTesting.h"
#include "win32/Win32Event.h"
#include "win32/Win32Handle.h"
#include "win32/Win32Keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A made-up handle is enough, because the keyboard only compares the window with null and stores
// it.
HWND TestWindow()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7002));
}

IDirectInput8W* CreateDirectInput()
{
    void* object = nullptr;
    EXPECT_EQ(DirectInput8Create(nullptr, DIRECTINPUT_VERSION, IID_IDirectInput8W, &object, nullptr), DI_OK);
    return static_cast<IDirectInput8W*>(object);
}

// An acquired keyboard with a buffer of the given size and its notification event.
class DInputKeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Acquire copies the keys that are down, so a key left down by an earlier test would show
        // up in this one's state.
        Win32ResetKeyStates();
        m_pInput = CreateDirectInput();
        ASSERT_EQ(m_pInput->CreateDevice(GUID_SysKeyboard, &m_pKeyboard, nullptr), DI_OK);
        ASSERT_EQ(m_pKeyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
        ASSERT_EQ(m_pKeyboard->SetCooperativeLevel(TestWindow(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), DI_OK);
        // Auto-reset and initially unsignalled: one successful wait consumes the signal.
        m_hEvent = CreateEventW(nullptr, FALSE, FALSE, u"VORNE_KEYBOARD");
        ASSERT_EQ(m_pKeyboard->SetEventNotification(m_hEvent), DI_OK);
        // Room for 4 records, small enough for a test to overflow. The format, event and size must
        // be set before Acquire, since the keyboard refuses to change them afterwards.
        DIPROPDWORD size{{sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE}, 4};
        ASSERT_EQ(m_pKeyboard->SetProperty(DIPROP_BUFFERSIZE, &size.diph), DI_OK);
        ASSERT_EQ(m_pKeyboard->Acquire(), DI_OK);
    }
    void TearDown() override
    {
        m_pKeyboard->Release();
        m_pInput->Release();
        CloseHandle(m_hEvent);
        Win32ResetKeyStates();
    }

    // Takes and removes whatever is buffered, as 16 places exceed the buffer's 4. The expected
    // result must be a success code such as DI_BUFFEROVERFLOW, because a failing read leaves count
    // at 16 with no records written.
    std::vector<DIDEVICEOBJECTDATA> Read(HRESULT expected = DI_OK)
    {
        DIDEVICEOBJECTDATA records[16];
        DWORD count = 16;
        EXPECT_EQ(m_pKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), expected);
        return std::vector<DIDEVICEOBJECTDATA>(records, records + count);
    }

    IDirectInput8W* m_pInput = nullptr;
    IDirectInputDevice8W* m_pKeyboard = nullptr;
    HANDLE m_hEvent = nullptr;
};
} // namespace

TEST_F(DInputKeyboardTest, FedKeysBecomeRecordsWithTheirKeyCodes)
{
    EXPECT_EQ(WaitForSingleObject(m_hEvent, 0), WAIT_TIMEOUT);
    Win32SetKeyState('A', true);
    Win32SetKeyState(VK_RCONTROL, true);
    Win32SetKeyState(VK_UP, true);
    Win32SetKeyState('A', false);
    // Four changes signalled the event with no wait in between, and they add up to a single
    // signal; a reader has to drain the buffer after each wake.
    EXPECT_EQ(WaitForSingleObject(m_hEvent, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(m_hEvent, 0), WAIT_TIMEOUT) << "the event resets itself";
    const std::vector<DIDEVICEOBJECTDATA> records = Read();
    ASSERT_EQ(records.size(), 4u);
    // A, right control, up arrow and A again, in the order they were fed. The last record has data
    // 0 because it is the release.
    const DWORD codes[4] = {0x1E, 0x9D, 0xC8, 0x1E};
    const DWORD data[4] = {0x80, 0x80, 0x80, 0};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(records[i].dwOfs, codes[i]) << i;
        EXPECT_EQ(records[i].dwData, data[i]) << i;
        if (i > 0)
            EXPECT_GT(records[i].dwSequence, records[i - 1].dwSequence);
    }
    BYTE state[256] = {};
    ASSERT_EQ(m_pKeyboard->GetDeviceState(256, state), DI_OK);
    EXPECT_EQ(state[0x9D], 0x80);
    EXPECT_EQ(state[0x1E], 0);
    // A modifier fed again without a change is no new record.
    Win32SetKeyState(VK_RCONTROL, true);
    EXPECT_TRUE(Read().empty());
}

TEST_F(DInputKeyboardTest, FullBufferDropsTheNewestAndSaysSo)
{
    // Six presses meet a buffer of 4: Q, W, E and R are kept, T and Y are dropped.
    for (int key : {'Q', 'W', 'E', 'R', 'T', 'Y'})
        Win32SetKeyState(key, true);
    const std::vector<DIDEVICEOBJECTDATA> records = Read(DI_BUFFEROVERFLOW);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[3].dwOfs, 0x13u); // R
    // The read above emptied the buffer and cleared the overflow flag, so this one is an ordinary
    // empty read.
    EXPECT_TRUE(Read(DI_OK).empty());
}

TEST_F(DInputKeyboardTest, UnacquiredKeyboardKeepsNothingAndLostInputIsSaidOnce)
{
    ASSERT_EQ(m_pKeyboard->Unacquire(), DI_OK);
    // Pressed while unacquired, so it leaves no record; it can only appear later through the key
    // states that Acquire copies.
    Win32SetKeyState('Z', true);
    DWORD count = 16;
    DIDEVICEOBJECTDATA records[16];
    EXPECT_EQ(m_pKeyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0), DIERR_NOTACQUIRED);
    // Acquiring takes the keys that are down already.
    ASSERT_EQ(m_pKeyboard->Acquire(), DI_OK);
    EXPECT_EQ(m_pKeyboard->Acquire(), DI_NOEFFECT);
    BYTE state[256] = {};
    ASSERT_EQ(m_pKeyboard->GetDeviceState(256, state), DI_OK);
    EXPECT_EQ(state[0x2C], 0x80);
    // Z is down in the state but has no record, since it did not change during the acquisition.
    EXPECT_TRUE(Read().empty());
    DInputTestLoseKeyboards();
    // The first read reports the loss and ends the acquisition, which is why the same call then
    // answers DIERR_NOTACQUIRED.
    EXPECT_EQ(m_pKeyboard->GetDeviceState(256, state), DIERR_INPUTLOST);
    EXPECT_EQ(m_pKeyboard->GetDeviceState(256, state), DIERR_NOTACQUIRED);
    EXPECT_EQ(m_pKeyboard->SetCooperativeLevel(nullptr, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND), E_HANDLE);
    // Each flag is valid on its own and the pair is well formed, so it passes the flag check and
    // is refused as an unsupported combination instead.
    EXPECT_EQ(m_pKeyboard->SetCooperativeLevel(TestWindow(), DISCL_EXCLUSIVE | DISCL_BACKGROUND), DIERR_UNSUPPORTED);
}

TEST(DInput, ObjectNeedsVersionEightAndListsFakeControllers)
{
    void* object = nullptr;
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0700, IID_IDirectInput8W, &object, nullptr), DIERR_OLDDIRECTINPUTVERSION);
    EXPECT_EQ(DirectInput8Create(nullptr, 0x0900, IID_IDirectInput8W, &object, nullptr), DIERR_BETADIRECTINPUTVERSION);
    // Drops fakes left by other tests, so the one added next has index 0.
    DInputTestClearJoysticks();
    DInputTestAddJoystick(3, 10);
    IDirectInput8W* pInput = CreateDirectInput();
    std::vector<GUID> found;
    ASSERT_EQ(pInput->EnumDevices(
                  DI8DEVCLASS_GAMECTRL,
                  [](const DIDEVICEINSTANCEW* instance, void* context)
                  {
                      static_cast<std::vector<GUID>*>(context)->push_back(instance->guidInstance);
                      return DIENUM_CONTINUE;
                  },
                  &found, DIEDFL_ATTACHEDONLY),
              DI_OK);
    ASSERT_FALSE(found.empty());
    IDirectInputDevice8W* pJoystick = nullptr;
    // Real controllers on the machine are listed before the fakes, so the last identifier is the
    // one that belongs to the fake.
    ASSERT_EQ(pInput->CreateDevice(found.back(), &pJoystick, nullptr), DI_OK);
    ASSERT_EQ(pJoystick->SetDataFormat(&c_dfDIJoystick), DI_OK);
    uint32_t axes = 0;
    uint32_t buttons = 0;
    struct Counts
    {
        uint32_t* axes;
        uint32_t* buttons;
    } counts{&axes, &buttons};
    pJoystick->EnumObjects(
        [](const DIDEVICEOBJECTINSTANCEW* o, void* context)
        {
            auto* c = static_cast<Counts*>(context);
            // The type bits tell axes from other objects; with this fake the rest are its buttons,
            // giving 3 and 10.
            ++*((o->dwType & DIDFT_AXIS) ? c->axes : c->buttons);
            return DIENUM_CONTINUE;
        },
        &counts, DIDFT_ALL);
    EXPECT_EQ(axes, 3u);
    EXPECT_EQ(buttons, 10u);
    // A range of -100 to 100 on Y: SDL's lowest value reads -100.
    DIPROPRANGE range{
        {sizeof(DIPROPRANGE), sizeof(DIPROPHEADER), DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(1), DIPH_BYID}, -100, 100};
    ASSERT_EQ(pJoystick->SetProperty(DIPROP_RANGE, &range.diph), DI_OK);
    // The fake has three axes, instances 0 to 2, so instance 5 names none of them.
    range.diph.dwObj = DIDFT_ABSAXIS | DIDFT_MAKEINSTANCE(5);
    EXPECT_EQ(pJoystick->SetProperty(DIPROP_RANGE, &range.diph), DIERR_OBJECTNOTFOUND);
    // The first argument is the index among the fakes, not the position in the enumeration, so it
    // stays 0 even when real controllers are attached.
    DInputTestSetJoystickAxis(0, 1, -32768);
    DIJOYSTATE state{};
    EXPECT_EQ(pJoystick->GetDeviceState(sizeof(state), &state), DIERR_NOTACQUIRED);
    ASSERT_EQ(pJoystick->Acquire(), DI_OK);
    ASSERT_EQ(pJoystick->Poll(), DI_OK);
    ASSERT_EQ(pJoystick->GetDeviceState(sizeof(state), &state), DI_OK);
    EXPECT_EQ(state.lY, -100);
    pJoystick->Release();
    pInput->Release();
    DInputTestClearJoysticks();
}
