/*
 * Key codes are translated between wx and Win32 in both directions. Letters, digits, function keys
 * and the numeric pad's digits are computed, since both sides number them in unbroken runs; the
 * rest share one table, searched from the top. Either direction returns 0 when there is no
 * counterpart.
 */
#include "mfc/window/AfxKeys.h"

#include "win32/Win32Keyboard.h"

#include <wx/defs.h>

#include <utility>

namespace
{
// Several wx codes may lead to one virtual key, and the way back takes the first row, so the
// preferred code must stand first: VK_RETURN gives WXK_RETURN and not WXK_NUMPAD_ENTER, VK_OEM_1
// gives ';' and not ':'. The shifted characters follow the US keyboard, where ')' is on the 0 key.
const std::pair<int, int> s_Keys[] = {
    {WXK_BACK, VK_BACK},         {WXK_TAB, VK_TAB},
    {WXK_RETURN, VK_RETURN},     {WXK_ESCAPE, VK_ESCAPE},
    {WXK_SPACE, VK_SPACE},       {WXK_DELETE, VK_DELETE},
    {WXK_SHIFT, VK_SHIFT},       {WXK_CONTROL, VK_CONTROL},
    {WXK_ALT, VK_MENU},          {WXK_PAUSE, VK_PAUSE},
    {WXK_CAPITAL, VK_CAPITAL},   {WXK_PAGEUP, VK_PRIOR},
    {WXK_PAGEDOWN, VK_NEXT},     {WXK_END, VK_END},
    {WXK_HOME, VK_HOME},         {WXK_LEFT, VK_LEFT},
    {WXK_UP, VK_UP},             {WXK_RIGHT, VK_RIGHT},
    {WXK_DOWN, VK_DOWN},         {WXK_INSERT, VK_INSERT},
    {WXK_SNAPSHOT, VK_SNAPSHOT}, {WXK_NUMLOCK, VK_NUMLOCK},
    {WXK_SCROLL, VK_SCROLL},     {WXK_MULTIPLY, VK_MULTIPLY},
    {WXK_ADD, VK_ADD},           {WXK_SUBTRACT, VK_SUBTRACT},
    {WXK_DECIMAL, VK_DECIMAL},   {WXK_DIVIDE, VK_DIVIDE},
    {WXK_NUMPAD_MULTIPLY, VK_MULTIPLY}, {WXK_NUMPAD_ADD, VK_ADD},
    {WXK_NUMPAD_SUBTRACT, VK_SUBTRACT}, {WXK_NUMPAD_DECIMAL, VK_DECIMAL},
    {WXK_NUMPAD_DIVIDE, VK_DIVIDE},     {WXK_NUMPAD_ENTER, VK_RETURN},
    {WXK_NUMPAD_SPACE, VK_SPACE},       {WXK_NUMPAD_TAB, VK_TAB},
    {WXK_NUMPAD_HOME, VK_HOME},         {WXK_NUMPAD_END, VK_END},
    {WXK_NUMPAD_LEFT, VK_LEFT},         {WXK_NUMPAD_RIGHT, VK_RIGHT},
    {WXK_NUMPAD_UP, VK_UP},             {WXK_NUMPAD_DOWN, VK_DOWN},
    {WXK_NUMPAD_PAGEUP, VK_PRIOR},      {WXK_NUMPAD_PAGEDOWN, VK_NEXT},
    {WXK_NUMPAD_INSERT, VK_INSERT},     {WXK_NUMPAD_DELETE, VK_DELETE},
    {WXK_WINDOWS_LEFT, VK_LWIN},        {WXK_WINDOWS_RIGHT, VK_RWIN},
    {WXK_WINDOWS_MENU, VK_APPS},
    {';', VK_OEM_1},  {':', VK_OEM_1},      {'=', VK_OEM_PLUS}, {'+', VK_OEM_PLUS},
    {',', VK_OEM_COMMA}, {'<', VK_OEM_COMMA}, {'-', VK_OEM_MINUS}, {'_', VK_OEM_MINUS},
    {'.', VK_OEM_PERIOD}, {'>', VK_OEM_PERIOD}, {'/', VK_OEM_2}, {'?', VK_OEM_2},
    {'`', VK_OEM_3},  {'~', VK_OEM_3},      {'[', VK_OEM_4},    {'{', VK_OEM_4},
    {'\\', VK_OEM_5}, {'|', VK_OEM_5},      {']', VK_OEM_6},    {'}', VK_OEM_6},
    {'\'', VK_OEM_7}, {'"', VK_OEM_7},
    {')', '0'}, {'!', '1'}, {'@', '2'}, {'#', '3'}, {'$', '4'}, {'%', '5'}, {'^', '6'}, {'&', '7'}, {'*', '8'}, {'(', '9'},
};
} // namespace

int AfxVirtualKeyFromWx(int code)
{
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return code;
    // Virtual keys use the capital's code: 'a' (97) becomes 'A' (65).
    if (code >= 'a' && code <= 'z')
        return code - 32;
    // An offset within the run carries over: WXK_F5 is 4 past WXK_F1 and becomes VK_F5.
    if (code >= WXK_F1 && code <= WXK_F24)
        return VK_F1 + (code - WXK_F1);
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9)
        return VK_NUMPAD0 + (code - WXK_NUMPAD0);
    for (const auto& [wx, vk] : s_Keys)
        if (wx == code)
            return vk;
    return 0;
}

int AfxWxKeyFromVirtualKey(int vk)
{
    // No branch for small letters here, because their codes mean other virtual keys: 0x61 is 'a'
    // as a character but VK_NUMPAD1 as a key. Digits return at this point, so the table's rows for
    // ')' to '(' serve only the other direction.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return vk;
    if (vk >= VK_F1 && vk <= VK_F24)
        return WXK_F1 + (vk - VK_F1);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return WXK_NUMPAD0 + (vk - VK_NUMPAD0);
    // The first match wins, which makes the order of s_Keys matter here.
    for (const auto& [wx, key] : s_Keys)
        if (key == vk)
            return wx;
    return 0;
}
