/*
 * Checks that key changes reach a listener, that layout, locale and code page lookups give fixed
 * answers, and that events and cursor conversions follow the Win32 rules. Key states, the listener
 * list and the cursor services are shared by the whole process, so the tests that change them
 * reset them or put them back at the end. The key test records what it hears in a global list and
 * compares that list once, after the listener is gone.
 */
#include "win32/Win32CodePage.h"
#include "win32/Win32Cursor.h"
#include "win32/Win32Event.h"
#include "win32/Win32Handle.h"
#include "win32/Win32Keyboard.h"
#include "win32/Win32KeyboardLayout.h"
#include "win32/Win32Locale.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The listener is registered with a null context, so what it hears goes here; clear it before each
// use.
std::vector<std::pair<int, bool>> g_Heard;

void Listen(void*, int virtualKey, bool down)
{
    g_Heard.push_back({virtualKey, down});
}
} // namespace

TEST(Win32KeyFeed, ListenersHearOnlyRealChangesWithTheSidedKey)
{
    Win32ResetKeyStates();
    g_Heard.clear();
    Win32AddKeyListener(&Listen, nullptr);
    // The generic shift code is heard as VK_LSHIFT, both here and on release.
    Win32SetKeyState(VK_SHIFT, true);
    // The key is already down, so this second press is no change and adds no entry.
    Win32SetKeyState(VK_SHIFT, true);
    Win32SetKeyState(VK_RMENU, true);
    Win32SetKeyState(VK_RMENU, false);
    Win32SetKeyState(VK_SHIFT, false);
    Win32RemoveKeyListener(&Listen, nullptr);
    Win32SetKeyState('A', true);
    const std::vector<std::pair<int, bool>> expected = {
        {VK_LSHIFT, true}, {VK_RMENU, true}, {VK_RMENU, false}, {VK_LSHIFT, false}};
    EXPECT_EQ(g_Heard, expected);
    Win32ResetKeyStates();
}

TEST(Win32KeyboardLayout, LayoutCodePageAndScanCodes)
{
    EXPECT_EQ(GetKeyboardLayout(0), HKL_US_ENGLISH);
    struct Case
    {
        LCID language;
        const char16_t* codePage;
    };
    for (const Case& c : {Case{0x0409, u"1252"}, Case{0x0411, u"932"}, Case{0x0804, u"936"}, Case{0x0412, u"949"},
                          Case{0x0404, u"950"}, Case{0x0419, u"1251"}, Case{LOCALE_USER_DEFAULT, u"1252"}})
    {
        char16_t text[8] = {};
        ASSERT_GT(GetLocaleInfoW(c.language, LOCALE_IDEFAULTANSICODEPAGE, text, 8), 0);
        EXPECT_EQ(std::u16string(text), c.codePage) << c.language;
    }
    struct Scan
    {
        UINT code;
        UINT map;
        UINT virtualKey;
    };
    // Scan code 0x36 shows the two map types apart: the plain one gives VK_SHIFT without a side,
    // the EX one VK_RSHIFT. A code with no key gives 0.
    for (const Scan& s :
         {Scan{0x1E, MAPVK_VSC_TO_VK, 'A'}, Scan{0x02, MAPVK_VSC_TO_VK, '1'}, Scan{0x36, MAPVK_VSC_TO_VK, VK_SHIFT},
          Scan{0x36, MAPVK_VSC_TO_VK_EX, VK_RSHIFT}, Scan{0x1D, MAPVK_VSC_TO_VK_EX, VK_LCONTROL},
          Scan{0x58, MAPVK_VSC_TO_VK, VK_F12}, Scan{0x59, MAPVK_VSC_TO_VK, 0}, Scan{0x1E, MAPVK_VK_TO_CHAR, 0}})
        EXPECT_EQ(MapVirtualKeyExW(s.code, s.map, HKL_US_ENGLISH), s.virtualKey) << s.code;
}

TEST(Win32CodePage, DoubleByteCodePagesTakeTwoBytesToAUnit)
{
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x82));
    // 0xA0 starts no pair, yet it is a valid second byte, as in the pair below.
    EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA0));
    EXPECT_TRUE(IsDBCSLeadByteEx(936, 0xB0));
    EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x82));
    const char hiragana[2] = {static_cast<char>(0x82), static_cast<char>(0xA0)};
    char16_t unit = 0;
    ASSERT_EQ(MultiByteToWideChar(932, 0, hiragana, 2, &unit, 1), 1);
    EXPECT_EQ(unit, u'\u3042');
    const char cyrillic = static_cast<char>(0xC0);
    ASSERT_EQ(MultiByteToWideChar(1251, 0, &cyrillic, 1, &unit, 1), 1);
    EXPECT_EQ(unit, u'\u0410');
    // A lone lead byte is no character.
    EXPECT_EQ(MultiByteToWideChar(932, 0, hiragana, 1, &unit, 1), 0);
}

TEST(Win32Event, AutoResetEventsClearWhenWaitedOn)
{
    HANDLE automatic = CreateEventW(nullptr, FALSE, TRUE, u"a");
    HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The event starts signalled; this wait takes the signal, so the next one times out.
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(automatic, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(manual));
    // Waiting does not clear a manual-reset event, so both waits succeed until ResetEvent.
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(automatic));
    EXPECT_TRUE(CloseHandle(manual));
    EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_FAILED);
}

TEST(Win32Cursor, ClientCoordinatesComeFromTheInstalledServices)
{
    POINT point{10, 20};
    // Without a getClientOrigin service there is no origin to subtract, so the conversion fails.
    EXPECT_FALSE(ScreenToClient(reinterpret_cast<HWND>(1), &point));
    EXPECT_TRUE(SetCursorPos(33, 44));
    ASSERT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 33);
    Win32CursorServices services;
    services.getClientOrigin = [](HWND, POINT& origin)
    {
        origin = {30, 40};
        return true;
    };
    const Win32CursorServices previous = Win32SetCursorServices(services);
    ASSERT_TRUE(ScreenToClient(reinterpret_cast<HWND>(1), &point));
    // The cursor at 33,44 less the origin 30,40 gives 3,4; adding the origin back gives 44 for y.
    EXPECT_EQ(point.x, 3);
    EXPECT_EQ(point.y, 4);
    ASSERT_TRUE(ClientToScreen(reinterpret_cast<HWND>(1), &point));
    EXPECT_EQ(point.y, 44);
    Win32SetCursorServices(previous);
}
